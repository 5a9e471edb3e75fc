#pragma once
// The beeps of the label windows counted instead of sounded, for the length of a test.
#include "core/app/saisie.h"

class CompteBips {
public:
    int n = 0;
    CompteBips() : avant_(ModVOLYRA::Bip) {
        ModVOLYRA::Bip = [this] { ++n; };
    }
    ~CompteBips() { ModVOLYRA::Bip = avant_; }
    CompteBips(const CompteBips&) = delete;
    CompteBips& operator=(const CompteBips&) = delete;

private:
    std::function<void()> avant_;
};
