// Started by the memory test as a process of its own, so that its peak memory is the import's
// alone: imports one registration file into a fresh show database and prints what it imported
// and the peak resident memory of the process.
#include "platform/shell/tests/isolated_home.h"
#include "platform/ui/dialogs.h"
#include "tools/volyra_io/import/importeur.h"
#include "tools/volyra_io/import/tests/fixture.h"

#include <cstdio>
#include <sys/resource.h>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    IsolatedHome home;
    dao::Database db = VolyraIO::TestImport::NouvelleShow(home.path() + QStringLiteral("/show.mdb"));
    VolyraIO::ContexteImport ctx;
    ctx.db = &db;
    VolyraIO::OptionsImport options;
    options.demande = [](const ModGestionErr::InfoErreur&, const QString&, const QString&) {
        return ui::vbAbort;
    };
    const bool fin = VolyraIO::ImportInscriptions(ctx, QString::fromLocal8Bit(argv[1]), options);
    const long long inscriptions = db.Scalar(QStringLiteral("SELECT Count(*) FROM InsEnt")).toLongLong();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("fin=%d\ninscriptions=%lld\nmaxrss_ko=%ld\nrefus=%s\n", fin ? 1 : 0, inscriptions,
                usage.ru_maxrss, ctx.refus.toUtf8().constData());
    return 0;
}
