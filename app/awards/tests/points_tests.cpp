// The points table: cell colours, tab captions, the points of a cage and their assignment.
#include "app/awards/points.h"
#include "app/awards/saisie.h"
#include "app/awards/tests/fixture.h"

namespace awards_test {
namespace {

using namespace VolyraAwards;

TEST(PointsTable, CouleursDesCases) {
    struct Cas {
        QString cellule, tous;
        CouleurCase attendue;
    };
    for (const Cas& c : std::vector<Cas>{{"", "5", CouleurCase::Normale},
                                         {"", "", CouleurCase::Normale},
                                         {"5", "5", CouleurCase::Egal},
                                         {"5", "6", CouleurCase::Different},
                                         {"5", "", CouleurCase::Different}})
        EXPECT_EQ(CouleurDe(c.cellule, c.tous), c.attendue)
            << c.cellule.toStdString() << "/" << c.tous.toStdString();
}

TEST(PointsTable, LegendesDesOnglets) {
    EXPECT_EQ(LegendeOnglet(3, 12), "3 (12)");
    EXPECT_EQ(LegendeOnglet(10, 40), "Tous (40)");
    EXPECT_EQ(LegendeOnglet(10, 0), "Tous");
    EXPECT_EQ(LegendeOnglet(4, 0), "4");
    EXPECT_EQ(LigneNonTrouvee({9, "2", " ", 5}), "Récompense:9 Type cage:2 Catégorie:  non trouvé");
}

TEST(PointsTable, PointsDUneCage) {
    const TablePoints t =
        TableDePoints({{1, "A", "1", 8}, {1, "A", " ", 12}, {2, "A", " ", 6}, {3, "B", "1", 4}});
    struct Cas {
        QVariant nrec;
        QString type, ani;
        int attendus;
    };
    for (const Cas& c : std::vector<Cas>{
             {1, "A", "110101", 8},  // the category row beats a higher all-races row
             {1, "A", "710101", 12}, // no row of category 7: all races
             {2, "A", "110101", 6},  // only an all-races row
             {3, "A", "110101", 0},  // rows for other cage types only
             {QVariant(), "A", "110101", 0},
             {0, "A", "110101", 0},
         })
        EXPECT_EQ(PointsCage(t, c.nrec, c.type, c.ani), c.attendus)
            << c.nrec.toString().toStdString() << " " << c.ani.toStdString();
}

TEST_F(Recompenses, AffectationDesPointsEtEditionDeLaTable) {
    EcritPoints(db, 1, {"1"}, " ", 5);
    EcritPoints(db, 2, {"1"}, "1", 9);
    EcritPoints(db, 2, {"1"}, " ", 3);
    EcritPoints(db, 2, {"1"}, "1", 11); // replaced
    cage(1, 1, 1);
    cage(1, 2, 2);
    cage(2, 3, 2, "120202");
    cage(2, 4);
    sql("UPDATE InsDet SET NbrPoint = 77 WHERE NCage = 4");
    ModVOLYRA::EcritTables("AV", "GPE", "Avancement GPE 0 = Rien", 0, false);
    std::vector<std::pair<int, int>> vu;
    EXPECT_EQ(AffectePoints(db, [&](int f, int t) { vu.push_back({f, t}); }), 4);
    EXPECT_EQ(vu.back(), std::make_pair(4, 4));
    std::vector<int> points;
    for (long n = 1; n <= 4; ++n) points.push_back(champ(n, "NbrPoint").toInt());
    EXPECT_EQ(points, (std::vector<int>{5, 11, 11, 0}));
    EXPECT_EQ(ligne(path, "AV", "GPE", "Nbr").toInt(), 1);

    SupprimePoints(db, 2, {"1"}, "1");
    EffacePointsCategorie(db, "1");
    EXPECT_EQ(compte("ParamPoint"), 2);
    EffacePoints(db);
    EXPECT_EQ(compte("ParamPoint"), 0);
}

// Thousands of cages sharing three values of points (a thousand cages each), written many at once: every cage
// gets its own, the progress reaches the whole count.
TEST_F(Recompenses, AffectationDesPointsSurDesMilliersDeCages) {
    EcritPoints(db, 1, {"1"}, " ", 5);
    EcritPoints(db, 2, {"1"}, " ", 9);
    {
        dao::Transaction t(db);
        for (long n = 1; n <= 3000; ++n) cage(n % 2 + 1, n, n % 3 == 0 ? QVariant() : QVariant(int(n % 3)));
        sql("UPDATE InsDet SET NbrPoint = 77");
        t.Commit();
    }
    int dernier = 0;
    EXPECT_EQ(AffectePoints(db, [&](int f, int) { dernier = f; }), 3000);
    EXPECT_EQ(dernier, 3000);
    EXPECT_EQ(compte("InsDet", "NbrPoint = CASE NCage % 3 WHEN 0 THEN 0 WHEN 1 THEN 5 ELSE 9 END"), 3000);
}

// Two stations, the other one a child process, each change the award of its own cage and run the
// points per cage, many times at once: each keeps the award the other saved, and the last run
// gives every cage the points of its award as it stands.
TEST_F(Recompenses, DeuxPostesAffectentLesPointsPendantLaSaisie) {
    EcritPoints(db, 1, {"1"}, " ", 5);
    EcritPoints(db, 2, {"1"}, " ", 9);
    cage(1, 1);
    cage(1, 2);
    cage(2, 3, 1);
    deuxPostes([](int n) {
        const long ncage = n;
        for (int i = 0; i < 20; ++i) {
            ASSERT_EQ(EnregistreRecompense(ModVOLYRA::Db, {ncage, i % 2 ? n : 0, false}), QString());
            ASSERT_EQ(AffectePoints(ModVOLYRA::Db), 3);
        }
        ASSERT_EQ(EnregistreRecompense(ModVOLYRA::Db, {ncage, n, false}), QString());
        ASSERT_EQ(AffectePoints(ModVOLYRA::Db), 3);
    });
    for (const auto& [ncage, nrec, points] :
         {std::tuple{1, 1, 5}, std::tuple{2, 2, 9}, std::tuple{3, 1, 5}}) {
        EXPECT_EQ(champ(ncage, "NRec").toInt(), nrec) << ncage;
        EXPECT_EQ(champ(ncage, "NbrPoint").toInt(), points) << ncage;
    }
}

} // namespace
} // namespace awards_test
