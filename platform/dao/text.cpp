// Jet's rules for text: comparison without regard to case (accented capitals included) and
// its LIKE, registered on every connection so that indexes, WHERE, ORDER BY and LIKE agree.
#include "platform/dao/internal.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <cstring>
#include <vector>

namespace dao {
namespace {

QString baseLetters(const QString& s) {
    QString d = s.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (QChar c : d)
        if (!c.isMark()) out.append(c);
    return out;
}

int sign(int v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

int compareSlow(const QString& a, const QString& b) {
    // Base letters first, so that "é" sorts beside "e"; then the accents decide.
    int r = baseLetters(a).compare(baseLetters(b), Qt::CaseInsensitive);
    if (r != 0) return sign(r);
    return sign(a.normalized(QString::NormalizationForm_C)
                    .compare(b.normalized(QString::NormalizationForm_C), Qt::CaseInsensitive));
}

int collate(void*, int la, const void* pa, int lb, const void* pb) {
    auto a = static_cast<const unsigned char*>(pa);
    auto b = static_cast<const unsigned char*>(pb);
    int n = la < lb ? la : lb;
    for (int i = 0; i < n; ++i) {
        unsigned char ca = a[i], cb = b[i];
        if ((ca | cb) & 0x80) goto slow;
        if (ca >= 'A' && ca <= 'Z') ca += 32;
        if (cb >= 'A' && cb <= 'Z') cb += 32;
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (la == lb) return 0;
    {
        const unsigned char* rest = la > lb ? a + n : b + n;
        int restLen = (la > lb ? la : lb) - n;
        for (int i = 0; i < restLen; ++i)
            if (rest[i] & 0x80) goto slow;
    }
    return la < lb ? -1 : 1;
slow:
    return compareSlow(QString::fromUtf8(reinterpret_cast<const char*>(a), la),
                       QString::fromUtf8(reinterpret_cast<const char*>(b), lb));
}

// A compiled pattern: both LIKE and Jet's syntax compile to these tokens.
struct Token {
    enum Kind { Lit, One, Any, Digit, Class } kind;
    QString chars; // Lit: the char; Class: pairs of range bounds
    bool negated = false;
};

bool matchTokens(const std::vector<Token>& p, const QString& s) {
    auto fits = [](const Token& t, QChar c) {
        switch (t.kind) {
        case Token::Lit:
            return t.chars[0] == c;
        case Token::One:
            return true;
        case Token::Digit:
            return c.isDigit();
        case Token::Class: {
            bool in = false;
            for (int i = 0; i + 1 < t.chars.size(); i += 2)
                if (c >= t.chars[i] && c <= t.chars[i + 1]) in = true;
            return in != t.negated;
        }
        case Token::Any:
            break;
        }
        return false;
    };
    size_t pi = 0, si = 0, starP = SIZE_MAX, starS = 0;
    const size_t n = static_cast<size_t>(s.size());
    while (si < n) {
        if (pi < p.size() && p[pi].kind == Token::Any) {
            starP = pi++;
            starS = si;
        } else if (pi < p.size() && fits(p[pi], s[static_cast<qsizetype>(si)])) {
            ++pi;
            ++si;
        } else if (starP != SIZE_MAX) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi].kind == Token::Any) ++pi;
    return pi == p.size();
}

std::vector<Token> compileLike(const QString& pattern, QChar escape) {
    std::vector<Token> out;
    QString p = pattern.toCaseFolded();
    for (qsizetype i = 0; i < p.size(); ++i) {
        QChar c = p[i];
        if (!escape.isNull() && c == escape && i + 1 < p.size()) {
            out.push_back({Token::Lit, QString(p[++i])});
        } else if (c == QLatin1Char('%')) {
            out.push_back({Token::Any, {}});
        } else if (c == QLatin1Char('_')) {
            out.push_back({Token::One, {}});
        } else {
            out.push_back({Token::Lit, QString(c)});
        }
    }
    return out;
}

// Jet: * ? # [abc] [a-z] [!x]; a bracket that never closes is a literal.
std::vector<Token> compileJet(const QString& pattern, bool* hasClass = nullptr) {
    std::vector<Token> out;
    QString p = pattern.toCaseFolded();
    if (hasClass) *hasClass = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        QChar c = p[i];
        if (c == QLatin1Char('*')) {
            out.push_back({Token::Any, {}});
        } else if (c == QLatin1Char('?')) {
            out.push_back({Token::One, {}});
        } else if (c == QLatin1Char('#')) {
            out.push_back({Token::Digit, {}});
            if (hasClass) *hasClass = true;
        } else if (c == QLatin1Char('[')) {
            // A ']' right after '[' is the bracket's first character, not its end.
            const bool first = i + 1 < p.size() && p[i + 1] == QLatin1Char(']');
            qsizetype close = p.indexOf(QLatin1Char(']'), first ? i + 2 : i + 1);
            if (close < 0) {
                out.push_back({Token::Lit, QString(c)});
                continue;
            }
            QString body = p.mid(i + 1, close - i - 1);
            i = close;
            Token t{Token::Class, {}};
            if (body.startsWith(QLatin1Char('!')) && body.size() > 1) {
                t.negated = true;
                body.remove(0, 1);
            }
            for (qsizetype k = 0; k < body.size(); ++k) {
                if (k + 2 < body.size() && body[k + 1] == QLatin1Char('-')) {
                    t.chars += body[k];
                    t.chars += body[k + 2];
                    k += 2;
                } else {
                    t.chars += body[k];
                    t.chars += body[k];
                }
            }
            if (!t.negated && t.chars.size() == 2 && t.chars[0] == t.chars[1]) {
                out.push_back({Token::Lit, QString(t.chars[0])}); // [*] [?] [#] [[] quote one char
            } else {
                out.push_back(t);
                if (hasClass) *hasClass = true;
            }
        } else {
            out.push_back({Token::Lit, QString(c)});
        }
    }
    return out;
}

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
        esc = e[0].toCaseFolded();
    }
    sqlite3_result_int(ctx, matchTokens(compileLike(textArg(argv[0]), esc), textArg(argv[1]).toCaseFolded()));
}

void jetLikeFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, JetLike(textArg(argv[0]), textArg(argv[1])));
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
        static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
        const QString t = textArg(v);
        if (st != SQLITE_TEXT || !iso.match(t).hasMatch() ||
            !QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid())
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

int CompareText(const QString& a, const QString& b) {
    QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    return collate(nullptr, static_cast<int>(ua.size()), ua.constData(), static_cast<int>(ub.size()),
                   ub.constData());
}

bool JetLike(const QString& value, const QString& pattern) {
    return matchTokens(compileJet(pattern), value.toCaseFolded());
}

QString LikeEscape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

bool LikeFromJet(const QString& jetPattern, QString& out) {
    bool hasClass = false;
    std::vector<Token> tokens = compileJet(jetPattern, &hasClass);
    if (hasClass) return false;
    // compileJet folds case; rebuild from the original text to keep the caller's letters.
    out.clear();
    for (qsizetype i = 0; i < jetPattern.size(); ++i) {
        QChar c = jetPattern[i];
        if (c == QLatin1Char('*')) {
            out += QLatin1Char('%');
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('_');
        } else if (c == QLatin1Char('[')) {
            qsizetype close = jetPattern.indexOf(QLatin1Char(']'), i + 2);
            if (close == i + 2) {
                out += LikeEscape(QString(jetPattern[i + 1]));
                i = close;
            } else {
                out += c; // an unclosed bracket is a literal
            }
        } else {
            out += LikeEscape(QString(c));
        }
    }
    return true;
}

namespace detail {

void registerFunctions(sqlite3* db) {
    sqlite3_create_collation(db, "JET", SQLITE_UTF8, nullptr, collate);
    int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "like", 2, flags, nullptr, likeFunc, nullptr, nullptr);
    sqlite3_create_function(db, "like", 3, flags, nullptr, likeFunc, nullptr, nullptr);
    sqlite3_create_function(db, "jetlike", 2, flags, nullptr, jetLikeFunc, nullptr, nullptr);
    sqlite3_create_function(db, "jetnumber", 2, flags, nullptr, numberFunc, nullptr, nullptr);
    sqlite3_create_function(db, "jetvalue", 3, flags, nullptr, valueFunc, nullptr, nullptr);
    sqlite3_create_function(db, "jetnot", 1, flags, nullptr, notFunc, nullptr, nullptr);
    static int up = 1;
    sqlite3_create_function(db, "ucase", 1, flags, &up, caseFunc, nullptr, nullptr);
    sqlite3_create_function(db, "lcase", 1, flags, nullptr, caseFunc, nullptr, nullptr);
}

} // namespace detail
} // namespace dao
