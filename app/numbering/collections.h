#pragma once
// The collection numbers (InsDet.NCollec) rewritten category by category: within one breeder's
// cages of one race, the distinct registered numbers in ascending order become consecutive
// numbers, starting at 1 for each race and breeder, or running on through the category when the
// category says so (NumeroteNCol). Cages of no collection (0) are not touched.
#include "platform/dao/dao.h"

#include <QString>

namespace VolyraNumbering {

// The cages of the races of category `codeCat` (one character).
void NumeroteCollection(dao::Database& db, const QString& codeCat, bool numeroteNCol);
// Every one-character category of Categorie, then the row AV/NCOLLEC (On True); one transaction.
void NumeroteCollections(dao::Database& db);

} // namespace VolyraNumbering
