// The random draw (by pairs or not) and the collection numbering on a fresh show.
#include "app/numbering/aleatoire.h"
#include "app/numbering/collections.h"
#include "app/numbering/tests/fixture.h"

namespace {

using namespace VolyraNumbering;

// Replaces the random generator with a counter, so the numbers found in Ale show which cages
// shared a draw and how many draws were made.
class Tirer : public NumerotationTest {
protected:
    int suivant = 0;
    // The returned function works on this fixture's own counter: setting suivant back to 0 makes
    // the next draw give 1 again.
    Tirage compteur() {
        return [this] { return ++suivant; };
    }
    int ale(long id) { return champ(id, "Ale").toInt(); }
};

TEST_F(Tirer, ByPairsABreedersConsecutiveDrawnCagesShareANumber) {
    race("110101", true);
    race("110202", false);
    race("110303", true);
    eleveur(1);
    eleveur(2);
    const long a1 = cage({.eleveur = 1}), a2 = cage({.eleveur = 1}), a3 = cage({.eleveur = 1});
    const long b1 = cage({.eleveur = 2});
    const long n1 = cage({.eleveur = 2, .race = "110202"}); // not drawn: leaves the pair as it is
    const long c1 = cage({.eleveur = 2, .race = "110303"});
    const long x1 = cage({.eleveur = 2, .race = "199999"}); // race missing from Animaux
    // A value the counter cannot reach here: a 0 found afterwards proves that the draw cleared the
    // cage.
    sql("UPDATE InsDet SET Ale = 77");

    BilanTirage b = TirageAleatoire(db, true, compteur());
    EXPECT_TRUE(b.RacesTirees);
    EXPECT_EQ(b.Cages, 7);
    // a1 and a2 share 1. a3 opens 2, but the next drawn cage belongs to breeder 2, so 2 stays
    // single. b1 opens 3, n1 is passed over and c1 completes the pair.
    EXPECT_EQ(std::vector<int>({ale(a1), ale(a2), ale(a3), ale(b1), ale(n1), ale(c1), ale(x1)}),
              std::vector<int>({1, 1, 2, 3, 0, 3, 0})); // b1 and c1 pair across the races
    EXPECT_EQ(b.RacesAbsentes, QStringList{"199999"});
    EXPECT_TRUE(log().contains("CmdAle CodeAni 199999 n'existe pas"));

    // The second draw runs over the results of the first, so it also shows that old numbers are
    // replaced.
    suivant = 0;
    TirageAleatoire(db, false, compteur());
    EXPECT_EQ(std::vector<int>({ale(a1), ale(a2), ale(a3), ale(b1), ale(n1), ale(c1), ale(x1)}),
              std::vector<int>({1, 2, 3, 4, 0, 5, 0}));
}

TEST_F(Tirer, WithoutADrawnRaceEveryNumberIsCleared) {
    race("110101", false);
    eleveur(1);
    const long a = cage({.eleveur = 1});
    sql("UPDATE InsDet SET Ale = 12");
    const BilanTirage b = TirageAleatoire(db, false, compteur());
    EXPECT_FALSE(b.RacesTirees);
    EXPECT_EQ(ale(a), 0);
    // The generator was not called at all, not merely called without its result being stored.
    EXPECT_EQ(suivant, 0);
}

TEST_F(Tirer, TheClockGeneratorDrawsOneToNineThousandNineHundredNinetyNine) {
    const Tirage t = TirageHorloge();
    int mini = AleatoireMaxi, maxi = 1;
    // With evenly spread values, one given number out of 9999 is missed by 200000 draws about
    // twice in a thousand million, so both ends can be expected exactly.
    for (int i = 0; i < 200000; ++i) {
        const int v = t();
        mini = std::min(mini, v);
        maxi = std::max(maxi, v);
    }
    EXPECT_EQ(mini, 1);
    EXPECT_EQ(maxi, AleatoireMaxi);
}

class Collections : public NumerotationTest {
protected:
    // The order of this list is the order in which numeros() reports, which lets a test rearrange
    // it to match its expected values.
    std::vector<long> ids;
    void ajoute(int eleveur, const QString& race, std::initializer_list<int> inscrits) {
        for (const int n : inscrits) ids.push_back(cage({.eleveur = eleveur, .race = race, .ncollec = n}));
    }
    std::vector<int> numeros() {
        std::vector<int> v;
        for (const long id : ids) v.push_back(champ(id, "NCollec").toInt());
        return v;
    }
};

struct CasCollection {
    bool continu;
    std::vector<int> attendu;
};

TEST_F(Collections, RegisteredNumbersBecomeConsecutivePerBreederAndRaceOrRunOnThroughTheCategory) {
    eleveur(12);
    eleveur(15);
    race("110101");
    for (const CasCollection& c :
         {CasCollection{false, {1, 1, 2, 2, 1, 1, 0}}, CasCollection{true, {1, 1, 2, 2, 3, 3, 0}}}) {
        // Both modes run within one test, so the rows of the first pass must go before the second
        // one registers its cages.
        sql("DELETE FROM InsDet");
        sql("DELETE FROM Categorie");
        ids.clear();
        categorie("1", "Grandes races", c.continu);
        ajoute(15, "110101", {2, 2});
        // Registered out of order on purpose: both cages with 4 must become 1 and both with 7
        // become 2, whatever the order of entry.
        ajoute(12, "110101", {7, 4, 7, 4});
        ajoute(12, "110101", {0});
        // Sorted back into the order breeder 12 (4, 4, 7, 7), then breeder 15 (2, 2), then the 0.
        const std::vector<long> registered = ids;
        ids = {registered[3], registered[5], registered[2], registered[4],
               registered[0], registered[1], registered[6]};
        NumeroteCollections(db);
        EXPECT_EQ(numeros(), c.attendu) << c.continu;
        EXPECT_TRUE(ligne(path, "AV", "NCOLLEC", "On").toBool());
        NumeroteCollections(db); // a second run gives the same numbers
        EXPECT_EQ(numeros(), c.attendu) << c.continu;
    }
}

TEST_F(Collections, OnlyCategoriesWithARowAreRenumberedEachFromOne) {
    eleveur(1);
    categorie("1", "Grandes races", true);
    categorie("11", "Groupe", true); // a race group causes no run of its own
    ajoute(1, "110101", {3, 8});
    ajoute(1, "120101", {5});
    ajoute(1, "310101", {6, 9}); // category 3 has no row
    NumeroteCollections(db);
    // Category 1 runs on across its two races, so 3, 8 and 5 become 1, 2 and 3, while 6 and 9 keep
    // their registered values.
    EXPECT_EQ(numeros(), (std::vector<int>{1, 2, 3, 6, 9}));
    EXPECT_EQ(ligne(path, "AV", "NCOLLEC", "Txt").toString(), "Numérotation Collection");
}

} // namespace
