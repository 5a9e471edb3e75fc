// The presence lock of a database: a lock on the side file "<database>.lck" that every
// connection holds for its whole life. SQLite holds no lock between statements in rollback-journal
// mode, so without it an idle station is invisible to one that wants to replace the file.
// Open-file-description locks: two connections of one process see each other as two stations,
// a shared lock turns exclusive atomically (it stays shared when that fails), and the lock never
// touches SQLite's own locks, which live on the database file.
#include "platform/dao/internal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace dao {
namespace {

QMutex gGuardsMutex;
std::map<QString, int>& guards() {
    static std::map<QString, int> g;
    return g;
}

QString key(const QString& databasePath) {
    return QDir::cleanPath(QFileInfo(databasePath).absoluteFilePath());
}

bool heldByThisProcess(const QString& databasePath) {
    QMutexLocker l(&gGuardsMutex);
    return guards().count(key(databasePath)) > 0;
}

// 0 when taken, else errno (EAGAIN while another description holds a conflicting lock).
int tryLock(int fd, bool exclusive) {
    struct flock fl {};
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    int rc;
    while ((rc = ::fcntl(fd, F_OFD_SETLK, &fl)) != 0 && errno == EINTR) {}
    if (rc == 0) return 0;
    return errno == EACCES ? EAGAIN : errno;
}

[[noreturn]] void refuse(const QString& databasePath, bool exclusive) {
    if (exclusive)
        throw Error(3356,
                    QStringLiteral("La base de données « %1 » est ouverte par un autre poste ou un autre "
                                   "programme : elle ne peut pas être ouverte en mode exclusif.")
                        .arg(databasePath));
    Raise(3356, {databasePath});
}

} // namespace

namespace detail {

QString PresenceLock::fileOf(const QString& databasePath) {
    return key(databasePath) + QStringLiteral(".lck");
}

std::unique_ptr<PresenceLock> PresenceLock::take(const QString& databasePath, bool exclusive, bool wait) {
    auto lock = std::unique_ptr<PresenceLock>(new PresenceLock);
    lock->path_ = databasePath;
    if (heldByThisProcess(databasePath)) {
        lock->borrowed_ = true; // this process holds the database for itself
        return lock;
    }
    const QByteArray file = QFile::encodeName(fileOf(databasePath));
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(DBEngine::BusyTimeout());
    for (int essais = 0;; ++essais) {
        int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return nullptr; // a folder where nothing can be written: no station can change the file
        lock->fd_ = fd;
        for (;;) {
            int rc = tryLock(fd, exclusive);
            if (rc == 0) break;
            if (rc != EAGAIN) {
                if (exclusive) refuse(databasePath, true);
                break; // a file system without locks: the database itself stays usable
            }
            if (!wait || std::chrono::steady_clock::now() >= deadline) refuse(databasePath, exclusive);
            QThread::msleep(10);
        }
        // The lock file of a temporary file may be removed by a clean-up between its opening and
        // its lock: a lock on a file that no longer has the name guards nothing, so take it anew
        // (a few times at most: a file system whose inode numbers cannot be trusted keeps the first).
        struct stat held {
        }, named{};
        if (essais < 5 && (::fstat(fd, &held) != 0 || ::stat(file.constData(), &named) != 0 ||
                           held.st_ino != named.st_ino || held.st_dev != named.st_dev)) {
            ::close(fd);
            lock->fd_ = -1;
            continue;
        }
        break;
    }
    lock->exclusive_ = exclusive;
    return lock;
}

PresenceLock::~PresenceLock() {
    if (fd_ >= 0) ::close(fd_);
}

void PresenceLock::makeExclusive() {
    if (borrowed_ || exclusive_) return;
    if (fd_ < 0 || tryLock(fd_, true) != 0) refuse(path_, true);
    exclusive_ = true;
}

void PresenceLock::makeShared() {
    if (borrowed_ || !exclusive_ || fd_ < 0) return;
    if (tryLock(fd_, false) == 0) exclusive_ = false;
}

} // namespace detail

// ---- ExclusiveUse -------------------------------------------------------------------------

ExclusiveUse::ExclusiveUse(const QString& databasePath) : path_(key(databasePath)) {
    lock_ = detail::PresenceLock::take(databasePath, true, false);
    if (!lock_) refuse(databasePath, true);
    QMutexLocker l(&gGuardsMutex);
    ++guards()[path_];
}

ExclusiveUse::~ExclusiveUse() {
    QMutexLocker l(&gGuardsMutex);
    auto it = guards().find(path_);
    if (it != guards().end() && --it->second == 0) guards().erase(it);
}

bool ExclusiveUse::InUseElsewhere(const QString& databasePath) {
    try {
        ExclusiveUse probe(databasePath);
        return false;
    } catch (const Error& e) {
        if (e.Number() == 3356) return true;
        throw;
    }
}

} // namespace dao
