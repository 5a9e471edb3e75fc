// Jet's rules for text (platform/jettext) registered on every connection, so that indexes,
// WHERE, ORDER BY and LIKE agree.
#include "platform/dao/internal.h"
#include "platform/jettext/jettext.h"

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

int collate(void*, int la, const void* pa, int lb, const void* pb) {
    return jet::CompareUtf8(la, pa, lb, pb);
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
    static int up = 1;
    sqlite3_create_function(db, "ucase", 1, flags, &up, caseFunc, nullptr, nullptr);
    sqlite3_create_function(db, "lcase", 1, flags, nullptr, caseFunc, nullptr, nullptr);
}

} // namespace detail
} // namespace dao
