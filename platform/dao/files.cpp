// Files put in place whole: a database is built under a unique temporary name beside its target
// and then linked to the target name without replacing anything, so that no half-made file ever
// stands at the target name and no creator removes a file another one made.
#include "platform/dao/internal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace dao {
namespace {

const QString kTempMark = QStringLiteral(".volyra-");

[[noreturn]] void raiseFileError(int err, const QString& target) {
    if (err == EEXIST) Raise(3204, {target});
    if (err == ENOSPC || err == EDQUOT) Raise(3026, {target});
    Raise(3044, {target});
}

} // namespace

QString TempFileBeside(const QString& target) {
    return target + kTempMark + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".tmp");
}

void PutInPlace(const QString& temp, const QString& target) {
    const QByteArray from = QFile::encodeName(temp), to = QFile::encodeName(target);
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return;
    }
    int err = errno;
    if (err == EEXIST || err == ENOSPC || err == EDQUOT || err == ENOENT) raiseFileError(err, target);
    // File systems without hard links.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return;
    err = errno;
    if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP) raiseFileError(err, target);
    // Neither: claim the name first, so that a second creator still finds it taken.
    int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) raiseFileError(errno, target);
    ::close(fd);
    if (::rename(from.constData(), to.constData()) != 0) {
        err = errno;
        ::unlink(to.constData());
        raiseFileError(err, target);
    }
}

namespace {

// Writes `n` bytes to `fd`; the error number, 0 when all were written.
int writeAll(int fd, const char* data, size_t n) {
    for (size_t done = 0; done < n;) {
        const ssize_t w = ::write(fd, data + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return errno;
        done += static_cast<size_t>(w);
    }
    return 0;
}

// The new file `target` for a copy, created here: 3204 when it exists.
int createCopy(const QByteArray& target) {
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) raiseFileError(errno, QFile::decodeName(target));
    return out;
}

// Closes the copy and, when anything failed (`err`), removes it.
void finishCopy(int out, const QByteArray& target, int err) {
    if (::close(out) != 0 && !err) err = errno;
    if (!err) return;
    ::unlink(target.constData());
    raiseFileError(err == EEXIST ? EIO : err, QFile::decodeName(target));
}

// The main file of an open database copied into the new file `target` through the engine's own
// handle of it. A descriptor of the file opened and closed beside the engine would end every
// lock the process holds on the file, the engine's included (POSIX locks belong to the process
// and the file, not to a descriptor): another station could then write, or commit over this
// connection's own transaction. The bytes are the file's as they stand, encrypted as they are.
void copyThroughEngine(Database::Impl& d, const QString& target) {
    sqlite3_file* file = detail::engineFile(d.db);
    if (!file) Raise(3043, {d.path});
    sqlite3_int64 size = 0;
    int rc = file->pMethods->xFileSize(file, &size);
    if (rc != SQLITE_OK)
        throw Error(3043, ErrorText(3043, {d.path}), QStringLiteral("DAO"),
                    detail::engineText(d.db, rc, d.path));
    const QByteArray to = QFile::encodeName(target);
    const int out = createCopy(to);
    std::vector<char> buffer(1 << 16);
    int err = 0;
    for (sqlite3_int64 at = 0; at < size && !err;) {
        const int n =
            static_cast<int>(std::min<sqlite3_int64>(static_cast<sqlite3_int64>(buffer.size()), size - at));
        rc = file->pMethods->xRead(file, buffer.data(), n, at);
        if (rc != SQLITE_OK) {
            ::close(out);
            ::unlink(to.constData());
            throw Error(3043, ErrorText(3043, {d.path}), QStringLiteral("DAO"),
                        detail::engineText(d.db, rc, d.path));
        }
        err = writeAll(out, buffer.data(), static_cast<size_t>(n));
        at += n;
    }
    finishCopy(out, to, err);
}

} // namespace

void CopyWholeFile(const QString& source, const QString& target) {
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) Raise(3044, {source});
    const QByteArray to = QFile::encodeName(target);
    int out = -1;
    try {
        out = createCopy(to);
    } catch (...) {
        ::close(in);
        throw;
    }
    int err = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0) break;
        if ((err = writeAll(out, buffer, static_cast<size_t>(n)))) break;
    }
    ::close(in);
    finishCopy(out, to, err);
}

// The copy is read through the engine's own handle of the file, so every lock of `source` stays as
// it was. Inside a transaction of the caller, that one holds the moment, with its write lock if it
// has one; a transaction that has already changed the database is refused (3246), its pages
// possibly half in the file. The copy keeps the source's encryption and key.
Snapshot::Snapshot(Database& source, const QString& beside) : path_(TempFileBeside(beside)) {
    if (!source.isOpen()) Raise(3420);
    Database::Impl& d = *source.d_;
    if (!d.password.isEmpty()) connect_ = QStringLiteral(";pwd=") + d.password;
    // Inside the caller's transaction the file holds what was last committed only until the
    // transaction changes a page: from then on the engine may write some of its pages into the
    // file before the commit (or the rollback), and a copy could hold half of them.
    if (d.changed)
        throw Error(
            3246, QStringLiteral("La copie de « %1 » ne peut pas être faite dans une transaction qui a déjà "
                                 "écrit dans la base.")
                      .arg(d.path));
    try {
        // A read transaction holds every writer's commit back while the file is copied; inside
        // the caller's own transaction, that one does, with its write lock if it has one.
        const bool own = source.TransactionDepth() == 0;
        if (own) source.BeginTrans();
        try {
            source.Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            // In WAL mode the last commits are in the "-wal" file beside the show, not in the file.
            const QString mode = detail::journalMode(d.db);
            if (mode == QLatin1String("wal"))
                throw Error(3045,
                            QStringLiteral(
                                "La copie de « %1 » ne peut pas être faite : un autre programme tient "
                                "cette base en mode WAL, et ses dernières écritures sont encore dans le "
                                "fichier « %1-wal » à côté d'elle ; une copie de la base seule les perdrait. "
                                "Fermez cet autre programme, ouvrez la base une fois ici pour la remettre "
                                "dans son mode habituel, puis recommencez la copie.")
                                .arg(d.path),
                            QStringLiteral("DAO"),
                            QStringLiteral("journal_mode = %1 (TRUNCATE attendu)").arg(mode));
            guard_ = std::make_unique<ExclusiveUse>(path_);
            copyThroughEngine(d, path_);
        } catch (...) {
            if (own) source.Rollback();
            throw;
        }
        if (own) source.CommitTrans();
    } catch (...) {
        if (guard_) detail::removeTemp(path_);
        guard_.reset();
        throw;
    }
}

Snapshot::~Snapshot() {
    detail::removeTemp(path_);
    guard_.reset();
}

Database Snapshot::Open() const {
    return DBEngine::OpenDatabase(path_, false, true, connect_);
}

namespace detail {

void removeTemp(const QString& temp) {
    QFile::remove(temp);
    RemoveSideFiles(temp);
}

} // namespace detail

void RemoveSideFiles(const QString& path) {
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(detail::PresenceLock::fileOf(path));
    QFile::remove(detail::PresenceLock::queueOf(path));
}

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
    for (const QString& temp : std::as_const(bases)) {
        std::unique_ptr<detail::PresenceLock> lock;
        try {
            lock = detail::PresenceLock::take(temp, true, false);
        } catch (const Error&) {
            continue; // still being written by a live program
        }
        if (!lock || lock->borrowed()) continue;
        detail::removeTemp(temp);
        ++removed;
    }
    return removed;
}

} // namespace dao
