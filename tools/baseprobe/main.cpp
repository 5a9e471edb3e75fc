// BaseProbe: compares a show database with the show database's shape and lists the differences.
#include "core/common/installation.h"
#include "tools/baseprobe/form1.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ModInstallation::DemarreProgramme();
    baseprobe::Form1 w;
    w.Form_Load(app.arguments().mid(1));
    w.show();
    return app.exec();
}
