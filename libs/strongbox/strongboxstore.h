#pragma once
// Keeps one password in one registry value, enciphered under a key text the caller chooses,
// and gives it back. The value is the password record of the two password libraries, stored
// as binary; its date is written but never compared, so a password stays until replaced.
// Saving reports only to the log file "LogStrongboxStore.Txt" of the temporary folder (and
// through its result); a failure while reading is shown in an Abort/Retry/Ignore box.
#include <QString>
#include <cstdint>

namespace StrongboxStore {

class clsStrongboxStore {
public:
    // "Clef de cryptage du mot de passe (chaine de caractere permettant de coder le mot de passe)"
    QString ClefCryptage;

    // "Retourne le mot de passe": the password, or an empty text.
    QString ReadMP(uint32_t Registre, const QString& Section, const QString& ClefRegistre);
    // "Sauvegarde le mot de passe": true when the value was written.
    bool SaveMP(const QString& MotPasse, uint32_t Registre, const QString& Section,
                const QString& ClefRegistre);
};

// The log file: TEMP (else the system's temporary folder) + "LogStrongboxStore.Txt".
QString NomFichierLog();

} // namespace StrongboxStore
