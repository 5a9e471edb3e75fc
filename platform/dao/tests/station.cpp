// Another station of the multi-station tests, run as its own process:
//   station hold <db> shared|exclusive [busy ms]
//                                        opens the database, says "ouvert", waits for a line on
//                                        its input (or its end), then closes it
//   station counter <db> <busy ms>       takes one number of the counter row Compteur.Nbr and
//                                        says how many milliseconds that took
// A failure prints Jet's number and its text on the error output and ends with 1.
#include "platform/dao/dao.h"

#include <QElapsedTimer>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const QString path = QString::fromLocal8Bit(argv[2]);
    try {
        if (strcmp(argv[1], "hold") == 0) {
            if (argc > 4) dao::DBEngine::SetBusyTimeout(atoi(argv[4]));
            dao::Database db = dao::DBEngine::OpenDatabase(path, strcmp(argv[3], "exclusive") == 0);
            printf("ouvert\n");
            fflush(stdout);
            std::string line;
            std::getline(std::cin, line);
            db.Close();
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
