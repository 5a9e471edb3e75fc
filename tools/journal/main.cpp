// Journal: the exhibitors' balance journal of the show database named on the command line,
// loaded into a new spreadsheet.
#include "core/common/installation.h"
#include "tools/journal/frmjournal.h"
#include "tools/journal/module1.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ModInstallation::DemarreProgramme();
    QApplication::setApplicationName(QStringLiteral("Journal"));
    if (!Module1::Demarre(app.arguments().mid(1))) return 1;
    journal::Journal w;
    w.Form_Load();
    w.show();
    const int code = app.exec();
    Module1::Db.Close();
    return code;
}
