#pragma once
// The exhibitor balance journal: each participating exhibitor's money with the show (paid, fees,
// donation, extra amount, sales credit, prizes, purchases retained) and his balance, with a TOTAL
// row of every registered participant.
#include "core/app/solde.h"
#include "platform/dao/currency.h"
#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace VolyraCounts {

// The balance rule lives in the core, shared with the cage-return letter and the cheques.
using ModVOLYRA::Montants;
using ModVOLYRA::MontantsExposant;
using ModVOLYRA::Solde;
using ModVOLYRA::SoldeExposant;
using ModVOLYRA::Valeur;

// "###,##0.00" with the station's separators.
QString FormatJournal(const dao::Currency& montant);

enum class FiltreJournal { Tous, Avoir, ResteDu };

struct LigneJournal {
    QStringList cellules; // ten: the exhibitor, the seven amounts, the balance, the text
    bool total = false;
};
// The participants in name order (one without registration by name alone, whatever the filter),
// the rows the filter keeps, and the TOTAL row of every registered participant last; nothing at all
// when the show has no breeder.
std::vector<LigneJournal> Journal(dao::Database& db, FiltreJournal filtre, const Valeur& v);

} // namespace VolyraCounts
