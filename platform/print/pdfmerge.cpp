// A strict reader of the PDF files QPdfWriter writes, and their merge into one file: every object
// of every part is kept and renumbered, references rewritten outside stream data and strings,
// and one page tree lists every part's pages in order.
#include "platform/print/pdfmerge.h"

#include <QByteArrayView>
#include <QHash>

#include <cstring>

namespace print::detail {

namespace {

struct Failure {
    QString why;
};

[[noreturn]] void fail(const QString& why) {
    throw Failure{why};
}

bool white(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool delimiter(char c) {
    return white(c) || std::strchr("()<>[]{}/%", c) != nullptr;
}

// One token of PDF syntax: a string or a hex string whole, << >> [ ] { }, a name, or a regular
// token (a number, a keyword, R).
struct Token {
    enum Kind { End, String, Open, Close, Name, Regular } kind = End;
    qsizetype begin = 0;
    qsizetype end = 0;
};

class Lexer {
public:
    Lexer(QByteArrayView data, qsizetype pos) : d_(data), pos_(pos) {}

    qsizetype pos() const { return pos_; }

    Token next() {
        skipBlanks();
        Token t;
        t.begin = pos_;
        if (pos_ >= d_.size()) return t;
        const char c = d_[pos_];
        if (c == '(') {
            skipString();
            t.kind = Token::String;
        } else if (c == '<' && peek(1) == '<') {
            pos_ += 2;
            t.kind = Token::Open;
        } else if (c == '>' && peek(1) == '>') {
            pos_ += 2;
            t.kind = Token::Close;
        } else if (c == '<') {
            const qsizetype close = d_.indexOf('>', pos_);
            if (close < 0) fail(QStringLiteral("chaîne hexadécimale sans fin"));
            pos_ = close + 1;
            t.kind = Token::String;
        } else if (c == '[' || c == '{') {
            ++pos_;
            t.kind = Token::Open;
        } else if (c == ']' || c == '}') {
            ++pos_;
            t.kind = Token::Close;
        } else if (c == ')' || c == '>') {
            fail(QStringLiteral("délimiteur inattendu"));
        } else {
            if (c == '/') ++pos_;
            while (pos_ < d_.size() && !delimiter(d_[pos_])) ++pos_;
            t.kind = c == '/' ? Token::Name : Token::Regular;
        }
        t.end = pos_;
        return t;
    }

    QByteArrayView text(const Token& t) const { return d_.sliced(t.begin, t.end - t.begin); }

    // A whole number, or fails.
    long long number(const Token& t) const {
        bool ok = false;
        const long long n = t.kind == Token::Regular ? text(t).toLongLong(&ok) : 0;
        if (!ok || n < 0) fail(QStringLiteral("nombre attendu"));
        return n;
    }

    void expect(const char* keyword) {
        const Token t = next();
        if (t.kind != Token::Regular || text(t) != QByteArrayView(keyword))
            fail(QStringLiteral("« %1 » attendu").arg(QLatin1String(keyword)));
    }

private:
    char peek(qsizetype ahead) const { return pos_ + ahead < d_.size() ? d_[pos_ + ahead] : '\0'; }

    void skipBlanks() {
        while (pos_ < d_.size()) {
            if (white(d_[pos_])) {
                ++pos_;
            } else if (d_[pos_] == '%') {
                while (pos_ < d_.size() && d_[pos_] != '\n' && d_[pos_] != '\r') ++pos_;
            } else {
                break;
            }
        }
    }

    void skipString() {
        int depth = 0;
        for (; pos_ < d_.size(); ++pos_) {
            const char c = d_[pos_];
            if (c == '\\') {
                ++pos_;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                ++pos_;
                return;
            }
        }
        fail(QStringLiteral("chaîne sans fin"));
    }

    QByteArrayView d_;
    qsizetype pos_;
};

// The tokens of a dictionary or value, as written between `obj` and `stream` or `endobj`.
std::vector<Token> tokens(QByteArrayView body) {
    std::vector<Token> out;
    Lexer lex(body, 0);
    for (Token t = lex.next(); t.kind != Token::End; t = lex.next()) out.push_back(t);
    return out;
}

// The index of the value of `key` in the outermost dictionary of `t`, or -1.
qsizetype valueOf(QByteArrayView body, const std::vector<Token>& t, QByteArrayView key) {
    int depth = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind == Token::Open) ++depth;
        if (t[i].kind == Token::Close) --depth;
        if (depth == 1 && t[i].kind == Token::Name && body.sliced(t[i].begin, t[i].end - t[i].begin) == key)
            return i + 1 < t.size() ? static_cast<qsizetype>(i + 1) : -1;
    }
    return -1;
}

bool isRef(QByteArrayView body, const std::vector<Token>& t, qsizetype i) {
    return i >= 0 && static_cast<size_t>(i) + 2 < t.size() && t[i].kind == Token::Regular &&
           t[i + 1].kind == Token::Regular && t[i + 2].kind == Token::Regular &&
           body.sliced(t[i + 2].begin, t[i + 2].end - t[i + 2].begin) == QByteArrayView("R");
}

int refAt(QByteArrayView body, const std::vector<Token>& t, qsizetype i) {
    if (!isRef(body, t, i)) fail(QStringLiteral("référence attendue"));
    const Lexer lex(body, 0);
    if (lex.number(t[i + 1]) != 0) fail(QStringLiteral("génération non nulle"));
    return static_cast<int>(lex.number(t[i]));
}

struct Object {
    QByteArray body;   // between `obj` and `stream` or `endobj`, without the blanks before them
    QByteArray stream; // from `stream` to `endstream` included, or empty
};

struct Part {
    QByteArray data;
    QHash<int, qsizetype> offsets;
    int catalog = 0;
    int info = 0;
    int pages = 0;
    std::vector<int> kids;

    // The object numbered n, its stream whole.
    Object object(int n) const {
        const auto at = offsets.constFind(n);
        if (at == offsets.cend()) fail(QStringLiteral("objet %1 absent").arg(n));
        Lexer lex(data, at.value());
        if (lex.number(lex.next()) != n) fail(QStringLiteral("objet %1 mal placé").arg(n));
        lex.number(lex.next());
        lex.expect("obj");
        const qsizetype begin = lex.pos();
        for (;;) {
            const qsizetype before = lex.pos();
            const Token t = lex.next();
            if (t.kind == Token::End) fail(QStringLiteral("objet %1 sans fin").arg(n));
            if (t.kind != Token::Regular) continue;
            const QByteArrayView word = lex.text(t);
            if (word == QByteArrayView("endobj")) return {data.mid(begin, before - begin), {}};
            if (word != QByteArrayView("stream")) continue;
            Object o{data.mid(begin, before - begin), {}};
            qsizetype start = t.end;
            if (start < data.size() && data[start] == '\r') ++start;
            if (start >= data.size() || data[start] != '\n') fail(QStringLiteral("flux mal ouvert"));
            ++start;
            const qsizetype end = start + length(o.body);
            if (end > data.size()) fail(QStringLiteral("flux tronqué"));
            Lexer after(data, end);
            after.expect("endstream");
            const qsizetype streamEnd = after.pos();
            after.expect("endobj");
            o.stream = data.mid(t.begin, streamEnd - t.begin);
            return o;
        }
    }

    qsizetype length(QByteArrayView dict) const {
        const std::vector<Token> t = tokens(dict);
        const qsizetype i = valueOf(dict, t, "/Length");
        if (i < 0) fail(QStringLiteral("flux sans longueur"));
        if (isRef(dict, t, i)) {
            const Object o = object(refAt(dict, t, i));
            const std::vector<Token> v = tokens(o.body);
            if (v.size() != 1 || !o.stream.isEmpty()) fail(QStringLiteral("longueur illisible"));
            return Lexer(o.body, 0).number(v[0]);
        }
        return Lexer(dict, 0).number(t[i]);
    }
};

Part read(const QByteArray& data) {
    Part p;
    p.data = data;
    if (!data.startsWith("%PDF-")) fail(QStringLiteral("en-tête absent"));
    const qsizetype sx = data.lastIndexOf("startxref");
    if (sx < 0) fail(QStringLiteral("startxref absent"));
    Lexer tail(data, sx + 9);
    const long long xref = tail.number(tail.next());
    if (xref >= data.size()) fail(QStringLiteral("table hors du fichier"));
    Lexer lex(data, xref);
    lex.expect("xref");
    Token t = lex.next();
    while (lex.text(t) != QByteArrayView("trailer")) {
        const long long first = lex.number(t), count = lex.number(lex.next());
        for (long long i = 0; i < count; ++i) {
            const long long offset = lex.number(lex.next());
            lex.next(); // generation
            const Token kind = lex.next();
            if (lex.text(kind) == QByteArrayView("n")) {
                if (offset >= data.size()) fail(QStringLiteral("objet hors du fichier"));
                p.offsets.insert(static_cast<int>(first + i), offset);
            } else if (lex.text(kind) != QByteArrayView("f")) {
                fail(QStringLiteral("entrée de table illisible"));
            }
        }
        t = lex.next();
    }
    const qsizetype begin = lex.pos();
    const qsizetype end = data.indexOf("startxref", begin);
    const QByteArrayView trailer = QByteArrayView(data).sliced(begin, end - begin);
    const std::vector<Token> tt = tokens(trailer);
    p.catalog = refAt(trailer, tt, valueOf(trailer, tt, "/Root"));
    p.info = refAt(trailer, tt, valueOf(trailer, tt, "/Info"));
    if (valueOf(trailer, tt, "/Encrypt") >= 0 || valueOf(trailer, tt, "/Prev") >= 0)
        fail(QStringLiteral("fichier chiffré ou complété"));

    const Object catalog = p.object(p.catalog);
    const std::vector<Token> ct = tokens(catalog.body);
    p.pages = refAt(catalog.body, ct, valueOf(catalog.body, ct, "/Pages"));

    const Object root = p.object(p.pages);
    const std::vector<Token> rt = tokens(root.body);
    for (const char* inherited : {"/Resources", "/MediaBox", "/CropBox", "/Rotate", "/Parent"})
        if (valueOf(root.body, rt, inherited) >= 0) fail(QStringLiteral("arbre de pages hérité"));
    qsizetype k = valueOf(root.body, rt, "/Kids");
    if (k < 0 || Lexer(root.body, 0).text(rt[k]) != QByteArrayView("["))
        fail(QStringLiteral("pages sans liste"));
    for (++k; static_cast<size_t>(k) < rt.size() && rt[k].kind != Token::Close; k += 3)
        p.kids.push_back(refAt(root.body, rt, k));
    const qsizetype count = valueOf(root.body, rt, "/Count");
    if (count < 0 || Lexer(root.body, 0).number(rt[count]) != static_cast<long long>(p.kids.size()))
        fail(QStringLiteral("nombre de pages faux"));
    for (const int kid : p.kids) {
        const Object page = p.object(kid);
        const std::vector<Token> pt = tokens(page.body);
        const qsizetype type = valueOf(page.body, pt, "/Type");
        if (type < 0 || Lexer(page.body, 0).text(pt[type]) != QByteArrayView("/Page") ||
            valueOf(page.body, pt, "/MediaBox") < 0)
            fail(QStringLiteral("page illisible"));
    }
    return p;
}

// `body` with every reference renumbered through `numbers`.
QByteArray renumber(const QByteArray& body, const QHash<int, int>& numbers) {
    const std::vector<Token> t = tokens(body);
    QByteArray out;
    out.reserve(body.size() + 16);
    qsizetype copied = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (!isRef(body, t, static_cast<qsizetype>(i))) continue;
        const int old = refAt(body, t, static_cast<qsizetype>(i));
        const auto to = numbers.constFind(old);
        if (to == numbers.cend()) fail(QStringLiteral("référence à l'objet %1 absent").arg(old));
        out.append(QByteArrayView(body).sliced(copied, t[i].begin - copied));
        out.append(QByteArray::number(to.value()) + " 0 R");
        copied = t[i + 2].end;
        i += 2;
    }
    out.append(QByteArrayView(body).sliced(copied));
    return out;
}

} // namespace

std::optional<QByteArray> MergePdfParts(const std::vector<QByteArray>& parts, QString* why) {
    try {
        if (parts.empty()) fail(QStringLiteral("aucune partie"));
        std::vector<Part> read_;
        read_.reserve(parts.size());
        for (const QByteArray& data : parts) read_.push_back(read(data));

        // 1: the new page tree; the first part keeps its catalogue and information.
        constexpr int Tree = 1;
        int next = Tree + 1;
        std::vector<QHash<int, int>> numbers(read_.size());
        for (size_t i = 0; i < read_.size(); ++i) {
            const Part& p = read_[i];
            QList<int> olds = p.offsets.keys();
            std::sort(olds.begin(), olds.end());
            for (const int old : olds) {
                if (old == p.pages) {
                    numbers[i].insert(old, Tree);
                } else if (i == 0 || (old != p.catalog && old != p.info)) {
                    numbers[i].insert(old, next++);
                }
            }
        }

        QByteArray out = parts[0].left(parts[0].indexOf('\n') + 1) + "%\xE2\xE3\xCF\xD3\n";
        std::vector<qsizetype> offsets(next, 0);
        const auto write = [&](int n, const QByteArray& body, const QByteArray& stream) {
            offsets[n] = out.size();
            out += QByteArray::number(n) + " 0 obj" + body + "\n";
            if (!stream.isEmpty()) out += stream + "\n";
            out += "endobj\n";
        };
        QByteArray kids;
        int count = 0;
        for (size_t i = 0; i < read_.size(); ++i) {
            const Part& p = read_[i];
            for (const int kid : p.kids) kids += QByteArray::number(numbers[i].value(kid)) + " 0 R\n";
            count += static_cast<int>(p.kids.size());
            QList<int> olds = numbers[i].keys();
            std::sort(olds.begin(), olds.end());
            for (const int old : olds) {
                if (old == p.pages) continue;
                const Object o = p.object(old);
                write(numbers[i].value(old), renumber(o.body, numbers[i]), o.stream);
            }
        }
        write(Tree,
              "<<\n/Type /Pages\n/Kids [\n" + kids + "]\n/Count " + QByteArray::number(count) + "\n>>\n", {});

        const qsizetype xref = out.size();
        out += "xref\n0 " + QByteArray::number(next) + "\n0000000000 65535 f \n";
        for (int n = 1; n < next; ++n)
            out += QByteArray::number(offsets[n]).rightJustified(10, '0') + " 00000 n \n";
        out += "trailer\n<<\n/Size " + QByteArray::number(next) + "\n/Info " +
               QByteArray::number(numbers[0].value(read_[0].info)) + " 0 R\n/Root " +
               QByteArray::number(numbers[0].value(read_[0].catalog)) + " 0 R\n>>\nstartxref\n" +
               QByteArray::number(xref) + "\n%%EOF\n";
        return out;
    } catch (const Failure& f) {
        if (why) *why = f.why;
        return std::nullopt;
    }
}

} // namespace print::detail
