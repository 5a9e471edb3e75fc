#include "platform/sidefile/replace.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace sidefile {

Replacement::~Replacement() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.isEmpty() && !placed_) ::unlink(temp_.constData());
}

bool Replacement::Open(mode_t mode) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int tries = 0; tries < 100; ++tries) {
        QByteArray temp = name_ + '.';
        for (int i = 0; i < 6; ++i)
            temp += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
        fd_ = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            temp_ = std::move(temp);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

Reservation::~Reservation() {
    if (fd_ < 0) return;
    const int err = errno; // the failure the caller tells
    struct stat ours {
    }, there{};
    // Another program may have put something else under the name meanwhile: that stays.
    if (!kept_ && ::fstat(fd_, &ours) == 0 && ::lstat(name_.constData(), &there) == 0 &&
        ours.st_dev == there.st_dev && ours.st_ino == there.st_ino)
        ::unlink(name_.constData());
    ::close(fd_);
    errno = err;
}

bool Reservation::Take(mode_t mode) {
    fd_ = ::open(name_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    return fd_ >= 0;
}

bool WriteAll(int fd, QByteArrayView bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += n;
    }
    return true;
}

bool Sync(int fd) {
    int rc;
    while ((rc = ::fsync(fd)) != 0 && errno == EINTR) {}
    return rc == 0 || errno == EINVAL || errno == EROFS;
}

bool Replacement::Write(QByteArrayView bytes) {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    synced_ = false;
    return WriteAll(fd_, bytes);
}

bool Replacement::Sync() {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    if (!synced_ && !sidefile::Sync(fd_)) return false;
    synced_ = true;
    return true;
}

bool Replacement::Commit(int* keep) {
    if (!Sync()) return false;
    const int fd = fd_;
    fd_ = -1;
    // Kept open until the file is in place, so that its inode cannot be another file's meanwhile.
    struct stat ours {};
    const int held = ::dup(fd);
    if (held < 0 || ::fstat(held, &ours) != 0) {
        const int err = errno;
        if (held >= 0) ::close(held);
        ::close(fd);
        errno = err;
        return false;
    }
    // A close can be the first to tell a failed write (a network folder, a full disk).
    if (::close(fd) != 0 && errno != EINTR) {
        const int err = errno;
        ::close(held);
        errno = err;
        return false;
    }
    const bool placed = placed_ = ExchangeInto(temp_, name_, ours, &supplanted_, &keptAt_);
    const int err = errno;
    if (placed && keep)
        *keep = held;
    else
        ::close(held);
    errno = err;
    return placed;
}

namespace {

std::mutex seamMutex;
ExchangeSeam& seamSet() {
    static ExchangeSeam* const s = new ExchangeSeam;
    return *s;
}
ExchangeSeam currentSeam() {
    const std::lock_guard<std::mutex> l(seamMutex);
    return seamSet();
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `path` holds the very file `file` (no link followed).
bool holds(const QByteArray& path, const struct stat& file) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && sameFile(st, file);
}

constexpr char kKept[] = "garde", kBack[] = "remise", kGone[] = "partie";

// The file standing under a name before it is replaced, kept under a name of this process's own
// until the new file is checked there: a hard link in a folder made for it beside the name
// (mkdir, mode 0700, found to be this account's and held by its descriptor), where no other
// account can remove, rename or replace it. Whatever another program does at the names meanwhile,
// the file replaced keeps a name until the new one is in place, and is put back otherwise.
class Kept {
public:
    ~Kept() {
        if (dir_ < 0) return;
        const int err = errno; // the step's, told by the caller
        if (!left_) {
            if (back_) ::unlinkat(dir_, kBack, 0);
            ::unlinkat(dir_, kKept, 0);
            struct stat ours {};
            // By its name, only while that name still leads to this folder.
            if (::fstat(dir_, &ours) == 0 && holds(folder_, ours))
                ::unlinkat(AT_FDCWD, folder_.constData(), AT_REMOVEDIR);
        }
        ::close(dir_);
        errno = err;
    }

    // What stands under `name` kept (`kept`: that file); false where no folder or hard link can be
    // made there (a file system without hard links, a file of another account's).
    bool Keep(const QByteArray& temp, const QByteArray& name, struct stat* kept) {
        for (int tries = 0; dir_ < 0 && tries < 8; ++tries) {
            QByteArray folder = temp + ".XXXXXX";
            if (!::mkdtemp(folder.data())) return false;
            const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            struct stat st {};
            if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
                (st.st_mode & 077) == 0) {
                dir_ = fd;
                folder_ = std::move(folder);
            } else if (fd >= 0) {
                const bool made = ::fstat(fd, &st) == 0 && holds(folder, st);
                ::close(fd);
                // The folder made here, on a file system that gives no folder rights of its own (a
                // share, a FAT volume): no name there is this account's alone, and asking again
                // gets the same answer. Removed while empty, nothing is kept.
                if (made) {
                    ::rmdir(folder.constData());
                    return false;
                }
                // Else another's, put there in the instant after the making: not ours to remove.
            }
        }
        if (dir_ < 0) return false;
        return ::linkat(AT_FDCWD, name.constData(), dir_, kKept, 0) == 0 &&
               ::fstatat(dir_, kKept, kept, AT_SYMLINK_NOFOLLOW) == 0;
    }

    // The file kept put back under `name`, over whatever stands there, through a second link of it
    // so that it stays kept until the name is found to hold it.
    bool PutBack(const QByteArray& name, const struct stat& kept) {
        for (int tries = 0; tries < 3; ++tries) {
            if (back_) ::unlinkat(dir_, kBack, 0);
            back_ = true;
            if (::linkat(dir_, kKept, dir_, kBack, 0) != 0) return false;
            if (::renameat(dir_, kBack, AT_FDCWD, name.constData()) == 0 && holds(name, kept)) return true;
        }
        return false;
    }

    // Whatever stands at `path` moved into the folder and removed there.
    void Remove(const QByteArray& path) {
        if (::renameat(AT_FDCWD, path.constData(), dir_, kGone) == 0) ::unlinkat(dir_, kGone, 0);
    }

    // The file kept left where it is: its path.
    QByteArray Leave() {
        left_ = true;
        char real[4096];
        const QByteArray handle = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(dir_);
        const ssize_t n = ::readlink(handle.constData(), real, sizeof real - 1);
        return (n > 0 ? QByteArray(real, n) : folder_) + '/' + kKept;
    }

private:
    QByteArray folder_;
    int dir_ = -1;
    bool left_ = false, back_ = false; // back_: a second name of the file kept may stand
};

} // namespace

void RemoveKeptLeft(const QByteArray& temp, const QByteArray& name) {
    const qsizetype slash = temp.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : temp.left(std::max<qsizetype>(slash, 1)),
                     base = temp.mid(slash + 1);
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return;
    struct stat standing {};
    const bool stands = ::lstat(name.constData(), &standing) == 0;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray entry(e->d_name);
        // "<temp>.XXXXXX", as `Kept` makes them.
        if (entry.size() != base.size() + 7 || !entry.startsWith(base) || entry[base.size()] != '.') continue;
        const int fd = ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {
        }, kept{};
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0) {
            const bool there = ::fstatat(fd, kKept, &kept, AT_SYMLINK_NOFOLLOW) == 0;
            if (there && stands && sameFile(kept, standing)) ::unlinkat(fd, kKept, 0);
            if (there) ::unlinkat(fd, kBack, 0); // a second name of the file kept, or of nothing
            ::unlinkat(fd, kGone, 0);
            ::unlinkat(::dirfd(dir), e->d_name, AT_REMOVEDIR); // once empty
        }
        ::close(fd);
    }
    ::closedir(dir);
}

void SetExchangeSeam(ExchangeSeam seam) {
    const std::lock_guard<std::mutex> l(seamMutex);
    seamSet() = std::move(seam);
}

bool ExchangeInto(const QByteArray& temp, const QByteArray& name, const struct stat& ours, bool* supplanted,
                  QByteArray* keptAt) {
    // In a folder other accounts may write, the temporary name may hold another file by now (a
    // link put there), and may be given another again at any moment. The file under the name is
    // kept under a name of this process's own first; then the new file is exchanged with it (a
    // file system that cannot exchange renames), and kept only when the name then holds this very
    // file. Otherwise the file kept is put back under its name, and the other account's never
    // keeps it. Where nothing can be kept (no hard links), an exchange is undone; a foreign file
    // never keeps the name, and what the name held comes back when the exchange still holds it.
    const ExchangeSeam seam = currentSeam();
    struct stat before {};
    const bool there = ::lstat(name.constData(), &before) == 0;
    if (there && S_ISDIR(before.st_mode)) {
        errno = EISDIR;
        return false;
    }
    Kept kept;
    const bool keeping = there && kept.Keep(temp, name, &before);
    if (seam.before) seam.before(temp);
    bool exchanged = false;
    if (seam.refused)
        errno = EINVAL;
    else
        exchanged = ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, name.constData(), RENAME_EXCHANGE) == 0;
    if (!exchanged) {
        if (errno != ENOENT && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
        // Nothing under the name to exchange with, or a file system that cannot.
        if (::rename(temp.constData(), name.constData()) != 0) {
            // The file written is no longer under its temporary name: another account removed it.
            if (errno == ENOENT && ::access(temp.constData(), F_OK) != 0) {
                *supplanted = true;
                errno = EEXIST;
            }
            return false;
        }
    }
    if (seam.after) seam.after(temp);
    if (!S_ISREG(ours.st_mode) || !holds(name, ours)) {
        *supplanted = true;
        if (keeping) {
            // The exchange left the file replaced at the temporary name too: one name of it is enough.
            if (exchanged) kept.Remove(temp);
            if (!kept.PutBack(name, before) && keptAt) *keptAt = kept.Leave();
        } else {
            if (exchanged)
                ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, name.constData(), RENAME_EXCHANGE);
            if (!(exchanged && there && holds(name, before))) ::unlink(name.constData());
        }
        errno = EEXIST;
        return false;
    }
    // A folder refuses the file, as a rename onto it does.
    struct stat old {};
    if (exchanged && ::lstat(temp.constData(), &old) == 0 && S_ISDIR(old.st_mode)) {
        ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, name.constData(), RENAME_EXCHANGE);
        errno = EISDIR;
        return false;
    }
    // The file replaced, now under the temporary name.
    if (exchanged && keeping)
        kept.Remove(temp);
    else if (exchanged)
        ::unlink(temp.constData());
    return true;
}

} // namespace sidefile
