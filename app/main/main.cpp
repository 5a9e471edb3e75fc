// Volyra4, the main program.
#include "demarrage.h"
#include "volyra.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Volyra4"));
    QApplication::setApplicationDisplayName(QStringLiteral("Volyra4"));
    const QStringList arguments = app.arguments().mid(1);
    VOLYRA* fenetre = nullptr;
    const bool lance = ModVOLYRA::Main([&] {
        fenetre = new VOLYRA;
        fenetre->setAttribute(Qt::WA_DeleteOnClose);
        fenetre->show();
        fenetre->Form_Load(arguments);
    });
    if (!lance) return 0;
    return app.exec();
}
