/*
 * Edits a word-processing package in memory as a user at a keyboard would, with text, pictures,
 * tables, form fields and an index going in at an insertion point, then writes it out. The text
 * lives in two forms: nodes of the main part's tree, and paragraphs kept as XML text just before
 * the current one. Methods that need nodes first call settle, materialiseCur or full; those that
 * may touch text already compressed for a save call changed. A save compresses what was added
 * since the last one and writes the part from the current paragraph on afresh.
 */
#include "platform/word/document.h"

#include "platform/sidefile/sidefile.h"
#include "platform/word/package.h"
#include "platform/word/styles.h"
#include "platform/word/xml.h"
#include "platform/xml/reader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <QXmlStreamReader>
#include <optional>

#include <algorithm>
#include <cstring>
#include <limits>
#include <list>
#include <unistd.h>

namespace word {

namespace {

// Must stay above the constants built from it: within one file, objects at namespace scope are
// initialised in the order they are defined, so a constant placed higher would be built from a
// string not yet constructed.
const QString RelBase =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
const QString RelOfficeDocument = RelBase + QStringLiteral("officeDocument");
const QString RelStyles = RelBase + QStringLiteral("styles");
const QString RelSettings = RelBase + QStringLiteral("settings");
const QString RelImage = RelBase + QStringLiteral("image");
const QString RelVbaProject =
    QStringLiteral("http://schemas.microsoft.com/office/2006/relationships/vbaProject");
const QString NsRelationships =
    QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
// As with RelBase, the content types below are built from this one at start-up, so it has to be
// defined before them.
const QString CtBase = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.");
const QString CtDocument = CtBase + QStringLiteral("document.main+xml");
const QString CtSettings = CtBase + QStringLiteral("settings+xml");
const QString ContentTypesPart = QStringLiteral("[Content_Types].xml");
// An inch is 914400 EMU, the unit of drawings, and 1440 twips, the unit of page measures: 914400 /
// 1440 = 635.
constexpr double EmuPerTwip = 635.0;
// What a package may inflate to, and what of it is read into trees (some forty times its bytes):
// a document may hold a whole catalogue, a template a few pages, its styles and a few pictures.
constexpr xml::Budget DocumentXml{32 << 20, 64 << 20};
constexpr xml::Budget TemplateXml{2 << 20, 4 << 20};
constexpr PackageBounds TemplateBounds{64ull << 20, 64ull << 20};

// Keeps the closing slash, so that the result can be put straight before a name:
// "word/document.xml" gives "word/", and a part at the root gives an empty string.
QString folderOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// The part that holds another part's relationships stands in a _rels folder beside it:
// "word/document.xml" gives "word/_rels/document.xml.rels".
QString relsOf(const QString& part) {
    return folderOf(part) + QStringLiteral("_rels/") + part.mid(folderOf(part).size()) +
           QStringLiteral(".rels");
}

// A relationship's target as a part name.
QString resolve(const QString& fromFolder, const QString& target) {
    // A target with a leading slash counts from the package's root, whatever the folder of the
    // part that names it; part names are held here without that slash.
    if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
    QStringList parts = (fromFolder + target).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList out;
    for (const QString& p : parts) {
        if (p == QLatin1String("..")) {
            // A step above the root is dropped rather than kept: "word/" with "../../media/a.png"
            // loses "word" at the first "..", nothing at the second, and gives "media/a.png".
            if (!out.isEmpty()) out.removeLast();
        } else if (p != QLatin1String(".")) {
            out << p;
        }
    }
    return out.join(QLatin1Char('/'));
}

// The first relationship of exactly that type, in the order of the part. With none the element is
// null, and its attributes then read as empty strings, which mainPartOf relies on to find that
// there is no main part.
QDomElement relationshipOfType(const QDomDocument& rels, const QString& type) {
    for (QDomElement r = rels.documentElement().firstChildElement(QStringLiteral("Relationship"));
         !r.isNull(); r = r.nextSiblingElement(QStringLiteral("Relationship")))
        if (r.attribute(QStringLiteral("Type")) == type) return r;
    return {};
}

// For a main part without a relationships part: addRelationship needs a root element to append to,
// in the right namespace.
QDomDocument emptyRelationships() {
    return xml::Parse(
        QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                          "relationships\"/>"),
        QStringLiteral("rels"));
}

Error noSuchMember(const QString& what) {
    return Error(ErrNoSuchMember,
                 QStringLiteral("Le membre de collection requis n'existe pas : %1").arg(what));
}

// Escapes a text for a field argument between quotation marks.
QString fieldArgument(const QString& text) {
    // Backslashes are doubled before quotation marks are escaped. The other way round, the
    // backslash just put before a mark would be doubled in its turn and the mark would end the
    // argument. The text a"b\c becomes a\"b\\c.
    QString out = xml::Clean(text);
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return out;
}

// Undoes fieldArgument: a backslash is dropped and the character after it taken as it is, so a\"b
// gives a"b and a doubled backslash gives one. A single backslash at the very end has nothing to
// escape and stays.
QString unescapeFieldArgument(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// What separates words for the index: a hyphen, an apostrophe or an underscore ends one, so
// "Saint-Malo" is two words. The test looks at one UTF-16 unit, so half of a surrogate pair is no
// letter.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber();
}

// The rows of a concordance, found by their first word so that each paragraph is read once
// whatever the number of rows (a large show's has thousands of breeders and races).
class Concordance {
public:
    // Sorts the rows into two groups. Those that start with a letter or digit go into hashes, by
    // their whole search text and by their first word; the others are listed in others_ and looked
    // for one by one in the text. A row without an entry uses its search text as the entry.
    explicit Concordance(const QList<QPair<QString, QString>>& rows) {
        // A row given again (a race met again further on in cage order) marks nothing more.
        QSet<QPair<QString, QString>> seen;
        for (const auto& row : rows) {
            // An empty search text has no first character to sort it by. Repeats are judged on
            // both columns, so one search text with two different entries keeps both rows and gets
            // two marks at each occurrence.
            if (row.first.isEmpty() || seen.contains(row)) continue;
            seen.insert(row);
            const int i = static_cast<int>(rows_.size());
            rows_.append({row.first, row.second.isEmpty() ? row.first : row.second});
            if (isWordChar(row.first.front())) {
                bySearch_[row.first].append(i);
                QList<qsizetype>& lengths = lengthsByFirstWord_[firstWord(row.first)];
                // A length is listed once per first word. Occurrences looks up the text of each
                // listed length, and a length listed twice would report the same rows twice.
                if (!lengths.contains(row.first.size())) lengths.append(row.first.size());
            } else {
                others_.append(i);
            }
        }
    }
    // Whole-word occurrences: where each ends and its entry, the last first, and in the rows'
    // order where they end at the same place.
    QList<QPair<qsizetype, QString>> Occurrences(const QString& text) const {
        QList<QPair<qsizetype, int>> found;
        const auto endsWord = [&](qsizetype endAt) {
            return endAt == text.size() || !isWordChar(text[endAt]);
        };
        // At the start of each word of the text, the word gives the lengths worth trying, and the
        // text of each length is looked up whole. With rows "Paris" and "Paris Nord", the text "à
        // Paris Nord" has the word "Paris" at 2; lengths 5 and 10 both match and give ends at 7
        // and 12.
        for (qsizetype i = 0; i < text.size();) {
            if (!isWordChar(text[i])) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < text.size() && isWordChar(text[j])) ++j;
            const auto lengths = lengthsByFirstWord_.constFind(QStringView(text).mid(i, j - i).toString());
            if (lengths != lengthsByFirstWord_.constEnd())
                for (const qsizetype length : *lengths) {
                    // The start needs no test, since i stands at the beginning of a word; the end
                    // does. Without it "Paris" would be found in "Parisien" by a row whose first
                    // word is longer than the match allows, or "Paris N" in "Paris Nord".
                    if (i + length > text.size() || !endsWord(i + length)) continue;
                    const auto rows = bySearch_.constFind(text.mid(i, length));
                    if (rows != bySearch_.constEnd())
                        for (const int row : *rows) found.append({i + length, row});
                }
            // Goes on after this first word, not after a match, so that an entry starting inside a
            // longer match is found too: after "Paris Nord" the word "Nord" is still tried.
            i = j;
        }
        // Rows that start with a sign, such as a quotation mark or a bracket, have no first word
        // to be hashed by, so the text is scanned once for each of them. The search resumes one
        // character further on, and overlapping occurrences count.
        for (const int row : others_) {
            const QString& search = rows_[row].first;
            for (qsizetype at = text.indexOf(search); at >= 0; at = text.indexOf(search, at + 1))
                if ((at == 0 || !isWordChar(text[at - 1])) && endsWord(at + search.size()))
                    found.append({at + search.size(), row});
        }
        // The order is part of the contract with markParagraph and markKeptPlain, which cut runs
        // at these places and need the last place first. std::sort does not keep equal elements in
        // order, hence the row number as second key.
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        QList<QPair<qsizetype, QString>> marks;
        for (const auto& [endAt, row] : found) marks.append({endAt, rows_[row].second});
        return marks;
    }

private:
    // Cuts a row's text where Occurrences cuts the words of a paragraph. Both must go by
    // isWordChar, or the keys of lengthsByFirstWord_ would never be met.
    static QString firstWord(const QString& text) {
        qsizetype j = 0;
        while (j < text.size() && isWordChar(text[j])) ++j;
        return text.left(j);
    }
    // Search text and entry. The other members hold positions in this list, so rows are added at
    // its end and never moved.
    QList<QPair<QString, QString>> rows_;
    QHash<QString, QList<int>> bySearch_;                 // rows that start with a letter or digit
    QHash<QString, QList<qsizetype>> lengthsByFirstWord_; // their lengths, by their first word
    // Rows whose text starts with neither a letter nor a digit.
    QList<int> others_;
};

// The name of a package's main part; throws when it has none.
QString mainPartOf(const Package& pkg, const QString& path, xml::Budget& budget) {
    const QDomDocument rootRels =
        budget.Parse(pkg.Get(QStringLiteral("_rels/.rels")), QStringLiteral("_rels/.rels"));
    // Targets in the root relationships count from the package's root, hence the empty folder. A
    // missing relationship gives an empty target and so an empty part name, which the next test
    // refuses together with a target that is not in the package.
    const QString part = resolve(
        QString(), relationshipOfType(rootRels, RelOfficeDocument).attribute(QStringLiteral("Target")));
    if (part.isEmpty() || !pkg.Has(part))
        throw Error(ErrUnreadable,
                    QStringLiteral("Le document ne peut pas être lu : %1 (pas de texte)").arg(path));
    return part;
}

QString mainPartOf(const Package& pkg, const QString& path) {
    // The budget is used up as parts are read, so this works on a copy of the constant. Callers
    // that go on to read other parts into trees pass their own budget to the overload above
    // instead.
    xml::Budget budget = DocumentXml;
    return mainPartOf(pkg, path, budget);
}

// The text of the element the reader stands on, as Impl::collectText gives it.
void streamText(xmlbound::Reader& reader, QString& out) {
    // Goes down through the elements it does not name, such as runs and hyperlinks, one call per
    // level, and stops at the end of the element the reader stood on when called.
    while (reader.NextStartElement()) {
        const QStringView local = reader.xml().name();
        if (local == QLatin1String("t")) {
            // Reading the text also takes the reader past the element's end. The step below must
            // not run after it, or it would skip the element that follows.
            out += reader.ElementText();
            continue;
        }
        if (local == QLatin1String("tab"))
            out += QLatin1Char('\t');
        else if (local == QLatin1String("br") || local == QLatin1String("cr"))
            out += QLatin1Char('\n');
        // Tabs and breaks have given their character already and are only stepped over; the rest
        // is not the paragraph's visible text: properties, field codes, deleted text, drawings,
        // nested paragraphs and tables. The list must stay the same as in Impl::collectText, or a
        // concordance would read differently as a stream and through nodes.
        if (local == QLatin1String("tab") || local == QLatin1String("br") || local == QLatin1String("cr") ||
            local == QLatin1String("pPr") || local == QLatin1String("rPr") ||
            local == QLatin1String("instrText") || local == QLatin1String("delText") ||
            local == QLatin1String("drawing") || local == QLatin1String("pict") ||
            local == QLatin1String("p") || local == QLatin1String("tbl"))
            reader.SkipElement();
        else
            streamText(reader, out);
    }
}

// A part read as a stream within the bounds of its tree: 256 levels (streamText goes a call deeper
// for each) and 256 attributes a tag; its size is counted by the budget.
constexpr xmlbound::Bounds StreamBounds{256, std::numeric_limits<long long>::max(), 256,
                                        std::numeric_limits<long long>::max()};

// The rows of a main part's first table, as TableRows(0) gives them, read as a stream: a
// concordance of thousands of rows builds no nodes. Null when the part cannot be read so.
std::optional<QList<QStringList>> streamFirstTableRows(const QByteArray& xml) {
    xmlbound::Reader reader(xml, StreamBounds);
    // Compares the namespace and the local name, so the prefix the document uses does not matter.
    const auto isW = [&](const char* local) {
        return reader.xml().namespaceUri() == xml::NsW && reader.xml().name() == QLatin1String(local);
    };
    QList<QStringList> rows;
    // Down to the first table, wherever it stands.
    while (!reader.AtEnd() && !(reader.Next() == QXmlStreamReader::StartElement && isW("tbl"))) {}
    // Each nested loop reads the children of one level: rows of the table, cells of a row,
    // paragraphs of a cell. Whatever else stands there is skipped with its whole content, so a
    // table inside a cell adds neither rows nor lines to the outer one.
    while (!reader.AtEnd() && reader.NextStartElement()) {
        if (!isW("tr")) {
            reader.SkipElement();
            continue;
        }
        QStringList cells;
        while (reader.NextStartElement()) {
            if (!isW("tc")) {
                reader.SkipElement();
                continue;
            }
            QStringList lines;
            while (reader.NextStartElement()) {
                if (!isW("p")) {
                    reader.SkipElement();
                    continue;
                }
                QString line;
                streamText(reader, line);
                lines << line;
            }
            // The paragraphs of one cell become one string with a line feed between them, as in
            // Document::TableRows.
            cells << lines.join(QLatin1Char('\n'));
        }
        rows << cells;
    }
    // Rows read before the error are given up, since a table cut short would pass for a whole one.
    // A part without a table is no error and gives an empty list; AutoMarkIndexEntries takes the
    // slower way through nodes in both cases.
    if (reader.HasError()) return std::nullopt;
    return rows;
}

} // namespace

struct Document::Impl {
    Package pkg;
    // The content types as a tree. It is put back into the package by save, as are the
    // relationships in rels; until then the package still holds the bytes it was read with.
    QDomDocument types;
    QString mainPart;
    QDomDocument doc;
    // Gives a local name the prefix this document uses for the main namespace. Elements are
    // created and compared by that full name, so a literal "w:p" would fail on a document with
    // another prefix.
    xml::Names w;
    QDomElement body;
    QString relsPart;
    QDomDocument rels;
    StyleTable styles;
    // Empty when the package has no settings part.
    QString settingsPart;
    // Whether fields are to be updated when the document is next opened. Save also looks at
    // updateFieldsSaved, so that a request already in the package can be taken out again.
    bool updateFields = false;
    bool updateFieldsSaved = false; // the package's settings ask for it
    // Stays empty for a document made from a template until its first save.
    QString fullName;
    // The file of the last save, held open from its making.
    struct Held {
        // -1 when no file is held. The struct owns the descriptor and closes it when it is
        // replaced or the document goes.
        int fd = -1;
        ~Held() {
            if (fd >= 0) ::close(fd);
        }
        Held() = default;
        // Not to be copied: two owners would close the same descriptor twice, the second time
        // perhaps after the system has given its number to another file.
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        // Takes over the new descriptor after closing the one held before; -1 just lets go of the
        // old one.
        void reset(int to) {
            if (fd >= 0) ::close(fd);
            fd = to;
        }
    } saved;
    // The insertion point: in paragraph `cur`, before the node `before` (at the end when null).
    QDomElement cur;
    // When it is not null, this is a child of cur. insert puts nodes in front of it and leaves it
    // where it is, so that several inserts in a row come out in the order they were made.
    QDomNode before;
    // The main part as saved so far: the body's children before the insertion point, which typing
    // does not change, are compressed once, up to and with `spooled`. Whatever may change an
    // earlier part of the text starts it afresh at the next save.
    GrowingPart spool;
    QDomNode spooled;
    // Names made once: a long catalogue types some hundred thousand of these elements.
    QString nameR, nameT, nameTab, nameP, namePPr, namePStyle, nameSectPr, nameVal;
    // To be called once w is set, as Load does; the typing and keeping methods below use these
    // names without any check.
    void makeNames() {
        nameR = w(QStringLiteral("r"));
        nameT = w(QStringLiteral("t"));
        nameTab = w(QStringLiteral("tab"));
        nameP = w(QStringLiteral("p"));
        namePPr = w(QStringLiteral("pPr"));
        namePStyle = w(QStringLiteral("pStyle"));
        nameSectPr = w(QStringLiteral("sectPr"));
        nameVal = w(QStringLiteral("val"));
    }
    // False at first, so the first save builds the spool from the head of the part.
    bool spoolValid = false;
    // To be called by anything that alters nodes or kept paragraphs a save may already have
    // compressed. An extra call only costs time at the next save; a forgotten one would leave the
    // old text in the saved file.
    void changed() { spoolValid = false; }

    // Typing at the end of a paragraph of the body, what a long catalogue does line after line,
    // builds no nodes: the paragraphs it ends are kept as XML text in `pending`, which stands in
    // the body just before `cur`, and the runs typed into `cur` as XML text in `curTail`, after
    // its nodes. Index marks and the index are made on that text too; anything else that reads
    // or changes the document turns it into nodes first.
    struct Kept {
        QString xml;
        QString text;       // the text index marks search in; for `plain` paragraphs only
        bool plain = false; // made only of the runs typing makes
    };
    // In the order of the document, the last one directly before cur.
    std::vector<Kept> pending;
    // They are the first ones of pending. Taking away or changing a paragraph below this number
    // calls for changed.
    size_t pendingSpooled = 0; // how many of `pending` the spool already holds
    // Not empty only while the insertion point is at the end of cur and cur stands in the body.
    // Anything that adds nodes to cur must call materialiseCur first, or the new nodes would come
    // before text typed earlier.
    QString curTail;
    // The characters of curTail as collectText would give them: a tab for a tab, a line feed for a
    // line or page break. It becomes Kept::text, in which index marks count their places.
    QString curTailText;
    // HomeKey with paragraphs kept as text: the insertion point goes to the start of the document
    // only when something needs it there (a save does not).
    bool homeDeferred = false;
    // Needed because the pictures of paragraphs kept as text are not in the tree, where
    // InsertPicture looks for numbers in use.
    int lastDocPr = 0; // the highest picture number given
    // True at the end of any paragraph that is a child of the body, not just the last one: kept
    // paragraphs stand before cur, whatever follows it. Inside a table cell it is false, and
    // typing builds nodes.
    bool atBodyEnd() const { return before.isNull() && cur.parentNode() == body; }
    // The body's own section properties come after the last paragraph and are stepped over. An
    // empty body gives a null element, whose name matches nothing.
    bool isLastBodyParagraph(const QDomElement& p) const {
        QDomElement last = body.lastChildElement();
        if (last.nodeName() == nameSectPr) last = last.previousSiblingElement();
        return last.nodeName() == nameP && last == p;
    }
    void materialiseCur() {
        if (curTail.isEmpty()) return;
        // The null node asks for the end of cur, where the tail stands. The string is cleared
        // afterwards, so that a second call finds nothing to add.
        xml::ParseInto(doc, curTail, cur, QDomNode(), mainPart);
        curTail.clear();
        curTailText.clear();
    }
    // Turns the kept text into nodes: first the tail of the current paragraph, then the kept
    // paragraphs, joined and parsed in one go as children of the body just before cur.
    void materialise() {
        materialiseCur();
        if (pending.empty()) return;
        QString all;
        for (const Kept& k : pending) all += k.xml;
        pending.clear();
        pendingSpooled = 0;
        xml::ParseInto(doc, all, body, cur, mainPart);
        // The new nodes stand after the node spooled, while the spool may already hold their text.
        // Going on with it would write those paragraphs twice.
        changed();
    }
    void full() {
        // settle comes first, since a deferred HomeKey moves the insertion point and turns the
        // text into nodes itself; the next call covers the case where nothing was deferred. After
        // full the tree holds the whole text.
        settle();
        materialise();
    }
    // Before anything that needs the insertion point where the program put it.
    void settle() {
        // Nothing to do unless HomeKey was deferred. The kept paragraphs are made nodes before
        // home runs, because home takes the first paragraph of the tree, and in a document typed
        // from the start that one may still be among them. What is typed there changes text the
        // spool holds, hence changed.
        if (!homeDeferred) return;
        homeDeferred = false;
        materialise();
        changed();
        home();
    }
    QString serialize(const QDomNode& node) const {
        QString out;
        QTextStream stream(&out);
        // An indent of -1 makes the serializer add no blanks or line ends of its own. They would
        // become text between runs, and the table code cuts the closing tag off the end of such a
        // string.
        node.save(stream, -1);
        stream.flush();
        return out;
    }
    // Changes one kept paragraph through its nodes; `edit` tells whether it changed anything.
    bool editKept(size_t i, const std::function<bool(QDomElement)>& edit) {
        // A loose element that is never put into the document: the paragraph gets nodes for the
        // time of the edit and goes back to text.
        QDomElement holder = doc.createElement(QStringLiteral("holder"));
        xml::ParseInto(doc, pending[i].xml, holder, QDomNode(), mainPart);
        const QDomElement p = holder.firstChildElement();
        if (!edit(p)) return false;
        // After an edit the paragraph may hold more than the runs typing makes, so it is no longer
        // plain and its search text is dropped; later index marks go through its nodes. When edit
        // returns false the text stays as it was.
        pending[i] = {serialize(p), QString(), false};
        // A paragraph not yet compressed can change without the spool being started again.
        if (i < pendingSpooled) changed();
        return true;
    }
    // Escaped as the document's serializer escapes text, or an attribute's value.
    static void appendEscaped(QString& out, QStringView text, bool attribute = false) {
        // The sign > is escaped only as the end of "]]>", which XML forbids in text: "]]>" becomes
        // "]]&gt;" while "a>b" stays. In an attribute, quotation marks are escaped, and tabs and
        // line ends become character references, a line feed "&#xa;", since a reader would
        // otherwise turn them into spaces.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == QLatin1Char('&'))
                out += QLatin1String("&amp;");
            else if (c == QLatin1Char('<'))
                out += QLatin1String("&lt;");
            else if (c == QLatin1Char('>') && i >= 2 && text[i - 1] == QLatin1Char(']') &&
                     text[i - 2] == QLatin1Char(']'))
                out += QLatin1String("&gt;");
            else if (attribute && c == QLatin1Char('"'))
                out += QLatin1String("&quot;");
            else if (attribute &&
                     (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')))
                out += QStringLiteral("&#x%1;").arg(c.unicode(), 0, 16);
            else
                out += c;
        }
    }
    void open(QString& out, const QString& name) const {
        out += QLatin1Char('<');
        out += name;
        out += QLatin1Char('>');
    }
    // Inside Impl this name hides the system's close, which is why Held writes ::close.
    void close(QString& out, const QString& name) const {
        out += QLatin1String("</");
        out += name;
        out += QLatin1Char('>');
    }
    void empty(QString& out, const QString& name) const {
        out += QLatin1Char('<');
        out += name;
        out += QLatin1String("/>");
    }
    // The run textRun would build, as XML text at the end of `curTail`.
    void typeRunAtEnd(const QString& text) {
        // Typing "a", a tab and "b" gives one run with a text element, a tab element and a text
        // element. splitPlain, markKeptPlain and convertKeptToTable recognise these tags by their
        // exact spelling, so a change here must be followed there, and in textRun.
        open(curTail, nameR);
        qsizetype start = 0;
        for (;;) {
            const qsizetype tab = text.indexOf(QLatin1Char('\t'), start);
            const qsizetype end = tab < 0 ? text.size() : tab;
            if (end > start) {
                const QStringView piece = QStringView(text).mid(start, end - start);
                curTail += QLatin1Char('<');
                curTail += nameT;
                // XML readers may drop blanks at the ends of a text element unless it carries this
                // attribute.
                if (piece.front().isSpace() || piece.back().isSpace())
                    curTail += QLatin1String(" xml:space=\"preserve\"");
                curTail += QLatin1Char('>');
                appendEscaped(curTail, piece);
                close(curTail, nameT);
            }
            if (tab < 0) break;
            empty(curTail, nameTab);
            start = tab + 1;
        }
        close(curTail, nameR);
        curTailText += text;
    }
    void typeBreakAtEnd(bool page) {
        open(curTail, nameR);
        curTail += QLatin1Char('<');
        curTail += w(QStringLiteral("br"));
        if (page) curTail += QLatin1Char(' ') + w(QStringLiteral("type")) + QStringLiteral("=\"page\"");
        curTail += QLatin1String("/>");
        close(curTail, nameR);
        // One character for the break, as collectText and childLength count it; otherwise index
        // marks after it in the paragraph would land one place off.
        curTailText += QLatin1Char('\n');
    }
    // Sends `cur` as it stands to the end of `pending`, its mark's section end kept or not, and
    // leaves in `cur` only its properties, or nothing.
    void keepCur(bool keepSectionEnd, bool keepProperties) {
        // There are two ways out: a paragraph with at most a style is written straight from its
        // strings, any other is cloned and serialized. Both give the same XML. cur itself stays in
        // the tree and is emptied, so no new element is made for the next paragraph.
        QDomElement pPr = xml::Child(cur, namePPr);
        const QDomElement sect = xml::Child(pPr, nameSectPr);
        // The usual paragraph holds only its style: written without nodes.
        bool plain = !cur.hasAttributes() && (pPr.isNull() || !pPr.hasAttributes()) &&
                     (sect.isNull() || !keepSectionEnd);
        QDomElement pStyle;
        // Any node beside the properties, such as a picture's run, rules out the short way:
        // curTail alone would not hold the whole paragraph.
        for (QDomNode n = cur.firstChild(); plain && !n.isNull(); n = n.nextSibling()) plain = n == pPr;
        for (QDomNode n = pPr.firstChild(); plain && !n.isNull(); n = n.nextSibling()) {
            if (n == sect) continue;
            // Lets through a single style element with just its value. A second child, another
            // attribute or any other property makes the paragraph go through the serializer. The
            // section end is passed over above, because the short way is taken only when it is
            // left out.
            plain = pStyle.isNull() && n.nodeName() == namePStyle && n.attributes().count() == 1 &&
                    n.toElement().hasAttribute(nameVal) && !n.hasChildNodes();
            pStyle = n.toElement();
        }
        if (plain) {
            Kept k{QString(), curTailText, true};
            k.xml.reserve(curTail.size() + 64);
            open(k.xml, nameP);
            if (!pPr.isNull()) {
                if (pStyle.isNull()) {
                    // Properties without a style are still written as an empty element, as the
                    // serializer would write the node.
                    empty(k.xml, namePPr);
                } else {
                    open(k.xml, namePPr);
                    k.xml += QLatin1Char('<');
                    k.xml += namePStyle;
                    k.xml += QLatin1Char(' ');
                    k.xml += nameVal;
                    k.xml += QLatin1String("=\"");
                    appendEscaped(k.xml, pStyle.attribute(nameVal), true);
                    k.xml += QLatin1String("\"/>");
                    close(k.xml, namePPr);
                }
            }
            k.xml += curTail;
            close(k.xml, nameP);
            pending.push_back(std::move(k));
            curTail.clear();
            curTailText.clear();
        } else {
            materialiseCur();
            // The section end is taken off a clone, not off cur, which is to carry it on to the
            // paragraph that follows.
            QDomElement done = cur.cloneNode(true).toElement();
            const QDomElement doneSect = xml::Child(xml::Child(done, namePPr), nameSectPr);
            if (!doneSect.isNull() && !keepSectionEnd) doneSect.parentNode().removeChild(doneSect);
            pending.push_back({serialize(done), QString(), false});
        }
        // The following node is read before the removal, since a removed node no longer has
        // siblings. The attributes go as well: they belonged to the paragraph just kept.
        for (QDomNode n = cur.firstChild(); !n.isNull();) {
            const QDomNode following = n.nextSibling();
            if (n != pPr || !keepProperties) cur.removeChild(n);
            n = following;
        }
        while (cur.attributes().count() > 0) cur.removeAttributeNode(cur.attributes().item(0).toAttr());
    }
    // The paragraph `cur` ended at its end: it is kept as text, its mark's section end excepted,
    // and `cur` becomes the new paragraph with the same properties.
    void paragraphBreakAtEnd() {
        // The light counterpart of paragraphBreak, and the two must agree: the section end stays
        // with the later paragraph, and a style that names another as its next one, such as a
        // heading followed by body text, hands over to it.
        keepCur(false, true);
        const auto style = styles.ById(styleIdOf(cur));
        if (style && !style->next.isEmpty() && style->next != style->id) setStyleId(cur, style->next);
    }

    static std::unique_ptr<Impl> Load(const QString& path, bool fromTemplate);
    CompressedPart mainPartForSave();
    // Saves the package under `path` (".docx" added to a name without extension); a draft does
    // not wait for the disk.
    void save(const QString& path, bool durable);

    // --- content types and relationships ---
    QDomElement overrideFor(const QString& part) const {
        // Content types name parts with a leading slash, unlike this code, and part names are
        // compared without regard to case.
        for (QDomElement o = types.documentElement().firstChildElement(QStringLiteral("Override"));
             !o.isNull(); o = o.nextSiblingElement(QStringLiteral("Override")))
            if (o.attribute(QStringLiteral("PartName"))
                    .compare(QLatin1Char('/') + part, Qt::CaseInsensitive) == 0)
                return o;
        return {};
    }
    // Adds the entry when the part has none; otherwise just its content type changes, so a part
    // never gets two entries.
    void setOverride(const QString& part, const QString& contentType) {
        QDomElement o = overrideFor(part);
        if (o.isNull()) {
            o = types.createElement(QStringLiteral("Override"));
            o.setAttribute(QStringLiteral("PartName"), QLatin1Char('/') + part);
            types.documentElement().appendChild(o);
        }
        o.setAttribute(QStringLiteral("ContentType"), contentType);
    }
    // An entry already there for the extension is left as it is, whatever type it gives. A new one
    // goes ahead of the Override entries.
    void ensureDefault(const QString& extension, const QString& contentType) {
        QDomElement root = types.documentElement();
        for (QDomElement e = root.firstChildElement(QStringLiteral("Default")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("Default")))
            if (e.attribute(QStringLiteral("Extension")).compare(extension, Qt::CaseInsensitive) == 0) return;
        QDomElement e = types.createElement(QStringLiteral("Default"));
        e.setAttribute(QStringLiteral("Extension"), extension);
        e.setAttribute(QStringLiteral("ContentType"), contentType);
        root.insertBefore(e, root.firstChildElement(QStringLiteral("Override")));
    }
    QString addRelationship(const QString& type, const QString& target) {
        QStringList used;
        for (QDomElement r = rels.documentElement().firstChildElement(QStringLiteral("Relationship"));
             !r.isNull(); r = r.nextSiblingElement(QStringLiteral("Relationship")))
            used << r.attribute(QStringLiteral("Id"));
        // The lowest free number is taken: with rId1 and rId3 in use the result is rId2. The ids
        // found come from the document and need not follow each other.
        int n = 1;
        while (used.contains(QStringLiteral("rId%1").arg(n))) ++n;
        const QString id = QStringLiteral("rId%1").arg(n);
        QDomElement r = rels.createElement(QStringLiteral("Relationship"));
        r.setAttribute(QStringLiteral("Id"), id);
        r.setAttribute(QStringLiteral("Type"), type);
        r.setAttribute(QStringLiteral("Target"), target);
        rels.documentElement().appendChild(r);
        return id;
    }

    // --- elements ---
    QDomElement el(const QString& local) { return doc.createElement(w(local)); }
    bool is(const QDomNode& n, const QString& local) const {
        return n.isElement() && n.nodeName() == w(local);
    }
    QDomElement textRun(const QString& text) {
        // Builds as nodes what typeRunAtEnd writes as text, and the two must stay alike. An empty
        // text gives a run without children.
        QDomElement run = doc.createElement(nameR);
        qsizetype start = 0;
        for (;;) {
            const qsizetype tab = text.indexOf(QLatin1Char('\t'), start);
            const qsizetype end = tab < 0 ? text.size() : tab;
            if (end > start) {
                const QString piece = text.mid(start, end - start);
                QDomElement t = doc.createElement(nameT);
                // Blanks at either end are kept only when the text says so.
                if (piece.front().isSpace() || piece.back().isSpace())
                    t.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                t.appendChild(doc.createTextNode(piece));
                run.appendChild(t);
            }
            if (tab < 0) break;
            run.appendChild(doc.createElement(nameTab));
            start = tab + 1;
        }
        return run;
    }
    QDomElement fieldCharRun(const QString& type, bool dirty = false) {
        QDomElement run = el(QStringLiteral("r"));
        QDomElement fc = el(QStringLiteral("fldChar"));
        fc.setAttribute(w(QStringLiteral("fldCharType")), type);
        // A dirty field is one whose result the word processor should work out again when it opens
        // the document.
        if (dirty) fc.setAttribute(w(QStringLiteral("dirty")), QStringLiteral("true"));
        run.appendChild(fc);
        return run;
    }
    QDomElement instrRun(const QString& code) {
        QDomElement run = el(QStringLiteral("r"));
        QDomElement t = el(QStringLiteral("instrText"));
        t.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        t.appendChild(doc.createTextNode(code));
        run.appendChild(t);
        return run;
    }
    // Parses a fragment written with the document's prefix for the main namespace.
    QDomElement fragment(const QString& text) {
        // The wrapper element declares the prefix, without which the fragment would not parse. The
        // three values go in with one call, so a percent sign followed by a digit in the text is
        // not taken for a place to fill. Only the first element of the fragment is returned, as a
        // copy that belongs to the document but stands nowhere yet.
        const QString root =
            QStringLiteral("<%1:frag xmlns:%1=\"%2\">%3</%1:frag>").arg(w.prefix(), xml::NsW, text);
        QDomDocument part = xml::Parse(root.toUtf8(), QStringLiteral("fragment"));
        return doc.importNode(part.documentElement().firstChildElement(), true).toElement();
    }

    // --- paragraphs and the insertion point ---
    QList<QDomElement> all(const QString& local) const {
        // A copy in the order of the document, with elements nested in tables and text boxes. The
        // list Qt gives follows the tree, and callers add and remove nodes while they walk through
        // the result.
        QList<QDomElement> out;
        const QDomNodeList list = doc.elementsByTagName(w(local));
        for (int i = 0; i < list.count(); ++i) out << list.item(i).toElement();
        return out;
    }
    QDomElement newBodyParagraph() {
        QDomElement p = el(QStringLiteral("p"));
        body.insertBefore(p, body.lastChildElement(w(QStringLiteral("sectPr"))));
        return p;
    }
    // The first node after the properties, or null for a paragraph without content; a null result
    // used as before means the end of the paragraph.
    QDomNode firstContent(const QDomElement& p) const {
        QDomNode n = p.firstChild();
        while (!n.isNull() && is(n, QStringLiteral("pPr"))) n = n.nextSibling();
        return n;
    }
    void home() {
        // The first paragraph of the whole tree may stand in a table cell. atBodyEnd is then
        // false, so typing there builds nodes.
        const QList<QDomElement> ps = all(QStringLiteral("p"));
        cur = ps.isEmpty() ? newBodyParagraph() : ps.first();
        before = firstContent(cur);
    }
    void end() {
        // The section properties that close the body do not count as its last element. When the
        // text ends on a table a new paragraph is made, since the insertion point must be in one.
        QDomElement last = body.lastChildElement();
        if (is(last, QStringLiteral("sectPr"))) last = last.previousSiblingElement();
        cur = is(last, QStringLiteral("p")) ? last : newBodyParagraph();
        before = QDomNode();
    }
    void insert(const QDomNode& node) {
        if (before.isNull())
            cur.appendChild(node);
        else
            cur.insertBefore(node, before);
    }
    // A paragraph without a style of its own has the default paragraph style; the result is empty
    // only when the style table has no default either.
    QString styleIdOf(const QDomElement& p) const {
        const QString id = xml::Child(xml::Child(p, namePPr), namePStyle).attribute(nameVal);
        if (!id.isEmpty()) return id;
        const auto def = styles.DefaultParagraph();
        return def ? def->id : QString();
    }
    void setStyleId(QDomElement p, const QString& id) {
        // The properties come first in a paragraph and the style first in the properties, which is
        // where the format expects them.
        QDomElement pPr = xml::EnsureFirstChild(doc, p, namePPr);
        QDomElement pStyle = xml::EnsureFirstChild(doc, pPr, namePStyle);
        // The same style again (the catalogue sets it before each line) changes nothing.
        if (!pStyle.hasAttribute(nameVal) || pStyle.attribute(nameVal) != id)
            pStyle.setAttribute(nameVal, id);
    }
    void paragraphBreak() {
        QDomElement next = doc.createElement(nameP);
        // Noted before any node moves: only a break at the very end of a paragraph goes on to the
        // style's next one, while cutting a paragraph in two leaves both halves with the same
        // style.
        const bool atEnd = before.isNull();
        QDomElement pPr = xml::Child(cur, namePPr);
        if (!pPr.isNull()) {
            // Cloned while the section end is still in the properties, so that the copy has it;
            // only then is it taken out of the earlier paragraph.
            next.appendChild(pPr.cloneNode(true));
            // A paragraph's mark carries its section's end: it stays with the later paragraph.
            const QDomElement sect = xml::Child(pPr, nameSectPr);
            if (!sect.isNull()) pPr.removeChild(sect);
        }
        // Moves the content from the insertion point on. The node before goes along and becomes
        // the first content of the new paragraph, so the insertion point needs no change.
        for (QDomNode n = before; !n.isNull();) {
            const QDomNode following = n.nextSibling();
            next.appendChild(n);
            n = following;
        }
        cur.parentNode().insertAfter(next, cur);
        if (atEnd) {
            const auto style = styles.ById(styleIdOf(cur));
            if (style && !style->next.isEmpty() && style->next != style->id) setStyleId(next, style->next);
        }
        cur = next;
    }
    void typeText(const QString& text) {
        settle();
        // Decided once for the whole text. It holds to the end, because paragraphBreakAtEnd goes
        // on with the same element and leaves the insertion point at its end.
        const bool light = atBodyEnd();
        if (!light) materialise();
        // The text between two marks goes in as one run.
        qsizetype from = 0;
        const auto flush = [&](qsizetype upTo) {
            // Two marks in a row have no text between them and must not leave an empty run.
            if (upTo <= from) return;
            const QString piece = xml::Clean(text.mid(from, upTo - from));
            if (light)
                typeRunAtEnd(piece);
            else
                insert(textRun(piece));
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c != QLatin1Char('\r') && c != QLatin1Char('\n') && c != QLatin1Char('\v') &&
                c != QLatin1Char('\f'))
                continue;
            flush(i);
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                // A carriage return followed by a line feed ends one paragraph, not two. The line
                // feed is stepped over here, and from is then set after it.
                if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
                if (light)
                    paragraphBreakAtEnd();
                else
                    paragraphBreak();
            } else if (light) {
                // A form feed is a page break; a vertical tab, the other mark that comes here, is
                // a line break within the paragraph.
                typeBreakAtEnd(c == QLatin1Char('\f'));
            } else {
                QDomElement run = el(QStringLiteral("r"));
                QDomElement br = el(QStringLiteral("br"));
                if (c == QLatin1Char('\f'))
                    br.setAttribute(w(QStringLiteral("type")), QStringLiteral("page"));
                run.appendChild(br);
                insert(run);
            }
            from = i + 1;
        }
        flush(text.size());
    }

    // --- text of paragraphs and runs ---
    void collectText(const QDomElement& e, QString& out) const {
        // Elements not named here, such as runs and hyperlinks, are entered. A paragraph inside
        // this one, as in a text box, is not: it is a paragraph of its own in the lists that all
        // gives, and its text would be counted twice.
        for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling()) {
            if (!n.isElement()) continue;
            const QString local = xml::Local(n.nodeName());
            if (local == QLatin1String("t"))
                out += n.toElement().text();
            else if (local == QLatin1String("tab"))
                out += QLatin1Char('\t');
            else if (local == QLatin1String("br") || local == QLatin1String("cr"))
                out += QLatin1Char('\n');
            else if (local != QLatin1String("pPr") && local != QLatin1String("rPr") &&
                     local != QLatin1String("instrText") && local != QLatin1String("delText") &&
                     local != QLatin1String("drawing") && local != QLatin1String("pict") &&
                     local != QLatin1String("p") && local != QLatin1String("tbl"))
                collectText(n.toElement(), out);
        }
    }
    // The nearest paragraph above the node, or a null element. For a run in a text box that is the
    // box's paragraph, not the one the box is anchored in.
    QDomElement paragraphOf(const QDomNode& node) const {
        QDomNode n = node.parentNode();
        while (!n.isNull() && !is(n, QStringLiteral("p"))) n = n.parentNode();
        return n.toElement();
    }
    QString textOf(const QDomElement& e) const {
        QString out;
        collectText(e, out);
        return out;
    }
    // Must give for a run's child exactly as many characters as collectText adds for it. Places in
    // a paragraph's text are turned into cuts by adding up these lengths.
    static qsizetype childLength(const QDomNode& n) {
        const QString local = xml::Local(n.nodeName());
        if (local == QLatin1String("t")) return n.toElement().text().size();
        if (local == QLatin1String("tab") || local == QLatin1String("br") || local == QLatin1String("cr"))
            return 1;
        return 0;
    }
    // Cuts a run after `offset` characters of its text; returns the first part.
    QDomElement splitRun(QDomElement run, qsizetype offset) {
        QDomElement second = el(QStringLiteral("r"));
        const QDomElement rPr = xml::Child(run, w(QStringLiteral("rPr")));
        // The second part gets a copy of the run's properties, so that the cut does not show.
        if (!rPr.isNull()) second.appendChild(rPr.cloneNode(true));
        qsizetype pos = 0;
        QList<QDomNode> moved;
        for (QDomNode n = run.firstChild(); !n.isNull(); n = n.nextSibling()) {
            if (is(n, QStringLiteral("rPr"))) continue;
            const qsizetype len = childLength(n);
            if (pos >= offset) {
                moved << n;
            } else if (pos + len > offset) {
                // Only a text element can be cut, as the other children count one character or
                // none. With "abc", a tab and "def" cut at 5, the text "def" starts at 4: "d"
                // stays and "ef" goes to the second part.
                const QString text = n.toElement().text();
                n.toElement().firstChild().toText().setData(text.left(offset - pos));
                QDomElement t = el(QStringLiteral("t"));
                t.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                t.appendChild(doc.createTextNode(text.mid(offset - pos)));
                second.appendChild(t);
            }
            pos += len;
        }
        // Moved after the loop, since a node appended to another parent no longer leads to its old
        // siblings. The rest of the cut text is already in the second part, so the order holds.
        for (const QDomNode& n : moved) second.appendChild(n);
        run.parentNode().insertAfter(second, run);
        return run;
    }

    // Marks the occurrences in one paragraph; gives how many.
    int markParagraph(const QDomElement& p, const Concordance& concordance) {
        int marked = 0;
        // The paragraph's runs with the place of their text in the paragraph's text.
        struct Piece {
            QDomElement run;
            qsizetype start;
            qsizetype length;
        };
        QList<Piece> pieces;
        QString text;
        const QDomNodeList runs = p.elementsByTagName(w(QStringLiteral("r")));
        for (int i = 0; i < runs.count(); ++i) {
            const QDomElement run = runs.item(i).toElement();
            if (paragraphOf(run) != p) continue; // a run of a text box inside the paragraph
            qsizetype length = 0;
            for (QDomNode c = run.firstChild(); !c.isNull(); c = c.nextSibling()) length += childLength(c);
            // Runs without text, such as those of field marks, are left out, so no occurrence is
            // held to end in one.
            if (length == 0) continue;
            pieces.append({run, text.size(), length});
            text += textOf(run);
        }
        if (text.isEmpty()) return 0;

        // From the last to the first, so that cutting a run leaves the earlier places as they were.
        const QList<QPair<qsizetype, QString>> marks = concordance.Occurrences(text);
        for (const auto& [endAt, entry] : marks) {
            // An occurrence ending where two runs meet belongs to the earlier one: with pieces 0
            // to 5 and 5 to 9, an end at 5 is in the first and nothing needs cutting.
            const auto piece = std::find_if(pieces.begin(), pieces.end(), [&](const Piece& pc) {
                return pc.start < endAt && endAt <= pc.start + pc.length;
            });
            if (piece == pieces.end()) continue;
            QDomElement after = piece->run;
            // The piece keeps its old length after the cut. That does no harm, because the marks
            // still to come end at the same place or before it, in the part that stays in
            // piece->run.
            if (endAt < piece->start + piece->length) after = splitRun(piece->run, endAt - piece->start);
            QDomNode parent = after.parentNode();
            const QDomElement endRun = fieldCharRun(QStringLiteral("end"));
            const QDomElement instr = instrRun(QStringLiteral(" XE \"%1\" ").arg(fieldArgument(entry)));
            const QDomElement beginRun = fieldCharRun(QStringLiteral("begin"));
            // Put in backwards, each directly after the same run, so that they read begin,
            // instruction, end.
            parent.insertAfter(endRun, after);
            parent.insertAfter(instr, after);
            parent.insertAfter(beginRun, after);
            ++marked;
        }
        return marked;
    }

    // Marks a paragraph kept as plain text on its text, as markParagraph marks its nodes: the
    // runs cut where an occurrence ends inside them, the mark's field runs put after. The
    // children left whole are copied from the paragraph's text; each entry's field runs are
    // written once and kept in `fields`.
    int markKeptPlain(Kept& k, const QList<QPair<qsizetype, QString>>& marks,
                      QHash<QString, QString>& fields) {
        int marked = 0;
        struct Child {
            QStringView xml; // into k.xml, or into `cut`
            qsizetype length;
        };
        struct Item {
            QList<Child> children;
            const QString* raw = nullptr; // a mark's field runs, or none for a run of text
        };
        // A list, because adding to it leaves the strings already there in place, and the views
        // point into them. Each string is finished before a view of it is taken.
        std::list<QString> cut; // the halves of cut children, which the views point into
        // These views point into k.xml, which therefore must not change before the new text is
        // complete.
        const PlainParagraph plain = splitPlain(k.xml);
        const QString openT = QLatin1Char('<') + nameT;
        const QString closeT = QLatin1String("</") + nameT + QLatin1Char('>');
        // A text child's length is that of its unescaped text: an entity counts as one.
        const auto contentOf = [&](QStringView child) {
            // The start tag may carry the attribute for blanks, so its end is looked for rather
            // than computed.
            const qsizetype from = child.indexOf(QLatin1Char('>')) + 1;
            return child.mid(from, child.size() - from - closeT.size());
        };
        const auto lengthOf = [](QStringView content) {
            qsizetype n = 0;
            // At an ampersand the index jumps to the semicolon, and the count goes up by one:
            // "a&amp;b" is three characters long.
            for (qsizetype i = 0; i < content.size(); ++i, ++n)
                if (content[i] == QLatin1Char('&')) i = content.indexOf(QLatin1Char(';'), i);
            return n;
        };
        std::list<Item> items;
        struct Piece {
            std::list<Item>::iterator run;
            qsizetype start;
            qsizetype length;
        };
        QList<Piece> pieces;
        qsizetype at = 0;
        for (const QList<QStringView>& run : plain.runs) {
            Item item;
            qsizetype length = 0;
            for (const QStringView child : run) {
                // A tab's tag begins with the same letters as a text's. The character after the
                // name, a closing sign or a blank, tells them apart.
                const bool text = child.startsWith(openT) && (child[openT.size()] == QLatin1Char('>') ||
                                                              child[openT.size()] == QLatin1Char(' '));
                const qsizetype n = text ? lengthOf(contentOf(child)) : 1;
                item.children.append({child, n});
                length += n;
            }
            items.push_back(std::move(item));
            // A run without characters stays among the items but gets no piece, as in
            // markParagraph.
            if (length > 0) pieces.append({std::prev(items.end()), at, length});
            at += length;
        }
        const auto fieldOf = [&](const QString& entry) -> const QString* {
            auto f = fields.find(entry);
            if (f != fields.end()) return &f.value();
            QString raw;
            const auto fieldChar = [&](const char* type) {
                open(raw, nameR);
                raw += QLatin1Char('<') + w(QStringLiteral("fldChar")) + QLatin1Char(' ') +
                       w(QStringLiteral("fldCharType")) + QLatin1String("=\"") + QLatin1String(type) +
                       QLatin1String("\"/>");
                close(raw, nameR);
            };
            fieldChar("begin");
            open(raw, nameR);
            const QString instr = w(QStringLiteral("instrText"));
            raw += QLatin1Char('<') + instr + QLatin1String(" xml:space=\"preserve\">");
            appendEscaped(raw, QStringLiteral(" XE \"%1\" ").arg(fieldArgument(entry)));
            close(raw, instr);
            close(raw, nameR);
            fieldChar("end");
            return &fields.insert(entry, raw).value();
        };
        for (const auto& [endAt, entry] : marks) {
            // The same choice as in markParagraph, with the end of a run counted to that run. The
            // two methods have to place their marks alike, since one document can have paragraphs
            // of both kinds.
            const auto piece = std::find_if(pieces.begin(), pieces.end(), [&](const Piece& pc) {
                return pc.start < endAt && endAt <= pc.start + pc.length;
            });
            if (piece == pieces.end()) continue;
            auto after = piece->run;
            if (endAt < piece->start + piece->length) {
                const qsizetype offset = endAt - piece->start;
                Item second;
                qsizetype pos = 0;
                QList<Child> kept;
                for (Child& c : after->children) {
                    if (pos >= offset) {
                        second.children.append(c);
                    } else if (pos + c.length > offset) {
                        // Cut in the escaped text, an entity counting as one character.
                        const QStringView content = contentOf(c.xml);
                        qsizetype cutAt = 0;
                        // Steps over the characters that stay, a whole entity at a time. In
                        // "R&amp;D x" three characters lead to 7, just after the D; a cut by plain
                        // count would fall inside the entity.
                        for (qsizetype n = offset - pos; n > 0; --n, ++cutAt)
                            if (content[cutAt] == QLatin1Char('&'))
                                cutAt = content.indexOf(QLatin1Char(';'), cutAt);
                        // The length of the child's start tag, which the first half keeps as it
                        // was, with its attribute or without.
                        const qsizetype head = c.xml.size() - closeT.size() - content.size();
                        QString& rest = cut.emplace_back(openT + QLatin1String(" xml:space=\"preserve\">"));
                        rest += content.mid(cutAt);
                        rest += closeT;
                        second.children.append({rest, c.length - (offset - pos)});
                        QString& first = cut.emplace_back(c.xml.left(head + cutAt).toString());
                        first += closeT;
                        kept.append({first, offset - pos});
                    } else {
                        kept.append(c);
                    }
                    pos += c.length;
                }
                // Replaced after the loop, which reads the old list. The run in the piece is now
                // the first half, where later marks end.
                after->children = kept;
                items.insert(std::next(after), std::move(second));
            }
            Item field;
            field.raw = fieldOf(entry);
            // Goes directly after the first half, and so before the second half put there just
            // above. Inserting into a list leaves the places held in pieces valid.
            items.insert(std::next(after), std::move(field));
            ++marked;
        }
        QString xml;
        xml.reserve(k.xml.size() + marks.size() * 160);
        open(xml, nameP);
        xml += plain.properties;
        for (const Item& item : items) {
            if (item.raw) {
                xml += *item.raw;
            } else if (item.children.isEmpty()) {
                // Comes about when two entries end at the same place inside a run: the second one
                // cuts the first half again at its end, and nothing is left over. splitRun gives
                // the same empty run on nodes.
                empty(xml, nameR);
            } else {
                open(xml, nameR);
                for (const Child& c : item.children) xml += c.xml;
                close(xml, nameR);
            }
        }
        close(xml, nameP);
        // No longer plain: splitPlain could not read the field runs, so a later marking of this
        // paragraph goes through its nodes.
        k = {std::move(xml), QString(), false};
        return marked;
    }

    // --- form fields ---
    QDomElement fieldChar(const QDomElement& run) const {
        return xml::Child(run, w(QStringLiteral("fldChar")));
    }
    // Empty for a run that holds no field mark, since reading through null elements gives empty
    // strings. Callers can therefore pass any run.
    QString fieldCharType(const QDomElement& run) const {
        return fieldChar(run).attribute(w(QStringLiteral("fldCharType")));
    }
    QString formFieldName(const QDomElement& run) const {
        const QDomElement ff = xml::Child(fieldChar(run), w(QStringLiteral("ffData")));
        // Only text fields have a name here; a check box or a list carries form data too, but
        // gives an empty string.
        if (ff.isNull() || xml::Child(ff, w(QStringLiteral("textInput"))).isNull()) return {};
        return xml::Child(ff, w(QStringLiteral("name"))).attribute(w(QStringLiteral("val")));
    }
    struct FieldRuns {
        // Positions in the list of runs handed to formField, with -1 for a mark not found.
        qsizetype begin = -1, separate = -1, end = -1;
    };
    // The runs of the text form field of that name (begin < 0 when there is none).
    FieldRuns formField(const QList<QDomElement>& runs, const QString& name) const {
        FieldRuns f;
        // Stops at the first field of that name, without regard to case; a second one of the same
        // name cannot be reached.
        for (qsizetype i = 0; i < runs.size() && f.begin < 0; ++i)
            if (fieldCharType(runs[i]) == QLatin1String("begin") &&
                formFieldName(runs[i]).compare(name, Qt::CaseInsensitive) == 0)
                f.begin = i;
        // Counts the fields opened inside this one, whose separators and ends are not its own. In
        // begin, begin, end, separate, end the inner pair takes the depth to 1 and back, and the
        // last two marks are then found at depth 0.
        int depth = 0;
        for (qsizetype i = f.begin + 1; f.begin >= 0 && i < runs.size(); ++i) {
            const QString type = fieldCharType(runs[i]);
            if (type == QLatin1String("begin")) {
                ++depth;
            } else if (type == QLatin1String("separate") && depth == 0) {
                f.separate = i;
            } else if (type == QLatin1String("end")) {
                if (depth == 0) {
                    f.end = i;
                    break;
                }
                --depth;
            }
        }
        // A field that is never closed is treated as absent. One without a separator is valid and
        // leaves separate at -1: it has no result yet.
        if (f.end < 0) f.begin = -1;
        return f;
    }

    QDomElement sectionProperties() {
        // Creates the element at the end of the body when the document has none, so the result is
        // never null; asking for the text's width may thus add it.
        QDomElement sect = body.lastChildElement(w(QStringLiteral("sectPr")));
        if (sect.isNull()) sect = body.appendChild(el(QStringLiteral("sectPr"))).toElement();
        return sect;
    }
    // Width of the text between the margins, in twips (A4 with 2 cm margins when unknown).
    double textWidth() {
        // With nothing given, the page is 11906 wide and the margins 1134 each: 11906 - 1134 -
        // 1134 = 9638, which is also the answer when the margins leave no room.
        const QDomElement sect = sectionProperties();
        const double page =
            xml::Child(sect, w(QStringLiteral("pgSz"))).attribute(w("w"), QStringLiteral("11906")).toDouble();
        const QDomElement mar = xml::Child(sect, w(QStringLiteral("pgMar")));
        const double width = page -
                             mar.attribute(w(QStringLiteral("left")), QStringLiteral("1134")).toDouble() -
                             mar.attribute(w(QStringLiteral("right")), QStringLiteral("1134")).toDouble();
        return width > 0 ? width : 9638;
    }
    // Puts a child into a section's properties at its place in the schema's order.
    void placeInSection(QDomElement sect, QDomElement child, const QStringList& laterSiblings) {
        // A child of the same name gives up its place to the new one, so the list of later
        // siblings matters only for a first insertion. Word processors may refuse properties out
        // of the schema's order.
        const QDomElement existing = xml::Child(sect, child.nodeName());
        if (!existing.isNull()) {
            sect.replaceChild(child, existing);
            return;
        }
        for (QDomElement e = sect.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            if (laterSiblings.contains(xml::Local(e.nodeName()))) {
                sect.insertBefore(child, e);
                return;
            }
        sect.appendChild(child);
    }
    void setSectionType(QDomElement sect, const QString& type) {
        QDomElement t = el(QStringLiteral("type"));
        t.setAttribute(w(QStringLiteral("val")), type);
        // The list names what comes after the section's type in the schema, so that it lands in
        // front of the page size and the rest.
        placeInSection(sect, t,
                       {QStringLiteral("pgSz"), QStringLiteral("pgMar"), QStringLiteral("paperSrc"),
                        QStringLiteral("pgBorders"), QStringLiteral("lnNumType"), QStringLiteral("pgNumType"),
                        QStringLiteral("cols"), QStringLiteral("formProt"), QStringLiteral("vAlign"),
                        QStringLiteral("noEndnote"), QStringLiteral("titlePg"),
                        QStringLiteral("textDirection"), QStringLiteral("bidi"), QStringLiteral("rtlGutter"),
                        QStringLiteral("docGrid"), QStringLiteral("printerSettings"),
                        QStringLiteral("sectPrChange")});
    }
    void setSectionColumns(QDomElement sect, int columns) {
        QDomElement cols = el(QStringLiteral("cols"));
        cols.setAttribute(w(QStringLiteral("num")), QString::number(columns));
        // The gap between the columns in twips, about a centimetre and a quarter.
        cols.setAttribute(w(QStringLiteral("space")), QStringLiteral("708"));
        placeInSection(sect, cols,
                       {QStringLiteral("formProt"), QStringLiteral("vAlign"), QStringLiteral("noEndnote"),
                        QStringLiteral("titlePg"), QStringLiteral("textDirection"), QStringLiteral("bidi"),
                        QStringLiteral("rtlGutter"), QStringLiteral("docGrid"),
                        QStringLiteral("printerSettings"), QStringLiteral("sectPrChange")});
    }
    // A table's properties and grid, without rows.
    QDomElement tableFrame(qsizetype columns, int cellWidth) {
        QDomElement table = el(QStringLiteral("tbl"));
        QDomElement tblPr = el(QStringLiteral("tblPr"));
        // With a "Table Grid" style in the document the lines come from it. When no style of that
        // name is found, single lines of half a point are set on the table itself, size being
        // given in eighths of a point.
        const auto grid = styles.Find(QStringLiteral("Table Grid"));
        if (grid && grid->type == QLatin1String("table")) {
            QDomElement style = el(QStringLiteral("tblStyle"));
            style.setAttribute(w(QStringLiteral("val")), grid->id);
            tblPr.appendChild(style);
        }
        QDomElement tblW = el(QStringLiteral("tblW"));
        // A width of 0 with the type auto lets the table follow its columns.
        tblW.setAttribute(w(QStringLiteral("w")), QStringLiteral("0"));
        tblW.setAttribute(w(QStringLiteral("type")), QStringLiteral("auto"));
        tblPr.appendChild(tblW);
        if (!grid) {
            QDomElement borders = el(QStringLiteral("tblBorders"));
            for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
                QDomElement b = el(QString::fromLatin1(side));
                b.setAttribute(w(QStringLiteral("val")), QStringLiteral("single"));
                b.setAttribute(w(QStringLiteral("sz")), QStringLiteral("4"));
                b.setAttribute(w(QStringLiteral("space")), QStringLiteral("0"));
                b.setAttribute(w(QStringLiteral("color")), QStringLiteral("auto"));
                borders.appendChild(b);
            }
            tblPr.appendChild(borders);
        }
        table.appendChild(tblPr);
        QDomElement tblGrid = el(QStringLiteral("tblGrid"));
        for (qsizetype i = 0; i < columns; ++i) {
            QDomElement col = el(QStringLiteral("gridCol"));
            col.setAttribute(w(QStringLiteral("w")), QString::number(cellWidth));
            tblGrid.appendChild(col);
        }
        table.appendChild(tblGrid);
        return table;
    }
    QDomElement tableCell(int cellWidth) {
        // The cell comes without a paragraph. Callers must add one, since a cell without any is
        // not valid in the format.
        QDomElement tc = el(QStringLiteral("tc"));
        QDomElement tcPr = el(QStringLiteral("tcPr"));
        QDomElement tcW = el(QStringLiteral("tcW"));
        tcW.setAttribute(w(QStringLiteral("w")), QString::number(cellWidth));
        tcW.setAttribute(w(QStringLiteral("type")), QStringLiteral("dxa"));
        tcPr.appendChild(tcW);
        tc.appendChild(tcPr);
        return tc;
    }

    // A paragraph kept as plain text read back: its properties' XML and each run's children.
    struct PlainParagraph {
        // Views into the string given to splitPlain, valid as long as that string is neither
        // changed nor destroyed.
        QStringView properties;
        QList<QList<QStringView>> runs;
    };
    PlainParagraph splitPlain(const QString& xml) const {
        // Reads back what keepCur writes for a plain paragraph and nothing else: no attributes on
        // the paragraph or its runs, no run properties, children that are texts or empty elements.
        // It checks none of this, so callers must look at Kept::plain first.
        PlainParagraph out;
        const QString openR = QLatin1Char('<') + nameR + QLatin1Char('>');
        const QString closeR = QLatin1String("</") + nameR + QLatin1Char('>');
        const QString closeT = QLatin1String("</") + nameT + QLatin1Char('>');
        // The name with its two brackets: 5 characters for "w:p". The closing tag has a slash as
        // well and takes 6.
        const qsizetype start = nameP.size() + 2;
        const qsizetype end = xml.size() - nameP.size() - 3;
        qsizetype at = xml.indexOf(openR, start);
        // Without runs, whatever stands between the tags is the properties, and the loop below
        // does not start.
        if (at < 0 || at > end) at = end;
        out.properties = QStringView(xml).mid(start, at - start);
        while (at < end) {
            at += openR.size();
            QList<QStringView> children;
            while (!QStringView(xml).mid(at).startsWith(closeR)) {
                const QStringView rest = QStringView(xml).mid(at + 1);
                const bool text = rest.startsWith(nameT) && (rest[nameT.size()] == QLatin1Char('>') ||
                                                             rest[nameT.size()] == QLatin1Char(' '));
                // A text ends at its closing tag, which cannot occur inside it because < is
                // escaped there; a tab or a break ends with its own tag.
                const qsizetype childEnd =
                    text ? xml.indexOf(closeT, at) + closeT.size() : xml.indexOf(QLatin1String("/>"), at) + 2;
                children.append(QStringView(xml).mid(at, childEnd - at));
                at = childEnd;
            }
            at += closeR.size();
            out.runs.append(children);
        }
        return out;
    }
    // ConvertToTable on a body made only of paragraphs kept as plain text, followed by an empty
    // `cur`: the table is written as the XML its nodes would give, and kept as text in turn.
    bool convertKeptToTable() {
        // Every test comes before the first change, so on false the document is as it was and
        // ConvertToTable goes on with nodes. A last kept paragraph without text is left to that
        // way, which drops empty paragraphs at the end.
        if (pending.empty() || !curTail.isEmpty() || !firstContent(cur).isNull() ||
            pending.back().text.isEmpty())
            return false;
        // Apart from cur and the section properties, the body may hold no nodes; a paragraph among
        // them would have to become a row as well.
        for (QDomNode n = body.firstChild(); !n.isNull(); n = n.nextSibling())
            if (n != cur && !is(n, QStringLiteral("sectPr"))) return false;
        for (const Kept& k : pending)
            if (!k.plain) return false;
        const QString tab = QLatin1Char('<') + nameTab + QLatin1String("/>");
        const QString openR = QLatin1Char('<') + nameR + QLatin1Char('>');
        const QString closeR = QLatin1String("</") + nameR + QLatin1Char('>');
        // The columns first, from the tabs, so that each row is written as soon as it is split.
        qsizetype columns = 1;
        // A paragraph with two tabs needs three columns, and the widest one decides. The tag
        // cannot be part of typed text, where < is escaped.
        for (const Kept& k : pending) columns = std::max(columns, k.xml.count(tab) + 1);
        // The fraction is dropped: 9638 twips in 3 columns give 3212 each.
        const int cellWidth = static_cast<int>(textWidth() / static_cast<double>(columns));
        QString table = serialize(tableFrame(columns, cellWidth));
        const QString closeTable = QLatin1String("</") + w(QStringLiteral("tbl")) + QLatin1Char('>');
        // The frame is serialized whole and its closing tag cut off, so that rows can be added
        // behind the grid. The cell's opening is prepared the same way and reused for each cell.
        table.chop(closeTable.size());
        QString tc = serialize(tableCell(cellWidth));
        const QString closeTc = QLatin1String("</") + w(QStringLiteral("tc")) + QLatin1Char('>');
        tc.chop(closeTc.size());
        const QString tr = w(QStringLiteral("tr"));
        const QString emptyCell = QLatin1Char('<') + nameP + QLatin1String("/>");
        // Sized once: the table of a large concordance runs to tens of megabytes.
        qsizetype size = table.size() + closeTable.size();
        for (const Kept& k : pending)
            size += k.xml.size() + 2 * tr.size() + 5 +
                    columns * (tc.size() + closeTc.size() + 2 * nameP.size() + 64);
        table.reserve(size);
        for (const Kept& k : pending) {
            const PlainParagraph p = splitPlain(k.xml);
            open(table, tr);
            qsizetype written = 0;
            QString cell;
            bool inRun = false;
            // A tab may stand in the middle of a run: the run is closed in this cell and opened
            // again in the next one when another child follows. Each cell takes the paragraph's
            // properties, as each cell's paragraph does in ConvertToTable.
            const auto endCell = [&] {
                if (inRun) close(cell, nameR);
                inRun = false;
                table += tc;
                if (p.properties.isEmpty() && cell.isEmpty()) {
                    table += emptyCell;
                } else {
                    open(table, nameP);
                    table += p.properties;
                    table += cell;
                    close(table, nameP);
                }
                table += closeTc;
                ++written;
                cell.clear();
            };
            for (const QList<QStringView>& run : p.runs) {
                for (const QStringView child : run) {
                    if (child == tab) {
                        endCell();
                        continue;
                    }
                    if (!inRun) cell += openR;
                    inRun = true;
                    cell += child;
                }
                if (inRun) cell += closeR;
                inRun = false;
            }
            // The last cell has no tab after it, so it is closed here; a paragraph without tabs
            // makes a row of one cell, filled up to the number of columns below.
            endCell();
            for (; written < columns; ++written) {
                table += tc;
                table += emptyCell;
                table += closeTc;
            }
            close(table, tr);
        }
        table += closeTable;
        // The whole table becomes one entry of pending in place of the paragraphs. The spool may
        // hold those already, so it starts afresh.
        pending.clear();
        pending.push_back({std::move(table), QString(), false});
        pendingSpooled = 0;
        changed();
        before = QDomNode();
        return true;
    }

    void addSectionEnd(QDomElement p, const QDomElement& sect) {
        QDomElement pPr = xml::EnsureFirstChild(doc, p, w(QStringLiteral("pPr")));
        // The element itself is moved, not copied: pass a clone when the original is to stay where
        // it is. It goes last, after the style and other simple properties.
        pPr.appendChild(sect);
    }

    // The index field whose instruction run is `instr`: its result, from the field's separator
    // to its end (in that paragraph or a later one), becomes one paragraph per entry; the last
    // paragraph keeps the field's end and the properties (the section end) of the one it was in.
    void fillIndexField(const QDomElement& instr, const QStringList& entries) {
        QDomElement p = paragraphOf(instr);
        const auto charType = [&](const QDomNode& run) {
            return xml::Child(run.toElement(), w(QStringLiteral("fldChar")))
                .attribute(w(QStringLiteral("fldCharType")));
        };
        // The separator is looked for among the runs after the instruction's own run, in the same
        // paragraph; a field without one has no place for a result.
        QDomNode separate = instr.parentNode().nextSibling();
        while (!separate.isNull() && charType(separate) != QLatin1String("separate"))
            separate = separate.nextSibling();
        if (separate.isNull())
            throw Error(ErrCommandFailed, QStringLiteral("Le champ de l'index n'a pas de résultat"));
        // The field's end and the paragraph that holds it.
        QDomElement last = p;
        // An index laid out by a word processor has one paragraph per line, so the end may be
        // several paragraphs on. Only paragraphs directly following one another are searched.
        QDomNode end = separate.nextSibling();
        for (;;) {
            while (!end.isNull() && charType(end) != QLatin1String("end")) end = end.nextSibling();
            if (!end.isNull()) break;
            last = last.nextSiblingElement();
            if (last.isNull() || !is(last, QStringLiteral("p")))
                throw Error(ErrCommandFailed, QStringLiteral("Le champ de l'index n'a pas de fin"));
            end = last.firstChild();
        }
        // Copied before that paragraph is removed, because these properties hold the end of the
        // index's section.
        const QDomElement lastPPr = xml::Child(last, namePPr).cloneNode(true).toElement();
        QList<QDomNode> after; // what follows the field's end in its paragraph
        for (QDomNode n = end.nextSibling(); !n.isNull(); n = n.nextSibling()) after << n;
        if (last != p) {
            for (QDomElement n = p.nextSiblingElement(); n != last;) {
                const QDomElement next = n.nextSiblingElement();
                n.parentNode().removeChild(n);
                n = next;
            }
            // The field's end and what follows it still hang on the removed paragraph. The handles
            // keep them alive, and the last step below moves them into the new last paragraph.
            last.parentNode().removeChild(last);
        }
        // Takes out the old result. When the field ends in its first paragraph, this also takes
        // out the end and what follows it, which are put back below.
        for (QDomNode n = separate.nextSibling(); !n.isNull();) {
            const QDomNode next = n.nextSibling();
            p.removeChild(n);
            n = next;
        }
        QDomElement firstPPr = xml::Child(p, namePPr).cloneNode(true).toElement();
        if (!firstPPr.isNull()) {
            const QDomElement sect = xml::Child(firstPPr, nameSectPr);
            // Left in place, the section end would be repeated on each entry, and each line of the
            // index would be a section of its own.
            if (!sect.isNull()) firstPPr.removeChild(sect);
        }
        // Without entries one empty line is still written, so that the field's end has a paragraph
        // to stand in.
        const QStringList lines = entries.isEmpty() ? QStringList{QString()} : entries;
        QDomElement at = p;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const bool isLast = i + 1 == lines.size();
            QDomElement para = p;
            if (i > 0) {
                para = el(QStringLiteral("p"));
                at.parentNode().insertAfter(para, at);
                at = para;
            }
            const QDomElement pPr = xml::Child(para, namePPr);
            // A single entry makes the first paragraph also the last, and the last one's
            // properties win, so the section end is not lost.
            const QDomElement wanted = isLast ? lastPPr : firstPPr;
            if (!pPr.isNull()) para.removeChild(pPr);
            if (!wanted.isNull()) para.insertBefore(wanted.cloneNode(true), para.firstChild());
            // textRun turns a tab in the entry into a tab element.
            if (!lines[i].isEmpty()) para.appendChild(textRun(lines[i]));
            if (isLast) {
                para.appendChild(end);
                for (const QDomNode& n : after) para.appendChild(n);
            }
        }
    }
    // A filled index needs no update when the document opens: the request goes from the settings,
    // wherever it came from.
    void noUpdateAsked() {
        updateFields = false;
        // Set even when the package may hold no request: save calls writeSettings when either flag
        // is set, and that is what removes one left by a template or an earlier save.
        updateFieldsSaved = true;
    }
    bool isIndexInstruction(const QDomElement& instr) const {
        // The word must stand first and alone: " INDEX \c" matches, "INDEXES" does not, nor does
        // an XE mark whose entry contains the word.
        static const QRegularExpression index(QStringLiteral("^\\s*INDEX(\\s|$)"));
        return index.match(instr.text()).hasMatch();
    }

    void writeSettings() {
        if (settingsPart.isEmpty() && !updateFields) return;
        if (settingsPart.isEmpty()) {
            settingsPart = folderOf(mainPart) + QStringLiteral("settings.xml");
            addRelationship(RelSettings, QStringLiteral("settings.xml"));
            setOverride(settingsPart, CtSettings);
            pkg.Put(settingsPart,
                    QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                      "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/"
                                      "wordprocessingml/2006/main\"/>"));
        }
        // Parsed anew each time from the package's bytes; the settings are not held as a tree
        // between saves.
        QDomDocument settings = xml::Parse(pkg.Get(settingsPart), settingsPart);
        const xml::Names sw(settings, xml::NsW, QStringLiteral("w"));
        QDomElement root = settings.documentElement();
        QDomElement update = xml::Child(root, sw(QStringLiteral("updateFields")));
        // From here on the flag says what the package holds, so the next save knows whether there
        // is a request to take out.
        updateFieldsSaved = updateFields;
        if (!updateFields) {
            if (!update.isNull()) root.removeChild(update);
            pkg.Put(settingsPart, xml::Serialize(settings));
            return;
        }
        if (update.isNull()) {
            update = settings.createElement(sw(QStringLiteral("updateFields")));
            // Its place in the settings' order: before the first of these.
            static const QStringList later = {QStringLiteral("hdrShapeDefaults"),
                                              QStringLiteral("footnotePr"),
                                              QStringLiteral("endnotePr"),
                                              QStringLiteral("compat"),
                                              QStringLiteral("docVars"),
                                              QStringLiteral("rsids"),
                                              QStringLiteral("mathPr"),
                                              QStringLiteral("attachedSchema"),
                                              QStringLiteral("themeFontLang"),
                                              QStringLiteral("clrSchemeMapping"),
                                              QStringLiteral("doNotIncludeSubdocsInStats"),
                                              QStringLiteral("doNotAutoCompressPictures"),
                                              QStringLiteral("forceUpgrade"),
                                              QStringLiteral("captions"),
                                              QStringLiteral("readModeInkLockDown"),
                                              QStringLiteral("smartTagType"),
                                              QStringLiteral("schemaLibrary"),
                                              QStringLiteral("shapeDefaults"),
                                              QStringLiteral("doNotEmbedSmartTags"),
                                              QStringLiteral("decimalSymbol"),
                                              QStringLiteral("listSeparator")};
            QDomElement at;
            for (QDomElement e = root.firstChildElement(); !e.isNull() && at.isNull();
                 e = e.nextSiblingElement())
                if (later.contains(xml::Local(e.nodeName()))) at = e;
            root.insertBefore(update, at);
        }
        update.setAttribute(sw(QStringLiteral("val")), QStringLiteral("true"));
        pkg.Put(settingsPart, xml::Serialize(settings));
    }
};

std::unique_ptr<Document::Impl> Document::Impl::Load(const QString& path, bool fromTemplate) {
    auto d = std::make_unique<Impl>();
    // Every part read into a tree counts, whatever its name. A template holds a few pages,
    // its styles and a few pictures; a document may hold a whole catalogue.
    xml::Budget budget = fromTemplate ? TemplateXml : DocumentXml;
    // The bounds hold for the whole package, the budget for the parts parsed or counted below.
    // Both are narrower for a template.
    d->pkg = Package::Read(path, fromTemplate ? TemplateBounds : DocumentBounds);
    d->types = budget.Parse(d->pkg.Get(ContentTypesPart), ContentTypesPart);
    d->mainPart = mainPartOf(d->pkg, path, budget);
    d->doc = budget.Parse(d->pkg.Get(d->mainPart), d->mainPart);
    d->w = xml::Names(d->doc, xml::NsW, QStringLiteral("w"));
    // Depends on the names taken from the parsed part on the line above, and has to come before
    // home at the end.
    d->makeNames();
    d->body = xml::Child(d->doc.documentElement(), d->w(QStringLiteral("body")));
    if (d->body.isNull())
        throw Error(ErrUnreadable,
                    QStringLiteral("Le document ne peut pas être lu : %1 (pas de corps)").arg(path));
    d->relsPart = relsOf(d->mainPart);
    d->rels =
        d->pkg.Has(d->relsPart) ? budget.Parse(d->pkg.Get(d->relsPart), d->relsPart) : emptyRelationships();
    const QString folder = folderOf(d->mainPart);
    const QDomElement stylesRel = relationshipOfType(d->rels, RelStyles);
    if (!stylesRel.isNull()) {
        const QString stylesPart = resolve(folder, stylesRel.attribute(QStringLiteral("Target")));
        // Styles are not parsed by the budget but read by StyleTable, so their size is counted
        // here, before that.
        budget.Take(d->pkg.Get(stylesPart), stylesPart);
        d->styles = StyleTable(d->pkg.Get(stylesPart));
    }
    const QDomElement settingsRel = relationshipOfType(d->rels, RelSettings);
    if (!settingsRel.isNull()) {
        d->settingsPart = resolve(folder, settingsRel.attribute(QStringLiteral("Target")));
        // A relationship to a part that is not in the package is treated as if there were no
        // settings.
        if (!d->pkg.Has(d->settingsPart))
            d->settingsPart.clear();
        else // read when the document asks for its fields to be updated
            budget.Take(d->pkg.Get(d->settingsPart), d->settingsPart);
    }
    if (fromTemplate) {
        // The main part of a template is declared as one; under that type the saved file would not
        // be taken for a document.
        d->setOverride(d->mainPart, CtDocument);
        // A document holds no macros: those of a macro-enabled template stay with it.
        for (QDomElement r = relationshipOfType(d->rels, RelVbaProject); !r.isNull();
             r = relationshipOfType(d->rels, RelVbaProject)) {
            const QString part = resolve(folder, r.attribute(QStringLiteral("Target")));
            // The macro part goes with its own relationships and its content type. Removing the
            // relationship is also what ends the loop, which looks for the next one of that type
            // from the start.
            d->pkg.Remove(part);
            d->pkg.Remove(relsOf(part));
            const QDomElement o = d->overrideFor(part);
            if (!o.isNull()) d->types.documentElement().removeChild(o);
            d->rels.documentElement().removeChild(r);
        }
    } else {
        d->fullName = QFileInfo(path).absoluteFilePath();
    }
    // Last, because it needs the body and the names, and may add a paragraph to a body without
    // any.
    d->home();
    return d;
}

// This and the three lines below are defined here because the owning pointer needs the complete
// Impl to destroy it, and the header only declares it.
Document::Document(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Document Document::FromTemplate(const QString& templatePath) {
    return Document(Impl::Load(templatePath, true));
}

Document Document::Open(const QString& path) {
    return Document(Impl::Load(path, false));
}

bool Document::HasStyle(const QString& name) const {
    // A character or table style of that name counts as absent, the same rule as in SetStyle.
    const auto s = d->styles.Find(name);
    return s && s->type == QLatin1String("paragraph");
}

void Document::SetStyle(const QString& name) {
    const auto s = d->styles.Find(name);
    if (!s || s->type != QLatin1String("paragraph"))
        throw noSuchMember(QStringLiteral("style « %1 »").arg(name));
    // A deferred HomeKey changes which paragraph is the current one, so it is carried out before
    // cur is read. The kept tail need not become nodes: the style goes into the properties, ahead
    // of it. mainPartForSave leaves cur out of the spool, so changed is not called.
    d->settle();
    d->setStyleId(d->cur, s->id);
}

QString Document::Style() const {
    // Even this const method may carry out a deferred HomeKey: it acts on what d points to.
    d->settle();
    const QString id = d->styleIdOf(d->cur);
    const auto s = d->styles.ById(id);
    return s ? StyleTable::DisplayName(s->name) : id;
}

void Document::TypeText(const QString& text) {
    d->typeText(text);
}

void Document::TypeBackspace() {
    d->full();
    d->changed();
    // The node just left of the insertion point. At the end of the paragraph that is its last
    // child.
    QDomNode prev = d->before.isNull() ? d->cur.lastChild() : d->before.previousSibling();
    if (prev.isNull() || d->is(prev, QStringLiteral("pPr"))) {
        // At the start of a paragraph: it joins the one before.
        QDomElement previous = d->cur.previousSiblingElement();
        // With no paragraph directly before, at the start of the text or after a table, nothing is
        // removed.
        if (!d->is(previous, QStringLiteral("p"))) return;
        QDomNode first;
        for (QDomNode n = d->firstContent(d->cur); !n.isNull();) {
            const QDomNode following = n.nextSibling();
            // The first node moved becomes the insertion point, so typing goes on at the seam. An
            // empty paragraph leaves it null, which is the end of the paragraph joined to.
            if (first.isNull()) first = n;
            previous.appendChild(n);
            n = following;
        }
        const QDomElement sect = xml::Child(xml::Child(d->cur, d->w(QStringLiteral("pPr"))), d->w("sectPr"));
        // The paragraph that remains keeps its own style but takes over the section end of the one
        // that disappears.
        if (!sect.isNull()) d->addSectionEnd(previous, sect);
        d->cur.parentNode().removeChild(d->cur);
        d->cur = previous;
        d->before = first;
        return;
    }
    if (!d->is(prev, QStringLiteral("r"))) return;
    QDomElement run = prev.toElement();
    QDomElement last = run.lastChildElement();
    const QString local = xml::Local(last.nodeName());
    if (local == QLatin1String("t")) {
        QString text = last.text();
        // A character outside the basic plane takes two units. Both go at once, since half a pair
        // is no character and could not be written.
        text.chop(text.size() >= 2 && text.back().isLowSurrogate() ? 2 : 1);
        if (text.isEmpty())
            run.removeChild(last);
        else
            last.firstChild().toText().setData(text);
    } else if (local == QLatin1String("tab") || local == QLatin1String("br") ||
               local == QLatin1String("cr") || local == QLatin1String("drawing")) {
        run.removeChild(last);
    } else {
        return; // a field's mark or another element: nothing is removed
    }
    const QDomElement remaining = run.lastChildElement();
    // A run left empty, or with nothing but its properties, is dropped, so that the next backspace
    // reaches the character before it.
    if (remaining.isNull() || d->is(remaining, QStringLiteral("rPr"))) d->cur.removeChild(run);
}

namespace {
// Far beyond any picture a breed or a letter holds: a larger file is not read into memory.
constexpr qsizetype kLargestPicture = 256 * 1024 * 1024;
} // namespace

void Document::InsertPicture(const QString& path) {
    d->settle();
    // The picture goes in as nodes, so what was typed before it in this paragraph has to become
    // nodes first to stay in front. The paragraphs kept before cur can stay text.
    d->materialiseCur();
    // Read once, as a regular file only: a pipe would hold the document for ever, and a database
    // this program has open under that name would lose the engine's locks when the file is closed.
    const sidefile::Content file = sidefile::Read(QFile::encodeName(path), kLargestPicture, true);
    if (file.error != 0 || file.found != sidefile::Found::Usable)
        throw Error(ErrPictureUnreadable,
                    QStringLiteral("L'image ne peut pas être lue : %1 (%2)")
                        .arg(path, file.found == sidefile::Found::Other
                                       ? QStringLiteral("ce n'est pas un fichier ordinaire")
                                       : QString::fromLocal8Bit(std::strerror(file.error))));
    QBuffer source;
    source.setData(file.bytes);
    QImageReader reader(&source);
    // The picture is decoded whatever its format, to make sure it can be read and for its size and
    // resolution; the pixels are written again only when it is converted.
    const QImage image = reader.read();
    if (image.isNull())
        throw Error(ErrPictureUnreadable,
                    QStringLiteral("L'image ne peut pas être lue : %1 (%2)").arg(path, reader.errorString()));
    // The format comes from the content, since the reader is given bytes and no name: a PNG named
    // .jpg is stored as PNG.
    QString ext = QString::fromLatin1(reader.format()).toLower();
    QByteArray bytes;
    static const QHash<QString, QString> kept = {{QStringLiteral("png"), QStringLiteral("image/png")},
                                                 {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
                                                 {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
                                                 {QStringLiteral("gif"), QStringLiteral("image/gif")},
                                                 {QStringLiteral("bmp"), QStringLiteral("image/bmp")}};
    // These formats go in byte for byte, without a second compression.
    if (kept.contains(ext)) bytes = file.bytes;
    if (bytes.isEmpty()) {
        // Other formats go in as PNG, which every word processor shows.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        ext = QStringLiteral("png");
    }
    // One spelling for both, so that the package gets one extension and one content type for them.
    if (ext == QLatin1String("jpg")) ext = QStringLiteral("jpeg");

    // Files keep their resolution in dots per metre, rounded: 3780 is 96 dpi.
    const double dpiX = image.dotsPerMeterX() > 0 ? qRound(image.dotsPerMeterX() * 0.0254) : 96.0;
    const double dpiY = image.dotsPerMeterY() > 0 ? qRound(image.dotsPerMeterY() * 0.0254) : 96.0;
    // Pixels over dots per inch give inches, times 914400 EMU: 800 pixels at 96 dpi make 7620000.
    // Between default margins there is room for 9638 × 635 = 6120130, so the picture is reduced to
    // about 80 per cent.
    double cx = image.width() / dpiX * 914400.0;
    double cy = image.height() / dpiY * 914400.0;
    const double maxWidth = d->textWidth() * EmuPerTwip;
    if (cx > maxWidth) {
        // The height is scaled first, while cx still has the width it is to be compared with.
        cy *= maxWidth / cx;
        cx = maxWidth;
    }

    const QString folder = folderOf(d->mainPart);
    // The first free number for this extension, so a picture already in the package is never
    // overwritten; image1.png and image1.jpeg can stand side by side.
    int n = 1;
    while (d->pkg.Has(folder + QStringLiteral("media/image%1.%2").arg(n).arg(ext))) ++n;
    const QString target = QStringLiteral("media/image%1.%2").arg(n).arg(ext);
    d->pkg.Put(folder + target, bytes);
    d->ensureDefault(ext, kept.value(ext));
    const QString rid = d->addRelationship(RelImage, target);
    // Pictures of paragraphs kept as text are counted by `lastDocPr`.
    int docPr = d->lastDocPr;
    const QDomNodeList wpDocPr = d->doc.elementsByTagName(QStringLiteral("wp:docPr"));
    for (int i = 0; i < wpDocPr.count(); ++i)
        docPr = std::max(docPr, wpDocPr.item(i).toElement().attribute(QStringLiteral("id")).toInt());
    d->lastDocPr = ++docPr;

    // A file name may hold &, < or quotation marks, which would break the attributes it goes into.
    // It is filled in by the last call together with the other strings, so a percent sign in it is
    // not taken for a place to fill.
    const QString name = QFileInfo(path).fileName().toHtmlEscaped();
    const QString a = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
    const QString p = d->w.prefix();
    const QString drawing =
        QStringLiteral(
            "<%1:r><%1:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" "
            "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
            "<wp:extent cx=\"%2\" cy=\"%3\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>"
            "<wp:docPr id=\"%4\" name=\"Image %4\" descr=\"%5\"/>"
            "<wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a=\"%6\" "
            "noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
            "<a:graphic xmlns:a=\"%6\"><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/"
            "picture\"><pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
            "<pic:nvPicPr><pic:cNvPr id=\"0\" name=\"%5\"/><pic:cNvPicPr/></pic:nvPicPr>"
            "<pic:blipFill><a:blip r:embed=\"%7\" xmlns:r=\"%8\"/><a:stretch><a:fillRect/></a:stretch>"
            "</pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"%2\" cy=\"%3\"/></a:xfrm>"
            "<a:prstGeom "
            "prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>"
            "</wp:inline></%1:drawing></%1:r>")
            .arg(p)
            .arg(qRound64(cx))
            .arg(qRound64(cy))
            .arg(docPr)
            .arg(name, a, rid, xml::NsR);
    d->insert(d->fragment(drawing));
}

void Document::InsertPageBreak() {
    // A page break and then the end of the paragraph, so that what is typed next starts a
    // paragraph of its own on the new page.
    d->typeText(QStringLiteral("\f\r\n"));
}

void Document::HomeKey() {
    // With text kept, the move is only noted, and settle carries it out when something needs it. A
    // program that goes home and saves at once thus does not turn a long catalogue into nodes.
    if (!d->pending.empty() || !d->curTail.isEmpty()) {
        d->homeDeferred = true;
        return;
    }
    // Typing at the start alters nodes a former save has compressed.
    d->changed();
    d->home();
}

void Document::EndKey() {
    // Already in the last paragraph: what is kept as text stays so.
    if (d->cur.parentNode() == d->body && d->isLastBodyParagraph(d->cur)) {
        // Cancels a HomeKey that was noted but not carried out: the insertion point has in fact
        // never left this paragraph.
        d->homeDeferred = false;
        d->before = QDomNode();
        return;
    }
    d->full();
    d->end();
}

int Document::HyperlinkCount() const {
    // A link can be written in three ways: an element of its own, a field in several runs with its
    // code in instrText, or a simple field with its code in an attribute. The three are counted
    // and added up.
    d->full();
    int count = static_cast<int>(d->all(QStringLiteral("hyperlink")).size());
    for (const QDomElement& e : d->all(QStringLiteral("instrText")))
        if (e.text().trimmed().startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive)) ++count;
    for (const QDomElement& e : d->all(QStringLiteral("fldSimple")))
        if (e.attribute(d->w(QStringLiteral("instr")))
                .trimmed()
                .startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
            ++count;
    return count;
}

void Document::ConvertToTable() {
    // A HomeKey just before is carried out first; the kept text then becomes nodes, and the
    // conversion goes the longer way below.
    d->settle();
    // A concordance of thousands of rows typed line after line takes no nodes.
    if (d->convertKeptToTable()) return;
    d->full();
    d->changed();
    // The body's paragraphs, without those that end a section and without the empty ones at the end.
    QList<QDomElement> paragraphs;
    for (QDomElement e = d->body.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (d->is(e, QStringLiteral("p")) &&
            xml::Child(xml::Child(e, d->w(QStringLiteral("pPr"))), d->w(QStringLiteral("sectPr"))).isNull())
            paragraphs << e;
    // A paragraph with a picture has no text but is not empty, and becomes a row.
    while (!paragraphs.isEmpty() && d->textOf(paragraphs.last()).isEmpty() &&
           paragraphs.last().elementsByTagName(d->w(QStringLiteral("drawing"))).isEmpty())
        paragraphs.removeLast();
    // Nothing but empty paragraphs: the document stays as it is, without a table.
    if (paragraphs.isEmpty()) return;

    QList<QList<QDomElement>> rows;
    qsizetype columns = 1;
    for (const QDomElement& p : paragraphs) {
        const QDomElement pPr = xml::Child(p, d->w(QStringLiteral("pPr")));
        QList<QDomElement> cells;
        const auto newCell = [&] {
            QDomElement cell = d->el(QStringLiteral("p"));
            // Each cell's paragraph gets a copy of the whole paragraph's properties, so style and
            // alignment are the same across the row.
            if (!pPr.isNull()) cell.appendChild(pPr.cloneNode(true));
            cells << cell;
        };
        newCell();
        for (QDomNode n = d->firstContent(p); !n.isNull(); n = n.nextSibling()) {
            // Anything that is not a run, such as a hyperlink, goes whole into the cell at hand; a
            // tab inside it does not start a new one.
            if (!d->is(n, QStringLiteral("r"))) {
                cells.last().appendChild(n.cloneNode(true));
                continue;
            }
            const QDomElement rPr = xml::Child(n.toElement(), d->w(QStringLiteral("rPr")));
            QDomElement piece;
            for (QDomNode c = n.firstChild(); !c.isNull(); c = c.nextSibling()) {
                if (d->is(c, QStringLiteral("rPr"))) continue;
                if (d->is(c, QStringLiteral("tab"))) {
                    newCell();
                    // The null piece makes the next child open a new run in the new cell, with the
                    // same run properties. A tab at the end of a run leaves no empty run behind.
                    piece = QDomElement();
                    continue;
                }
                if (piece.isNull()) {
                    piece = d->el(QStringLiteral("r"));
                    if (!rPr.isNull()) piece.appendChild(rPr.cloneNode(true));
                    cells.last().appendChild(piece);
                }
                piece.appendChild(c.cloneNode(true));
            }
        }
        columns = std::max(columns, cells.size());
        rows << cells;
    }

    const int cellWidth = static_cast<int>(d->textWidth() / static_cast<double>(columns));
    QDomElement table = d->tableFrame(columns, cellWidth);
    for (QList<QDomElement>& cells : rows) {
        while (cells.size() < columns) cells << d->el(QStringLiteral("p"));
        QDomElement tr = d->el(QStringLiteral("tr"));
        for (const QDomElement& cellParagraph : cells) {
            QDomElement tc = d->tableCell(cellWidth);
            tc.appendChild(cellParagraph);
            tr.appendChild(tc);
        }
        table.appendChild(tr);
    }
    // Put in place while the first paragraph still marks the spot. The rows are made of clones, so
    // the paragraphs can then be removed.
    d->body.insertBefore(table, paragraphs.first());
    for (const QDomElement& p : paragraphs) d->body.removeChild(p);
    // A table is always followed by a paragraph.
    QDomElement after = table.nextSiblingElement();
    if (!d->is(after, QStringLiteral("p"))) {
        after = d->el(QStringLiteral("p"));
        d->body.insertAfter(after, table);
    }
    d->cur = after;
    d->before = d->firstContent(after);
}

// Tables are counted from 0 in the order of the document, one nested in a cell included. A number
// out of range gives an empty list and no error. Only rows and cells directly below one another
// are read, so a nested table does not mix into its parent's rows.
QList<QStringList> Document::TableRows(int n) const {
    d->full();
    QList<QStringList> rows;
    const QList<QDomElement> tables = d->all(QStringLiteral("tbl"));
    if (n < 0 || n >= tables.size()) return rows;
    for (QDomElement tr = tables[n].firstChildElement(d->w(QStringLiteral("tr"))); !tr.isNull();
         tr = tr.nextSiblingElement(d->w(QStringLiteral("tr")))) {
        QStringList cells;
        for (QDomElement tc = tr.firstChildElement(d->w(QStringLiteral("tc"))); !tc.isNull();
             tc = tc.nextSiblingElement(d->w(QStringLiteral("tc")))) {
            QStringList lines;
            for (QDomElement p = tc.firstChildElement(d->w(QStringLiteral("p"))); !p.isNull();
                 p = p.nextSiblingElement(d->w(QStringLiteral("p"))))
                lines << d->textOf(p);
            cells << lines.join(QLatin1Char('\n'));
        }
        rows << cells;
    }
    return rows;
}

QStringList Document::FormFieldNames() const {
    d->full();
    QStringList names;
    for (const QDomElement& run : d->all(QStringLiteral("r")))
        if (d->fieldCharType(run) == QLatin1String("begin")) {
            const QString name = d->formFieldName(run);
            if (!name.isEmpty()) names << name;
        }
    return names;
}

void Document::SetFormResult(const QString& name, const QString& text) {
    d->full();
    d->changed();
    // A list made before any change, so the positions in f stay good while runs are removed and
    // added.
    const QList<QDomElement> runs = d->all(QStringLiteral("r"));
    Impl::FieldRuns f = d->formField(runs, name);
    if (f.begin < 0) throw noSuchMember(QStringLiteral("champ de formulaire « %1 »").arg(name));
    QDomElement endRun = runs[f.end];
    // A field never filled may have no separator. It gets one just before its end, and the result
    // then goes between the two.
    if (f.separate < 0) {
        endRun.parentNode().insertBefore(d->fieldCharRun(QStringLiteral("separate")), endRun);
    } else {
        for (qsizetype i = f.separate + 1; i < f.end; ++i) runs[i].parentNode().removeChild(runs[i]);
    }
    // The result takes the look of the run that opens the field, not that of the result it
    // replaces.
    const QDomElement rPr = xml::Child(runs[f.begin], d->w(QStringLiteral("rPr")));
    // The pair comes first among the alternatives, so that a carriage return with its line feed
    // gives one break: "a\r\nb" is two lines, not three.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(breaks);
    QDomElement result = d->el(QStringLiteral("r"));
    if (!rPr.isNull()) result.appendChild(rPr.cloneNode(true));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) result.appendChild(d->el(QStringLiteral("br")));
        const QDomElement piece = d->textRun(xml::Clean(lines[i]));
        // Moves the children out of the run textRun made, so that the whole result is a single
        // run; the next child is noted before each move.
        for (QDomNode c = piece.firstChild(); !c.isNull();) {
            const QDomNode following = c.nextSibling();
            result.appendChild(c);
            c = following;
        }
    }
    endRun.parentNode().insertBefore(result, endRun);
}

QString Document::FormResult(const QString& name) const {
    d->full();
    const QList<QDomElement> runs = d->all(QStringLiteral("r"));
    const Impl::FieldRuns f = d->formField(runs, name);
    if (f.begin < 0) throw noSuchMember(QStringLiteral("champ de formulaire « %1 »").arg(name));
    QString text;
    // Without a separator there is no result and the text is empty, which is different from a
    // missing field, an error. A line break in the result comes back as a line feed.
    for (qsizetype i = f.separate + 1; f.separate >= 0 && i < f.end; ++i) text += d->textOf(runs[i]);
    return text;
}

int Document::MarkIndexEntries(const QList<QPair<QString, QString>>& rows) {
    const Concordance concordance(rows);
    d->settle();
    d->materialiseCur();
    // The nodes marked below may already be in the spool. The paragraphs in pending stay text:
    // just the current paragraph's tail is made nodes, so that the loop over the tree reaches it.
    d->changed();
    int marked = 0;
    for (const QDomElement& p : d->all(QStringLiteral("p"))) marked += d->markParagraph(p, concordance);
    // Paragraphs kept as text take nodes only while they are marked.
    QHash<QString, QString> fields;
    for (size_t i = 0; i < d->pending.size(); ++i) {
        Impl::Kept& k = d->pending[i];
        if (k.plain) {
            // The places found in k.text hold for the XML too, because markKeptPlain counts its
            // children as that text was put together. Paragraphs without an occurrence, the usual
            // case, cost one search and no parsing.
            const QList<QPair<qsizetype, QString>> marks = concordance.Occurrences(k.text);
            if (!marks.isEmpty()) marked += d->markKeptPlain(k, marks, fields);
            continue;
        }
        d->editKept(i, [&](const QDomElement& p) {
            const int n = d->markParagraph(p, concordance);
            marked += n;
            // Returning false when nothing was marked spares editKept the writing back.
            return n > 0;
        });
    }
    return marked;
}

int Document::AutoMarkIndexEntries(const QString& concordancePath) {
    const Package pkg = Package::Read(concordancePath);
    QList<QStringList> rows =
        streamFirstTableRows(pkg.Get(mainPartOf(pkg, concordancePath))).value_or(QList<QStringList>());
    // A concordance written as paragraphs, or one the stream cannot read, through its nodes.
    QList<QPair<QString, QString>> pairs;
    // One paragraph is one row here, its columns separated by tabs. An empty table comes here too,
    // as no rows were read.
    if (rows.isEmpty())
        for (const Paragraph& p : Open(concordancePath).Paragraphs())
            if (!p.text.isEmpty()) rows << p.text.split(QLatin1Char('\t'));
    // A row of one column is its own entry; columns after the second are ignored.
    for (const QStringList& row : rows)
        if (!row.isEmpty()) pairs.append({row[0], row.size() > 1 ? row[1] : row[0]});
    return MarkIndexEntries(pairs);
}

QStringList Document::IndexEntries() const {
    d->full();
    // Takes what stands between the first quotation mark and the next one not preceded by an
    // escaping backslash, so an entry with escaped marks is read whole and then unescaped.
    // Switches after the text are ignored.
    static const QRegularExpression xe(QStringLiteral("^\\s*XE\\s+\"((?:[^\"\\\\]|\\\\.)*)\""));
    QStringList entries;
    for (const QDomElement& e : d->all(QStringLiteral("instrText"))) {
        const QRegularExpressionMatch m = xe.match(e.text());
        if (m.hasMatch()) entries << unescapeFieldArgument(m.captured(1));
    }
    return entries;
}

void Document::InsertIndex(const IndexOptions& options) {
    d->settle();
    d->materialiseCur();
    d->changed();
    // In a table cell no section can be ended, so the insertion point first goes to the end of the
    // body.
    if (d->cur.parentNode() != d->body) {
        d->materialise();
        d->end();
    }
    // The index needs a paragraph to itself. When the current one holds something, the index goes
    // after the last paragraph of the document, not into the middle of the text.
    if (!d->firstContent(d->cur).isNull()) {
        EndKey();
        if (d->pending.empty())
            d->paragraphBreak();
        else
            d->paragraphBreakAtEnd();
    }
    const QDomElement bodySect = d->sectionProperties();
    // The section before the index ends on the paragraph before it, with the document's layout.
    const auto endsSection = [&](const QDomElement& p) {
        return !xml::Child(xml::Child(p, d->namePPr), d->nameSectPr).isNull();
    };
    // Tells where the paragraph before the index is: at the end of pending, as text, or in the
    // tree. The two branches do the same thing in these two forms.
    const bool kept = !d->pending.empty();
    if (kept) {
        const auto addEnd = [&](QDomElement p) {
            if (endsSection(p)) return false;
            d->addSectionEnd(p, bodySect.cloneNode(true).toElement());
            return true;
        };
        if (!d->editKept(d->pending.size() - 1, addEnd)) {
            // One paragraph can end one section. When the last kept one already does, an empty
            // paragraph is added to carry the new section end.
            Impl::Kept empty{QString(), QString(), true};
            d->empty(empty.xml, d->nameP);
            d->pending.push_back(empty);
            d->editKept(d->pending.size() - 1, addEnd);
        }
    } else {
        QDomElement previous = d->cur.previousSiblingElement();
        // Likewise for nodes: after a table, at the start of the body or after the end of another
        // section there is no paragraph that could carry it.
        if (!d->is(previous, QStringLiteral("p")) || endsSection(previous)) {
            previous = d->el(QStringLiteral("p"));
            d->body.insertBefore(previous, d->cur);
        }
        d->addSectionEnd(previous, bodySect.cloneNode(true).toElement());
    }

    // The index paragraph takes the default style, not that of a list it may follow.
    const QDomElement oldPPr = xml::Child(d->cur, d->w(QStringLiteral("pPr")));
    if (!oldPPr.isNull()) d->cur.removeChild(oldPPr);

    // The number of columns is held between 1 and 4, both here and in the section below: 0 gives 1
    // and 9 gives 4.
    QString code = QStringLiteral(" INDEX \\c \"%1\" \\z \"1036\" ").arg(std::clamp(options.columns, 1, 4));
    if (options.runIn) code += QStringLiteral("\\r ");
    // The separator between an entry and its page number, here a tab character.
    if (options.rightAlignPageNumbers) code += QStringLiteral("\\e \"\t\" ");
    d->before = QDomNode();
    // The five runs of a field: begin, instruction, separator, result and end. The result is a
    // line of help that stays until the word processor updates the field or FillIndex replaces it.
    d->insert(d->fieldCharRun(QStringLiteral("begin"), true));
    d->insert(d->instrRun(code));
    d->insert(d->fieldCharRun(QStringLiteral("separate")));
    d->insert(d->textRun(QStringLiteral("Index : mettre à jour les champs (F9)")));
    d->insert(d->fieldCharRun(QStringLiteral("end")));

    // The index's own section, in columns, on the same page; and what follows it as well.
    QDomElement indexSect = bodySect.cloneNode(true).toElement();
    d->setSectionType(indexSect, QStringLiteral("continuous"));
    d->setSectionColumns(indexSect, std::clamp(options.columns, 1, 4));
    d->addSectionEnd(d->cur, indexSect);
    // Changed after the clones were taken, so that the section before the index keeps the start it
    // had, while the text after the index goes on on the same page.
    d->setSectionType(bodySect, QStringLiteral("continuous"));
    if (kept) {
        // The index's paragraph is kept as text too; `cur` becomes the empty paragraph after it.
        d->keepCur(true, false);
    } else {
        QDomElement last = d->el(QStringLiteral("p"));
        d->body.insertAfter(last, d->cur);
        d->cur = last;
    }
    d->before = QDomNode();
    d->updateFields = true;
}

void Document::FillIndex(const QStringList& entries) {
    // No settle here: the index is found wherever the insertion point is, so a deferred HomeKey
    // can stay deferred and the kept text stays text.
    d->materialiseCur();
    d->changed();
    // The index a catalogue ends on is among the last paragraphs kept as text.
    for (size_t i = d->pending.size(); i-- > 0;) {
        // A quick look at the text before parsing. A paragraph that merely contains the word
        // passes it and is turned away below, where its field codes are read.
        if (!d->pending[i].xml.contains(QLatin1String("INDEX"))) continue;
        QDomElement holder = d->doc.createElement(QStringLiteral("holder"));
        xml::ParseInto(d->doc, d->pending[i].xml, holder, QDomNode(), d->mainPart);
        const QDomNodeList instrs = holder.elementsByTagName(d->w(QStringLiteral("instrText")));
        QDomElement instr;
        for (int k = 0; k < instrs.count() && instr.isNull(); ++k)
            if (d->isIndexInstruction(instrs.item(k).toElement())) instr = instrs.item(k).toElement();
        if (instr.isNull()) continue;
        // Its result must end in that paragraph to be filled there.
        bool ends = false;
        for (QDomElement r = d->paragraphOf(instr).firstChildElement(); !r.isNull() && !ends;
             r = r.nextSiblingElement())
            ends = xml::Child(r, d->w(QStringLiteral("fldChar")))
                       .attribute(d->w(QStringLiteral("fldCharType"))) == QLatin1String("end");
        // An index already laid out over several paragraphs cannot be filled within one kept
        // entry. The search ends, and the way through the whole tree takes over.
        if (!ends) break;
        d->fillIndexField(instr, entries);
        // The one kept paragraph has become one per entry inside the holder. They take its place
        // in pending, in the same order; the spool was given up at the start, so the count of
        // paragraphs it holds need not be corrected.
        std::vector<Impl::Kept> filled;
        for (QDomElement p = holder.firstChildElement(); !p.isNull(); p = p.nextSiblingElement())
            filled.push_back({d->serialize(p), QString(), false});
        d->pending.erase(d->pending.begin() + static_cast<std::ptrdiff_t>(i));
        d->pending.insert(d->pending.begin() + static_cast<std::ptrdiff_t>(i), filled.begin(), filled.end());
        d->noUpdateAsked();
        return;
    }
    d->full();
    for (const QDomElement& instr : d->all(QStringLiteral("instrText")))
        if (d->isIndexInstruction(instr)) {
            d->fillIndexField(instr, entries);
            d->noUpdateAsked();
            return;
        }
    throw Error(ErrCommandFailed, QStringLiteral("Le document n'a pas d'index"));
}

bool HasLaidOutFields(const QString& path) {
    try {
        const Package pkg = Package::Read(path);
        xml::Budget budget = DocumentXml;
        // Looks at the raw text of the main part, without building its tree. It accepts both ways
        // of writing a field, and the blank, quotation mark or tag that must follow keeps longer
        // words out.
        static const QRegularExpression field(
            QStringLiteral("(instrText[^>]*>|instr=\")\\s*(INDEX|TOC|PAGEREF)(\\s|\"|<)"));
        return field.match(QString::fromUtf8(pkg.Get(mainPartOf(pkg, path, budget)))).hasMatch();
    } catch (const Error&) {
        // A file that cannot be read gives the cautious answer: it may have such fields.
        return true;
    }
}

namespace {

// Siblings from `from` up to `to` (excluded, null for all), written through one stream; gives the
// last one written.
QDomNode serializeNodes(QDomNode from, const QDomNode& to, QByteArray& out) {
    QTextStream stream(&out);
    stream.setEncoding(QStringConverter::Utf8);
    QDomNode last;
    for (; !from.isNull() && from != to; from = from.nextSibling()) {
        from.save(stream, -1);
        last = from;
    }
    // The stream has a buffer of its own; before this, out may lack the end of the text. The node
    // returned is null when there was nothing to write.
    stream.flush();
    return last;
}

} // namespace

CompressedPart Document::Impl::mainPartForSave() {
    // What comes before the body's children and after them, from a copy without them.
    QDomDocument frame;
    for (QDomNode n = doc.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n != doc.documentElement()) {
            frame.appendChild(frame.importNode(n, true));
            continue;
        }
        // Copied without its children but with its attributes. The body is treated likewise, with
        // a comment in place of its content, so that the part can be cut in two at that comment
        // once serialized.
        QDomNode root = frame.appendChild(frame.importNode(n, false));
        for (QDomNode c = n.firstChild(); !c.isNull(); c = c.nextSibling()) {
            if (c != body) {
                root.appendChild(frame.importNode(c, true));
                continue;
            }
            QDomNode b = root.appendChild(frame.importNode(c, false));
            b.appendChild(frame.createComment(QStringLiteral("corps")));
        }
    }
    const QByteArray whole = xml::Serialize(frame);
    const qsizetype mark = whole.indexOf("<!--corps-->");
    const QByteArray head = whole.left(mark);
    // The comment "<!--corps-->" is 12 characters long, and what follows it closes the body and
    // the document.
    QByteArray closing = whole.mid(mark + 12);
    // The line end the serializer puts after a comment is no text of the document's.
    if (closing.startsWith('\n')) closing.remove(0, 1);

    // cur is written from its nodes below, so its typed tail must be among them.
    materialiseCur();
    // Starts again from the head of the part, with no child of the body and no kept paragraph
    // counted as written.
    if (!spoolValid) {
        spool.Reset();
        spool.Append(head);
        spooled = QDomNode();
        pendingSpooled = 0;
        spoolValid = true;
    }
    // The body's child that holds the insertion point, and all after it, may still change; the
    // paragraphs kept as text stand just before it.
    QDomNode live = cur;
    while (!live.isNull() && live.parentNode() != body) live = live.parentNode();
    // Goes on after the last node compressed by the save before, so a document saved again and
    // again has its finished paragraphs compressed once.
    const QDomNode first = spooled.isNull() ? body.firstChild() : spooled.nextSibling();
    QByteArray added;
    const QDomNode last = serializeNodes(first, live, added);
    if (!last.isNull()) spooled = last;
    // Each kept paragraph encoded on its own: no copy of the whole text beside it.
    for (size_t i = pendingSpooled; i < pending.size(); ++i) added += pending[i].xml.toUtf8();
    pendingSpooled = pending.size();
    if (!added.isEmpty()) spool.Append(added);
    QByteArray tail;
    // From the child with the insertion point to the end of the body. When nothing new stood
    // before it, first already is that child. This goes to Finish and not into the spool, since it
    // may differ at the next save.
    serializeNodes(last.isNull() ? first : last.nextSibling(), QDomNode(), tail);
    return spool.Finish(tail + closing);
}

void Document::SaveAs(const QString& path) {
    d->save(path, true);
}

void Document::SaveDraft(const QString& path) {
    d->save(path, false);
}

void Document::Impl::save(const QString& path, bool durable) {
    QString target = path;
    // "lettre" becomes "lettre.docx", while "lettre.doc" and "lettre.v2" have a suffix and stay as
    // they are.
    if (QFileInfo(target).suffix().isEmpty()) target += QStringLiteral(".docx");
    const CompressedPart main = mainPartForSave();
    pkg.Put(relsPart, xml::Serialize(rels));
    pkg.Put(ContentTypesPart, xml::Serialize(types));
    if (updateFields || updateFieldsSaved) writeSettings();
    int held = -1;
    pkg.Write(target, {{mainPart, main}}, durable, &held);
    // Reached only when the writing has succeeded. If it throws, the file of the save before stays
    // held and the name unchanged.
    saved.reset(held);
    fullName = QFileInfo(target).absoluteFilePath();
}

int Document::SavedFile() const {
    // The document still owns the descriptor: callers must not close it, and the next successful
    // save does. It is -1 until the first save.
    return d->saved.fd;
}

QString Document::FullName() const {
    return d->fullName;
}

QList<Paragraph> Document::Paragraphs() const {
    d->full();
    QList<Paragraph> out;
    for (const QDomElement& p : d->all(QStringLiteral("p"))) {
        Paragraph para;
        // A paragraph without a style of its own gets the id of the default one. When the id is
        // not in the style table, the id also serves as the name.
        para.styleId = d->styleIdOf(p);
        const auto style = d->styles.ById(para.styleId);
        para.styleName = style ? StyleTable::DisplayName(style->name) : para.styleId;
        para.text = d->textOf(p);
        // Climbs through all ancestors, so a paragraph in a text box or another element inside a
        // cell counts as in the table too.
        for (QDomNode n = p.parentNode(); !n.isNull() && !para.inTable; n = n.parentNode())
            para.inTable = d->is(n, QStringLiteral("tc"));
        out << para;
    }
    return out;
}

} // namespace word
