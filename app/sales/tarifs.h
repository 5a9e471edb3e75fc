#pragma once
// The money rules of one sale at the desk, on plain values: the buyer's price, the exhibitor's
// sales credit and the total of an annex line.
#include "platform/dao/currency.h"

namespace VolyraSales {

// The margins of FR/MARGE and FR/MARGE2; a member buyer takes the member margin.
struct Marges {
    double marge = 0;
    double margeMembre = 0; // already Marge when FR/MARGE2 holds 0 or is missing
    double Facteur(bool membre) const { return membre ? margeMembre : marge; }
};

// The buyer's price: breeder's price × factor (held in single precision, as the desk holds it)
// × the rate of the cage's own currency, rounded to the show's decimals, ties to even.
dao::Currency PrixAcheteur(const dao::Currency& prv, double facteur, float tauxCage);

// What one sale adds to the exhibitor's registration: CuV in the show's currency (the breeder's
// price × the rate of the registration's currency, unrounded to the field's four decimals) and
// CuVDev in his own currency (the plain price, only when his registration has a currency code).
struct Credit {
    dao::Currency cuv;
    double cuvDev = 0;
};
Credit CreditVente(const dao::Currency& prv, float tauxInscription, bool deviseInscription);

// An annex line: the whole quantity × the unit price as shown (two decimals), in hundredths
// rounded ties to even.
dao::Currency TotalAnnexe(int quantite, const dao::Currency& prixUnitaire);

} // namespace VolyraSales
