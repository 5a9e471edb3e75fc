#pragma once
// Sending the show database to the support address: the installation description that forms the
// mail's text, the archive of the database with the month's log, and the mail order.
#include <QString>

namespace VolyraMain {

// The nine lines of the installation description, joined by CR LF.
QString InfoBase();
// The support address: INI key "MailSupport" (empty when unset).
QString AdresseSupport();
// Writes NomBase + ".Zip" with the database and, when it exists, the monthly log; false with the
// reason in `erreur`. A leftover archive of that name goes first.
bool ArchiveBase(QString& erreur);
// Adds the mail of the archive to the pending order and hands it to the mail program without
// waiting; false when the order could not be handed over.
bool CommandeEnvoi(const QString& expediteur, const QString& destinataire);

} // namespace VolyraMain
