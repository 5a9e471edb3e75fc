// The presence lock of a database: a lock on the side file "<database>.lck" that every
// connection holds for its whole life. SQLite holds no lock between statements in rollback-journal
// mode, so without it an idle station is invisible to one that wants to replace the file.
// Open-file-description locks: two connections of one process see each other as two stations,
// a shared lock turns exclusive atomically (it stays shared when that fails), and the lock never
// touches SQLite's own locks, which live on the database file.
//
// The same file orders the writers (`WriterTurn`). SQLite's own wait for its write lock is a poll:
// with seven stations waiting, every free moment is a draw that one of them can lose many times in
// a row. Here a writer takes a ticket and waits until every writer with an earlier ticket is done,
// first come first served. The presence lock is byte 0; byte 1 guards the ticket counter (bytes
// 8-15, little-endian); each ticket locks its own byte among the slots. A writer's commit waits
// for every read lock to go: it says so on byte 2, and the yielding readers end their read then.
// The kernel frees a killed station's locks, so the queue moves on without it. The queue only
// orders: SQLite's locks still guard the data, and a writer that cannot be queued here goes ahead.
#include "platform/dao/internal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <algorithm>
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

constexpr off_t kPresenceByte = 0;
constexpr off_t kTicketByte = 1;
constexpr off_t kCommitByte = 2; // read-locked by a writer while its commit waits for the readers
constexpr off_t kCounterOffset = 8;
constexpr off_t kSlots = 1024;    // slot bytes, one per ticket modulo their number
constexpr off_t kSlotBase = 1024; // the first slot byte
constexpr off_t kLookBack = 128;  // earlier tickets waited for: far more than stations that write at once

struct flock range(short type, off_t start, off_t len) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    return fl;
}

// 0 when done, else errno (EAGAIN while another description holds a conflicting lock).
int setLock(int fd, struct flock fl) {
    int rc;
    while ((rc = ::fcntl(fd, F_OFD_SETLK, &fl)) != 0 && errno == EINTR) {}
    if (rc == 0) return 0;
    return errno == EACCES ? EAGAIN : errno;
}

int tryLock(int fd, bool exclusive) {
    return setLock(fd, range(exclusive ? F_WRLCK : F_RDLCK, kPresenceByte, 1));
}

// Whether another description holds a slot of the `count` tickets before `ticket`.
bool earlierWriter(int fd, quint64 ticket, off_t count) {
    const off_t first = static_cast<off_t>((ticket - static_cast<quint64>(count)) % kSlots);
    // The run of slots wraps at most once.
    const off_t head = std::min(count, kSlots - first);
    for (auto [start, len] : {std::pair{first, head}, std::pair{off_t(0), count - head}}) {
        if (len == 0) continue;
        struct flock fl = range(F_RDLCK, kSlotBase + start, len);
        if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false; // no locks here: nobody to wait for
        if (fl.l_type != F_UNLCK) return true;
    }
    return false;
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

// ---- the writers' queue --------------------------------------------------------------------

void PresenceLock::timedOut() const {
    throw Error(3260, ErrorText(3260), QStringLiteral("DAO"),
                QStringLiteral("file d'attente des écritures de « %1 » : délai de %2 ms dépassé")
                    .arg(path_)
                    .arg(DBEngine::BusyTimeout()));
}

WriterTurn::~WriterTurn() {
    committing(false);
    setLock(fd_, range(F_UNLCK, kSlotBase + slot_, 1));
}

void WriterTurn::committing(bool on) {
    if (on == committing_) return;
    committing_ = on && setLock(fd_, range(F_RDLCK, kCommitByte, 1)) == 0;
    if (!on) setLock(fd_, range(F_UNLCK, kCommitByte, 1));
}

bool PresenceLock::commitWaiting() const {
    if (fd_ < 0) return false;
    struct flock fl = range(F_WRLCK, kCommitByte, 1);
    return ::fcntl(fd_, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

std::unique_ptr<WriterTurn> PresenceLock::waitTurn(std::chrono::steady_clock::time_point deadline) {
    if (fd_ < 0 || borrowed_ || exclusive_) return nullptr;
    // The ticket: the counter read and written back under the ticket byte's lock, the slot locked
    // before that lock goes, so that the next ticket's holder finds it taken. Its holder does three
    // system calls; polled all the same, so that a stopped station cannot hold a writer for ever.
    for (;;) {
        const int rc = setLock(fd_, range(F_WRLCK, kTicketByte, 1));
        if (rc == 0) break;
        if (rc != EAGAIN) return nullptr; // a read-only file, or one without locks
        if (std::chrono::steady_clock::now() >= deadline) timedOut();
        QThread::usleep(20);
    }
    unsigned char raw[8] = {};
    quint64 ticket = 0;
    if (::pread(fd_, raw, sizeof raw, kCounterOffset) == static_cast<ssize_t>(sizeof raw))
        for (int i = 7; i >= 0; --i) ticket = (ticket << 8) | raw[i];
    std::unique_ptr<WriterTurn> turn;
    const off_t slot = static_cast<off_t>(ticket % kSlots);
    if (setLock(fd_, range(F_WRLCK, kSlotBase + slot, 1)) == 0) {
        turn.reset(new WriterTurn(fd_, slot));
        quint64 next = ticket + 1;
        for (unsigned char& b : raw) {
            b = static_cast<unsigned char>(next & 0xff);
            next >>= 8;
        }
        if (::pwrite(fd_, raw, sizeof raw, kCounterOffset) != static_cast<ssize_t>(sizeof raw))
            turn.reset(); // the counter cannot move: nobody could queue behind this ticket
    }
    setLock(fd_, range(F_UNLCK, kTicketByte, 1));
    // A slot still held 1,024 tickets later, or a file that cannot be written: no queue for this
    // write, which goes to SQLite's own wait as before.
    if (!turn) return nullptr;
    const off_t before = static_cast<off_t>(std::min<quint64>(ticket, kLookBack));
    // Polled, since a kernel wait cannot be bounded in time: short steps while the writer ahead
    // is about to finish, a millisecond at most.
    for (int step = 50; earlierWriter(fd_, ticket, before); step = std::min(step * 2, 1000)) {
        if (std::chrono::steady_clock::now() >= deadline) timedOut();
        QThread::usleep(static_cast<unsigned long>(step));
    }
    return turn;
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
