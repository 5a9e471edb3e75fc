#pragma once
// Lookups shared by several windows: the rings of one cage in a list, their weights and numbers
// for the cage labels, an award's code from its number, and a field added to a table being built.
#include "platform/dao/dao.h"

#include <QString>

class QTreeWidget;

namespace ModVOLYRA {

// Set by Charge_Poids_NBague: the positive weights and the ring numbers, one a line (CR LF).
extern QString ListePoids;
extern QString ListeNBague;

// The columns "N° Bague", "Poids", "Acheteur" and "BagueId" (hidden), once.
void EnteteLstVBague(QTreeWidget* liste);
// The rings of the cage, from the work database (rings marked for deletion in light red) or from
// the show database with their buyer; ticked when asked.
void LstVBagueCharge(QTreeWidget* liste, int32_t cageId, bool travail, bool coche);
void Charge_Poids_NBague(int32_t cageId);
// The award's code, "" for 0 or an unknown number (logged).
QString ChercheRecompense(int32_t nrec);
void CreationField(dao::TableDef& table, const QString& nom, int type, int taille, bool zeroLongueur,
                   long attributs);

} // namespace ModVOLYRA
