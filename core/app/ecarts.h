#pragma once
// What the user is told when a save finds fields that he changed and that another station changed
// too since his load (dao::WriteBack keeps the other station's value): one line per field; or that
// another station deleted the row meanwhile. EcritChangements is the write-back of every window
// that saves a row it loaded earlier. The wording is the tools' too (core/common/avisecarts.h);
// here amounts take the show's currency format.
#include "core/common/avisecarts.h"

#include <QString>
#include <map>
#include <vector>

namespace ModVOLYRA {

using ModAvisEcarts::AvisEcarts;
using ModAvisEcarts::AvisSupprime;
using ModAvisEcarts::LigneEcart;
using ModAvisEcarts::Reecriture;

// A stored value as the windows show it: an amount in the show's currency format, Oui/Non, a
// Single with the precision it has, "(vide)" for Null or an empty text.
QString TexteValeur(const QVariant& v);

// The lines of ModAvisEcarts::LignesEcarts, values through TexteValeur.
QStringList LignesEcarts(const QString& ou, const std::vector<dao::FieldConflict>& ecarts,
                         const std::map<QString, QString>& libelles);

// Writes back the row of `table` found by `cle` (ModAvisEcarts::EcritChangements, values through
// TexteValeur).
Reecriture EcritChangements(dao::Database& db, const QString& table, const dao::RowKey& cle,
                            const std::vector<dao::FieldChange>& champs, const QString& ou,
                            const std::map<QString, QString>& libelles);

} // namespace ModVOLYRA
