#pragma once
// The end step of the numbering, as it reaches the show database: every judge's ten assignment
// counters back to zero and the row AV/N° that marks the cages as numbered. The caller runs it
// inside the generation's transaction.
#include "platform/dao/dao.h"

namespace VolyraNumbering {

// Fifty "0": ten five-character counters, one per category digit.
inline const QString CompteursJugeAZero = QString(50, QLatin1Char('0'));

void RemiseAZeroJuges(dao::Database& db);
void MarqueNumerotationFaite();
// Whether the row AV/N° exists.
bool NumerotationEnregistree();

} // namespace VolyraNumbering
