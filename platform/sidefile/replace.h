#pragma once
// A file under a name another program may place, made anew whole: written under a name of its own
// beside it, made with O_CREAT | O_EXCL | O_NOFOLLOW (never through what stands there), and put in
// place by a rename over the name itself. A link, a pipe or a file under the name is replaced,
// never followed nor written; a folder refuses it. A kill leaves the old file or the new one.
#include <QByteArray>
#include <QByteArrayView>

#include <functional>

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
// while `temp` still leads to that very file. The file under `name` is first kept under a name of
// this process's own (a hard link in a folder of its own beside it, mode 0700, that no other
// account can enter); `ours` is then exchanged with the name (renamed where the name is free or
// the file system cannot exchange) and kept only when the name then holds it, else the file kept
// is put back, so that a link another account put at `temp` never takes the name and the file
// replaced never loses it. The file replaced is removed. False with errno: EEXIST and
// `*supplanted` when another file stood at `temp`, EISDIR for a folder under `name`. When the file
// kept could not be put back (another program holds the name again and again), `*keptAt` says
// where it stays.
bool ExchangeInto(const QByteArray& temp, const QByteArray& name, const struct stat& ours, bool* supplanted,
                  QByteArray* keptAt = nullptr);

// What a run killed during `ExchangeInto(temp, name)` left of the file it kept: its folders beside
// `temp`, emptied and removed where they hold no file of their own (a second name of the file now
// under `name`, or of the file kept). A file kept that `name` does not hold (a kill in the instant
// after the step, or before it was put back) stays where it is. For a temporary no live program
// holds.
void RemoveKeptLeft(const QByteArray& temp, const QByteArray& name);

// For tests: the step as a file system that cannot exchange takes it (`refused`: EINVAL, as
// network shares and FUSE mounts answer), and the moments just before and after it, at which a
// test plays another account of the folder.
struct ExchangeSeam {
    bool refused = false;
    std::function<void(const QByteArray&temp)> before, after;
};
void SetExchangeSeam(ExchangeSeam seam);

// A name taken for a file still to be written, so that the file replaces nobody's: an empty file
// made there with O_CREAT | O_EXCL | O_NOFOLLOW (whatever stands there, a dangling link included,
// refuses it: EEXIST). A `Replacement` under the name then replaces this one alone. Given back when
// the object goes, unless kept, only while the name still holds the file it took.
class Reservation {
public:
    explicit Reservation(const QByteArray& name) : name_(name) {}
    ~Reservation();
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;

    // False with errno saying why (EEXIST: something stands under the name).
    bool Take(mode_t mode = 0666);
    // The name stays with what now stands there (the file written has taken it).
    void Keep() { kept_ = true; }

private:
    QByteArray name_;
    int fd_ = -1;
    bool kept_ = false;
};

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
    // name). With `held`, a descriptor of the file placed, open since it was made, is given to the
    // caller (who closes it), so that a later step can tell that very file from any other.
    bool Commit(int* held = nullptr);
    bool Supplanted() const { return supplanted_; }
    // After a supplanted commit, where the file that stood under the name stays when it could not
    // be put back (empty when it was).
    const QByteArray& KeptAt() const { return keptAt_; }
    int Descriptor() const { return fd_; }
    const QByteArray& Temporary() const { return temp_; }

private:
    QByteArray name_, temp_, keptAt_;
    int fd_ = -1;
    bool synced_ = false; // nothing written since the last sync
    bool placed_ = false, supplanted_ = false;
};

} // namespace sidefile
