// Jet's rules for text: comparison without regard to case (accented capitals included) and
// its LIKE, for the database engine's SQL functions and for every program that matches names.
#include "platform/jettext/jettext.h"
#include "platform/jettext/regle.h"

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

// The Latin letters (U+0000 to U+017F: Latin-1 and Latin Extended-A), worked out once by the
// rule above, letter by letter. None of them is a mark, each one's decomposition starts with a
// base letter, and none composes with its neighbour: so a text made of them alone has the base
// letters of its letters one after the other, and is its own composed form. Such texts then
// compare by these tables without normalising anything.
constexpr char32_t kFinLatines = 0x180;

struct Latine {
    char16_t base[2]{}; // the base letters, case folded (one, or two for the ligatures)
    uint8_t nBase = 0;
    char16_t pli = 0;   // the letter itself, case folded
    bool prise = false; // false: a letter the tables cannot stand for
};

std::vector<Latine> faitLatines() {
    std::vector<Latine> t(kFinLatines);
    for (char32_t c = 0; c < kFinLatines; ++c) {
        const QString s(QChar(static_cast<char16_t>(c)));
        const QString d = s.normalized(QString::NormalizationForm_D);
        const QString b = baseLetters(s);
        Latine& l = t[c];
        if (s.front().isMark() || d.isEmpty() || d.front().combiningClass() != 0 ||
            s.normalized(QString::NormalizationForm_C) != s || b.size() > 2)
            continue;
        for (qsizetype i = 0; i < b.size(); ++i) l.base[i] = b[i].toCaseFolded().unicode();
        l.nBase = static_cast<uint8_t>(b.size());
        l.pli = s.front().toCaseFolded().unicode();
        l.prise = true;
    }
    return t;
}

const std::vector<Latine>& latines() {
    static const std::vector<Latine> t = faitLatines();
    return t;
}

// The letters of a UTF-8 text one by one; the text was checked by latinesSeules.
struct Lecteur {
    const unsigned char* p;
    const unsigned char* fin;
    bool reste() const { return p < fin; }
    char32_t suivante() {
        const unsigned char c = *p++;
        if (c < 0x80) return c;
        return (static_cast<char32_t>(c & 0x1F) << 6) | (*p++ & 0x3F);
    }
};

// True when the text is well-formed UTF-8 made only of letters the tables stand for.
bool latinesSeules(const unsigned char* p, int n, const std::vector<Latine>& t) {
    for (int i = 0; i < n; ++i) {
        const unsigned char c = p[i];
        if (c < 0x80) continue;
        // Two bytes, up to U+017F: the leads C2 to C5 (C0 and C1 would be overlong).
        if (c < 0xC2 || c > 0xC5 || i + 1 >= n || (p[i + 1] & 0xC0) != 0x80) return false;
        if (!t[(static_cast<char32_t>(c & 0x1F) << 6) | (p[i + 1] & 0x3F)].prise) return false;
        ++i;
    }
    return true;
}

// The case-folded base letters of a text, one UTF-16 unit at a time; -1 at its end.
struct Bases {
    Lecteur l;
    const std::vector<Latine>& t;
    char16_t attente = 0;
    bool enAttente = false;
    int suivante() {
        if (enAttente) {
            enAttente = false;
            return attente;
        }
        while (l.reste()) {
            const Latine& x = t[l.suivante()];
            if (x.nBase == 0) continue;
            if (x.nBase == 2) {
                attente = x.base[1];
                enAttente = true;
            }
            return x.base[0];
        }
        return -1;
    }
};

// compareSlow on two texts of Latin letters: the base letters first, then the letters themselves,
// both without regard to case; a text that ends first sorts first.
int compareLatines(const unsigned char* a, int la, const unsigned char* b, int lb,
                   const std::vector<Latine>& t) {
    Bases ba{{a, a + la}, t}, bb{{b, b + lb}, t};
    for (;;) {
        const int x = ba.suivante(), y = bb.suivante();
        if (x != y) return x < y ? -1 : 1; // the end (-1) sorts first
        if (x < 0) break;
    }
    Lecteur ra{a, a + la}, rb{b, b + lb};
    while (ra.reste() && rb.reste()) {
        const char16_t x = t[ra.suivante()].pli, y = t[rb.suivante()].pli;
        if (x != y) return x < y ? -1 : 1;
    }
    return ra.reste() == rb.reste() ? 0 : (ra.reste() ? 1 : -1);
}

int collate(int la, const void* pa, int lb, const void* pb) {
    auto a = static_cast<const unsigned char*>(pa);
    auto b = static_cast<const unsigned char*>(pb);
    int n = la < lb ? la : lb;
    for (int i = 0; i < n; ++i) {
        unsigned char ca = a[i], cb = b[i];
        if ((ca | cb) & 0x80) goto latin;
        if (ca >= 'A' && ca <= 'Z') ca += 32;
        if (cb >= 'A' && cb <= 'Z') cb += 32;
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (la == lb) return 0;
    {
        const unsigned char* rest = la > lb ? a + n : b + n;
        int restLen = (la > lb ? la : lb) - n;
        for (int i = 0; i < restLen; ++i)
            if (rest[i] & 0x80) goto latin;
    }
    return la < lb ? -1 : 1;
latin : {
    const std::vector<Latine>& t = latines();
    if (latinesSeules(a, la, t) && latinesSeules(b, lb, t)) return compareLatines(a, la, b, lb, t);
}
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

int CompareTextByNormalisation(const QString& a, const QString& b) {
    return compareSlow(a, b);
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
