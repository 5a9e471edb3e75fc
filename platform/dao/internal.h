#pragma once
// Shared between the layer's own sources; not part of the public API.
#include "platform/dao/dao.h"

#include <sqlite3.h>

#include <QHash>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace dao::detail {

QString quoteIdent(const QString& name);
QString lower(const QString& s);

// A prepared statement from the connection's cache, reset when the guard goes.
class Stmt {
public:
    Stmt(Database::Impl& db, const QString& sql);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    void bind(int i, const QVariant& v); // 1-based
    void bindAll(const QVariantList& params);
    bool step(); // true while a row is there; raises on error
    int columnCount() const { return sqlite3_column_count(s_); }
    sqlite3_stmt* raw() const { return s_; }
    QVariant column(int i) const; // raw SQLite value as QVariant
    void reset();

private:
    Database::Impl& db_;
    sqlite3_stmt* s_ = nullptr;
    QString sql_; // the key it goes back under
};

// What the layer knows of one table, derived from SQLite and the catalogue.
struct TableInfo {
    TableDef def;
    QHash<QString, int> columnByName; // lower-case name -> position
    int autoColumn = -1;              // the autonumber column (rowid alias), if any
    QString selectList;               // rowid, "A", "B" …
    bool inCatalogue = false;
    int columnIndex(const QString& name) const {
        auto it = columnByName.find(lower(name));
        return it == columnByName.end() ? -1 : it.value();
    }
};

// A read-only connection that met the journal of a station stopped mid-write has it played back
// through a short connection that may write, as any station's next statement would; true when it
// was (the failing step may run again), false when the failure was another or the file cannot be
// written here.
bool settleJournal(Database::Impl& db, int rc);

enum class SqlKind { Other, Insert, Update, Delete, Select };
SqlKind kindOf(const QString& sql);

// The engine's own words for a failure (extended result code, its name, message, statement): for
// the log, never for the user.
QString engineText(sqlite3* db, int rc, const QString& context = QString());
// The French text of a journal that this connection may not play back.
QString journalText(const QString& path);
// Turns an SQLite failure into dao::Error with Jet's number.
[[noreturn]] void raiseSqlite(Database::Impl& db, int rc, const QString& context,
                              SqlKind kind = SqlKind::Other, const QString& table = QString());

// Field value conversions between SQLite storage and what DAO callers see.
QVariant fromStorage(int type, sqlite3_stmt* s, int col);
QVariant fromStorageValue(int type, const QVariant& raw);
// Reads the values of a statement's rows: a text or a date whose stored text equals the one the
// same column held in the row read before is that row's value again, a copy sharing its text, so
// that the names a sorted list repeats are neither allocated nor parsed again.
class RowReader {
public:
    // `fields` gives the Jet types of the columns read, from the statement's column `first` on.
    RowReader(const std::vector<Field>& fields, int first);
    // Appends the current row's values to `out`; `before` holds the values this reader gave the
    // row read before (null for the first row).
    void read(sqlite3_stmt* s, std::vector<QVariant>& out, const QVariant* before);

private:
    std::vector<int> types_;
    int first_;
    std::vector<std::string> last_; // the stored text of the row before, column by column
    std::vector<char> known_;       // whether last_ holds it (a text or a date read from text)
};
void bindValue(sqlite3_stmt* s, int i, const QVariant& v);
int typeFromDecl(const QString& decl, int* size = nullptr);
QString declFor(const Field& f);
QString dateToText(const QDateTime& dt);
// Gives the process a TZ naming the system's zone when it has none, once: without it the C library
// looks at the zone file again at every local-time conversion, that is at every date read.
void settleTimeZone();
// A stored date text as the QDateTime it names; a text that names none stays text.
QVariant dateFromText(const char* text, int size);
// True when the text has the stored shape "YYYY-MM-DD HH:MM:SS" (digits and separators only).
bool isIsoShape(const char* text, int size);
// The QDateTime of a text of that shape naming an existing local time; invalid otherwise (also
// for a time in the hour skipped in spring, which the general reading decides).
QDateTime isoDateTime(const char* text, int size);

// Registers the collation and the functions that every connection needs.
void registerFunctions(sqlite3* db);

// The name of the file system every connection opens through (registered at the first call):
// SQLite's own, with an emptied journal that is there already opened without syncing its folder,
// and a journal whose name holds something else than a file of its own never opened.
const char* fileSystem();
// Whether `st` is a file that may serve beside the database as one of its own (a side file, its
// journal): a regular file with one name, which is not the database itself. A link would have the
// layer or the engine write into another file, or make one outside the show's folder.
bool ownSideFile(const struct stat& st, const QString& databasePath);
// Whether the name of the database's journal holds something else than such a file.
bool foreignJournal(const QString& databasePath);
// What the user is told when it does (the engine then neither writes nor plays back a journal
// there); empty when it does not.
QString foreignJournalText(const QString& databasePath);
// The lock of `type` on `len` bytes from `start`, for fcntl.
struct flock range(short type, off_t start, off_t len);
// Said in the log once a process for each side file name that holds something else.
void tellForeignSideFile(const QByteArray& name, const char* consequence);
// The engine's own handle of the connection's main file, null when it gives none. The layer reads
// and asks about the open file through it only: a descriptor of the file opened and closed beside
// the engine would end every lock the process holds on it (POSIX locks belong to the process and
// the file), the engine's included.
sqlite3_file* engineFile(sqlite3* db);
// Whether the connection's main file still stands under the name it was opened by (every lock the
// engine takes on it asks so, and is refused with SQLITE_READONLY_DBMOVED otherwise).
bool stillNamed(sqlite3* db);
// The journal mode of the connection's main database, as the engine names it ("truncate", "wal"…).
QString journalMode(sqlite3* db);
// The file (device, inode) the engine opened as the connection's main database; false when the
// layer could not tell it at its opening.
bool heldFileOf(sqlite3* db, dev_t* dev, ino_t* ino);
// Whether a connection of another process (a station, under any of the file's names) has the
// database file `st` standing at `path` open; none when that cannot be told (a file system without
// open-file-description locks).
std::optional<bool> openElsewhere(const QString& path, const struct stat& st);
// A show is open under one name at a time: an opening under a name while another process has the
// file open under another, or while the file's record of the names it was opened under names one
// with the journal of a write a stopped station left (which only an opening under that name plays
// back), is refused by the engine's opening of the file (SQLITE_CANTOPEN), and this says why.
struct NameRefusal {
    bool refused = false;
    QString name;         // the name of the opening refused
    QString other;        // the other name, when known
    bool stopped = false; // a write left under `other`, rather than stations open under it
    unsigned long names = 0;
};
// Why the last opening of a database file in this thread was refused, once; nothing when it was not.
NameRefusal takeNameRefusal();
// Throws the refusal of the last opening in this thread, when it was one.
void raiseNameRefusal();
// A name other than `path` that the file `st` was opened under and that still leads to it: a
// station's name, not a snapshot's that nobody opens. Empty when none is known.
QString openedUnderAnotherName(const QString& path, const struct stat& st);

// The file of a whole-show operation, decided once where the operation begins (its real path,
// links to the file and to its folders followed then, and the file standing there): every later
// step (its temporary beside it, the copy, the rename onto it) takes this file, never a name
// resolved again, so that a link re-pointed meanwhile never leads the operation to another show.
struct ShowFile {
    QString path; // the real path
    dev_t dev = 0;
    ino_t ino = 0;
    bool stands = false; // a regular file stood there (else a file is to be made there)
    // The file standing at the real path `real` now.
    static ShowFile at(const QString& real);
    // Whether `path` still leads to that very file.
    bool still() const;
    // 3044 unless it does (`shown`: the name the user gave, for the text): asked just before a
    // replacing rename onto it.
    void checkStill(const QString& shown) const;
};
// The file `name` stands for: the one this process's sole use begun under that name (or on the
// file it leads to) holds, else the one it leads to now. One rule for every whole-show operation.
ShowFile decide(const QString& name);
// The finished file `done` (closed) takes the place of `target`, replacing it only while its name
// still leads to that very file (3044 otherwise, `shown` naming it): synced with its folder before,
// the folder after, the target's journal removed once the rename is done.
void putOver(const QString& done, const ShowFile& target, const QString& shown);
// 3051: `path` has a second name (a hard link; `other` when known): a station under it would go on
// writing into the file replaced, or has it open under that name, or left a write to undo there.
// The one text of that rule.
enum class SecondName { Replaced, OpenUnder, WriteLeftUnder };
[[noreturn]] void refuseSecondName(const QString& path, unsigned long names, const QString& other = {},
                                   SecondName why = SecondName::Replaced);

// A wait for a lock bounded by a budget of time waited, on a clock that leaves out the time the
// process was stopped (SIGSTOP, a laptop put to sleep, a hung share client): a gap between two
// looks far longer than any step of a wait counts as one such step, so a station woken after its
// timeout still waits for the lock rather than losing its write at once.
class Patience {
public:
    explicit Patience(std::chrono::milliseconds budget);
    // Counts the time since the last look; false once the budget is spent.
    bool lasts();

private:
    std::chrono::steady_clock::time_point last_;
    std::chrono::steady_clock::duration budget_, spent_{};
};
// The writers' queue passes a turn that does not move (a station stopped while it waits); the
// order tests of the queue turn that off, so that a machine's load cannot reorder their writers.
void passStillTurns(bool pass);

// Removes a temporary file with its journal and lock file.
void removeTemp(const QString& temp);
// `target`'s temporary file, found to be another file than the one this process made: 3051. With
// `show`, the file copied into it, which the text says was left as it was.
[[noreturn]] void raiseReplaced(const QString& target, const QString& technique,
                                const QString& show = QString());
// The show `target` about to be replaced found another file at its temporary name as it took the
// name: 3051, saying the show stayed as it was (or, when it could not get its name back, where it
// is kept, `keptAt`).
[[noreturn]] void raiseSupplanted(const QString& target, const QString& technique, const QString& keptAt);
// The name `temp` as it stands (links not followed), opened as a handle that reads and writes
// nothing, when it is a regular file this process made; 3051 (for `target`) otherwise.
int openMadeHere(const QString& temp, const QString& target);
// 3204, 3026 or 3044 for the failure `err` of a step on `target`.
[[noreturn]] void raiseFileError(int err, const QString& target);

// A temporary file beside the real file of a target, made new by this process (never through a
// link, never over a file) before its presence file announces its name, then held under this
// process's sole use, so that no start-up clean-up takes it for a leftover. Its descriptor stays
// open until the engine is done with it (`close`), so that the name can be checked to still lead
// to this very file, whose inode is not reused meanwhile. Its end lets the sole use go; the file
// itself goes through removeTemp.
class TempFile {
public:
    explicit TempFile(const ShowFile& target);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const QString& path() const { return path_; }
    // The real path of the file it is made for, as decided.
    const QString& target() const { return target_; }
    int fd() const { return fd_; }
    // 3051 unless the engine's file `schema` of `db` is this very file, standing under its name:
    // a link or a file put at the name by another program is never written. `show`: the file
    // being copied into it, unchanged.
    void engineHas(sqlite3* db, const char* schema, const QString& show = QString()) const;
    // 3051 unless the name still leads to this very file; for a step that failed on what it found
    // (`technique`: the engine's words for that failure).
    void check(const QString& show = QString(), const QString& technique = QString()) const;
    // Once the engine has let the file go: closing a descriptor of a file ends the engine's locks.
    void close();

private:
    bool named() const;
    QString target_, path_;
    int fd_ = -1;
    std::unique_ptr<ExclusiveUse> guard_;
};
// Why no lock file of `databasePath` can be made (errno `cause`): its folder missing, or nothing
// may be written there.
[[noreturn]] void refuseWithoutLockFile(const QString& databasePath, int cause);
// Whether `st` is a regular file this process made as a temporary file or a copy.
bool madeHere(const struct stat& st);
// The file of the descriptor `fd` counted among those this process made, while it has a name.
void rememberMade(int fd);
// The file `st` no longer counted (placed, or removed).
void forgetMade(const struct stat& st);
// Tells the sync watcher of the test seam one step of a copy.
void told(const char* what, const QString& path);

// A writer's place in the writers' queue of a database (presence.cpp), held from before its write
// lock is asked for until its transaction ends; the next writer goes on when it goes.
class WriterTurn {
public:
    ~WriterTurn();
    WriterTurn(const WriterTurn&) = delete;
    WriterTurn& operator=(const WriterTurn&) = delete;

private:
    friend class PresenceLock;
    WriterTurn(int fd, off_t slot) : fd_(fd), slot_(slot) {}
    int fd_;
    off_t slot_;
};

// The presence lock that a connection holds on "<database>.lck" for its life, and its place
// among the writers in "<database>.queue".
class PresenceLock {
public:
    static QString fileOf(const QString& databasePath);
    static QString queueOf(const QString& databasePath);
    // Shared or exclusive; a shared one waits behind an exclusive holder up to the busy timeout
    // when `wait`. Raises 3356 when refused. Null when no lock file can be made there (a folder
    // missing or nobody may write into), errno saying why. Under this process's ExclusiveUse of the file,
    // nothing is taken. Where something else than a file of its own stands under the lock file's name (a
    // link, a folder, a pipe), nothing is written into it: a shared one goes on without presence, and an
    // exclusive one, which could not see the other stations, is refused (3356, saying why).
    // `side`: the real path the side files go beside, decided by the caller (else decided here).
    static std::unique_ptr<PresenceLock> take(const QString& databasePath, bool exclusive, bool wait,
                                              const QString& side = QString());
    ~PresenceLock();
    // Exclusive without waiting (3356 while another station holds it), and back.
    void makeExclusive();
    void makeShared();
    // Takes the lock again on a lock file made anew when its name no longer holds the file locked.
    void renew();
    bool exclusive() const { return exclusive_ || borrowed_; }
    bool borrowed() const { return borrowed_; }
    // The name the lock was taken by.
    const QString& name() const { return path_; }
    // Waits until every writer of the database that came earlier is done (3260 once `patience` is
    // spent), or until the turn ahead is passed: one that does not move, or moves while nobody
    // holds the write lock of `db`, the connection that is to write. Null where no queue is kept
    // (exclusive or borrowed presence, a queue file that cannot be locked or written or that is not
    // a file of its own): the write then waits for SQLite's lock alone. The turn must go before
    // this lock.
    std::unique_ptr<WriterTurn> waitTurn(Patience& patience, sqlite3* db);
    // Said by this connection while its commit waits for other connections' read locks to go.
    void commitWaits(bool on);
    // Whether another connection's commit waits for the read locks to go.
    bool commitWaiting();

private:
    PresenceLock() = default;
    [[noreturn]] void timedOut() const;
    [[noreturn]] void refuseExclusive() const;
    int queue(bool make); // the queue file's descriptor, -1 where none is kept
    QString path_, side_; // the name given, and the real path decided at the lock's taking
    QByteArray file_;     // the lock file's name, and the identity of the file locked under it
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    int fd_ = -1;
    int queueFd_ = -1;
    std::chrono::steady_clock::time_point queueLooked_{};
    bool exclusive_ = false;
    bool borrowed_ = false;
    bool unchecked_ = false; // no presence held: the lock file's name holds something else
    bool signing_ = false;
};

// Every commit of the connection whose exclusive lock waits for other connections' read locks
// says so through `presence` (journal.cpp); null stops it, before the connection closes.
void watchCommits(sqlite3* db, PresenceLock* presence);
// Whether the statement running on this thread is a commit that waits for those read locks.
bool commitWaitsHere();

} // namespace dao::detail

namespace dao {

struct Database::Impl {
    sqlite3* db = nullptr;
    QString path;
    QString password;
    bool readOnly = false;
    bool exclusive = false;
    int depth = 0;
    int recordsAffected = 0;
    quint64 changeStamp = 0; // bumped by every write through this connection
    QHash<QString, sqlite3_stmt*> stmts;
    std::map<QString, std::shared_ptr<detail::TableInfo>> tables; // by lower-case name
    int schemaCookie = -1;
    bool foreignKeysOff = false; // during a schema change outside a transaction
    std::unique_ptr<detail::PresenceLock> presence;
    // The file the connection holds, decided at its opening: a whole-show operation on it (a new
    // password) works on this file, wherever its name leads now.
    detail::ShowFile file;
    // A write of this connection, from the statement that asks for the write lock until its
    // transaction ends: its place in the writers' queue, and its times.
    std::unique_ptr<detail::WriterTurn> turn;
    bool writing = false;
    // The transaction under way (or the lone statement) has run a statement that may change the
    // file: whatever the way it wrote (Execute, a recordset, a schema change, inside a savepoint or
    // after a read), until the transaction ends. Some of its pages may be in the file already.
    bool changed = false;
    bool holding = false;     // the lock was had: the wait is over
    bool mayHoldRead = false; // in a transaction that has read: SQLite's shared lock may be held
    std::chrono::steady_clock::time_point asked, had;

    ~Impl();
    void close();
    void exec(const QString& sql); // no parameters, no result
    // Before a statement runs: a write that begins waits for its turn among the writers.
    void writeStarting(sqlite3_stmt* s);
    // After a statement ran or failed (`began`: it was BEGIN, which reads nothing): the turn goes
    // with the end of the write's transaction.
    void statementDone(bool began = false);
    // ROLLBACK (or ROLLBACK TO …) that cannot fail the caller, then statementDone.
    void rollbackQuietly(const char* sql = "ROLLBACK");
    void checkOpen() const;
    std::shared_ptr<detail::TableInfo> table(const QString& name); // 3011 when missing
    std::shared_ptr<detail::TableInfo> findTable(const QString& name);
    void invalidateSchema();
    void ensureCatalogue();
    bool hasCatalogue();
    // Relations that make `table` the foreign (child) side.
    std::vector<Relation> relationsOf(const QString& table);
    std::vector<Relation> allRelations();
    // Recreates `table` with `def`, copying rows: `sourceExpr[i]` is the expression that gives
    // the new column i from the old table (empty = column left to its default).
    void rebuild(const QString& table, const TableDef& def, const QStringList& sourceExpr,
                 const std::vector<Relation>& relations);
    void rebuildTable(const QString& name, const TableDef& def, const QStringList& sourceExpr,
                      const std::vector<Relation>& relations);
    QString createTableSql(const QString& name, const TableDef& def, const std::vector<Relation>& relations);
    void createSqliteIndex(const QString& table, const Index& index);
    void writeCatalogue(const TableDef& def);
    void eraseCatalogue(const QString& table);
    long long autoSequence(const QString& table);
};

} // namespace dao

namespace dao {

// The engine's exclusive lock that an ExclusiveUse holds on its file: a connection of the engine in
// exclusive locking mode, or, for a file that is no database this layer can open, a bare
// connection whose file is locked through the engine's own methods.
struct ExclusiveUse::Hold {
    Database db;
    sqlite3* raw = nullptr;
    dev_t dev = 0; // the file held
    ino_t ino = 0;
    Replaced replaced = Replaced::InPlace; // the second-name rule it was held by (held anew so)
    // Why the file could not be opened as a show, for a bare hold: what an opening of this process
    // meets instead of a wait for the bare lock.
    std::optional<Error> refus;
    ~Hold();
    // The engine's handle of the file held, through which it is read.
    sqlite3_file* file() const;
};

namespace detail {

struct Handles {
    // A handle that shares `db`'s connection and leaves it open at its Close().
    static Database borrowed(Database& db) {
        Database out;
        out.d_ = db.d_;
        out.borrowed_ = true;
        return out;
    }
    static Database::Impl& impl(Database& db) { return *db.d_; }
};

// Whether a sole use of this process holds the file at the real path `real`.
bool heldByThisProcess(const QString& real);
// The hold of this process's ExclusiveUse of the file, null when none holds the engine's lock.
ExclusiveUse::Hold* heldHere(const QString& databasePath);
// The connection of this process's ExclusiveUse of `path`, shared, when one holds the file that
// stands at that name (held anew when another file took the name meanwhile); not open otherwise.
Database underGuard(const QString& path, const QString& connect);

} // namespace detail
} // namespace dao
