#include "core/app/monnaie.h"

#include "core/common/chaines.h"

#include "core/app/etat.h"
#include "core/app/tables.h"
#include "core/common/gestionerr.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace ModVOLYRA {

namespace {

[[noreturn]] void depassement() {
    throw ModGestionErr::Erreur(6, QStringLiteral("Dépassement de capacité"));
}

// The runtime's error for an empty value used as a number or a text.
[[noreturn]] void nullInterdit() {
    throw ModGestionErr::Erreur(94, QStringLiteral("Utilisation incorrecte de Null"));
}

QVariant ligneDevise(const QString& code, const char* colonne) {
    if (!ChercheTables(QStringLiteral("DV"), code)) return {};
    const QVariant v = RsTables.Value(QString::fromLatin1(colonne));
    if (v.isNull()) nullInterdit();
    return v;
}

QString centaine(int d) {
    if (d == 0) return {};
    if (d == 1) return QStringLiteral("cent");
    return MotNombre(d) + QStringLiteral(" cents");
}

} // namespace

dao::Currency ArrondiMontant(const dao::Currency& montant, float facteur, float taux) {
    double produit = montant.toDouble() * static_cast<double>(facteur) * static_cast<double>(taux);
    const int decimales = DecimalesMontant();
    const int echelle = decimales == 1 ? 10 : decimales == 2 ? 100 : 1;
    produit *= echelle;
    // The default rounding mode rounds ties to the even integer, as the runtime's conversion does.
    const double entier = std::nearbyint(produit);
    if (!(entier >= std::numeric_limits<int32_t>::min() && entier <= std::numeric_limits<int32_t>::max()))
        depassement();
    return dao::Currency::fromRaw(static_cast<int64_t>(entier) * (10000 / echelle));
}

int DecimalesMontant(int nbrDecimal) {
    return nbrDecimal == 1 || nbrDecimal == 2 ? nbrDecimal : 0;
}

int DecimalesMontant() {
    return DecimalesMontant(NbrDecimal);
}

QString TexteMonnaie(const dao::Currency& montant, int decimales) {
    const QLocale l;
    int64_t brut = montant.raw();
    double valeur = montant.toDouble();
    if (decimales >= 0) {
        // Rounded on the exact ten-thousandths, so 1.005 is 1.01 and not the 1.00 of its double.
        decimales = std::min(decimales, 4);
        int64_t pas = 1;
        for (int i = decimales; i < 4; ++i) pas *= 10;
        const int64_t reste = brut % pas;
        brut -= reste;
        if (2 * (reste < 0 ? -reste : reste) >= pas) brut += reste < 0 ? -pas : pas;
        valeur = static_cast<double>(brut) / 10000.0;
    }
    QString texte = l.toCurrencyString(std::fabs(valeur), l.currencySymbol(), decimales);
    // The sign is written only when the text shows something other than zero.
    static const QRegularExpression chiffreNonNul(QStringLiteral("[1-9]"));
    const bool zero = decimales >= 0 ? brut == 0 : !texte.contains(chiffreNonNul);
    if (valeur < 0 && !zero) texte.prepend(l.negativeSign());
    return texte;
}

QString TexteMonnaie(const dao::Currency& montant) {
    return TexteMonnaie(montant, DecimalesMontant());
}

float TauxDevise(const QString& code) {
    if (code.isEmpty()) return 1.0f;
    const QVariant v = ligneDevise(code, "Nbr");
    return v.isValid() ? v.toFloat() : 1.0f;
}

QString NomDevise(const QString& code) {
    if (code.isEmpty()) return QStringLiteral("Euros");
    const QVariant v = ligneDevise(code, "Txt");
    return v.isValid() ? v.toString() : QStringLiteral("Euros");
}

QString MotNombre(int n) {
    // The words of 1 to 99 are the French items 801 to 899 of the string table.
    if (n <= 0 || n > 99) return {};
    return ModChaines::LoadResString(800 + n);
}

QString MontantEnLettres(double montant) {
    // The words cover 0 to 999 999 999.99; outside that a cheque would carry wrong words.
    auto horsLimites = [&] {
        throw ModGestionErr::Erreur(
            5, QStringLiteral("Montant %1 hors des limites du montant en lettres (0 à 999 999 999,99)")
                   .arg(montant, 0, 'f', 2));
    };
    if (!(montant >= 0.0)) horsLimites();
    double e = std::floor(montant);
    int c = static_cast<int>(std::nearbyint((montant - e) * 100.0));
    // Cents that round up to a whole unit carry into the units: 12.996 is thirteen Euros.
    if (c >= 100) {
        e += 1.0;
        c -= 100;
    }
    if (e >= 1e9) horsLimites();
    const QString s = QString::number(static_cast<qint64>(e));
    const int l = static_cast<int>(s.size());
    auto chiffre = [&](int position) { return s.at(position - 1).digitValue(); }; // from 1 at the left
    auto paire = [&](int position) { return chiffre(position) * 10 + chiffre(position + 1); };

    QString texte;
    auto ajoute = [&](const QString& partie) {
        if (!partie.isEmpty()) texte += QLatin1Char(' ') + partie;
    };
    // A group whose hundreds are said keeps its word even when its two last digits are 00 or 01:
    // "cent mille", "cent un mille", "deux cents millions".
    if (l >= 9) ajoute(centaine(chiffre(l - 8)));
    if (l >= 7) {
        const int n = l == 7 ? chiffre(1) : paire(l - 7);
        const bool centaines = l >= 9 && chiffre(l - 8) != 0;
        if (n == 1 && !centaines)
            ajoute(QStringLiteral("un million"));
        else if (n > 0 || centaines)
            ajoute((n > 0 ? MotNombre(n) + QLatin1Char(' ') : QString()) + QStringLiteral("millions"));
    }
    if (l >= 6) ajoute(centaine(chiffre(l - 5)));
    if (l >= 4) {
        const int n = l == 4 ? chiffre(1) : paire(l - 4);
        const bool centaines = l >= 6 && chiffre(l - 5) != 0;
        if (n == 1 && !centaines)
            ajoute(QStringLiteral("mille"));
        else if (n > 0 || centaines)
            ajoute((n > 0 ? MotNombre(n) + QLatin1Char(' ') : QString()) + QStringLiteral("mille"));
    }
    if (l >= 3) ajoute(centaine(chiffre(l - 2)));
    const int unites = l == 1 ? chiffre(1) : paire(l - 1);
    ajoute(unites == 0 ? QStringLiteral("Euros") : MotNombre(unites) + QStringLiteral(" Euros"));
    if (c > 0) ajoute(MotNombre(c) + QStringLiteral(" centimes"));

    texte = texte.trimmed();
    if (!texte.isEmpty()) texte[0] = texte[0].toUpper();
    return texte;
}

} // namespace ModVOLYRA
