// The exhibitor balance journal: the balance by the sense of the extra amount, the filters, the
// participants without registration, the TOTAL row of every registered participant, and empty
// amounts counted as zero.
#include "app/counts/journal.h"
#include "core/testkit/fixture.h"

using namespace VolyraCounts;

namespace {

// Each test writes exhibitors into the open show, most of them through inscrit, then reads the
// journal back row by row. The balance is the exhibitor's credit: paid, sales and prizes, less
// fees, donation and retained amount, then corrected by the extra amount as Valeur says.
// SoldeExposant gives that figure for one exhibitor and Journal puts it in cell 8 of his row, so
// the two must agree.
class JournalTest : public testkit::ShowOuverte {
protected:
    static QString m(double v) { return FormatJournal(dao::Currency::fromDouble(v)); }
    // montants must hold seven values in the order of the INSERT columns, from PrP to Valeur. A
    // null QVariant leaves its amount empty, and prt = false registers someone who is not a
    // participant.
    void inscrit(int code, const char* nom, const QVariantList& montants, bool prt = true) {
        testkit::AjouteEleveur(db, {.code = code, .nom = nom, .pol = "M.", .prt = prt});
        sql("INSERT INTO InsEnt (CodeEle, PrP, PrD, Don, CuV, Recompense, Achat, Valeur, Txt) VALUES (?, ?, "
            "?, ?, ?, ?, "
            "?, ?, 'note')",
            QVariantList{code} + montants);
    }
};

TEST_F(JournalTest, TheBalanceFollowsTheSenseOfTheExtraAmount) {
    // paid 20, fees 30, donation 5, sales 40, prizes 12, retained 8, extra 3
    inscrit(1, "DUPONT", {20, 30, 5, 40, 12, 8, 3});
    struct Cas {
        Valeur v;
        double solde;
    };
    // Without the extra amount, 20 + 40 + 12 - 30 - 5 - 8 = 29. Flags {true, true} charge it to
    // the exhibitor, 29 - 3 = 26; {true, false} credits it, 29 + 3 = 32.
    for (const Cas& c : {Cas{{true, true}, 26}, Cas{{true, false}, 32}, Cas{{false, true}, 29}}) {
        const auto s = SoldeExposant(db, 1, c.v);
        ASSERT_TRUE(s);
        EXPECT_EQ(*s, dao::Currency::fromDouble(c.solde)) << c.solde;
        const auto j = Journal(db, FiltreJournal::Tous, c.v);
        ASSERT_EQ(j.size(), 2u);
        EXPECT_EQ(j[0].cellules[8], m(c.solde));
        EXPECT_EQ(j[0].cellules[4], m(3)); // the extra amount stands in its column even when not in use
    }
    // An unknown exhibitor yields no value, which differs from a balance of zero.
    EXPECT_FALSE(SoldeExposant(db, 2, {}));
}

TEST_F(JournalTest, FiltersKeepTheirRowsAndTheTotalCountsEveryRegisteredParticipant) {
    inscrit(1, "CREDIT", {20, 30, 5, 40, 12, 8, 3});      // 26 with the extra amount added
    inscrit(2, "DOIT", {0, 30, 0, 0, 0, 0, 0});           // -30
    inscrit(3, "ZERO", {10, 10, 0, 0, 0, 0, 0});          // 0
    inscrit(4, "ABSENT", {100, 0, 0, 0, 0, 0, 0}, false); // not a participant
    testkit::AjouteEleveur(db, {.code = 5, .nom = "SANS INSCRIPTION", .pol = "Mme", .prt = true});
    const Valeur v{true, true};
    const auto noms = [&](FiltreJournal f) {
        QStringList t;
        for (const LigneJournal& l : Journal(db, f, v)) t << l.cellules[0];
        return t;
    };
    EXPECT_EQ(noms(FiltreJournal::Tous),
              (QStringList{"M. CREDIT", "M. DOIT", "SANS INSCRIPTION", "M. ZERO", "     TOTAL"}));
    // A zero balance is neither credit nor debt, so ZERO drops out of both filters, while the row
    // without registration has no balance to test and stays in each.
    EXPECT_EQ(noms(FiltreJournal::Avoir), (QStringList{"M. CREDIT", "SANS INSCRIPTION", "     TOTAL"}));
    EXPECT_EQ(noms(FiltreJournal::ResteDu), (QStringList{"M. DOIT", "SANS INSCRIPTION", "     TOTAL"}));
    const auto j = Journal(db, FiltreJournal::Avoir, v);
    const LigneJournal& total = j.back();
    EXPECT_TRUE(total.total);
    // DOIT and ZERO are filtered out but still counted: fees 30 + 30 + 10 = 70, balance 26 - 30 +
    // 0 = -4. The 100 paid by ABSENT stays out.
    EXPECT_EQ(total.cellules,
              (QStringList{"     TOTAL", m(30), m(70), m(5), m(3), m(40), m(12), m(8), m(-4)}));
    const auto tous = Journal(db, FiltreJournal::Tous, v);
    // Zero amounts, the balance included, are left blank in an exhibitor's row.
    EXPECT_EQ(tous[3].cellules, (QStringList{"M. ZERO", m(10), m(10), "", "", "", "", "", "", "note"}));
    EXPECT_EQ(tous[2].cellules, QStringList{"SANS INSCRIPTION"});
}

TEST_F(JournalTest, EmptyAmountsCountAsZeroAndAShowWithoutParticipantsGivesTheTotalAlone) {
    // No breeder at all: not even a TOTAL row.
    EXPECT_TRUE(Journal(db, FiltreJournal::Tous, {}).empty());
    // One breeder is enough for the TOTAL row, even if he is not a participant.
    testkit::AjouteEleveur(db, {.code = 9, .nom = "ABSENT", .prt = false});
    const auto vide = Journal(db, FiltreJournal::Tous, {});
    ASSERT_EQ(vide.size(), 1u);
    EXPECT_TRUE(vide[0].total);
    EXPECT_EQ(vide[0].cellules[1], m(0));
    // In SQL a sum with one NULL term is NULL, so each amount must default to zero: 50 - 30 = 20.
    inscrit(1, "DUPONT", {QVariant(), 30, QVariant(), 50, QVariant(), QVariant(), QVariant()});
    const auto j = Journal(db, FiltreJournal::Tous, {});
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0].cellules[8], m(20));
    EXPECT_EQ(j[1].cellules[8], m(20));
}

} // namespace
