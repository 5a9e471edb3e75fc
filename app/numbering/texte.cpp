/*
 * Converts numbers to and from text with a decimal comma, and brings database values to one money
 * type.
 */
#include "app/numbering/texte.h"

namespace VolyraNumbering {

QString TexteNombre(double valeur) {
    return QString::number(valeur, 'g', 7).replace(QLatin1Char('.'), QLatin1Char(','));
}

dao::Currency Monnaie(const QVariant& valeur) {
    // A value that is already Currency is returned as it is, without a detour through double.
    if (valeur.typeId() == qMetaTypeId<dao::Currency>()) return valeur.value<dao::Currency>();
    return dao::Currency::fromDouble(valeur.toDouble());
}

std::optional<double> LitNombre(const QString& texte) {
    QString t = texte.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || t.isEmpty()) return std::nullopt;
    return v;
}

} // namespace VolyraNumbering
