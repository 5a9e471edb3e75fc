#pragma once
// Hands one message to the SMTP server of the settings (libcurl).
#include "platform/mailer/message.h"
#include "platform/mailer/settings.h"

#include <QString>

namespace mailer {

// False (and the French text of the failure) when the server did not take the message for every
// recipient.
bool SendMessage(const Settings& settings, const Message& message, QString* error = nullptr);

} // namespace mailer
