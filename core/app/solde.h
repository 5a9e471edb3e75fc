#pragma once
// An exhibitor's money with the show and his balance: the one rule that the balance journal, the
// cage-return letter and the return cheques use.
#include "platform/dao/currency.h"
#include "platform/dao/dao.h"

#include <QString>
#include <optional>

namespace ModVOLYRA {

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

// An amount as a field gives it (Currency, or a number from an SQL expression); an empty one
// counts as 0, so that one empty field never stops a balance.
dao::Currency MontantDe(const QVariant& v);

// The InsEnt columns of Montants, in its order, for a query that reads them with others.
extern const QString ChampsMontants;
// The seven amounts of a row from column `premiere` on, in the order of ChampsMontants.
Montants LitMontants(const dao::Recordset& rs, int premiere);

// What the show still owes the exhibitor (negative: what he still owes): sales + paid + prizes
// - fees - donation - retained, then - or + the extra amount when it is in use.
dao::Currency Solde(const Montants& m, const Valeur& v);
// The amounts of his registration; none when he has no InsEnt row.
std::optional<Montants> MontantsExposant(dao::Database& db, int codeEle);
// His balance, from his registration; none without one.
std::optional<dao::Currency> SoldeExposant(dao::Database& db, int codeEle, const Valeur& v);

} // namespace ModVOLYRA
