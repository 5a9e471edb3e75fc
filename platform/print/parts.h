#pragma once
// How many threads a long PDF job is painted on: as many as the machine has free for it.
#include <cstdint>
#include <vector>

namespace print::detail {

// What the cores this process may run on have done so far (/proc/stat): their time, and the
// part of it they were idle.
struct CoreTimes {
    std::uint64_t total = 0;
    std::uint64_t idle = 0;
    int cores = 0; // those of this process's affinity; 0 when unknown
    static CoreTimes Now();
};

// The cores free for painting now: those idle since `before` (on average over that time) and the
// one of the calling thread, which waits for the painting; the cores that no other runnable
// task holds now when that time was too short to tell. Never more than this process may use.
int FreeCores(const CoreTimes& before);

// While it lives, FreeCores gives `cores` whatever the machine does (tests, benchmarks): 1
// paints every job on one thread.
class AssumedFreeCores {
public:
    explicit AssumedFreeCores(int cores);
    ~AssumedFreeCores();
    AssumedFreeCores(const AssumedFreeCores&) = delete;
    AssumedFreeCores& operator=(const AssumedFreeCores&) = delete;

private:
    int before_;
};

} // namespace print::detail
