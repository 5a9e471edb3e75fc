// The file system under every connection: SQLite's own, except that a rollback journal that is
// there already is opened as it stands. SQLite opens the journal with the create flag at every
// write transaction, and a journal opened so has its folder synced at its first sync, lest a new
// journal's name be lost in a power cut while the database is being written. With the journal
// emptied rather than deleted at each commit, the file stays, and once its folder was synced in
// this process that sync at every write keeps nothing safe. A journal that is not there (the
// first write, or one deleted by a station in another journal mode) is created and its folder
// synced as before; so is the first opening of each journal in a process, whoever made the file.
//
// A database file's exclusive lock (a commit, or a cache spilled into the file) is watched: while
// SQLite is refused it, the commit waits for other connections' read locks, and the connection
// says so through its presence lock so that the yielding readers end their reads at once. A
// commit that nobody's read holds back says nothing, and no reader stops for it.
#include "platform/dao/internal.h"

#include <QFile>

#include <cstddef>
#include <mutex>
#include <set>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace dao::detail {

namespace {

sqlite3_vfs gVfs;
sqlite3_vfs* gBase = nullptr;
std::mutex gMutex;
std::set<std::string> gSynced; // journals whose folder was synced in this process

// What the layer keeps beside SQLite's own part of each open file (the vfs's file size is grown
// by it).
struct Watch {
    PresenceLock* presence;
};
std::size_t gWatchAt = 0;
const sqlite3_io_methods* gPlain = nullptr; // the base's methods for a database file
sqlite3_io_methods gWatched;                // the same, with the lock watched

Watch& watchOf(sqlite3_file* file) {
    return *reinterpret_cast<Watch*>(reinterpret_cast<char*>(file) + gWatchAt);
}

thread_local bool tCommitWaits = false; // this thread's commit waits for the readers

int lockWatched(sqlite3_file* file, int level) {
    const int rc = gPlain->xLock(file, level);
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
    const std::lock_guard<std::mutex> lock(gMutex);
    return !gSynced.insert(name).second;
}

int openJournalAsItStands(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    constexpr int reused = SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_CREATE | SQLITE_OPEN_READWRITE;
    constexpr int fresh = SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_DELETEONCLOSE;
    if (name && (flags & reused) == reused && !(flags & fresh) && ::access(name, F_OK) == 0 &&
        folderSynced(name)) {
        const int rc = gBase->xOpen(vfs, name, file, flags & ~SQLITE_OPEN_CREATE, outFlags);
        // Removed meanwhile by another station: created again, folder synced.
        if (rc != SQLITE_CANTOPEN) return rc;
    }
    return gBase->xOpen(vfs, name, file, flags, outFlags);
}

// The database whose journal is `name`.
QString databaseOfJournal(const char* name) {
    QString path = QString::fromLocal8Bit(name);
    path.chop(8); // "-journal"
    return path;
}

int openWatched(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    // The engine would follow a link there, write its journal into another file (the show itself)
    // and at its next reading take that file for a journal to play back, and truncate it.
    if ((flags & SQLITE_OPEN_MAIN_JOURNAL) && name && foreignJournal(databaseOfJournal(name))) {
        tellForeignSideFile(name,
                            "la base ne peut être ni lue ni écrite tant qu'il porte le nom de son journal");
        file->pMethods = nullptr;
        return SQLITE_CANTOPEN;
    }
    const int rc = openJournalAsItStands(vfs, name, file, flags, outFlags);
    watchOf(file).presence = nullptr;
    if (rc != SQLITE_OK || !(flags & SQLITE_OPEN_MAIN_DB) || !file->pMethods) return rc;
    static std::once_flag once;
    std::call_once(once, [file] {
        gPlain = file->pMethods;
        gWatched = *gPlain;
        gWatched.xLock = lockWatched;
        gWatched.xUnlock = unlockWatched;
    });
    if (file->pMethods == gPlain) file->pMethods = &gWatched;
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
