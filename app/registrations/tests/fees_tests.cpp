// The fee rules on plain values: every class of line, the member reductions, the fixed fee and
// the total with donation and extra amount.
#include "app/registrations/fees.h"

#include <gtest/gtest.h>

namespace {

using dao::Currency;
using namespace VolyraRegistrations;

// A gtest ASSERT_* macro needs a function returning void, so a text that does not parse is
// reported with EXPECT_TRUE and the test runs on with whatever c then holds.
Currency C(const char* s) {
    Currency c;
    EXPECT_TRUE(Currency::parse(QString::fromLatin1(s), c)) << s;
    return c;
}

// The free flag wins over both others, and a line is reduced only when it carries the reduction
// flag and the breeder is a member.
TEST(Fees, ClassOfALine) {
    const struct {
        bool gratuit, reduite, membre;
        Classe attendue;
    } cas[] = {
        {true, true, true, Classe::Gratuite},  {true, false, false, Classe::Gratuite},
        {false, true, true, Classe::Reduite},  {false, true, false, Classe::Payante},
        {false, false, true, Classe::Payante}, {false, false, false, Classe::Payante},
    };
    for (const auto& c : cas)
        EXPECT_EQ(ClasseLigne(c.gratuit, c.reduite, c.membre), c.attendue)
            << c.gratuit << c.reduite << c.membre;
}

// Each case goes through CompteLignes and then CalculFrais with a single cage type at 2.50. The
// cage amount keeps its fractions of a cent, and rounding shows only in a member's amount due.
TEST(Fees, AmountDueByTheExamples) {
    struct Cas {
        const char* nom;
        std::vector<LigneTarif> lignes;
        bool membre;
        double fixe, pct, reducFixe;
        const char* slot0;
        int nbrCage;
        const char* du;
    };
    const LigneTarif reduite{"1", false, true};
    const LigneTarif payante{"1", false, false};
    // The reduction flag is set here too, so the case also checks that a free line is not counted
    // as reduced.
    const LigneTarif gratuite{"1", true, true};
    const Cas cas[] = {
        // 2.50 less 15 % is 2.125, 212.5 cents go to the even 212.
        {"member, one reduced cage", {reduite}, true, 0, 15, 0, "2.125", 1, "2.12"},
        // 6.375: 637.5 cents go to the even 638.
        {"member, three reduced cages", {reduite, reduite, reduite}, true, 0, 15, 0, "6.375", 3, "6.38"},
        {"not a member, same lines", {reduite, reduite, reduite}, false, 0, 15, 0, "7.5", 3, "7.5"},
        // A non-member's total is not brought to cents.
        {"not a member, 15 % never applied", {payante}, false, 0, 15, 0, "2.5", 1, "2.5"},
        {"fixed fee for everyone", {payante}, false, 3, 15, 1, "2.5", 1, "5.5"},
        {"member: fixed fee less fixed reduction", {payante, reduite}, true, 3, 10, 1, "4.75", 2, "6.75"},
        {"no cage pays the fixed fee", {}, false, 3, 15, 1, "0", 0, "3"},
        {"a fixed reduction larger than the fees goes below zero", {}, true, 2, 15, 5, "0", 0, "-3"},
        {"member, reduction beyond the cages", {reduite}, true, 0, 15, 4, "2.125", 1, "-1.88"},
        {"a free cage counts and costs nothing", {gratuite, payante}, true, 0, 15, 0, "2.5", 2, "2.5"},
    };
    for (const Cas& c : cas) {
        Tarif t;
        t.types = {{"1", "Simple", C("2.50")}};
        t.fraisFixe = c.fixe;
        t.reductionPct = c.pct;
        t.reductionFixe = c.reducFixe;
        const Frais f = CalculFrais(t, CompteLignes(t, c.lignes, c.membre), c.membre);
        EXPECT_EQ(f.parType.at(0), C(c.slot0)) << c.nom;
        // With one cage type in the tariff, the total over the types must equal its only slot.
        EXPECT_EQ(f.totalTypes, C(c.slot0)) << c.nom;
        EXPECT_EQ(f.nbrCage, c.nbrCage) << c.nom;
        EXPECT_EQ(f.prixDu, C(c.du)) << c.nom;
    }
}

TEST(Fees, CageTypesGoByTheirCodeAcrossGapsAndUnknownCodesAreReported) {
    Tarif t;
    // Slots follow the position in this list, not the code: "3" is slot 1 and "A" is slot 2.
    t.types = {{"1", "Simple", C("2")}, {"3", "Double", C("5")}, {"A", "Trio", C("7")}};
    const std::vector<LigneTarif> lignes = {{"3", false, false},
                                            {"A", false, true},
                                            {"2", false, false},
                                            {"a", false, false},
                                            {"1", true, false}};
    std::vector<int> inconnues;
    const std::vector<Compte> comptes = CompteLignes(t, lignes, true, &inconnues);
    ASSERT_EQ(comptes.size(), 3u);
    // The three counts stand in the order paying, free, reduced; the only line of type "1" is
    // free.
    EXPECT_EQ(comptes[0], (Compte{0, 1, 0}));
    EXPECT_EQ(comptes[1], (Compte{1, 0, 0}));
    EXPECT_EQ(comptes[2], (Compte{0, 0, 1}));
    // The reported values are zero-based positions in lignes, not cage codes.
    EXPECT_EQ(inconnues, (std::vector<int>{2, 3})); // "2" and the lower-case "a" are no type of the show
    t.reductionPct = 50;
    const Frais f = CalculFrais(t, comptes, true);
    EXPECT_EQ(f.parType, (std::vector<Currency>{C("0"), C("5"), C("3.5")}));
    // The free cage is counted, the two lines of unknown type are not.
    EXPECT_EQ(f.nbrCage, 3);
    // 0 for the free cage, 5 for the paying one and half of 7 for the reduced one make 8.5.
    EXPECT_EQ(f.prixDu, C("8.5"));
}

TEST(Fees, TotalAddsTheDonationAndAddsOrDeductsTheExtraAmount) {
    EXPECT_EQ(PrixTotal(C("10"), C("5"), C("2"), true), C("17"));
    EXPECT_EQ(PrixTotal(C("10"), C("5"), C("2"), false), C("13"));
    // A negative amount due passes through unchanged instead of being raised to zero.
    EXPECT_EQ(PrixTotal(C("-3"), C("0"), C("0"), true), C("-3"));
}

} // namespace
