// The ranking of the points competition: the criteria of a couple, the means, the breeder
// totals, and the run on the show.
#include "app/awards/classement.h"
#include "app/awards/reglages.h"
#include "app/awards/resultats.h"
#include "app/awards/tests/fixture.h"

#include <algorithm>
#include <tuple>

namespace awards_test {
namespace {

using namespace VolyraAwards;

Limites Categorie1(int race, int jeune) {
    Limites l;
    l.race[1] = race;
    l.jeune[1] = jeune;
    l.adulte[1] = race - jeune;
    return l;
}

// Breeder 12's five cages of race 101001: 10 adult entered, 9 young, 8 young entered,
// 7 adult entered, 6 adult.
std::vector<CagePoints> CinqCages() {
    return {{12, "101001", 10, false, true},
            {12, "101001", 9, true, false},
            {12, "101001", 8, true, true},
            {12, "101001", 7, false, true},
            {12, "101001", 6, false, false}};
}

TEST(Classement, LExempleDesSeptCriteres) {
    const auto r = CalculeCouples(CinqCages(), Categorie1(3, 1), {1, 2, 3, 4, 5}, 2);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].valeurs[0], 25);
    EXPECT_EQ(r[0].valeurs[1], 27);
    EXPECT_EQ(r[0].valeurs[2], 40);
    EXPECT_DOUBLE_EQ(*r[0].valeurs[3], 8.00);
    EXPECT_EQ(r[0].valeurs[4], 26);
    const auto m = CalculeCouples(CinqCages(), Categorie1(3, 1), {6, 7}, 2);
    EXPECT_DOUBLE_EQ(*m[0].valeurs[0], 8.33);
    EXPECT_DOUBLE_EQ(*m[0].valeurs[1], 9.00);
    EXPECT_FALSE(m[0].valeurs[2]);
}

TEST(Classement, LimitesNullesEtChoixVide) {
    // No limits: criterion 2 is 0, criterion 5 counts nothing, criterion 7 stays empty;
    // nothing entered: criterion 1 and 6 are 0, not empty.
    std::vector<CagePoints> c{{1, "110101", 5, false, false}, {1, "110101", 0, false, true}};
    const auto r = CalculeCouples(c, Limites{}, {2, 5, 7, 1, 6}, 2);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].valeurs[0], 0);
    EXPECT_EQ(r[0].valeurs[1], 0);
    EXPECT_FALSE(r[0].valeurs[2]);
    EXPECT_EQ(r[0].valeurs[3], 0);
    EXPECT_EQ(r[0].valeurs[4], 0);
}

TEST(Classement, ArrondiDesMoyennes) {
    struct Cas {
        double v;
        int d;
        double attendu;
    };
    for (const Cas& c : std::vector<Cas>{{8.5, 0, 9},
                                         {8.333, 0, 8},
                                         {8.333, 2, 8.33},
                                         {25.0 / 3, 2, 8.33},
                                         {8.125, 2, 8.13},
                                         {7.5, 0, 8}})
        EXPECT_DOUBLE_EQ(ArrondiMoyenne(c.v, c.d), c.attendu) << c.v << " " << c.d;
    // A mean of 8.5 (17 points over two cages) at 0 decimals.
    const auto r =
        CalculeCouples({{1, "110101", 9, false, false}, {1, "110101", 8, false, false}}, Limites{}, {4}, 0);
    EXPECT_DOUBLE_EQ(*r[0].valeurs[0], 9);
}

TEST(Classement, CumulDesMeilleuresCages) {
    std::vector<CagePoints> c{{1, "110101", 10}, {1, "120202", 9}, {1, "110101", 8}, {1, "110101", 7},
                              {1, "110101", 6},  {2, "110101", 4}, {2, "110101", 0}};
    EXPECT_EQ(CumulEleveurs(c, 4), (std::map<int, int>{{1, 34}, {2, 4}}));
    EXPECT_EQ(CumulEleveurs(c, 0), (std::map<int, int>{{1, 0}, {2, 0}}));
}

TEST_F(Recompenses, LeClassementSurLaShow) {
    testkit::AjouteEleveur(db, {.code = 12});
    testkit::AjouteInscription(db, {.code = 12});
    testkit::AjouteRace(db, {.code = "101001"});
    long n = 1;
    for (const CagePoints& c : CinqCages())
        testkit::AjouteCage(
            db,
            {.ele = 12, .race = "101001", .ncage = qlonglong(n++), .jeune = c.Jeune, .nbrPoint = c.NbrPoint});
    sql("UPDATE InsDet SET PrtGpe = -1 WHERE NbrPoint IN (10, 8, 7)");
    sql("UPDATE InsEnt SET NbrPoint = 50 WHERE CodeEle = 2");
    testkit::Insere(db, "GpeRes", {{"CodeEle", 2}, {"CodeAni", "110101"}, {"Nbr1", 3}});
    ModVOLYRA::EcritTables("AV", "GPE", "Avancement GPE 0 = Rien", 1, false);
    ParametresClassement p{{2, 5, 6}, 2, 4, Categorie1(3, 1)};
    EXPECT_EQ(LanceClassement(db, p), IssueClassement::Fait);
    dao::Recordset rs = db.OpenRecordset("SELECT * FROM GpeRes", dao::dbOpenSnapshot);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Value("CodeEle").toInt(), 12);
    EXPECT_FLOAT_EQ(rs.Value("Nbr1").toFloat(), 27);
    EXPECT_FLOAT_EQ(rs.Value("Nbr2").toFloat(), 26);
    EXPECT_FLOAT_EQ(rs.Value("Nbr3").toFloat(), 8.33f);
    EXPECT_TRUE(rs.Value("Nbr4").isNull());
    EXPECT_FLOAT_EQ(rs.Value("Nbr5").toFloat(), 0);
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    rs.Close();
    EXPECT_EQ(db.Scalar("SELECT NbrPoint FROM InsEnt WHERE CodeEle = 12").toInt(), 34);
    EXPECT_EQ(db.Scalar("SELECT NbrPoint FROM InsEnt WHERE CodeEle = 2").toInt(), 0);
    EXPECT_EQ(ligne(path, "AV", "GPE", "Nbr").toInt(), 2);

    // Run again after the points were cleared: no cage, GpeRes empty, the rest untouched.
    sql("UPDATE InsDet SET NbrPoint = 0");
    EXPECT_EQ(LanceClassement(db, p), IssueClassement::AucuneCage);
    EXPECT_EQ(compte("GpeRes"), 0);
    EXPECT_EQ(db.Scalar("SELECT NbrPoint FROM InsEnt WHERE CodeEle = 12").toInt(), 34);
}

// The award counts of the results grid, read once for every line: by race, by race group (the
// races whose code begins with the group's), codes without regard to case, the competition's
// cages alone when asked, cages without award left out.
TEST_F(Recompenses, LesComptesDeRecompensesParRaceEtParGroupe) {
    testkit::AjouteRace(db, {.code = "110102"});
    testkit::AjouteRace(db, {.code = "12010a"});
    cage(1, 1, 1);
    cage(1, 2, 1, "110102");
    cage(1, 3, 2, "110102");
    cage(1, 4, {}, "110102");
    cage(2, 5, 1, "12010a");
    sql("UPDATE InsDet SET PrtGpe = -1");
    sql("UPDATE InsDet SET PrtGpe = 0 WHERE NCage = 3");
    using M = std::map<int, int>;
    struct Cas {
        int ele;
        const char* code;
        bool groupe, gpe;
        M attendu;
    };
    const Cas cas[] = {{1, "110101", false, false, M{{1, 1}}},
                       {1, "110102", false, false, M{{1, 1}, {2, 1}}},
                       {1, "110102", false, true, M{{1, 1}}},
                       {1, "11", true, false, M{{1, 2}, {2, 1}}},
                       {1, "12", true, false, M{}},
                       {2, "12010A", false, false, M{{1, 1}}},
                       {2, "12", true, false, M{{1, 1}}}};
    const ComptesRecompenses tous(db, false), gpe(db, true);
    for (const Cas& c : cas)
        EXPECT_EQ((c.gpe ? gpe : tous).Pour(c.ele, c.code, c.groupe), c.attendu) << c.ele << " " << c.code;
}

// A show of 400 breeders: every couple's row and every breeder's total as the rules
// give them, whatever the number of rows written at once, the fields each row writes (criterion 7
// stays empty in a category without limits) or the breeders whose total is 0.
TEST_F(Recompenses, UnGrandClassementEcritChaqueCoupleEtChaqueTotal) {
    testkit::AjouteRace(db, {.code = "220101"}); // category 2 has no limits
    std::vector<CagePoints> cages;
    long n = 1;
    const auto ajoute = [&](int ele, const char* race, int points, bool jeune, bool prt) {
        testkit::AjouteCage(
            db, {.ele = ele, .race = race, .ncage = qlonglong(n++), .jeune = jeune, .nbrPoint = points});
        if (prt) sql("UPDATE InsDet SET PrtGpe = -1 WHERE NCage = ?", {qlonglong(n - 1)});
        cages.push_back({ele, race, points, jeune, prt});
    };
    dao::Transaction t(db);
    for (int e = 1; e <= 400; ++e) {
        if (e > 2) {
            testkit::AjouteEleveur(db, {.code = e});
            testkit::AjouteInscription(db, {.code = e});
        }
        if (e % 5 == 0) { // no cage with points: his total stays 0
            ajoute(e, "110101", 0, false, true);
            continue;
        }
        ajoute(e, "110101", 5, false, e % 2 == 0);
        ajoute(e, "110101", (e % 7 + 1) * 10, true, true);
        if (e % 2 == 0) ajoute(e, "120202", e, true, false);
        if (e % 3 == 0) ajoute(e, "220101", e % 11 + 1, false, e % 4 == 0);
    }
    sql("UPDATE InsEnt SET NbrPoint = 7");
    t.Commit();
    const ParametresClassement p{{7, 2, 4, 6}, 2, 2, Categorie1(3, 1)};
    ASSERT_EQ(LanceClassement(db, p), IssueClassement::Fait);

    // The expected rows, in breeder and race order, each cage list in decreasing points.
    std::stable_sort(cages.begin(), cages.end(), [](const CagePoints& a, const CagePoints& b) {
        return std::tie(a.CodeEle, a.CodeAni, b.NbrPoint) < std::tie(b.CodeEle, b.CodeAni, a.NbrPoint);
    });
    const auto attendus = CalculeCouples(cages, p.limites, p.criteres, p.decimales);
    dao::Recordset rs =
        db.OpenRecordset("SELECT CodeEle, CodeAni, Nbr1, Nbr2, Nbr3, Nbr4, Nbr5 FROM GpeRes ORDER BY rowid",
                         dao::dbOpenSnapshot);
    size_t i = 0;
    for (; !rs.Eof() && i < attendus.size(); rs.MoveNext(), ++i) {
        const ResultatCouple& a = attendus[i];
        ASSERT_EQ(rs.Value(0).toInt(), a.CodeEle) << i;
        ASSERT_EQ(rs.Value(1).toString(), a.CodeAni) << i;
        for (int k = 0; k < 4; ++k) {
            ASSERT_EQ(rs.Value(2 + k).isNull(), !a.valeurs[k]) << i << " " << k;
            if (a.valeurs[k]) {
                EXPECT_FLOAT_EQ(rs.Value(2 + k).toFloat(), float(*a.valeurs[k])) << i << " " << k;
            }
        }
        EXPECT_EQ(rs.Value(6).toFloat(), 0) << i; // never written: the field's default
    }
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(i, attendus.size());
    rs.Close();
    EXPECT_GT(attendus.size(), 300u);
    EXPECT_EQ(compte("GpeRes"), static_cast<int>(attendus.size()));

    const auto totaux = CumulEleveurs(cages, p.maxiEleveur);
    dao::Recordset ent = db.OpenRecordset("SELECT CodeEle, NbrPoint FROM InsEnt", dao::dbOpenSnapshot);
    int lus = 0;
    for (; !ent.Eof(); ent.MoveNext(), ++lus) {
        const auto t = totaux.find(ent.Value(0).toInt());
        EXPECT_EQ(ent.Value(1).toInt(), t == totaux.end() ? 0 : t->second) << ent.Value(0).toInt();
    }
    EXPECT_EQ(lus, 400);
    EXPECT_GT(std::count_if(totaux.begin(), totaux.end(), [](const auto& t) { return t.second > 0; }), 300);
}

// Two stations, the other one a child process, each save their own choice of criteria and run
// the ranking, many times at once on the same show: the results hold every couple once and every
// breeder's total, and the choice kept is one station's whole.
TEST_F(Recompenses, DeuxPostesLancentLeClassementEnMemeTemps) {
    std::vector<CagePoints> cages;
    long n = 1;
    {
        dao::Transaction t(db);
        for (int e = 1; e <= 120; ++e) {
            if (e > 2) {
                testkit::AjouteEleveur(db, {.code = e});
                testkit::AjouteInscription(db, {.code = e});
            }
            for (const auto& [race, points] :
                 {std::pair{"110101", e % 9 + 1}, std::pair{"120202", e % 4 * 5}})
                if (points > 0) {
                    testkit::AjouteCage(
                        db, {.ele = e, .race = race, .ncage = qlonglong(n++), .nbrPoint = points});
                    cages.push_back({e, race, points, false, false});
                }
        }
        t.Commit();
    }
    const ParametresClassement p{{1, 2}, 1, 2, Categorie1(3, 1)};
    deuxPostes([&](int poste) {
        const QString m = QStringLiteral("Poste %1 ").arg(poste);
        for (int i = 0; i < 60; ++i) {
            SauveChoixGPE({m + "a", m + "b"}, {m + "c", m + "d", m + "e", m + "f", m + "g"}, poste,
                          poste == 2);
            if (i % 10 == 9) {
                ASSERT_EQ(LanceClassement(ModVOLYRA::Db, p), IssueClassement::Fait);
            }
        }
    });
    const auto attendus = CalculeCouples(cages, p.limites, p.criteres, p.decimales);
    EXPECT_EQ(compte("GpeRes"), static_cast<int>(attendus.size()));
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM (SELECT DISTINCT CodeEle, CodeAni FROM GpeRes)").toInt(),
              static_cast<int>(attendus.size()));
    for (const auto& [ele, total] : CumulEleveurs(cages, p.maxiEleveur))
        EXPECT_EQ(db.Scalar("SELECT NbrPoint FROM InsEnt WHERE CodeEle = ?", {ele}).toInt(), total) << ele;
    const ReglagesGPE r = LitReglagesGPE();
    ASSERT_EQ(r.reels.size(), 2);
    const QString m = r.reels.front().left(8);
    for (const QString& t : r.reels + r.possibles) EXPECT_TRUE(t.startsWith(m)) << t.toStdString();
    EXPECT_EQ(r.decimales, m == "Poste 1 " ? 1 : 2);
    EXPECT_EQ(r.seulementGPE, m == "Poste 2 ");
}

// The award counts count numbered cages only, a race code in any case as one.
TEST_F(Recompenses, LesComptesDeRecompensesLaissentLesCagesSansNumero) {
    testkit::AjouteRace(db, {.code = "12010a"});
    cage(1, 1, 1);
    testkit::AjouteCage(db, {.ele = 1, .nrec = 1}); // not numbered
    cage(1, 2, 2);
    cage(2, 3, 1, "12010a");
    sql("UPDATE InsDet SET CodeAni = '12010A' WHERE NCage = 3");
    cage(2, 4, 1, "12010a");
    const ComptesRecompenses tous(db, false);
    EXPECT_EQ(tous.Pour(1, "110101", false), (std::map<int, int>{{1, 1}, {2, 1}}));
    EXPECT_EQ(tous.Pour(2, "12010a", false), (std::map<int, int>{{1, 2}}));
    const auto race = tous.DeLaRace(2, "12010A");
    ASSERT_EQ(race.size(), 1u);
    EXPECT_EQ(race[0].NRec, 1);
    EXPECT_EQ(race[0].Cages, 2);
    EXPECT_TRUE(tous.DeLaRace(2, "110101").empty());
}

} // namespace
} // namespace awards_test
