// Transfert: builds the next show's database from the current one.
#include "core/common/installation.h"
#include "tools/transfert/transfer.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ModInstallation::DemarreProgramme();
    QApplication::setApplicationName(QStringLiteral("Transfert"));
    transfert::Transfer w;
    w.Form_Load();
    w.show();
    return app.exec();
}
