// The file system under every connection: SQLite's own, except for the rollback journal, which
// is opened here once, without following a link, checked through that handle (a regular file of
// its own, not the database) and handed to the engine as that very file (through /proc/self/fd):
// a name looked at and then opened again by the engine could meanwhile hold a link to the show,
// which the engine would take for its journal and truncate at its commit.
//
// SQLite opens the journal with the create flag at every write transaction, and a journal opened
// so has its folder synced at its first sync, lest a new journal's name be lost in a power cut
// while the database is being written. With the journal emptied rather than deleted at each
// commit, the file stays, and once its folder was synced in this process that sync at every write
// keeps nothing safe. A journal that is not there (the first write, or one deleted by a station in
// another journal mode) is made here and its folder synced; so is the folder at the first opening
// of each journal in a process, whoever made the file.
//
// A database file's exclusive lock (a commit, or a cache spilled into the file) is watched: while
// SQLite is refused it, the commit waits for other connections' read locks, and the connection
// says so through its presence lock so that the yielding readers end their reads at once. A
// commit that nobody's read holds back says nothing, and no reader stops for it. Every database
// file the engine opens is told to the side files' readers (device and inode) until it is closed:
// closing a descriptor of it opened beside the engine would end the engine's locks.
//
// The engine itself asks whether its file still stands under its name only as a write opens the
// journal. A connection whose file was replaced meanwhile (compacted in place, restored, put there
// by another program) would read on in the old file, and at its next read take the journal of the
// file now under the name (another station's write under way) for one of its own file's, play it
// back into the old file and empty it: that station, killed before its commit, would leave half
// of it in the show. So every lock taken on a database file (a read's shared lock, a write's
// reserved lock, a commit's or a playback's exclusive lock) first asks it: one stat of the name.
//
// The engine keeps a write's journal beside the name it opened the file by, and an opening under
// another name of the file (a hard link) never looks there: a station killed mid-write under one
// name would leave its half-made write to the stations of the other. So a file is opened under one
// name at a time (`claimName`), and keeps the names it was opened under (`takeName`), so that a
// write left under one of them is found by an opening under another.
#include "platform/dao/internal.h"

#include "platform/sidefile/sidefile.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace dao::detail {

namespace {

sqlite3_vfs gVfs;
sqlite3_vfs* gBase = nullptr;
// Never destroyed: a connection still open as the program ends (one kept in a global) closes
// after every static of this file is gone, and may still open its journal then.
struct Synced {
    std::mutex mutex;
    std::set<std::string> journals; // whose folder was synced in this process
};
Synced& synced() {
    static Synced* const s = new Synced;
    return *s;
}

// What the layer keeps beside SQLite's own part of each open file (the vfs's file size is grown
// by it).
struct Watch {
    PresenceLock* presence;
    // A database file: the file the engine opened, told to the side files' readers, and the name
    // it opened it by (the engine keeps it until the file is closed).
    bool held;
    off_t nameAt; // the name's byte held (`claimName`), -1 for none
    dev_t device;
    ino_t inode;
    const char* name;
    // A journal: the name it was handed to the engine by, which the engine keeps for the file's life.
    char handle[32];
};
std::size_t gWatchAt = 0;
const sqlite3_io_methods* gPlain = nullptr; // the base's methods for a database file
sqlite3_io_methods gWatched;                // the same, with the lock watched

Watch& watchOf(sqlite3_file* file) {
    return *reinterpret_cast<Watch*>(reinterpret_cast<char*>(file) + gWatchAt);
}

thread_local bool tCommitWaits = false; // this thread's commit waits for the readers

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the file the engine has open still stands under the name it opened it by. A file the
// layer could not tell at its opening is asked of the engine (which compares the inode alone).
bool stillNamed(sqlite3_file* file) {
    const Watch& w = watchOf(file);
    if (!w.name) return true;
    if (w.held) {
        struct stat st {};
        return ::stat(w.name, &st) == 0 && st.st_dev == w.device && st.st_ino == w.inode;
    }
    int moved = 0;
    return gPlain->xFileControl(file, SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || !moved;
}

int lockWatched(sqlite3_file* file, int level) {
    // The shared lock is asked about once it is held: a sole use that replaces the file holds the
    // engine's lock on the old one until the new one stands, so the look comes after the
    // replacement or keeps it waiting. A higher lock, which only a shared one leads to, is asked
    // about before it is taken, so that a refusal leaves the lock as it was.
    const bool shared = level == SQLITE_LOCK_SHARED;
    int rc = !shared && !stillNamed(file) ? SQLITE_READONLY_DBMOVED : gPlain->xLock(file, level);
    if (rc == SQLITE_OK && shared && !stillNamed(file)) {
        gPlain->xUnlock(file, SQLITE_LOCK_NONE);
        rc = SQLITE_READONLY_DBMOVED;
    }
    if (level == SQLITE_LOCK_EXCLUSIVE) {
        tCommitWaits = rc == SQLITE_BUSY;
        if (PresenceLock* presence = watchOf(file).presence) presence->commitWaits(tCommitWaits);
    }
    return rc;
}

int unlockWatched(sqlite3_file* file, int level) {
    tCommitWaits = false;
    if (PresenceLock* presence = watchOf(file).presence) presence->commitWaits(false);
    return gPlain->xUnlock(file, level);
}

// True when `name`'s folder was synced in this process already; marks it so otherwise.
bool folderSynced(const char* name) {
    Synced& s = synced();
    const std::lock_guard<std::mutex> lock(s.mutex);
    return !s.journals.insert(name).second;
}

// The database whose journal is `name`.
QString databaseOfJournal(const char* name) {
    QString path = QString::fromLocal8Bit(name);
    path.chop(8); // "-journal"
    return path;
}

void syncFolderOf(const char* name) {
    std::string folder(name);
    const std::size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string(".")
             : slash == 0               ? std::string("/")
                                        : folder.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool procThere() {
    static const bool there = ::access("/proc/self/fd", X_OK) == 0;
    return there;
}

int openJournal(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    const QString database = databaseOfJournal(name);
    struct stat db {};
    const bool known = ::stat(QFile::encodeName(database).constData(), &db) == 0;
    sidefile::Options options;
    options.make = flags & SQLITE_OPEN_CREATE;
    options.readOnly = !(flags & SQLITE_OPEN_READWRITE);
    // Only read (to see whether a stopped station left a write to play back): a journal with another
    // name costs nothing; written, it would be written under that name too.
    options.alone = !options.readOnly;
    options.mode = known ? db.st_mode & 0777 : 0644;
    options.also = [&](const struct stat& st) { return !(known && sameFile(st, db)); };
    sidefile::Found found = sidefile::Found::Missing;
    bool made = false;
    const int at = sidefile::Look(QByteArray(name), options, &found, &made);
    if (at < 0) {
        // The engine would write its journal into the file behind a link, and at its next reading
        // take that file (the show itself, perhaps) for a journal to play back, and truncate it.
        if (found == sidefile::Found::Other)
            tellForeignSideFile(
                name, "la base ne peut être ni lue ni écrite tant qu'il porte le nom de son journal");
        file->pMethods = nullptr;
        return SQLITE_CANTOPEN;
    }
    if (made && known) {
        // As the engine makes it: the database's permissions whatever the umask, and its owner.
        ::fchmod(at, db.st_mode & 0777);
        if (::geteuid() == 0 && ::fchown(at, db.st_uid, db.st_gid) != 0) {}
    }
    if (folderSynced(name) == false || made) syncFolderOf(name);
    // Without /proc, the name again: looked at a moment before, the best there is then. The engine
    // is asked for a plain file of its own (a temporary journal that stays): told it opens a main
    // journal, it would derive the database's name from the handle's name, which holds none.
    Watch& w = watchOf(file);
    if (procThere()) std::snprintf(w.handle, sizeof w.handle, "%s", sidefile::ThroughHandle(at).constData());
    const int plain = (flags & ~(SQLITE_OPEN_CREATE | SQLITE_OPEN_MAIN_JOURNAL)) | SQLITE_OPEN_TEMP_JOURNAL;
    const int rc = gBase->xOpen(vfs, procThere() ? w.handle : name, file, plain, outFlags);
    ::close(at);
    return rc;
}

// The file the engine opened as `name`: its name looked at before and after the engine says that
// name still leads to its file.
bool engineFileId(const char* name, sqlite3_file* file, struct stat* st) {
    for (int tries = 0; tries < 3; ++tries) {
        struct stat after {};
        int moved = 1;
        if (::stat(name, st) == 0 &&
            file->pMethods->xFileControl(file, SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && !moved &&
            ::stat(name, &after) == 0 && sameFile(*st, after))
            return true;
    }
    return false;
}

// The database files this process has open through the engine, each marked "open" for the others
// by a read lock on a byte no other lock uses, taken through a description of its own that lives
// until the last connection of this process on the file has closed. The mark belongs to the file,
// not to the name it was reached by: a sole use that replaces a file with a second name sees a
// station that opened it under the other name. Closed only then, the description ends no lock of
// the engine (the engine holds none on a file it has closed everywhere in this process). Never
// destroyed, as the other tables of this file.
constexpr off_t kOpenByte = (off_t(1) << 62) + 1;

// Each name the process holds the file under is one more read lock, on a byte of its own among
// `kNameSpan` (`nameByte`), through the same description: a name another process holds shows as a
// lock on another byte of the range.
constexpr off_t kNameBase = (off_t(1) << 62) + (off_t(1) << 32);
constexpr off_t kNameSpan = off_t(1) << 40;

struct OpenMark {
    int fd = -1;
    int count = 0;
    std::map<off_t, int> names; // the name's byte, and this process's connections under it
};
struct OpenMarks {
    std::mutex mutex;
    std::map<std::pair<dev_t, ino_t>, OpenMark> byFile;
};
OpenMarks& openMarks() {
    static OpenMarks* const m = new OpenMarks;
    return *m;
}

struct flock openByte(short type) {
    return range(type, kOpenByte, 1);
}

// `name` as the engine opened it, found to be the file (dev, ino): marked open. The name is looked at
// through a handle that reads nothing, and only that very file is opened.
void markOpen(const char* name, const struct stat& st) {
    OpenMarks& m = openMarks();
    const std::lock_guard<std::mutex> lock(m.mutex);
    OpenMark& mark = m.byFile[{st.st_dev, st.st_ino}];
    if (mark.count++ > 0 || !procThere()) return;
    const int at = ::open(name, O_PATH | O_CLOEXEC);
    struct stat seen {};
    if (at < 0) return;
    if (::fstat(at, &seen) == 0 && sameFile(seen, st)) {
        mark.fd = ::open(sidefile::ThroughHandle(at).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct flock fl = openByte(F_RDLCK);
        // A file system without such locks: nothing can be told. Closed at once, before the engine
        // has taken any lock on the file (this is its first connection here).
        if (mark.fd >= 0 && ::fcntl(mark.fd, F_OFD_SETLK, &fl) != 0) {
            ::close(mark.fd);
            mark.fd = -1;
        }
    }
    ::close(at);
}

// The byte that stands for the name `name` (the engine's name of the file, beside which it keeps
// its journal): its folder's inode and its last part, the same on every computer that reaches the
// folder, whatever its mount point. The last part as it is written: where case matters, "a.mdb" and
// "A.mdb" may be two links with two journals. (On a share that ignores case they are one entry, and
// a file with one name is never asked about others.) -1 when the folder cannot be looked at.
off_t nameByte(const char* name) {
    const std::string s(name);
    const std::size_t slash = s.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : s.substr(0, slash);
    struct stat f {};
    if (::stat(folder.c_str(), &f) != 0) return -1;
    // FNV-1a over the folder's inode and the last part.
    quint64 h = 14695981039346656037ULL;
    const auto mix = [&h](unsigned char c) { h = (h ^ c) * 1099511628211ULL; };
    for (std::size_t i = 0; i < sizeof f.st_ino; ++i) mix(static_cast<unsigned char>(f.st_ino >> (8 * i)));
    for (const char c : s.substr(slash == std::string::npos ? 0 : slash + 1))
        mix(static_cast<unsigned char>(c));
    return kNameBase + static_cast<off_t>(h % static_cast<quint64>(kNameSpan));
}

// The names the file was opened under, kept with the file itself (an extended attribute, which
// every name of the file shares): a station stopped in the middle of a write leaves its journal
// beside its own name, where an opening under another name finds it only by this record. Newest
// last; a few at most, of those that still lead to the file.
constexpr char kNamesAttribute[] = "user.volyra.names";
constexpr int kNamesKept = 8;
constexpr int kNamesBytes = 3072;

QStringList splitNames(const char* raw, ssize_t size) {
    if (size <= 0) return {};
    return QFile::decodeName(QByteArray(raw, static_cast<int>(size)))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList recordedNames(int fd) {
    char raw[kNamesBytes + 1];
    return splitNames(raw, ::fgetxattr(fd, kNamesAttribute, raw, kNamesBytes));
}

bool leadsTo(const QString& name, const struct stat& st) {
    struct stat at {};
    return ::stat(QFile::encodeName(name).constData(), &at) == 0 && sameFile(at, st);
}

// A journal beside `name` that holds a write to undo (emptied at each commit, it is empty otherwise).
bool journalHolds(const QString& name) {
    struct stat j {};
    return ::lstat(QFile::encodeName(name + QStringLiteral("-journal")).constData(), &j) == 0 &&
           S_ISREG(j.st_mode) && j.st_size > 0;
}

// Once no other process holds the file under another name: the name recorded that leads to it
// (none when the file has one name, `alone`) with a write to undo beside it (not one `ours`, this
// process's own), which refuses the opening; else `name` recorded. The record of a file with other
// names is synced when it changes (at the first opening under a name): after a power cut it must
// still tell where the journal is. That of a file with one name is not (the file a copy has just
// made would be flushed whole at its first opening for it): it is synced with the others at the
// first opening under another name.
QString takeName(int fd, const QString& name, const struct stat& st, bool alone,
                 const std::function<bool(const QString&)>& ours) {
    const off_t self = nameByte(QFile::encodeName(name).constData());
    const QStringList was = recordedNames(fd);
    QStringList kept;
    for (const QString& other : alone ? QStringList() : was) {
        if (other == name || nameByte(QFile::encodeName(other).constData()) == self || !leadsTo(other, st))
            continue;
        if (!ours(other) && journalHolds(other)) return other;
        kept << other;
    }
    kept << name;
    while (kept.size() > kNamesKept ||
           (kept.size() > 1 && kept.join(QLatin1Char('\n')).size() > kNamesBytes / 2))
        kept.removeFirst();
    if (kept == was) return {};
    const QByteArray raw = QFile::encodeName(kept.join(QLatin1Char('\n')));
    // A file this account may only read is never written by it, and leaves no journal: nothing to
    // record. A file system without such attributes records nothing, said once.
    if (::fsetxattr(fd, kNamesAttribute, raw.constData(), static_cast<size_t>(raw.size()), 0) == 0) {
        if (!alone) ::fsync(fd);
    } else if (errno == ENOTSUP) {
        static std::once_flag told;
        std::call_once(told, [&] {
            qWarning(
                "« %s » : son système de fichiers ne garde pas les noms sous lesquels la base est ouverte ; "
                "une écriture interrompue sous un autre nom de ce fichier ne peut pas y être vue",
                qUtf8Printable(name));
        });
    }
    return {};
}

// The byte of a name that another process holds the file under, besides `mine`; -1 when none.
off_t otherNameHeld(int fd, off_t mine) {
    for (auto [start, end] : {std::pair{kNameBase, mine}, std::pair{mine + 1, kNameBase + kNameSpan}}) {
        if (end <= start) continue;
        struct flock fl = range(F_WRLCK, start, end - start);
        if (::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK) return fl.l_start;
    }
    return -1;
}

// Why an opening of this thread was refused by the one-name rule, for the opener to tell.
thread_local NameRefusal tRefusal;

enum class Claim { Held, Again, Refused };

// One try at holding the file (`st`, opened as `name`) under that name: its byte locked, then no
// other name's byte held by another process, then no name the file was recorded under with the
// journal of a write a stopped station left there. Each opener locks before it looks, so that of two
// that open under two names at the same moment at least one sees the other.
Claim claimOnce(const char* name, const struct stat& st, off_t byte) {
    OpenMarks& m = openMarks();
    const std::lock_guard<std::mutex> lock(m.mutex);
    auto it = m.byFile.find({st.st_dev, st.st_ino});
    if (it == m.byFile.end() || it->second.fd < 0) return Claim::Held; // nothing can be told here
    OpenMark& mark = it->second;
    if (int& n = mark.names[byte]; n > 0) {
        // Held under this name by this process already: an opener under another name sees it.
        ++n;
        return Claim::Held;
    }
    struct flock fl = range(F_RDLCK, byte, 1);
    if (::fcntl(mark.fd, F_OFD_SETLK, &fl) != 0) {
        mark.names.erase(byte);
        return Claim::Held; // a file system without such locks
    }
    const auto giveUp = [&] {
        struct flock un = range(F_UNLCK, byte, 1);
        ::fcntl(mark.fd, F_OFD_SETLK, &un);
        mark.names.erase(byte);
    };
    // A file with one name has no other to be open under (a link made after this look meets this
    // byte, locked before it); looked at through the description, once the byte is locked.
    struct stat now {};
    const bool alone = ::fstat(mark.fd, &now) == 0 && now.st_nlink == 1;
    if (const off_t other = alone ? -1 : otherNameHeld(mark.fd, byte); other >= 0) {
        giveUp();
        tRefusal = NameRefusal{true, QFile::decodeName(name), QString(), false, st.st_nlink};
        for (const QString& recorded : recordedNames(mark.fd))
            if (nameByte(QFile::encodeName(recorded).constData()) == other) tRefusal.other = recorded;
        return Claim::Again;
    }
    std::set<off_t> mine;
    for (const auto& [b, n] : mark.names) mine.insert(b);
    const QString stopped =
        takeName(mark.fd, QFile::decodeName(name), st, alone, [&mine](const QString& other) {
            return mine.count(nameByte(QFile::encodeName(other).constData())) > 0;
        });
    if (!stopped.isEmpty()) {
        giveUp();
        tRefusal = NameRefusal{true, QFile::decodeName(name), stopped, true, st.st_nlink};
        return Claim::Refused;
    }
    mark.names[byte] = 1;
    return Claim::Held;
}

// The file held under `name`, or refused (a few tries apart: two openers under two names at the
// same moment both see the other, and both step back).
bool claimName(const char* name, const struct stat& st, off_t byte) {
    thread_local std::minstd_rand jitter(std::random_device{}());
    for (int tries = 0;; ++tries) {
        const Claim c = claimOnce(name, st, byte);
        if (c == Claim::Held) return true;
        if (c == Claim::Refused || tries == 4) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(300 + jitter() % 2700));
    }
}

void unclaimName(dev_t dev, ino_t ino, off_t byte) {
    OpenMarks& m = openMarks();
    const std::lock_guard<std::mutex> lock(m.mutex);
    auto it = m.byFile.find({dev, ino});
    if (it == m.byFile.end()) return;
    auto n = it->second.names.find(byte);
    if (n == it->second.names.end() || --n->second > 0) return;
    it->second.names.erase(n);
    struct flock un = range(F_UNLCK, byte, 1);
    if (it->second.fd >= 0) ::fcntl(it->second.fd, F_OFD_SETLK, &un);
}

void unmarkOpen(dev_t dev, ino_t ino) {
    OpenMarks& m = openMarks();
    const std::lock_guard<std::mutex> lock(m.mutex);
    auto it = m.byFile.find({dev, ino});
    if (it == m.byFile.end() || --it->second.count > 0) return;
    if (it->second.fd >= 0) ::close(it->second.fd);
    m.byFile.erase(it);
}

int closeWatched(sqlite3_file* file) {
    const Watch w = watchOf(file);
    const int rc = gPlain->xClose(file);
    if (w.held) {
        if (w.nameAt >= 0) unclaimName(w.device, w.inode, w.nameAt);
        sidefile::Release(w.device, w.inode);
        unmarkOpen(w.device, w.inode);
    }
    return rc;
}

int openWatched(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    constexpr int fresh = SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_DELETEONCLOSE;
    Watch& w = watchOf(file);
    w = Watch{};
    w.nameAt = -1;
    if (flags & SQLITE_OPEN_MAIN_DB) tRefusal = {};
    const int rc = (flags & SQLITE_OPEN_MAIN_JOURNAL) && name && !(flags & fresh)
                       ? openJournal(vfs, name, file, flags, outFlags)
                       : gBase->xOpen(vfs, name, file, flags, outFlags);
    if (rc != SQLITE_OK || !(flags & SQLITE_OPEN_MAIN_DB) || !file->pMethods) return rc;
    static std::once_flag once;
    std::call_once(once, [file] {
        gPlain = file->pMethods;
        gWatched = *gPlain;
        gWatched.xLock = lockWatched;
        gWatched.xUnlock = unlockWatched;
        gWatched.xClose = closeWatched;
    });
    if (file->pMethods != gPlain) return rc;
    file->pMethods = &gWatched;
    if (!name || !*name) return rc;
    w.name = name;
    struct stat st {};
    if (engineFileId(name, file, &st)) {
        w.held = true;
        w.device = st.st_dev;
        w.inode = st.st_ino;
        sidefile::Hold(st.st_dev, st.st_ino);
        markOpen(name, st);
        // One name at a time: the engine keeps a write's journal beside the name it opened, which a
        // station on another name never looks at.
        const off_t byte = nameByte(name);
        if (byte >= 0 && !claimName(name, st, byte)) {
            closeWatched(file);
            file->pMethods = nullptr;
            return SQLITE_CANTOPEN;
        }
        w.nameAt = byte;
    }
    return rc;
}

} // namespace

const char* fileSystem() {
    static std::once_flag once;
    std::call_once(once, [] {
        gBase = sqlite3_vfs_find(nullptr);
        // The copy keeps the base's own data: its methods read it through the vfs they are given.
        gVfs = *gBase;
        gVfs.zName = "volyra";
        gVfs.pNext = nullptr;
        gVfs.xOpen = openWatched;
        gWatchAt = (static_cast<std::size_t>(gBase->szOsFile) + alignof(Watch) - 1) / alignof(Watch) *
                   alignof(Watch);
        gVfs.szOsFile = static_cast<int>(gWatchAt + sizeof(Watch));
        sqlite3_vfs_register(&gVfs, 0);
    });
    return gVfs.zName;
}

bool foreignJournal(const QString& databasePath) {
    struct stat st {};
    return ::lstat(QFile::encodeName(databasePath + QStringLiteral("-journal")).constData(), &st) == 0 &&
           !ownSideFile(st, databasePath);
}

QString foreignJournalText(const QString& databasePath) {
    const QString journal = databasePath + QStringLiteral("-journal");
    struct stat st {
    }, db{};
    if (::lstat(QFile::encodeName(journal).constData(), &st) != 0 || ownSideFile(st, databasePath)) return {};
    const bool show = ::stat(QFile::encodeName(databasePath).constData(), &db) == 0 && sameFile(st, db);
    if (S_ISREG(st.st_mode) && st.st_nlink > 1 && !show)
        // A copy of the folder made of hard links ("cp -al") gives every file there a second name.
        return QStringLiteral(
                   "La base de données « %1 » %2 : son journal « %3 », où le moteur garde l'écriture "
                   "en cours, a un second nom (un lien physique vers ce même fichier, comme en "
                   "laisse une copie du dossier faite par liens, « cp -al » par exemple), sous "
                   "lequel le moteur l'écrirait aussi. Rien n'y a été écrit. Supprimez ce second "
                   "nom (la copie faite par liens, ou du moins son fichier « -journal ») : la base "
                   "s'écrit de nouveau dès que son journal n'a plus que son propre nom.")
            .arg(databasePath,
                 st.st_size == 0 ? QStringLiteral("ne peut pas être écrite")
                                 : QStringLiteral("ne peut être ni lue ni écrite"),
                 journal);
    return QStringLiteral(
               "La base de données « %1 » ne peut être ni lue ni écrite : « %1-journal », où le moteur "
               "garde l'écriture en cours, n'est pas un fichier ordinaire à lui seul (un lien, un "
               "dossier ou un tube porte ce nom). Rien n'y a été écrit. Faites retirer « %1-journal », "
               "qui n'est pas un fichier de ce programme, puis rouvrez la base.")
        .arg(databasePath);
}

NameRefusal takeNameRefusal() {
    return std::exchange(tRefusal, NameRefusal{});
}

bool commitWaitsHere() {
    return tCommitWaits;
}

sqlite3_file* engineFile(sqlite3* db) {
    sqlite3_file* file = nullptr;
    if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return nullptr;
    return file;
}

bool stillNamed(sqlite3* db) {
    sqlite3_file* file = engineFile(db);
    return !file || file->pMethods != &gWatched || stillNamed(file);
}

bool heldFileOf(sqlite3* db, dev_t* dev, ino_t* ino) {
    sqlite3_file* file = engineFile(db);
    if (!file || file->pMethods != &gWatched || !watchOf(file).held) return false;
    *dev = watchOf(file).device;
    *ino = watchOf(file).inode;
    return true;
}

std::optional<bool> openElsewhere(const QString& path, const struct stat& st) {
    OpenMarks& m = openMarks();
    const std::lock_guard<std::mutex> lock(m.mutex);
    struct flock fl = openByte(F_WRLCK);
    if (auto it = m.byFile.find({st.st_dev, st.st_ino}); it != m.byFile.end()) {
        if (it->second.fd < 0 || ::fcntl(it->second.fd, F_OFD_GETLK, &fl) != 0) return std::nullopt;
        return fl.l_type != F_UNLCK;
    }
    // No connection of this process has the file open (one that opens it now waits for this lock
    // before its first lock on the file): a description of its own, opened and closed, ends none.
    if (!procThere()) return std::nullopt;
    const int at = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
    if (at < 0) return std::nullopt;
    std::optional<bool> open;
    struct stat seen {};
    if (::fstat(at, &seen) == 0 && sameFile(seen, st)) {
        const int fd = ::open(sidefile::ThroughHandle(at).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &fl) == 0) open = fl.l_type != F_UNLCK;
        if (fd >= 0) ::close(fd);
    }
    ::close(at);
    return open;
}

QString openedUnderAnotherName(const QString& path, const struct stat& st) {
    char raw[kNamesBytes + 1];
    const off_t self = nameByte(QFile::encodeName(path).constData());
    for (const QString& other :
         splitNames(raw, ::getxattr(QFile::encodeName(path).constData(), kNamesAttribute, raw, kNamesBytes)))
        if (nameByte(QFile::encodeName(other).constData()) != self && leadsTo(other, st)) return other;
    return {};
}

void watchCommits(sqlite3* db, PresenceLock* presence) {
    sqlite3_file* file = engineFile(db);
    if (file && file->pMethods == &gWatched) {
        if (!presence) {
            if (PresenceLock* was = watchOf(file).presence) was->commitWaits(false);
        }
        watchOf(file).presence = presence;
    }
}

} // namespace dao::detail
