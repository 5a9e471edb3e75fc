#pragma once
// Protection of chosen options of the main window by password: rows SC/0 to SC/35 of Tables
// (On = the option is protected) and SC/MP (the password's stored form, On = protection active).
// While protection is active every protected option is hidden; nothing is disabled.
#include <QString>
#include <QVariant>
#include <vector>

namespace ModVOLYRA {

struct OptionProtegee {
    int n;
    const char* legende;           // Txt of a new row SC/n
    std::vector<const char*> noms; // the menu items and tab buttons it hides
};
// The 36 options, by n.
const std::vector<OptionProtegee>& OptionsProtegees();

// Creates the missing rows SC/0 to SC/35 and fills LstSecP (protected) and LstSecN (not
// protected) of the main window, each item carrying n as its data (Qt::UserRole).
void ChargeListeSecurite();
// True hides every protected option and shows the others; false (or Null) shows every option.
void Securite(const QVariant& appliquer);

// The stored form of a typed password: "pbkdf2-sha256$<iterations>$<salt>$<digest>" (Base64),
// a fresh 16-byte salt each time; written into Txt of SC/MP with Nbr 1.
QString CodeMotPasseSecurite(const QString& saisie);
// True when MotPasseSecurite holds a password and the typed text matches it: by its digest for
// the form 1, exactly (case and blanks included) for the plain text of earlier versions.
bool VerifieMotPasseSecurite(const QString& saisie);

} // namespace ModVOLYRA
