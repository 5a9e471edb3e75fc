// The outputs of the catalogue read back: the printout on the recording printer, the document
// from its XML, the race index and the concordance of the catalogue's index.
#include "app/catalogue/imprime.h"
#include "app/catalogue/indexdoc.h"
#include "app/catalogue/indexrace.h"
#include "app/catalogue/tests/fixture.h"
#include "app/catalogue/word.h"
#include "core/app/monnaie.h"
#include "core/testkit/longues.h"
#include "platform/crypto/ansi.h"
#include "platform/sidefile/tests/supplant.h"
#include "platform/word/templates.h"

#include <QDir>
#include <QImage>
#include <algorithm>
#include <set>

using namespace VolyraCatalogue;

namespace {

// Builds small shows in a test database, sends them through the catalogue and race index outputs,
// and checks what those outputs really produced. The shared fixture seeds groups, races, a cage
// type, a judge, two breeders and the printing options, so a test adds only its own cages. The
// walk over the cages drives an output object, which must be finished before its result is read.
// Printouts are examined as recorded text and line operations or as words of a PDF, and documents
// and text files are read again from disk. The last tests cover how the finished catalogue
// replaces the previous one and how the index is built from the names found.
class Sorties : public CatalogueTest {
protected:
    Options o;
    void SetUp() override {
        CatalogueTest::SetUp();
        categorie("11", "Grandes races");
        categorie("12", "Lapins");
        race("110101", "Brahma   ", "Fauve");
        race("120202", "Lapin");
        typeCage("1", "Simple", "S");
        juge(5, "M.", "LEROY");
        eleveur(1, "DUPONT Jean", "A");
        eleveur(2, "Émile", "J");
        // The column rows must exist before they are read: the next line takes the printing
        // positions from them.
        PrepareTableColonnes(db);
        o.PosColonne = LitColonnes(db, false).PosColonne;
        // These indices are the option boxes the tests start from; a test that needs another one,
        // such as the ring number, ticks it itself.
        for (int i : {0, 12, 1, 2, 3, 4}) o.Chk[i] = true;
        // Upper bound of the cage range, above the numbers used by the tests that print with these
        // options.
        o.Derniere = 99999;
    }
    // n cages from `premiere`, alternating races every `parRace` cages.
    void cages(int n, int premiere = 1, int parRace = 1000, double pve = 0) {
        // Breeders 1 and 2 alternate from cage to cage, while the race changes by blocks. With
        // parRace 7, i from 0 to 6 gives Brahma, 7 to 13 gives Lapin, and 14 goes back to Brahma.
        // The default of 1000 keeps 300 or 400 cages in a single race.
        dao::Transaction t(db);
        for (int i = 0; i < n; ++i)
            cage({premiere + i, 1 + i % 2, (i / parRace) % 2 ? "120202" : "110101", "1", false, 5, pve});
        t.Commit();
    }
};

using Imprime = Sorties;

// The layout most printer tests share: the default levels for that number of columns, with margins
// in millimetres. The tests turn them into twips with 56.68 per millimetre, so the left margin of
// 5 is 283.4 twips.
MiseEnPage miseEnPage(int colonnes, bool trais = false) {
    MiseEnPage m;
    m.Niveaux = DispositionDefaut(colonnes);
    m.NbrColonne = colonnes;
    m.Trais = trais;
    m.MargeHaut = 10;
    m.MargeBas = 10;
    m.MargeGauche = 5;
    return m;
}

// Changing race every 7 cages gives 43 blocks for 300 cages, so group and race headings fall at
// many different heights and some come close to the bottom of a column.
TEST_F(Imprime, OneToThreeColumnsKeepHeadingsAwayFromTheBottom) {
    cages(300, 1, 7);
    // Higher than the page counts expected here, so that the first pass of the loop has something
    // to be below.
    int pagesAvant = 1000;
    for (int colonnes = 1; colonnes <= 3; ++colonnes) {
        print::RecordingBackend& rec = enregistreur();
        const MiseEnPage m = miseEnPage(colonnes);
        SortieImprimante s(print::printer(), m, o);
        s.Debut();
        Parcours(db, o, s, {});
        s.Fin();
        const print::RecordedJob& job = rec.Last();
        // The lowest usable height: the page height less the bottom margin of 10 mm, rounded to a
        // whole twip.
        const double limite = std::nearbyint(print::printer().ScaleHeight() - 10 * print::TwipsParMillimetre);
        const double largeur = std::nearbyint((print::printer().ScaleWidth() - 5 * 56.68) / colonnes);
        std::set<int> colonnesVues;
        for (const print::RecordedOp& op : job.ops) {
            if (op.kind != print::RecordedOp::Text) continue;
            // The column a text starts in, from its distance to the left margin in column widths,
            // cut to a whole number. A text 1.2 widths from the margin counts as column 1, the
            // second one.
            colonnesVues.insert(static_cast<int>((op.from.x() - 5 * 56.68) / largeur));
            if (op.text == "Grandes races" || op.text == "Lapins") { // the race group, before its space above
                // The 5 mm of space above the heading are taken off to find the height before that
                // space. The heading itself may therefore start no lower than 2216.6 twips above
                // the limit (2500 - 283.4).
                EXPECT_LE(op.from.y() - 5 * 56.68, limite - 2500) << colonnes;
            }
            if (op.text == "Brahma   ") {
                // Same reckoning for the race line with its 3 mm of space: 170.04 twips are taken
                // off, and 2000 must remain below.
                EXPECT_LE(op.from.y() - 3 * 56.68, limite - 2000) << colonnes;
            }
        }
        // Fails both when a column stays unused and when a text starts beyond the last one, since
        // that would add an index to the set.
        EXPECT_EQ(static_cast<int>(colonnesVues.size()), colonnes);
        EXPECT_LT(job.PageCount(), pagesAvant) << colonnes; // more columns, fewer pages
        EXPECT_GT(job.PageCount(), 1);
        pagesAvant = job.PageCount();
        // The second name line prints on a line of its own, untrimmed.
        EXPECT_NE(job.FindText("Brahma   "), nullptr);
        EXPECT_NE(job.FindText("Fauve"), nullptr);
    }
}

// Rebuilds the right edge of the price cell from the widths of sample texts, then checks that the
// price followed by one blank ends there. It runs with and without separator lines, because asking
// for them shifts the cells even in one column.
TEST_F(Imprime, ThePriceEndsOneBlankBeforeItsCellsEdge) {
    cages(1, 1, 1000, 12.5);
    print::RecordingBackend& rec = enregistreur();
    for (const bool trais : {false, true}) {
        const MiseEnPage m = miseEnPage(1, trais);
        SortieImprimante s(print::printer(), m, o);
        s.Debut();
        Parcours(db, o, s, {});
        s.Fin();
        const QString prix = ModVOLYRA::TexteMonnaie(dao::Currency::fromDouble(12.5), 2);
        const print::RecordedOp* op = rec.Last().FindText(prix);
        ASSERT_NE(op, nullptr);
        const print::RecordedOp* premiere = rec.Last().FindText("1"); // the cage number, second cell
        ASSERT_NE(premiere, nullptr);
        // Cells: award, cage number, breeder, cage type, adult/young, price.
        const print::PrintFont f = op->font;
        // Left edge of the cage line: the offset of level 4 plus the left margin, both from
        // millimetres to twips, and 57 twips more when separator lines are asked for.
        double bord = m.Niveaux[4].PosL * 56.68 + 5 * 56.68 + (trais ? 57 : 0);
        EXPECT_NEAR(premiere->from.x(), std::nearbyint(bord) + std::nearbyint(print::MeasureLine(f, "WWW")),
                    1);
        // One sample per printed column, in printing order. Each width is rounded before it is
        // added, as a single rounding of the total could drift from the cells by more than the
        // tolerance of one twip.
        for (const char* e : {"WWW", "WWW", "WWWWWWWWWWWWWWWW", "WWW", " A ", "000.00E  "})
            bord += std::nearbyint(print::MeasureLine(f, e));
        EXPECT_NEAR(op->from.x() + print::MeasureLine(f, prix + " "), bord, 1) << trais;
        // One column: no separator line even when asked for.
        EXPECT_TRUE(
            std::none_of(rec.Last().ops.begin(), rec.Last().ops.end(),
                         [](const print::RecordedOp& x) { return x.kind == print::RecordedOp::Line; }));
    }
}

// 400 cages of one race in two columns fill several pages, so both full pages and the last, partly
// filled one are checked.
TEST_F(Imprime, SeparatorLinesEndWhereTheTextOfTheirPageEnds) {
    cages(400);
    print::RecordingBackend& rec = enregistreur();
    const MiseEnPage m = miseEnPage(2, true);
    SortieImprimante s(print::printer(), m, o);
    s.Debut();
    Parcours(db, o, s, {});
    s.Fin();
    const print::RecordedJob& job = rec.Last();
    ASSERT_GE(job.PageCount(), 2);
    for (int page = 1; page <= job.PageCount(); ++page) {
        // The lowest text is taken over both columns of the page. The -1 stays when the page has
        // no line, which the assertion after the loop then catches.
        double bas = 0, fin = -1;
        for (const print::RecordedOp& op : job.ops) {
            if (op.page != page) continue;
            if (op.kind == print::RecordedOp::Text) bas = std::max(bas, op.from.y());
            if (op.kind == print::RecordedOp::Line) fin = op.to.y();
        }
        ASSERT_GE(fin, 0) << page;
        EXPECT_GE(fin, bas) << page;
        EXPECT_LT(fin, bas + 600) << page; // a line below the last text, no further
    }
}

// No cage is needed: the estimate depends only on the printer, the layout and the options. With
// eleven columns in use, it must be positive for one page column, and below 1 for three page
// columns with the cage line at 12 points.
TEST_F(Imprime, TheWidthEstimateWarnsWhenTheCellsCannotFit) {
    // Column numbers start at 1 and the array at 0, so column c is stored at c - 1; here each
    // column takes its own number as its position.
    for (int c = 1; c <= 11; ++c) o.PosColonne[c - 1] = c;
    o.CtrlCollec = true;
    MiseEnPage m = miseEnPage(1);
    EXPECT_GT(CalculLargeur(print::printer(), m, o), 0);
    m = miseEnPage(3);
    m.Niveaux[4].Font.Size = 12;
    EXPECT_LT(CalculLargeur(print::printer(), m, o), 1);
}

TEST_F(Imprime, AMissingFontIsReportedAndTheLevelKeepsThePreviousOne) {
    cages(1);
    MiseEnPage m = miseEnPage(1);
    // Level 3 is the cage type heading, the line that prints "Simple"; its font name is one that
    // cannot be found.
    m.Niveaux[3].Font.Police = "Police Introuvable";
    QStringList absentes;
    print::RecordingBackend& rec = enregistreur();
    // The callback receives the names of missing fonts. The test looks only for the presence of
    // the name, so being told several times would also pass.
    SortieImprimante s(print::printer(), m, o, [&](const QString& p) { absentes << p; });
    s.Debut();
    Parcours(db, o, s, {});
    s.Fin();
    EXPECT_TRUE(absentes.contains("Police Introuvable"));
    const print::RecordedOp* type = rec.Last().FindText("Simple");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->font.size, 14); // the judge line's font, the line before
}

// Adds the Word side: a template written to the job folder, a catalogue produced from it, and the
// paragraphs read from the saved file.
class Document : public Sorties {
protected:
    // Writes the template under its usual file name in the job folder and returns the path; a
    // second call for the same kind uses the same path.
    QString modele(word::TemplateKind k) {
        const QString p = job + word::TemplateFileName(k);
        word::WriteTemplate(k, p);
        return p;
    }
    // The save messages in the order they came. It is not cleared between calls to produit, so a
    // test that called it twice would find both runs here.
    QStringList journal;
    // Runs a whole catalogue and returns the paragraphs of the file opened again from disk, so
    // what is compared is what was saved and not the document in memory. `max` is the line limit
    // between intermediate saves; `styleImage` may be null when the caller does not need the
    // answer.
    QList<word::Paragraph> produit(const QString& modele, int max = 50, bool* styleImage = nullptr) {
        word::Document doc = word::Document::FromTemplate(modele);
        SortieWord s(doc, o, shows + "Catalog", max, [&](const QString& l) { journal << l; });
        Parcours(db, o, s, {});
        s.Fin();
        if (styleImage) *styleImage = s.StyleImage();
        return word::Document::Open(shows + "Catalog.docx").Paragraphs();
    }
};

TEST_F(Document, HeadingsAndCageLinesTakeTheirStylesAndPicturesTheirs) {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString image = shows + "brahma.png";
    ASSERT_TRUE(img.save(image));
    sql("UPDATE Animaux SET Image = ? WHERE CodeAni = '110101'", {image});
    cage({1, 1, "110101", "1", false, 5});
    cage({2, 2, "110101", "1", true, 5});
    cage({3, 1, "120202", "1"});
    QStringList vus;
    for (const word::Paragraph& p : produit(modele(word::TemplateKind::Catalogue)))
        vus << p.styleName + "|" + p.text;
    // A cage line has six cells parted by five tabs: award, number, breeder, cage type, adult or
    // young, price. An empty cell keeps its tab, hence the leading one. Cage 3 was given no judge,
    // so no "Titre 3" stands above it.
    EXPECT_EQ(vus,
              QStringList({"Titre 1|Grandes races", "Titre 2|Brahma", "Image|", "Titre 3|Juge M. LEROY",
                           "Titre 4|Simple", "Liste à puces|\t1\tDUPONT Jean\t\tA\t",
                           "Liste à puces|\t2\tÉmile\t\tJ\t", "Titre 1|Lapins", "Titre 2|Lapin",
                           "Titre 4|Simple", "Liste à puces|\t3\tDUPONT Jean\t\tA\t", "Normal|", "Normal|"}));
    EXPECT_EQ(journal.filter("final1").size(), 1);
}

// In the Word catalogue a ring number keeps to one line: its hyphen does not break (the text
// file keeps the plain hyphen, its reader splits nothing).
TEST_F(Document, ARingNumberDoesNotBreakAtItsHyphen) {
    // cage returns the identifier of the new row, which is what ties the ring to it.
    bague(cage({1, 1, "110101", "1"}), "FR26-AB123", 0);
    // The ring column is number 8, so index 7; it needs a position here as well as its box ticked
    // below.
    o.PosColonne[8 - 1] = 6;
    o.Chk[ChkBague] = true;
    QStringList lignes;
    for (const word::Paragraph& p : produit(modele(word::TemplateKind::Catalogue)))
        if (p.styleName == "Liste à puces") lignes << p.text;
    ASSERT_EQ(lignes.size(), 1);
    // U+2011 is the non-breaking hyphen; the next check makes sure that no ordinary one is left in
    // the line.
    EXPECT_TRUE(lignes[0].contains(QString("FR26") + QChar(0x2011) + "AB123")) << lignes[0].toStdString();
    EXPECT_FALSE(lignes[0].contains('-')) << lignes[0].toStdString();
}

TEST_F(Document, ATemplateWithoutImageStillTakesThePicture) {
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(shows + "b.png"));
    sql("UPDATE Animaux SET Image = ? WHERE CodeAni = '110101'", {shows + "b.png"});
    sql("UPDATE Animaux SET Image = 'ab' WHERE CodeAni = '120202'"); // too short: no picture, no paragraph
    cage({1, 1, "110101"});
    cage({2, 1, "120202"});
    // Starts as true so that the false expected below can only come from the run.
    bool styleImage = true;
    const auto paras = produit(modele(word::TemplateKind::Normal), 50, &styleImage);
    EXPECT_FALSE(styleImage);
    EXPECT_TRUE(std::none_of(paras.begin(), paras.end(),
                             [](const word::Paragraph& p) { return p.styleName == "Image"; }));
    // The paragraphs by index: 0 the group, 1 Brahma, 2 the picture, 3 the cage type, 4 the cage
    // line, 5 the second group, 6 Lapin. A paragraph added for the short image value would come
    // after Lapin, and one missing for the picture would shift the indices.
    EXPECT_EQ(paras[0].styleName, "Titre 1");
    EXPECT_EQ(paras[2].text, ""); // the picture's paragraph after the race
    EXPECT_EQ(paras[6].styleName + "|" + paras[6].text, "Titre 2|Lapin"); // no paragraph for its short image
}

TEST_F(Document, ALongBlockIsSavedBeforeTheLinesPastTheLimit) {
    dao::Transaction t(db);
    for (int i = 1; i <= 120; ++i) cage({i, 1, "110101"});
    t.Commit();
    o.Chk[ChkNomJuge] = false;
    // The paragraphs returned are not used; this test reads only the save messages.
    produit(modele(word::TemplateKind::Catalogue), 50);
    // With a limit of 50 a save is logged once the count reads 51. The three counts add up to the
    // cages: 51 + 51 + 18 = 120.
    EXPECT_EQ(journal, QStringList({"Catalogue Save normal NbrLigneWord=51 NomDoc=" + shows + "Catalog",
                                    "Catalogue Save normal NbrLigneWord=51 NomDoc=" + shows + "Catalog",
                                    "Catalogue Save final1 NbrLigneWord=18 NomDoc=" + shows + "Catalog"}));
}

// The catalogue and the race index with the longest values their fields take, in one to three
// columns and in every size the levels take by default: read back from the PDF, no two words
// cross and none leaves the page.
TEST_F(Imprime, TheLongestValuesStayWithinTheirCellsAndColumns) {
    using namespace testkit::longues;
    race("110202", Race, Race2);
    typeCage("2", TypeCage, "WWWWW");
    juge(6, "Mme", Nom);
    eleveur(3, Nom, "A");
    // Three cages with descending numbers, the middle one flagged differently from the others,
    // each carrying three rings, so that the ring and weight cells have several long values to
    // place.
    for (int i = 0; i < 3; ++i) {
        const qlonglong id = cage({NCage - i, 3, "110202", "2", i == 1, 6, 99999.99, 0, 0, 999});
        for (int b = 0; b < 3; ++b) bague(id, Bague, 9999.99);
    }
    o.Chk.fill(true);
    o.PosColonne = LitColonnes(db, false).PosColonne;
    for (int colonnes = 1; colonnes <= 3; ++colonnes)
        for (const bool trais : {false, true}) {
            SCOPED_TRACE(QString("%1 columns, lines %2").arg(colonnes).arg(trais).toStdString());
            const Lecture l = ImprimeEnPdf(shows + "catalogue.pdf", [&] {
                SortieImprimante s(print::printer(), miseEnPage(colonnes, trais), o);
                s.Debut();
                Parcours(db, o, s, {});
                s.Fin();
            });
            // Checked before the skip, so a print that fails is still reported on a machine
            // without the PDF tools.
            ASSERT_TRUE(l.imprime);
            if (!pdfwords::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is not installed";
            // Proves that words were really read: an empty list of defects would mean nothing for
            // a page without text.
            EXPECT_TRUE(pdfwords::Find(l.mots, "99999"));
            EXPECT_EQ(l.Defauts(), "");
        }
    const Lecture l = ImprimeEnPdf(shows + "index.pdf", [&] {
        IndexImprime index(print::printer(), 10, 10, 5);
        ParcoursIndexRace(db, index, {});
        index.Fin();
    });
    ASSERT_TRUE(l.imprime);
    // The race index gives the first and last cage number of a race, so both ends of the three
    // cages must be found.
    EXPECT_TRUE(pdfwords::Find(l.mots, "99997"));
    EXPECT_TRUE(pdfwords::Find(l.mots, "99999"));
    EXPECT_EQ(l.Defauts(), "");
}

using IndexRace = Sorties;

TEST_F(IndexRace, RacesAreGroupedByYoungAndAdultBreedersWithoutUnnumberedCages) {
    cage({10, 1, "110101"});
    cage({11, 2, "110101"});
    cage({12, 1, "120202"});
    cage({13, 1, "120202"});
    cage({0, 1, "120202"}); // not numbered yet
    {
        // The block ends the text output before the file is read below.
        IndexTexte t(shows + "IndexRace.TXT");
        ParcoursIndexRace(db, t, {});
        t.Fin();
    }
    const QByteArray b = contenu(shows + "IndexRace.TXT");
    // The young breeder's group comes first, then the adult's. A line holds the race with its
    // first and last cage number, so cages 12 and 13 give "Lapin 12 13"; cage 0 would have made it
    // start at 0.
    EXPECT_EQ(ansi::ToUnicode(b),
              "Eleveur Jeune\r\nBrahma Fauve\t11\t11\r\nEleveur adulte\r\nBrahma Fauve\t10\t10\r\n"
              "Lapin\t12\t13\r\n");

    // The lambda is called on the spot: the template has to be on disk before the document is made
    // from it.
    word::Document doc = word::Document::FromTemplate([&] {
        const QString p = job + "IndexRace.dotx";
        word::WriteTemplate(word::TemplateKind::RaceIndex, p);
        return p;
    }());
    IndexWord w(doc, shows + "IndexRace", 50, {});
    ParcoursIndexRace(db, w, {});
    w.Fin();
    QStringList vus;
    for (const word::Paragraph& p : word::Document::Open(shows + "IndexRace.docx").Paragraphs())
        vus << p.styleName + "|" + p.text;
    // Only the first five paragraphs are compared; whatever closes the document after them is left
    // out.
    EXPECT_EQ(vus.mid(0, 5), QStringList({"Normal|Eleveur Jeune", "Liste à puces|Brahma Fauve\t11\t11",
                                          "Normal|Eleveur adulte", "Liste à puces|Brahma Fauve\t10\t10",
                                          "Liste à puces|Lapin\t12\t13"}));
}

// A run writes its catalogue beside the previous one: the previous one stays, byte for byte, until
// the new one is put in its place, and a run that ends earlier (a cancel, a failure) leaves
// nothing beside it.
TEST_F(Document, TheCatalogueIsWrittenBesideThePreviousOneAndTakesItsPlaceWhole) {
    cage({1, 1, "110101"});
    const QByteArray precedent = "the previous run's catalogue";
    {
        QFile f(shows + "Catalog.docx");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(precedent);
    }
    const QString cat = modele(word::TemplateKind::Catalogue);
    // The order matters: the abandoned run comes first and leaves the previous catalogue intact
    // for the second run, which replaces it. The other way round, the check against the previous
    // content would fail.
    for (const bool enPlace : {false, true}) {
        SCOPED_TRACE(enPlace ? "put in place" : "given up");
        {
            // Lives only in this block. Leaving it without putting the new catalogue in place is
            // the run that ends early, and the folder is listed after it is gone.
            FichierCatalogue fichier(shows + "Catalog");
            EXPECT_EQ(fichier.Fichier(), shows + "Catalog.docx");
            EXPECT_TRUE(fichier.Precedent());
            word::Document doc = word::Document::FromTemplate(cat);
            SortieWord s(doc, o, fichier.Cote(), 0, {}); // saved at every cage line
            Parcours(db, o, s, {});
            s.Fin();
            EXPECT_TRUE(QFile::exists(fichier.Cote()));
            // Saving at each cage line has gone to the side file only; the previous catalogue must
            // still be untouched at this point.
            EXPECT_EQ(contenu(shows + "Catalog.docx"), precedent);
            if (enPlace) fichier.MetEnPlace(doc);
        }
        // Hidden files are listed too, so a side file with a hidden name would be seen.
        EXPECT_EQ(QDir(shows).entryList({"*Catalog*"}, QDir::Files | QDir::Hidden),
                  QStringList{"Catalog.docx"});
        if (!enPlace) {
            EXPECT_EQ(contenu(shows + "Catalog.docx"), precedent);
        }
    }
    // The previous content was plain text, so opening as a Word document with several paragraphs
    // shows the new catalogue took the name.
    EXPECT_TRUE(word::Document::Open(shows + "Catalog.docx").Paragraphs().size() > 1);
}

// In a shared show folder, another account links a file of its own at the name of the side file
// the run saved its catalogue to as it is put in place, on a file system that exchanges and on one that
// cannot: the link never takes the catalogue's name, the previous catalogue stays byte for byte, and the
// failure says why.
TEST_F(Document, ALinkAtTheCataloguesTemporaryNameNeverTakesItsName) {
    cage({1, 1, "110101"});
    const QByteArray precedent = "the previous run's catalogue";
    const QString theirs = shows + "theirs";
    // Two files stand in the folder beforehand: the previous catalogue and the other account's own
    // file, which the link will point to.
    for (const auto& [nom, contenuDe] :
         {std::pair{shows + "Catalog.docx", precedent}, std::pair{theirs, QByteArray("their file")}}) {
        QFile f(nom);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenuDe);
    }
    const QString cat = modele(word::TemplateKind::Catalogue);
    for (const planted::Supplant& c : planted::Supplants()) {
        SCOPED_TRACE(c.what);
        QString why;
        {
            FichierCatalogue fichier(shows + "Catalog");
            word::Document doc = word::Document::FromTemplate(cat);
            SortieWord s(doc, o, fichier.Cote(), 0, {});
            Parcours(db, o, s, {});
            s.Fin();
            // At the side file's name as it takes the catalogue's, not at the saves' temporaries.
            const QByteArray cote = QFile::encodeName(fichier.Cote());
            // The condition picks the moment to step in: only when the name being moved is the
            // side file's. It keeps a reference to `cote`, which must therefore be declared before
            // it and outlive it.
            const planted::Supplanter other(c.refused, theirs,
                                            [&](const QByteArray& temp) { return temp == cote; });
            // If no error is thrown, `why` stays empty and the check on its text fails, so a
            // silent success is caught as well.
            try {
                fichier.MetEnPlace(doc);
            } catch (const word::Error& e) {
                EXPECT_EQ(e.Number(), word::ErrCommandFailed);
                why = e.Description();
            }
            // Shows that the replacement really took place once; otherwise the checks below would
            // pass without having tested anything.
            EXPECT_EQ(other.Played(), 1);
        }
        EXPECT_TRUE(why.contains(QStringLiteral("son fichier temporaire a été remplacé par un autre")))
            << why.toStdString();
        EXPECT_FALSE(QFileInfo(shows + "Catalog.docx").isSymLink());
        EXPECT_EQ(contenu(shows + "Catalog.docx"), precedent);
        // Nothing was written through the link into the file it points to.
        EXPECT_EQ(contenu(theirs), QByteArray("their file"));
        // The System filter also lists links whose target is gone, so a leftover link cannot go
        // unnoticed.
        EXPECT_EQ(QDir(shows).entryList({"*Catalog*"}, QDir::AllEntries | QDir::Hidden | QDir::System),
                  QStringList{"Catalog.docx"});
    }
}

using Index = Sorties;

TEST_F(Index, TheConcordanceMarksTheCatalogueAndTheIndexFollows) {
    cage({1, 1, "110101"});
    cage({2, 1, "120202"});
    cage({3, 1, "110101"}); // back to the first group and race: named again
    sql("UPDATE Eleveur SET Prt = 0 WHERE CodeEle = 2");
    const QStringList noms = Concordance(db, 0, 99999, {});
    // Group and race are named again whenever they change in cage order, so the return to Brahma
    // at cage 3 repeats both names. Breeder 2, with no cage and Prt at 0, is not listed.
    EXPECT_EQ(noms, QStringList({"Grandes races", "Brahma", "Lapins", "Lapin", "Grandes races", "Brahma",
                                 "DUPONT Jean"}));
    const QString normal = job + "Normal.dotx";
    word::WriteTemplate(word::TemplateKind::Normal, normal);
    const QString cat = job + "CATALOG.dotx";
    word::WriteTemplate(word::TemplateKind::Catalogue, cat);
    word::Document doc = word::Document::FromTemplate(cat);
    SortieWord s(doc, o, shows + "Catalog", 50, {});
    Parcours(db, o, s, {});
    s.Fin();
    // Needs the finished catalogue still open: the entries are marked in `doc` itself, while the
    // names go to a separate table document.
    GenereIndex(doc, noms, normal, shows + "Index.Doc");
    const QList<QStringList> rows = word::Document::Open(shows + "Index.Doc").TableRows();
    // One row per name, repeats included, so seven here; this also guards the access to rows[1].
    ASSERT_EQ(rows.size(), noms.size());
    // Both cells hold the same name: the text to look for and the entry it gives in the index.
    EXPECT_EQ(rows[1], QStringList({"Brahma", "Brahma"}));
    EXPECT_TRUE(doc.IndexEntries().contains("DUPONT Jean"));
    EXPECT_TRUE(doc.IndexEntries().contains("Lapins"));
}

} // namespace
