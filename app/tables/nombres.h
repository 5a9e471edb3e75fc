#pragma once
// Numbers as the tabs of the reference tables show and read them: the decimal comma of the
// French systems, money in the regional currency format, whole numbers of the 16-bit fields.
#include "platform/dao/currency.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace VolyraTables {

// A typed number ("1,2", "1.2", " 3 "); none for an empty text or anything else.
std::optional<double> LitNombre(const QString& texte);
// A whole number within [mini, maxi]; none for a decimal part, a text or a number out of range.
std::optional<int> LitEntier(const QString& texte, int mini, int maxi);
// An amount as typed, the currency symbol allowed ("12,50 €"); none for anything else.
std::optional<dao::Currency> LitMonnaie(const QString& texte);
// A Currency field as read (Null reads 0).
dao::Currency MonnaieDe(const QVariant& valeur);
// At most seven significant digits and the decimal comma: 1.15 gives "1,15".
QString TexteNombre(double valeur);
// The plain amount with the decimal comma: twelve and a half gives "12,5".
QString TexteMontant(const dao::Currency& montant);
// The amount formatted as money, the core's currency text in the regional format: "12,50 €".
QString TexteMonnaie(const dao::Currency& montant);

} // namespace VolyraTables
