#pragma once
// The database layer: Jet's DAO object model over SQLCipher.
// Names follow DAO so that code written from Jet logic reads the same; collections are
// returned as lists and changed through the Database, which keeps SQLite and the layer's
// own catalogue (the MSys… tables) in step.
#include "platform/dao/currency.h"

#include "platform/jettext/jettext.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

struct sqlite3;

namespace dao {
namespace detail {
class PresenceLock;
class TempFile;
struct Handles;
} // namespace detail

// Jet field type codes.
enum DataType : int {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbText = 10,
    dbLongBinary = 11,
    dbMemo = 12,
};

// Field attributes.
constexpr long dbFixedField = 1;
constexpr long dbVariableField = 2;
constexpr long dbAutoIncrField = 16;
constexpr long dbUpdatableField = 32;

// Table attributes.
constexpr long dbSystemObject = static_cast<long>(0x80000002L);

// Relation attributes.
constexpr long dbRelationUnique = 1;
constexpr long dbRelationDontEnforce = 2;
constexpr long dbRelationUpdateCascade = 256;
constexpr long dbRelationDeleteCascade = 4096;
constexpr long dbRelationLeft = 16777216;
constexpr long dbRelationRight = 33554432;

// Recordset types.
enum RecordsetType : int { dbOpenTable = 1, dbOpenDynaset = 2, dbOpenSnapshot = 4, dbOpenForwardOnly = 8 };

// Execute options.
constexpr int dbFailOnError = 128;

enum EditMode : int { dbEditNone = 0, dbEditInProgress = 1, dbEditAdd = 2 };

// An engine error with Jet's number, so that callers branch on 3022, 3024, 3270… as before.
class Error : public std::runtime_error {
public:
    Error(int number, const QString& description, const QString& source = QStringLiteral("DAO"),
          const QString& technique = QString());
    int Number() const { return number_; }
    // French, for the user.
    const QString& Description() const { return description_; }
    const QString& Source() const { return source_; }
    // The engine's own text, its result code and the statement, for the log only; empty when the
    // layer itself refused.
    const QString& Technique() const { return technique_; }

private:
    int number_;
    QString description_;
    QString source_;
    QString technique_;
};

// The French text of a Jet error number, with "|1", "|2" replaced by the arguments.
QString ErrorText(int number, const QStringList& args = {});
[[noreturn]] void Raise(int number, const QStringList& args = {});

struct Field {
    QString Name;
    int Type = dbText;
    int Size = 0; // characters for Text; fixed by the type otherwise (0 = take the type's size)
    long Attributes = 0;
    bool Required = false;
    bool AllowZeroLength = false;
    QString DefaultValue; // Jet expression text: 0, "N", -1 …; empty = none
    int OrdinalPosition = 0;

    Field() = default;
    Field(QString name, int type, int size = 0) : Name(std::move(name)), Type(type), Size(size) {}
    bool isAutoIncrement() const { return (Attributes & dbAutoIncrField) != 0; }
};

// Jet's fixed size of a type (1 for Boolean, 2 for Integer …), 0 for Memo and binary.
int TypeSize(int type);

struct IndexField {
    QString Name;
    bool Descending = false;
};

struct Index {
    QString Name;
    std::vector<IndexField> Fields;
    bool Primary = false;
    bool Unique = false;
    bool Foreign = false;
    bool IgnoreNulls = false;

    Index() = default;
    Index(QString name, QStringList fields, bool primary = false, bool unique = false);
    QStringList fieldNames() const;
};

struct RelationField {
    QString Name;        // in the primary table
    QString ForeignName; // in the foreign table
};

struct Relation {
    QString Name;
    QString Table;        // primary table
    QString ForeignTable; // table that refers to it
    std::vector<RelationField> Fields;
    long Attributes = 0;
};

struct TableDef {
    QString Name;
    long Attributes = 0;
    std::vector<Field> Fields;
    std::vector<Index> Indexes;

    TableDef() = default;
    explicit TableDef(QString name) : Name(std::move(name)) {}
    const Field* field(const QString& name) const;
    const Index* index(const QString& name) const;
    const Index* primaryIndex() const;
};

struct Property {
    QString Name;
    int Type = dbText;
    QVariant Value;
    bool Inherited = false;
};

class Database;
class Recordset;

class DBEngine {
public:
    // Opens a show database. `connect` is Jet's connect string: "" or "MS Access;pwd=…".
    // Every connection holds the database's presence lock for its life. An exclusive opening
    // raises 3356 at once while another station has the database open; a plain one waits
    // behind an exclusive holder up to the busy timeout, then raises 3356.
    static Database OpenDatabase(const QString& path, bool exclusive = false, bool readOnly = false,
                                 const QString& connect = QString());
    // Creates a new, empty database (3204 when the file exists). `connect` may carry ";pwd=…".
    static Database CreateDatabase(const QString& path, const QString& connect = QString());
    // Writes a compact copy of `source` into the new file `target`, protected by `password`
    // (none when empty). The source is only read, and only while no other station has it open
    // (3356 otherwise). `sourceConnect` opens a protected source.
    static void CompactDatabase(const QString& source, const QString& target,
                                const QString& password = QString(),
                                const QString& sourceConnect = QString());
    // How long a statement waits for another station's lock before failing (milliseconds).
    static void SetBusyTimeout(int ms);
    static int BusyTimeout();
    // The page cache of every connection opened from now on, in KiB (64 MiB unless set): large
    // enough to hold a whole large show, so that a long run reads each page from the file once.
    static void SetCacheSize(int kib);
    static int CacheSize();
    // The password part of a connect string: "MS Access;pwd=abc" gives "abc".
    static QString PasswordFromConnect(const QString& connect);
};

class Database {
public:
    Database();
    ~Database();
    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool isOpen() const;
    QString Name() const; // full path
    bool ReadOnly() const;
    void Close();

    // SQL in SQLite's dialect, every value bound. Returns the rows affected.
    // Without dbFailOnError, rows that break a key or a rule are skipped, as Jet does.
    int Execute(const QString& sql, const QVariantList& params = {}, int options = 0);
    int RecordsAffected() const;

    // A table name opens a table-type recordset by default, SQL a dynaset.
    Recordset OpenRecordset(const QString& source, int type = 0, const QVariantList& params = {});

    // One value from a query (the first column of the first row), Null when no row.
    QVariant Scalar(const QString& sql, const QVariantList& params = {});
    // The same for an aggregate of Currency values ("SELECT Sum(PrV) …"): a Currency rounded to
    // four decimals, as Jet sums them, or Null.
    QVariant ScalarCurrency(const QString& sql, const QVariantList& params = {});

    // Transactions nest (savepoints inside). `immediate` takes the write lock at once:
    // use it around every read-increment-write so that two stations never read the same value.
    void BeginTrans(bool immediate = false);
    void CommitTrans();
    void Rollback();
    int TransactionDepth() const;

    // Schema.
    std::vector<TableDef> TableDefs() const;
    bool HasTable(const QString& name) const;
    TableDef GetTableDef(const QString& name) const; // 3265 when missing
    void CreateTable(const TableDef& def);           // 3010 when it exists
    void DeleteTable(const QString& name);
    void RenameTable(const QString& oldName, const QString& newName);
    void AppendField(const QString& table, const Field& field);
    void DeleteField(const QString& table, const QString& field);
    void RenameField(const QString& table, const QString& oldName, const QString& newName);
    // Changes type and size; values are carried over, a value that no longer fits fails the change.
    void AlterField(const QString& table, const QString& field, int type, int size = 0);
    void SetFieldRequired(const QString& table, const QString& field, bool required);
    void SetFieldAllowZeroLength(const QString& table, const QString& field, bool allow);
    void SetFieldDefault(const QString& table, const QString& field, const QString& defaultValue);
    void CreateIndex(const QString& table, const Index& index);
    void DeleteIndex(const QString& table, const QString& index);

    std::vector<Relation> Relations() const;
    void CreateRelation(const Relation& relation);
    void DeleteRelation(const QString& name);

    // Properties: the built-in ones ("Version", "Name", "Updatable", "Transactions") and the user's.
    std::vector<Property> Properties() const;
    QVariant GetProperty(const QString& name) const; // 3270 when missing
    bool HasProperty(const QString& name) const;
    void CreateProperty(const QString& name, int type, const QVariant& value); // 3367 when it exists
    void SetProperty(const QString& name, const QVariant& value);              // 3270 when missing
    void DeleteProperty(const QString& name);

    // Changes the database password (empty = none). Raises 3356 while another station has the
    // database open.
    void NewPassword(const QString& oldPassword, const QString& newPassword);

    sqlite3* handle() const; // for the benchmarks and the layer's own tests
    struct Impl;

private:
    friend class DBEngine;
    friend class Recordset;
    friend class NewDatabase;
    friend class Snapshot;
    friend class Lignes;
    friend class LecteurCedant;
    friend struct detail::Handles;
    std::shared_ptr<Impl> d_;
    bool borrowed_ = false; // shares the connection of this process's ExclusiveUse: Close() leaves it open
};

// A recordset: table type (keyed on an index, positioned by Seek) or the rows of a query.
class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    bool isOpen() const;
    void Close();
    int Type() const;
    QString Name() const;

    bool Eof() const;
    bool Bof() const;
    bool NoMatch() const;
    long RecordCount() const;

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(long rows);

    // Table type only.
    QString GetIndex() const;
    void SetIndex(const QString& name); // 3800 when the table has no such index
    // op is "=", ">=", ">", "<=" or "<"; values give the first fields of the index.
    void Seek(const QString& op, const QVariantList& values);
    void Seek(const QString& op, const QVariant& v1) { Seek(op, QVariantList{v1}); }
    void Seek(const QString& op, const QVariant& v1, const QVariant& v2) { Seek(op, QVariantList{v1, v2}); }

    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();
    int GetEditMode() const;

    using Bookmark = qint64;
    Bookmark GetBookmark() const;
    void SetBookmark(Bookmark b);
    Bookmark LastModified() const;

    // Fields of the recordset, in order.
    std::vector<Field> Fields() const;
    int FieldCount() const;
    bool HasField(const QString& name) const;
    QVariant Value(const QString& field) const;
    QVariant Value(int index) const;
    void SetValue(const QString& field, const QVariant& value);
    void SetValue(int index, const QVariant& value);
    QVariant operator[](const QString& field) const { return Value(field); }

    // Re-reads the query (dynaset and snapshot).
    void Requery();

    struct Impl;

private:
    friend class Database;
    std::unique_ptr<Impl> d_;
};

// This process's sole use of a database file: the presence lock taken exclusively, so that no
// other station or program has the database open meanwhile, and the engine's own exclusive lock on
// the file, so that no commit lands while it is held whatever stands under the lock file's name
// (the engine's locks belong to the file, whatever name reached it). Hold it across every step that
// replaces the file (copy, compact into a copy, delete, rename; replace a lock database): openings
// of the file by this process meanwhile share the connection that holds the lock, other stations
// wait or are refused. Close what was opened under it before it goes.
class ExclusiveUse {
public:
    // What the file held is to become. A show replaced in place (compacted, re-keyed, moved) must
    // have one name: a station opening it later under a second name (a hard link) would write into
    // the old file. The target of a copy keeps its other names (a backup folder kept as hard-link
    // snapshots): they hold the old file, as meant.
    enum class Replaced { InPlace, ByCopy };
    // Raises 3356 at once while another station or program has the database open (or the engine
    // cannot be given the file to itself within the busy timeout); 3044 when the database's folder
    // is missing, 3051 when nothing may be written there (no lock file can be made) or, `InPlace`,
    // when the file has a second name. `connect` opens a protected database.
    explicit ExclusiveUse(const QString& databasePath, const QString& connect = QString(),
                          Replaced replaced = Replaced::InPlace);
    ~ExclusiveUse();
    ExclusiveUse(const ExclusiveUse&) = delete;
    ExclusiveUse& operator=(const ExclusiveUse&) = delete;
    // True while another station or program has the database open.
    static bool InUseElsewhere(const QString& databasePath);
    struct Hold;

private:
    void release();
    QString path_;
    std::unique_ptr<detail::PresenceLock> lock_;
    bool owner_ = false; // the hold of the engine's lock is this one's, not an outer one's
};

// A new database built under a temporary name beside `target` and put in place whole by
// Place() (or Replace()), so that no half-made file ever stands at the target name. A creator that
// comes second gets 3204 and removes only its own temporary file. Not placed, the file goes. The
// file is made new by this process and given to the engine as that very file before anything is
// written: a link or file another account puts at the temporary name is never written nor placed.
class NewDatabase {
public:
    // Whether the file is to take the place of one that stands at the target name.
    enum class Target { New, Replaced };
    // 3204 when the target exists and is not to be replaced; `connect` may carry ";pwd=…".
    explicit NewDatabase(const QString& target, const QString& connect = QString(), Target t = Target::New);
    // A copy of the open database `source` (its tables, rows and key whole, compacted), to be
    // worked on and then put in the place of `target`. `source` must be outside a transaction.
    NewDatabase(Database& source, const QString& target);
    ~NewDatabase();
    NewDatabase(const NewDatabase&) = delete;
    NewDatabase& operator=(const NewDatabase&) = delete;
    // The database being built.
    Database& Db() { return db_; }
    // Closes it, puts it at the target name and opens it there. 3204 when another creator came first.
    Database Place();
    // Closes it and puts it in the place of the file at the target name in one step (ReplaceWith;
    // hold that file under ExclusiveUse meanwhile). Nothing is opened there.
    void Replace();
    // 3051 when the name of the file being built no longer leads to it (another program or account
    // put a link or a file there): the true cause of a step on Db() that failed.
    void Check() const;

private:
    void make(Database* source);
    void put(bool replacing);
    void toldAndDiscarded();
    void discard();
    QString target_, temp_, connect_;
    std::unique_ptr<detail::TempFile> file_; // its sole use held until it is placed
    Database db_;
};

// The file a name leads to, links followed (to the file and to its folders); for a name that
// stands nowhere, that name in its folder's real path. Every whole-show operation works on it, so
// that a show reached through a symbolic link is replaced, re-keyed or moved itself, the link
// left a link.
QString RealPath(const QString& path);

// A unique name beside the real file of `target` for a file that is finished before it takes the
// target's name.
QString TempFileBeside(const QString& target);
// Gives the finished file `temp` the name `target` unless that exists (3204); 3026 on a full disk.
// Only a regular file this process made is given the name (3051 when another program put
// something else at `temp`).
void PutInPlace(const QString& temp, const QString& target);
// Removes the side files the layer made beside the database `path` (its journal, presence and queue
// files), once it is closed for good or has taken another name.
void RemoveSideFiles(const QString& path);
// Removes from `folder` the temporary files of this layer that no live program is writing
// (left by a run that was killed). Returns how many were removed.
int RemoveLeftovers(const QString& folder);
// Copies the file `source` byte for byte into the new file `target` (3204 when it exists, 3026
// on a full disk, 3044 otherwise); nothing is left at `target` when it fails.
// Never for a show this process may have open (closing a descriptor of it would end the engine's
// locks): CopyShow reads a show through the engine.
void CopyWholeFile(const QString& source, const QString& target);

// The one copy of a whole show, for every program: `source` copied at one moment (a journal left by
// a station stopped mid-write played back first) into a temporary file beside `target` that no
// start-up clean-up takes, synced with its folder, then given the name `target` (3204 when it
// exists and `replace` is false). A target replaced, and a source removed, are held under
// ExclusiveUse from the first read to the last step, so that no station's commit lands between the
// copy and the removal; the target's journal goes only once the new file has its name. A file that
// is no database this layer can read (not a database, protected without `connect`) is copied as it
// stands under the same hold, refused while a journal waits beside it. The leftovers of an earlier
// copy that was killed go first. Synced before any source goes. Both names are the files they lead
// to (`RealPath`): a link stays a link; a source reached through a link that is moved takes the link
// with it; a copy of a file onto itself is refused (3051). A replaced target's second names keep the
// old file.
struct CopyOptions {
    bool replace = false;      // an existing target is replaced
    bool removeSource = false; // a move: the source goes, with its side files, once the copy is placed
    QString connect;           // opens a protected source
};
void CopyShow(const QString& source, const QString& target, const CopyOptions& options = {});
// The same from a connection open on the show (the moment is that connection's).
void CopyShow(Database& source, const QString& target, bool replace = false);
// A plain file (a document, a settings file) copied under a temporary name, synced, and put at
// `target` in one step, replacing it when `replace` (3204 otherwise).
void CopyPlainFile(const QString& source, const QString& target, bool replace = true);
// The finished file `done` (closed, open nowhere in this process) takes the name `target`,
// replacing it: synced with its folder before the rename, the folder after; the target's journal
// removed once the rename is done. Hold the target under ExclusiveUse meanwhile.
void ReplaceWith(const QString& done, const QString& target);
// Syncs a folder, so that a name given, changed or removed in it survives a power cut.
void SyncFolder(const QString& folder);
// Test seam: called at every step of the copies that the disk must keep in order: "fichier" and
// "dossier" (a sync of that file or folder), "nom" (the copy given its name), "retire" (the source
// removed), with the path (null: none).
using SyncWatcher = std::function<void(const QString& what, const QString& path)>;
void SetSyncWatcher(SyncWatcher watcher);

// A private copy of an open database at one moment, read at leisure while the stations go on
// writing: the file is copied whole inside one read transaction of `source` (a writer at another
// station waits only for the copy) under a temporary name beside `beside`, which RemoveLeftovers
// leaves alone while the snapshot lives. The copy goes with the snapshot; close what Open() gave
// first.
class Snapshot {
public:
    Snapshot(Database& source, const QString& beside);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    const QString& Path() const { return path_; }
    // The copy opened for reading, with the source's password.
    Database Open() const;

private:
    QString path_, connect_;
    std::unique_ptr<detail::TempFile> file_;
};

// RAII transaction: rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Database& db, bool immediate = false);
    ~Transaction();
    void Commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Database& db_;
    bool open_ = true;
};

// Long read runs (catalogue, counts, letters, labels, lists): reads inside one read transaction,
// which is what makes them fast, but ends it and begins another once `periodMs` have passed, so
// that a station waiting to write gets in well within its busy timeout; a station whose commit
// waits for this read meanwhile has it ended at the next Tick. Call Tick() once per row,
// with no statement of the run still stepping. Inside a transaction of the caller (a write, or a
// read of its own) it does nothing: ending that would commit the caller's work half-way.
class LecteurCedant {
public:
    explicit LecteurCedant(Database& db, int periodMs = 50);
    ~LecteurCedant(); // ends its read transaction
    void Tick();
    // Ends the read transaction now (the destructor does it otherwise).
    void Fin();
    // False when it runs inside the caller's transaction and so never yields.
    bool Actif() const { return own_; }
    // How many times it ended its read transaction and began a new one.
    int Cessions() const { return yields_; }
    LecteurCedant(const LecteurCedant&) = delete;
    LecteurCedant& operator=(const LecteurCedant&) = delete;

private:
    Database& db_;
    QElapsedTimer clock_;
    int period_;
    qint64 looked_ = 0; // when it last looked for a commit waiting
    int yields_ = 0;
    bool own_ = false;
};

// A query's rows read straight from its statement, forward only: each value is taken as the
// caller asks for it, with no QVariant per cell and no row held, for the long lists a window
// shows (name in the SELECT only the columns the list shows). Null stays apart: Nul() says it,
// Texte() gives a null QString for it and a non-null empty one for the empty text, the numbers
// give 0. A Currency column is rounded to four decimals as a field reads it (its text is the
// Currency's), a Date gives its QDateTime. A text or date equal to the one the row before held in its column
// is that value again, shared. The statement holds its read lock until the last row or the reader's end:
// write nothing and tick no LecteurCedant while it steps.
class Lignes {
public:
    Lignes(Database& db, const QString& sql, const QVariantList& params = {});
    ~Lignes();
    Lignes(const Lignes&) = delete;
    Lignes& operator=(const Lignes&) = delete;

    // Steps to the next row: false after the last (and from then on).
    bool Suivante();
    int Colonnes() const;
    // The Jet type that the column's declaration gives, 0 for an expression.
    int Type(int col) const;

    bool Nul(int col) const;
    QString Texte(int col) const;
    qint64 Entier(int col) const;
    double Reel(int col) const;
    Currency Monnaie(int col) const;
    bool Oui(int col) const;
    QDateTime Date(int col) const; // invalid for Null
    // The value as Recordset::Value gives it, for the odd column that needs one.
    QVariant Valeur(int col) const;

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

// Jet's text rules (platform/jettext), as the engine applies them.
using jet::CompareText;
using jet::JetLike;
using jet::LikeEscape;
using jet::LikeFromJet;

// Converts a value to what a field of `type` holds (Null stays Null); raises 3421 or 3349.
QVariant ToFieldValue(int type, const QVariant& value, const QString& fieldName = QString());

} // namespace dao
