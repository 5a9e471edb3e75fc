// CaseShift: rewrites the letter case of the names (and addresses) of a show database.
#include "core/common/installation.h"
#include "tools/caseshift/frm_casse.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ModInstallation::DemarreProgramme();
    app.setApplicationName(QStringLiteral("CaseShift"));
    caseshift::Frm_Casse w;
    w.Form_Load();
    w.show();
    return app.exec();
}
