#pragma once
// The sender address of the program's mails and a new message in the user's own mail client.
#include <QString>
#include <QStringList>

namespace ModVOLYRA {

// PM/MAIL_DESTI when set, else the mail program's account, else the caller's default.
QString MailExpediteur(const QString& defaut);
// Opens "mailto:" with the address and subject percent-encoded; false when nothing opened it.
bool EnvoiMailto(const QString& adresse, const QString& objet);
// A new message to every address in blind copy, so that no recipient sees the others.
bool EnvoiMailtoCci(const QStringList& adresses, const QString& objet);
QString AdresseMailtoCci(const QStringList& adresses, const QString& objet);
// The "mailto:" address that EnvoiMailto opens.
QString AdresseMailto(const QString& adresse, const QString& objet, const QString& corps = QString());

} // namespace ModVOLYRA
