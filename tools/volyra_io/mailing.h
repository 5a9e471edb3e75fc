#pragma once
// The exchange log and the registration file sent by mail, for a look at an import's anomalies:
// one mail order handed to the mail program without waiting.
#include "platform/dao/dao.h"

#include <QString>

namespace VolyraIO {

// The support address: the recipient offered at start and used in place of an address that
// fails the check. INI key "MailAssistance", none built in.
QString DestinataireDefaut();
// Txt of the settings row PM/MAIL_DESTI; empty without the row.
QString ExpediteurMail(dao::Database& db);
// The five lines of the mail, each ended by a line break.
QString TexteMailLog(const QString& nomBase, const QString& dossierJob, const QString& dossierPgm,
                     const QString& versionPostRunner);

enum class EnvoiLog {
    Envoye,          // handed to the mail program
    AdresseInvalide, // neither the typed address nor the default one can be used: nothing sent
    Echec            // the order could not be saved or the mail program not started (told)
};
// The typed recipient is replaced by the default one when it fails the address check
// (`destinataire` then holds it); the order carries the registration file, then the log.
EnvoiLog EnvoieLog(dao::Database& db, QString& destinataire, const QString& nomBase,
                   const QString& fichierXml, const QString& fichierLog);

} // namespace VolyraIO
