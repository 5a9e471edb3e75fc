// TableDesk: direct editing of the settings table of the current show database.
#include "core/common/installation.h"
#include "tools/tabledesk/frmtables.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ModInstallation::DemarreProgramme();
    QApplication::setApplicationName(QStringLiteral("TableDesk"));
    tabledesk::frmTables w;
    if (!w.Form_Load(app.arguments().mid(1))) return 1;
    w.show();
    const int code = app.exec();
    tabledesk::etat().RsTables.Close();
    tabledesk::etat().Db.Close();
    return code;
}
