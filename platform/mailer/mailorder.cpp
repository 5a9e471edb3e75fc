#include "platform/mailer/mailorder.h"

#include <QFile>
#include <QXmlStreamReader>

namespace mailorder {

namespace {

bool isTrue(QStringView v) {
    return v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || v == u"-1" || v == u"1";
}

Recipient recipientOf(const QXmlStreamAttributes& a) {
    return {a.value(QLatin1String("Nom")).toString().trimmed(),
            a.value(QLatin1String("Adresse")).toString().trimmed()};
}

std::optional<Order> fail(QString* error, const QString& text) {
    if (error) *error = text;
    return std::nullopt;
}

} // namespace

std::optional<Order> ParseOrder(const QByteArray& xml, QString* error) {
    QXmlStreamReader r(xml);
    Order order;
    bool rooted = false;
    Mail* mail = nullptr;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType token = r.readNext();
        if (token == QXmlStreamReader::DTD)
            return fail(error, QStringLiteral("Ordre de mail refusé : déclaration de type de document"));
        if (token == QXmlStreamReader::EntityReference)
            return fail(error, QStringLiteral("Ordre de mail refusé : entité inconnue"));
        if (token == QXmlStreamReader::EndElement && r.name() == QLatin1String("Mail")) mail = nullptr;
        if (token != QXmlStreamReader::StartElement) continue;
        const QStringView name = r.name();
        const QXmlStreamAttributes a = r.attributes();
        if (!rooted) {
            if (name != QLatin1String("PostRunner3"))
                return fail(error,
                            QStringLiteral("Ce fichier n'est pas un ordre de mail (racine %1)").arg(name));
            rooted = true;
            order.Programme = a.value(QLatin1String("Programme")).toString();
            order.Expediteur = a.value(QLatin1String("Expediteur")).toString().trimmed();
            order.Attente = std::max(0, a.value(QLatin1String("Attente")).toInt());
            order.DeletePJ = isTrue(a.value(QLatin1String("DeletePJ")));
        } else if (name == QLatin1String("Mail")) {
            Mail m;
            m.Objet = a.value(QLatin1String("Objet")).toString();
            m.BodyHtml = isTrue(a.value(QLatin1String("BodyHtml")));
            m.AccuseRecep = isTrue(a.value(QLatin1String("AccuseRecep")));
            order.Mails << m;
            mail = &order.Mails.last();
        } else if (!mail) {
            continue; // nothing outside a mail but the root
        } else if (name == QLatin1String("Ligne")) {
            mail->Lignes << r.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (name == QLatin1String("Destinataire")) {
            mail->Destinataires << recipientOf(a);
        } else if (name == QLatin1String("DestinataireCC")) {
            mail->DestinatairesCC << recipientOf(a);
        } else if (name == QLatin1String("PJ")) {
            const QString path = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            if (!path.isEmpty()) mail->PiecesJointes << path;
        }
    }
    if (r.hasError())
        return fail(error, QStringLiteral("Ordre de mail illisible : %1 (ligne %2)")
                               .arg(r.errorString())
                               .arg(r.lineNumber()));
    if (!rooted) return fail(error, QStringLiteral("Ordre de mail vide"));
    return order;
}

std::optional<Order> ReadOrder(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("Ordre de mail introuvable : %1 (%2)").arg(path, f.errorString()));
    return ParseOrder(f.readAll(), error);
}

} // namespace mailorder
