// One station of the counter test: hands out numbers from a shared counter row.
//   dao_counter_worker <db> <numbers> <station> [busy ms]
#include "platform/dao/dao.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    try {
        if (argc > 4) dao::DBEngine::SetBusyTimeout(atoi(argv[4]));
        dao::Database db = dao::DBEngine::OpenDatabase(QString::fromLocal8Bit(argv[1]));
        int n = atoi(argv[2]);
        QString station = QString::fromLocal8Bit(argv[3]);
        for (int i = 0; i < n; ++i) {
            dao::Transaction t(db, true);
            int next = db.Scalar(QStringLiteral("SELECT Nbr FROM Compteur")).toInt() + 1;
            db.Execute(QStringLiteral("UPDATE Compteur SET Nbr = ?"), {next}, dao::dbFailOnError);
            db.Execute(QStringLiteral("INSERT INTO Numero (N, Poste) VALUES (?, ?)"), {next, station},
                       dao::dbFailOnError);
            t.Commit();
        }
    } catch (const dao::Error& e) {
        fprintf(stderr, "%d %s\n", e.Number(), e.Description().toUtf8().constData());
        return 1;
    }
    return 0;
}
