#pragma once
// The rules of the security frame of the main window: the password of the menu protection in row
// SC/MP of Tables (stored salted; a clear-text row of earlier versions is read and rewritten in
// the safe form at its first successful use) and the protected flag of each option SC/n.
#include <QString>

namespace VolyraMain {

// A password about to be set: "" when it may be, else the refusal. Empty, blank once trimmed, or
// sorting before ten blanks (the rule of earlier versions) is refused.
QString RefusMotPasse(const QString& saisie, bool nouveau);
// True when the typed text is the stored password.
bool ControleMotPasse(const QString& saisie);
// The stored password in clear replaced by its safe form of the same text, On unchanged.
void RenforceMotPasse(const QString& saisie);
// Row SC/MP written with the safe form of the password and On true (created when missing).
void ConfirmeMotPasse(const QString& motPasse);
// Row SC/MP deleted; the protection is off.
void SupprimeMotPasse();
// On of row SC/n.
void ProtegeOption(int n, bool protegee);

} // namespace VolyraMain
