/*
 * Turns one per-user registry value into the locale used for exchange, with French of France as
 * fallback, and derives a date pattern from whichever locale the caller passes.
 */
#include "tools/volyra_io/localeechange.h"

#include "core/common/baseregistre.h"
#include "core/common/globals.h"

namespace VolyraIO {

QString CleLocaleEchange() {
    return QStringLiteral("Volyra_IOLocaleEchange");
}

QLocale LocaleEchange() {
    const QString nom =
        BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleRegistre, CleLocaleEchange(), QString()).trimmed();
    QLocale locale(QLocale::French, QLocale::France);
    if (!nom.isEmpty()) {
        const QLocale lu(nom);
        // An unknown name gives the C locale: the site's own French form is kept.
        if (lu.language() != QLocale::C || nom.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0)
            locale = lu;
    }
    // Set after the choice, so it holds for both the fallback and a configured locale: 1234,5 in
    // French, without a separator.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

QString FormatDateEchange(const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // The test keeps a four-digit year from being doubled; M/d/yy becomes M/d/yyyy.
    if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

} // namespace VolyraIO
