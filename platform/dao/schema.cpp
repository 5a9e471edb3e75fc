// Schema: SQLite holds the tables, indexes and foreign keys; the MSys… catalogue holds what
// SQLite cannot (Jet types, AllowZeroLength, attributes, index flags, relation names, properties).
// Every change goes through here so that both stay in step.
#include "platform/dao/internal.h"

#include <QRegularExpression>
#include <QSet>

namespace dao {

using detail::lower;
using detail::quoteIdent;
using detail::Stmt;
using detail::TableInfo;

// A primary index is unique whatever the caller passes: Index("PK", {"ID"}, true, false) still
// ends with Unique set. Each field named here is ascending; a descending one has to be put in
// Fields directly.
Index::Index(QString name, QStringList fields, bool primary, bool unique)
    : Name(std::move(name)), Primary(primary), Unique(unique || primary) {
    for (const QString& f : fields) Fields.push_back({f, false});
}

QStringList Index::fieldNames() const {
    QStringList out;
    for (const IndexField& f : Fields) out << f.Name;
    return out;
}

// Names compare without regard to case. The pointer leads into Fields, so it holds only until that
// vector is changed or the TableDef goes away; null means no such field.
const Field* TableDef::field(const QString& name) const {
    for (const Field& f : Fields)
        if (f.Name.compare(name, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

// Same lookup for indexes. CreateIndex takes null as "the name is free", DeleteIndex takes it as
// an error.
const Index* TableDef::index(const QString& name) const {
    for (const Index& i : Indexes)
        if (i.Name.compare(name, Qt::CaseInsensitive) == 0) return &i;
    return nullptr;
}

// Takes the first index flagged primary. CreateTable and CreateIndex refuse a second one, so for
// tables built through them the first is also the sole one.
const Index* TableDef::primaryIndex() const {
    for (const Index& i : Indexes)
        if (i.Primary) return &i;
    return nullptr;
}

namespace {

// Used both to mark a table as a system object when it is read and to keep CreateTable from using
// these prefixes.
bool isSystemName(const QString& name) {
    return name.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

bool isText(int type) {
    return type == dbText || type == dbMemo;
}
bool isInteger(int type) {
    return type == dbByte || type == dbInteger || type == dbLong;
}

// The sign before a name carries the direction: Nom ascending then Age descending is stored as
// "+Nom;-Age". decodeIndexFields reads the same form back.
QString encodeIndexFields(const Index& idx) {
    QStringList parts;
    for (const IndexField& f : idx.Fields)
        parts << (f.Descending ? QLatin1Char('-') : QLatin1Char('+')) + f.Name;
    return parts.join(QLatin1Char(';'));
}

// An entry without a sign is taken as ascending. Empty pieces are skipped, so an empty text gives
// an index with no field, which createSqliteIndex then leaves out of SQLite.
std::vector<IndexField> decodeIndexFields(const QString& text) {
    std::vector<IndexField> out;
    for (const QString& p : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (p.startsWith(QLatin1Char('-')))
            out.push_back({p.mid(1), true});
        else
            out.push_back({p.startsWith(QLatin1Char('+')) ? p.mid(1) : p, false});
    }
    return out;
}

// The parent's field stands left of the equals sign and the child's right, as in "ID=ClientID".
// allRelations splits on the same two characters, so both must change together.
QString encodeRelationFields(const Relation& r) {
    QStringList parts;
    for (const RelationField& f : r.Fields) parts << f.Name + QLatin1Char('=') + f.ForeignName;
    return parts.join(QLatin1Char(';'));
}

// SQLite index names share one namespace across the database, while two tables may both have an
// index called PrimaryKey. The table prefix keeps them apart, as in "Clients.PrimaryKey", and ties
// the name to the table: RenameTable has to recreate the indexes.
QString sqlIndexName(const QString& table, const QString& index) {
    return table + QLatin1Char('.') + index;
}

// Makes an SQL literal by doubling the quotes inside it: L'an becomes 'L''an'.
QString sqlString(const QString& s) {
    QString t = s;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// Jet's default expression as an SQLite DEFAULT clause; empty when SQLite cannot hold it.
QString sqlDefault(const Field& f) {
    // An empty result has two effects: columnSql writes no DEFAULT clause, and AppendField takes
    // the rebuild path when the field is also required. The original text stays in the catalogue
    // either way.
    QString d = f.DefaultValue.trimmed();
    if (d.isEmpty()) return {};
    // Plain decimals such as -12 or 3.5 match; forms such as 1e3 or .5 do not and fall through to
    // the tests below.
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    // True is -1, the value convertExpr also writes for a Boolean. Any other word or number, 1
    // included, gives no SQLite default.
    if (f.Type == dbBoolean) {
        QString l = d.toLower();
        if (l == QLatin1String("true") || l == QLatin1String("yes") || l == QLatin1String("-1") ||
            l == QLatin1String("vrai"))
            return QStringLiteral("-1");
        if (l == QLatin1String("false") || l == QLatin1String("no") || l == QLatin1String("0") ||
            l == QLatin1String("faux"))
            return QStringLiteral("0");
        return {};
    }
    // On a Text or Memo field a bare 5 must become '5', because the column's type check sees the
    // value before SQLite would turn it into text.
    if (number.match(d).hasMatch()) return isText(f.Type) ? sqlString(d) : d;
    // The length test keeps a lone quote character from counting as both its opening and closing
    // quote. The outer pair is removed and the rest requoted: "abc" in double quotes becomes
    // 'abc'.
    if (d.size() >= 2 && (d.startsWith(QLatin1Char('"')) || d.startsWith(QLatin1Char('\''))) &&
        d.back() == d.front())
        return sqlString(d.mid(1, d.size() - 2));
    QString l = d.toLower();
    // SQLite wants an expression default in parentheses. Its clock functions give UTC unless told
    // 'localtime'.
    if (l == QLatin1String("now()")) return QStringLiteral("(datetime('now','localtime'))");
    // The midnight time is appended so that a date alone has the same text layout as the value
    // written for now().
    if (l == QLatin1String("date()")) return QStringLiteral("(date('now','localtime') || ' 00:00:00')");
    return {};
}

// Builds one column definition whose named CHECKs enforce the Jet rules inside SQLite, so plain
// SQL statements meet them as well as recordsets. A Null passes the length, zero-length and range
// checks, since SQLite accepts a CHECK whose result is Null; refusing Null is left to NOT NULL and
// the pk_ check.
QString columnSql(const Field& f, bool primaryKeyPart) {
    QString q = quoteIdent(f.Name);
    QString s = q + QLatin1Char(' ') + detail::declFor(f);
    // The tag and the field name form the constraint's name, which SQLite puts in its error when
    // the check fails. The tags also keep several checks on one field apart.
    auto check = [&](const char* tag, const QString& expr) {
        s += QStringLiteral(" CONSTRAINT %1 CHECK (%2)").arg(quoteIdent(QLatin1String(tag) + f.Name), expr);
    };
    // SQLite allows AUTOINCREMENT only on the column that is the rowid itself, declared this way.
    // The early return means an autonumber gets none of the clauses and checks that follow.
    if (f.isAutoIncrement()) return s + QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    if (isText(f.Type)) s += QStringLiteral(" COLLATE JET");
    if (f.Required) s += QStringLiteral(" NOT NULL");
    QString def = sqlDefault(f);
    if (!def.isEmpty()) s += QStringLiteral(" DEFAULT ") + def;
    // The primary key is made as a unique index, not as an SQLite PRIMARY KEY, and a unique index
    // lets several Nulls through. This check closes that gap for every field of the key.
    if (primaryKeyPart) check("pk_", q + QStringLiteral(" IS NOT NULL"));
    // A size of zero or less counts as 255, the same rule writeCatalogue applies, so the check and
    // the catalogue agree.
    if (f.Type == dbText)
        check("sz_", QStringLiteral("length(%1) <= %2").arg(q).arg(f.Size > 0 ? f.Size : 255));
    if (isText(f.Type) && !f.AllowZeroLength) check("zl_", q + QStringLiteral(" <> ''"));
    // Every type: a value the field cannot hold fails the statement, from a recordset or from SQL.
    if (f.Type != dbLongBinary)
        check("ty_", QStringLiteral("jetvalue(%1, %2, %3)").arg(q).arg(f.Type).arg(sqlString(f.Name)));
    if (isInteger(f.Type)) {
        // The bounds are 0 to 255 for dbByte, -32768 to 32767 for dbInteger and the signed 32-bit
        // range for dbLong. They are needed because an SQLite integer holds 64 bits and would
        // accept more.
        qint64 lo = f.Type == dbByte ? 0 : (f.Type == dbInteger ? -32768 : -2147483648LL);
        qint64 hi = f.Type == dbByte ? 255 : (f.Type == dbInteger ? 32767 : 2147483647LL);
        check("rg_", QStringLiteral("%1 BETWEEN %2 AND %3").arg(q).arg(lo).arg(hi));
    }
    return s;
}

// Attributes as Jet reports them: the engine adds fixed/variable and updatable.
long reportedAttributes(const Field& f) {
    // Flags are only added, so applying this to attributes already read from the catalogue changes
    // nothing. That lets writeCatalogue store the result and the getters compute it again for
    // tables that have no catalogue rows.
    long a = f.Attributes;
    a |= isText(f.Type) ? dbVariableField : dbFixedField;
    return a | dbUpdatableField;
}

// A copy expression from an old column to a field of a new type.
QString convertExpr(const QString& col, int from, const Field& to) {
    // Gives the SQL that rebuildTable selects from the old table. The order of the tests counts:
    // text sources are dealt with before the numeric rules that assume a number. The same type is
    // copied untouched even when the size shrinks, so a text too long for the new size fails its
    // length check and the change is rolled back.
    if (from == to.Type) return col;
    // A text check refuses numbers: each value is written as the text a Text field gets from it.
    if (isText(to.Type) && !isText(from)) return QStringLiteral("jettext(%1, %2)").arg(col).arg(from);
    // Checks run before SQLite's affinity: numbers held as text are turned into numbers here.
    if (isText(from) && (isInteger(to.Type) || to.Type == dbBoolean))
        return QStringLiteral("jetnumber(%1, 1)").arg(col);
    if (isText(from) && (to.Type == dbCurrency || to.Type == dbSingle || to.Type == dbDouble))
        return QStringLiteral("jetnumber(%1, 0)").arg(col);
    // Any non-zero number becomes -1, so 5 turns into True; Null is kept as Null instead of
    // becoming False.
    if (to.Type == dbBoolean)
        return QStringLiteral("CASE WHEN %1 IS NULL THEN NULL WHEN %1 <> 0 THEN -1 ELSE 0 END").arg(col);
    // CAST alone would cut 2.7 down to 2. Rounding first gives 3, and a half goes away from zero,
    // so 2.5 also gives 3. A result outside the new type's range is refused by its range check.
    if (isInteger(to.Type) && (from == dbCurrency || from == dbSingle || from == dbDouble))
        return QStringLiteral("CAST(ROUND(%1) AS INTEGER)").arg(col);
    // Currency keeps four decimals: 1.23456 is stored as 1.2346.
    if (to.Type == dbCurrency) return QStringLiteral("ROUND(%1, 4)").arg(col);
    // What remains, such as Text to Memo or one integer type to another, needs no conversion; the
    // new column's checks decide whether the value fits.
    return col;
}

// A schema change runs in its own transaction (a savepoint inside the caller's). Outside a
// transaction foreign keys are switched off meanwhile, so that a rebuilt parent table does
// not cascade; the whole database is checked before the commit.
class SchemaTxn {
public:
    explicit SchemaTxn(Database::Impl& d) : d_(d) {
        outer_ = d_.depth == 0;
        if (outer_) {
            d_.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
            d_.foreignKeysOff = true;
            try {
                d_.exec(QStringLiteral("BEGIN IMMEDIATE"));
            } catch (...) {
                // A constructor that throws gets no destructor call, so a BEGIN that fails, for
                // instance on a locked file, must switch the foreign keys back on here.
                d_.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
                d_.foreignKeysOff = false;
                throw;
            }
        } else {
            // Inside the caller's transaction a savepoint lets this change be undone alone,
            // leaving the caller's earlier work in place.
            d_.exec(QStringLiteral("SAVEPOINT schema"));
        }
        // Counted before the catalogue is touched, because rollback() takes one off again.
        ++d_.depth;
        // A file made elsewhere gets the layer's catalogue with its first schema change.
        try {
            d_.ensureCatalogue();
        } catch (...) {
            // The destructor will not run for this throw either, so the open transaction or
            // savepoint is undone by hand.
            rollback();
            throw;
        }
    }
    bool outer() const { return outer_; }
    void commit() {
        if (outer_) {
            Stmt fk(d_, QStringLiteral("PRAGMA foreign_key_check"));
            if (fk.step()) {
                QString table = fk.column(0).toString();
                QString parent = fk.column(2).toString();
                fk.reset();
                Raise(3201, {parent.isEmpty() ? table : parent});
            }
        }
        --d_.depth;
        d_.exec(outer_ ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE schema"));
        done_ = true;
        finish();
    }
    // Any exception between construction and commit() ends here, so the methods below simply throw
    // and leave no half-made change behind.
    ~SchemaTxn() {
        if (!done_) rollback();
    }

private:
    void rollback() {
        done_ = true;
        --d_.depth;
        if (outer_) {
            d_.rollbackQuietly();
        } else {
            // ROLLBACK TO undoes the work but leaves the savepoint open; the RELEASE that follows
            // removes it.
            d_.rollbackQuietly("ROLLBACK TO schema");
            d_.rollbackQuietly("RELEASE schema");
        }
        finish();
    }
    void finish() {
        if (outer_) {
            // Called straight on SQLite with its result ignored, since this also runs from the
            // destructor, where an exception would end the program.
            sqlite3_exec(d_.db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
            d_.foreignKeysOff = false;
        }
        // Dropped after a rollback too: tables read during the change may describe columns that no
        // longer exist. The stamp moves on in both cases.
        d_.invalidateSchema();
        ++d_.changeStamp;
    }
    Database::Impl& d_;
    bool outer_ = false;
    // Set by both commit() and rollback(), so the destructor does not undo a change that is
    // already finished.
    bool done_ = false;
};

} // namespace

// ---- Impl: reading the schema ---------------------------------------------------

void Database::Impl::invalidateSchema() {
    // Empties the cache without hurting callers: the entries are shared pointers, so a TableInfo
    // someone still holds stays alive, describing the table as it was.
    tables.clear();
    schemaCookie = -1;
}

// Builds the description of a table from SQLite and the catalogue and caches it. Null means there
// is no such table; table() is the variant that raises.
std::shared_ptr<TableInfo> Database::Impl::findTable(const QString& name) {
    checkOpen();
    {
        // SQLite changes this number with every schema change, also one made by another
        // connection. Catalogue rows written on their own do not move it, which is why the writing
        // side calls invalidateSchema as well.
        Stmt c(*this, QStringLiteral("PRAGMA schema_version"));
        c.step();
        int cookie = sqlite3_column_int(c.raw(), 0);
        if (cookie != schemaCookie) {
            tables.clear();
            schemaCookie = cookie;
        }
    }
    QString key = lower(name);
    auto it = tables.find(key);
    if (it != tables.end()) return it->second;

    QString realName, createSql;
    {
        Stmt s(*this,
               QStringLiteral(
                   "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
        s.bindAll({name});
        if (!s.step()) return nullptr;
        realName = s.column(0).toString();
        createSql = s.column(1).toString();
    }
    auto info = std::make_shared<TableInfo>();
    info->def.Name = realName;
    info->def.Attributes = isSystemName(realName) ? dbSystemObject : 0;

    // Holds one MSysFields row until the matching column turns up in the table_info loop below,
    // which sets the order of the fields.
    struct Cat {
        int type, size;
        long attributes;
        bool required, azl;
        QString def;
    };
    QHash<QString, Cat> cat;
    bool haveCatalogue = hasCatalogue();
    if (haveCatalogue) {
        Stmt s(*this,
               QStringLiteral("SELECT Name, Type, Size, Attributes, Required, AllowZeroLength, DefaultValue "
                              "FROM MSysFields WHERE TableName = ?"));
        s.bindAll({realName});
        while (s.step())
            cat.insert(lower(s.column(0).toString()),
                       {s.column(1).toInt(), s.column(2).toInt(), static_cast<long>(s.column(3).toLongLong()),
                        s.column(4).toInt() != 0, s.column(5).toInt() != 0, s.column(6).toString()});
        // A table counts as catalogued once at least one field row is found. Without any, its
        // indexes are read from SQLite further down.
        info->inCatalogue = !cat.isEmpty();
    }
    // table_info does not report AUTOINCREMENT, so the CREATE TABLE text is searched for it.
    bool autoinc = createSql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    {
        Stmt s(*this, QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdent(realName)));
        int ordinal = 0;
        while (s.step()) {
            Field f;
            f.Name = s.column(1).toString();
            QString decl = s.column(2).toString();
            // This column is the field's position in the primary key counted from 1, and 0 when it
            // is outside the key.
            bool pk = s.column(5).toInt() > 0;
            auto c = cat.find(lower(f.Name));
            if (c != cat.end()) {
                f.Type = c->type;
                f.Size = c->size;
                f.Attributes = c->attributes;
                f.Required = c->required;
                f.AllowZeroLength = c->azl;
                f.DefaultValue = c->def;
            } else {
                // With no catalogue row the type comes from the declared SQL type. One that is not
                // recognised becomes Memo, and a missing size takes the type's usual one.
                int size = 0;
                f.Type = detail::typeFromDecl(decl, &size);
                if (f.Type == 0) f.Type = dbMemo;
                f.Size = size ? size : TypeSize(f.Type);
                f.Required = s.column(3).toInt() != 0;
                f.AllowZeroLength = true;
                f.DefaultValue = s.column(4).toString();
                if (pk && autoinc) f.Attributes |= dbAutoIncrField;
            }
            // CreateRelation relies on this position to accept an autonumber as a key that needs
            // no index. Fields are counted from 0.
            if (f.isAutoIncrement()) info->autoColumn = ordinal;
            f.OrdinalPosition = ordinal;
            info->columnByName.insert(lower(f.Name), ordinal);
            info->def.Fields.push_back(f);
            ++ordinal;
        }
    }
    if (haveCatalogue) {
        // The rowid order is the order writeCatalogue inserted them in, so indexes keep their
        // sequence through a rebuild.
        Stmt s(*this, QStringLiteral("SELECT Name, Fields, IsPrimary, IsUnique, IsForeign, IgnoreNulls FROM "
                                     "MSysIndexes WHERE TableName = ? ORDER BY rowid"));
        s.bindAll({realName});
        while (s.step()) {
            Index idx;
            idx.Name = s.column(0).toString();
            idx.Fields = decodeIndexFields(s.column(1).toString());
            idx.Primary = s.column(2).toInt() != 0;
            idx.Unique = s.column(3).toInt() != 0;
            idx.Foreign = s.column(4).toInt() != 0;
            idx.IgnoreNulls = s.column(5).toInt() != 0;
            info->def.Indexes.push_back(idx);
        }
    }
    if (!info->inCatalogue) {
        // A table made outside the layer: its SQLite indexes stand for themselves.
        Stmt s(*this, QStringLiteral("PRAGMA index_list(%1)").arg(quoteIdent(realName)));
        std::vector<std::pair<QString, bool>> names;
        while (s.step()) names.emplace_back(s.column(1).toString(), s.column(2).toInt() != 0);
        for (auto& [iname, unique] : names) {
            // SQLite makes these itself for PRIMARY KEY and UNIQUE clauses. They belong to the
            // table definition and cannot be created or dropped by name.
            if (iname.startsWith(QLatin1String("sqlite_autoindex"))) continue;
            Index idx;
            // Removes the prefix that sqlIndexName adds: on table Clients, "Clients.Nom" becomes
            // "Nom". An index named differently keeps its full name.
            idx.Name = iname.startsWith(realName + QLatin1Char('.')) ? iname.mid(realName.size() + 1) : iname;
            idx.Unique = unique;
            Stmt c(*this, QStringLiteral("PRAGMA index_info(%1)").arg(quoteIdent(iname)));
            while (c.step()) idx.Fields.push_back({c.column(2).toString(), false});
            info->def.Indexes.push_back(idx);
        }
    }
    // The rowid comes first, so the field at ordinal n is found in result column n + 1.
    QStringList cols{QStringLiteral("rowid")};
    for (const Field& f : info->def.Fields) cols << quoteIdent(f.Name);
    info->selectList = cols.join(QStringLiteral(", "));
    tables[key] = info;
    return info;
}

// For callers that need the table to exist: an unknown name raises 3011, so the result is not
// null.
std::shared_ptr<TableInfo> Database::Impl::table(const QString& name) {
    auto t = findTable(name);
    if (!t) Raise(3011, {name});
    return t;
}

// A file without the catalogue simply has no relations. The list is a copy, so callers may rebuild
// tables or change MSysRelations while walking through it.
std::vector<Relation> Database::Impl::allRelations() {
    std::vector<Relation> out;
    if (!db || !hasCatalogue()) return out;
    Stmt s(*this,
           QStringLiteral(
               "SELECT Name, TableName, ForeignTable, Fields, Attributes FROM MSysRelations ORDER BY rowid"));
    while (s.step()) {
        Relation r;
        r.Name = s.column(0).toString();
        r.Table = s.column(1).toString();
        r.ForeignTable = s.column(2).toString();
        for (const QString& p : s.column(3).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // value() gives an empty string for a missing part, so an entry without an equals sign
            // yields an empty foreign name instead of an out-of-range access.
            QStringList ab = p.split(QLatin1Char('='));
            r.Fields.push_back({ab.value(0), ab.value(1)});
        }
        r.Attributes = static_cast<long>(s.column(4).toLongLong());
        out.push_back(r);
    }
    return out;
}

// Picks the relations in which the table is the child, which are the ones whose foreign keys
// belong in its own CREATE TABLE. Relations where it is the parent are found through allRelations.
std::vector<Relation> Database::Impl::relationsOf(const QString& table) {
    std::vector<Relation> out;
    for (const Relation& r : allRelations())
        if (r.ForeignTable.compare(table, Qt::CaseInsensitive) == 0) out.push_back(r);
    return out;
}

long long Database::Impl::autoSequence(const QString& table) {
    {
        // SQLite creates sqlite_sequence with the first AUTOINCREMENT table. Before that, a query
        // on it would not even prepare, hence the look in sqlite_master; the answer is then 0.
        Stmt e(*this, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence'"));
        e.step();
        if (sqlite3_column_int(e.raw(), 0) == 0) return 0;
    }
    Stmt s(*this, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"));
    s.bindAll({table});
    return s.step() ? s.column(0).toLongLong() : 0;
}

// ---- Impl: writing the schema ---------------------------------------------------

namespace {
// Declared ahead because rebuild() needs it; the body stands with the other helpers of the schema
// API.
QStringList identityExprs(const TableDef& def);
} // namespace

// The name is passed apart from the definition so that rebuildTable can create the table under a
// temporary one. Indexes are not part of the text: the caller makes them afterwards with
// createSqliteIndex.
QString Database::Impl::createTableSql(const QString& name, const TableDef& def,
                                       const std::vector<Relation>& relations) {
    QSet<QString> pkFields;
    if (const Index* pk = def.primaryIndex())
        for (const IndexField& f : pk->Fields) pkFields.insert(lower(f.Name));
    QStringList parts;
    for (const Field& f : def.Fields) parts << columnSql(f, pkFields.contains(lower(f.Name)));
    for (const Relation& r : relations) {
        // A relation that is not enforced lives in the catalogue alone and gets no foreign key.
        if (r.Attributes & dbRelationDontEnforce) continue;
        QStringList mine, theirs;
        // The table being created is the child, so its own columns come from ForeignName. With the
        // pair ID=ClientID and parent Clients this gives FOREIGN KEY (ClientID) REFERENCES Clients
        // (ID), with the names quoted.
        for (const RelationField& rf : r.Fields) {
            mine << quoteIdent(rf.ForeignName);
            theirs << quoteIdent(rf.Name);
        }
        QString fk = QStringLiteral("CONSTRAINT %1 FOREIGN KEY (%2) REFERENCES %3 (%4)")
                         .arg(quoteIdent(QStringLiteral("fk_") + r.Name), mine.join(QStringLiteral(", ")),
                              quoteIdent(r.Table), theirs.join(QStringLiteral(", ")));
        if (r.Attributes & dbRelationDeleteCascade) fk += QStringLiteral(" ON DELETE CASCADE");
        if (r.Attributes & dbRelationUpdateCascade) fk += QStringLiteral(" ON UPDATE CASCADE");
        parts << fk;
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdent(name), parts.join(QStringLiteral(", ")));
}

void Database::Impl::createSqliteIndex(const QString& table, const Index& index) {
    if (index.Fields.empty()) return; // a key with no field exists in the catalogue only
    QStringList cols;
    for (const IndexField& f : index.Fields)
        cols << quoteIdent(f.Name) + (f.Descending ? QStringLiteral(" DESC") : QString());
    exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
             .arg(index.Unique ? QStringLiteral("UNIQUE ") : QString(),
                  quoteIdent(sqlIndexName(table, index.Name)), quoteIdent(table),
                  cols.join(QStringLiteral(", "))));
}

// Removes the field and index rows but not MSysRelations: a rebuild must find the relations still
// there, and RenameTable updates them itself. The catalogue tables must exist before the call.
void Database::Impl::eraseCatalogue(const QString& table) {
    for (const char* sql :
         {"DELETE FROM MSysFields WHERE TableName = ?", "DELETE FROM MSysIndexes WHERE TableName = ?"}) {
        Stmt s(*this, QString::fromUtf8(sql));
        s.bindAll({table});
        s.step();
    }
}

// Replaces the table's rows as a whole, so a dropped field or index disappears without being
// named. def must therefore be the complete new definition, not just the part that changed.
void Database::Impl::writeCatalogue(const TableDef& def) {
    ensureCatalogue();
    eraseCatalogue(def.Name);
    for (const Field& f : def.Fields) {
        Stmt s(*this,
               QStringLiteral("INSERT INTO MSysFields (TableName, Name, Type, Size, Attributes, Required, "
                              "AllowZeroLength, DefaultValue) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        // Text keeps its own size, or 255 when none is given; other types get their fixed size
        // whatever the caller set.
        int size = f.Type == dbText ? (f.Size > 0 ? f.Size : 255) : TypeSize(f.Type);
        // Stored in normal form: AllowZeroLength is 0 for a type that is not text, and below a
        // primary index is written as unique.
        s.bindAll({def.Name, f.Name, f.Type, size, static_cast<qlonglong>(reportedAttributes(f)),
                   f.Required ? 1 : 0, isText(f.Type) && f.AllowZeroLength ? 1 : 0, f.DefaultValue});
        s.step();
    }
    for (const Index& i : def.Indexes) {
        Stmt s(*this, QStringLiteral(
                          "INSERT INTO MSysIndexes (TableName, Name, Fields, IsPrimary, IsUnique, IsForeign, "
                          "IgnoreNulls) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        s.bindAll({def.Name, i.Name, encodeIndexFields(i), i.Primary ? 1 : 0, i.Unique || i.Primary ? 1 : 0,
                   i.Foreign ? 1 : 0, i.IgnoreNulls ? 1 : 0});
        s.step();
    }
}

// Replaces a table by one built from def. sourceExpr runs parallel to def.Fields: entry i is the
// SQL over the old columns that fills new field i, and an empty entry leaves the field to its
// default. It has to run inside a SchemaTxn, whose kind decides which way is taken.
void Database::Impl::rebuild(const QString& table, const TableDef& def, const QStringList& sourceExpr,
                             const std::vector<Relation>& relations) {
    // The parameter hides the method of the same name, hence this->. The name is copied so that
    // the stored spelling is used throughout.
    auto old = this->table(table);
    QString name = old->def.Name;
    // Foreign keys are off when SchemaTxn opened the transaction itself. Dropping a parent then
    // touches no child, and the table can be replaced directly.
    if (foreignKeysOff) return rebuildTable(name, def, sourceExpr, relations);
    // Inside the caller's transaction foreign keys stay on, and dropping a parent table would
    // cascade into its children: they let go of it for the rebuild and take it back after.
    QStringList children;
    for (const Relation& r : allRelations()) {
        if (r.Table.compare(name, Qt::CaseInsensitive) != 0 || (r.Attributes & dbRelationDontEnforce))
            continue;
        // A table that refers to itself would have to be its own detached child, which this method
        // cannot arrange, so it refuses before anything is changed.
        if (r.ForeignTable.compare(name, Qt::CaseInsensitive) == 0)
            throw Error(3219,
                        QStringLiteral("La table « %1 » ne peut être reconstruite pendant une transaction.")
                            .arg(name));
        // A child tied to this parent by two relations must be taken apart once, not twice.
        if (!children.contains(r.ForeignTable, Qt::CaseInsensitive)) children << r.ForeignTable;
    }
    auto rebuildChild = [&](const QString& child, bool attached) {
        // The definition is copied, because rebuilding the child empties the table cache.
        // MSysRelations is left alone when the child lets go, so relationsOf still returns the
        // full list when it is attached again.
        TableDef childDef = this->table(child)->def;
        std::vector<Relation> kept = relationsOf(childDef.Name);
        if (!attached)
            std::erase_if(kept,
                          [&](const Relation& r) { return r.Table.compare(name, Qt::CaseInsensitive) == 0; });
        // The call is recursive since the child may itself be a parent, whose own children have to
        // let go first.
        rebuild(childDef.Name, childDef, identityExprs(childDef), kept);
    };
    // Tables that refer to each other in a ring cannot be taken apart this way.
    static thread_local int nesting = 0;
    // In a ring A, B, A the recursion would not end by itself. The count rises with each level, so
    // nine nested levels pass and the tenth throws if its table has children; the SchemaTxn of the
    // caller then undoes the levels already done.
    if (!children.isEmpty() && nesting > 8)
        throw Error(
            3219,
            QStringLiteral("La table « %1 » ne peut être reconstruite pendant une transaction.").arg(name));
    // Counts down in a destructor so that an exception also restores the number; otherwise later
    // rebuilds on this thread would start too deep.
    struct Nesting {
        Nesting() { ++nesting; }
        ~Nesting() { --nesting; }
    } guard;
    // Every child lets go before the parent is dropped, and they take hold again only once the new
    // parent carries its name and its unique indexes.
    for (const QString& c : children) rebuildChild(c, false);
    rebuildTable(name, def, sourceExpr, relations);
    for (const QString& c : children) rebuildChild(c, true);
}

// Creates the new table beside the old one, copies the rows, drops the old one and takes over its
// name. A row that breaks a rule of the new definition stops the copy, and the surrounding
// transaction brings the old table back.
void Database::Impl::rebuildTable(const QString& name, const TableDef& def, const QStringList& sourceExpr,
                                  const std::vector<Relation>& relations) {
    QString tmp = name + QStringLiteral("__rebuild");
    // Read before the DROP, which also deletes the table's row in sqlite_sequence.
    long long seq = autoSequence(name);
    exec(createTableSql(tmp, def, relations));
    QStringList into, from;
    bool newHasAuto = false;
    for (int i = 0; i < static_cast<int>(def.Fields.size()); ++i) {
        if (def.Fields[i].isAutoIncrement()) newHasAuto = true;
        // A field with no source is left out of the INSERT, so it gets its DEFAULT or Null. If it
        // is required and has no default, the copy works for an empty table and fails as soon as
        // there is a row.
        if (i < sourceExpr.size() && !sourceExpr[i].isEmpty()) {
            into << quoteIdent(def.Fields[i].Name);
            from << sourceExpr[i];
        }
    }
    // Without an autonumber the rowid is copied explicitly, so rows keep their identity. With one,
    // that column is the rowid, and naming both would set the same value twice.
    if (!newHasAuto) {
        into.prepend(QStringLiteral("rowid"));
        from.prepend(QStringLiteral("rowid"));
    }
    exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 ORDER BY rowid")
             .arg(quoteIdent(tmp), into.join(QStringLiteral(", ")), from.join(QStringLiteral(", ")),
                  quoteIdent(name)));
    // Also drops the old table's indexes, which frees their names for the ones created below.
    exec(QStringLiteral("DROP TABLE %1").arg(quoteIdent(name)));
    exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdent(tmp), quoteIdent(name)));
    // Say the counter stood at 12 but the last row left is 9: the copy sets it to 9, this raises
    // it to 12, and the next number is 13. It comes after the rename, because the row in
    // sqlite_sequence follows the table's name.
    if (seq > 0 && newHasAuto) {
        // Autonumbers are never handed out twice, even after the last rows were deleted.
        Stmt up(*this, QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"));
        up.bindAll({seq, name});
        up.step();
        // No row changed means the copy left none to update, as with an empty table, so the
        // counter is inserted instead.
        if (sqlite3_changes(db) == 0) {
            Stmt ins(*this, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"));
            ins.bindAll({name, seq});
            ins.step();
        }
    }
    // The catalogue rows go under the table's real name, whatever name def carries.
    TableDef stored = def;
    stored.Name = name;
    // Unique indexes are checked as they are built, so duplicate values among the copied rows fail
    // here and undo the rebuild.
    for (const Index& i : def.Indexes) createSqliteIndex(name, i);
    writeCatalogue(stored);
    // Later steps of the same change, such as rebuilding children, must read the new definition
    // and not the cached one.
    invalidateSchema();
}

// ---- Database: schema API -------------------------------------------------------

namespace {

// Checks a complete definition before the callers open their transaction, so a refusal costs no
// rollback. Field names must be filled in and differ by more than case, and each index field must
// exist in the table.
void validateFields(const TableDef& def) {
    QSet<QString> seen;
    int autos = 0;
    for (const Field& f : def.Fields) {
        if (f.Name.trimmed().isEmpty()) Raise(3000, {QStringLiteral("Nom de champ vide.")});
        if (seen.contains(f.Name.toLower())) Raise(3191, {f.Name});
        seen.insert(f.Name.toLower());
        if (f.Type == dbText && (f.Size < 0 || f.Size > 255))
            Raise(3000, {QStringLiteral("Taille de champ texte incorrecte : %1.").arg(f.Name)});
        if (f.isAutoIncrement()) {
            // The type is fixed because SQLite keeps the autonumber in its rowid column; one such
            // column is also the most a table can have, which the test after the loop enforces.
            if (f.Type != dbLong)
                Raise(3000, {QStringLiteral("Un numéro automatique est un entier long : %1.").arg(f.Name)});
            ++autos;
        }
    }
    if (autos > 1) Raise(3000, {QStringLiteral("Un seul numéro automatique par table.")});
    for (const Index& i : def.Indexes)
        for (const IndexField& f : i.Fields)
            if (!seen.contains(f.Name.toLower())) Raise(3265, {f.Name});
}

// The plain copy for rebuild(): each field is filled from the old column of the same name. When a
// change renames fields, it must be called on the definition as it was before.
QStringList identityExprs(const TableDef& def) {
    QStringList out;
    for (const Field& f : def.Fields) out << quoteIdent(f.Name);
    return out;
}

} // namespace

// Lists system tables too; callers can tell them by dbSystemObject. The names are collected first
// so that the statement is closed before each table is read.
std::vector<TableDef> Database::TableDefs() const {
    if (!d_) Raise(3420);
    QStringList names;
    {
        Stmt s(*d_, QStringLiteral(
                        "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name COLLATE NOCASE"));
        while (s.step()) names << s.column(0).toString();
    }
    std::vector<TableDef> out;
    for (const QString& n : names) out.push_back(d_->table(n)->def);
    // The flags are completed on copies, so the cached definitions stay as they were read.
    for (TableDef& t : out)
        for (Field& f : t.Fields) f.Attributes = reportedAttributes(f) | (f.Attributes & dbAutoIncrField);
    return out;
}

bool Database::HasTable(const QString& name) const {
    if (!d_) Raise(3420);
    return d_->findTable(name) != nullptr;
}

// Returns a copy that the caller may edit freely. An unknown name raises 3265 here, as for a
// missing item of a collection, and not the 3011 of table().
TableDef Database::GetTableDef(const QString& name) const {
    if (!d_) Raise(3420);
    auto t = d_->findTable(name);
    if (!t) Raise(3265, {name});
    TableDef def = t->def;
    for (Field& f : def.Fields) f.Attributes = reportedAttributes(f);
    return def;
}

// Everything that can be refused from the definition alone is refused before the transaction
// starts. After that the order is table, indexes, catalogue, then commit, so both sides appear
// together or not at all.
void Database::CreateTable(const TableDef& defIn) {
    if (!d_) Raise(3420);
    if (d_->readOnly) Raise(3027);
    if (defIn.Name.trimmed().isEmpty() || isSystemName(defIn.Name))
        Raise(3000, {QStringLiteral("Nom de table incorrect.")});
    if (d_->findTable(defIn.Name)) Raise(3010, {defIn.Name});
    if (defIn.Fields.empty())
        Raise(3000,
              {QStringLiteral("Aucun champ défini : la table « %1 » ne peut être ajoutée.").arg(defIn.Name)});
    validateFields(defIn);
    TableDef def = defIn;
    int primaries = 0;
    for (Index& i : def.Indexes) {
        // Set on the copy, so that createSqliteIndex makes the primary key's index unique even
        // when the caller left the flag out.
        if (i.Primary) ++primaries, i.Unique = true;
    }
    if (primaries > 1) Raise(3000, {QStringLiteral("Une seule clé primaire par table.")});
    SchemaTxn txn(*d_);
    d_->exec(d_->createTableSql(def.Name, def, d_->relationsOf(def.Name)));
    for (const Index& i : def.Indexes) d_->createSqliteIndex(def.Name, i);
    d_->writeCatalogue(def);
    txn.commit();
}

void Database::DeleteTable(const QString& name) {
    if (!d_) Raise(3420);
    if (d_->readOnly) Raise(3027);
    auto t = d_->table(name);
    // A table on either side of a relation is kept, also when the relation is not enforced; the
    // relation must be deleted first.
    for (const Relation& r : d_->allRelations())
        if (r.Table.compare(name, Qt::CaseInsensitive) == 0 ||
            r.ForeignTable.compare(name, Qt::CaseInsensitive) == 0)
            throw Error(3303,
                        QStringLiteral("Impossible de supprimer la table « %1 » : elle fait partie de la "
                                       "relation « %2 ».")
                            .arg(t->def.Name, r.Name));
    SchemaTxn txn(*d_);
    // SQLite drops the table's indexes along with it, so just the catalogue rows are left to
    // remove.
    d_->exec(QStringLiteral("DROP TABLE %1").arg(quoteIdent(t->def.Name)));
    if (d_->hasCatalogue()) d_->eraseCatalogue(t->def.Name);
    txn.commit();
}

void Database::RenameTable(const QString& oldName, const QString& newName) {
    if (!d_) Raise(3420);
    auto t = d_->table(oldName);
    if (d_->findTable(newName)) Raise(3010, {newName});
    // A copy, since the name is changed halfway: up to that point def.Name is the old name, which
    // the index drops, the ALTER and the erase need.
    TableDef def = t->def;
    SchemaTxn txn(*d_);
    // The SQLite index names contain the table name, so they are dropped under the old one and
    // made again under the new one. An index with no field was not created in SQLite.
    for (const Index& i : def.Indexes)
        if (!i.Fields.empty())
            d_->exec(
                QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoteIdent(sqlIndexName(def.Name, i.Name))));
    d_->exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdent(def.Name), quoteIdent(newName)));
    d_->eraseCatalogue(def.Name);
    def.Name = newName;
    for (const Index& i : def.Indexes) d_->createSqliteIndex(newName, i);
    d_->writeCatalogue(def);
    // Relations are updated on both sides before the children are rebuilt, because their foreign
    // keys are written from these rows.
    for (const char* sql : {"UPDATE MSysRelations SET TableName = ? WHERE TableName = ?",
                            "UPDATE MSysRelations SET ForeignTable = ? WHERE ForeignTable = ?"}) {
        Stmt s(*d_, QString::fromUtf8(sql));
        s.bindAll({newName, oldName});
        s.step();
    }
    // Children name their parent in their foreign keys: they are rebuilt to follow the new name.
    for (const Relation& r : d_->allRelations())
        if (r.Table.compare(newName, Qt::CaseInsensitive) == 0 &&
            r.ForeignTable.compare(newName, Qt::CaseInsensitive) != 0) {
            auto child = d_->table(r.ForeignTable);
            d_->rebuild(child->def.Name, child->def, identityExprs(child->def),
                        d_->relationsOf(child->def.Name));
        }
    txn.commit();
}

void Database::AppendField(const QString& table, const Field& field) {
    if (!d_) Raise(3420);
    if (d_->readOnly) Raise(3027);
    auto t = d_->table(table);
    TableDef def = t->def;
    if (def.field(field.Name)) Raise(3191, {field.Name});
    def.Fields.push_back(field);
    validateFields(def);
    SchemaTxn txn(*d_);
    // SQLite's ADD COLUMN can add neither a primary key column nor a NOT NULL one without a
    // default. Those two cases rebuild the table; the others are added in place without copying
    // rows.
    if (field.isAutoIncrement() || (field.Required && sqlDefault(field).isEmpty())) {
        QStringList exprs = identityExprs(t->def);
        // The new field is last in def.Fields, so its source is last too. Empty means there is no
        // old column to copy from.
        exprs << QString();
        // Existing rows are numbered by their rowid: the row with rowid 7 gets autonumber 7.
        if (field.isAutoIncrement()) exprs.back() = QStringLiteral("rowid");
        d_->rebuild(def.Name, def, exprs, d_->relationsOf(def.Name));
    } else {
        // The field was just added and so is in no index yet, hence false for the key part. Unlike
        // rebuild(), this path has to update the catalogue itself.
        d_->exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                     .arg(quoteIdent(def.Name), columnSql(field, false)));
        d_->writeCatalogue(def);
    }
    txn.commit();
}

void Database::DeleteField(const QString& table, const QString& field) {
    if (!d_) Raise(3420);
    auto t = d_->table(table);
    TableDef def = t->def;
    if (!def.field(field)) Raise(3265, {field});
    // Refusing an indexed field also protects the child side of a relation, since CreateRelation
    // puts an index named after it on those fields when that name is not taken.
    for (const Index& i : def.Indexes)
        for (const IndexField& f : i.Fields)
            if (f.Name.compare(field, Qt::CaseInsensitive) == 0)
                throw Error(3280, QStringLiteral(
                                      "Impossible de supprimer le champ « %1 » : il fait partie de l'index "
                                      "« %2 ».")
                                      .arg(field, i.Name));
    // Kept fields and their expressions are added in the same step, so the two lists stay
    // parallel, as rebuild() requires.
    QStringList exprs;
    std::vector<Field> kept;
    for (const Field& f : def.Fields)
        if (f.Name.compare(field, Qt::CaseInsensitive) != 0) {
            kept.push_back(f);
            exprs << quoteIdent(f.Name);
        }
    def.Fields = kept;
    SchemaTxn txn(*d_);
    d_->rebuild(def.Name, def, exprs, d_->relationsOf(def.Name));
    txn.commit();
}

void Database::RenameField(const QString& table, const QString& oldName, const QString& newName) {
    if (!d_) Raise(3420);
    auto t = d_->table(table);
    TableDef def = t->def;
    if (!def.field(oldName)) Raise(3265, {oldName});
    // A change of case alone, such as id to ID, finds the field itself and must not count as a
    // duplicate.
    if (oldName.compare(newName, Qt::CaseInsensitive) != 0 && def.field(newName)) Raise(3191, {newName});
    // Taken before the names change below: the SELECT reads the old columns, while the INSERT uses
    // the new names.
    QStringList exprs = identityExprs(def);
    for (Field& f : def.Fields)
        if (f.Name.compare(oldName, Qt::CaseInsensitive) == 0) f.Name = newName;
    for (Index& i : def.Indexes)
        for (IndexField& f : i.Fields)
            if (f.Name.compare(oldName, Qt::CaseInsensitive) == 0) f.Name = newName;
    SchemaTxn txn(*d_);
    // Relations name the field too: on either side.
    std::vector<Relation> all = d_->allRelations();
    std::vector<Relation> mine;
    for (Relation& r : all) {
        bool changed = false;
        // Both sides are tested separately, because in a table related to itself one pair may name
        // the field as parent and as child.
        for (RelationField& rf : r.Fields) {
            if (r.Table.compare(def.Name, Qt::CaseInsensitive) == 0 &&
                rf.Name.compare(oldName, Qt::CaseInsensitive) == 0)
                rf.Name = newName, changed = true;
            if (r.ForeignTable.compare(def.Name, Qt::CaseInsensitive) == 0 &&
                rf.ForeignName.compare(oldName, Qt::CaseInsensitive) == 0)
                rf.ForeignName = newName, changed = true;
        }
        // Written before the rebuilds: those of the children, and the nested ones inside a
        // caller's transaction, read their relations back from MSysRelations.
        if (changed) {
            Stmt s(*d_, QStringLiteral("UPDATE MSysRelations SET Fields = ? WHERE Name = ?"));
            s.bindAll({encodeRelationFields(r), r.Name});
            s.step();
        }
        if (r.ForeignTable.compare(def.Name, Qt::CaseInsensitive) == 0) mine.push_back(r);
    }
    // The relations passed are the copies edited above, so the new table's foreign keys use the
    // new field name.
    d_->rebuild(def.Name, def, exprs, mine);
    // Children that refer to a renamed key are rebuilt to follow it.
    for (const Relation& r : all)
        if (r.Table.compare(def.Name, Qt::CaseInsensitive) == 0 &&
            r.ForeignTable.compare(def.Name, Qt::CaseInsensitive) != 0) {
            auto child = d_->table(r.ForeignTable);
            d_->rebuild(child->def.Name, child->def, identityExprs(child->def),
                        d_->relationsOf(child->def.Name));
        }
    txn.commit();
}

// Changes one field in the copied definition and lets convertExpr translate its values during the
// rebuild; the other columns are copied as they are. A value that cannot become the new type fails
// the copy, and the table stays as it was.
void Database::AlterField(const QString& table, const QString& field, int type, int size) {
    if (!d_) Raise(3420);
    auto t = d_->table(table);
    TableDef def = t->def;
    QStringList exprs;
    bool found = false;
    for (Field& f : def.Fields) {
        QString col = quoteIdent(f.Name);
        if (f.Name.compare(field, Qt::CaseInsensitive) == 0) {
            found = true;
            int from = f.Type;
            f.Type = type;
            f.Size = type == dbText ? (size > 0 ? size : 255) : TypeSize(type);
            if (!isText(type)) f.AllowZeroLength = false;
            // An autonumber has to be dbLong. Clearing the flag turns the field into an ordinary
            // one that keeps its values, where validateFields would otherwise refuse it.
            if (f.isAutoIncrement() && type != dbLong) f.Attributes &= ~dbAutoIncrField;
            exprs << convertExpr(col, from, f);
        } else {
            exprs << col;
        }
    }
    if (!found) Raise(3265, {field});
    validateFields(def);
    SchemaTxn txn(*d_);
    d_->rebuild(def.Name, def, exprs, d_->relationsOf(def.Name));
    txn.commit();
}

namespace {
// Shared by the three setters below. The rules they change sit in the column definition, which
// SQLite cannot alter in place, so each change is a rebuild. fn may edit the field's rules but not
// its name, since the copy reads the old names.
template <typename Fn>
void changeField(Database::Impl& d, const QString& table, const QString& field, Fn fn) {
    auto t = d.table(table);
    TableDef def = t->def;
    bool found = false;
    for (Field& f : def.Fields)
        if (f.Name.compare(field, Qt::CaseInsensitive) == 0) fn(f), found = true;
    if (!found) Raise(3265, {field});
    SchemaTxn txn(d);
    d.rebuild(def.Name, def, identityExprs(t->def), d.relationsOf(def.Name));
    txn.commit();
}
} // namespace

// Requiring a field in which some row holds Null makes the copy fail on NOT NULL, and the table is
// left unchanged.
void Database::SetFieldRequired(const QString& table, const QString& field, bool required) {
    if (!d_) Raise(3420);
    changeField(*d_, table, field, [&](Field& f) { f.Required = required; });
}

// Allowing it on a field that is neither Text nor Memo has no effect: the flag is stored as false.
void Database::SetFieldAllowZeroLength(const QString& table, const QString& field, bool allow) {
    if (!d_) Raise(3420);
    changeField(*d_, table, field, [&](Field& f) { f.AllowZeroLength = allow && isText(f.Type); });
}

// Existing rows keep their values, because the rebuild copies each column; the default applies to
// rows added later.
void Database::SetFieldDefault(const QString& table, const QString& field, const QString& defaultValue) {
    if (!d_) Raise(3420);
    changeField(*d_, table, field, [&](Field& f) { f.DefaultValue = defaultValue; });
}

void Database::CreateIndex(const QString& table, const Index& indexIn) {
    if (!d_) Raise(3420);
    auto t = d_->table(table);
    TableDef def = t->def;
    if (def.index(indexIn.Name)) Raise(3284, {indexIn.Name});
    Index index = indexIn;
    if (index.Primary) {
        if (def.primaryIndex()) throw Error(3283, QStringLiteral("La clé primaire existe déjà."));
        index.Unique = true;
    }
    def.Indexes.push_back(index);
    validateFields(def);
    SchemaTxn txn(*d_);
    // A primary key also adds a pk_ check to each of its columns, and that needs a rebuild. Any
    // other index is created on the table as it stands, with the catalogue rewritten to match.
    if (index.Primary) {
        d_->rebuild(def.Name, def, identityExprs(def), d_->relationsOf(def.Name));
    } else {
        d_->createSqliteIndex(def.Name, index);
        d_->writeCatalogue(def);
    }
    txn.commit();
}

void Database::DeleteIndex(const QString& table, const QString& indexName) {
    if (!d_) Raise(3420);
    auto t = d_->table(table);
    TableDef def = t->def;
    const Index* idx = def.index(indexName);
    if (!idx) Raise(3265, {indexName});
    for (const Relation& r : d_->allRelations())
        if (idx->Foreign && r.Name.compare(idx->Name, Qt::CaseInsensitive) == 0)
            throw Error(3280,
                        QStringLiteral("L'index « %1 » sert à la relation « %2 ».").arg(idx->Name, r.Name));
    // Copied out before the erase, which removes the element idx points to.
    bool primary = idx->Primary;
    QString realName = idx->Name;
    // An index without fields is in the catalogue alone, so there would be nothing to drop in
    // SQLite.
    bool hadSqlite = !idx->Fields.empty();
    std::erase_if(def.Indexes,
                  [&](const Index& i) { return i.Name.compare(indexName, Qt::CaseInsensitive) == 0; });
    SchemaTxn txn(*d_);
    // The rebuild takes away the pk_ checks as well as the index; dropping just the index would
    // leave its fields refusing Null.
    if (primary) {
        d_->rebuild(def.Name, def, identityExprs(def), d_->relationsOf(def.Name));
    } else {
        if (hadSqlite)
            d_->exec(
                QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoteIdent(sqlIndexName(def.Name, realName))));
        d_->writeCatalogue(def);
    }
    txn.commit();
}

std::vector<Relation> Database::Relations() const {
    if (!d_) Raise(3420);
    return d_->allRelations();
}

// In a relation Table is the parent, holding the key, and ForeignTable the child. The parent is
// only checked; it is the child that gets the foreign key and is rebuilt.
void Database::CreateRelation(const Relation& rel) {
    if (!d_) Raise(3420);
    if (d_->readOnly) Raise(3027);
    for (const Relation& r : d_->allRelations())
        if (r.Name.compare(rel.Name, Qt::CaseInsensitive) == 0) Raise(3012, {rel.Name});
    auto parent = d_->table(rel.Table);
    auto child = d_->table(rel.ForeignTable);
    if (rel.Fields.empty()) Raise(3000, {QStringLiteral("Relation sans champ.")});
    QStringList parentFields;
    for (const RelationField& f : rel.Fields) {
        if (!parent->def.field(f.Name)) Raise(3265, {f.Name});
        if (!child->def.field(f.ForeignName)) Raise(3265, {f.ForeignName});
        parentFields << f.Name.toLower();
    }
    // SQLite refers only to a key that is unique: the parent's fields must carry a unique index.
    bool keyed =
        parent->autoColumn >= 0 && rel.Fields.size() == 1 &&
        parent->def.Fields[parent->autoColumn].Name.compare(rel.Fields[0].Name, Qt::CaseInsensitive) == 0;
    for (const Index& i : parent->def.Indexes) {
        QStringList names;
        for (const IndexField& f : i.Fields) names << f.Name.toLower();
        // The lists must match whole and in order: a unique index on (A, B) does not serve a
        // relation on A alone or on (B, A).
        if (i.Unique && names == parentFields) keyed = true;
    }
    if (!keyed)
        throw Error(3368,
                    QStringLiteral("Aucun index unique trouvé pour le champ référencé de la table « %1 ».")
                        .arg(rel.Table));
    Relation r = rel;
    // The stored spellings replace the caller's, so that MSysRelations and the foreign key carry
    // the tables' real names.
    r.Table = parent->def.Name;
    r.ForeignTable = child->def.Name;
    TableDef def = child->def;
    // The child gets an index named after the relation, not unique, since many rows may point to
    // one parent. Its Foreign flag stops DeleteIndex from removing it while the relation exists
    // and lets DeleteRelation take it away. An index that already has that name is kept as it is.
    if (!def.index(r.Name)) {
        Index fi;
        fi.Name = r.Name;
        fi.Foreign = true;
        for (const RelationField& f : r.Fields) fi.Fields.push_back({f.ForeignName, false});
        def.Indexes.push_back(fi);
    }
    // rebuild() would refuse a table related to itself inside a transaction; raising here does so
    // before anything is written.
    if (d_->depth > 0 && r.Table.compare(r.ForeignTable, Qt::CaseInsensitive) == 0) Raise(3219);
    SchemaTxn txn(*d_);
    d_->ensureCatalogue();
    {
        // The row must exist before the rebuild, because relationsOf reads it to write the new
        // foreign key. Rows of the child without a parent then make the change fail, at the latest
        // at commit when SchemaTxn opened the transaction.
        Stmt s(*d_, QStringLiteral("INSERT INTO MSysRelations (Name, TableName, ForeignTable, Fields, "
                                   "Attributes) VALUES (?, ?, ?, ?, ?)"));
        s.bindAll(
            {r.Name, r.Table, r.ForeignTable, encodeRelationFields(r), static_cast<qlonglong>(r.Attributes)});
        s.step();
    }
    d_->rebuild(def.Name, def, identityExprs(def), d_->relationsOf(def.Name));
    if (!txn.outer()) {
        // Foreign keys stayed on: SQLite checked every copied row already.
    }
    txn.commit();
}

void Database::DeleteRelation(const QString& name) {
    if (!d_) Raise(3420);
    // A copy, because the list being searched is gone once the loop ends.
    Relation found;
    bool ok = false;
    for (const Relation& r : d_->allRelations())
        if (r.Name.compare(name, Qt::CaseInsensitive) == 0) found = r, ok = true;
    if (!ok) Raise(3265, {name});
    auto child = d_->table(found.ForeignTable);
    TableDef def = child->def;
    // Removes the index that CreateRelation added. One with the same name that is not flagged
    // Foreign was made separately and stays.
    std::erase_if(def.Indexes, [&](const Index& i) {
        return i.Foreign && i.Name.compare(found.Name, Qt::CaseInsensitive) == 0;
    });
    SchemaTxn txn(*d_);
    {
        // Deleted before the rebuild, so that relationsOf no longer returns this relation and the
        // new table is created without its foreign key.
        Stmt s(*d_, QStringLiteral("DELETE FROM MSysRelations WHERE Name = ?"));
        s.bindAll({found.Name});
        s.step();
    }
    d_->rebuild(def.Name, def, identityExprs(child->def), d_->relationsOf(def.Name));
    txn.commit();
}

} // namespace dao
