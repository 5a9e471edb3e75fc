#include "platform/mailer/runner.h"

#include "platform/mailer/mailorder.h"
#include "platform/mailer/message.h"
#include "platform/mailer/smtp.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

namespace mailer {

QString LogFile(const QString& orderPath) {
    return QFileInfo(orderPath).absoluteDir().filePath(QStringLiteral("PostRunner3.LOG"));
}

void WriteLog(const QString& logFile, const QString& text) {
    QFile f(logFile);
    if (!f.open(QIODevice::Append | QIODevice::Text)) return;
    const QDateTime now = QDateTime::currentDateTime();
    f.write((now.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") +
             now.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('\t') + text + QLatin1Char('\n'))
                .toUtf8());
}

RunResult RunOrder(const QString& orderPath, const Settings& settings) {
    RunResult result;
    const QString log = LogFile(orderPath);
    const auto problem = [&](const QString& text) {
        result.errors << text;
        WriteLog(log, text);
    };
    QString error;
    const auto order = mailorder::ReadOrder(orderPath, &error);
    if (!order) {
        problem(error);
        return result;
    }
    const auto recipients = [](const mailorder::Mail& mail) {
        QStringList list;
        for (const auto& r : mail.Destinataires) list << r.Adresse;
        for (const auto& r : mail.DestinatairesCC) list << r.Adresse;
        return list;
    };
    const auto writeOutcomes = [&] {
        QString e;
        if (!mailorder::WriteOutcomes(orderPath, result.outcomes, &e)) problem(e);
    };
    if (!mailorder::Claim(orderPath)) {
        problem(QStringLiteral("Ordre %1 déjà pris en charge : il n'est pas envoyé une seconde fois")
                    .arg(QFileInfo(orderPath).fileName()));
        return result;
    }
    if (!settings.HasServer()) {
        const QString why =
            QStringLiteral("Serveur d'envoi non paramétré : lancez PostRunner3 sans argument pour le régler");
        problem(why);
        for (const mailorder::Mail& mail : order->Mails)
            result.outcomes << mailorder::Outcome{false, recipients(mail), why};
        writeOutcomes();
        return result;
    }
    result.orderRead = true;
    WriteLog(log,
             QStringLiteral("Ordre %1 : %2 mail(s)%3")
                 .arg(QFileInfo(orderPath).fileName())
                 .arg(order->Mails.size())
                 .arg(order->Programme.isEmpty() ? QString() : QStringLiteral(" de ") + order->Programme));

    const QString warning = ClearPasswordWarning(settings);
    if (!warning.isEmpty()) {
        result.warnings << warning;
        WriteLog(log, warning);
    }

    QString from = order->Expediteur;
    if (!IsValidAddress(from)) from = settings.sender;
    if (!IsValidAddress(from) && IsValidAddress(settings.account)) from = settings.account;

    // An attachment is deleted only once every mail that carries it went out.
    QSet<QString> attachments, keep;
    for (qsizetype i = 0; i < order->Mails.size(); ++i) {
        const mailorder::Mail& mail = order->Mails[i];
        if (i > 0 && order->Attente > 0) QThread::sleep(static_cast<unsigned long>(order->Attente));
        const QString to = recipients(mail).join(QStringLiteral(", "));
        for (const QString& pj : mail.PiecesJointes) attachments.insert(pj);
        const auto message = BuildMessage(mail, from, QDateTime::currentDateTime(), &error);
        const bool sent = message && SendMessage(settings, *message, &error);
        if (sent) {
            ++result.sent;
            WriteLog(log, QStringLiteral("Mail envoyé à %1 : %2").arg(to, mail.Objet));
        } else {
            ++result.failed;
            for (const QString& pj : mail.PiecesJointes) keep.insert(pj);
            problem(QStringLiteral("Échec de l'envoi à %1 (%2) : %3").arg(to, mail.Objet, error));
        }
        result.outcomes << mailorder::Outcome{sent, recipients(mail), sent ? QString() : error};
    }
    writeOutcomes();
    if (order->DeletePJ)
        for (const QString& pj : attachments)
            if (!keep.contains(pj) && QFile::remove(pj))
                WriteLog(log, QStringLiteral("Pièce jointe supprimée : ") + pj);
    WriteLog(
        log,
        QStringLiteral("Fin de l'ordre : %1 envoyé(s), %2 en échec").arg(result.sent).arg(result.failed));
    return result;
}

QString FailureText(const RunResult& result) {
    if (result.failed == 0 && result.orderRead) return {};
    QString text = result.sent == 0 ? QStringLiteral("Aucun mail n'a été envoyé :")
                                    : QStringLiteral("%1 mail(s) sur %2 n'ont pas été envoyés :")
                                          .arg(result.failed)
                                          .arg(result.failed + result.sent);
    for (const QString& e : result.errors) text += QLatin1Char('\n') + e;
    return text;
}

} // namespace mailer
