#pragma once
// The rules of the transfer to the next show, without window: the version test of the current
// database, the creation of the next show's database with the structure of the current one,
// the copy of one table, the renumbering of races by name and the whole copy.
#include "tools/transfert/recodage.h"

#include "platform/dao/dao.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace ModTransfert {

// The program's version as the row MP/VERSION writes it: major, "0", minor (4.7 gives 407).
int VersionPgm();
// The version the database stores in MP/VERSION (its Nbr as a whole number); 0 without the row.
int VersionBase(dao::Database& db);

// True when both names lead to one file (device and inode), whatever their spelling; for a file
// that does not exist yet, when both names are the same absolute path without regard to case.
bool MemeFichier(const QString& a, const QString& b);

// The text of the version message, or "" when the database is at the program's version.
QString MessageVersion(int versionBase, const QString& chemin);

// Creates `cible` with every table of `source` whose attributes are 0 (fields, indexes,
// relations), no rows, and the property VersionVoly of the source (the program's own when the
// source has none). Built under a temporary name and put in place whole: 3204 when a file
// stands at `cible`.
void CopieBase(const QString& source, const QString& cible);

// Creates the code database of the renumbering (table Code: Avant, Apres, primary index Avant),
// replacing an older file.
void CreationBdCodeAni(const QString& chemin);
// Its path: "CopieAnimauxVolyra.Mdb" in the temporary folder.
QString CheminBdCodeAni();

// A number with leading zeros: value × 10^decimals written as a whole number, its last `largeur`
// characters or filled with "0" on the left.
QString FormatNumero(double valeur, int largeur, int decimales);

// The step of the renumbering of a race group of n races: 1000 ÷ n, a half going to the even
// number, and at least 1.
int PasRenumerotation(int n);
// The most races a group may hold for the four digits of its numbers.
inline constexpr int MaxRacesGroupe = 10000;

// Reports the progress of a table copy: the status text and the percentage done. Returns false
// when the user asked to stop: the copy then ends with Annulation and nothing is kept.
using Progression = std::function<bool(const QString& statut, float pourcent)>;
struct Annulation {};

// What translates a value of a field while a table is copied (the field's name in capitals,
// the value); returns the value to write.
using Traduction = std::function<QVariant(const QString& champ, const QVariant& valeur)>;

// Empties the table `table` of `cible` and copies into it every row of the table of that name
// in `source`, field by field and keeping every value (autonumbers included). Returns "" when
// copied, or the field-order warning when a field of the source has another name (or none) at
// its position in the target; the table is then left empty.
QString ChargeTable(dao::Database& source, dao::Database& cible, const QString& table,
                    const Traduction& traduit, const Progression& progression);

// The field-order warning of a copy; an empty `cible` says the field is missing in the target.
QString AvertissementChamp(const QString& table, int position, const QString& source, const QString& cible);

struct Options {
    bool TrieParNom = false;  // "Trier par Nom1": races renumbered by name within their group
    ModRecodage::Carte Carte; // otherwise: the re-coding of categories and race groups
    QString CheminCodes;      // the code database of the renumbering ("" = CheminBdCodeAni())
};

// Fills `cible` with every table of `source` in the order that its relations need, in one
// transaction, every table read from one moment of `source` (a snapshot beside `cible`, so that
// the stations may go on writing): committed when the end is reached, nothing kept otherwise (an error, a
// group of more than MaxRacesGroupe races, Annulation). Returns the "Erreur copie table : " warnings of the
// tables whose fields did not correspond (those tables stay empty, the others are copied).
QStringList Etape5(dao::Database& source, dao::Database& cible, const Options& options,
                   const Progression& progression);

// The table of the renumbering: old race code → new one (exposed for the tests).
QHash<QString, QString> Renumerotation(dao::Database& source);

} // namespace ModTransfert
