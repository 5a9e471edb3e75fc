/*
 * Composes a mail carrying an import's file and log, then has the mail program started on it.
 * EnvoieLog drives the rest: it reads the sender from the show database, settles the recipient,
 * and only then touches the ModPostRunner2 state, so a refused address queues nothing. The order
 * must be added before CallPostRunner is called.
 */
#include "tools/volyra_io/mailing.h"

#include "core/common/apiini.h"
#include "core/common/fonction.h"
#include "core/common/globals.h"
#include "core/common/postrunner.h"
#include "tools/volyra_io/demarrage.h"

namespace VolyraIO {

namespace {
const QString Crlf = QStringLiteral("\r\n");
}

QString DestinataireDefaut() {
    return APIINI::GetINIString(QStringLiteral("MailAssistance"), QString()).trimmed();
}

QString ExpediteurMail(dao::Database& db) {
    return db.Scalar(QStringLiteral("SELECT Txt FROM Tables WHERE Pos = 'PM' AND Arg = 'MAIL_DESTI'"))
        .toString();
}

QString TexteMailLog(const QString& nomBase, const QString& dossierJob, const QString& dossierPgm,
                     const QString& versionPostRunner) {
    return QStringLiteral("Envoi fichier fichier Import et Log du programme Volyra_IO V") + TexteVersion() +
           Crlf + QStringLiteral("Nom base Volyra = ") + nomBase + Crlf +
           QStringLiteral("Nom MonDossierJob = ") + dossierJob + Crlf + QStringLiteral("Nom DossierPgm = ") +
           dossierPgm + Crlf + QStringLiteral("Version de PostRunner3 = ") + versionPostRunner + Crlf;
}

EnvoiLog EnvoieLog(dao::Database& db, QString& destinataire, const QString& nomBase,
                   const QString& fichierXml, const QString& fichierLog) {
    const QString expediteur = ExpediteurMail(db);
    // The caller's string is overwritten even when the default fails too: after AdresseInvalide it
    // holds that default, possibly empty, and no longer what was typed.
    if (!ModFonction::ControleMail(destinataire)) destinataire = DestinataireDefaut();
    // A mail without a usable recipient would be lost by the mail program: it is not handed over.
    if (!ModFonction::ControleMail(destinataire)) return EnvoiLog::AdresseInvalide;
    ModPostRunner2::AttributProgramme = false;
    // Both paths travel in one argument, separated by a line break.
    ModPostRunner2::AjouteMail(
        expediteur, destinataire, QStringLiteral("Envoi Log de Volyra_IO"),
        TexteMailLog(nomBase, MonDossierJob, DossierPgm, ModPostRunner2::VersionPostRunner), 0,
        fichierXml + Crlf + fichierLog, QString(), false, false, false);
    // Like AttributProgramme above, this is shared module state and is not restored here on
    // return.
    ModPostRunner2::SansAttente = 1;
    return ModPostRunner2::CallPostRunner() ? EnvoiLog::Envoye : EnvoiLog::Echec;
}

} // namespace VolyraIO
