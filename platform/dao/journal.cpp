// The file system under every connection: SQLite's own, except that a rollback journal that is
// there already is opened as it stands. SQLite opens the journal with the create flag at every
// write transaction, and a journal opened so has its folder synced at its first sync, lest a new
// journal's name be lost in a power cut while the database is being written. With the journal
// emptied rather than deleted at each commit, the file stays, and once its folder was synced in
// this process that sync at every write keeps nothing safe. A journal that is not there (the
// first write, or one deleted by a station in another journal mode) is created and its folder
// synced as before; so is the first opening of each journal in a process, whoever made the file.
#include "platform/dao/internal.h"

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

} // namespace

const char* fileSystem() {
    static std::once_flag once;
    std::call_once(once, [] {
        gBase = sqlite3_vfs_find(nullptr);
        // The copy keeps the base's own data: its methods read it through the vfs they are given.
        gVfs = *gBase;
        gVfs.zName = "volyra";
        gVfs.pNext = nullptr;
        gVfs.xOpen = openJournalAsItStands;
        sqlite3_vfs_register(&gVfs, 0);
    });
    return gVfs.zName;
}

} // namespace dao::detail
