#pragma once
// Path helpers. Folders carry a trailing separator throughout the programs; file lookups are made
// without regard to case, as on the original platform.
#include <QLocale>
#include <QString>
#include <QVariant>

namespace ModFonction {

// The path with the separator appended when it does not end with one; "" gives the separator.
QString AjouteBackslash(const QString& path);
// True for an existing folder; false for a file, an empty path or any error.
bool DossierExiste(const QString& path);
// True when the file can be opened for reading; false for a folder, a missing file or "".
bool FichierExiste(const QString& path);
// Up to and including the last separator; "" when there is none.
QString ExtraireChemin(const QString& path);
// After the last separator; "" when there is none.
QString ExtraireNomFile(const QString& path);

// Letter case changed character by character (accented letters included), so that no text
// changes its length and every converted value still fits its field.
QString Majuscules(const QString& texte);
QString Minuscules(const QString& texte);
// Lower case, with the first character and each character that follows a blank, a hyphen or an
// apostrophe in upper case («COQ NAIN-ROUX D'ORIGINE» gives «Coq Nain-Roux D'Origine»). The one
// case routine of the main program and CaseShift.
QString PremiereLettreMajuscule(const QString& texte);

// A database value as the platform writes it as text under the user's regional settings: numbers
// with the locale's decimal separator and no grouping, dates in the short date form with the time
// when it is not midnight, "Vrai"/"Faux"; Null gives "".
QString CStr(const QVariant& valeur);
// The same under a given locale (its number options kept), dates in `formatDate` when given, else
// in the locale's short date form.
QString CStr(const QVariant& valeur, const QLocale& locale, const QString& formatDate = QString());
// A single-precision value with the precision it has (7 significant digits, as the platform
// writes a Single): 0.3f gives "0,3" under French settings, never "0,300000011920929" as the
// value widened to double would. The locale's decimal separator, no grouping.
QString TexteSimple(float valeur, const QLocale& locale = QLocale());

// The text without the characters that XML 1.0 cannot carry (NUL and most control characters,
// U+FFFE, U+FFFF), left out rather than make the reader of the file refuse it.
QString TexteXml(const QString& texte);

// An e-mail address that the mail program can take: an at sign with at least five characters
// after it, and none of the blank, "*", "?", "&", "é", "è", "ê", "à".
bool ControleMail(const QString& adresse);

} // namespace ModFonction
