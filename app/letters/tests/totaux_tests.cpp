// The money summary of the return letter: the box's lines and balance, the rate of a currency
// of his own, empty amounts, and the prize-money check against all the exhibitor's cages.
#include "app/letters/totaux.h"
#include "core/testkit/fixture.h"

using namespace VolyraLetters;
using dao::Currency;

namespace {

Currency eur(double v) {
    return Currency::fromDouble(v);
}

// The arguments follow the order of the box, while montants is filled in the order PrP, PrD, Don,
// Valeur, CuV, Recompense, Achat. Valeur stays zero, and recompenseEnregistree gets the same
// figure as the Recompense amount.
Inscription inscription(double cuv, double prd, double prp, double don, double recompense, double achat) {
    Inscription i;
    i.montants = {eur(prp), eur(prd), eur(don), {}, eur(cuv), eur(recompense), eur(achat)};
    i.recompenseEnregistree = recompense;
    return i;
}

struct Attendu {
    QString libelle;
    double montant;
};

// The sizes are asserted first because the loop indexes both lists. A mismatch leaves only this
// helper; the calling test goes on.
void verifie(const Totaux& t, const std::vector<Attendu>& lignes) {
    ASSERT_EQ(t.lignes.size(), lignes.size());
    for (size_t i = 0; i < lignes.size(); ++i) {
        EXPECT_EQ(t.lignes[i].libelle, lignes[i].libelle) << i;
        EXPECT_EQ(t.lignes[i].montant, eur(lignes[i].montant)) << i;
    }
}

class Totaux_ : public testkit::ShowOuverte {};

TEST_F(Totaux_, TheBoxLinesFollowTheBalance) {
    struct Cas {
        double achat;
        std::vector<Attendu> lignes;
    };
    // These lines open each case and bring the balance to 120 - 30 + 30 - 5 + 15 = 130 before
    // purchases are withheld.
    const std::vector<Attendu> debut = {
        {"Cumul Vente", 120}, {"Inscription", 30}, {"Recu", 30}, {"Don/Cotisation", 5}, {"Récompense", 15}};
    auto avec = [&](std::vector<Attendu> fin) {
        std::vector<Attendu> l = debut;
        l.insert(l.end(), fin.begin(), fin.end());
        return l;
    };
    // From 130, purchases of 20 leave an Avoir of 110, purchases of 130 leave zero and so no
    // balance line, and 140 leave -10 under "Reste Du" with its sign kept. Purchases of 0 drop the
    // "Retenue Achat" line.
    const Cas cas[] = {
        {20, avec({{"Retenue Achat", 20}, {"Avoir", 110}})},
        {130, avec({{"Retenue Achat", 130}})},
        {140, avec({{"Retenue Achat", 140}, {"Reste Du", -10}})},
        {0, avec({{"Avoir", 130}})},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.achat);
        verifie(CalculeTotaux(inscription(120, 30, 30, 5, 15, c.achat), {}, "", {}), c.lignes);
    }
    EXPECT_EQ(FormatMontant(-10), QLocale().toString(-10.0, 'f', 2));
}

TEST_F(Totaux_, TheExtraAmountCountsBySense) {
    Inscription i = inscription(100, 0, 0, 0, 0, 0);
    i.montants.Valeur = eur(8);
    // The 8 is taken off the balance when ajoute is set (100 - 8 = 92) and put on it when ajoute
    // is clear (100 + 8 = 108). While active is false it is left out, even though Valeur is
    // filled.
    EXPECT_EQ(CalculeTotaux(i, {.active = true, .ajoute = true}, "Cotisation", {}).solde, eur(92));
    const Totaux t = CalculeTotaux(i, {.active = true, .ajoute = false}, "Cotisation", {});
    EXPECT_EQ(t.solde, eur(108));
    // Without prize money the extra line comes right after the four fixed ones, hence index 4. Its
    // amount carries no sign in either sense.
    EXPECT_EQ(t.lignes[4].libelle, "Cotisation");
    EXPECT_EQ(t.lignes[4].montant, eur(8));
    EXPECT_EQ(CalculeTotaux(i, {}, "Cotisation", {}).solde, eur(100));
}

TEST_F(Totaux_, ACurrencyOfHisOwnGivesASecondColumn) {
    Inscription i = inscription(100, 20, 0, 0, 0, 0);
    i.cuvDev = 200;
    const Totaux t = CalculeTotaux(i, {}, "", {.avec = true, .taux = 0.5f});
    verifie(t,
            {{"Cumul Vente", 100}, {"Inscription", 20}, {"Recu", 0}, {"Don/Cotisation", 0}, {"Avoir", 80}});
    // Amounts are divided by the rate, so 20 / 0.5 = 40, and the balance line has its second
    // figure too: 200 - 40 = 160.
    const float devise[] = {200, 40, 0, 0, 160};
    for (size_t k = 0; k < 5; ++k) {
        ASSERT_TRUE(t.lignes[k].devise.has_value()) << k;
        EXPECT_FLOAT_EQ(*t.lignes[k].devise, devise[k]) << k;
    }
}

TEST_F(Totaux_, ARateOfZeroIsTakenAsOne) {
    Inscription i = inscription(100, 20, 0, 0, 0, 0);
    i.cuvDev = 100;
    // Since the rate is a divisor, 0 has to be replaced: with 1 the 20 stays 20 and the balance is
    // 100 - 20 = 80.
    const Totaux t = CalculeTotaux(i, {}, "", {.avec = true, .taux = 0});
    EXPECT_FLOAT_EQ(*t.lignes[1].devise, 20);
    EXPECT_FLOAT_EQ(t.soldeDevise, 80);
}

TEST_F(Totaux_, EmptyAmountsCountAsZero) {
    testkit::AjouteEleveur(db, {.code = 1});
    testkit::AjouteInscription(db, {.code = 1});
    sql("UPDATE InsEnt SET PrP = NULL, PrD = NULL, Don = NULL, CuV = 50, Recompense = NULL, Achat = NULL");
    const auto i = LitInscription(db, 1);
    ASSERT_TRUE(i.has_value());
    EXPECT_EQ(CalculeTotaux(*i, {}, "", {}).solde, eur(50));
    // A NULL prize amount means nothing was recorded, so it does not count as different from 25. A
    // recorded 0 does, as the next test shows.
    EXPECT_FALSE(RecompenseDiffere(i->recompenseEnregistree, eur(25)));
    EXPECT_FALSE(LitInscription(db, 2).has_value());
}

TEST_F(Totaux_, PrizeMoneyIsCheckedAgainstAllHisCages) {
    testkit::AjouteEleveur(db, {.code = 1});
    testkit::AjouteInscription(db, {.code = 1});
    sql("INSERT INTO RecompenseV3 (NRec, CodeRec, Montant) VALUES (1, 'P1', 10), (2, 'P2', 15), (3, 'H', "
        "NULL)");
    // Cages of two categories, one award not found, one honour prize without money.
    testkit::AjouteCage(db, {.ele = 1, .race = "110101", .nrec = 1});
    testkit::AjouteCage(db, {.ele = 1, .race = "210101", .nrec = 2});
    testkit::AjouteCage(db, {.ele = 1, .race = "210102", .nrec = 9});
    testkit::AjouteCage(db, {.ele = 1, .race = "210103", .nrec = 3});
    testkit::AjouteCage(db, {.ele = 1, .race = "210104", .nrec = 0});
    // Awards 1 and 2 give 10 + 15 = 25. Numbers 9 and 0 have no row and number 3 has a NULL
    // amount; they add nothing and do not make the sum fail.
    const Currency total = RecompenseCalculee(db, 1);
    EXPECT_EQ(total, eur(25));
    EXPECT_FALSE(RecompenseDiffere(25.0, total));
    EXPECT_TRUE(RecompenseDiffere(0.0, total));
    EXPECT_EQ(RecompenseCalculee(db, 2), Currency{});
    // RetientRecompense returns the amount and also stores it in the registration, which is why
    // the last check reads the row again.
    const Retenue t = RetientRecompense(db, 1, LitInscription(db, 1)->recompenseEnregistree, total, "DUPONT");
    EXPECT_EQ(t.montant, std::optional<Currency>(eur(25)));
    EXPECT_EQ(t.avis, "");
    EXPECT_EQ(LitInscription(db, 1)->montants.Recompense, eur(25));
}

TEST_F(Totaux_, TheQuestionShowsPlainAmounts) {
    // These amounts do not go through the two-decimal format of the box: zero shows as "0", and
    // 25.5 keeps its single decimal in the locale's notation.
    const QString q = QuestionRecompense(eur(0), eur(25.5));
    EXPECT_EQ(q, "Montant des récompenses enregistré 0 différent de montant calculé " +
                     QLocale().toString(25.5) + "\r\nCliquez sur Oui pour retenir le montant calculé");
}

} // namespace
