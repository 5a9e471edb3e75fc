#pragma once
// Collections: one row per group of cages of a breeder in a race sharing a collection number,
// with its points, and the champion collections of each race marked "CH".
#include "platform/dao/dao.h"

#include <QString>
#include <map>
#include <vector>

namespace VolyraAwards {

struct Collection {
    QString CodeAni;
    int CodeEle = 0;
    int NCollec = 0;
    qint64 Points = 0; // as stored (tenths not divided out)
    int Cages = 0;     // cages with points counted (Null points not counted)
    bool Champion = false;
};
struct MinimaCollection {
    int NbrMini = 0;
    int PointMini = 0; // in the unit shown
};

// Marks the champions of `collections`, sorted by race and decreasing points: in each race the
// collection(s) with the most points above 0, when they meet the minima of the race's category;
// a race whose category has no minima row gets none.
void MarqueChampions(std::vector<Collection>& collections, const std::map<QChar, MinimaCollection>& minima,
                     bool divisePar10);

// The run: Collections rebuilt (and the champions marked when `marque`), PM/ChkGPEEM and
// AV/PCOLLEC written, in one transaction.
void CalculeCollections(dao::Database& db, bool marque, bool divisePar10);

} // namespace VolyraAwards
