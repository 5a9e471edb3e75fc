#pragma once
// What this program itself wrote into a field that several windows and stations write (a cage's
// breeder's price, the payment of an invoice, a cage's award), so that a value found changed
// since a window showed it is blamed on another station only when another station wrote it: a
// window of this program (the price-change tab, "Eliminer", a sale at a typed price, an award
// renumbered in the tables) is not another station.
#include "platform/dao/dao.h"

#include <QString>
#include <QVariant>

namespace ModVOLYRA {

// The fields noted: a cage's breeder's price (the row is its CageID), the payment of an
// invoice's standing lines (the row is the invoice number) and a cage's award (its CageID: the
// award entry, an award renumbered in the tables).
inline const QString PrixEleveurCage = QStringLiteral("InsDet.PrV");
inline const QString PaiementFacture = QStringLiteral("Ventes.Paiment");
inline const QString RecompenseCage = QStringLiteral("InsDet.NRec");
// An annex item's unit price (the row is its CodeEmb), written by the reference tables' annex tab.
inline const QString PrixAnnexe = QStringLiteral("Emballage.Prix");

// The moment of this program's writes so far: a rule that reads a value for a window to show
// takes it, and the window hands it back with the value shown.
quint64 MomentIci();
// Notes, once its transaction is committed, that this program wrote `valeur` into `champ` of the
// row `cle` of the show `db`.
void NoteEcritIci(const dao::Database& db, const QString& champ, const QVariant& cle, const QVariant& valeur);
// " à un autre poste" unless `stocke`, found in `champ` of the row `cle`, is what this program
// wrote there last, after the moment `affiche` at which the value was shown; empty then. The
// messages read "… a été changé%1 depuis son affichage".
QString AUnAutrePoste(const dao::Database& db, const QString& champ, const QVariant& cle,
                      const QVariant& stocke, quint64 affiche);

} // namespace ModVOLYRA
