#include "platform/dao/internal.h"

#include "platform/dao/ecritures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <thread>

namespace dao {
namespace {

int gBusyTimeout = 10000;
// SQLite's own default (2 MB) is far below a large show: each pass over the cages would read them
// from the file again. The cache grows only as pages are read, so a small file costs no more.
int gCacheKiB = 64 * 1024;

const char* kCatalogue[] = {
    "CREATE TABLE IF NOT EXISTS MSysFields (TableName TEXT COLLATE NOCASE NOT NULL, Name TEXT COLLATE NOCASE "
    "NOT NULL, Type INTEGER NOT NULL, Size INTEGER NOT NULL, Attributes INTEGER NOT NULL DEFAULT 0, "
    "Required INTEGER NOT NULL DEFAULT 0, AllowZeroLength INTEGER NOT NULL DEFAULT 0, DefaultValue TEXT, "
    "PRIMARY KEY (TableName, Name))",
    "CREATE TABLE IF NOT EXISTS MSysIndexes (TableName TEXT COLLATE NOCASE NOT NULL, Name TEXT COLLATE "
    "NOCASE "
    "NOT NULL, Fields TEXT NOT NULL, IsPrimary INTEGER NOT NULL DEFAULT 0, IsUnique INTEGER NOT NULL DEFAULT "
    "0, "
    "IsForeign INTEGER NOT NULL DEFAULT 0, IgnoreNulls INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (TableName, "
    "Name))",
    "CREATE TABLE IF NOT EXISTS MSysRelations (Name TEXT COLLATE NOCASE PRIMARY KEY, TableName TEXT COLLATE "
    "NOCASE NOT NULL, ForeignTable TEXT COLLATE NOCASE NOT NULL, Fields TEXT NOT NULL, Attributes INTEGER "
    "NOT "
    "NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS MSysProperties (Name TEXT COLLATE NOCASE PRIMARY KEY, Type INTEGER NOT NULL, "
    "Value)",
};

enum class Header { Missing, Empty, Sqlite, Jet, Other };

// The file's first bytes, read through a connection of the engine: a descriptor opened and closed
// beside it would end every lock this program holds on the file (another connection may be in the
// middle of a write), where the engine's own close keeps them.
Header readHeader(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY,
                        detail::fileSystem()) != SQLITE_OK) {
        sqlite3_close(db);
        detail::raiseNameRefusal();
        return Header::Missing;
    }
    sqlite3_file* file = detail::engineFile(db);
    sqlite3_int64 size = 0;
    char bytes[32] = {};
    int rc = file ? file->pMethods->xFileSize(file, &size) : SQLITE_CANTOPEN;
    size = std::min<sqlite3_int64>(size, sizeof bytes);
    if (rc == SQLITE_OK && size > 0) rc = file->pMethods->xRead(file, bytes, static_cast<int>(size), 0);
    sqlite3_close(db);
    if (rc != SQLITE_OK) return Header::Missing;
    const QByteArray h(bytes, static_cast<int>(size));
    if (h.isEmpty()) return Header::Empty;
    if (h.startsWith(QByteArray("SQLite format 3\0", 16))) return Header::Sqlite;
    if (h.mid(4, 15) == "Standard Jet DB" || h.mid(4, 15) == "Standard ACE DB") return Header::Jet;
    return Header::Other;
}

// BEGIN, BEGIN IMMEDIATE or BEGIN EXCLUSIVE: the statement opens a transaction and changes nothing.
bool beginsTransaction(sqlite3_stmt* s) {
    const char* sql = sqlite3_sql(s);
    if (!sql) return false;
    while (*sql == ' ' || *sql == '\t' || *sql == '\n' || *sql == '\r') ++sql;
    return qstrnicmp(sql, "BEGIN", 5) == 0;
}

void checkPath(const QString& path) {
    QFileInfo fi(path);
    if (path.isEmpty() || !fi.absoluteDir().exists()) Raise(3044, {fi.absolutePath()});
}

// When the statement running asked for the write lock: its wait in the writers' queue counts in
// its busy timeout, so that the whole wait for the lock is bounded by that timeout.
thread_local std::optional<detail::Patience> tWritePatience;
thread_local TempsEcritures tCumul;

// Waits for another station's lock up to the timeout (milliseconds, in `arg`). SQLite's own
// handler sleeps in growing steps of up to 100 ms, so a waiting station can lose the lock for
// longer than its timeout to one that takes it again at once; short jittered steps see the
// moments the lock is free, and two waiters do not fall in step.
int busyWait(void* arg, int count) {
    thread_local std::optional<detail::Patience> own;
    thread_local std::minstd_rand jitter(std::random_device{}());
    if (count == 0 || !own) own.emplace(std::chrono::milliseconds(reinterpret_cast<intptr_t>(arg)));
    if (!(tWritePatience ? *tWritePatience : *own).lasts()) return 0;
    // A commit that waits for the readers has told them, and they let go within a millisecond;
    // its pending lock keeps new readers and every other writer out meanwhile, so it looks again
    // sooner, with nobody to fall in step with. A read waits only for a commit under way, a few
    // milliseconds: it looks as often, so that a long read that let a commit go resumes at once.
    const bool lecture = !tWritePatience;
    std::this_thread::sleep_for(std::chrono::microseconds(
        detail::commitWaitsHere() || lecture ? 50 + jitter() % 150 : 200 + jitter() % 1800));
    return 1;
}

// The key (when the file has one) is applied before any statement: a statement run without it
// would read the file as another one, and would play a journal that a killed station left back
// through the wrong key, so the first opening after the kill would say "wrong password".
sqlite3* openRaw(const QString& path, int flags, const QString& password) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, detail::fileSystem());
    if (rc != SQLITE_OK) {
        const QString technique = detail::engineText(db, rc, path);
        sqlite3_close(db);
        detail::raiseNameRefusal();
        const int number = rc == SQLITE_CANTOPEN ? 3044 : rc == SQLITE_NOMEM ? 7 : 3051;
        throw Error(number, ErrorText(number, {path}), QStringLiteral("DAO"), technique);
    }
    if (!password.isEmpty()) {
        const QByteArray k = password.toUtf8();
        sqlite3_key(db, k.constData(), static_cast<int>(k.size()));
    }
    sqlite3_extended_result_codes(db, 0);
    detail::registerFunctions(db);
    detail::settleTimeZone();
    sqlite3_busy_handler(db, busyWait, reinterpret_cast<void*>(static_cast<intptr_t>(gBusyTimeout)));
    const QByteArray cache = "PRAGMA cache_size = -" + QByteArray::number(gCacheKiB);
    sqlite3_exec(db, cache.constData(), nullptr, nullptr, nullptr);
    return db;
}

int probe(sqlite3* db) {
    return sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
}

bool journalLeft(sqlite3* db, int rc) {
    if ((rc & 0xff) != SQLITE_READONLY) return false;
    const int extended = sqlite3_extended_errcode(db);
    return extended == SQLITE_READONLY_ROLLBACK || extended == SQLITE_READONLY_RECOVERY;
}

// Opening a connection that may write plays back a journal left by a station stopped mid-write
// (waiting, as any reader does, while a live station still holds the file): the file then holds
// what was last committed. False when the file cannot be written here.
bool playBackJournal(const QString& path, const QString& password) {
    sqlite3* w = nullptr;
    try {
        w = openRaw(path, SQLITE_OPEN_READWRITE, password);
    } catch (const Error&) {
        return false;
    }
    const int rc = sqlite3_db_readonly(w, "main") == 0 ? probe(w) : SQLITE_READONLY;
    sqlite3_close_v2(w);
    return rc == SQLITE_OK;
}

// A show that another program holds in WAL mode stays in it (SQLite leaves that mode only with
// the file to itself), its last commits in the "-wal" file beside it: said in the log, and a copy
// of it is refused (Snapshot).
void keepTruncatedJournal(Database::Impl& d) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(d.db, "PRAGMA journal_mode = TRUNCATE", -1, &s, nullptr);
    QString mode;
    if (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW)
        mode = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    if (mode.compare(QLatin1String("truncate"), Qt::CaseInsensitive) == 0) return;
    const QString now = detail::journalMode(d.db);
    qWarning("Base « %s » : le journal reste en mode « %s » au lieu de TRUNCATE (%s) ; ses copies seront "
             "refusées tant qu'un autre programme la tient ainsi",
             qUtf8Printable(d.path), qUtf8Printable(now.isEmpty() ? mode : now),
             qUtf8Printable(rc == SQLITE_ROW || rc == SQLITE_DONE
                                ? QStringLiteral("mode refusé par le moteur")
                                : detail::engineText(d.db, rc)));
}

std::shared_ptr<Database::Impl> makeImpl(sqlite3* db, const QString& path, const QString& password,
                                         bool readOnly, bool exclusive) {
    auto d = std::make_shared<Database::Impl>();
    d->db = db;
    d->path = QFileInfo(path).absoluteFilePath();
    d->password = password;
    d->readOnly = readOnly;
    d->exclusive = exclusive;
    d->exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    // The rollback journal is emptied at each commit rather than deleted: the commit point is then
    // a synced truncation, where a deletion would need the folder synced too to survive a power
    // cut (a journal found again after one plays a committed write back), and no journal is made
    // and removed on the shared folder at every write. Databases attached later take the same mode.
    if (!readOnly) keepTruncatedJournal(*d);
    return d;
}

// The text order changed once ("Œ" now sorts as "OE"): indexes built before keep the old order,
// which misleads seeks, until they are rebuilt. The file's user_version records that it was done.
constexpr int kCollationVersion = 1;

// A file this layer builds has its indexes in the current order: marked so before it takes its
// name, its first opening there writes nothing (a kill then would leave a damaged file at the name).
void markCollationCurrent(Database::Impl& d, const QString& schemaName = QStringLiteral("main")) {
    d.exec(QStringLiteral("PRAGMA %1.user_version = %2").arg(schemaName).arg(kCollationVersion));
}

// A station that cannot take the write lock now leaves it to its next opening.
void reindexAfterCollationChange(Database::Impl& d) {
    if (d.readOnly || !d.hasCatalogue()) return;
    auto version = [&] {
        sqlite3_stmt* s = nullptr;
        int v = 0;
        if (sqlite3_prepare_v2(d.db, "PRAGMA user_version", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            v = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        return v;
    };
    if (version() >= kCollationVersion) return;
    if (sqlite3_exec(d.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return;
    bool ok = true;
    if (version() < kCollationVersion)
        ok = sqlite3_exec(d.db, "REINDEX JET; PRAGMA user_version = 1", nullptr, nullptr, nullptr) ==
             SQLITE_OK;
    sqlite3_exec(d.db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
}

// The statement without the blanks and comments ("-- …" to the end of the line, "/* … */") in
// front of it: what it does is read from its first word, whatever comes before.
QString withoutLeadingComments(const QString& sql) {
    qsizetype i = 0;
    for (;;) {
        while (i < sql.size() && sql[i].isSpace()) ++i;
        if (sql.mid(i, 2) == QLatin1String("--")) {
            const qsizetype fin = sql.indexOf(QLatin1Char('\n'), i);
            i = fin < 0 ? sql.size() : fin + 1;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype fin = sql.indexOf(QLatin1String("*/"), i + 2);
            i = fin < 0 ? sql.size() : fin + 2;
        } else {
            break;
        }
    }
    return sql.mid(i).trimmed();
}

} // namespace

// ---- Impl -----------------------------------------------------------------

Database::Impl::~Impl() {
    close();
}

namespace {
// The emptied journal goes with a writable connection, so a folder no station uses holds the
// database alone, as before journals were kept: removed only while this connection holds the
// write lock, taken at once or not at all (no other station is then in a write), and only empty.
// That lock guards the journal only while its file still has the name: a connection that held its
// lock across a replacement (in exclusive locking mode) would remove the journal of the new file.
void dropEmptyJournal(sqlite3* db, const QString& path) {
    const QString journal = path + QStringLiteral("-journal");
    if (!QFileInfo::exists(journal) || detail::foreignJournal(path)) return;
    sqlite3_busy_handler(db, nullptr, nullptr);
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return;
    if (detail::stillNamed(db) && QFileInfo(journal).size() == 0) QFile::remove(journal);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}
} // namespace

void Database::Impl::close() {
    if (!db) return;
    for (sqlite3_stmt* s : std::as_const(stmts)) sqlite3_finalize(s);
    stmts.clear();
    tables.clear();
    if (depth > 0) rollbackQuietly();
    depth = 0;
    turn.reset();
    writing = holding = changed = false;
    if (!readOnly) dropEmptyJournal(db, path);
    detail::watchCommits(db, nullptr);
    sqlite3_close_v2(db);
    db = nullptr;
    presence.reset();
}

void Database::Impl::checkOpen() const {
    if (!db) Raise(3420);
}

void Database::Impl::exec(const QString& sql) {
    checkOpen();
    const QByteArray utf = sql.toUtf8();
    if (!readOnly && !(writing && changed)) {
        // Whether it writes is the engine's to say (BEGIN IMMEDIATE does, a plain BEGIN does not).
        sqlite3_stmt* probe = nullptr;
        if (sqlite3_prepare_v2(db, utf.constData(), -1, &probe, nullptr) == SQLITE_OK && probe) {
            try {
                writeStarting(probe);
            } catch (...) {
                sqlite3_finalize(probe);
                throw;
            }
        }
        sqlite3_finalize(probe);
    }
    int rc = sqlite3_exec(db, utf.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && detail::settleJournal(*this, rc))
        rc = sqlite3_exec(db, utf.constData(), nullptr, nullptr, nullptr);
    statementDone(sql.startsWith(QLatin1String("BEGIN"), Qt::CaseInsensitive));
    if (rc != SQLITE_OK) detail::raiseSqlite(*this, rc, sql, detail::kindOf(sql));
}

void Database::Impl::writeStarting(sqlite3_stmt* s) {
    if (readOnly || sqlite3_stmt_readonly(s)) return;
    // BEGIN IMMEDIATE asks for the write lock and changes nothing; every other statement that
    // writes may change the file, and whether it queues or not has nothing to do with that.
    if (!beginsTransaction(s)) changed = true;
    if (writing) return;
    // A connection that may hold SQLite's shared lock does not queue: the writer at the head would
    // wait at its commit for that lock to go, and this one for the head to go. SQLite then decides
    // alone (the write, or its busy error at once). SQLite 3.15 cannot tell whether a transaction
    // has read: one that has run any statement but BEGIN is taken to have.
    if (sqlite3_get_autocommit(db)) {
        for (sqlite3_stmt* p = sqlite3_next_stmt(db, nullptr); p; p = sqlite3_next_stmt(db, p))
            if (p != s && sqlite3_stmt_busy(p)) return;
    } else if (mayHoldRead) {
        return;
    }
    asked = std::chrono::steady_clock::now();
    tWritePatience.emplace(std::chrono::milliseconds(DBEngine::BusyTimeout()));
    if (presence) {
        presence->renew();
        turn = presence->waitTurn(*tWritePatience, db);
    }
    had = std::chrono::steady_clock::now();
    writing = true;
    holding = false;
}

void Database::Impl::statementDone(bool began) {
    tWritePatience.reset();
    const bool autocommit = sqlite3_get_autocommit(db) != 0;
    if (autocommit) {
        mayHoldRead = false;
        changed = false;
    } else if (!began) {
        mayHoldRead = true;
    }
    if (!writing) return;
    const auto now = std::chrono::steady_clock::now();
    if (!holding && !autocommit) had = now; // the transaction goes on: its lock is had
    holding = true;
    if (!autocommit) return;
    tCumul.attenteNs += std::chrono::duration_cast<std::chrono::nanoseconds>(had - asked).count();
    tCumul.tenueNs += std::chrono::duration_cast<std::chrono::nanoseconds>(now - had).count();
    ++tCumul.ecritures;
    writing = holding = false;
    turn.reset();
}

void Database::Impl::rollbackQuietly(const char* sql) {
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    statementDone();
}

bool Database::Impl::hasCatalogue() {
    detail::Stmt s(*this, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'MSysFields'"));
    s.step();
    return sqlite3_column_int(s.raw(), 0) > 0;
}

void Database::Impl::ensureCatalogue() {
    if (readOnly || hasCatalogue()) return;
    // One commit for all its tables (a savepoint is a transaction of its own outside one): a disk
    // sync, not one a table, and never half a catalogue.
    exec(QStringLiteral("SAVEPOINT catalogue"));
    try {
        for (const char* sql : kCatalogue) exec(QString::fromUtf8(sql));
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK TO catalogue; RELEASE catalogue", nullptr, nullptr, nullptr);
        invalidateSchema();
        throw;
    }
    exec(QStringLiteral("RELEASE catalogue"));
}

// ---- Stmt -----------------------------------------------------------------

namespace detail {

Stmt::Stmt(Database::Impl& db, const QString& sql) : db_(db), sql_(sql) {
    db.checkOpen();
    auto it = db.stmts.find(sql);
    if (it != db.stmts.end()) {
        s_ = it.value();
        db.stmts.erase(it); // taken out while in use, so a nested use prepares its own
        return;
    }
    // SQLite would end the statement at a NUL without a word.
    if (sql.contains(QChar(0)))
        throw Error(3000, ErrorText(3000, {QStringLiteral("Le texte SQL contient un caractère nul.")}));
    QByteArray utf = sql.toUtf8();
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db.db, utf.constData(), static_cast<int>(utf.size()), &s_, &tail);
    if (rc != SQLITE_OK) raiseSqlite(db, rc, sql, kindOf(sql));
    if (tail && QByteArray(tail).trimmed().size() > 0 && QByteArray(tail).trimmed() != ";") {
        sqlite3_finalize(s_);
        s_ = nullptr;
        throw Error(3000, ErrorText(3000, {QStringLiteral("Une seule instruction SQL à la fois.")}));
    }
}

Stmt::~Stmt() {
    if (!s_) return;
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
    if (db_.db) db_.statementDone();
    if (db_.db && db_.stmts.size() < 200 && !db_.stmts.contains(sql_)) {
        db_.stmts.insert(sql_, s_);
        return;
    }
    sqlite3_finalize(s_);
}

void Stmt::bind(int i, const QVariant& v) {
    bindValue(s_, i, v);
}

void Stmt::bindAll(const QVariantList& params) {
    int n = sqlite3_bind_parameter_count(s_);
    if (params.size() != n)
        throw Error(
            3061,
            ErrorText(
                3000,
                {QStringLiteral("%1 paramètre(s) attendu(s), %2 donné(s).").arg(n).arg(params.size())}));
    for (int i = 0; i < n; ++i) bindValue(s_, i + 1, params[i]);
}

bool Stmt::step() {
    if (!sqlite3_stmt_busy(s_)) db_.writeStarting(s_);
    for (int settled = 0;; ++settled) {
        int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) {
            if (!sqlite3_get_autocommit(db_.db)) db_.mayHoldRead = true;
            return true;
        }
        if (rc == SQLITE_DONE) {
            db_.statementDone();
            return false;
        }
        rc = sqlite3_reset(s_);
        db_.statementDone();
        // Bounded: each round needs another station stopped mid-write meanwhile.
        if (settled < 5 && settleJournal(db_, rc)) continue;
        const QString sql = QString::fromUtf8(sqlite3_sql(s_));
        raiseSqlite(db_, rc, sql, kindOf(sql));
    }
}

QString journalMode(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    QString mode;
    if (sqlite3_prepare_v2(db, "PRAGMA main.journal_mode", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        mode = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))).toLower();
    sqlite3_finalize(s);
    return mode;
}

bool settleJournal(Database::Impl& db, int rc) {
    if (!db.readOnly || !db.db || !journalLeft(db.db, rc)) return false;
    return playBackJournal(db.path, db.password);
}

QVariant Stmt::column(int i) const {
    return fromStorage(0, s_, i);
}

void Stmt::reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
    db_.statementDone();
}

QString quoteIdent(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString lower(const QString& s) {
    return s.toLower();
}

SqlKind kindOf(const QString& sql) {
    QString s = sql.trimmed().left(8).toUpper();
    if (s.startsWith(QLatin1String("INSERT")) || s.startsWith(QLatin1String("REPLACE")))
        return SqlKind::Insert;
    if (s.startsWith(QLatin1String("UPDATE"))) return SqlKind::Update;
    if (s.startsWith(QLatin1String("DELETE"))) return SqlKind::Delete;
    if (s.startsWith(QLatin1String("SELECT")) || s.startsWith(QLatin1String("WITH"))) return SqlKind::Select;
    return SqlKind::Other;
}

namespace {
QString tableOfStatement(const QString& sql) {
    static const QRegularExpression re(
        QStringLiteral(
            "^\\s*(?:INSERT(?:\\s+OR\\s+\\w+)?\\s+INTO|UPDATE(?:\\s+OR\\s+\\w+)?|DELETE\\s+FROM)\\s+"
            "[\"\\[]?([^\"\\]\\s(]+)"),
        QRegularExpression::CaseInsensitiveOption);
    auto m = re.match(sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The columns an UPDATE sets, as written ("UPDATE t SET a = ?, \"b\" = ? WHERE …").
QStringList columnsSet(const QString& sql) {
    static const QRegularExpression setPart(QStringLiteral("\\bSET\\s+(.*?)(?:\\s+WHERE\\b|$)"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression column(
        QStringLiteral("(?:^|,)\\s*[\"\\[]?([^\"\\]\\s=,]+)[\"\\]]?\\s*="));
    QStringList out;
    auto m = setPart.match(sql);
    if (!m.hasMatch()) return out;
    for (auto it = column.globalMatch(m.captured(1)); it.hasNext();) out << it.next().captured(1);
    return out;
}
} // namespace

namespace {
[[noreturn]] void raiseWith(const QString& technique, int number, const QStringList& args = {}) {
    throw Error(number, ErrorText(number, args), QStringLiteral("DAO"), technique);
}
} // namespace

QString journalText(const QString& path) {
    return QStringLiteral("La base de données « %1 » garde l'écriture inachevée d'un poste arrêté en plein "
                          "travail : elle ne peut être lue qu'après avoir été remise en état, ce qui demande "
                          "le droit d'y écrire. Ouvrez-la une fois depuis un poste qui a ce droit.")
        .arg(path);
}

QString engineText(sqlite3* db, int rc, const QString& context) {
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    const int code = (extended & 0xff) == (rc & 0xff) ? extended : rc;
    QString t = QStringLiteral("SQLite %1 (%2)").arg(code).arg(QString::fromUtf8(sqlite3_errstr(code)));
    if (db) t += QStringLiteral(" : ") + QString::fromUtf8(sqlite3_errmsg(db));
    if (!context.isEmpty()) t += QStringLiteral(" — ") + context.left(300);
    return t;
}

void raiseSqlite(Database::Impl& db, int rc, const QString& context, SqlKind kind, const QString& tableHint) {
    QString msg = db.db ? QString::fromUtf8(sqlite3_errmsg(db.db)) : QString();
    const int extended = db.db ? sqlite3_extended_errcode(db.db) : rc;
    int primary = rc & 0xff;
    QString table = tableHint.isEmpty() ? tableOfStatement(context) : tableHint;
    // The user reads Jet's number and a French text; the engine's own words go to the log.
    const QString technique = engineText(db.db, rc, context);
    static const QRegularExpression check(QStringLiteral("CHECK constraint failed: (\\w\\w)_(.+)$"));
    static const QRegularExpression notNull(QStringLiteral("NOT NULL constraint failed: [^.]+\\.(.+)$"));
    static const QRegularExpression exists(QStringLiteral("^(\\w+) (.+) already exists"));
    switch (primary) {
    case SQLITE_CONSTRAINT: {
        if (msg.contains(QLatin1String("UNIQUE")) || msg.contains(QLatin1String("PRIMARY KEY")))
            raiseWith(technique, 3022);
        if (msg.contains(QLatin1String("FOREIGN KEY"))) {
            if (kind == SqlKind::Delete) raiseWith(technique, 3200, {table});
            // An update either changes a key that other rows refer to (3200) or points a row to a
            // missing parent (3201); the columns it sets tell which, for a table that is both.
            const QStringList set = kind == SqlKind::Update ? columnsSet(context) : QStringList();
            auto touches = [&](const Relation& r, bool parentSide) {
                for (const RelationField& f : r.Fields)
                    if (set.contains(parentSide ? f.Name : f.ForeignName, Qt::CaseInsensitive)) return true;
                return false;
            };
            QString parent, child;
            for (const Relation& r : db.allRelations()) {
                if (r.ForeignTable.compare(table, Qt::CaseInsensitive) == 0 && parent.isEmpty() &&
                    (set.isEmpty() || touches(r, false)))
                    parent = r.Table;
                if (r.Table.compare(table, Qt::CaseInsensitive) == 0 && child.isEmpty() &&
                    (set.isEmpty() || touches(r, true)))
                    child = r.ForeignTable;
            }
            if (kind == SqlKind::Update && !child.isEmpty()) raiseWith(technique, 3200, {child});
            raiseWith(technique, 3201, {parent.isEmpty() ? table : parent});
        }
        auto m = check.match(msg);
        if (m.hasMatch()) {
            QString kindTag = m.captured(1), field = m.captured(2);
            if (kindTag == QLatin1String("sz")) raiseWith(technique, 3163, {field});
            if (kindTag == QLatin1String("zl")) raiseWith(technique, 3315, {field});
            if (kindTag == QLatin1String("rg")) raiseWith(technique, 3349);
            if (kindTag == QLatin1String("ty")) raiseWith(technique, 3421, {field});
            if (kindTag == QLatin1String("pk")) raiseWith(technique, 3058, {field});
        }
        auto n = notNull.match(msg);
        if (n.hasMatch()) raiseWith(technique, 3314, {n.captured(1)});
        raiseWith(technique, 3317, {table});
    }
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL:
        raiseWith(technique, 3260);
    case SQLITE_READONLY:
        // A journal left by a station stopped in the middle of a write, which a connection that
        // may not write cannot play back (see settleJournal).
        if (extended == SQLITE_READONLY_ROLLBACK || extended == SQLITE_READONLY_RECOVERY)
            throw Error(3051, journalText(db.path), QStringLiteral("DAO"), technique);
        // The file this connection has open no longer stands at its name.
        if (extended == SQLITE_READONLY_DBMOVED)
            throw Error(3044,
                        QStringLiteral("La base de données « %1 » a été déplacée ou supprimée pendant son "
                                       "utilisation (un autre poste ou un autre programme l'a déplacée, "
                                       "compactée ou remplacée) : rien n'a été écrit. Fermez-la, puis "
                                       "ouvrez-la là où elle est maintenant.")
                            .arg(db.path),
                        QStringLiteral("DAO"), technique);
        raiseWith(technique, 3027);
    case SQLITE_FULL:
        raiseWith(technique, 3026, {db.path});
    case SQLITE_NOTADB:
        raiseWith(technique, 3031);
    case SQLITE_CORRUPT:
        raiseWith(technique, 3049, {db.path});
    case SQLITE_CANTOPEN:
        if (const QString why = foreignJournalText(db.path); !why.isEmpty())
            throw Error(3044, why, QStringLiteral("DAO"), technique);
        raiseWith(technique, 3044, {db.path});
    case SQLITE_PERM:
    case SQLITE_AUTH:
        raiseWith(technique, 3051, {db.path});
    case SQLITE_IOERR:
        if (extended == SQLITE_IOERR_NOMEM) raiseWith(technique, 7);
        raiseWith(technique, 3043, {db.path});
    case SQLITE_NOMEM:
        raiseWith(technique, 7);
    case SQLITE_TOOBIG:
        raiseWith(technique, 3035);
    case SQLITE_ERROR:
        if (msg.startsWith(QLatin1String("jet:"))) {
            // A value refused by the layer's type rules: "jet:<number>:<field>".
            const QStringList parts = msg.split(QLatin1Char(':'));
            raiseWith(technique, parts.value(1).toInt(), {parts.mid(2).join(QLatin1Char(':'))});
        }
        if (msg.startsWith(QLatin1String("no such table: "))) raiseWith(technique, 3078, {msg.mid(15)});
        if (msg.startsWith(QLatin1String("no such column: "))) raiseWith(technique, 3061, {msg.mid(16)});
        if (auto e = exists.match(msg); e.hasMatch())
            raiseWith(technique, e.captured(1) == QLatin1String("index") ? 3284 : 3010, {e.captured(2)});
        if (msg.contains(QLatin1String("syntax error")) ||
            msg.startsWith(QLatin1String("incomplete input")) ||
            msg.startsWith(QLatin1String("unrecognized token")))
            raiseWith(technique, 3075);
        [[fallthrough]];
    default:
        throw Error(3000, QStringLiteral("Erreur du moteur de base de données sur « %1 ».").arg(db.path),
                    QStringLiteral("DAO"), technique);
    }
}

} // namespace detail

namespace {

// Writes a copy of the connection's database into the new file `file` under `password`.
// Into the new, empty temporary file `file` (an empty file is an empty database to SQLite); nothing
// is written before the engine is found to hold that very file.
// A failure once the copy is attached may come of the temporary file swapped under the engine (a
// file or a link put at its name): told as that, `show` (the file copied) left as it was.
void exportInto(Database::Impl& d, const detail::TempFile& file, const QString& password,
                const QString& show) {
    d.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    try {
        try {
            detail::Stmt att(d, QStringLiteral("ATTACH DATABASE ? AS copie KEY ?"));
            att.bindAll({file.path(), password});
            att.step();
        } catch (const Error& e) {
            file.check(show, e.Technique()); // what the engine met at the name may be another file
            throw;
        }
        file.engineHas(d.db, "copie", show);
        // One commit for the whole copy: its tables and rows cost one disk sync, not one each.
        d.exec(QStringLiteral("BEGIN"));
        {
            detail::Stmt exp(d, QStringLiteral("SELECT sqlcipher_export('copie')"));
            exp.step();
        }
        markCollationCurrent(d, QStringLiteral("copie")); // its indexes were just built
        d.exec(QStringLiteral("COMMIT"));
        d.exec(QStringLiteral("DETACH DATABASE copie"));
    } catch (...) {
        if (!sqlite3_get_autocommit(d.db)) sqlite3_exec(d.db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_exec(d.db, "DETACH DATABASE copie", nullptr, nullptr, nullptr);
        sqlite3_exec(d.db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
        try {
            throw;
        } catch (const Error& e) {
            file.check(show, e.Technique());
            throw;
        }
    }
    d.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
}

} // namespace

// ---- DBEngine -------------------------------------------------------------

void DBEngine::SetBusyTimeout(int ms) {
    gBusyTimeout = ms;
}
int DBEngine::BusyTimeout() {
    return gBusyTimeout;
}
void DBEngine::SetCacheSize(int kib) {
    gCacheKiB = std::max(kib, 256);
}
int DBEngine::CacheSize() {
    return gCacheKiB;
}

QString DBEngine::PasswordFromConnect(const QString& connect) {
    static const QRegularExpression re(QStringLiteral("(?:^|;)\\s*pwd\\s*=([^;]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    auto m = re.match(connect);
    return m.hasMatch() ? m.captured(1) : QString();
}

namespace {

// The file the connection holds: the one decided at its opening, or, where the engine opened
// another (the name changed in between), that one, which no longer stands there.
detail::ShowFile heldFile(sqlite3* db, const detail::ShowFile& decided) {
    detail::ShowFile held = decided;
    if (detail::heldFileOf(db, &held.dev, &held.ino)) held.stands = true;
    return held;
}

// The connection itself, once the presence lock is held.
std::shared_ptr<Database::Impl> openConnection(const QString& path, bool exclusive, bool readOnly,
                                               const QString& connect) {
    checkPath(path);
    QFileInfo fi(path);
    Header h = readHeader(path);
    if (!fi.exists() || h == Header::Missing) Raise(3024, {path});
    if (h == Header::Jet)
        throw Error(
            3343, QStringLiteral("Le fichier « %1 » est une base Microsoft Jet (.mdb) : ce format n'est pas "
                                 "lu ici. Ouvrez une base du programme ou convertissez d'abord celle-ci.")
                      .arg(path));
    if (h == Header::Empty || (h == Header::Other && fi.size() % 512 != 0)) Raise(3343, {path});

    QString password = DBEngine::PasswordFromConnect(connect);
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    // An unprotected file ignores the password given, as Jet does.
    if (h == Header::Other) {
        if (password.isEmpty()) Raise(3031);
    } else {
        password.clear();
    }
    sqlite3* db = openRaw(path, flags, password);
    int rc = probe(db);
    for (int settled = 0; settled < 5 && journalLeft(db, rc) && playBackJournal(path, password); ++settled)
        rc = probe(db);
    if (rc == SQLITE_NOTADB) {
        sqlite3_close(db);
        Raise(3031);
    }
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        sqlite3_close(db);
        Raise(3356, {path});
    }
    if (rc != SQLITE_OK) {
        // Only a file the engine does not take for a database is called unreadable; any other
        // failure is told as what it is.
        Database::Impl failed;
        failed.db = db;
        failed.path = QFileInfo(path).absoluteFilePath();
        failed.readOnly = readOnly;
        try {
            if (rc == SQLITE_CORRUPT) {
                throw Error(3343, ErrorText(3343, {path}), QStringLiteral("DAO"),
                            detail::engineText(db, rc, path));
            }
            detail::raiseSqlite(failed, rc, QString());
        } catch (...) {
            failed.close();
            throw;
        }
    }
    // A file the user may only read is opened for reading, and says so.
    readOnly = readOnly || sqlite3_db_readonly(db, "main") == 1;
    if (exclusive) {
        sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
        rc = sqlite3_exec(
            db, readOnly ? "BEGIN; SELECT count(*) FROM sqlite_master; COMMIT" : "BEGIN EXCLUSIVE; COMMIT",
            nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_close(db);
            Raise(3356, {path});
        }
    }
    auto d = makeImpl(db, path, password, readOnly, exclusive);
    reindexAfterCollationChange(*d);
    return d;
}

} // namespace

Database DBEngine::OpenDatabase(const QString& path, bool exclusive, bool readOnly, const QString& connect) {
    checkPath(path);
    if (!QFileInfo::exists(path)) Raise(3024, {path});
    // Under this process's sole use of the file, the connection that holds the engine's lock: a
    // connection of its own would wait for that lock.
    if (Database shared = detail::underGuard(path, connect); shared.isOpen()) return shared;
    // The file decided once: its side files, and the file a whole-show operation on the connection
    // works on. The engine opens the name; the file it holds must be that one.
    const detail::ShowFile file = detail::decide(path);
    auto presence = detail::PresenceLock::take(path, exclusive, !exclusive, file.path);
    Database out;
    // A file made elsewhere gets the layer's catalogue only when its schema is first changed.
    out.d_ = openConnection(path, exclusive, readOnly || !presence, connect);
    out.d_->presence = std::move(presence);
    out.d_->file = heldFile(out.d_->db, file);
    detail::watchCommits(out.d_->db, out.d_->presence.get());
    return out;
}

Database DBEngine::CreateDatabase(const QString& path, const QString& connect) {
    NewDatabase made(path, connect);
    return made.Place();
}

void DBEngine::CompactDatabase(const QString& source, const QString& given, const QString& password,
                               const QString& sourceConnect) {
    checkPath(given);
    const detail::ShowFile decided = detail::decide(given);
    const QString& target = decided.path;
    if (QFileInfo::exists(target)) Raise(3204, {target});
    if (detail::decide(source).path == target) Raise(3204, {target});
    // Exclusive: a station that is connected would go on writing into the source meanwhile.
    Database src = OpenDatabase(source, true, false, sourceConnect);
    QString tmp;
    std::optional<detail::TempFile> into;
    try {
        into.emplace(decided);
        tmp = into->path();
        exportInto(*src.d_, *into, password, source);
        into->close();
        src.Close();
        PutInPlace(tmp, target);
        detail::removeTemp(tmp);
    } catch (const Error& e) {
        src.Close();
        if (tmp.isEmpty()) throw;
        detail::removeTemp(tmp);
        // The caller knows its target, not the temporary name.
        throw Error(e.Number(), QString(e.Description()).replace(tmp, target), e.Source(), e.Technique());
    } catch (...) {
        src.Close();
        if (!tmp.isEmpty()) detail::removeTemp(tmp);
        throw;
    }
}

// ---- NewDatabase ------------------------------------------------------------

NewDatabase::NewDatabase(const QString& target, const QString& connect, Target t)
    : target_(QFileInfo(target).absoluteFilePath()), connect_(connect) {
    checkPath(target);
    if (t == Target::New && QFileInfo::exists(target)) Raise(3204, {target});
    make(nullptr);
}

NewDatabase::NewDatabase(Database& source, const QString& target)
    : target_(QFileInfo(target).absoluteFilePath()) {
    if (!source.isOpen()) Raise(3420);
    checkPath(target);
    if (!source.d_->password.isEmpty()) connect_ = QStringLiteral(";pwd=") + source.d_->password;
    make(&source);
}

void NewDatabase::make(Database* source) {
    try {
        // Made new before its name is announced, and given to the engine as that very file.
        // Held until the file is placed, so that no start-up clean-up takes it for a leftover.
        file_ = std::make_unique<detail::TempFile>(detail::decide(target_));
        temp_ = file_->path();
        const QString password = DBEngine::PasswordFromConnect(connect_);
        // A copy is written by the source's connection, once found to hold this very file. The
        // name is looked at before each opening too: another file put there is told at once,
        // not after the engine's wait for a show it may lead to.
        if (source) {
            file_->check();
            exportInto(*source->d_, *file_, password, source->d_->path);
        }
        file_->check();
        sqlite3* db = nullptr;
        try {
            db = openRaw(temp_, SQLITE_OPEN_READWRITE, password);
        } catch (const Error&) {
            file_->check(); // what the engine met at the name may be another file
            throw;
        }
        try {
            file_->engineHas(db, "main");
        } catch (...) {
            sqlite3_close_v2(db);
            throw;
        }
        db_.d_ = makeImpl(db, temp_, password, false, false);
        db_.d_->ensureCatalogue();
    } catch (const Error& e) {
        const QString temp = temp_;
        toldAndDiscarded();
        if (temp.isEmpty()) throw;
        throw Error(e.Number(), QString(e.Description()).replace(temp, target_), e.Source(), e.Technique());
    } catch (...) {
        discard();
        throw;
    }
}

NewDatabase::~NewDatabase() {
    discard();
}

void NewDatabase::discard() {
    db_.Close();
    if (file_) file_->close(); // once the engine has let the file go
    if (!temp_.isEmpty()) detail::removeTemp(temp_);
    temp_.clear();
    file_.reset();
}

void NewDatabase::Check() const {
    if (file_ && file_->fd() >= 0) file_->check();
}

void NewDatabase::toldAndDiscarded() {
    // A step that failed on another file put at the name says so, not what it met there.
    try {
        Check();
    } catch (...) {
        discard();
        throw;
    }
    discard();
}

void NewDatabase::put(bool replacing) {
    if (temp_.isEmpty() || !db_.isOpen()) Raise(3420);
    try {
        // Every write is done here, in the temporary file: the file at the target name is whole.
        if (db_.TransactionDepth() > 0) Raise(3219);
        markCollationCurrent(*db_.d_);
        db_.Close();
        file_->close();
        // At the name decided when it began, beside which it was made.
        if (replacing)
            ReplaceWith(temp_, file_->target());
        else
            PutInPlace(temp_, file_->target());
    } catch (...) {
        toldAndDiscarded();
        throw;
    }
    discard();
}

Database NewDatabase::Place() {
    put(false);
    return DBEngine::OpenDatabase(target_, false, false, connect_);
}

void NewDatabase::Replace() {
    put(true);
}

// ---- Database -------------------------------------------------------------

Database::Database() = default;
Database::~Database() = default;
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;

bool Database::isOpen() const {
    return d_ && d_->db;
}
QString Database::Name() const {
    return d_ ? d_->path : QString();
}
bool Database::ReadOnly() const {
    return d_ && d_->readOnly;
}
sqlite3* Database::handle() const {
    return d_ ? d_->db : nullptr;
}

void Database::Close() {
    if (d_ && !borrowed_) d_->close();
    d_.reset();
    borrowed_ = false;
}

int Database::RecordsAffected() const {
    return d_ ? d_->recordsAffected : 0;
}

int Database::Execute(const QString& sqlIn, const QVariantList& params, int options) {
    if (!d_) Raise(3420);
    QString sql = withoutLeadingComments(sqlIn);
    static const QRegularExpression dropTable(
        QStringLiteral("^DROP\\s+TABLE\\s+[\"\\[]?([^\"\\]\\s;]+)[\"\\]]?\\s*;?$"),
        QRegularExpression::CaseInsensitiveOption);
    auto m = dropTable.match(sql);
    if (m.hasMatch()) {
        DeleteTable(m.captured(1));
        return 0;
    }
    static const QRegularExpression ddl(QStringLiteral("^(CREATE|ALTER|DROP)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (ddl.match(sql).hasMatch())
        throw Error(3219,
                    QStringLiteral("Les changements de structure passent par les définitions de tables de "
                                   "la base (%1).")
                        .arg(sql.left(60)));
    if (!(options & dbFailOnError)) {
        static const QRegularExpression plain(QStringLiteral("^(INSERT|UPDATE)\\s+(?!OR\\b)"),
                                              QRegularExpression::CaseInsensitiveOption);
        auto pm = plain.match(sql);
        if (pm.hasMatch()) sql.insert(pm.capturedLength(1), QStringLiteral(" OR IGNORE"));
    }
    detail::Stmt s(*d_, sql);
    s.bindAll(params);
    // A failing statement leaves the table as it was: SQLite undoes the whole statement.
    while (s.step()) {}
    d_->recordsAffected = sqlite3_changes(d_->db);
    ++d_->changeStamp;
    return d_->recordsAffected;
}

QVariant Database::Scalar(const QString& sql, const QVariantList& params) {
    if (!d_) Raise(3420);
    detail::Stmt s(*d_, sql);
    s.bindAll(params);
    if (!s.step()) return QVariant();
    int type = detail::typeFromDecl(QString::fromUtf8(sqlite3_column_decltype(s.raw(), 0)));
    return detail::fromStorage(type, s.raw(), 0);
}

QVariant Database::ScalarCurrency(const QString& sql, const QVariantList& params) {
    const QVariant v = Scalar(sql, params);
    if (v.isNull()) return QVariant();
    if (v.typeId() == qMetaTypeId<Currency>()) return v;
    return ToFieldValue(dbCurrency, v.typeId() == QMetaType::QString ? QVariant(v.toString().toDouble()) : v);
}

void Database::BeginTrans(bool immediate) {
    if (!d_) Raise(3420);
    if (d_->depth == 0)
        d_->exec(immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    else
        d_->exec(QStringLiteral("SAVEPOINT t%1").arg(d_->depth));
    ++d_->depth;
}

void Database::CommitTrans() {
    if (!d_) Raise(3420);
    if (d_->depth == 0) Raise(3034);
    if (d_->depth == 1)
        d_->exec(QStringLiteral("COMMIT"));
    else
        d_->exec(QStringLiteral("RELEASE t%1").arg(d_->depth - 1));
    --d_->depth;
}

void Database::Rollback() {
    if (!d_) Raise(3420);
    if (d_->depth == 0) Raise(3034);
    --d_->depth;
    ++d_->changeStamp;
    if (d_->depth == 0) {
        d_->rollbackQuietly();
    } else {
        d_->exec(QStringLiteral("ROLLBACK TO t%1").arg(d_->depth));
        d_->exec(QStringLiteral("RELEASE t%1").arg(d_->depth));
    }
    d_->invalidateSchema();
}

int Database::TransactionDepth() const {
    return d_ ? d_->depth : 0;
}

Transaction::Transaction(Database& db, bool immediate) : db_(db) {
    db_.BeginTrans(immediate);
}
Transaction::~Transaction() {
    if (open_) {
        try {
            db_.Rollback();
        } catch (...) {}
    }
}
void Transaction::Commit() {
    db_.CommitTrans();
    open_ = false;
}

TempsEcritures CumulEcritures() {
    return tCumul;
}

LecteurCedant::LecteurCedant(Database& db, int periodMs) : db_(db), period_(periodMs) {
    if (db_.TransactionDepth() != 0) return;
    db_.BeginTrans();
    own_ = true;
    clock_.start();
}

LecteurCedant::~LecteurCedant() {
    // A destructor must not throw: a read transaction that cannot end is reported on stderr, and
    // the connection's own close rolls it back.
    try {
        Fin();
    } catch (const Error& e) {
        qWarning("LecteurCedant : fin de lecture impossible, Erreur N° %d %s", e.Number(),
                 qUtf8Printable(e.Description()));
    } catch (...) {
        qWarning("LecteurCedant : fin de lecture impossible");
    }
}

void LecteurCedant::Tick() {
    // Only its own transaction, and only when the caller opened none inside it meanwhile.
    if (!own_ || db_.TransactionDepth() != 1) return;
    const qint64 now = clock_.elapsed();
    if (now < period_) {
        // Looked for once a millisecond: one system call, where a waiting commit would otherwise
        // hold its station's write, and every writer queued behind it, up to the period's end.
        if (now == looked_) return;
        looked_ = now;
        const auto& presence = db_.d_->presence;
        if (!presence || !presence->commitWaiting()) return;
    }
    looked_ = 0;
    db_.CommitTrans();
    db_.BeginTrans();
    ++yields_;
    clock_.restart();
}

void LecteurCedant::Fin() {
    if (!own_) return;
    own_ = false;
    // A read transaction wrote nothing; should the caller have written within it, keep it.
    if (db_.isOpen() && db_.TransactionDepth() == 1) db_.CommitTrans();
}

// ---- Properties -------------------------------------------------------------

namespace {
std::vector<Property> builtins(const Database::Impl& d) {
    return {
        {QStringLiteral("Name"), dbText, d.path, true},
        {QStringLiteral("Connect"), dbText, QString(), true},
        {QStringLiteral("Version"), dbText, QStringLiteral("4.0"), true},
        {QStringLiteral("Updatable"), dbBoolean, !d.readOnly, true},
        {QStringLiteral("Transactions"), dbBoolean, true, true},
        {QStringLiteral("CollatingOrder"), dbLong, 1036, true},
    };
}
} // namespace

std::vector<Property> Database::Properties() const {
    if (!d_) Raise(3420);
    std::vector<Property> out = builtins(*d_);
    if (!d_->hasCatalogue()) return out;
    detail::Stmt s(*d_, QStringLiteral("SELECT Name, Type, Value FROM MSysProperties ORDER BY rowid"));
    while (s.step()) {
        Property p;
        p.Name = s.column(0).toString();
        p.Type = s.column(1).toInt();
        p.Value = detail::fromStorage(p.Type, s.raw(), 2);
        out.push_back(p);
    }
    return out;
}

bool Database::HasProperty(const QString& name) const {
    for (const Property& p : Properties())
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QVariant Database::GetProperty(const QString& name) const {
    for (const Property& p : Properties())
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0) return p.Value;
    Raise(3270, {name});
}

void Database::CreateProperty(const QString& name, int type, const QVariant& value) {
    if (!d_) Raise(3420);
    if (HasProperty(name)) Raise(3367, {name});
    d_->ensureCatalogue();
    detail::Stmt s(*d_, QStringLiteral("INSERT INTO MSysProperties (Name, Type, Value) VALUES (?, ?, ?)"));
    s.bindAll({name, type, ToFieldValue(type, value, name)});
    s.step();
}

void Database::SetProperty(const QString& name, const QVariant& value) {
    if (!d_) Raise(3420);
    for (const Property& p : builtins(*d_))
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0) Raise(3027);
    if (!HasProperty(name)) Raise(3270, {name});
    int type = d_->hasCatalogue()
                   ? Scalar(QStringLiteral("SELECT Type FROM MSysProperties WHERE Name = ?"), {name}).toInt()
                   : dbText;
    detail::Stmt s(*d_, QStringLiteral("UPDATE MSysProperties SET Value = ? WHERE Name = ?"));
    s.bindAll({ToFieldValue(type, value, name), name});
    s.step();
}

void Database::DeleteProperty(const QString& name) {
    if (!d_) Raise(3420);
    if (!HasProperty(name)) Raise(3270, {name});
    detail::Stmt s(*d_, QStringLiteral("DELETE FROM MSysProperties WHERE Name = ?"));
    s.bindAll({name});
    s.step();
}

void Database::NewPassword(const QString& oldPassword, const QString& newPassword) {
    if (!d_) Raise(3420);
    if (d_->readOnly) Raise(3027);
    if (oldPassword != d_->password) Raise(3031);
    if (d_->depth > 0) Raise(3219);
    // The file is replaced: no other station may have it open meanwhile, and the engine's own lock
    // is held from the copy to the rename, so that no commit lands in between whatever stands under
    // the lock file's name.
    if (!d_->presence) Raise(3027);
    d_->presence->makeExclusive();
    struct BackToShared {
        Database::Impl& d;
        ~BackToShared() {
            if (d.presence && !d.exclusive) d.presence->makeShared();
        }
    } back{*d_};
    // The file itself is replaced, not a link that leads to it: the file this connection has held
    // since its opening, wherever its name leads now.
    const detail::ShowFile file = d_->file.path.isEmpty() ? detail::decide(d_->path) : d_->file;
    const QString& path = file.path;
    file.checkStill(d_->path);
    struct stat named {};
    if (::stat(QFile::encodeName(path).constData(), &named) == 0 && named.st_nlink > 1)
        detail::refuseSecondName(path, named.st_nlink);
    const bool exclusive = d_->exclusive;
    struct EngineHeld {
        sqlite3* db;
        bool taken;
        ~EngineHeld() {
            // Back to the usual locking: the lock goes at the end of the next statement.
            if (taken && db)
                sqlite3_exec(db, "PRAGMA locking_mode = NORMAL; SELECT count(*) FROM sqlite_master", nullptr,
                             nullptr, nullptr);
        }
    } held{d_->db, !exclusive};
    if (!exclusive) {
        sqlite3_exec(d_->db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
        const int rc = sqlite3_exec(d_->db, "BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            const QString technique = detail::engineText(d_->db, rc, path);
            const int extended = sqlite3_extended_errcode(d_->db);
            sqlite3_exec(d_->db, "ROLLBACK", nullptr, nullptr, nullptr);
            // Its name no longer leads to its file: told as that, not as another station's write.
            if (extended == SQLITE_READONLY_DBMOVED) detail::raiseSqlite(*d_, extended, QString());
            throw Error(
                3356,
                QStringLiteral("Le mot de passe de « %1 » ne peut pas être changé maintenant : un autre "
                               "poste ou un autre programme écrit dans la base. Recommencez quand les "
                               "autres postes l'ont fermée.")
                    .arg(path),
                QStringLiteral("DAO"), technique);
        }
    }
    // A fresh encrypted (or plain) copy replaces the file: SQLCipher cannot re-key a plain file in place.
    QString tmp;
    {
        std::optional<detail::TempFile> into;
        std::optional<Error> failed;
        try {
            into.emplace(file);
            tmp = into->path();
            exportInto(*d_, *into, newPassword, d_->path);
            into->close();
        } catch (...) {
            if (!tmp.isEmpty()) detail::removeTemp(tmp);
            throw;
        }
        try {
            // Renamed while this connection still holds the old file.
            detail::putOver(tmp, file, d_->path);
        } catch (const Error& e) {
            failed = e;
        }
        const bool renamed = !failed;
        held.db = nullptr;
        auto presence = std::move(d_->presence);
        d_->close();
        d_->presence = std::move(presence);
        detail::removeTemp(tmp);
        // The same Impl goes on, so that recordsets and copies of this handle stay valid. When the
        // file could not be replaced, the old one is still there under its old password.
        const QString key = renamed ? newPassword : d_->password;
        // Another file at the temporary name as it took the show's name: the show kept (where,
        // when it could not get its name back), and its password with it.
        const auto unchanged = [&] {
            return Error(3051, failed->Description() + QStringLiteral(" Le mot de passe n'a pas été changé."),
                         failed->Source(), failed->Technique());
        };
        std::shared_ptr<Impl> fresh;
        try {
            fresh = openConnection(path, exclusive, false,
                                   key.isEmpty() ? QString() : QStringLiteral(";pwd=") + key);
        } catch (const Error&) {
            if (failed && failed->Number() == 3051) throw unchanged();
            throw;
        }
        d_->db = fresh->db;
        d_->stmts.swap(fresh->stmts); // its cached statements belong to the handle
        fresh->db = nullptr;
        d_->file = heldFile(d_->db, detail::ShowFile::at(path));
        detail::watchCommits(d_->db, d_->presence.get());
        if (failed) {
            if (failed->Number() == 3026 || failed->Number() == 3044) throw *failed;
            if (failed->Number() == 3051) throw unchanged();
            Raise(3044, {path});
        }
    }
    d_->password = newPassword;
    d_->invalidateSchema();
}

} // namespace dao
