#include "platform/mailer/mailorder.h"

#include <QFile>
#include <QSaveFile>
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

QString ClaimFile(const QString& orderPath) {
    return orderPath + QStringLiteral(".pris");
}

bool Claim(const QString& orderPath) {
    QFile f(ClaimFile(orderPath));
    return f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

QString OutcomeFile(const QString& orderPath) {
    return orderPath + QStringLiteral(".resultat");
}

namespace {

const QString Sent = QStringLiteral("envoye");
const QString Failed = QStringLiteral("echec");
// One line a mail: its fields separated by tabs, which no field may hold.
QString field(QString text) {
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char(' ');
    return text;
}
constexpr qint64 MaxOutcomeSize = qint64(4) << 20;

} // namespace

bool WriteOutcomes(const QString& orderPath, const QList<Outcome>& outcomes, QString* error) {
    QByteArray text;
    for (const Outcome& o : outcomes) {
        QStringList addresses;
        for (const QString& a : o.addresses) addresses << field(a);
        text += (QStringList{o.sent ? Sent : Failed, addresses.join(QLatin1Char(',')), field(o.reason)}.join(
                     QLatin1Char('\t')) +
                 QLatin1Char('\n'))
                    .toUtf8();
    }
    QSaveFile f(OutcomeFile(orderPath));
    if (f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && f.flush() && f.commit()) return true;
    if (error)
        *error =
            QStringLiteral("Impossible d'écrire ") + f.fileName() + QStringLiteral(" : ") + f.errorString();
    return false;
}

std::optional<QList<Outcome>> ReadOutcomes(const QString& orderPath) {
    QFile f(OutcomeFile(orderPath));
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxOutcomeSize) return std::nullopt;
    QList<Outcome> out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.isEmpty()) continue;
        const QStringList parts = QString::fromUtf8(line).split(QLatin1Char('\t'));
        Outcome o;
        o.sent = parts.value(0) == Sent;
        for (const QString& a : parts.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            o.addresses << a.trimmed();
        o.reason = parts.value(2);
        out << o;
    }
    return out;
}

} // namespace mailorder
