// Transfert: builds the next show's database from the current one.
#include "core/common/installation.h"
#include "tools/transfert/transfer.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ModInstallation::DemarreProgramme();
    QApplication::setApplicationName(QStringLiteral("Transfert"));
    transfert::Transfer w;
    if (!w.Form_Load()) return 1;
    w.show();
    return app.exec();
}
