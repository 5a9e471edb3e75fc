// The page arithmetic of the letters: capacities, page count, balancing, the rows each page
// holds, and which rows are ring lines.
#include "app/letters/mise_en_page.h"

#include <gtest/gtest.h>

using namespace VolyraLetters;

namespace {

TEST(Pages, CapacitiesLeaveRoomForTextsMemoAndTheFixedFurniture) {
    // 96 mm of furniture and 4 mm of margin: 100 mm = 5668 twips.
    const Mesures m{.scaleHeight = 5668 + 3000,
                    .hauteurTexte1 = 600,
                    .hauteurTexte2 = 400,
                    .hauteurMemo = 200,
                    .hauteurLigne = 100,
                    .mrgSecu = 4,
                    .memo = PositionMemo::Haut};
    const Capacites c = CalculeCapacites(m);
    EXPECT_EQ(c.complete, 18);
    EXPECT_EQ(c.premiere, 22);
    EXPECT_EQ(c.suivante, 30);
    EXPECT_EQ(c.derniere, 26);
    EXPECT_TRUE(c.suffisantes());
    Mesures bas = m;
    bas.memo = PositionMemo::Bas;
    EXPECT_EQ(CalculeCapacites(bas).premiere, 24);
    EXPECT_EQ(CalculeCapacites(bas).derniere, 24);
    Mesures petite = m;
    petite.mrgSecu = 60;
    EXPECT_FALSE(CalculeCapacites(petite).suffisantes());
}

TEST(Pages, RowsAreSpreadOverThePages) {
    struct Cas {
        int aLire;
        std::vector<int> pages;
        int antiBoucle;
    };
    const Capacites c{.complete = 15, .premiere = 20, .suivante = 30, .derniere = 25};
    const Cas cas[] = {
        {12, {12}, 0},
        {15, {15}, 0},
        {60, {20, 21, 19}, 1},
        // One row more than the balancing can place: the guard ends it after 51 passes.
        {76, {20, 30, 26}, 51},
        {46, {20, 26}, 51},
    };
    for (const Cas& k : cas) {
        const Pagination p = Equilibre(k.aLire, c);
        EXPECT_EQ(p.nbrPages, static_cast<int>(k.pages.size())) << k.aLire;
        EXPECT_EQ(RangsParPage(k.aLire, p), k.pages) << k.aLire;
        EXPECT_EQ(p.antiBoucle, k.antiBoucle) << k.aLire;
    }
}

TEST(Pages, TheReturnLetterAddsAPageForEveryRowLeftOver) {
    struct Cas {
        int aLire;
        std::vector<int> pages;
    };
    const Capacites c{.complete = 10, .premiere = 20, .suivante = 30, .derniere = 15};
    for (const Cas& k : {Cas{40, {14, 14, 12}}, Cas{36, {13, 13, 10}}, Cas{25, {13, 12}}, Cas{8, {8}}}) {
        const Pagination p = Equilibre(k.aLire, c, Reliquat::NouvellePage);
        EXPECT_EQ(p.nbrPages, static_cast<int>(k.pages.size())) << k.aLire;
        EXPECT_EQ(RangsParPage(k.aLire, p), k.pages) << k.aLire;
    }
    // Its money box: 36 mm more kept on the page that ends the letter.
    const Mesures m{.scaleHeight = 5668 + 3000 + 36 * PixelMM,
                    .hauteurTexte1 = 600,
                    .hauteurTexte2 = 400,
                    .hauteurLigne = 100,
                    .mrgSecu = 4,
                    .reserveFin = 36};
    const Capacites r = CalculeCapacites(m);
    EXPECT_EQ(r.complete, 20);
    EXPECT_EQ(r.derniere, 26);
    EXPECT_EQ(r.suivante, 30 + static_cast<int>(36 * PixelMM / 100));
}

TEST(Pages, ARowKeepsItsBlankLinesOnItsPage) {
    // Capacity 4 lines a page: a cage of 3 lines does not start on a page with 2 lines used.
    const Pagination p{.nbrPages = 3,
                       .capacites = {.complete = 2, .premiere = 4, .suivante = 4, .derniere = 4}};
    EXPECT_EQ(RangsParPage(std::vector<int>{1, 1, 3, 1, 1, 3}, p), (std::vector<int>{2, 2, 2}));
}

TEST(Pages, NoPageIsBegunWithoutARowForIt) {
    // 40 rows that fill two pages exactly: the closing text stays on the second page.
    const Pagination p{.nbrPages = 2,
                       .capacites = {.complete = 10, .premiere = 20, .suivante = 20, .derniere = 20}};
    EXPECT_EQ(RangsParPage(40, p), (std::vector<int>{20, 20}));
}

TEST(Pages, RingLinesAreFurtherRowsOfANumberedCage) {
    EXPECT_TRUE(EstLigneBague(12, 12));
    EXPECT_FALSE(EstLigneBague(13, 12));
    // Before the numbering every cage carries 0: each prints its own row.
    EXPECT_FALSE(EstLigneBague(0, 0));
    EXPECT_FALSE(EstLigneBague(QVariant(), 0));
}

} // namespace
