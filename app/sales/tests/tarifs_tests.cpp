// The money rules of a sale on plain values: the buyer's price with the show's decimals and the
// single-precision factor, the exhibitor's credit in his registration's currency, an annex line.
#include "app/sales/tarifs.h"
#include "core/app/etat.h"

#include <gtest/gtest.h>

namespace {

using dao::Currency;
using namespace VolyraSales;

Currency C(double v) {
    return Currency::fromDouble(v);
}

TEST(Tarifs, BuyersPrice) {
    const struct {
        double prv, facteur;
        float taux;
        int decimales;
        double attendu;
    } cas[] = {
        // 1.15 held in single precision is just under: 10 × 1.15 stays below 11.5.
        {10, 1.15, 1, 0, 11},     {10, 1.15, 1, 2, 11.50}, {5, 1.5, 1, 0, 8},   {3, 1.5, 1, 0, 4},
        {25, 1.2, 1, 2, 30},      {10, 1.1, 1, 2, 11},     {10, 1.2, 1, 2, 12}, {40, 1, 0.5f, 2, 20},
        {12.34, 1.1, 1, 1, 13.6}, {0, 1.2, 1, 2, 0},
    };
    for (const auto& c : cas) {
        ModVOLYRA::NbrDecimal = c.decimales;
        EXPECT_EQ(PrixAcheteur(C(c.prv), c.facteur, c.taux), C(c.attendu))
            << c.prv << " × " << c.facteur << " × " << c.taux << " à " << c.decimales;
    }
    ModVOLYRA::NbrDecimal = 0;
}

TEST(Tarifs, MemberFactorWhenTheBuyerIsAMember) {
    const Marges m{1.2, 1.1};
    EXPECT_EQ(m.Facteur(true), 1.1);
    EXPECT_EQ(m.Facteur(false), 1.2);
}

TEST(Tarifs, ExhibitorsCreditInTheCurrencyOfHisRegistration) {
    const struct {
        double prv;
        float taux;
        bool devise;
        double cuv, cuvDev;
    } cas[] = {
        {40, 0.5f, true, 20, 40},
        {25, 1, false, 25, 0},
        // Unrounded to the field's four decimals, whatever the show's decimals.
        {10, 0.333f, true, 3.33, 10},
    };
    for (const auto& c : cas) {
        const Credit k = CreditVente(C(c.prv), c.taux, c.devise);
        EXPECT_NEAR(k.cuv.toDouble(), c.cuv, 0.0001) << c.prv;
        EXPECT_EQ(k.cuvDev, c.cuvDev) << c.prv;
    }
}

TEST(Tarifs, AnnexTotal) {
    const struct {
        int quantite;
        double prix, total;
    } cas[] = {{3, 2.50, 7.50}, {0, 2.50, 0}, {1, 0, 0}, {4, 1.25, 5.00}, {12, 0.35, 4.20}};
    for (const auto& c : cas)
        EXPECT_EQ(TotalAnnexe(c.quantite, C(c.prix)), C(c.total)) << c.quantite << c.prix;
}

} // namespace
