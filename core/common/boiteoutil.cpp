/*
 * Builds the error text of the tool programs, and a handler for Etapes that shows it and returns
 * the answer.
 */
#include "core/common/boiteoutil.h"

#include "platform/ui/dialogs.h"

namespace ModGestionErr {

QString TexteErreurOutil(const InfoErreur& e, bool source, const QString& suite) {
    QString text =
        QStringLiteral("Erreur N° ") + QString::number(e.Number) + QLatin1Char('\n') + e.Description;
    if (source) text += QLatin1Char('\n') + e.Source;
    return text + suite;
}

Demande DemandeOutil(const QString& titre, bool source, int icone, const QString& suite) {
    // Captures by copy: the handler may outlive the strings it was made from.
    return [=](const InfoErreur& e) {
        return ui::dialogs().MsgBox(TexteErreurOutil(e, source, suite), ui::vbAbortRetryIgnore + icone,
                                    titre);
    };
}

} // namespace ModGestionErr
