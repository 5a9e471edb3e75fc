/*
 * Sends one message as a single libcurl SMTP transfer and turns a failed transfer into a French
 * sentence for the user. SendMessage sets up a new curl handle on each call, and curl then pulls
 * the message bytes through readMessage, whose position is kept in an Upload on the sender's
 * stack. On failure, curl's code, the server's reply and the system error go to FailureReason,
 * while curl's own text goes to the detail. Calls share nothing here but the one-time start-up of
 * curl.
 */
#include "platform/mailer/smtp.h"

#include <QRegularExpression>
#include <QSysInfo>

#include <curl/curl.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

namespace mailer {

namespace {

// Borrows the bytes without copying them, so the message must stay alive and unchanged until the
// transfer ends.
struct Upload {
    const QByteArray* data;
    qsizetype position = 0;
};

// Called by curl until the message is used up: ten bytes read through a four-byte buffer go out as
// 4, 4 and 2, and a further call returns 0, which curl takes as the end.
size_t readMessage(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const qsizetype left = upload->data->size() - upload->position;
    const qsizetype n = std::min<qsizetype>(left, static_cast<qsizetype>(size * count));
    std::memcpy(buffer, upload->data->constData() + upload->position, static_cast<size_t>(n));
    upload->position += n;
    return static_cast<size_t>(n);
}

// A C string that is wiped when it goes.
struct Secret {
    explicit Secret(const QString& text) : bytes(text.toStdString()) {}
    ~Secret() { std::fill(bytes.begin(), bytes.end(), '\0'); }
    std::string bytes;
};

} // namespace

// The order of the tests decides the text: connection, login and encryption codes come first, then
// the server's reply, then a cut connection. Code 55 with reply 535 is thus told as a refused
// login, and as a cut connection only when no reply of 400 or more came.
QString FailureReason(int curlCode, long serverReply, long systemError, const Settings& settings) {
    const QString server = settings.server.trimmed();
    const auto code = static_cast<CURLcode>(curlCode);
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("Serveur d'envoi %1 injoignable : ce nom est inconnu (vérifiez le nom du "
                              "serveur et la connexion Internet)")
            .arg(server);
    case CURLE_COULDNT_CONNECT:
        // Curl gives the same code for several connection failures; the system error separates a
        // closed port from a silent host, and others, such as ENETUNREACH, get the general
        // sentence.
        if (systemError == ECONNREFUSED)
            return QStringLiteral("Le serveur d'envoi %1 refuse la connexion sur le port %2 (vérifiez le "
                                  "serveur et le port)")
                .arg(server)
                .arg(settings.port);
        if (systemError == ETIMEDOUT)
            return QStringLiteral(
                       "Le serveur d'envoi %1 ne répond pas : délai dépassé (vérifiez la connexion "
                       "Internet)")
                .arg(server);
        return QStringLiteral("Serveur d'envoi %1 injoignable (vérifiez la connexion Internet)").arg(server);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Le serveur d'envoi %1 ne répond pas : délai dépassé").arg(server);
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("Authentification refusée par le serveur d'envoi (vérifiez le compte et le mot "
                              "de passe)");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("Le serveur d'envoi %1 ne propose pas de connexion sécurisée (vérifiez la "
                              "sécurité choisie)")
            .arg(server);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("Connexion sécurisée impossible avec le serveur d'envoi %1 (vérifiez la "
                              "sécurité choisie et le port)")
            .arg(server);
    default:
        break;
    }
    // The server answered, and refused.
    if (serverReply == 530 || serverReply == 534 || serverReply == 535)
        return QStringLiteral("Authentification refusée par le serveur d'envoi (vérifiez le compte et le mot "
                              "de passe)");
    // Must precede the test for 400, which a permanent refusal such as 550 would also pass and so
    // be told as temporary.
    if (serverReply >= 500)
        return QStringLiteral("Mail refusé par le serveur d'envoi (réponse %1)").arg(serverReply);
    if (serverReply >= 400)
        return QStringLiteral(
                   "Mail refusé pour l'instant par le serveur d'envoi (réponse %1) : réessayez plus "
                   "tard")
            .arg(serverReply);
    if (code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING)
        return QStringLiteral("La connexion au serveur d'envoi %1 a été coupée").arg(server);
    return QStringLiteral("Échec de l'envoi par le serveur %1 (erreur %2 du module d'envoi)")
        .arg(server)
        .arg(curlCode);
}

bool SendMessage(const Settings& settings, const Message& message, QString* error, QString* detail) {
    // Curl's global start-up must come before the first handle and run once, even when several
    // threads send together.
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    CURL* curl = curl_easy_init();
    if (!curl) {
        if (error) *error = QStringLiteral("Le module d'envoi ne peut pas démarrer");
        return false;
    }
    // With smtps the connection is encrypted from its first byte; StartTls begins as plain smtp
    // and is upgraded by the option set below.
    const QString scheme =
        settings.security == Security::Tls ? QStringLiteral("smtps") : QStringLiteral("smtp");
    // The name the server is greeted with goes into the address: only what a host name holds.
    QString hello = QSysInfo::machineHostName();
    // A space or slash left in the name would change the address: "PC d'Élodie" becomes
    // "PCdlodie".
    hello.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]")));
    if (hello.isEmpty()) hello = QStringLiteral("localhost");
    const std::string url = QStringLiteral("%1://%2:%3/%4")
                                .arg(scheme, settings.server.trimmed())
                                .arg(settings.port)
                                .arg(hello)
                                .toStdString();
    const std::string from = ('<' + message.from + '>').toStdString();
    // Curl does not copy this list, so it is freed only after the transfer; each append does copy
    // its string, so the temporary may go.
    curl_slist* recipients = nullptr;
    for (const QString& r : message.recipients)
        recipients = curl_slist_append(recipients, ('<' + r + '>').toStdString().c_str());
    const std::string account = settings.account.toStdString();
    const Secret password(settings.password);
    Upload upload{&message.data};
    char failure[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // CURLUSESSL_ALL makes the transfer fail when the server offers no encryption, instead of
    // going on in the clear.
    curl_easy_setopt(
        curl, CURLOPT_USE_SSL,
        static_cast<long>(settings.security == Security::StartTls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    if (!account.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, account.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.bytes.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.data.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // A slow link may take long over a large attachment, a dead one not.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Under one byte a second for 120 seconds ends the transfer as a time-out; no limit is set on
    // its total length.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 120L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, failure);

    const CURLcode rc = curl_easy_perform(curl);
    long response = 0, systemError = 0;
    // Both values belong to the handle and must be read before its cleanup.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &systemError);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (rc == CURLE_OK) return true;
    if (error) *error = FailureReason(rc, response, systemError, settings);
    if (detail) {
        // Curl may leave the buffer empty on failure; the general text for the code then stands
        // in.
        const QString text =
            failure[0] ? QString::fromUtf8(failure) : QString::fromUtf8(curl_easy_strerror(rc));
        *detail = QStringLiteral("%1 (code %2, réponse du serveur %3, erreur système %4)")
                      .arg(text)
                      .arg(static_cast<int>(rc))
                      .arg(response)
                      .arg(systemError);
    }
    return false;
}

} // namespace mailer
