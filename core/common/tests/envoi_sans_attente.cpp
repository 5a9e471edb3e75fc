// A station that hands one mail order to the mail program without waiting and then ends without
// turning its event loop again, as a program closed right after a sending. Arguments: the mail
// program, the folder of the orders, the file where the mail program writes its process number,
// and "fin" (the station ends once the mail program has ended) or "debut" (once it has started).
// Exit code 0; 2 when the order was not handed over, 3 when the mail program was not seen.
#include "core/common/globals.h"
#include "core/common/postrunner.h"
#include "platform/shell/tests/standin.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 5) return 1;
    ModPostRunner2::PgmPostRunner = QString::fromLocal8Bit(argv[1]);
    DossierMail = QString::fromLocal8Bit(argv[2]);
    const QString pidFichier = QString::fromLocal8Bit(argv[3]);
    const bool jusquaLaFin = qstrcmp(argv[4], "fin") == 0;
    ModPostRunner2::SansAttente = 1;
    ModPostRunner2::AjouteMail("e@club.fr", "a@b.fr", "O", "T", 0, "", "", false, false, false);
    if (!ModPostRunner2::CallPostRunner()) return 2;
    const QDeadlineTimer limite(60000);
    qint64 pid = 0;
    while ((pid = standin::Pids(pidFichier).value(0)) == 0 && !limite.hasExpired()) QThread::msleep(10);
    while (jusquaLaFin && standin::Alive(pid) && !limite.hasExpired()) QThread::msleep(10);
    return pid == 0 || (jusquaLaFin && standin::Alive(pid)) ? 3 : 0;
}
