#include "platform/sidefile/replace.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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

bool Replacement::Commit() {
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
    const bool placed = placed_ = ExchangeInto(temp_, name_, ours, &supplanted_);
    const int err = errno;
    ::close(held);
    errno = err;
    return placed;
}

bool ExchangeInto(const QByteArray& temp, const QByteArray& name, const struct stat& ours, bool* supplanted) {
    // In a folder other accounts may write, the temporary name may hold another file by now (a
    // link put there): exchanged with what stands under the name in one step, the new file is
    // kept only when it is this very file, else the exchange is undone; a file system that cannot
    // exchange renames. A foreign file never keeps the name through this step: what the name held
    // comes back, or, when it is gone meanwhile (another account may remove any file there), the
    // name is left free.
    const auto is = [&](const struct stat& file) {
        struct stat st {};
        return ::lstat(name.constData(), &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino;
    };
    struct stat before {};
    const bool there = ::lstat(name.constData(), &before) == 0;
    if (there && S_ISDIR(before.st_mode)) {
        errno = EISDIR;
        return false;
    }
    const bool exchanged =
        ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, name.constData(), RENAME_EXCHANGE) == 0;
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
    if (!S_ISREG(ours.st_mode) || !is(ours)) {
        if (exchanged) ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, name.constData(), RENAME_EXCHANGE);
        if (!(exchanged && there && is(before))) ::unlink(name.constData());
        *supplanted = true;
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
    if (exchanged) ::unlink(temp.constData());
    return true;
}

} // namespace sidefile
