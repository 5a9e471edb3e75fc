#include "platform/sidefile/replace.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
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
    // A close can be the first to tell a failed write (a network folder, a full disk).
    if (::close(fd) != 0 && errno != EINTR) return false;
    if (::rename(temp_.constData(), name_.constData()) != 0) return false;
    placed_ = true;
    return true;
}

} // namespace sidefile
