#pragma once
// What the user is told when a save finds fields that he changed and that another station changed
// too since his load (dao::WriteBack keeps the other station's value): one line per field; or that
// another station deleted the row meanwhile. EcritChangements is the write-back of every window
// that saves a row it loaded earlier. The wording is the tools' too (core/common/avisecarts.h);
// here amounts take the show's currency format.
#include "core/common/avisecarts.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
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

// One value of a layout row of Etiq2 (a label kind, the catalogue's levels, the cages-for-sale
// page) as a window writes it: the field, its caption in what the user is told, the window's form
// of it at the load and now.
struct ValeurDisposition {
    QString Champ, Libelle;
    QVariant Montree, Saisie;
};
// One field of a layout row as a window writes it from its own form `T` of the row: the field,
// its caption in what the user is told, its value.
template <class T> struct ChampDisposition {
    const char* nom;
    const char* libelle;
    QVariant (*valeur)(const T&);
};
// The values of the fields `champs` of a row the window showed as `montree` and writes as `saisie`.
template <class T, size_t N>
std::vector<ValeurDisposition> ValeursDisposition(const ChampDisposition<T> (&champs)[N], const T& montree,
                                                  const T& saisie) {
    std::vector<ValeurDisposition> v;
    for (const ChampDisposition<T>& c : champs)
        v.push_back(
            {QString::fromLatin1(c.nom), QString::fromUtf8(c.libelle), c.valeur(montree), c.valeur(saisie)});
    return v;
}
// The captions of the values of `valeurs` changed since the load.
QStringList Saisis(const std::vector<ValeurDisposition>& valeurs);
struct LigneReecrite : Reecriture {
    std::optional<dao::StoredRow> stockee; // the row as stored after the write, none when gone
    QString ou;                            // the row as the user is told of it
    QStringList saisis;                    // captions of the values changed here since the load
    QStringList enregistres;               // captions of the values written
};
// Writes back the layout row `codeEt`, `code`, `seq` that a window loaded as `chargee`: each
// value through dao::ChangeOf and EcritChangements, the row named `ou`. A row deleted at another
// station since the load is made again as shown under `titre` when one is given; otherwise
// nothing is written and `avis` tells it (AvisSupprime).
LigneReecrite EcritLigneDisposition(dao::Database& db, const QString& codeEt, const QString& code, int seq,
                                    const dao::StoredRow& chargee,
                                    const std::vector<ValeurDisposition>& valeurs, const QString& ou,
                                    const std::optional<QString>& titre = std::nullopt);

// What a save of several rows tells the user: the values changed here that another station
// changed too (LignesEcarts, its value kept), the rows it deleted meanwhile, and, beside a
// deletion, what the save did store, so that a row gone is never told as the whole save lost.
struct AvisReecritures {
    QStringList ecarts;
    QStringList supprimees;  // "<row>", with what was typed in it here and is not stored
    QStringList enregistres; // "<row> : <captions>" of each row written
    QStringList absentes;    // "<row> : <captions>" typed over a row the load did not find
    // The lines of one row written back.
    void Ajoute(const LigneReecrite& r);
    // Values typed over the row `ou` that the load did not find: nothing is written, and the user
    // is told when anything was typed.
    void AjouteAbsente(const QString& ou, const std::vector<ValeurDisposition>& valeurs);
    // AvisEcarts of the lines; then, a blank line between, the rows deleted and what was stored
    // ("Rien n'a été enregistré." when nothing); then what was typed over rows missing at the load;
    // empty when none.
    QString Texte() const;
};

} // namespace ModVOLYRA
