// The life of the layer's temporary files ("<target>.volyra-XXXXXXXX.tmp"), from their making to
// their removal, and the clean-up of what killed runs left: one rule, read here.
//
// A temporary file is made new (O_EXCL, no link followed) and at once locked for writing at a byte
// no database lock uses, through the descriptor it was made with, which stays open until the engine
// has let the file go; before that descriptor closes, the file is held under this process's sole
// use, whose presence lock lasts until the file is placed or removed. So a live temporary is always
// held by one of the two. The clean-up takes a read lock on that byte before it decides anything,
// and holds it until the file is gone: a maker that finds the byte taken in the instant between
// making its file and locking it draws another name, so the clean-up never removes a file being
// made, and a maker never goes on with a file being removed. A killed run's file holds neither
// lock, with or without its lock file, and goes.
#include "platform/dao/internal.h"
#include "platform/sidefile/replace.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dao {
namespace {

const QString kTempMark = QStringLiteral(".volyra-");

// The temporary files and copies this process made, each held by a handle that reads and writes
// nothing (O_PATH: its closing ends no lock), so that its inode is no other file's while it is
// listed: a number alone, once its file is gone, may be given to anyone's next file. A file that
// has lost its last name is let go. Never destroyed, as the layer's other tables: a temporary let go
// as the program ends still looks here.
struct Made {
    struct File {
        dev_t dev;
        ino_t ino;
        int handle;
    };
    std::mutex mutex;
    std::vector<File> files;
    // Those whose file no name leads to any more closed (a held handle keeps its space on the disk).
    void sweep() {
        std::erase_if(files, [](const File& f) {
            struct stat st {};
            if (::fstat(f.handle, &st) == 0 && st.st_nlink > 0) return false;
            ::close(f.handle);
            return true;
        });
    }
    void forget(const struct stat& st) {
        std::erase_if(files, [&](const File& f) {
            if (f.dev != st.st_dev || f.ino != st.st_ino) return false;
            ::close(f.handle);
            return true;
        });
    }
};
Made& allMade() {
    static Made* const m = new Made;
    return *m;
}

// The byte of a temporary file locked for writing by its maker from its making until its
// descriptor closes, and for reading by a clean-up deciding about it.
constexpr off_t kEnFabrication = off_t(1) << 62;

int lockMaking(int fd, short type) {
    struct flock fl = detail::range(type, kEnFabrication, 1);
    int rc;
    while ((rc = ::fcntl(fd, F_OFD_SETLK, &fl)) != 0 && errno == EINTR) {}
    return rc == 0 ? 0 : errno == EACCES ? EAGAIN : errno;
}

QString besideOf(const QString& real) {
    return real + kTempMark + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".tmp");
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

QString TempFileBeside(const QString& target) {
    return besideOf(detail::decide(target).path);
}

namespace detail {

void raiseFileError(int err, const QString& target) {
    if (err == EEXIST) Raise(3204, {target});
    if (err == ENOSPC || err == EDQUOT) Raise(3026, {target});
    Raise(3044, {target});
}

void rememberMade(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    // The very file of the descriptor, never a name looked up again. Without /proc nothing is
    // listed, and the file takes no name the layer gives only to its own.
    const QByteArray self = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
    const int handle = ::open(self.constData(), O_PATH | O_CLOEXEC);
    if (handle < 0) return;
    Made& made = allMade();
    const std::lock_guard<std::mutex> l(made.mutex);
    made.sweep();
    made.forget(st);
    made.files.push_back({st.st_dev, st.st_ino, handle});
}

bool madeHere(const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return false;
    Made& made = allMade();
    const std::lock_guard<std::mutex> l(made.mutex);
    return std::any_of(made.files.begin(), made.files.end(),
                       [&](const Made::File& f) { return f.dev == st.st_dev && f.ino == st.st_ino; });
}

void forgetMade(const struct stat& st) {
    Made& made = allMade();
    const std::lock_guard<std::mutex> l(made.mutex);
    made.forget(st);
    made.sweep();
}

namespace {

[[noreturn]] void raiseReplacedSaying(const QString& target, const QString& what, const QString& technique) {
    throw Error(
        3051,
        QStringLiteral("Le fichier temporaire fait pour « %1 » a été remplacé par un autre (un lien ou "
                       "un fichier mis à son nom par un autre programme ou un autre compte) : %2. "
                       "Recommencez ; si cela se reproduit, vérifiez qui peut écrire dans ce dossier.")
            .arg(target, what),
        QStringLiteral("DAO"), technique);
}

} // namespace

void raiseReplaced(const QString& target, const QString& technique, const QString& show) {
    raiseReplacedSaying(
        target,
        show.isEmpty()
            ? QStringLiteral("rien n'y a été écrit ni mis en place")
            : QStringLiteral("« %1 », qui y était copiée, n'a pas été modifiée, et rien n'a été mis "
                             "en place")
                  .arg(show),
        technique);
}

void raiseSupplanted(const QString& target, const QString& technique, const QString& keptAt) {
    raiseReplacedSaying(
        target,
        keptAt.isEmpty()
            ? QStringLiteral("« %1 » est restée telle qu'elle était, et rien n'a été mis à sa place")
                  .arg(target)
            : QStringLiteral("rien n'a été mis à la place de « %1 », mais un autre programme en occupe le "
                             "nom sans cesse : elle est gardée telle qu'elle était sous « %2 »")
                  .arg(target, keptAt),
        technique);
}

int openMadeHere(const QString& temp, const QString& target) {
    const int fd = ::open(QFile::encodeName(temp).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) raiseFileError(errno, temp);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && madeHere(st)) return fd;
    ::close(fd);
    raiseReplaced(target, QStringLiteral("%1 : pas un fichier fait par ce programme").arg(temp));
}

TempFile::TempFile(const ShowFile& target) : target_(target.path) {
    // A name that stands already (another creator's, or one placed to be followed) is never opened,
    // and neither is one a clean-up is deciding about: another is drawn.
    for (int tries = 0;; ++tries) {
        path_ = besideOf(target_);
        fd_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     0666);
        if (fd_ >= 0) {
            // A file system without locks keeps the file unlocked: a clean-up there cannot tell.
            const int locked = lockMaking(fd_, F_WRLCK);
            if (locked != EAGAIN && named()) break;
            close(); // a clean-up has it (and removes it), or removed it already
            errno = EEXIST;
        }
        if (errno == EEXIST && tries < 8) continue;
        // A folder that holds no file holds no lock file either: told as the sole use tells it.
        if (errno == ENOENT || errno == ENOTDIR || errno == EACCES || errno == EPERM || errno == EROFS)
            refuseWithoutLockFile(path_, errno);
        raiseFileError(errno, path_);
    }
    rememberMade(fd_);
    try {
        guard_ = std::make_unique<ExclusiveUse>(path_);
    } catch (const Error& e) {
        // Another file put at the name meanwhile is what the sole use met: told as that.
        const bool ours = named();
        removeTemp(path_);
        if (!ours) {
            close();
            raiseReplaced(
                target_,
                QStringLiteral("%1 : plus le fichier fait par ce programme (%2)").arg(path_, e.Technique()));
        }
        close();
        throw;
    } catch (...) {
        removeTemp(path_);
        close();
        throw;
    }
    told("temporaire", path_);
}

TempFile::~TempFile() {
    close();
    guard_.reset();
}

void TempFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool TempFile::named() const {
    struct stat ours {
    }, st{};
    return ::fstat(fd_, &ours) == 0 && ::lstat(QFile::encodeName(path_).constData(), &st) == 0 &&
           S_ISREG(st.st_mode) && sameFile(st, ours);
}

void TempFile::check(const QString& show, const QString& technique) const {
    if (!named())
        raiseReplaced(target_,
                      QStringLiteral("%1 : plus le fichier fait par ce programme %2").arg(path_, technique),
                      show);
}

void TempFile::engineHas(sqlite3* db, const char* schema, const QString& show) const {
    // The engine keeps the name it opened: the same as this one (no link followed), its file still
    // the one under it (not moved), and that one this very file.
    const char* opened = sqlite3_db_filename(db, schema);
    int moved = 1;
    const bool same = opened && QFile::decodeName(opened) == path_ &&
                      sqlite3_file_control(db, schema, SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
                      !moved && named();
    if (!same)
        raiseReplaced(target_,
                      QStringLiteral("le moteur a ouvert %1 pour %2")
                          .arg(opened ? QFile::decodeName(opened) : QStringLiteral("?"), path_),
                      show);
}

void removeTemp(const QString& temp) {
    const QByteArray name = QFile::encodeName(temp);
    struct stat st {};
    const bool there = ::lstat(name.constData(), &st) == 0;
    ::unlink(name.constData());
    if (there) forgetMade(st);
    RemoveSideFiles(temp);
}

} // namespace detail

namespace {

// Whether the temporary `temp` (its file, or only side files of it) was left by a run that is gone,
// asked and removed under both its locks: the byte of its making, then its presence.
bool removeIfLeft(const QString& temp) {
    const QByteArray name = QFile::encodeName(temp);
    struct stat st {};
    int fd = -1;
    if (::lstat(name.constData(), &st) == 0) {
        // A link or anything else at the name is not a temporary file. This process's own are
        // told by their locks, as every other program's: a number remembered from a file gone may
        // be a leftover's now.
        if (!S_ISREG(st.st_mode)) return false;
        // In doubt (it cannot be opened or locked), it is live.
        fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat held {};
        if (::fstat(fd, &held) != 0 || !sameFile(held, st) || lockMaking(fd, F_RDLCK) != 0) {
            ::close(fd);
            return false;
        }
    }
    // No maker is making it now: one whose descriptor closed holds its sole use until it is done.
    bool left = false;
    try {
        const auto lock = detail::PresenceLock::take(temp, true, false);
        if (lock && !lock->borrowed()) {
            struct stat now {};
            // Still the file locked (none stands, or the one looked at).
            const bool same = fd < 0 ? ::lstat(name.constData(), &now) != 0
                                     : ::lstat(name.constData(), &now) == 0 && sameFile(now, st);
            if (same) {
                detail::removeTemp(temp);
                left = true;
            }
        }
    } catch (const Error&) {
        // still held by a live program
    }
    if (fd >= 0) ::close(fd);
    return left;
}

} // namespace

int RemoveLeftovers(const QString& folder) {
    static const QRegularExpression re(
        QStringLiteral("^(.+\\.volyra-[0-9a-f]{8}\\.tmp)(-journal|\\.lck|\\.queue)?$"));
    QDir dir(folder);
    QSet<QString> bases;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        auto m = re.match(name);
        if (m.hasMatch()) bases.insert(dir.filePath(m.captured(1)));
    }
    int removed = 0;
    for (const QString& temp : std::as_const(bases))
        if (removeIfLeft(temp)) {
            ++removed;
            // What a replacement killed during its step kept of the show.
            sidefile::RemoveKeptLeft(QFile::encodeName(temp),
                                     QFile::encodeName(temp.left(temp.lastIndexOf(kTempMark))));
        }
    return removed;
}

} // namespace dao
