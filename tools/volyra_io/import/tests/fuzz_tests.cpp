#include "platform/shell/tests/isolated_home.h"
#include "tools/volyra_io/import/tests/fuzz_commun.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace VolyraIO::TestImport;

// A fixed seed and a bounded number of mutated files, so that CI runs the same inputs every time.
TEST(ImportFuzz, MutatedFilesEndCleanlyAndLeaveNoHalfRegistration) {
    IsolatedHome home;
    // In memory where the system offers it: every registration commits, and the disk's flushes
    // would make the run long for nothing.
    const QString shm = QStringLiteral("/dev/shm");
    QTemporaryDir dossier((QDir(shm).exists() ? shm : home.path()) + QStringLiteral("/volyra-fuzz-XXXXXX"));
    ASSERT_TRUE(dossier.isValid());
    BancFuzz banc(dossier.path());
    const std::vector<QByteArray> valides = FichiersValides(QStringLiteral(VOLYRA_IO_CORPUS));
    ASSERT_GE(valides.size(), 2u);
    for (size_t i = 0; i < valides.size(); ++i)
        ASSERT_EQ(banc.Passe(valides[i], static_cast<uint32_t>(i)), QString());
    std::mt19937 rng(24);
    for (int i = 0; i < 400; ++i) {
        const QByteArray entree = Mute(valides, rng);
        const QString faute = banc.Passe(entree, rng());
        ASSERT_EQ(faute, QString()) << "input " << i << ":\n" << entree.toStdString();
    }
}
