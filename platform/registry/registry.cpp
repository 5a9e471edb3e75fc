#include "platform/registry/registry.h"

#include "platform/shell/shell.h"
#include "platform/sidefile/sidefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <map>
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

struct Entry {
    QString name;
    Value value;
};

struct Node {
    QString path; // as first created
    std::vector<Entry> values;
};

QString normalize(const QString& subKey) {
    return subKey.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString parentOf(const QString& path) {
    const int i = path.lastIndexOf(QLatin1Char('\\'));
    return i < 0 ? QString() : path.left(i);
}

struct Hive {
    std::vector<Node> nodes;

    Node* find(const QString& path) {
        for (Node& n : nodes)
            if (same(n.path, path)) return &n;
        return nullptr;
    }
    const Node* find(const QString& path) const { return const_cast<Hive*>(this)->find(path); }
    bool exists(const QString& path) const { return path.isEmpty() || find(path) != nullptr; }
    Node& create(const QString& path) {
        if (Node* n = find(path)) return *n;
        const QString parent = parentOf(path);
        if (!parent.isEmpty()) create(parent);
        nodes.push_back(Node{path, {}});
        return nodes.back();
    }
    const Entry* value(const QString& path, const QString& name) const {
        if (const Node* n = find(path))
            for (const Entry& e : n->values)
                if (same(e.name, name)) return &e;
        return nullptr;
    }
    void set(const QString& path, const QString& name, const Value& v) {
        Node& n = create(path);
        for (Entry& e : n.values)
            if (same(e.name, name)) {
                e.value = v;
                return;
            }
        n.values.push_back(Entry{name, v});
    }
    QStringList children(const QString& path) const {
        QStringList out;
        for (const Node& n : nodes)
            if (!n.path.isEmpty() && same(parentOf(n.path), path))
                out << n.path.mid(path.isEmpty() ? 0 : path.size() + 1);
        return out;
    }
};

// ---- the user's file ----------------------------------------------------------------------------

const char* const kHeader = "Volyra registry 1";

QString quote(const QString& s) {
    QString out;
    out.reserve(s.size() + 2);
    out += QLatin1Char('"');
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\')) {
            out += QStringLiteral("\\\\");
        } else if (c == QLatin1Char('"')) {
            out += QStringLiteral("\\\"");
        } else if (u < 0x20 || u == 0x7f ||
                   (c.isHighSurrogate() && !(i + 1 < s.size() && s[i + 1].isLowSurrogate())) ||
                   (c.isLowSurrogate() && !(i > 0 && s[i - 1].isHighSurrogate()))) {
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Reads a quoted text at pos; moves pos past it.
bool unquote(const QString& line, int& pos, QString& out) {
    out.clear();
    if (pos >= line.size() || line[pos] != QLatin1Char('"')) return false;
    ++pos;
    while (pos < line.size()) {
        const QChar c = line[pos++];
        if (c == QLatin1Char('"')) return true;
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (pos >= line.size()) return false;
        const QChar e = line[pos++];
        if (e == QLatin1Char('\\') || e == QLatin1Char('"')) {
            out += e;
        } else if (e == QLatin1Char('u')) {
            bool ok = false;
            const ushort u = line.mid(pos, 4).toUShort(&ok, 16);
            if (!ok || pos + 4 > line.size()) return false;
            out += QChar(u);
            pos += 4;
        } else {
            return false;
        }
    }
    return false;
}

QString hexBytes(const QByteArray& b) {
    QStringList parts;
    for (char c : b)
        parts << QStringLiteral("%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'));
    return parts.join(QLatin1Char(','));
}

bool parseHex(const QString& text, QByteArray& out) {
    out.clear();
    if (text.isEmpty()) return true;
    for (const QString& p : text.split(QLatin1Char(','))) {
        bool ok = false;
        const uint v = p.toUInt(&ok, 16);
        if (!ok || v > 0xff || p.size() != 2) return false;
        out.append(static_cast<char>(v));
    }
    return true;
}

QString serialize(const Hive& h) {
    QString out = QString::fromLatin1(kHeader) + QLatin1Char('\n');
    for (const Node& n : h.nodes) {
        out += QStringLiteral("\n[") + quote(n.path) + QStringLiteral("]\n");
        for (const Entry& e : n.values) {
            out += quote(e.name) + QLatin1Char('=');
            const Value& v = e.value;
            switch (v.type) {
            case REG_SZ:
                out += QStringLiteral("sz:") + quote(v.text);
                break;
            case REG_EXPAND_SZ:
                out += QStringLiteral("expand:") + quote(v.text);
                break;
            case REG_DWORD:
                out += QStringLiteral("dword:%1").arg(v.dword, 8, 16, QLatin1Char('0'));
                break;
            case REG_MULTI_SZ: {
                QStringList q;
                for (const QString& s : v.multi) q << quote(s);
                out += QStringLiteral("multi:") + q.join(QLatin1Char(','));
                break;
            }
            case REG_BINARY:
                out += QStringLiteral("hex:") + hexBytes(v.bytes);
                break;
            default:
                out += QStringLiteral("hex(%1):").arg(static_cast<uint>(v.type)) + hexBytes(v.bytes);
                break;
            }
            out += QLatin1Char('\n');
        }
    }
    return out;
}

bool parseValue(const QString& rest, Value& v) {
    int pos = 0;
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
        const int close = rest.indexOf(QStringLiteral("):"));
        bool ok = false;
        const uint t = rest.mid(4, close - 4).toUInt(&ok);
        if (close < 0 || !ok) return false;
        v.type = static_cast<ValueType>(t);
        return parseHex(rest.mid(close + 2), v.bytes);
    }
    return false;
}

bool parse(const QString& text, Hive& h) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines[0] != QLatin1String(kHeader)) return false;
    Node* current = nullptr;
    for (int i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty()) continue;
        int pos = 0;
        if (line.startsWith(QLatin1Char('['))) {
            pos = 1;
            QString path;
            if (!unquote(line, pos, path) || line.mid(pos) != QLatin1String("]")) return false;
            current = &h.create(normalize(path));
            continue;
        }
        QString name;
        if (!current || !unquote(line, pos, name) || pos >= line.size() || line[pos] != QLatin1Char('='))
            return false;
        Value v;
        if (!parseValue(line.mid(pos + 1), v)) return false;
        const QString path = current->path;
        h.set(path, name, v);
        current = h.find(path);
    }
    return true;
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
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_ = -1;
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

std::optional<Stamp> stampOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return Stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

enum class Load { Ok, Bad };

// Far beyond any user's settings: a larger file is not read into memory, and never written over.
constexpr qsizetype kLargest = 64 * 1024 * 1024;

struct Cache {
    QMutex mutex;
    QString path;
    std::optional<Stamp> stamp;
    Hive hive;
    Load state = Load::Ok;
};

Cache& cache() {
    static Cache c;
    return c;
}

// Reads the file (the caller holds the lock); a missing file is an empty hive.
Load loadLocked(const QString& path, Hive& out) {
    Cache& c = cache();
    const std::optional<Stamp> st = stampOf(path);
    if (c.path == path && c.stamp.has_value() == st.has_value() && (!st || *c.stamp == *st)) {
        out = c.hive;
        return c.state;
    }
    Hive h;
    Load state = Load::Ok;
    if (st) {
        // A regular file only (a link to one is followed): a pipe would hold the read, and the lock
        // with it, for ever, and a database this program has open under another name would lose the
        // engine's locks when the descriptor closes. Neither holds values: the next write puts the
        // file in its place. A file that cannot be read whole is never written over.
        const QByteArray name = QFile::encodeName(path);
        const sidefile::Content file = sidefile::Read(name, kLargest, true);
        if (file.found == sidefile::Found::Other) {
            sidefile::Tell(name,
                           "le registre de l'utilisateur se lit vide, et sa prochaine écriture le remplace");
        } else if (file.error != 0 || !parse(QString::fromUtf8(file.bytes), h)) {
            state = Load::Bad;
            h = Hive{};
        }
    }
    c.path = path;
    c.stamp = st;
    c.hive = h;
    c.state = state;
    out = std::move(h);
    return state;
}

Load loadUser(Hive& out) {
    const QString dir = userDir();
    const QString path = UserFile();
    QMutexLocker lock(&cache().mutex);
    if (!QFileInfo::exists(path)) {
        out = Hive{};
        return Load::Ok;
    }
    FileLock fl(dir, false);
    return loadLocked(path, out);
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

// Applies change to the user's hive under the exclusive lock and writes it back atomically.
template <typename F> long changeUser(F change) {
    const QString dir = userDir();
    const QString path = UserFile();
    QMutexLocker lock(&cache().mutex);
    FileLock fl(dir, true);
    if (!fl.ok()) return ERROR_CANTWRITE;
    Hive h;
    if (loadLocked(path, h) == Load::Bad) return ERROR_BADDB;
    const long status = change(h);
    if (status != ERROR_SUCCESS) return status;
    const QByteArray data = serialize(h).toUtf8();
    QByteArray tmpl = QFile::encodeName(dir + QStringLiteral("/.hkcu.reg.XXXXXX"));
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return ERROR_CANTWRITE;
    bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmpl.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(tmpl.constData());
        return ERROR_CANTWRITE;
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

Hive machineFacts() {
    Hive h;
    const QString cv = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
    putFolder(h, cv + QStringLiteral("\\explorer\\Shell Folders"), QStringLiteral("Common Documents"),
              shell::CSIDL_COMMON_DOCUMENTS);
    putFolder(h, cv + QStringLiteral("\\explorer\\Shell Folders"), QStringLiteral("Common Programs"),
              shell::CSIDL_COMMON_PROGRAMS);
    putFolder(h, cv, QStringLiteral("ProgramFilesDir"), shell::CSIDL_PROGRAM_FILES);
    h.set(QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName"),
          QStringLiteral("ComputerName"), Value::Sz(shell::ComputerName()));
    h.set(QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"), QStringLiteral("ProductName"),
          Value::Sz(shell::ProductName()));
    const QString tv = shell::FindOnPath(QStringLiteral("teamviewer"));
    if (!tv.isEmpty())
        h.set(QStringLiteral("SOFTWARE\\TeamViewer"), QStringLiteral("InstallationDirectory"),
              Value::Sz(QFileInfo(tv).absolutePath()));
    for (const FactOverride& o : overrides()) {
        if (o.value.type == REG_NONE && o.value.bytes.isEmpty()) {
            if (Node* n = h.find(o.key))
                std::erase_if(n->values, [&](const Entry& e) { return same(e.name, o.name); });
        } else {
            h.set(o.key, o.name, o.value);
        }
    }
    return h;
}

// The user's shell folders, which the system keeps up to date.
Hive userFacts() {
    Hive h;
    putFolder(h, kShellFolders, QStringLiteral("Personal"), shell::CSIDL_PERSONAL);
    putFolder(h, kShellFolders, QStringLiteral("Desktop"), shell::CSIDL_DESKTOPDIRECTORY);
    putFolder(h, kShellFolders, QStringLiteral("Programs"), shell::CSIDL_PROGRAMS);
    putFolder(h, kShellFolders, QStringLiteral("My Pictures"), shell::CSIDL_MYPICTURES);
    putFolder(h, kShellFolders, QStringLiteral("AppData"), shell::CSIDL_APPDATA);
    putFolder(h, kShellFolders, QStringLiteral("Local AppData"), shell::CSIDL_LOCAL_APPDATA);
    putFolder(h, kShellFolders, QStringLiteral("Startup"), shell::CSIDL_STARTUP);
    return h;
}

bool known(HKEY root) {
    return root == HKEY_CURRENT_USER || root == HKEY_LOCAL_MACHINE || root == HKEY_CLASSES_ROOT;
}

// What a read sees: the stored keys, then the facts.
std::vector<Hive> readable(HKEY root) {
    std::vector<Hive> out;
    if (root == HKEY_CURRENT_USER) {
        Hive h;
        loadUser(h);
        out.push_back(std::move(h));
        out.push_back(userFacts());
    } else if (root == HKEY_LOCAL_MACHINE) {
        out.push_back(machineFacts());
    } else {
        out.push_back(Hive{});
    }
    return out;
}

} // namespace

QString UserFile() {
    return userDir() + QStringLiteral("/hkcu.reg");
}

bool UserFileDamaged() {
    Hive h;
    return loadUser(h) == Load::Bad;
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
    for (const Hive& h : readable(root)) {
        if (h.exists(path)) {
            const Node* n = h.find(path);
            out = Key{root, n ? n->path : path, true};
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
    const long status = changeUser([&](Hive& h) {
        if (!path.isEmpty()) h.create(path);
        return ERROR_SUCCESS;
    });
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
    for (const Hive& h : readable(key.root)) {
        if (const Entry* e = h.value(normalize(key.path), name)) {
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
    return changeUser([&](Hive& h) {
        h.set(path, name, value);
        return ERROR_SUCCESS;
    });
}

long RegDeleteValue(const Key& key, const QString& name) {
    if (!key.open) return ERROR_INVALID_HANDLE;
    if (key.root != HKEY_CURRENT_USER) return ERROR_ACCESS_DENIED;
    const QString path = normalize(key.path);
    return changeUser([&](Hive& h) {
        Node* n = h.find(path);
        if (!n) return ERROR_FILE_NOT_FOUND;
        const auto removed = std::erase_if(n->values, [&](const Entry& e) { return same(e.name, name); });
        return removed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

long RegDeleteKey(HKEY root, const QString& subKey) {
    if (!known(root)) return ERROR_INVALID_HANDLE;
    if (root != HKEY_CURRENT_USER) return ERROR_ACCESS_DENIED;
    const QString path = normalize(subKey);
    if (path.isEmpty()) return ERROR_ACCESS_DENIED;
    return changeUser([&](Hive& h) {
        if (!h.find(path)) return ERROR_FILE_NOT_FOUND;
        if (!h.children(path).isEmpty()) return ERROR_ACCESS_DENIED;
        std::erase_if(h.nodes, [&](const Node& n) { return same(n.path, path); });
        return ERROR_SUCCESS;
    });
}

namespace {

long enumerate(const Key& key, QStringList& names, bool values) {
    names.clear();
    if (!key.open) return ERROR_INVALID_HANDLE;
    const QString path = normalize(key.path);
    for (const Hive& h : readable(key.root)) {
        QStringList found;
        if (values) {
            if (const Node* n = h.find(path))
                for (const Entry& e : n->values) found << e.name;
        } else {
            found = h.children(path);
        }
        for (const QString& f : found) {
            const bool dup =
                std::any_of(names.begin(), names.end(), [&](const QString& x) { return same(x, f); });
            if (!dup) names << f;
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
