// BaseBench: compaction of a database file and emptying of its tables.
#include "core/common/installation.h"
#include "tools/basebench/frmbasebench.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ModInstallation::DemarreProgramme();
    QApplication::setApplicationName(QStringLiteral("Outils Base de Donnée"));
    basebench::BaseBench w;
    w.show();
    return app.exec();
}
