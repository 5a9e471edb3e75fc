/*
 * Builds word-processor templates entirely in memory as Open XML text and saves each as a package.
 * The lower helpers return XML fragments for styles, paragraphs and form fields; stylesPart and
 * documentPart assemble these into whole parts, and buildPackage joins the parts with the content
 * types and relationships that tie them together. templatePackage picks sizes, tab stops, margins
 * and body for a kind, and the public functions name the files and write them. Fragments refer to
 * one another by plain text (style identifiers, the list number, relationship ids), so a name
 * changed in one helper must be changed wherever it is cited.
 */
#include "platform/word/templates.h"

#include "platform/shell/shell.h"
#include "platform/word/package.h"

#include <QDir>
#include <QFileInfo>

namespace word {

namespace {

// Opens each XML part, so it must be the very first text of the part: an XML declaration may have
// nothing before it, not even a blank.
const QString Declaration =
    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");
// Goes on the root element of the document, styles, settings, numbering and footer parts. A prefix
// that is not declared makes the part ill-formed for a namespace-aware reader; r is needed by the
// r:id of the footer reference.
const QString W =
    QStringLiteral("xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                   "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"");

// Page set-up in twips.
struct Page {
    // Width and height stay those of the upright sheet even when landscape is set: documentPart
    // swaps them. One centimetre is about 567 twips, so 21 cm gives 11906.
    int width = 11906; // A4
    int height = 16838;
    int margin = 1134; // 2 cm
    bool landscape = false;
    // Read by documentPart and three times by buildPackage. The footer reference, its content
    // type, its relationship and the footer part must come and go together, or the package would
    // name a part it does not hold.
    bool pageNumbers = true;
};

// One paragraph style before it is turned into XML. The strings are inserted without escaping, so
// they must already be valid inside XML.
struct Style {
    Style(QString id, QString name, QString basedOn, QString next, QString pPr, QString rPr,
          bool isDefault = false, bool custom = false)
        : id(std::move(id)), name(std::move(name)), basedOn(std::move(basedOn)), next(std::move(next)),
          pPr(std::move(pPr)), rPr(std::move(rPr)), isDefault(isDefault), custom(custom) {}
    // What basedOn, next and a paragraph's w:pStyle refer to, unlike the name: "Titre1" is the
    // identifier of the style stored as "heading 1".
    QString id;
    QString name; // the built-in's stored English name, or the custom style's own
    // An identifier, not a name; empty for a style that inherits from no other, as Normal does.
    QString basedOn;
    // An identifier too; when empty no w:next is written and the style is followed by itself,
    // which suits lists.
    QString next;
    // The inner XML of w:pPr without its wrapper, its elements in the schema's order (numPr, tabs,
    // spacing, ind, jc, outlineLvl).
    QString pPr;
    QString rPr;
    bool isDefault;
    bool custom;
};

// Children are added in the order the schema asks for: name, basedOn, next, qFormat, pPr, rPr.
// Empty strings leave their element out altogether, so an unset property is inherited rather than
// overridden by an empty one.
QString styleXml(const Style& s) {
    QString x = QStringLiteral("<w:style w:type=\"paragraph\"");
    if (s.isDefault) x += QStringLiteral(" w:default=\"1\"");
    if (s.custom) x += QStringLiteral(" w:customStyle=\"1\"");
    // Both values go through one call of arg, which fills the two places in a single pass: a "%2"
    // inside the identifier would not be taken for a place to fill.
    x += QStringLiteral(" w:styleId=\"%1\"><w:name w:val=\"%2\"/>").arg(s.id, s.name);
    if (!s.basedOn.isEmpty()) x += QStringLiteral("<w:basedOn w:val=\"%1\"/>").arg(s.basedOn);
    if (!s.next.isEmpty()) x += QStringLiteral("<w:next w:val=\"%1\"/>").arg(s.next);
    x += QStringLiteral("<w:qFormat/>");
    if (!s.pPr.isEmpty()) x += QStringLiteral("<w:pPr>%1</w:pPr>").arg(s.pPr);
    if (!s.rPr.isEmpty()) x += QStringLiteral("<w:rPr>%1</w:rPr>").arg(s.rPr);
    return x + QStringLiteral("</w:style>");
}

// Gives a complete w:tabs element to put inside a w:pPr. Positions are twips from the text margin,
// in ascending order: {"left", 1134} is a left stop at 2 cm.
QString tabs(std::initializer_list<std::pair<const char*, int>> stops) {
    QString x = QStringLiteral("<w:tabs>");
    for (const auto& [kind, pos] : stops)
        x += QStringLiteral("<w:tab w:val=\"%1\" w:pos=\"%2\"/>").arg(QLatin1String(kind)).arg(pos);
    return x + QStringLiteral("</w:tabs>");
}

// Sizes are in half-points, so heading(1, 32) is 16 pt bold. The outline level counts from 0,
// hence level - 1: heading 1 gets outlineLvl 0. Level 1 has 240 twips (12 pt) above it, the deeper
// levels 120. keepNext holds the heading on the page of the paragraph after it, and Enter at its
// end returns to Normal.
QString heading(int level, int halfPoints, bool italic = false) {
    return styleXml({QStringLiteral("Titre%1").arg(level), QStringLiteral("heading %1").arg(level),
                     QStringLiteral("Normal"), QStringLiteral("Normal"),
                     QStringLiteral("<w:keepNext/><w:spacing w:before=\"%1\" w:after=\"60\"/>"
                                    "<w:outlineLvl w:val=\"%2\"/>")
                         .arg(level == 1 ? 240 : 120)
                         .arg(level - 1),
                     QStringLiteral("<w:b/>%1<w:sz w:val=\"%2\"/>")
                         .arg(italic ? QStringLiteral("<w:i/>") : QString())
                         .arg(halfPoints)});
}

// The bullet comes from numId 1, which buildPackage defines in word/numbering.xml; without that
// definition the lines would have no bullet. tabStops is a w:tabs element or empty, and stands
// between numPr and spacing as the schema's order requires. The hanging indent equals the left
// one, so the bullet starts at the margin and the text 357 twips further in.
QString bulletList(const QString& tabStops, int halfPoints) {
    return styleXml(
        {QStringLiteral("Listepuces"), QStringLiteral("List Bullet"), QStringLiteral("Normal"), QString(),
         QStringLiteral("<w:numPr><w:numId w:val=\"1\"/></w:numPr>") + tabStops +
             QStringLiteral("<w:spacing w:after=\"0\"/><w:ind w:left=\"357\" w:hanging=\"357\"/>"),
         QStringLiteral("<w:sz w:val=\"%1\"/>").arg(halfPoints)});
}

// The base size goes into the document defaults, not into Normal, so a style that sets no size
// takes it from there: 20 gives 10 pt text. The same %1 fills w:sz and w:szCs. normalPPr is inner
// pPr XML, and extra is a run of finished w:style elements.
QString stylesPart(int normalHalfPoints, const QString& normalPPr, const QString& extra) {
    QString x = Declaration + QStringLiteral("<w:styles %1>").arg(W);
    x += QStringLiteral("<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" "
                        "w:eastAsia=\"Arial\" w:cs=\"Arial\"/><w:sz w:val=\"%1\"/><w:szCs w:val=\"%1\"/>"
                        "<w:lang w:val=\"fr-FR\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>"
                        "<w:spacing w:after=\"60\"/></w:pPr></w:pPrDefault></w:docDefaults>")
             .arg(normalHalfPoints);
    // The only style marked as default, so paragraphs without a w:pStyle use it. The other
    // paragraph styles here are based on it and inherit normalPPr except where they set the same
    // property themselves.
    x += styleXml({QStringLiteral("Normal"), QStringLiteral("Normal"), QString(), QString(), normalPPr,
                   QString(), true});
    x += extra;
    // The index that the word processor builds, and the page number footer.
    x += styleXml({QStringLiteral("Index1"), QStringLiteral("index 1"), QStringLiteral("Normal"),
                   QStringLiteral("Normal"), QStringLiteral("<w:ind w:left=\"200\" w:hanging=\"200\"/>"),
                   QString()});
    x += styleXml({QStringLiteral("Index2"), QStringLiteral("index 2"), QStringLiteral("Normal"),
                   QStringLiteral("Normal"), QStringLiteral("<w:ind w:left=\"400\" w:hanging=\"200\"/>"),
                   QString()});
    x +=
        styleXml({QStringLiteral("Pieddepage"), QStringLiteral("footer"), QStringLiteral("Normal"), QString(),
                  QStringLiteral("<w:jc w:val=\"center\"/>"), QStringLiteral("<w:sz w:val=\"16\"/>")});
    // A table style, written by hand because styleXml makes paragraph styles only. The table of
    // judgeLetterBody takes its borders from it through the identifier Grilledutableau. Border
    // sizes are eighths of a point, so 4 is a 0.5 pt line.
    x += QStringLiteral(
        "<w:style w:type=\"table\" w:styleId=\"Grilledutableau\"><w:name w:val=\"Table Grid\"/>"
        "<w:tblPr><w:tblBorders><w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
        "<w:left w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
        "<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
        "<w:right w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
        "<w:insideH w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
        "<w:insideV w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
        "</w:tblBorders></w:tblPr></w:style>");
    return x + QStringLiteral("</w:styles>");
}

// Headings of 16, 13, 11 and 10 pt, and 9 pt list lines with stops at 2, 4, 9, 13 and 15 cm. Image
// is no built-in style, so it is flagged custom; its keepNext keeps a picture on the same page as
// the paragraph below it.
QString catalogueStyles() {
    return heading(1, 32) + heading(2, 26) + heading(3, 22, true) + heading(4, 20) +
           bulletList(tabs({{"left", 1134}, {"left", 2268}, {"left", 5103}, {"left", 7371}, {"left", 8505}}),
                      18) +
           styleXml({QStringLiteral("Image"), QStringLiteral("Image"), QStringLiteral("Normal"),
                     QStringLiteral("Normal"), QStringLiteral("<w:keepNext/><w:jc w:val=\"center\"/>"),
                     QString(), false, true});
}

// Only text is escaped; pPr and rPr are XML already. Empty text gives a paragraph without a run,
// and rPr is then ignored. That empty form is exactly "<w:p></w:p>", which a test looks for in the
// Normal template in order to replace it. xml:space keeps blanks at either end of the text.
QString paragraph(const QString& text, const QString& pPr = QString(), const QString& rPr = QString()) {
    QString x = QStringLiteral("<w:p>");
    if (!pPr.isEmpty()) x += QStringLiteral("<w:pPr>%1</w:pPr>").arg(pPr);
    if (!text.isEmpty())
        x += QStringLiteral("<w:r>%1<w:t xml:space=\"preserve\">%2</w:t></w:r>")
                 .arg(rPr.isEmpty() ? QString() : QStringLiteral("<w:rPr>%1</w:rPr>").arg(rPr),
                      text.toHtmlEscaped());
    return x + QStringLiteral("</w:p>");
}

// A text form field as the word processor writes it, its bookmark bearing its name.
QString formField(const QString& name, int id, const QString& rPr = QString()) {
    const QString props = rPr.isEmpty() ? QString() : QStringLiteral("<w:rPr>%1</w:rPr>").arg(rPr);
    // The field is a chain of runs: begin with its settings, the instruction, separate, the
    // displayed result, end. The result is what lies between separate and end, here five en
    // spaces, which an unfilled field reads back as. Name and id each fill two places: the
    // bookmark and the field must bear the same name, and the bookmark's start and end the same
    // id.
    return QStringLiteral(
               "<w:bookmarkStart w:id=\"%2\" w:name=\"%1\"/>"
               "<w:r>%3<w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"%1\"/><w:enabled/>"
               "<w:calcOnExit w:val=\"0\"/><w:textInput/></w:ffData></w:fldChar></w:r>"
               "<w:r>%3<w:instrText xml:space=\"preserve\"> FORMTEXT </w:instrText></w:r>"
               "<w:r>%3<w:fldChar w:fldCharType=\"separate\"/></w:r>"
               "<w:r>%3<w:t>\u2002\u2002\u2002\u2002\u2002</w:t></w:r>"
               "<w:r>%3<w:fldChar w:fldCharType=\"end\"/></w:r><w:bookmarkEnd w:id=\"%2\"/>")
        .arg(name)
        .arg(id)
        .arg(props);
}

QString judgeLetterBody() {
    // One counter for the whole letter, captured by reference in fieldLine and carried on by the
    // table, because bookmark ids must be unique within the document. The eight fields above the
    // table take 0 to 7, so Cat1 gets 8, ON1 gets 9 and ON10 gets 27.
    int id = 0;
    const QString address = QStringLiteral("<w:spacing w:after=\"0\"/><w:ind w:left=\"5103\"/>");
    const auto fieldLine = [&](const QString& pPr, std::initializer_list<QString> names,
                               const QString& rPr = {}) {
        QString x = QStringLiteral("<w:p><w:pPr>%1</w:pPr>").arg(pPr);
        bool first = true;
        for (const QString& n : names) {
            // A blank run goes between two fields but not before the first, which gives
            // "CodePostal Ville" on one line.
            if (!first) x += QStringLiteral("<w:r><w:t xml:space=\"preserve\"> </w:t></w:r>");
            x += formField(n, id++, rPr);
            first = false;
        }
        return x + QStringLiteral("</w:p>");
    };
    QString x = fieldLine(QStringLiteral("<w:spacing w:after=\"0\"/>"), {QStringLiteral("NomAssociation")},
                          QStringLiteral("<w:b/><w:sz w:val=\"28\"/>"));
    x += fieldLine(QStringLiteral("<w:spacing w:after=\"480\"/>"), {QStringLiteral("AdresseAssociation")});
    x += fieldLine(address, {QStringLiteral("Nom")});
    x += fieldLine(address, {QStringLiteral("Adresse1")});
    x += fieldLine(address, {QStringLiteral("Adresse2")});
    x += fieldLine(address, {QStringLiteral("CodePostal"), QStringLiteral("Ville")});
    x += fieldLine(QStringLiteral("<w:spacing w:after=\"600\"/><w:ind w:left=\"5103\"/>"),
                   {QStringLiteral("Pays")});
    x += paragraph(QStringLiteral("Madame, Monsieur,"));
    x += paragraph(QStringLiteral("Vous trouverez ci-dessous les catégories de notre exposition et les "
                                  "spécialités que vous jugez :"));
    // The grid's column widths, 5103 and 1701, are repeated in the w:tcW of the header cells and
    // of the rows below; change them together.
    x += QStringLiteral(
        "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grilledutableau\"/><w:tblW w:w=\"0\" "
        "w:type=\"auto\"/><w:jc w:val=\"center\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"5103\"/>"
        "<w:gridCol w:w=\"1701\"/></w:tblGrid>");
    x += QStringLiteral("<w:tr><w:tc><w:tcPr><w:tcW w:w=\"5103\" w:type=\"dxa\"/></w:tcPr>") +
         paragraph(QStringLiteral("Catégorie"), QString(), QStringLiteral("<w:b/>")) +
         QStringLiteral("</w:tc><w:tc><w:tcPr><w:tcW w:w=\"1701\" w:type=\"dxa\"/></w:tcPr>") +
         paragraph(QStringLiteral("Spécialité"), QString(), QStringLiteral("<w:b/>")) +
         QStringLiteral("</w:tc></w:tr>");
    // Ten rows, with fields Cat1 to Cat10 on the left and ON1 to ON10 on the right. Fields are
    // filled by name, so these names and the number of rows bound what a letter can list.
    for (int i = 1; i <= 10; ++i) {
        x += QStringLiteral("<w:tr>");
        for (const auto& [prefix, width] :
             {std::pair{QStringLiteral("Cat"), 5103}, {QStringLiteral("ON"), 1701}}) {
            // The cell's paragraph is opened here and closed after the field: a table cell must
            // hold at least one paragraph, and bookmarks and runs belong inside it.
            x += QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"%1\" w:type=\"dxa\"/></w:tcPr><w:p><w:pPr>"
                                "<w:spacing w:after=\"0\"/></w:pPr>")
                     .arg(width) +
                 formField(prefix + QString::number(i), id++) + QStringLiteral("</w:p></w:tc>");
        }
        x += QStringLiteral("</w:tr>");
    }
    x += QStringLiteral("</w:tbl>");
    x += paragraph(QString());
    x += paragraph(QStringLiteral("Veuillez agréer, Madame, Monsieur, nos salutations distinguées."));
    x += paragraph(QStringLiteral("Le secrétaire"), QStringLiteral("<w:spacing w:before=\"480\"/>"
                                                                   "<w:ind w:left=\"5103\"/>"));
    return x;
}

// The section properties come last in the body, where they apply to the whole text. Their children
// follow the schema's order: footer reference, page size, margins, columns, grid.
QString documentPart(const QString& body, const Page& page) {
    QString sect = QStringLiteral("<w:sectPr>");
    // rId4 is the id that buildPackage gives the footer's relationship; the two must stay equal.
    if (page.pageNumbers) sect += QStringLiteral("<w:footerReference w:type=\"default\" r:id=\"rId4\"/>");
    // Landscape needs both the swapped sizes and the orient attribute: an A4 page becomes 16838
    // wide and 11906 high.
    sect += QStringLiteral("<w:pgSz w:w=\"%1\" w:h=\"%2\"%3/>")
                .arg(page.landscape ? page.height : page.width)
                .arg(page.landscape ? page.width : page.height)
                .arg(page.landscape ? QStringLiteral(" w:orient=\"landscape\"") : QString());
    sect +=
        QStringLiteral("<w:pgMar w:top=\"%1\" w:right=\"%1\" w:bottom=\"%1\" w:left=\"%1\" w:header=\"567\" "
                       "w:footer=\"567\" w:gutter=\"0\"/><w:cols w:space=\"708\"/><w:docGrid "
                       "w:linePitch=\"360\"/></w:sectPr>")
            .arg(page.margin);
    // Filled in a single call, so that a per cent sign followed by a digit in the body is not
    // taken for a place to fill.
    return Declaration +
           QStringLiteral("<w:document %1><w:body>%2%3</w:body></w:document>").arg(W, body, sect);
}

// Each part put into the package needs a content type, and each part other than the main one a
// relationship from the document. A part added here therefore needs an Override in types, an entry
// in docRels and its own Put.
Package buildPackage(const QString& styles, const QString& body, const Page& page) {
    // Ends with a full stop, as each use appends the rest of the type. The main part's
    // "template.main+xml" is what makes the file a template rather than a document.
    const QString ct = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.");
    Package p;
    QString types =
        Declaration +
        QStringLiteral("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"rels\" ContentType=\"application/"
                       "vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                       "<Override PartName=\"/word/document.xml\" ContentType=\"%1template.main+xml\"/>"
                       "<Override PartName=\"/word/styles.xml\" ContentType=\"%1styles+xml\"/>"
                       "<Override PartName=\"/word/settings.xml\" ContentType=\"%1settings+xml\"/>"
                       "<Override PartName=\"/word/numbering.xml\" ContentType=\"%1numbering+xml\"/>")
            .arg(ct);
    if (page.pageNumbers)
        types +=
            QStringLiteral("<Override PartName=\"/word/footer1.xml\" ContentType=\"%1footer+xml\"/>").arg(ct);
    p.Put(QStringLiteral("[Content_Types].xml"), (types + QStringLiteral("</Types>")).toUtf8());

    const QString rel = QStringLiteral("<Relationship Id=\"%1\" Type=\"http://schemas.openxmlformats.org/"
                                       "officeDocument/2006/relationships/%2\" Target=\"%3\"/>");
    const QString relsOpen =
        Declaration + QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                     "relationships\">");
    // The package's entry point: a reader finds the main part through this relationship. Its
    // target starts from the package root, while those in docRels start from the word folder,
    // hence "styles.xml" without a path.
    p.Put(QStringLiteral("_rels/.rels"), (relsOpen +
                                          rel.arg(QStringLiteral("rId1"), QStringLiteral("officeDocument"),
                                                  QStringLiteral("word/document.xml")) +
                                          QStringLiteral("</Relationships>"))
                                             .toUtf8());
    p.Put(QStringLiteral("word/document.xml"), documentPart(body, page).toUtf8());
    QString docRels =
        relsOpen + rel.arg(QStringLiteral("rId1"), QStringLiteral("styles"), QStringLiteral("styles.xml")) +
        rel.arg(QStringLiteral("rId2"), QStringLiteral("settings"), QStringLiteral("settings.xml")) +
        rel.arg(QStringLiteral("rId3"), QStringLiteral("numbering"), QStringLiteral("numbering.xml"));
    if (page.pageNumbers)
        docRels += rel.arg(QStringLiteral("rId4"), QStringLiteral("footer"), QStringLiteral("footer1.xml"));
    p.Put(QStringLiteral("word/_rels/document.xml.rels"),
          (docRels + QStringLiteral("</Relationships>")).toUtf8());
    p.Put(QStringLiteral("word/styles.xml"), styles.toUtf8());
    // Children stand in the schema's order here too; a test checks that an updateFields element
    // added on saving lands before w:compat.
    p.Put(QStringLiteral("word/settings.xml"),
          (Declaration +
           QStringLiteral("<w:settings %1><w:defaultTabStop w:val=\"708\"/><w:hyphenationZone "
                          "w:val=\"425\"/><w:characterSpacingControl w:val=\"doNotCompress\"/>"
                          "<w:compat><w:compatSetting w:name=\"compatibilityMode\" "
                          "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat>"
                          "<w:themeFontLang w:val=\"fr-FR\"/></w:settings>")
               .arg(W))
              .toUtf8());
    // The w:num numbered 1 is the one the bullet style cites, and it points to abstract definition
    // 0. The level's indents are the same 357 twips as in the style.
    p.Put(QStringLiteral("word/numbering.xml"),
          (Declaration +
           QStringLiteral("<w:numbering %1><w:abstractNum w:abstractNumId=\"0\"><w:multiLevelType "
                          "w:val=\"singleLevel\"/><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
                          "<w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"\u2022\"/><w:lvlJc "
                          "w:val=\"left\"/><w:pPr><w:ind w:left=\"357\" w:hanging=\"357\"/></w:pPr>"
                          "</w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/>"
                          "</w:num></w:numbering>")
               .arg(W))
              .toUtf8());
    // The "1" inside the PAGE field is only its stored result, which is replaced by the real
    // number when the pages are laid out.
    if (page.pageNumbers)
        p.Put(QStringLiteral("word/footer1.xml"),
              (Declaration +
               QStringLiteral("<w:ftr %1><w:p><w:pPr><w:pStyle w:val=\"Pieddepage\"/></w:pPr><w:r>"
                              "<w:t xml:space=\"preserve\">Page </w:t></w:r><w:fldSimple "
                              "w:instr=\" PAGE \"><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p></w:ftr>")
                   .arg(W))
                  .toUtf8());
    return p;
}

// Starts from an upright A4 page with 2 cm margins and page numbers; each case changes only what
// differs. A new kind needs a case here and in TemplateFileName, and an entry in AllTemplates.
Package templatePackage(TemplateKind kind) {
    Page page;
    const QString empty = paragraph(QString());
    switch (kind) {
    case TemplateKind::Normal:
        return buildPackage(stylesPart(20, QString(),
                                       heading(1, 32) + heading(2, 26) + heading(3, 22, true) +
                                           heading(4, 20) + bulletList(QString(), 20)),
                            empty, page);
    case TemplateKind::Catalogue:
        page.margin = 850; // 1.5 cm
        return buildPackage(stylesPart(20, QString(), catalogueStyles()), empty, page);
    case TemplateKind::RaceIndex:
        // The text is 11906 - 2 * 1134 = 9638 twips wide, so the second right-aligned stop sits
        // exactly on the right margin. Changing the margin means moving that stop.
        return buildPackage(
            stylesPart(22, QStringLiteral("<w:keepNext/><w:spacing w:before=\"240\" w:after=\"60\"/>"),
                       bulletList(tabs({{"right", 8222}, {"right", 9638}}), 20)),
            empty, page);
    case TemplateKind::JudgeLetter:
        // A letter has no footer, so neither the footer part nor its references are written.
        page.pageNumbers = false;
        return buildPackage(stylesPart(22, QString(), QString()), judgeLetterBody(), page);
    case TemplateKind::PrizeList:
        return buildPackage(
            stylesPart(20, QString(),
                       heading(1, 28) +
                           bulletList(tabs({{"left", 1134}, {"left", 4536}, {"left", 7371}}), 20)),
            empty, page);
    case TemplateKind::AddressExport: {
        page.landscape = true;
        page.margin = 850;
        // Paragraph properties stand in the schema's order: tabs before spacing.
        QString stops = QStringLiteral("<w:tabs>");
        // A stop every 3 cm: 1701, 3402 and so on up to 13608, eight in all, since the ninth would
        // be 15309. They stay within the landscape text width of 16838 - 2 * 850 = 15138. They are
        // given to Normal itself, because the address lines use no other style.
        for (int pos = 1701; pos < 15000; pos += 1701)
            stops += QStringLiteral("<w:tab w:val=\"left\" w:pos=\"%1\"/>").arg(pos);
        stops += QStringLiteral("</w:tabs><w:spacing w:after=\"0\"/>");
        return buildPackage(stylesPart(18, stops, QString()), empty, page);
    }
    }
    // Reached only by a value outside the enumeration, which gives an empty package.
    return {};
}

} // namespace

// The list WriteMissingTemplates goes through: a kind left out of it would never be installed.
QList<TemplateKind> AllTemplates() {
    return {TemplateKind::Normal,      TemplateKind::Catalogue, TemplateKind::RaceIndex,
            TemplateKind::JudgeLetter, TemplateKind::PrizeList, TemplateKind::AddressExport};
}

QString TemplateFileName(TemplateKind kind) {
    switch (kind) {
    case TemplateKind::Normal:
        return QStringLiteral("Normal.dotx");
    case TemplateKind::Catalogue:
        return QStringLiteral("CATALOG.dotx");
    case TemplateKind::RaceIndex:
        return QStringLiteral("IndexRace.dotx");
    case TemplateKind::JudgeLetter:
        return QStringLiteral("JUGE.dotx");
    case TemplateKind::PrizeList:
        return QStringLiteral("Palmares.dotx");
    case TemplateKind::AddressExport:
        return QStringLiteral("Export.dotx");
    }
    return {};
}

// The package is complete in memory before the file is touched, so only the writing itself depends
// on the disk.
void WriteTemplate(TemplateKind kind, const QString& path) {
    templatePackage(kind).Write(path);
}

// An existing file is neither opened nor compared, so one the user has changed, or even damaged,
// is kept. If a write throws, the loop stops and the list is lost, but the templates already
// written remain and the next call skips them.
QStringList WriteMissingTemplates(const QString& folder) {
    QStringList written;
    QDir().mkpath(folder);
    for (TemplateKind kind : AllTemplates()) {
        const QString path = QDir(folder).filePath(TemplateFileName(kind));
        // The name is looked up without regard to case first, because on a case-sensitive file
        // system "catalog.DOTX" would otherwise not count as CATALOG.dotx and a second template
        // would appear beside it.
        if (QFileInfo::exists(shell::ResolveCase(path))) continue;
        WriteTemplate(kind, path);
        written << path;
    }
    return written;
}

} // namespace word
