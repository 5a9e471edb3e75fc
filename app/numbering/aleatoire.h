#pragma once
// The random draw: every cage's number Ale cleared, then a number from 1 to 9999 drawn for each
// cage of a race marked for it (Animaux.Tri), in the order race, breeder, line. By pairs, a
// breeder's consecutive drawn cages share one number two by two. One transaction.
#include "platform/dao/dao.h"

#include <QStringList>
#include <functional>

namespace VolyraNumbering {

inline constexpr int AleatoireMaxi = 9999;

// The generator: an integer from 1 to 9999, all with equal chances.
using Tirage = std::function<int()>;
// A generator seeded from the clock.
Tirage TirageHorloge();

struct BilanTirage {
    bool RacesTirees = false;  // at least one race has Tri
    long Cages = 0;            // cages walked
    long Tirees = 0;           // cages that received a number
    QStringList RacesAbsentes; // race codes of cages that Animaux does not hold
};

// `parCage` is told each cage walked (its rank from 1, the count, the race's name, "******"
// for a race that does not exist).
BilanTirage TirageAleatoire(dao::Database& db, bool parPaire, const Tirage& tirage,
                            const std::function<void(long, long, const QString&)>& parCage = {});

} // namespace VolyraNumbering
