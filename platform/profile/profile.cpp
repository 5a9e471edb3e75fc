#include "platform/profile/profile.h"

#include "platform/crypto/ansi.h"
#include "platform/shell/shell.h"
#include "platform/sidefile/replace.h"
#include "platform/sidefile/sidefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace profile {

namespace {

// A line of a file: where its bytes stand, and the length of its end ("\r\n", "\n", a CR alone,
// or nothing for a last line without one). Lines are found one at a time and not kept: a file of
// millions of empty lines costs its own bytes alone.
struct Line {
    qsizetype at = 0;
    qsizetype size = 0;
    qsizetype endSize = 0;
    qsizetype next() const { return at + size + endSize; }
};

// A file as read: its bytes after the byte-order mark, and how its text is encoded. An older
// file written in the ANSI code page (not valid UTF-8) is read as such, and a write keeps its
// text as read.
struct Contents {
    QByteArray bom;
    QByteArray data;
    bool ansi = false;
};

// What a line holds. A key's name and value are decoded only when asked for (`nameOf`,
// `valueOf`), and its name not at all when its length cannot be the one looked for (`named`): a
// long line costs the search of its ends, and its bytes are decoded once at most, when it is the
// one looked for.
struct Parsed {
    enum Kind { Other, Section, Key } kind = Other;
    QString name; // a section's name, trimmed
    bool blank = true;
    qsizetype nameAt = 0; // a key's bytes before its "=" (all of them without one), blanks off
    qsizetype nameSize = 0;
    qsizetype valueAt = -1; // a key's bytes after its "=" in the file; -1 when it has none
    qsizetype valueSize = 0;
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

QString decode(QByteArrayView bytes, bool ansiText) {
    return ansiText ? ansi::ToUnicode(bytes.toByteArray()) : QString::fromUtf8(bytes);
}

QByteArray encode(const QString& text, bool ansiText) {
    return ansiText ? ansi::FromUnicode(text) : text.toUtf8();
}

// A zero byte counts as a blank: what a crash leaves before or after a file's text is no part of
// a header, a key or a value, and hides none of them.
bool asciiBlank(char b) {
    return b == ' ' || (b >= '\t' && b <= '\r') || b == 0;
}

// The bytes of the character that starts at `at` (UTF-8: as many as its first byte says, within
// the text), of the one that ends at `end` when `back`.
qsizetype charSize(QByteArrayView b, qsizetype at, bool ansiText) {
    const auto lead = static_cast<uchar>(b[at]);
    if (ansiText || lead < 0xC0) return 1;
    return std::min<qsizetype>(lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2, b.size() - at);
}
qsizetype charSizeBefore(QByteArrayView b, qsizetype end, bool ansiText) {
    qsizetype at = end - 1;
    if (!ansiText)
        while (at > 0 && end - at < 4 && (static_cast<uchar>(b[at]) & 0xC0) == 0x80) --at;
    return end - at;
}

bool blankChars(QByteArrayView bytes, bool ansiText) {
    if (bytes.size() == 1 && static_cast<uchar>(bytes[0]) < 0x80) return asciiBlank(bytes[0]);
    const QString t = decode(bytes, ansiText);
    return !t.isEmpty() && std::all_of(t.cbegin(), t.cend(), [](QChar ch) { return ch.isSpace(); });
}

// The bytes that decode to the trimmed text: blanks taken off both ends a character at a time, so
// that a long line is never decoded to be trimmed.
QByteArrayView trimmedBytes(QByteArrayView b, bool ansiText) {
    while (!b.isEmpty()) {
        const qsizetype n = charSize(b, 0, ansiText);
        if (!blankChars(b.first(n), ansiText)) break;
        b = b.sliced(n);
    }
    while (!b.isEmpty()) {
        const qsizetype n = charSizeBefore(b, b.size(), ansiText);
        if (!blankChars(b.last(n), ansiText)) break;
        b.chop(n);
    }
    return b;
}

// "=", "[" and ";" are single bytes in UTF-8 and in the code page alike, never part of another
// character: a line is split at its first "=" and trimmed before anything of it is decoded.
Parsed parseLine(const Contents& c, const Line& l) {
    Parsed p;
    if (l.size == 0) return p;
    const QByteArrayView bytes = QByteArrayView(c.data).sliced(l.at, l.size);
    const qsizetype eq = bytes.indexOf('=');
    const QByteArrayView head = trimmedBytes(eq < 0 ? bytes : bytes.first(eq), c.ansi);
    p.blank = head.isEmpty() && eq < 0;
    if (!head.isEmpty() && head.front() == '[') {
        // A header's name may hold "=".
        sectionName(decode(trimmedBytes(bytes, c.ansi), c.ansi), p.name);
        p.kind = Parsed::Section;
    } else if (!p.blank && (head.isEmpty() || head.front() != ';')) {
        p.kind = Parsed::Key;
        p.nameAt = head.data() - c.data.constData();
        p.nameSize = head.size();
        if (eq >= 0) {
            p.valueAt = l.at + eq + 1;
            p.valueSize = l.size - eq - 1;
        }
    }
    return p;
}

QString nameOf(const Contents& c, const Parsed& p) {
    return decode(QByteArrayView(c.data).sliced(p.nameAt, p.nameSize), c.ansi);
}

bool same(const QString& a, const QString& b);

// Whether a key line is named `name`. Its bytes decode to as many characters in the code page,
// and in UTF-8 to no more and to a third of them at the least; the comparison without regard to
// case keeps the length.
bool named(const Contents& c, const Parsed& p, const QString& name) {
    if (c.ansi ? p.nameSize != name.size() : p.nameSize < name.size() || p.nameSize > 3 * name.size())
        return false;
    return same(nameOf(c, p), name);
}

QString valueOf(const Contents& c, const Parsed& p) {
    if (p.valueAt < 0) return {};
    return unquoted(
        decode(trimmedBytes(QByteArrayView(c.data).sliced(p.valueAt, p.valueSize), c.ansi), c.ansi));
}

// The line that starts at `at` (at < size).
Line lineAt(const QByteArray& data, qsizetype at) {
    // A line ends at CR LF, LF or a CR alone (as older editors wrote), and keeps its own end.
    Line l;
    l.at = at;
    const char* const begin = data.constData();
    const qsizetype nl =
        std::find_if(begin + at, begin + data.size(), [](char b) { return b == '\n' || b == '\r'; }) - begin;
    l.size = nl - at;
    if (nl < data.size())
        l.endSize = data[nl] == '\r' && nl + 1 < data.size() && data[nl + 1] == '\n' ? 2 : 1;
    return l;
}

// Calls f(line, parsed) for each line in file order until it returns false.
template <typename F> void forEachLine(const Contents& c, F&& f) {
    for (qsizetype at = 0; at < c.data.size();) {
        const Line l = lineAt(c.data, at);
        if (!f(l, parseLine(c, l))) return;
        at = l.next();
    }
}

bool validUtf8(const QByteArray& data) {
    return data.isValidUtf8();
}

bool ascii(const QByteArray& data) {
    return std::all_of(data.cbegin(), data.cend(), [](char b) { return static_cast<uchar>(b) < 0x80; });
}

// A text file holds no zero byte; UTF-16 holds one in every character below U+0100, at odd
// places little-endian and at even places big-endian. So a file is UTF-16 when its mark is
// followed by zero bytes (or by nothing: an empty "Unicode" file), or, without a mark, when the
// zero bytes of one parity stand in at least half its characters, as the ASCII of an INI file
// makes them. An ANSI file whose first bytes happen to be FF FE holds no zero byte.
// The zeros before the text's first byte that is not zero and after its last (what a crash
// leaves) are no characters and are not counted; zero bytes in both parities alike within the
// text are no text at all, not UTF-16. A file with no zero byte, which is every 8-bit text, costs
// one search.
std::optional<QStringConverter::Encoding> utf16Order(const QByteArray& data) {
    const bool le = data.startsWith("\xFF\xFE"), be = data.startsWith("\xFE\xFF");
    if (data.size() == 2 && (le || be)) return le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
    const qsizetype from = le || be ? 2 : 0;
    const char* const bytes = data.constData();
    if (!std::memchr(bytes + from, 0, data.size() - from)) return std::nullopt;
    if (le || be) return le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
    qsizetype first = 0, last = data.size() - 1;
    while (first < last && bytes[first] == 0) ++first;
    while (last > first && bytes[last] == 0) --last;
    qsizetype zeros[2] = {0, 0};
    for (qsizetype i = first; i <= last; ++i)
        if (bytes[i] == 0) ++zeros[i % 2];
    const qsizetype units = (last - first) / 2 + 1, even = zeros[0], odd = zeros[1];
    if (2 * std::max(even, odd) < units || 2 * std::min(even, odd) >= std::max(even, odd))
        return std::nullopt;
    return odd >= even ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
}

// Nothing but zero bytes: what a crash between a file's size and its bytes leaves.
bool onlyZeros(QByteArrayView bytes) {
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char b) { return b == 0; });
}

bool pairedSurrogates(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return false;
    }
    return true;
}

// The characters of a UTF-16 file after its mark: zero characters before and after the text are
// what a crash leaves, no text, and so is a last lone zero byte after them. None when another
// byte stands alone at the end: the file was cut inside a character.
std::optional<QByteArrayView> utf16Text(QByteArrayView b) {
    const qsizetype whole = b.size() - b.size() % 2;
    const auto zeroUnit = [&](qsizetype at) { return b[at] == 0 && b[at + 1] == 0; };
    qsizetype begin = 0, end = whole;
    while (begin < end && zeroUnit(begin)) begin += 2;
    while (end > begin && zeroUnit(end - 2)) end -= 2;
    if (whole != b.size() && (b.back() != 0 || end == whole)) return std::nullopt;
    return b.sliced(begin, end - begin);
}

// None when the file is UTF-16 that does not decode (cut to an odd length, a lone surrogate):
// it cannot be read, and so is never written.
std::optional<Contents> parse(QByteArray data) {
    Contents c;
    const bool utf8Mark = data.startsWith("\xEF\xBB\xBF");
    const bool utf16Mark = !utf8Mark && (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF"));
    // A file of zeros after its mark, if any, holds no setting: it reads as an empty file, and a
    // write makes it whole (UTF-8, with a mark when it had one).
    if (const qsizetype from = utf8Mark    ? 3
                               : utf16Mark ? 2
                                           : 0;
        data.size() > from && onlyZeros(QByteArrayView(data).sliced(from))) {
        if (from > 0) c.bom = QByteArrayLiteral("\xEF\xBB\xBF");
        return c;
    }
    // A file that starts with the UTF-8 mark is UTF-8, whatever bytes follow.
    if (utf8Mark) {
        c.bom = data.left(3);
        data.remove(0, 3);
        c.data = std::move(data);
        return c;
    }
    // A file a text editor saved as "Unicode" (UTF-16, either order, with or without its mark) is
    // read as its text; a write makes it UTF-8 with a byte-order mark, which every program of the
    // set reads, every line reading as it did.
    if (const auto order = utf16Order(data)) {
        const auto text16 = utf16Text(QByteArrayView(data).sliced(utf16Mark ? 2 : 0));
        if (!text16) return std::nullopt;
        QStringDecoder utf16(*order, QStringDecoder::Flag::Stateless);
        const QString text = utf16(*text16);
        if (utf16.hasError() || !pairedSurrogates(text)) return std::nullopt;
        c.bom = QByteArrayLiteral("\xEF\xBB\xBF");
        c.data = text.toUtf8();
        return c;
    }
    c.ansi = !validUtf8(data);
    c.data = std::move(data);
    return c;
}

// Far beyond any settings file: what lies beyond is no INI a program of the set wrote.
constexpr qsizetype MaxFileSize = qsizetype(8) << 20;

// Said in the log once a process for each file: the reads give the defaults.
void tellOnce(const QString& path, const QString& text) {
    static QMutex mutex;
    static QSet<QString> told;
    {
        QMutexLocker l(&mutex);
        if (told.contains(path)) return;
        told.insert(path);
    }
    qWarning("%s", qUtf8Printable(text));
}

// Why a read of this thread last found nothing to read under the name though something stands
// there; empty when it read a file or found none.
thread_local QString lastReadRefusal;

// What stands under the name that is no settings file, said without the name.
QString notAFile(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) return QStringLiteral("c'est un lien symbolique, qui n'est pas suivi");
        if (S_ISFIFO(st.st_mode)) return QStringLiteral("c'est un tube (FIFO), non un fichier");
        if (S_ISDIR(st.st_mode)) return QStringLiteral("c'est un dossier, non un fichier");
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            return QStringLiteral("c'est un périphérique, non un fichier");
        if (S_ISSOCK(st.st_mode)) return QStringLiteral("c'est une prise de communication, non un fichier");
    }
    return QStringLiteral("ce n'est pas un fichier ordinaire");
}
QString tooBig() {
    return QStringLiteral("il dépasse %1 Mo, bien plus qu'un fichier de paramètres n'en tient")
        .arg(MaxFileSize >> 20);
}
QString notText() {
    return QStringLiteral("ce n'est pas un texte lisible (UTF-16 coupé ou altéré)");
}
// A write's refusal of what stands under the name: it is left as it is.
QString leftAsItIs(const QString& path, const QString& why) {
    return QStringLiteral("%1 n'est ni lu ni remplacé : %2").arg(path, why);
}

// What stands under the file's name, read: nothing; the file's text; or something that is no
// settings file to read (`refusal` saying why in French, without the name): a link (never
// followed, the file a write would replace being the name itself), a pipe, a folder, a device, a
// file beyond the bound, a UTF-16 text that does not decode, a file or a folder on its way that
// this account may not read (their rights told), a reading the system refused.
std::optional<Contents> readFile(const QString& path, QString* refusal = nullptr) {
    lastReadRefusal.clear();
    const sidefile::Content c = sidefile::Read(QFile::encodeName(path), MaxFileSize);
    QString why;
    if (c.found == sidefile::Found::Usable && c.error == 0) {
        if (auto contents = parse(c.bytes)) return contents;
        why = notText();
    } else if (c.found == sidefile::Found::Other) {
        why = notAFile(path);
    } else if (c.error == EFBIG) {
        why = tooBig();
    } else {
        // A file this account may not read is there all the same: taken for a missing one, its
        // settings would read as never set up.
        why = sidefile::WhyUnreadable(QFile::encodeName(path), c.error);
    }
    if (!why.isEmpty()) {
        tellOnce(path, leftAsItIs(path, why) + QStringLiteral(" ; les valeurs par défaut sont prises"));
        lastReadRefusal = why;
        if (refusal) *refusal = why;
    }
    return std::nullopt;
}

// The ANSI text of the file turned into UTF-8, every line reading as it read.
void toUtf8(Contents& c) {
    c.data = ansi::ToUnicode(c.data).toUtf8();
    c.ansi = false;
}

bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A section or key as the caller gives it stands for the one the file holds without the blanks
// around it, as the names in the file are read: one rule for the reads and the writes.
// A null name (delete the section) stays null, and only it.
QString given(const QString& name) {
    if (name.isNull()) return {};
    const QString trimmed = name.trimmed();
    return trimmed.isNull() ? QString(QLatin1String("")) : trimmed;
}

// The file as it exists without regard to case, or the path as given for a new file.
QString existingPath(const QString& file) {
    return shell::ResolveCase(file);
}

// Where a section and a key of it stand in a file, found in one pass over its lines.
struct Places {
    qsizetype header = -1;      // offset of the section's header line; -1 when missing
    qsizetype sectionEnd = -1;  // offset of the line after the section (the next header), or the end
    qsizetype afterFilled = -1; // offset after the section's last line that is not blank
    std::optional<Line> key;    // the key's line in the section
    QString keyName;            // the key as the file spells it
    QString value;
};

// The first section of that name, and the first key of that name in it (any when key is null).
Places locate(const Contents& c, const QString& section, const QString& key) {
    Places p;
    forEachLine(c, [&](const Line& l, const Parsed& line) {
        if (p.header < 0) {
            if (line.kind == Parsed::Section && same(line.name, section)) {
                p.header = l.at;
                p.afterFilled = l.next();
            }
            return true;
        }
        if (line.kind == Parsed::Section) {
            p.sectionEnd = l.at;
            return false;
        }
        if (line.kind == Parsed::Key && !p.key && !key.isNull() && named(c, line, key)) {
            p.key = l;
            p.keyName = nameOf(c, line);
            p.value = valueOf(c, line);
        }
        if (!line.blank) p.afterFilled = l.next();
        return true;
    });
    if (p.header >= 0 && p.sectionEnd < 0) p.sectionEnd = c.data.size();
    return p;
}

// The file's first line end, which new lines take ("\r\n" in a file without one).
QByteArray firstEnd(const QByteArray& data) {
    const Line l = lineAt(data, 0);
    return l.endSize > 0 ? data.mid(l.size, l.endSize) : QByteArrayLiteral("\r\n");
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

QString GetPrivateProfileString(const QString& sectionGiven, const QString& keyGiven,
                                const QString& defaultValue, int size, const QString& file) {
    const QString section = given(sectionGiven), key = given(keyGiven);
    const int room = size > 0 ? size - 1 : 0;
    QString result = defaultValue;
    while (result.endsWith(QLatin1Char(' '))) result.chop(1);
    if (const auto contents = readFile(existingPath(file))) {
        bool inSection = false;
        forEachLine(*contents, [&](const Line&, const Parsed& line) {
            if (line.kind == Parsed::Section) {
                // The first section of that name only: the next header ends it.
                if (inSection) return false;
                inSection = same(line.name, section);
            } else if (inSection && line.kind == Parsed::Key && named(*contents, line, key)) {
                result = valueOf(*contents, line);
                return false;
            }
            return true;
        });
    }
    return result.left(room);
}

namespace {

// A write: the bytes [from, to) of the file replaced by these lines (the last one ending with
// `ownEnd` when given, with the file's first line end otherwise).
struct Edit {
    qsizetype from = 0;
    qsizetype to = 0;
    QStringList lines;
    QByteArray ownEnd;
};

// What writing the key does to the file; none when it changes nothing. Section and key as given().
std::optional<Edit> editFor(const Contents& c, const QString& section, const QString& name,
                            const QString& value) {
    const Places p = locate(c, section, name);
    const qsizetype end = c.data.size();
    if (name.isNull()) {
        if (p.header < 0) return std::nullopt;
        return Edit{p.header, p.sectionEnd, {}, {}};
    }
    if (p.header < 0) {
        if (value.isNull()) return std::nullopt;
        return Edit{
            end, end, {QLatin1Char('[') + section + QLatin1Char(']'), name + QLatin1Char('=') + value}, {}};
    }
    if (p.key && value.isNull()) return Edit{p.key->at, p.key->next(), {}, {}};
    if (p.key) // the key keeps the spelling it has in the file, and its line end
        return Edit{p.key->at,
                    p.key->next(),
                    {p.keyName + QLatin1Char('=') + value},
                    c.data.mid(p.key->at + p.key->size, p.key->endSize)};
    if (value.isNull()) return Edit{};
    // After the section's last non-blank line, so that a blank line before the next section
    // stays where it was.
    return Edit{p.afterFilled, p.afterFilled, {name + QLatin1Char('=') + value}, {}};
}

// The file's text once written: the lines not written keep their bytes; new lines take the
// file's encoding and its first line end. A value that the ANSI code page cannot hold turns the
// file into UTF-8, and so does a write that leaves an ANSI file valid UTF-8 with characters
// beyond ASCII (it would read otherwise): every line reads as it did. Null when nothing changes.
QByteArray rewritten(Contents& c, const QString& section, const QString& key, const QString& value) {
    std::optional<Edit> edit = editFor(c, section, key, value);
    if (!edit) return {};
    if (c.ansi && !std::all_of(edit->lines.cbegin(), edit->lines.cend(), ansi::IsRepresentable)) {
        toUtf8(c);
        edit = editFor(c, section, key, value);
    }
    const QByteArray lineEnd = firstEnd(c.data);
    QByteArray lines;
    // A last line without its end gets one when lines come after it.
    if (edit->from == c.data.size() && !c.data.isEmpty() && !edit->lines.isEmpty() && c.data.back() != '\n' &&
        c.data.back() != '\r')
        lines += lineEnd;
    for (qsizetype i = 0; i < edit->lines.size(); ++i)
        lines += encode(edit->lines[i], c.ansi) +
                 (i + 1 == edit->lines.size() && !edit->ownEnd.isEmpty() ? edit->ownEnd : lineEnd);
    QByteArray data = c.data.left(edit->from) + lines + c.data.mid(edit->to);
    if (c.ansi && !ascii(data) && validUtf8(data)) data = ansi::ToUnicode(data).toUtf8();
    return c.bom + data;
}

// Whether the file once written reads as a file, with the key written reading the value written
// (a deletion: reading at all). Never told done is a write that this reader would not find.
bool readsBack(const QByteArray& text, const QString& section, const QString& key, const QString& value) {
    const auto c = parse(text);
    if (!c) return false;
    if (key.isNull() || value.isNull()) return true;
    const Places p = locate(*c, section, key);
    return p.key && p.value == unquoted(value.trimmed());
}

// Why the new file could not be made, as it is: a write replaces the file by a new one made in its
// folder, so a folder that cannot be written refuses it even when the file could be.
QString openRefusal(const QString& path, const QString& dir) {
    // With the process's own rights (the effective ones, as the write had them).
    const auto refused = [](const QString& p, int mode) {
        return ::faccessat(AT_FDCWD, QFile::encodeName(p).constData(), mode, AT_EACCESS) != 0 &&
               errno != ENOENT;
    };
    if (refused(path, W_OK)) return QStringLiteral("le fichier est protégé en écriture");
    if (refused(dir, W_OK | X_OK))
        return QStringLiteral(
                   "le dossier %1 ne peut être écrit : une écriture remplace le fichier par un nouveau, "
                   "fait dans ce dossier ; le fichier est laissé tel quel")
            .arg(dir);
    return QStringLiteral(
               "le système a refusé de faire le nouveau fichier dans le dossier %1 : le fichier est "
               "laissé tel quel")
        .arg(dir);
}

} // namespace

bool WritePrivateProfileString(const QString& sectionGiven, const QString& keyGiven, const QString& value,
                               const QString& file, QString* why) {
    const auto refuse = [why](const QString& text) {
        if (why) *why = text;
        return false;
    };
    lastReadRefusal.clear();
    const QString section = given(sectionGiven), key = given(keyGiven);
    if (section.isEmpty()) return refuse(QStringLiteral("la section est vide"));
    if (holdsBreak(section) || holdsBreak(key) || holdsBreak(value))
        return refuse(QStringLiteral("une section, une clé ou une valeur ne peut tenir de saut de ligne"));
    const QString path = existingPath(file);
    const QString dir = QFileInfo(path).absolutePath();
    if (!QFileInfo(dir).isDir()) return refuse(QStringLiteral("le dossier %1 n'existe pas").arg(dir));
    FolderLock lock(dir);
    Contents contents;
    // What stands under the name itself, a link included (dangling or not): never followed.
    struct stat st {};
    const bool standing = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    // A name that cannot even be looked at (a folder on its way this account may not pass) is
    // refused as its read is, never taken for a new file.
    if (standing || (errno != ENOENT && errno != ENOTDIR)) {
        QString refusal;
        auto read = readFile(path, &refusal);
        // What cannot be read is left as it is: a write would replace what it holds.
        if (!refusal.isEmpty()) return refuse(leftAsItIs(path, refusal));
        if (!read) return refuse(QStringLiteral("le fichier ne peut être lu"));
        contents = std::move(*read);
    }
    const QByteArray text = rewritten(contents, section, key, value);
    if (text.isNull()) return true;
    // Checked here as the reader checks it: a file written beyond the bound would read as no file,
    // every setting lost.
    if (text.size() > MaxFileSize)
        return refuse(QStringLiteral("il dépasserait %1 Mo, bien plus qu'un fichier de paramètres n'en tient "
                                     ": la clé n'est pas écrite, et le fichier est laissé tel quel")
                          .arg(MaxFileSize >> 20));
    if (!readsBack(text, section, key, value))
        return refuse(QStringLiteral("la valeur écrite ne se relirait pas telle quelle (section ou clé qui "
                                     "n'en est pas une) : le fichier est laissé tel quel"));
    // The settings hold passwords: the owner's rights only, or the stricter ones the file has.
    const mode_t droits = standing ? st.st_mode & 0600 : 0600;
    // The file replaced refuses the write as the file itself would (a file protected against
    // writing), though a new one takes its name.
    if (standing && ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) != 0)
        return refuse(openRefusal(path, dir));
    sidefile::Replacement out(QFile::encodeName(path));
    if (!out.Open(droits)) return refuse(openRefusal(path, dir));
    if (::fchmod(out.Descriptor(), droits) != 0)
        return refuse(
            QStringLiteral("les droits du nouveau fichier ne peuvent être posés : le fichier est laissé "
                           "tel quel"));
    if (!out.Write(QByteArrayView(text)))
        return refuse(
            QStringLiteral("l'écriture du nouveau fichier a échoué (disque plein ou erreur du disque) : "
                           "le fichier est laissé tel quel"));
    return out.Commit() ||
           refuse(QStringLiteral("le nouveau fichier n'a pu prendre la place de l'ancien (disque "
                                 "plein ou erreur du disque) : le fichier est laissé tel quel"));
}

QString LastReadRefusal() {
    return lastReadRefusal;
}

QStringList SectionNames(const QString& file) {
    QStringList out;
    if (const auto contents = readFile(existingPath(file)))
        forEachLine(*contents, [&](const Line&, const Parsed& line) {
            if (line.kind == Parsed::Section) out << line.name;
            return true;
        });
    return out;
}

QStringList KeyNames(const QString& sectionGiven, const QString& file) {
    const QString section = given(sectionGiven);
    QStringList out;
    if (const auto contents = readFile(existingPath(file))) {
        bool inSection = false;
        forEachLine(*contents, [&](const Line&, const Parsed& line) {
            if (line.kind == Parsed::Section) {
                if (inSection) return false;
                inSection = same(line.name, section);
            } else if (inSection && line.kind == Parsed::Key) {
                out << nameOf(*contents, line);
            }
            return true;
        });
    }
    return out;
}

} // namespace profile
