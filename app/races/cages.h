#pragma once
// What the show database knows about one cage, as the cage information window shows it: the 14
// items, the line a copy puts on the clipboard, the cages of a ring number and the cage's sale
// history. Nothing here writes.
#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace VolyraRaces {

// The captions of the 14 items, in their fixed order (the order of the copied line).
extern const std::array<QString, 14> LegendesInfoCage;

struct InfoCage {
    long NCage = 0;
    int32_t CageID = 0;
    bool Vendu = false;
    // The shown text of each item; item 1 ("Animal") has four: category, race group, Nom, Nom2.
    std::array<QStringList, 14> Items;
};

// The cage of that number (the first in index order when several carry it); none when no cage
// has it. A missing reference row leaves its item empty. `pointsDiv10`: NbrPoint in tenths.
std::optional<InfoCage> LitInfoCage(dao::Database& db, long ncage, bool pointsDiv10);
// The breeder's price in his currency: no currency, a known one with its name, an unknown one.
QString TextePrixVente(dao::Database& db, double prix, const QString& devise);
// The cage-number text, a TAB, then each ticked item's texts each followed by a TAB (the last
// item without one).
QString LigneCopie(const QString& cage, const InfoCage& info, const std::array<bool, 14>& coches);

// The cage numbers carrying that ring number (bound, never pasted into the query).
std::vector<long> CagesDeBague(dao::Database& db, const QString& nbague);
// The lines of the cage's sale history, in date order.
QStringList HistoriqueVentes(dao::Database& db, long ncage);

} // namespace VolyraRaces
