// SoldMend: repairs by hand the sold flags, the buyer flags and the sales credits that the sale
// desk left wrong in a show database.
#include "core/common/installation.h"
#include "tools/soldmend/fenetres.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ModInstallation::DemarreProgramme();
    app.setApplicationName(QStringLiteral("SoldMend"));
    soldmend::Main w;
    if (!w.Form_Load()) return 1;
    w.show();
    return app.exec();
}
