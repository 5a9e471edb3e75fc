#pragma once
// Lookups shared by several windows: the rings of one cage in a list, their weights and numbers
// for the cage labels, an award's code from its number, and a field added to a table being built.
#include "platform/dao/dao.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

class QTreeWidget;

namespace ModVOLYRA {

// Set by Charge_Poids_NBague: the positive weights and the ring numbers, one a line (CR LF).
extern QString ListePoids;
extern QString ListeNBague;

// One ring of a cage as the ring lists show it.
struct LigneBague {
    QVariant NBague;        // Null until numbered
    QVariant Poids;         // Null when not weighed
    QString Acheteur;       // show database: the buyer's name, trimmed; "" when none
    bool Supprimee = false; // work database: marked for deletion
    bool Vendue = false;    // a buyer or an invoice holds it (CodeAch, NFacture)
    QString BagueID;
};
// The rings of the cage in one run, from the work database or from the show database with their
// buyer. An error goes to the error dialog (Réessayer reads the row again, Ignorer leaves it
// out); false when the user stopped, `lignes` then holds what was read.
bool LitBagues(std::vector<LigneBague>& lignes, int32_t cageId, bool travail);

// The buyer and invoice of a cage sold whole (its type not sold animal by animal) on its standing
// sale, a cancelled one being no longer standing; none for a cage unsold, sold ring by ring or
// gone. Every ring of such a cage took them at the sale: a ring added later takes them too.
struct AchatCage {
    int32_t codeAch = 0;
    int32_t nFacture = 0;
};
std::optional<AchatCage> AchatCageEntiere(dao::Database& db, qlonglong cageId);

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
