// Volyra_IO: the exchange between the show database and the registration web site.
#include "core/common/installation.h"
#include "tools/volyra_io/form1.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ModInstallation::DemarreProgramme();
    // The title of the message boxes that give none of their own.
    QApplication::setApplicationName(QStringLiteral("Volyra"));
    VolyraIO::Form1 w;
    switch (w.Form_Load(QDateTime::currentDateTime())) {
    case VolyraIO::Issue::Demarre:
        break;
    case VolyraIO::Issue::NonParametre:
        return 1;
    case VolyraIO::Issue::BaseInaccessible:
        return 2;
    }
    w.show();
    return app.exec();
}
