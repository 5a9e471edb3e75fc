#pragma once
// The cage sizes: rows TC of table Tables (code in Arg, name in Txt, number in Nbr, On the
// mark "A Supprimer" that the next new show acts on).
#include "app/tables/lignes.h"

namespace VolyraTables {

std::vector<LigneTables> ListeTailles(dao::Database& db);

struct UsageTaille {
    int Races = 0, Cages = 0;
    bool peutSupprimer() const { return Races == 0 && Cages == 0; }
    bool peutMarquer() const { return Races == 0 && Cages > 0; } // "A Supprimer"
};
// Counts the races and registered cages of that size, and logs each count above 0.
UsageTaille UsageDeTaille(dao::Database& db, const QString& code);

// Checks and writes a size. Empty on success, else the message and nothing written.
QString EnregistreTaille(dao::Database& db, const LigneTables& taille, bool creation,
                         const LigneTables* chargee = nullptr, QString* avis = nullptr);
// Refused (message) while a race or a cage uses the size.
QString SupprimeTaille(dao::Database& db, const QString& code);

} // namespace VolyraTables
