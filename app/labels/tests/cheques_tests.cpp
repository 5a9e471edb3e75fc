/*
 * Checks the amounts written on the cheques to exhibitors. Charge_Cheque works out the balance of
 * each registration and keeps the positive ones sorted by name, while MontantCheque rounds a
 * balance to the cent. The figures, the words and the short text of the amount must all start from
 * that rounded value, or one cheque could state two sums.
 */
#include "app/labels/cheques.h"

#include "core/app/monnaie.h"
#include "core/testkit/fixture.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace Liste_Etiq;

namespace {

class Cheques : public testkit::ShowOuverte {
protected:
    void exposant(int code, const QString& nom, double cuv, double prd = 0, double valeur = 0) {
        testkit::AjouteEleveur(db, {.code = code, .nom = nom});
        // The amounts left out by the caller are written as 0, so the balance depends on the
        // arguments alone.
        testkit::Insere(db, "InsEnt",
                        {{"CodeEle", code},
                         {"CuV", cuv},
                         {"PrD", prd},
                         {"PrP", 0},
                         {"Don", 0},
                         {"Recompense", 0},
                         {"Achat", 0},
                         {"Valeur", valeur}});
    }
};

TEST_F(Cheques, OnlyPositiveAmountsByName) {
    // The balances are 8, 0, -2 and 7: ALAIN and MARC get no cheque.
    exposant(1, "ZOE", 10, 2);
    exposant(2, "ALAIN", 5, 5);
    exposant(3, "MARC", 1, 3);
    exposant(4, "BEA", 7);
    // A registration whose breeder does not exist gives no line, even with 50 owed.
    testkit::Insere(db, "InsEnt", {{"CodeEle", 99}, {"CuV", 50}});
    const auto l = Charge_Cheque(db, {});
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].Nom, "BEA");
    EXPECT_EQ(l[1].Nom, "ZOE");
    EXPECT_EQ(l[1].Montant, dao::Currency::fromInt(8));
}

TEST_F(Cheques, ExtraAmountFollowsTheSettings) {
    exposant(1, "A", 10, 0, 3);
    EXPECT_EQ(Charge_Cheque(db, {})[0].Montant, dao::Currency::fromInt(10));
    // The first flag brings the extra amount in and the second chooses its sign: 10 - 3, then 10 +
    // 3.
    EXPECT_EQ(Charge_Cheque(db, {true, true})[0].Montant, dao::Currency::fromInt(7));
    EXPECT_EQ(Charge_Cheque(db, {true, false})[0].Montant, dao::Currency::fromInt(13));
}

TEST_F(Cheques, HalfACentOwedWritesNoCheque) {
    // 0.005 rounds to 0.00 (ties to even): nothing is owed, so no line.
    exposant(1, "A", 0.005);
    exposant(2, "B", 0.0051);
    const auto l = Charge_Cheque(db, {});
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].Nom, "B");
    // The raw value counts ten-thousandths, so 100 is one cent.
    EXPECT_EQ(l[0].Montant, dao::Currency::fromRaw(100));
}

TEST(MontantCheque, RoundedOnceAndTheSameEverywhere) {
    const QLocale loc;
    // Ties go to the even cent: 12.345 falls to 12.34 but 12.355 rises to 12.36.
    const std::tuple<double, double> cas[] = {{12.345, 12.34}, {12.355, 12.36},  {12.3449, 12.34},
                                              {0.015, 0.02},   {99.9951, 100.0}, {0.0049, 0.0}};
    for (const auto& [solde, cents] : cas) {
        const dao::Currency m = MontantCheque(dao::Currency::fromDouble(solde));
        EXPECT_EQ(m, dao::Currency::fromDouble(cents)) << solde;
        // 0.0049 rounds to nothing, and no cheque is made out for it.
        if (m > dao::Currency{}) {
            const auto v = Voly_Eti::ValeursDuCheque(m, "X", QDate(2026, 12, 15), ".");
            EXPECT_EQ(v.valeur[0], ModVOLYRA::TexteMonnaie(dao::Currency::fromDouble(cents), 2)) << solde;
            EXPECT_EQ(v.valeur[1], ModVOLYRA::MontantEnLettres(cents)) << solde;
            EXPECT_EQ(TexteMontant(m), loc.toString(cents, 'f', QLocale::FloatingPointShortest)) << solde;
        }
    }
}

TEST(ChampCheque, ConstantOfOneCharacterIsNotPrinted) {
    EXPECT_EQ(Voly_Eti::TexteChamp("Fait à ", "."), "Fait à .");
    // The constant X is dropped because it is a single character; the longer one above is put
    // before the value as it stands.
    EXPECT_EQ(Voly_Eti::TexteChamp("X", "."), ".");
    EXPECT_EQ(Voly_Eti::TexteChamp("", "."), ".");
}

} // namespace
