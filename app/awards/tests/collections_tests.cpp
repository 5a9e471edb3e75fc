// Collections: the champion of each race and the run on the show.
#include "app/awards/collections.h"
#include "app/awards/tests/fixture.h"

namespace awards_test {
namespace {

using namespace VolyraAwards;

std::vector<QString> Marques(std::vector<Collection> v, bool div10 = false) {
    const std::map<QChar, MinimaCollection> minima{{'1', {3, 20}}};
    MarqueChampions(v, minima, div10);
    std::vector<QString> m;
    for (const Collection& c : v) m.push_back(c.Champion ? "CH" : "");
    return m;
}

TEST(Collections, ChampionsParRace) {
    using V = std::vector<QString>;
    // Two collections share the most points, both with enough cages.
    EXPECT_EQ(Marques({{"110101", 1, 1, 30, 3}, {"110101", 2, 1, 30, 4}, {"110101", 3, 1, 25, 5}}),
              (V{"CH", "CH", ""}));
    // The top one misses the minimum of cages: none, the next is never considered.
    EXPECT_EQ(Marques({{"110101", 1, 1, 40, 2}, {"110101", 2, 1, 35, 4}}), (V{"", ""}));
    // Each race has its own champion; a race without a category row has none.
    EXPECT_EQ(Marques({{"110101", 1, 1, 40, 3}, {"110202", 1, 2, 22, 3}, {"710101", 1, 1, 90, 9}}),
              (V{"CH", "CH", ""}));
    // The highest total at 0: none.
    EXPECT_EQ(Marques({{"110101", 1, 1, 0, 4}}), (V{""}));
    // Tenths: 19.5 misses 20, 20.0 meets it.
    EXPECT_EQ(Marques({{"110101", 1, 1, 195, 3}}, true), (V{""}));
    EXPECT_EQ(Marques({{"110101", 1, 1, 200, 3}}, true), (V{"CH"}));
}

TEST_F(Recompenses, LesCollectionsSurLaShow) {
    const auto collec = [&](int ele, int n, int points) {
        testkit::AjouteCage(db, {.ele = ele, .nbrPoint = points, .ncollec = n});
    };
    collec(1, 1, 10);
    collec(1, 1, 12);
    collec(2, 1, 9);
    collec(2, 1, 9);
    collec(2, 1, 9);
    testkit::AjouteCage(db, {.ele = 1, .nbrPoint = 50, .ncollec = 0});
    testkit::Insere(db, "Collections",
                    {{"CodeAni", "999999"}, {"CodeEle", 1}, {"NCollec", 1}, {"Points", 1}});
    CalculeCollections(db, true, false);
    dao::Recordset rs = db.OpenRecordset(
        "SELECT CodeEle, Points, ChampionEM FROM Collections ORDER BY Points DESC", dao::dbOpenSnapshot);
    std::vector<QString> lignes;
    for (; !rs.Eof(); rs.MoveNext())
        lignes.push_back(rs.Value(0).toString() + "/" + rs.Value(1).toString() + "/" +
                         rs.Value(2).toString());
    rs.Close();
    // Breeder 2's 27 points over 3 cages lead the race and meet the minima (2 cages, 20 points).
    EXPECT_EQ(lignes, (std::vector<QString>{"2/27/CH", "1/22/"}));
    EXPECT_TRUE(ligne(path, "AV", "PCOLLEC", "On").toBool());
    EXPECT_EQ(ligne(path, "PM", "ChkGPEEM", "Nbr").toInt(), 1);

    CalculeCollections(db, false, false);
    EXPECT_EQ(compte("Collections", "ChampionEM = 'CH'"), 0);
    EXPECT_EQ(compte("Collections"), 2);
    EXPECT_EQ(ligne(path, "PM", "ChkGPEEM", "Nbr").toInt(), 0);
}

} // namespace
} // namespace awards_test
