// Files put in place whole: a database is built under a unique temporary name beside its target
// and then linked to the target name without replacing anything, so that no half-made file ever
// stands at the target name and no creator removes a file another one made.
#include "platform/dao/internal.h"
#include "platform/sidefile/replace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dao {
namespace {

using detail::raiseFileError;
using detail::told;

SyncWatcher gSyncWatcher;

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

void detail::told(const char* what, const QString& path) {
    if (gSyncWatcher) gSyncWatcher(QString::fromLatin1(what), path);
}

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

QString RealPath(const QString& path) {
    const QFileInfo fi(path);
    const QString real = fi.canonicalFilePath();
    if (!real.isEmpty()) return real;
    const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return QDir::cleanPath(folder.isEmpty() ? fi.absoluteFilePath()
                                            : folder + QLatin1Char('/') + fi.fileName());
}

void PutInPlace(const QString& temp, const QString& target) {
    const QByteArray from = QFile::encodeName(temp), to = QFile::encodeName(target);
    // The very file checked takes the name: through its handle where /proc shows it, else by the
    // name looked at a moment before. The handle stays open until the file has the name, so that
    // its inode is no other file's meanwhile.
    const int held = detail::openMadeHere(temp, target);
    struct Closed {
        int fd;
        ~Closed() { ::close(fd); }
    } closed{held};
    struct stat ours {};
    if (::fstat(held, &ours) != 0) raiseFileError(errno, target);
    const QByteArray handle = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(held);
    int rc = ::linkat(AT_FDCWD, handle.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW);
    int err = rc == 0 ? 0 : errno;
    if (rc != 0 && err == ENOENT && ::access("/proc/self/fd", X_OK) != 0) {
        rc = ::link(from.constData(), to.constData());
        err = rc == 0 ? 0 : errno;
    }
    if (rc == 0) {
        ::unlink(from.constData());
        return;
    }
    if (err == EEXIST || err == ENOSPC || err == EDQUOT || err == ENOENT) raiseFileError(err, target);
    // File systems without hard links: renamed by name, and kept only when the name then holds
    // the very file checked (another account may have put a link at the temporary name).
    const auto keptOurs = [&] {
        struct stat st {};
        if (::lstat(to.constData(), &st) == 0 && st.st_dev == ours.st_dev && st.st_ino == ours.st_ino) return;
        ::unlink(to.constData());
        detail::raiseReplaced(target,
                              QStringLiteral("%1 : plus le fichier fait par ce programme au moment de "
                                             "prendre le nom")
                                  .arg(temp));
    };
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        keptOurs();
        return;
    }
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
    keptOurs();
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
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (out < 0) raiseFileError(errno, QFile::decodeName(target));
    detail::rememberMade(out);
    return out;
}

// Closes the copy and, when anything failed (`err`), removes it.
void finishCopy(int out, const QByteArray& target, int err) {
    if (::close(out) != 0 && !err) err = errno;
    if (!err) return;
    ::unlink(target.constData());
    raiseFileError(err == EEXIST ? EIO : err, QFile::decodeName(target));
}

// The main file of an open database copied into the new file `out` (named `target`) through the
// engine's own handle of it. A descriptor of the file opened and closed beside the engine would end
// every lock the process holds on the file, the engine's included (POSIX locks belong to the
// process and the file, not to a descriptor): another station could then write, or commit over
// this connection's own transaction. The bytes are the file's as they stand, encrypted as they are.
void copyThroughFile(sqlite3* db, sqlite3_file* file, const QString& path, int out, const QString& target) {
    if (!file) Raise(3043, {path});
    sqlite3_int64 size = 0;
    int rc = file->pMethods->xFileSize(file, &size);
    if (rc != SQLITE_OK)
        throw Error(3043, ErrorText(3043, {path}), QStringLiteral("DAO"), detail::engineText(db, rc, path));
    std::vector<char> buffer(1 << 16);
    for (sqlite3_int64 at = 0; at < size;) {
        const int n =
            static_cast<int>(std::min<sqlite3_int64>(static_cast<sqlite3_int64>(buffer.size()), size - at));
        rc = file->pMethods->xRead(file, buffer.data(), n, at);
        if (rc != SQLITE_OK)
            throw Error(3043, ErrorText(3043, {path}), QStringLiteral("DAO"),
                        detail::engineText(db, rc, path));
        if (const int err = writeAll(out, buffer.data(), static_cast<size_t>(n)))
            raiseFileError(err == EEXIST ? EIO : err, target);
        at += n;
    }
}

void copyThroughEngine(Database::Impl& d, const detail::TempFile& into) {
    copyThroughFile(d.db, detail::engineFile(d.db), d.path, into.fd(), into.path());
}

// The bytes of the file `source` written into `out`: the errno, 0 when all were written.
int copyBytes(const QString& source, int out) {
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) Raise(3044, {source});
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
    return err;
}

// The file `source` copied into the temporary file `into`, which its caller removes on failure.
void copyInto(const QString& source, const detail::TempFile& into) {
    if (const int err = copyBytes(source, into.fd())) raiseFileError(err == EEXIST ? EIO : err, into.path());
}

} // namespace

void CopyWholeFile(const QString& source, const QString& target) {
    const QByteArray to = QFile::encodeName(target);
    const int out = createCopy(to);
    int err = 0;
    try {
        err = copyBytes(source, out);
    } catch (...) {
        ::close(out);
        ::unlink(to.constData());
        throw;
    }
    finishCopy(out, to, err);
}

// The copy is read through the engine's own handle of the file, so every lock of `source` stays as
// it was. Inside a transaction of the caller, that one holds the moment, with its write lock if it
// has one; a transaction that has already changed the database is refused (3246), its pages
// possibly half in the file. The copy keeps the source's encryption and key.
Snapshot::Snapshot(Database& source, const QString& beside) {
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
            file_ = std::make_unique<detail::TempFile>(detail::decide(beside));
            path_ = file_->path();
            copyThroughEngine(d, *file_);
            file_->close();
        } catch (...) {
            if (own) source.Rollback();
            throw;
        }
        if (own) source.CommitTrans();
    } catch (...) {
        if (!path_.isEmpty()) detail::removeTemp(path_);
        file_.reset();
        throw;
    }
}

Snapshot::~Snapshot() {
    if (!path_.isEmpty()) detail::removeTemp(path_);
    file_.reset();
}

Database Snapshot::Open() const {
    return DBEngine::OpenDatabase(path_, false, true, connect_);
}

namespace {

const QString kJournal = QStringLiteral("-journal");

QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

// The finished file `done`, closed, takes the name of `target` (the file decided where the
// operation began) in one step: synced with its folder before, the folder after. Replacing when
// `replace` and a file stood there, and only while its name still leads to that very file (3044
// otherwise, `shown` naming it); else never over a file (3204). The target's journal belonged to
// the file replaced: it goes once the rename is done, never before.
void placeSynced(const QString& done, const detail::ShowFile& target, bool replace, const QString& shown) {
    // Only a file this process made takes the name: never a link put at the temporary name. Held
    // open until it has the name, so that its inode is no other file's meanwhile.
    const int held = detail::openMadeHere(done, target.path);
    struct stat ours {};
    const bool known = ::fstat(held, &ours) == 0;
    const int heldErr = errno;
    try {
        if (!known) raiseFileError(heldErr, done);
        syncFile(done);
        SyncFolder(folderOf(target.path));
        if (!replace || !target.stands) {
            PutInPlace(done, target.path);
        } else {
            target.checkStill(shown);
            // The show kept under a name of this process's own, then exchanged with the name and
            // kept only when the name then holds this very file: in a folder another account may
            // write, a link put at the temporary name meanwhile never takes the show's name, and
            // the show stays, on a file system that cannot exchange too.
            bool supplanted = false;
            QByteArray keptAt;
            if (!sidefile::ExchangeInto(QFile::encodeName(done), QFile::encodeName(target.path), ours,
                                        &supplanted, &keptAt)) {
                const int err = errno;
                if (supplanted)
                    detail::raiseSupplanted(
                        shown.isEmpty() ? target.path : shown,
                        QStringLiteral("%1 : plus le fichier fait par ce programme au moment "
                                       "de prendre le nom")
                            .arg(done),
                        QFile::decodeName(keptAt));
                if (err == ENOSPC || err == EDQUOT) Raise(3026, {target.path});
                throw Error(3044,
                            QStringLiteral("« %1 » ne peut pas être remplacé : %2")
                                .arg(target.path, QString::fromLocal8Bit(std::strerror(err))),
                            QStringLiteral("DAO"), QStringLiteral("rename %1 %2").arg(done, target.path));
            }
            QFile::remove(target.path + kJournal);
        }
    } catch (...) {
        ::close(held);
        throw;
    }
    ::close(held);
    // In place: no temporary of this process's any more.
    detail::forgetMade(ours);
    told("nom", target.path);
    SyncFolder(folderOf(target.path));
}

// A file that is no database this layer can read, copied as it stands into `temp`: through the
// engine's handle of a sole use that holds it, else (a medium nobody may write) through a
// descriptor of its own. A journal beside it would hold half a write.
void copyAsItStands(const QString& source, const detail::TempFile& temp) {
    if (QFileInfo(source + kJournal).size() > 0)
        throw Error(
            3051, QStringLiteral("« %1 » garde le journal d'une écriture interrompue, que le moteur ne peut "
                                 "pas relire sans son mot de passe : ouvrez-la d'abord avec son mot de "
                                 "passe, puis recommencez la copie.")
                      .arg(source));
    if (const ExclusiveUse::Hold* hold = detail::heldHere(source); hold && hold->file()) {
        copyThroughFile(hold->db.isOpen() ? hold->db.handle() : hold->raw, hold->file(), source, temp.fd(),
                        temp.path());
        return;
    }
    copyInto(source, temp);
}

// The real file a copy goes to, as decided: its folder there, what an earlier copy that was killed
// left beside it gone, 3204 when it stands and may not be replaced.
void checkTarget(const detail::ShowFile& to, bool replace) {
    if (!QFileInfo(folderOf(to.path)).isDir()) Raise(3044, {folderOf(to.path)});
    RemoveLeftovers(folderOf(to.path));
    if (!replace && QFileInfo::exists(to.path)) Raise(3204, {to.path});
}

// The target replaced, held from the first read to the rename: a station working in it would go on
// writing into a file without a name. Its other names (a backup kept as hard-link snapshots) keep
// the old file, as meant, unless a station has it open under one of them. The file is then the one
// the sole use holds.
void holdTarget(std::optional<ExclusiveUse>& held, detail::ShowFile& to, const QString& shown) {
    if (!to.stands) return;
    held.emplace(to.path, QString(), ExclusiveUse::Replaced::ByCopy);
    to.checkStill(shown);
}

} // namespace

void CopyShow(Database& source, const QString& target, bool replace) {
    detail::ShowFile to = detail::decide(target);
    checkTarget(to, replace);
    std::optional<ExclusiveUse> remplacee;
    holdTarget(remplacee, to, target);
    const Snapshot moment(source, to.path);
    QFile::setPermissions(moment.Path(), QFileInfo(source.Name()).permissions());
    placeSynced(moment.Path(), to, remplacee.has_value(), target);
}

void CopyShow(const QString& source, const QString& target, const CopyOptions& o) {
    // The show a link leads to is the one copied or moved; the link stays as it was. Both files
    // are decided here, once.
    const QString named = QFileInfo(source).absoluteFilePath();
    const detail::ShowFile from = detail::decide(source);
    detail::ShowFile to = detail::decide(target);
    if (from.path == to.path)
        throw Error(3051,
                    QStringLiteral("« %1 » et « %2 » sont le même fichier (l'un est un lien vers l'autre) : "
                                   "rien n'a été copié.")
                        .arg(named, QFileInfo(target).absoluteFilePath()));
    checkTarget(to, o.replace);
    std::optional<ExclusiveUse> seul, remplacee;
    // A move holds its source from the first read to its removal; so does a file copied as it
    // stands, wherever its folder may be written.
    const auto holdSource = [&] {
        seul.emplace(from.path, o.connect);
        from.checkStill(named);
    };
    if (o.removeSource) holdSource();
    holdTarget(remplacee, to, target);
    Database db;
    try {
        db = DBEngine::OpenDatabase(from.path, false, true, o.connect);
    } catch (const Error& e) {
        if (e.Number() != 3343 && e.Number() != 3031) throw;
    }
    std::optional<Snapshot> moment;
    QString temp;
    try {
        if (db.isOpen()) {
            try {
                moment.emplace(db, to.path);
            } catch (const Error& e) {
                // A show another program left in WAL mode is brought back to its own by an opening
                // that may write, once that program has gone; tried once.
                if (e.Number() != 3045 || !db.ReadOnly() || seul) throw;
                db.Close();
                try {
                    db = DBEngine::OpenDatabase(from.path, false, false, o.connect);
                } catch (const Error&) {
                    throw e;
                }
                moment.emplace(db, to.path);
            }
            db.Close();
            temp = moment->Path();
        } else {
            if (!seul && QFileInfo(folderOf(from.path)).isWritable()) holdSource();
            moment.reset();
            std::optional<detail::TempFile> into;
            try {
                into.emplace(to);
                temp = into->path();
                copyAsItStands(from.path, *into);
                into->close();
                QFile::setPermissions(temp, QFileInfo(from.path).permissions());
                placeSynced(temp, to, remplacee.has_value(), target);
            } catch (...) {
                if (!temp.isEmpty()) detail::removeTemp(temp);
                throw;
            }
            detail::removeTemp(temp);
            temp.clear();
        }
        if (!temp.isEmpty()) {
            QFile::setPermissions(temp, QFileInfo(from.path).permissions());
            placeSynced(temp, to, remplacee.has_value(), target);
        }
    } catch (const Error& e) {
        if (temp.isEmpty()) throw;
        throw Error(e.Number(), QString(e.Description()).replace(temp, to.path), e.Source(), e.Technique());
    }
    moment.reset();
    if (!o.removeSource) return;
    // The copy is on the disk under its name: the source goes while it is still held, and only the
    // file held.
    from.checkStill(named);
    if (::unlink(QFile::encodeName(from.path).constData()) != 0)
        throw Error(3044,
                    QStringLiteral("« %1 » a été copiée vers « %2 », mais ne peut pas être supprimée : %3")
                        .arg(from.path, to.path, QString::fromLocal8Bit(std::strerror(errno))));
    told("retire", from.path);
    RemoveSideFiles(from.path);
    SyncFolder(folderOf(from.path));
    // The name the show was reached by, a link to it, would lead nowhere now.
    struct stat st {};
    if (named != from.path && ::lstat(QFile::encodeName(named).constData(), &st) == 0 &&
        S_ISLNK(st.st_mode) && ::unlink(QFile::encodeName(named).constData()) == 0)
        SyncFolder(folderOf(named));
}

void detail::putOver(const QString& done, const ShowFile& target, const QString& shown) {
    placeSynced(done, target, true, shown);
}

void ReplaceWith(const QString& done, const QString& target) {
    detail::putOver(done, detail::decide(target), target);
}

void CopyPlainFile(const QString& source, const QString& target, bool replace) {
    const detail::ShowFile to = detail::decide(target);
    if (!replace && QFileInfo::exists(to.path)) Raise(3204, {to.path});
    std::optional<detail::TempFile> into;
    QString temp;
    try {
        into.emplace(to);
        temp = into->path();
        copyInto(source, *into);
        into->close();
        QFile::setPermissions(temp, QFileInfo(source).permissions());
        placeSynced(temp, to, replace, target);
    } catch (...) {
        if (!temp.isEmpty()) detail::removeTemp(temp);
        throw;
    }
    detail::removeTemp(temp);
}

void RemoveSideFiles(const QString& path) {
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(detail::PresenceLock::fileOf(path));
    QFile::remove(detail::PresenceLock::queueOf(path));
}

} // namespace dao
