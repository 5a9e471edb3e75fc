// Recordsets. A table-type recordset keeps only its current row and a short read-ahead: every
// move is a keyed query on the chosen index, so a walk never loads the table. A query recordset
// holds the rows of its statement.
#include "platform/dao/internal.h"

#include <QRegularExpression>
#include <array>
#include <deque>

namespace dao {

using detail::lower;
using detail::quoteIdent;
using detail::Stmt;
using detail::TableInfo;

namespace {

// One row of a table-type recordset, its values in the order of the fields. A deleted row keeps
// its rowid and values, because a move away from it still needs them to find the neighbouring row.
struct Row {
    qint64 rowid = 0;
    std::vector<QVariant> v;
    bool deleted = false;
};

// The rows of a query, their values side by side in blocks of rows growing to 1,024 rows: a set of
// thousands of rows costs a few allocations rather than one per row, and no value is ever moved.
class RowStore {
public:
    // Frees the blocks, so every pointer obtained from `at` before this call is dead afterwards.
    // The width given here must be the number of values each later `append` produces.
    void reset(size_t width) {
        width_ = width;
        blocks_.clear();
        rows_.clear();
        deleted_.clear();
        live_ = 0;
    }
    long size() const { return static_cast<long>(rows_.size()); }
    bool empty() const { return rows_.empty(); }
    long live() const { return live_; }
    const QVariant* at(long r) const { return rows_[static_cast<size_t>(r)]; }
    QVariant* at(long r) { return rows_[static_cast<size_t>(r)]; }
    bool deleted(long r) const { return deleted_[static_cast<size_t>(r)] != 0; }
    // The row is only marked and keeps its place, so the positions of the other rows, which serve
    // as bookmarks, do not shift. The early return keeps a second removal from lowering `live_`
    // twice.
    void remove(long r) {
        if (deleted(r)) return;
        deleted_[static_cast<size_t>(r)] = 1;
        --live_;
    }
    // A new row at the end: `fill` appends its values to the vector it is given.
    template <class Fill> void append(Fill&& fill) {
        // A set without columns counts as one value wide here, so that the division below never
        // divides by zero.
        const size_t width = std::max<size_t>(width_, 1);
        if (blocks_.empty() || blocks_.back().size() + width > blocks_.back().capacity()) {
            // With 5 columns the first block has room for 16 rows (80 values); once it is full the
            // next gets 80 / 5 * 2 = 32 rows, then 64, and so on until 1,024.
            const size_t rows =
                blocks_.empty() ? 16 : std::min<size_t>(blocks_.back().capacity() / width * 2, 1024);
            // Growing `blocks_` moves the inner vectors but not the buffers they own, so the
            // pointers kept in `rows_` stay good.
            blocks_.emplace_back().reserve(rows * width);
        }
        std::vector<QVariant>& block = blocks_.back();
        const size_t start = block.size();
        // `fill` may append at most `width_` values: the room checked above is for one row, and a
        // block that outgrew its reserve would move and leave the pointers of its earlier rows
        // dangling. Fewer values are padded with Nulls by the resize.
        fill(block);
        block.resize(start + width_); // exactly its width, within the block's room
        rows_.push_back(block.data() + start);
        deleted_.push_back(0);
        ++live_;
    }
    std::vector<QVariant> copy(long r) const { return std::vector<QVariant>(at(r), at(r) + width_); }
    void assign(long r, const std::vector<QVariant>& v) { std::copy(v.begin(), v.end(), at(r)); }

private:
    size_t width_ = 0;
    std::vector<std::vector<QVariant>> blocks_; // never grown past their reserved room
    std::vector<QVariant*> rows_;
    std::vector<char> deleted_;
    long live_ = 0;
};

// A walk reads its first rows 64 at a time, then, while it goes on row after row, in batches four
// times larger up to 1,024: a long walk outside a transaction runs a statement (with its lock and
// header checks) per thousand rows, a seek followed by a few moves reads little more than it uses.
constexpr int kAhead = 64;
constexpr int kAheadMost = 1024;

// The default expression without its quotes.
QString defaultExpr(const Field& f) {
    // Only one pair of matching quotes goes: "abc" in double quotes gives abc, while a text that
    // opens with one kind of quote and closes with the other stays as it is.
    QString d = f.DefaultValue.trimmed();
    if (d.size() >= 2 && (d.front() == QLatin1Char('"') || d.front() == QLatin1Char('\'')) &&
        d.back() == d.front())
        d = d.mid(1, d.size() - 2);
    return d;
}

// A default that reads the clock, and so is taken again for every new row.
bool clockDefault(const Field& f) {
    const QString l = defaultExpr(f).toLower();
    return l == QLatin1String("now()") || l == QLatin1String("date()");
}

// Null when the field has no default, and also when the default cannot be converted to the field's
// type: a bad default then does not stop a new row from being started.
QVariant parseDefault(const Field& f) {
    if (f.DefaultValue.trimmed().isEmpty()) return QVariant();
    const QString d = defaultExpr(f);
    QString l = d.toLower();
    if (l == QLatin1String("now()")) return QDateTime::currentDateTime();
    if (l == QLatin1String("date()")) return QDateTime(QDate::currentDate(), QTime(0, 0));
    try {
        return ToFieldValue(f.Type, d, f.Name);
    } catch (const Error&) {
        return QVariant();
    }
}

// Jet hands an autonumber out at AddNew: reserve the next one of `t` now, so that no station takes
// it meanwhile and the caller can read it before Update.
int nextAutonumber(Database::Impl& db, const TableInfo& t) {
    // Inside a transaction already open the reservation belongs to it and goes if it is rolled
    // back. Otherwise a transaction of its own takes the write lock before the sequence is read,
    // so two stations cannot read the same value.
    bool own = db.depth == 0;
    if (own) db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        long long seq = db.autoSequence(t.def.Name);
        Stmt mx(db, QStringLiteral("SELECT max(rowid) FROM %1").arg(quoteIdent(t.def.Name)));
        mx.step();
        // The greater of the stored sequence and the highest rowid wins: a sequence of 7 in a
        // table whose last rowid is 9 gives 10. An empty table has a Null maximum, which SQLite
        // reads as 0, so with a sequence of 0 the first number is 1.
        long long next = std::max(seq, static_cast<long long>(sqlite3_column_int64(mx.raw(), 0))) + 1;
        // Ends the read before the sequence is written and the transaction committed.
        mx.reset();
        Stmt up(db, QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?"));
        up.bindAll({next, t.def.Name});
        up.step();
        // No row was updated, so the table has no entry in `sqlite_sequence` yet and gets one. The
        // count must be read right after the UPDATE, before another write replaces it.
        if (sqlite3_changes(db.db) == 0) {
            Stmt ins(db, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"));
            ins.bindAll({t.def.Name, next});
            ins.step();
        }
        if (own) db.exec(QStringLiteral("COMMIT"));
        return static_cast<int>(next);
    } catch (...) {
        // Only a transaction begun here is undone here; one opened by the caller is left for the
        // caller to end, and the error goes on to it either way.
        if (own) db.rollbackQuietly();
        throw;
    }
}

} // namespace

// What both kinds of recordset share: the fields, the name lookup and the edit buffer. The
// position and the reads and writes of rows are left to the derived types. AddNew or Edit fills
// `buf`, `set` changes it, and `update` writes it; nothing reaches the table before `update`,
// apart from the reservation of an autonumber.
struct Recordset::Impl {
    std::shared_ptr<Database::Impl> db;
    int type = 0;
    QString name;
    std::vector<Field> fields;
    QHash<QString, int> byName;
    EditMode mode = dbEditNone;
    // The row being added or edited, in field order, and beside it the fields that were set by
    // hand. Both mean something only while `mode` is not `dbEditNone`.
    std::vector<QVariant> buf;
    std::vector<char> dirty;
    // In the same unit as `bookmark()`: a rowid for a table-type recordset, a position in the set
    // for a query.
    qint64 lastModified = 0;

    // The last names looked up, by the place of their text: callers name fields by the same
    // literals again and again, and hashing the name cost more than reading the value.
    mutable std::array<std::pair<QString, int>, 32> recent;
    std::vector<QVariant> defaults;  // of a new row, parsed once
    std::vector<char> clockDefaults; // taken again at each new row
    QHash<quint64, QString> writes;  // INSERT and UPDATE texts by the columns they write

    // The recordset owns its implementation through a pointer to this base, so destruction has to
    // be virtual.
    virtual ~Impl() = default;
    // Everything derived from the fields is dropped with them: a cached name, default or statement
    // text of the old fields would point at the wrong column. Where two fields have the same name,
    // the later one replaces the earlier in the lookup by name.
    void setFields(std::vector<Field> f) {
        fields = std::move(f);
        byName.clear();
        recent.fill({QString(), -1});
        defaults.clear();
        writes.clear();
        for (int i = 0; i < static_cast<int>(fields.size()); ++i) byName.insert(lower(fields[i].Name), i);
    }
    int col(const QString& n) const {
        // The address of the text only picks the slot; the hit itself compares the name, so two
        // names that share a slot, or memory reused for another name, cost a lookup and never give
        // a wrong column. A name in another letter case misses here and is found through `byName`.
        // Even a const lookup writes to this cache, so one recordset must not be read by two
        // threads at once.
        auto& slot = recent[(reinterpret_cast<quintptr>(n.constData()) >> 3) % recent.size()];
        if (slot.second >= 0 && slot.first == n) return slot.second;
        auto it = byName.find(lower(n));
        if (it == byName.end()) Raise(3265, {n});
        slot = {n, it.value()};
        return it.value();
    }
    // A new row holding the defaults of the fields `takes` accepts.
    template <class Takes> std::vector<QVariant> defaultRow(Takes&& takes) {
        // The sizes differ after `setFields` has emptied `defaults`, so the defaults are parsed at
        // the first new row and then reused.
        if (defaults.size() != fields.size()) {
            defaults.assign(fields.size(), QVariant());
            clockDefaults.assign(fields.size(), 0);
            for (size_t i = 0; i < fields.size(); ++i) {
                clockDefaults[i] = clockDefault(fields[i]);
                if (!clockDefaults[i]) defaults[i] = parseDefault(fields[i]);
            }
        }
        // Fields that `takes` refuses stay Null, and a Null that was not set by hand is left out
        // of the INSERT.
        std::vector<QVariant> v(fields.size());
        for (size_t i = 0; i < fields.size(); ++i)
            if (takes(i)) v[i] = clockDefaults[i] ? parseDefault(fields[i]) : defaults[i];
        return v;
    }
    // The text of a write of the columns `mask` gives, built once while fields fit in a mask.
    template <class Make> QString writeText(bool insert, const std::vector<bool>& taken, Make&& make) {
        // Bits 0 to 61 stand for the columns and bit 63 for an INSERT. Writing columns 0 and 2
        // gives key 5 for an UPDATE and 2^63 + 5 for an INSERT. With more than 62 fields the text
        // is built anew each time.
        if (fields.size() > 62) return make();
        quint64 key = insert ? quint64(1) << 63 : 0;
        for (size_t i = 0; i < taken.size(); ++i)
            if (taken[i]) key |= quint64(1) << i;
        auto it = writes.constFind(key);
        if (it == writes.cend()) it = writes.insert(key, make());
        return it.value();
    }
    void checkDb() const {
        if (!db || !db->db) Raise(3420);
    }
    // The flags start at zero even for a new row: defaults are not counted as set by hand, and are
    // written because they are not Null.
    void startEdit(EditMode m, std::vector<QVariant> values) {
        mode = m;
        buf = std::move(values);
        dirty.assign(fields.size(), 0);
    }
    // All checks come before the buffer is touched, so a refused value leaves the edit as it was.
    // The value is converted to the field's type first, and the length is measured on the
    // converted text; a `Size` of 0 sets no limit.
    void set(int i, const QVariant& v) {
        if (mode == dbEditNone) Raise(3020);
        if (i < 0 || i >= static_cast<int>(fields.size())) Raise(3265, {QString::number(i)});
        const Field& f = fields[i];
        if (f.isAutoIncrement()) Raise(3164, {f.Name});
        QVariant value = ToFieldValue(f.Type, v, f.Name);
        if (f.Type == dbText && !value.isNull() && f.Size > 0 && value.toString().size() > f.Size)
            Raise(3163, {f.Name});
        buf[i] = value;
        // The flag also records a Null set on purpose: in a new row it is then written as NULL,
        // where an untouched Null column is left out and gets the default of the table.
        dirty[i] = 1;
    }

    virtual bool eof() const = 0;
    virtual bool bof() const = 0;
    virtual bool noMatch() const { return false; }
    virtual long count() = 0;
    virtual void moveFirst() = 0;
    virtual void moveLast() = 0;
    virtual void moveNext() = 0;
    virtual void movePrevious() = 0;
    virtual QVariant value(int i) = 0;
    virtual void addNew() = 0;
    virtual void edit() = 0;
    virtual void update() = 0;
    virtual void remove() = 0;
    virtual qint64 bookmark() const = 0;
    virtual void setBookmark(qint64) = 0;
    // The operations that only one kind of recordset has: a query has no index and no Seek, a
    // table-type recordset no Requery. Called on the wrong kind they raise 3251.
    virtual QString index() const { Raise(3251); }
    virtual void setIndex(const QString&) { Raise(3251); }
    virtual void seek(const QString&, const QVariantList&) { Raise(3251); }
    virtual void requery() { Raise(3251); }
};

namespace {

// ---- table type ---------------------------------------------------------------------

struct TableRs : Recordset::Impl {
    std::shared_ptr<TableInfo> info;
    // The place of the current index in the table definition, -1 for none. The four members below
    // are derived from it in `setIndex`; without an index `keyCols` is empty and the order is that
    // of the rowid.
    int indexPos = -1;
    std::vector<int> keyCols;
    std::vector<bool> keyDesc;
    // Both choose the path of `moveNext`: in a unique index no other row has the same key once it
    // holds no Null, and the comparison of whole keys works only when every column ascends.
    bool keyUnique = false;
    bool allAsc = true;

    // Empty with both flags set on an empty table, with one flag set past an end, and with neither
    // after a Seek that found nothing. In that last state a move forward starts at the first row
    // and a move backward at the last.
    std::optional<Row> cur; // current row (deleted rows keep their place)
    bool atBof = true, atEof = true, nomatch = false;
    // The rows that follow `cur`, in order. They are used only while `aheadStamp` equals the
    // change stamp of the database, which every `update` and `remove` of a recordset on that
    // connection raises.
    std::deque<Row> ahead;
    quint64 aheadStamp = 0;
    int batch = kAhead; // the size of the next read-ahead
    int served = 0;     // rows moved to from the current read-ahead
    void dropAhead() {
        ahead.clear();
        batch = kAhead;
        served = 0;
    }

    QString table() const { return quoteIdent(info->def.Name); }
    QString colName(int c) const { return c < 0 ? QStringLiteral("rowid") : quoteIdent(fields[c].Name); }

    // `run` takes column 0 as the rowid and the fields from column 1 on, so the select list has to
    // begin with the rowid. The limit is part of the text and not a parameter, so a text kept for
    // reuse must be kept per limit.
    QString queryText(const QString& where, const QString& order, int limit) const {
        QString sql = QStringLiteral("SELECT %1 FROM %2").arg(info->selectList, table());
        if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
        if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order;
        sql += QStringLiteral(" LIMIT %1").arg(limit);
        return sql;
    }

    std::vector<Row> run(const QString& sql, const QVariantList& params) {
        Stmt s(*db, sql);
        s.bindAll(params);
        std::vector<Row> out;
        detail::RowReader reader(fields, 1);
        while (s.step()) {
            // The reference and the pointer to the row before are taken anew on each turn, since
            // the growth of `out` moves its rows.
            Row& r = out.emplace_back();
            r.rowid = sqlite3_column_int64(s.raw(), 0);
            r.v.reserve(fields.size());
            reader.read(s.raw(), r.v, out.size() > 1 ? out[out.size() - 2].v.data() : nullptr);
        }
        return out;
    }

    std::vector<Row> query(const QString& where, const QVariantList& params, const QString& order,
                           int limit) {
        return run(queryText(where, order, limit), params);
    }

    // The text of the frequent queries (seek, walk) by their shape, built once per index: building
    // it again at each call cost as much as the statement itself.
    enum Shape : quint64 { SeekEqual = 1, First, NextByRowid, NextSameKey, NextGreater };
    QHash<quint64, QString> shapes;
    // The key holds the kind in the top byte and `detail` below it, so `detail` must carry
    // everything the text depends on apart from the index, whose change empties the table. The
    // reference returned is good only until the next text is inserted.
    template <class Make> const QString& shaped(Shape kind, quint64 detail, Make&& make) {
        const quint64 key = (static_cast<quint64>(kind) << 56) | detail;
        auto it = shapes.find(key);
        if (it == shapes.end()) it = shapes.insert(key, make());
        return *it;
    }

    // The key columns of the current order, the rowid last (column -1).
    std::vector<int> orderCols() const {
        // The rowid at the end makes every place in the order unique, so a walk through rows of
        // equal keys neither repeats nor skips one.
        std::vector<int> c = keyCols;
        c.push_back(-1);
        return c;
    }
    // `keyDesc` has no entry for the rowid, which therefore counts as ascending.
    bool descAt(size_t i) const { return i < keyDesc.size() && keyDesc[i]; }

    // The columns before `from` are held to one value by the caller's condition and need no
    // sorting. For an index on A ascending and B descending, forward gives "A, B DESC, rowid" and
    // backward the exact reverse, "A DESC, B, rowid DESC".
    QString orderSql(size_t from, bool forward) const {
        std::vector<int> cols = orderCols();
        QStringList parts;
        for (size_t i = from; i < cols.size(); ++i) {
            bool desc = descAt(i) != !forward;
            parts << colName(cols[i]) + (desc ? QStringLiteral(" DESC") : QString());
        }
        return parts.join(QStringLiteral(", "));
    }

    QVariant keyValue(const Row& r, size_t i) const {
        std::vector<int> cols = orderCols();
        return cols[i] < 0 ? QVariant(r.rowid) : r.v[cols[i]];
    }

    // The first row after (forward) or before the place `values` gives on the first `n` order
    // columns, in index order, Jet's Nulls first. One keyed query per level, deepest first.
    std::optional<Row> neighbour(const std::vector<QVariant>& values, size_t n, bool forward) {
        std::vector<int> cols = orderCols();
        // With an index on A and B and the place (5, x, rowid 12), forward asks for A = 5 AND B =
        // x AND rowid > 12, then A = 5 AND B > x, then A > 5. The first that gives a row gives the
        // nearest one. When Seek passes only A = 5, `n` is 1 and only A > 5 is asked, which jumps
        // over all rows of that key.
        for (size_t lvl = n; lvl-- > 0;) {
            QStringList prefix;
            QVariantList params;
            for (size_t j = 0; j < lvl; ++j) {
                // In SQL an equality with NULL is never true, so a Null in the fixed part needs
                // its own test and no parameter.
                if (values[j].isNull())
                    prefix << colName(cols[j]) + QStringLiteral(" IS NULL");
                else {
                    prefix << colName(cols[j]) + QStringLiteral(" = ?");
                    params << values[j];
                }
            }
            QString c = colName(cols[lvl]);
            // Forward in a descending column means towards smaller values, and so does backward in
            // an ascending one.
            bool wantGreater = descAt(lvl) != forward; // moving towards greater values
            std::vector<std::pair<QString, QVariantList>> tries;
            if (wantGreater) {
                // Nulls sort below every value: going up from a Null, each row that has a value
                // lies beyond it.
                if (values[lvl].isNull())
                    tries.push_back({c + QStringLiteral(" IS NOT NULL"), {}});
                else
                    tries.push_back({c + QStringLiteral(" > ?"), {values[lvl]}});
            } else if (!values[lvl].isNull()) {
                tries.push_back({c + QStringLiteral(" < ?"), {values[lvl]}});
                if (cols[lvl] >= 0) tries.push_back({c + QStringLiteral(" IS NULL"), {}});
            }
            for (auto& [cond, extra] : tries) {
                QStringList where = prefix;
                where << cond;
                QVariantList p = params;
                p << extra;
                auto rows = query(where.join(QStringLiteral(" AND ")), p, orderSql(lvl, forward), 1);
                if (!rows.empty()) return rows.front();
            }
        }
        return std::nullopt;
    }

    std::vector<QVariant> positionOf(const Row& r) const {
        std::vector<QVariant> v;
        for (size_t i = 0; i < orderCols().size(); ++i) v.push_back(keyValue(r, i));
        return v;
    }

    // The read-ahead goes even when `r` is empty, but the current row and the flags then stay.
    void setCurrent(std::optional<Row> r) {
        dropAhead();
        if (r) {
            cur = std::move(r);
            atBof = atEof = false;
        }
    }

    bool eof() const override { return atEof; }
    bool bof() const override { return atBof; }
    bool noMatch() const override { return nomatch; }

    long count() override {
        checkDb();
        // Counted in the table at each call, so rows added by other connections are included; the
        // cost grows with the table.
        Stmt s(*db, QStringLiteral("SELECT count(*) FROM %1").arg(table()));
        s.step();
        return static_cast<long>(sqlite3_column_int64(s.raw(), 0));
    }

    void fillFrom(std::vector<Row>&& rows) {
        ahead.clear();
        served = 0;
        // Without rows the current row and the flags stay as they are: `moveFirst` and `moveNext`
        // deal with that case themselves before they call this.
        if (rows.empty()) return;
        cur = std::move(rows.front());
        atBof = atEof = false;
        for (size_t i = 1; i < rows.size(); ++i) ahead.push_back(std::move(rows[i]));
        aheadStamp = db->changeStamp;
    }

    void moveFirst() override {
        checkDb();
        // As with every move, a pending edit is dropped without being written.
        cancel();
        batch = kAhead;
        // The text has a fixed limit, so 0 is enough as its detail.
        auto rows = run(shaped(First, 0, [&] { return queryText({}, orderSql(0, true), kAhead); }), {});
        if (rows.empty()) {
            cur.reset();
            atBof = atEof = true;
            dropAhead();
            return;
        }
        fillFrom(std::move(rows));
    }

    void moveLast() override {
        checkDb();
        cancel();
        // The last row is the first one of the reversed order, so the table is not walked to reach
        // it.
        auto rows = query({}, {}, orderSql(0, false), 1);
        dropAhead();
        if (rows.empty()) {
            cur.reset();
            atBof = atEof = true;
            return;
        }
        cur = std::move(rows.front());
        atBof = atEof = false;
    }

    void moveNext() override {
        checkDb();
        // Raised before the pending edit is dropped, so a move refused at the end leaves the edit
        // open.
        if (atEof) Raise(3021);
        cancel();
        // Before the first row, or after a Seek without a match, there is no place to go on from:
        // the walk starts at the first row.
        if (!cur) {
            moveFirst();
            return;
        }
        if (!ahead.empty() && aheadStamp == db->changeStamp) {
            cur = std::move(ahead.front());
            ahead.pop_front();
            ++served;
            return;
        }
        // A read-ahead used to its end grows the next one; one cut short starts again small.
        const bool whole = ahead.empty() && served + 1 >= batch;
        // A batch of 64 gives the current row and 63 ahead; when those are used up, 63 + 1 >= 64
        // and the next batch is 256, then 1,024. A batch cut short by a write, or one that came
        // back with fewer rows than asked, puts the size back to 64.
        batch = whole ? std::min(batch * 4, kAheadMost) : kAhead;
        ahead.clear();
        // Taken from the row in memory, so the walk goes on correctly even when that row has since
        // been deleted.
        std::vector<QVariant> pos = positionOf(*cur);
        bool plain = allAsc;
        // A Null in the key would make the comparisons below yield Null and lose rows; such a
        // place goes through `neighbour`. The last entry is the rowid and needs no test.
        for (size_t i = 0; i + 1 < pos.size(); ++i)
            if (pos[i].isNull()) plain = false;
        if (plain) {
            // Fast path: one query for the rows that follow, read ahead in a batch.
            std::vector<Row> rows;
            size_t n = keyCols.size();
            if (n == 0) {
                rows = run(
                    shaped(NextByRowid, static_cast<quint64>(batch),
                           [&] { return queryText(QStringLiteral("rowid > ?"), orderSql(0, true), batch); }),
                    {cur->rowid});
            } else {
                QVariantList keys;
                for (size_t i = 0; i < n; ++i) keys << pos[i];
                // First the remaining rows of the same key, which only a greater rowid tells
                // apart. A unique index without Nulls in the key has none, which saves this query.
                if (!keyUnique) {
                    QVariantList p = keys;
                    p << cur->rowid;
                    rows = run(shaped(NextSameKey, static_cast<quint64>(batch),
                                      [&] {
                                          QStringList eq;
                                          for (size_t i = 0; i < n; ++i)
                                              eq << colName(keyCols[i]) + QStringLiteral(" = ?");
                                          return queryText(eq.join(QStringLiteral(" AND ")) +
                                                               QStringLiteral(" AND rowid > ?"),
                                                           QStringLiteral("rowid"), batch);
                                      }),
                               p);
                }
                // The rows of greater keys, a whole batch even after some of the same key: one
                // statement text per batch size.
                const int left = rows.size() < static_cast<size_t>(batch) ? batch : 0;
                // With a batch of 64 and 10 rows left of the same key, this reads 64 more and the
                // walk holds 74. When the same key already filled the batch, the greater keys wait
                // for the next one.
                if (left > 0) {
                    auto more = run(shaped(NextGreater, static_cast<quint64>(left),
                                           [&] {
                                               QStringList lhs, qs;
                                               for (size_t i = 0; i < n; ++i) {
                                                   lhs << colName(keyCols[i]);
                                                   qs << QStringLiteral("?");
                                               }
                                               // A row comparison goes column by column: (A, B) >
                                               // (5, 3) holds for A = 5 with B = 4 and for A = 6
                                               // with whatever B. This is the index order only when
                                               // all its columns ascend, which `allAsc` ensured.
                                               return queryText(QStringLiteral("(%1) > (%2)")
                                                                    .arg(lhs.join(QStringLiteral(", ")),
                                                                         qs.join(QStringLiteral(", "))),
                                                                orderSql(0, true), left);
                                           }),
                                    keys);
                    for (Row& r : more) rows.push_back(std::move(r));
                }
            }
            if (rows.empty()) {
                atEof = true;
                // The row goes but `atBof` stays false; from here `movePrevious` finds no current
                // row and goes to the last one.
                cur.reset();
                return;
            }
            fillFrom(std::move(rows));
            return;
        }
        auto next = neighbour(pos, pos.size(), true);
        if (!next) {
            atEof = true;
            cur.reset();
            return;
        }
        cur = std::move(next);
    }

    void movePrevious() override {
        checkDb();
        if (atBof) Raise(3021);
        cancel();
        if (!cur) {
            moveLast();
            return;
        }
        // The read-ahead serves only forward moves; each step back is a lookup of its own through
        // `neighbour`.
        dropAhead();
        std::vector<QVariant> pos = positionOf(*cur);
        auto prev = neighbour(pos, pos.size(), false);
        if (!prev) {
            atBof = true;
            cur.reset();
            return;
        }
        cur = std::move(prev);
    }

    // Every read, edit, deletion and bookmark of a row passes here: 3021 when there is no current
    // row, 3167 when it was deleted through this recordset.
    const Row& current() const {
        if (!cur || atEof || atBof) Raise(3021);
        if (cur->deleted) Raise(3167);
        return *cur;
    }

    void reserveAutonumber() {
        int a = info->autoColumn;
        // Only for a new row whose number is not known yet, so reading it twice reserves one
        // number. `set` refuses autonumber fields, so a value found here came from an earlier
        // reservation.
        if (a < 0 || mode != dbEditAdd || !buf[a].isNull()) return;
        buf[a] = nextAutonumber(*db, *info);
    }

    QVariant value(int i) override {
        if (i < 0 || i >= static_cast<int>(fields.size())) Raise(3265, {QString::number(i)});
        if (mode != dbEditNone) {
            // A row whose number nobody reads before `update` reserves none: the column is left
            // out of the INSERT and SQLite assigns the number then.
            if (i == info->autoColumn) reserveAutonumber();
            return buf[i];
        }
        return current().v[i];
    }

    void cancel() {
        mode = dbEditNone;
        buf.clear();
        dirty.clear();
    }

    void addNew() override {
        checkDb();
        if (db->readOnly) Raise(3027);
        // The current row stays where it is; only the buffer describes the new one.
        startEdit(dbEditAdd, defaultRow([this](size_t i) { return !fields[i].isAutoIncrement(); }));
    }

    void edit() override {
        checkDb();
        if (db->readOnly) Raise(3027);
        // `current()` raises before `startEdit` changes anything, so an Edit without a row does
        // not enter edit mode.
        startEdit(dbEditInProgress, current().v);
    }

    Row reread(qint64 rowid) {
        auto rows = query(QStringLiteral("rowid = ?"), {rowid}, {}, 1);
        if (rows.empty()) Raise(3167);
        return rows.front();
    }

    void update() override {
        checkDb();
        if (mode == dbEditNone) Raise(3020);
        std::vector<bool> taken(fields.size());
        QVariantList params;
        for (size_t i = 0; i < fields.size(); ++i) {
            // A new row writes what was set by hand and every value that is not Null, defaults and
            // a reserved autonumber included; an edit writes only what was set. The parameters are
            // gathered in field order, the order in which `columns` names them below.
            taken[i] = mode == dbEditAdd ? (dirty[i] || !buf[i].isNull()) : dirty[i] != 0;
            if (taken[i]) params << buf[i];
        }
        const auto columns = [&] {
            QStringList cols;
            for (size_t i = 0; i < fields.size(); ++i)
                if (taken[i]) cols << quoteIdent(fields[i].Name);
            return cols;
        };
        if (mode == dbEditAdd) {
            Stmt s(*db, writeText(true, taken, [&] {
                const QStringList cols = columns();
                return cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table())
                                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                            .arg(table(), cols.join(QStringLiteral(", ")),
                                                 QStringList(cols.size(), QStringLiteral("?"))
                                                     .join(QStringLiteral(", ")));
            }));
            s.bindAll(params);
            s.step();
            // Read at once, since the next INSERT on this connection would replace it. The
            // recordset does not move to the new row; its caller reaches it through LastModified.
            lastModified = sqlite3_last_insert_rowid(db->db);
        } else {
            // An edit in which nothing was set runs no UPDATE, but the row is still read again
            // below.
            if (!params.isEmpty()) {
                params << cur->rowid;
                Stmt s(*db, writeText(false, taken, [&] {
                    QStringList sets;
                    for (const QString& c : columns()) sets << c + QStringLiteral(" = ?");
                    return QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                        .arg(table(), sets.join(QStringLiteral(", ")));
                }));
                s.bindAll(params);
                s.step();
            }
            lastModified = cur->rowid;
            // Read back so that the current row shows what the table really holds. If the key
            // changed, the next move goes on from the row's new place in the index.
            cur = reread(cur->rowid);
            dropAhead();
        }
        ++db->changeStamp;
        // Reached only on success: an error thrown earlier leaves the mode and the buffer, so the
        // caller can correct a value and call Update again.
        cancel();
    }

    void remove() override {
        checkDb();
        if (db->readOnly) Raise(3027);
        const Row& r = current();
        cancel();
        Stmt s(*db, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(table()));
        s.bindAll({r.rowid});
        s.step();
        ++db->changeStamp;
        // `r` refers to this same row, so it is marked only after the DELETE went through. It
        // stays current, and reading it raises 3167 until the recordset moves.
        cur->deleted = true;
        dropAhead();
    }

    // A rowid does not depend on the order, so a bookmark stays good after a change of index.
    qint64 bookmark() const override { return current().rowid; }

    void setBookmark(qint64 b) override {
        checkDb();
        cancel();
        // Looked up in the table and not in memory, so a row deleted by another connection is
        // refused with 3159.
        auto rows = query(QStringLiteral("rowid = ?"), {b}, {}, 1);
        if (rows.empty()) Raise(3159);
        setCurrent(rows.front());
    }

    QString index() const override { return indexPos < 0 ? QString() : info->def.Indexes[indexPos].Name; }

    void setIndex(const QString& name) override {
        checkDb();
        int found = -1;
        for (int i = 0; i < static_cast<int>(info->def.Indexes.size()); ++i)
            if (info->def.Indexes[i].Name.compare(name, Qt::CaseInsensitive) == 0) found = i;
        if (found < 0) Raise(3800, {name});
        indexPos = found;
        keyCols.clear();
        keyDesc.clear();
        allAsc = true;
        const Index& idx = info->def.Indexes[found];
        for (const IndexField& f : idx.Fields) {
            int c = info->columnIndex(f.Name);
            if (c < 0) Raise(3265, {f.Name});
            keyCols.push_back(c);
            keyDesc.push_back(f.Descending);
            if (f.Descending) allAsc = false;
        }
        keyUnique = idx.Unique || idx.Primary;
        // The texts kept here name the columns of the former index and would walk in the wrong
        // order.
        shapes.clear();
        // Jet leaves the recordset on the first record of the new order.
        moveFirst();
    }

    void seek(const QString& opIn, const QVariantList& values) override {
        checkDb();
        cancel();
        if (indexPos < 0) Raise(3019);
        QString op = opIn.trimmed();
        // Values may be given for the leading columns of the index alone; none at all, or more
        // than it has columns, is refused.
        if (values.isEmpty() || values.size() > static_cast<int>(keyCols.size())) Raise(3219);
        std::vector<QVariant> key;
        for (int i = 0; i < values.size(); ++i) {
            const Field& f = fields[keyCols[i]];
            QVariant v = ToFieldValue(f.Type, values[i], f.Name);
            // A text longer than the field never matches: compare it whole anyway.
            key.push_back(v);
        }
        size_t n = key.size();
        // Among the rows that match the given columns, the first in index order, or the last when
        // `first` is false. The order starts at column `n`, since those before it are equal.
        auto equal = [&](bool first) -> std::optional<Row> {
            QVariantList p;
            quint64 nulls = 0;
            for (size_t j = 0; j < n; ++j) {
                if (key[j].isNull())
                    nulls |= quint64(1) << j;
                else
                    p << key[j];
            }
            // The text depends on which values are Null, on their number and on the end wanted.
            // Two values of which the second is Null, first row wanted: 2 << 16, 2 << 1 and 1 give
            // 131077.
            const QString& sql = shaped(SeekEqual, (nulls << 16) | (n << 1) | (first ? 1 : 0), [&] {
                QStringList where;
                for (size_t j = 0; j < n; ++j)
                    where << colName(keyCols[j]) +
                                 (key[j].isNull() ? QStringLiteral(" IS NULL") : QStringLiteral(" = ?"));
                return queryText(where.join(QStringLiteral(" AND ")), orderSql(n, first), 1);
            });
            auto rows = run(sql, p);
            if (rows.empty()) return std::nullopt;
            return std::move(rows.front());
        };
        std::optional<Row> found;
        if (op == QLatin1String("="))
            found = equal(true);
        else if (op == QLatin1String(">=")) {
            // An equal row counts first; without one, the nearest row beyond the key is taken, as
            // for ">". The "<=" below does the same from the other end.
            found = equal(true);
            if (!found) found = neighbour(key, n, true);
        } else if (op == QLatin1String(">"))
            found = neighbour(key, n, true);
        else if (op == QLatin1String("<=")) {
            found = equal(false);
            if (!found) found = neighbour(key, n, false);
        } else if (op == QLatin1String("<"))
            found = neighbour(key, n, false);
        else
            Raise(3219);
        nomatch = !found;
        dropAhead();
        if (found) {
            cur = std::move(found);
            atBof = atEof = false;
        } else {
            // Neither end is flagged: the caller learns of the failure from NoMatch, and reading a
            // value raises 3021.
            cur.reset();
            atBof = atEof = false;
        }
    }
};

// ---- query (dynaset, snapshot) -----------------------------------------------------------

struct QueryRs : Recordset::Impl {
    QString sql;
    QVariantList params;
    RowStore rows;
    long pos = -1; // -1 before the first row, rows.size() after the last
    // The table the rows can be written back to, looked for only in a dynaset whose columns all
    // come from one table.
    std::shared_ptr<TableInfo> origin;
    std::vector<int> originCol; // result column -> column of the origin table
    std::vector<int> keys;      // result columns that find the row again in the origin table
    bool updatable = false;

    void load() {
        checkDb();
        rows.reset(fields.size());
        Stmt s(*db, sql);
        s.bindAll(params);
        int n = s.columnCount();
        std::vector<Field> f;
        QString originName;
        bool single = true;
        // -1 marks a column that no field of the origin table stands behind; such a column is
        // never written.
        originCol.assign(n, -1);
        std::vector<QString> originNames(n);
        for (int i = 0; i < n; ++i) {
            Field fd;
            fd.Name = QString::fromUtf8(sqlite3_column_name(s.raw(), i));
            int size = 0;
            fd.Type = detail::typeFromDecl(QString::fromUtf8(sqlite3_column_decltype(s.raw(), i)), &size);
            fd.Size = size;
            const char* t = sqlite3_column_table_name(s.raw(), i);
            const char* o = sqlite3_column_origin_name(s.raw(), i);
            // SQLite names no table for an expression, so a single computed column is enough to
            // make the set read-only.
            if (!t || !o)
                single = false;
            else {
                QString tn = QString::fromUtf8(t);
                if (originName.isEmpty())
                    originName = tn;
                else if (originName.compare(tn, Qt::CaseInsensitive) != 0)
                    single = false;
                originNames[i] = QString::fromUtf8(o);
            }
            f.push_back(fd);
        }
        rows.reset(static_cast<size_t>(n));
        detail::RowReader reader(f, 0);
        while (s.step()) {
            // The row before can be handed on as a bare pointer because the store never moves a
            // value.
            const QVariant* before = rows.empty() ? nullptr : rows.at(rows.size() - 1);
            rows.append([&](std::vector<QVariant>& out) { reader.read(s.raw(), out, before); });
        }
        s.reset();
        updatable = false;
        if (single && !originName.isEmpty() && type == dbOpenDynaset) {
            origin = db->findTable(originName);
            if (origin) {
                for (int i = 0; i < n; ++i) {
                    originCol[i] = origin->columnIndex(originNames[i]);
                    // The declared size, attributes and default come from the table definition, so
                    // that `set` and `defaultRow` apply the same rules here as on a table-type
                    // recordset.
                    if (originCol[i] >= 0) {
                        const Field& of = origin->def.Fields[originCol[i]];
                        f[i].Size = of.Size;
                        f[i].Attributes = of.Attributes;
                        f[i].Required = of.Required;
                        f[i].AllowZeroLength = of.AllowZeroLength;
                        f[i].DefaultValue = of.DefaultValue;
                    }
                }
                keys.clear();
                // An index serves only when all its columns are in the result. For an index on A
                // and B and a result of B, C, A the keys are 2 and 0. The test of `oc` matters
                // because -1 could otherwise match a column without origin.
                auto findKey = [&](const Index& idx) {
                    std::vector<int> k;
                    for (const IndexField& fi : idx.Fields) {
                        int oc = origin->columnIndex(fi.Name);
                        auto it = std::find(originCol.begin(), originCol.end(), oc);
                        if (oc < 0 || it == originCol.end()) return false;
                        k.push_back(static_cast<int>(it - originCol.begin()));
                    }
                    keys = k;
                    return !k.empty();
                };
                // The primary key is preferred, then the first unique index that is complete, then
                // the autonumber. Failing all of them, the row is looked for by all its columns
                // that belong to the table.
                if (const Index* pk = origin->def.primaryIndex()) findKey(*pk);
                if (keys.empty()) {
                    for (const Index& idx : origin->def.Indexes)
                        if (idx.Unique && findKey(idx)) break;
                }
                if (keys.empty() && origin->autoColumn >= 0) {
                    auto it = std::find(originCol.begin(), originCol.end(), origin->autoColumn);
                    if (it != originCol.end()) keys = {static_cast<int>(it - originCol.begin())};
                }
                if (keys.empty())
                    for (int i = 0; i < n; ++i)
                        if (originCol[i] >= 0) keys.push_back(i);
                updatable = !keys.empty();
            }
        }
        setFields(std::move(f));
        pos = rows.empty() ? 0 : 0;
        skipDeleted(true);
    }

    long live() const { return rows.live(); }
    // Ends on a live row, or at `rows.size()` going forward and -1 going backward, which `eof` and
    // `bof` report.
    void skipDeleted(bool forward) {
        while (pos >= 0 && pos < rows.size() && rows.deleted(pos)) pos += forward ? 1 : -1;
    }
    bool eof() const override { return rows.empty() || pos >= static_cast<long>(rows.size()); }
    bool bof() const override { return rows.empty() || pos < 0; }
    // The live rows of the set as loaded, plus those added and minus those deleted through it; no
    // statement runs.
    long count() override { return live(); }
    void moveFirst() override {
        mode = dbEditNone;
        pos = 0;
        skipDeleted(true);
        if (pos >= static_cast<long>(rows.size()) && !rows.empty() && live() == 0)
            pos = static_cast<long>(rows.size());
    }
    void moveLast() override {
        mode = dbEditNone;
        pos = static_cast<long>(rows.size()) - 1;
        skipDeleted(false);
    }
    void moveNext() override {
        if (eof()) Raise(3021);
        mode = dbEditNone;
        ++pos;
        skipDeleted(true);
    }
    void movePrevious() override {
        if (bof()) Raise(3021);
        mode = dbEditNone;
        --pos;
        skipDeleted(false);
    }
    const QVariant* current() const {
        if (eof() || bof()) Raise(3021);
        if (rows.deleted(pos)) Raise(3167);
        return rows.at(pos);
    }
    QVariant value(int i) override {
        if (i < 0 || i >= static_cast<int>(fields.size())) Raise(3265, {QString::number(i)});
        if (mode != dbEditNone) {
            // The autonumber of a new row is known at once, as on a table-type recordset.
            if (mode == dbEditAdd && origin && originCol[i] >= 0 && originCol[i] == origin->autoColumn &&
                buf[i].isNull())
                buf[i] = nextAutonumber(*db, *origin);
            return buf[i];
        }
        return current()[i];
    }
    void checkUpdatable() const {
        checkDb();
        // A snapshot, a join, a set with computed columns or a read-only database ends here with
        // 3027.
        if (!updatable || db->readOnly) Raise(3027);
    }
    void addNew() override {
        checkUpdatable();
        startEdit(dbEditAdd,
                  defaultRow([this](size_t i) { return originCol[i] >= 0 && !fields[i].isAutoIncrement(); }));
    }
    void edit() override {
        checkUpdatable();
        current();
        // The edit works on a copy; the stored row keeps the old values, which `update` needs to
        // find the row in the table.
        startEdit(dbEditInProgress, rows.copy(pos));
    }
    QString originTable() const { return quoteIdent(origin->def.Name); }
    QString originColumn(int i) const { return quoteIdent(origin->def.Fields[originCol[i]].Name); }
    std::pair<QString, QVariantList> whereKey(const QVariant* r) const {
        QStringList w;
        QVariantList p;
        for (int k : keys) {
            // IS instead of = lets a Null key value match, where = would find no row.
            w << originColumn(k) + QStringLiteral(" IS ?");
            p << r[k];
        }
        return {w.join(QStringLiteral(" AND ")), p};
    }
    void update() override {
        checkDb();
        if (mode == dbEditNone) Raise(3020);
        QStringList cols, marks;
        QVariantList p;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (originCol[i] < 0) continue;
            bool take = mode == dbEditAdd ? (dirty[i] || !buf[i].isNull()) : dirty[i] != 0;
            if (!take) continue;
            cols << originColumn(static_cast<int>(i));
            marks << QStringLiteral("?");
            p << buf[i];
        }
        if (mode == dbEditAdd) {
            QString s = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(originTable())
                                       : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                             .arg(originTable(), cols.join(QStringLiteral(", ")),
                                                  marks.join(QStringLiteral(", ")));
            Stmt st(*db, s);
            st.bindAll(p);
            st.step();
            qint64 rowid = sqlite3_last_insert_rowid(db->db);
            // The new row joins the end of the set, read back with its defaults and autonumber.
            QStringList sel;
            for (size_t i = 0; i < fields.size(); ++i)
                sel << (originCol[i] >= 0 ? originColumn(static_cast<int>(i)) : QStringLiteral("NULL"));
            Stmt back(*db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                               .arg(sel.join(QStringLiteral(", ")), originTable()));
            back.bindAll({rowid});
            const bool found = back.step();
            rows.append([&](std::vector<QVariant>& out) {
                if (found)
                    detail::RowReader(fields, 0).read(back.raw(), out, nullptr);
                else
                    out.insert(out.end(), buf.begin(), buf.end());
            });
            // The position of the new row, ready for SetBookmark; the current position does not
            // change.
            lastModified = rows.size() - 1;
        } else if (!cols.isEmpty()) {
            QStringList sets;
            for (const QString& c : cols) sets << c + QStringLiteral(" = ?");
            // The key is taken from the stored row and not from `buf`, so an edit that changes a
            // key column still finds the row under its old key. Its parameters follow those of
            // SET, as in the text.
            auto [w, kp] = whereKey(rows.at(pos));
            p << kp;
            Stmt st(*db, QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                             .arg(originTable(), sets.join(QStringLiteral(", ")), w));
            st.bindAll(p);
            st.step();
            // Only after the UPDATE went through, so a failed one leaves the set as loaded.
            rows.assign(pos, buf);
            lastModified = pos;
        }
        // Table-type recordsets on the same connection see the new stamp and read their rows ahead
        // again.
        ++db->changeStamp;
        mode = dbEditNone;
    }
    void remove() override {
        checkUpdatable();
        const QVariant* r = current();
        mode = dbEditNone;
        auto [w, p] = whereKey(r);
        Stmt st(*db, QStringLiteral("DELETE FROM %1 WHERE %2").arg(originTable(), w));
        st.bindAll(p);
        st.step();
        ++db->changeStamp;
        // Marked last, so a failed DELETE keeps the row. The position stays on it, and reading it
        // raises 3167 until a move.
        rows.remove(pos);
    }
    qint64 bookmark() const override {
        current();
        // A position in the set, good until the next Requery: deleted rows keep their place and
        // new ones join at the end.
        return pos;
    }
    void setBookmark(qint64 b) override {
        if (b < 0 || b >= rows.size() || rows.deleted(static_cast<long>(b))) Raise(3159);
        mode = dbEditNone;
        pos = static_cast<long>(b);
    }
    void requery() override {
        mode = dbEditNone;
        load();
    }
};

bool looksLikeTableName(const QString& s) {
    // One word, in brackets or not, without blanks, parentheses or semicolons, is taken as a table
    // name; everything else runs as a statement.
    static const QRegularExpression re(QStringLiteral("^\\[?[^\\s;()\\[\\]]+\\]?$"));
    return re.match(s.trimmed()).hasMatch() &&
           !s.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
}

} // namespace

// ---- Database::OpenRecordset -----------------------------------------------------------

Recordset Database::OpenRecordset(const QString& sourceIn, int type, const QVariantList& params) {
    if (!d_) Raise(3420);
    QString source = sourceIn.trimmed();
    Recordset rs;
    if (looksLikeTableName(source)) {
        QString name = source;
        if (name.startsWith(QLatin1Char('['))) name = name.mid(1, name.size() - 2);
        auto info = d_->findTable(name);
        if (!info) Raise(3078, {name});
        // Type 0 means a table-type recordset for a table name and a dynaset for a statement. A
        // table asked for with another type is read whole by the SELECT below.
        if (type == 0 || type == dbOpenTable) {
            auto t = std::make_unique<TableRs>();
            t->db = d_;
            t->type = dbOpenTable;
            t->name = info->def.Name;
            t->info = info;
            std::vector<Field> f = info->def.Fields;
            t->setFields(std::move(f));
            // Placed on the first row before the caller gets it, so Eof is right at once, also for
            // an empty table.
            t->moveFirst();
            rs.d_ = std::move(t);
            return rs;
        }
        source = QStringLiteral("SELECT * FROM %1").arg(quoteIdent(info->def.Name));
    } else if (type == dbOpenTable) {
        Raise(3219);
    }
    auto q = std::make_unique<QueryRs>();
    q->db = d_;
    // A forward-only recordset is served by a snapshot, which allows more moves but no writes. The
    // type must be set before `load`, which decides by it whether the set can be written.
    q->type = type == 0 ? dbOpenDynaset : (type == dbOpenForwardOnly ? dbOpenSnapshot : type);
    q->name = source;
    q->sql = source;
    q->params = params;
    q->load();
    rs.d_ = std::move(q);
    return rs;
}

// ---- Recordset forwarding -----------------------------------------------------------------

Recordset::Recordset() = default;
// Defined here, where `Impl` is complete: the unique_ptr needs its full type to destroy it.
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;

namespace {
// The common gate of the calls below: a recordset that was closed, never opened or moved from
// raises 3420.
Recordset::Impl& need(const std::unique_ptr<Recordset::Impl>& d) {
    if (!d) Raise(3420);
    return *d;
}
} // namespace

bool Recordset::isOpen() const {
    return d_ != nullptr;
}
void Recordset::Close() {
    // Drops a pending edit without writing it. Closing twice does nothing.
    d_.reset();
}
int Recordset::Type() const {
    return need(d_).type;
}
QString Recordset::Name() const {
    return need(d_).name;
}
bool Recordset::Eof() const {
    return need(d_).eof();
}
bool Recordset::Bof() const {
    return need(d_).bof();
}
bool Recordset::NoMatch() const {
    return need(d_).noMatch();
}
long Recordset::RecordCount() const {
    return need(d_).count();
}
void Recordset::MoveFirst() {
    need(d_).moveFirst();
}
void Recordset::MoveLast() {
    need(d_).moveLast();
}
void Recordset::MoveNext() {
    need(d_).moveNext();
}
void Recordset::MovePrevious() {
    need(d_).movePrevious();
}
void Recordset::Move(long rows) {
    // Step by step, so deleted rows are skipped as in single moves. Three steps forward from the
    // next to last row reach the last one, then the end, and the third raises 3021 with the
    // recordset left at the end.
    for (; rows > 0; --rows) MoveNext();
    for (; rows < 0; ++rows) MovePrevious();
}
QString Recordset::GetIndex() const {
    return need(d_).index();
}
void Recordset::SetIndex(const QString& name) {
    need(d_).setIndex(name);
}
void Recordset::Seek(const QString& op, const QVariantList& values) {
    need(d_).seek(op, values);
}
void Recordset::AddNew() {
    need(d_).addNew();
}
void Recordset::Edit() {
    need(d_).edit();
}
void Recordset::Update() {
    need(d_).update();
}
void Recordset::CancelUpdate() {
    auto& d = need(d_);
    if (d.mode == dbEditNone) Raise(3020);
    // The buffer is left as it is, since nothing reads it in this mode and the next AddNew or Edit
    // replaces it.
    d.mode = dbEditNone;
}
void Recordset::Delete() {
    need(d_).remove();
}
int Recordset::GetEditMode() const {
    return need(d_).mode;
}
Recordset::Bookmark Recordset::GetBookmark() const {
    return need(d_).bookmark();
}
void Recordset::SetBookmark(Bookmark b) {
    need(d_).setBookmark(b);
}
Recordset::Bookmark Recordset::LastModified() const {
    return need(d_).lastModified;
}
std::vector<Field> Recordset::Fields() const {
    return need(d_).fields;
}
int Recordset::FieldCount() const {
    return static_cast<int>(need(d_).fields.size());
}
bool Recordset::HasField(const QString& name) const {
    // Answers false for an unknown name, where Value and SetValue raise 3265.
    return need(d_).byName.contains(lower(name));
}
QVariant Recordset::Value(const QString& field) const {
    auto& d = need(d_);
    // Const for the caller, yet reading the autonumber of a new row can reserve a number and so
    // write to the database.
    return d.value(d.col(field));
}
QVariant Recordset::Value(int index) const {
    return need(d_).value(index);
}
void Recordset::SetValue(const QString& field, const QVariant& value) {
    auto& d = need(d_);
    d.set(d.col(field), value);
}
void Recordset::SetValue(int index, const QVariant& value) {
    need(d_).set(index, value);
}
void Recordset::Requery() {
    need(d_).requery();
}

} // namespace dao
