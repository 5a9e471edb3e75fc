#pragma once
// What this program itself wrote into a field that several windows and stations write (a cage's
// breeder's price, the payment of an invoice, a cage's award, a cage's judge), so that a value
// found changed since a window showed it is blamed on another station only when another station
// wrote it: a window of this program (the price-change tab, "Eliminer", a sale at a typed price,
// an award renumbered in the tables, the cage numbering) is not another station.
#include "platform/dao/dao.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace ModVOLYRA {

// The fields noted: a cage's breeder's price (the row is its CageID), the payment of an
// invoice's standing lines (the row is the invoice number), a cage's award (its CageID: the
// award entry, an award renumbered in the tables) and a cage's judge (its CageID: the judges'
// assignment, the numbering's clearing).
inline const QString PrixEleveurCage = QStringLiteral("InsDet.PrV");
inline const QString PaiementFacture = QStringLiteral("Ventes.Paiment");
inline const QString RecompenseCage = QStringLiteral("InsDet.NRec");
inline const QString JugeCage = QStringLiteral("InsDet.CodeJuge");
// An annex item's unit price (the row is its CodeEmb), written by the reference tables' annex tab.
inline const QString PrixAnnexe = QStringLiteral("Emballage.Prix");
// The time of a cage's sale line at the desk (the row is LigneVente of the cage and of the line's
// ring, 0 for a cage sold whole): who sold a cage is told by its standing sale line, not by its
// price, which this program may have set before another station sold the cage at it.
inline const QString VenteCage = QStringLiteral("Ventes.Date");
inline QString LigneVente(const QVariant& cageId, const QVariant& bagueId) {
    return cageId.toString() + QLatin1Char('/') + QString::number(bagueId.toLongLong());
}

// The moment of this program's writes so far: a rule that reads a value for a window to show
// takes it, and the window hands it back with the value shown.
quint64 MomentIci();
// Notes, once its transaction is committed, that this program wrote `valeur` into `champ` of the
// row `cle` of the show `db`.
void NoteEcritIci(const dao::Database& db, const QString& champ, const QVariant& cle, const QVariant& valeur);
// The same for every row of `cles` at one moment: a write of many rows at once (the numbering
// clears the judge of every cage it numbers).
void NoteEcritIci(const dao::Database& db, const QString& champ, const std::vector<QVariant>& cles,
                  const QVariant& valeur);
// " à un autre poste" unless `stocke`, found in `champ` of the row `cle`, is what this program
// wrote there last, after the moment `affiche` at which the value was shown; empty then. The
// messages read "… a été changé%1 depuis son affichage".
QString AUnAutrePoste(const dao::Database& db, const QString& champ, const QVariant& cle,
                      const QVariant& stocke, quint64 affiche);

} // namespace ModVOLYRA
