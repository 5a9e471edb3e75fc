#pragma once
// The pop-up lists: the cages of one breeder with the award of each, and the registered cages of
// one race with their breeders; each row also goes, tab-separated and ended by CR LF, into the
// text that Ctrl+C copies.
#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace VolyraLists {

// Rows of the breeder named exactly `nom` (N°Cage, race name, award code), by cage number; none
// when no breeder has that name.
std::optional<std::vector<QStringList>> CagesParEleveur(dao::Database& db, const QString& nom);

struct EleveursRace {
    std::optional<QString> NomRace;  // the race's first name line, when the race has its row
    std::vector<QStringList> Lignes; // N°Cage, breeder, by breeder name then cage number
};
EleveursRace EleveursParRace(dao::Database& db, const QString& codeAni);

// The copied text: each row's cells joined by TAB, each row ended by CR LF.
QString TexteCopie(const std::vector<QStringList>& lignes);

} // namespace VolyraLists
