#pragma once
// What the password component and its dialog share: the request in progress and the
// password-of-the-day record. One copy per thread.
#include "platform/crypto/cryptofilterbox.h"
#include "platform/dao/dao.h"

#include <QString>
#include <memory>
#include <optional>

namespace ModKeyWarden {

extern thread_local QString NomBaseEnCours; // path of the database asked for
extern thread_local QString NomValeur;      // registry value name of its day record
extern thread_local QString MotPasseLu;     // the password found
extern thread_local bool Valide;            // the dialog was left through a password that opened the base
extern thread_local std::unique_ptr<clsCryptoFilterBox> Filtre;

// Where day records live (HKEY_CURRENT_USER).
inline const QString CleJour = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer");
// The component's own settings: the pass phrase of the day records.
inline const QString CleComposant = QStringLiteral("SOFTWARE\\Varko\\PrjKeyWarden");
inline const QString ValeurPhrase = QStringLiteral("PhraseJour");
inline const QString PhraseParDefaut = QStringLiteral("JoelBrimwick");

// "MS Access; pwd=" + password.
QString Connexion(const QString& motPasse);
// The pass phrase that enciphers day records: the setting, else its default.
QString Phrase();
// The text after the last separator; the whole text when it has none.
QString ExtraireNomFile(const QString& path);
// The value name of a database's day record: the prefix (default "RQFrench" + "PrjKeyWarden")
// followed by the database's full path, so that two bases of the same name stay apart.
QString NomValeurPour(const QString& clef, const QString& nomBase);

// The password of today's record in a stored value; none when it does not count.
std::optional<QString> LitJour(const QString& valeur);
// Stores today's record of the password under NomValeur. A password over 26 characters raises
// RunError 5; one the code page cannot hold is not remembered (it would come back altered).
void MemoriseJour(const QString& motPasse);

// Opens the database with the password (dao::Error 3031 when wrong, 3356 when in use elsewhere).
dao::Database OuvreBase(const QString& path, bool exclusive, const QString& motPasse);

} // namespace ModKeyWarden
