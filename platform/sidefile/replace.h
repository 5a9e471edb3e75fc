#pragma once
// A file under a name another program may place, made anew whole: written under a name of its own
// beside it, made with O_CREAT | O_EXCL | O_NOFOLLOW (never through what stands there), and put in
// place by a rename over the name itself. A link, a pipe or a file under the name is replaced,
// never followed nor written; a folder refuses it. A kill leaves the old file or the new one.
#include <QByteArray>
#include <QByteArrayView>

#include <sys/stat.h>
#include <sys/types.h>

namespace sidefile {

// All of `bytes` written through `fd`, a short write or an interruption resumed; false with errno
// saying why.
bool WriteAll(int fd, QByteArrayView bytes);
// The file synced to the disk, an interruption resumed; a file system that cannot sync (EINVAL,
// EROFS) is no failure. False with errno saying why.
bool Sync(int fd);

// The file `ours` (as a descriptor held open on it gives it, so that its inode is no other file's
// meanwhile), standing at `temp`, put under `name` in one step, replacing what stands there, only
// while `temp` still leads to that very file: exchanged with the name (renamed where the name is
// free or the file system cannot exchange), kept only when the name then holds it, else undone, so
// that a link another account put at `temp` never takes the name. The file replaced is removed.
// False with errno: EEXIST and `*supplanted` when another file stood at `temp`, EISDIR for a
// folder under `name`.
bool ExchangeInto(const QByteArray& temp, const QByteArray& name, const struct stat& ours, bool* supplanted);

class Replacement {
public:
    explicit Replacement(const QByteArray& name) : name_(name) {}
    ~Replacement(); // the temporary file removed unless it took the name
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // The temporary file, "<name>.XXXXXX" (six letters or digits), made with `mode` (before the
    // umask). Each step gives false with errno saying why; the caller then stops, and the
    // temporary file goes with the object.
    bool Open(mode_t mode = 0666);
    bool Write(QByteArrayView bytes);
    // Synced to the disk (once: a caller that told a failed sync as a write may sync first).
    bool Sync();
    // Synced when it is not yet, closed, and put under the name in one step, replacing what stands
    // there, only while the temporary name still leads to this very file (EEXIST and
    // `Supplanted()` otherwise: another program or account put its own file there, which takes no
    // name).
    bool Commit();
    bool Supplanted() const { return supplanted_; }
    int Descriptor() const { return fd_; }
    const QByteArray& Temporary() const { return temp_; }

private:
    QByteArray name_, temp_;
    int fd_ = -1;
    bool synced_ = false; // nothing written since the last sync
    bool placed_ = false, supplanted_ = false;
};

} // namespace sidefile
