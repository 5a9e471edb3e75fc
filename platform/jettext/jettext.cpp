// Jet's rules for text: comparison without regard to case (accented capitals included) and
// its LIKE, for the database engine's SQL functions and for every program that matches names.
#include "platform/jettext/jettext.h"

#include <cstdint>
#include <vector>

namespace jet {
namespace {

// The letters a text sorts by: accents dropped, "œ" spelt out as "oe" so that "Cœur" sorts
// beside "Coeur" (the accents and the ligature still tell the two apart afterwards).
QString baseLetters(const QString& s) {
    QString d = s.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (QChar c : d) {
        if (c.unicode() == 0x0152)
            out.append(QLatin1String("OE"));
        else if (c.unicode() == 0x0153)
            out.append(QLatin1String("oe"));
        else if (!c.isMark())
            out.append(c);
    }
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

int collate(int la, const void* pa, int lb, const void* pb) {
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

} // namespace

int CompareUtf8(int la, const void* a, int lb, const void* b) {
    return collate(la, a, lb, b);
}

int CompareText(const QString& a, const QString& b) {
    QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    return collate(static_cast<int>(ua.size()), ua.constData(), static_cast<int>(ub.size()), ub.constData());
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

bool LikeMatch(const QString& value, const QString& pattern, QChar escape) {
    return matchTokens(compileLike(pattern, escape.toCaseFolded()), value.toCaseFolded());
}

} // namespace jet
