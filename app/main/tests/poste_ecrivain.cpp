// Another station of the copy tests, run as its own process:
//   poste_ecrivain ecrit <show>     rewrites every breeder's Memo and the counter N°/ELEVEUR with the
//                                   number of the commit, commit after commit (each large enough to
//                                   reach the file before it ends), and says each number once it
//                                   is committed, until a line or the end of its input
//   poste_ecrivain pendant <show>   rewrites every Memo with -1 in a write transaction whose pages
//                                   reach the file, says "ecrit" and waits to be killed without
//                                   committing: a journal for the next station to play back
// A failure prints Jet's number and its text on the error output and ends with 1.
#include "platform/dao/dao.h"

#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {

void ecritTout(dao::Database& db, int n) {
    db.Execute(QStringLiteral("UPDATE Eleveur SET Memo = printf('%0800d', ?)"), {n}, dao::dbFailOnError);
    db.Execute(QStringLiteral("UPDATE Tables SET Nbr = ? WHERE Pos = 'N°' AND Arg = 'ELEVEUR'"), {n},
               dao::dbFailOnError);
}

bool entreeLue() {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const QString path = QString::fromLocal8Bit(argv[2]);
    try {
        // A small page cache: the pages of a commit reach the file before it ends.
        dao::DBEngine::SetCacheSize(256);
        dao::DBEngine::SetBusyTimeout(60000);
        dao::Database db = dao::DBEngine::OpenDatabase(path);
        if (std::strcmp(argv[1], "ecrit") == 0) {
            for (int n = 1; !entreeLue(); ++n) {
                dao::Transaction txn(db, true);
                ecritTout(db, n);
                txn.Commit();
                std::printf("%d\n", n);
                std::fflush(stdout);
            }
            return 0;
        }
        if (std::strcmp(argv[1], "pendant") == 0) {
            db.BeginTrans(true);
            ecritTout(db, -1);
            std::printf("ecrit\n");
            std::fflush(stdout);
            for (;;) ::pause();
        }
    } catch (const dao::Error& e) {
        std::fprintf(stderr, "%d %s\n", e.Number(), e.Description().toUtf8().constData());
        return 1;
    }
    return 2;
}
