// Jet's rules for text (platform/jettext) registered on every connection, so that indexes,
// WHERE, ORDER BY and LIKE agree.
#include "platform/dao/internal.h"
#include "platform/jettext/jettext.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <cstring>
#include <vector>

namespace dao {
namespace {
QString textArg(sqlite3_value* v) {
    auto t = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return t ? QString::fromUtf8(t, sqlite3_value_bytes(v)) : QString();
}

void likeFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QChar esc;
    if (argc == 3) {
        QString e = textArg(argv[2]);
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        esc = e[0];
    }
    sqlite3_result_int(ctx, jet::LikeMatch(textArg(argv[1]), textArg(argv[0]), esc));
}

void jetLikeFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, jet::JetLike(textArg(argv[0]), textArg(argv[1])));
}

void caseFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    bool up = sqlite3_user_data(ctx) != nullptr;
    QByteArray r = (up ? textArg(argv[0]).toUpper() : textArg(argv[0]).toLower()).toUtf8();
    sqlite3_result_text(ctx, r.constData(), static_cast<int>(r.size()), SQLITE_TRANSIENT);
}

// jetnumber(x, integer): a text that reads as a number becomes that number (rounded to an
// integer, ties to even, when asked); anything else comes back unchanged for the checks to refuse.
void numberFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    if (sqlite3_value_type(v) != SQLITE_TEXT) {
        sqlite3_result_value(ctx, v);
        return;
    }
    bool integer = sqlite3_value_int(argv[1]) != 0;
    Currency c;
    QString t = textArg(v).trimmed();
    bool ok = false;
    double d = t.toDouble(&ok);
    if (!ok) d = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || t.isEmpty()) {
        sqlite3_result_value(ctx, v);
        return;
    }
    if (integer)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(std::nearbyint(d)));
    else
        sqlite3_result_double(ctx, d);
}

// jettext(x, type): a stored value of the Jet type `type` as the text a Text field gets from it
// (the layer's own conversion, so a type change writes what a recordset write would).
void textFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    QVariant raw;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
        raw = static_cast<qlonglong>(sqlite3_value_int64(v));
        break;
    case SQLITE_FLOAT:
        raw = sqlite3_value_double(v);
        break;
    case SQLITE_TEXT:
        sqlite3_result_value(ctx, v);
        return;
    default:
        raw = QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
        break;
    }
    try {
        const QByteArray t = ToFieldValue(dbText, detail::fromStorageValue(sqlite3_value_int(argv[1]), raw))
                                 .toString()
                                 .toUtf8();
        sqlite3_result_text(ctx, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    } catch (const Error& e) {
        const QByteArray m = QByteArrayLiteral("jet:") + QByteArray::number(e.Number()) + ':';
        sqlite3_result_error(ctx, m.constData(), static_cast<int>(m.size()));
    }
}

int collate(void*, int la, const void* pa, int lb, const void* pb) {
    return jet::CompareUtf8(la, pa, lb, pb);
}

// jetvalue(x, type, field): true when x is a value a field of that Jet type holds; otherwise the
// statement fails with "jet:<number>:<field>", even where rows breaking a rule would be skipped:
// a value of the wrong type is an error, as Jet reports it.
void valueFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    const int st = sqlite3_value_type(v);
    const int type = sqlite3_value_int(argv[1]);
    auto fail = [&](int number) {
        QByteArray m = QByteArrayLiteral("jet:") + QByteArray::number(number) + ':' +
                       QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(argv[2])));
        sqlite3_result_error(ctx, m.constData(), static_cast<int>(m.size()));
    };
    if (st == SQLITE_NULL) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    switch (type) {
    case dbBoolean:
        if (st != SQLITE_INTEGER || (sqlite3_value_int64(v) != 0 && sqlite3_value_int64(v) != -1))
            return fail(3421);
        break;
    case dbByte:
    case dbInteger:
    case dbLong:
        if (st != SQLITE_INTEGER) return fail(3421);
        break;
    case dbCurrency:
        if (st != SQLITE_INTEGER && st != SQLITE_FLOAT) return fail(3421);
        // Beyond this a double no longer holds four decimals exactly.
        if (std::fabs(sqlite3_value_double(v)) > Currency::MaxExact) return fail(3349);
        break;
    case dbSingle:
    case dbDouble:
        if (st != SQLITE_INTEGER && st != SQLITE_FLOAT) return fail(3421);
        break;
    case dbDate: {
        if (st != SQLITE_TEXT) return fail(3421);
        const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const int n = sqlite3_value_bytes(v);
        if (!detail::isIsoShape(t, n)) return fail(3421);
        if (!detail::isoDateTime(t, n).isValid() &&
            !QDateTime::fromString(QString::fromUtf8(t, n), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid())
            return fail(3421);
        break;
    }
    case dbText:
    case dbMemo:
        if (st != SQLITE_TEXT) return fail(3421);
        if (static_cast<int>(strlen(reinterpret_cast<const char*>(sqlite3_value_text(v)))) !=
            sqlite3_value_bytes(v))
            return fail(3421); // U+0000 inside: SQLite's length() and most readers stop there
        break;
    default:
        break;
    }
    sqlite3_result_int(ctx, 1);
}

// jetnot(x): Jet's NOT for Yes/No, -1 for 0 and 0 for any other value (SQLite's NOT gives 1 and 0).
void notFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int(ctx, sqlite3_value_double(argv[0]) == 0 ? -1 : 0);
}

} // namespace

namespace detail {

void registerFunctions(sqlite3* db) {
    sqlite3_create_collation(db, "JET", SQLITE_UTF8, nullptr, collate);
    int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "like", 2, flags, nullptr, likeFunc, nullptr, nullptr);
    sqlite3_create_function(db, "like", 3, flags, nullptr, likeFunc, nullptr, nullptr);
    sqlite3_create_function(db, "jetlike", 2, flags, nullptr, jetLikeFunc, nullptr, nullptr);
    sqlite3_create_function(db, "jetnumber", 2, flags, nullptr, numberFunc, nullptr, nullptr);
    sqlite3_create_function(db, "jetvalue", 3, flags, nullptr, valueFunc, nullptr, nullptr);
    sqlite3_create_function(db, "jettext", 2, flags, nullptr, textFunc, nullptr, nullptr);
    sqlite3_create_function(db, "jetnot", 1, flags, nullptr, notFunc, nullptr, nullptr);
    static int up = 1;
    sqlite3_create_function(db, "ucase", 1, flags, &up, caseFunc, nullptr, nullptr);
    sqlite3_create_function(db, "lcase", 1, flags, nullptr, caseFunc, nullptr, nullptr);
}

} // namespace detail
} // namespace dao
