// The sort orders: the clause built from the known criteria only, the inverse pairs, the lists
// of one stored order and its saving.
#include "app/numbering/ordres.h"
#include "app/numbering/tests/fixture.h"

namespace {

using namespace VolyraNumbering;

struct CasClause {
    std::vector<int> ordre;
    QString clause;
};

TEST(Ordres, TheClauseComesFromTheKnownCriteriaOnly) {
    const std::vector<CasClause> cas = {
        {{1, 3, 6}, "InsDet.CodeAni, InsDet.Jeune DESC, InsDet.CodeEle, InsDet.Seq, InsDet.CageID"},
        {{10, 2, 5}, "Eleveur.JouA DESC, InsDet.Type, InsDet.Ale, InsDet.CageID"},
        {{8, 7, 11, 4, 9},
         "InsDet.Champion, InsDet.Taille, InsDet.NCollec, InsDet.Jeune, Eleveur.JouA, InsDet.CageID"},
        {{0, 12, -3, 1}, "InsDet.CodeAni, InsDet.CageID"}, // unknown numbers add nothing
        {{}, "InsDet.CageID"},
    };
    for (const CasClause& c : cas) EXPECT_EQ(ClauseOrdre(c.ordre), c.clause);
}

struct CasPaire {
    std::vector<int> ordre;
    int numero;
    bool permis;
};

TEST(Ordres, AnOrderNeverHoldsBothCriteriaOfAnInversePair) {
    const std::vector<CasPaire> cas = {
        {{1, 3}, 4, false}, {{4}, 3, false}, {{9, 6}, 10, false}, {{2, 10}, 9, false},
        {{3}, 9, true},     {{9}, 3, true},  {{4, 10}, 1, true},  {{}, 3, true},
        {{1, 2}, 4, true},  {{3}, 3, true}, // the same criterion is no inverse
    };
    for (const CasPaire& c : cas) EXPECT_EQ(AjoutPermis(c.ordre, c.numero), c.permis) << c.numero;
    EXPECT_EQ(CritereInverse(3), 4);
    EXPECT_EQ(CritereInverse(10), 9);
    EXPECT_EQ(CritereInverse(5), 0);
}

using OrdresBase = NumerotationTest;

std::vector<int> numeros(const std::vector<Critere>& v) {
    std::vector<int> out;
    for (const Critere& c : v) out.push_back(c.Numero);
    return out;
}

TEST_F(OrdresBase, ListsShowTheStoredOrderWithoutUnknownRepeatedOrUnofferedCriteria) {
    // 11 while collections are not managed, 6 twice, 42 absent from TriCage.
    ordre("A", {5, 11, 6, 42, 6, 1});
    Listes l = ChargeListe(db, "A", false);
    EXPECT_EQ(numeros(l.Ordre), (std::vector<int>{5, 6, 1}));
    EXPECT_EQ(numeros(l.Champs), (std::vector<int>{2, 3, 4, 7, 8, 9, 10}));
    EXPECT_EQ(l.Ordre.front().Texte, "5 - N° Aléatoire");

    l = ChargeListe(db, "A", true);
    EXPECT_EQ(numeros(l.Ordre), (std::vector<int>{5, 11, 6, 1}));
    EXPECT_EQ(numeros(ChargeListe(db, "3", true).Champs),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST_F(OrdresBase, SavingRewritesOnlyChangedPositionsAndDropsTheRest) {
    ordre("2", {1, 2, 3, 6, 7});
    ordre("A", {8});
    SauveTriCat(db, "2", {1, 5, 3});
    EXPECT_EQ(ordreStocke("2"), (std::vector<int>{1, 5, 3}));
    EXPECT_EQ(ordreStocke("A"), (std::vector<int>{8})); // another code is left alone
    SauveTriCat(db, "2", {});
    EXPECT_EQ(val("SELECT COUNT(*) FROM TriByCat WHERE CodeCat = '2'").toInt(), 0);
    SauveTriCat(db, "2", {6, 9});
    EXPECT_EQ(ordreStocke("2"), (std::vector<int>{6, 9}));
}

TEST_F(OrdresBase, CategoriesWithoutAnyStoredRowAreNamed) {
    ordre("1", {1});
    ordre("5", {42}); // a row, even of an unknown criterion, is an order
    EXPECT_EQ(CategoriesSansTri(db, {1, 2, 5, 7}), (std::vector<int>{2, 7}));
    EXPECT_TRUE(OrdreEnregistre(db, "5").empty());
}

} // namespace
