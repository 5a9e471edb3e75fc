// TableShuttle: exchange of breeders, judges, races, categories and clubs between shows.
#include "core/common/installation.h"
#include "tools/tableshuttle/fenetres.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ModInstallation::DemarreProgramme();
    QApplication::setApplicationName(QStringLiteral("TableShuttle"));
    tableshuttle::frmTableShuttle w;
    return tableshuttle::Execute(w);
}
