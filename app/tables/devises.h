#pragma once
// The currencies: rows DV of table Tables (code in Arg, name in Txt, rate to the euro in Nbr,
// On the mark "A Supprimer"). No row means euros at rate 1.
#include "app/tables/lignes.h"

namespace VolyraTables {

std::vector<LigneTables> ListeDevises(dao::Database& db); // in code order
// Checks the code, the name and the rate as typed, then writes. Empty on success, else the
// message and nothing written.
QString EnregistreDevise(dao::Database& db, const QString& code, const QString& nom, const QString& taux,
                         bool aSupprimer, bool creation, const LigneTables* chargee = nullptr,
                         QString* avis = nullptr);

} // namespace VolyraTables
