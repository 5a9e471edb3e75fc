#pragma once
// The money rules of the whole program: rounding of computed sale amounts, the breeder's currency,
// the amount as currency text and the amount in French words of the return cheques.
#include "platform/dao/currency.h"

#include <QString>

namespace ModVOLYRA {

// amount × factor × rate rounded to NbrDecimal decimals (1 or 2, else whole units), ties to
// even; overflow error 6 beyond the 32-bit range of the scaled product.
dao::Currency ArrondiMontant(const dao::Currency& montant, float facteur, float taux);
// The decimals of the show's amounts: NbrDecimal when 1 or 2, else whole units.
int DecimalesMontant(int nbrDecimal);
int DecimalesMontant();

// The decimals of the regional currency format itself (2 for the euro), for the amounts that the
// show's setting does not round.
inline constexpr int DecimalesRegionales = -1;
// The one currency text of the program: the amount in the regional currency format (its symbol,
// grouping and decimal separator) with a minus sign before a negative amount, never in brackets:
// "-10,00 €". `decimales` decimals, ties rounded away from zero as the platform's number format
// does; an amount that rounds to nothing has no sign.
QString TexteMonnaie(const dao::Currency& montant, int decimales);
// The same with the show's decimals (DecimalesMontant()).
QString TexteMonnaie(const dao::Currency& montant);

// The rate and name of the currency row DV/<code>; 1 and "Euros" for an empty or unknown code.
float TauxDevise(const QString& code);
QString NomDevise(const QString& code);
// "Mille neuf cents quatre-vingt-un Euros cinq centimes". Error 5 for a negative amount or one of
// a thousand million or more; cents that round to 100 carry into the units.
QString MontantEnLettres(double montant);
// The French word of 1 to 99, as the string table holds it (entries 801 to 899).
QString MotNombre(int n);

} // namespace ModVOLYRA
