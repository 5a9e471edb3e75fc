#pragma once
// How the previous build (00fb8b0) reads a record, kept here as a fixture: its letters' queue is
// still run beside this program, and believes a progress only when this reading finds it whole,
// undamaged and of the order's digest. Its rule: one line a mail, one end line, nothing after it.
#include "platform/mailer/mailorder.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace previousbuild {

inline mailorder::Record ReadRecord(const QByteArray& text, bool complete) {
    mailorder::Record record;
    record.complete = complete;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty()) continue;
        const QStringList parts = QString::fromUtf8(line).split(QLatin1Char('\t'));
        // Nothing follows the end of a whole record.
        if (record.whole) {
            record.damaged = true;
            continue;
        }
        if (parts.value(0) == QLatin1String("#fin")) {
            bool ok = false;
            const qsizetype count = parts.value(1).toLongLong(&ok);
            if (parts.size() != 3 || !ok || count != record.mails.size() ||
                parts.value(2) != (complete ? QLatin1String("resultat") : QLatin1String("encours")))
                record.damaged = true;
            record.whole = true;
            continue;
        }
        if (parts.value(0) == QLatin1String("#ordre")) {
            static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
            if (!record.digest.isEmpty() || parts.size() != 3 || !hex.match(parts.value(2)).hasMatch())
                record.damaged = true;
            else
                record.digest = parts.value(2).toLatin1();
            continue;
        }
        if (parts.value(0) != QLatin1String("envoye") && parts.value(0) != QLatin1String("echec"))
            record.damaged = true;
        mailorder::Outcome o;
        o.sent = parts.value(0) == QLatin1String("envoye");
        for (const QString& a : parts.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            o.addresses << a.trimmed();
        o.reason = parts.value(2);
        bool ok = false;
        const int index = parts.value(3).toInt(&ok);
        o.index = ok && index >= 0 ? index : -1;
        if (parts.size() > 4 || (parts.size() == 4 && o.index < 0)) record.damaged = true;
        record.mails << o;
    }
    return record;
}

} // namespace previousbuild
