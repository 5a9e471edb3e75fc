#pragma once
// The page arithmetic of a letter: row capacities from the page's measures, the page count and
// the even spread of the rows, the pages the rows then fill, and which rows are ring lines.
#include <QVariant>
#include <vector>

namespace VolyraLetters {

constexpr double PixelMM = 56.68; // twips per millimetre, as the letters have always used

// Where the registration memo goes ("Non", "Haut de page", "Bas de page").
enum class PositionMemo { Non, Haut, Bas };

// Heights in twips, measured at 12 pt; the memo height is 0 when no memo is printed.
struct Mesures {
    double scaleHeight = 0;
    double hauteurTexte1 = 0, hauteurTexte2 = 0, hauteurMemo = 0;
    double hauteurLigne = 1;
    int mrgSecu = 0; // millimetres
    PositionMemo memo = PositionMemo::Non;
    // Millimetres more kept free on the page that ends the letter (the return letter's money
    // box: 36), taken off the one-page and the last page's capacities.
    int reserveFin = 0;
};

struct Capacites {
    int complete = 0, premiere = 0, suivante = 0, derniere = 0;
    // False when a page cannot hold one row: "Taille de la page trop petite".
    bool suffisantes() const { return premiere >= 1 && suivante >= 1 && derniere >= 1; }
};

Capacites CalculeCapacites(const Mesures& m);

struct Pagination {
    int nbrPages = 1;
    Capacites capacites; // after balancing
    int antiBoucle = 0;  // balancing passes
};

// What a single row left over after the first, the further and the last pages does: it is
// absorbed by the balancing (the confirmation letter), or adds a page like any other (the return
// letter, whose last page must keep room for its money box).
enum class Reliquat { Absorbe, NouvellePage };

// Page count and balancing of `aLire` rows; the guard ends the balancing after 51 passes when
// one row cannot be placed and writes "AntiBoucle=" and the count to the log.
Pagination Equilibre(int aLire, const Capacites& c, Reliquat reliquat = Reliquat::Absorbe);

// The rows each page holds: the first page at most its capacity, every later one at most the
// further pages' capacity; a page is begun only for a row that remains, so the closing text
// and the memo stay on the page of the last row.
std::vector<int> RangsParPage(int aLire, const Pagination& p);
// The same when a row takes several lines (its cage's blank lines): `lignes` per row, the
// capacities counted in lines; a row never leaves part of its lines on the next page.
std::vector<int> RangsParPage(const std::vector<int>& lignes, const Pagination& p);

// A row of the same cage as the row before it is a ring line; a cage without its number yet
// (Null or 0) is never one, so every unnumbered cage prints its own row.
bool EstLigneBague(const QVariant& nCage, qlonglong nCageCourante);

} // namespace VolyraLetters
