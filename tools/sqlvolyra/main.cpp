// SQLVolyra: the SQL console of the show database.
#include "platform/ui/forme.h"
#include "tools/sqlvolyra/frmsql.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::PoliceFenetres();
    app.setApplicationName(QStringLiteral("SQLVolyra"));
    sqlvolyra::frmSQL w;
    w.Form_Load(app.arguments().mid(1));
    w.show();
    return app.exec();
}
