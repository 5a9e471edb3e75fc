/*
 * Computes one sale's money amounts from plain values; the buyer's price goes through
 * ArrondiMontant.
 */
#include "app/sales/tarifs.h"

#include "core/app/monnaie.h"

#include <cmath>

namespace VolyraSales {

dao::Currency PrixAcheteur(const dao::Currency& prv, double facteur, float tauxCage) {
    return ModVOLYRA::ArrondiMontant(prv, static_cast<float>(facteur), tauxCage);
}

Credit CreditVente(const dao::Currency& prv, float tauxInscription, bool deviseInscription) {
    Credit c;
    c.cuv = prv * static_cast<double>(tauxInscription);
    if (deviseInscription) c.cuvDev = prv.toDouble();
    return c;
}

dao::Currency TotalAnnexe(int quantite, const dao::Currency& prixUnitaire) {
    // nearbyint follows the current rounding mode, ties to even by default. For 3 × 2.50 it gives
    // 750 hundredths, raw 75000.
    const double centimes =
        std::nearbyint(static_cast<double>(quantite) * prixUnitaire.rounded(2).toDouble() * 100.0);
    return dao::Currency::fromRaw(static_cast<int64_t>(centimes) * 100);
}

} // namespace VolyraSales
