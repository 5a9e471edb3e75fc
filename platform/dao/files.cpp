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
#include <optional>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

SyncWatcher gSyncWatcher;

void told(const char* what, const QString& path) {
    if (gSyncWatcher) gSyncWatcher(QString::fromLatin1(what), path);
}

// 0 when the file's data reached the disk, else errno.
int syncDescriptor(int fd, const QString& path) {
    int rc;
    while ((rc = ::fsync(fd)) != 0 && errno == EINTR) {}
    if (rc != 0 && errno != EINVAL && errno != EROFS)
        return errno; // a file system that keeps nothing to sync
    told("fichier", path);
    return 0;
}

// A closed file that no connection of this process has open, synced through a descriptor of its own.
void syncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) raiseFileError(errno, path);
    const int err = syncDescriptor(fd, path);
    ::close(fd);
    if (err) raiseFileError(err, path);
}

} // namespace

void SetSyncWatcher(SyncWatcher watcher) {
    gSyncWatcher = std::move(watcher);
}

void SyncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) raiseFileError(errno, folder);
    int rc;
    while ((rc = ::fsync(fd)) != 0 && errno == EINTR) {}
    const int err = rc != 0 && errno != EINVAL && errno != EROFS ? errno : 0;
    ::close(fd);
    if (err) raiseFileError(err, folder);
    told("dossier", folder);
}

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
void copyThroughFile(sqlite3* db, sqlite3_file* file, const QString& path, const QString& target);

void copyThroughEngine(Database::Impl& d, const QString& target) {
    copyThroughFile(d.db, detail::engineFile(d.db), d.path, target);
}

void copyThroughFile(sqlite3* db, sqlite3_file* file, const QString& path, const QString& target) {
    struct {
        sqlite3* db;
        QString path;
    } d{db, path};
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
            if (mode == QLatin1String("wal")) {
                const bool log = QFileInfo(d.path + QStringLiteral("-wal")).size() > 0;
                // A connection that may write leaves that mode at its opening unless another program
                // holds the file; one that only reads never tries.
                const QString why =
                    d.readOnly ? QStringLiteral(
                                     "la base est en mode WAL (un autre programme l'y a mise), et cette "
                                     "copie, qui ne fait que la lire, ne peut pas la remettre dans son mode "
                                     "habituel")
                               : QStringLiteral("un autre programme tient cette base en mode WAL");
                const QString lost =
                    log ? QStringLiteral(
                              "ses dernières écritures sont encore dans le fichier « %1-wal » à côté "
                              "d'elle ; une copie de la base seule les perdrait")
                              .arg(d.path)
                        : QStringLiteral("ses dernières écritures pourraient être dans un fichier « %1-wal » "
                                         "qu'une copie de la base seule n'emporterait pas")
                              .arg(d.path);
                throw Error(
                    3045,
                    QStringLiteral("La copie de « %1 » ne peut pas être faite : %2, et %3. Fermez tout "
                                   "autre programme qui l'utilise, ouvrez-la une fois dans Volyra "
                                   "depuis un poste qui a le droit d'écrire dans son dossier : elle "
                                   "reprend alors son mode habituel. Puis recommencez la copie.")
                        .arg(d.path, why, lost),
                    QStringLiteral("DAO"), QStringLiteral("journal_mode = %1 (TRUNCATE attendu)").arg(mode));
            }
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

namespace {

const QString kJournal = QStringLiteral("-journal");

QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

// The finished file `done`, closed, takes the name `target` in one step: synced with its folder
// before, the folder after. Replacing when `replace`, else never over a file (3204). The target's
// journal belonged to the file replaced: it goes once the rename is done, never before.
void placeSynced(const QString& done, const QString& target, bool replace) {
    syncFile(done);
    SyncFolder(folderOf(target));
    if (!replace) {
        PutInPlace(done, target);
    } else {
        if (::rename(QFile::encodeName(done).constData(), QFile::encodeName(target).constData()) != 0) {
            const int err = errno;
            if (err == ENOSPC || err == EDQUOT) Raise(3026, {target});
            throw Error(3044,
                        QStringLiteral("« %1 » ne peut pas être remplacé : %2")
                            .arg(target, QString::fromLocal8Bit(std::strerror(err))),
                        QStringLiteral("DAO"), QStringLiteral("rename %1 %2").arg(done, target));
        }
        QFile::remove(target + kJournal);
    }
    told("nom", target);
    SyncFolder(folderOf(target));
}

// A file that is no database this layer can read, copied as it stands into `temp`: through the
// engine's handle of a sole use that holds it, else (a medium nobody may write) through a
// descriptor of its own. A journal beside it would hold half a write.
void copyAsItStands(const QString& source, const QString& temp) {
    if (QFileInfo(source + kJournal).size() > 0)
        throw Error(
            3051, QStringLiteral("« %1 » garde le journal d'une écriture interrompue, que le moteur ne peut "
                                 "pas relire sans son mot de passe : ouvrez-la d'abord avec son mot de "
                                 "passe, puis recommencez la copie.")
                      .arg(source));
    if (const ExclusiveUse::Hold* hold = detail::heldHere(source); hold && hold->file()) {
        copyThroughFile(hold->db.isOpen() ? hold->db.handle() : hold->raw, hold->file(), source, temp);
        return;
    }
    CopyWholeFile(source, temp);
}

} // namespace

void CopyShow(Database& source, const QString& target, bool replace) {
    const QString to = QFileInfo(target).absoluteFilePath();
    std::optional<ExclusiveUse> remplacee;
    if (QFileInfo::exists(to)) {
        if (!replace) Raise(3204, {to});
        // A station working in the file replaced would go on writing into a file without a name.
        remplacee.emplace(to);
    }
    const Snapshot moment(source, to);
    QFile::setPermissions(moment.Path(), QFileInfo(source.Name()).permissions());
    placeSynced(moment.Path(), to, remplacee.has_value());
}

void CopyShow(const QString& source, const QString& target, const CopyOptions& o) {
    const QString from = QFileInfo(source).absoluteFilePath(), to = QFileInfo(target).absoluteFilePath();
    if (!QFileInfo(folderOf(to)).isDir()) Raise(3044, {folderOf(to)});
    // What a copy killed earlier left beside the target.
    RemoveLeftovers(folderOf(to));
    if (!o.replace && QFileInfo::exists(to)) Raise(3204, {to});
    std::optional<ExclusiveUse> seul, remplacee;
    // A move holds its source from the first read to its removal; so does a file copied as it
    // stands, wherever its folder may be written.
    if (o.removeSource) seul.emplace(from, o.connect);
    if (QFileInfo::exists(to)) remplacee.emplace(to);
    Database db;
    try {
        db = DBEngine::OpenDatabase(from, false, true, o.connect);
    } catch (const Error& e) {
        if (e.Number() != 3343 && e.Number() != 3031) throw;
    }
    std::optional<Snapshot> moment;
    QString temp;
    try {
        if (db.isOpen()) {
            try {
                moment.emplace(db, to);
            } catch (const Error& e) {
                // A show another program left in WAL mode is brought back to its own by an opening
                // that may write, once that program has gone; tried once.
                if (e.Number() != 3045 || !db.ReadOnly() || seul) throw;
                db.Close();
                try {
                    db = DBEngine::OpenDatabase(from, false, false, o.connect);
                } catch (const Error&) {
                    throw e;
                }
                moment.emplace(db, to);
            }
            db.Close();
            temp = moment->Path();
        } else {
            if (!seul && QFileInfo(folderOf(from)).isWritable()) seul.emplace(from, o.connect);
            temp = TempFileBeside(to);
            moment.reset();
            ExclusiveUse enCours(temp); // not a leftover for another station's clean-up
            try {
                copyAsItStands(from, temp);
                QFile::setPermissions(temp, QFileInfo(from).permissions());
                placeSynced(temp, to, remplacee.has_value());
            } catch (...) {
                detail::removeTemp(temp);
                throw;
            }
            detail::removeTemp(temp);
            temp.clear();
        }
        if (!temp.isEmpty()) {
            QFile::setPermissions(temp, QFileInfo(from).permissions());
            placeSynced(temp, to, remplacee.has_value());
        }
    } catch (const Error& e) {
        if (temp.isEmpty()) throw;
        throw Error(e.Number(), QString(e.Description()).replace(temp, to), e.Source(), e.Technique());
    }
    moment.reset();
    if (!o.removeSource) return;
    // The copy is on the disk under its name: the source goes while it is still held.
    if (::unlink(QFile::encodeName(from).constData()) != 0)
        throw Error(3044,
                    QStringLiteral("« %1 » a été copiée vers « %2 », mais ne peut pas être supprimée : %3")
                        .arg(from, to, QString::fromLocal8Bit(std::strerror(errno))));
    told("retire", from);
    RemoveSideFiles(from);
    SyncFolder(folderOf(from));
}

void ReplaceWith(const QString& done, const QString& target) {
    placeSynced(done, target, true);
}

void CopyPlainFile(const QString& source, const QString& target, bool replace) {
    const QString to = QFileInfo(target).absoluteFilePath();
    if (!replace && QFileInfo::exists(to)) Raise(3204, {to});
    const QString temp = TempFileBeside(to);
    ExclusiveUse enCours(temp); // not a leftover for another station's clean-up
    try {
        CopyWholeFile(source, temp);
        QFile::setPermissions(temp, QFileInfo(source).permissions());
        placeSynced(temp, to, replace);
    } catch (...) {
        detail::removeTemp(temp);
        throw;
    }
    detail::removeTemp(temp);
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
