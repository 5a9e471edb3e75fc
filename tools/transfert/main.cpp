// Transfert: builds the next show's database from the current one.
#include "platform/ui/forme.h"
#include "tools/transfert/transfer.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::PoliceFenetres();
    QApplication::setApplicationName(QStringLiteral("Transfert"));
    transfert::Transfer w;
    w.Form_Load();
    w.show();
    return app.exec();
}
