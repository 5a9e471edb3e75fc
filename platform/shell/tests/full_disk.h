#pragma once
// For tests: while the object lives, no file of the process may grow past `bytes`, as on a disk
// that fills up; the writes beyond fail (EFBIG) instead of ending the process.
#include <csignal>
#include <sys/resource.h>

class DisquePlein {
public:
    explicit DisquePlein(rlim_t bytes) : signal_(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &limit_);
        rlimit tight = limit_;
        tight.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &tight);
    }
    ~DisquePlein() {
        setrlimit(RLIMIT_FSIZE, &limit_);
        std::signal(SIGXFSZ, signal_);
    }
    DisquePlein(const DisquePlein&) = delete;
    DisquePlein& operator=(const DisquePlein&) = delete;

private:
    rlimit limit_{};
    void (*signal_)(int);
};
