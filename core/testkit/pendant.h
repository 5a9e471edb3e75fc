#pragma once
// A reading station tested while another station, a child process of the test, writes.
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>

namespace testkit {

// Runs `tour` again and again while the station `fils` runs (once at least), then checks that the
// station ended well; `tour` returns false to stop early, and the station is then killed. How many
// rounds ran.
inline int Pendant(pid_t fils, const std::function<bool()>& tour) {
    int tours = 0, etat = 0;
    bool fini = false;
    for (bool encore = true; encore && !fini;) {
        ++tours;
        encore = tour();
        fini = ::waitpid(fils, &etat, WNOHANG) == fils;
    }
    if (fini) {
        EXPECT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 0);
    } else {
        ::kill(fils, SIGKILL);
        ::waitpid(fils, &etat, 0);
    }
    return tours;
}

} // namespace testkit
