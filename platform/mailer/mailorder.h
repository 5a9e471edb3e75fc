#pragma once
// A mail order: the XML file that the programs hand to the mail program, one or more mails with
// their recipients, copies, body lines and attachments.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace mailorder {

struct Recipient {
    QString Nom;     // display name, may be empty
    QString Adresse; // e-mail address
};

struct Mail {
    QString Objet;
    bool BodyHtml = false;
    bool AccuseRecep = false;
    QStringList Lignes; // body lines
    QList<Recipient> Destinataires;
    QStringList PiecesJointes; // full paths
    QList<Recipient> DestinatairesCC;

    QString Body() const { return Lignes.join(QStringLiteral("\r\n")); }
};

struct Order {
    QString Programme;  // "Volyra4 V4.7.3"; empty in the orders of the web-exchange program
    QString Expediteur; // sender address
    int Attente = 0;    // pause between two mails, in seconds
    bool DeletePJ = false;
    QList<Mail> Mails;
};

// Reads an order; none (and a French text in error) when the file cannot be read or is not a
// mail order. Document type declarations are refused.
std::optional<Order> ReadOrder(const QString& path, QString* error = nullptr);
std::optional<Order> ParseOrder(const QByteArray& xml, QString* error = nullptr);

} // namespace mailorder
