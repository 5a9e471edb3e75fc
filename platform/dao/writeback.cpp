/*
 * Saves an edited row while keeping what others stored in it meanwhile. A caller takes the loaded
 * row from StoredValues, builds its changes with ChangeOf or ChangeOfText and hands them to
 * WriteBack. WriteBack keeps the edited fields, reads their present values through ReadRow, then
 * writes, skips or reports each one. SameValue makes all these comparisons, so loosening or
 * tightening it changes both what is written and what counts as a conflict.
 */
#include "platform/dao/writeback.h"

#include <QDateTime>
#include <cmath>
#include <optional>

namespace dao {

namespace {

// Names cannot be bound as parameters, so they are quoted in the SQL, with inner quotes doubled:
// a"b becomes "a""b".
QString Quoted(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// The value as a number in ten-thousandths, when it is one (Boolean as stored, -1/0).
std::optional<long double> Number(const QVariant& v) {
    if (v.userType() == qMetaTypeId<Currency>()) return static_cast<long double>(v.value<Currency>().raw());
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -10000.0L : 0.0L;
    // Texts and dates are excluded by name because QVariant reports text as convertible to double:
    // "10" and "10.0" must stay different texts.
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return std::nullopt;
    default:
        if (!v.canConvert<double>()) return std::nullopt;
        return static_cast<long double>(v.toDouble()) * 10000.0L;
    }
}

} // namespace

StoredRow StoredValues(const Recordset& rs) {
    StoredRow row;
    const int n = rs.FieldCount();
    const std::vector<Field> fields = rs.Fields();
    // Two columns of the same name leave one entry, the later value.
    for (int i = 0; i < n; ++i) row.insert(fields[static_cast<size_t>(i)].Name, rs.Value(i));
    return row;
}

FieldChange ChangeOf(const StoredRow& atLoad, const QString& name, const QVariant& shown,
                     const QVariant& edited) {
    // The exact name wins; the scan runs only when it is missing and stops at the first match.
    auto it = atLoad.constFind(name);
    for (auto i = atLoad.cbegin(); it == atLoad.cend() && i != atLoad.cend(); ++i)
        if (i.key().compare(name, Qt::CaseInsensitive) == 0) it = i;
    if (it == atLoad.cend()) Raise(3265, {name});
    // The struct takes `edited` before `shown`, the reverse of the parameters.
    return {name, it.value(), edited, shown};
}

QString InLineEndsOf(const QString& boxText, const QVariant& stored) {
    if (!stored.toString().contains(QLatin1String("\r\n"))) return boxText;
    QString t = boxText;
    // CR LF is reduced to LF first; otherwise its LF would be expanded again and give CR CR LF.
    return t.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

FieldChange ChangeOfText(const StoredRow& atLoad, const QString& name, const QString& shown,
                         const QString& edited) {
    // Called with empty values just to find `loaded`, whose line ends both texts need.
    FieldChange c = ChangeOf(atLoad, name, QVariant(), QVariant());
    c.shown = InLineEndsOf(shown, c.loaded);
    c.edited = InLineEndsOf(edited, c.loaded);
    return c;
}

bool SameValue(const QVariant& a, const QVariant& b) {
    const auto vide = [](const QVariant& v) {
        return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
    };
    // A record box shows Null and the empty text alike: neither is a change from the other.
    if (vide(a) && vide(b)) return true;
    // One side alone is Null here, so Null differs from 0 and from False.
    if (a.isNull() || b.isNull() || !a.isValid() || !b.isValid()) return false;
    const std::optional<long double> na = Number(a), nb = Number(b);
    if (na && nb) {
        // A Single read back is a float widened to double: compare at its own precision.
        if (a.typeId() == QMetaType::Float || b.typeId() == QMetaType::Float)
            return static_cast<float>(*na / 10000.0L) == static_cast<float>(*nb / 10000.0L);
        // Half a ten-thousandth of tolerance absorbs double noise: 12.5 and 12.50004 differ by 0.4
        // and are the same, 12.5 and 12.5001 differ by 1 and are not.
        return std::fabs(static_cast<double>(*na - *nb)) < 0.5;
    }
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    return a.toString() == b.toString();
}

namespace {
// Appends the key values in the order of their placeholders. The key needs at least one column,
// and a Null in it matches no row, since SQL's = is never true for Null.
QString KeyWhere(const RowKey& key, QVariantList& values) {
    QString where;
    for (const auto& [name, value] : key) {
        where +=
            (where.isEmpty() ? QString() : QStringLiteral(" AND ")) + Quoted(name) + QStringLiteral(" = ?");
        values << value;
    }
    return where;
}
} // namespace

std::optional<StoredRow> ReadRow(Database& db, const QString& table, const RowKey& key,
                                 const QStringList& names) {
    QVariantList keyValues;
    const QString where = KeyWhere(key, keyValues);
    // The constant keeps the SELECT valid when no field is asked for, so the row's existence is
    // still tested. It takes index 0, hence the i + 1 below.
    QStringList columns{QStringLiteral("1")};
    for (const QString& n : names) columns << Quoted(n);
    Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                             QStringLiteral(" FROM ") + Quoted(table) + QStringLiteral(" WHERE ") + where,
                         dbOpenSnapshot, keyValues);
    if (rs.Eof()) return std::nullopt;
    StoredRow row;
    for (int i = 0; i < names.size(); ++i) row.insert(names[i], rs.Value(i + 1));
    return row;
}

WriteBackResult WriteBack(Database& db, const QString& table, const RowKey& key,
                          const std::vector<FieldChange>& fields) {
    WriteBackResult r;
    std::vector<const FieldChange*> changed;
    QStringList names;
    for (const FieldChange& f : fields)
        if (!SameValue(f.shown.value_or(f.loaded), f.edited)) {
            changed.push_back(&f);
            names << f.name;
        }
    Transaction tr(db, true);
    const std::optional<StoredRow> now = ReadRow(db, table, key, names);
    if (!now) return r;
    r.found = true;
    QStringList sets;
    QVariantList values;
    for (const FieldChange* f : changed) {
        const QVariant stored = now->value(f->name);
        // With 10 loaded and 12 edited: 10 still stored is overwritten, 12 is left as it is, and
        // 11 is kept and reported as a conflict.
        if (SameValue(stored, f->loaded)) {
            sets << Quoted(f->name) + QStringLiteral(" = ?");
            values << f->edited;
            r.written << f->name;
        } else if (!SameValue(stored, f->edited)) {
            r.conflicts.push_back({f->name, stored, f->edited});
        }
    }
    if (!sets.isEmpty()) {
        // Called after the SET values are in the list, because the placeholders are filled by
        // position.
        const QString where = KeyWhere(key, values);
        db.Execute(QStringLiteral("UPDATE ") + Quoted(table) + QStringLiteral(" SET ") +
                       sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where,
                   values, dbFailOnError);
    }
    tr.Commit();
    return r;
}

} // namespace dao
