#pragma once
// A test thread with an ordinary account's rights on files and folders, for what a program meets
// where another account keeps a file or a folder to itself (the tests run as root).
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// While it lives, the thread has an ordinary user's rights on files and folders: root's override
// of their rights is taken off its effective capabilities, and given back after.
class DroitsOrdinaires {
public:
    DroitsOrdinaires() {
        if (!capacites(false, saved_)) return;
        __user_cap_data_struct moins[2] = {saved_[0], saved_[1]};
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            moins[cap / 32].effective &= ~(1u << (cap % 32));
        ok_ = capacites(true, moins);
    }
    ~DroitsOrdinaires() {
        if (ok_) capacites(true, saved_);
    }
    DroitsOrdinaires(const DroitsOrdinaires&) = delete;
    DroitsOrdinaires& operator=(const DroitsOrdinaires&) = delete;
    bool ok() const { return ok_; }

private:
    static bool capacites(bool pose, __user_cap_data_struct* data) {
        __user_cap_header_struct tete{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(pose ? SYS_capset : SYS_capget, &tete, data) == 0;
    }
    __user_cap_data_struct saved_[2] = {};
    bool ok_ = false;
};
