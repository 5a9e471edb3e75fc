// The recap by payment mode with and without the counter-entries, its cross-check and invoice
// amounts, its clipboard text; the register by buyer and by seller, its cells and its printout.
#include "app/sales/annulation.h"
#include "app/sales/recap.h"
#include "app/sales/tests/fixture.h"
#include "app/sales/ventes.h"
#include "core/app/etat.h"
#include "core/common/apiini.h"
#include "core/testkit/pendant.h"
#include "platform/ui/tests/legendes_imprimees.h"

#include <QLocale>

namespace {

using namespace VolyraSales;
using dao::Currency;

// Tests of the recap and the register on top of the shared sale fixture. Most rows are written by
// the real sale and cancellation code, so the readers are checked against what a desk leaves in
// the tables; direct SQL is used for states a sale would not produce, such as a missing buyer.
class Suivi : public VenteTest {
protected:
    // Both factors are 1, so neither the ordinary nor the member margin shifts an amount, and the
    // buyer's price equals the breeder's price in the sums below.
    Marges sansMarge{1, 1};
    // Returns the invoice number so that a later call can add a cage to the same invoice; 0 asks
    // for a new one. A refusal is reported with EXPECT because ASSERT cannot be used in a function
    // that returns a value, so the test goes on after it.
    int vend(int ncage, double prv, const QString& paiement, int nfacture = 0, int codeAch = 10) {
        SaisieVente s;
        s.ncage = ncage;
        s.prv = Currency::fromDouble(prv);
        s.facteur = 1;
        s.codeAch = static_cast<int16_t>(codeAch);
        s.paiement = paiement;
        s.nfacture = static_cast<int16_t>(nfacture);
        const BilanVente b = EnregistreVente(db, s);
        EXPECT_EQ(b.refus, RefusVente::Aucun) << b.raison.toStdString();
        return b.nfacture;
    }
    // Two cash sales of 10 on one invoice; the second cancelled, refunded by cheque.
    int deuxVentesUneAnnulee() {
        cage(1, 20, 20, 10, "1");
        cage(1, 21, 21, 10, "1");
        const int n = vend(20, 10, "E");
        vend(21, 10, "E", n);
        DemandeAnnulation d;
        d.ncage = 21;
        // The cancellation request carries the sale line's own date, which vend does not return,
        // so it is read back from the table.
        d.date = valeur("SELECT Date FROM Ventes WHERE NCage = 21").toDateTime();
        d.remboursement = "C";
        d.marges = sansMarge;
        EXPECT_EQ(AnnuleVente(db, d).refus, RefusAnnulation::Aucun);
        return n;
    }
    // Expected amounts go through the same formatter as the cells, so the comparisons do not
    // depend on how the station writes numbers.
    static QString m(double v) { return TexteMonnaie(Currency::fromDouble(v)); }
};

TEST_F(Suivi, TheRecapWithAndWithoutCounterEntries) {
    const int n = deuxVentesUneAnnulee();
    // Two units of item 1 at 2.50 make 5, paid with A, so this amount lands in index 2, the
    // "Autres" column, apart from the cash and cheque lines.
    ASSERT_EQ(EnregistreAnnexe(db, {static_cast<int16_t>(n), 10, 1, 2, "A"}), "");
    const Recap sans = LitRecap(db, false);
    // Without counter-entries the cancelled sale and its refund both drop out: only the standing
    // cash sale of 10 is left, and nothing under cheques.
    EXPECT_EQ(sans.acheteur[0].toDouble(), 10.0);
    EXPECT_EQ(sans.acheteur[1].toDouble(), 0.0);
    EXPECT_EQ(sans.TotalAcheteur().toDouble(), 10.0);
    const Recap avec = LitRecap(db, true);
    // With them, both cash sales count, 10 + 10 = 20, and the refund stands as -10 under cheques
    // because that is how it was paid back. The total stays 20 - 10 = 10.
    EXPECT_EQ(avec.acheteur[0].toDouble(), 20.0);
    EXPECT_EQ(avec.acheteur[1].toDouble(), -10.0);
    EXPECT_EQ(avec.TotalAcheteur().toDouble(), 10.0);
    // The choice only moves amounts between payment modes. The annex 5, the total 10 + 5 = 15, the
    // invoice's amounts and the breeder's credit of 10 must be the same in both readings.
    for (const Recap* r : {&sans, &avec}) {
        EXPECT_EQ(r->annexe[2].toDouble(), 5.0);
        EXPECT_EQ(r->Total().toDouble(), 15.0);
        ASSERT_EQ(r->factures.size(), 1u);
        EXPECT_EQ(CellulesFacture(r->factures[0]),
                  (std::array<QString, 4>{QString::number(n), "ACHETEUR Marc", m(10), m(5)}));
        EXPECT_EQ(r->cuv.toDouble(), 10.0);
        EXPECT_FALSE(r->ecart);
    }
    EXPECT_EQ(sans.nbrAVendre, compte("InsDet", "Pve > 0"));
    const CellulesRecap c = Cellules(avec);
    // The total comes first, then cash, cheques, others and retained, the same order as the
    // headings of the clipboard text.
    EXPECT_EQ(c.acheteur, (std::array<QString, 5>{m(10), m(20), m(-10), m(0), m(0)}));
    // The cancelled amount with a minus sign, never in brackets.
    EXPECT_TRUE(c.acheteur[2].startsWith(QLocale().negativeSign()) && !c.acheteur[2].contains('('))
        << c.acheteur[2].toStdString();
    EXPECT_EQ(c.total[0], m(15));
    // Cells are parted by tabs and rows by CRLF; the heading row starts with an empty cell so that
    // its titles stand above the amounts rather than above the row labels.
    const QString texte = TexteRecap(c, {CellulesFacture(avec.factures[0])});
    EXPECT_TRUE(texte.startsWith("Cumul Prix Eleveur\t" + m(10) +
                                 "\r\n\tTotal\tEspece\tCheques\tAutres\tRetenue\r\n"
                                 "Cumul prix Acheteur\t" +
                                 m(10) + "\t" + m(20) + "\t" + m(-10)))
        << texte.toStdString();
    // The invoices follow the summary after an empty row, one row each, and the text ends with a
    // line break.
    EXPECT_TRUE(texte.endsWith("\r\nMontant à vendre\t" + c.montant + "\r\n\r\n" + QString::number(n) +
                               "\tACHETEUR Marc\t" + m(10) + "\t" + m(5) + "\r\n"))
        << texte.toStdString();
}

// An exhibitor credited above what the sold cages show is flagged; a cage sold twice counts twice.
TEST_F(Suivi, TheCreditCrossCheck) {
    vend(1, 12, "E", 0);
    // Raising the count by hand makes the cage worth 2 × 12 = 24 while the credit stays at 12: a
    // credit below the sold cages is not flagged.
    sql("UPDATE InsDet SET NbrVente = 2 WHERE NCage = 1");
    Recap r = LitRecap(db, false);
    EXPECT_EQ(r.venduesInsDet.toDouble(), 24.0);
    EXPECT_FALSE(r.ecart);
    // One hundredth above 24 is enough to raise the flag, so the comparison has no tolerance of
    // that size.
    sql("UPDATE InsEnt SET CUV = 24.01 WHERE CodeEle = 1");
    EXPECT_TRUE(LitRecap(db, false).ecart);
    // No registration at all: only the cages for sale are read.
    sql("DELETE FROM InsEnt");
    // The sale line is still in Ventes, yet the invoice list is empty and the amount cell is a
    // bare 0 once no registration exists.
    r = LitRecap(db, true);
    EXPECT_FALSE(r.inscriptions);
    EXPECT_TRUE(r.factures.empty());
    EXPECT_EQ(Cellules(r).acheteur[0], "0");
    // A line paid with another letter counts nowhere.
    sql("INSERT INTO InsEnt (CodeEle) VALUES (1)");
    // A registration was put back first; without one the total would be zero for the previous
    // reason and the letter would prove nothing.
    sql("UPDATE Ventes SET Paiment = 'X'");
    r = LitRecap(db, false);
    EXPECT_EQ(r.TotalAcheteur().toDouble(), 0.0);
}

TEST_F(Suivi, AddressBlocks) {
    ModVOLYRA::GestionNEleveur = true;
    EXPECT_EQ(Compose_Adresse("DUPONT", "1 rue", "", "69000", "Lyon", "", "12"),
              "12\r\nDUPONT\r\n1 rue\r\n69000 Lyon");
    // The number 1 is left out here although the setting is still on, and an empty postcode and
    // town leave a line holding only the space that parts them.
    EXPECT_EQ(Compose_Adresse("DUPONT", "", "", "", "", "France", "1"), "DUPONT\r\n \r\nFrance");
    ModVOLYRA::GestionNEleveur = false;
    EXPECT_EQ(Compose_Adresse("DUPONT", "a", "b", "1", "V", "P", "12"), "DUPONT\r\na\r\nb\r\n1 V\r\nP");
}

// Another station sells cage after cage while the register is read again and again: each line
// printed comes with its ring, whichever moment the register was read at.
TEST_F(Suivi, EveryLineOfTheRegisterComesWithItsRingWhileAnotherStationSells) {
    // Cages 100 to 1599 are sold before the reading starts; the child sells 1600 to 1899 during
    // it.
    constexpr int vendues = 1500, aVendre = 300, premiere = 100;
    {
        // All the cages go in under one transaction, committed before the child starts, so that it
        // finds the ones it has to sell.
        dao::Transaction t(db);
        for (int n = premiere; n < premiere + vendues + aVendre; ++n)
            bague(cage(1, n, n, 10, "1"), QStringLiteral("R-%1").arg(n));
        // BagueID 0 names no ring, so the register has to find it through the cage, which is the
        // lookup this test puts under strain.
        sql("INSERT INTO Ventes (NCage, TypeVente, Date, Paiment, Pve, NFacture, CodeAch, BagueID) SELECT "
            "NCage, "
            "'Ve', '2026-03-01 10:00:00', 'E', 12, 1, 10, 0 FROM InsDet WHERE NCage BETWEEN ? AND ?",
            {premiere, premiere + vendues - 1});
        sql("UPDATE InsDet SET Vendu = -1, NbrVente = 1 WHERE NCage BETWEEN ? AND ?",
            {premiere, premiere + vendues - 1});
        t.Commit();
    }
    const pid_t vendeur = enfant([&] {
        for (int n = premiere + vendues; n < premiere + vendues + aVendre; ++n) {
            // One transaction per cage makes the sale line and the cage's sold mark appear
            // together, and lets a reading fall between any two sales.
            dao::Transaction t(ModVOLYRA::Db, true);
            ModVOLYRA::Db.Execute("INSERT INTO Ventes (NCage, TypeVente, Date, Paiment, Pve, NFacture, "
                                  "CodeAch, BagueID) VALUES "
                                  "(?, 'Ve', '2026-03-01 11:00:00', 'E', 12, 2, 10, 0)",
                                  {n}, dao::dbFailOnError);
            ModVOLYRA::Db.Execute("UPDATE InsDet SET Vendu = -1, NbrVente = 1 WHERE NCage = ?", {n},
                                  dao::dbFailOnError);
            t.Commit();
        }
    });
    QStringList sansBague;
    // The callback gives false once at least five lines lack their ring, which is already enough
    // to fail the test.
    const int lectures = testkit::Pendant(vendeur, [&] {
        for (const LigneRegistre& l : LitRegistre(db, true))
            if (!l[3].contains("Identification : R-")) sansBague << l[3];
        return sansBague.size() < 5;
    });
    EXPECT_TRUE(sansBague.isEmpty()) << sansBague.join(" | ").toStdString();
    // A single reading could miss the other station's sales altogether, so at least two are
    // required.
    EXPECT_GT(lectures, 1);
    EXPECT_EQ(LitRegistre(db, true).size(), size_t(vendues + aVendre));
}

TEST_F(Suivi, TheRegisterByBuyerAndBySellerAndItsPrintout) {
    vend(3, 40, "E", 0, 10); // MÜLLER's cage to ACHETEUR
    vend(1, 25, "C", 0, 11); // DUPONT's cage to MEMBRE
    vend(2, 5, "C", 0, 11);
    DemandeAnnulation d;
    d.ncage = 2;
    d.date = valeur("SELECT Date FROM Ventes WHERE NCage = 2").toDateTime();
    d.remboursement = "C";
    d.marges = sansMarge;
    ASSERT_EQ(AnnuleVente(db, d).refus, RefusAnnulation::Aucun); // not in the register
    // Neither cage 999 nor buyer 77 exists: the register must still show the line, with error
    // texts in place of the names.
    sql("INSERT INTO Ventes (NCage, TypeVente, Date, Paiment, Pve, NFacture, CodeAch, BagueID) VALUES (999, "
        "'Ve', '2026-03-01 10:00:00', 'E', 5, 50, 77, 0)");
    // Cuts each line down to seller/buyer, the first line of cells 1 and 2, so that a failure
    // shows the sort order at a glance.
    const auto premieres = [](const std::vector<LigneRegistre>& v) {
        QStringList t;
        for (const auto& l : v) t << l[1].section("\r\n", 0, 0) + "/" + l[2].section("\r\n", 0, 0);
        return t.join(", ");
    };
    ModVOLYRA::GestionNEleveur = false;
    const std::vector<LigneRegistre> parAcheteur = LitRegistre(db, true);
    EXPECT_EQ(premieres(parAcheteur),
              "Erreur Manque vendeur/Manque nom acheteur, MÜLLER Hans/ACHETEUR Marc, DUPONT Jean/MEMBRE Luc");
    const std::vector<LigneRegistre> parVendeur = LitRegistre(db, false);
    // The line without names comes first in both orders; then DUPONT precedes MÜLLER by seller,
    // where ACHETEUR preceded MEMBRE by buyer.
    EXPECT_EQ(premieres(parVendeur),
              "Erreur Manque vendeur/Manque nom acheteur, DUPONT Jean/MEMBRE Luc, MÜLLER Hans/ACHETEUR Marc");
    EXPECT_EQ(parVendeur[0][2], "Manque nom acheteur\r\n \r\n \r\n   \r\n ");
    EXPECT_EQ(parVendeur[0][3], "\r\nErreur Manque Cage\r\nN° Cage : 999");
    // The sale covers the whole cage, so both of its rings are listed.
    EXPECT_EQ(parVendeur[1][3],
              "Coq\r\nGaulois\r\nIdentification : FR-1a\r\nIdentification : FR-1b\r\nN° Cage : 1");
    EXPECT_EQ(parVendeur[1][0], QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(parVendeur[0][0], "01/03/2026"); // each line its own day
    // A sale that names its ring shows that ring alone.
    sql("UPDATE Ventes SET BagueID = ? WHERE NCage = 1", {bague1b});
    EXPECT_EQ(LitRegistre(db, false)[1][3], "Coq\r\nGaulois\r\nIdentification : FR-1b\r\nN° Cage : 1");
    sql("UPDATE Ventes SET BagueID = 0 WHERE NCage = 1");

    enregistreur();
    ModVOLYRA::NomAssociation = "Club avicole";
    // Row 0 holds the column titles; the register's lines are added below it.
    std::vector<LigneRegistre> grille{
        {"Date", "Nom et adresse Vendeur", "Nom et adresse Acheteur", "Animaux"}};
    grille.insert(grille.end(), parVendeur.begin(), parVendeur.end());
    ImprimeRegistre(grille, "Registre de Vente (annexe 10) x", 8, "Entête\r\nClub");
    const print::RecordedJob& j = enregistreur().Last();
    EXPECT_TRUE(j.ended);
    EXPECT_EQ(j.PageCount(), 1);
    const QStringList t = j.Texts();
    for (const char* attendu : {"Club avicole", "Page : 1", "Entête", "Registre de Vente (annexe 10) x",
                                "Nom et adresse Vendeur", "DUPONT Jean", "MEMBRE Luc", "N° Cage : 1"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(attendu)))
            << attendu << " in " << t.join(" | ").toStdString();
    const print::RecordedOp* vendeur = j.FindText("DUPONT Jean");
    // The band starts at 20 × 56.68 = 1133.6; the tolerance of 1 absorbs rounding.
    EXPECT_NEAR(vendeur->from.x(), 20 * 56.68, 1); // the seller band
    EXPECT_EQ(vendeur->font.size, 8);
    // The size passed in governs the table's text only; the page number keeps 12 while the table
    // is printed at 8.
    EXPECT_EQ(j.FindText("Page : 1")->font.size, 12);
    EXPECT_EQ(APIINI::GetINIString("MargeHautRegistre", ""), "25");

    // Every text whole, whatever the size and letterhead: the frame below the page head, the
    // column rules under the title, each date inside its band.
    struct Cas {
        int taille;
        const char* entete;
    };
    // A letterhead's first line as long as a club's name runs under the show name.
    for (const Cas& c : {Cas{8, "Entête\r\nClub"}, Cas{10, ""}, Cas{12, ""},
                         Cas{10, "Société avicole de Caux\r\n12 rue des Volières\r\n76000 Rouen"}}) {
        SCOPED_TRACE(c.taille);
        ImprimeRegistre(grille, "Registre de Vente (annexe 10) x", c.taille, QString::fromUtf8(c.entete));
        // Comparing with an empty list, rather than testing for emptiness, makes a failure print
        // the offending texts.
        EXPECT_EQ(ui::test::TextesCroises(enregistreur().Last(), 1), QStringList{});
    }
}

} // namespace
