#pragma once
// Carries out a mail order: sends each mail in turn, pausing between them as the order asks,
// deletes the attachments once sent when the order asks it, and keeps a log of it all beside the
// order file. The password is never written to the log.
#include "platform/mailer/mailorder.h"
#include "platform/mailer/settings.h"

#include <QString>
#include <QStringList>

namespace mailer {

struct RunResult {
    int sent = 0;
    int failed = 0;
    bool orderRead = false;
    QStringList errors;
    QList<mailorder::Outcome> outcomes; // each mail's, also written beside the order
    QStringList warnings;               // told before the first mail went out, and logged
    bool noServer = false;              // no sender server set: nothing was tried
    // 0 every mail sent, 1 some failed and some went out, 2 the order could not be read,
    // 3 every mail of the order failed (a server down), 4 no sender server set, so that the
    // programs can offer the settings.
    int ExitCode() const { return noServer ? 4 : !orderRead ? 2 : failed == 0 ? 0 : sent == 0 ? 3 : 1; }
};

// The log of the orders of that folder: "PostRunner3.LOG".
QString LogFile(const QString& orderPath);
void WriteLog(const QString& logFile, const QString& text);

// Takes the order first, and holds it while it runs: an order already taken (by another run, or
// by the program that handed it over and then found it not taken) is not sent again. What became
// of each mail is recorded beside the order after each mail, and finally once every mail has
// been tried or none can be (no server). A failure's reason is said in French; its technical
// text goes to the log.
RunResult RunOrder(const QString& orderPath, const Settings& settings);

// What to tell the user of a run with failures, in French; empty when every mail went out.
QString FailureText(const RunResult& result);

} // namespace mailer
