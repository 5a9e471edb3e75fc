#include "platform/mailer/runner.h"

#include "platform/mailer/mailorder.h"
#include "platform/mailer/message.h"
#include "platform/mailer/smtp.h"
#include "platform/sidefile/sidefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace mailer {

QString LogFile(const QString& orderPath) {
    return QFileInfo(orderPath).absoluteDir().filePath(QStringLiteral("PostRunner3.LOG"));
}

void WriteLog(const QString& logFile, const QString& text) {
    // Anyone who may write in the orders' folder may put something under the log's name: only a
    // regular file of its own is appended to, never through a link, and a pipe hangs nothing.
    const QByteArray name = QFile::encodeName(logFile);
    sidefile::Options options;
    options.mode = 0666; // as any file the program makes, within the umask
    sidefile::Found found = sidefile::Found::Missing;
    const int fd = sidefile::Open(name, options, &found);
    if (found == sidefile::Found::Other) sidefile::Tell(name, "le journal de PostRunner3 n'y est pas écrit");
    if (fd < 0) return;
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray line =
        (now.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") +
         now.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('\t') + text + QLatin1Char('\n'))
            .toUtf8();
    // Appended whole, whoever else writes the log at the same moment.
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_APPEND) == 0)
        for (qsizetype done = 0; done < line.size();) {
            const ssize_t n = ::write(fd, line.constData() + done, size_t(line.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += n;
        }
    ::close(fd);
}

RunResult RunOrder(const QString& orderPath, const Settings& settings) {
    RunResult result;
    const QString log = LogFile(orderPath);
    const auto problem = [&](const QString& text) {
        result.errors << text;
        WriteLog(log, text);
    };
    QString error;
    const auto xml = mailorder::ReadOrderBytes(orderPath, &error);
    const auto order = xml ? mailorder::ParseOrder(*xml, &error) : std::nullopt;
    if (!order) {
        problem(error);
        return result;
    }
    // Before it is taken: an order whose record its queue could not read is left as it is.
    if (!mailorder::RecordFits(*order, &error)) {
        problem(QStringLiteral("Ordre de mail refusé : ") + error);
        return result;
    }
    // Held until the run ends, however it ends: the programs that handed the order over tell by
    // it a run under way from one that was stopped.
    error.clear();
    const std::unique_ptr<mailorder::RunClaim> claim = mailorder::ClaimForRun(orderPath, &error);
    if (!claim) {
        problem(error.isEmpty()
                    ? QStringLiteral("Ordre %1 déjà pris en charge : il n'est pas envoyé une seconde fois")
                          .arg(QFileInfo(orderPath).fileName())
                    : error);
        return result;
    }
    const QByteArray digest = mailorder::OrderDigest(*xml);
    // Appended to after each mail, its cost not growing with the mails before, unless the order
    // comes from an earlier build's queue, which reads it only written whole.
    mailorder::Progress progress(orderPath, digest, order->Appends);
    const auto write = [&](bool complete) {
        QString e;
        if (!complete) {
            // A progress that cannot be brought up to date goes, since it would tell an earlier
            // mail as the last one tried.
            if (!progress.Record(result.outcomes, &e)) problem(e);
            return;
        }
        const bool written = mailorder::WriteRecord(orderPath, {digest, result.outcomes, true}, &e);
        if (!written) {
            problem(e);
            return;
        }
        // The progress goes once the final record stands.
        mailorder::AtStep("removal");
        QFile::remove(mailorder::ProgressFile(orderPath));
    };
    const auto outcome = [&](qsizetype i, bool sent, const QString& reason) {
        result.outcomes << mailorder::Outcome{sent, order->Mails[i].Addresses(), reason, static_cast<int>(i)};
    };
    if (!settings.HasServer()) {
        const QString why = QStringLiteral("Serveur d'envoi non paramétré dans PostRunner3");
        result.noServer = true;
        problem(why);
        for (qsizetype i = 0; i < order->Mails.size(); ++i) outcome(i, false, why);
        write(true);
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

    // Before the first mail: a run stopped from here on has tried the mails its record names,
    // and the one after them at most.
    write(false);
    // An attachment is deleted only once every mail that carries it went out.
    QSet<QString> attachments, keep;
    for (qsizetype i = 0; i < order->Mails.size(); ++i) {
        const mailorder::Mail& mail = order->Mails[i];
        if (i > 0 && order->Attente > 0) QThread::sleep(static_cast<unsigned long>(order->Attente));
        const QString to = mail.Addresses().join(QStringLiteral(", "));
        for (const QString& pj : mail.PiecesJointes) attachments.insert(pj);
        QString detail;
        const auto message = BuildMessage(mail, from, QDateTime::currentDateTime(), &error);
        const bool sent = message && SendMessage(settings, *message, &error, &detail);
        mailorder::AtStep("send");
        if (sent) {
            ++result.sent;
            WriteLog(log, QStringLiteral("Mail envoyé à %1 : %2").arg(to, mail.Objet));
        } else {
            ++result.failed;
            for (const QString& pj : mail.PiecesJointes) keep.insert(pj);
            problem(QStringLiteral("Échec de l'envoi à %1 (%2) : %3").arg(to, mail.Objet, error));
            if (!detail.isEmpty()) WriteLog(log, QStringLiteral("Détail technique : ") + detail);
        }
        outcome(i, sent, sent ? QString() : error);
        write(i + 1 == order->Mails.size());
    }
    if (order->Mails.isEmpty()) write(true);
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
