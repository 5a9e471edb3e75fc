// The letters window's settings as values.
#include "app/letters/reglages.h"

namespace VolyraLetters {

std::optional<double> ColonneLettre::mm() const {
    bool ok = false;
    const double v = QString(largeur).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

} // namespace VolyraLetters
