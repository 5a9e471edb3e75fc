#pragma once
// What the user is told when a save finds fields that he changed and that another station changed
// too since his load (dao::WriteBack keeps the other station's value): one line per field; or that
// another station deleted the row meanwhile. EcritChangements is the write-back of every window
// that saves a row it loaded earlier.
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
// "Supprimé sur un autre poste depuis son chargement", the row's name and that nothing was stored.
QString AvisSupprime(const QString& ou);

struct Reecriture {
    bool supprimee = false; // deleted at another station since the load: nothing written
    QStringList ecrits;     // the fields written
    QStringList ecarts;     // the fields changed here and there (LignesEcarts), the other value kept
    QString avis;           // what the user is told: the deletion or the lines, empty when neither
};
// Writes back the row of `table` found by `cle` (dao::WriteBack of `champs`, each with the value
// stored at the load and, where the window writes another form, its own form of it), named `ou`
// in what the user is told, fields by their captions.
Reecriture EcritChangements(dao::Database& db, const QString& table, const dao::RowKey& cle,
                            const std::vector<dao::FieldChange>& champs, const QString& ou,
                            const std::map<QString, QString>& libelles);

} // namespace ModVOLYRA
