#pragma once
// The exhibitor balance journal: each participating exhibitor's money with the show (paid, fees,
// donation, extra amount, sales credit, prizes, purchases retained) and his balance, with a TOTAL
// row of every registered participant. The balance is the one rule the cage-return letter and
// the return cheques use too.
#include "platform/dao/currency.h"
#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace VolyraCounts {

// An exhibitor's amounts as his InsEnt row holds them; an empty amount counts as 0.
struct Montants {
    dao::Currency PrP, PrD, Don, Valeur, CuV, Recompense, Achat;
};

// How the extra amount of a registration counts: not at all (caption empty), owed by the
// exhibitor (added to the fees) or owed to him (deducted from them).
struct Valeur {
    bool active = false;
    bool ajoute = true;
};

// What the show still owes the exhibitor (negative: what he still owes): sales + paid + prizes
// - fees - donation - retained, then - or + the extra amount when it is in use.
dao::Currency Solde(const Montants& m, const Valeur& v);
// The amounts of his registration; none when he has no InsEnt row.
std::optional<Montants> MontantsExposant(dao::Database& db, int codeEle);
// His balance, from his registration; none without one.
std::optional<dao::Currency> SoldeExposant(dao::Database& db, int codeEle, const Valeur& v);

// "###,##0.00" with the station's separators.
QString FormatJournal(const dao::Currency& montant);

enum class FiltreJournal { Tous, Avoir, ResteDu };

struct LigneJournal {
    QStringList cellules; // ten: the exhibitor, the seven amounts, the balance, the text
    bool total = false;
};
// The participants in name order (one without registration by name alone, whatever the filter),
// the rows the filter keeps, and the TOTAL row of every registered participant last.
std::vector<LigneJournal> Journal(dao::Database& db, FiltreJournal filtre, const Valeur& v);

} // namespace VolyraCounts
