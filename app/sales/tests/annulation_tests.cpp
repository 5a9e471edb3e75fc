// The follow-up's writes: a sale line cancelled by its counter-entry (what it undoes, what it
// refuses and leaves untouched, a station selling while another cancels) and the price change.
#include "app/sales/annulation.h"
#include "app/sales/tests/fixture.h"
#include "app/sales/ventes.h"
#include "app/sales/verrou.h"

#include <QDateTime>

namespace {

using namespace VolyraSales;
using dao::Currency;

// Fixture for cancellations and price changes: a sale is recorded with vend, aimed at with
// demande, and a refused request is shown to have written nothing by comparing empreinte before
// and after.
class Annulation : public VenteTest {
protected:
    // The amounts below follow from these: 25 sells at 30 to an ordinary buyer (× 1.2) and at
    // 27.50 to a member (× 1.1).
    Marges marges{1.2, 1.1};
    // Records a sale to buyer 10 at the ordinary margin and returns its outcome. With no rings
    // given, the whole cage is sold and the line carries BagueID 0. With nfacture 0 the sale gets
    // a new invoice, whose number can be passed to a later call to add to it.
    BilanVente vend(int ncage, double prv, const QString& paiement = "E", std::vector<int32_t> bagues = {},
                    int nfacture = 0) {
        SaisieVente s;
        s.ncage = ncage;
        s.prv = Currency::fromDouble(prv);
        s.facteur = marges.marge;
        s.codeAch = 10;
        s.paiement = paiement;
        s.nfacture = static_cast<int16_t>(nfacture);
        s.baguesCochees = std::move(bagues);
        BilanVente b = EnregistreVente(db, s);
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions need a function returning
        // void. A refused sale is reported, but the calling test goes on with the outcome it got.
        EXPECT_EQ(b.refus, RefusVente::Aucun) << b.raison.toStdString() << b.message.toStdString();
        return b;
    }
    // Date of a standing sale line of the cage, rang counting from 0 at the oldest. Once
    // cancelled, a line is no longer 'Ve' and is not found here.
    QDateTime dateVente(int ncage, int rang = 0) {
        return valeur("SELECT Date FROM Ventes WHERE NCage = ? AND TypeVente = 'Ve' ORDER BY Date LIMIT 1 "
                      "OFFSET ?",
                      {ncage, rang})
            .toDateTime();
    }
    // Aims a request at a standing sale by cage number and date, so the sale must be recorded
    // first. The lock, takeover and accepted-credit members keep their defaults; tests that need
    // them fill them in afterwards.
    DemandeAnnulation demande(int ncage, const QString& rembourse, int rang = 0) {
        DemandeAnnulation d;
        d.ncage = ncage;
        d.date = dateVente(ncage, rang);
        d.remboursement = rembourse;
        d.marges = marges;
        return d;
    }
    // Flattens the state a cancellation may change into one string, so equality before and after
    // means these columns kept their values. Dates and the invoice numbers of Ventes are not in
    // it. In SQLite a NULL column makes the concatenation NULL and group_concat skips it, so such
    // a row is left out.
    QString empreinte() {
        QStringList v;
        for (const char* q :
             {"SELECT group_concat(NCage || TypeVente || Paiment || Pve, ',') FROM Ventes",
              "SELECT group_concat(TypeVente || Paiment || Valeur, ',') FROM VenteEmballage",
              "SELECT group_concat(CUV || '/' || CuVDev || '/' || Achat) FROM InsEnt",
              "SELECT group_concat(Vendu || '/' || NbrVente || '/' || Prv || '/' || Pve) FROM InsDet",
              "SELECT group_concat(CodeAch || '/' || NFacture) FROM Bague"})
            v << valeur(QString::fromUtf8(q)).toString();
        return v.join('|');
    }
};

TEST_F(Annulation, AWholeCageSaleIsUndoneByItsCounterEntry) {
    sql("UPDATE Bague SET CodeAch = 10, NFacture = 40 WHERE BagueID = ?", {bague1b}); // stale ring
    const int nf = vend(1, 25).nfacture;
    // The exhibitor is credited with the breeder's price, 25, not with the 30 the buyer pays.
    const double cuvVente = montant("SELECT CUV FROM InsEnt WHERE CodeEle = 1");
    ASSERT_EQ(cuvVente, 25.0);
    const BilanAnnulation b = AnnuleVente(db, demande(1, "C"));
    ASSERT_EQ(b.refus, RefusAnnulation::Aucun) << b.message.toStdString();
    // The original line turns from 'Ve' to 'VA' and keeps its amount; the counter-entry 'AV'
    // repeats invoice, buyer and ring with the amount negated and the refund's mode, so the two
    // sum to 0. Descending TypeVente puts 'VA' first.
    EXPECT_EQ(valeur("SELECT group_concat(TypeVente || Paiment || Pve || '/' || NFacture || '/' || CodeAch "
                     "|| '/' || BagueID, ',') FROM (SELECT * FROM Ventes ORDER BY TypeVente DESC)")
                  .toString(),
              QStringLiteral("VAE30/%1/10/0,AVC-30/%1/10/0").arg(nf));
    EXPECT_EQ(valeur("SELECT Date FROM Ventes WHERE TypeVente = 'AV'").toDateTime(), b.dateAV);
    EXPECT_LE(std::abs(b.dateAV.secsTo(QDateTime::currentDateTime())), 5);
    // The sold mark and the count return to 0, while the breeder's price stays at 25.
    EXPECT_EQ(valeur("SELECT Vendu || '/' || NbrVente || '/' || Prv FROM InsDet WHERE NCage = 1").toString(),
              "0/0/25");
    EXPECT_EQ(compte("Bague", "CageID = " + QString::number(cage1) + " AND (CodeAch <> 0 OR NFacture <> 0)"),
              0);
    EXPECT_EQ(montant("SELECT CUV FROM InsEnt WHERE CodeEle = 1"), 0.0);
    EXPECT_TRUE(log().contains("CmdCor2Ok_Click Annulation vente cage : 1/1"));
    // Cancelled already: refused, nothing written.
    const QString avant = empreinte();
    // demande finds no standing line any more, so the date is then set by hand to that of the
    // cancelled one: the request points at a line that exists but no longer stands.
    DemandeAnnulation encore = demande(1, "C");
    encore.date = valeur("SELECT Date FROM Ventes WHERE TypeVente = 'VA'").toDateTime();
    EXPECT_EQ(AnnuleVente(db, encore).refus, RefusAnnulation::Introuvable);
    EXPECT_EQ(empreinte(), avant);
}

// A cage sold again in the second of its cancelled sale, and cancelled again: the new sale's line
// takes a time of its own, so its cancellation does not meet the first one's line.
TEST_F(Annulation, ACageSoldAndCancelledTwiceInOneSecond) {
    const QDateTime maintenant = QDateTime::currentDateTime();
    // The first sale cancelled, at this second and the next two: the second sale falls in one.
    for (int s = 0; s < 3; ++s)
        sql("INSERT INTO Ventes (NCage, TypeVente, Date, Paiment, Pve, NFacture, CodeAch, BagueID) VALUES "
            "(1, "
            "'VA', ?, 'E', 30, 40, 10, 0)",
            {maintenant.addSecs(s)});
    vend(1, 25);
    const BilanAnnulation b = AnnuleVente(db, demande(1, "E"));
    EXPECT_EQ(b.refus, RefusAnnulation::Aucun) << b.message.toStdString();
    // The three lines planted above plus the one just cancelled.
    EXPECT_EQ(compte("Ventes", "NCage = 1 AND TypeVente = 'VA'"), 4);
    EXPECT_EQ(compte("Ventes", "NCage = 1 AND TypeVente = 'Ve'"), 0);
}

// An exhibitor registered in CH at 0.5: the sale added 20 to CuV and 40 to CuVDev; the
// cancellation takes both off.
TEST_F(Annulation, TheCreditInTheExhibitorsCurrencyComesBack) {
    // Starting above 0 tells a subtraction from a reset: 7 + 40 × 0.5 = 27 and 14 + 40 = 54, then
    // back to 7 and 14.
    sql("UPDATE InsEnt SET CUV = 7, CuVDev = 14 WHERE CodeEle = 2");
    vend(3, 40);
    ASSERT_EQ(montant("SELECT CUV FROM InsEnt WHERE CodeEle = 2"), 27.0);
    ASSERT_EQ(montant("SELECT CuVDev FROM InsEnt WHERE CodeEle = 2"), 54.0);
    const BilanAnnulation b = AnnuleVente(db, demande(3, "E"));
    ASSERT_EQ(b.refus, RefusAnnulation::Aucun) << b.message.toStdString();
    EXPECT_EQ(b.credit.toDouble(), 20.0);
    EXPECT_EQ(montant("SELECT CUV FROM InsEnt WHERE CodeEle = 2"), 7.0);
    EXPECT_EQ(montant("SELECT CuVDev FROM InsEnt WHERE CodeEle = 2"), 14.0);
}

TEST_F(Annulation, OneOfTwoRingSalesFreesItsRingOnly) {
    const int nf = vend(4, 10, "E", {bague4a}).nfacture;
    // Passing nf puts the second ring on the first one's invoice.
    vend(4, 10, "E", {bague4b}, nf);
    // Rank 1 is the later of the two standing lines, the sale of ring 4b.
    const BilanAnnulation b = AnnuleVente(db, demande(4, "E", 1));
    ASSERT_EQ(b.refus, RefusAnnulation::Aucun) << b.message.toStdString();
    // One of the two sales remains, so the cage stays marked sold (-1) with a count of 1, and the
    // credit drops from 20 to 10.
    EXPECT_EQ(valeur("SELECT Vendu || '/' || NbrVente FROM InsDet WHERE NCage = 4").toString(), "-1/1");
    EXPECT_EQ(valeur("SELECT group_concat(CodeAch, ',') FROM (SELECT CodeAch FROM Bague WHERE CageID = ? "
                     "ORDER BY BagueID)",
                     {cage4})
                  .toString(),
              "10,0,0");
    EXPECT_EQ(valeur("SELECT BagueID FROM Ventes WHERE TypeVente = 'AV'").toInt(), bague4b);
    EXPECT_EQ(montant("SELECT CUV FROM InsEnt WHERE CodeEle = 1"), 10.0);
}

// A line paid by retention is refunded by retention only, and the buyer's retained purchases
// follow; the other modes never refund by retention.
TEST_F(Annulation, RetentionIsRefundedByRetentionOnly) {
    const int nf = vend(1, 25, "R").nfacture;
    ASSERT_EQ(EnregistreAnnexe(db, {static_cast<int16_t>(nf), 10, 1, 2, "R"}), "");
    // Brings Achat up to date after the sale and the annex line: 25 × 1.2 = 30 for the cage plus 5
    // for the annex gives 35.
    MAJAchatEleveur(db, 10);
    ASSERT_EQ(montant("SELECT Achat FROM InsEnt WHERE CodeEle = 10"), 35.0);
    const QString avant = empreinte();
    for (const char* mode : {"C", "E", "A", ""})
        EXPECT_EQ(AnnuleVente(db, demande(1, mode)).refus, RefusAnnulation::Remboursement) << mode;
    EXPECT_EQ(empreinte(), avant);
    ASSERT_EQ(AnnuleVente(db, demande(1, "R")).refus, RefusAnnulation::Aucun);
    EXPECT_EQ(valeur("SELECT Paiment FROM Ventes WHERE TypeVente = 'AV'").toString(), "R");
    // No MAJAchatEleveur call is made here, so the cancellation itself refreshed Achat: the cage's
    // 30 is gone and the annex's 5 remains.
    EXPECT_EQ(montant("SELECT Achat FROM InsEnt WHERE CodeEle = 10"), 5.0);
    vend(2, 10, "C");
    EXPECT_EQ(AnnuleVente(db, demande(2, "R")).refus, RefusAnnulation::Remboursement);
}

TEST_F(Annulation, AnAnnexLineTouchesOnlyItsOwnTable) {
    const int nf = vend(1, 25).nfacture;
    ASSERT_EQ(EnregistreAnnexe(db, {static_cast<int16_t>(nf), 10, 12, 3, "E"}), "");
    // Taken after both sales. VenteEmballage is left out because the cancellation is expected to
    // change it.
    const QString avant = valeur("SELECT group_concat(CUV) FROM InsEnt").toString() +
                          valeur("SELECT group_concat(Vendu || NbrVente) FROM InsDet").toString() +
                          valeur("SELECT group_concat(CodeAch) FROM Bague").toString();
    DemandeAnnulation d;
    // With cage false the line is identified by invoice, annex code and date instead of by cage
    // number.
    d.cage = false;
    d.nfacture = nf;
    d.codeEmb = 12;
    d.date = valeur("SELECT Date FROM VenteEmballage").toDateTime();
    d.remboursement = "A";
    const BilanAnnulation b = AnnuleVente(db, d);
    ASSERT_EQ(b.refus, RefusAnnulation::Aucun) << b.message.toStdString();
    // As for a cage, the sale line becomes 'VA' and 'AV' negates the value, but the quantity stays
    // 3 on both lines: 24 for the three, then -24.
    EXPECT_EQ(
        valeur("SELECT group_concat(TypeVente || Paiment || NbrEmb || '/' || Valeur, ',') FROM (SELECT * "
               "FROM VenteEmballage ORDER BY TypeVente DESC)")
            .toString(),
        "VAE3/24,AVA3/-24");
    EXPECT_TRUE(log().contains("CmdCor2Ok_Click Annulation vente Annexes : 12/12"));
    EXPECT_EQ(valeur("SELECT group_concat(CUV) FROM InsEnt").toString() +
                  valeur("SELECT group_concat(Vendu || NbrVente) FROM InsDet").toString() +
                  valeur("SELECT group_concat(CodeAch) FROM Bague").toString(),
              avant);
}

// The cage's price changed since the sale: the sale's credit can no longer be read from it, so
// the cancellation asks first, showing both prices.
TEST_F(Annulation, APriceChangedSinceTheSaleAsksFirst) {
    vend(1, 25);
    ASSERT_EQ(ChangePrixCage(db, 1, Currency::fromDouble(30), marges.marge).refus, "Cage déja vendue");
    // The price change was refused because this type allows a single sale per cage. Setting VteM
    // to -1 lifts that, which lets the price move under a standing sale.
    sql("UPDATE TypeCage SET VteM = -1 WHERE Type = '1'");
    ASSERT_EQ(ChangePrixCage(db, 1, Currency::fromDouble(30), marges.marge).refus, "");
    const QString avant = empreinte();
    const BilanAnnulation b = AnnuleVente(db, demande(1, "E"));
    ASSERT_EQ(b.refus, RefusAnnulation::Ecart);
    EXPECT_EQ(b.prixVente.toDouble(), 30.0);
    // The cage now sells at 30 × 1.2 = 36, which no longer matches the 30 on the sale line, hence
    // Ecart.
    EXPECT_EQ(b.prixActuel.toDouble(), 36.0);
    EXPECT_TRUE(b.message.contains(TexteMonnaie(Currency::fromDouble(30))) &&
                b.message.contains(TexteMonnaie(Currency::fromDouble(36))))
        << b.message.toStdString();
    EXPECT_EQ(empreinte(), avant);
    DemandeAnnulation d = demande(1, "E");
    // Handing back the credit reported by the refusal accepts that exact figure.
    d.creditAccepte = b.credit;
    ASSERT_EQ(AnnuleVente(db, d).refus, RefusAnnulation::Aucun);
    // The credit taken off comes from the current price, 30, against 25 given at the sale: 25 - 30
    // = -5. The buyer's refund still follows the sale line, -30.
    EXPECT_EQ(montant("SELECT CUV FROM InsEnt WHERE CodeEle = 1"), -5.0);
    EXPECT_EQ(montant("SELECT Pve FROM Ventes WHERE TypeVente = 'AV'"), -30.0);
}

// The price warning accepted, then the cage's price changed again at another station before the
// cancellation is written: it is not written at a credit the user did not see; asked again with
// the new figures, and written at the credit then accepted.
TEST_F(Annulation, APriceChangedAgainAfterTheWarningAsksAgain) {
    vend(1, 25);
    sql("UPDATE TypeCage SET VteM = -1 WHERE Type = '1'");
    ASSERT_EQ(ChangePrixCage(db, 1, Currency::fromDouble(30), marges.marge).refus, "");
    DemandeAnnulation d = demande(1, "E");
    const BilanAnnulation vue = AnnuleVente(db, d);
    ASSERT_EQ(vue.refus, RefusAnnulation::Ecart);
    ASSERT_EQ(vue.credit.toDouble(), 30.0);
    d.creditAccepte = vue.credit;
    // The margin is written out because the lambda captures nothing. The cage now stands at 35
    // while the request still carries the accepted 30.
    autrePoste([] { ASSERT_EQ(ChangePrixCage(ModVOLYRA::Db, 1, Currency::fromDouble(35), 1.2).refus, ""); });
    // Taken after the other station's change, so that change is not mistaken for a write by the
    // cancellation.
    const QString avant = empreinte();
    const BilanAnnulation encore = AnnuleVente(db, d);
    ASSERT_EQ(encore.refus, RefusAnnulation::Ecart);
    EXPECT_EQ(encore.credit.toDouble(), 35.0);
    EXPECT_TRUE(encore.message.contains(TextePrix(Currency::fromDouble(35)))) << encore.message.toStdString();
    EXPECT_EQ(empreinte(), avant);
    d.creditAccepte = encore.credit;
    ASSERT_EQ(AnnuleVente(db, d).refus, RefusAnnulation::Aucun);
    // 25 credited at the sale less the 35 accepted last.
    EXPECT_EQ(montant("SELECT CUV FROM InsEnt WHERE CodeEle = 1"), -10.0);
}

// A member's sale at his own margin is still read from the cage's price.
TEST_F(Annulation, AMembersSaleIsReadAtTheMemberMargin) {
    // Built by hand because vend fixes the ordinary margin and buyer 10.
    SaisieVente s;
    s.ncage = 1;
    s.prv = Currency::fromDouble(25);
    s.facteur = marges.margeMembre;
    s.codeAch = 11;
    s.paiement = "E";
    ASSERT_EQ(EnregistreVente(db, s).refus, RefusVente::Aucun);
    // The sale line holds 25 × 1.1 = 27.50, which differs from the ordinary 30 yet raises no
    // Ecart: demande passes both margins, and the match needs the member one. The credit returns
    // to 0 because it follows the 25, not the 27.50.
    EXPECT_EQ(AnnuleVente(db, demande(1, "E")).refus, RefusAnnulation::Aucun);
    EXPECT_EQ(montant("SELECT CUV FROM InsEnt WHERE CodeEle = 1"), 0.0);
}

TEST_F(Annulation, ACageHeldAtASaleDeskIsNotCancelled) {
    ouvreVerrous();
    vend(1, 25);
    ASSERT_TRUE(PrendVerrou(ModVOLYRA::DbLook, 1, "POSTE-B").pris);
    const QString avant = empreinte();
    DemandeAnnulation d = demande(1, "E");
    // The lock database and the station's name bring the request under the cage locks, which
    // demande leaves unset.
    d.verrous = &ModVOLYRA::DbLook;
    d.poste = "POSTE-A";
    const BilanAnnulation b = AnnuleVente(db, d);
    EXPECT_EQ(b.refus, RefusAnnulation::Verrou);
    EXPECT_TRUE(b.message.startsWith("Cage en cours de ventes par POSTE-B le ")) << b.message.toStdString();
    EXPECT_EQ(empreinte(), avant);
    LibereVerrou(ModVOLYRA::DbLook, 1, "POSTE-B");
    // A lock this station left behind: refused, naming it, until it is taken over.
    ASSERT_TRUE(PrendVerrou(ModVOLYRA::DbLook, 1, "POSTE-A").pris);
    const BilanAnnulation laisse = AnnuleVente(db, d);
    EXPECT_EQ(laisse.refus, RefusAnnulation::Verrou);
    EXPECT_EQ(laisse.verrou.poste, "POSTE-A");
    EXPECT_EQ(empreinte(), avant);
    // The same request as the one just refused, now allowed to take over the station's own lock.
    d.reprise = true;
    EXPECT_EQ(AnnuleVente(db, d).refus, RefusAnnulation::Aucun);
    // Its own row is freed again: a desk takes the cage at once.
    EXPECT_TRUE(PrendVerrou(ModVOLYRA::DbLook, 1, "POSTE-B").pris);
}

// One station cancels twenty sales while another sells twenty other cages of the same
// exhibitor: his credit and the counts add up.
TEST_F(Annulation, OneStationCancelsWhileAnotherSells) {
    ouvreVerrous();
    // Cages 100 to 139, at 10 and all of exhibitor 1: the first twenty are sold now and cancelled
    // below, the others are sold below. Both stations therefore update the same InsEnt credit.
    for (int i = 0; i < 40; ++i) cage(1, 10 + i, 100 + i, 10, "1");
    for (int i = 0; i < 20; ++i) vend(100 + i, 10);
    ASSERT_EQ(montant("SELECT CUV FROM InsEnt WHERE CodeEle = 1"), 200.0);
    // Station 1 cancels and the other sells, on separate cages, so they compete for the
    // exhibitor's credit and not for a cage's lock.
    postes(2, [&](int n) {
        const QString poste = QStringLiteral("POSTE-%1").arg(n);
        ImposeNomPoste(poste);
        for (int i = 0; i < 20; ++i) {
            if (n == 1) {
                DemandeAnnulation d = demande(100 + i, "E");
                d.verrous = &ModVOLYRA::DbLook;
                d.poste = poste;
                const BilanAnnulation b = AnnuleVente(ModVOLYRA::Db, d);
                // A failed ASSERT leaves this lambda, not the test, and so ends that station's
                // loop; the totals checked afterwards would then differ too.
                ASSERT_EQ(b.refus, RefusAnnulation::Aucun) << b.message.toStdString();
            } else {
                // A desk holds the cage before selling it. The sale is then given the lock file's
                // name and the station, and frees the lock it finds under them.
                ASSERT_TRUE(PrendVerrou(ModVOLYRA::DbLook, 120 + i, poste).pris);
                SaisieVente s;
                s.ncage = 120 + i;
                s.prv = Currency::fromDouble(10);
                s.facteur = marges.marge;
                s.codeAch = 10;
                s.paiement = "C";
                s.fichierVerrous = ModVOLYRA::DbLook.Name();
                s.poste = poste;
                const BilanVente b = EnregistreVente(ModVOLYRA::Db, s);
                ASSERT_EQ(b.refus, RefusVente::Aucun) << b.raison.toStdString();
            }
        }
    });
    // Each lock left with its sale or its cancellation.
    EXPECT_EQ(ModVOLYRA::DbLook.Scalar("SELECT COUNT(*) FROM Look WHERE Look <> 0").toInt(), 0);
    // 200 - 20 × 10 + 20 × 10 = 200. An update lost on either side would leave another figure.
    EXPECT_EQ(montant("SELECT CUV FROM InsEnt WHERE CodeEle = 1"), 200.0);
    EXPECT_EQ(compte("Ventes", "TypeVente = 'VA'"), 20);
    EXPECT_EQ(compte("Ventes", "TypeVente = 'AV'"), 20);
    EXPECT_EQ(compte("Ventes", "TypeVente = 'Ve'"), 20);
    EXPECT_EQ(compte("InsDet", "NCage >= 100 AND Vendu <> 0"), 20);
    // The same count limited to the cages sold by the other station; with the line above, it shows
    // that 100 to 119 are free again.
    EXPECT_EQ(compte("InsDet", "NCage BETWEEN 120 AND 139 AND Vendu <> 0 AND NbrVente = 1"), 20);
    // At 12 a sale: 240 on the cancelled lines, -240 on their counter-entries and 240 on the
    // standing ones.
    EXPECT_EQ(montant("SELECT Sum(Pve) FROM Ventes"), 240.0);
}

struct CasPrix {
    int decimales;
    double marge, prv;
    int ncage; // 1 in the show's currency, 2 in CH at 0.5
    double pve;
};

TEST_F(Annulation, ThePriceChange) {
    for (const CasPrix& c :
         {CasPrix{0, 1.25, 10, 1, 12}, CasPrix{0, 1.25, 14, 1, 18}, CasPrix{2, 1.25, 10, 1, 12.5},
          CasPrix{2, 1, 30, 2, 15}, CasPrix{2, 1.25, 0, 1, 0}}) {
        // The rounding depends on this global, so it is set before the call and put back to 2
        // after the loop for the sale that follows.
        ModVOLYRA::NbrDecimal = c.decimales;
        const BilanPrix b = ChangePrixCage(db, c.ncage, Currency::fromDouble(c.prv), c.marge);
        EXPECT_EQ(b.refus, "");
        EXPECT_EQ(b.pve.toDouble(), c.pve) << c.prv;
        EXPECT_EQ(montant("SELECT Pve FROM InsDet WHERE NCage = ?", {c.ncage}), c.pve);
        // The breeder's price is stored as entered, in the cage's own currency: 30 for cage 2,
        // beside a Pve of 15.
        EXPECT_EQ(montant("SELECT Prv FROM InsDet WHERE NCage = ?", {c.ncage}), c.prv);
    }
    ModVOLYRA::NbrDecimal = 2;
    EXPECT_EQ(ChangePrixCage(db, 999, Currency::fromDouble(5), 1.25).refus, "N° de Cage non Trouvé");
    // A several-sales cage already sold keeps its lines and credit and takes the new price.
    vend(4, 10, "E", {bague4a});
    ASSERT_EQ(ChangePrixCage(db, 4, Currency::fromDouble(20), 1.25).refus, "");
    EXPECT_EQ(valeur("SELECT Vendu || '/' || NbrVente || '/' || Prv FROM InsDet WHERE NCage = 4").toString(),
              "-1/1/20");
    // The recorded line stays at 10 × 1.2 = 12 and the credit at 10, although the cage itself now
    // stands at 20.
    EXPECT_EQ(montant("SELECT Pve FROM Ventes"), 12.0);
    EXPECT_EQ(montant("SELECT CUV FROM InsEnt WHERE CodeEle = 1"), 10.0);
}

} // namespace

namespace {

using namespace VolyraSales;

// Adds nothing to its base: vend, demande and marges stay available while GoogleTest groups these
// tests under a suite name of their own.
class Correction : public Annulation {};

TEST_F(Correction, TheLinesOfACageAndOfAnInvoice) {
    EXPECT_EQ(LignesCage(db, 999).refus, "N° de Cage non Trouvé");
    EXPECT_EQ(LignesCage(db, 1).refus, "Cage non vendue");
    // A sold mark with no sale line behind it, which gets a different message from a cage that was
    // never sold.
    sql("UPDATE InsDet SET Vendu = -1 WHERE NCage = 2");
    EXPECT_EQ(LignesCage(db, 2).refus, "ERREUR Cage non trouvé dans tVente");
    const int nf = vend(1, 25).nfacture;
    vend(3, 40, "E", {}, nf);
    ASSERT_EQ(EnregistreAnnexe(db, {static_cast<int16_t>(nf), 10, 12, 2, "E"}), "");
    ASSERT_EQ(AnnuleVente(db, demande(3, "C")).refus, RefusAnnulation::Aucun);
    // Without an invoice number the resale goes to a new invoice: cage 3 now has three lines, but
    // the third is not on nf.
    vend(3, 40, "E");
    const LignesCorrection c = LignesCage(db, 3);
    ASSERT_EQ(c.refus, "");
    EXPECT_EQ(c.animal, "Animal : Coq Gaulois");
    EXPECT_EQ(c.eleveur, "Eleveur : MÜLLER Hans");
    QStringList types;
    for (const LigneCorrection& l : c.lignes)
        types << l.type + l.paiement + QString::number(l.montant.toDouble());
    types.sort(); // lines of one second come in any order
    EXPECT_EQ(types.join(","), "AVC-48,VAE48,VeE48");
    // A standing line gets an empty refusal and can be chosen for cancellation; both halves of a
    // cancelled sale are turned down, with different messages.
    for (const LigneCorrection& l : c.lignes)
        EXPECT_EQ(RefusChoix(l), l.type == "VA"   ? "Cette vente est déja annulée !"
                                 : l.type == "AV" ? "Cette ligne est une correction de vente !"
                                                  : "");
    const LignesCorrection f = LignesFacture(db, nf);
    // Cage 1's sale, cage 3's cancelled sale with its counter-entry, and the annex line, which
    // comes last.
    ASSERT_EQ(f.lignes.size(), 4u);
    EXPECT_TRUE(f.animal.isEmpty());
    EXPECT_FALSE(f.lignes[3].cage);
    EXPECT_EQ(f.lignes[3].nom, "Caisse bois");
    // On an annex line numero holds the quantity, here 2, while the article is identified by
    // codeEmb.
    EXPECT_EQ(f.lignes[3].numero, 2);
    EXPECT_EQ(f.lignes[3].codeEmb, 12);
    EXPECT_EQ(LignesFacture(db, 12345).refus, "ERREUR Cage non trouvé dans tVente");
}

TEST_F(Correction, TheCageOfThePriceChange) {
    EXPECT_EQ(LitCagePrix(db, 999).refus, "N° de Cage non Trouvé");
    // Gives cage 5 a type that is not found, to reach the second refusal; the cages read below
    // keep theirs.
    sql("UPDATE InsDet SET Type = 'Z' WHERE NCage = 5");
    EXPECT_EQ(LitCagePrix(db, 5).refus, "Type de cage Z non trouvé");
    const CagePrix ch = LitCagePrix(db, 2);
    EXPECT_EQ(ch.devise, "Francs");
    // 0.5 is exact in binary, so the float can be compared for equality.
    EXPECT_EQ(ch.taux, 0.5f);
    // With no award to show, the label still appears alone.
    EXPECT_EQ(ch.recompense, "Récompense : ");
    EXPECT_EQ(ch.eleveur, "Eleveur DUPONT Jean");
    EXPECT_FALSE(ch.venteBloquee);
    EXPECT_EQ(ch.dejaVendu, "");
    EXPECT_EQ(LitCagePrix(db, 1).devise, "Euros");
    vend(1, 25);
    // Cage 1's type allows a single sale, so once sold its price is locked, in line with the
    // refusal of ChangePrixCage.
    EXPECT_TRUE(LitCagePrix(db, 1).venteBloquee);
    vend(4, 10, "E", {bague4a});
    // Read back from the sale line so that the second ring can join the same invoice.
    const int nf = valeur("SELECT NFacture FROM Ventes WHERE NCage = 4").toInt();
    vend(4, 10, "E", {bague4b}, nf);
    const CagePrix plusieurs = LitCagePrix(db, 4);
    // Two sales of a several-sales cage do not block the price change; they are counted in a
    // warning instead.
    EXPECT_FALSE(plusieurs.venteBloquee);
    EXPECT_EQ(plusieurs.dejaVendu, " ATTENTION déja 2 animaux vendus");
}

} // namespace
