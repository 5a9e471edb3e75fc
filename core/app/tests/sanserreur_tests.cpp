/*
 * Checks that SansErreur turns a thrown RunError into a false result and a log entry, with
 * boites() left empty, and that a later call still runs its step.
 */
#include "core/app/sanserreur.h"
#include "core/app/tests/fixture.h"
#include "platform/error/runerror.h"

using namespace ModVOLYRA;

namespace {

TEST_F(AppTest, ASwallowedFailureIsLoggedAndTheNextStepRuns) {
    int apres = 0;
    EXPECT_FALSE(SansErreur("VOLYRA.EtatAvecFichier", [] { throw RunError(53, "Fichier introuvable"); }));
    EXPECT_TRUE(SansErreur("VOLYRA.EtatAvecFichier", [&] { ++apres; }));
    EXPECT_EQ(apres, 1);
    EXPECT_TRUE(log().contains("VOLYRA.EtatAvecFichier erreur ignorée N° 53 Fichier introuvable"))
        << log().join("|").toStdString();
    EXPECT_TRUE(boites().isEmpty());
}

} // namespace
