#pragma once
// What the user is told when a save writes back a row loaded earlier (dao::WriteBack) and finds
// fields that he changed and that another station changed too since his load (the other
// station's value is kept), or that another station deleted the row meanwhile. The one wording
// of the main program (ModVOLYRA::EcritChangements adds the show's currency format) and of the
// tool programs, which do not link the main program's core.
#include "platform/dao/writeback.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

namespace ModAvisEcarts {

// A stored value as a window shows it: "(vide)" for Null or an empty text, Oui/Non, a Single with
// the precision it has, any other value as its text.
QString TexteValeur(const QVariant& v);
using TexteDeValeur = std::function<QString(const QVariant&)>;

// "<où>, <caption> : <stored> gardé, <typed> saisi ici non enregistré".
QString LigneEcart(const QString& ou, const QString& libelle, const QString& stocke, const QString& saisi);
// One line per field, captions by field name (the field's name when it has none).
QStringList LignesEcarts(const QString& ou, const std::vector<dao::FieldConflict>& ecarts,
                         const std::map<QString, QString>& libelles,
                         const TexteDeValeur& texte = TexteValeur);

// The whole message, empty without lines: "Modifié sur un autre poste depuis son chargement" and
// the lines.
QString AvisEcarts(const QStringList& lignes);
// "Supprimé sur un autre poste depuis son chargement", the row's name and that nothing was stored.
QString AvisSupprime(const QString& ou);
// The same for the rows `lignes` of a save of several, with what it stored of the others
// (`enregistres`, one line each), or that it stored nothing.
QString AvisSupprimes(const QStringList& lignes, const QStringList& enregistres);

struct Reecriture {
    bool supprimee = false; // deleted at another station since the load: nothing written
    QStringList ecrits;     // the fields written
    QStringList ecarts;     // the fields changed here and there (LignesEcarts), the other value kept
    QString avis;           // what the user is told: the deletion or the lines, empty when neither
};
// Writes back the row of `table` found by `cle` (dao::WriteBack of `champs`, each with the value
// stored at the load and, where the window writes another form, its own form of it), named `ou`
// in what the user is told, fields by their captions, values through `texte`.
Reecriture EcritChangements(dao::Database& db, const QString& table, const dao::RowKey& cle,
                            const std::vector<dao::FieldChange>& champs, const QString& ou,
                            const std::map<QString, QString>& libelles,
                            const TexteDeValeur& texte = TexteValeur);

} // namespace ModAvisEcarts
