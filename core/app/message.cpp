/*
 * Puts a question through the shared dialogs, with the pointer and the log handled around it. The
 * question is logged before the box opens, so it is on record even when the box throws.
 */
#include "core/app/message.h"

#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace ModVOLYRA {

int RepMsg(const QString& message, const QString& titre, int style) {
    ModGestionErr::EcritLog(QStringLiteral("RepMsg Titre=") + titre + QLatin1Char(' ') + message);
    // The arrow during the question; the pointer of the running job comes back after it.
    const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (gui) QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    int reponse = 0;
    try {
        reponse = ui::dialogs().Message(message, titre, style);
    } catch (...) {
        // Each override pushed must be popped, or the arrow would stay over the whole program.
        if (gui) QGuiApplication::restoreOverrideCursor();
        throw;
    }
    if (gui) QGuiApplication::restoreOverrideCursor();
    Reponse = reponse;
    ModGestionErr::EcritLog(QStringLiteral("Reponse=") + QString::number(reponse));
    return reponse;
}

QSize TailleFrmMessage(int largeurLabel, int hauteurLabel) {
    // A label of 4660 gives 5160, not above the limit, so 4770; 4661 gives 5161.
    const int largeur = largeurLabel + 500 > 5160 ? largeurLabel + 500 : 4770;
    return {largeur, hauteurLabel + 1200};
}

} // namespace ModVOLYRA
