// The letters query on a small show: its four orders, the return mode first, the filter on the
// printed mark that only return letters take, and the selection list's lines.
#include "app/letters/lettres.h"
#include "core/testkit/fixture.h"

using namespace VolyraLetters;

namespace {

// Four breeders, three of them registered. Names, postcodes and group leader are chosen so that
// the sort orders can be told apart; changing one value shifts the expected lists in several
// tests.
class Lettres : public testkit::ShowOuverte {
protected:
    void SetUp() override {
        // The override replaces the base SetUp, so it has to be called by hand before any row is
        // added.
        ShowOuverte::SetUp();
        testkit::AjouteEleveur(db, {.code = 1, .nom = "DUPONT", .cdp = "300"});
        testkit::AjouteEleveur(db, {.code = 2, .nom = "ALBERT", .cdp = "200"});
        testkit::AjouteEleveur(db, {.code = 3, .nom = "MARTIN", .cdp = "100"});
        testkit::AjouteEleveur(db, {.code = 4, .nom = "BERNARD"}); // no postcode, no registration
        // Grp holds the leader's breeder code: DUPONT is led by MARTIN, the other two have no
        // leader.
        testkit::AjouteInscription(db, {.code = 1, .grp = 3});
        testkit::AjouteInscription(db, {.code = 2});
        testkit::AjouteInscription(db, {.code = 3});
        // This one touches every registration, so it must come before the update for breeder 3,
        // which it would otherwise undo.
        sql("UPDATE InsEnt SET ModeRet = 2, Retour = 0");
        sql("UPDATE InsEnt SET ModeRet = 1, Retour = -1 WHERE CodeEle = 3");
    }
    // Keeps the order of the rows as read, so one comparison checks both the selection and the
    // sort.
    std::vector<int> codes(const OptionsLettres& o) {
        std::vector<int> c;
        for (const LigneLettre& l : LitLettres(db, o)) c.push_back(l.codeEle);
        return c;
    }
};

TEST_F(Lettres, EachSortOptionGivesItsOrder) {
    struct Cas {
        Tri tri;
        bool modeRetour;
        std::vector<int> attendu;
    };
    // Two rows without a leader tie and fall back on their own name or postcode: by leader's
    // postcode, 3 (100) comes before 2 (200), and 1 follows with its leader. With the return mode
    // first, breeder 3 leads through its ModeRet of 1.
    const Cas cas[] = {
        {Tri::NomEleveur, false, {2, 1, 3}},
        {Tri::CpEleveur, false, {3, 2, 1}},
        // Without a leader the leader's name is Null and sorts first.
        {Tri::NomGroupage, false, {2, 3, 1}},
        {Tri::CpGroupage, false, {3, 2, 1}},
        {Tri::NomEleveur, true, {3, 2, 1}},
        {Tri::NomGroupage, true, {3, 2, 1}},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(codes({.tri = c.tri, .modeRetourPremier = c.modeRetour}), c.attendu)
            << static_cast<int>(c.tri) << " " << c.modeRetour;
}

TEST_F(Lettres, OnlyReturnLettersLeaveOutTheMarkedRegistrations) {
    // Breeder 3 drops out because its Retour is -1.
    EXPECT_EQ(codes({.typeLettre = 2, .nonImprimees = true}), (std::vector<int>{2, 1}));
    EXPECT_EQ(codes({.typeLettre = 1, .nonImprimees = true}), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(codes({.typeLettre = 2, .nonImprimees = false}), (std::vector<int>{2, 1, 3}));
}

TEST_F(Lettres, EveryValueOfTheQueryIsBound) {
    const Requete r = Requete_Lettres({.typeLettre = 2, .nonImprimees = true});
    EXPECT_TRUE(r.sql.contains("InsEnt.Retour = ?"));
    EXPECT_EQ(r.parametres.size(), 1);
}

TEST_F(Lettres, AQuoteInANameNeitherBreaksTheQueryNorItsOrder) {
    // D'ARC still sorts before DUPONT, so the expected order stays that of ALBERT.
    sql("UPDATE Eleveur SET Nom = ? WHERE CodeEle = 2", {"D'ARC"});
    EXPECT_EQ(codes({}), (std::vector<int>{2, 1, 3}));
}

TEST_F(Lettres, SelectionLinesShowPostcodeAndGroupLeader) {
    // BERNARD gets a registration here, led by DUPONT; without one he would not be listed.
    sql("INSERT INTO InsEnt (CodeEle, Grp) VALUES (4, 1)");
    struct Cas {
        Tri tri;
        int code;
        QString ligne;
    };
    const Cas cas[] = {
        {Tri::NomEleveur, 1, "DUPONT"},
        {Tri::CpEleveur, 1, "300 DUPONT"},
        {Tri::CpEleveur, 4, " BERNARD"}, // a Null postcode leaves the blank
        {Tri::NomGroupage, 1, "DUPONT / MARTIN"},
        {Tri::NomGroupage, 2, "ALBERT"},
        {Tri::CpGroupage, 4, " BERNARD / DUPONT"},
    };
    for (const Cas& c : cas) {
        // Without this flag a breeder absent from the list would skip the comparison and the case
        // would pass unnoticed.
        bool vu = false;
        for (const LigneLettre& l : LitLettres(db, {.tri = c.tri}))
            if (l.codeEle == c.code) {
                vu = true;
                EXPECT_EQ(LigneSelection(l, c.tri), c.ligne);
            }
        EXPECT_TRUE(vu) << c.code;
    }
}

} // namespace
