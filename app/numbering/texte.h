#pragma once
// Numbers as the numbering writes them into its messages and log lines (the decimal comma of the
// French systems), and a money value as a field gives it.
#include "platform/dao/currency.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace VolyraNumbering {

// At most seven significant digits: 1.15 gives "1,15", 11.5 "11,5".
QString TexteNombre(double valeur);
// A Currency field as read (Null reads 0).
dao::Currency Monnaie(const QVariant& valeur);
// The start number as typed ("500", "12,6", " 3 "); none for an empty text or anything else.
std::optional<double> LitNombre(const QString& texte);

} // namespace VolyraNumbering
