/*
 * Chooses a sender address and builds percent-encoded "mailto:" links, which the two sending
 * functions hand to ModShellDoc::OuvreDocument.
 */
#include "core/app/documents.h"

#include "core/app/tables.h"
#include "core/common/postrunner.h"
#include "core/common/shelldoc.h"

#include <QUrl>

namespace ModVOLYRA {

QString MailExpediteur(const QString& defaut) {
    const QString aucun = QStringLiteral("AUCUN");
    // "AUCUN" serves as the default of the read, so a stored "AUCUN" also counts as not set and
    // the next source is tried.
    const QString desti = LitTables(QStringLiteral("PM"), QStringLiteral("MAIL_DESTI"), 0, aucun).toString();
    if (desti != aucun) return desti;
    if (ModPostRunner2::UserPostRunner != aucun) return ModPostRunner2::UserPostRunner;
    return defaut;
}

QString AdresseMailto(const QString& adresse, const QString& objet, const QString& corps) {
    // Encoding keeps the text from being taken for link syntax: the subject "Prix & cages" becomes
    // "Prix%20%26%20cages", so its "&" starts no new field.
    QString url = QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(adresse, "@")) +
                  QStringLiteral("?subject=") + QString::fromLatin1(QUrl::toPercentEncoding(objet));
    if (!corps.isEmpty())
        url += QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(corps));
    return url;
}

QString AdresseMailtoCci(const QStringList& adresses, const QString& objet) {
    QStringList codees;
    // A comma inside an address is encoded too, which leaves the bare commas of the join as the
    // only separators.
    for (const QString& a : adresses)
        codees << QString::fromLatin1(QUrl::toPercentEncoding(a.trimmed(), "@"));
    return QStringLiteral("mailto:?bcc=") + codees.join(QLatin1Char(',')) + QStringLiteral("&subject=") +
           QString::fromLatin1(QUrl::toPercentEncoding(objet));
}

bool EnvoiMailtoCci(const QStringList& adresses, const QString& objet) {
    return ModShellDoc::OuvreDocument(AdresseMailtoCci(adresses, objet));
}

bool EnvoiMailto(const QString& adresse, const QString& objet) {
    return ModShellDoc::OuvreDocument(AdresseMailto(adresse, objet));
}

} // namespace ModVOLYRA
