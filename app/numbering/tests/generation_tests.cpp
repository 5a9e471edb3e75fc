// The generation of the cage numbers and buyer's prices on a fresh show: orders, prices, the
// cages left over, the end step's rows, and a failure that leaves everything as it was.
#include "app/numbering/fin.h"
#include "app/numbering/generation.h"
#include "app/numbering/tests/fixture.h"
#include "core/common/gestionerr.h"

namespace {

using namespace VolyraNumbering;

struct CasPrix {
    double prv;
    float marge;
    float taux;
    int decimales;
    double attendu;
};

// The single-precision 1.15 makes 10 × 1.15 fall just below 11.5, hence 11 without decimals, where
// an exact 11.5 would round to the even 12. 12.5 × 1.5 = 18.75 is a tie at one decimal and gives
// 18.8. Zero and negative prices give 0.
TEST_F(NumerotationTest, BuyersPriceKeepsTheSinglePrecisionWideningOfTheMoneyRules) {
    const std::vector<CasPrix> cas = {
        {10, 1.15f, 1, 0, 11},   {10, 1.15f, 1, 2, 11.5}, // 1.15f is a hair under 1.15
        {10, 1.5f, 1, 0, 15},    {12.5, 1.5f, 1, 2, 18.75}, {12.5, 1.5f, 1, 1, 18.8},
        {12.5, 1.5f, 1, 0, 19},  {2.5, 1, 1, 0, 2}, // halves to even
        {20, 1.5f, 0.8f, 2, 24}, {0, 1.5f, 1, 2, 0},        {-4, 1.5f, 1, 2, 0},
    };
    for (const CasPrix& c : cas) {
        // PrixVente takes no decimals argument, so the global has to be set before each case.
        ModVOLYRA::NbrDecimal = c.decimales;
        EXPECT_EQ(PrixVente(dao::Currency::fromDouble(c.prv), c.marge, c.taux).toDouble(), c.attendu)
            << c.prv << " × " << c.marge << " at " << c.decimales;
    }
}

// Six cages registered in an order unlike the expected numbering, so a run that ignored its sort
// would show.
class Generer : public NumerotationTest {
protected:
    long c1, c2, c3, c4, c5, c6;
    void SetUp() override {
        NumerotationTest::SetUp();
        eleveur(1, "A");
        eleveur(2, "J");
        race("110101");
        race("120202");
        devise("CH", 0.8);
        // These counters differ from CompteursJugeAZero, so the tests can tell whether the end
        // step has reset them.
        juge(1, "00012000030000000000000000000000000000000000000000");
        c1 = cage({.eleveur = 2, .race = "120202", .prv = 10});
        // The only cage with a judge, which lets the tests see the judge cleared by a run or kept
        // after a failure.
        c2 = cage({.eleveur = 1, .jeune = true, .juge = 1});
        c3 = cage({.eleveur = 1, .prv = 20, .cdv = "CH"});
        c4 = cage({.eleveur = 2, .jeune = true, .prv = 10});
        c5 = cage({.eleveur = 1, .race = "120202", .jeune = true, .prv = 12.5});
        // Currency "ZZ" has no stored rate, but the cage has no price either, so the rate is not
        // asked for.
        c6 = cage({.eleveur = 2, .cdv = "ZZ"});
    }
    // TousTypes makes the run ignore Types and TypesNumerotes; a test that wants a filter has to
    // turn it off.
    Generation commun(std::vector<int> ordre, long premier) {
        Generation g;
        g.Premier = premier;
        g.Marge = 1.5f;
        g.Ordre = std::move(ordre);
        g.TousTypes = true;
        g.Types = {"1"};
        g.TypesNumerotes = {"1"};
        g.Complete = true;
        g.FinAFaire = true;
        return g;
    }
};

// Race 110101 comes first: adults c3 and c6 get 500 and 501, young c2 and c4 get 502 and 503. Race
// 120202 follows with c1 at 504 and c5 at 505. The price of c3 is 20 × 1.5 × 0.8 = 24, that of c5
// 12.5 × 1.5 = 18.75.
TEST_F(Generer, OrderOneThreeSixFromFiveHundredGivesTheNumbersAndPrices) {
    long derniers = 0;
    const Bilan b = Genere(db, commun({1, 3, 6}, 500), [&](long n) { derniers = n; });
    // Race, then adults before young (Jet's True is -1), then breeder and line.
    EXPECT_EQ(std::vector<long>({ncage(c3), ncage(c6), ncage(c2), ncage(c4), ncage(c1), ncage(c5)}),
              std::vector<long>({500, 501, 502, 503, 504, 505}));
    EXPECT_EQ(std::vector<double>({pve(c1), pve(c2), pve(c3), pve(c4), pve(c5), pve(c6)}),
              std::vector<double>({15, 0, 24, 15, 18.75, 0}));
    EXPECT_EQ(champ(c2, "CodeJuge").toInt(), 0);
    EXPECT_EQ(b.Dernier, 505);
    EXPECT_EQ(derniers, 505);
    EXPECT_EQ(b.Numerotees, 6);
    EXPECT_TRUE(b.ErreursPrix.isEmpty());
    EXPECT_EQ(ligne(path, "N°", "CAGE", "Nbr").toInt(), 505);
    EXPECT_EQ(ligne(path, "N°", "CAGE", "Txt").toString(), "Dernier N° de Cage Utilisé");
    // Nothing left over: the end step's rows are written with the run.
    EXPECT_TRUE(b.FinFaite);
    EXPECT_EQ(ligne(path, "AV", "N°", "Txt").toString(), "Génération N° Faite");
    EXPECT_EQ(val("SELECT Nbr FROM Juge").toString(), CompteursJugeAZero);
}

// The planted text would put breeder 2 ahead of breeder 1. The expected numbers still go by race
// and then by rising breeder code, so c2 is first.
TEST_F(Generer, TheStoredZoneTextNeverReachesTheQuery) {
    sql("UPDATE TriCage SET Zone = 'InsDet.CodeEle DESC' WHERE Numero = 1");
    Genere(db, commun({1, 6}, 1));
    EXPECT_EQ(std::vector<long>({ncage(c2), ncage(c3), ncage(c4), ncage(c6), ncage(c5), ncage(c1)}),
              std::vector<long>({1, 2, 3, 4, 5, 6}));
}

// The cages start with Champion 0. Were the copy skipped or done too late, all would tie and
// breeder 1's c2 would come first; with it, race 120202 holds 1 and its cages c5 and c1 lead.
TEST_F(Generer, RaceOrderNumbersAreCopiedBeforeTheySort) {
    sql("UPDATE Animaux SET Champion = 1 WHERE CodeAni = '120202'");
    sql("UPDATE Animaux SET Champion = 2 WHERE CodeAni = '110101'");
    Generation g = commun({8, 6}, 1);
    g.CorrigeChampion = true;
    Genere(db, g);
    EXPECT_EQ(champ(c5, "Champion").toInt(), 1);
    EXPECT_EQ(std::vector<long>({ncage(c5), ncage(c1), ncage(c2), ncage(c3), ncage(c4), ncage(c6)}),
              std::vector<long>({1, 2, 3, 4, 5, 6}));
}

// By breeder the order is c2, c3, c5, c1, c4, c6. Only the four priced cages can give an error, so
// the first line concerns cage 2, which is c3.
TEST_F(Generer, PriceBelowTheBreedersIsLoggedAndKept) {
    Generation g = commun({6}, 1);
    g.Marge = 0.9f;
    const Bilan b = Genere(db, g);
    ASSERT_EQ(b.ErreursPrix.size(), 4);
    EXPECT_EQ(b.ErreursPrix[0],
              "Erreur calcul prix de vente cage N° 2 Prix Eleveur = 20 Marge = 0,9 Devise = CH "
              "TauxDevise = 0,8 Résultat = 14,4");
    EXPECT_EQ(pve(c3), 14.4);
    EXPECT_TRUE(log().contains(b.ErreursPrix[1]));
}

TEST_F(Generer, AFailureInTheMiddleLeavesTheShowAsItWas) {
    eleveur(3);
    // Race 190000 sorts after the other two, so the six other cages have already been updated when
    // the exception comes.
    cage({.eleveur = 3, .race = "190000", .prv = 900000000}); // the buyer's price overflows, last in order
    EXPECT_THROW(Genere(db, commun({1}, 1)), ModGestionErr::Erreur);
    EXPECT_EQ(val("SELECT COUNT(*) FROM InsDet WHERE NCage <> 0 OR CodeJuge <> 0 OR Pve <> 0").toInt(),
              1); // c2's judge
    EXPECT_TRUE(ligne(path, "N°", "CAGE", "Nbr").isNull());
    EXPECT_TRUE(ligne(path, "AV", "N°", "Txt").isNull());
    EXPECT_NE(val("SELECT Nbr FROM Juge").toString(), CompteursJugeAZero);
}

// Five cages, of which a separated run can number two: the others have a breeder marked "X", no
// breeder row, or a race in category 2, which does not exist yet.
class Restants : public NumerotationTest {
protected:
    void SetUp() override {
        NumerotationTest::SetUp();
        categorie("1", "Grandes races");
        ordre("1", {6});
        eleveur(1, "A");
        eleveur(2, "J");
        eleveur(3, "X");
        race("110101");
        a = cage({.eleveur = 1});
        j = cage({.eleveur = 2});
        cage({.eleveur = 3});                   // neither young nor adult
        cage({.eleveur = 9});                   // no breeder row
        cage({.eleveur = 1, .race = "210101"}); // category 2 has no row
    }
    // Categories are read again at each call, so a category added between two runs is included in
    // the next one.
    Generation parCategorie(bool separe) {
        Generation g;
        g.Marge = 1;
        g.ParCategorie = true;
        g.Categories = Categories(db);
        g.SepareAJ = separe;
        g.JeunePremier = true;
        g.Complete = true;
        g.FinAFaire = true;
        return g;
    }
    long a = 0, j = 0;
};

// Three runs over the same show, each numbering again from 1. Five cages less two numbered leave
// 3: two by age and one by category.
TEST_F(Restants, CagesLeftWithoutANumberAreCountedByCauseAndTheShowIsNotMarked) {
    Bilan b = Genere(db, parCategorie(true));
    EXPECT_EQ(ncage(j), 1); // young first
    EXPECT_EQ(ncage(a), 2);
    EXPECT_EQ(b.Restes.SansAge, 2);
    EXPECT_EQ(b.Restes.SansCategorie, 1);
    EXPECT_EQ(b.Restes.Total(), 3);
    EXPECT_FALSE(b.FinFaite);
    EXPECT_TRUE(ligne(path, "AV", "N°", "Txt").isNull());
    EXPECT_EQ(ligne(path, "N°", "CAGE", "Nbr").toInt(), 2);
    EXPECT_TRUE(TexteRestes(b.Restes).startsWith("3 cage(s) n'ont pas reçu de numéro"));

    b = Genere(db, parCategorie(false)); // without the separation, only the category is missing
    // Without the age condition, the cages of breeders 3 and 9 are numbered too; the left join
    // keeps the one without a breeder row.
    EXPECT_EQ(b.Numerotees, 4);
    EXPECT_EQ(b.Restes.Total(), 1);
    EXPECT_EQ(b.Restes.SansCategorie, 1);

    // Both rows are needed: without a stored order the new category would be skipped and its cage
    // counted under Autres.
    categorie("2", "Lapins");
    ordre("2", {1});
    b = Genere(db, parCategorie(false));
    EXPECT_EQ(b.Restes.Total(), 0);
    EXPECT_TRUE(b.FinFaite);
}

// The first run covers type 1 and numbers three cages. The second covers type 2 and gives j number
// 4. The cage of type 9 belongs to neither list and is the one left over.
TEST_F(Restants, TypesMissingFromTheGridAreCountedAfterRunsOverSomeTypes) {
    sql("UPDATE InsDet SET Type = '2' WHERE CodeEle = 2");
    sql("UPDATE InsDet SET Type = '9' WHERE CodeEle = 3");
    Generation g;
    g.Marge = 1;
    g.Ordre = {6};
    g.Types = {"1"};
    const Bilan premier = Genere(db, g);
    EXPECT_EQ(premier.Numerotees, 3);
    // The caller chains the runs: a new run starts from its own Premier, not from the last number
    // stored.
    g.Premier = premier.Dernier + 1;
    g.Types = {"2"};
    g.TypesNumerotes = {"1", "2"};
    // Without the three earlier cages, the second run would see 4 left instead of 1 and put the
    // extra 3 under Autres.
    g.DejaNumerotees = premier.Numerotees;
    g.Complete = true;
    g.FinAFaire = true;
    const Bilan second = Genere(db, g);
    EXPECT_EQ(ncage(j), 4);
    EXPECT_EQ(second.Restes.SansType, 1);
    EXPECT_EQ(second.Restes.Total(), 1);
    EXPECT_FALSE(second.FinFaite);
}

} // namespace
