/*
 * Checks how a selection of cages becomes rows of text for the labels. A selection goes through
 * RequeteCages, which gives a statement and its bound values, or through LignesCages, which reads
 * the database and gives rows of fourteen cells. The tests build their cages in the open show,
 * then compare cage numbers, cell texts and titles with what the selection should give.
 */
#include "app/labels/cages.h"
#include "core/app/monnaie.h"

#include "app/labels/modeles.h"
#include "core/testkit/fixture.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace Voly_Eti;
using testkit::AjouteCage;

namespace {

// Judges 2 and 9, used by some cages below, are deliberately not created here: only judge 1 has a
// name to show.
class Cages : public testkit::ShowOuverte {
protected:
    void SetUp() override {
        ShowOuverte::SetUp();
        testkit::AjouteEleveur(db, {.code = 1});
        testkit::AjouteEleveur(db, {.code = 2});
        testkit::AjouteRace(db, {.code = "110101", .nom = "Coq", .nom2 = "Gaulois"});
        testkit::AjouteTypeCage(db, {.code = "1", .nom = "Simple"});
        testkit::AjouteJuge(db, {.code = 1, .nom = "BLANC"});
        // A global setting; the price cell is compared with a text of two decimals.
        ModVOLYRA::NbrDecimal = 2;
    }
    QStringList numeros(const SelectionCages& s) {
        QStringList n;
        for (const QStringList& l : LignesCages(db, s, "A vendre", "Jugé")) n << l[0];
        return n;
    }
};

TEST_F(Cages, RangeIncludesBothEndsAndSalesOnly) {
    // Cage 101 lies one past the end of the range, and cage 50 has a price of 0, so it counts as
    // not for sale.
    for (int n : {1, 50, 100, 101}) AjouteCage(db, {.ele = 1, .ncage = n, .pve = n == 50 ? 0 : 10});
    EXPECT_EQ(numeros({.premiere = 1, .derniere = 100}), QStringList({"1", "50", "100"}));
    EXPECT_EQ(numeros({.premiere = 1, .derniere = 100, .ventes = true}), QStringList({"1", "100"}));
}

TEST_F(Cages, BreederIgnoresRangeAndSales) {
    AjouteCage(db, {.ele = 2, .ncage = 300});
    AjouteCage(db, {.ele = 2, .ncage = 5});
    AjouteCage(db, {.ele = 1, .ncage = 6});
    // A breeder code overrides the rest: cages 5 and 300 come back, in number order, though the
    // range is 1 to 2 and neither was given a price.
    EXPECT_EQ(numeros({.codeEle = 2, .premiere = 1, .derniere = 2, .ventes = true}),
              QStringList({"5", "300"}));
}

TEST_F(Cages, OneJudgeOfTheRange) {
    AjouteCage(db, {.ele = 1, .ncage = 1, .codeJuge = 1});
    AjouteCage(db, {.ele = 1, .ncage = 2, .codeJuge = 2});
    EXPECT_EQ(numeros({.premiere = 1, .derniere = 9, .codeJuge = 1}), QStringList({"1"}));
}

TEST_F(Cages, ValuesAreBoundNotPasted) {
    const Requete r = RequeteCages({.premiere = 57, .derniere = 68, .ventes = true, .codeJuge = 79});
    // The order is first cage, last cage, judge; the sales filter adds no value of its own.
    EXPECT_EQ(r.params, QVariantList({57LL, 68LL, 79}));
    for (const char* n : {"57", "68", "79"}) EXPECT_FALSE(r.sql.contains(n)) << n;
}

// A range is read in slices of cage numbers: the rows are those of one statement over the range,
// in its order, with gaps between numbers, two cages of one number beside a cut, a range that
// starts and ends inside a slice, and the sales only.
TEST_F(Cages, ARangeReadInSlicesGivesTheRowsOfOneStatement) {
    db.BeginTrans();
    // After a multiple of 7 the number jumps by 5, so 7 is followed by 12, 13, 14, then 19.
    for (int n = 3; n <= 1700; n += n % 7 == 0 ? 5 : 1)
        AjouteCage(db, {.ele = 1 + n % 2, .ncage = n, .pve = n % 3 != 0 ? 10.0 : 0.0});
    // The loop already made 502 and 503, which now have two cages each; 1002 falls in a gap and
    // stays single.
    for (int n : {502, 503, 1002}) AjouteCage(db, {.ele = 2, .ncage = n, .pve = 10});
    db.CommitTrans();
    for (const SelectionCages& s : {SelectionCages{.premiere = 1, .derniere = 99999},
                                    SelectionCages{.premiere = 400, .derniere = 1500, .ventes = true}}) {
        const Requete q = RequeteCages(s);
        QStringList attendus;
        for (dao::Recordset rs = db.OpenRecordset(q.sql, dao::dbOpenSnapshot, q.params); !rs.Eof();
             rs.MoveNext())
            attendus << QString::number(rs.Value(QStringLiteral("NCage")).toLongLong());
        // Guards against a comparison of two nearly empty lists, which would prove nothing.
        ASSERT_GT(attendus.size(), 100);
        ASSERT_GT(attendus.last().toInt() - attendus.first().toInt(), 900); // three slices at least
        EXPECT_EQ(numeros(s), attendus) << s.premiere << "-" << s.derniere;
    }
}

TEST_F(Cages, CellsOfARow) {
    const qlonglong id =
        AjouteCage(db, {.ele = 1, .ncage = 7, .jeune = true, .pve = 12.5, .codeJuge = 1, .ncollec = 4});
    testkit::AjouteBague(db, {.cageId = id, .numero = "A", .poids = 0.25});
    // A weight of 0 gives no line in the weight cell, while the ring number is still listed: two
    // weights against three numbers.
    testkit::AjouteBague(db, {.cageId = id, .numero = "B", .poids = 0});
    testkit::AjouteBague(db, {.cageId = id, .numero = "C", .poids = 0.3});
    AjouteCage(db, {.ele = 1, .ncage = 8, .codeJuge = 9});
    AjouteCage(db, {.ele = 1, .ncage = 9});
    const auto l = LignesCages(db, {.premiere = 1, .derniere = 9}, "A vendre", "Jugé");
    ASSERT_EQ(l.size(), 3u);
    ASSERT_EQ(l[0].size(), 14);
    const QLocale loc;
    EXPECT_EQ(l[0][1], "Simple");
    EXPECT_EQ(l[0][2], "Coq");
    EXPECT_EQ(l[0][3], ModVOLYRA::TexteMonnaie(dao::Currency::fromDouble(12.5), 2));
    EXPECT_EQ(l[0][4], "Jeune");
    EXPECT_EQ(l[0][5], "BLANC");
    EXPECT_EQ(l[0][6], "A vendre");
    EXPECT_EQ(l[0][7], "Jugé");
    EXPECT_EQ(l[0][8].split("\r\n").size(), 2);
    EXPECT_EQ(l[0][9], "A\r\nB\r\nC");
    EXPECT_EQ(l[0][10], "4");
    EXPECT_EQ(l[0][11], "Gaulois");
    EXPECT_EQ(l[1][5], "9"); // no such judge: its code
    EXPECT_EQ(l[1][3], "");
    EXPECT_EQ(l[1][6], "");
    EXPECT_EQ(l[2][5], ""); // no judge
    EXPECT_EQ(l[2][4], "Adulte");
}

TEST_F(Cages, TitlesFromTheLayoutThenTheNames) {
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("Etiq2"), dao::dbOpenTable);
    Init_Titres(rs, "1", "L7163");
    // The spaces around the code must not prevent the titles from being found.
    const QStringList t = TitresCages(db, " L7163 ");
    ASSERT_EQ(t.size(), 14);
    EXPECT_EQ(t[0], "N° Cage");
    EXPECT_EQ(t[10], "N° Collec.");
    EXPECT_EQ(t[13], "Nom 4");
}

} // namespace
