// The follow-up's lists: one exhibitor's sales, the sold list between two moments with its
// filters, orders, totals and copy, the sales count by race with its subtotals, and the hall
// board's pages and timing.
#include "app/sales/listes.h"
#include "app/sales/tests/fixture.h"
#include "app/sales/ventes.h"
#include "core/app/etat.h"
#include "core/testkit/pendant.h"
#include "platform/print/printer.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

using namespace VolyraSales;
using dao::Currency;

// Sales rows are written straight into the tables, not through EnregistreVente, so each test picks
// its own dates, types and payment modes, even impossible pairs such as a cage or buyer that does
// not exist.
class Listes : public VenteTest {
protected:
    // Adds one row to Ventes and leaves InsDet alone, so the cage's Vendu flag does not follow.
    // Inside this class the name hides the other ligne, the one compteur() calls to read a
    // setting.
    void ligne(int ncage, const char* type, const char* paiement, double pve, const char* date, int nfacture,
               int codeAch) {
        sql("INSERT INTO Ventes (NCage, TypeVente, Date, Paiment, Pve, NFacture, CodeAch, BagueID) VALUES "
            "(?, ?, ?, "
            "?, ?, ?, ?, 0)",
            {ncage, type, date, paiement, pve, nfacture, codeAch});
    }
    // The invoice is fixed at 50 and the quantity at 1; valeur is the amount of the whole line.
    void annexe(int code, const char* type, const char* paiement, double valeur, const char* date,
                int codeAch) {
        sql("INSERT INTO VenteEmballage (NFacture, CodeAch, CodeEmb, NbrEmb, TypeVente, Paiment, Date, "
            "Valeur) "
            "VALUES (50, ?, ?, 1, ?, ?, ?, ?)",
            {codeAch, code, type, paiement, date, valeur});
    }
    // Expected amounts go through the list's own formatter, so no expectation spells out
    // separators or decimals by hand.
    static QString m(double v) { return TexteMonnaie(Currency::fromDouble(v)); }
    // Joins one column over the lines of one kind, so a single comparison checks content, order
    // and count. An empty cell still leaves its comma, as in "ACHETEUR Marc,MEMBRE Luc,"; no line
    // of that kind gives an empty string.
    static QString colonne(const ListeVendue& l, int c, LigneVendue::Sorte sorte = LigneVendue::Cage) {
        QStringList t;
        for (const LigneVendue& x : l.lignes)
            if (x.sorte == sorte) t << x.cellules[c];
        return t.join(",");
    }
};

// The total is price times number sold over the sold cages: 15 × 1 for cage 1 plus 8 × 2 for cage
// 4 makes 31. Cage 2 is listed but adds nothing. The cumulative amount is read from InsEnt and is
// independent of that sum.
TEST_F(Listes, OneExhibitorsSales) {
    sql("UPDATE InsDet SET Vendu = -1, NbrVente = 1, Prv = 15 WHERE NCage = 1");
    sql("UPDATE InsDet SET Vendu = -1, NbrVente = 2, Prv = 8 WHERE NCage = 4");
    sql("UPDATE InsDet SET Vendu = 0, NbrVente = 3 WHERE NCage = 2"); // unsold: counts nowhere
    // No race has this code, so the cage must stay in the list with an empty race name instead of
    // dropping out of it.
    sql("UPDATE InsDet SET CodeAni = '999999' WHERE NCage = 2");
    sql("UPDATE InsEnt SET CUV = 1234.5 WHERE CodeEle = 1");
    const VentesEleveur v = LitVentesEleveur(db, 1);
    ASSERT_EQ(v.cages.size(), 3u);
    EXPECT_EQ(v.cages[0].ncage, 1);
    EXPECT_EQ(v.cages[0].race, "Coq Gaulois");
    EXPECT_EQ(v.cages[0].lot, "Simple");
    EXPECT_EQ(v.cages[1].race, "");
    EXPECT_EQ(v.cages[2].nbrVente, 2);
    EXPECT_EQ(v.total.toDouble(), 31.0);
    EXPECT_EQ(v.devise, "Euros");
    EXPECT_EQ(TexteCumulVente(v.cuv), "Cumul Vente " + TextePrix(Currency::fromDouble(1234.5)) + " Euros");
    EXPECT_EQ(LitVentesEleveur(db, 2).devise, "Francs");
    EXPECT_TRUE(LitVentesEleveur(db, 10).cages.empty());
    QStringList noms;
    for (const Participant& p : ListeParticipants(db)) noms << p.nom;
    // Sorted by name, not by code: 10 comes before 1. Number 11, whom the fixture creates with
    // neither the prt nor the eleveur flag, is absent.
    EXPECT_EQ(noms.join(","), "ACHETEUR Marc,DUPONT Jean,MÜLLER Hans,SANS INSCRIPTION");
}

// The moments of a list, each day's text kept: what the locale and "HH:mm:ss" give, whatever
// day came before.
TEST_F(Listes, TheMomentsOfAListAreTheLocalesTexts) {
    // A default-constructed QLocale is a copy of the current default. That default is shared by
    // the whole process, so it is put back at the end for the tests that follow.
    const QLocale avant;
    for (const QLocale& l :
         {QLocale(QLocale::French, QLocale::France), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(l);
        // One object serves all the moments of a locale, so a day's text kept from an earlier call
        // can be wrongly reused; a new locale needs a new object.
        TextesDateHeure texte;
        // The order matters: the same day twice with different times, another day, then the first
        // day again. The invalid moment comes last; its date and time are both empty, which leaves
        // a single space.
        for (const QDateTime& d :
             {QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7)), QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)),
              QDateTime(QDate(2026, 12, 14), QTime(0, 0, 0)), QDateTime(QDate(2026, 3, 1), QTime(12, 30, 0)),
              QDateTime()})
            EXPECT_EQ(texte(d),
                      l.toString(d.date(), QLocale::ShortFormat) + ' ' + d.time().toString("HH:mm:ss"))
                << d.toString(Qt::ISODate).toStdString();
    }
    QLocale::setDefault(avant);
}

TEST_F(Listes, TheBoundsOfTheSoldList) {
    // Times are typed without seconds: the start takes second 0 and the end second 59, so a sale
    // made during the last minute is still inside the range.
    const BornesListe b = LitBornes("1/1/2026", "00:00", "14/12/2026", "23:59");
    ASSERT_EQ(b.refus, "");
    EXPECT_EQ(b.debut, QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0)));
    EXPECT_EQ(b.fin, QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)));
    // Both the start date and the end time are wrong here; the date is the one reported.
    EXPECT_EQ(LitBornes("", "00:00", "14/12/2026", "x").refus, "Date Invalide");
    EXPECT_EQ(LitBornes("1/1/2026", "00:00", "14/12/2026", "").refus, "Heure Invalide");
}

// Both bounds are inclusive. In cash, 30 + 48 + 5 gives 83: the 9 of the missing cage 777 and the
// 8 of the annex without a buyer are left out of the total as well as of the lines. The 12 of cage
// 4 goes to Autres.
TEST_F(Listes, TheSoldListBetweenTwoMoments) {
    ligne(1, "Ve", "E", 30, "2026-01-01 00:00:00", 50, 10);
    ligne(2, "VA", "E", 48, "2026-12-14 23:59:40", 51, 11);
    ligne(2, "AV", "C", -48, "2026-12-15 00:00:00", 51, 11); // after the end
    ligne(3, "Ve", "C", 48, "2025-12-31 23:59:59", 52, 10);  // before the start
    ligne(4, "Ve", "A", 12, "2026-06-01 10:00:00", 49, 99);  // buyer gone: listed
    ligne(777, "Ve", "E", 9, "2026-06-01 10:00:00", 53, 10); // cage gone: not listed
    annexe(1, "Ve", "E", 5, "2026-03-01 10:00:00", 10);
    annexe(12, "Ve", "E", 8, "2026-03-01 10:00:00", 99); // buyer gone: not listed
    const QDateTime debut(QDate(2026, 1, 1), QTime(0, 0)), fin(QDate(2026, 12, 14), QTime(23, 59, 59));
    const ListeVendue toutes = LitListeVendue(db, debut, fin, FiltreListe::Toutes, TriListe::Cage);
    EXPECT_EQ(colonne(toutes, 0), "1,2,4");
    EXPECT_EQ(colonne(toutes, 1), "ACHETEUR Marc,MEMBRE Luc,");
    EXPECT_EQ(colonne(toutes, 2), "Coq Gaulois,Coq Gaulois,Coq Gaulois");
    EXPECT_EQ(colonne(toutes, 4), "Ve,VA,Ve");
    EXPECT_EQ(colonne(toutes, 7), "50,51,49");
    EXPECT_EQ(colonne(toutes, 2, LigneVendue::Annexe), "Carton");
    EXPECT_EQ(colonne(toutes, 2, LigneVendue::Total), "Espece,Cheque,Autres,Retenue");
    EXPECT_EQ(colonne(toutes, 5, LigneVendue::Total), m(83) + "," + m(0) + "," + m(12) + "," + m(0));
    EXPECT_EQ(toutes.lignes.back().sorte, LigneVendue::Total);
    EXPECT_FALSE(toutes.aucuneCage);
    // By buyer, the empty name of cage 4 comes first; by date, January, June, December; by
    // invoice, 49, 50, 51.
    for (const auto& [tri, ordre] : std::vector<std::pair<TriListe, QString>>{
             {TriListe::Acheteur, "4,1,2"}, {TriListe::Date, "1,4,2"}, {TriListe::Facture, "4,1,2"}})
        EXPECT_EQ(colonne(LitListeVendue(db, debut, fin, FiltreListe::Toutes, tri), 0), ordre);
    // Only the "Ve" rows remain: 30 for cage 1 and 5 for the crate make 35 in cash, while the 12
    // of cage 4 stands in another mode's total.
    const ListeVendue ventes = LitListeVendue(db, debut, fin, FiltreListe::Ventes, TriListe::Cage);
    EXPECT_EQ(colonne(ventes, 0), "1,4");
    EXPECT_EQ(ventes.totaux[0].toDouble(), 35.0);
    // This filter takes both "VA", the cancelled sale, and "AV", its counter-entry; the latter is
    // dated one second after the end, so only cage 2 shows here.
    const ListeVendue annulations = LitListeVendue(db, debut, fin, FiltreListe::Annulations, TriListe::Cage);
    EXPECT_EQ(colonne(annulations, 0), "2");
    EXPECT_EQ(colonne(annulations, 0, LigneVendue::Annexe), "");
    EXPECT_EQ(annulations.totaux[0].toDouble(), 48.0);
    // Widened to the cancellation: the sale and its counter-entry cancel out across modes.
    const ListeVendue apres =
        LitListeVendue(db, debut, fin.addDays(1), FiltreListe::Annulations, TriListe::Date);
    // The cancelled sale was paid in mode E and its counter-entry in mode C. Each mode keeps its
    // own signed sum, so neither total is zero although the two together are.
    EXPECT_EQ(apres.totaux[0].toDouble(), 48.0);
    EXPECT_EQ(apres.totaux[1].toDouble(), -48.0);
    // The copy: every line below the header, eight fields, CR LF.
    std::vector<std::array<QString, 8>> cellules;
    for (const LigneVendue& l : ventes.lignes) cellules.push_back(l.cellules);
    const QString texte = TexteListeVendue(cellules);
    // Two cages, one annex and four totals make 7 lines, each ended by CR LF, the last one
    // included. Eight fields need 7 tabs per line, hence 7 × 7.
    EXPECT_EQ(texte.count("\r\n"), 7);
    EXPECT_EQ(texte.count('\t'), 7 * 7);
    EXPECT_TRUE(texte.startsWith("1\tACHETEUR Marc\tCoq Gaulois\tE\tVe\t" + m(30) + "\t"))
        << texte.toStdString();
    // Nothing at all in the range: the four total lines only.
    const ListeVendue vide =
        LitListeVendue(db, debut.addYears(-5), debut.addYears(-4), FiltreListe::Toutes, TriListe::Cage);
    EXPECT_TRUE(vide.aucuneCage);
    EXPECT_EQ(vide.lignes.size(), 4u);
}

// Cage and annex amounts alike add what the list shows.
// Another station sells a cage with a crate on each new invoice while the sold list is read again
// and again: a list shows an invoice's cage line and its annex line together, or neither.
TEST_F(Listes, TheSoldListShowsACageAndTheAnnexSoldWithItTogether) {
    // Cages 100 to 1599 are already sold on invoice 1, which makes each reading of the list long
    // enough for a sale to fall in the middle of it. Cages 1600 to 1799 are left for the other
    // station.
    constexpr int listees = 1500, aVendre = 200, premiere = 100;
    {
        // The rows must be committed before the other process starts, since it sells cages created
        // here and reads them over its own access to the show.
        dao::Transaction t(db);
        for (int n = premiere; n < premiere + listees + aVendre; ++n) cage(1, n, n, 10, "1");
        sql("INSERT INTO Ventes (NCage, TypeVente, Date, Paiment, Pve, NFacture, CodeAch, BagueID) SELECT "
            "NCage, 'Ve', '2026-03-01 10:00:00', 'E', 12, 1, 10, 0 FROM InsDet WHERE NCage BETWEEN ? AND ?",
            {premiere, premiere + listees - 1});
        t.Commit();
    }
    const pid_t vendeur = enfant([&] {
        for (int i = 0; i < aVendre; ++i) {
            // The cage line and the annex line are committed together, so the database never holds
            // one without the other. A list showing only one of them must therefore have read its
            // cages and its annexes at two different states of the database.
            dao::Transaction t(ModVOLYRA::Db, true);
            ModVOLYRA::Db.Execute("INSERT INTO Ventes (NCage, TypeVente, Date, Paiment, Pve, NFacture, "
                                  "CodeAch, BagueID) VALUES "
                                  "(?, 'Ve', '2026-03-01 11:00:00', 'E', 12, ?, 10, 0)",
                                  {premiere + listees + i, 100 + i}, dao::dbFailOnError);
            ModVOLYRA::Db.Execute(
                "INSERT INTO VenteEmballage (NFacture, CodeAch, CodeEmb, NbrEmb, TypeVente, "
                "Paiment, Date, Valeur) VALUES (?, 10, 1, 1, 'Ve', 'E', '2026-03-01 "
                "11:00:00', 2.5)",
                {100 + i}, dao::dbFailOnError);
            t.Commit();
        }
    });
    const QDateTime debut(QDate(2026, 1, 1), QTime(0, 0)), fin(QDate(2026, 12, 31), QTime(23, 59, 59));
    QStringList ecarts;
    const int lectures = testkit::Pendant(vendeur, [&] {
        const ListeVendue l = LitListeVendue(db, debut, fin, FiltreListe::Toutes, TriListe::Facture);
        QSet<QString> cages, annexes;
        // Column 7 is the invoice number. Invoice 1 is skipped because its 1500 cages have no
        // annex; every other invoice, 100 to 299, must appear in both sets.
        for (const LigneVendue& x : l.lignes)
            if (x.sorte == LigneVendue::Cage && x.cellules[7] != "1")
                cages << x.cellules[7];
            else if (x.sorte == LigneVendue::Annexe)
                annexes << x.cellules[7];
        if (cages != annexes)
            ecarts << QString("%1 factures de cages, %2 d'annexes").arg(cages.size()).arg(annexes.size());
        // Stops being true at the fifth mismatch, which keeps the failure message short.
        return ecarts.size() < 5;
    });
    EXPECT_TRUE(ecarts.isEmpty()) << ecarts.join(" | ").toStdString();
    // With a single reading the comparison would have had hardly any chance of overlapping a sale,
    // and the test would prove nothing.
    EXPECT_GT(lectures, 1);
}

// With one decimal, 12.46 is shown as 12.5 and the total is 12.5 + 12.5 = 25.0. Adding first and
// rounding afterwards would give 24.92, shown as 24.9, which a reader adding up the column would
// not find.
TEST_F(Listes, TheSoldListAddsTheAmountsAsShown) {
    ModVOLYRA::NbrDecimal = 1;
    ligne(1, "Ve", "E", 12.46, "2026-06-01 10:00:00", 50, 10);
    annexe(1, "Ve", "E", 12.46, "2026-06-01 10:00:00", 10);
    // Qt takes an invalid time beside a valid date as midnight, so the range starts at the
    // beginning of the day.
    const ListeVendue l = LitListeVendue(db, QDateTime(QDate(2026, 1, 1), QTime()),
                                         QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)),
                                         FiltreListe::Toutes, TriListe::Cage);
    EXPECT_EQ(colonne(l, 5), m(12.5));
    EXPECT_EQ(colonne(l, 5, LigneVendue::Annexe), m(12.5));
    EXPECT_EQ(l.totaux[0].toDouble(), 25.0);
}

TEST_F(Listes, TheSoldListsHeaderGivesTheTimeWithoutItsZone) {
    const QLocale avant;
    // The pattern below expects day, month and a four-digit year, which is the French short date;
    // under another default locale it would not match.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    enregistreur();
    std::array<QString, 8> entetes, cage;
    entetes.fill("Titre");
    cage.fill("1");
    std::array<long, 8> largeurs;
    largeurs.fill(1000);
    // The first array is the heading row, the second the only data row.
    ImprimeListeVendue({entetes, cage}, largeurs);
    print::printer().EndDoc();
    // Restored before the first ASSERT, which leaves the function on failure and would otherwise
    // keep the French locale for later tests.
    QLocale::setDefault(avant);
    ASSERT_FALSE(enregistreur().Jobs().empty());
    const QStringList t = enregistreur().Last().Texts();
    const auto it = std::find_if(
        t.begin(), t.end(), [](const QString& l) { return l.startsWith("Liste des Cages vendues le : "); });
    ASSERT_NE(it, t.end());
    // The closing anchor is what rejects a time zone: nothing may follow the seconds.
    EXPECT_TRUE(
        QRegularExpression("^Liste des Cages vendues le : \\d\\d/\\d\\d/\\d{4} à \\d\\d:\\d\\d:\\d\\d$")
            .match(*it)
            .hasMatch())
        << it->toStdString();
}

// The printed headings of the sold list, as its grid holds them, at its default widths: every
// line of a heading starts at its own column and ends a millimetre or more before the next one
// ("Cage" in bold filled its 600 twips and ran into "Acheteur"), and "Vente" stands under "Type",
// not at the margin under "Cage".
TEST_F(Listes, TheSoldListsHeadingsStandInTheirColumns) {
    enregistreur();
    // Without a left margin the first column starts at 0, so the expected positions are plain
    // running sums of the widths.
    ModVOLYRA::MargeGauche = 0;
    std::array<QString, 8> entetes, cage;
    std::array<long, 8> largeurs{};
    for (size_t c = 0; c < 8; ++c) {
        entetes[c] = ColonnesListeVendue[c].Legende();
        largeurs[c] = ColonnesListeVendue[c].largeur;
    }
    cage.fill("1");
    ImprimeListeVendue({entetes, cage}, largeurs);
    const print::RecordedJob& j = enregistreur().Last();
    // The heading text of each column as split into printed lines; only the fifth takes two.
    const std::vector<QStringList> lignes = {{"Cage"},          {"Acheteur"}, {"Race/Annexe"}, {"Pai."},
                                             {"Type", "Vente"}, {"Prix"},     {"Date Achat"},  {"Facture"}};
    double gauche = 0;
    for (size_t c = 0; c < 8; ++c) {
        for (const QString& l : lignes[c]) {
            const print::RecordedOp* op = j.FindText(l);
            ASSERT_TRUE(op) << l.toStdString() << " in " << j.Texts().join(" | ").toStdString();
            EXPECT_TRUE(op->font.bold) << l.toStdString();
            EXPECT_DOUBLE_EQ(op->from.x(), gauche) << l.toStdString();
            // For "Cage", in a column of 600 twips, the text must end by about 543, one millimetre
            // being close to 57 twips.
            EXPECT_LE(op->Place().right() + print::TwipsParMillimetre, gauche + largeurs[c])
                << l.toStdString();
        }
        gauche += largeurs[c];
    }
    EXPECT_GT(j.FindText("Vente")->from.y(), j.FindText("Type")->from.y());
    // The rows below are printed at 12 points again.
    EXPECT_EQ(j.FindText("1")->font.size, 12);
    EXPECT_FALSE(j.FindText("1")->font.bold);
}

// Columns wider than the paper (a buyer column widened on screen) are narrowed in one proportion:
// the last column, the invoice number, ends inside the printable width, whole, and each column's
// texts stay within it.
TEST_F(Listes, TheSoldListFitsThePrintableWidthWhateverTheGridsWidths) {
    enregistreur();
    ModVOLYRA::MargeGauche = 5;
    std::array<QString, 8> entetes, ligne{"14",
                                          "DUPONT-MARTIN Jean-Pierre",
                                          "Coq Gaulois Doré",
                                          "Oui",
                                          "Vente",
                                          "1 250,00 €",
                                          "16/12/2026",
                                          "1443"};
    std::array<long, 8> ecran{};
    for (size_t c = 0; c < 8; ++c) {
        entetes[c] = ColonnesListeVendue[c].Legende();
        // A width of 600 becomes 900. All columns grow by the same factor, so the printing has to
        // reduce them rather than rely on one narrow column.
        ecran[c] = ColonnesListeVendue[c].largeur * 3 / 2; // far wider than any sheet
    }
    ImprimeListeVendue({entetes, ligne}, ecran);
    const print::RecordedJob& j = enregistreur().Last();
    const double page = print::printer().ScaleWidth();
    // Finding the number in full also shows that it was not cut to fit its narrowed column.
    const print::RecordedOp* facture = j.FindText("1443");
    ASSERT_TRUE(facture);
    EXPECT_LE(facture->Place().right(), page);
    EXPECT_TRUE(j.FindText("Facture"));
    for (const print::RecordedOp& op : j.ops)
        if (op.kind == print::RecordedOp::Text) {
            EXPECT_LE(op.Place().right(), page) << op.text.toStdString();
        }
}

TEST_F(Listes, TheListsColumnWidths) {
    // Nothing is stored yet, so these are the defaults, in twips.
    EXPECT_EQ(LargeursListe(), (std::array<long, 8>{600, 2800, 2800, 650, 700, 1200, 2000, 800}));
    ModVOLYRA::ReglagesCharges charges;
    // An empty result means the widths were accepted. Two of them change, one by a single twip,
    // and both must come back exact through LargeursListe().
    EXPECT_EQ(EcritLargeursListe(charges, {600, 3100, 2800, 650, 700, 1200, 2000, 801}), "");
    EXPECT_EQ(LargeursListe()[1], 3100);
    EXPECT_EQ(LargeursListe()[7], 801);
}

// The first two digits of a race code give the subcategory, the first digit the category. Each
// category's subtotal follows its subcategories, and the grand total closes the list.
TEST_F(Listes, TheSalesCountByRace) {
    for (const char* c : {"1", "11", "12", "2", "21"})
        testkit::AjouteCategorie(db, {.code = c, .nom = QString("Cat ") + c});
    sql("UPDATE InsDet SET Vendu = -1 WHERE NCage = 1");
    testkit::AjouteCage(db, {.ele = 1, .race = "120101", .seq = 30, .ncage = 30, .prv = 0, .pve = 0});
    sql("UPDATE InsDet SET Vendu = -1 WHERE NCage = 30"); // sold without a price: counts in col 2 only
    testkit::AjouteCage(db, {.ele = 1, .race = "210101", .seq = 31, .ncage = 31, .prv = 20, .pve = 24});
    sql("UPDATE InsDet SET Vendu = -1 WHERE NCage = 31");
    testkit::AjouteCage(db, {.ele = 1, .race = "990101", .seq = 32, .ncage = 32, .prv = 5, .pve = 6});
    const std::vector<LigneComptage> v = ComptageVentes(db);
    QStringList lignes;
    for (const LigneComptage& l : v) {
        const auto c = l.Cellules();
        lignes << QStringList(c.begin(), c.end()).join("|");
    }
    // Builds a line as it should read: number, cages with a price and their value, cages sold and
    // their value. The last two columns, what remains, are derived by subtraction.
    const auto attendu = [&](const char* code, const char* nom, int n, int av, double vav, int nv,
                             double vv) {
        return QStringList{code,
                           nom,
                           QString::number(n),
                           QString::number(av),
                           m(vav),
                           QString::number(nv),
                           m(vv),
                           QString::number(av - nv),
                           m(vav - vv)}
            .join("|");
    };
    // The five fixture cages are priced at 1.2 times 25, 40, 40, 10 and 10, which makes 150. With
    // 24 and 6 the total is 180, of which 30 + 24 = 54 is sold. Codes 99 and 9 have no category,
    // so they are named "*****" but still counted.
    EXPECT_EQ(lignes,
              (QStringList{attendu("11", "Cat 11", 5, 5, 150, 1, 30), attendu("12", "Cat 12", 1, 0, 0, 0, 0),
                           attendu("1", "Cat 1", 6, 5, 150, 1, 30), attendu("21", "Cat 21", 1, 1, 24, 1, 24),
                           attendu("2", "Cat 2", 1, 1, 24, 1, 24), attendu("99", "*****", 1, 1, 6, 0, 0),
                           attendu("9", "*****", 1, 1, 6, 0, 0), attendu("", "Total", 8, 7, 180, 2, 54)}));
    EXPECT_EQ(v[2].sorte, LigneComptage::Categorie);
    // Eight lines but seven carriage returns: they separate the lines and none ends the text,
    // unlike the copy of the sold list.
    EXPECT_EQ(TexteComptage(v).count('\r'), 7);
    // No cage at all: the total line alone, at zero.
    sql("DELETE FROM Bague");
    sql("DELETE FROM InsDet");
    const std::vector<LigneComptage> rien = ComptageVentes(db);
    ASSERT_EQ(rien.size(), 1u);
    EXPECT_EQ(rien[0].Cellules()[1], "Total");
    EXPECT_EQ(rien[0].nbr, 0);
}

TEST_F(Listes, TheHallBoardsPagesAndTiming) {
    // Seconds per unit times the number of units, in milliseconds: 60 × 2 gives 120000.
    EXPECT_EQ(IntervalleAffichage(1, 10), 10000);
    EXPECT_EQ(IntervalleAffichage(60, 1), 60000);
    EXPECT_EQ(IntervalleAffichage(60, 2), 120000);
    EXPECT_EQ(IntervalleAffichage(60, 60), 3600000);
    EXPECT_EQ(TailleOption(1).hauteurMm, 8);
    EXPECT_EQ(TailleOption(2).largeurMm, 20);
    EXPECT_EQ(TailleOption(0).police, 8.25);
    // 10 × 20 mm cells on 100 × 201 mm: 10 rows (the title row among them), 10 columns.
    const TailleTableau t = TailleOption(2);
    // The plan uses 99 % of the width, so dividing by 0.99 leaves 201 mm, or ten columns of 20 mm.
    // Ten rows less the title row leave 9 × 10 = 90 cages per page: 90 cages fill one page, 91
    // need two, 181 need three, and an empty board still counts one.
    const double h = 100 * 56.68, w = 201 * 56.68 / 0.99;
    for (const auto& [n, pages] :
         std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {90, 1}, {91, 2}, {181, 3}}) {
        const PlanTableau p = PlanifieTableau(h, w, t, n);
        EXPECT_EQ(p.lignes, 10);
        EXPECT_EQ(p.colonnes, 10);
        EXPECT_EQ(p.parPage, 90);
        EXPECT_EQ(p.pages, pages) << n;
    }
    // An area smaller than one cell gives 0 cages per page, a value callers must expect before
    // dividing by it or stepping through pages.
    EXPECT_EQ(PlanifieTableau(10, 10, t, 5).parPage, 0);
    // Unsold cages with a price, by number.
    sql("UPDATE InsDet SET Vendu = -1 WHERE NCage = 2");
    sql("UPDATE InsDet SET Prv = 0 WHERE NCage = 4");
    EXPECT_EQ(CagesAVendre(db), (std::vector<int32_t>{1, 3, 5}));
}

} // namespace
