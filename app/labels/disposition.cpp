/*
 * Converts between stored millimetres and preview twips, and between the numbers of the field
 * dialog and what is typed or stored. MmDeTwips and DansApercu both end in ArrondiPair, so ties
 * round the same way in both. No state is kept, so the functions can be called in any order.
 */
#include "app/labels/disposition.h"

#include "platform/ui/forme.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Voly_Eti {

long ArrondiPair(double v) {
    // For 141.7 / 56.68 this step settles the quotient on 2.5, and the next one gives 2.
    const double propre = std::round(v * 1e6) / 1e6;
    return static_cast<long>(std::nearbyint(propre));
}

int MmDeTwips(double twips) {
    return static_cast<int>(ArrondiPair(twips / TwipsParMm));
}

QPointF BorneDeplacement(QPointF demande, double largeurApercu, double hauteurApercu, double largeurChamp,
                         double hauteurChamp) {
    return ui::BorneDeplacement(demande, largeurApercu, hauteurApercu, largeurChamp, hauteurChamp,
                                MargeBasDeplacement);
}

int DansApercu(int positionMm, double tailleApercu, double tailleChamp) {
    int p = positionMm;
    // A field of 1134 twips in a preview of 5668 leaves 4534, so 90 mm (5101.2 twips) comes back
    // to 80. A field much larger than the preview gives a negative here and ends at 1.
    if (tailleApercu - tailleChamp < p * TwipsParMm) p = MmDeTwips(tailleApercu - tailleChamp);
    return p < 0 ? 1 : p;
}

bool SurLApercu(int positionMm, double tailleApercu) {
    return positionMm >= 0 && positionMm * TwipsParMm < tailleApercu;
}

QString TexteStatut(int gaucheMm, int hautMm) {
    return QStringLiteral("Largeur =%1 - Hauteur =%2").arg(gaucheMm).arg(hautMm);
}

QString AideChamp(const QString& titre) {
    return QStringLiteral("Bouton Gauche pour Déplacer, Bouton Droit pour Police du champs : ") + titre;
}

QString LegendeChamp(const QString& constante, const QString& valeur) {
    return constante.isEmpty() ? valeur : constante + QLatin1Char(' ') + valeur;
}

std::optional<int32_t> EntierSaisi(const QString& texte) {
    QString t = texte.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    const double r = std::nearbyint(v);
    // Tested before the cast, which is undefined for a value outside int32_t.
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(r);
}

int ValeurCouleur(int rouge, int vert, int bleu) {
    // Red takes the low byte: (255, 128, 0) gives 255 + 128 × 256 = 33023.
    return (rouge & 0xFF) | ((vert & 0xFF) << 8) | ((bleu & 0xFF) << 16);
}

Rvb CouleurDeValeur(int valeur) {
    return {valeur & 0xFF, (valeur >> 8) & 0xFF, (valeur >> 16) & 0xFF};
}

} // namespace Voly_Eti
