#pragma once
// The forms in which the program writes codes, fixed-width fields, names in the show's
// letter-case mode, dates and yes/no values, and the way a typed name goes into a query.
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace ModVOLYRA {

// value × 10^decimales rounded (ties away from zero), cut to its last `longueur` characters or
// padded with leading zeros: 7, 3, 0 gives "007"; 1.25, 4, 1 gives "0013".
QString FormatNumero(float valeur, int longueur, int decimales);
// 10 to 35: "A" to "Z"; below: the decimal digits.
QString ChiffreBase36(int n);
// Cut to, or padded with blanks up to, `longueur` characters.
QString FormatLongueur(const QString& texte, int longueur);
// "MA" upper case, "mi" lower case, "No" each blank-separated word capitalised; other modes
// leave the text as it is (modes compared exactly).
QString AppliqueCasse(const QString& texte, const QString& mode);
// The time in the system's time format (hours, minutes, seconds), without the time zone that the
// long format of some locales carries: "10:30:00", never "10:30:00 UTC".
QString HeureTexte(const QTime& heure, const QLocale& locale = QLocale());
// "3/7/2024" (month/day/year), and the same between "#" signs.
QString DateTexte(const QDateTime& date);
QString DateSQL(const QDateTime& date);
// Every "'" and '"' replaced by "?".
QString SansQuotes(const QString& texte);
// The pattern "starts with the typed text" for a bound "LIKE ? ESCAPE '\'": the text's own "%",
// "_" and "\" match themselves, and a name with an apostrophe is found as typed.
QString MotifDebut(const QString& saisie);

} // namespace ModVOLYRA

namespace ModFonction {
QString TexteOuiNon(bool valeur);
} // namespace ModFonction
