#pragma once
// The arithmetic of the field layout designer, without widgets: the clamping of a dragged field
// inside the preview, twips back to whole millimetres, the keeping of a loaded field inside the
// preview, the captions and status texts of the preview, and the numbers of the field dialog.
#include <QPointF>
#include <QString>
#include <cstdint>
#include <optional>

namespace Voly_Eti {

// Twips per millimetre of every label layout (not 1440 / 25.4).
inline constexpr double TwipsParMm = 56.68;
// A dragged field stays this far above the preview's bottom edge at least (twips).
inline constexpr double MargeBasDeplacement = 100;
// The field of the return cheque that shows the amount in words, and its sample amount.
inline constexpr int ChampMontantLettres = 1;
inline constexpr double MontantExemple = 341.12;

// A number rounded to the nearest whole number, halves to the even neighbour (the binary error of
// a product such as 56.68 × n is taken off first, so exact halves stay halves).
long ArrondiPair(double v);
// Twips to whole millimetres, halves to even.
int MmDeTwips(double twips);

// Where a dragged field goes: the left and top asked (twips inside the preview) held by the lower
// bounds, then the upper bounds, in this order: a field wider than the preview ends left of it.
QPointF BorneDeplacement(QPointF demande, double largeurApercu, double hauteurApercu, double largeurChamp,
                         double hauteurChamp);

// A stored position (mm) of a field of the given size (twips) kept inside a preview of the given
// size (twips): pulled back so the field ends on the far edge, then a negative position is 1 mm.
int DansApercu(int positionMm, double tailleApercu, double tailleChamp);

// A stored position (mm) that lies on a preview of the given size (twips): kept as it is on load.
bool SurLApercu(int positionMm, double tailleApercu);

// The status of a field being dragged: its left and top in millimetres.
QString TexteStatut(int gaucheMm, int hautMm);
// The help text over a field.
QString AideChamp(const QString& titre);
// What a preview field shows: the value alone when there is no constant, else the constant, one
// blank and the value.
QString LegendeChamp(const QString& constante, const QString& valeur);

// A box of the field dialog: a whole 32-bit number (a decimal, with "," or ".", rounded to the
// nearest, halves to even); none when the text is empty, no number or beyond the 32-bit range.
std::optional<int32_t> EntierSaisi(const QString& texte);

// A colour as the layouts store it (an RGB value, 255 red) and back.
int ValeurCouleur(int rouge, int vert, int bleu);
struct Rvb {
    int rouge, vert, bleu;
};
Rvb CouleurDeValeur(int valeur);

} // namespace Voly_Eti
