#include "platform/shell/tests/isolated_home.h"
#include "tools/volyra_io/import/tests/fuzz_commun.h"

#include <gtest/gtest.h>

using namespace VolyraIO::TestImport;

// A fixed seed and a bounded number of mutated files, so that CI runs the same inputs every time.
TEST(ImportFuzz, MutatedFilesEndCleanlyAndLeaveNoHalfRegistration) {
    IsolatedHome home;
    BancFuzz banc(home.path());
    const std::vector<QByteArray> valides = FichiersValides();
    for (size_t i = 0; i < valides.size(); ++i)
        ASSERT_EQ(banc.Passe(valides[i], static_cast<uint32_t>(i)), QString());
    std::mt19937 rng(24);
    for (int i = 0; i < 300; ++i) {
        const QByteArray entree = Mute(valides, rng);
        const QString faute = banc.Passe(entree, rng());
        ASSERT_EQ(faute, QString()) << "input " << i << ":\n" << entree.toStdString();
    }
}
