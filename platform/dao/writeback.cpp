#include "platform/dao/writeback.h"

#include <QDateTime>
#include <cmath>
#include <optional>

namespace dao {

namespace {

QString Quoted(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// The value as a number in ten-thousandths, when it is one (Boolean as stored, -1/0).
std::optional<long double> Number(const QVariant& v) {
    if (v.userType() == qMetaTypeId<Currency>()) return static_cast<long double>(v.value<Currency>().raw());
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -10000.0L : 0.0L;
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

bool SameValue(const QVariant& a, const QVariant& b) {
    const auto vide = [](const QVariant& v) {
        return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
    };
    // A record box shows Null and the empty text alike: neither is a change from the other.
    if (vide(a) && vide(b)) return true;
    if (a.isNull() || b.isNull() || !a.isValid() || !b.isValid()) return false;
    const std::optional<long double> na = Number(a), nb = Number(b);
    if (na && nb) {
        // A Single read back is a float widened to double: compare at its own precision.
        if (a.typeId() == QMetaType::Float || b.typeId() == QMetaType::Float)
            return static_cast<float>(*na / 10000.0L) == static_cast<float>(*nb / 10000.0L);
        return std::fabs(static_cast<double>(*na - *nb)) < 0.5;
    }
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    return a.toString() == b.toString();
}

WriteBackResult WriteBack(Database& db, const QString& table, const RowKey& key,
                          const std::vector<FieldChange>& fields) {
    WriteBackResult r;
    QString where;
    QVariantList keyValues;
    for (const auto& [name, value] : key) {
        where +=
            (where.isEmpty() ? QString() : QStringLiteral(" AND ")) + Quoted(name) + QStringLiteral(" = ?");
        keyValues << value;
    }
    std::vector<const FieldChange*> changed;
    QStringList columns{QStringLiteral("1")};
    for (const FieldChange& f : fields)
        if (!SameValue(f.loaded, f.edited)) {
            changed.push_back(&f);
            columns << Quoted(f.name);
        }
    Transaction tr(db, true);
    QStringList sets;
    QVariantList values;
    {
        Recordset rs =
            db.OpenRecordset(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                                 QStringLiteral(" FROM ") + Quoted(table) + QStringLiteral(" WHERE ") + where,
                             dbOpenSnapshot, keyValues);
        if (rs.Eof()) return r;
        r.found = true;
        for (size_t i = 0; i < changed.size(); ++i) {
            const FieldChange& f = *changed[i];
            const QVariant stored = rs.Value(static_cast<int>(i) + 1);
            if (SameValue(stored, f.loaded)) {
                sets << Quoted(f.name) + QStringLiteral(" = ?");
                values << f.edited;
                r.written << f.name;
            } else if (!SameValue(stored, f.edited)) {
                r.conflicts.push_back({f.name, stored, f.edited});
            }
        }
    }
    if (!sets.isEmpty())
        db.Execute(QStringLiteral("UPDATE ") + Quoted(table) + QStringLiteral(" SET ") +
                       sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where,
                   values + keyValues, dbFailOnError);
    tr.Commit();
    return r;
}

} // namespace dao
