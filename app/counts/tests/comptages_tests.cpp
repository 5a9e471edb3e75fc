// The counts of the counts window on a small show: by type, size, age, race and category with
// their totals and colours, per breeder and club, and the dispatch lists.
#include "app/counts/comptages.h"
#include "core/testkit/fixture.h"

using namespace VolyraCounts;

namespace {

class Comptes : public testkit::ShowOuverte {
protected:
    void SetUp() override {
        ShowOuverte::SetUp();
        testkit::AjouteEleveur(db, {.code = 1, .nom = "DUPONT", .cdp = "900", .pol = "M.", .prt = true});
        testkit::AjouteEleveur(db, {.code = 2, .nom = "ALBERT", .cdp = "1000", .pol = "Mme", .prt = true});
        testkit::AjouteEleveur(db, {.code = 3, .nom = "ZOE", .prt = false});
        testkit::AjouteTypeCage(db, {.code = "1", .nom = "Simple"});
        sql("INSERT INTO Tables (Pos, Arg, Txt) VALUES ('TC', 'A', 'Petite')");
        testkit::AjouteCategorie(db, {.code = "1", .nom = "Volailles"});
        testkit::AjouteCategorie(db, {.code = "11", .nom = "Grandes races"});
        testkit::AjouteRace(db, {.code = "110101", .nom = "Coq  ", .nom2 = "Gaulois"});
        testkit::AjouteRace(db, {.code = "120101", .nom = "Bantam ", .nom2 = "  "});
    }
    static QStringList cellules(const Lignes& l, size_t i) { return l.at(i).cellules; }
};

TEST_F(Comptes, AShowWithoutCagesGivesNoRowAnywhere) {
    long inconnues = 9;
    EXPECT_TRUE(CompteParType(db).empty());
    EXPECT_TRUE(CompteParTaille(db).empty());
    EXPECT_TRUE(CompteAdulteJeune(db).empty());
    EXPECT_TRUE(ListeParCode(db, inconnues).empty());
    EXPECT_EQ(inconnues, 0);
    EXPECT_TRUE(ListeParCategorie(db).empty());
    EXPECT_TRUE(CompteParEleveur(db).empty());
    EXPECT_TRUE(ListeParMode(db, false).empty());
}

TEST_F(Comptes, TypeSizeAndAgeCountWithNamesAndUnknownCodesShown) {
    testkit::AjouteCage(db, {.ele = 1, .taille = "A", .type = "1", .jeune = true});
    testkit::AjouteCage(db, {.ele = 1, .taille = "A", .type = "1"});
    testkit::AjouteCage(db, {.ele = 2, .taille = "Z", .type = "9"});
    const Lignes type = CompteParType(db);
    ASSERT_EQ(type.size(), 2u);
    EXPECT_EQ(cellules(type, 0), (QStringList{"1", "Simple", "2"}));
    EXPECT_EQ(cellules(type, 1), (QStringList{"9", "", "1"}));
    EXPECT_EQ(type[1].couleur, Couleur::Aucune);
    const Lignes taille = CompteParTaille(db);
    ASSERT_EQ(taille.size(), 2u);
    EXPECT_EQ(cellules(taille, 0), (QStringList{"A", "Petite", "2"}));
    EXPECT_EQ(cellules(taille, 1), (QStringList{"Z", "Taille non trouvé", "1"}));
    EXPECT_EQ(taille[1].couleur, Couleur::Rouge);
    const Lignes age = CompteAdulteJeune(db);
    ASSERT_EQ(age.size(), 2u);
    EXPECT_EQ(cellules(age, 0), (QStringList{"Jeunes", "1"}));
    EXPECT_EQ(cellules(age, 1), (QStringList{"Adultes", "2"}));
}

TEST_F(Comptes, RaceCodesShowTheirNamesAndUnknownRacesAreRedAndCounted) {
    testkit::AjouteCage(db, {.race = "110101"});
    testkit::AjouteCage(db, {.race = "110101"});
    testkit::AjouteCage(db, {.race = "120101"});
    testkit::AjouteCage(db, {.race = "999999"});
    long inconnues = 0;
    const Lignes l = ListeParCode(db, inconnues);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(cellules(l, 0), (QStringList{"110101", "Coq -/- Gaulois", "2"}));
    EXPECT_EQ(cellules(l, 1), (QStringList{"120101", "Bantam ", "1"}));
    EXPECT_EQ(cellules(l, 2), (QStringList{"999999", "Code de race Inconnue", "1"}));
    EXPECT_EQ(l[2].couleur, Couleur::Rouge);
    EXPECT_EQ(inconnues, 1);
}

TEST_F(Comptes, CategoriesAndRaceGroupsCarryTheTotalsOfTheirSizes) {
    testkit::AjouteCage(db, {.race = "110101", .taille = "A", .prv = 10.5});
    testkit::AjouteCage(db, {.race = "110101", .taille = "A", .prv = 4});
    testkit::AjouteCage(db, {.race = "110101", .taille = "Q", .prv = 0});
    testkit::AjouteCage(db, {.race = "120101", .taille = "A", .prv = 1});
    testkit::AjouteCage(db, {.race = "310101", .taille = "A"});
    const Lignes l = ListeParCategorie(db);
    const auto m = [](double v) { return FormatMonnaie(dao::Currency::fromDouble(v)); };
    std::vector<std::pair<QStringList, Couleur>> attendu{
        {{"1", "Volailles", "4", m(15.5)}, Couleur::Bleu},
        {{"11", "Grandes races", "3", m(14.5)}, Couleur::Cyan},
        {{"11", "Petite", "2", m(14.5)}, Couleur::Aucune},
        {{"11", "Taille Q non trouvé", "1", m(0)}, Couleur::Rouge},
        {{"12", "", "1", m(1)}, Couleur::Cyan},
        {{"12", "Petite", "1", m(1)}, Couleur::Aucune},
        {{"3", "", "1", m(0)}, Couleur::Bleu},
        {{"31", "", "1", m(0)}, Couleur::Cyan},
        {{"31", "Petite", "1", m(0)}, Couleur::Aucune},
    };
    ASSERT_EQ(l.size(), attendu.size());
    for (size_t i = 0; i < l.size(); ++i) {
        EXPECT_EQ(l[i].cellules, attendu[i].first) << i;
        EXPECT_EQ(l[i].couleur, attendu[i].second) << i;
    }
}

TEST_F(Comptes, CountersGoPastSixteenBits) {
    // A race group of more than 32,767 cages is counted, not refused.
    sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 33000) "
        "INSERT INTO InsDet (CodeEle, CodeAni, Type, Seq, Taille) SELECT 1 + i / 20000, '110101', '1', i % "
        "20000, 'A' "
        "FROM n");
    const Lignes l = ListeParCategorie(db);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].cellules[2], "33000");
    EXPECT_EQ(cellules(CompteParType(db), 0)[2], "33000");
}

TEST_F(Comptes, BreedersAndClubsAreCountedOnlyWhereTheyBelong) {
    testkit::Insere(db, "Societe", {{"NSoc", 10}, {"NomSoc", "Club A"}});
    testkit::Insere(db, "Societe", {{"NSoc", 11}, {"NomSoc", "Club B"}});
    testkit::Insere(db, "Societe", {{"NSoc", 12}, {"NomSoc", "Club vide"}});
    sql("UPDATE Eleveur SET NSoc = 10 WHERE CodeEle IN (1, 2)");
    sql("UPDATE Eleveur SET NSoc = 11, Prt = -1 WHERE CodeEle = 3");
    testkit::AjouteEleveur(db, {.code = 4, .nom = "SANS CLUB", .prt = true});
    testkit::AjouteEleveur(db, {.code = 5, .nom = "Club vide seul", .nsoc = 12, .prt = false});
    testkit::AjouteCage(db, {.ele = 1});
    testkit::AjouteCage(db, {.ele = 1});
    testkit::AjouteCage(db, {.ele = 4});
    testkit::AjouteCage(db, {.ele = 77}); // a breeder who no longer exists
    const auto texte = [](const Lignes& l) {
        QStringList t;
        for (const auto& r : l) t << r.cellules.join('|');
        return t;
    };
    EXPECT_EQ(texte(CompteParEleveur(db)), (QStringList{"DUPONT|2", "SANS CLUB|1"}));
    EXPECT_EQ(texte(CompteParSociete(db)), (QStringList{"|2", "Club A|2"}));
    EXPECT_EQ(texte(CompteEleveurSociete(db)), (QStringList{"Club A|2", "Club B|1"}));
}

TEST_F(Comptes, ModeListsSortByModeThenPostcodeAsTextAndNameThePartner) {
    testkit::AjouteEleveur(db, {.code = 4, .nom = "BERNARD", .cdp = "900", .pol = "M."});
    sql("INSERT INTO InsEnt (CodeEle, ModeExp, ModeRet, Nbc, Grp) VALUES (1, 2, 1, 3, 3), (2, 2, 2, 1, 0), "
        "(4, NULL, 3, NULL, 55)");
    const Lignes envoi = ListeParMode(db, false);
    ASSERT_EQ(envoi.size(), 3u);
    EXPECT_EQ(cellules(envoi, 0), (QStringList{"", "M. BERNARD", "900", "", ""}));
    EXPECT_EQ(cellules(envoi, 1), (QStringList{"2", "Mme ALBERT", "1000", "", "1"}));
    EXPECT_EQ(cellules(envoi, 2), (QStringList{"2", "M. DUPONT", "900", "", "3", "ZOE"}));
    const Lignes retour = ListeParMode(db, true);
    ASSERT_EQ(retour.size(), 3u);
    EXPECT_EQ(retour[0].cellules[1], "M. DUPONT");
    EXPECT_EQ(retour[2].cellules[0], "3");
}

} // namespace
