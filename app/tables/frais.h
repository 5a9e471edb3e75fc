#pragma once
// The five money parameters of the show, rows FR of table Tables: fixed registration fee, sale
// margins (all buyers, member buyers) and the two member reductions. Read and written through
// the shared settings store.
#include "core/app/tables.h"

#include <QString>
#include <map>
#include <optional>

namespace VolyraTables {

struct FraisLus {
    std::optional<double> Fixe, Marge, Marge2, Reduc, Reduc2; // none: row missing or Nbr empty
    std::map<QString, ModVOLYRA::ValeursTables> Lignes;       // the rows as read, by Arg
};
FraisLus LitFrais();

struct Frais {
    double Fixe = 0, Marge = 0, Marge2 = 0, Reduc = 0, Reduc2 = 0;
};
// The values as they are stored: a margin of 0 becomes 1; without a member margin apart the
// member margin is the margin.
Frais FraisAEcrire(Frais saisis, bool margeMembreDifferente);
// Writes the five rows at once (all or none), after FraisAEcrire. With the rows as the tab loaded
// them (`charges`), only the values changed since are written; a value another station changed
// too keeps its value and `avis` names it.
void EcritFrais(const Frais& saisis, bool margeMembreDifferente, const FraisLus* charges = nullptr,
                QString* avis = nullptr);

} // namespace VolyraTables
