#include "platform/profile/profile.h"

#include "platform/crypto/ansi.h"
#include "platform/shell/shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

namespace profile {

namespace {

struct Line {
    enum Kind { Other, Section, Key } kind = Other;
    QString raw;
    QString name; // section or key name, trimmed
    QString value;
    QByteArray bytes; // the line as read, without its end; null for a line written now
    QByteArray end;   // "\r\n", "\n", or empty for a last line without one
};

// A file as read: its lines, and how its text is encoded. An older file written in the ANSI code
// page (not valid UTF-8) is read as such, and a write keeps it so.
struct Contents {
    std::vector<Line> lines;
    QByteArray bom;
    bool ansi = false;
};

// "[name]" gives the section name; the text after "]" is ignored, as the profile reader does.
bool sectionName(const QString& trimmed, QString& name) {
    if (!trimmed.startsWith(QLatin1Char('['))) return false;
    const int close = trimmed.indexOf(QLatin1Char(']'));
    name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
    return true;
}

QString unquoted(const QString& v) {
    if (v.size() >= 2) {
        const QChar f = v.front();
        if ((f == QLatin1Char('"') || f == QLatin1Char('\'')) && v.back() == f) return v.mid(1, v.size() - 2);
    }
    return v;
}

void parseLine(Line& l) {
    const QString t = l.raw.trimmed();
    if (sectionName(t, l.name)) {
        l.kind = Line::Section;
    } else if (!t.isEmpty() && !t.startsWith(QLatin1Char(';'))) {
        l.kind = Line::Key;
        const int eq = t.indexOf(QLatin1Char('='));
        l.name = (eq < 0 ? t : t.left(eq)).trimmed();
        l.value = eq < 0 ? QString() : unquoted(t.mid(eq + 1).trimmed());
    }
}

bool validUtf8(const QByteArray& data) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(data);
    return !decoder.hasError();
}

QString decode(const QByteArray& bytes, bool ansiText) {
    return ansiText ? ansi::ToUnicode(bytes) : QString::fromUtf8(bytes);
}

QByteArray encode(const QString& text, bool ansiText) {
    return ansiText ? ansi::FromUnicode(text) : text.toUtf8();
}

Contents parse(QByteArray data) {
    Contents c;
    if (data.startsWith("\xEF\xBB\xBF")) {
        c.bom = data.left(3);
        data.remove(0, 3);
    }
    c.ansi = c.bom.isEmpty() && !validUtf8(data);
    // A line ends at CR LF, LF or a CR alone (as older editors wrote), and keeps its own end.
    qsizetype at = 0;
    while (at < data.size()) {
        qsizetype nl = at;
        while (nl < data.size() && data[nl] != '\n' && data[nl] != '\r') ++nl;
        Line l;
        l.bytes = data.mid(at, nl - at);
        qsizetype next = nl < data.size() ? nl + 1 : nl;
        if (next < data.size() && data[nl] == '\r' && data[next] == '\n') ++next;
        l.end = data.mid(nl, next - nl);
        if (l.bytes.isNull()) l.bytes = QByteArray(""); // a blank line read is not a line written
        at = next;
        l.raw = decode(l.bytes, c.ansi);
        parseLine(l);
        c.lines.push_back(l);
    }
    return c;
}

std::optional<Contents> readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return parse(f.readAll());
}

// The file's text: the lines not written now keep their bytes; a key written over keeps its line
// end, new lines take the file's encoding and its first line end. A value that the ANSI code page cannot hold
// turns the file into UTF-8.
QByteArray compose(Contents& c) {
    QByteArray end = QByteArrayLiteral("\r\n");
    for (const Line& l : c.lines)
        if (!l.end.isEmpty()) {
            end = l.end;
            break;
        }
    if (c.ansi) {
        bool representable = true;
        for (const Line& l : c.lines)
            if (l.bytes.isNull() && !ansi::IsRepresentable(l.raw)) representable = false;
        if (!representable) {
            for (Line& l : c.lines) l.bytes = QByteArray();
            c.ansi = false;
        }
    }
    QByteArray out = c.bom;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        const Line& l = c.lines[i];
        out += l.bytes.isNull() ? encode(l.raw, c.ansi) : l.bytes;
        out += l.end.isEmpty() && (l.bytes.isNull() || i + 1 < c.lines.size()) ? end : l.end;
    }
    return out;
}

bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The file as it exists without regard to case, or the path as given for a new file.
QString existingPath(const QString& file) {
    return shell::ResolveCase(file);
}

// Index of the section's header line, -1 when missing.
int findSection(const std::vector<Line>& lines, const QString& section) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == Line::Section && same(lines[i].name, section)) return static_cast<int>(i);
    return -1;
}

// End of the section that starts at header: the next header, or the end of the file.
int sectionEnd(const std::vector<Line>& lines, int header) {
    int i = header + 1;
    while (i < static_cast<int>(lines.size()) && lines[i].kind != Line::Section) ++i;
    return i;
}

bool holdsBreak(const QString& s) {
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

// Lock on the file's folder: the file itself is replaced by every write.
class FolderLock {
public:
    explicit FolderLock(const QString& dir) {
        fd_ = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {}
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }

private:
    int fd_ = -1;
};

} // namespace

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                int size, const QString& file) {
    const int room = size > 0 ? size - 1 : 0;
    QString result = defaultValue;
    while (result.endsWith(QLatin1Char(' '))) result.chop(1);
    if (const auto contents = readFile(existingPath(file))) {
        const std::vector<Line>& lines = contents->lines;
        const int header = findSection(lines, section);
        if (header >= 0) {
            const int end = sectionEnd(lines, header);
            for (int i = header + 1; i < end; ++i) {
                const Line& l = lines[i];
                if (l.kind == Line::Key && same(l.name, key)) {
                    result = l.value;
                    break;
                }
            }
        }
    }
    return result.left(room);
}

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& file) {
    if (section.isEmpty() || holdsBreak(section) || holdsBreak(key) || holdsBreak(value)) return false;
    const QString path = existingPath(file);
    const QString dir = QFileInfo(path).absolutePath();
    if (!QFileInfo(dir).isDir()) return false;
    FolderLock lock(dir);
    Contents contents;
    if (QFileInfo::exists(path)) {
        auto read = readFile(path);
        if (!read) return false;
        contents = std::move(*read);
    }
    std::vector<Line>& lines = contents.lines;
    const int header = findSection(lines, section);
    if (key.isNull()) {
        if (header < 0) return true;
        lines.erase(lines.begin() + header, lines.begin() + sectionEnd(lines, header));
    } else {
        Line kv;
        kv.kind = Line::Key;
        kv.name = key.trimmed();
        kv.value = value;
        kv.raw = kv.name + QLatin1Char('=') + value;
        if (header < 0) {
            if (value.isNull()) return true;
            Line h;
            h.kind = Line::Section;
            h.name = section;
            h.raw = QLatin1Char('[') + section + QLatin1Char(']');
            lines.push_back(h);
            lines.push_back(kv);
        } else {
            const int end = sectionEnd(lines, header);
            int found = -1;
            for (int i = header + 1; i < end; ++i)
                if (lines[i].kind == Line::Key && same(lines[i].name, kv.name)) {
                    found = i;
                    break;
                }
            if (found >= 0 && value.isNull()) {
                lines.erase(lines.begin() + found);
            } else if (found >= 0) {
                // The key keeps the spelling it has in the file.
                kv.name = lines[found].name;
                kv.raw = kv.name + QLatin1Char('=') + value;
                kv.end = lines[found].end; // and its line end
                lines[found] = kv;
            } else if (!value.isNull()) {
                // After the section's last non-blank line, so that a blank line before the next
                // section stays where it was.
                int at = end;
                while (at > header + 1 && lines[at - 1].raw.trimmed().isEmpty()) --at;
                lines.insert(lines.begin() + at, kv);
            }
        }
    }
    const QByteArray text = compose(contents);
    // The settings hold passwords: the owner's rights only, or the stricter ones the file has.
    constexpr QFileDevice::Permissions prive = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions droits =
        QFileInfo::exists(path) ? QFile::permissions(path) & prive : prive;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    if (!out.setPermissions(droits)) {
        out.cancelWriting();
        return false;
    }
    // commit() does not see a failed flush (a full disk): flush first, so no cut file takes the
    // place of the old one.
    if (out.write(text) != text.size() || !out.flush()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

QStringList SectionNames(const QString& file) {
    QStringList out;
    if (const auto contents = readFile(existingPath(file)))
        for (const Line& l : contents->lines)
            if (l.kind == Line::Section) out << l.name;
    return out;
}

QStringList KeyNames(const QString& section, const QString& file) {
    QStringList out;
    if (const auto contents = readFile(existingPath(file))) {
        const std::vector<Line>& lines = contents->lines;
        const int header = findSection(lines, section);
        if (header >= 0)
            for (int i = header + 1; i < sectionEnd(lines, header); ++i)
                if (lines[i].kind == Line::Key) out << lines[i].name;
    }
    return out;
}

} // namespace profile
