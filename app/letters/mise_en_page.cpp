/*
 * Turns measured heights into rows per page and a number of rows into pages. CalculeCapacites
 * gives the capacities, Equilibre finds the page count and lowers them to an even spread, and
 * RangsParPage fills the pages from the result. EstLigneBague stands apart and only compares cage
 * numbers.
 */
#include "app/letters/mise_en_page.h"

#include "core/common/gestionerr.h"

#include <algorithm>
#include <cmath>

namespace VolyraLetters {

namespace {
int nearest(double x) {
    return static_cast<int>(std::nearbyint(x));
} // halves to even
int lignes(double hauteur, double pas) {
    return static_cast<int>(std::floor(hauteur / pas));
}
} // namespace

Capacites CalculeCapacites(const Mesures& m) {
    const double fixe = (m.mrgSecu + 96) * PixelMM; // page furniture and the safety margin
    const double fin = (m.mrgSecu + 96 + m.reserveFin) * PixelMM;
    const double haut = m.memo == PositionMemo::Haut ? m.hauteurMemo : 0;
    const double bas = m.memo == PositionMemo::Bas ? m.hauteurMemo : 0;
    const double h = m.scaleHeight;
    // The values follow the field order of Capacites: complete, premiere, suivante, derniere. A
    // page too small gives zero or a negative count, which suffisantes() reports for the last
    // three.
    return {lignes(h - (m.hauteurTexte2 + m.hauteurTexte1 + fin + m.hauteurMemo), m.hauteurLigne),
            lignes(h - (m.hauteurTexte1 + fixe + haut), m.hauteurLigne), lignes(h - fixe, m.hauteurLigne),
            lignes(h - (m.hauteurTexte2 + fin + bas), m.hauteurLigne)};
}

Pagination Equilibre(int aLire, const Capacites& c, Reliquat reliquat) {
    Pagination p{1, c, 0};
    if (aLire <= c.complete) return p;
    int reste = aLire - c.premiere;
    p.nbrPages = 2;
    if (reste > c.derniere) {
        reste -= c.derniere;
        // Absorbe: a single row left over adds no page, the balancing absorbs it or the guard
        // ends it. NouvellePage: the pages then hold every row, so the balancing always ends.
        const int seuil = reliquat == Reliquat::Absorbe ? 1 : 0;
        // This ends only if suivante is at least 1. With capacities 20, 25 and 15 (first, further,
        // last), 50 rows leave 30, then 15 after the last page, so one further page is added.
        while (reste > seuil) {
            ++p.nbrPages;
            reste -= c.suivante;
        }
    }
    const int moyenne = nearest(static_cast<double>(aLire) / p.nbrPages);
    int P = std::min(moyenne, c.premiere), S = std::min(moyenne, c.suivante),
        D = std::min(moyenne, c.derniere);
    // Any positive value would do here: it only forces a first pass. In the same example the mean
    // is 17, giving 17, 17 and 15; one pass makes 18, 18 and 15, which hold the 50 rows.
    reste = moyenne;
    while (reste > 0) {
        ++p.antiBoucle;
        if (P < c.premiere) ++P;
        if (S < c.suivante) ++S;
        if (D < c.derniere) ++D;
        reste = p.nbrPages > 2 ? aLire - ((p.nbrPages - 2) * S + P + D) : aLire - (P + D);
        // With 36 rows and the same capacities, Absorbe keeps two pages that hold 35 at most, so
        // the remainder would stay at 1 forever.
        if (p.antiBoucle > 50 && reste == 1) {
            reste = 0;
            ModGestionErr::EcritLog(QStringLiteral("AntiBoucle=") + QString::number(p.antiBoucle));
        }
    }
    p.capacites.premiere = P;
    p.capacites.suivante = S;
    p.capacites.derniere = D;
    return p;
}

std::vector<int> RangsParPage(int aLire, const Pagination& p) {
    return RangsParPage(std::vector<int>(static_cast<size_t>(std::max(aLire, 0)), 1), p);
}

std::vector<int> RangsParPage(const std::vector<int>& lignes, const Pagination& p) {
    std::vector<int> pages;
    int rangs = 0, occupees = 0;
    for (const int l : lignes) {
        const int capacite = pages.empty() ? p.capacites.premiere : p.capacites.suivante;
        // Testing rangs first lets a row taller than the page take a page of its own instead of
        // leaving an empty one before it.
        if (rangs > 0 && occupees + l > capacite) {
            pages.push_back(rangs);
            rangs = occupees = 0;
        }
        ++rangs;
        occupees += l;
    }
    if (rangs > 0) pages.push_back(rangs);
    return pages;
}

bool EstLigneBague(const QVariant& nCage, qlonglong nCageCourante) {
    if (nCage.isNull()) return false;
    const qlonglong n = nCage.toLongLong();
    return n > 0 && n == nCageCourante;
}

} // namespace VolyraLetters
