/*
 * Turns numbers, names, times and dates into the texts the program displays or puts in queries.
 * Each function works from its arguments and keeps no state, so they can be called in any order;
 * letter case and LIKE escaping are left to ModFonction and dao.
 */
#include "core/app/formats.h"

#include "core/common/fonction.h"
#include "platform/dao/dao.h"

#include <cmath>

namespace ModVOLYRA {

QString FormatNumero(float valeur, int longueur, int decimales) {
    // The power of ten is built as text: 2 decimals give "100", and a negative count is taken as
    // 0.
    const double facteur =
        (QStringLiteral("1") + QString(std::max(decimales, 0), QLatin1Char('0'))).toDouble();
    QString texte = QString::number(static_cast<qint64>(std::round(static_cast<double>(valeur) * facteur)));
    // The leading digits are the ones lost: 1234 on 3 characters gives "234".
    if (texte.size() > longueur) return texte.right(std::max(longueur, 0));
    return QString(longueur - texte.size(), QLatin1Char('0')) + texte;
}

QString ChiffreBase36(int n) {
    // 10 + 55 is 65, the code of "A"; 35 + 55 is 90, "Z".
    if (n >= 10) return QString(QChar(n + 55));
    return QString::number(n);
}

QString FormatLongueur(const QString& texte, int longueur) {
    if (texte.size() > longueur) return texte.left(longueur);
    return texte + QString(longueur - texte.size(), QLatin1Char(' '));
}

QString AppliqueCasse(const QString& texte, const QString& mode) {
    if (mode == QLatin1String("MA")) return ModFonction::Majuscules(texte);
    if (mode == QLatin1String("mi")) return ModFonction::Minuscules(texte);
    if (mode != QLatin1String("No")) return texte;
    return ModFonction::PremiereLettreMajuscule(texte);
}

QString HeureTexte(const QTime& heure, const QLocale& locale) {
    // The zone letters ("t" to "tttt") go with the blank before them; quoted text stays.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString sans;
    bool cite = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // A doubled quote flips the flag twice and so changes nothing. Quotes are copied too, as
        // toString needs them to keep the literals.
        if (c == QLatin1Char('\'')) cite = !cite;
        if (!cite && c == QLatin1Char('t')) {
            while (sans.endsWith(QLatin1Char(' '))) sans.chop(1);
            continue;
        }
        sans += c;
    }
    // Trimming removes the blank left in front when the zone came first.
    return locale.toString(heure, sans.trimmed());
}

QString DateTexte(const QDateTime& date) {
    const QDate d = date.date();
    return QStringLiteral("%1/%2/%3").arg(d.month()).arg(d.day()).arg(d.year());
}

QString DateSQL(const QDateTime& date) {
    // Access reads a date between "#" signs month first, whatever the regional settings.
    return QLatin1Char('#') + DateTexte(date) + QLatin1Char('#');
}

QString SansQuotes(const QString& texte) {
    QString out = texte;
    out.replace(QLatin1Char('\''), QLatin1Char('?'));
    out.replace(QLatin1Char('"'), QLatin1Char('?'));
    return out;
}

QString MotifDebut(const QString& saisie) {
    // The "%" is added after the escaping, which keeps it a wildcard.
    return dao::LikeEscape(saisie) + QLatin1Char('%');
}

} // namespace ModVOLYRA

namespace ModFonction {
QString TexteOuiNon(bool valeur) {
    return valeur ? QStringLiteral("Oui") : QStringLiteral("Non");
}
} // namespace ModFonction
