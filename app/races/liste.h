#pragma once
// The printed race list: the races of the selection in two columns of code and names, under a page
// head with the association's name and the date, on the program's printer.
#include "app/races/animaux.h"

#include <functional>

namespace VolyraRaces {

// Prints the races, in their order; `apres(i)` runs after race i (1-based) and returns false to
// stop. The document is ended in every case, so the pages already made are printed.
void ImprimeListe(const std::vector<Race>& races, const std::function<bool(int)>& apres = {});

} // namespace VolyraRaces
