// The presence lock of a database: a lock on the side file "<database>.lck" that every
// connection holds for its whole life. SQLite holds no lock between statements in rollback-journal
// mode, so without it an idle station is invisible to one that wants to replace the file.
// Open-file-description locks: two connections of one process see each other as two stations,
// a shared lock turns exclusive atomically (it stays shared when that fails), and the lock never
// touches SQLite's own locks, which live on the database file. Stations of earlier builds hold
// their shared presence lock over the whole of "<database>.lck": this build locks its byte 0 only,
// which meets theirs exactly as before, and keeps nothing else in that file.
//
// The writers are ordered in a second side file, "<database>.queue" (`WriterTurn`). SQLite's own
// wait for its write lock is a poll: with seven stations waiting, every free moment is a draw that
// one of them can lose many times in a row. Here a writer takes a ticket and waits until every
// writer with an earlier ticket is done, first come first served. Byte 1 guards the ticket counter
// (bytes 8-15, little-endian) and the floor (bytes 16-23: tickets below it are waited for no
// more); each ticket locks its own byte among the slots. A commit that waits for the read locks
// says so on byte 2, and the yielding readers end their read then. The kernel frees a killed
// station's locks, so the queue moves on without it; a station stopped while it waits keeps its
// slot, so a turn that does not move is passed. The queue only orders: SQLite's locks still guard
// the data, and a writer that cannot be queued here goes ahead.
#include "platform/dao/internal.h"
#include "platform/sidefile/sidefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace dao {
namespace {

// The side files of a show are keyed by the file, not by the name it was reached by: a link to the
// show (or to its folder) leads to the lock and queue files beside the file itself, shared with the
// stations that use its own name. A name that no longer stands keeps its folder's real path.
QString key(const QString& databasePath) {
    return RealPath(databasePath);
}

constexpr off_t kPresenceByte = 0; // in "<database>.lck"
// In "<database>.queue":
constexpr off_t kTicketByte = 1;
constexpr off_t kCommitByte = 2; // read-locked by a writer while its commit waits for the readers
constexpr off_t kCounterOffset = 8;
constexpr off_t kFloorOffset = 16;
constexpr off_t kSlots = 1024;     // slot bytes, one per ticket modulo their number
constexpr off_t kSlotBase = 1024;  // the first slot byte
constexpr quint64 kLookBack = 128; // earlier tickets waited for: far more than stations that write at once
// A turn ahead that has not gone for this long, or for `kIdle` while nobody holds the engine's
// write lock, belongs to a station that stopped while it waited (a laptop put to sleep, a hung
// share client): it is passed, and the write goes on to SQLite's own wait. A writer that really
// holds the engine's lock is waited for there, up to the busy timeout.
constexpr auto kStill = std::chrono::milliseconds(500);
constexpr auto kIdle = std::chrono::milliseconds(100);
constexpr auto kLookAgain = std::chrono::milliseconds(100); // for a queue file no writer has made yet
std::atomic<bool> gPassStill{true};
// The longest step of a wait for a lock: a longer gap between two looks is a time the process was
// stopped, and counts as this much.
constexpr auto kLongestStep = std::chrono::milliseconds(250);

using detail::range;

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

quint64 readNumber(int fd, off_t at) {
    unsigned char raw[8] = {};
    quint64 n = 0;
    if (::pread(fd, raw, sizeof raw, at) == static_cast<ssize_t>(sizeof raw))
        for (int i = 7; i >= 0; --i) n = (n << 8) | raw[i];
    return n;
}

bool writeNumber(int fd, off_t at, quint64 n) {
    unsigned char raw[8];
    for (unsigned char& b : raw) {
        b = static_cast<unsigned char>(n & 0xff);
        n >>= 8;
    }
    return ::pwrite(fd, raw, sizeof raw, at) == static_cast<ssize_t>(sizeof raw);
}

// The earliest of the `count` tickets before `ticket` whose slot another description holds, or
// `ticket` when none does.
quint64 earliestWriter(int fd, quint64 ticket, quint64 count) {
    const off_t first = static_cast<off_t>((ticket - count) % kSlots);
    // The run of slots wraps at most once.
    const off_t head = std::min(static_cast<off_t>(count), kSlots - first);
    quint64 base = ticket - count;
    for (auto [start, len] :
         {std::pair{first, head}, std::pair{off_t(0), static_cast<off_t>(count) - head}}) {
        // The kernel names one holder in the range: look again below it until none is left.
        off_t end = start + len, found = -1;
        while (end > start) {
            struct flock fl = range(F_RDLCK, kSlotBase + start, end - start);
            if (::fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type == F_UNLCK) break;
            found = end = std::max<off_t>(fl.l_start - kSlotBase, start);
        }
        if (found >= 0) return base + static_cast<quint64>(found - start);
        base += static_cast<quint64>(len);
    }
    return ticket;
}

// Whether a connection, of this process or another, holds SQLite's write lock (reserved or more)
// on the database: asked of the engine's own file, so that no descriptor of the database is
// opened here. True when it cannot be told, so that the writer keeps its place.
bool engineWriting(sqlite3* db) {
    sqlite3_file* file = detail::engineFile(db);
    if (!file) return true;
    int held = 0;
    return file->pMethods->xCheckReservedLock(file, &held) != SQLITE_OK || held != 0;
}

using Side = sidefile::Found;

// Opens the side file `name` of the database (made when `make`) for reading and writing, or only
// for reading where it may not be written. Only a regular file with one name, which is not the
// database itself, is used: through a link the layer would write into another file (the show
// itself, which no station could open again) or make one outside the show's folder. Only the file
// looked at through a handle is opened: a descriptor of the show opened and closed here would end
// every lock SQLite holds on it in this process. -1 otherwise, `what` saying why.
int openSideFile(const QByteArray& name, const QString& databasePath, bool make, Side* what) {
    sidefile::Options options;
    options.make = make;
    options.mode = 0666;
    options.also = [&](const struct stat& st) { return detail::ownSideFile(st, databasePath); };
    return sidefile::Open(name, options, what);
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

struct flock range(short type, off_t start, off_t len) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    return fl;
}

void tellForeignSideFile(const QByteArray& name, const char* consequence) {
    sidefile::Tell(name, consequence);
}

bool ownSideFile(const struct stat& st, const QString& databasePath) {
    struct stat db {};
    return sidefile::Plain(st) && !(::stat(QFile::encodeName(databasePath).constData(), &db) == 0 &&
                                    db.st_dev == st.st_dev && db.st_ino == st.st_ino);
}

Patience::Patience(std::chrono::milliseconds budget)
    : last_(std::chrono::steady_clock::now()), budget_(budget) {}

bool Patience::lasts() {
    const auto now = std::chrono::steady_clock::now();
    spent_ += std::min<std::chrono::steady_clock::duration>(now - last_, kLongestStep);
    last_ = now;
    return spent_ < budget_;
}

void passStillTurns(bool pass) {
    gPassStill.store(pass, std::memory_order_relaxed);
}

QString PresenceLock::fileOf(const QString& databasePath) {
    return key(databasePath) + QStringLiteral(".lck");
}

QString PresenceLock::queueOf(const QString& databasePath) {
    return key(databasePath) + QStringLiteral(".queue");
}

std::unique_ptr<PresenceLock> PresenceLock::take(const QString& databasePath, bool exclusive, bool wait,
                                                 const QString& side) {
    auto lock = std::unique_ptr<PresenceLock>(new PresenceLock);
    lock->path_ = databasePath;
    // Decided once: the lock and queue files of the file the name led to at the opening.
    lock->side_ = side.isEmpty() ? decide(databasePath).path : side;
    if (heldByThisProcess(lock->side_)) {
        lock->borrowed_ = true; // this process holds the database for itself
        return lock;
    }
    const QByteArray file = QFile::encodeName(lock->side_ + QStringLiteral(".lck"));
    Patience patience{std::chrono::milliseconds(DBEngine::BusyTimeout())};
    for (int essais = 0;; ++essais) {
        Side what = Side::Usable;
        const int fd = openSideFile(file, lock->side_, true, &what);
        if (what == Side::Other) {
            // Nothing is written through it, and without it the other stations cannot be seen: a
            // plain opening goes on without presence, a use that needs the file alone is refused.
            lock->unchecked_ = true;
            lock->file_ = file; // looked at again at each write
            detail::tellForeignSideFile(
                file, "la base s'ouvre sans signaler sa présence aux autres postes, et aucun poste ne "
                      "peut plus la prendre en mode exclusif");
            if (exclusive) lock->refuseExclusive();
            return lock;
        }
        if (fd < 0) {
            // A folder where nothing can be written: no station can change the file.
            const int cause = errno;
            lock.reset();
            errno = cause;
            return nullptr;
        }
        lock->fd_ = fd;
        for (;;) {
            int rc = tryLock(fd, exclusive);
            if (rc == 0) break;
            if (rc != EAGAIN) {
                if (exclusive) refuse(databasePath, true);
                break; // a file system without locks: the database itself stays usable
            }
            if (!wait || !patience.lasts()) refuse(databasePath, exclusive);
            QThread::msleep(10);
        }
        // A lock file removed between its opening and its lock (by hand, or by the removal of the
        // side files of a database that went): a lock on a file that no longer has the name guards
        // nothing, so take it anew
        // (a few times at most: a file system whose inode numbers cannot be trusted keeps the first).
        // Something else put under the name meanwhile is found so at the next opening.
        struct stat held {
        }, named{};
        if (essais < 5 && (::fstat(fd, &held) != 0 || ::lstat(file.constData(), &named) != 0 ||
                           held.st_ino != named.st_ino || held.st_dev != named.st_dev)) {
            ::close(fd);
            lock->fd_ = -1;
            continue;
        }
        if (::fstat(fd, &held) != 0) held = {};
        lock->file_ = file;
        lock->dev_ = held.st_dev;
        lock->ino_ = held.st_ino;
        break;
    }
    lock->exclusive_ = exclusive;
    return lock;
}

// A lstat a write: a lock file removed by hand, or replaced, would leave this station invisible to
// the next sole use, and so would a link (or a folder) that stood under the name when it opened,
// once it is gone. Made again and locked as before; one held exclusively meanwhile belongs to a
// sole use that also holds the engine's lock, which refuses the write itself.
void PresenceLock::renew() {
    if (borrowed_ || file_.isEmpty()) return;
    struct stat named {};
    if (::lstat(file_.constData(), &named) == 0 &&
        (unchecked_ ? !sidefile::Plain(named) : named.st_ino == ino_ && named.st_dev == dev_))
        return;
    Side what = Side::Usable;
    const int fd = openSideFile(file_, side_, true, &what);
    if (fd < 0) return;
    struct stat held {};
    if (tryLock(fd, exclusive_) != 0 || ::fstat(fd, &held) != 0) {
        ::close(fd);
        return;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    dev_ = held.st_dev;
    ino_ = held.st_ino;
    unchecked_ = false;
}

void PresenceLock::refuseExclusive() const {
    if (!unchecked_) refuse(path_, true);
    throw Error(
        3356,
        QStringLiteral("Les autres postes ouverts sur « %1 » ne peuvent pas être vus : « %2 » n'est pas "
                       "le fichier de verrou de la base mais un lien, un dossier ou un tube. La base ne "
                       "peut donc être ni ouverte en mode exclusif, ni compactée, ni remplacée. Faites "
                       "retirer « %2 », qui n'est pas un fichier de ce programme, quand plus aucun poste "
                       "n'utilise la base.")
            .arg(path_, side_ + QStringLiteral(".lck")),
        QStringLiteral("DAO"), QStringLiteral("%1.lck : pas un fichier ordinaire à lui seul").arg(side_));
}

PresenceLock::~PresenceLock() {
    if (queueFd_ >= 0) ::close(queueFd_);
    if (fd_ >= 0) ::close(fd_);
}

void PresenceLock::makeExclusive() {
    if (borrowed_ || exclusive_) return;
    if (fd_ < 0 || tryLock(fd_, true) != 0) refuseExclusive();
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
    setLock(fd_, range(F_UNLCK, kSlotBase + slot_, 1));
}

// Opened at the first need, and made only by a writer: a database that is only read, and the
// temporary files built under ExclusiveUse, get no queue file.
int PresenceLock::queue(bool make) {
    if (borrowed_ || exclusive_) return -1;
    if (queueFd_ >= 0) return queueFd_;
    const auto now = std::chrono::steady_clock::now();
    if (!make && now < queueLooked_ + kLookAgain) return -1; // looked for a moment ago
    queueLooked_ = now;
    const QByteArray file = QFile::encodeName(side_ + QStringLiteral(".queue"));
    Side what = Side::Usable;
    queueFd_ = openSideFile(file, side_, make, &what);
    if (what == Side::Other)
        detail::tellForeignSideFile(
            file, "les écritures de la base passent sans file d'attente, par les seuls verrous du moteur");
    return queueFd_;
}

void PresenceLock::commitWaits(bool on) {
    if (on == signing_) return;
    if (!on) {
        setLock(queueFd_, range(F_UNLCK, kCommitByte, 1));
        signing_ = false;
        return;
    }
    const int fd = queue(true);
    signing_ = fd >= 0 && setLock(fd, range(F_RDLCK, kCommitByte, 1)) == 0;
}

bool PresenceLock::commitWaiting() {
    const int fd = queue(false);
    if (fd < 0) return false;
    struct flock fl = range(F_WRLCK, kCommitByte, 1);
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

std::unique_ptr<WriterTurn> PresenceLock::waitTurn(Patience& patience, sqlite3* db) {
    const int fd = queue(true);
    if (fd < 0) return nullptr;
    // The ticket: the counter read and written back under the ticket byte's lock, the slot locked
    // before that lock goes, so that the next ticket's holder finds it taken. Its holder does a few
    // system calls; polled all the same, and a holder stopped in them is not waited for.
    const auto asked = std::chrono::steady_clock::now();
    for (;;) {
        const int rc = setLock(fd, range(F_WRLCK, kTicketByte, 1));
        if (rc == 0) break;
        if (rc != EAGAIN) return nullptr; // a read-only file, or one without locks
        if (!patience.lasts()) timedOut();
        if (gPassStill.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() - asked >= kStill)
            return nullptr;
        QThread::usleep(20);
    }
    const quint64 ticket = readNumber(fd, kCounterOffset);
    std::unique_ptr<WriterTurn> turn;
    const off_t slot = static_cast<off_t>(ticket % kSlots);
    if (setLock(fd, range(F_WRLCK, kSlotBase + slot, 1)) == 0) {
        turn.reset(new WriterTurn(fd, slot));
        // The counter cannot move: nobody could queue behind this ticket.
        if (!writeNumber(fd, kCounterOffset, ticket + 1)) turn.reset();
    }
    setLock(fd, range(F_UNLCK, kTicketByte, 1));
    // A slot still held 1,024 tickets later, or a file that cannot be written: no queue for this
    // write, which goes to SQLite's own wait as before.
    if (!turn) return nullptr;
    // Polled, since a kernel wait cannot be bounded in time: short steps while the writer ahead
    // is about to finish, a millisecond at most.
    quint64 passed = 0, head = ticket;
    std::chrono::steady_clock::time_point headSince, idleSince;
    bool idle = false;
    for (int step = 50;; step = std::min(step * 2, 1000)) {
        const quint64 floor = std::max(passed, readNumber(fd, kFloorOffset));
        const quint64 ahead =
            earliestWriter(fd, ticket, ticket > floor ? std::min(ticket - floor, kLookBack) : 0);
        if (ahead == ticket) return turn;
        if (!patience.lasts()) timedOut();
        const auto now = std::chrono::steady_clock::now();
        if (ahead != head) {
            head = ahead;
            headSince = now;
            idle = false;
        }
        if (engineWriting(db)) {
            idle = false;
        } else if (!idle) {
            idle = true;
            idleSince = now;
        }
        if (gPassStill.load(std::memory_order_relaxed) &&
            (now - headSince >= kStill || (idle && now - idleSince >= kIdle))) {
            // Passed for every writer after it too, so that a stopped station costs one such wait
            // and not one per write; the floor only rises.
            passed = ahead + 1;
            if (setLock(fd, range(F_WRLCK, kTicketByte, 1)) == 0) {
                if (readNumber(fd, kFloorOffset) < passed) writeNumber(fd, kFloorOffset, passed);
                setLock(fd, range(F_UNLCK, kTicketByte, 1));
            }
            continue;
        }
        QThread::usleep(static_cast<unsigned long>(step));
    }
}

} // namespace detail

} // namespace dao
