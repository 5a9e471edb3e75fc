#pragma once
// The sort orders of the cage numbering: the criteria offered (table TriCage), the orders chosen
// (table TriByCat, code "A" for the common order, "0" to "9" for a category's own), the rule of
// the inverse pairs and the ORDER BY clause of an order. The clause is built from this file's own
// list of the known criteria, by number: the text stored in TriCage.Zone never reaches the SQL.
#include "platform/dao/dao.h"

#include <QString>
#include <vector>

namespace VolyraNumbering {

// The criterion "11 - N° Collection", offered only while collections are managed.
inline constexpr int CritereCollection = 11;
// The common order's code in TriByCat.
inline const QString CodeCommun = QStringLiteral("A");

struct Critere {
    int Numero = 0;
    QString Texte;
};

// The ORDER BY fragment of a known criterion (1 to 11), empty for any other number.
QString ClauseTri(int numero);
// The clause of an order: the fragments of its known criteria, in order, then the cage's
// identifier so that cages equal on every criterion keep their order of registration.
QString ClauseOrdre(const std::vector<int>& ordre);

// 4, 3, 10, 9 for 3, 4, 9, 10 (adult/young pairs); 0 for the other criteria.
int CritereInverse(int numero);
// False when the order already holds the inverse of the criterion.
bool AjoutPermis(const std::vector<int>& ordre, int numero);

// What the two lists of the window show for one stored order.
struct Listes {
    std::vector<Critere> Champs; // offered and not used, in criterion order
    std::vector<Critere> Ordre;  // the stored order, top first
};
// The criteria of TriCage in number order (rows without a caption left out, criterion 11 only
// with collections); the stored order of `code` takes its criteria out of them, a number that
// finds none (absent, not offered, met twice) being passed over.
Listes ChargeListe(dao::Database& db, const QString& code, bool collections);
// Stores the order as the rows 1 to n of `code`, in one transaction: rows whose criterion is
// unchanged are left, the others rewritten, those beyond n deleted.
void SauveTriCat(dao::Database& db, const QString& code, const std::vector<int>& ordre);
// The stored order of `code` as the numbering reads it: the criteria present in TriCage, by Ordre.
std::vector<int> OrdreEnregistre(dao::Database& db, const QString& code);
// The digits among `chiffres` whose code has no stored row at all.
std::vector<int> CategoriesSansTri(dao::Database& db, const std::vector<int>& chiffres);

} // namespace VolyraNumbering
