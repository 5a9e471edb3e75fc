// SQLVolyra: the SQL console of the show database.
#include "core/common/installation.h"
#include "tools/sqlvolyra/frmsql.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ModInstallation::DemarreProgramme();
    app.setApplicationName(QStringLiteral("SQLVolyra"));
    sqlvolyra::frmSQL w;
    w.Form_Load(app.arguments().mid(1));
    w.show();
    return app.exec();
}
