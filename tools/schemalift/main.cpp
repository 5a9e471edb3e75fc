// SchemaLift: brings an older show database up to the current schema.
#include "core/common/installation.h"
#include "tools/schemalift/fenetres.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ModInstallation::DemarreProgramme();
    schemalift::SchemaLift w;
    w.show();
    w.Form_Load(app.arguments().mid(1));
    return app.exec();
}
