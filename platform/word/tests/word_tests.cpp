#include "platform/shell/shell.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/shell/tests/memory_bound.h"
#include "platform/shell/tests/standin.h"
#include "platform/sidefile/tests/replaced.h"
#include "platform/sidefile/tests/supplant.h"
#include "platform/word/document.h"
#include "platform/word/office.h"
#include "platform/word/package.h"
#include "platform/word/templates.h"
#include "platform/xml/tests/strays.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTimer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

void ensureApplication() {
    static int argc = 1;
    static char name[] = "word_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

// A part of a saved package, read with the system's unzip (the library's own reader otherwise).
QString part(const QString& file, const QString& name) {
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty()) return QString::fromUtf8(word::Package::Read(file).Get(name));
    QProcess p;
    QString pattern = name; // unzip takes names as patterns
    pattern.replace(QLatin1Char('['), QStringLiteral("[[]"));
    p.start(unzip, {QStringLiteral("-p"), file, pattern});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// An element of that name holding all those attributes (in any order).
bool hasElement(const QString& xmlText, const QString& name,
                const std::vector<std::pair<QString, QString>>& attrs) {
    QXmlStreamReader r(xmlText);
    r.setNamespaceProcessing(false);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.qualifiedName() == name &&
            std::all_of(attrs.begin(), attrs.end(),
                        [&](const auto& a) { return r.attributes().value(a.first) == a.second; }))
            return true;
    return false;
}

int errorNumber(const std::function<void()>& f) {
    try {
        f();
    } catch (const word::Error& e) {
        return e.Number();
    }
    return 0;
}

QStringList stylesAndTexts(const word::Document& doc) {
    QStringList out;
    for (const word::Paragraph& p : doc.Paragraphs()) out << p.styleName + QStringLiteral(": ") + p.text;
    return out;
}

class WordTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        folder = home.folder("Job");
        word::WriteMissingTemplates(folder);
    }
    QString templ(word::TemplateKind kind) const { return folder + word::TemplateFileName(kind); }
    QString picture(int width, int height) const {
        QImage img(width, height, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        img.setDotsPerMeterX(3780); // 96 dpi
        img.setDotsPerMeterY(3780);
        const QString path = folder + QStringLiteral("poule_%1.png").arg(width);
        img.save(path, "PNG");
        return path;
    }

    IsolatedHome home;
    QString folder;
};

TEST_F(WordTest, DefaultTemplatesHoldTheStylesTheirProductionsUse) {
    using K = word::TemplateKind;
    const std::vector<std::pair<K, QStringList>> cases = {
        {K::Catalogue, {"Titre 1", "Titre 2", "Titre 3", "Titre 4", "Liste à puces", "Normal", "Image"}},
        {K::RaceIndex, {"Normal", "Liste à puces"}},
        {K::PrizeList, {"Titre 1", "Liste à puces"}},
        {K::AddressExport, {"Normal"}},
        {K::Normal, {"Normal", "Titre 1", "Liste à puces"}},
        {K::JudgeLetter, {"Normal"}},
    };
    for (const auto& [kind, styles] : cases) {
        const word::Document doc = word::Document::FromTemplate(templ(kind));
        for (const QString& style : styles)
            EXPECT_TRUE(doc.HasStyle(style))
                << word::TemplateFileName(kind).toStdString() << " " << style.toStdString();
    }
    const QStringList fields = word::Document::FromTemplate(templ(K::JudgeLetter)).FormFieldNames();
    for (const char* f : {"NomAssociation", "AdresseAssociation", "Nom", "Adresse1", "Adresse2", "CodePostal",
                          "Ville", "Pays", "Cat1", "Cat10", "ON1", "ON10"})
        EXPECT_TRUE(fields.contains(QString::fromLatin1(f))) << f;
}

TEST_F(WordTest, MissingTemplatesAreWrittenAndExistingOnesKept) {
    QFile::remove(templ(word::TemplateKind::Catalogue));
    QFile own(folder + "catalog.DOTX"); // the user's own, in another letter case
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("mine");
    own.close();
    QFile::remove(templ(word::TemplateKind::AddressExport));
    EXPECT_EQ(word::WriteMissingTemplates(folder), QStringList{templ(word::TemplateKind::AddressExport)});
    EXPECT_FALSE(QFile::exists(templ(word::TemplateKind::Catalogue)));
    EXPECT_TRUE(word::WriteMissingTemplates(folder).isEmpty());
}

TEST_F(WordTest, ACatalogueIsTypedInStylesWithAPictureAndKeepsTheTemplatesLayout) {
    word::Document doc = word::Document::FromTemplate(templ(word::TemplateKind::Catalogue));
    EXPECT_EQ(doc.HyperlinkCount(), 0);
    doc.SetStyle("Titre 1");
    doc.TypeText("Grandes races\r\n");
    EXPECT_EQ(doc.Style(), "Normal"); // a heading is followed by its next style
    doc.SetStyle("Titre 2");
    doc.TypeText("Brahma\r\n");
    doc.InsertPicture(picture(200, 100));
    doc.SetStyle("Image");
    doc.TypeText("\r\n");
    doc.SetStyle("Liste à puces");
    doc.TypeText("12\tDupont Jean\tA\r\n");
    doc.TypeText("13\tMartin Paul\tJ\r\n");
    EXPECT_EQ(doc.Style(), "Liste à puces");
    doc.SetStyle("Normal");
    doc.TypeText("\r\n");
    doc.SaveAs(folder + "Catalog");

    const QString file = folder + "Catalog.docx";
    ASSERT_TRUE(QFile::exists(file));
    const word::Document back = word::Document::Open(file);
    EXPECT_EQ(stylesAndTexts(back),
              (QStringList{"Titre 1: Grandes races", "Titre 2: Brahma",
                           "Image: ", "Liste à puces: 12\tDupont Jean\tA",
                           "Liste à puces: 13\tMartin Paul\tJ", "Normal: ", "Normal: "}));

    const QString document = part(file, "word/document.xml");
    EXPECT_TRUE(document.contains("<w:pStyle w:val=\"Titre1\"/>"));
    EXPECT_TRUE(document.contains("<w:tab/>"));
    // 200 × 100 pixels at 96 dpi
    EXPECT_TRUE(hasElement(document, "wp:extent", {{"cx", "1905000"}, {"cy", "952500"}}));
    EXPECT_TRUE(document.contains("w:footerReference")); // page set-up and footer kept
    EXPECT_TRUE(document.contains("w:left=\"850\""));
    EXPECT_TRUE(part(file, "[Content_Types].xml").contains("wordprocessingml.document.main+xml"));
    EXPECT_FALSE(part(file, "[Content_Types].xml").contains("template.main+xml"));
    EXPECT_TRUE(part(file, "[Content_Types].xml").contains("Extension=\"png\""));
    EXPECT_TRUE(part(file, "word/_rels/document.xml.rels").contains("Target=\"media/image1.png\""));
    EXPECT_FALSE(part(file, "word/media/image1.png").isEmpty());
    EXPECT_TRUE(part(file, "word/styles.xml").contains("<w:tab w:val=\"left\" w:pos=\"2268\"/>"));
    EXPECT_FALSE(part(file, "word/footer1.xml").isEmpty());
    // The template itself is untouched.
    EXPECT_TRUE(
        part(templ(word::TemplateKind::Catalogue), "[Content_Types].xml").contains("template.main+xml"));
}

TEST_F(WordTest, AMissingStyleIsError5941AndTheParagraphKeepsItsStyle) {
    word::Document doc = word::Document::FromTemplate(templ(word::TemplateKind::RaceIndex));
    EXPECT_FALSE(doc.HasStyle("Image"));
    EXPECT_EQ(errorNumber([&] { doc.SetStyle("Image"); }), word::ErrNoSuchMember);
    EXPECT_EQ(errorNumber([&] { doc.SetStyle("Grille du tableau"); }),
              word::ErrNoSuchMember); // not a paragraph style
    doc.TypeText("Eleveur adulte");
    EXPECT_EQ(doc.Paragraphs().first().styleName, "Normal");
}

TEST_F(WordTest, ABackspaceRemovesTheLastLineEnd) {
    word::Document doc = word::Document::FromTemplate(templ(word::TemplateKind::AddressExport));
    doc.TypeText("Nom\tVille\r\nDupont\tLyon\r\n");
    doc.TypeBackspace();
    EXPECT_EQ(stylesAndTexts(doc), (QStringList{"Normal: Nom\tVille", "Normal: Dupont\tLyon"}));
    doc.TypeBackspace();
    doc.TypeBackspace();
    EXPECT_EQ(doc.Paragraphs().last().text, "Dupont\tLy");
}

// A growing document is saved again and again: each save holds the whole document as it stands,
// also after a change to text that an earlier save already held.
TEST_F(WordTest, EachSaveOfAGrowingDocumentHoldsItAsItStands) {
    word::Document doc = word::Document::FromTemplate(templ(word::TemplateKind::Catalogue));
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"lines typed",
         [&] {
             doc.SetStyle("Titre 2");
             doc.TypeText("Brahma\r\n");
             doc.SetStyle("Liste à puces");
             for (int i = 1; i <= 60; ++i) doc.TypeText(QStringLiteral("%1\tDupont Jean\r\n").arg(i));
         }},
        {"more lines",
         [&] {
             for (int i = 61; i <= 70; ++i) doc.TypeText(QStringLiteral("%1\tMartin\r\n").arg(i));
         }},
        {"nothing new", [] {}},
        {"a backspace into a saved line",
         [&] {
             doc.TypeBackspace();
             doc.TypeBackspace();
         }},
        {"typed at the start",
         [&] {
             doc.HomeKey();
             doc.TypeText("Catalogue\r\n");
             doc.EndKey();
         }},
        {"entries marked",
         [&] {
             doc.MarkIndexEntries({{"Martin", "Martin"}});
         }},
        {"a page break and the index",
         [&] {
             doc.InsertPageBreak();
             doc.InsertIndex();
         }},
    };
    // Saved as drafts (not waiting for the disk) and for good in turn: each holds it whole at its
    // name, with nothing left beside it.
    bool draft = true;
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        step();
        if (draft)
            doc.SaveDraft(folder + "Catalog");
        else
            doc.SaveAs(folder + "Catalog");
        draft = !draft;
        const word::Document back = word::Document::Open(folder + "Catalog.docx");
        EXPECT_EQ(stylesAndTexts(back), stylesAndTexts(doc));
        EXPECT_EQ(back.IndexEntries(), doc.IndexEntries());
        EXPECT_EQ(QDir(folder).entryList({"Catalog.docx*"}, QDir::Files | QDir::Hidden),
                  QStringList{"Catalog.docx"});
    }
    // Nine "Martin" (the backspaces cut the last one) and the index.
    EXPECT_EQ(part(folder + "Catalog.docx", "word/document.xml").count("<w:instrText"), 10);
}

// Lines typed at the end are kept as text until something needs them as nodes: the saved part is
// the one the nodes would write, whatever the lines hold, and reading the document in between
// changes nothing.
TEST_F(WordTest, LinesTypedAtTheEndAreSavedAsTheDocumentsNodesWouldBe) {
    // A template whose last paragraph carries attributes and a run, as word processors write it.
    word::Package p = word::Package::Read(templ(word::TemplateKind::Catalogue));
    QString xmlText = QString::fromUtf8(p.Get("word/document.xml"));
    xmlText.insert(xmlText.lastIndexOf("<w:sectPr"),
                   "<w:p w:rsidR=\"00AB12\"><w:r><w:t>Exposition</w:t></w:r></w:p>");
    p.Put("word/document.xml", xmlText.toUtf8());
    p.Write(folder + "Perso.dotx");

    word::Document doc = word::Document::FromTemplate(folder + "Perso.dotx");
    const std::vector<std::pair<const char*, std::function<void()>>> typing = {
        {"into the template's paragraph",
         [&] {
             doc.EndKey();
             doc.TypeText(" 2026\r\n");
         }},
        {"marks XML escapes, blanks at either end, tabs, breaks",
         [&] {
             doc.SetStyle("Titre 2");
             doc.TypeText("Coqs & poules <naines> \"Jo\"\r\n");
             doc.SetStyle("Liste à puces");
             doc.TypeText(" 12\tDupont\t\tA \r\n13\vsuite\fpage\r\n\r\n");
         }},
        {"read in between", [&] { EXPECT_EQ(doc.Paragraphs().size(), 7); }},
        {"pictures in two paragraphs",
         [&] {
             doc.SetStyle("Titre 1");
             doc.TypeText("Brahma\r\n");
             doc.InsertPicture(picture(200, 100));
             doc.SetStyle("Image");
             doc.TypeText("\r\n");
             doc.InsertPicture(picture(300, 100));
             doc.TypeText("légende\r\n");
         }},
        {"saved mid-line", [&] { doc.TypeText("sans fin"); }},
    };
    for (const auto& [what, step] : typing) {
        SCOPED_TRACE(what);
        step();
        doc.SaveAs(folder + "Catalog");
        word::Document::Open(folder + "Catalog.docx").SaveAs(folder + "Again.docx");
        EXPECT_EQ(part(folder + "Catalog.docx", "word/document.xml"),
                  part(folder + "Again.docx", "word/document.xml"));
    }
    EXPECT_EQ(stylesAndTexts(word::Document::Open(folder + "Catalog.docx")),
              (QStringList{"Normal: ", "Normal: Exposition 2026", "Titre 2: Coqs & poules <naines> \"Jo\"",
                           "Liste à puces:  12\tDupont\t\tA ", "Liste à puces: 13\nsuite\npage",
                           "Liste à puces: ", "Titre 1: Brahma", "Image: ", "Normal: légende",
                           "Normal: sans fin"}));
    const QString saved = part(folder + "Catalog.docx", "word/document.xml");
    EXPECT_TRUE(saved.contains("<w:t xml:space=\"preserve\"> 12</w:t>"));
    EXPECT_TRUE(hasElement(saved, "wp:docPr", {{"id", "1"}}) && hasElement(saved, "wp:docPr", {{"id", "2"}}));
    EXPECT_EQ(saved.count("w:rsidR="), 1); // the attributes stay with the template's paragraph
}

// The same work gives the same document whether the lines typed at the end were still kept as
// text at each step or had been turned into nodes (reading the paragraphs does that).
TEST_F(WordTest, ADocumentIsTheSameWhetherItsLinesWereKeptAsTextOrAsNodes) {
    const QString image = picture(200, 100);
    const std::vector<std::pair<const char*, std::function<void(word::Document&)>>> steps = {
        {"headings, lines and a picture",
         [&](word::Document& doc) {
             doc.SetStyle("Titre 1");
             doc.TypeText("Grandes races\r\n");
             doc.SetStyle("Titre 2");
             doc.TypeText("Brahma\r\n");
             doc.InsertPicture(image);
             doc.SetStyle("Image");
             doc.TypeText("\r\n");
             doc.SetStyle("Liste à puces");
             for (int i = 1; i <= 30; ++i)
                 doc.TypeText(QStringLiteral("%1\tDupont & Fils\tBrahma naine\r\n").arg(i));
             doc.TypeText("31\tMartin\tCoq Brahma"); // the line not ended yet
         }},
        {"entries marked",
         [&](word::Document& doc) {
             EXPECT_EQ(doc.MarkIndexEntries({{"Brahma", "Brahma"}, {"Martin", "Martin, Paul"}}), 33);
         }},
        {"more lines after the marks",
         [&](word::Document& doc) {
             doc.TypeText("\r\n");
             doc.SetStyle("Titre 2");
             doc.TypeText("Soie\r\n");
             doc.SetStyle("Liste à puces");
             doc.TypeText("32\tBernard\r\n");
         }},
        {"the index after a page break",
         [&](word::Document& doc) {
             doc.EndKey();
             doc.InsertPageBreak();
             doc.InsertIndex();
             doc.HomeKey();
         }},
        {"typed at the start, then a second index at the end",
         [&](word::Document& doc) {
             doc.TypeText("Catalogue 2026\r\n");
             doc.EndKey();
             doc.TypeText("Fin\r\n");
             doc.InsertIndex();
         }},
        {"a backspace", [&](word::Document& doc) { doc.TypeBackspace(); }},
    };
    word::Document kept = word::Document::FromTemplate(templ(word::TemplateKind::Catalogue));
    word::Document nodes = word::Document::FromTemplate(templ(word::TemplateKind::Catalogue));
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        step(kept);
        kept.SaveAs(folder + "Kept");
        step(nodes);
        nodes.Paragraphs();
        nodes.SaveAs(folder + "Nodes");
        EXPECT_EQ(part(folder + "Kept.docx", "word/document.xml"),
                  part(folder + "Nodes.docx", "word/document.xml"));
    }
    EXPECT_EQ(stylesAndTexts(kept), stylesAndTexts(nodes));
    EXPECT_EQ(kept.IndexEntries().size(), 33);
}

TEST_F(WordTest, TypingGoesToTheStartOfTheDocumentUntilEndKey) {
    word::Document doc = word::Document::FromTemplate(templ(word::TemplateKind::Normal));
    doc.TypeText("deux\r\n");
    doc.HomeKey();
    doc.TypeText("un\r\n");
    doc.EndKey();
    doc.TypeText("trois");
    QStringList texts;
    for (const word::Paragraph& p : doc.Paragraphs()) texts << p.text;
    EXPECT_EQ(texts, (QStringList{"un", "deux", "trois"}));
}

TEST_F(WordTest, FormFieldsOfAJudgeLetterAreFilledByName) {
    word::Document doc = word::Document::FromTemplate(templ(word::TemplateKind::JudgeLetter));
    doc.SetFormResult("NomAssociation", "Société avicole de l'Ain");
    doc.SetFormResult("nom", " Dupont & Fils <Jean>"); // names without regard to case
    doc.SetFormResult("ON1", "Oui");
    doc.SetFormResult("Adresse2", "");
    EXPECT_EQ(errorNumber([&] { doc.SetFormResult("Inconnu", "x"); }), word::ErrNoSuchMember);
    doc.SetFormResult("Nom", "M. Martin"); // a second time replaces the first
    doc.SaveAs(folder + "Lettre.docx");

    const word::Document back = word::Document::Open(folder + "Lettre.docx");
    EXPECT_EQ(back.FormResult("NomAssociation"), "Société avicole de l'Ain");
    EXPECT_EQ(back.FormResult("Nom"), "M. Martin");
    EXPECT_EQ(back.FormResult("ON1"), "Oui");
    EXPECT_EQ(back.FormResult("Adresse2"), "");
    EXPECT_EQ(back.FormResult("Ville"), QString(5, QChar(0x2002))); // untouched
    const QString document = part(folder + "Lettre.docx", "word/document.xml");
    EXPECT_TRUE(document.contains("Société avicole de l'Ain"));
    EXPECT_FALSE(document.contains("Dupont"));
}

TEST_F(WordTest, ATabSeparatedTextBecomesATable) {
    word::Document doc = word::Document::FromTemplate(templ(word::TemplateKind::Normal));
    doc.TypeText("Grandes races\tGrandes races\r\nBrahma\tBrahma\r\nCoq\r\n");
    doc.ConvertToTable();
    doc.SaveAs(folder + "Index.Doc");
    const word::Document back = word::Document::Open(folder + "Index.Doc");
    EXPECT_EQ(back.TableRows(0),
              (QList<QStringList>{{"Grandes races", "Grandes races"}, {"Brahma", "Brahma"}, {"Coq", ""}}));
    EXPECT_TRUE(part(folder + "Index.Doc", "word/document.xml").contains("<w:gridCol"));
}

// A concordance typed line after line is turned into its table without nodes: the same table as
// when the document's nodes are built first, styles, blanks, breaks and empty cells included.
TEST_F(WordTest, ATypedTableIsTheSameWithOrWithoutNodes) {
    const QString lines = "\tAprès tab\r\n  Blancs  \tA & <b>\r\nLigne\vcoupée\tX\t\tY\r\nSeul\r\n";
    QList<QList<QStringList>> tables;
    QList<QList<QPair<QString, bool>>> paragraphs;
    for (const bool nodesFirst : {false, true}) {
        word::Document doc = word::Document::FromTemplate(templ(word::TemplateKind::Normal));
        doc.SetStyle("Titre 2");
        doc.TypeText("Titre\r\n");
        doc.TypeText(lines.left(12));
        doc.TypeText(lines.mid(12));
        if (nodesFirst) doc.Paragraphs();
        doc.ConvertToTable();
        doc.TypeText("Après");
        const QString name = folder + QString("Table%1.docx").arg(nodesFirst);
        doc.SaveAs(name);
        const word::Document back = word::Document::Open(name);
        tables << back.TableRows(0);
        QList<QPair<QString, bool>> texts;
        for (const word::Paragraph& p : back.Paragraphs())
            texts.append({p.styleName + "|" + p.text, p.inTable});
        paragraphs << texts;
    }
    EXPECT_EQ(tables[0], (QList<QStringList>{{"Titre", "", "", ""},
                                             {"", "Après tab", "", ""},
                                             {"  Blancs  ", "A & <b>", "", ""},
                                             {"Ligne\ncoupée", "X", "", "Y"},
                                             {"Seul", "", "", ""}}));
    EXPECT_EQ(tables[0], tables[1]);
    EXPECT_EQ(paragraphs[0], paragraphs[1]);
    EXPECT_EQ(paragraphs[0].last(), (QPair<QString, bool>("Normal|Après", false)));
}

// A concordance whose table holds a text nesting sixty thousand levels is refused as damaged
// (5151), as its tree would be: its reading as a stream never goes a call deeper for each level.
TEST_F(WordTest, AConcordanceNestingTooDeepIsRefusedAsDamaged) {
    word::Document concordance = word::Document::FromTemplate(templ(word::TemplateKind::Normal));
    concordance.TypeText("Brahma\tBrahma\r\n");
    concordance.ConvertToTable();
    concordance.SaveAs(folder + "Index.Doc");
    word::Package pkg = word::Package::Read(folder + "Index.Doc");
    QByteArray main = pkg.Get("word/document.xml");
    const qsizetype t = main.indexOf("Brahma</w:t>");
    ASSERT_GT(t, 0);
    main.insert(t, QByteArray("<b>").repeated(60000) + QByteArray("</b>").repeated(60000));
    pkg.Put("word/document.xml", main);
    pkg.Write(folder + "Index.Doc");

    word::Document doc = word::Document::FromTemplate(templ(word::TemplateKind::Catalogue));
    doc.TypeText("Brahma\r\n");
    try {
        doc.AutoMarkIndexEntries(folder + "Index.Doc");
        ADD_FAILURE() << "read";
    } catch (const word::Error& e) {
        EXPECT_EQ(e.Number(), word::ErrUnreadable);
    }
}

TEST_F(WordTest, IndexEntriesAreMarkedFromAConcordanceAndTheIndexIsBuiltOnOpening) {
    word::Document concordance = word::Document::FromTemplate(templ(word::TemplateKind::Normal));
    concordance.TypeText("Brahma\tBrahma\r\nCoq\tCoq\r\nDupont \"Jo\"\tDupont \"Jo\"\r\n");
    concordance.ConvertToTable();
    concordance.SaveAs(folder + "Index.Doc");

    word::Document doc = word::Document::FromTemplate(templ(word::TemplateKind::Catalogue));
    doc.SetStyle("Titre 2");
    doc.TypeText("Brahma\r\n");
    doc.SetStyle("Liste à puces");
    doc.TypeText("12\tDupont \"Jo\"\tCoquelet Brahma\r\n");
    EXPECT_EQ(doc.AutoMarkIndexEntries(folder + "Index.Doc"), 3); // "Coq" inside "Coquelet" is no occurrence
    doc.EndKey();
    doc.InsertPageBreak();
    doc.InsertIndex();
    doc.SaveAs(folder + "Catalog");

    const word::Document back = word::Document::Open(folder + "Catalog.docx");
    EXPECT_EQ(back.IndexEntries(), (QStringList{"Brahma", "Dupont \"Jo\"", "Brahma"}));
    // The marks leave the typed text as it was.
    EXPECT_EQ(back.Paragraphs()[1].text, "12\tDupont \"Jo\"\tCoquelet Brahma");
    const QString document = part(folder + "Catalog.docx", "word/document.xml");
    EXPECT_TRUE(document.contains(" XE \"Dupont \\\"Jo\\\"\" "));
    EXPECT_TRUE(document.contains(" INDEX \\c \"2\" "));
    EXPECT_TRUE(hasElement(document, "w:cols", {{"w:num", "2"}}));
    EXPECT_TRUE(document.contains("w:type=\"page\""));
    const QString settings = part(folder + "Catalog.docx", "word/settings.xml");
    EXPECT_TRUE(settings.contains("<w:updateFields w:val=\"true\"/>"));
    EXPECT_LT(settings.indexOf("updateFields"), settings.indexOf("<w:compat>")); // in the schema's order
}

// The index's lines as the office suite lays them out take the place of the field's result, one
// paragraph each inside the index's two-column section, whether the document's lines were kept as
// text, turned into nodes, or read back from the file; filled again, the old lines go.
TEST_F(WordTest, TheIndexIsFilledWithItsLinesAndNoLongerAsksForAnUpdate) {
    const QStringList lignes{"Brahma, 1, 3", "Coq & Poule, 2", "Dupont Jean, 2"};
    QStringList documents;
    for (const int route : {0, 1, 2}) {
        word::Document doc = word::Document::FromTemplate(templ(word::TemplateKind::Catalogue));
        doc.SetStyle("Liste à puces");
        doc.TypeText("12\tBrahma\r\n13\tDupont Jean\r\n");
        doc.MarkIndexEntries({{"Brahma", "Brahma"}, {"Dupont Jean", "Dupont Jean"}});
        doc.EndKey();
        doc.InsertPageBreak();
        doc.InsertIndex();
        doc.HomeKey();
        const QString name = folder + QString("Rempli%1.docx").arg(route);
        doc.SaveAs(name);
        if (route == 1) doc.Paragraphs();
        if (route == 2) {
            word::Document back = word::Document::Open(name);
            back.FillIndex({"Ancienne ligne, 9", "Autre, 9"});
            back.SaveAs(name);
            back = word::Document::Open(name);
            back.FillIndex(lignes);
            back.SaveAs(name);
        } else {
            doc.FillIndex(lignes);
            doc.SaveAs(name);
        }
        const QString document = part(name, "word/document.xml");
        documents << document;
        EXPECT_FALSE(document.contains("mettre à jour")) << route;
        EXPECT_FALSE(document.contains("Ancienne ligne")) << route;
        EXPECT_TRUE(document.contains(" INDEX \\c \"2\" ")) << route;
        QStringList texts;
        for (const word::Paragraph& p : word::Document::Open(name).Paragraphs()) texts << p.text;
        const qsizetype at = texts.indexOf("Brahma, 1, 3");
        ASSERT_GE(at, 0) << texts.join('|').toStdString();
        EXPECT_EQ(texts.mid(at, 3), lignes) << route;
        // The index's section, in two columns, ends on its last line.
        const auto paragraph = [&](const QString& text) {
            const qsizetype at = document.indexOf(text);
            const qsizetype from = document.lastIndexOf("<w:p>", at);
            return document.mid(from, document.indexOf("</w:p>", at) - from);
        };
        EXPECT_TRUE(paragraph("Dupont Jean, 2").contains("w:num=\"2\"")) << route;
        EXPECT_FALSE(paragraph("Brahma, 1, 3").contains("sectPr")) << route;
        EXPECT_FALSE(paragraph("Coq &amp; Poule, 2").contains("sectPr")) << route;
        EXPECT_FALSE(part(name, "word/settings.xml").contains("updateFields")) << route;
    }
    EXPECT_EQ(documents[0], documents[1]);
    EXPECT_EQ(documents[0], documents[2]);
    word::Document sans = word::Document::FromTemplate(templ(word::TemplateKind::Normal));
    sans.TypeText("Rien\r\n");
    EXPECT_EQ(errorNumber([&] { sans.FillIndex(lignes); }), word::ErrCommandFailed);
}

// Names are found as whole words, several words long or not, whatever the concordance's size;
// a row given again marks nothing more.
// Lines kept as text are marked on their text: the same marks, text and fields as when the
// document's nodes are built first, escaped text and several marks in one run included.
TEST_F(WordTest, MarksAreTheSameWithOrWithoutNodes) {
    const QList<QPair<QString, QString>> rows{{"Brahma", "Brahma"},
                                              {"Brahma", "Races:Brahma"},
                                              {"Coq & Poule", "Coq & Poule"},
                                              {"Dupont", "Dupont"}};
    QList<QStringList> entries;
    QList<QStringList> texts;
    QList<int> counts;
    for (const bool nodesFirst : {false, true}) {
        word::Document doc = word::Document::FromTemplate(templ(word::TemplateKind::Catalogue));
        doc.SetStyle("Titre 2");
        doc.TypeText("Brahma\r\n");
        doc.SetStyle("Liste à puces");
        doc.TypeText("12\tCoq & Poule Brahma");
        doc.TypeText(" de Dupont\tBrahmas Brahma\r\n");
        doc.TypeText("Sans rien\r\n");
        if (nodesFirst) doc.Paragraphs();
        counts << doc.MarkIndexEntries(rows);
        const QString name = folder + QString("Marques%1.docx").arg(nodesFirst);
        doc.SaveAs(name);
        const word::Document back = word::Document::Open(name);
        entries << back.IndexEntries();
        QStringList t;
        for (const word::Paragraph& p : back.Paragraphs()) t << p.text;
        texts << t;
    }
    EXPECT_EQ(counts, (QList<int>{8, 8}));
    // Marks ending at one place stand in the document the last row first.
    EXPECT_EQ(entries[0], (QStringList{"Races:Brahma", "Brahma", "Coq & Poule", "Races:Brahma", "Brahma",
                                       "Dupont", "Races:Brahma", "Brahma"}));
    EXPECT_EQ(entries[0], entries[1]);
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_EQ(texts[0].mid(0, 3),
              (QStringList{"Brahma", "12\tCoq & Poule Brahma de Dupont\tBrahmas Brahma", "Sans rien"}));
}

TEST_F(WordTest, IndexEntriesAreMarkedAtEachWholeWordOccurrenceOfEachName) {
    const QList<QPair<QString, QString>> concordance = {
        {"Dupont", ""}, // an empty entry takes the name
        {"Dupont Jean", "Dupont Jean"},
        {"Soie", "Soie"},
        {"(Naine)", "Naine"}, // starts with no letter
        {"Soie", "Soie"},     // given again
        {"coq", "coq"},       // letter case counts
        {"Brahma", "Brahma"},
    };
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"Dupont Jean\tSoie", {"Dupont", "Dupont Jean", "Soie"}},
        {"Dupontel\tSoies\tBrahmas", {}},
        {"Coq Soie (Naine) Soie", {"Soie", "Naine", "Soie"}},
        {"Brahma-Brahma", {"Brahma", "Brahma"}},
        {"", {}},
    };
    for (const auto& [line, entries] : cases) {
        SCOPED_TRACE(line.toStdString());
        word::Document doc = word::Document::FromTemplate(templ(word::TemplateKind::Catalogue));
        doc.TypeText(line + "\r\n");
        EXPECT_EQ(doc.MarkIndexEntries(concordance), entries.size());
        EXPECT_EQ(doc.IndexEntries(), entries);
        EXPECT_EQ(doc.Paragraphs().first().text, line);
    }
}

TEST_F(WordTest, WhatTheTemplateHoldsSurvivesAsItWas) {
    // A template as a word processor writes it: blank runs, ignorable namespaces, its own text.
    word::Package p = word::Package::Read(templ(word::TemplateKind::Normal));
    QString document = QString::fromUtf8(p.Get("word/document.xml"));
    document.replace("<w:document ",
                     "<w:document xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/"
                     "wordml\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/"
                     "2006\" mc:Ignorable=\"w14\" ");
    document.replace("<w:body><w:p></w:p>",
                     "<w:body><w:p><w:r><w:t>Bonjour</w:t></w:r><w:r><w:t "
                     "xml:space=\"preserve\"> </w:t></w:r><w:r><w:t>Martin</w:t></w:r></w:p>");
    p.Put("word/document.xml", document.toUtf8());
    p.Write(folder + "Perso.dotx");

    word::Document doc = word::Document::FromTemplate(folder + "Perso.dotx");
    doc.EndKey();
    doc.TypeText(QString("\r\nligne") + QChar(0x01) + QChar(0xFFFF) + "propre");
    doc.SaveAs(folder + "Perso.docx");
    const QString saved = part(folder + "Perso.docx", "word/document.xml");
    EXPECT_TRUE(saved.contains("xmlns:w14=") && saved.contains("mc:Ignorable=\"w14\""));
    EXPECT_TRUE(saved.contains("xml:space=\"preserve\"> </w:t>"));
    QStringList texts;
    for (const word::Paragraph& para : word::Document::Open(folder + "Perso.docx").Paragraphs())
        texts << para.text;
    EXPECT_EQ(texts, (QStringList{"Bonjour Martin", "lignepropre"})); // what XML cannot hold is left out
}

TEST_F(WordTest, UnreadableFilesAndFailedSavesAreReported) {
    EXPECT_EQ(errorNumber([&] { word::Document::FromTemplate(folder + "absent.dotx"); }),
              word::ErrFileNotFound);
    QFile old(folder + "ancien.dot");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("\xD0\xCF\x11\xE0 binary document of an older format");
    old.close();
    EXPECT_EQ(errorNumber([&] { word::Document::FromTemplate(folder + "ancien.dot"); }), word::ErrUnreadable);
    const QString text = folder + "texte.png";
    QFile notPicture(text);
    ASSERT_TRUE(notPicture.open(QIODevice::WriteOnly));
    notPicture.write("pas une image");
    notPicture.close();
    word::Document doc = word::Document::FromTemplate(templ(word::TemplateKind::Normal));
    EXPECT_EQ(errorNumber([&] { doc.InsertPicture(text); }), word::ErrPictureUnreadable);
    EXPECT_EQ(errorNumber([&] { doc.SaveAs(folder + "absent/dossier/doc.docx"); }), word::ErrCommandFailed);
    EXPECT_EQ(errorNumber([&] { doc.SaveDraft(folder + "absent/dossier/doc.docx"); }),
              word::ErrCommandFailed);
    EXPECT_FALSE(QFile::exists(folder + "absent/dossier/doc.docx"));
}

// Every reason of a refused read or save is French, the archive library's and the file system's too.
TEST_F(WordTest, TheReasonsOfAFailureAreFrench) {
    QFile old(folder + "ancien.dot");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("\xD0\xCF\x11\xE0 binary document of an older format");
    old.close();
    word::Document doc = word::Document::FromTemplate(templ(word::TemplateKind::Normal));
    const struct {
        const char* cas;
        std::function<void()> f;
        QString description;
    } cases[] = {
        {"not a package", [&] { word::Document::FromTemplate(folder + "ancien.dot"); },
         "Le document ne peut pas être lu : " + folder + "ancien.dot (ce n'est pas une archive ZIP)"},
        {"save into a missing folder", [&] { doc.SaveAs(folder + "absent/dossier/doc.docx"); },
         "La commande a échoué : " + folder +
             "absent/dossier/doc.docx ne peut pas être enregistré (le fichier "
             "ne peut pas être créé)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cas);
        try {
            c.f();
            ADD_FAILURE() << "no failure";
        } catch (const word::Error& e) {
            EXPECT_EQ(e.Description(), c.description);
        }
    }
}

// A package holding one part twice (the same name, or names that differ only by case) is refused
// as unreadable: neither read with both nor saved with both.
TEST_F(WordTest, APackageHoldingAPartTwiceIsRefused) {
    const word::Package p = word::Package::Read(templ(word::TemplateKind::Normal));
    const QByteArray document = p.Get("word/document.xml");
    for (const auto& [cas, second] :
         {std::pair{"same name", "word/documenX.xml"}, {"other case", "Word/Document.xml"}}) {
        SCOPED_TRACE(cas);
        word::Package double_ = p;
        double_.Put(second, document);
        const QString path = folder + "double.dotx";
        double_.Write(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray zip = f.readAll();
        zip.replace("word/documenX.xml", "word/document.xml");
        f.seek(0);
        f.write(zip);
        f.close();
        try {
            word::Document::FromTemplate(path).SaveAs(folder + "double.docx");
            ADD_FAILURE() << "read";
        } catch (const word::Error& e) {
            EXPECT_EQ(e.Number(), word::ErrUnreadable);
            EXPECT_EQ(e.Description(), "Le document ne peut pas être lu : " + path + " (partie " +
                                           QString(second).replace("documenX", "document") + " en double)");
        }
        EXPECT_FALSE(QFile::exists(folder + "double.docx"));
    }
}

// A part whose header declares an absurd size is refused as damaged, before any allocation.
TEST_F(WordTest, APartDeclaringAnAbsurdSizeIsRefusedAsDamaged) {
    QFile f(templ(word::TemplateKind::Normal));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray zip = f.readAll();
    f.close();
    // The uncompressed size of every local and central header, set to nearly 4 GB.
    const QByteArray huge("\xF0\xFF\xFF\xFF", 4);
    int patched = 0;
    for (const auto& [signature, offset] :
         {std::pair{QByteArray("PK\x03\x04"), 22}, {QByteArray("PK\x01\x02"), 24}})
        for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 4), ++patched)
            zip.replace(at + offset, 4, huge);
    ASSERT_GT(patched, 0);
    const QString damaged = folder + "geant.dotx";
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(zip);
    out.close();
    try {
        word::Document::FromTemplate(damaged);
        FAIL() << "a damaged template was read";
    } catch (const word::Error& e) {
        EXPECT_EQ(e.Number(), word::ErrUnreadable);
        EXPECT_TRUE(e.Description().contains("endommagée")) << e.Description().toStdString();
    }
}

// A template built to exhaust the program (deep nesting, countless attributes, a part that
// inflates far beyond any document) is refused as unreadable when it is read, not at the save.
TEST_F(WordTest, AHostileTemplateIsRefusedAsUnreadable) {
    const auto nested = [](int levels) {
        return QByteArray("<w:p>").repeated(levels) + QByteArray("</w:p>").repeated(levels);
    };
    const auto attributes = [](int n) {
        QByteArray p = "<w:p";
        for (int i = 0; i < n; ++i) p += " a" + QByteArray::number(i) + "=\"\"";
        return p + "/>";
    };
    // In UTF-16, a name holding "Ģ" (U+0122, whose low byte is a quote) before the attributes.
    const QByteArray named = QByteArray(attributes(80000)).replace("<w:p", "<w:p\xC4\xA2");
    const struct {
        const char* name;
        QByteArray body;
        const char* reason; // "" when the template is read
        bool utf16 = false;
    } cases[] = {
        {"profond", nested(8000), "imbrication trop profonde"},
        {"attributs", attributes(150000), "attributs"},
        {"attributs16", named, "élément de plus de 256 attributs", true},
        {"declaration", "", "déclaration de type de document"},
        {"gonfle", "<w:p/>" + QByteArray(40 << 20, ' '), "trop grande"},
        {"sain", nested(200) + attributes(200) + "<!-- a=\"\" " + QByteArray(300, '=') + " -->", ""},
        {"sain16", nested(200) + attributes(200), "", true},
    };
    word::Package p = word::Package::Read(templ(word::TemplateKind::Normal));
    const QByteArray document = p.Get("word/document.xml");
    const qsizetype body = document.indexOf("<w:body>") + 8;
    ASSERT_GT(body, 8);
    const qsizetype root = document.indexOf("<w:document");
    ASSERT_GT(root, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray part = QByteArray(document).insert(body, c.body);
        if (!strcmp(c.name, "declaration")) {
            QByteArray declared = "<!DOCTYPE w:document [<!ATTLIST w:document";
            for (int i = 0; i < 50000; ++i) declared += " a" + QByteArray::number(i) + " CDATA \"x\"";
            part.insert(root, declared + ">]>");
        }
        if (c.utf16)
            part = QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)(
                QString::fromUtf8(part).replace("encoding=\"UTF-8\"", "encoding=\"UTF-16\""));
        p.Put("word/document.xml", part);
        const QString path = folder + c.name + ".dotx";
        p.Write(path);
        try {
            word::Document doc = word::Document::FromTemplate(path);
            doc.SaveAs(folder + c.name + ".docx");
            EXPECT_STREQ(c.reason, "") << "read";
        } catch (const word::Error& e) {
            EXPECT_EQ(e.Number(), word::ErrUnreadable);
            EXPECT_NE(c.reason[0], '\0') << e.Description().toStdString();
            EXPECT_TRUE(e.Description().contains(QString::fromUtf8(c.reason)))
                << e.Description().toStdString();
        }
    }
}

// A template part that strays from Unicode (a lone surrogate, a code unit past U+10FFFF, an
// ill-formed UTF-8 sequence), in every encoding a part may come in, is refused as unreadable
// where it strays, before any of it is read: not the paragraph of 257 attributes after it, which
// a reader that took the stray for "?" would read.
TEST_F(WordTest, ATemplatePartStrayingFromUnicodeIsRefusedWhereItStrays) {
    word::Package p = word::Package::Read(templ(word::TemplateKind::Normal));
    const QString document = QString::fromUtf8(p.Get("word/document.xml"));
    const qsizetype body = document.indexOf("<w:body>") + 8;
    ASSERT_GT(body, 8);
    QString after = QStringLiteral("><w:p");
    for (int i = 0; i < 257; ++i) after += QStringLiteral(" a%1=\"\"").arg(i);
    after += QStringLiteral("/>") + document.mid(body);
    // Where the stray stands: after "<?p " on the line of the body.
    const QString before = document.left(body) + QStringLiteral("<?p ");
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    const QString place =
        QStringLiteral("ligne %1, colonne %2").arg(before.count('\n') + 1).arg(before.size() - lineStart + 1);
    int n = 0;
    for (const strays::Stray& s : strays::Cases()) {
        SCOPED_TRACE(s.what);
        p.Put("word/document.xml", strays::Around(s, before, after));
        const QString path = folder + QStringLiteral("Ecart%1.dotx").arg(n++);
        p.Write(path);
        try {
            word::Document::FromTemplate(path);
            ADD_FAILURE() << "read";
        } catch (const word::Error& e) {
            EXPECT_EQ(e.Number(), word::ErrUnreadable);
            EXPECT_TRUE(
                e.Description().endsWith(strays::Reason() + QStringLiteral(", ") + place + QLatin1Char(')')))
                << e.Description().toStdString();
        }
    }
}

// The part of that name moved to another one, the content types and relationships that name it
// following it.
void rename(word::Package& p, const QString& from, const QString& to) {
    const QString fromFile = from.mid(from.lastIndexOf('/') + 1), toFile = to.mid(to.lastIndexOf('/') + 1);
    for (const QString& name : p.Parts()) {
        QByteArray data = p.Get(name);
        if (name.endsWith(".xml") || name.endsWith(".rels")) data.replace(fromFile.toUtf8(), toFile.toUtf8());
        if (name.contains(fromFile)) {
            p.Remove(name);
            p.Put(QString(name).replace(fromFile, toFile), data);
        } else {
            p.Put(name, data);
        }
    }
}

// A template is bounded by what a real one holds, whatever its parts are named: what is read into
// trees (a few MB: each such byte takes some forty in memory) and all its parts, pictures
// included. One beyond is refused with the reason, the program within a small part of the memory
// that reading it would take; a document is bounded as well, higher.
TEST_F(WordTest, ATemplateIsBoundedWhateverItsPartsAreNamed) {
    // The part of the package grown by those nodes, put before the text given.
    const auto grow = [](word::Package& p, const QString& part, const QByteArray& before,
                         const QByteArray& nodes) {
        QByteArray data = p.Get(part);
        data.insert(data.indexOf(before), nodes);
        p.Put(part, data);
    };
    const auto paragraphs = [](int kb) { return QByteArray("<w:p/>").repeated((kb << 10) / 6); };
    const auto styles = [](int kb) {
        const QByteArray style =
            "<w:style w:type=\"paragraph\" w:styleId=\"S\"><w:name w:val=\"S\"/></w:style>";
        return style.repeated((kb << 10) / style.size());
    };
    const QString document = "word/document.xml", stylesPart = "word/styles.xml";
    const QByteArray body = "</w:body>", stylesEnd = "</w:styles>";
    struct Case {
        const char* name;
        std::function<void(word::Package&)> make;
        const char* reason = ""; // "" when it is read
        bool open = false;       // opened as a document, not as a template
    };
    const std::vector<Case> cases = {
        {"a main part named otherwise",
         [&](word::Package& p) {
             grow(p, document, body, paragraphs(8 << 10));
             rename(p, document, "word/document.dat");
         },
         "word/document.dat (trop grande"},
        {"a main part of a few MB", [&](word::Package& p) { grow(p, document, body, paragraphs(5 << 10)); },
         "word/document.xml (trop grande"},
        {"styles named otherwise",
         [&](word::Package& p) {
             grow(p, stylesPart, stylesEnd, styles(5 << 10));
             rename(p, stylesPart, "word/styles.bin");
         },
         "word/styles.bin (trop grande"},
        {"parts too big in all",
         [&](word::Package& p) {
             grow(p, "[Content_Types].xml", "</Types>", "<!--" + QByteArray(1200 << 10, ' ') + "-->");
             grow(p, document, body, paragraphs(1500));
             grow(p, stylesPart, stylesEnd, styles(1500));
         },
         "en tout"},
        {"pictures too big in all",
         [&](word::Package& p) {
             for (int i = 1; i <= 3; ++i)
                 p.Put(QStringLiteral("word/media/image%1.png").arg(i), QByteArray(30 << 20, '\0'));
         },
         "64 Mo une fois décompressé"},
        {"a document's main part named otherwise",
         [&](word::Package& p) {
             grow(p, document, body, paragraphs(40 << 10));
             rename(p, document, "word/document.dat");
         },
         "word/document.dat (trop grande", true},
        {"within the bounds",
         [&](word::Package& p) {
             grow(p, document, body, paragraphs(1 << 10));
             p.Put("word/media/image1.png", QByteArray(20 << 20, '\0'));
         }},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        word::Package p = word::Package::Read(templ(word::TemplateKind::Normal));
        cases[i].make(p);
        p.Write(folder + QString::number(i) + ".dotx");
    }

    std::string report;
    EXPECT_TRUE(WithinMemory(
        160 << 20,
        [&] {
            bool all = true;
            for (std::size_t i = 0; i < cases.size(); ++i) {
                const Case& c = cases[i];
                const QString path = folder + QString::number(i) + ".dotx";
                QString failure;
                try {
                    word::Document doc =
                        c.open ? word::Document::Open(path) : word::Document::FromTemplate(path);
                    doc.TypeText("Exposition\r\n");
                    doc.SaveAs(folder + "sortie.docx");
                    if (c.reason[0] != '\0') failure = "read";
                } catch (const word::Error& e) {
                    if (e.Number() != word::ErrUnreadable || c.reason[0] == '\0' ||
                        !e.Description().contains(QString::fromUtf8(c.reason)))
                        failure = QString::number(e.Number()) + " " + e.Description();
                }
                if (!failure.isEmpty()) {
                    std::fprintf(stderr, "%s: %s\n", c.name, failure.toUtf8().constData());
                    all = false;
                }
            }
            return all;
        },
        &report))
        << report;
}

TEST_F(WordTest, AWidePictureIsShrunkToTheTextWidth) {
    word::Document doc = word::Document::FromTemplate(templ(word::TemplateKind::Normal));
    doc.InsertPicture(picture(2000, 1000)); // 529 mm at 96 dpi
    doc.InsertPicture(picture(200, 100));
    doc.SaveAs(folder + "Images.docx");
    const QString document = part(folder + "Images.docx", "word/document.xml");
    const int textWidthEmu = (11906 - 2 * 1134) * 635;
    EXPECT_TRUE(
        hasElement(document, "wp:extent",
                   {{"cx", QString::number(textWidthEmu)}, {"cy", QString::number(textWidthEmu / 2)}}));
    EXPECT_TRUE(hasElement(document, "wp:docPr", {{"id", "1"}}) &&
                hasElement(document, "wp:docPr", {{"id", "2"}}));
    EXPECT_FALSE(part(folder + "Images.docx", "word/media/image2.png").isEmpty());
}

// The documents folder is shared: what another program left under a document's name (a link to a
// file, a link to nothing, a pipe) is replaced by the document, never followed nor written through,
// at a save as at a draft's.
TEST_F(WordTest, ASaveReplacesWhatStandsUnderTheDocumentsNameAndFollowsNoLink) {
    word::Document doc = word::Document::FromTemplate(templ(word::TemplateKind::Normal));
    doc.TypeText("Brahma herminée\r\n");
    int n = 0;
    for (const bool draft : {false, true})
        for (const planted::Case& c : planted::Replaced()) {
            SCOPED_TRACE(std::string(draft ? "draft, " : "save, ") + c.label);
            const QString name = folder + QStringLiteral("Catalog%1.docx").arg(n);
            const QString outside = home.path() + QStringLiteral("/dehors%1").arg(n++);
            ASSERT_EQ(planted::Replacing(c.kind, name, outside,
                                         [&] { draft ? doc.SaveDraft(name) : doc.SaveAs(name); }),
                      QString());
            EXPECT_TRUE(stylesAndTexts(word::Document::Open(name)).join('\n').contains("Brahma herminée"));
        }
}

// In a shared job folder, another account links a file of its own at a save's temporary name as
// it is put in place, on a file system that exchanges and on one that cannot: the link never takes
// the document's name, the document saved before stays whole under it, and the failure says why.
TEST_F(WordTest, ALinkAtASavesTemporaryNameNeverTakesTheDocumentsName) {
    word::Document doc = word::Document::FromTemplate(templ(word::TemplateKind::Normal));
    doc.TypeText("Brahma herminée\r\n");
    const QString name = folder + QStringLiteral("Catalog.docx"), theirs = folder + QStringLiteral("theirs");
    QFile t(theirs);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("leur fichier");
    t.close();
    int n = 0;
    for (const planted::Supplant& c : planted::Supplants())
        for (const bool draft : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (draft ? ", draft" : ", save"));
            doc.SaveAs(name);
            const QString added = QStringLiteral("Cochin fauve %1").arg(++n);
            doc.TypeText(added + QStringLiteral("\r\n"));
            QString why;
            {
                const planted::Supplanter other(c.refused, theirs);
                try {
                    draft ? doc.SaveDraft(name) : doc.SaveAs(name);
                } catch (const word::Error& e) {
                    EXPECT_EQ(e.Number(), word::ErrCommandFailed);
                    why = e.Description();
                }
                EXPECT_EQ(other.Played(), 1);
            }
            EXPECT_TRUE(
                why.startsWith(QStringLiteral("La commande a échoué : %1 ne peut pas être enregistré (le "
                                              "fichier ne peut pas être mis à sa place : son fichier "
                                              "temporaire a été remplacé par un autre")
                                   .arg(name)))
                << why.toStdString();
            EXPECT_FALSE(QFileInfo(name).isSymLink());
            const QString kept = stylesAndTexts(word::Document::Open(name)).join('\n');
            EXPECT_TRUE(kept.contains("Brahma herminée"));
            EXPECT_FALSE(kept.contains(added));
            QFile back(theirs);
            ASSERT_TRUE(back.open(QIODevice::ReadOnly));
            EXPECT_EQ(back.readAll(), QByteArray("leur fichier"));
            const QStringList left = QDir(folder).entryList({QStringLiteral("Catalog.docx.*")},
                                                            QDir::AllEntries | QDir::Hidden | QDir::System);
            EXPECT_EQ(left, QStringList());
        }
}

// The document the office suite updated is put under the output's name the same way.
TEST_F(WordTest, AnUpdatedDocumentReplacesWhatStandsUnderItsNameAndFollowsNoLink) {
    if (word::OfficeProgram().isEmpty()) GTEST_SKIP() << "no office suite installed";
    word::Document doc = word::Document::FromTemplate(templ(word::TemplateKind::Normal));
    doc.TypeText("Brahma herminée\r\n");
    doc.SaveAs(folder + "Source.docx");
    int n = 0;
    for (const planted::Case& c : planted::Replaced()) {
        SCOPED_TRACE(c.label);
        const QString name = folder + QStringLiteral("A_jour%1.docx").arg(n);
        const QString outside = home.path() + QStringLiteral("/dehors%1").arg(n++);
        QString error;
        ASSERT_EQ(planted::Replacing(
                      c.kind, name, outside,
                      [&] { EXPECT_TRUE(word::UpdateFields(folder + "Source.docx", name, &error)); }),
                  QString())
            << error.toStdString();
        EXPECT_TRUE(stylesAndTexts(word::Document::Open(name)).join('\n').contains("Brahma herminée"));
    }
}

TEST_F(WordTest, TheOfficeSuiteConvertsTheDocumentWhenInstalled) {
    if (word::OfficeProgram().isEmpty()) GTEST_SKIP() << "no office suite installed";
    word::Document doc = word::Document::FromTemplate(templ(word::TemplateKind::PrizeList));
    doc.SetStyle("Titre 1");
    doc.TypeText("Prix d'honneur\r\n");
    doc.SaveAs(folder + "Palmares.docx");
    QString pdf, error;
    ASSERT_TRUE(word::ConvertToPdf(folder + "Palmares.docx", folder + "pdf", &pdf, &error))
        << error.toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
}

TEST_F(WordTest, BeforeConvertingTheOfficeSuiteFillsTheIndexWithEachEntrysPageNumbers) {
    if (word::OfficeProgram().isEmpty()) GTEST_SKIP() << "no office suite installed";
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext not installed";
    word::Document doc = word::Document::FromTemplate(templ(word::TemplateKind::Catalogue));
    // Brahma on pages 1 and 3, Dupont Jean on page 2, Coquelet nowhere in the concordance.
    doc.SetStyle("Titre 2");
    doc.TypeText("Brahma\r\n");
    doc.SetStyle("Liste à puces");
    doc.TypeText("12\tCoquelet\r\n");
    doc.InsertPageBreak();
    doc.TypeText("13\tDupont Jean\r\n");
    doc.InsertPageBreak();
    doc.SetStyle("Titre 2");
    doc.TypeText("Brahma\r\n");
    EXPECT_EQ(doc.MarkIndexEntries({{"Brahma", "Brahma"}, {"Dupont Jean", "Dupont Jean"}}), 3);
    doc.EndKey();
    doc.InsertPageBreak();
    doc.InsertIndex();
    doc.SaveAs(folder + "Catalog");
    QString pdf, error;
    ASSERT_TRUE(word::ConvertToPdf(folder + "Catalog.docx", folder + "pdf", &pdf, &error))
        << error.toStdString();
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    const QStringList pages = texte.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 4) << texte.toStdString();
    // The last page is the index: one line per entry with the pages it is found on, as the word
    // processor writes it, instead of the placeholder that asks for an update.
    QStringList lignes;
    for (const QString& l : pages.last().split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty() && !l.startsWith("Page ")) lignes << l.trimmed();
    EXPECT_EQ(lignes, (QStringList{"Brahma, 1, 3", "Dupont Jean, 2"})) << texte.toStdString();
    // The document itself with its index filled in.
    ASSERT_TRUE(word::UpdateFields(folder + "Catalog.docx", folder + "Catalogue_a_jour.docx", &error))
        << error.toStdString();
    EXPECT_TRUE(QFile::exists(folder + "Catalogue_a_jour.docx"));

    // The index's lines as the suite lays the document out, written into the document by its own
    // writer: converted as it is, without any update, the index names the pages the suite prints
    // each name on.
    QStringList index;
    ASSERT_TRUE(word::LayOutIndex(folder + "Catalog.docx", &index, &error)) << error.toStdString();
    EXPECT_EQ(index, (QStringList{"Brahma, 1, 3", "Dupont Jean, 2"}));
    doc.FillIndex(index);
    doc.SaveAs(folder + "Catalog");
    QProcess conversion;
    conversion.start(word::OfficeProgram(),
                     {"-env:UserInstallation=file://" + folder + "profil", "--headless", "--norestore",
                      "--convert-to", "pdf", "--outdir", folder + "brut", folder + "Catalog.docx"});
    ASSERT_TRUE(conversion.waitForFinished(120000));
    p.start("pdftotext", {folder + "brut/Catalog.pdf", "-"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QStringList imprimees =
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(imprimees.size(), 4);
    QStringList ou;
    for (int n = 0; n < 3; ++n)
        for (const QString& nom : {QStringLiteral("Brahma"), QStringLiteral("Dupont Jean")})
            if (imprimees[n].contains(nom)) ou << nom + QStringLiteral(" %1").arg(n + 1);
    EXPECT_EQ(ou, (QStringList{"Brahma 1", "Dupont Jean 2", "Brahma 3"}));
    QStringList imprime;
    for (const QString& l : imprimees.last().split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty() && !l.startsWith("Page ")) imprime << l.trimmed();
    EXPECT_EQ(imprime, index) << imprimees.last().toStdString();
}

// When the office suite cannot fill the index, the PDF and the printout are refused with the
// reason, instead of a document whose index asks for an update; a document without an index is
// still converted as it is.
TEST_F(WordTest, AnIndexTheOfficeSuiteCannotFillIsReportedWithTheReason) {
    // An office suite that stops at once.
    const QString bin = folder + "bin/";
    QDir().mkpath(bin);
    QFile faux(bin + "soffice");
    ASSERT_TRUE(faux.open(QIODevice::WriteOnly));
    faux.write("#!/bin/sh\nexit 1\n");
    faux.close();
    faux.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ":" + path);

    word::Document doc = word::Document::FromTemplate(templ(word::TemplateKind::Catalogue));
    doc.TypeText("Brahma\r\n");
    doc.MarkIndexEntries({{"Brahma", "Brahma"}});
    doc.EndKey();
    doc.InsertIndex();
    doc.SaveAs(folder + "Catalog");
    word::Document lettre = word::Document::FromTemplate(templ(word::TemplateKind::Normal));
    lettre.TypeText("Lettre\r\n");
    lettre.SaveAs(folder + "Lettre");

    const QString prefixe = QStringLiteral("L'index du document n'a pas pu être rempli : ");
    QString pdf, error;
    EXPECT_FALSE(word::ConvertToPdf(folder + "Catalog.docx", folder + "pdf", &pdf, &error));
    EXPECT_TRUE(error.startsWith(prefixe) && error.size() > prefixe.size() + 10) << error.toStdString();
    EXPECT_FALSE(QFile::exists(folder + "pdf/Catalog.pdf"));
    error.clear();
    EXPECT_EQ(word::PrintDocument(folder + "Catalog.docx", QString(), &error), word::PrintOutcome::Failed);
    EXPECT_TRUE(error.startsWith(prefixe)) << error.toStdString();
    QStringList lignes;
    error.clear();
    EXPECT_FALSE(word::LayOutIndex(folder + "Catalog.docx", &lignes, &error));
    EXPECT_FALSE(error.isEmpty());
    // The letter is handed to the plain conversion (which fails here too, as it is told).
    error.clear();
    EXPECT_FALSE(word::ConvertToPdf(folder + "Lettre.docx", folder + "pdf", &pdf, &error));
    EXPECT_FALSE(error.startsWith(prefixe)) << error.toStdString();
    qputenv("PATH", path);
}

} // namespace

namespace {

// A stand-in office suite first on the PATH: it notes each start ("pid arguments") and, asked to
// convert, writes its PDF beside after a second; under the update's script, or when told to fail,
// it fails at once.
class StandInSuite {
public:
    explicit StandInSuite(const IsolatedHome& home)
        : bin_(home.folder("suite")), log(home.path() + "/suite.log"), fail(home.path() + "/fail"),
          path_(bin_) {
        standin::Script(bin_ + "soffice",
                        "echo \"$$ $*\" >> '" + log.toUtf8() + "'\n[ -f '" + fail.toUtf8() +
                            "' ] && exit 1\ncase \"$*\" in *--convert-to*) ;; *) exit 1;; esac\n"
                            "sleep 1\nwhile [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && out=$2; "
                            "shift; done\nprintf '%%PDF-nouveau' > \"$out/$(basename \"$1\" "
                            ".docx).pdf\"\n");
    }
    // The suite that never ends by itself.
    void hangs() const {
        standin::Script(bin_ + "soffice", "echo \"$$ $*\" >> '" + log.toUtf8() + "'\nsleep 30\n");
    }
    // The same, having opened `document` as the real suite does: its lock file beside it names the
    // profile the suite was started with ("-env:UserInstallation=file:///...").
    void hangsHolding(const QString& document) const {
        const QFileInfo f(document);
        standin::Script(bin_ + "soffice", "echo \"$$ $*\" >> '" + log.toUtf8() +
                                              "'\nprintf ',moi,poste,17.12.2026 10:00,%s;' "
                                              "\"${1#-env:UserInstallation=}\" > '" +
                                              (f.absolutePath() + "/.~lock." + f.fileName() + "#").toUtf8() +
                                              "'\nsleep 30\n");
    }
    QString bin_;
    QString log;
    QString fail;

private:
    standin::FirstOnPath path_;
};

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(absent)");
}

// A window's wait that stops the suite once it runs: under the update's script, or for the
// conversion without it.
struct StopOnceItRuns {
    explicit StopOnceItRuns(const StandInSuite& suite) {
        clock.start();
        waiting.keepGoing = [this, log = suite.log] {
            return standin::Pids(log).isEmpty() || clock.elapsed() < 300;
        };
    }
    standin::Waiting waiting;
    QElapsedTimer clock;
    shell::WaitingScope scope{&waiting};
};

TEST_F(WordTest, TheSuitesConversionIsWaitedForWithTheEventsTurningAndPutInPlaceWhole) {
    StandInSuite suite(home);
    ASSERT_EQ(word::OfficeProgram(), suite.bin_ + "soffice");
    word::Document::FromTemplate(templ(word::TemplateKind::PrizeList)).SaveAs(folder + "Palmares.docx");
    QDir().mkpath(folder + "pdf");
    const QString pdf = folder + "pdf/Palmares.pdf";
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);
    standin::Waiting waiting;
    shell::WaitingScope scope(&waiting);
    QString path, error;
    ASSERT_TRUE(word::ConvertToPdf(folder + "Palmares.docx", folder + "pdf", &path, &error))
        << error.toStdString();
    EXPECT_EQ(path, pdf);
    EXPECT_EQ(contents(pdf), "%PDF-nouveau");
    EXPECT_GE(ticks, 10); // the second of the conversion went by with the events running
    const auto entries = [&] {
        return QDir(folder + "pdf").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    EXPECT_EQ(entries(), QStringList{"Palmares.pdf"});
    // A failing suite is told, and the PDF stays as it was.
    QFile(suite.fail).open(QIODevice::WriteOnly);
    EXPECT_FALSE(word::ConvertToPdf(folder + "Palmares.docx", folder + "pdf", &path, &error));
    EXPECT_EQ(error, QStringLiteral("La conversion en PDF a échoué"));
    EXPECT_EQ(contents(pdf), "%PDF-nouveau");
    EXPECT_EQ(entries(), QStringList{"Palmares.pdf"});
    error.clear();
    EXPECT_EQ(word::PrintDocument(folder + "Palmares.docx", QString(), &error), word::PrintOutcome::Failed);
    EXPECT_EQ(error, QStringLiteral("L'impression du document a échoué"));
}

// In an output folder any account may write, another account plays with the conversion as its PDF
// is put in place, on a file system that exchanges and on one that cannot: it renames the folder of
// the conversion and puts one of its own under that name, with a link to a file of its own at the
// PDF's name (the PDF converted still takes the name, never the link), or it links a file of its
// own at the PDF's temporary name itself (the conversion fails and says why, the PDF stays as it
// was). Its file is never written.
TEST_F(WordTest, AConversionsPdfIsPutInPlaceOnlyAsItself) {
    StandInSuite suite(home);
    word::Document::FromTemplate(templ(word::TemplateKind::PrizeList)).SaveAs(folder + "Palmares.docx");
    const QString out = folder + "pdf", pdf = out + "/Palmares.pdf", theirs = folder + "theirs";
    QDir().mkpath(out);
    for (const auto& [nom, octets] :
         {std::pair{pdf, QByteArray("%PDF-ancien")}, std::pair{theirs, QByteArray("leur fichier")}}) {
        QFile f(nom);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(octets);
    }
    const auto entries = [&] {
        return QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    for (const planted::Supplant& c : planted::Supplants()) {
        SCOPED_TRACE(c.what);
        {
            SCOPED_TRACE("the folder of the conversion renamed and another put under its name");
            int played = 0;
            sidefile::ExchangeSeam seam;
            seam.refused = c.refused;
            seam.before = [&](const QByteArray&) {
                for (const QString& f : QDir(out).entryList({".conversion-*"}, QDir::Dirs | QDir::Hidden)) {
                    const QString d = out + "/" + f;
                    if (!QDir(out).rename(f, ".volee") || !QDir().mkdir(d) ||
                        !QFile::link(theirs, d + "/Palmares.pdf"))
                        return;
                    ++played;
                }
            };
            sidefile::SetExchangeSeam(seam);
            QString error;
            EXPECT_TRUE(word::ConvertToPdf(folder + "Palmares.docx", out, nullptr, &error))
                << error.toStdString();
            sidefile::SetExchangeSeam({});
            EXPECT_EQ(played, 1);
            EXPECT_FALSE(QFileInfo(pdf).isSymLink());
            EXPECT_EQ(contents(pdf), "%PDF-nouveau");
            EXPECT_EQ(contents(theirs), "leur fichier");
            // The other account's folder is its own to remove; ours, renamed, went with its conversion.
            QDir(out).removeRecursively();
            QDir().mkpath(out);
            QFile f(pdf);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("%PDF-ancien");
        }
        {
            SCOPED_TRACE("a link at the PDF's temporary name");
            QString error;
            {
                const planted::Supplanter other(c.refused, theirs);
                EXPECT_FALSE(word::ConvertToPdf(folder + "Palmares.docx", out, nullptr, &error));
                EXPECT_EQ(other.Played(), 1);
            }
            EXPECT_TRUE(
                error.startsWith(QStringLiteral("La conversion en PDF a échoué : le fichier ne peut pas être "
                                                "mis à sa place : son fichier temporaire a été remplacé")))
                << error.toStdString();
            EXPECT_FALSE(QFileInfo(pdf).isSymLink());
            EXPECT_EQ(contents(pdf), "%PDF-ancien");
            EXPECT_EQ(contents(theirs), "leur fichier");
            EXPECT_EQ(entries(), QStringList{"Palmares.pdf"});
        }
    }
}

TEST_F(WordTest, AStoppedConversionKeepsThePdfAsItWasAndLeavesNoProcessOfTheSuite) {
    StandInSuite suite(home);
    suite.hangs();
    word::Document::FromTemplate(templ(word::TemplateKind::PrizeList)).SaveAs(folder + "Palmares.docx");
    QDir().mkpath(folder + "pdf");
    const QString pdf = folder + "pdf/Palmares.pdf";
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-ancien");
    }
    const StopOnceItRuns stop(suite);
    QString error;
    EXPECT_FALSE(word::ConvertToPdf(folder + "Palmares.docx", folder + "pdf", nullptr, &error));
    EXPECT_LT(stop.clock.elapsed(), 15000);
    EXPECT_EQ(error, QStringLiteral("Arrêté à votre demande"));
    EXPECT_EQ(contents(pdf), "%PDF-ancien");
    EXPECT_EQ(QDir(folder + "pdf").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Palmares.pdf"});
    // Nothing started after the stop, and the suite did not outlive it.
    const QList<qint64> started = standin::Pids(suite.log);
    ASSERT_EQ(started.size(), 1);
    EXPECT_FALSE(standin::Alive(started[0]));
    // Nor does the print go on after a stop.
    error.clear();
    EXPECT_EQ(word::PrintDocument(folder + "Palmares.docx", QString(), &error), word::PrintOutcome::Failed);
    EXPECT_EQ(error, QStringLiteral("Arrêté à votre demande"));
    EXPECT_EQ(standin::Pids(suite.log).size(), 1);
}

// A suite stopped while it holds a document leaves its lock file beside it, which every station
// sharing the folder would see: the lock of the program's own run goes with the stop; a lock
// another user's suite holds on the document stays as it is, and so does whatever else stands
// under that name (a pipe, which would hold a read for ever, or a link), unread.
TEST_F(WordTest, AStoppedUpdateTakesItsOwnLockFileAwayAndNoOtherOne) {
    if (!QFileInfo("/usr/bin/python3").isExecutable()) GTEST_SKIP() << "python3 is not installed";
    StandInSuite suite(home);
    word::Document::FromTemplate(templ(word::TemplateKind::Catalogue))
        .SaveAs(folder + ".Catalog-1a2b3c4d.docx");
    const QString document = folder + ".Catalog-1a2b3c4d.docx";
    const QString lock = folder + ".~lock..Catalog-1a2b3c4d.docx#";
    const QString tube = home.folder("ailleurs") + "tube";
    const QByteArray autre =
        ",Marie Durand,marie,poste2,17.12.2026 09:58,file:///home/marie/.config/libreoffice/4;";
    enum class Nom { Sien, Autre, Tube, Lien };
    struct Cas {
        const char* nom;
        Nom sousLeNom; // what stands under the lock's name before the run
    };
    for (const Cas c : {Cas{"the run's own lock", Nom::Sien}, Cas{"another user's lock", Nom::Autre},
                        Cas{"a pipe under the lock's name", Nom::Tube},
                        Cas{"a link to a pipe under the lock's name", Nom::Lien}}) {
        SCOPED_TRACE(c.nom);
        QFile::remove(suite.log);
        QFile::remove(lock);
        QFile::remove(tube);
        switch (c.sousLeNom) {
        case Nom::Sien:
            suite.hangsHolding(document);
            break;
        case Nom::Autre: {
            QFile f(lock);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(autre);
            suite.hangs(); // the document held elsewhere, the suite writes no lock of its own
            break;
        }
        case Nom::Tube:
            ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
            suite.hangs();
            break;
        case Nom::Lien:
            ASSERT_EQ(::mkfifo(QFile::encodeName(tube).constData(), 0600), 0);
            ASSERT_TRUE(QFile::link(tube, lock));
            suite.hangs();
            break;
        }
        const StopOnceItRuns stop(suite);
        QStringList lignes;
        QString error;
        EXPECT_FALSE(word::LayOutIndex(document, &lignes, &error));
        EXPECT_EQ(error, QStringLiteral("Arrêté à votre demande"));
        ASSERT_EQ(standin::Pids(suite.log).size(), 1);
        struct stat st {};
        const bool reste = ::lstat(QFile::encodeName(lock).constData(), &st) == 0;
        switch (c.sousLeNom) {
        case Nom::Sien:
            EXPECT_FALSE(reste);
            break;
        case Nom::Autre:
            EXPECT_EQ(contents(lock), autre);
            break;
        case Nom::Tube:
            EXPECT_TRUE(reste && S_ISFIFO(st.st_mode));
            break;
        case Nom::Lien:
            EXPECT_TRUE(reste && S_ISLNK(st.st_mode));
            EXPECT_TRUE(QFileInfo(tube).exists());
            break;
        }
        EXPECT_TRUE(QFile::exists(document));
    }
    QFile::remove(lock);
}

} // namespace
