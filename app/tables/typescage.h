#pragma once
// Table TypeCage: the kinds of cage a breeder registers, coded "1" to "9" then "A" to "Z"
// (35 at most), with the fee per cage, animals per cage, several-sales flag and short name.
#include "platform/dao/dao.h"
#include "platform/dao/writeback.h"

#include <QString>
#include <optional>
#include <vector>

namespace VolyraTables {

constexpr int NbrMaxTypesCage = 35;

struct TypeCage {
    QString Type, Nom, NomCourt;
    dao::Currency Prix;
    int NbrA = 0;
    bool VteM = false;
    dao::StoredRow Stocke = {}; // the row as stored when read
};

std::vector<TypeCage> ListeTypesCage(dao::Database& db); // in code order
std::optional<TypeCage> LitTypeCage(dao::Database& db, const QString& code);
// The first code of the list that no type uses; empty when all 35 are used.
QString ProchainCodeTypeCage(dao::Database& db);
// Checks the name and short name, then adds or updates the row of that code. With the type as the
// frame loaded it (`chargee`), a stored type gets only the fields changed since (a Null price the
// frame shows as 0 stays Null until a price is typed); the fields another station changed too keep
// its value and `avis` names them. A loaded type that another station deleted meanwhile is not
// added again: the refusal says so.
QString EnregistreTypeCage(dao::Database& db, const TypeCage& t, const TypeCage* chargee = nullptr,
                           QString* avis = nullptr);

struct UsageTypeCage {
    int Limites = 0; // rows of Cat_TypeCage
    int Cages = 0;   // registered cages
    int Points = 0;  // rows of ParamPoint
};
UsageTypeCage UsageDuTypeCage(dao::Database& db, const QString& code);
// Deletes the type, its limits and its points at once; refused (message) while a cage has it.
QString SupprimeTypeCage(dao::Database& db, const QString& code);

} // namespace VolyraTables
