#pragma once
// Files kept beside others under a fixed name (locks, hand-overs, queues): whatever stands under
// that name is opened only when it is a regular file of its own, never through a link.
#include <QByteArray>

#include <functional>
#include <sys/stat.h>

namespace sidefile {

// What stood under the name when no descriptor is given: nothing (or a folder nothing can be made
// in, errno saying which), or something that is not a side file of its own.
enum class Found { Usable, Missing, Other };

struct Options {
    // Made when missing (with `mode`, before the umask).
    bool make = true;
    mode_t mode = 0600;
    // Opened for reading only; otherwise for reading and writing, or for reading only where the
    // file may not be written (a lock is taken through either).
    bool readOnly = false;
    // Left open across the start of another program (which inherits it, and so its locks).
    bool inherited = false;
    // Used only with one name. A reader that writes nothing may take a file with others (one given
    // its name by a hard link, which has two for a moment); never a link, a pipe or a folder.
    bool alone = true;
    // A further condition on the file found (the layer's own rule), looked at through its handle.
    std::function<bool(const struct stat&)> also;
};

// Whether `st` (of the name itself, links not followed) may serve as a side file: a regular file
// with one name. Through a symbolic or a hard link the caller would write into another file, or
// make one elsewhere; a pipe would hang its opening, a folder cannot be one.
bool Plain(const struct stat& st);

// Opens the side file `name`, or makes it. The name is looked at through a handle that reads and
// writes nothing (O_PATH, links not followed) and only that very file is opened then (through
// /proc/self/fd): a file put under the name meanwhile is never the one opened, and the file looked
// at is never opened a second time by its name. -1 otherwise, `found` saying why (errno kept).
int Open(const QByteArray& name, const Options& options, Found* found);

// Said in the log once a process for each name that holds something else than a side file of its
// own: what it is not, and what the program does without it.
void Tell(const QByteArray& name, const char* consequence);

} // namespace sidefile
