#pragma once
// A stand-in of the mail program with no sender server set: started on an order it ends with 4
// (its error output says why), started with no argument (its settings) with 0. Each start writes
// its number of arguments as a line of `appels`.
#include "platform/shell/tests/standin.h"

#include <QFile>
#include <QStringList>

namespace standin {

inline bool MailSansServeur(const QString& programme, const QString& appels) {
    return Script(programme, "echo \"$#\" >> '" + QFile::encodeName(appels) +
                                 "'\n[ $# -eq 0 ] && exit 0\necho 'Serveur non paramétré' >&2\nexit 4\n");
}

// The starts so far, by their number of arguments.
inline QStringList Appels(const QString& appels) {
    QFile f(appels);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace standin
