#pragma once
// Gives a program the password of a protected show database: the one remembered for the day
// when there is one, else the one the user types in the password dialog, proved by opening the
// base with it. The dialog can remember it for the rest of the day and change it.
// Two NUL characters mean that no password was obtained (file missing or unreadable, or the
// user cancelled); the caller then gives up.
#include <QString>

namespace PrjKeyWarden {

class clsKeyWarden {
public:
    // "Texte de la fenetre"
    QString frmCaption;
    // "Sauvegarde le mot de passe pour la journée": in, tick the remember box; out, its state
    // when the dialog closed (unchanged when no dialog was shown).
    bool SaveDay = false;
    // Prefix of the day record's value name; empty for the default.
    QString Clef;
    // Ignore any day record and always ask.
    bool ForcePW = false;
    // "Affichage du bouton Change Mot de passe"
    bool ChangeKeyWarden = false;
    // "Affichage de la case Sauve mot de passe"
    bool AfficheSaveKeyWarden = false;

    // "Retourne le mot de passe de la base de donnée"
    QString KeyWarden(const QString& NomBase);
};

// The result that says no password was obtained.
inline QString AucunMotPasse() {
    return QString(2, QChar(0));
}

} // namespace PrjKeyWarden
