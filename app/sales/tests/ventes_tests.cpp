// The sale desk's rules on a fresh show: a cage sale and what it writes, the ring rule, the
// refusals that write nothing, annexes, the payment change and retained purchases, the invoice
// counter and close, the buyer's record, and the cage lock, with stations in child processes.
#include "app/sales/acheteurs.h"
#include "app/sales/annulation.h"
#include "app/sales/tests/fixture.h"
#include "app/sales/ventes.h"
#include "app/sales/verrou.h"
#include "core/app/compteurs.h"
#include "platform/shell/shell.h"

#include <QDateTime>
#include <QFile>
#include <QSysInfo>
#include <QThread>
#include <csignal>
#include <functional>
#include <set>
#include <unistd.h>

namespace {

using namespace VolyraSales;
using dao::Currency;

// The regional format of a French station for the length of a test.
struct EnFrancais {
    QLocale avant;
    EnFrancais() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }
    ~EnFrancais() { QLocale::setDefault(avant); }
};

class Ventes : public VenteTest {
protected:
    Marges marges{1.2, 1.1};
    SaisieVente saisie(int ncage, double prv, int nfacture = 0, const QString& paiement = "E",
                       std::vector<int32_t> bagues = {}, bool membre = false, int codeAch = 10) {
        SaisieVente s;
        s.ncage = ncage;
        s.prv = Currency::fromDouble(prv);
        s.facteur = marges.Facteur(membre);
        s.codeAch = static_cast<int16_t>(codeAch);
        s.paiement = paiement;
        s.nfacture = static_cast<int16_t>(nfacture);
        s.baguesCochees = std::move(bagues);
        return s;
    }
    BilanVente vend(int ncage, double prv, int nfacture = 0, const QString& paiement = "E",
                    std::vector<int32_t> bagues = {}, bool membre = false, int codeAch = 10) {
        return EnregistreVente(db,
                               saisie(ncage, prv, nfacture, paiement, std::move(bagues), membre, codeAch));
    }
    // What a refused sale must leave as it was.
    QString empreinte() {
        QStringList v;
        for (const char* q :
             {"SELECT COUNT(*) FROM Ventes", "SELECT group_concat(CUV || '/' || CuVDev) FROM InsEnt",
              "SELECT group_concat(Vendu || '/' || NbrVente || '/' || Pve) FROM InsDet",
              "SELECT group_concat(CodeAch || '/' || NFacture) FROM Bague",
              "SELECT Nbr FROM Tables WHERE Pos = 'N°' AND Arg = 'FACTURE'"})
            v << valeur(QString::fromUtf8(q)).toString();
        return v.join('|');
    }
};

TEST_F(Ventes, ACageSaleWritesTheLineTheCreditTheCageAndEveryRing) {
    const BilanVente b = vend(1, 25);
    ASSERT_EQ(b.refus, RefusVente::Aucun) << b.raison.toStdString() << b.message.toStdString();
    EXPECT_EQ(b.nfacture, 42);
    EXPECT_EQ(compteur(), 42);
    EXPECT_EQ(montant("SELECT Pve FROM Ventes WHERE NCage = 1"), 30.0);
    EXPECT_EQ(
        valeur("SELECT TypeVente || Paiment || NFacture || '/' || CodeAch || '/' || BagueID FROM Ventes")
            .toString(),
        "VeE42/10/0");
    EXPECT_EQ(
        valeur("SELECT Vendu || '/' || NbrVente || '/' || Prv || '/' || Pve FROM InsDet WHERE NCage = 1")
            .toString(),
        "-1/1/25/30");
    EXPECT_EQ(montant("SELECT CUV FROM InsEnt WHERE CodeEle = 1"), 25.0);
    EXPECT_EQ(montant("SELECT CuVDev FROM InsEnt WHERE CodeEle = 1"), 0.0);
    // Both rings of the whole cage carry the buyer and the invoice.
    EXPECT_EQ(
        valeur("SELECT group_concat(CodeAch || '/' || NFacture, ' ') FROM Bague WHERE CageID = ?", {cage1})
            .toString(),
        "10/42 10/42");
}

TEST_F(Ventes, PricesFollowTheBuyerAndTheCurrencies) {
    // A price changed at the desk becomes the cage's price; a member pays the member margin.
    ASSERT_EQ(vend(1, 35, 0, "E", {}, true, 11).refus, RefusVente::Aucun);
    EXPECT_EQ(montant("SELECT Pve FROM Ventes WHERE NCage = 1"), 38.5);
    EXPECT_EQ(montant("SELECT Prv FROM InsDet WHERE NCage = 1"), 35.0);
    // The cage's own currency (CH at 0.5) prices the buyer; the exhibitor's registration in CH
    // gets 20 in the show's currency and 40 in his own.
    ASSERT_EQ(vend(3, 40).refus, RefusVente::Aucun);
    EXPECT_EQ(montant("SELECT CUV FROM InsEnt WHERE CodeEle = 2"), 20.0);
    EXPECT_EQ(montant("SELECT CuVDev FROM InsEnt WHERE CodeEle = 2"), 40.0);
    EXPECT_EQ(montant("SELECT Pve FROM Ventes WHERE NCage = 3"), 48.0);
    ASSERT_EQ(vend(2, 40).refus, RefusVente::Aucun);
    EXPECT_EQ(montant("SELECT Pve FROM Ventes WHERE NCage = 2"), 24.0);
    EXPECT_EQ(montant("SELECT CUV FROM InsEnt WHERE CodeEle = 1"), 75.0);
}

TEST_F(Ventes, TwoCagesOnOneInvoiceTakeOneNumber) {
    const BilanVente b1 = vend(1, 25);
    const BilanVente b2 = vend(2, 10, b1.nfacture);
    EXPECT_EQ(b1.nfacture, 42);
    EXPECT_EQ(b2.nfacture, 42);
    EXPECT_EQ(compteur(), 42);
    EXPECT_EQ(compte("Ventes", "NFacture = 42"), 2);
}

TEST_F(Ventes, ASeveralSalesCageNeedsExactlyOneFreeRingTicked) {
    const std::string avant = empreinte().toStdString();
    for (const std::vector<int32_t>& cochees :
         {std::vector<int32_t>{}, std::vector<int32_t>{bague4a, bague4b}}) {
        const BilanVente b = vend(4, 10, 0, "E", cochees);
        EXPECT_EQ(b.refus, RefusVente::Bagues);
        EXPECT_EQ(b.message, "Cochez une et une seule cage à la fois");
        EXPECT_EQ(empreinte().toStdString(), avant);
    }
    ASSERT_EQ(vend(4, 10, 0, "E", {bague4b}).refus, RefusVente::Aucun);
    EXPECT_EQ(valeur("SELECT BagueID FROM Ventes").toInt(), bague4b);
    EXPECT_EQ(
        valeur("SELECT group_concat(CodeAch || '/' || NFacture, ' ') FROM Bague WHERE CageID = ?", {cage4})
            .toString(),
        "0/0 10/42 0/0");
    EXPECT_EQ(valeur("SELECT NbrVente FROM InsDet WHERE NCage = 4").toInt(), 1);
    // The cage stays on sale; a ring sold already cannot be sold again.
    EXPECT_EQ(vend(4, 10, 42, "E", {bague4b}).refus, RefusVente::Vendue);
    ASSERT_EQ(vend(4, 10, 42, "E", {bague4c}).refus, RefusVente::Aucun);
    EXPECT_EQ(valeur("SELECT NbrVente FROM InsDet WHERE NCage = 4").toInt(), 2);
    EXPECT_EQ(compte("Ventes", "NCage = 4"), 2);
}

TEST_F(Ventes, RefusedSalesWriteNothing) {
    ASSERT_EQ(vend(1, 25).refus, RefusVente::Aucun);
    const std::string avant = empreinte().toStdString();
    const struct {
        SaisieVente s;
        RefusVente refus;
        const char* raison;
    } cas[] = {
        {saisie(1, 25), RefusVente::Vendue, "Cage déja vendue"},
        {saisie(99, 25), RefusVente::Vendue, "N° de Cage non Trouvé"},
        {saisie(2, 0), RefusVente::PrixZero, "Prix à Zéros \r\nVérifiez vos paramètres régionaux"},
        {saisie(5, 10), RefusVente::Inscription, "InsEnt non trouvé erreur Interne"},
    };
    for (const auto& c : cas) {
        const BilanVente b = EnregistreVente(db, c.s);
        EXPECT_EQ(b.refus, c.refus) << c.raison;
        EXPECT_EQ(b.raison, QString::fromUtf8(c.raison));
        EXPECT_EQ(empreinte().toStdString(), avant) << c.raison;
    }
    EXPECT_EQ(EnregistreVente(db, saisie(1, 25)).message, "ATTENTION cette cage vient d'être vendue");
}

// A cage whose price changed since the desk showed it is refused; the refusal names another
// station only when one made the change: this program's own change is told without it, a change
// by another connection to the show with it, even after one of this program's own.
TEST_F(Ventes, APriceChangedSinceItWasShownNamesAnotherStationOnlyWhenOneChangedIt) {
    const struct {
        const char* nom;
        std::function<void()> change;
        const char* message;
    } cas[] = {
        {"here", [&] { ASSERT_EQ(ChangePrixCage(db, 1, Currency::fromInt(28), 1.2).refus, ""); },
         "Le prix éleveur de la cage N° 1 a été changé depuis son affichage"},
        {"another station",
         [&] {
             dao::Database autre = dao::DBEngine::OpenDatabase(path);
             autre.Execute("UPDATE InsDet SET Prv = 30 WHERE NCage = 1", {}, dao::dbFailOnError);
         },
         "Le prix éleveur de la cage N° 1 a été changé à un autre poste depuis son affichage"},
        {"taken out of the sale at another station",
         [&] {
             dao::Database autre = dao::DBEngine::OpenDatabase(path);
             autre.Execute("UPDATE InsDet SET Prv = 0 WHERE NCage = 1", {}, dao::dbFailOnError);
         },
         "La cage N° 1 a été retirée de la vente à un autre poste depuis son affichage"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        sql("UPDATE InsDet SET Prv = 25 WHERE NCage = 1");
        c.change();
        SaisieVente s = saisie(1, 25);
        s.prvAffiche = Currency::fromInt(25);
        const BilanVente b = EnregistreVente(db, s);
        EXPECT_EQ(b.refus, RefusVente::PrixChange);
        EXPECT_TRUE(b.message.startsWith(QString::fromUtf8(c.message))) << b.message.toStdString();
        EXPECT_EQ(compte("Ventes"), 0);
    }
}

TEST_F(Ventes, TheInvoiceCounter) {
    // Missing mid-session: made again above the highest number in use, never from 1.
    ASSERT_EQ(vend(1, 25).nfacture, 42);
    supprimeLigne(path, "N°", "FACTURE");
    EXPECT_EQ(ModVOLYRA::NouveauNumFacture(db), 43);
    EXPECT_EQ(compteur(), 43);
    // At 32767 a new invoice is refused and the counter stays.
    ecrit("N°", "FACTURE", 32767);
    const std::string avant = empreinte().toStdString();
    const BilanVente b = vend(2, 10);
    EXPECT_EQ(b.refus, RefusVente::FactureComplete);
    EXPECT_FALSE(b.message.isEmpty());
    EXPECT_EQ(empreinte().toStdString(), avant);
    // An invoice that has its number goes on.
    EXPECT_EQ(vend(2, 10, 42).refus, RefusVente::Aucun);
}

TEST_F(Ventes, AnnexLines) {
    ASSERT_EQ(vend(1, 25).nfacture, 42);
    SaisieAnnexe a{42, 10, 1, 3, "E"};
    Currency total;
    EXPECT_EQ(EnregistreAnnexe(db, a, &total), "");
    EXPECT_EQ(total, Currency::fromDouble(7.5));
    EXPECT_EQ(valeur("SELECT NbrEmb || '/' || Valeur || '/' || TypeVente || Paiment || '/' || CodeAch FROM "
                     "VenteEmballage")
                  .toString(),
              "3/7.5/VeE/10");
    EXPECT_EQ(EnregistreAnnexe(db, a), "Cet Annexe est déja vendu pour cette vente");
    EXPECT_EQ(EnregistreAnnexe(db, {42, 10, 12, 0, "E"}), "Prix à Zéros");
    EXPECT_EQ(EnregistreAnnexe(db, {42, 10, 7, 1, "E"}), "Annexe non trouvé : ");
    // Once cancelled, the item can be sold again on the invoice.
    sql("UPDATE VenteEmballage SET TypeVente = 'VA'");
    EXPECT_EQ(EnregistreAnnexe(db, a), "");
    EXPECT_EQ(compte("VenteEmballage"), 2);
    // The list leaves out the items marked for deletion; codes fit two characters.
    QStringList textes;
    for (const Annexe& x : ListeAnnexes(db)) textes << TexteAnnexe(x);
    EXPECT_EQ(textes, QStringList({"1  - Carton", "12 - Caisse bois"}));
}

TEST_F(Ventes, PaymentChangeAndRetainedPurchases) {
    ASSERT_EQ(vend(1, 25).nfacture, 42);
    ASSERT_EQ(vend(2, 10, 42).refus, RefusVente::Aucun);
    ASSERT_EQ(EnregistreAnnexe(db, {42, 10, 1, 2, "E"}), "");
    // A cancelled line of the same invoice keeps its code.
    sql("INSERT INTO Ventes (NCage, TypeVente, Date, Paiment, Pve, NFacture, CodeAch, BagueID) VALUES (9, "
        "'VA', "
        "'2026-01-01 10:00:00', 'E', 5, 42, 10, 0)");
    ChangeModePaiement(db, 42, "E", "C", 10);
    EXPECT_EQ(compte("Ventes", "Paiment = 'C'"), 2);
    EXPECT_EQ(compte("VenteEmballage", "Paiment = 'C'"), 1);
    EXPECT_EQ(compte("Ventes", "TypeVente = 'VA' AND Paiment = 'E'"), 1);
    EXPECT_EQ(montant("SELECT Achat FROM InsEnt WHERE CodeEle = 10"), 0.0);
    // To R: the buyer's retained purchases are his R lines, cages and annexes; back to C lowers them.
    ChangeModePaiement(db, 42, "C", "R", 10);
    EXPECT_EQ(montant("SELECT Achat FROM InsEnt WHERE CodeEle = 10"), 30 + 6 + 5.0); // cage 2 in CH at 0.5
    ChangeModePaiement(db, 42, "R", "C", 10);
    EXPECT_EQ(montant("SELECT Achat FROM InsEnt WHERE CodeEle = 10"), 0.0);
    // A buyer without a registration: the lines change, nothing else is written.
    ASSERT_EQ(vend(3, 10, 0, "R", {}, false, 11).refus, RefusVente::Aucun);
    ChangeModePaiement(db, 43, "R", "A", 11);
    EXPECT_EQ(compte("Ventes", "NFacture = 43 AND Paiment = 'A'"), 1);
}

// The log line of the retained purchases gives the old value and the total as the station writes
// numbers.
TEST_F(Ventes, RetainedPurchasesLogTheirAmountsInTheRegionalFormat) {
    {
        const EnFrancais fr;
        ASSERT_EQ(vend(1, 25.5, 0, "R").refus, RefusVente::Aucun); // 30,6 for the buyer
        MAJAchatEleveur(db, 10);
        MAJAchatEleveur(db, 10);
    }
    EXPECT_TRUE(log().contains("MAJAchatEleveur tInsEnt!Achat=0 Valeur=30,6"))
        << log().join('\n').toStdString();
    EXPECT_TRUE(log().contains("MAJAchatEleveur tInsEnt!Achat=30,6 Valeur=30,6"));
}

TEST_F(Ventes, TheInvoiceGridAndItsClose) {
    ASSERT_EQ(vend(1, 25).nfacture, 42);
    ASSERT_EQ(EnregistreAnnexe(db, {42, 10, 1, 2, "A"}), "");
    const Facture f = LitFacture(db, 42);
    ASSERT_EQ(f.lignes.size(), 2u);
    EXPECT_TRUE(f.lignes[0].cage);
    EXPECT_EQ(f.lignes[0].numero, "1");
    EXPECT_EQ(f.lignes[0].nom, "Coq");
    EXPECT_EQ(f.lignes[0].nomType, "Simple");
    EXPECT_FALSE(f.lignes[1].cage);
    EXPECT_EQ(f.lignes[1].numero, "2");
    EXPECT_EQ(f.total, Currency::fromDouble(35));
    EXPECT_EQ(f.paiement, "A");
    // An invoice whose standing lines are annexes only shows them.
    sql("UPDATE Ventes SET TypeVente = 'VA'");
    EXPECT_EQ(LitFacture(db, 42).lignes.size(), 1u);
    ClotureFacture(db, 10, true, false);
    EXPECT_TRUE(valeur("SELECT Achat FROM Eleveur WHERE CodeEle = 10").toBool());
    EXPECT_EQ(valeur("SELECT DerAchat FROM Eleveur WHERE CodeEle = 10").toDateTime().date(),
              QDate::currentDate());
    ASSERT_EQ(ListeFactures(db).size(), 1u);
    EXPECT_EQ(ListeFactures(db)[0].nom, "ACHETEUR Marc");
    EXPECT_EQ(PremiereFactureAcheteur(db, 10), std::optional<int16_t>(42));
    EXPECT_EQ(AcheteurFacture(db, 42), std::optional<int16_t>(10));
}

TEST_F(Ventes, TheBuyersRecord) {
    FicheAcheteur f;
    f.pol = "M.";
    f.nom = "  NOUVEAU Pierre ";
    f.tel = "06 12 34 56 78";
    f.bureau = "";
    const BilanAcheteur b = EnregistreAcheteur(db, f, nullptr, true);
    ASSERT_EQ(b.refus, "");
    EXPECT_GT(b.code, 11);
    const std::optional<FicheAcheteur> lu = LitAcheteur(db, b.code);
    ASSERT_TRUE(lu);
    EXPECT_EQ(lu->nom, "NOUVEAU Pierre");
    EXPECT_EQ(lu->tel, "612345678");
    EXPECT_EQ(lu->bureau, "");
    EXPECT_EQ(
        valeur("SELECT Acheteur || Eleveur || JouA FROM Eleveur WHERE CodeEle = ?", {b.code}).toString(),
        "-10A");
    // The same name again is refused and takes no row.
    f.nom = "nouveau pierre";
    EXPECT_EQ(EnregistreAcheteur(db, f, nullptr, true).refus, "Ce Nom Existe Déja");
    EXPECT_EQ(compte("Eleveur", "Nom = 'NOUVEAU Pierre'"), 1);
    f.nom = "";
    EXPECT_EQ(EnregistreAcheteur(db, f, nullptr, true).refus, "Nom Obligatoire");
    f.nom = "X";
    f.mail = "sans-arobase";
    EXPECT_TRUE(EnregistreAcheteur(db, f, nullptr, true).refusMail);
    // A buyer with sale lines cannot be deleted; a breeder only loses his buyer flag.
    ASSERT_EQ(vend(1, 25, 0, "E", {}, true, 11).refus, RefusVente::Aucun);
    EXPECT_FALSE(SupprimeAcheteur(db, 11).isEmpty());
    sql("DELETE FROM Ventes");
    ASSERT_EQ(EnregistreAnnexe(db, {42, 11, 1, 1, "E"}), "");
    EXPECT_FALSE(SupprimeAcheteur(db, 11).isEmpty());
    EXPECT_EQ(compte("Eleveur", "CodeEle = 11"), 1);
    EXPECT_EQ(SupprimeAcheteur(db, b.code), "");
    EXPECT_EQ(compte("Eleveur", "CodeEle = ?", {b.code}), 0);
    sql("UPDATE Eleveur SET Acheteur = -1 WHERE CodeEle = 1");
    EXPECT_EQ(SupprimeAcheteur(db, 1), "");
    EXPECT_FALSE(valeur("SELECT Acheteur FROM Eleveur WHERE CodeEle = 1").toBool());
}

// A station is its computer and its user, and the machine: two users of one computer, or two
// computers of one name, are two stations; people read the name without the machine's mark.
TEST(Poste, TheIdentityTellsStationsApart) {
    const QString ici = IdentitePoste("PC-EXPO", "marie", "machine-1");
    EXPECT_EQ(ici, IdentitePoste("PC-EXPO", "marie", "machine-1"));
    for (const QString& autre :
         {IdentitePoste("PC-EXPO", "paul", "machine-1"), IdentitePoste("PC-EXPO", "marie", "machine-2"),
          IdentitePoste("PC-CAISSE", "marie", "machine-1"), QString("PC-EXPO")})
        EXPECT_NE(ici, autre) << autre.toStdString();
    EXPECT_EQ(NomAffiche(ici), "PC-EXPO (marie)");
    EXPECT_EQ(NomAffiche("POSTE-A"), "POSTE-A");
    EXPECT_EQ(TexteVerrouTenu({false, ici, QDateTime(QDate(2026, 12, 16), QTime(9, 5, 7))}),
              "Cage en cours de ventes par PC-EXPO (marie) le 16/12/2026 09:05:07");
    ImposeNomPoste("");
    EXPECT_TRUE(NomPoste().startsWith(shell::ComputerName() + " (" + shell::UserName() + ")"));
}

TEST_F(Ventes, TheCageLock) {
    ouvreVerrous();
    dao::Database& look = ModVOLYRA::DbLook;
    const Verrou a = PrendVerrou(look, 7, "POSTE-A");
    ASSERT_TRUE(a.pris);
    // Held: refused to every station, this one included, with the holder's name and time.
    for (const char* poste : {"POSTE-B", "POSTE-A"}) {
        const Verrou b = PrendVerrou(look, 7, poste);
        EXPECT_FALSE(b.pris);
        EXPECT_EQ(b.poste, "POSTE-A");
        EXPECT_EQ(TexteVerrouTenu(b),
                  "Cage en cours de ventes par POSTE-A le " + a.date.toString("dd/MM/yyyy HH:mm:ss"));
    }
    // Another station never takes it over, nor frees it; its holder may.
    EXPECT_FALSE(PrendVerrou(look, 7, "POSTE-B", true).pris);
    LibereVerrou(look, 7, "POSTE-B");
    EXPECT_FALSE(PrendVerrou(look, 7, "POSTE-B").pris);
    EXPECT_TRUE(PrendVerrou(look, 7, "POSTE-A", true).pris);
    LibereVerrou(look, 7, "POSTE-A");
    EXPECT_EQ(
        look.Scalar("SELECT Look || '/' || TypeLook || '/' || Texte || '/' || DateLook FROM Look").toString(),
        "0///1899-12-31 00:00:00");
    // A released row is taken again by editing it.
    EXPECT_TRUE(PrendVerrou(look, 7, "POSTE-B").pris);
    EXPECT_EQ(look.Scalar("SELECT COUNT(*) FROM Look").toInt(), 1);
}

// Two programs of one user on one computer (each with its own settings): the lock of the one that
// runs is refused to the other and never taken over; once it was killed, its lock is offered and
// taken over. The station's name read by people is the same for both.
TEST_F(Ventes, TwoProgramsOnOneComputerOneLiveOneKilled) {
    ouvreVerrous();
    dao::Database& look = ModVOLYRA::DbLook;
    ImposeNomPoste("");
    const QString ici = NomPoste();
    const pid_t voisin = programmeVoisin(1);
    const QString autre = look.Scalar("SELECT Texte FROM Look WHERE NCage = 1").toString();
    ASSERT_NE(autre, ici);
    EXPECT_EQ(NomAffiche(autre), NomAffiche(ici));
    EXPECT_EQ(NomAffiche(ici), shell::ComputerName() + " (" + shell::UserName() + ")");
    Verrou v = PrendVerrou(look, 1, ici);
    EXPECT_FALSE(v.pris);
    EXPECT_FALSE(v.abandonne);
    EXPECT_EQ(v.poste, autre);
    EXPECT_FALSE(PrendVerrou(look, 1, ici, true).pris);
    tue(voisin);
    v = PrendVerrou(look, 1, ici);
    EXPECT_FALSE(v.pris);
    EXPECT_TRUE(v.abandonne);
    EXPECT_TRUE(PrendVerrou(look, 1, ici, true).pris);
    EXPECT_EQ(look.Scalar("SELECT Texte FROM Look WHERE NCage = 1").toString(), ici);
    // This program's own lock is a live program's too.
    EXPECT_FALSE(PrendVerrou(look, 1, ici).abandonne);
}

// Who may take over a held lock: this station's program that no longer runs, or a lock written
// before runs were told apart that names this station; never a live run, another user's or another
// computer's of the same name.
TEST(Poste, ALockIsLeftBehindOnlyByThisStationsStoppedProgram) {
    const QString ordinateur = shell::ComputerName(), utilisateur = shell::UserName();
    const QByteArray machine = QSysInfo::machineUniqueId();
    const QString run = shell::MarqueInstance();
    const QStringList parts = run.split('-');
    ASSERT_EQ(parts.size(), 3);
    // This process's number, started at another time: a number the system gave again.
    const QString autreDebut = parts[0] + "-" + QString::number(parts[1].toLongLong() + 1) + "-" + parts[2];
    const QString mort = "999999999-1-" + parts[2];
    const QString ici = IdentitePoste(ordinateur, utilisateur, machine, run);
    const struct Cas {
        const char* nom;
        QString tenu;
        bool abandonne;
    } cas[] = {
        {"this run", ici, false},
        {"a run that ended", IdentitePoste(ordinateur, utilisateur, machine, mort), true},
        {"this number started at another time", IdentitePoste(ordinateur, utilisateur, machine, autreDebut),
         true},
        {"a run of an earlier boot",
         IdentitePoste(ordinateur, utilisateur, machine, parts[0] + "-" + parts[1] + "-0"), true},
        {"this station without a run", IdentitePoste(ordinateur, utilisateur, machine), true},
        {"another user's ended run", IdentitePoste(ordinateur, utilisateur + "-2", machine, mort), false},
        {"another computer of this name", IdentitePoste(ordinateur, utilisateur, "autre-machine", mort),
         false},
        {"another computer without a run", IdentitePoste(ordinateur, utilisateur, "autre-machine"), false},
        {"a station of the name alone", ordinateur, false},
    };
    for (const Cas& c : cas) EXPECT_EQ(VerrouAbandonne(c.tenu, ici), c.abandonne) << c.nom;
    EXPECT_EQ(NomAffiche(ici), ordinateur + " (" + utilisateur + ")");
    // Stations named as the tests name them.
    EXPECT_TRUE(VerrouAbandonne("POSTE-A", "POSTE-A"));
    EXPECT_FALSE(VerrouAbandonne("POSTE-A", "POSTE-B"));
}

// Two stations take and sell one cage at once: exactly one sells it; the other is refused with
// the holder's name and time, or, when the first has sold and released it already, as sold.
TEST_F(Ventes, TwoStationsSellingOneCage) {
    ouvreVerrous();
    const QString resultats = home.folder("res");
    postes(2, [&](int n) {
        const QString poste = QStringLiteral("POSTE-%1").arg(n);
        ImposeNomPoste(poste);
        QString issue;
        const Verrou v = PrendVerrou(ModVOLYRA::DbLook, 1, poste);
        if (!v.pris) {
            issue = "verrou " + TexteVerrouTenu(v);
        } else {
            const BilanVente b = EnregistreVente(ModVOLYRA::Db, saisie(1, 25));
            issue = b.refus == RefusVente::Aucun ? "vendue" : "refus " + b.raison;
            LibereVerrou(ModVOLYRA::DbLook, 1, poste);
        }
        QFile f(resultats + poste);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(issue.toUtf8());
    });
    QStringList issues;
    for (int n = 1; n <= 2; ++n) {
        QFile f(resultats + QStringLiteral("POSTE-%1").arg(n));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        issues << QString::fromUtf8(f.readAll());
    }
    EXPECT_EQ(issues.count("vendue"), 1) << issues.join(" | ").toStdString();
    const QString autre = issues[issues[0] == "vendue" ? 1 : 0];
    EXPECT_TRUE(autre.startsWith("verrou Cage en cours de ventes par POSTE-") ||
                autre == "refus Cage déja vendue")
        << autre.toStdString();
    EXPECT_EQ(compte("Ventes"), 1);
    EXPECT_EQ(valeur("SELECT NbrVente FROM InsDet WHERE NCage = 1").toInt(), 1);
    EXPECT_EQ(montant("SELECT CUV FROM InsEnt WHERE CodeEle = 1"), 25.0);
}

TEST_F(Ventes, TwoStationsMakingTwentyInvoicesEachTakeFortyNumbers) {
    for (int i = 0; i < 40; ++i) cage(1, 10 + i, 100 + i, 10, "1");
    postes(2, [&](int n) {
        for (int i = 0; i < 20; ++i) {
            const BilanVente b = EnregistreVente(ModVOLYRA::Db, saisie(100 + (n - 1) * 20 + i, 10));
            ASSERT_EQ(b.refus, RefusVente::Aucun) << b.raison.toStdString();
        }
    });
    std::set<int> numeros;
    for (dao::Recordset rs = db.OpenRecordset("SELECT NFacture FROM Ventes", dao::dbOpenSnapshot); !rs.Eof();
         rs.MoveNext())
        numeros.insert(rs.Value(0).toInt());
    EXPECT_EQ(numeros.size(), 40u);
    EXPECT_EQ(*numeros.begin(), 42);
    EXPECT_EQ(*numeros.rbegin(), 81);
    EXPECT_EQ(compteur(), 81);
}

// The sale as the desk records it in multi-user mode: it frees the station's lock on the cage.
SaisieVente saisieVerrouillee(int ncage, double prv, const QString& poste) {
    SaisieVente s;
    s.ncage = ncage;
    s.prv = Currency::fromDouble(prv);
    s.facteur = 1.2;
    s.codeAch = 10;
    s.paiement = "E";
    s.fichierVerrous = ModVOLYRA::DbLook.Name();
    s.poste = poste;
    return s;
}

// The lock leaves with the sale, freed inside its transaction: a station stopped right after the
// sale leaves the cage sold and free; a refused sale keeps it, the cage still shown at the desk.
TEST_F(Ventes, TheSaleFreesItsLockInItsOwnTransaction) {
    ouvreVerrous();
    ASSERT_TRUE(PrendVerrou(ModVOLYRA::DbLook, 5, "POSTE-A").pris);
    EXPECT_EQ(EnregistreVente(db, saisieVerrouillee(5, 10, "POSTE-A")).refus, RefusVente::Inscription);
    EXPECT_FALSE(PrendVerrou(ModVOLYRA::DbLook, 5, "POSTE-B").pris);
    // The lock database is never attached to the show's connection.
    EXPECT_THROW(db.Scalar("SELECT COUNT(*) FROM verrous.Look"), dao::Error);
    postes(
        1,
        [&](int) {
            ImposeNomPoste("POSTE-A");
            ASSERT_TRUE(PrendVerrou(ModVOLYRA::DbLook, 1, "POSTE-A").pris);
            const BilanVente b = EnregistreVente(ModVOLYRA::Db, saisieVerrouillee(1, 25, "POSTE-A"));
            if (b.refus == RefusVente::Aucun) ::raise(SIGKILL); // before anything else runs
        },
        [](int) { return true; });
    EXPECT_EQ(compte("Ventes", "NCage = 1 AND TypeVente = 'Ve'"), 1);
    EXPECT_EQ(ModVOLYRA::DbLook.Scalar("SELECT Look || '/' || Texte FROM Look WHERE NCage = 1").toString(),
              "0/");
    EXPECT_TRUE(PrendVerrou(ModVOLYRA::DbLook, 1, "POSTE-B").pris);
}

// A station stopped in the middle of a sale leaves no half sale; its lock stays, refused to it
// too, until it takes it over.
TEST_F(Ventes, AStationKilledInTheMiddleOfASale) {
    ouvreVerrous();
    postes(
        1,
        [&](int) {
            ImposeNomPoste("POSTE-A");
            ASSERT_TRUE(PrendVerrou(ModVOLYRA::DbLook, 1, "POSTE-A").pris);
            AvantValidationVente = [] { ::raise(SIGKILL); };
            EnregistreVente(ModVOLYRA::Db, saisieVerrouillee(1, 25, "POSTE-A"));
        },
        [](int) { return true; });
    EXPECT_EQ(compte("Ventes"), 0);
    EXPECT_EQ(compte("InsDet", "NCage = 1 AND (Vendu <> 0 OR NbrVente > 0)"), 0);
    EXPECT_EQ(montant("SELECT CUV FROM InsEnt WHERE CodeEle = 1"), 0.0);
    EXPECT_EQ(compteur(), 41);
    EXPECT_EQ(compte("Bague", "CodeAch <> 0"), 0);
    const Verrou v = PrendVerrou(ModVOLYRA::DbLook, 1, "POSTE-A");
    EXPECT_FALSE(v.pris);
    EXPECT_EQ(v.poste, "POSTE-A");
    EXPECT_TRUE(PrendVerrou(ModVOLYRA::DbLook, 1, "POSTE-A", true).pris);
    EXPECT_EQ(EnregistreVente(db, saisie(1, 25)).refus, RefusVente::Aucun);
}

// A station stopped once its sale freed the cage's lock, while the sale's commit waits for a
// reader at another station: the sale is undone and the cage is free for every desk, never locked
// for a sale that was not recorded nor sold with a lock left on it.
TEST_F(Ventes, AStationKilledBetweenTheLockFreedAndTheCommitLeavesTheCageFreeAndUnsold) {
    ouvreVerrous();
    const QString pret = shows + "lecteur.pret", numero = shows + "vendeur.pid";
    const auto attend = [](const std::function<bool()>& fait) {
        for (int i = 0; i < 2000 && !fait(); ++i) QThread::msleep(5);
        return fait();
    };
    postes(
        2,
        [&](int n) {
            if (n == 1) {
                // The reader: the sale's commit cannot end while this read transaction holds the show.
                dao::Transaction lecture(ModVOLYRA::Db);
                ModVOLYRA::Db.Scalar("SELECT COUNT(*) FROM InsDet");
                QFile(pret).open(QIODevice::WriteOnly);
                ASSERT_TRUE(attend([&] { return QFile::exists(numero); }));
                ASSERT_TRUE(attend([&] {
                    return ModVOLYRA::DbLook.Scalar("SELECT Look FROM Look WHERE NCage = 1").toInt() == 0;
                }));
                QFile f(numero);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                ::kill(f.readAll().toInt(), SIGKILL);
                return;
            }
            ImposeNomPoste("POSTE-A");
            ASSERT_TRUE(attend([&] { return QFile::exists(pret); }));
            ASSERT_TRUE(PrendVerrou(ModVOLYRA::DbLook, 1, "POSTE-A").pris);
            AvantValidationVente = [numero] {
                QFile f(numero + ".tmp");
                f.open(QIODevice::WriteOnly);
                f.write(QByteArray::number(::getpid()));
                f.close();
                QFile::rename(numero + ".tmp", numero);
            };
            EnregistreVente(ModVOLYRA::Db, saisieVerrouillee(1, 25, "POSTE-A"));
            ADD_FAILURE() << "the sale committed while another station was reading";
        },
        [](int n) { return n == 2; });
    EXPECT_EQ(compte("Ventes"), 0);
    EXPECT_EQ(compte("InsDet", "NCage = 1 AND (Vendu <> 0 OR NbrVente > 0)"), 0);
    EXPECT_EQ(montant("SELECT CUV FROM InsEnt WHERE CodeEle = 1"), 0.0);
    EXPECT_TRUE(PrendVerrou(ModVOLYRA::DbLook, 1, "POSTE-B").pris);
}

} // namespace
