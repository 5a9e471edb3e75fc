// libFuzzer entry: each input is a registration file imported into one show database.
#include "platform/shell/tests/isolated_home.h"
#include "tools/volyra_io/import/tests/fuzz_commun.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

// The home folder and the show database are built at the first input and shared by later ones.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static IsolatedHome home;
    static VolyraIO::TestImport::BancFuzz banc(home.path());
    const QByteArray entree(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Derived from the bytes alone, so an input replays with the same seed; bytes 1 and 2 give 1 *
    // 31 + 2 = 33.
    uint32_t graine = 0;
    for (size_t i = 0; i < size; ++i) graine = graine * 31u + data[i];
    const QString faute = banc.Passe(entree, graine);
    if (!faute.isEmpty()) {
        std::fprintf(stderr, "%s\n", faute.toUtf8().constData());
        std::abort();
    }
    return 0;
}
