// BaseSaver: backup copies of the current show database, by hand or on a timer.
#include "core/common/installation.h"
#include "tools/basesaver/frmcopie.h"

#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ModInstallation::DemarreProgramme();
    QApplication::setApplicationName(QStringLiteral("BaseSaver"));
    QApplication::setQuitOnLastWindowClosed(false);
    shell::SingleInstance instance(QCoreApplication::applicationFilePath());
    if (!instance.Acquired()) {
        ui::dialogs().MsgBox(QStringLiteral("Déja actif"), ui::vbOKOnly, QString());
        return 1;
    }
    basesaver::FrmCopie w;
    if (!w.Charge()) return 1;
    w.show();
    return app.exec();
}
