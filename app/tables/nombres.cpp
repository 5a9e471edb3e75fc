/*
 * Turns typed text into numbers and amounts, and values back into text with a decimal comma. The
 * readers first ask the core's EstNumerique, then convert a cleaned copy, and give nothing when
 * either step refuses. LitEntier builds on LitNombre and adds the range.
 */
#include "app/tables/nombres.h"

#include "core/app/monnaie.h"
#include "core/app/saisie.h"

#include <QLocale>

#include <cmath>

namespace VolyraTables {

namespace {
QString sansSeparateurs(const QString& texte) {
    QString t = texte.trimmed();
    // Ordinary, no-break and narrow no-break spaces are dropped, so "1 234,5" becomes "1234.5".
    t.remove(QLatin1Char(' ')).remove(QChar(0xA0)).remove(QChar(0x202F));
    return t.replace(QLatin1Char(','), QLatin1Char('.'));
}
} // namespace

std::optional<double> LitNombre(const QString& texte) {
    if (!ModVOLYRA::EstNumerique(texte)) return std::nullopt;
    bool ok = false;
    const double v = sansSeparateurs(texte).toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

std::optional<int> LitEntier(const QString& texte, int mini, int maxi) {
    const std::optional<double> v = LitNombre(texte);
    // The range is tested on the double before the cast, which is undefined for a value an int
    // cannot hold. "3,0" passes as 3.
    if (!v || *v != std::floor(*v) || *v < mini || *v > maxi) return std::nullopt;
    return static_cast<int>(*v);
}

std::optional<dao::Currency> LitMonnaie(const QString& texte) {
    QString t = texte;
    // The symbol of the text shown (the regional one) as well as the euro sign typed.
    t.remove(QLocale().currencySymbol()).remove(QChar(0x20AC)).remove(QChar(0xA0)).remove(QChar(0x202F));
    if (!ModVOLYRA::EstNumerique(t)) return std::nullopt;
    dao::Currency c;
    if (!dao::Currency::parse(sansSeparateurs(t), c)) return std::nullopt;
    return c;
}

dao::Currency MonnaieDe(const QVariant& valeur) {
    if (valeur.typeId() == qMetaTypeId<dao::Currency>()) return valeur.value<dao::Currency>();
    return dao::Currency::fromDouble(valeur.toDouble());
}

QString TexteNombre(double valeur) {
    QString t = QString::number(valeur, 'g', 7);
    // The 'g' format turns to an exponent for large and very small values: 12345678 gives
    // 1.234568e+07, so it is written again as 12345678.000000 and cut to 12345678.
    if (t.contains(QLatin1Char('e'))) {
        t = QString::number(valeur, 'f', 6);
        // The test for a point ends the loop before it reaches zeros of the whole part:
        // 20000000.000000 stops at 20000000.
        while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.'))))
            t.chop(1);
    }
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString TexteMontant(const dao::Currency& montant) {
    return montant.toString().replace(QLatin1Char('.'), QLatin1Char(','));
}

QString TexteMonnaie(const dao::Currency& montant) {
    return ModVOLYRA::TexteMonnaie(montant, ModVOLYRA::DecimalesRegionales);
}

} // namespace VolyraTables
