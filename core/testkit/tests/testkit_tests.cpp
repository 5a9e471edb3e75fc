/*
 * Tests the fixture that other tests stand on: the reset of the shared globals, the opening of a
 * seeded show and the capture of printing. Each test goes through the fixture's own helpers, then
 * reads the globals or the recorded job to see their effect.
 */
#include "core/app/etat.h"
#include "core/app/recherches.h"
#include "core/common/chaines.h"
#include "core/common/globals.h"
#include "core/testkit/fixture.h"
#include "platform/print/printer.h"

#include <gtest/gtest.h>

using namespace ModVOLYRA;

namespace {

class Fixture : public testkit::VolyraTest {};

// Every shared value a test may change comes back to the program's start value.
TEST_F(Fixture, TheResetGivesBackTheStartValues) {
    ouvre(showAvecDonnees());
    // Without an open database, the closed state checked after the reset would prove nothing.
    ASSERT_TRUE(BaseOuverte);
    // Each value set here differs from its start value, otherwise its check below would pass even
    // if the reset skipped it.
    NomBase = "x";
    ModeCasse = "Majuscule";
    CtrlCollec = false;
    LongueurNCage = 4;
    FichiersRecents[1] = "/a.mdb";
    MnuFiles << "/a.mdb";
    NomPolice = "Courier";
    TaillePolice = 8;
    TypeEtiquette = "3";
    TypeLettre = 2;
    AnimauxDepuisMenu = true;
    ChiffresBase36.clear();
    Reponse = 5;
    BaseLangue = 3000;
    ListePoids = "1,5";

    // Must both close the database objects and restore the plain values.
    EtatInitial();
    EXPECT_FALSE(Db.isOpen());
    EXPECT_FALSE(RsTables.isOpen());
    EXPECT_FALSE(BaseOuverte);
    EXPECT_EQ(Principale, nullptr);
    EXPECT_EQ(NomBase, "");
    EXPECT_EQ(ModeCasse, "No");
    EXPECT_TRUE(CtrlCollec);
    EXPECT_EQ(LongueurNCage, 1);
    EXPECT_EQ(FichiersRecents, (std::array<QString, 3>{"NON", "NON", "NON"}));
    EXPECT_EQ(MnuFiles, QStringList{"-"});
    EXPECT_EQ(NomPolice, "Arial");
    EXPECT_EQ(TaillePolice, 12);
    EXPECT_EQ(TypeEtiquette, "");
    EXPECT_EQ(TypeLettre, 0);
    EXPECT_FALSE(AnimauxDepuisMenu);
    EXPECT_EQ(ChiffresBase36, "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // The table has no zero: '1' to '9' take indexes 0 to 8, 'A' takes 9 and 'Z' takes 9 + 25 =
    // 34.
    EXPECT_EQ(TabChiffresBase36[0], '1');
    EXPECT_EQ(TabChiffresBase36[9], 'A');
    EXPECT_EQ(TabChiffresBase36[34], 'Z');
    EXPECT_EQ(Reponse, 0);
    EXPECT_EQ(BaseLangue, 0);
    EXPECT_EQ(ListePoids, "");
}

TEST_F(Fixture, TheSeedShowOpensWithItsRows) {
    ouvre(showAvecDonnees());
    ASSERT_TRUE(BaseOuverte) << boites().join("|").toStdString();
    using G = testkit::Graines;
    // The expected counts come from Graines, so a change to the seeded rows must be matched there.
    EXPECT_EQ(Db.Scalar("SELECT COUNT(*) FROM Eleveur").toInt(), G::Eleveurs);
    EXPECT_EQ(Db.Scalar("SELECT COUNT(*) FROM Animaux").toInt(), G::Races);
    EXPECT_EQ(Db.Scalar("SELECT COUNT(*) FROM InsEnt").toInt(), G::Inscriptions);
    EXPECT_EQ(Db.Scalar("SELECT COUNT(*) FROM InsDet").toInt(), G::Cages);
    EXPECT_EQ(Db.Scalar("SELECT COUNT(*) FROM Bague").toInt(), G::Bagues);
    EXPECT_EQ(Principale, &fenetre);
    EXPECT_TRUE(fenetre.titre.contains("VOLYRA"));
    // The end of the program is counted in fins and the test process goes on.
    FinProcessus();
    EXPECT_EQ(fins, 1);
}

TEST_F(Fixture, TheRecordingPrinterKeepsTheJob) {
    print::RecordingBackend& e = enregistreur();
    EXPECT_EQ(&e, &enregistreur());
    print::printer().Print("Bonjour");
    print::printer().EndDoc();
    // Stops here unless there is exactly one job, as Last needs one to return.
    ASSERT_EQ(e.Jobs().size(), 1u);
    EXPECT_EQ(e.Last().Texts(), QStringList{"Bonjour"});
}

} // namespace
