#pragma once
// Table Cat_TypeCage: for a category and a cage type, the least and greatest number of cages
// of that type in one collection of that category. A pair exists once (key Cat, TypeCage).
#include "platform/dao/dao.h"
#include "platform/dao/writeback.h"

#include <QString>
#include <optional>
#include <vector>

namespace VolyraTables {

struct Limite {
    QString Cat, TypeCage;
    int Mini = 0, Maxi = 0;
    QString LibelleCat, LibelleType; // "1 - Grands", or "1 - Non trouvé"
    dao::StoredRow Stocke = {};      // the pair as stored when read (LitLimite)
};
// In key order, with the names of the category and the type.
std::vector<Limite> ListeLimites(dao::Database& db);

// The entries of the two choice lists: "code - name"; categories only (one-character codes).
QStringList ChoixCategoriesLimites(dao::Database& db);
QStringList ChoixTypesLimites(dao::Database& db);

// The pair as stored (without the names), a Null limit read as 0.
std::optional<Limite> LitLimite(dao::Database& db, const QString& cat, const QString& typeCage);
// Checks the limits and writes the pair, found by its key: a new pair (creation) must not
// exist yet, a change needs it. Empty on success, else the message and nothing written. With the
// pair as the frame loaded it (`chargee`, read by LitLimite), a change writes only the limit
// changed since; one another station changed too keeps its value and `avis` names it.
QString EnregistreLimite(dao::Database& db, const Limite& l, bool creation, const Limite* chargee = nullptr,
                         QString* avis = nullptr);
void SupprimeLimite(dao::Database& db, const QString& cat, const QString& typeCage);

} // namespace VolyraTables
