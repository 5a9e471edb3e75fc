// The free cores of the machine, from the kernel's own accounts: a long job painted in more
// parts than there are free cores waits for parts that share a core with other work, and costs
// more than on one thread.
#include "platform/print/parts.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#if defined(__linux__)
#include <sched.h>
#endif

namespace print::detail {

namespace {

std::atomic<int> assumed{0};

#if defined(__linux__)
bool ownCores(cpu_set_t& set) {
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0;
}
#endif

int usableCores() {
#if defined(__linux__)
    cpu_set_t set;
    if (ownCores(set)) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1, QThread::idealThreadCount());
}

// The tasks runnable now on the whole machine, this thread among them; 0 when unknown.
int runnableNow() {
    std::FILE* f = std::fopen("/proc/loadavg", "re");
    if (!f) return 0;
    double l1 = 0, l5 = 0, l15 = 0;
    int running = 0, tasks = 0;
    const int read = std::fscanf(f, "%lf %lf %lf %d/%d", &l1, &l5, &l15, &running, &tasks);
    std::fclose(f);
    return read == 5 ? running : 0;
}

} // namespace

CoreTimes CoreTimes::Now() {
    CoreTimes t;
#if defined(__linux__)
    cpu_set_t set;
    if (!ownCores(set)) return t;
    std::FILE* f = std::fopen("/proc/stat", "re");
    if (!f) return t;
    // "cpuN user nice system idle iowait irq softirq steal ..." in clock ticks, one line a core.
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "cpu", 3) != 0) break;
        int cpu = -1;
        unsigned long long v[8] = {};
        if (std::sscanf(line, "cpu%d %llu %llu %llu %llu %llu %llu %llu %llu", &cpu, &v[0], &v[1], &v[2],
                        &v[3], &v[4], &v[5], &v[6], &v[7]) != 9 ||
            cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &set))
            continue;
        for (const unsigned long long x : v) t.total += x;
        t.idle += v[3] + v[4];
        ++t.cores;
    }
    std::fclose(f);
#endif
    return t;
}

int FreeCores(const CoreTimes& before) {
    if (const int a = assumed.load(); a > 0) return a;
    const int cores = usableCores();
    const CoreTimes now = CoreTimes::Now();
    // A few ticks a core at least (the kernel counts them 100 times a second).
    constexpr std::uint64_t Ticks = 5;
    if (now.cores > 0 && now.cores == before.cores && now.total >= before.total + Ticks * now.cores &&
        now.idle >= before.idle) {
        const double elapsed = static_cast<double>(now.total - before.total) / now.cores;
        const double idle = static_cast<double>(now.idle - before.idle) / elapsed;
        return std::clamp(static_cast<int>(std::floor(idle + 0.5)) + 1, 1, cores);
    }
    const int running = runnableNow();
    if (running <= 0) return cores;
    return std::clamp(cores - (running - 1), 1, cores);
}

AssumedFreeCores::AssumedFreeCores(int cores) : before_(assumed.exchange(std::max(1, cores))) {}

AssumedFreeCores::~AssumedFreeCores() {
    assumed.store(before_);
}

} // namespace print::detail
