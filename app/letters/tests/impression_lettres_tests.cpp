// The printed letters on the recording printer, positions in twips: pages and their balancing,
// the cage table of each letter, ring lines and blank lines, the money box of the return letter
// and its prize-money question, one job per letter on every way out, and the PDF files of the
// mail queue with their keys.
#include "app/letters/envoi.h"
#include "app/letters/reglages.h"
#include "app/letters/totaux.h"
#include "core/app/ecarts.h"
#include "core/app/pdf.h"
#include "core/app/progression.h"
#include "core/app/solde.h"
#include "core/common/globals.h"
#include "core/testkit/fixture.h"
#include "core/testkit/longues.h"
#include "platform/print/printer.h"
#include "platform/print/tests/pdfwords.h"
#include "platform/ui/tests/legendes_imprimees.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <utility>

using namespace VolyraLetters;

namespace {

// Headings and widths run in parallel and are indexed like ReglagesLettre::colonnes, so a test
// that switches a column off by number depends on this order: column 2 is "Lots" here but
// "Identification" in the return letter. The widths are millimetres kept as text, as the settings
// hold them.
const QStringList TitresConfirmation = {"Cage",           "Identification", "Lots", "A/J",
                                        "Race - Variété", "Prix",           "GPE",  "N° Col"};
const QStringList LargeursConfirmation = {"10", "25", "30", "8", "70", "25", "10", "12"};
// The return letter has nine columns against eight for the confirmation, and they add up to 196 mm
// against 190 mm. Inserting one shifts the numbers the tests use.
const QStringList TitresRetour = {"Cage", "Vendu", "Identification", "Lots", "A/J", "Race - Variété",
                                  "GPE",  "Réc",   "Prix Vente"};
const QStringList LargeursRetour = {"10", "13", "20", "30", "8", "70", "10", "10", "25"};

// Each test gets an open show with one registered breeder, three races and two cage types, but no
// cage. A test adds its own cages, prints a letter and reads back what the recording backend kept,
// with distances in twips at 56.68 to the millimetre.
class LettreImprimee : public testkit::ShowOuverte {
protected:
    // Breeder 1 is the one SetUp inserts and registers. Tests that change the currency fields or
    // the code do so on this member, so later letters of the same test see the change.
    LettreCourante lettre = [] {
        LettreCourante l;
        l.codeEle = 1;
        return l;
    }();
    // Passed to each letter of a test, so it carries over what one letter leaves for the next: the
    // document count goes on rising, and the kept prize-money answer stays until a test resets it
    // to 0.
    EtatLettres etat;
    // Not owned: the backend belongs to the printer. Replacing the backend means this pointer must
    // be set again, as pageDe does.
    print::RecordingBackend* page = nullptr;

    void SetUp() override {
        ShowOuverte::SetUp();
        ModVOLYRA::NomPolice = "Arial";
        ModVOLYRA::NomAssociation = "Société Avicole";
        testkit::AjouteEleveur(
            db, {.code = 1, .nom = "DUPONT Jean", .ville = "Lyon", .cdp = "69000", .pol = "M."});
        testkit::AjouteRace(db, {.code = "110101", .nom = "Coq", .nom2 = "Gaulois"});
        // The spaces around the third name are there on purpose: they let a test check that the
        // printed race is trimmed. The Coq above has no third or fourth name.
        testkit::AjouteRace(
            db, {.code = "210101", .nom = "Lapin", .nom2 = "Bélier", .nom3 = " Nain ", .nom4 = "Fauve"});
        testkit::AjouteRace(db, {.code = "110202", .nom = "Poule", .nom2 = "Soie"});
        testkit::AjouteTypeCage(db, {.code = "1", .nom = "Simple"});
        testkit::AjouteTypeCage(db, {.code = "3", .nom = "Trio"});
        // NbrA is the number of animals a type holds, and it decides how many lines a cage takes
        // when sautNbrA is on.
        sql("UPDATE TypeCage SET NbrA = 1 WHERE Type = '1'");
        sql("UPDATE TypeCage SET NbrA = 3 WHERE Type = '3'");
        testkit::AjouteInscription(db, {.code = 1});
        page = &enregistreur();
    }

    // Settings for a letter of type 1 (confirmation) or 2 (return), with short opening and closing
    // texts and its columns at their default widths. It returns a fresh copy, so a test may alter
    // it freely.
    static ReglagesLettre reglages(int type) {
        ReglagesLettre r;
        r.typeLettre = type;
        r.typeDocument = type == 1 ? "Confirmation" : "LettreRetour";
        r.texteLT = "Exposition de Lyon";
        r.texte1 = "Madame, Monsieur,";
        r.texte2 = "Salutations";
        const QStringList& titres = type == 1 ? TitresConfirmation : TitresRetour;
        const QStringList& largeurs = type == 1 ? LargeursConfirmation : LargeursRetour;
        // The third value is whether the column prints. Only "N° Col", column 7 of the
        // confirmation, starts switched off; at the same number the return letter has "Réc", which
        // prints.
        for (int i = 0; i < titres.size(); ++i)
            r.colonnes[static_cast<size_t>(i)] = {titres[i], largeurs[i], type == 2 || i != 7, true};
        // The columns beyond the title lists get no heading or width, so they must be switched
        // off: column 9 for both letters, and column 8 as well for the confirmation, which ends at
        // 7.
        r.colonnes[9].imprime = false;
        if (type == 1) r.colonnes[8].imprime = false;
        r.mrgSecu = 0;
        return r;
    }

    // The printed page holding `hauteur` twips.
    void pageDe(double hauteur) {
        // The printable area starts at the paper's corner and covers the whole sheet, so a
        // recorded position needs no margin correction. The raw pointer has to be taken before the
        // move, which hands ownership to the printer.
        auto b =
            std::make_unique<print::RecordingBackend>(QSizeF(11900, hauteur), QRectF(0, 0, 11900, hauteur));
        page = b.get();
        print::printer().SetBackend(std::move(b));
    }

    // The most recent job. Call it again after printing another letter, since a reference taken
    // earlier is not meant to follow along.
    const print::RecordedJob& job() const { return page->Last(); }

    // The texts of the job at that x (within a twip), in order.
    static std::vector<const print::RecordedOp*> textes(const print::RecordedJob& j, const QString& texte) {
        // The match is on the whole text, padding included: a cage number is searched as " 3 ",
        // which keeps it apart from any other 3 on the page. The result keeps the drawing order,
        // and its pointers lead into the job's own operations, so they must not outlive it.
        std::vector<const print::RecordedOp*> out;
        for (const print::RecordedOp& op : j.ops)
            if (op.kind == print::RecordedOp::Text && op.text == texte) out.push_back(&op);
        return out;
    }
    // The texts on the row of `op` (same top), left to right.
    static QStringList rangDe(const print::RecordedJob& j, const print::RecordedOp& op) {
        // Tops less than one twip apart count as one row, and the page must match as well because
        // positions start again on each page. Sorting by left edge makes the result independent of
        // the order in which cells were drawn. Empty cells leave no entry, so the list may be
        // shorter than the columns.
        std::vector<const print::RecordedOp*> l;
        for (const print::RecordedOp& o : j.ops)
            if (o.kind == print::RecordedOp::Text && o.page == op.page &&
                std::abs(o.from.y() - op.from.y()) < 1)
                l.push_back(&o);
        std::sort(l.begin(), l.end(), [](auto a, auto b) { return a->from.x() < b->from.x(); });
        QStringList t;
        for (auto* o : l) t << o->text;
        return t;
    }
    // The recorded operation holds only the start of the text, so its right edge is found by
    // measuring the text again in the font it was drawn with. This is how the right-aligned cells
    // are checked.
    static double droite(const print::RecordedOp& op) {
        return op.from.x() + print::MeasureLine(op.font, op.text);
    }

    // Adds n copies of the model, numbered from 1 to n. Whatever number the model holds is
    // overwritten.
    void cages(int n, const testkit::Cage& modele) {
        for (int i = 1; i <= n; ++i) {
            testkit::Cage c = modele;
            c.ncage = i;
            testkit::AjouteCage(db, c);
        }
    }
};

// Expected amounts go through the application's own formatter, so these tests check which amount
// stands where and not how it is written.
QString montant(double v) {
    return FormatMontant(v);
}

// Sixty rows need three pages here. The test pins the four capacities in the log, the share of
// rows given to each page, and which page gets the opening and closing texts.
TEST_F(LettreImprimee, RowsAreBalancedOverThePagesAndTheClosingTextEndsTheLast) {
    // A page of 30 rows and a half beyond the fixed furniture; 10 lines of opening and 5 of
    // closing text: capacities 15 (one page), 20 (first), 30 (further), 25 (last).
    print::Printer& p = print::printer();
    // The row height must be measured in the letter's font before the page is built, because the
    // page height is computed from it.
    p.SetFontName("Arial");
    p.SetFontSize(12);
    const double h = std::nearbyint(p.TextHeight("A"));
    // The spare half row keeps the capacity at 30 whatever small rounding the layout does. Ten
    // opening lines leave 20 rows, five closing lines leave 25, and both together leave 15.
    pageDe(96 * 56.68 + 30.5 * h);
    ReglagesLettre r = reglages(1);
    QStringList haut, bas;
    for (int i = 0; i < 10; ++i) haut << QString("Ligne %1").arg(i);
    for (int i = 0; i < 5; ++i) bas << QString("Fin %1").arg(i);
    r.texte1 = haut.join("\r\n");
    r.texte2 = bas.join("\r\n");
    cages(60, {});
    EXPECT_EQ(Imprime_Confirm(db, r, lettre, etat, {}, {}), 60);
    EXPECT_TRUE(log().contains("PageComplete%=15 PagePremiere%=20 PageSuivante%=30 PageDerniere%=25"));
    const print::RecordedJob& j = job();
    ASSERT_EQ(j.PageCount(), 3);
    EXPECT_TRUE(j.ended);
    EXPECT_EQ(j.setup.title, "DUPONT Jean");
    // 20 + 21 + 19 = 60. The first page is full, and the 40 rows left are shared nearly evenly
    // instead of putting 30 on the second page and 10 on the last.
    const std::vector<int> attendu = {20, 21, 19};
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(j.Texts(k).count("Coq Gaulois"), attendu[static_cast<size_t>(k - 1)]) << k;
        EXPECT_TRUE(j.Texts(k).contains(QString("Page :  %1 / 3 ").arg(k))) << k;
        // The name may stand with or without the title "M.", and either form is accepted on each
        // page.
        EXPECT_TRUE(j.Texts(k).contains("DUPONT Jean") || j.Texts(k).contains("M. DUPONT Jean")) << k;
        EXPECT_EQ(j.Texts(k).contains("Ligne 0"), k == 1) << k;
        EXPECT_EQ(j.Texts(k).contains("Fin 4"), k == 3) << k;
    }
    // The closing text stays on the page.
    const print::RecordedOp* fin = j.FindText("Fin 4");
    ASSERT_TRUE(fin);
    // The recorded position is the top of the line, so one row height is added to test its bottom
    // against the page's height.
    EXPECT_LT(fin->from.y() + h, 96 * 56.68 + 30.5 * h);
    EXPECT_EQ(etat.nbrDocuments, 1);
}

// Two cages are entered in the reverse of their numbers, 12 before 3, so that sorting by number
// and keeping the entry order give different results.
TEST_F(LettreImprimee, TheConfirmationPrintsItsColumnsInTheirPlaces) {
    testkit::AjouteCage(db, {.race = "210101", .seq = 1, .ncage = 12, .jeune = true, .prv = 1234.5});
    const qlonglong cage = testkit::AjouteCage(db, {.seq = 2, .ncage = 3});
    // Yes/no fields are stored as -1 for yes. This cage is the one expected to show "O" under GPE
    // and 4 as its collection number.
    sql("UPDATE InsDet SET PrtGpe = -1, NCollec = 4 WHERE NCage = 3");
    testkit::AjouteBague(db, {.cageId = cage, .numero = "FR-1"});
    testkit::AjouteBague(db, {.cageId = cage, .numero = "FR-2"});
    ReglagesLettre r = reglages(1);
    r.colonnes[7].imprime = true;
    // Asks for the third and fourth names of the race. The Coq has neither, and the row below
    // still expects "Coq Gaulois", its first two names.
    r.nomRace12 = false;
    // The return value counts rows, not cages: two rings make two rows for cage 3, and cage 12
    // adds one.
    EXPECT_EQ(Imprime_Confirm(db, r, lettre, etat, {}, {}), 3);
    const print::RecordedJob& j = job();
    // By cage number: cage 3 and its second ring, then cage 12.
    const auto trois = textes(j, " 3 ");
    ASSERT_EQ(trois.size(), 1u);
    // No price is expected in this row because the cage has none: an empty cell draws no text. The
    // same goes for the ring and collection number missing from cage 12's row.
    EXPECT_EQ(rangDe(j, *trois[0]), (QStringList{" 3 ", "FR-1", "Simple", "A", "Coq Gaulois", "O", " 4 "}));
    const auto douze = textes(j, " 12 ");
    ASSERT_EQ(douze.size(), 1u);
    // Lines 3 and 4 of the race, trimmed; the price grouped with two decimals.
    EXPECT_EQ(rangDe(j, *douze[0]), (QStringList{" 12 ", "Simple", "J", "Nain Fauve", montant(1234.5), "N"}));
    const auto fr2 = textes(j, "FR-2");
    ASSERT_EQ(fr2.size(), 1u);
    EXPECT_EQ(rangDe(j, *fr2[0]), QStringList{"FR-2"}); // a ring line carries its number alone
    EXPECT_LT(trois[0]->from.y(), fr2[0]->from.y());
    EXPECT_LT(fr2[0]->from.y(), douze[0]->from.y());
    // Ring and price right-aligned 57 twips inside their columns: 5 + 10 + 25 mm, 5 + 10 + 25 +
    // 30 + 8 + 70 + 25 mm.
    EXPECT_NEAR(droite(*fr2[0]), std::nearbyint(std::nearbyint(10 * 56.68 + 5) + 25 * 56.68) - 57, 1);
    const print::RecordedOp* prix = j.FindText(montant(1234.5));
    // The same running sum up to the price column: 572, 1989, 3689, 4142, 8110, 9527. The price
    // must therefore end at 9470.
    double x = 5;
    for (double mm : {10, 25, 30, 8, 70, 25}) x = std::nearbyint(mm * 56.68 + x);
    EXPECT_NEAR(droite(*prix), x - 57, 1);
    // A text centred or aligned left is checked by its start instead: the A/J column begins at
    // 3689, and its letter stands 115 twips further, at 3804.
    EXPECT_NEAR(
        j.FindText("J")->from.x(),
        std::nearbyint(std::nearbyint(std::nearbyint(10 * 56.68 + 5) + 25 * 56.68) + 30 * 56.68) + 115, 1);
    EXPECT_TRUE(j.Texts().contains("Prix"));

    // Entry order, and the currency's name heads the price column.
    r.idemSaisie = true;
    lettre.avecDevise = true;
    lettre.libelleDevise = "Franc suisse";
    Imprime_Confirm(db, r, lettre, etat, {}, {});
    const print::RecordedJob& k = job();
    // Entry order puts cage 12 first, the opposite of the first letter.
    EXPECT_LT(textes(k, " 12 ")[0]->from.y(), textes(k, " 3 ")[0]->from.y());
    EXPECT_TRUE(k.Texts().contains("Franc suisse"));
    EXPECT_FALSE(k.Texts().contains("Prix"));
    // Both letters were printed with the same state, so the count has reached 2.
    EXPECT_EQ(etat.nbrDocuments, 2);
}

// With sautNbrA on, a cage takes at least as many lines as its type holds animals. Trios with and
// without rings are placed before single cages, so the distance to the next cage number shows the
// lines used.
TEST_F(LettreImprimee, ACageTakesAsManyLinesAsItsTypeHoldsAnimals) {
    testkit::AjouteCage(db, {.type = "3", .ncage = 1});
    testkit::AjouteCage(db, {.ncage = 2});
    const qlonglong trio = testkit::AjouteCage(db, {.type = "3", .ncage = 3});
    // As many rings as the trio has animals, so the ring lines must replace the blank lines and
    // not be added to them.
    for (const char* b : {"B-1", "B-2", "B-3"}) testkit::AjouteBague(db, {.cageId = trio, .numero = b});
    testkit::AjouteCage(db, {.ncage = 4});
    ReglagesLettre r = reglages(1);
    r.sautNbrA = true;
    Imprime_Confirm(db, r, lettre, etat, {}, {});
    const print::RecordedJob& j = job();
    // Rows are compared by their tops, and the line height comes from the font the row was really
    // drawn in.
    const double pas = textes(j, " 2 ")[0]->from.y() - textes(j, " 1 ")[0]->from.y();
    const double ligne = print::MeasureFont(textes(j, " 1 ")[0]->font).lineHeight;
    // Cage 1 (three animals, no ring): two blank lines after its row.
    EXPECT_NEAR(pas, 3 * ligne, 1);
    // Cage 3: its three rings fill its three lines.
    EXPECT_NEAR(textes(j, " 4 ")[0]->from.y() - textes(j, " 3 ")[0]->from.y(), 3 * ligne, 1);
    // Six rows are read: one each for cages 1, 2 and 4, and three for the rings of cage 3. Eight
    // lines are printed: 3 + 1 + 3 + 1, as cage 1 is padded to three.
    EXPECT_TRUE(log().contains(
        "HauteurLigne=" + QString::number(std::nearbyint(print::MeasureFont({"Arial", 12}).lineHeight)) +
        " ALire=6 AImprimer=8"));
}

// A second ring of the same cage prints without repeating the cage's details. Cages that all bear
// the number 0 must not be taken for such repeats, so each of the three has to show its number and
// race in both letters.
TEST_F(LettreImprimee, UnnumberedCagesEachPrintTheirRow) {
    for (int i = 0; i < 3; ++i) testkit::AjouteCage(db, {.ncage = 0});
    for (int type : {1, 2}) {
        ReglagesLettre r = reglages(type);
        EXPECT_EQ(type == 1 ? Imprime_Confirm(db, r, lettre, etat, {}, {})
                            : Imprime_Retour(db, r, lettre, etat, {}, {}),
                  3);
        EXPECT_EQ(job().Texts().count(" 0 "), 3) << type;
        EXPECT_EQ(job().Texts().count("Coq Gaulois"), 3) << type;
    }
}

// Cage 2 is sold and has three rings, cage 3 is sold without any, and cage 1 is unsold. This gives
// the order a visible effect: 2, 3, 1 with sold cages apart, and 1, 2, 3 by number.
TEST_F(LettreImprimee, TheReturnLetterListsTheSoldCagesFirstWithTheirRings) {
    testkit::AjouteCage(db, {.ncage = 1, .prv = 20});
    const qlonglong vendue = testkit::AjouteCage(db, {.ncage = 2});
    testkit::AjouteCage(db, {.ncage = 3});
    sql("UPDATE InsDet SET Vendu = -1 WHERE NCage IN (2, 3)");
    for (const char* b : {"R-1", "R-2", "R-3"}) testkit::AjouteBague(db, {.cageId = vendue, .numero = b});
    testkit::Insere(db, "RecompenseV3", {{"NRec", 1}, {"CodeRec", "TB"}, {"Montant", 12.0}});
    sql("UPDATE InsDet SET NRec = 1 WHERE NCage = 2");
    ReglagesLettre r = reglages(2);
    r.separerVendue = true;
    // Three ring rows for cage 2 and one row each for cages 3 and 1.
    EXPECT_EQ(Imprime_Retour(db, r, lettre, etat, {}, {}), 5);
    const print::RecordedJob& j = job();
    // at(0) throws when the text was not printed, so a missing cage fails the test instead of
    // reading past an empty list.
    const auto y = [&](const char* t) { return textes(j, t).at(0)->from.y(); };
    EXPECT_LT(y(" 2 "), y(" 3 "));
    EXPECT_LT(y(" 3 "), y(" 1 "));
    EXPECT_EQ(rangDe(j, *textes(j, " 2 ")[0]),
              (QStringList{" 2 ", "Oui", "R-1", "Simple", "A", "Coq Gaulois", "N", "TB"}));
    EXPECT_EQ(rangDe(j, *textes(j, "R-3")[0]), QStringList{"R-3"});
    EXPECT_EQ(rangDe(j, *textes(j, " 1 ")[0]).mid(0, 2), (QStringList{" 1 ", "Non"}));
    EXPECT_TRUE(j.Texts().contains(montant(20)));
    // At their default widths the headings stand whole, each before the next one.
    EXPECT_EQ(ui::test::TextesCroises(j, 1, TitresRetour), QStringList{});
    // Without "Séparer vendue", by cage number; without the Identification column, one row per cage.
    r.separerVendue = false;
    // Column 2 is "Identification" in this letter. Without it the extra rings have nothing to
    // print, and the five rows fall to three.
    r.colonnes[2].imprime = false;
    EXPECT_EQ(Imprime_Retour(db, r, lettre, etat, {}, {}), 3);
    EXPECT_LT(textes(job(), " 1 ")[0]->from.y(), textes(job(), " 2 ")[0]->from.y());
    EXPECT_FALSE(job().Texts().contains("R-1"));
}

// One registration's summary and the box lines expected from it. A case may list only some of the
// lines; the others are not checked.
struct CasBoite {
    const char* nom;
    double cuv, prd, prp, don, recompense, achat;
    bool devise;
    float taux;
    // The sales total in the foreign currency is stored on its own in InsEnt, next to the one in
    // the show's currency.
    double cuvDev;
    // A third text is given only when the letter has a foreign currency, and the row must then
    // hold exactly three.
    std::vector<std::vector<QString>> lignes; // label, amount[, foreign amount]
};

TEST_F(LettreImprimee, TheMoneyBoxIsDrawnFromTheSummary) {
    // The balance is sales - registration + received - donation + prizes - purchases. The first
    // case gives 120 - 30 + 30 - 5 + 15 - 20 = 110. Purchases of 140 turn it into -10, and the
    // label changes to "Reste Du" while the minus sign stays. Foreign amounts are divided by the
    // rate: 20 at 0.5 gives 40.
    const CasBoite cas[] = {
        {"avoir",
         120,
         30,
         30,
         5,
         15,
         20,
         false,
         1,
         0,
         {{"Cumul Vente", montant(120)},
          {"Inscription", montant(30)},
          {"Recu", montant(30)},
          {"Don/Cotisation", montant(5)},
          {"Récompense", montant(15)},
          {"Retenue Achat", montant(20)},
          {"Avoir", montant(110)}}},
        {"reste du",
         120,
         30,
         30,
         5,
         15,
         140,
         false,
         1,
         0,
         {{"Retenue Achat", montant(140)}, {"Reste Du", montant(-10)}}},
        {"devise",
         100,
         20,
         0,
         0,
         0,
         0,
         true,
         0.5f,
         200,
         {{"Cumul Vente", montant(100), montant(200)},
          {"Inscription", montant(20), montant(40)},
          {"Recu", montant(0), montant(0)},
          {"Avoir", montant(80), montant(160)}}},
        // A rate of 0 is taken as 1 (and logged) rather than dividing by it.
        {"taux nul",
         100,
         20,
         0,
         0,
         0,
         0,
         true,
         0,
         100,
         {{"Inscription", montant(20), montant(20)}, {"Avoir", montant(80), montant(80)}}},
    };
    const qlonglong c = testkit::AjouteCage(db, {.ncage = 1});
    testkit::Insere(db, "RecompenseV3", {{"NRec", 1}, {"CodeRec", "TB"}, {"Montant", 15.0}});
    for (const CasBoite& k : cas) {
        SCOPED_TRACE(k.nom);
        // The award worth 15 is attached only in the cases that record prize money. The amount
        // computed from the cages then equals the recorded one, and the prize-money question,
        // which would stop the letter, is not asked.
        sql("UPDATE InsDet SET NRec = ? WHERE CageID = ?", {k.recompense > 0 ? 1 : 0, c});
        sql("UPDATE InsEnt SET CUV = ?, PrD = ?, Prp = ?, Don = ?, Recompense = ?, Achat = ?, CuVDev = ?",
            {k.cuv, k.prd, k.prp, k.don, k.recompense, k.achat, k.cuvDev});
        lettre.avecDevise = k.devise;
        lettre.taux = k.taux;
        lettre.libelleDevise = "Franc suisse";
        Imprime_Retour(db, reglages(2), lettre, etat, {}, {});
        EXPECT_TRUE(dialogs.Asked().empty());
        const print::RecordedJob& j = job();
        // The box is wider when it has a foreign column: its right side moves from 6400 to 7690.
        const double R = k.devise ? 7690 : 6400;
        for (const auto& l : k.lignes) {
            const auto libelle = textes(j, l[0]);
            ASSERT_EQ(libelle.size(), 1u) << l[0].toStdString();
            EXPECT_NEAR(libelle[0]->from.x(), 3120, 0.5);
            const QStringList rang = rangDe(j, *libelle[0]);
            // The exact count also rules out a stray text on the row, such as a foreign amount in
            // a letter without currency.
            ASSERT_EQ(rang.size(), static_cast<qsizetype>(l.size())) << rang.join('|').toStdString();
            EXPECT_EQ(rang[1], l[1]);
            // The show's amount ends at 6250, the foreign one at R - 150.
            for (const print::RecordedOp& op : j.ops)
                if (op.kind == print::RecordedOp::Text && op.page == libelle[0]->page &&
                    std::abs(op.from.y() - libelle[0]->from.y()) < 1 && op.from.x() > 3200) {
                    const double fin = droite(op);
                    EXPECT_TRUE(std::abs(fin - 6250) < 1 || (k.devise && std::abs(fin - (R - 150)) < 1))
                        << fin;
                }
            if (l.size() == 3) {
                EXPECT_EQ(rang[2], l[2]);
            }
        }
        EXPECT_EQ(j.Texts().contains("Franc suisse"), k.devise);
        // The message is expected only for the rate of 0, which comes last in the table: the
        // letters before it must not have logged it.
        EXPECT_EQ(log().contains("Taux de devise nul, pris pour 1"), k.taux == 0);
        if (k.devise) {
            EXPECT_NEAR(j.FindText("Franc suisse")->from.x(), 6600, 0.5);
        }
        // The box's right side.
        const bool cote = std::any_of(j.ops.begin(), j.ops.end(), [&](const print::RecordedOp& op) {
            return op.kind == print::RecordedOp::Line && op.drawWidth == 5 && op.from.x() == R &&
                   op.to.x() == R;
        });
        EXPECT_TRUE(cote);
        // The closing text under the box.
        EXPECT_GT(j.FindText("Salutations")->from.y(), textes(j, k.lignes.back()[0])[0]->from.y());
    }
}

// A letter may cover one category only, but the recorded prize money belongs to the whole
// registration. The comparison must therefore use the awards of both categories, and the answer
// given once must serve for the breeder's other letters.
TEST_F(LettreImprimee, ThePrizeMoneyIsCheckedAgainstAllHisCages) {
    // Awards of 10 in category 1 and 15 in category 2: 25 in all.
    testkit::Insere(db, "RecompenseV3", {{"NRec", 1}, {"CodeRec", "TB"}, {"Montant", 10.0}});
    testkit::Insere(db, "RecompenseV3", {{"NRec", 2}, {"CodeRec", "EX"}, {"Montant", 15.0}});
    testkit::AjouteCage(db, {.ncage = 1, .nrec = 1});
    testkit::AjouteCage(db, {.race = "210101", .ncage = 2, .nrec = 2});
    // Reads the database anew at each call, so it shows what a letter has really written.
    const auto recompense = [&] {
        return ModVOLYRA::MontantDe(db.Scalar("SELECT Recompense FROM InsEnt WHERE CodeEle = 1")).toDouble();
    };
    ReglagesLettre r = reglages(2);

    // Recorded 25: no question on either category's letter.
    sql("UPDATE InsEnt SET Recompense = 25");
    // This letter lists one cage with an award of 10, yet 10 + 15 matches the recorded 25 and
    // nothing is asked. The prefix goes before the name in the job's title.
    EXPECT_EQ(Imprime_Retour(db, r, lettre, etat, 1, "1_"), 1);
    EXPECT_EQ(Imprime_Retour(db, r, lettre, etat, 2, "2_"), 1);
    EXPECT_TRUE(dialogs.Asked().empty());
    EXPECT_EQ(job().setup.title, "2_DUPONT Jean");
    EXPECT_TRUE(job().Texts().contains("Lapin Bélier"));
    EXPECT_FALSE(job().Texts().contains("Coq Gaulois"));

    // Recorded 0: asked; "Non" keeps the record and prints no prize line.
    sql("UPDATE InsEnt SET Recompense = 0");
    // The answer has to be queued before the letter, because the question comes up while it
    // prints.
    dialogs.Answer(ui::vbNo);
    Imprime_Retour(db, r, lettre, etat, {}, {});
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].text, QuestionRecompense({}, dao::Currency::fromDouble(25)));
    EXPECT_EQ(dialogs.Asked()[0].title, "DUPONT Jean");
    EXPECT_EQ(recompense(), 0);
    EXPECT_FALSE(job().Texts().contains("Récompense"));
    // His next category letter keeps the record without asking again.
    Imprime_Retour(db, r, lettre, etat, 2, "2_");
    EXPECT_EQ(dialogs.Asked().size(), 1u);

    // "Oui" keeps the computed amount, which the box then shows and counts.
    etat.recompenseGardee = 0; // another registration's letters
    // Without the reset above, the earlier "Non" would still hold and this answer would be left
    // unused.
    dialogs.Answer(ui::vbYes);
    Imprime_Retour(db, r, lettre, etat, 1, "1_");
    EXPECT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_EQ(recompense(), 25);
    EXPECT_EQ(rangDe(job(), *textes(job(), "Récompense")[0]), (QStringList{"Récompense", montant(25)}));
    // The other amounts of the summary are zero, so the balance is the prize money alone: the full
    // 25, although this letter lists only category 1.
    EXPECT_EQ(rangDe(job(), *textes(job(), "Avoir")[0]), (QStringList{"Avoir", montant(25)}));
    // No queued answer is left over, so each question expected above was really asked.
    EXPECT_EQ(dialogs.Unanswered(), 0);
}

#ifdef STATION
// The dialogs, with another station's statement run the moment a question is asked.
struct DialoguesPendant : ui::ScriptedDialogs {
    // Emptied as it is handed to the other station, so the dialogs that follow in the same letter
    // do not run it again.
    QString autre; // the statement, run once
    QString chemin;
    // Waits for the other process to end before answering. Its change is thus in the database
    // before the letter acts on the reply, and the test does not depend on timing.
    int MsgBox(const QString& text, int style, const QString& title) override {
        if (!autre.isEmpty()) {
            QProcess p;
            p.start(QStringLiteral(STATION), {"sql", chemin, std::exchange(autre, QString())});
            EXPECT_TRUE(p.waitForFinished(-1));
            EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        }
        return ScriptedDialogs::MsgBox(text, style, title);
    }
};

// "Oui" to the prize-money question writes the computed amount only over the one asked about: an
// amount the award desk of another station recorded while the question was shown is kept, told,
// and printed; a registration deleted there is not written again.
TEST_F(LettreImprimee, ThePrizeMoneyKeptIsWrittenOnlyOverTheAmountAsked) {
    testkit::Insere(db, "RecompenseV3", {{"NRec", 1}, {"CodeRec", "TB"}, {"Montant", 25.0}});
    testkit::AjouteCage(db, {.ncage = 1, .nrec = 1});
    // Writes an amount as the conflict message does, which is not the format montant gives for the
    // printed letter.
    const auto euros = [](int e) {
        return ModVOLYRA::TexteValeur(QVariant::fromValue(dao::Currency::fromInt(e)));
    };
    // What the other station does while the question is open, and what must remain. Recording the
    // same 25 there is no conflict, so no message is expected: what is stored already equals what
    // was to be written.
    const struct Cas {
        const char* nom;
        const char* autre; // nullptr: none
        int apres;         // Recompense then, -1: no registration
        QString message;   // after the question, "" for none
    } cas[] = {
        {"another amount recorded there", "UPDATE InsEnt SET Recompense = 30 WHERE CodeEle = 1", 30,
         "Modifié sur un autre poste depuis son chargement :\r\nDUPONT Jean, Montant des récompenses : " +
             euros(30) + " gardé, " + euros(25) + " saisi ici non enregistré"},
        {"the same amount recorded there", "UPDATE InsEnt SET Recompense = 25 WHERE CodeEle = 1", 25, ""},
        {"alone", nullptr, 25, ""},
        {"deleted there", "DELETE FROM InsEnt WHERE CodeEle = 1", -1,
         "Supprimé sur un autre poste depuis son chargement :\r\nDUPONT Jean\r\nRien n'a été enregistré."},
    };
    ReglagesLettre r = reglages(2);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // A case may have deleted the registration, so it is made again when absent. Each case can
        // then run whatever its place in the table.
        if (compte("InsEnt", "CodeEle = 1") == 0) testkit::AjouteInscription(db, {.code = 1});
        // Awards of 25 against a recorded 0 bring the question up, and clearing the kept answer
        // lets it be asked in each case.
        sql("UPDATE InsEnt SET Recompense = 0 WHERE CodeEle = 1");
        etat.recompenseGardee = 0;
        DialoguesPendant d;
        d.chemin = path;
        if (c.autre) d.autre = QString::fromUtf8(c.autre);
        // "Oui" goes to the question and OK to the message about the other station. The last
        // answer stands ready for one more dialog, should there be one.
        d.Answer(ui::vbYes).Answer(ui::vbOK).Answer(ui::vbAbort);
        Imprime_Retour(db, r, lettre, etat, {}, {});
        ASSERT_GE(d.Texts().size(), 1);
        EXPECT_EQ(d.Texts()[0], QuestionRecompense({}, dao::Currency::fromDouble(25)));
        const QVariant stocke = db.Scalar("SELECT Recompense FROM InsEnt WHERE CodeEle = 1");
        if (c.apres < 0) {
            EXPECT_EQ(compte("InsEnt", "CodeEle = 1"), 0);
            ASSERT_GE(d.Texts().size(), 2);
            EXPECT_TRUE(d.Texts()[1].contains(c.message)) << d.Texts()[1].toStdString();
            // With the registration gone there is no amount to compare with the printed letter.
            continue;
        }
        EXPECT_EQ(ModVOLYRA::MontantDe(stocke), dao::Currency::fromInt(c.apres));
        // Everything after the question must be this one message, or nothing at all.
        EXPECT_EQ(d.Texts().mid(1), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // The letter prints the amount the registration holds.
        EXPECT_EQ(rangDe(job(), *textes(job(), "Récompense")[0]),
                  (QStringList{"Récompense", montant(c.apres)}));
    }
}
#endif

// Three ways for a letter not to print normally: no cage, a printer that refuses the job, and a
// setting that cannot be read. Each checks the return value, the jobs recorded and whether the run
// goes on.
TEST_F(LettreImprimee, NoCageNoJobAndAFailedJobIsDrawnAgainOrAbandoned) {
    // A global flag that stops the run. It is cleared here and again before "Ignorer", because
    // "Abandonner" sets it.
    AnnuleTraitement = false;
    ReglagesLettre r = reglages(2);
    QStringList statuts;
    // Collects the status texts by reference. The list is local to the test, so this state must
    // not be used after it.
    etat.statut = [&](const QString& t) { statuts << t; };
    EXPECT_EQ(Imprime_Retour(db, r, lettre, etat, {}, {}), 0);
    EXPECT_TRUE(page->Jobs().empty());
    // The document is counted even though no row was found and no job was opened.
    EXPECT_EQ(etat.nbrDocuments, 1);
    EXPECT_EQ(statuts, QStringList{"Edition Lettre DUPONT Jean"}); // left for the run's message

    testkit::AjouteCage(db, {.ncage = 1});
    // The printer refuses the job: "Réessayer" draws the whole letter again, in one job.
    page->FailNextJob();
    // 4 is the Retry button of the message box, 3 is Abort and 5 is Ignore.
    dialogs.Answer(4);
    EXPECT_EQ(Imprime_Retour(db, r, lettre, etat, {}, {}), 1);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].title, "Voly_Let.Imprime_Retour");
    // Only finished jobs are counted, so a trace of the refused one does not matter. The cage
    // number found once shows that the second drawing did not add to the first.
    const auto finis =
        std::count_if(page->Jobs().begin(), page->Jobs().end(), [](auto& j) { return j.ended; });
    EXPECT_EQ(finis, 1);
    EXPECT_EQ(job().Texts().count(" 1 "), 1);
    EXPECT_FALSE(print::printer().JobOpen());
    EXPECT_EQ(statuts.back(), "");

    // A width that does not read: "Abandonner" ends the letter, with its rows counted, and the run.
    r.colonnes[3].largeur = "3,,0";
    dialogs.Answer(3);
    const size_t avant = page->Jobs().size();
    EXPECT_EQ(Imprime_Retour(db, r, lettre, etat, {}, {}), 1);
    // The job count has not moved: the bad width is met before anything is recorded.
    EXPECT_EQ(page->Jobs().size(), avant);
    EXPECT_TRUE(AnnuleTraitement);
    EXPECT_FALSE(print::printer().JobOpen());
    // "Ignorer" leaves that letter: nothing is drawn from it.
    AnnuleTraitement = false;
    dialogs.Answer(5);
    EXPECT_EQ(Imprime_Retour(db, r, lettre, etat, {}, {}), 1);
    EXPECT_EQ(page->Jobs().size(), avant);
    EXPECT_FALSE(AnnuleTraitement);
    EXPECT_EQ(dialogs.Unanswered(), 0);
}

// Cage 1 has two ring rows and cage 2 has one, so the test can tell a separator between cages from
// one between rows of the same cage.
TEST_F(LettreImprimee, SeparatorsFrameAndRulesSpanTheTickedColumns) {
    const qlonglong cage = testkit::AjouteCage(db, {.ncage = 1});
    testkit::AjouteBague(db, {.cageId = cage, .numero = "FR-1"});
    testkit::AjouteBague(db, {.cageId = cage, .numero = "FR-2"});
    testkit::AjouteCage(db, {.ncage = 2});
    ReglagesLettre r = reglages(1);
    r.ligne = true;
    // Extra height left under a cage's last line, before its separator.
    r.plusHauteur = 100;
    r.colonnes[2].imprime = false; // "Lots" takes no room
    Imprime_Confirm(db, r, lettre, etat, {}, {});
    const print::RecordedJob& j = job();
    // Only ticked columns move x forward. Without "Lots" and the unticked "N° Col" the edges are
    // 572, 1989, 2442, 6410, 7827 and 8394, so A/J begins where "Lots" would have.
    double x = 5;
    std::vector<double> bords;
    for (size_t i = 0; i < 8; ++i)
        if (r.colonnes[i].imprime)
            bords.push_back(x = std::nearbyint(r.colonnes[i].mm().value() * 56.68 + x));
    std::vector<const print::RecordedOp*> horizontales, verticales;
    for (const print::RecordedOp& op : j.ops) {
        if (op.kind != print::RecordedOp::Line) continue;
        // Width 2 picks out the table's inner rules and leaves lines of other widths aside.
        if (op.from.y() == op.to.y() && op.drawWidth == 2) horizontales.push_back(&op);
        if (op.from.x() == op.to.x() && op.drawWidth == 2) verticales.push_back(&op);
    }
    // The head's rule and one separator: none above the first row nor above the ring lines.
    ASSERT_EQ(horizontales.size(), 2u);
    for (auto* h : horizontales) {
        EXPECT_EQ(h->from.x(), 5);
        EXPECT_EQ(h->to.x(), bords.back());
    }
    const double basBague =
        textes(j, "FR-2")[0]->from.y() + print::MeasureFont(textes(j, "FR-2")[0]->font).lineHeight;
    // The separator lies 100 twips, the plusHauteur set above, below the bottom of the last ring
    // line, and the next cage starts 20 twips under it.
    EXPECT_NEAR(horizontales[1]->from.y(), basBague + 100, 0.5);
    EXPECT_NEAR(textes(j, " 2 ")[0]->from.y(), horizontales[1]->from.y() + 20, 0.5);
    // A column rule at the right edge of every ticked column, the last on the frame's side.
    ASSERT_EQ(verticales.size(), bords.size());
    // Compared in drawing order, so the rules must also be drawn from left to right.
    for (size_t i = 0; i < bords.size(); ++i) EXPECT_EQ(verticales[i]->from.x(), bords[i]);
    EXPECT_FALSE(j.Texts().contains("Lots"));
    EXPECT_FALSE(j.Texts().contains("Simple"));
}

// Two letters over two pages, with the memo at the top and then at the bottom. Each one also
// checks the breeder's number and both addresses, which repeat on each page.
TEST_F(LettreImprimee, TheHeadAndTheMemoStandWhereTheyBelong) {
    cages(60, {});
    sql("UPDATE InsEnt SET Memo = 'Apporter les cages'");
    sql("UPDATE Eleveur SET NEleveur = 'FR-0042'");
    lettre.adresseGroupage = "Groupage\r\nM. MARTIN Paul";
    for (PositionMemo memo : {PositionMemo::Haut, PositionMemo::Bas}) {
        ReglagesLettre r = reglages(1);
        r.memo = memo;
        r.nEleveur = true;
        // When breeder numbers are managed the letter shows the one stored in NEleveur; otherwise
        // it shows the breeder's code, 1. The setting is changed along with the memo position only
        // to cover both in one loop.
        ModVOLYRA::GestionNEleveur = memo == PositionMemo::Haut;
        Imprime_Confirm(db, r, lettre, etat, {}, {});
        const print::RecordedJob& j = job();
        ASSERT_EQ(j.PageCount(), 2);
        const int page = memo == PositionMemo::Haut ? 1 : 2;
        EXPECT_EQ(j.Texts(page).count("Apporter les cages"), 1);
        // 3 - page is the other of the two pages.
        EXPECT_EQ(j.Texts(3 - page).count("Apporter les cages"), 0);
        const double yMemo = j.FindText("Apporter les cages")->from.y();
        // At the top the memo stands between the opening text and the table's heading; at the
        // bottom it comes before the closing text.
        if (memo == PositionMemo::Haut) {
            EXPECT_GT(yMemo, j.FindText("Madame, Monsieur,")->from.y());
            EXPECT_LT(yMemo, j.FindText("Cage")->from.y());
        } else {
            EXPECT_LT(yMemo, j.FindText("Salutations")->from.y());
        }
        const QString numero = memo == PositionMemo::Haut ? "N° Eleveur : FR-0042" : "N° Eleveur : 1";
        for (int k = 1; k <= 2; ++k) {
            EXPECT_TRUE(j.Texts(k).contains(numero)) << k;
            EXPECT_TRUE(j.Texts(k).contains("M. MARTIN Paul")) << k;
            EXPECT_TRUE(j.Texts(k).contains("69000 Lyon")) << k;
        }
        const print::RecordedOp* groupe = j.FindText("M. MARTIN Paul");
        // The group leader's address starts 10 mm from the left and the breeder's 105 mm, side by
        // side.
        EXPECT_NEAR(groupe->from.x(), 10 * 56.68, 0.5);
        EXPECT_NEAR(j.FindText("69000 Lyon")->from.x(), 105 * 56.68, 0.5);
    }
}

TEST_F(LettreImprimee, APageTooSmallPrintsNothing) {
    testkit::AjouteCage(db, {.ncage = 1});
    // The page has room for the fixed parts and 100 twips more, which is less than one row of
    // text. The letter still returns its row count, but a message takes the place of the job.
    pageDe(96 * 56.68 + 100);
    EXPECT_EQ(Imprime_Confirm(db, reglages(1), lettre, etat, {}, {}), 1);
    EXPECT_EQ(dialogs.Texts(), QStringList{"Taille de la page trop petite"});
    EXPECT_TRUE(page->Jobs().empty());
}

TEST_F(LettreImprimee, PdfLettersAreNamedByKindAndBreederWithTheirKey) {
    testkit::AjouteCage(db, {.ncage = 1});
    // A name with path separators, which must not be able to choose the folder the PDF is written
    // to.
    testkit::AjouteEleveur(db, {.code = 2, .nom = "../ETC/passwd"});
    testkit::AjouteInscription(db, {.code = 2});
    testkit::AjouteCage(db, {.ele = 2, .ncage = 2});
    const struct {
        int type;
        std::optional<int> categorie;
        QString prefixe, fichier;
    } cas[] = {{1, {}, "", "Confirmation_DUPONT Jean.pdf"}, {2, 1, "1_", "LettreRetour_1_DUPONT Jean.pdf"}};
    for (const auto& k : cas) {
        ReglagesLettre r = reglages(k.type);
        r.pdf = true;
        // The queue is prepared first, then the execution object is held for as long as the letter
        // is printed.
        ASSERT_TRUE(ModPdfCreator::PreparePdf(r.typeDocument));
        const ModPdfCreator::ExecutionPdf execution(r.typeDocument);
        k.type == 1 ? Imprime_Confirm(db, r, lettre, etat, k.categorie, k.prefixe)
                    : Imprime_Retour(db, r, lettre, etat, k.categorie, k.prefixe);
        const QString chemin = QDir(ModPdfCreator::DossierPdfMail()).filePath(k.fichier);
        ASSERT_TRUE(QFileInfo::exists(chemin)) << chemin.toStdString();
        // The key is the breeder's code, and the recipient is found through it. The file's name
        // does not have to be turned back into a breeder.
        EXPECT_EQ(CleFichier(chemin), "1");
        EXPECT_EQ(DestinataireEleveur(db, chemin, r.typeDocument).codeEle, 1);
    }
    // A name that would leave the folder stays in it, and keeps its key.
    ReglagesLettre r = reglages(1);
    r.pdf = true;
    ASSERT_TRUE(ModPdfCreator::PreparePdf(r.typeDocument));
    // The second breeder's letter goes through the same steps, but in a block of its own so that
    // the execution ends before the file is looked for.
    lettre.codeEle = 2;
    {
        const ModPdfCreator::ExecutionPdf execution(r.typeDocument);
        Imprime_Confirm(db, r, lettre, etat, {}, {});
    }
    const QString chemin = ModPdfCreator::FichierPdf(r.typeDocument, "../ETC/passwd");
    // The folder is compared with that of a plain name, "x", in the queue, both made absolute.
    EXPECT_EQ(QFileInfo(chemin).absolutePath(),
              QFileInfo(QDir(ModPdfCreator::DossierPdfMail()).filePath("x")).absolutePath());
    ASSERT_TRUE(QFileInfo::exists(chemin));
    EXPECT_EQ(CleFichier(chemin), "2");
    EXPECT_EQ(DestinataireEleveur(db, chemin, r.typeDocument).codeEle, 2);
    EXPECT_FALSE(QFileInfo::exists(QDir(ModPdfCreator::DossierPdfMail()).filePath("../ETC")));
    ModPdfCreator::RestaurePdfCreator();
}

// The longest values a show's fields take: a breeder's name and address at their columns'
// widths, a group leader as long, a 40-character race with a 40-character second name, the
// longest cage type, 20-character rings, a four-digit cage, a five-digit collection number, the
// longest award code and the largest amounts. Both letters are read back from their PDF on every
// route (the print dialog's PDF file, the system printer's own PDF file, the mail queue's PDF of
// the letter): no two words overlap, none leaves the paper, none of the table crosses a column's
// rule or the frame, and a ring or a number prints whole or not at all.
TEST_F(LettreImprimee, EveryCellStaysInItsColumnWithTheLongestValuesOnEveryRoute) {
    // The PDF is read back with outside tools; where they are missing the test is skipped, not
    // failed.
    if (!pdfwords::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is needed";
    const QString a30 = "Résidence les Tilleuls bâtimen";
    // The doubled quote in "d''Allema" is SQL's way of writing one apostrophe. The texts passed as
    // parameters need no such doubling.
    sql("UPDATE Eleveur SET Pol = 'Mme', Nom = 'DE LA FONTAINE-MARTIN JEAN-PIE', Adr1 = ?, Adr2 = ?, "
        "CdP = '76000', Ville = 'Saint-Martin-de-Boscherville s', Pays = 'République fédérale d''Allema' "
        "WHERE CodeEle = 1",
        {"12 bis avenue du Maréchal Lecl", a30});
    lettre.adresseGroupage = "Groupage\r\nM. MARTIN-DESCHAMPS PAUL-HENRI LO\r\n" + a30 + "\r\n" + a30 +
                             "\r\n76000 Saint-Martin-de-Boscherville s\r\nRépublique fédérale d'Allema";
    testkit::AjouteRace(db, {.code = "110303",
                             .nom = "Petit Papillon Tricolore Noir-jaune sur",
                             .nom2 = "Grand Argenté de Champagne à bavette noi"});
    testkit::AjouteTypeCage(db, {.code = "2", .nom = "Cage double grillagé"});
    const QStringList bagues = {"FR-2026-AB-123456789", "FR-2026-AB-987654321"};
    // Two cages with this award come to 199999.98, the amount recorded below, so the prize-money
    // question does not interrupt the letters.
    testkit::Insere(db, "RecompenseV3", {{"NRec", 1}, {"CodeRec", "Champion 1"}, {"Montant", 99999.99}});
    // Two cages with two rings each make the four rows expected from each letter.
    for (int n : {9998, 9999}) {
        const qlonglong id = testkit::AjouteCage(
            db, {.race = "110303", .type = "2", .ncage = n, .prv = 99999.99, .nrec = 1, .ncollec = 32123});
        for (const QString& b : bagues) testkit::AjouteBague(db, {.cageId = id, .numero = b});
    }
    // Only one of the two cages is marked, so both values of each yes/no column get printed.
    sql("UPDATE InsDet SET Vendu = -1, PrtGPE = -1, Jeune = -1 WHERE NCage = 9998");
    sql("UPDATE InsEnt SET CUV = 9999999.99, PrD = 9999999.99, Prp = 9999999.99, Don = 9999999.99, "
        "Recompense = 199999.98, Achat = 9999999.99, CuVDev = 9999999.99");
    lettre.avecDevise = true;
    lettre.taux = 0.5f;
    lettre.libelleDevise = "Franc suisse";
    const QTemporaryDir dossier;
    enum class Route { Dialogue, FichierImprimante, Courrier };
    for (int type : {1, 2})
        for (int marge : {0, 10})
            for (Route route : {Route::Dialogue, Route::FichierImprimante, Route::Courrier}) {
                SCOPED_TRACE(QStringLiteral("letter %1, margin %2 mm, route %3")
                                 .arg(type)
                                 .arg(marge)
                                 .arg(int(route))
                                 .toStdString());
                // A left margin of 10 mm moves the whole table towards the right edge of the
                // paper, the harder case for long values.
                ModVOLYRA::MargeGauche = marge;
                ReglagesLettre r = reglages(type);
                r.colonnes[7].imprime = true;
                QString pdf = dossier.filePath(
                    QStringLiteral("lettre%1-%2-%3.pdf").arg(type).arg(marge).arg(int(route)));
                // Optional because only the mail route needs it, and because it must be ended
                // before the PDF is read.
                std::optional<ModPdfCreator::ExecutionPdf> execution;
                if (route == Route::Dialogue) print::printer().SetBackend(print::PdfFile(pdf));
                if (route == Route::FichierImprimante)
                    print::printer().SetBackend(print::SystemPrinterToFile(pdf));
                if (route == Route::Courrier) {
                    r.pdf = true;
                    ASSERT_TRUE(ModPdfCreator::PreparePdf(r.typeDocument));
                    execution.emplace(r.typeDocument);
                }
                // Positions are counted from the printable area, while the words of the PDF are
                // counted from the paper's edge. The offset depends on the backend, so it is read
                // once the route has set its own.
                const double gaucheZone =
                    print::printer().backend().PrintableArea(print::OrientationPortrait).left();
                EXPECT_EQ(type == 1 ? Imprime_Confirm(db, r, lettre, etat, {}, {})
                                    : Imprime_Retour(db, r, lettre, etat, {}, {}),
                          4);
                if (route == Route::Courrier) {
                    execution.reset();
                    // The mail queue names its file after the breeder, so the path set earlier for
                    // the other routes is replaced.
                    pdf = ModPdfCreator::FichierPdf(r.typeDocument, "DE LA FONTAINE-MARTIN JEAN-PIE");
                    ModPdfCreator::RestaurePdfCreator();
                }
                // Dialogs shown for one route must not carry over to the next.
                dialogs.Clear();
                ASSERT_TRUE(QFileInfo::exists(pdf)) << pdf.toStdString();
                const std::vector<pdfwords::Word> mots = pdfwords::Words(pdf);
                ASSERT_FALSE(mots.empty());
                EXPECT_EQ(pdfwords::Overlapping(mots), QStringList());
                EXPECT_EQ(pdfwords::OffThePage(mots, pdfwords::PageSize(pdf)), QStringList());
                EXPECT_EQ(pdfwords::TooClose(mots), QStringList());
                EXPECT_EQ(pdfwords::Smaller(mots, ModVOLYRA::TailleLisible), QStringList());
                // A ring and the collection number are whole where they print, or told.
                EXPECT_EQ(pdfwords::Cut(mots, bagues + QStringList{"32123"}), QStringList());
                // A ring too long for its column may be left out, provided this is told; a
                // shortened ring would pass for another one.
                EXPECT_TRUE(testkit::longues::ImprimeOuDit(mots, bagues[0]));
                EXPECT_TRUE(type == 2 || pdfwords::Find(mots, "32123"));
                // The table's words, from its headings to what follows its frame, each between two
                // of its rules: the frame's sides and the right edge of each column.
                const QStringList& largeurs = type == 1 ? LargeursConfirmation : LargeursRetour;
                std::vector<double> regles; // points from the paper's edge
                // The same running sum as the table's, started from the margin: at 10 mm the frame
                // begins at 567 + 5 = 572.
                double x = std::nearbyint(ModVOLYRA::MargeGauche * 56.68) + 5;
                regles.push_back(x);
                for (int i = 0; i < largeurs.size(); ++i) {
                    if (!r.colonnes[static_cast<size_t>(i)].imprime) continue;
                    x = std::nearbyint(largeurs[i].toDouble() * 56.68 + x);
                    regles.push_back(x);
                }
                // Twenty twips make a point, the unit of the PDF words. The offset is added first,
                // while both are still in twips.
                for (double& rg : regles) rg = (rg + gaucheZone) / 20;
                const pdfwords::Word* tete = pdfwords::Find(mots, "Identification");
                // The first word after the table: the closing text in the confirmation, the first
                // line of the money box in the return letter.
                const pdfwords::Word* apres = pdfwords::Find(mots, type == 1 ? "Salutations" : "Cumul");
                ASSERT_TRUE(tete && apres);
                QStringList hors;
                for (const pdfwords::Word& w : mots) {
                    // Keeps the words of page 1 from the headings down to the table's end. The
                    // half point lets headings that sit slightly higher than "Identification"
                    // still count.
                    if (w.page != 1 || w.box.top() < tete->box.top() - 0.5 || w.box.top() >= apres->box.top())
                        continue;
                    // Each word is narrowed by 0.15 point on both sides, so one that merely
                    // touches a rule is not reported.
                    const QRectF b = w.box.adjusted(0.15, 0, -0.15, 0);
                    bool coupe = b.left() < regles.front() || b.right() > regles.back();
                    // A word is across a rule when it starts before it and ends after it; the line
                    // above catches those that leave the frame.
                    for (double rg : regles) coupe = coupe || (b.left() < rg && b.right() > rg);
                    if (coupe) hors << w.text;
                }
                EXPECT_EQ(hors, QStringList()) << "words across a column's rule";
            }
}

} // namespace
