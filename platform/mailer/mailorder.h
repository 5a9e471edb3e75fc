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

// An order is sent by one run only: the mail program takes it before its first mail by making
// "<order>.pris", which succeeds only when that file is not there yet. A program that handed
// an order over and finds it not taken (it was stopped before the mail program started) takes it
// back the same way, so that it is never sent as well.
QString ClaimFile(const QString& orderPath);
bool Claim(const QString& orderPath);

// What became of each mail of an order, in the order's order: written by the mail program once
// it has tried them all ("<order>.resultat", put in place whole), read by the program that
// queued the documents to put back those that were not sent.
struct Outcome {
    bool sent = false;
    QStringList addresses; // the mail's recipients and copies
    QString reason;        // why it was not sent
};
QString OutcomeFile(const QString& orderPath);
bool WriteOutcomes(const QString& orderPath, const QList<Outcome>& outcomes, QString* error = nullptr);
// None while the file is not there (the run is under way, or never took place) or unreadable.
std::optional<QList<Outcome>> ReadOutcomes(const QString& orderPath);

} // namespace mailorder
