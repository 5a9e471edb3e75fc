// SQLVolyra: the SQL console of the show database.
#include "tools/sqlvolyra/frmsql.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("SQLVolyra"));
    sqlvolyra::frmSQL w;
    w.Form_Load(app.arguments().mid(1));
    w.show();
    return app.exec();
}
