/*
 * Turns one mail of an order into the text of an internet message, together with its sender and
 * the addresses it goes to. BuildMessage checks the addresses, then reads the attachments, and
 * only then writes headers and body, so a bad address or an unreadable file yields no message but
 * a reason in French. The small functions before it each encode one kind of value (a name, a file
 * name, a date, a block of bytes) and keep nothing between calls.
 */
#include "platform/mailer/message.h"

#include "platform/crypto/crypto.h"
#include "platform/sidefile/sidefile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

#include <cerrno>
#include <cstring>

namespace mailer {

namespace {

// Far beyond what a mail server takes in one mail.
constexpr qsizetype MaxAttachmentSize = qsizetype(64) << 20;

// Each control character becomes one space, so a line break in a name, subject or file name cannot
// start a new header line: "A\r\nB" gives "A", two spaces, "B".
QString flattened(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) out += (c.unicode() < 0x20 || c.unicode() == 0x7F) ? QLatin1Char(' ') : c;
    return out;
}

bool isPlainAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    return true;
}

// Encoded words of at most 75 characters, never cutting a character.
QByteArray encodedWords(const QString& text) {
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString ch(text[i]);
        if (text[i].isHighSurrogate() && i + 1 < text.size()) ch += text[++i];
        const QByteArray bytes = ch.toUtf8();
        // 45 bytes make 60 base64 characters, 72 with the 12 of the markers, and a full chunk
        // needs no padding. A character takes at most 4 bytes, so the chunk stored here is never
        // empty.
        if (chunk.size() + bytes.size() > 45) {
            words << chunk;
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty()) words << chunk;
    QByteArray out;
    for (const QByteArray& w : words) {
        // The line break and space fold the header; a reader drops white space between two
        // adjacent encoded words, so the text joins up again without a gap.
        if (!out.isEmpty()) out += "\r\n ";
        out += "=?UTF-8?B?" + w.toBase64() + "?=";
    }
    return out;
}

// Expects an address that passed IsValidAddress: being ASCII, it loses nothing in toLatin1.
// Without a display name the address stands alone, without angle brackets.
QByteArray mailbox(const mailorder::Recipient& r) {
    const QString name = flattened(r.Nom).trimmed();
    if (name.isEmpty()) return r.Adresse.toLatin1();
    QByteArray display;
    if (isPlainAscii(name) && name.size() < 70) {
        // Backslashes are doubled before the quotes are escaped; the other way round, the
        // backslashes added for the quotes would be doubled too.
        QString quoted = name;
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('"'), QStringLiteral("\\\""));
        display = '"' + quoted.toLatin1() + '"';
    } else {
        display = encodedWords(name);
    }
    return display + " <" + r.Adresse.toLatin1() + '>';
}

// 100 bytes give 136 characters, on lines of 76 and 60. The last line also ends with a line break,
// which BuildMessage needs to put a boundary at the start of a line.
QByteArray base64Lines(const QByteArray& data) {
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76) out += b64.mid(i, 76) + "\r\n";
    return out;
}

// Only the last suffix counts, in any case: "A.PDF" is a PDF, "a.tar.gz" falls back to the general
// binary type.
QByteArray contentTypeOf(const QString& fileName) {
    static const QHash<QString, QByteArray> types = {
        {QStringLiteral("pdf"), "application/pdf"},
        {QStringLiteral("zip"), "application/zip"},
        {QStringLiteral("xml"), "application/xml"},
        {QStringLiteral("txt"), "text/plain"},
        {QStringLiteral("csv"), "text/csv"},
        {QStringLiteral("png"), "image/png"},
        {QStringLiteral("jpg"), "image/jpeg"},
        {QStringLiteral("jpeg"), "image/jpeg"},
        {QStringLiteral("gif"), "image/gif"},
        {QStringLiteral("htm"), "text/html"},
        {QStringLiteral("html"), "text/html"},
        {QStringLiteral("doc"), "application/msword"},
        {QStringLiteral("docx"), "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {QStringLiteral("xlsx"), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    };
    return types.value(QFileInfo(fileName).suffix().toLower(), "application/octet-stream");
}

// The Content-Disposition of an attachment: a plain name as it is, another one encoded twice
// over, for the mail programs that read either form.
QByteArray dispositionOf(const QString& fileName) {
    const QString name = flattened(fileName);
    if (isPlainAscii(name) && !name.contains(QLatin1Char('"')) && !name.contains(QLatin1Char('\\')))
        return "attachment; filename=\"" + name.toLatin1() + '"';
    // The second form writes "é.pdf" as %C3%A9.pdf; the characters listed are left unescaped
    // besides letters and digits.
    return "attachment; filename=\"" + encodedWords(name) + "\";\r\n filename*=UTF-8''" +
           QUrl::toPercentEncoding(name, "!#$&+-.^_`|~");
}

// The C locale keeps day and month names in English, as mail headers require. An offset of -12600
// seconds is 210 minutes, written -0330.
QByteArray dateHeader(const QDateTime& date) {
    const int minutes = std::abs(date.offsetFromUtc()) / 60;
    return QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() +
           (date.offsetFromUtc() < 0 ? '-' : '+') + QByteArray::number(minutes / 60).rightJustified(2, '0') +
           QByteArray::number(minutes % 60).rightJustified(2, '0');
}

std::optional<Message> fail(QString* error, const QString& text) {
    if (error) *error = text;
    return std::nullopt;
}

} // namespace

// A domain without a dot passes, as in "root@localhost"; two dots in a row are refused on either
// side of the @.
bool IsValidAddress(const QString& address) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~.-]+@[A-Za-z0-9.-]+$"));
    return re.match(address).hasMatch() && !address.startsWith(QLatin1Char('.')) &&
           !address.contains(QStringLiteral("..")) && address.size() <= 254;
}

QByteArray EncodeHeaderText(const QString& text) {
    const QString flat = flattened(text);
    // A plain subject goes out on one unfolded line, so 900 keeps it under the 998 characters a
    // mail line may have; a longer one is encoded, which folds it.
    if (isPlainAscii(flat) && flat.size() <= 900) return flat.toLatin1();
    return encodedWords(flat);
}

std::optional<Message> BuildMessage(const mailorder::Mail& mail, const QString& from, const QDateTime& date,
                                    QString* error) {
    if (!IsValidAddress(from))
        return fail(error, QStringLiteral("Adresse d'expéditeur invalide : « %1 »").arg(from));
    Message m;
    m.from = from;
    QList<QByteArray> to, cc;
    for (const mailorder::Recipient& r : mail.Destinataires) {
        if (!IsValidAddress(r.Adresse))
            return fail(error, QStringLiteral("Adresse de destinataire invalide : « %1 »").arg(r.Adresse));
        to << mailbox(r);
        m.recipients << r.Adresse;
    }
    for (const mailorder::Recipient& r : mail.DestinatairesCC) {
        if (!IsValidAddress(r.Adresse))
            return fail(error, QStringLiteral("Adresse de copie invalide : « %1 »").arg(r.Adresse));
        cc << mailbox(r);
        m.recipients << r.Adresse;
    }
    // Copies count as recipients here: a mail with copies only is accepted and simply gets no To
    // header.
    if (m.recipients.isEmpty()) return fail(error, QStringLiteral("Mail sans destinataire"));

    QList<std::pair<QString, QByteArray>> attachments;
    for (const QString& path : mail.PiecesJointes) {
        // A file the order names: a link to one is followed, but a pipe hangs nothing and a device
        // or a file beyond what any mail server takes is not read whole.
        const sidefile::Content c = sidefile::Read(QFile::encodeName(path), MaxAttachmentSize, true);
        if (c.found == sidefile::Found::Other)
            return fail(
                error,
                QStringLiteral("Pièce jointe illisible : %1 (ce n'est pas un fichier ordinaire)").arg(path));
        // Tested before the general failure below, so that the message gives the limit (64 Mo)
        // instead of the system's error text.
        if (c.error == EFBIG)
            return fail(error, QStringLiteral("Pièce jointe illisible : %1 (plus de %2 Mo)")
                                   .arg(path)
                                   .arg(MaxAttachmentSize >> 20));
        if (c.found != sidefile::Found::Usable || c.error != 0)
            return fail(error, QStringLiteral("Pièce jointe illisible : %1 (%2)")
                                   .arg(path, QString::fromLocal8Bit(std::strerror(c.error))));
        // Only the file's name goes into the message, not the folders of the sending machine.
        attachments.append({QFileInfo(path).fileName(), c.bytes});
    }

    const QByteArray domain = from.section(QLatin1Char('@'), 1).toLatin1();
    QByteArray h;
    h += "Date: " + dateHeader(date) + "\r\n";
    h += "From: " + from.toLatin1() + "\r\n";
    if (!to.isEmpty()) h += "To: " + to.join(",\r\n ") + "\r\n";
    if (!cc.isEmpty()) h += "Cc: " + cc.join(",\r\n ") + "\r\n";
    h += "Subject: " + EncodeHeaderText(mail.Objet) + "\r\n";
    // Drawn afresh at each call, so building the same mail twice gives two different identifiers.
    h += "Message-ID: <" + crypto::RandomBytes(16).toHex() + '@' + domain + ">\r\n";
    if (mail.AccuseRecep) h += "Disposition-Notification-To: " + from.toLatin1() + "\r\n";
    h += "MIME-Version: 1.0\r\nX-Mailer: PostRunner3\r\n";

    const QByteArray bodyType = mail.BodyHtml ? "text/html" : "text/plain";
    // Starts with its own headers and holds the blank line that ends them, so it serves both as
    // the end of a simple message and as the first part of a multipart one.
    const QByteArray bodyPart = "Content-Type: " + bodyType +
                                "; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                                base64Lines(mail.Body().toUtf8());
    if (attachments.isEmpty()) {
        m.data = h + bodyPart;
        return m;
    }
    // Base64 has neither hyphen nor underscore, so no line of an encoded part can be taken for
    // this boundary. Its equals sign is why the header below puts it in quotes.
    const QByteArray boundary = "=_PostRunner3_" + crypto::RandomBytes(12).toHex();
    QByteArray d = h + "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    d += "--" + boundary + "\r\n" + bodyPart;
    for (const auto& [name, bytes] : attachments) {
        d += "--" + boundary + "\r\n";
        d += "Content-Type: " + contentTypeOf(name) + "\r\n";
        d += "Content-Disposition: " + dispositionOf(name) + "\r\n";
        d += "Content-Transfer-Encoding: base64\r\n\r\n";
        d += base64Lines(bytes);
    }
    // The two hyphens after the boundary mark the end of the last part.
    d += "--" + boundary + "--\r\n";
    m.data = d;
    return m;
}

} // namespace mailer
