/*
 * Does the arithmetic of a print run: where a label and its fields fall on the sheet, which cage
 * ranges are accepted, and how the preview list counts and cuts its lines. PlaceEtiquette turns a
 * running number into page, column and row, and PositionChamp turns column and row into twips. The
 * functions keep no state, so they can be called in any order.
 */
#include "app/labels/planche.h"

#include "core/common/gestionerr.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Voly_Eti {

namespace {
constexpr double TwipsParMm = 56.68;
} // namespace

// 12.5 mm gives 708.5 and goes down to 708, while 37.5 mm gives 2125.5 and goes up to 2126, the
// even neighbour each time. The range test is written as a negation so that NaN is refused too.
long Twips(double mm) {
    const double t = mm * TwipsParMm;
    // Products like 56.68 × 117 carry a binary error far below a twip: decide on the value
    // rounded to a millionth, so that exact halves go to the even neighbour.
    const double propre = std::round(t * 1e6) / 1e6;
    // A place no page holds (a model's sizes far beyond any sheet) is no place to print at.
    if (!(std::fabs(propre) <= std::numeric_limits<int>::max()))
        throw ModGestionErr::Erreur(6, QStringLiteral("Dépassement de capacité"));
    const double bas = std::floor(propre);
    const double reste = propre - bas;
    if (reste > 0.5) return static_cast<long>(bas) + 1;
    if (reste < 0.5) return static_cast<long>(bas);
    return std::fmod(bas, 2.0) == 0.0 ? static_cast<long>(bas) : static_cast<long>(bas) + 1;
}

// The whole distance is summed in millimetres and rounded once, so rounding errors do not add up
// across the sheet. With margins 4 and 12, labels of 70 x 37 and gaps 2 and 1, the corner at
// column 2, row 2 is 76 and 50 mm, or 4308 and 2834 twips.
QPoint PositionChamp(const Modele& m, int c, int r, int posL, int posH) {
    const double x = m.MarGauche + (c - 1) * (m.Largeur + m.EspLar) + posL;
    const double y = m.MarHaut + (r - 1) * (m.Hauteur + m.EspHaut) + posH;
    return QPoint(static_cast<int>(Twips(x)), static_cast<int>(Twips(y)));
}

int ParPlanche(int nbrLar, int nbrHaut) {
    return std::max(1, nbrLar) * std::max(1, nbrHaut);
}

Place PlaceEtiquette(int n, int nbrLar, int nbrHaut) {
    const int lar = std::max(1, nbrLar);
    const int parPage = ParPlanche(nbrLar, nbrHaut);
    // On a 3 x 8 sheet, n = 23 is column 3, row 8 of page 0; n = 24 is column 1, row 1 of page 1
    // and asks for a new page.
    const int dansPage = n % parPage;
    return {n / parPage, dansPage % lar + 1, dansPage / lar + 1, n > 0 && dansPage == 0};
}

long ValeurNumero(const QString& texte) {
    const QString t = texte.trimmed();
    qsizetype n = 0;
    if (n < t.size() && (t[n] == QLatin1Char('-') || t[n] == QLatin1Char('+'))) ++n;
    while (n < t.size() && t[n].isDigit() && t[n].unicode() < 128) ++n;
    bool ok = false;
    const long v = t.left(n).toLong(&ok);
    // "12b" gives 12; a lone sign, a text without leading digits or a number too large for a long
    // gives 0.
    return ok ? v : 0;
}

QString RefusLancement(const QString& type, const QString& de, const QString& a) {
    const long premier = ValeurNumero(de);
    const long dernier = ValeurNumero(a);
    // The order is checked first, so the difference tested next is not negative. Two blank boxes
    // both read as 0 and pass.
    if (dernier < premier) return QStringLiteral("Erreur N° de cage 1 > numéro de cage 2");
    if (type == QLatin1String("1") && dernier - premier > 30000)
        return QStringLiteral("Impossible d'imprimer plus de 30.000 cages, faite le en plusieurs fois");
    return QString();
}

} // namespace Voly_Eti

namespace Liste_Etiq {

QString TexteCompte(int n, int s) {
    // At least one label a sheet, which avoids a division by zero. At 24 a sheet, 23 labels show
    // no page count, 24 make "1 pages" and 25 make "1 pages et 1 etiquettes".
    s = std::max(1, s);
    const int p = n / s;
    const int r = n - s * p;
    if (p <= 0) return QString::number(n) + " etiquettes";
    if (r <= 0) return QString::number(n) + " etiquettes soit " + QString::number(p) + " pages";
    return QString::number(n) + " etiquettes soit " + QString::number(p) + " pages et " + QString::number(r) +
           " etiquettes";
}

Bloc BlocSelection(int ligne, int autreBout) {
    return {std::min(ligne, autreBout), std::max(ligne, autreBout)};
}

int LigneApresRetrait(Bloc bloc, int avant) {
    const int reste = avant - (bloc.derniere - bloc.premiere + 1);
    if (reste <= 0) return 0;
    // The line that moved up into the gap is chosen, or the new last one: from 5 lines, removing 2
    // to 3 gives row 2, removing 4 to 5 gives row 3.
    return std::min(bloc.premiere, reste);
}

} // namespace Liste_Etiq
