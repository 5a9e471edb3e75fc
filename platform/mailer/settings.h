#pragma once
// The mail program's own settings, in its registry key HKCU "SOFTWARE\Varko\PostRunner3": where
// it is installed (read by the programs that hand it orders), the SMTP server and the account.
//
// The account's password is never stored in the clear: it is enciphered (AES-256-GCM) under a
// key of 32 random bytes kept in a file of its own beside the user's registry file, readable by
// the user alone. A copy of the registry file (a backup, a file sent for support) thus does not
// give the password away; a station without a desktop keyring can still send unattended.
#include <QString>

#include <optional>

namespace mailer {

inline const QString CleRegistre = QStringLiteral("SOFTWARE\\Varko\\PostRunner3");

enum class Security {
    None,     // plain SMTP
    StartTls, // SMTP, then STARTTLS before anything is sent
    Tls,      // SMTP over TLS from the start (smtps)
};
QString SecurityText(Security s); // "Aucune", "STARTTLS", "SSL/TLS"
std::optional<Security> SecurityFromText(const QString& text);

struct Settings {
    QString server;
    int port = 587;
    Security security = Security::StartTls;
    QString account;  // login; empty: no authentication
    QString sender;   // the address mails go out from when an order names none ("UserName")
    QString password; // in memory only
    bool HasServer() const { return !server.trimmed().isEmpty(); }
};

// The settings; error holds a French text when the stored password cannot be deciphered (its
// key is missing or was replaced), the other settings being read all the same.
Settings LoadSettings(QString* error = nullptr);
// Writes the settings; the password too when savePassword (an empty one removes it).
// False (and a French text) when the registry or the key file cannot be written.
bool SaveSettings(const Settings& settings, bool savePassword, QString* error = nullptr);

// Records where the program is and its version, for the programs that look for it.
bool RegisterProgram(const QString& programPath, const QString& version, QString* error = nullptr);
// The same at the program's first start: only when no place is recorded yet (a place the user
// set is kept). True when nothing was to be done or it was recorded.
bool RegisterProgramOnce(const QString& programPath, const QString& version, QString* error = nullptr);

// The file that holds the password's key. A key file that another user can read is not used
// (the password reads as missing) and is replaced when a new password is saved.
QString KeyFile();

// The French warning due before a password is sent over a connection without encryption
// (security "Aucune" with an account and a password); empty otherwise.
QString ClearPasswordWarning(const Settings& settings);

} // namespace mailer
