#pragma once
// The race search: races found by parts of their names, optionally within one category.
#include "platform/dao/dao.h"

#include <QString>
#include <array>
#include <vector>

namespace VolyraRaces {

struct RaceTrouvee {
    QString CodeAni;
    QString Noms; // Nom, then "-/-" and each further name longer than one character
};

// The categories (one-character codes) as "code - name", after "* - Toutes".
QStringList ChoixCategories(dao::Database& db);
// Races whose code begins with `categorie` (empty: all) and whose names hold filter 1, and
// filter 2, and filter 3 when filter 2 is given; ordered by Nom, Nom2. Filter 1 must be given.
std::vector<RaceTrouvee> RechercheRaces(dao::Database& db, const QString& categorie,
                                        const std::array<QString, 3>& filtres);

} // namespace VolyraRaces
