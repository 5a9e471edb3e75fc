// Another station of the multi-station tests, run as its own process:
//   station hold <db> shared|exclusive [busy ms] [connect]
//                                        opens the database, says "ouvert", waits for a line on
//                                        its input (or its end), then closes it
//   station counter <db> <busy ms>       takes one number of the counter row Compteur.Nbr and
//                                        says how many milliseconds that took
//   station hog <db> <ms>                for <ms> milliseconds, takes the write lock again and
//                                        again (holds it 10 ms, lets it go for a moment), after
//                                        saying "pret": a station that never stops writing
//   station create <db> <rows>           builds a new database of <rows> rows at <db>, over and
//                                        over under the next free names <db>.1, <db>.2 … until
//                                        killed
//   station sql <db> <statement>...      runs the statements in one write transaction
//   station pending <db> <connect> <statement>...
//                                        opens the database with the connect string, runs the
//                                        statements in a write transaction with a small page
//                                        cache (so that the file itself is written), says
//                                        "ecrit" and waits to be killed without committing
//   station churn <db> <ms>              for <ms> milliseconds, after saying "pret", moves amounts
//                                        between the rows of Ligne (N, V, Texte) in write transactions large
//                                        enough to reach the file, pausing 0 to 3 ms between
//                                        them: their sum never changes
//   station turn <db> <who> first|hold|read [busy ms] [strict]
//                                        opens the database (waits up to ten minutes for a lock,
//                                        or <busy ms>; "strict": the queue passes no turn that does
//                                        not move), says "ouvert", waits for a line, then writes <who> into
//                                        Ordre (Qui) in a write transaction: "first" commits at
//                                        once; "hold" says "ecrit" and waits for a line before
//                                        committing; "read" begins a plain transaction, reads Ordre,
//                                        says "lu", waits for a line and then writes. It says "fait"
//                                        once committed, or "refus <number>" when the write is refused
//   station increment <db> <busy ms>     opens the database, begins a plain transaction, reads
//                                        Compteur.Nbr, says "lu", waits for a line, then writes
//                                        Nbr + 1 and commits: says "fait", or "refus <number>"
//   station older <db> <wait ms>         stands for a station of an earlier build, which held its
//                                        presence as a shared lock over the whole of "<db>.lck":
//                                        takes that lock (waiting up to <wait ms> behind a
//                                        conflicting one, as it did), says "ouvert" or "refus 3356",
//                                        waits for a line, then lets it go
//   station attempts <db> <who> <count> tries <count> writes of a row (N the attempt, Poste <who>)
//                                        into Numero, each in a write transaction of its own, and says
//                                        "stocke <N>" for each one committed; a refused write is
//                                        skipped
//   station swap <name> <show> <other>   after saying "pret", puts in turn an empty file, a link
//                                        to <show> and a link to <other> under <name>, each by a
//                                        rename, until killed
//   station writer <db> <connect> [reopen]
//                                        after saying "pret", writes 1, 2, 3… into Compteur.Nbr, one
//                                        commit each (large enough to reach the file), saying each
//                                        number once committed, until a line on its input; a refused
//                                        write says "refus <number> <text>" and ends it; with
//                                        "reopen", opens the database before each commit and closes
//                                        it after
//   station gate <db> <busy ms>          says "pret", waits for a line, opens the database and says
//                                        "ouvert" (or "refus <number> <text>"), then waits for a line
//                                        (or the end of its input) and closes it
//   station read <db> <statement>        opens the database and says "lu <value>" of the statement,
//                                        then again for each line on its input (a refused read says
//                                        "refus <number> <text>"), until its input ends
//   station backup <show> <target> <count>
//                                        copies the show over <target> (replacing it) <count> times,
//                                        says "fait <count>", or "refus <number> <text>" at the first
//                                        copy refused
//   station cleanup <folder> <pause µs>  after saying "pret", removes the leftovers of killed runs
//                                        from <folder> again and again (pausing between rounds)
//                                        until a line on its input, then says how many it removed
//   station global <db> <statement>      as the programs keep theirs, opens the database into a
//                                        connection that lives until the program ends, runs the
//                                        statement, says how many rows it changed and "fin" (left
//                                        in the output's buffer) and returns without closing it;
//                                        with "seul" after it, holds the show's sole use first, in
//                                        a global too
// A failure prints Jet's number and its text on the error output and ends with 1.
#include "platform/dao/dao.h"
#include "platform/dao/internal.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {
dao::Database gGlobale; // closed once main has returned, after every static made during the run
std::optional<dao::ExclusiveUse> gSeul; // likewise let go, as a tool holds its show for the run
} // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const QString path = QString::fromLocal8Bit(argv[2]);
    try {
        if (strcmp(argv[1], "hold") == 0) {
            if (argc > 4) dao::DBEngine::SetBusyTimeout(atoi(argv[4]));
            dao::Database db =
                dao::DBEngine::OpenDatabase(path, strcmp(argv[3], "exclusive") == 0, false,
                                            argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString());
            printf("ouvert\n");
            fflush(stdout);
            std::string line;
            std::getline(std::cin, line);
            db.Close();
            return 0;
        }
        if (strcmp(argv[1], "gate") == 0) {
            dao::DBEngine::SetBusyTimeout(atoi(argv[3]));
            std::string line;
            printf("pret\n");
            fflush(stdout);
            std::getline(std::cin, line);
            dao::Database db;
            try {
                db = dao::DBEngine::OpenDatabase(path);
                printf("ouvert\n");
            } catch (const dao::Error& e) {
                printf("refus %d %s\n", e.Number(), e.Description().toUtf8().constData());
            }
            fflush(stdout);
            std::getline(std::cin, line);
            return 0;
        }
        if (strcmp(argv[1], "read") == 0) {
            dao::Database db = dao::DBEngine::OpenDatabase(path);
            const QString sql = QString::fromLocal8Bit(argv[3]);
            std::string line;
            do {
                try {
                    printf("lu %s\n", db.Scalar(sql).toString().toUtf8().constData());
                } catch (const dao::Error& e) {
                    printf("refus %d %s\n", e.Number(), e.Description().toUtf8().constData());
                }
                fflush(stdout);
            } while (std::getline(std::cin, line));
            return 0;
        }
        if (strcmp(argv[1], "global") == 0) {
            if (argc > 4 && strcmp(argv[4], "seul") == 0) gSeul.emplace(path);
            gGlobale = dao::DBEngine::OpenDatabase(path);
            printf("%d\nfin\n", gGlobale.Execute(QString::fromLocal8Bit(argv[3]), {}, dao::dbFailOnError));
            return 0;
        }
        if (strcmp(argv[1], "older") == 0) {
            const int fd = ::open(QFile::encodeName(path + QStringLiteral(".lck")).constData(),
                                  O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            struct flock fl {};
            fl.l_type = F_RDLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = 0;
            fl.l_len = 0;
            QElapsedTimer t;
            t.start();
            bool held = false;
            while (fd >= 0 && !(held = ::fcntl(fd, F_OFD_SETLK, &fl) == 0) && t.elapsed() < atoi(argv[3]))
                QThread::msleep(10);
            printf(held ? "ouvert\n" : "refus 3356\n");
            fflush(stdout);
            std::string line;
            std::getline(std::cin, line);
            return 0;
        }
        if (strcmp(argv[1], "turn") == 0) {
            if (argc < 5) return 2;
            dao::DBEngine::SetBusyTimeout(argc > 5 ? atoi(argv[5]) : 600000);
            if (argc > 6 && strcmp(argv[6], "strict") == 0) dao::detail::passStillTurns(false);
            dao::Database db = dao::DBEngine::OpenDatabase(path);
            auto say = [](const char* what) {
                printf("%s\n", what);
                fflush(stdout);
            };
            std::string line;
            say("ouvert");
            std::getline(std::cin, line);
            const bool reads = strcmp(argv[4], "read") == 0;
            try {
                dao::Transaction txn(db, !reads);
                if (reads) {
                    db.Scalar(QStringLiteral("SELECT count(*) FROM Ordre"));
                    say("lu");
                    std::getline(std::cin, line);
                }
                db.Execute(QStringLiteral("INSERT INTO Ordre (Qui) VALUES (?)"),
                           {QString::fromLocal8Bit(argv[3])}, dao::dbFailOnError);
                if (strcmp(argv[4], "hold") == 0) {
                    say("ecrit");
                    std::getline(std::cin, line);
                }
                txn.Commit();
            } catch (const dao::Error& e) {
                printf("refus %d\n", e.Number());
                fflush(stdout);
                return 0;
            }
            say("fait");
            return 0;
        }
        if (strcmp(argv[1], "attempts") == 0) {
            if (argc < 5) return 2;
            std::optional<dao::Database> db; // opened again after a refused opening
            const QString who = QString::fromLocal8Bit(argv[3]);
            for (int n = 0; n < atoi(argv[4]); ++n) {
                try {
                    if (!db) db = dao::DBEngine::OpenDatabase(path);
                    dao::Transaction txn(*db, true);
                    db->Execute(QStringLiteral("INSERT INTO Numero (N, Poste) VALUES (?, ?)"), {n, who},
                                dao::dbFailOnError);
                    txn.Commit();
                } catch (const dao::Error&) {
                    continue;
                }
                printf("stocke %d\n", n);
                fflush(stdout);
            }
            return 0;
        }
        if (strcmp(argv[1], "backup") == 0) {
            if (argc < 5) return 2;
            dao::CopyOptions remplace;
            remplace.replace = true;
            const int count = atoi(argv[4]);
            for (int n = 0; n < count; ++n) {
                try {
                    dao::CopyShow(path, QString::fromLocal8Bit(argv[3]), remplace);
                } catch (const dao::Error& e) {
                    printf("refus %d %s\n", e.Number(), e.Description().toUtf8().constData());
                    return 0;
                }
            }
            printf("fait %d\n", count);
            return 0;
        }
        if (strcmp(argv[1], "cleanup") == 0) {
            printf("pret\n");
            fflush(stdout);
            int removed = 0;
            for (;;) {
                pollfd p{STDIN_FILENO, POLLIN, 0};
                if (::poll(&p, 1, 0) > 0) break;
                removed += dao::RemoveLeftovers(path);
                if (const int pause = atoi(argv[3])) usleep(static_cast<useconds_t>(pause));
            }
            printf("%d\n", removed);
            return 0;
        }
        if (strcmp(argv[1], "swap") == 0) {
            if (argc < 5) return 2;
            const QByteArray name = QFile::encodeName(path);
            const QByteArray held = name + ".swap";
            printf("pret\n");
            fflush(stdout);
            for (int round = 0;; ++round) {
                const int kind = round % 3;
                if (kind == 0) {
                    const int fd = ::open(held.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                    if (fd >= 0) ::close(fd);
                } else if (::symlink(argv[kind == 1 ? 3 : 4], held.constData()) != 0) {
                    ::unlink(held.constData());
                    continue;
                }
                ::rename(held.constData(), name.constData());
            }
        }
        if (strcmp(argv[1], "sql") == 0) {
            dao::Database db = dao::DBEngine::OpenDatabase(path);
            dao::Transaction txn(db, true);
            for (int i = 3; i < argc; ++i)
                db.Execute(QString::fromLocal8Bit(argv[i]), {}, dao::dbFailOnError);
            txn.Commit();
            return 0;
        }
        if (strcmp(argv[1], "pending") == 0) {
            if (argc < 5) return 2;
            dao::DBEngine::SetCacheSize(256);
            dao::Database db =
                dao::DBEngine::OpenDatabase(path, false, false, QString::fromLocal8Bit(argv[3]));
            db.BeginTrans(true);
            for (int i = 4; i < argc; ++i)
                db.Execute(QString::fromLocal8Bit(argv[i]), {}, dao::dbFailOnError);
            printf("ecrit\n");
            fflush(stdout);
            for (;;) pause();
        }
        if (strcmp(argv[1], "churn") == 0) {
            dao::DBEngine::SetCacheSize(256);
            dao::Database db = dao::DBEngine::OpenDatabase(path);
            const int ms = atoi(argv[3]);
            printf("pret\n");
            fflush(stdout);
            QElapsedTimer t;
            t.start();
            for (int round = 0; t.elapsed() < ms; ++round) {
                dao::Transaction txn(db, true);
                db.Execute(
                    QStringLiteral("UPDATE Ligne SET V = V + 1, Texte = printf('%.200d', ?) WHERE N % 2 = 0"),
                    {round}, dao::dbFailOnError);
                db.Execute(
                    QStringLiteral("UPDATE Ligne SET V = V - 1, Texte = printf('%.200d', ?) WHERE N % 2 = 1"),
                    {round}, dao::dbFailOnError);
                txn.Commit();
                usleep(static_cast<useconds_t>(rand() % 3000));
            }
            return 0;
        }
        if (strcmp(argv[1], "writer") == 0) {
            dao::DBEngine::SetCacheSize(256);
            dao::DBEngine::SetBusyTimeout(60000);
            const QString connect = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
            const bool reopen = argc > 4 && strcmp(argv[4], "reopen") == 0;
            dao::Database db;
            if (!reopen) db = dao::DBEngine::OpenDatabase(path, false, false, connect);
            printf("pret\n");
            fflush(stdout);
            for (int n = 1;; ++n) {
                pollfd p{STDIN_FILENO, POLLIN, 0};
                if (::poll(&p, 1, 0) > 0) return 0;
                try {
                    if (reopen) db = dao::DBEngine::OpenDatabase(path, false, false, connect);
                    dao::Transaction txn(db, true);
                    db.Execute(QStringLiteral("UPDATE Compteur SET Nbr = ?, Texte = printf('%.3000d', ?)"),
                               {n, n}, dao::dbFailOnError);
                    txn.Commit();
                    if (reopen) db.Close();
                } catch (const dao::Error& e) {
                    printf("refus %d %s\n", e.Number(), e.Description().toUtf8().constData());
                    fflush(stdout);
                    return 0;
                }
                printf("%d\n", n);
                fflush(stdout);
            }
        }
        if (strcmp(argv[1], "hog") == 0) {
            dao::Database db = dao::DBEngine::OpenDatabase(path);
            const int ms = atoi(argv[3]);
            printf("pret\n");
            fflush(stdout);
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < ms) {
                dao::Transaction txn(db, true);
                db.Execute(QStringLiteral("UPDATE Compteur SET Nbr = Nbr + 1"), {}, dao::dbFailOnError);
                usleep(10000);
                txn.Commit();
                usleep(300);
            }
            return 0;
        }
        if (strcmp(argv[1], "create") == 0) {
            const int rows = atoi(argv[3]);
            for (int n = 1;; ++n) {
                const QString target = path + QStringLiteral(".%1").arg(n);
                if (QFileInfo::exists(target)) continue; // made by an earlier run
                dao::NewDatabase made(target);
                dao::TableDef t(QStringLiteral("Ligne"));
                t.Fields = {dao::Field(QStringLiteral("N"), dao::dbLong),
                            dao::Field(QStringLiteral("Texte"), dao::dbText, 50)};
                t.Indexes = {dao::Index(QStringLiteral("N"), {QStringLiteral("N")}, true)};
                made.Db().CreateTable(t);
                dao::Transaction txn(made.Db());
                for (int i = 0; i < rows; ++i)
                    made.Db().Execute(QStringLiteral("INSERT INTO Ligne (N, Texte) VALUES (?, ?)"),
                                      {i, QStringLiteral("Ligne %1").arg(i)}, dao::dbFailOnError);
                txn.Commit();
                made.Place().Close();
            }
        }
        if (strcmp(argv[1], "increment") == 0) {
            dao::DBEngine::SetBusyTimeout(atoi(argv[3]));
            dao::Database db = dao::DBEngine::OpenDatabase(path);
            try {
                dao::Transaction txn(db);
                const int lu = db.Scalar(QStringLiteral("SELECT Nbr FROM Compteur")).toInt();
                printf("lu\n");
                fflush(stdout);
                std::string line;
                std::getline(std::cin, line);
                db.Execute(QStringLiteral("UPDATE Compteur SET Nbr = ?"), {lu + 1}, dao::dbFailOnError);
                txn.Commit();
            } catch (const dao::Error& e) {
                printf("refus %d\n", e.Number());
                fflush(stdout);
                return 0;
            }
            printf("fait\n");
            fflush(stdout);
            return 0;
        }
        if (strcmp(argv[1], "counter") == 0) {
            dao::DBEngine::SetBusyTimeout(atoi(argv[3]));
            dao::Database db = dao::DBEngine::OpenDatabase(path);
            QElapsedTimer t;
            t.start();
            dao::Transaction txn(db, true);
            int next = db.Scalar(QStringLiteral("SELECT Nbr FROM Compteur")).toInt() + 1;
            db.Execute(QStringLiteral("UPDATE Compteur SET Nbr = ?"), {next}, dao::dbFailOnError);
            txn.Commit();
            printf("%lld\n", static_cast<long long>(t.elapsed()));
            return 0;
        }
    } catch (const dao::Error& e) {
        fprintf(stderr, "%d %s\n", e.Number(), e.Description().toUtf8().constData());
        return 1;
    }
    return 2;
}
