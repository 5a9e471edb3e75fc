#include "platform/mailer/smtp.h"

#include <QRegularExpression>
#include <QSysInfo>

#include <curl/curl.h>

#include <cstring>
#include <mutex>
#include <string>

namespace mailer {

namespace {

struct Upload {
    const QByteArray* data;
    qsizetype position = 0;
};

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

bool SendMessage(const Settings& settings, const Message& message, QString* error) {
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    CURL* curl = curl_easy_init();
    if (!curl) {
        if (error) *error = QStringLiteral("Le module d'envoi ne peut pas démarrer");
        return false;
    }
    const QString scheme =
        settings.security == Security::Tls ? QStringLiteral("smtps") : QStringLiteral("smtp");
    // The name the server is greeted with goes into the address: only what a host name holds.
    QString hello = QSysInfo::machineHostName();
    hello.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]")));
    if (hello.isEmpty()) hello = QStringLiteral("localhost");
    const std::string url = QStringLiteral("%1://%2:%3/%4")
                                .arg(scheme, settings.server.trimmed())
                                .arg(settings.port)
                                .arg(hello)
                                .toStdString();
    const std::string from = ('<' + message.from + '>').toStdString();
    curl_slist* recipients = nullptr;
    for (const QString& r : message.recipients)
        recipients = curl_slist_append(recipients, ('<' + r + '>').toStdString().c_str());
    const std::string account = settings.account.toStdString();
    const Secret password(settings.password);
    Upload upload{&message.data};
    char failure[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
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
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 120L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, failure);

    const CURLcode rc = curl_easy_perform(curl);
    long response = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (rc == CURLE_OK) return true;
    if (error) {
        const QString detail =
            failure[0] ? QString::fromUtf8(failure) : QString::fromUtf8(curl_easy_strerror(rc));
        *error =
            response > 0 ? QStringLiteral("%1 (réponse du serveur %2)").arg(detail).arg(response) : detail;
    }
    return false;
}

} // namespace mailer
