// The rules of the lists on a fresh show: the cages-for-sale layout and its two print runs on the
// recording printer, the award table, the pop-up lists and the address lists typed into a
// document read back from its file.
#include "app/lists/exportword.h"
#include "app/lists/grille.h"
#include "app/lists/pages.h"
#include "app/lists/tableau.h"
#include "app/lists/tests/fixture.h"
#include "core/app/monnaie.h"
#include "core/app/saisie.h"
#include "core/app/tables.h"
#include "core/common/apiini.h"
#include "core/common/globals.h"
#include "platform/print/printer.h"
#include "platform/print/recording.h"
#include "platform/word/templates.h"

#include <QLocale>
#include <QTemporaryDir>
#include <cmath>

using namespace VolyraLists;

namespace {

// ---- page layout

TEST_F(ListesTest, TheLayoutReadsTheEightSeededRowsAndIgnoresASeqOfEight) {
    // Seq 8 lies one past the eight fields, numbered 0 to 7. The row must neither enter the layout
    // nor be lost: the count after the save checks that it is still stored.
    sql("INSERT INTO Etiq2 (CodeEt, Code, Seq, Titre, Aff, PosH, PosL, Size) VALUES ('VT', 'VT', 8, 'Neuf', "
        "-1, 1, 1, "
        "10)");
    // A gap in the seeded rows leaves an empty optional at that index instead of shifting the
    // later fields down, and saving must not create the row again.
    sql("DELETE FROM Etiq2 WHERE CodeEt = 'VT' AND Seq = 3");
    MiseEnPageChargee chargee;
    const MiseEnPage m = LitMiseEnPage(db, &chargee.Stockees);
    chargee.Montree = m;
    EXPECT_FALSE(m[3].has_value());
    ASSERT_TRUE(m[5].has_value());
    EXPECT_EQ(m[5]->Titre, "Prix Vente");
    EXPECT_EQ(m[5]->Constante, "Prix Vente");
    EXPECT_TRUE(m[5]->Bold);
    EXPECT_EQ(m[7]->Color, 255);
    EXPECT_EQ(m[0]->Size, 32);

    MiseEnPage change = m;
    change[5]->PosH = 40.5; // halves to the even whole number: the fields are integers
    // 3.5 goes up to 4 while 40.5 goes down to 40. Cutting off the fraction would give 3 here, and
    // rounding halves up would give 41 there, so the two values together pin the rounding.
    change[5]->PosL = 3.5;
    // The title is changed only to show that it is not saved: it reads back as "Prix Vente", while
    // the tick and the constant changed beside it are kept.
    change[5]->Titre = "Autre";
    change[5]->Aff = false;
    change[5]->Constante = "€";
    ModVOLYRA::ReglagesCharges charges;
    EnregistreMiseEnPage(db, change, 20, chargee, charges);
    const MiseEnPage relue = LitMiseEnPage(db);
    EXPECT_EQ(relue[5]->PosH, 40);
    EXPECT_EQ(relue[5]->PosL, 4);
    EXPECT_EQ(relue[5]->Titre, "Prix Vente");
    EXPECT_FALSE(relue[5]->Aff);
    EXPECT_EQ(relue[5]->Constante, "€");
    EXPECT_FALSE(relue[3].has_value());
    EXPECT_EQ(compte("Etiq2", "CodeEt = 'VT' AND Seq = 8 AND Titre = 'Neuf'"), 1);
    // The spacing is not part of the field rows. The 20 handed to the save goes to the row
    // "ESPACE" of the table N°, its value in Nbr and its description in Txt.
    EXPECT_EQ(ligne(path, "N°", "ESPACE", "Nbr").toDouble(), 20);
    EXPECT_EQ(ligne(path, "N°", "ESPACE", "Txt").toString(), "Espace Liste à Vendre");
}

TEST_F(ListesTest, ThePreviewIsHalfTheWidthAndAQuarterOfTheHeightLessTheSpacing) {
    EXPECT_EQ(TaillePreview(11000, 16000, 0), QSizeF(5500, 4000));
    // The spacing is in millimetres and 56.68 turns it into twips: 20 * 56.68 = 1133.6, of which
    // the preview loses a quarter, 283.4.
    EXPECT_DOUBLE_EQ(TaillePreview(11000, 16000, 0).height() - TaillePreview(11000, 16000, 20).height(),
                     20 * 56.68 / 4);
    // Beyond the preview: pulled back less the label's size, fraction kept; negative: 1.
    EXPECT_DOUBLE_EQ(PositionDansPreview(200, 4000, 300), 3700 / 56.68);
    EXPECT_EQ(PositionDansPreview(-3, 4000, 300), 1);
    // 10 * 56.68 = 566.8, which leaves room for a label of 300 within 4000, so the position comes
    // back unchanged.
    EXPECT_EQ(PositionDansPreview(10, 4000, 300), 10);
}

// ---- cages for sale

TEST_F(ListesTest, CagesForSaleAreThoseOfferedInTheRangeSoldOrNotWithAnEmptyNameForAMissingType) {
    cage(5, "110101", 1, 10);
    // A price of 0 means that the cage is not offered, so it stays out although its number is in
    // the range.
    cage(6, "110101", 1, 0);
    cage(7, "110101", 2, 12.5, "9"); // a cage type without its row
    cage(8, "999999", 1, 10);        // a race without its row: not printed
    cage(30, "110101", 1, 10);
    // True is stored as -1. Cage 5 must still be listed after this, as being sold does not take a
    // cage off the list.
    sql("UPDATE InsDet SET Vendu = -1 WHERE NCage = 5");
    const auto v = CagesAVendre(db, 1, 20);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].NCage, 5);
    EXPECT_EQ(v[0].Type, "Simple");
    EXPECT_EQ(v[0].Race.toString(), "Coq");
    EXPECT_EQ(v[0].Eleveur, "M. DUPONT Jean");
    EXPECT_EQ(v[1].NCage, 7);
    EXPECT_EQ(v[1].Type, "");
    EXPECT_EQ(v[1].PVe, dao::Currency::fromDouble(12.5));
    // Cages 5 to 8 lie below this range and 30 above it. A range without a cage gives an empty
    // list, not an error.
    EXPECT_TRUE(CagesAVendre(db, 10, 20).empty());

    const QLocale l;
    // The expected texts come from the same formatter as the application's, so the test holds
    // whatever decimal sign and currency the machine uses. Entry 5 of the values is the price, and
    // entry 2, checked below, the cage number.
    for (const auto& [decimales, attendu] : std::vector<std::pair<int, QString>>{
             {2, ModVOLYRA::TexteMonnaie(dao::Currency::fromDouble(12.5), 2)},
             {0, ModVOLYRA::TexteMonnaie(dao::Currency::fromDouble(12.5), 0)}})
        EXPECT_EQ(ValeursCage(v[1], "Expo", "", "", decimales)[5].toString(), attendu) << decimales;
    EXPECT_EQ(ValeursCage(v[1], "Expo", "", "", 2)[2].toString(), print::NumberText(7)); // " 7 "
}

// Starts each printing test with a recording printer and the seeded layout with every field
// unticked, so that a text found in the job comes from a field that the test ticked itself.
class Impression : public ListesTest {
protected:
    PageVente page;
    void SetUp() override {
        ListesTest::SetUp();
        enregistreur();
        page.Champs = LitMiseEnPage(db);
        // Each optional is dereferenced without a check. That holds because a fresh show has all
        // eight rows; a test that deletes one must do so after this point.
        for (auto& c : page.Champs) c->Aff = false;
    }
    // Ticks the field as well as returning it, so a bare call such as champ(2) is enough to have
    // it printed. The reference points into page and is lost if page.Champs is assigned again.
    ChampPage& champ(int n) {
        auto& c = *page.Champs[static_cast<size_t>(n)];
        c.Aff = true;
        return c;
    }
    // Looked up afresh at each call, so after a second run it means the new job and no longer the
    // first.
    const print::RecordedJob& job() { return enregistreur().Last(); }
    // Matches the whole text, not a part of it, and keeps the order of printing: for one cage,
    // entry 0 is the upper copy and entry 1 the lower. The pointers lead into the recorded job and
    // own nothing.
    std::vector<const print::RecordedOp*> textes(const QString& t) {
        std::vector<const print::RecordedOp*> out;
        for (const auto& op : job().ops)
            if (op.kind == print::RecordedOp::Text && op.text == t) out.push_back(&op);
        return out;
    }
};

TEST_F(Impression, DesignedPagesGiveOneSheetPerCageWithBothCopiesOfTheTickedFieldsOnly) {
    // Three cages with two copies each: a ticked field must appear 3 * 2 = 6 times over the run,
    // and exactly twice for a text that belongs to one cage.
    for (int n : {1, 2, 3}) cage(n, "110101", 1, 10);
    ChampPage& numero = champ(2);
    numero.Constante = "N"; // one character: not printed
    numero.PosH = 10;
    numero.PosL = 20;
    numero.Size = 20;
    champ(6).Constante = "De"; // two characters: printed with a blank
    page.Espace = 10;
    ImprimePages(CagesAVendre(db, 0, 100), page, "Expo", 2, {});
    ASSERT_TRUE(job().ended);
    EXPECT_EQ(job().PageCount(), 3);
    // The number with its sign blank, as a number prints.
    EXPECT_TRUE(textes("2").empty());
    const auto deux = textes(print::NumberText(2));
    ASSERT_EQ(deux.size(), 2u);
    // Positions are those of the half-size preview, so the page doubles them: 20 * 2 = 40 mm from
    // the left and 10 * 2 = 20 mm from the top.
    EXPECT_NEAR(deux[0]->from.x(), 20 * 56.68 * 2, 0.01);
    EXPECT_NEAR(deux[0]->from.y(), 10 * 56.68 * 2, 0.01);
    // The lower copy stands 145 mm further down plus the spacing of 10. The field doubles to 20,
    // so it starts at 20 + 145 + 10 = 175 mm.
    EXPECT_NEAR(deux[1]->from.y(), (10 * 2 + 145 + 10) * 56.68, 0.01);
    EXPECT_EQ(deux[0]->font.size, 20);
    EXPECT_TRUE(textes("N ").empty());
    EXPECT_EQ(textes("De ").size(), 6u);
    EXPECT_EQ(textes("M. DUPONT Jean").size(), 6u);
    // The cage type and the show's name are both known to the run, but their fields are not
    // ticked, so neither may appear.
    EXPECT_TRUE(textes("Simple").empty());
    EXPECT_TRUE(textes("Expo").empty());
}

TEST_F(Impression, TheTopTextPrintsLineByLineAfterItsConstantAndALowFieldIsMovedUp) {
    cage(1, "110101", 1, 10);
    ChampPage& haut = champ(ChampDebut);
    haut.Constante = "Info";
    haut.PosL = 10;
    haut.PosH = 5;
    ChampPage& bas = champ(ChampFin);
    // Doubled to 140 and moved down by 145, the lower copy would start at 285 mm even before the
    // spacing. A line of 72 points needs about 25 mm more, which is past the foot of an A4 sheet.
    bas.PosH = 70;
    bas.Size = 72;
    page.Debut = "un\ndeux\ntrois";
    page.Fin = "fin";
    ImprimePages(CagesAVendre(db, 0, 100), page, "Expo", 2, {});
    const auto un = textes("un"), deux = textes("deux"), trois = textes("trois");
    ASSERT_EQ(un.size(), 2u);
    ASSERT_EQ(trois.size(), 2u);
    // The second and third lines start where the first does, after the constant, and do not fall
    // back to the field's own left edge.
    EXPECT_DOUBLE_EQ(un[0]->from.x(), deux[0]->from.x());
    EXPECT_DOUBLE_EQ(un[0]->from.x(), trois[0]->from.x());
    // 10 * 56.68 * 2 is where the constant "Info" begins; the text must stand to the right of it.
    EXPECT_GT(un[0]->from.x(), 10 * 56.68 * 2);
    EXPECT_LT(un[0]->from.y(), deux[0]->from.y());
    const auto fin = textes("fin");
    ASSERT_EQ(fin.size(), 2u);
    // The measuring font must repeat the field's name, size and styles, or the line height below
    // would differ from the one used when the field was moved up.
    print::PrintFont f;
    f.name = bas.Police;
    f.size = 72;
    f.underline = bas.Under;
    f.bold = bas.Bold;
    const double hauteur = print::MeasureFont(f).lineHeight;
    // Only the lower copy is at risk. Its top is pulled up until the line ends 1000 twips above
    // the bottom of the printable area.
    EXPECT_NEAR(fin[1]->from.y() + hauteur + 1000, enregistreur().PrintableArea(1).height(), 1);
    EXPECT_EQ(fin[1]->color, QColor(255, 0, 0));
}

// The page of a new show as seeded, for an association of a common length, on a printer that keeps
// an unprintable border: no field prints over another, by its width as by its start (the cage
// number stood over the association's name, "Rh1in"), and every one stands inside the printable
// width, in the upper copy as in the lower.
TEST_F(Impression, TheSeededPageHasNoFieldOverAnother) {
    // A long race name, a number of four digits and a price with decimals make the fields wide, as
    // an overlap depends on the width of the text and not only on where it starts.
    testkit::AjouteRace(db, {.code = "120101", .nom = "Wyandotte naine"});
    cage(1234, "120101", 1, 125.5);
    // SetUp unticked every field; reading the layout again brings back the ticks as seeded, which
    // are what this test is about.
    page.Champs = LitMiseEnPage(db);
    page.Debut = "Exposition avicole\r\nde printemps";
    page.Fin = "Cage vendue : voir le secrétariat";
    // A4 in twips, at 1440 to the inch: about 11905.5 by 16837.8. The border below takes 240 from
    // each side, which leaves a printable width of about 11425.5.
    const QSizeF a4(210 / 25.4 * 1440, 297 / 25.4 * 1440);
    auto bordure =
        std::make_unique<print::RecordingBackend>(a4, QRectF(QPointF(240, 240), a4 - QSizeF(480, 480)));
    // Taken before the pointer is handed over. Moving the unique_ptr changes the owner but not the
    // object's address, so this reference stays good while the printer holds the recorder.
    const print::RecordingBackend& rec = *bordure;
    // The fixture's own recorder is kept here and put back after the run, so that later tests do
    // not print on the narrower page.
    std::unique_ptr<print::Backend> avant = print::printer().ExchangeBackend(std::move(bordure));
    ImprimePages(CagesAVendre(db, 0, 10000), page, QString::fromUtf8("Société Avicole du Rhin"), 2, {});
    std::vector<const print::RecordedOp*> places;
    for (const print::RecordedOp& op : rec.Last().ops)
        if (op.kind == print::RecordedOp::Text) places.push_back(&op);
    const double largeur = rec.PrintableArea(print::OrientationPortrait).width();
    // The recording stays alive, given back, while its texts are read.
    const std::unique_ptr<print::Backend> rendu = print::printer().ExchangeBackend(std::move(avant));

    // At least nine texts in each of the two copies. Without this floor an empty job would pass
    // the loops below.
    ASSERT_GE(places.size(), 2u * 9);
    for (size_t i = 0; i < places.size(); ++i) {
        const QRectF a = places[i]->Place();
        EXPECT_LE(a.right(), largeur) << places[i]->text.toStdString();
        // Starting at i + 1 compares each pair once. The pairs also mix the two copies, so an
        // upper field that runs down into the lower copy is found too.
        for (size_t k = i + 1; k < places.size(); ++k) {
            const QRectF commun = a.intersected(places[k]->Place());
            // Two texts collide only when they share more than 1 twip in both directions.
            // Neighbours that merely touch, or stand in line with each other, pass.
            EXPECT_FALSE(commun.width() > 1 && commun.height() > 1)
                << places[i]->text.toStdString() << " / " << places[k]->text.toStdString();
        }
    }
}

TEST_F(Impression, ThePlainListScalesTheTickedColumnsCutsTheRaceAndRightAlignsThePrice) {
    champ(2);
    champ(6);
    // Two columns are ticked, with base widths of 15 and 50. They are stretched to the 210 - 10 =
    // 200 mm beside the margin: 15 / 65 * 200 = 46.15 gives 46, and 50 / 65 * 200 = 153.85 gives
    // 154.
    const auto l = LargeursColonnes(page, 210 * 56.68, 10);
    EXPECT_EQ(l[2], std::lround(std::nearbyint(15.0 / 65 * 200)));
    EXPECT_EQ(l[6], std::lround(std::nearbyint(50.0 / 65 * 200)));

    // Forty wide letters make the name too long for its column, so that it has to be cut.
    sql("UPDATE Animaux SET Nom = ? WHERE CodeAni = '110101'", {QString(40, QLatin1Char('W'))});
    cage(1, "110101", 1, 12.5);
    champ(4);
    champ(5);
    ReglagesListe r;
    r.Police = "Arial";
    r.Taille = 10;
    r.MargeGauche = 10;
    // A fixed date and time make the whole title predictable. Its format still follows the
    // machine's locale, hence the same QLocale calls in the expected text.
    r.Maintenant = QDateTime(QDate(2026, 3, 7), QTime(14, 30));
    ImprimeListe(CagesAVendre(db, 0, 100), page, "Expo", 2, r, {});
    ASSERT_TRUE(job().ended);
    const QLocale loc;
    EXPECT_EQ(textes("Liste des cages à vendre le " + loc.toString(QDate(2026, 3, 7), QLocale::ShortFormat) +
                     " à " + loc.toString(QTime(14, 30), QLocale::ShortFormat))
                  .size(),
              1u);
    // Worked out again because four columns are ticked by now and the recorder's printable width
    // replaces the 210 mm used above.
    const auto largeurs = LargeursColonnes(page, enregistreur().PrintableArea(1).width(), 10);
    const QStringList t = job().Texts();
    // How many letters survive depends on the font's measures, so the printed race is found by its
    // start and not by its full text.
    QString race;
    for (const QString& s : t)
        if (s.startsWith("WW")) race = s;
    ASSERT_FALSE(race.isEmpty());
    EXPECT_LT(race.size(), 40);
    print::PrintFont f;
    f.name = "Arial";
    f.size = 10;
    // The cut keeps as many letters as fit in the column less a gap of 5 mm: this text fits, and
    // with one more W it would not.
    EXPECT_LT(print::MeasureLine(f, race), (largeurs[4] - 5) * 56.68);
    EXPECT_GE(print::MeasureLine(f, race + "W"), (largeurs[4] - 5) * 56.68);
    const QString prix = ModVOLYRA::TexteMonnaie(dao::Currency::fromDouble(12.5), 2);
    const auto p = textes(prix);
    ASSERT_EQ(p.size(), 1u);
    // Columns 2, 4 and 5 follow the left margin of 10 in that order, so their sum is the right
    // edge of the price column. The price ends 5 mm before it.
    const double fin = (10 + largeurs[2] + largeurs[4] + largeurs[5] - 5) * 56.68;
    EXPECT_NEAR(p[0]->from.x() + print::MeasureLine(f, prix), fin, 0.5);
    // The captions of the ticked boxes head the columns.
    for (const char* c : {"Cage", "Animal", "Prix Vente", "Eleveur"}) EXPECT_TRUE(t.contains(c)) << c;
}

TEST_F(Impression, ALongListStartsANewPageWithItsTitleAndCaptions) {
    champ(2);
    for (int n = 1; n <= 80; ++n) cage(n, "110101", 1, 10);
    ReglagesListe r;
    // The current time will do here, as only the fixed start of the title is compared.
    r.Maintenant = QDateTime::currentDateTime();
    ImprimeListe(CagesAVendre(db, 0, 100), page, "Expo", 2, r, {});
    ASSERT_GE(job().PageCount(), 2);
    const QStringList p2 = job().Texts(2);
    // Makes sure that both entries exist before they are read: on a following page the title comes
    // first and the caption second.
    ASSERT_GE(p2.size(), 2);
    EXPECT_TRUE(p2[0].startsWith("Liste des cages à vendre le ")) << p2.join("|").toStdString();
    EXPECT_EQ(p2[1], "Cage");
    // Checks that the break came in time: no text of the first page may start below the printable
    // height.
    for (const auto& op : job().ops)
        if (op.kind == print::RecordedOp::Text && op.page == 1) {
            EXPECT_LE(op.from.y(), enregistreur().PrintableArea(1).height());
        }
}

TEST_F(Impression, AFailureMidRunStillEndsTheDocument) {
    for (int n : {1, 2}) cage(n, "110101", 1, 10);
    champ(2).Size = 10;
    int appels = 0;
    SuiviImpression s;
    s.Avance = [&](long, long) {
        // Fails at the first report of progress, in the middle of the run and with the document
        // already open on the printer.
        if (++appels == 1) throw print::Error(482, "Imprimante");
    };
    // The error must reach the caller and the document must be ended all the same. One page is
    // recorded of the two expected, so the run stopped at once.
    EXPECT_THROW(ImprimePages(CagesAVendre(db, 0, 100), page, "Expo", 2, s), print::Error);
    EXPECT_TRUE(job().ended);
    EXPECT_EQ(job().PageCount(), 1);
}

// ---- award table

TEST(DispositionTableau, CellWidthOffsetColumnsAndRowsFollowTheSizeAndMargins) {
    // For these sizes the base width is 2.5 times the size and the offset 1.5 times, without the
    // fraction: size 5 gives 12 for 12.5 and 7 for 7.5.
    const struct { int taille, base, decalage; } cas[] = {{4, 10, 6}, {5, 12, 7}, {6, 15, 9}, {8, 20, 12}};
    const double w = 210 * 56.68, h = 297 * 56.68;
    for (const auto& c : cas) {
        const auto d = DisposeTableau(w, h, 5, 10, 0, c.taille);
        EXPECT_EQ(d.LargeurBase, c.base) << c.taille;
        EXPECT_EQ(d.Decalage, c.decalage) << c.taille;
        // With margins of 10 and 0, 200 mm are left. At size 5 that is 200 / 12 = 16.67, so 17
        // columns, and each becomes 200 / 17 = 11.76, cut to 11: narrower than the base width.
        EXPECT_EQ(d.Colonnes, std::lround(std::nearbyint(200.0 / c.base))) << c.taille;
        EXPECT_EQ(d.Largeur, static_cast<int>(200.0 / d.Colonnes)) << c.taille;
    }
    // 9.5 base cells between the margins: rounded to 10 narrower columns.
    const auto d = DisposeTableau((9.5 * 20 + 10) * 56.68, h, 5, 10, 0, 8);
    EXPECT_EQ(d.Colonnes, 10);
    EXPECT_EQ(d.Largeur, 19);
    const int r = static_cast<int>(std::nearbyint((h - 5 * 56.68) / 340.08));
    const auto e = DisposeTableau(w, h, 5, 10, 0, 8);
    // A row is 340.08 twips, or 6 mm. On A4, 16550.56 / 340.08 = 48.67 rounds to 49, but 49 rows
    // below the top margin with 56 to spare need 17003.3 of the 16833.96 there are, so one row is
    // dropped and 48 remain.
    EXPECT_EQ(e.Lignes, h < 5 * 56.68 + r * 340.08 + 56 ? r - 1 : r);
    EXPECT_EQ(e.YBas, std::lround(std::nearbyint(5 * 56.68 + e.Lignes * 340.08)));
    // Margins that leave no room still give one cell, not a division by zero.
    EXPECT_EQ(DisposeTableau(1000, 1000, 99, 99, 99, 8).Colonnes, 1);
}

class Tableau : public ListesTest {
protected:
    void SetUp() override {
        ListesTest::SetUp();
        sql("INSERT INTO RecompenseV3 (NRec, CodeRec, NomRec) VALUES (1, 'EX', 'Excellent')");
        enregistreur();
    }
};

TEST_F(Tableau, ACageWithoutAwardOrWithAnUnknownAwardPrintsItsNumberAlone) {
    // Stored out of number order, so that the order of the result has to come from the query.
    // Award 7 has no row, and cage number 0 is an ordinary entry that must be kept.
    testkit::AjouteCage(db, {.ncage = 2, .nrec = 1});
    testkit::AjouteCage(db, {.ncage = 1, .nrec = 0});
    testkit::AjouteCage(db, {.ncage = 3, .nrec = 7});
    testkit::AjouteCage(db, {.ncage = 0});
    const auto c = CagesTableau(db);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].NCage, 0);
    EXPECT_EQ(c[1].Code, "");
    EXPECT_EQ(c[2].Code, "EX");
    EXPECT_EQ(c[3].Code, "");
}

TEST_F(Tableau, AnExactMultipleOfAPageFillsItAndOneMoreStartsAFullyRuledPage) {
    const QSizeF a = enregistreur().PrintableArea(1).size();
    const auto d = DisposeTableau(a.width(), a.height(), 5, 10, 0, 8);
    // The number of cages that fills a page to its last cell. At exactly this count no empty
    // second page may follow.
    const int parPage = d.Colonnes * d.Lignes;
    std::vector<CageTableau> cages;
    for (int i = 1; i <= parPage; ++i) cages.push_back({i, i == 1 ? "EX" : ""});
    ImprimeTableau(cages, d, true, "Arial", {});
    EXPECT_EQ(enregistreur().Last().PageCount(), 1);
    cages.push_back({parPage + 1, ""});
    ImprimeTableau(cages, d, true, "Arial", {});
    const auto& job = enregistreur().Last();
    EXPECT_EQ(job.PageCount(), 2);
    int lignes2 = 0;
    for (const auto& op : job.ops)
        if (op.kind == print::RecordedOp::Line && op.page == 2) ++lignes2;
    // Though it holds a single cage, the second page gets its full grid: one horizontal line more
    // than it has rows and one vertical line more than it has columns.
    EXPECT_EQ(lignes2, d.Lignes + 1 + d.Colonnes + 1);
    // The code ends 50 twips before its cell's right line.
    const auto* ex = job.FindText("EX");
    ASSERT_NE(ex, nullptr);
    print::PrintFont f;
    f.name = "Arial";
    f.size = 8;
    EXPECT_NEAR(ex->from.x() + print::MeasureLine(f, "EX"), (10 + d.Largeur) * 56.68 - 50, 0.5);
}

TEST_F(Tableau, LeftAlignedCodesStartAtTheOffsetAndSettingsComeBackFromTables) {
    const QSizeF a = enregistreur().PrintableArea(1).size();
    const auto d = DisposeTableau(a.width(), a.height(), 5, 10, 0, 5);
    ImprimeTableau({{1, "EX"}, {2, "TB"}}, d, false, "Arial", {});
    const auto* ex = enregistreur().Last().FindText("EX");
    ASSERT_NE(ex, nullptr);
    // Size 5 has an offset of 7, so with the left margin of 10 the code of the first cell starts
    // at 17 mm.
    EXPECT_NEAR(ex->from.x(), (10 + 7) * 56.68, 0.01);

    ReglagesTableau r = LitReglagesTableau();
    EXPECT_EQ(r.Haut, 5);
    EXPECT_EQ(r.Gauche, 10);
    EXPECT_EQ(r.Droite, 0);
    EXPECT_TRUE(r.AligneDroite);
    EXPECT_EQ(r.Taille, 8);
    // A stored margin is taken as it stands, but the size 11 is not accepted and reads back as 8,
    // the value used when nothing is stored.
    APIINI::WriteINIString(SectionIni, "Marge_Haut_Recompense", "7", FichierIni);
    APIINI::WriteINIString(SectionIni, "Police_Size_Recompense", "11", FichierIni);
    EXPECT_EQ(LitReglagesTableau().Haut, 7);
    EXPECT_EQ(LitReglagesTableau().Taille, 8);
    // In order: top, left, right, right alignment and size. Each differs from its default, so a
    // setting that was not saved would show when read back.
    r = {3, 4, 2, false, 6};
    ModVOLYRA::ReglagesCharges charges;
    EnregistreMarges(charges, r);
    EnregistreTaille(6);
    const ReglagesTableau relu = LitReglagesTableau();
    EXPECT_EQ(relu.Haut, 3);
    EXPECT_EQ(relu.Gauche, 4);
    EXPECT_EQ(relu.Droite, 2);
    EXPECT_FALSE(relu.AligneDroite);
    EXPECT_EQ(relu.Taille, 6);
    // Saving the margins also leaves a row in the table PM, whose Txt holds the name of the
    // setting and not its value.
    EXPECT_EQ(ligne(path, "PM", "MrgDroRec", "Txt").toString(), "Marge_Droite_Recompense");
}

// ---- pop-up lists

TEST_F(ListesTest, ABreedersCagesComeInNumberOrderWithTheirAwardAndAnEmptyRaceWhenMissing) {
    sql("INSERT INTO RecompenseV3 (NRec, CodeRec, NomRec) VALUES (1, 'EX', 'Excellent')");
    testkit::AjouteCage(db, {.ncage = 12});
    testkit::AjouteCage(db, {.ncage = 5, .nrec = 1});
    testkit::AjouteCage(db, {.race = "999999", .ncage = 40});
    // Belongs to the other breeder and must not turn up in the list.
    testkit::AjouteCage(db, {.ele = 2, .ncage = 41});
    // The name is typed in small letters while the row has "DUPONT Jean": the search ignores case.
    const auto l = CagesParEleveur(db, "dupont jean");
    ASSERT_TRUE(l.has_value());
    EXPECT_EQ(*l, (std::vector<QStringList>{{"5", "Coq", "EX"}, {"12", "Coq", ""}, {"40", "", ""}}));
    // An unknown breeder gives no value at all, which a caller can tell from a known breeder
    // without cages.
    EXPECT_FALSE(CagesParEleveur(db, "Inconnu").has_value());
    // Every row ends with a line break, the last one included, and an empty cell keeps its tab so
    // that the columns stay aligned when pasted.
    EXPECT_EQ(TexteCopie(*l), "5\tCoq\tEX\r\n12\tCoq\t\r\n40\t\t\r\n");
}

TEST_F(ListesTest, ARacesBreedersComeByNameThenCageNumber) {
    // Entered in mixed order. The name decides first and the number only within one name, so cage
    // 20 of DUPONT comes before cage 3 of MARTIN.
    for (auto [ele, n] : std::vector<std::pair<int, int>>{{2, 9}, {1, 8}, {2, 3}, {1, 20}})
        testkit::AjouteCage(db, {.ele = ele, .ncage = n});
    const EleveursRace e = EleveursParRace(db, "110101");
    EXPECT_EQ(e.NomRace, std::optional<QString>("Coq"));
    EXPECT_EQ(e.Lignes,
              (std::vector<QStringList>{
                  {"8", "DUPONT Jean"}, {"20", "DUPONT Jean"}, {"3", "MARTIN Paul"}, {"9", "MARTIN Paul"}}));
    const EleveursRace vide = EleveursParRace(db, "999999");
    EXPECT_FALSE(vide.NomRace.has_value());
    EXPECT_TRUE(vide.Lignes.empty());
}

// ---- address lists

TEST(RequeteExport, IsMadeOfTheFixedTextsOnly) {
    ChoixExport c;
    EXPECT_EQ(RequeteExport(c), "SELECT Eleveur.* FROM Eleveur Where ((Eleveur=-1) ) ");
    c.Membre = FiltreOui;
    c.Tri = {"Nom", "Ville"};
    EXPECT_EQ(RequeteExport(c),
              "SELECT Eleveur.* FROM Eleveur Where ((Eleveur=-1) And (Mbr=-1) ) ORDER BY Nom, Ville");
    c.Table = TableExport::EleveurEtAcheteur;
    // "Non" asks for 0 and "Oui" for -1, while a filter left alone adds no condition.
    c.Participant = FiltreNon;
    c.Tag2 = FiltreOui;
    // Only an entry that is exactly a known field name is used for sorting. This one is dropped
    // whole, and as it was the only one, ORDER BY goes too.
    c.Tri = {"Nom; DROP TABLE Eleveur"};
    EXPECT_EQ(RequeteExport(c),
              "SELECT Eleveur.* FROM Eleveur Where ((Eleveur=-1) And (Acheteur=-1) And (Mbr=-1) "
              "And (Prt=0) And (Tag2=-1) ) ");
    c.Table = TableExport::Acheteur;
    // The member and participant filters are still set in c, but they do not apply to buyers and
    // are left out; the tag filter stays.
    EXPECT_EQ(RequeteExport(c), "SELECT Eleveur.* FROM Eleveur Where ((Acheteur=-1) And (Tag2=-1) ) ");
    c.Table = TableExport::Juge;
    c.Tri = {"Nom"};
    // Judges have none of these filters, so even the tag that is still set adds nothing and the
    // query has no Where.
    EXPECT_EQ(RequeteExport(c), "SELECT Juge.* FROM Juge ORDER BY Nom");
}

class Export : public ListesTest {
protected:
    void SetUp() override {
        ListesTest::SetUp();
        // Has no Where, so it sets both breeders alike. The next statement then changes breeder 2
        // and has to come after it.
        sql("UPDATE Eleveur SET Eleveur = -1, Mbr = 0, Adr1 = 'Rue 1', Adr2 = NULL, Ind = '33', Tel = "
            "'388123456', "
            "Portable = NULL, Bureau = NULL, Fax = NULL, NEleveur = 'N7', DerPrt = '2025-11-02 00:00:00'");
        sql("UPDATE Eleveur SET Mbr = -1, Ind = NULL, Tel = NULL WHERE CodeEle = 2");
        testkit::Insere(db, "Juge", {{"CodeJuge", 1}, {"Nom", "Albert"}, {"Ind", "32"}, {"Tel", "0475"}});
    }
};

TEST_F(Export, LinesCarryFourPhoneColumnsUnderFourCaptionsWrittenAsStoredWithoutTheMask) {
    // The mask settings are globals shared by the whole program, so each test that depends on them
    // sets them before it reads a line.
    ModVOLYRA::MasqueTelActif = false;
    ChoixExport c;
    c.Tri = {"Nom"};
    EXPECT_EQ(EnteteExport(c), "Nom\tAdr1\tAdr2\tCdP\tVille\tPays\tInd\tTel\tPortable\tBureau\tFax");
    const auto l = LignesExport(db, c);
    ASSERT_EQ(l.size(), 2u);
    const QStringList dupont = l[0].split('\t');
    // The eight boxes ticked by default make eleven columns, because the telephone box alone
    // stands for Tel, Portable, Bureau and Fax.
    ASSERT_EQ(dupont.size(), 11);
    EXPECT_EQ(dupont[0], "DUPONT Jean");
    EXPECT_EQ(dupont[2], "");
    EXPECT_EQ(dupont[6], "33");
    EXPECT_EQ(dupont[7], "388123456");
    // A person without a number still gets the dialling code and the four phone columns, empty, so
    // each line matches the captions.
    EXPECT_EQ(l[1].split('\t').mid(6), QStringList({"", "", "", "", ""}));

    c.Champs[ExpDerPrt] = c.Champs[ExpNEleveur] = true;
    c.Champs[ExpDerAchat] = true; // hidden for breeders: not written
    const QStringList d = LignesExport(db, c)[0].split('\t');
    // Two columns more than the eleven before: the last participation, as a date without its time,
    // and the breeder's number.
    ASSERT_EQ(d.size(), 13);
    EXPECT_EQ(d[11], QLocale().toString(QDate(2025, 11, 2), QLocale::ShortFormat));
    EXPECT_EQ(d[12], "N7");

    c.Membre = FiltreOui;
    std::vector<QString> premiers;
    // The third argument receives the first column of each line, in the same order as the lines.
    EXPECT_EQ(LignesExport(db, c, &premiers).size(), 1u);
    EXPECT_EQ(premiers, std::vector<QString>({"MARTIN Paul"}));
}

TEST_F(Export, WithTheMaskTheDiallingCodeTakes0000AndJudgesHaveEmptyPhoneColumns) {
    ModVOLYRA::MasqueTelActif = true;
    ModVOLYRA::MasqueTel = "## ## ## ## ##";
    ChoixExport c;
    c.Tri = {"Nom"};
    const QStringList d = LignesExport(db, c)[0].split('\t');
    EXPECT_EQ(d[6], "00 33");
    EXPECT_EQ(d[7], ModVOLYRA::FormatTelephone("388123456", ModVOLYRA::MasqueTel));
    EXPECT_EQ(TelephoneExport("0", "00 00"), "");
    // A text that is not a plain number is written as stored, even with the mask in use.
    EXPECT_EQ(TelephoneExport("03-88", "00 00"), "03-88");

    c.Table = TableExport::Juge;
    c.Champs.fill(true); // boxes 8 to 11 name no field of the judges
    const auto j = LignesExport(db, c);
    ASSERT_EQ(j.size(), 1u);
    const QStringList js = j[0].split('\t');
    ASSERT_EQ(js.size(), 11);
    EXPECT_EQ(js[0], "Albert");
    // A judge has one phone; the three other phone columns are written empty so that the line
    // keeps its eleven columns.
    EXPECT_EQ(js.mid(8), QStringList({"", "", ""}));
    EXPECT_EQ(EnteteExport(c).split('\t').size(), 11);
}

// A phone is written only when it reads as a number above 0, whether the mask is in use or not.
TEST_F(Export, APhoneOfZeroIsLeftEmptyWithOrWithoutTheMask) {
    ModVOLYRA::MasqueTel = "## ## ## ## ##";
    struct Cas {
        bool masque;
        QVariant tel;
        QString attendu; // "masque": the number through the mask
    };
    // The value may come as text, as a number or as Null, so zero is tried both as "0" and as 0,
    // and blanks count as no phone.
    const Cas cas[] = {
        {false, "0", ""},          {false, 0, ""},
        {false, "-5", ""},         {false, QVariant(), ""},
        {false, "  ", ""},         {false, "0388123456", "0388123456"},
        {false, "03-88", "03-88"}, {true, "0", ""},
        {true, QVariant(), ""},    {true, "0388123456", "masque"},
    };
    for (const Cas& c : cas) {
        ModVOLYRA::MasqueTelActif = c.masque;
        const QString attendu = c.attendu == "masque"
                                    ? ModVOLYRA::FormatTelephone(c.tel.toString(), ModVOLYRA::MasqueTel)
                                    : c.attendu;
        EXPECT_EQ(TelephoneExport(c.tel, ModVOLYRA::MasqueTel), attendu)
            << c.masque << " " << c.tel.toString().toStdString();
    }
    // Through the lines too: a breeder whose phones are all 0 has his four columns empty.
    ModVOLYRA::MasqueTelActif = false;
    sql("UPDATE Eleveur SET Tel = '0', Portable = '0', Bureau = '0', Fax = '0'");
    ChoixExport c;
    c.Tri = {"Nom"};
    for (const QString& l : LignesExport(db, c))
        EXPECT_EQ(l.split('\t').mid(7, 4), QStringList({"", "", "", ""}));
}

TEST_F(Export, TheDocumentHoldsTheHeaderAndOneParagraphPerPersonReadBackFromItsFile) {
    ModVOLYRA::MasqueTelActif = false;
    QTemporaryDir dir;
    const QString modele = dir.filePath("Export.dotx");
    word::WriteTemplate(word::TemplateKind::AddressExport, modele);
    word::Document doc = word::Document::FromTemplate(modele);
    ChoixExport c;
    c.Tri = {"Nom"};
    // Returns the number of persons typed; the header is not counted.
    EXPECT_EQ(TapeExport(doc, EnteteExport(c), LignesExport(db, c)), 2);
    doc.SaveAs(dir.filePath("EXPORT"));
    const auto relu = word::Document::Open(dir.filePath("EXPORT.docx")).Paragraphs();
    QStringList t;
    // Blank paragraphs at the end of the document are dropped before counting, so only the header
    // and the persons are left.
    for (const auto& p : relu) t << p.text;
    while (!t.isEmpty() && t.last().isEmpty()) t.removeLast();
    ASSERT_EQ(t.size(), 3) << t.join("|").toStdString();
    EXPECT_EQ(t[0], EnteteExport(c));
    EXPECT_TRUE(t[1].startsWith("DUPONT Jean\tRue 1\t\t"));
    EXPECT_TRUE(t[2].startsWith("MARTIN Paul\t"));

    // Cancelled after the first person: the lines typed so far.
    word::Document doc2 = word::Document::FromTemplate(modele);
    // The callback is asked with the number already typed: 0 lets the first person through and 1
    // stops the run before the second.
    EXPECT_EQ(TapeExport(doc2, EnteteExport(c), LignesExport(db, c), [](int fait, int) { return fait < 1; }),
              1);
}

} // namespace
