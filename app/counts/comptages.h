#pragma once
// The counts of the counts window: the registered cages (InsDet) by cage type, size, age, race
// code and category, the cages per breeder and per club, the participating breeders per club and
// the exhibitors by dispatch or return mode. Names are joined in the same query, so no lookup runs
// per row. The counts over the cages read them by slices of `tranche` cage rows, each slice a short
// read of its own, without holding the show between them (the others are one statement through the
// yielding reader); what is printed together is one moment, the names and the totals with it: the
// count is read again when another station committed between its first and its last slice, and
// after a few such reads in one read transaction. The slices' groups are merged into exactly what
// one GROUP BY ... ORDER BY over the whole show gives, a group whose texts differ only by case or
// accents showing its least text byte-wise. Rows come as cell texts with the colour the row takes;
// counters are 32-bit.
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

// The cage rows a slice of the counts reads.
constexpr long CagesParTranche = 4000;

// Test seam: called between two slices of a count that are read as short reads of their own (no
// read of the show held), not between those of a count read in one read transaction.
extern std::function<void()> PointTranche;

// An amount in the station's currency format, with its own decimals.
QString FormatMonnaie(const dao::Currency& montant);

// "par Type": type, its name (empty when the type has no TypeCage row), number of cages.
Lignes CompteParType(dao::Database& db, long tranche = CagesParTranche);
// "par Taille": size, the name of its TC row or "Taille non trouvé" (red), number of cages.
Lignes CompteParTaille(dao::Database& db, long tranche = CagesParTranche);
// "Adulte/Jeu": "Jeunes" first, then "Adultes", each with its number of cages.
Lignes CompteAdulteJeune(dao::Database& db, long tranche = CagesParTranche);
// "par Code": race code, the race's names, number of cages; a code missing from Animaux reads
// "Code de race Inconnue" (red) and is counted in `inconnues`.
Lignes ListeParCode(dao::Database& db, long& inconnues, long tranche = CagesParTranche);
// The name of a race as the code list shows it: Nom alone when the second line is empty or
// blanks, else Nom trimmed, " -/- " and Nom2.
QString NomRace(const QVariant& nom, const QVariant& nom2);
// "Catégorie": per category (blue) and race group (dark cyan) a row carrying its number of cages
// and the sum of its sale prices, then the race group's rows per size.
Lignes ListeParCategorie(dao::Database& db, long tranche = CagesParTranche);

// "Eleveur": cages per breeder name (cages of an unknown breeder are not counted).
Lignes CompteParEleveur(dao::Database& db, long tranche = CagesParTranche);
// "Cage Société": cages per club name of their breeder; unknown breeder or club on an empty name.
Lignes CompteParSociete(dao::Database& db, long tranche = CagesParTranche);
// "Eleveur Société": participating breeders per club, the largest count first.
Lignes CompteEleveurSociete(dao::Database& db);
// "Mode Envoi" (retour false) and "Mode Retour": each registered exhibitor with his mode number,
// name, postcode, town, crates and grouping partner, by mode, postcode as text and name.
Lignes ListeParMode(dao::Database& db, bool retour);

} // namespace VolyraCounts
