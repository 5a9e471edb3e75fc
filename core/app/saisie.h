#pragma once
// What the entry windows do on their text boxes: key filters for number fields, the selection of
// a field's text on focus, the reset of a non-numeric field, the phone mask with its length
// warning, and the check of an e-mail address.
#include <QString>
#include <functional>

class QLineEdit;

namespace ModVOLYRA {

// The beep of a refused key or an over-long number (the system beep; tests count it).
extern std::function<void()> Bip;

// Key filters: the key code to keep, or 0 (with a beep) to cancel the key.
int FiltreChiffre(int& touche);
int FiltreNumDecimal(int& touche); // "." becomes "," in the caller's key too

// A numeric text is returned as it is; otherwise the user is asked to reset it ("0" on yes).
QString ControleNumerique(const QString& texte);
// With phone-mask management on, the number written through the mask; otherwise, or when the
// text is not a number, the text as it is.
QString FormatTelephone(const QString& texte, const QString& masque);
// On focus and on leaving a phone or dialling-code field of at most n characters.
void SelectionTexteMasque(QLineEdit* zone, int n);
void ControleLongueur(QLineEdit* zone, int n);
// A blank, "*", "?", "&", "é", "è", "ê", "à", no at sign or fewer than five characters after
// it refuse the address.
bool ControleMail(const QString& adresse);

// Numbers as the entry fields take them: an optional sign, digits with blanks between groups,
// one decimal separator "," or ".". Empty is not a number.
bool EstNumerique(const QString& texte);
// The number the runtime reads at the start of a text (digits, blanks skipped), without leading
// zeros: "06 12 ab" gives "612", a text that starts with no digit "0".
QString ValeurEnTete(const QString& texte);

} // namespace ModVOLYRA

namespace ModFonction {
int FiltreDecimal(int& touche, bool decimales, bool pointVirgule);
void SelectionneTexte(QLineEdit* zone);
// Passes each key typed into the box through a filter (FiltreChiffre, FiltreNumDecimal…): a key
// it refuses is dropped, a key it changes ("." into ",") is typed in its changed form. With a
// reason, a refused key shows it beside the box, so that the key is not lost without a word.
void FiltreTouches(QLineEdit* zone, std::function<int(int&)> filtre, const QString& pourquoi = {});
// Selects the whole text each time the box receives the focus.
void SelectionAuFocus(QLineEdit* zone);
} // namespace ModFonction
