#pragma once
// One mail of an order as an Internet message (RFC 5322 with MIME): headers encoded so that no
// text of the order can add a header or a recipient, the body and the attachments in base64.
#include "platform/mailer/mailorder.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace mailer {

// A plain address: one "@", no blank, no control character, nothing that would end or split
// a header ("<", ">", ",", ";", quotes…). "+" and "." are allowed in the local part.
bool IsValidAddress(const QString& address);

// A header text as it may stand after "Subject: ": ASCII as it is, anything else as RFC 2047
// encoded words; line breaks and control characters become blanks.
QByteArray EncodeHeaderText(const QString& text);

struct Message {
    QString from;
    QStringList recipients; // every address the server is to deliver to (To and Cc)
    QByteArray data;        // the whole message, CR LF line ends
};

// Builds the message; none (and a French text) when an address is not valid, the mail has no
// recipient or an attachment cannot be read.
std::optional<Message> BuildMessage(const mailorder::Mail& mail, const QString& from,
                                    const QDateTime& date = QDateTime::currentDateTime(),
                                    QString* error = nullptr);

} // namespace mailer
