#pragma once
// Numbers and dates in the files exchanged with the registration web site: the site reads and
// writes them in one regional form, whatever the regional settings of the station that runs
// the exchange. The export and the import both take that form from here.
#include <QLocale>
#include <QString>

namespace VolyraIO {

// HKCU value of the program key that names the exchange locale ("fr_FR", "en_US"…).
QString CleLocaleEchange();
// The exchange locale: the setting when it names a known locale, else French. Numbers carry no
// group separator.
QLocale LocaleEchange();
// The locale's short date form with a four-digit year ("dd/MM/yyyy" in French), so that no
// century is lost between the site and the show.
QString FormatDateEchange(const QLocale& locale);

} // namespace VolyraIO
