// The end of a registration edit without the window: the checks of the save, the writing back
// (rows kept by CageID, rings with their cages, prices and numbers after the numbering, all or
// nothing), the deletion, two stations saving new cages after the numbering at once, and the desk
// and the award entry writing a cage between a registration's load and its save.
#include "app/awards/saisie.h"
#include "app/registrations/inscription.h"
#include "app/registrations/sauvegarde.h"
#include "app/registrations/tests/fixture.h"
#include "app/sales/annulation.h"
#include "app/sales/ventes.h"
#include "core/app/ecarts.h"
#include "core/app/tables.h"
#include "core/common/globals.h"
#include "schema/create.h"
#include "schema/work_lock.h"

#include "platform/dao/writeback.h"

#include <QFile>
#include <functional>
#include <set>

namespace {

using namespace VolyraRegistrations;
using ModVOLYRA::DbTravail;

class Sauve : public InscriptionTest {
protected:
    Parametres p;
    void SetUp() override {
        InscriptionTest::SetUp();
        ouvreTravail();
        ASSERT_TRUE(LitParametres(db, p).isEmpty());
        ModVOLYRA::NbrDecimal = 2;
    }
    void charge(int code) { ChargeInscription(db, DbTravail, code, p.tarif); }
    std::vector<int32_t> ids(int code) {
        std::vector<int32_t> v;
        for (const LigneTravail& l : LitLignes(DbTravail, code)) v.push_back(l.detailId);
        return v;
    }
    // A line added in the editor; its DetailId.
    int32_t ajoute(int code, const QString& race, double prv = 0, const QString& type = "1", int collec = 0,
                   bool gpe = false) {
        return ajouteSur(DbTravail, code, race, prv, type, collec, gpe);
    }
    static int32_t ajouteSur(dao::Database& travail, int code, const QString& race, double prv = 0,
                             const QString& type = "1", int collec = 0, bool gpe = false) {
        const int32_t id = AjouteLigne(travail, code, 0);
        ValeursLigne v;
        v.codeAni = race;
        v.nomAni1 = race;
        v.type = type;
        v.taille = "A";
        v.prv = dao::Currency::fromDouble(prv);
        v.ncollec = collec;
        v.prtGPE = gpe;
        EXPECT_TRUE(EcritLigne(travail, code, id, v));
        return id;
    }
    BilanSauvegarde sauve(int code) { return sauveSur(db, DbTravail, code); }
    // The save of the registration in `travail`, every line in the order of the work table.
    BilanSauvegarde sauveSur(dao::Database& show, dao::Database& travail, int code) const {
        SaisieInscription s;
        s.codeEle = code;
        for (const LigneTravail& l : LitLignes(travail, code)) s.lignes.push_back(l.detailId);
        s.tarif = p.tarif;
        s.prp = dao::Currency::fromInt(20);
        s.nbc = 3;
        s.txt = "libre";
        return SauveInscription(show, travail, s);
    }
    // A work database of another station.
    QString autreTravail(const QString& poste) {
        const QString t = home.folder(poste) + "Work.mdb";
        schema::CreateDatabase(t, schema::WorkDatabase()).Close();
        return t;
    }
    // A station on the work database `travail`: `fois` times, loads breeder `code`'s registration,
    // adds one line and saves.
    void ajoutes(const QString& travail, int code, int fois, const QString& race, double prv,
                 const QString& type) const {
        dao::Database t = dao::DBEngine::OpenDatabase(travail);
        for (int i = 0; i < fois; ++i) {
            ChargeInscription(ModVOLYRA::Db, t, code, p.tarif);
            ajouteSur(t, code, race, prv, type);
            sauveSur(ModVOLYRA::Db, t, code);
        }
        t.Close();
    }
    // Seq and CageID of the breeder's stored cages, in the order of Seq.
    std::vector<std::pair<int, int>> rangees(int code) {
        std::vector<std::pair<int, int>> v;
        for (dao::Recordset rs =
                 db.OpenRecordset("SELECT Seq, CageID FROM InsDet WHERE CodeEle = ? ORDER BY Seq",
                                  dao::dbOpenSnapshot, {code});
             !rs.Eof(); rs.MoveNext())
            v.emplace_back(rs.Value(0).toInt(), rs.Value(1).toInt());
        return v;
    }
    QStringList bagues(int cageId) {
        QStringList v;
        for (dao::Recordset rs = db.OpenRecordset("SELECT NBague FROM Bague WHERE CageID = ? ORDER BY NBague",
                                                  dao::dbOpenSnapshot, {cageId});
             !rs.Eof(); rs.MoveNext())
            v << rs.Value(0).toString();
        return v;
    }
    double prix(const QString& s) { return valeur(s).value<dao::Currency>().toDouble(); }
    // A sale at the desk to breeder 2 (margin 1.2, cash) on `db`, as the desk records it.
    static VolyraSales::BilanVente vend(dao::Database& d, int ncage, int prv, int nfacture = 0,
                                        std::vector<int32_t> bagues = {}) {
        VolyraSales::LitParametres(d);
        VolyraSales::SaisieVente v;
        v.ncage = ncage;
        v.prv = dao::Currency::fromInt(prv);
        v.facteur = 1.2;
        v.codeAch = 2;
        v.paiement = "E";
        v.nfacture = static_cast<int16_t>(nfacture);
        v.baguesCochees = std::move(bagues);
        const VolyraSales::BilanVente b = VolyraSales::EnregistreVente(d, v);
        EXPECT_EQ(b.refus, VolyraSales::RefusVente::Aucun) << b.raison.toStdString();
        return b;
    }
    // On a show emptied of registrations: cage 3901 of breeder 1 with rings R1 and R2, of a type
    // sold whole or ring by ring, loaded; its CageID and R1's BagueID.
    std::pair<int, int> cageChargee(bool parBague) {
        for (const char* t : {"Ventes", "Bague", "InsDet", "InsEnt"}) sql(QStringLiteral("DELETE FROM ") + t);
        sql("DELETE FROM Tables WHERE Pos IN ('N°', 'FR')");
        numerote(3901);
        sql("UPDATE TypeCage SET VteM = ? WHERE Type = '1'", {parBague ? -1 : 0});
        inscription(1);
        inscription(2);
        const int id = cage(1, 1, "110101", "1", false, 0, 3901);
        bague(id, "R1");
        bague(id, "R2");
        const int r1 = valeur("SELECT BagueID FROM Bague WHERE NBague = 'R1'").toInt();
        charge(1);
        return {id, r1};
    }
    void numerote(int dernier) {
        sql("INSERT INTO Tables (Pos, Arg, Txt, Nbr) VALUES ('N°', 'CAGE', 'Cage', ?)", {dernier});
        sql("INSERT INTO Tables (Pos, Arg, Txt, Nbr) VALUES ('FR', 'MARGE', 'Marge', 1.2)");
    }
};

TEST_F(Sauve, TheCurrencyLeaderAndPointsCompetitionChecks) {
    sql("INSERT INTO Tables (Pos, Arg, Txt, Nbr) VALUES ('DV', 'EU', 'Euros', 1)");
    sql("UPDATE Categorie SET Nbr1 = 2 WHERE CodeCat = '1'");
    const auto devise = [](const char* t) { return [t](ControleInscription& c) { c.devise = t; }; };
    const auto groupe = [](const char* t) { return [t](ControleInscription& c) { c.groupe = t; }; };
    const QString gpe = "Nombre de cages participant au GPE, ne correspond pas au nombre attendu pour cette "
                        "catégorie\r\n\r\nCatégorie Volailles\r\nRace 110101 110101\r\n";
    const struct Cas {
        const char* nom;
        int lignesGPE; // points-competition lines of the race
        const char* race;
        std::function<void(ControleInscription&)> change;
        QString texte; // the refusal, empty when accepted
        int aide;
    } cas[] = {
        {"nothing to check", 0, "110101", {}, "", 0},
        {"known currency", 0, "110101", devise("EU - Euros"), "", 0},
        {"unknown currency", 0, "110101", devise("CH - Suisse"), "Devise Non TrouvéeCH - Suisse", 0},
        {"known leader", 0, "110101", groupe("MARTIN Paul"), "", 0},
        {"unknown leader", 0, "110101", groupe("MARTIN"), "Eleveur Groupage non Trouvé", 0},
        {"as many as expected", 2, "110101", {}, "", 0},
        {"one more",
         3,
         "110101",
         {},
         gpe + "Nombre de cages inscrites 3\r\nNombre attendu 2\r\n\r\nVoir l'onglet Divers dans la "
               "Maintenance "
               "des Tables, pour ne pas rendre ce contrôle obligatoire",
         95},
        {"one fewer", 1, "110101", {}, gpe + "Nombre de cages inscrites 1\r\nNombre attendu 2", 95},
        {"check off", 3, "110101", [](ControleInscription& c) { c.ctrlGPE = false; }, "", 0},
        {"no category", 1, "310101", {}, "Catégorie non trouvé pour race 310101 310101", 0},
    };
    for (const Cas& k : cas) {
        charge(1);
        ajoute(1, k.race); // a line out of the points competition is not counted
        for (int i = 0; i < k.lignesGPE; ++i) ajoute(1, k.race, 0, "1", 0, true);
        ControleInscription c;
        c.codeEle = 1;
        if (k.change) k.change(c);
        const std::optional<Refus> r = VerifieInscription(db, DbTravail, c);
        if (k.texte.isEmpty()) {
            EXPECT_FALSE(r) << k.nom << ": " << (r ? r->texte.toStdString() : "");
            continue;
        }
        ASSERT_TRUE(r) << k.nom;
        EXPECT_TRUE(r->texte.startsWith(k.texte)) << k.nom << ": " << r->texte.toStdString();
        EXPECT_EQ(r->aide, k.aide) << k.nom;
    }
}

TEST_F(Sauve, TheCollectionChecksCountEachCollectionAndEachCageTypeWithinItsLimits) {
    sql("UPDATE Categorie SET NbrByCol = 3 WHERE CodeCat = '1'");
    sql("INSERT INTO Cat_TypeCage (Cat, TypeCage, Mini, Maxi) VALUES ('1', '1', 1, 2), ('1', '3', 1, 1)");
    const auto controle = [&](bool ctrlCollec) {
        ControleInscription c;
        c.codeEle = 1;
        c.ctrlGPE = false;
        c.ctrlCollec = ctrlCollec;
        return VerifieInscription(db, DbTravail, c);
    };
    const struct Cas {
        const char* nom;
        std::vector<std::pair<QString, int>> lignes; // cage type and collection of each line of race 110101
        QString texte;                               // empty when accepted
    } cas[] = {
        {"Mini and Maxi themselves", {{"1", 1}, {"1", 1}, {"3", 1}}, ""},
        {"a line in no collection is not counted", {{"1", 1}, {"1", 1}, {"3", 1}, {"1", 0}}, ""},
        {"last collection short",
         {{"1", 1}, {"3", 1}},
         "Pour la race 110101 Volailles\r\nN° collection 1\r\nle nombre de cage n'est pas de 3\r\n"
         "Voir dans l'onglet Race de la maintenance des tables le Nombre mini par collection"},
        {"a collection followed by another",
         {{"1", 1}, {"3", 1}, {"1", 2}, {"1", 2}, {"3", 2}},
         "Pour la race 110101 N° collection 1 le nombre de cage n'est pas 3"},
        {"above Maxi",
         {{"1", 1}, {"1", 1}, {"1", 1}},
         "Le type de cage Simple contient 3 cages, alors que la limite minimum est de 1 et la limite maxi de "
         "2 "
         "pour la collection 1"},
    };
    for (const Cas& k : cas) {
        charge(1);
        for (const auto& [type, collec] : k.lignes) ajoute(1, "110101", 0, type, collec);
        const std::optional<Refus> r = controle(true);
        if (k.texte.isEmpty()) {
            EXPECT_FALSE(r) << k.nom << ": " << (r ? r->texte.toStdString() : "");
        } else {
            ASSERT_TRUE(r) << k.nom;
            EXPECT_EQ(r->texte, k.texte) << k.nom;
            EXPECT_EQ(r->aide, 98);
        }
        EXPECT_FALSE(controle(false)) << k.nom; // the collection checks are off
    }
    // A cage type with no limits row for the category refuses, even with the right count.
    charge(1);
    for (int i = 0; i < 3; ++i) ajoute(1, "210101", 0, "1", 1);
    sql("UPDATE Categorie SET NbrByCol = 3 WHERE CodeCat = '2'");
    const std::optional<Refus> r = controle(true);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->texte, "Categorie 2 (Lapins)/Type de cage 1 (Simple) non trouvé pour la collection 1\r\n"
                        "Voir onglet Catégorie/Type dans la Maintenance des tables");
}

TEST_F(Sauve, ShorteningOrRemovingAMiddleLineKeepsEveryCageOnItsOwnRowWithItsRings) {
    inscription(1);
    std::vector<int> cages;
    for (int s = 1; s <= 5; ++s) {
        cages.push_back(cage(1, s, "110101"));
        bague(cages.back(), QString("R%1").arg(s));
    }
    // 5 lines to 3: the last two go with their rings.
    charge(1);
    std::vector<int32_t> v = ids(1);
    SupprimeLigne(DbTravail, 1, v[4]);
    SupprimeLigne(DbTravail, 1, v[3]);
    const BilanSauvegarde b = sauve(1);
    EXPECT_EQ(b.supprimees, 2);
    EXPECT_EQ(rangees(1), (std::vector<std::pair<int, int>>{{1, cages[0]}, {2, cages[1]}, {3, cages[2]}}));
    EXPECT_EQ(compte("Bague"), 3);
    // Removing the middle line: the line after it moves up one Seq, still on its own row with its own ring;
    // the sale desk's and the judges' marks written meanwhile stay.
    charge(1);
    sql("UPDATE InsDet SET Vendu = -1, NbrPoint = 95, Pve = 30 WHERE CageID = ?", {cages[2]});
    v = ids(1);
    SupprimeLigne(DbTravail, 1, v[1]);
    // A ring removed in the edit goes; one added to a kept line is stored under that line's cage.
    DbTravail.Execute("UPDATE Bague SET \"Delete\" = -1 WHERE CageID = ?", {cages[0]});
    DbTravail.Execute(
        "INSERT INTO Bague (CageID, BagueID, NBague, Poids, CodeAch, \"Delete\") VALUES (?, 9000001, "
        "'R3b', 2, 0, 0)",
        {cages[2]});
    sauve(1);
    EXPECT_EQ(rangees(1), (std::vector<std::pair<int, int>>{{1, cages[0]}, {2, cages[2]}}));
    EXPECT_EQ(bagues(cages[0]), QStringList());
    EXPECT_EQ(bagues(cages[2]), QStringList({"R3", "R3b"}));
    EXPECT_EQ(compte("Bague"), 2);
    EXPECT_EQ(valeur("SELECT NbrPoint FROM InsDet WHERE CageID = ?", {cages[2]}).toInt(), 95);
    EXPECT_TRUE(valeur("SELECT Vendu FROM InsDet WHERE CageID = ?", {cages[2]}).toBool());
    // The header and the participation mark.
    EXPECT_EQ(valeur("SELECT Nbc FROM InsEnt WHERE CodeEle = 1").toInt(), 3);
    EXPECT_EQ(valeur("SELECT Txt FROM InsEnt WHERE CodeEle = 1").toString(), "libre");
    EXPECT_TRUE(valeur("SELECT Prt FROM Eleveur WHERE CodeEle = 1").toBool());
}

TEST_F(Sauve, ANewRegistrationBeforeTheNumberingGetsNoNumberNoPriceAndMarksTheBreeder) {
    charge(2);
    const int32_t id = ajoute(2, "210101", 12.5, "3");
    DbTravail.Execute(
        "INSERT INTO Bague (CageID, BagueID, NBague, Poids, CodeAch, \"Delete\") SELECT CageID, "
        "9000001, 'N1', 1, 0, 0 FROM Detail WHERE DetailId = ?",
        {id});
    const BilanSauvegarde b = sauve(2);
    EXPECT_TRUE(b.nouvelle);
    EXPECT_EQ(b.nom, "MARTIN Paul");
    EXPECT_TRUE(b.numeros.empty());
    EXPECT_EQ(valeur("SELECT NCage FROM InsDet WHERE CodeEle = 2").toInt(), 0);
    EXPECT_EQ(prix("SELECT Pve FROM InsDet WHERE CodeEle = 2"), 0);
    const int cageId = valeur("SELECT CageID FROM InsDet WHERE CodeEle = 2").toInt();
    EXPECT_EQ(bagues(cageId), QStringList({"N1"}));
    EXPECT_EQ(valeur("SELECT CodeAch FROM Bague WHERE CageID = ?", {cageId}).toInt(), 0);
    EXPECT_TRUE(valeur("SELECT Prt FROM Eleveur WHERE CodeEle = 2").toBool());
    EXPECT_EQ(valeur("SELECT DerPrt FROM Eleveur WHERE CodeEle = 2").toDate(), QDate::currentDate());
    EXPECT_TRUE(ModVOLYRA::LitTables("N°", "CAGE", 1, -1).toInt() == -1); // no counter made
}

TEST_F(Sauve, AfterTheNumberingANewCageGetsItsPriceAndTheNextNumberOfTheCounter) {
    numerote(118);
    inscription(1);
    const int ancienne = cage(1, 1, "110101", "1", false, 0, 40);
    charge(1);
    ajoute(1, "110102", 12.5);
    ajoute(1, "110102", 0); // no seller's price: no buyer's price
    // Another station handed out numbers meanwhile: the counter, not the editor's view, decides.
    sql("UPDATE Tables SET Nbr = 125 WHERE Pos = 'N°' AND Arg = 'CAGE'");
    const BilanSauvegarde b = sauve(1);
    EXPECT_EQ(b.numeros, (std::vector<int32_t>{126, 127}));
    EXPECT_EQ(valeur("SELECT NCage FROM InsDet WHERE CageID = ?", {ancienne}).toInt(), 40);
    EXPECT_EQ(prix("SELECT Pve FROM InsDet WHERE NCage = 126"), 15);
    EXPECT_EQ(prix("SELECT Pve FROM InsDet WHERE NCage = 127"), 0);
    EXPECT_EQ(valeur("SELECT Nbr FROM Tables WHERE Pos = 'N°' AND Arg = 'CAGE'").toInt(), 127);
    EXPECT_TRUE(log().contains("Calcul Prix vente cage 126 prix calculé = 15"));
    EXPECT_TRUE(log().contains("CmdValide_Click Mise à jour table Nbr=127"));
    // A save with no new cage leaves the counter as it is: it is never lowered.
    charge(1);
    sql("UPDATE Tables SET Nbr = 200 WHERE Pos = 'N°' AND Arg = 'CAGE'");
    EXPECT_TRUE(sauve(1).numeros.empty());
    EXPECT_EQ(valeur("SELECT Nbr FROM Tables WHERE Pos = 'N°' AND Arg = 'CAGE'").toInt(), 200);
}

TEST_F(Sauve, ASaveThatFailsMidwayLeavesTheShowAsItWas) {
    numerote(50);
    inscription(1);
    const int c1 = cage(1, 1, "110101", "1", false, 0, 10);
    const int c2 = cage(1, 2, "110102", "1", false, 0, 11);
    bague(c2, "R2");
    charge(1);
    SupprimeLigne(DbTravail, 1, ids(1)[1]);
    ajoute(1, "110101", 12.5);
    ajoute(1, "210101", 0, "3");
    // The breeder's row went meanwhile: the save fails at its last step, once every cage, ring, counter and
    // header has been written.
    sql("DELETE FROM Eleveur WHERE CodeEle = 1");
    const auto etat = [&] {
        return std::tuple{rangees(1),
                          bagues(c2),
                          compte("InsDet"),
                          valeur("SELECT Nbr FROM Tables WHERE Pos = 'N°' AND Arg = 'CAGE'").toInt(),
                          valeur("SELECT Txt FROM InsEnt WHERE CodeEle = 1").toString(),
                          compte("InsEnt")};
    };
    const auto avant = etat();
    EXPECT_ANY_THROW(sauve(1));
    EXPECT_EQ(etat(), avant);
    EXPECT_EQ(db.TransactionDepth(), 0);
    EXPECT_EQ(rangees(1), (std::vector<std::pair<int, int>>{{1, c1}, {2, c2}}));
    // The work tables still hold the edit, so it can be saved once mended.
    eleveur(1, "DUPONT Jean", true);
    EXPECT_EQ(sauve(1).numeros, (std::vector<int32_t>{51, 52}));
    EXPECT_EQ(compte("InsDet", "CodeEle = 1"), 3);
    EXPECT_EQ(valeur("SELECT Txt FROM InsEnt WHERE CodeEle = 1").toString(), "libre");
    EXPECT_TRUE(bagues(c2).isEmpty());
}

TEST_F(Sauve, ADeletionTakesTheBreedersCagesRingsAndHeaderAndOnlyThem) {
    inscription(1);
    inscription(2);
    const int c1 = cage(1, 1, "110101");
    bague(c1, "R1");
    const int autre = cage(2, 1, "110101");
    bague(autre, "R9");
    sql("UPDATE Eleveur SET Prt = -1");
    SupprimeInscription(db, 1, QDate(1990, 1, 1));
    EXPECT_EQ(compte("InsDet", "CodeEle = 1"), 0);
    EXPECT_EQ(compte("InsEnt", "CodeEle = 1"), 0);
    EXPECT_EQ(compte("Bague", "CageID = ?", {c1}), 0);
    EXPECT_EQ(bagues(autre), QStringList({"R9"}));
    EXPECT_EQ(compte("InsEnt"), 1);
    EXPECT_FALSE(valeur("SELECT Prt FROM Eleveur WHERE CodeEle = 1").toBool());
    EXPECT_EQ(valeur("SELECT DerPrt FROM Eleveur WHERE CodeEle = 1").toDate(), QDate(1990, 1, 1));
    EXPECT_TRUE(valeur("SELECT Prt FROM Eleveur WHERE CodeEle = 2").toBool());
    for (const auto& [texte, date] :
         {std::pair{QString("01/01/1990"), QDate(1990, 1, 1)},
          std::pair{QString(" 15/03/2024 "), QDate(2024, 3, 15)}, std::pair{QString(""), QDate()},
          std::pair{QString("hier"), QDate()}, std::pair{QString("31/02/2024"), QDate()}})
        EXPECT_EQ(DateSaisie(texte).value_or(QDate()), date) << texte.toStdString();
}

// Two stations, each with its own work database, save registrations with new cages after the
// numbering at the same time: every cage gets a number of its own and the counter ends on the last.
TEST_F(Sauve, TwoStationsSavingNewCagesAfterTheNumberingNeverGetTheSameNumber) {
    numerote(100);
    constexpr int parStation = 12;
    const QString travaux[] = {autreTravail("st1"), autreTravail("st2")};
    deuxPostes([&](int code) { ajoutes(travaux[code - 1], code, parStation, "110101", 10, "1"); });
    std::set<int> numeros;
    for (dao::Recordset rs = db.OpenRecordset("SELECT NCage FROM InsDet", dao::dbOpenSnapshot); !rs.Eof();
         rs.MoveNext())
        numeros.insert(rs.Value(0).toInt());
    EXPECT_EQ(numeros.size(), 2u * parStation);
    EXPECT_EQ(*numeros.begin(), 101);
    EXPECT_EQ(*numeros.rbegin(), 100 + 2 * parStation);
    EXPECT_EQ(valeur("SELECT Nbr FROM Tables WHERE Pos = 'N°' AND Arg = 'CAGE'").toInt(),
              100 + 2 * parStation);
}

// Two stations (the other one a child process) edit one breeder's registration, each loaded before
// the other saved: the second
// save deletes only the cage its user removed, keeps the cages the first one stored, stores again
// the cage the first one deleted, and says so; the amount due covers every cage kept.
TEST_F(Sauve, TwoStationsEditingOneRegistrationKeepEachOthersCagesAndAreTold) {
    inscription(1);
    const int c1 = cage(1, 1, "110101");
    const int c2 = cage(1, 2, "110102");
    bague(c2, "R2");
    const QString travailAutre = autreTravail("st2");
    dao::Database autre = dao::DBEngine::OpenDatabase(travailAutre);
    ChargeInscription(db, autre, 1, p.tarif);
    autre.Close();
    charge(1);
    // The other station, loaded before this one, removes the first cage and adds two.
    autrePoste([&] {
        dao::Database t = dao::DBEngine::OpenDatabase(travailAutre);
        SupprimeLigne(t, 1, LitLignes(t, 1)[0].detailId);
        ajouteSur(t, 1, "210101", 0, "3");
        ajouteSur(t, 1, "210101", 0, "3");
        const BilanSauvegarde b2 = sauveSur(ModVOLYRA::Db, t, 1);
        EXPECT_EQ(b2.supprimees, 1);
        EXPECT_TRUE(AvisAutrePoste(b2).isEmpty());
        t.Close();
    });
    // This one removes the second cage and adds one.
    SupprimeLigne(DbTravail, 1, ids(1)[1]);
    ajoute(1, "110102");
    const BilanSauvegarde b = sauve(1);
    EXPECT_EQ(b.supprimees, 1);
    EXPECT_EQ(b.ajouteesAilleurs, 2);
    EXPECT_EQ(b.supprimeesAilleurs, 1);
    EXPECT_EQ(AvisAutrePoste(b), "Cette inscription a été modifiée sur un autre poste depuis son "
                                 "chargement.\r\nCages ajoutées sur l'autre poste, gardées : 2\r\nCages "
                                 "supprimées sur l'autre poste, enregistrées à nouveau : 1\r\nVérifiez "
                                 "l'inscription.");
    EXPECT_EQ(compte("InsDet", "CageID = ?", {c2}), 0);
    EXPECT_EQ(compte("Bague"), 0);
    QStringList races;
    std::vector<int> seqs;
    for (dao::Recordset rs = db.OpenRecordset(
             "SELECT Seq, CodeAni FROM InsDet WHERE CodeEle = 1 ORDER BY Seq", dao::dbOpenSnapshot);
         !rs.Eof(); rs.MoveNext()) {
        seqs.push_back(rs.Value(0).toInt());
        races << rs.Value(1).toString();
    }
    EXPECT_EQ(seqs, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(races, QStringList({"110101", "110102", "210101", "210101"}));
    EXPECT_NE(valeur("SELECT CageID FROM InsDet WHERE CodeEle = 1 AND Seq = 1").toInt(), c1);
    // Member, category 1 reduced by 15 %: 2 × 2,125 + 2 × 4.
    EXPECT_EQ(b.prd, dao::Currency::fromDouble(12.25));
    EXPECT_EQ(valeur("SELECT PrD FROM InsEnt WHERE CodeEle = 1").value<dao::Currency>(), b.prd);
}

// Two stations save new cages into one breeder's registration at once, each loading it again
// before every save: no cage is lost and the lines are numbered 1 to the last.
TEST_F(Sauve, TwoStationsAddingCagesToOneRegistrationAtOnceLoseNone) {
    inscription(1);
    constexpr int parStation = 40;
    const QString travaux[] = {autreTravail("st1"), autreTravail("st2")};
    deuxPostes([&](int poste) {
        ajoutes(travaux[poste - 1], 1, parStation, poste == 1 ? "110101" : "210101", 0,
                poste == 1 ? "1" : "3");
    });
    EXPECT_EQ(compte("InsDet", "CodeEle = 1 AND CodeAni = '110101'"), parStation);
    EXPECT_EQ(compte("InsDet", "CodeEle = 1 AND CodeAni = '210101'"), parStation);
    EXPECT_EQ(valeur("SELECT MIN(Seq) FROM InsDet WHERE CodeEle = 1").toInt(), 1);
    EXPECT_EQ(valeur("SELECT MAX(Seq) FROM InsDet WHERE CodeEle = 1").toInt(), 2 * parStation);
    // The amount due of the last save covers every cage: 40 × 2,125 + 40 × 4.
    EXPECT_EQ(valeur("SELECT PrD FROM InsEnt WHERE CodeEle = 1").value<dao::Currency>(),
              dao::Currency::fromInt(245));
}

// Another station (a child process) lowers or raises the counter in the tables window between this
// station's load and its save: the new cage takes the number above both the counter and every
// number held, a cage this save removes included, and the counter is written only when that number
// is above it.
TEST_F(Sauve, ACounterLoweredOrRaisedElsewhereNeverGivesANumberTwice) {
    const struct Cas {
        int compteur; // as the other station leaves it
        bool retire;  // the user removed the registration's cage 120
        int numero;   // the new cage's
    } cas[] = {{118, false, 121}, {130, false, 131}, {120, false, 121}, {118, true, 121}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << c.compteur << (c.retire ? " removed" : ""));
        sql("DELETE FROM InsDet");
        sql("DELETE FROM InsEnt");
        sql("DELETE FROM Tables WHERE Pos IN ('N°', 'FR')");
        numerote(120);
        inscription(1);
        inscription(2);
        for (int n = 1; n < 119; n += 17) cage(2, n, "110101", "1", false, 0, n);
        cage(1, 1, "110101", "1", false, 0, 119);
        cage(1, 2, "110101", "1", false, 0, 120);
        charge(1);
        if (c.retire) SupprimeLigne(DbTravail, 1, ids(1)[1]);
        ajoute(1, "110102", 12.5);
        autrePoste([&] { sql("UPDATE Tables SET Nbr = ? WHERE Pos = 'N°' AND Arg = 'CAGE'", {c.compteur}); });
        EXPECT_EQ(sauve(1).numeros, (std::vector<int32_t>{c.numero}));
        EXPECT_EQ(compte("InsDet", "NCage = ?", {c.numero}), 1);
        EXPECT_EQ(compte("InsDet", "NCage = 119"), 1);
        EXPECT_EQ(compte("InsDet", "NCage = 120"), c.retire ? 0 : 1);
        EXPECT_EQ(valeur("SELECT Nbr FROM Tables WHERE Pos = 'N°' AND Arg = 'CAGE'").toInt(), c.numero);
    }
}

// The numbering done at another station (a child process) after the load: the save sees it in its
// transaction and numbers the new cage; a counter lowered elsewhere below the numbers held gives no
// number twice.
TEST_F(Sauve, TheSaveNumbersANewCageAsTheShowIsNowAndAboveEveryNumberHeld) {
    inscription(1);
    const int ancienne = cage(1, 1, "110101");
    charge(1);
    ajoute(1, "110102", 12.5);
    autrePoste([&] {
        numerote(30);
        sql("UPDATE InsDet SET NCage = 30 WHERE CageID = ?", {ancienne});
    });
    EXPECT_EQ(sauve(1).numeros, (std::vector<int32_t>{31}));
    EXPECT_EQ(prix("SELECT Pve FROM InsDet WHERE NCage = 31"), 15);
    EXPECT_EQ(compte("InsDet", "NCage = 0"), 0);
    charge(1);
    ajoute(1, "110101");
    autrePoste([&] { sql("UPDATE Tables SET Nbr = 5 WHERE Pos = 'N°' AND Arg = 'CAGE'"); });
    EXPECT_EQ(sauve(1).numeros, (std::vector<int32_t>{32}));
    EXPECT_EQ(valeur("SELECT Nbr FROM Tables WHERE Pos = 'N°' AND Arg = 'CAGE'").toInt(), 32);
    EXPECT_EQ(compte("InsDet", "NCage = 31"), 1);
}

// The desk at another station (a child process) sells the cage at a price typed there, or sells
// and cancels it, or the award entry excludes it from the sale, between this station's load of the
// registration and its save, which adds a ring and may change the cage: what the other station
// wrote stays (price, sale, credit), only what was changed here is written, a price changed on
// both sides keeps the other's and is told, and the ring added takes the buyer and invoice of the
// cage's standing sale.
TEST_F(Sauve, TheDeskAndTheAwardEntryWritingBetweenTheLoadAndTheSaveKeepWhatTheyWrote) {
    enum class Autre { Vente, VenteAnnulee, Elimination };
    const struct Cas {
        const char* nom;
        Autre autre;
        std::optional<double> prixIci; // the price typed here, none when left as loaded
        double prv, pve, cuv;          // the cage's prices and the exhibitor's credit after the save
        bool vendu, achat;             // the cage sold, the new ring given the buyer and invoice
    } cas[] = {
        {"sale at a typed price", Autre::Vente, std::nullopt, 30, 36, 30, true, true},
        {"sale, price changed here too", Autre::Vente, 28, 30, 36, 30, true, true},
        {"sale cancelled", Autre::VenteAnnulee, std::nullopt, 30, 36, 0, false, false},
        {"exclusion", Autre::Elimination, std::nullopt, 0, 0, 0, false, false},
        {"exclusion, price changed here too", Autre::Elimination, 20, 0, 0, 0, false, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        for (const char* t : {"Ventes", "Bague", "InsDet", "InsEnt"}) sql(QStringLiteral("DELETE FROM ") + t);
        sql("DELETE FROM Tables WHERE Pos IN ('N°', 'FR')");
        numerote(3901);
        inscription(1);
        inscription(2);
        const int id = cage(1, 1, "110101", "1", false, 0, 3901);
        sql("UPDATE InsDet SET NRec = 4, Pve = 15 WHERE CageID = ?", {id});
        bague(id, "R1");
        charge(1);
        autrePoste([&] {
            if (c.autre == Autre::Elimination) {
                EXPECT_EQ(VolyraAwards::EliminePrixVente(ModVOLYRA::Db, {4}), 1);
                return;
            }
            vend(ModVOLYRA::Db, 3901, 30);
            if (c.autre == Autre::VenteAnnulee) {
                VolyraSales::DemandeAnnulation d;
                d.ncage = 3901;
                d.date = ModVOLYRA::Db.Scalar("SELECT Date FROM Ventes WHERE NCage = 3901").toDateTime();
                d.remboursement = "E";
                d.marges = {1.2, 1.2};
                ASSERT_EQ(VolyraSales::AnnuleVente(ModVOLYRA::Db, d).refus,
                          VolyraSales::RefusAnnulation::Aucun);
            }
        });
        const QVariant facture = valeur("SELECT NFacture FROM Bague WHERE NBague = 'R1'");
        // Here: a ring added, the cage made a young one, and maybe a new price.
        ModVOLYRA::DbTravail.Execute(
            "INSERT INTO Bague (CageID, BagueID, NBague, Poids, CodeAch, \"Delete\") "
            "VALUES (?, 1000001, 'R2', 1.5, 0, 0)",
            {id}, dao::dbFailOnError);
        ModVOLYRA::DbTravail.Execute("UPDATE Detail SET Jeune = -1 WHERE CageID = ?", {id},
                                     dao::dbFailOnError);
        if (c.prixIci)
            ModVOLYRA::DbTravail.Execute("UPDATE Detail SET PrV = ? WHERE CageID = ?", {*c.prixIci, id},
                                         dao::dbFailOnError);
        const BilanSauvegarde b = sauve(1);
        EXPECT_EQ(prix("SELECT PrV FROM InsDet WHERE CageID = " + QString::number(id)), c.prv);
        EXPECT_EQ(prix("SELECT Pve FROM InsDet WHERE CageID = " + QString::number(id)), c.pve);
        EXPECT_EQ(prix("SELECT CuV FROM InsEnt WHERE CodeEle = 1"), c.cuv);
        EXPECT_EQ(valeur("SELECT Vendu FROM InsDet WHERE CageID = ?", {id}).toBool(), c.vendu);
        EXPECT_TRUE(valeur("SELECT Jeune FROM InsDet WHERE CageID = ?", {id}).toBool());
        EXPECT_EQ(valeur("SELECT NRec FROM InsDet WHERE CageID = ?", {id}).toInt(), 4);
        EXPECT_EQ(valeur("SELECT CodeAch FROM Bague WHERE NBague = 'R2'").toInt(), c.achat ? 2 : 0);
        EXPECT_EQ(valeur("SELECT NFacture FROM Bague WHERE NBague = 'R2'").toInt(),
                  c.achat ? facture.toInt() : 0);
        if (c.achat) {
            EXPECT_GT(facture.toInt(), 0);
        }
        const QString avis = AvisAutrePoste(b);
        if (c.prixIci) {
            EXPECT_EQ(b.ecarts.size(), 1);
            EXPECT_TRUE(avis.contains("Ligne 1 (cage 3901), Prix Vente : " +
                                      ModVOLYRA::TexteMonnaie(dao::Currency::fromDouble(c.prv)) + " gardé, " +
                                      ModVOLYRA::TexteMonnaie(dao::Currency::fromDouble(*c.prixIci)) +
                                      " saisi ici non enregistré"))
                << avis.toStdString();
        } else {
            EXPECT_TRUE(avis.isEmpty()) << avis.toStdString();
        }
    }
}

// One station alone: a registration stored with Nulls the work lines read as 0, No or an empty text
// (as older versions and the tools left them) is loaded, edited and saved, also from a work
// database loaded by an earlier version that kept no values of the load. What the user changed is
// stored, what he left alone stays Null, and nothing speaks of another station.
TEST_F(Sauve, ARegistrationStoredWithNullsIsSavedOnOneStationAsTyped) {
    const struct Cas {
        const char* nom;
        const char* stocke; // an UPDATE of the cage or the header before the load
        bool ancienTravail;
        const char* ici; // the user's change in the work line
        const char* lecture;
        QVariant attendu;
        const char* garde; // a field left alone, still Null
    } cas[] = {
        {"Null flags and numbers of the cage, made a young one",
         "UPDATE InsDet SET Champion = NULL, NCollec = NULL, Gratuit = NULL, PrtGPE = NULL", false,
         "UPDATE Detail SET Jeune = -1", "SELECT Jeune FROM InsDet", -1, "SELECT Champion FROM InsDet"},
        {"Null collection, a collection typed", "UPDATE InsDet SET NCollec = NULL, Champion = NULL", false,
         "UPDATE Detail SET NCollec = 2", "SELECT NCollec FROM InsDet", 2, "SELECT Champion FROM InsDet"},
        {"Null amounts of the header, the amount paid typed", "UPDATE InsEnt SET Don = NULL, Valeur = NULL",
         false, nullptr, "SELECT PrP FROM InsEnt", 20, "SELECT Don FROM InsEnt"},
        {"work database of an earlier version, a price typed", "UPDATE InsDet SET NCollec = NULL", true,
         "UPDATE Detail SET PrV = 17", "SELECT PrV FROM InsDet", 17, "SELECT NCollec FROM InsDet"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        for (const char* t : {"Bague", "InsDet", "InsEnt"}) sql(QStringLiteral("DELETE FROM ") + t);
        inscription(1);
        cage(1, 1, "110101");
        sql(QLatin1String(c.stocke));
        charge(1);
        if (c.ancienTravail) DbTravail.DeleteProperty("ValeursChargees");
        if (c.ici) DbTravail.Execute(QLatin1String(c.ici), {}, dao::dbFailOnError);
        const BilanSauvegarde b = sauve(1);
        EXPECT_EQ(AvisAutrePoste(b), "");
        const QVariant v = valeur(QLatin1String(c.lecture));
        EXPECT_TRUE(dao::SameValue(v, c.attendu)) << v.toString().toStdString();
        EXPECT_TRUE(valeur(QLatin1String(c.garde)).isNull());
    }
}

// The desk at another station (a child process) sells a cage after this station loaded the
// registration; the user, who saw it unsold, removes it, and removes a ring of another cage the
// desk sold meanwhile: the sold cage and ring stay, and the user is told.
TEST_F(Sauve, ACageOrRingSoldSinceTheLoadIsNotRemovedUnseen) {
    numerote(3902);
    inscription(1);
    inscription(2);
    const int vendue = cage(1, 1, "110101", "1", false, 0, 3901);
    const int autre = cage(1, 2, "110101", "1", false, 0, 3902);
    bague(autre, "R1");
    charge(1);
    autrePoste([&] {
        vend(ModVOLYRA::Db, 3901, 30);
        ModVOLYRA::Db.Execute("UPDATE Bague SET CodeAch = 2, NFacture = 9 WHERE CageID = ?", {autre},
                              dao::dbFailOnError);
    });
    SupprimeLigne(DbTravail, 1, ids(1)[0]);
    ModVOLYRA::DbTravail.Execute("UPDATE Bague SET \"Delete\" = -1 WHERE CageID = ?", {autre},
                                 dao::dbFailOnError);
    const BilanSauvegarde b = sauve(1);
    EXPECT_EQ(b.supprimees, 0);
    EXPECT_EQ(b.venduesAilleurs, 2);
    EXPECT_EQ(compte("InsDet", "CageID = ? AND Vendu <> 0", {vendue}), 1);
    EXPECT_EQ(compte("Bague", "CageID = ? AND CodeAch = 2", {autre}), 1);
    EXPECT_TRUE(AvisAutrePoste(b).contains("Cages ou bagues vendues sur l'autre poste, gardées : 2"));
    EXPECT_EQ(valeur("SELECT Seq FROM InsDet WHERE CageID = ?", {vendue}).toInt(), 2);
}

// The desk sells between the load of a registration and its save, which removes the sold cage or
// ring or types another price for the cage: at this program's own desk the user is told what was
// kept without a word of another station, as the desk tells its own changes; at another station's
// desk (a child process) that station is named.
TEST_F(Sauve, ASaleAtThisProgramsOwnDeskIsNotToldAsAnotherStations) {
    enum class Ici { CageOtee, BagueOtee, Prix };
    const struct Cas {
        const char* nom;
        Ici ici;
    } cas[] = {
        {"the sold cage removed", Ici::CageOtee},
        {"the sold ring removed", Ici::BagueOtee},
        {"another price typed", Ici::Prix},
    };
    for (const Cas& c : cas)
        for (const bool autre : {false, true}) {
            SCOPED_TRACE(std::string(c.nom) + (autre ? ", another station" : ", this program"));
            const std::pair<int, int> chargee = cageChargee(c.ici == Ici::BagueOtee);
            const int id = chargee.first, r1 = chargee.second;
            const auto vente = [&] {
                vend(ModVOLYRA::Db, 3901, 30, 0,
                     c.ici == Ici::BagueOtee ? std::vector<int32_t>{r1} : std::vector<int32_t>{});
            };
            if (autre)
                autrePoste(vente);
            else
                vente();
            switch (c.ici) {
            case Ici::CageOtee:
                SupprimeLigne(DbTravail, 1, ids(1)[0]);
                break;
            case Ici::BagueOtee:
                DbTravail.Execute("UPDATE Bague SET \"Delete\" = -1 WHERE BagueID = ?", {r1},
                                  dao::dbFailOnError);
                break;
            case Ici::Prix:
                DbTravail.Execute("UPDATE Detail SET PrV = 28 WHERE CageID = ?", {id}, dao::dbFailOnError);
                break;
            }
            const BilanSauvegarde b = sauve(1);
            // The line that says what was kept.
            const auto montant = [](int m) {
                return ModVOLYRA::TexteValeur(QVariant::fromValue(dao::Currency::fromInt(m)));
            };
            const QString ligne = c.ici == Ici::Prix
                                      ? "Ligne 1 (cage 3901), Prix Vente : " + montant(30) + " gardé, " +
                                            montant(28) + " saisi ici non enregistré"
                                      : QString("Cages ou bagues vendues sur %1, gardées : 1")
                                            .arg(autre ? "l'autre poste" : "ce poste");
            EXPECT_EQ(AvisAutrePoste(b),
                      (autre ? "Cette inscription a été modifiée sur un autre poste depuis son chargement."
                             : "Cette inscription a été modifiée depuis son chargement.") +
                          QString("\r\n") + ligne + "\r\nVérifiez l'inscription.");
            // What the desk wrote stays either way.
            EXPECT_EQ(compte("InsDet", "CageID = ? AND Vendu <> 0", {id}), 1);
            EXPECT_EQ(prix("SELECT PrV FROM InsDet WHERE CageID = " + QString::number(id)), 30);
            EXPECT_EQ(compte("Bague", "BagueID = ?", {r1}), 1);
        }
}

// This program's desk sets a cage's price (the price-change tab), then the desk at another station
// (a child process) sells the cage or a ring of it at that price; the user removes what was sold:
// the sale is told as that station's, whoever wrote the price.
TEST_F(Sauve, ACageSoldElsewhereAtAPriceSetHereIsToldAsTheOtherStationsSale) {
    for (const bool bagueOtee : {false, true}) {
        SCOPED_TRACE(bagueOtee ? "the sold ring removed" : "the sold cage removed");
        const std::pair<int, int> chargee = cageChargee(bagueOtee);
        const int id = chargee.first, r1 = chargee.second;
        ASSERT_EQ(VolyraSales::ChangePrixCage(db, 3901, dao::Currency::fromInt(30), 1.2).refus, "");
        autrePoste([&] {
            vend(ModVOLYRA::Db, 3901, 30, 0, bagueOtee ? std::vector<int32_t>{r1} : std::vector<int32_t>{});
        });
        if (bagueOtee)
            DbTravail.Execute("UPDATE Bague SET \"Delete\" = -1 WHERE BagueID = ?", {r1}, dao::dbFailOnError);
        else
            SupprimeLigne(DbTravail, 1, ids(1)[0]);
        const BilanSauvegarde b = sauve(1);
        EXPECT_EQ(AvisAutrePoste(b),
                  "Cette inscription a été modifiée sur un autre poste depuis son chargement."
                  "\r\nCages ou bagues vendues sur l'autre poste, gardées : 1\r\nVérifiez "
                  "l'inscription.");
        EXPECT_EQ(compte("InsDet", "CageID = ? AND Vendu <> 0", {id}), 1);
        EXPECT_EQ(compte("Bague", "BagueID = ?", {r1}), 1);
    }
}

// A ring added to a cage sold whole takes the buyer and invoice of its standing sale; one added to a
// cage sold ring by ring takes none (each ring is sold on its own).
TEST_F(Sauve, ARingAddedToACageSoldWholeTakesItsBuyerAndInvoice) {
    numerote(3901);
    inscription(1);
    inscription(2);
    sql("UPDATE TypeCage SET VteM = -1 WHERE Type = '3'");
    const int entiere = cage(1, 1, "110101", "1", false, 0, 3901);
    const int parBague = cage(1, 2, "110101", "3", false, 0, 3902);
    bague(entiere, "E1");
    bague(parBague, "B1");
    for (const int n : {3901, 3902})
        vend(
            db, n, 10, 7,
            {valeur("SELECT BagueID FROM Bague WHERE CageID = ?", {n == 3901 ? entiere : parBague}).toInt()});
    charge(1);
    for (const int cageId : {entiere, parBague})
        ModVOLYRA::DbTravail.Execute(
            "INSERT INTO Bague (CageID, BagueID, NBague, Poids, CodeAch, \"Delete\") "
            "VALUES (?, 1000001, ?, 0, 0, 0)",
            {cageId, cageId == entiere ? "E2" : "B2"}, dao::dbFailOnError);
    sauve(1);
    EXPECT_EQ(valeur("SELECT CodeAch FROM Bague WHERE NBague = 'E2'").toInt(), 2);
    EXPECT_EQ(valeur("SELECT NFacture FROM Bague WHERE NBague = 'E2'").toInt(), 7);
    EXPECT_EQ(valeur("SELECT CodeAch FROM Bague WHERE NBague = 'B2'").toInt(), 0);
    EXPECT_EQ(valeur("SELECT NFacture FROM Bague WHERE NBague = 'B2'").toInt(), 0);
}

} // namespace
