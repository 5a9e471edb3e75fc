#include "platform/registry/registry.h"

#include "platform/shell/shell.h"
#include "platform/sidefile/sidefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace registry {

Value Value::Sz(const QString& t, ValueType type) {
    Value v;
    v.type = type;
    v.text = t;
    return v;
}

Value Value::Dword(uint32_t d) {
    Value v;
    v.type = REG_DWORD;
    v.dword = d;
    return v;
}

Value Value::Binary(const QByteArray& b, ValueType type) {
    Value v;
    v.type = type;
    v.bytes = b;
    return v;
}

Value Value::MultiSz(const QStringList& l) {
    Value v;
    v.type = REG_MULTI_SZ;
    v.multi = l;
    return v;
}

bool Value::operator==(const Value& o) const {
    if (type != o.type) return false;
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return text == o.text;
    case REG_DWORD:
        return dword == o.dword;
    case REG_MULTI_SZ:
        return multi == o.multi;
    default:
        return bytes == o.bytes;
    }
}

namespace {

// ---- the tree of keys -------------------------------------------------------------------------

// Far beyond any user's settings (a few dozen keys and values). A file beyond one of these is not
// read, and never written over; a write that would take the file beyond one is refused.
constexpr qsizetype kLargest = 64 * 1024 * 1024; // bytes of the file
constexpr int kDeepest = 512;                    // levels of keys below the root, as on Windows
constexpr int kMostKeys = 100000;
constexpr int kMostValues = 100000; // in the whole file

// What a bound refuses, after "le registre de l'utilisateur ne peut être écrit : …" or in the log.
QString boundText(Bound b) {
    return BoundText(b, true);
}

struct Entry {
    QString name;
    Value value;
};

// The form in which names compare: each character case-folded, as QString compares without
// regard to case (so "a" and "A" are one key, and so are any two names that compare equal).
QString folded(QStringView s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[i], s[i + 1]);
            ++i;
        }
        const char32_t f = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(f)) {
            out += QChar(QChar::highSurrogate(f));
            out += QChar(QChar::lowSurrogate(f));
        } else {
            out += QChar(static_cast<char16_t>(f));
        }
    }
    return out;
}

bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QList<QStringView> partsOf(QStringView path) {
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QString normalize(const QString& subKey) {
    QString out;
    out.reserve(subKey.size());
    for (QStringView part : partsOf(subKey)) {
        if (!out.isEmpty()) out += QLatin1Char('\\');
        out += part;
    }
    return out;
}

struct Node {
    QString name;    // as first created; empty for the root
    int parent = -1; // -1 for the root
    bool gone = false;
    std::vector<int> children;   // in the order they were created
    std::vector<Entry> values;   // in the order they were created
    QHash<QString, int> valueAt; // folded name -> index in values
};

// The keys, each found from its parent by its folded name: a path costs its own length, whatever
// the number of keys and values, so a file reads and writes in time linear in its size.
struct Hive {
    std::vector<Node> nodes{Node{}}; // the root first; each key after its parent
    QHash<std::pair<int, QString>, int> childAt;
    int keys = 0;
    int valueCount = 0;
    Bound beyond = Bound::None; // the bound a refused change would have gone beyond

    int child(int parent, QStringView name) const { return childAt.value({parent, folded(name)}, -1); }
    // The key of `path` ("" is the root), or -1.
    int find(QStringView path) const {
        int n = 0;
        for (QStringView part : partsOf(path))
            if ((n = child(n, part)) < 0) return -1;
        return n;
    }
    bool exists(QStringView path) const { return find(path) >= 0; }
    // The key of `path`, made with the keys missing above it; -1 when that would go beyond a bound.
    int create(QStringView path) {
        const QList<QStringView> parts = partsOf(path);
        if (parts.size() > kDeepest) return refuse(Bound::Depth);
        int n = 0;
        qsizetype i = 0;
        for (; i < parts.size(); ++i) {
            const int c = child(n, parts[i]);
            if (c < 0) break;
            n = c;
        }
        if (keys + (parts.size() - i) > kMostKeys) return refuse(Bound::Keys);
        for (; i < parts.size(); ++i) {
            const int made = static_cast<int>(nodes.size());
            Node node;
            node.name = parts[i].toString();
            node.parent = n;
            nodes.push_back(std::move(node));
            nodes[n].children.push_back(made);
            childAt.insert({n, folded(parts[i])}, made);
            ++keys;
            n = made;
        }
        return n;
    }
    const Entry* value(int n, const QString& name) const {
        if (n < 0) return nullptr;
        const int i = nodes[n].valueAt.value(folded(name), -1);
        return i < 0 ? nullptr : &nodes[n].values[i];
    }
    const Entry* value(QStringView path, const QString& name) const { return value(find(path), name); }
    // False when a new value would go beyond the bound.
    bool set(int n, const QString& name, const Value& v) {
        Node& node = nodes[n];
        const QString key = folded(name);
        if (const auto it = node.valueAt.constFind(key); it != node.valueAt.cend()) {
            node.values[*it].value = v;
            return true;
        }
        if (valueCount >= kMostValues) return refuse(Bound::Values) >= 0;
        node.valueAt.insert(key, static_cast<int>(node.values.size()));
        node.values.push_back(Entry{name, v});
        ++valueCount;
        return true;
    }
    bool set(QStringView path, const QString& name, const Value& v) {
        const int n = create(path);
        return n >= 0 && set(n, name, v);
    }
    bool removeValue(int n, const QString& name) {
        Node& node = nodes[n];
        const int i = node.valueAt.value(folded(name), -1);
        if (i < 0) return false;
        node.values.erase(node.values.begin() + i);
        node.valueAt.clear();
        for (int j = 0; j < static_cast<int>(node.values.size()); ++j)
            node.valueAt.insert(folded(node.values[j].name), j);
        --valueCount;
        return true;
    }
    // A key without sub-keys, not the root.
    void removeKey(int n) {
        Node& node = nodes[n];
        node.gone = true;
        valueCount -= static_cast<int>(node.values.size());
        --keys;
        childAt.remove({node.parent, folded(node.name)});
        std::erase(nodes[node.parent].children, n);
    }
    QString path(int n) const {
        std::vector<int> chain;
        for (; n > 0; n = nodes[n].parent) chain.push_back(n);
        QString out;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if (!out.isEmpty()) out += QLatin1Char('\\');
            out += nodes[*it].name;
        }
        return out;
    }
    QStringList children(int n) const {
        QStringList out;
        if (n >= 0)
            for (int c : nodes[n].children) out << nodes[c].name;
        return out;
    }

private:
    int refuse(Bound b) {
        beyond = b;
        return -1;
    }
};

// ---- the user's file ----------------------------------------------------------------------------

const char* const kHeader = "Volyra registry 1";

void quoteInto(QString& out, QStringView s) {
    out += QLatin1Char('"');
    qsizetype plain = 0; // start of the characters written as they are
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const char16_t u = c.unicode();
        const bool lone = (c.isHighSurrogate() && !(i + 1 < s.size() && s[i + 1].isLowSurrogate())) ||
                          (c.isLowSurrogate() && !(i > 0 && s[i - 1].isHighSurrogate()));
        if (c != QLatin1Char('\\') && c != QLatin1Char('"') && u >= 0x20 && u != 0x7f && !lone) continue;
        out += s.mid(plain, i - plain);
        plain = i + 1;
        if (c == QLatin1Char('\\') || c == QLatin1Char('"')) {
            out += QLatin1Char('\\');
            out += c;
        } else {
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        }
    }
    out += s.mid(plain);
    out += QLatin1Char('"');
}

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// Reads a quoted text at pos; moves pos past it.
bool unquote(QStringView line, qsizetype& pos, QString& out) {
    out.clear();
    if (pos >= line.size() || line[pos] != QLatin1Char('"')) return false;
    ++pos;
    qsizetype plain = pos;
    while (pos < line.size()) {
        const QChar c = line[pos];
        if (c != QLatin1Char('"') && c != QLatin1Char('\\')) {
            ++pos;
            continue;
        }
        out += line.mid(plain, pos - plain);
        ++pos;
        if (c == QLatin1Char('"')) return true;
        if (pos >= line.size()) return false;
        const QChar e = line[pos++];
        if (e == QLatin1Char('\\') || e == QLatin1Char('"')) {
            out += e;
        } else if (e == QLatin1Char('u')) {
            if (pos + 4 > line.size()) return false;
            char16_t u = 0;
            for (int k = 0; k < 4; ++k) {
                const int d = hexDigit(line[pos + k]);
                if (d < 0) return false;
                u = static_cast<char16_t>(u * 16 + d);
            }
            out += QChar(u);
            pos += 4;
        } else {
            return false;
        }
        plain = pos;
    }
    return false;
}

void hexInto(QString& out, const QByteArray& b) {
    static const char digits[] = "0123456789abcdef";
    out.reserve(out.size() + b.size() * 3);
    for (qsizetype i = 0; i < b.size(); ++i) {
        const auto u = static_cast<unsigned char>(b[i]);
        if (i > 0) out += QLatin1Char(',');
        out += QLatin1Char(digits[u >> 4]);
        out += QLatin1Char(digits[u & 15]);
    }
}

// "hh,hh,…": two hexadecimal digits a byte, or nothing.
bool parseHex(QStringView text, QByteArray& out) {
    out.clear();
    if (text.isEmpty()) return true;
    if (text.size() % 3 != 2) return false;
    out.reserve((text.size() + 1) / 3);
    for (qsizetype i = 0; i < text.size(); i += 3) {
        const int hi = hexDigit(text[i]);
        const int lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0 || (i + 2 < text.size() && text[i + 2] != QLatin1Char(','))) return false;
        out.append(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

void sectionInto(QString& out, const Hive& h, int n) {
    out += QStringLiteral("\n[");
    quoteInto(out, h.path(n));
    out += QStringLiteral("]\n");
    for (const Entry& e : h.nodes[n].values) {
        quoteInto(out, e.name);
        out += QLatin1Char('=');
        const Value& v = e.value;
        switch (v.type) {
        case REG_SZ:
            out += QStringLiteral("sz:");
            quoteInto(out, v.text);
            break;
        case REG_EXPAND_SZ:
            out += QStringLiteral("expand:");
            quoteInto(out, v.text);
            break;
        case REG_DWORD:
            out += QStringLiteral("dword:%1").arg(v.dword, 8, 16, QLatin1Char('0'));
            break;
        case REG_MULTI_SZ:
            out += QStringLiteral("multi:");
            for (qsizetype i = 0; i < v.multi.size(); ++i) {
                if (i > 0) out += QLatin1Char(',');
                quoteInto(out, v.multi[i]);
            }
            break;
        case REG_BINARY:
            out += QStringLiteral("hex:");
            hexInto(out, v.bytes);
            break;
        default:
            out += QStringLiteral("hex(%1):").arg(static_cast<uint>(v.type));
            hexInto(out, v.bytes);
            break;
        }
        out += QLatin1Char('\n');
    }
}

// Each key in the order it was made. A key without values followed by its first sub-key is made
// by that sub-key's line, in the same place: a deep key is one line, not one line a level, each
// with the path above it.
QString serialize(const Hive& h) {
    QString out = QString::fromLatin1(kHeader) + QLatin1Char('\n');
    if (!h.nodes[0].values.empty()) sectionInto(out, h, 0);
    int previous = -1;
    const auto write = [&](int next) {
        const bool implied =
            next >= 0 && h.nodes[previous].values.empty() && h.nodes[next].parent == previous;
        if (!implied) sectionInto(out, h, previous);
    };
    for (int n = 1; n < static_cast<int>(h.nodes.size()); ++n) {
        if (h.nodes[n].gone) continue;
        if (previous > 0) write(n);
        previous = n;
    }
    if (previous > 0) write(-1);
    return out;
}

bool parseValue(QStringView rest, Value& v) {
    qsizetype pos = 0;
    if (rest.startsWith(QLatin1String("sz:")) || rest.startsWith(QLatin1String("expand:"))) {
        v.type = rest.startsWith(QLatin1String("sz:")) ? REG_SZ : REG_EXPAND_SZ;
        pos = rest.indexOf(QLatin1Char(':')) + 1;
        return unquote(rest, pos, v.text) && pos == rest.size();
    }
    if (rest.startsWith(QLatin1String("dword:"))) {
        bool ok = false;
        v.type = REG_DWORD;
        v.dword = rest.mid(6).toUInt(&ok, 16);
        return ok;
    }
    if (rest.startsWith(QLatin1String("multi:"))) {
        v.type = REG_MULTI_SZ;
        pos = 6;
        while (pos < rest.size()) {
            QString s;
            if (!unquote(rest, pos, s)) return false;
            v.multi << s;
            if (pos < rest.size()) {
                if (rest[pos] != QLatin1Char(',')) return false;
                ++pos;
            }
        }
        return true;
    }
    if (rest.startsWith(QLatin1String("hex:"))) {
        v.type = REG_BINARY;
        return parseHex(rest.mid(4), v.bytes);
    }
    if (rest.startsWith(QLatin1String("hex("))) {
        const qsizetype close = rest.indexOf(QStringLiteral("):"));
        if (close < 0) return false;
        bool ok = false;
        const uint t = rest.mid(4, close - 4).toUInt(&ok);
        if (!ok) return false;
        v.type = static_cast<ValueType>(t);
        return parseHex(rest.mid(close + 2), v.bytes);
    }
    return false;
}

// Reads the file's bytes into h, line by line, each line once. Empty when it reads whole; else why
// not, for the log.
QString parse(const QByteArray& bytes, Hive& h) {
    qsizetype start = 0;
    int number = 0;
    int current = -1;
    bool header = true;
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) end = bytes.size();
        const QString line = QString::fromUtf8(QByteArrayView(bytes).sliced(start, end - start));
        start = end + 1;
        ++number;
        const auto refuse = [number](const QString& why) {
            return QStringLiteral("ligne %1 : %2").arg(number).arg(why);
        };
        if (header) {
            if (line != QLatin1String(kHeader))
                return refuse(QStringLiteral("pas d'en-tête « %1 »").arg(QLatin1String(kHeader)));
            header = false;
            continue;
        }
        if (line.isEmpty()) continue;
        qsizetype pos = 0;
        if (line.startsWith(QLatin1Char('['))) {
            pos = 1;
            QString path;
            if (!unquote(line, pos, path) || QStringView(line).mid(pos) != QLatin1String("]"))
                return refuse(QStringLiteral("clé illisible"));
            current = h.create(path);
            if (current < 0) return refuse(boundText(h.beyond));
            continue;
        }
        QString name;
        if (current < 0 || !unquote(line, pos, name) || pos >= line.size() || line[pos] != QLatin1Char('='))
            return refuse(QStringLiteral("valeur illisible"));
        Value v;
        if (!parseValue(QStringView(line).mid(pos + 1), v)) return refuse(QStringLiteral("valeur illisible"));
        if (!h.set(current, name, v)) return refuse(boundText(h.beyond));
    }
    return QString();
}

QString userDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Volyra");
}

// Lock on a file beside the data: the data file itself is replaced by every write. When that name
// holds something else than a file of its own (a link, a pipe, a folder), nothing is opened through
// it and the folder itself is locked instead: every process of the user finds the same name and so
// the same lock, writes still wait for each other, and none is lost or refused.
class FileLock {
public:
    FileLock(const QString& dir, bool exclusive) {
        QDir().mkpath(dir);
        ::chmod(QFile::encodeName(dir).constData(), 0700);
        const QByteArray p = QFile::encodeName(dir + QStringLiteral("/hkcu.lock"));
        sidefile::Found found = sidefile::Found::Missing;
        fd_ = sidefile::Open(p, {}, &found);
        if (found == sidefile::Found::Other) {
            sidefile::Tell(p, "le registre de l'utilisateur se verrouille sur son dossier");
            fd_ = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        if (fd_ >= 0) {
            while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {}
        } else {
            error_ = errno;
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    int error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
};

struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    timespec mtime{};
    bool operator==(const Stamp& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

// None when nothing can be seen under the name, `error` saying why (ENOENT: nothing stands there).
std::optional<Stamp> stampOf(const QString& path, int& error) {
    struct stat st {};
    error = 0;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        error = errno;
        return std::nullopt;
    }
    return Stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// Bad: the file cannot be read whole, or goes beyond a bound. Blocked: a folder stands under its
// name, which no write can replace.
enum class Load { Ok, Bad, Blocked };

using Shared = std::shared_ptr<const Hive>;

struct Loaded {
    Load state = Load::Ok;
    Shared hive;
    Bound beyond = Bound::None; // of a file refused for going beyond a bound
    QString unreadable = {};    // why this account cannot read the file (Bad), for the user
};

struct Cache {
    QMutex mutex;
    QString path;
    std::optional<Stamp> stamp;
    int stampError = 0;
    Loaded loaded;
};

Cache& cache() {
    static Cache c;
    return c;
}

Shared empty() {
    static const Shared e = std::make_shared<const Hive>();
    return e;
}

// Why the last write of this thread to the user's file was refused, for the user, and the bound
// it would have gone beyond.
thread_local QString lastRefusal;
thread_local Bound lastBeyond = Bound::None;

const QString& folderInTheWay() {
    static const QString t =
        QStringLiteral("un dossier porte son nom, et aucun fichier ne peut prendre sa place");
    return t;
}

// Reads the file (the caller holds the lock); a missing file is an empty hive. Readers share the
// hive read last, never a copy of it.
Loaded loadLocked(const QString& path) {
    Cache& c = cache();
    int stampError = 0;
    const std::optional<Stamp> st = stampOf(path, stampError);
    if (c.path == path && c.stamp.has_value() == st.has_value() &&
        (st ? *c.stamp == *st : c.stampError == stampError))
        return c.loaded;
    Loaded l{Load::Ok, empty()};
    // A file in a folder this account may not pass is there all the same: taken for a missing
    // one, the settings would read as never set up, and a write would replace them.
    if (!st) l.unreadable = sidefile::WhyUnreadable(QFile::encodeName(path), stampError);
    if (!l.unreadable.isEmpty()) {
        l.state = Load::Bad;
        qWarning("« %s » ne se lit pas (%s) : le registre de l'utilisateur se lit vide et n'est pas écrit",
                 QFile::encodeName(path).constData(), std::strerror(stampError));
    } else if (st) {
        // A regular file only (a link to one is followed): a pipe would hold the read, and the lock
        // with it, for ever, and a database this program has open under another name would lose the
        // engine's locks when the descriptor closes. Neither holds values: the next write puts the
        // file in its place, unless it is a folder. A file that cannot be read whole is never
        // written over.
        const QByteArray name = QFile::encodeName(path);
        const sidefile::Content file = sidefile::Read(name, kLargest, true);
        struct stat own {};
        if (file.found == sidefile::Found::Other) {
            const bool folder = ::lstat(name.constData(), &own) == 0 && S_ISDIR(own.st_mode);
            if (folder) l.state = Load::Blocked;
            sidefile::Tell(name, folder
                                     ? "le registre de l'utilisateur se lit vide, et aucune écriture ne peut "
                                       "le remplacer tant que ce dossier porte son nom"
                                     : "le registre de l'utilisateur se lit vide, et sa prochaine écriture "
                                       "le remplace");
        } else if (file.error != 0) {
            l.state = Load::Bad;
            if (file.error == EFBIG)
                l.beyond = Bound::Size;
            else
                l.unreadable = sidefile::WhyUnreadable(name, file.error);
            qWarning(
                "« %s » ne se lit pas (%s) : le registre de l'utilisateur se lit vide et n'est pas écrit",
                name.constData(),
                file.error == EFBIG ? QStringLiteral("plus de %1 octets").arg(kLargest).toUtf8().constData()
                                    : std::strerror(file.error));
        } else {
            auto h = std::make_shared<Hive>();
            const QString why = parse(file.bytes, *h);
            if (why.isEmpty()) {
                l.hive = std::move(h);
            } else {
                l.state = Load::Bad;
                l.beyond = h->beyond;
                qWarning("« %s » n'est pas un registre lisible (%s) : le registre de l'utilisateur se lit "
                         "vide et n'est pas écrit",
                         name.constData(), why.toUtf8().constData());
            }
        }
    }
    c.path = path;
    c.stamp = st;
    c.stampError = stampError;
    c.loaded = l;
    return l;
}

Loaded loadUser() {
    const QString dir = userDir();
    const QString path = UserFile();
    QMutexLocker lock(&cache().mutex);
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return Loaded{Load::Ok, empty()};
    FileLock fl(dir, false);
    return loadLocked(path);
}

bool writeAll(int fd, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += n;
    }
    return true;
}

// What a failed step of a write (errno `error`) means for the user; the system's own words go to
// the log.
QString writeRefusal(int error, const QString& dir) {
    qWarning("Écriture du registre de l'utilisateur dans « %s » refusée : %s",
             QFile::encodeName(dir).constData(), std::strerror(error));
    switch (error) {
    case EISDIR:
        return folderInTheWay();
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral(
                   "rien ne peut être écrit dans son dossier %1 (dossier en lecture seule ou sans le "
                   "droit d'y écrire)")
            .arg(dir);
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("le disque de son dossier %1 est plein").arg(dir);
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("son dossier %1 ne peut être créé").arg(dir);
    default:
        return QStringLiteral("le système a refusé de l'écrire dans son dossier %1").arg(dir);
    }
}

// Applies change to the user's hive under the exclusive lock and writes it back atomically.
template <typename F> long changeUser(F change) {
    const QString dir = userDir();
    const QString path = UserFile();
    QMutexLocker lock(&cache().mutex);
    lastRefusal.clear();
    lastBeyond = Bound::None;
    const auto refuse = [](long status, const QString& why, Bound beyond = Bound::None) {
        lastRefusal = why;
        lastBeyond = beyond;
        return status;
    };
    FileLock fl(dir, true);
    if (!fl.ok()) {
        // A folder this account may not pass holds a file all the same, which is kept.
        if (const QString why = loadLocked(path).unreadable; !why.isEmpty())
            return refuse(ERROR_BADDB, why + QStringLiteral(", et il est gardé tel quel"));
        return refuse(ERROR_CANTWRITE, writeRefusal(fl.error(), dir));
    }
    const Loaded loaded = loadLocked(path);
    if (loaded.state == Load::Bad)
        return refuse(ERROR_BADDB,
                      loaded.beyond != Bound::None
                          ? BoundText(loaded.beyond, false) + QStringLiteral(", et il est gardé tel quel")
                      : !loaded.unreadable.isEmpty()
                          ? loaded.unreadable + QStringLiteral(", et il est gardé tel quel")
                          : QStringLiteral("il est endommagé ou illisible, et il est gardé tel quel"));
    Hive h = *loaded.hive;
    const long status = change(h);
    if (status == ERROR_NOT_ENOUGH_QUOTA) return refuse(status, boundText(h.beyond), h.beyond);
    if (status != ERROR_SUCCESS) return status;
    const QByteArray data = serialize(h).toUtf8();
    if (data.size() > kLargest) return refuse(ERROR_NOT_ENOUGH_QUOTA, boundText(Bound::Size), Bound::Size);
    QByteArray tmpl = QFile::encodeName(dir + QStringLiteral("/.hkcu.reg.XXXXXX"));
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return refuse(ERROR_CANTWRITE, writeRefusal(errno, dir));
    bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    // A plain rename by name is enough here: the folder is the user's own configuration folder,
    // set to mode 0700 by the lock above, inside the user's home, so no other account can put a
    // file or a link at the temporary name (the account's own programs take the lock first).
    if (ok && ::rename(tmpl.constData(), QFile::encodeName(path).constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(tmpl.constData());
        return refuse(ERROR_CANTWRITE, writeRefusal(error, dir));
    }
    cache().path.clear();
    return ERROR_SUCCESS;
}

// ---- the facts of the machine -----------------------------------------------------------------

const QString kShellFolders =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");

struct FactOverride {
    QString key;
    QString name;
    Value value;
};

std::vector<FactOverride>& overrides() {
    static std::vector<FactOverride> o;
    return o;
}

void putFolder(Hive& h, const QString& key, const QString& name, int csidl) {
    const QString f = shell::DossierSpecial(csidl);
    if (!f.isEmpty()) h.set(key, name, Value::Sz(f));
}

Shared machineFacts() {
    auto h = std::make_shared<Hive>();
    const QString cv = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
    putFolder(*h, cv + QStringLiteral("\\explorer\\Shell Folders"), QStringLiteral("Common Documents"),
              shell::CSIDL_COMMON_DOCUMENTS);
    putFolder(*h, cv + QStringLiteral("\\explorer\\Shell Folders"), QStringLiteral("Common Programs"),
              shell::CSIDL_COMMON_PROGRAMS);
    putFolder(*h, cv, QStringLiteral("ProgramFilesDir"), shell::CSIDL_PROGRAM_FILES);
    h->set(QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName"),
           QStringLiteral("ComputerName"), Value::Sz(shell::ComputerName()));
    h->set(QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"), QStringLiteral("ProductName"),
           Value::Sz(shell::ProductName()));
    const QString tv = shell::FindOnPath(QStringLiteral("teamviewer"));
    if (!tv.isEmpty())
        h->set(QStringLiteral("SOFTWARE\\TeamViewer"), QStringLiteral("InstallationDirectory"),
               Value::Sz(QFileInfo(tv).absolutePath()));
    for (const FactOverride& o : overrides()) {
        if (o.value.type == REG_NONE && o.value.bytes.isEmpty()) {
            if (const int n = h->find(o.key); n >= 0) h->removeValue(n, o.name);
        } else {
            h->set(o.key, o.name, o.value);
        }
    }
    return h;
}

// The user's shell folders, which the system keeps up to date.
Shared userFacts() {
    auto h = std::make_shared<Hive>();
    putFolder(*h, kShellFolders, QStringLiteral("Personal"), shell::CSIDL_PERSONAL);
    putFolder(*h, kShellFolders, QStringLiteral("Desktop"), shell::CSIDL_DESKTOPDIRECTORY);
    putFolder(*h, kShellFolders, QStringLiteral("Programs"), shell::CSIDL_PROGRAMS);
    putFolder(*h, kShellFolders, QStringLiteral("My Pictures"), shell::CSIDL_MYPICTURES);
    putFolder(*h, kShellFolders, QStringLiteral("AppData"), shell::CSIDL_APPDATA);
    putFolder(*h, kShellFolders, QStringLiteral("Local AppData"), shell::CSIDL_LOCAL_APPDATA);
    putFolder(*h, kShellFolders, QStringLiteral("Startup"), shell::CSIDL_STARTUP);
    return h;
}

bool known(HKEY root) {
    return root == HKEY_CURRENT_USER || root == HKEY_LOCAL_MACHINE || root == HKEY_CLASSES_ROOT;
}

// What a read sees: the stored keys, then the facts.
std::vector<Shared> readable(HKEY root) {
    if (root == HKEY_CURRENT_USER) return {loadUser().hive, userFacts()};
    if (root == HKEY_LOCAL_MACHINE) return {machineFacts()};
    return {empty()};
}

} // namespace

QString UserFile() {
    return userDir() + QStringLiteral("/hkcu.reg");
}

bool UserFileDamaged() {
    return loadUser().state == Load::Bad;
}

QString UserFileUnwritable() {
    return loadUser().state == Load::Blocked ? folderInTheWay() : QString();
}

Bound UserFileBeyond() {
    return loadUser().beyond;
}

QString UserFileUnreadable() {
    return loadUser().unreadable;
}

QString LastWriteRefusal() {
    return lastRefusal;
}

Bound LastWriteBeyond() {
    return lastBeyond;
}

QString BoundText(Bound b, bool would) {
    const QLocale fr(QLocale::French);
    switch (b) {
    case Bound::Depth:
        return (would ? QStringLiteral("une clé y serait à plus de %1 niveaux de profondeur")
                      : QStringLiteral("une clé y est à plus de %1 niveaux de profondeur"))
            .arg(kDeepest);
    case Bound::Keys:
        return (would ? QStringLiteral("il compterait plus de %1 clés")
                      : QStringLiteral("il compte plus de %1 clés"))
            .arg(fr.toString(kMostKeys));
    case Bound::Values:
        return (would ? QStringLiteral("il compterait plus de %1 valeurs")
                      : QStringLiteral("il compte plus de %1 valeurs"))
            .arg(fr.toString(kMostValues));
    case Bound::Size:
        return (would ? QStringLiteral("il dépasserait %1 Mo") : QStringLiteral("il dépasse %1 Mo"))
            .arg(kLargest / (1024 * 1024));
    case Bound::None:
        break;
    }
    return QString();
}

int RemoveLeftovers() {
    const QString dir = userDir();
    if (!QFileInfo::exists(dir)) return 0;
    QMutexLocker lock(&cache().mutex);
    FileLock fl(dir, true);
    if (!fl.ok()) return 0;
    // Under the exclusive lock no writer is at work: every copy left is a dead one's.
    int removed = 0;
    for (const QString& name :
         QDir(dir).entryList({QStringLiteral(".hkcu.reg.??????")}, QDir::Files | QDir::Hidden | QDir::System))
        removed += QFile::remove(dir + QLatin1Char('/') + name) ? 1 : 0;
    return removed;
}

long RegOpenKeyEx(HKEY root, const QString& subKey, Key& out) {
    out = Key{};
    if (!known(root)) return ERROR_INVALID_HANDLE;
    const QString path = normalize(subKey);
    for (const Shared& h : readable(root)) {
        if (const int n = h->find(path); n >= 0) {
            out = Key{root, h->path(n), true};
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

long RegCreateKeyEx(HKEY root, const QString& subKey, Key& out) {
    out = Key{};
    if (!known(root)) return ERROR_INVALID_HANDLE;
    const QString path = normalize(subKey);
    if (root != HKEY_CURRENT_USER) {
        if (RegOpenKeyEx(root, path, out) == ERROR_SUCCESS) return ERROR_SUCCESS;
        return ERROR_ACCESS_DENIED;
    }
    const long status =
        changeUser([&](Hive& h) { return h.create(path) < 0 ? ERROR_NOT_ENOUGH_QUOTA : ERROR_SUCCESS; });
    if (status != ERROR_SUCCESS) return status;
    out = Key{root, path, true};
    return ERROR_SUCCESS;
}

long RegCloseKey(Key& key) {
    if (!key.open) return ERROR_INVALID_HANDLE;
    key.open = false;
    return ERROR_SUCCESS;
}

long RegQueryValueEx(const Key& key, const QString& name, Value& out) {
    if (!key.open) return ERROR_INVALID_HANDLE;
    const QString path = normalize(key.path);
    for (const Shared& h : readable(key.root)) {
        if (const Entry* e = h->value(path, name)) {
            out = e->value;
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

long RegSetValueEx(const Key& key, const QString& name, const Value& value) {
    if (!key.open) return ERROR_INVALID_HANDLE;
    if (key.root != HKEY_CURRENT_USER) return ERROR_ACCESS_DENIED;
    const QString path = normalize(key.path);
    return changeUser(
        [&](Hive& h) { return h.set(path, name, value) ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_QUOTA; });
}

long RegDeleteValue(const Key& key, const QString& name) {
    if (!key.open) return ERROR_INVALID_HANDLE;
    if (key.root != HKEY_CURRENT_USER) return ERROR_ACCESS_DENIED;
    const QString path = normalize(key.path);
    return changeUser([&](Hive& h) {
        const int n = h.find(path);
        return n >= 0 && h.removeValue(n, name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

long RegDeleteKey(HKEY root, const QString& subKey) {
    if (!known(root)) return ERROR_INVALID_HANDLE;
    if (root != HKEY_CURRENT_USER) return ERROR_ACCESS_DENIED;
    const QString path = normalize(subKey);
    if (path.isEmpty()) return ERROR_ACCESS_DENIED;
    return changeUser([&](Hive& h) {
        const int n = h.find(path);
        if (n < 0) return ERROR_FILE_NOT_FOUND;
        if (!h.nodes[n].children.empty()) return ERROR_ACCESS_DENIED;
        h.removeKey(n);
        return ERROR_SUCCESS;
    });
}

namespace {

long enumerate(const Key& key, QStringList& names, bool values) {
    names.clear();
    if (!key.open) return ERROR_INVALID_HANDLE;
    const QString path = normalize(key.path);
    QSet<QString> seen;
    for (const Shared& h : readable(key.root)) {
        const int n = h->find(path);
        if (n < 0) continue;
        QStringList found;
        if (values)
            for (const Entry& e : h->nodes[n].values) found << e.name;
        else
            found = h->children(n);
        for (const QString& f : found) {
            const QString k = folded(f);
            if (seen.contains(k)) continue;
            seen.insert(k);
            names << f;
        }
    }
    return ERROR_SUCCESS;
}

} // namespace

long RegEnumValues(const Key& key, QStringList& names) {
    return enumerate(key, names, true);
}
long RegEnumKeys(const Key& key, QStringList& names) {
    return enumerate(key, names, false);
}

void SetMachineFact(const QString& key, const QString& name, const Value& value) {
    auto& o = overrides();
    std::erase_if(o,
                  [&](const FactOverride& f) { return same(f.key, normalize(key)) && same(f.name, name); });
    o.push_back(FactOverride{normalize(key), name, value});
}

void ClearMachineFacts() {
    overrides().clear();
}

} // namespace registry
