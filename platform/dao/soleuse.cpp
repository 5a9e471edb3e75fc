// The sole use of a show's file, and the rules every whole-show operation follows through it:
// - the file is decided once, where the operation begins (`decide`): its real path and the file
//   standing there; a sole use begun under a name holds that file for every later step given the
//   same name, so that a link re-pointed between two steps never leads one of them to another show,
//   and the final rename onto it asks that the name still leads to that very file;
// - the engine's own exclusive lock on that file (`Hold`), shared by this process's openings of it
//   meanwhile, so that no commit lands between a copy and the file's replacement;
// - a file with a second name (a hard link) is replaced only where no station can go on writing
//   into the old file under that name (one text for the rule: `refuseSecondName`).
#include "platform/dao/internal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <sys/stat.h>

namespace dao {
namespace {

// This process's sole uses of a file, by its real path: how many, the names they were begun
// under, the file decided, and the hold of the engine's lock.
struct Guard {
    int count = 0;
    std::multiset<QString> names;
    detail::ShowFile file;
    std::unique_ptr<ExclusiveUse::Hold> hold;
};
// Never destroyed: a sole use kept until the program ends (held by a global) lets go after every
// static of this file is gone.
struct Guards {
    QMutex mutex;
    std::map<QString, Guard> byKey;
};
Guards& allGuards() {
    static Guards* const g = new Guards;
    return *g;
}
std::map<QString, Guard>& guards() {
    return allGuards().byKey;
}

// A name as given, made absolute without following anything.
QString asGiven(const QString& name) {
    return QDir::cleanPath(QFileInfo(name).absoluteFilePath());
}

// The guard a name stands for, under the guards' lock: begun under that very name, else on the file
// it leads to now.
Guard* guardOf(const QString& name, QString* key) {
    const QString given = asGiven(name);
    for (auto& [k, g] : guards())
        if (g.names.count(given)) {
            *key = k;
            return &g;
        }
    *key = RealPath(name);
    auto it = guards().find(*key);
    return it == guards().end() ? nullptr : &it->second;
}

[[noreturn]] void refuseEngine(const QString& path, const QString& technique) {
    throw Error(
        3356,
        QStringLiteral("La base de données « %1 » est en cours d'utilisation par un autre poste ou un "
                       "autre programme, que le moteur de base de données n'a pas pu faire attendre : "
                       "elle ne peut être ni compactée, ni déplacée, ni remplacée maintenant. "
                       "Recommencez quand les autres postes l'ont fermée.")
            .arg(path),
        QStringLiteral("DAO"), technique);
}

// The file decided at the start of the operation is no longer the one standing at its name.
[[noreturn]] void refuseMoved(const QString& shown, const QString& real) {
    throw Error(3044,
                QStringLiteral("« %1 » a été déplacée, remplacée ou supprimée depuis le début de l'opération "
                               "(par un autre programme, ou un lien qui mène ailleurs maintenant) : "
                               "rien n'a été remplacé. Recommencez.")
                    .arg(shown),
                QStringLiteral("DAO"), QStringLiteral("%1 : plus le fichier du début").arg(real));
}

// A file that is no database this layer can open (not a database, protected and no password
// given) is locked through the engine's own methods on a bare connection that reads nothing:
// shared, reserved, then exclusive, waiting up to the busy timeout for the stations' locks.
void lockBare(ExclusiveUse::Hold& hold, const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    bool readOnly = false;
    int rc = sqlite3_open_v2(name.constData(), &hold.raw, SQLITE_OPEN_READWRITE, detail::fileSystem());
    if (rc != SQLITE_OK) {
        sqlite3_close(hold.raw);
        hold.raw = nullptr;
        readOnly = true;
        rc = sqlite3_open_v2(name.constData(), &hold.raw, SQLITE_OPEN_READONLY, detail::fileSystem());
    }
    sqlite3_file* file = rc == SQLITE_OK ? detail::engineFile(hold.raw) : nullptr;
    if (!file) {
        const QString technique = detail::engineText(hold.raw, rc, path);
        sqlite3_close(hold.raw);
        hold.raw = nullptr;
        detail::raiseNameRefusal();
        throw Error(3044, ErrorText(3044, {path}), QStringLiteral("DAO"), technique);
    }
    detail::Patience patience{std::chrono::milliseconds(DBEngine::BusyTimeout())};
    for (int level : {SQLITE_LOCK_SHARED, SQLITE_LOCK_RESERVED, SQLITE_LOCK_EXCLUSIVE}) {
        if (readOnly && level != SQLITE_LOCK_SHARED) break; // nobody writes a file nobody may write
        while ((rc = file->pMethods->xLock(file, level)) == SQLITE_BUSY && patience.lasts())
            QThread::usleep(200);
        if (rc != SQLITE_OK) {
            file->pMethods->xUnlock(file, SQLITE_LOCK_NONE);
            sqlite3_close(hold.raw);
            hold.raw = nullptr;
            refuseEngine(path, QStringLiteral("verrou exclusif du moteur refusé (%1)").arg(rc));
        }
    }
}

// The engine's exclusive lock on `file`, null where none stands (a file still to be made). A show is
// held by a connection of its own in exclusive locking mode, which the openings of this process
// share meanwhile and through which its copies read. The file held is the one decided (3044 when
// another took its name), and the second-name rule of `replaced` is asked once the lock is held:
// no station can open the file meanwhile, under any name.
std::unique_ptr<ExclusiveUse::Hold> holdEngine(const detail::ShowFile& file, const QString& shown,
                                               const QString& connect, ExclusiveUse::Replaced replaced) {
    const QByteArray name = QFile::encodeName(file.path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
        if (file.stands && !file.still()) refuseMoved(shown, file.path);
        return nullptr;
    }
    if (file.stands && (st.st_dev != file.dev || st.st_ino != file.ino)) refuseMoved(shown, file.path);
    // The target of a copy keeps its other names (a backup kept as hard-link snapshots holds the old
    // file, as meant), unless a station has the file open under one of them: it would go on writing
    // into the file replaced. Refused too where that cannot be told. Asked before the engine's lock,
    // which such a station may keep busy, and again once it is held (linked meanwhile).
    // A name a station opened the file under counts as well, open now or not: a station that opens
    // and closes around each commit would go on into the old file.
    const bool oneName = replaced == ExclusiveUse::Replaced::InPlace;
    const auto secondNames = [&] {
        if (st.st_nlink <= 1) return;
        const QString other = detail::openedUnderAnotherName(file.path, st);
        if (oneName || !other.isEmpty() || detail::openElsewhere(file.path, st).value_or(true))
            detail::refuseSecondName(file.path, st.st_nlink, other);
    };
    secondNames();
    auto hold = std::make_unique<ExclusiveUse::Hold>();
    hold->replaced = replaced;
    try {
        hold->db = DBEngine::OpenDatabase(file.path, true, false, connect);
    } catch (const Error& e) {
        if (e.Number() == 3356 || e.Number() == 3260) refuseEngine(file.path, e.Technique());
        // Whatever else keeps it from being opened as a show here, its file is still locked.
        hold->refus = e;
    }
    if (!hold->db.isOpen()) lockBare(*hold, file.path);
    sqlite3* raw = hold->db.isOpen() ? hold->db.handle() : hold->raw;
    dev_t dev = st.st_dev;
    ino_t ino = st.st_ino;
    if ((detail::heldFileOf(raw, &dev, &ino) && (dev != st.st_dev || ino != st.st_ino)) ||
        ::stat(name.constData(), &st) != 0 || st.st_dev != dev || st.st_ino != ino)
        refuseMoved(shown, file.path);
    secondNames();
    hold->dev = dev;
    hold->ino = ino;
    return hold;
}

} // namespace

ExclusiveUse::Hold::~Hold() {
    db.Close();
    if (!raw) return;
    if (sqlite3_file* file = detail::engineFile(raw)) file->pMethods->xUnlock(file, SQLITE_LOCK_NONE);
    sqlite3_close(raw);
}

sqlite3_file* ExclusiveUse::Hold::file() const {
    return detail::engineFile(db.isOpen() ? db.handle() : raw);
}

namespace detail {

ShowFile ShowFile::at(const QString& real) {
    ShowFile f;
    f.path = real;
    struct stat st {};
    if (::stat(QFile::encodeName(real).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        f.stands = true;
        f.dev = st.st_dev;
        f.ino = st.st_ino;
    }
    return f;
}

bool ShowFile::still() const {
    struct stat st {};
    const bool there = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    if (!stands) return !there;
    return there && st.st_dev == dev && st.st_ino == ino;
}

void ShowFile::checkStill(const QString& shown) const {
    if (!still()) refuseMoved(shown, path);
}

ShowFile decide(const QString& name) {
    QMutexLocker l(&allGuards().mutex);
    QString key;
    if (const Guard* g = guardOf(name, &key); g && g->file.stands) return g->file;
    l.unlock();
    return ShowFile::at(key);
}

void refuseSecondName(const QString& path, unsigned long names, const QString& other, SecondName why) {
    const QString head =
        QStringLiteral(
            "« %1 » a un second nom sur le disque (un lien physique vers le même fichier, fait par "
            "exemple par une sauvegarde par liens)")
            .arg(path) +
        (other.isEmpty() ? QString() : QStringLiteral(", « %1 »").arg(other));
    QString tail;
    switch (why) {
    case SecondName::Replaced:
        tail =
            QStringLiteral(" : un poste ouvert sous cet autre nom continuerait d'écrire dans le fichier "
                           "remplacé, et ses écritures seraient perdues. Rien n'a été fait. Retirez l'autre "
                           "nom du fichier, puis recommencez.");
        break;
    case SecondName::OpenUnder:
        tail = QStringLiteral(
            ", sous lequel un autre poste l'a ouverte. Une base ne s'ouvre que sous un seul nom "
            "à la fois : l'écriture en cours d'un poste arrêté resterait sinon invisible "
            "sous l'autre nom, et la base serait abîmée. Elle n'a pas été ouverte ici. "
            "Ouvrez-la sous le nom qu'utilisent les autres postes, ou fermez-la sur ces "
            "postes, puis recommencez.");
        break;
    case SecondName::WriteLeftUnder:
        tail =
            QStringLiteral(", sous lequel un poste a été arrêté au milieu d'une écriture : son journal, "
                           "à côté de ce nom, garde de quoi la défaire, ce que fait seule une ouverture sous "
                           "ce nom-là. Elle n'a pas été ouverte ici, pour ne pas lire cette écriture "
                           "à moitié faite. Ouvrez-la d'abord sous « %1 », puis recommencez.")
                .arg(other);
        break;
    }
    throw Error(3051, head + tail, QStringLiteral("DAO"),
                QStringLiteral("%1 : %2 noms%3")
                    .arg(path)
                    .arg(names)
                    .arg(other.isEmpty() ? QString() : QStringLiteral(", autre : ") + other));
}

void raiseNameRefusal() {
    const NameRefusal r = takeNameRefusal();
    if (r.refused)
        refuseSecondName(r.name, r.names, r.other,
                         r.stopped ? SecondName::WriteLeftUnder : SecondName::OpenUnder);
}

// No lock file could be made beside the database, `cause` (errno) saying why: the folder is
// missing or may not be written, which is not another station's doing.
[[noreturn]] void refuseWithoutLockFile(const QString& databasePath, int cause) {
    const QString folder = QFileInfo(databasePath).absolutePath();
    const QString technique = QStringLiteral("%1 : %2").arg(detail::PresenceLock::fileOf(databasePath),
                                                            QString::fromLocal8Bit(std::strerror(cause)));
    const QString what =
        QStringLiteral("Le fichier de verrou de « %1 » ne peut pas être créé : ").arg(databasePath);
    if (cause == ENOENT || cause == ENOTDIR)
        throw Error(3044, what + QStringLiteral("son dossier « %1 » n'existe pas.").arg(folder),
                    QStringLiteral("DAO"), technique);
    if (cause == EACCES || cause == EPERM || cause == EROFS)
        throw Error(3051,
                    what +
                        QStringLiteral("rien ne peut être écrit dans son dossier « %1 » (dossier en lecture "
                                       "seule ou sans le droit d'y écrire).")
                            .arg(folder),
                    QStringLiteral("DAO"), technique);
    if (cause == ENOSPC || cause == EDQUOT)
        throw Error(3026, ErrorText(3026, {folder}), QStringLiteral("DAO"), technique);
    throw Error(3043, ErrorText(3043, {folder}), QStringLiteral("DAO"), technique);
}

bool heldByThisProcess(const QString& real) {
    QMutexLocker l(&allGuards().mutex);
    return guards().count(real) > 0;
}

ExclusiveUse::Hold* heldHere(const QString& databasePath) {
    QMutexLocker l(&allGuards().mutex);
    QString key;
    Guard* g = guardOf(databasePath, &key);
    return g ? g->hold.get() : nullptr;
}

Database underGuard(const QString& path, const QString& connect) {
    QString k;
    ExclusiveUse::Hold* hold = nullptr;
    {
        QMutexLocker l(&allGuards().mutex);
        Guard* g = guardOf(path, &k);
        hold = g ? g->hold.get() : nullptr;
    }
    if (!hold) return {};
    // The file at the sole use's real path, not wherever the name leads now.
    const ShowFile now = ShowFile::at(k);
    const bool same = now.stands && now.dev == hold->dev && now.ino == hold->ino;
    if (!same || !hold->db.isOpen()) {
        // A bare hold given no password has nothing better to offer: the opening meets what the
        // hold met, rather than a wait for this process's own lock.
        if (same && connect.isEmpty()) {
            if (hold->refus) throw *hold->refus;
            return {};
        }
        // Another file took the name (a replacement under this sole use), or the password is known
        // now: held anew before anything is read of it, and that file is the sole use's from now on.
        std::unique_ptr<ExclusiveUse::Hold> old;
        {
            QMutexLocker l(&allGuards().mutex);
            old = std::move(guards()[k].hold);
        }
        const ExclusiveUse::Replaced replaced = old ? old->replaced : ExclusiveUse::Replaced::InPlace;
        old.reset();
        auto fresh = holdEngine(now, path, connect, replaced);
        QMutexLocker l(&allGuards().mutex);
        auto it = guards().find(k);
        if (it == guards().end()) return {};
        it->second.hold = std::move(fresh);
        it->second.file = now;
        hold = it->second.hold.get();
        if (hold && !hold->db.isOpen() && hold->refus) throw *hold->refus;
        if (!hold || !hold->db.isOpen()) return {};
    }
    return Handles::borrowed(hold->db);
}

} // namespace detail

ExclusiveUse::ExclusiveUse(const QString& databasePath, const QString& connect, Replaced replaced) {
    // Decided once: the presence, the engine's hold and every later step given this name take it.
    const detail::ShowFile file = detail::decide(databasePath);
    path_ = file.path;
    lock_ = detail::PresenceLock::take(databasePath, true, false, file.path);
    if (!lock_) detail::refuseWithoutLockFile(databasePath, errno);
    {
        QMutexLocker l(&allGuards().mutex);
        Guard& g = guards()[path_];
        if (g.count++ == 0) g.file = file;
        g.names.insert(asGiven(databasePath));
    }
    if (lock_->borrowed()) return; // an outer sole use of this process holds the engine's lock
    owner_ = true;
    try {
        auto hold = holdEngine(file, databasePath, connect, replaced);
        QMutexLocker l(&allGuards().mutex);
        guards()[path_].hold = std::move(hold);
    } catch (...) {
        release();
        throw;
    }
}

ExclusiveUse::~ExclusiveUse() {
    release();
}

void ExclusiveUse::release() {
    std::unique_ptr<Hold> hold;
    {
        QMutexLocker l(&allGuards().mutex);
        auto it = guards().find(path_);
        if (it == guards().end()) return;
        if (owner_) hold = std::move(it->second.hold);
        if (auto n = it->second.names.find(asGiven(lock_->name())); n != it->second.names.end())
            it->second.names.erase(n);
        if (--it->second.count == 0) guards().erase(it);
    }
    // The engine's lock goes before the presence lock.
    hold.reset();
}

bool ExclusiveUse::InUseElsewhere(const QString& databasePath) {
    try {
        // Where no lock file can be made no station holds one: the use itself meets the cause.
        const auto probe = detail::PresenceLock::take(databasePath, true, false);
        return false;
    } catch (const Error& e) {
        if (e.Number() == 3356) return true;
        throw;
    }
}

} // namespace dao
