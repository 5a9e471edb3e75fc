// TableShuttle: exchange of breeders, judges, races, categories and clubs between shows.
#include "core/common/installation.h"
#include "tools/tableshuttle/fenetres.h"

#include "core/common/gestionerr.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ModInstallation::DemarreProgramme();
    QApplication::setApplicationName(QStringLiteral("TableShuttle"));
    tableshuttle::frmTableShuttle w;
    w.Form_Load();
    w.show();
    const int code = app.exec();
    tableshuttle::etat().dbEchange.Close();
    tableshuttle::etat().dbVolyra.Close();
    ModGestionErr::FermeLog();
    return code;
}
