// BaseScout: where the system keeps its files, and the show databases of a folder.
#include "core/common/installation.h"
#include "tools/basescout/frmbasescout.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ModInstallation::DemarreProgramme();
    QApplication::setApplicationName(QStringLiteral("BaseScout"));
    // The whole command tail is one folder.
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    basescout::FrmBaseScout w(arguments.join(QLatin1Char(' ')));
    w.show();
    QCoreApplication::processEvents();
    w.ChargeForm();
    return app.exec();
}
