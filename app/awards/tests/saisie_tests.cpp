// Award entry and honour prizes on a small show: the lists, the save with the prize money, the
// exclusion from the sale, and two stations saving awards of one breeder at once.
#include "app/awards/prixhonneur.h"
#include "app/awards/saisie.h"
#include "app/awards/tests/fixture.h"

namespace awards_test {
namespace {

using namespace VolyraAwards;

TEST_F(Recompenses, LaListeOffreLesRecompensesNonRetireesEtSignaleLesMalEnregistrees) {
    sql("INSERT INTO RecompenseV3 (NRec, CodeRec, NomRec, Montant, ASupprimer) VALUES (7, NULL, 'Sans code', "
        "1, 0)");
    const ListeRecompenses l = LitListeRecompenses(db);
    std::vector<int> numeros;
    for (const auto& r : l.offertes) numeros.push_back(r.NRec);
    EXPECT_EQ(numeros, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(l.offertes[1].Montant, dao::Currency::fromInt(15));
    EXPECT_EQ(l.malEnregistrees, "7\t");
}

TEST_F(Recompenses, LaListeSansRecompenseCommenceALaCageDonnee) {
    cage(1, 1);
    cage(1, 2, 0);
    cage(2, 3, 1);
    cage(2, 4);
    cage(1, 5, 0);
    std::vector<long> sans;
    for (const CageSaisie& c : ListeCages(db, true, 2)) sans.push_back(c.NCage);
    EXPECT_EQ(sans, (std::vector<long>{2, 4, 5}));
    const auto toutes = ListeCages(db, false, 3);
    ASSERT_EQ(toutes.size(), 3u);
    EXPECT_EQ(toutes[0].NCage, 3);
    EXPECT_EQ(toutes[0].NRec, 1);
    EXPECT_EQ(toutes[0].Eleveur, "Eleveur 2");
    // A cage whose breeder has no registration header is not in the list.
    testkit::AjouteEleveur(db, {.code = 3});
    cage(3, 6);
    EXPECT_EQ(ListeCages(db, false, 6).size(), 0u);
}

// The entry window walks the list a page at a time: across page ends, forward jumps beyond the
// page read, a missing number keeping the current cage, the count of the whole list.
TEST_F(Recompenses, LeCurseurParcourtLaListeParPages) {
    for (long n : {1, 2, 4, 5, 7, 8, 9}) cage(1 + int(n % 2), n, n == 4 || n == 8 ? 1 : 0);
    EXPECT_EQ(CompteCages(db, true, 2), 4); // 2, 5, 7, 9
    EXPECT_EQ(CompteCages(db, false, 2), 6);
    for (const int page : {1, 2, 3, 32}) {
        SCOPED_TRACE(page);
        CurseurCages c(page);
        ASSERT_TRUE(c.Ouvre(db, true, 2));
        std::vector<long> vues{c.Courante().NCage};
        while (c.Suivante(db)) vues.push_back(c.Courante().NCage);
        EXPECT_EQ(vues, (std::vector<long>{2, 5, 7, 9}));
        EXPECT_FALSE(c.Valide());

        ASSERT_TRUE(c.Ouvre(db, false, 1));
        EXPECT_TRUE(c.VaA(db, 2));
        EXPECT_FALSE(c.VaA(db, 3)); // no cage 3: the current one stays
        EXPECT_EQ(c.Courante().NCage, 2);
        EXPECT_FALSE(c.VaA(db, 1)); // behind: the window opens the list again
        EXPECT_TRUE(c.VaA(db, 8));
        EXPECT_EQ(c.Courante().NRec, 1);
        EXPECT_EQ(c.Courante().Eleveur, "Eleveur 1");
        EXPECT_TRUE(c.Suivante(db));
        EXPECT_EQ(c.Courante().NCage, 9);
        EXPECT_FALSE(c.Suivante(db));
        EXPECT_FALSE(c.Ouvre(db, true, 10));
    }
}

TEST_F(Recompenses, LePrixSuitLaRecompenseEtEffacerLeRetire) {
    cage(1, 1);
    cage(1, 2, 2);
    sql("UPDATE InsEnt SET Recompense = 15 WHERE CodeEle = 1");
    EXPECT_EQ(EnregistreRecompense(db, {1, 1, false}), "");
    EXPECT_DOUBLE_EQ(prix(1), 25);
    EXPECT_EQ(EnregistreRecompense(db, {1, 2, false}), ""); // 10 to 15 adds 5
    EXPECT_DOUBLE_EQ(prix(1), 30);
    EXPECT_EQ(EnregistreRecompense(db, {1, 3, false}), ""); // same amount
    EXPECT_DOUBLE_EQ(prix(1), 30);
    EXPECT_EQ(EnregistreRecompense(db, {1, 0, false}), ""); // "&Effacer"
    EXPECT_DOUBLE_EQ(prix(1), 15);
    EXPECT_EQ(champ(1, "NRec").toInt(), 0);
    EXPECT_DOUBLE_EQ(prix(2), 0);
}

TEST_F(Recompenses, ChampionECSeulNeChangePasLArgent) {
    cage(1, 1, 2);
    sql("UPDATE InsEnt SET Recompense = 15 WHERE CodeEle = 1");
    EXPECT_EQ(EnregistreRecompense(db, {1, 2, true}), "");
    EXPECT_EQ(champ(1, "ChampionEC").toString(), "EC");
    EXPECT_DOUBLE_EQ(prix(1), 15);
    EXPECT_EQ(EnregistreRecompense(db, {1, 2, false}), "");
    EXPECT_EQ(champ(1, "ChampionEC").toString(), "");
    EXPECT_FALSE(champ(1, "ChampionEC").isNull());
    EXPECT_DOUBLE_EQ(prix(1), 15);
}

// The total comes from the cages, not from what was read: a wrong stored total, a retired award
// still held and a cage without amount all end right.
TEST_F(Recompenses, LePrixEstLaSommeDesCagesQuelQueSoitLeTotalLu) {
    cage(1, 1, 4); // retired award worth 20, still held
    cage(1, 2);
    sql("INSERT INTO RecompenseV3 (NRec, CodeRec, NomRec, Montant, ASupprimer) VALUES (8, 'SM', 'Sans "
        "montant', "
        "NULL, 0)");
    sql("UPDATE InsEnt SET Recompense = 999 WHERE CodeEle = 1");
    EXPECT_EQ(EnregistreRecompense(db, {2, 8, false}), "");
    EXPECT_DOUBLE_EQ(prix(1), 20);
    EXPECT_EQ(EnregistreRecompense(db, {1, 1, false}), "");
    EXPECT_DOUBLE_EQ(prix(1), 10);
}

TEST_F(Recompenses, UneLigneDisparueEstSignalee) {
    EXPECT_EQ(EnregistreRecompense(db, {42, 1, false}), "InsDet non trouvé pour la cage 42");
    testkit::AjouteEleveur(db, {.code = 3});
    cage(3, 7);
    EXPECT_EQ(EnregistreRecompense(db, {7, 1, false}), "InsEnt non trouvé pour l éleveur 3");
    EXPECT_EQ(champ(7, "NRec").toInt(), 1);
}

TEST_F(Recompenses, EliminerNeVideQueLesCagesNonVendues) {
    const auto prixVente = [&](long n, double prv, bool vendu) {
        sql("UPDATE InsDet SET PrV = ?, Pve = ?, Vendu = ? WHERE NCage = ?", {prv, prv, vendu, qlonglong(n)});
    };
    cage(1, 1, 1);
    cage(1, 2, 1);
    cage(2, 3, 2);
    cage(2, 4, 3);
    prixVente(1, 12, false);
    prixVente(2, 12, true);
    prixVente(3, 8, false);
    prixVente(4, 9, false);
    EXPECT_EQ(EliminePrixVente(db, {1, 2}), 2);
    EXPECT_DOUBLE_EQ(argent(champ(1, "PrV")), 0);
    EXPECT_DOUBLE_EQ(argent(champ(1, "Pve")), 0);
    EXPECT_DOUBLE_EQ(argent(champ(2, "PrV")), 12); // sold
    EXPECT_DOUBLE_EQ(argent(champ(3, "PrV")), 0);
    EXPECT_DOUBLE_EQ(argent(champ(4, "PrV")), 9); // award not ticked
}

TEST_F(Recompenses, RechercheRecompenseJournaliseEtSignaleUnNumeroInconnu) {
    EXPECT_TRUE(RechercheRecompense(db, 0));
    EXPECT_TRUE(RechercheRecompense(db, 2));
    EXPECT_FALSE(RechercheRecompense(db, 99));
    EXPECT_TRUE(log().contains("RechercheRecompense NRec=99"));
}

// Two stations, the other one a child process, save the awards of one breeder's two cages at
// once, each many times: his prize money is the sum of both, whatever the interleaving.
TEST_F(Recompenses, DeuxPostesSurLesDeuxCagesDUnEleveur) {
    cage(1, 1);
    cage(1, 2);
    // Station 1 saves cage 1 (award 1), station 2 cage 2 (award 2), each on its own connection.
    deuxPostes([](int n) {
        const long ncage = n;
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(EnregistreRecompense(ModVOLYRA::Db, {ncage, i % 2 ? 0 : n, false}), QString());
        ASSERT_EQ(EnregistreRecompense(ModVOLYRA::Db, {ncage, n, false}), QString());
    });
    EXPECT_DOUBLE_EQ(prix(1), 25);
}

// What the other station wrote between this one's showing of the cage and its save, against what
// this one changed: a field not changed here is never put back; one changed here over another
// value stored meanwhile refuses the whole save and names what the cage holds.
TEST_F(Recompenses, LaSauvegardeNeRemetPasCeQuUnAutrePosteAChange) {
    const struct Cas {
        const char* nom;
        SaisieRecompense ailleurs, ici; // the cage is shown without award nor mark
        int nrec;
        const char* ec;
        const char* refus;
    } cas[] = {
        {"the mark here, the award there", {1, 2, false}, {1, 0, true, {{0, false}}}, 2, "EC", ""},
        {"the award here, the mark there", {1, 0, true}, {1, 3, false, {{0, false}}}, 3, "EC", ""},
        {"the same award at both", {1, 2, false}, {1, 2, false, {{0, false}}}, 2, "", ""},
        {"two awards",
         {1, 2, false},
         {1, 1, false, {{0, false}}},
         2,
         "",
         "La cage N° 1 a été modifiée à un autre poste depuis son affichage (récompense « Excellent », "
         "aucune à l'affichage) : rien n'est enregistré."},
        {"the mark at both, the award here", {1, 0, true}, {1, 2, true, {{0, false}}}, 2, "EC", ""},
    };
    cage(1, 1);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        sql("UPDATE InsDet SET NRec = 0, ChampionEC = '' WHERE NCage = 1");
        autrePoste([&] { ASSERT_EQ(EnregistreRecompense(ModVOLYRA::Db, c.ailleurs), QString()); });
        bool change = false;
        const QString refus = EnregistreRecompense(db, c.ici, &change);
        if (*c.refus)
            EXPECT_TRUE(refus.startsWith(QString::fromUtf8(c.refus))) << refus.toStdString();
        else
            EXPECT_EQ(refus, QString());
        EXPECT_EQ(change, *c.refus != 0);
        EXPECT_EQ(champ(1, "NRec").toInt(), c.nrec);
        EXPECT_EQ(champ(1, "ChampionEC").toString(), c.ec);
        EXPECT_DOUBLE_EQ(prix(1), c.nrec == 0 ? 0 : c.nrec == 1 ? 10 : 15);
    }
}

// The award found changed at the save was written by this program itself (the tables' awards tab
// renumbering it, the entry saving it from another window) or by another station: only the
// latter is told as another station's; either way nothing is written and the message names what
// the cage holds. This program's own writes before the cage was shown are no excuse.
TEST_F(Recompenses, UneRecompenseChangeeParCeProgrammeNestPasDUnAutrePoste) {
    const auto ici = [this](int nrec) { ASSERT_EQ(EnregistreRecompense(db, {1, nrec, false}), QString()); };
    const auto ailleurs = [this](int nrec) {
        autrePoste([&] { ASSERT_EQ(EnregistreRecompense(ModVOLYRA::Db, {1, nrec, false}), QString()); });
    };
    const struct Cas {
        const char* nom;
        std::function<void()> avant, apres; // before the cage is shown, between its showing and the save
        int nrec;
        const char* ou;
        const char *enregistree, *affichee;
    } cas[] = {
        {"renumbered in the tables", [&] { ici(2); }, [&] { renumerote(2, 12); }, 12, "", "« Excellent »",
         "« 2 »"},
        {"saved from another window of the entry", [&] { ici(2); }, [&] { ici(3); }, 3, "", "« Honneur »",
         "« Excellent »"},
        {"another station after this program's save", [&] { ici(3); }, [&] { ailleurs(2); }, 2,
         " à un autre poste", "« Excellent »", "« Honneur »"},
        {"another station over this program's save", [&] { ailleurs(2); },
         [&] {
             ici(3);
             ailleurs(0);
         },
         0, " à un autre poste", "aucune", "« Excellent »"},
        {"another station back to what this program wrote before",
         [&] {
             ici(2);
             ailleurs(3);
         },
         [&] { ailleurs(2); }, 2, " à un autre poste", "« Excellent »", "« Honneur »"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        sql("DELETE FROM InsDet");
        sql("UPDATE RecompenseV3 SET NRec = 2 WHERE CodeRec = 'EX'");
        cage(1, 1);
        c.avant();
        const std::optional<CageSaisie> montree = LitCageSaisie(db, 1);
        ASSERT_TRUE(montree);
        c.apres();
        const double argentAvant = prix(1);
        bool change = false;
        const QString refus = EnregistreRecompense(
            db, {1, 1, false, {{montree->NRec, montree->ChampionEC, montree->Lu}}}, &change);
        EXPECT_EQ(refus,
                  QString::fromUtf8("La cage N° 1 a été modifiée%1 depuis son affichage (récompense %2, "
                                    "%3 à l'affichage) : rien n'est enregistré.\r\nLa cage est "
                                    "affichée de nouveau telle qu'elle est enregistrée.")
                      .arg(QString::fromUtf8(c.ou), QString::fromUtf8(c.enregistree),
                           QString::fromUtf8(c.affichee)));
        EXPECT_TRUE(change);
        EXPECT_EQ(champ(1, "NRec").toInt(), c.nrec);
        EXPECT_DOUBLE_EQ(prix(1), argentAvant);
    }
}

// ---- honour prizes

class PrixHonneur : public Recompenses {
protected:
    void SetUp() override {
        Recompenses::SetUp();
        for (int n = 1; n <= 7; ++n)
            testkit::Insere(db, "PrixH",
                            {{"NumeroPH", n},
                             {"CodePH", n == 5 ? QString("C%1") : QString("C") + QString::number(n)},
                             {"NomPH", QString("Prix ") + QString::number(n)},
                             {"Fait", false}});
        testkit::Insere(db, "PrixH",
                        {{"NumeroPH", 8}, {"CodePH", "D1"}, {"NomPH", "Prix D"}, {"Fait", false}});
        cage(1, 12);
        cage(2, 15);
    }
    std::vector<int> offerts(const QString& debut, long ncage) {
        std::vector<int> v;
        for (const PrixOffert& p : CherchePrix(db, debut, ncage))
            v.push_back(p.NumeroPH * (p.DeLaCage ? -1 : 1));
        return v;
    }
    bool fait(int n) { return db.Scalar("SELECT Fait FROM PrixH WHERE NumeroPH = ?", {n}).toBool(); }
};

TEST_F(PrixHonneur, LesPrixDUneAutreCageNeSontPasOfferts) {
    EXPECT_EQ(EnregistrePrixHonneur(db, 12, 3), "");
    EXPECT_EQ(offerts("c", 15), (std::vector<int>{1, 2, 4, 5, 6, 7}));
    EXPECT_EQ(offerts("C", 12), (std::vector<int>{1, 2, -3, 4, 5, 6, 7}));
    EXPECT_EQ(offerts("", 15), (std::vector<int>{1, 2, 4, 5, 6, 7, 8}));
    // The typed text is taken literally: "%" matches only itself.
    EXPECT_EQ(offerts("C%", 15), (std::vector<int>{5}));
}

TEST_F(PrixHonneur, ChangerRetirerEtRefuserUnPrixDejaDonne) {
    EXPECT_EQ(EnregistrePrixHonneur(db, 12, 3), "");
    EXPECT_TRUE(fait(3));
    EXPECT_EQ(EnregistrePrixHonneur(db, 12, 7), "");
    EXPECT_EQ(champ(12, "NumeroPH").toInt(), 7);
    EXPECT_FALSE(fait(3));
    EXPECT_TRUE(fait(7));
    EXPECT_EQ(EnregistrePrixHonneur(db, 15, 7), "Ce prix d'honneur est déjà attribué à la cage 12");
    EXPECT_EQ(champ(15, "NumeroPH").toInt(), 0);
    EXPECT_EQ(EnregistrePrixHonneur(db, 12, 0), "");
    EXPECT_EQ(champ(12, "NumeroPH").toInt(), 0);
    EXPECT_FALSE(fait(7));
    EXPECT_EQ(EnregistrePrixHonneur(db, 99, 2), ""); // no such cage: nothing written
    EXPECT_FALSE(fait(2));
}

} // namespace
} // namespace awards_test
