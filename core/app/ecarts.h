#pragma once
// What the user is told when a save finds fields that he changed and that another station changed
// too since his load (dao::WriteBack keeps the other station's value): one line per field.
#include "platform/dao/writeback.h"

#include <QString>
#include <map>
#include <vector>

namespace ModVOLYRA {

// A stored value as the windows show it: an amount in the show's currency format, Oui/Non, a
// Single with the precision it has, "(vide)" for Null or an empty text.
QString TexteValeur(const QVariant& v);

// "<où>, <caption> : <stored> gardé, <typed> saisi ici non enregistré", captions by field name
// (the field's name when it has none).
QString LigneEcart(const QString& ou, const QString& libelle, const QString& stocke, const QString& saisi);
QStringList LignesEcarts(const QString& ou, const std::vector<dao::FieldConflict>& ecarts,
                         const std::map<QString, QString>& libelles);

// The whole message, empty without lines: "Modifié sur un autre poste depuis son chargement" and
// the lines.
QString AvisEcarts(const QStringList& lignes);

} // namespace ModVOLYRA
