#pragma once
// Files kept beside others under a fixed name (locks, hand-overs, queues): whatever stands under
// that name is opened only when it is a regular file of its own, never through a link.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <sys/stat.h>
#include <sys/types.h>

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
    // A reader of a file that another program keeps may follow a symbolic link to it; what it
    // reaches is still opened only when it is a regular file.
    bool follow = false;
    // A further condition on the file found (the layer's own rule), looked at through its handle.
    std::function<bool(const struct stat&)> also;
};

// This process's open databases, told by the database layer as the engine opens and closes them.
// The engine's locks on such a file belong to the process and end when it closes any descriptor
// of the file, whoever opened it: no side file and no reader ever opens one, under any name.
void Hold(dev_t device, ino_t inode);
void Release(dev_t device, ino_t inode);
bool Held(const struct stat& st);

// Whether `st` (of the name itself, links not followed) may serve as a side file: a regular file
// with one name. Through a symbolic or a hard link the caller would write into another file, or
// make one elsewhere; a pipe would hang its opening, a folder cannot be one.
bool Plain(const struct stat& st);

// Opens the side file `name`, or makes it. The name is looked at through a handle that reads and
// writes nothing (O_PATH, links not followed) and only that very file is opened then (through
// /proc/self/fd): a file put under the name meanwhile is never the one opened, and the file looked
// at is never opened a second time by its name. -1 otherwise, `found` saying why (errno kept).
// Neither a hard link to one of this process's databases nor anything `also` refuses is opened.
int Open(const QByteArray& name, const Options& options, Found* found);

// The first step of Open: the file made (when `made`, opened as asked) or a handle of the file
// looked at that reads and writes nothing (O_PATH), for a caller that opens that very file its own
// way, through /proc/self/fd (`ThroughHandle`). -1 otherwise, as Open.
int Look(const QByteArray& name, const Options& options, Found* found, bool* made);
QByteArray ThroughHandle(int fd);

// What a reader finds under a name another program may place (never made, never written): the
// bytes of a regular file, at most `limit` of them, never of a pipe, a device, a folder or one of
// this process's databases (a hard link given that name), and through a symbolic link only with
// `follow`.
struct Content {
    Found found = Found::Missing; // Other: something that holds nothing to read
    int error = 0;                // errno of a failed opening or reading; EFBIG beyond `limit`
    QByteArray bytes;             // read whole when `found` is Usable and `error` 0
    struct stat st {};            // of the file read
};
Content Read(const QByteArray& name, qsizetype limit, bool follow = false);

// Why this process cannot read what stands under `name` after an opening or a reading of it
// failed with `error`, for the user in French and without the name: the rights of the file, or of
// the folder on its way that this account may not pass, with their owner ("ce compte n'a pas le
// droit de le lire ; ses droits (rw-------, propriétaire : compte n° 4242) n'en laissent la
// lecture qu'à son propriétaire"), or the system's refusal. Empty when `error` says that nothing
// stands there (ENOENT, ENOTDIR), or is 0.
QString WhyUnreadable(const QByteArray& name, int error);

// What Read would read, links followed, opened for a reader that takes it piece by piece: its
// descriptor, or `file` (its name set) opened on it. -1 or false otherwise, `found` and errno
// saying why.
int OpenToRead(const QByteArray& name, Found* found = nullptr);
bool OpenToRead(QFile& file, Found* found = nullptr);

// Said in the log once a process for each name that holds something else than a side file of its
// own: what it is not, and what the program does without it.
void Tell(const QByteArray& name, const char* consequence);

} // namespace sidefile
