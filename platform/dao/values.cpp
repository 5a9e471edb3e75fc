// Values between SQLite storage and DAO callers: Boolean -1/0, range-checked integers,
// Currency at 4 decimals, Single rounded on write, dates as ISO text, Null kept apart.
#include "platform/dao/internal.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

namespace dao {
namespace {

// Shared by every date path here. isIsoShape checks the same 19-character layout by hand, so the
// two must change together, and rows already stored keep the old form.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

bool isNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

[[noreturn]] void mismatch(const QString& field) {
    Raise(3421, {field});
}

// Gives a 64-bit result that the caller narrows and range-checks. A value too large for 64 bits
// raises 3349; one that is no number at all raises 3421 with the field's name.
qint64 toInteger(const QVariant& v, const QString& field) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        // True is -1, not 1, so True sent to a Byte field falls below 0 and ToFieldValue raises
        // 3349.
        return v.toBool() ? -1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
        return v.toLongLong();
    case QMetaType::ULongLong:
        // Above the signed maximum, toLongLong would wrap to a negative number, so the test must
        // come first.
        if (v.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) Raise(3349);
        return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        double d = v.toDouble();
        // The bound lies just under 2^63, about 9.223e18: casting a double outside the qint64
        // range is undefined. NaN fails the isfinite test, since no comparison with it would be
        // true.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18) Raise(3349);
        return static_cast<qint64>(std::nearbyint(d)); // ties to even, as Jet rounds
    }
    case QMetaType::QString: {
        QString s = v.toString().trimmed();
        bool ok = false;
        // Whole numbers are tried first and keep all their digits; only text with something more,
        // such as decimals, goes through Currency.
        qint64 n = s.toLongLong(&ok);
        if (ok) return n;
        Currency c;
        // raw() counts ten-thousandths. After rounded(0) it is a whole multiple of 10000, so the
        // division loses nothing: raw 30000 gives 3.
        if (Currency::parse(s, c)) return Currency::fromRaw(c.raw()).rounded(0).raw() / 10000;
        mismatch(field);
    }
    default:
        // The id of Currency is registered at run time, so it cannot be a case label and is tested
        // here.
        if (v.canConvert<Currency>() && v.typeId() == qMetaTypeId<Currency>())
            return v.value<Currency>().rounded(0).raw() / 10000;
        mismatch(field);
    }
}

// Text is read with a decimal point first, then with commas turned into points: "12,5" gives 12.5,
// while "1,234.5" becomes "1.234.5" and raises 3421. The result may be infinite or NaN; callers
// that cannot hold such a value test for it.
double toReal(const QVariant& v, const QString& field) {
    if (v.typeId() == qMetaTypeId<Currency>()) return v.value<Currency>().toDouble();
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1.0 : 0.0;
    if (v.typeId() == QMetaType::QString) {
        Currency c;
        QString s = v.toString().trimmed();
        bool ok = false;
        double d = s.toDouble(&ok);
        if (!ok) {
            QString t = s;
            d = t.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        }
        if (!ok) mismatch(field);
        return d;
    }
    bool ok = false;
    double d = v.toDouble(&ok);
    if (!ok) mismatch(field);
    return d;
}

// The formats are tried in order and each must match the whole text: "2024-03-05" fails the first
// and matches the second, at midnight. With slashes the day comes first, so "05/03/2024" is 5
// March. A number is not taken as a date and raises 3421.
QDateTime toDate(const QVariant& v, const QString& field) {
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QString) {
        QString s = v.toString().trimmed();
        for (const QString& f :
             {kDateFormat, QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd/MM/yyyy HH:mm:ss"),
              QStringLiteral("dd/MM/yyyy"), QStringLiteral("yyyy-MM-ddTHH:mm:ss")}) {
            QDateTime dt = QDateTime::fromString(s, f);
            if (dt.isValid()) return dt;
        }
    }
    mismatch(field);
}

} // namespace

// Bytes taken by a fixed-width type. Text, memo, binary and unknown types give 0, because the type
// alone does not set their length.
int TypeSize(int type) {
    switch (type) {
    case dbBoolean:
    case dbByte:
        return 1;
    case dbInteger:
        return 2;
    case dbLong:
    case dbSingle:
        return 4;
    case dbCurrency:
    case dbDouble:
    case dbDate:
        return 8;
    default:
        return 0;
    }
}

// The C++ type of the result matters as much as its value: bindValue looks at that type alone to
// choose the storage form. Null passes for each field type and comes back as an invalid QVariant,
// so required fields must be checked elsewhere.
QVariant ToFieldValue(int type, const QVariant& value, const QString& field) {
    if (isNull(value)) return QVariant();
    switch (type) {
    case dbBoolean:
        // Text that is none of these words goes on to toInteger: "-1" and "3" give True, "0" gives
        // False, "abc" raises 3421. Fractions are rounded before the test, so 0.4 gives False.
        if (value.typeId() == QMetaType::QString) {
            QString s = value.toString().trimmed().toLower();
            if (s == QLatin1String("true") || s == QLatin1String("vrai") || s == QLatin1String("oui") ||
                s == QLatin1String("yes"))
                return true;
            if (s == QLatin1String("false") || s == QLatin1String("faux") || s == QLatin1String("non") ||
                s == QLatin1String("no"))
                return false;
        }
        return toInteger(value, field) != 0;
    case dbByte:
    case dbInteger:
    case dbLong: {
        qint64 n = toInteger(value, field);
        // The limits are compared in 64 bits, before narrowing: 40000 raises 3349 for an Integer
        // but fits a Long.
        qint64 lo = type == dbByte ? 0 : (type == dbInteger ? -32768 : std::numeric_limits<qint32>::min());
        qint64 hi = type == dbByte ? 255 : (type == dbInteger ? 32767 : std::numeric_limits<qint32>::max());
        if (n < lo || n > hi) Raise(3349);
        // Byte, Integer and Long all travel as int, the same form fromValue gives when it reads
        // them back.
        return static_cast<int>(n);
    }
    case dbCurrency: {
        Currency c;
        if (value.typeId() == qMetaTypeId<Currency>())
            c = value.value<Currency>();
        else if (value.typeId() == QMetaType::QString) {
            if (!Currency::parse(value.toString(), c)) mismatch(field);
        } else {
            // Tested before the conversion, so that fromDouble gets only finite amounts within the
            // exact range.
            const double d = toReal(value, field);
            if (!std::isfinite(d) || std::fabs(d) > Currency::MaxExact) Raise(3349);
            c = Currency::fromDouble(d);
        }
        // Repeated for amounts that arrived as Currency or as text, which did not pass the test
        // above.
        if (std::fabs(c.toDouble()) > Currency::MaxExact) Raise(3349);
        return QVariant::fromValue(c);
    }
    case dbSingle: {
        double d = toReal(value, field);
        // A finite double beyond the float range has no defined float value, hence 3349. An
        // infinity converts as it is and passes.
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) Raise(3349);
        return static_cast<float>(d);
    }
    case dbDouble:
        return toReal(value, field);
    case dbDate:
        return toDate(value, field);
    case dbText:
    case dbMemo:
        if (value.typeId() == qMetaTypeId<Currency>()) return value.value<Currency>().toString();
        // The Boolean case above accepts these two words, so a Boolean copied through a text field
        // can be read back.
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("Vrai") : QStringLiteral("Faux");
        if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().toString(kDateFormat);
        // SQLite functions such as length() stop at the first NUL character, so text holding one
        // is refused rather than stored half visible.
        if (value.toString().contains(QChar(0))) mismatch(field);
        return value.toString();
    case dbLongBinary:
        return value.toByteArray();
    default:
        return value;
    }
}

namespace detail {

// The format has no milliseconds: a date loses them when it is bound and compares unequal to the
// original if it had any.
QString dateToText(const QDateTime& dt) {
    return dt.toString(kDateFormat);
}

namespace {
// The number of `n` digits at `p`, or -1.
int digits(const char* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// The slow, general reading: what a stored text that is not exactly ISO gives.
QVariant dateByFormat(const QString& t) {
    // When the whole text does not match, its first ten characters are tried as a date at
    // midnight: "2024-03-05T10:20" gives 5 March 2024, 00:00. If that fails too, the text itself
    // is returned, so a date column can yield a QString.
    QDateTime dt = QDateTime::fromString(t, kDateFormat);
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return dt.isValid() ? QVariant(dt) : QVariant(t);
}
} // namespace

void settleTimeZone() {
    // The initialiser of a local static runs once, even when several threads arrive together. It
    // changes the process environment, so the first call belongs before other threads read it. A
    // TZ that is already set is left alone.
    static const bool settled = [] {
        if (!qEnvironmentVariableIsSet("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime"))) {
            qputenv("TZ", ":/etc/localtime");
            // Makes the C library take the new TZ into account, tzname included, which plainDay
            // compares.
            tzset();
        }
        return true;
    }();
    (void)settled;
}

namespace {
// True when the local offset is the same all day long. Days repeat in a show's rows, so each is
// looked at once; the answers go when the zone changes.
bool plainDay(const QDate& d) {
    // One table per thread, so no lock is needed. The zone names are copied as strings because
    // tzset can change what tzname points to.
    thread_local QHash<qint64, bool> days;
    thread_local std::string zone[2];
    if (zone[0] != tzname[0] || zone[1] != tzname[1]) {
        days.clear();
        zone[0] = tzname[0];
        zone[1] = tzname[1];
    }
    auto it = days.constFind(d.toJulianDay());
    if (it != days.cend()) return *it;
    // Compares the offset at this midnight and at the next. In Paris, 31 March 2024 starts at +1 h
    // and 1 April at +2 h, so 31 March is not plain.
    const bool plain =
        QDateTime(d, QTime(0, 0)).offsetFromUtc() == QDateTime(d.addDays(1), QTime(0, 0)).offsetFromUtc();
    // Limits the memory to some 54 years of days. Dropping everything is harmless, as an answer
    // can be worked out again; it comes before the insert so that the new one stays.
    if (days.size() > 20000) days.clear();
    days.insert(d.toJulianDay(), plain);
    return plain;
}
} // namespace

// Checks the layout only: "2024-99-99 99:99:99" passes, and isoDateTime then rejects it as a date.
// Where sep is 0 a digit is expected.
bool isIsoShape(const char* text, int size) {
    if (!text || size != 19) return false;
    for (int i = 0; i < 19; ++i) {
        const char sep = i == 4 || i == 7 ? '-' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : 0;
        if (sep ? text[i] != sep : (text[i] < '0' || text[i] > '9')) return false;
    }
    return true;
}

// An invalid result means only that this quick path declines the text, not that the date is bad:
// dateFromText then tries the general parser.
QDateTime isoDateTime(const char* text, int size) {
    // Read field by field: the general format parser costs several times the rest of a row.
    if (!isIsoShape(text, size)) return QDateTime();
    // The offsets rest on the shape just checked: "2024-03-05 14:07:09" gives 2024, 3, 5 and then
    // 14, 7, 9.
    const QDate d(digits(text, 4), digits(text + 5, 2), digits(text + 8, 2));
    const QTime t(digits(text + 11, 2), digits(text + 14, 2), digits(text + 17, 2));
    // A day on which the local offset changes (an hour skipped or met twice) is left to the
    // general rule, which decides those hours its own way.
    if (!d.isValid() || !t.isValid() || !plainDay(d)) return QDateTime();
    const QDateTime dt(d, t);
    // Read back and compared, so that a local time which Qt had to move is not returned as the
    // stored one.
    return dt.isValid() && dt.date() == d && dt.time() == t ? dt : QDateTime();
}

QVariant dateFromText(const char* text, int size) {
    const QDateTime dt = isoDateTime(text, size);
    return dt.isValid() ? QVariant(dt) : dateByFormat(QString::fromUtf8(text, size));
}

// Writes the form that fromValue expects to read. Parameter numbers start at 1 in SQLite, while
// the columns read by fromStorage start at 0.
void bindValue(sqlite3_stmt* s, int i, const QVariant& v) {
    if (isNull(v)) {
        sqlite3_bind_null(s, i);
        return;
    }
    int t = v.typeId();
    if (t == qMetaTypeId<Currency>()) {
        // Stored as a double; fromValue goes back through Currency::fromDouble, which restores the
        // Currency type.
        sqlite3_bind_double(s, i, v.value<Currency>().toDouble());
        return;
    }
    switch (t) {
    case QMetaType::Bool:
        // Stored as -1 for True; reading accepts any non-zero number.
        sqlite3_bind_int(s, i, v.toBool() ? -1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        sqlite3_bind_int64(s, i, v.toLongLong());
        break;
    case QMetaType::Float:
        // Widening a float to double is exact, so the cast back in fromValue finds the same
        // Single.
        sqlite3_bind_double(s, i, static_cast<double>(v.toFloat()));
        break;
    case QMetaType::Double:
        sqlite3_bind_double(s, i, v.toDouble());
        break;
    case QMetaType::QDateTime: {
        QByteArray b = dateToText(v.toDateTime()).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. That is needed because the
        // array is destroyed at the end of this case, before the statement runs.
        sqlite3_bind_text(s, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDate: {
        // Midnight is added so that a plain date gets the same 19-character form as the others and
        // sorts with them.
        QByteArray b = dateToText(QDateTime(v.toDate(), QTime(0, 0))).toUtf8();
        sqlite3_bind_text(s, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QByteArray: {
        QByteArray b = v.toByteArray();
        sqlite3_bind_blob(s, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        QByteArray b = v.toString().toUtf8();
        sqlite3_bind_text(s, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    }
    }
}

namespace {
// A stored value as the field of `type` holds it. Read through the column's value object: each
// sqlite3_column_* call takes the connection's lock again, the value's own calls do not (a
// statement is only stepped and read by one thread at a time).
QVariant fromValue(int type, sqlite3_value* v) {
    // Asked before any text or blob is read: such a read may convert the value, after which its
    // type is undefined.
    int st = sqlite3_value_type(v);
    if (st == SQLITE_NULL) return QVariant();
    switch (type) {
    case dbBoolean:
        return sqlite3_value_int64(v) != 0;
    case dbByte:
    case dbInteger:
    case dbLong:
        // Other storage falls through to the switch below and keeps its own type: a stored 2.5 in
        // a Long column comes back as the double 2.5, not cut to 2.
        if (st == SQLITE_INTEGER) return static_cast<int>(sqlite3_value_int64(v));
        break;
    case dbCurrency:
        return QVariant::fromValue(Currency::fromDouble(sqlite3_value_double(v)));
    case dbSingle:
        return static_cast<float>(sqlite3_value_double(v));
    case dbDouble:
        return sqlite3_value_double(v);
    case dbDate:
        // A number in a date column is read as its text; 5 matches no format and comes back as
        // "5".
        return dateFromText(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    case dbText:
    case dbMemo:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                 sqlite3_value_bytes(v));
    case dbLongBinary:
        return QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    default:
        break;
    }
    // Untyped (expressions) or a value whose storage does not match its declared type.
    switch (st) {
    case SQLITE_INTEGER: {
        qint64 n = sqlite3_value_int64(v);
        // An int when it fits, otherwise 64 bits: 3000000000 stays a qint64 instead of wrapping.
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return static_cast<int>(n);
        return n;
    }
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                 sqlite3_value_bytes(v));
    }
}
} // namespace

QVariant fromStorage(int type, sqlite3_stmt* s, int col) {
    return fromValue(type, sqlite3_column_value(s, col));
}

// Copies the types, so the field list need not outlive the reader. Each field also gets a
// remembered text and a flag saying whether that text belongs to the row last read.
RowReader::RowReader(const std::vector<Field>& fields, int first)
    : first_(first), last_(fields.size()), known_(fields.size(), 0) {
    types_.reserve(fields.size());
    for (const Field& f : fields) types_.push_back(f.Type);
}

// Appends one value per field and does not clear `out`. `before` must point to the values this
// reader gave for the previous row, since the remembered texts describe that row, and it must stay
// valid while `out` grows. Null turns reuse off.
void RowReader::read(sqlite3_stmt* s, std::vector<QVariant>& out, const QVariant* before) {
    for (size_t i = 0; i < types_.size(); ++i) {
        sqlite3_value* v = sqlite3_column_value(s, first_ + static_cast<int>(i));
        const int type = types_[i];
        if ((type != dbText && type != dbMemo && type != dbDate) || sqlite3_value_type(v) != SQLITE_TEXT) {
            // Forgets the remembered text. For rows "A", Null, "A", the third would otherwise
            // match the first row's text and copy the Null of the second.
            known_[i] = 0;
            out.push_back(fromValue(type, v));
            continue;
        }
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const int size = sqlite3_value_bytes(v);
        std::string& last = last_[i];
        // The sizes are compared first, so memcmp stays within both texts. Equal bytes decode to
        // an equal value, which saves parsing a repeated date or text.
        if (before && known_[i] && last.size() == static_cast<size_t>(size) &&
            std::memcmp(last.data(), text, last.size()) == 0) {
            out.push_back(before[i]);
            continue;
        }
        // Done even without `before`, so that the next row can be compared.
        last.assign(text, static_cast<size_t>(size));
        known_[i] = 1;
        out.push_back(fromValue(type, v));
    }
}

// The counterpart of fromValue for a value already held in a QVariant. It is stricter on dates:
// text not in kDateFormat gives an invalid QDateTime rather than the text.
QVariant fromStorageValue(int type, const QVariant& raw) {
    if (isNull(raw)) return QVariant();
    switch (type) {
    case dbBoolean:
        return raw.toLongLong() != 0;
    case dbByte:
    case dbInteger:
    case dbLong:
        return raw.toInt();
    case dbCurrency:
        return QVariant::fromValue(Currency::fromDouble(raw.toDouble()));
    case dbSingle:
        return raw.toFloat();
    case dbDouble:
        return raw.toDouble();
    case dbDate:
        return QDateTime::fromString(raw.toString(), kDateFormat);
    case dbText:
    case dbMemo:
        return raw.toString();
    default:
        return raw;
    }
}

// Declared SQLite types: chosen so that the affinity stores each Jet type faithfully and the
// Jet type can be read back from the declaration alone.
QString declFor(const Field& f) {
    // Each word returned here must be known to parseDecl, or the column loses its type when read
    // back. DATETIME has numeric affinity in SQLite, but an ISO date is not a number and so stays
    // text.
    switch (f.Type) {
    case dbBoolean:
        return QStringLiteral("BIT");
    case dbByte:
        return QStringLiteral("TINYINT");
    case dbInteger:
        return QStringLiteral("SMALLINT");
    case dbLong:
        return QStringLiteral("INTEGER");
    case dbCurrency:
        return QStringLiteral("MONEY");
    case dbSingle:
        return QStringLiteral("FLOAT");
    case dbDouble:
        return QStringLiteral("DOUBLE");
    case dbDate:
        return QStringLiteral("DATETIME");
    case dbText:
        return QStringLiteral("VARCHAR(%1)").arg(f.Size > 0 ? f.Size : 255);
    case dbMemo:
        return QStringLiteral("LONGTEXT");
    case dbLongBinary:
        return QStringLiteral("BLOB");
    default:
        return QStringLiteral("BLOB");
    }
}

namespace {
// Returns 0 for an unknown declaration. "varchar(40)" gives dbText with size 40, but "VARCHAR"
// without a length is unknown. INT, REAL and TEXT are accepted although declFor does not write
// them.
int parseDecl(const QString& decl, int* size) {
    QString d = decl.trimmed().toUpper();
    if (size) *size = 0;
    static const QRegularExpression text(QStringLiteral("^(VAR)?CHAR\\((\\d+)\\)$"));
    auto m = text.match(d);
    if (m.hasMatch()) {
        if (size) *size = m.captured(2).toInt();
        return dbText;
    }
    static const QHash<QString, int> map = {
        {QStringLiteral("BIT"), dbBoolean},      {QStringLiteral("TINYINT"), dbByte},
        {QStringLiteral("SMALLINT"), dbInteger}, {QStringLiteral("INTEGER"), dbLong},
        {QStringLiteral("INT"), dbLong},         {QStringLiteral("MONEY"), dbCurrency},
        {QStringLiteral("FLOAT"), dbSingle},     {QStringLiteral("REAL"), dbSingle},
        {QStringLiteral("DOUBLE"), dbDouble},    {QStringLiteral("DATETIME"), dbDate},
        {QStringLiteral("LONGTEXT"), dbMemo},    {QStringLiteral("TEXT"), dbMemo},
        {QStringLiteral("BLOB"), dbLongBinary},
    };
    int t = map.value(d, 0);
    if (size && t) *size = TypeSize(t);
    return t;
}
} // namespace

int typeFromDecl(const QString& decl, int* size) {
    // Every query reads its columns' declarations: the few distinct ones are parsed once.
    thread_local QHash<QString, std::pair<int, int>> known;
    auto it = known.constFind(decl);
    if (it == known.cend()) {
        int sz = 0;
        // The size is parsed even when the caller did not ask for it, since a later caller may get
        // it from the table. Unknown declarations are remembered too, as type 0.
        const int t = parseDecl(decl, &sz);
        // Must come before the insert: clearing afterwards would invalidate `it`.
        if (known.size() > 512) known.clear();
        it = known.insert(decl, {t, sz});
    }
    if (size) *size = it->second;
    return it->first;
}

} // namespace detail
} // namespace dao
