/*
 * Checks the label-sheet arithmetic on plain values, with no window or database: where a field
 * falls on the paper in twips, which page, column and row a label takes, whether a cage range may
 * run, how a count is worded and which list row follows a removal. The placing tests start from
 * one sample model, returned by value, so a test can alter its copy without touching the others.
 */
#include "app/labels/planche.h"
#include "core/common/gestionerr.h"

#include <gtest/gtest.h>

using namespace Voly_Eti;

namespace {

Modele Exemple() {
    Modele m;
    m.MarGauche = 5;
    m.Largeur = 99;
    m.EspLar = 3;
    m.MarHaut = 15;
    m.Hauteur = 38;
    m.EspHaut = 0;
    m.NbrLar = 2;
    m.NbrHaut = 7;
    return m;
}

TEST(Planche, WorkedExampleColumnTwoRowThree) {
    // Column and row count from 1. Across: 5 + 1 × (99 + 3) + 10 = 117 mm, or 6632 twips; down: 15
    // + 2 × (38 + 0) + 4 = 95 mm, or 5385.
    EXPECT_EQ(PositionChamp(Exemple(), 2, 3, 10, 4), QPoint(6632, 5385));
}

// The margins are the die-cuts' distances from the paper's edges: nothing is taken off the top.
TEST(Planche, MarginsAreTheDieCutsDistancesFromThePapersEdges) {
    const struct {
        double marHaut;
        int ligne, posH;
        int y;
    } cas[] = {
        {0, 1, 0, 0},         // a sheet without margins: its top row at the paper's edge
        {0, 1, 7, 397},       // 7 mm down, not at the edge
        {15.15, 1, 1, 915},   // the first model's cage number: 16.15 mm
        {15.15, 7, 1, 13872}, // its last row: 15.15 + 6 × 38.1 + 1 mm
    };
    for (const auto& c : cas) {
        Modele m = Exemple();
        m.MarHaut = c.marHaut;
        m.Hauteur = 38.1;
        EXPECT_EQ(PositionChamp(m, 1, c.ligne, 0, c.posH), QPoint(Twips(m.MarGauche), c.y))
            << c.marHaut << " " << c.ligne;
    }
}

TEST(Planche, TwipsRoundHalvesToEven) {
    // These results imply about 56.68 twips to the millimetre. The exact 1440 / 25.4 would give
    // 6633 for 117 mm and shift printed places.
    const std::pair<double, long> cas[] = {{0, 0}, {1, 57}, {117, 6632}, {88, 4988}, {0.5, 28}, {-1, -57}};
    for (const auto& [mm, t] : cas) EXPECT_EQ(Twips(mm), t) << mm;
}

// A label so large that its second column lies beyond any page (a Single holds it) is no place to
// print at: refused as an overflow, not a place wrapped round to another.
TEST(Planche, APlaceBeyondAnyPageIsAnOverflow) {
    Modele m = Exemple();
    m.Largeur = 1e30;
    // Column 1 adds no label width, so the huge value does no harm there: 5 + 10 = 15 mm across.
    EXPECT_EQ(PositionChamp(m, 1, 1, 10, 4), QPoint(850, 1077));
    try {
        PositionChamp(m, 2, 1, 10, 4);
        // Reached only if nothing was thrown; without it a wrapped place would pass unnoticed.
        ADD_FAILURE() << "placed";
    } catch (const ModGestionErr::Erreur& e) {
        EXPECT_EQ(e.Info().Number, 6);
        EXPECT_EQ(e.Info().Description, "Dépassement de capacité");
    }
}

TEST(Planche, TwentyFifthLabelStartsPageTwo) {
    // Labels and pages count from 0, columns and rows from 1: index 24 is the 25th label, and page
    // 1 the second sheet.
    const Place p = PlaceEtiquette(24, 3, 8);
    EXPECT_EQ(p.page, 1);
    EXPECT_EQ(p.colonne, 1);
    EXPECT_EQ(p.ligne, 1);
    EXPECT_TRUE(p.nouvellePage);
}

TEST(Planche, FullSheetOpensNoEmptyPage) {
    // Starts at 1 because the first label reports no new page.
    int pages = 1;
    for (int n = 0; n < 24; ++n)
        if (PlaceEtiquette(n, 3, 8).nouvellePage) ++pages;
    EXPECT_EQ(pages, 1);
    const Place last = PlaceEtiquette(23, 3, 8);
    EXPECT_EQ(last.colonne, 3);
    EXPECT_EQ(last.ligne, 8);
}

TEST(Planche, FillsAlongARowFirst) {
    // Index 4 on 3 columns: 4 / 3 = 1 full row, remainder 1, hence row 2, column 2.
    const Place p = PlaceEtiquette(4, 3, 8);
    EXPECT_EQ(p.colonne, 2);
    EXPECT_EQ(p.ligne, 2);
}

TEST(Planche, CountsPerSheetAreAtLeastOne) {
    EXPECT_EQ(ParPlanche(0, 8), 8);
    EXPECT_EQ(ParPlanche(0, 0), 1);
    EXPECT_EQ(ParPlanche(3, 8), 24);
    // With both counts taken as 1, a sheet holds one label, so the second already opens a page.
    const Place p = PlaceEtiquette(1, 0, 0);
    EXPECT_EQ(p.page, 1);
    EXPECT_TRUE(p.nouvellePage);
}

TEST(Lancement, CageBoxesInOrderAndAtMost30000Apart) {
    // Bounds compare as numbers (as text, "10" would sort before "9"). The limit is on the
    // difference, for type 1 only: 30001 - 1 = 30000 passes, 30001 is refused.
    const std::tuple<const char*, const char*, const char*, const char*> cas[] = {
        {"1", "", "", ""},
        {"1", "7", "7", ""},
        {"1", "10", "9", "Erreur N° de cage 1 > numéro de cage 2"},
        {"2", "10", "9", "Erreur N° de cage 1 > numéro de cage 2"},
        {"1", "1", "30001", ""},
        {"1", "1", "30002", "Impossible d'imprimer plus de 30.000 cages, faite le en plusieurs fois"},
        {"2", "1", "30002", ""},
        {"1", "12abc", "12", ""},
    };
    for (const auto& [type, de, a, refus] : cas)
        EXPECT_EQ(RefusLancement(type, de, a), refus) << de << " " << a;
    EXPECT_EQ(ValeurNumero(" 42x"), 42);
    EXPECT_EQ(ValeurNumero("x42"), 0);
}

TEST(Compte, TheThreeForms) {
    // The remainder is worded only after a full sheet, and a sheet of 0 counts as 1.
    const std::tuple<int, int, const char*> cas[] = {
        {10, 24, "10 etiquettes"},
        {0, 24, "0 etiquettes"},
        {48, 24, "48 etiquettes soit 2 pages"},
        {24, 24, "24 etiquettes soit 1 pages"},
        {25, 24, "25 etiquettes soit 1 pages et 1 etiquettes"},
        {3, 0, "3 etiquettes soit 3 pages"},
    };
    for (const auto& [n, s, t] : cas) EXPECT_EQ(Liste_Etiq::TexteCompte(n, s), t) << n << "/" << s;
}

TEST(Selection, BlockEitherWayAndRowAfterRemoval) {
    using namespace Liste_Etiq;
    const Bloc haut = BlocSelection(4, 2);
    const Bloc bas = BlocSelection(2, 4);
    EXPECT_EQ(haut.premiere, bas.premiere);
    EXPECT_EQ(haut.derniere, bas.derniere);
    // The row is the block's first, capped at the lines left, header excluded: 6 - 2 = 4 for the
    // block 5 to 6, and 0 once the list is empty.
    EXPECT_EQ(LigneApresRetrait(bas, 6), 2);
    EXPECT_EQ(LigneApresRetrait({5, 6}, 6), 4);
    EXPECT_EQ(LigneApresRetrait({1, 3}, 3), 0);
}

} // namespace
