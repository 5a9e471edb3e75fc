#pragma once
// The counts of the counts window: the registered cages (InsDet) by cage type, size, age, race
// code and category, the cages per breeder and per club, the participating breeders per club and
// the exhibitors by dispatch or return mode. Each count is one statement: its read lock, from its
// first row to its last, makes what it prints one moment of the show, the names with the cages,
// however often the other stations commit, and a commit waits for that one statement at most.
// The counts over the cages read the cages grouped by their own keys and the small name tables
// beside them in that statement, and join and group them in memory into exactly what one GROUP BY
// ... ORDER BY over the joined tables gives (no lookup per cage), a group whose texts differ only
// by case or accents showing its least text byte-wise. Rows come as cell texts with the colour the
// row takes; counters are 32-bit.
#include "platform/dao/currency.h"
#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace VolyraCounts {

enum class Couleur { Aucune, Rouge, Bleu, Cyan };

struct LigneCompte {
    QStringList cellules;
    Couleur couleur = Couleur::Aucune;
};
using Lignes = std::vector<LigneCompte>;

// Test seam: called after each row of a count's statement over the cages, its read lock held.
extern std::function<void()> PointLecture;

// An amount in the station's currency format, with its own decimals.
QString FormatMonnaie(const dao::Currency& montant);

// "par Type": type, its name (empty when the type has no TypeCage row), number of cages.
Lignes CompteParType(dao::Database& db);
// "par Taille": size, the name of its TC row or "Taille non trouvé" (red), number of cages.
Lignes CompteParTaille(dao::Database& db);
// "Adulte/Jeu": "Jeunes" first, then "Adultes", each with its number of cages.
Lignes CompteAdulteJeune(dao::Database& db);
// "par Code": race code, the race's names, number of cages; a code missing from Animaux reads
// "Code de race Inconnue" (red) and is counted in `inconnues`.
Lignes ListeParCode(dao::Database& db, long& inconnues);
// The name of a race as the code list shows it: Nom alone when the second line is empty or
// blanks, else Nom trimmed, " -/- " and Nom2.
QString NomRace(const QVariant& nom, const QVariant& nom2);
// "Catégorie": per category (blue) and race group (dark cyan) a row carrying its number of cages
// and the sum of its sale prices, then the race group's rows per size.
Lignes ListeParCategorie(dao::Database& db);

// "Eleveur": cages per breeder name (cages of an unknown breeder are not counted).
Lignes CompteParEleveur(dao::Database& db);
// "Cage Société": cages per club name of their breeder; unknown breeder or club on an empty name.
Lignes CompteParSociete(dao::Database& db);
// "Eleveur Société": participating breeders per club, the largest count first.
Lignes CompteEleveurSociete(dao::Database& db);
// "Mode Envoi" (retour false) and "Mode Retour": each registered exhibitor with his mode number,
// name, postcode, town, crates and grouping partner, by mode, postcode as text and name.
Lignes ListeParMode(dao::Database& db, bool retour);

} // namespace VolyraCounts
