#pragma once
// Hands one message to the SMTP server of the settings (libcurl).
#include "platform/mailer/message.h"
#include "platform/mailer/settings.h"

#include <QString>

namespace mailer {

// False when the server did not take the message for every recipient: `error` then says why in
// French, `detail` gives the mail library's own text for the log.
bool SendMessage(const Settings& settings, const Message& message, QString* error = nullptr,
                 QString* detail = nullptr);

// What a failure of the mail library means to the user: its code, the server's last reply code
// (0 when none) and the system's error number of the connection (0 when none).
QString FailureReason(int curlCode, long serverReply, long systemError, const Settings& settings);

} // namespace mailer
