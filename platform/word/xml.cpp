/*
 * Turns the bytes of XML parts into QDom trees, inserts fragments into an existing tree and writes
 * trees back as UTF-8. A whole part goes through xmltags::Source and then Read, the one loop that
 * builds nodes both for Parse and for ParseInto. Budget charges a part's size against its
 * allowance before the same parsing. Refused input is thrown as an Error whose French message
 * names the part. Element and attribute names keep their prefix as written, so the lookup helpers
 * take qualified names.
 */
#include "platform/word/xml.h"

#include "platform/word/error.h"
#include "platform/xml/tags.h"

#include <QDomProcessingInstruction>
#include <QLocale>
#include <QXmlStreamReader>

namespace word::xml {

namespace {

Error malformed(const QString& part, const QString& reason) {
    return Error(ErrUnreadable,
                 QStringLiteral("Le document ne peut pas être lu : partie %1 (%2)").arg(part, reason));
}

} // namespace

namespace {

// A part nests a few dozen levels and an element carries a few dozen attributes; deeper or more
// is damaged or built to exhaust the program (the document is written back recursively, and the
// reader checks each attribute against all those before it).
constexpr int MaxDepth = 256;
constexpr int MaxAttributes = 256;

// Builds the nodes read into `doc`: the first element read becomes `root` when that is given (a
// fragment's wrapper), and the nodes at the top are put before `before` (at the end when null).
// Gives whether the reader met an XML declaration.
bool Read(QXmlStreamReader& reader, QDomDocument& doc, const QString& partName, QDomNode root = {},
          const QDomNode& before = {}) {
    // With this off, xmlns declarations arrive as ordinary attributes, which Names relies on, and
    // a fragment may use prefixes that it does not declare itself.
    reader.setNamespaceProcessing(false);
    // A new document has no node yet: the parent stays null until the root element exists.
    QDomNode parent;
    // Reads `parent` by reference, so it follows the current position. Only direct children of
    // `root` go before `before`; deeper nodes are appended to their own parent.
    const auto append = [&](const QDomNode& node) {
        if (parent.isNull() || parent.isDocument()) return doc.appendChild(node);
        if (parent == root && !before.isNull()) return parent.insertBefore(node, before);
        return parent.appendChild(node);
    };
    bool declared = false;
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument: {
            QString decl = QStringLiteral("version=\"%1\"")
                               .arg(reader.documentVersion().isEmpty() ? QStringLiteral("1.0")
                                                                       : reader.documentVersion().toString());
            // The encoding is fixed whatever the source used, because Serialize writes UTF-8.
            decl += QStringLiteral(" encoding=\"UTF-8\"");
            if (reader.isStandaloneDocument()) decl += QStringLiteral(" standalone=\"yes\"");
            // A fragment goes into a document that exists already, so it must not add a second
            // declaration.
            if (root.isNull()) doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), decl));
            declared = true;
            break;
        }
        case QXmlStreamReader::DTD:
            throw malformed(partName, QStringLiteral("déclaration de type de document refusée"));
        // Left to the default branch, the reference would vanish from the text without notice.
        case QXmlStreamReader::EntityReference:
            throw malformed(partName, QStringLiteral("entité inconnue"));
        case QXmlStreamReader::StartElement: {
            // The wrapper of a fragment counts as one level, so 255 remain for the nodes inside
            // it.
            if (++depth > MaxDepth)
                throw malformed(
                    partName, QStringLiteral("imbrication trop profonde (plus de %1 niveaux)").arg(MaxDepth));
            // The wrapper element gets no node: `root` takes its place, and the wrapper's children
            // become children of `root`.
            if (parent.isNull() && !root.isNull()) {
                parent = root;
                break;
            }
            QDomElement e = doc.createElement(reader.qualifiedName().toString());
            // Iterated const: a detached copy of every element's attributes costs more than the rest.
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute& a : attributes)
                e.setAttribute(a.qualifiedName().toString(), a.value().toString());
            parent = append(e);
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            // Closing the wrapper must not climb above `root` into the surrounding tree. In a
            // whole part, closing the root element makes the document node the parent, which
            // append also accepts.
            parent = parent == root ? QDomNode() : parent.parentNode();
            break;
        case QXmlStreamReader::Characters:
            // Text outside the root element, such as line breaks around it, is dropped, as a
            // document node cannot hold text.
            if (parent.isElement()) {
                if (reader.isCDATA())
                    append(doc.createCDATASection(reader.text().toString()));
                else
                    append(doc.createTextNode(reader.text().toString()));
            }
            break;
        case QXmlStreamReader::Comment:
            append(doc.createComment(reader.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            append(doc.createProcessingInstruction(reader.processingInstructionTarget().toString(),
                                                   reader.processingInstructionData().toString()));
            break;
        default:
            break;
        }
    }
    // The loop also ends on an error, so only this check tells a damaged part from one read to its
    // end.
    if (reader.hasError()) throw malformed(partName, reader.errorString());
    return declared;
}

} // namespace

QDomDocument Parse(const QByteArray& data, const QString& partName) {
    // A tag over the bound or a declaration refuses the part before the reader reads any of it.
    const xmltags::Source source(data, MaxAttributes);
    if (!source.Fault().isEmpty())
        throw malformed(partName, QStringLiteral("%1, ligne %2, colonne %3")
                                      .arg(source.Fault())
                                      .arg(source.Where().line)
                                      .arg(source.Where().column + 1));
    QDomDocument doc;
    QXmlStreamReader reader;
    source.HandTo(reader);
    const bool declared = Read(reader, doc, partName);
    // Callers can count on a root element in the document returned.
    if (doc.documentElement().isNull()) throw malformed(partName, QStringLiteral("vide"));
    if (!declared)
        doc.insertBefore(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                         QStringLiteral("version=\"1.0\" encoding=\"UTF-8\" "
                                                                        "standalone=\"yes\"")),
                         doc.firstChild());
    return doc;
}

// A size equal to a limit still passes. Both checks come before the subtraction, so a refused part
// costs nothing: with 10 bytes left, a part of 11 throws and leaves 10, while one of 10 leaves 0.
void Budget::Take(const QByteArray& data, const QString& partName) {
    const auto mb = [](qsizetype bytes) {
        // One Mo is 1048576 bytes here, so 1572864 bytes show as "1,5" with the French decimal
        // comma.
        return QLocale(QLocale::French, QLocale::France).toString(bytes / 1048576.0, 'f', 1);
    };
    if (data.size() > part_)
        throw malformed(partName,
                        QStringLiteral("trop grande : %1 Mo, %2 Mo au plus").arg(mb(data.size()), mb(part_)));
    if (data.size() > left_)
        throw malformed(
            partName,
            QStringLiteral("trop grande : les parties du document dépassent %1 Mo en tout").arg(mb(total_)));
    left_ -= data.size();
}

QDomDocument Budget::Parse(const QByteArray& data, const QString& partName) {
    // Charged before parsing, so a part that then proves malformed has still used up its share.
    Take(data, partName);
    // The qualifier is needed: a plain Parse would find this member and call itself without end.
    return xml::Parse(data, partName);
}

// `parent` must not be null, since Read takes a null root to mean a whole part and would keep the
// wrapper as an element. `before` must be null or a child of `parent`.
void ParseInto(QDomDocument& doc, const QString& nodes, QDomElement parent, const QDomNode& before,
               const QString& partName) {
    // XML allows a single root element, so the wrapper lets `nodes` hold several siblings or bare
    // text.
    QXmlStreamReader reader(QStringLiteral("<fragment>") + nodes + QStringLiteral("</fragment>"));
    Read(reader, doc, partName, parent, before);
}

QByteArray Serialize(const QDomDocument& doc) {
    // An indent of -1 adds no whitespace, which would otherwise come back as text on the next
    // reading.
    QByteArray out = doc.toByteArray(-1);
    // The declaration stands on a line of its own, as the word processors write it.
    const qsizetype end = out.indexOf("?>");
    if (out.startsWith("<?xml") && end > 0) {
        qsizetype next = end + 2;
        while (next < out.size() && (out[next] == '\r' || out[next] == '\n')) ++next;
        // Replaces whatever line breaks follow the declaration, or inserts one where there are
        // none: both "?><a/>" and "?>\n\n<a/>" become "?>\r\n<a/>".
        out.replace(end + 2, next - end - 2, "\r\n");
    }
    return out;
}

// Drops what XML 1.0 forbids: lone surrogates, U+FFFE, U+FFFF and control characters below 0x20
// other than tab, line feed and carriage return. "a", U+0001, "b" gives "ab". Markup characters
// such as & and < pass unchanged.
QString Clean(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            // Takes the second half along with the first, or the next turn would see it as a lone
            // surrogate and drop it.
            out += text[++i];
        } else if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF) {
            continue;
        } else if (u >= 0x20 || u == '\t' || u == '\n' || u == '\r') {
            out += c;
        }
    }
    return out;
}

// Looks for a prefix bound to `ns` on the root element only. A default declaration, plain "xmlns",
// does not count as it gives no prefix. When none is found, the document itself changes:
// `fallback` is declared on the root.
Names::Names(QDomDocument& doc, const QString& ns, const QString& fallback) {
    QDomElement root = doc.documentElement();
    const QDomNamedNodeMap attrs = root.attributes();
    for (int i = 0; i < attrs.count(); ++i) {
        const QDomAttr a = attrs.item(i).toAttr();
        if (a.name().startsWith(QLatin1String("xmlns:")) && a.value() == ns) {
            // "xmlns:" has six characters, so "xmlns:w" gives "w".
            prefix_ = a.name().mid(6);
            return;
        }
    }
    prefix_ = fallback;
    root.setAttribute(QStringLiteral("xmlns:") + fallback, ns);
}

// "w:p" gives "p", and a name without a colon comes back whole.
QString Local(const QString& qualifiedName) {
    const qsizetype colon = qualifiedName.indexOf(QLatin1Char(':'));
    return colon < 0 ? qualifiedName : qualifiedName.mid(colon + 1);
}

// Looks at direct children only and gives a null element when none has that name.
QDomElement Child(const QDomElement& parent, const QString& name) {
    return parent.firstChildElement(name);
}

// An existing child is returned where it stands, even if it is not first; only a newly made one is
// put ahead of all other content.
QDomElement EnsureFirstChild(QDomDocument& doc, QDomElement parent, const QString& name) {
    QDomElement e = parent.firstChildElement(name);
    if (e.isNull()) e = parent.insertBefore(doc.createElement(name), parent.firstChild()).toElement();
    return e;
}

} // namespace word::xml
