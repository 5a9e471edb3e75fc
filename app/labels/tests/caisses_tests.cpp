/*
 * Checks the crate labels in their two stages. Print_Caisse1 reads the registrations that have
 * crates into rows of nine texts, the crate count first and the telephone last, and Print_Caisse2
 * prints each row as many times as its count. The first stage is tested on breeders written to the
 * database, the second on rows made by hand, so the printing tests need no registration. Printed
 * texts and their places are read back from the recorded print job, and dialogs are answered in
 * advance.
 */
#include "app/labels/caisses.h"

#include "app/labels/planche.h"
#include "app/labels/tests/fixture.h"
#include "core/app/etat.h"
#include "platform/print/printer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace Voly_Eti;

namespace {

class Caisses : public ImpressionEtiquettes {
protected:
    Modele m;
    std::vector<Champ> champs;
    void SetUp() override {
        ImpressionEtiquettes::SetUp();
        champs = layout("4", "L7163");
        // Two labels across and four down make eight to a page, which is what the page change
        // further down relies on.
        m = {.Code = "L7163",
             .Nom = "",
             .Largeur = 100,
             .Hauteur = 70,
             .NbrLar = 2,
             .NbrHaut = 4,
             .MarGauche = 5,
             .MarHaut = 10};
        // With the telephone mask off, the numbers come out as they were stored and can be
        // compared directly.
        ModVOLYRA::MasqueTelActif = false;
    }
    // A breeder with an address, registered with `nbc` crates and leader `grp` (nbc invalid: not registered).
    void exposant(int code, const QString& nom, const QVariant& nbc, const QVariant& grp = {},
                  const QString& cdp = "", const QVariant& tel = {}) {
        testkit::AjouteEleveur(db, {.code = code, .nom = nom, .cdp = cdp, .pol = "M."});
        // The second address line is stored as Null, and so is the telephone when none is given;
        // both must come out as empty texts.
        db.Execute("UPDATE Eleveur SET Adr1 = ?, Adr2 = ?, Ville = ?, Pays = ?, Tel = ? WHERE CodeEle = ?",
                   {QStringLiteral("%1 rue").arg(code), QVariant(), "Ville " + nom, "France", tel, code},
                   dao::dbFailOnError);
        // A breeder without a registration can still serve as a leader, as breeder 9 does below.
        if (nbc.isValid()) testkit::AjouteInscription(db, {.code = code, .grp = grp, .nbc = nbc});
    }
    // Same column order as the rows of Print_Caisse1. The count is a text, so that a test can also
    // pass one that is no number.
    static QStringList ligne(const QString& n, const QString& nom, const QString& chef = "") {
        return {n, nom, chef, "1 rue", "", "01000", "Bourg", "France", "0102030405"};
    }
    const print::RecordedOp* texte(const QString& t) { return enregistreur().Last().FindText(t); }
    // Column and row count from 1; seq is the index of the field in the layout, whose own offset
    // is added to the corner of the label.
    QPoint place(int seq, int c, int r) {
        const Champ& ch = champs[static_cast<size_t>(seq)];
        return PositionChamp(m, c, r, ch.PosL, ch.PosH);
    }
};

TEST_F(Caisses, OneRowPerRegistrationWithCratesAndTheLeadersAddress) {
    // The leader has no registration, hence no row of his own, but his address and telephone
    // replace those of breeder 2.
    exposant(9, "CHEF", {}, {}, "", "0611223344");
    exposant(1, "SEUL", 3, {}, "", "0102030405");
    exposant(2, "GROUPE", 2, 9, "", "0199887766");
    exposant(3, "PERDU", 1, 77);          // a leader code naming nobody
    exposant(4, "SANS", 0);               // no crate
    exposant(5, "ZERO", 1, 0, "", "123"); // too short a number is not shown
    const auto l = Print_Caisse1(db, {});
    ASSERT_EQ(l.size(), 4u);
    // By Grp (Null and 0 first), then breeder code; a code naming nobody keeps the exhibitor's own data.
    EXPECT_EQ(l[0], QStringList({"3", "M. SEUL", "", "1 rue", "", "", "Ville SEUL", "France", "0102030405"}));
    EXPECT_EQ(l[1], QStringList({"1", "M. ZERO", "", "5 rue", "", "", "Ville ZERO", "France", ""}));
    EXPECT_EQ(l[2], QStringList({"2", "M. GROUPE", "M. CHEF", "9 rue", "", "", "Ville CHEF", "France",
                                 "0611223344"}));
    EXPECT_EQ(l[3], QStringList({"1", "M. PERDU", "", "3 rue", "", "", "Ville PERDU", "France", ""}));
    // The sum of the crate counts, 3 + 1 + 2 + 1, not the number of rows.
    EXPECT_EQ(EtiquettesCaisses(l), 7);
    EXPECT_EQ(ColonnesCaisses().titres.size(), 9);
    EXPECT_EQ(ColonnesCaisses().titres[2], "Nom Regroup.");
}

TEST_F(Caisses, LeadersShortTelephoneLeavesTheExhibitorsOwn) {
    // Four digits are too few to be shown, so the leader's number does not replace the
    // exhibitor's.
    exposant(9, "CHEF", {}, {}, "", "1234");
    exposant(1, "A", 1, 9, "", "0102030405");
    const auto l = Print_Caisse1(db, {});
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0][8], "0102030405");
}

TEST_F(Caisses, SortByTheExhibitorsOwnPostcode) {
    exposant(9, "CHEF", {}, {}, "00001");
    exposant(1, "A", 1, {}, "30000");
    // Sorted by the leader's postcode 00001, B would come first; its own 20000 puts it between C
    // and A.
    exposant(2, "B", 1, 9, "20000");
    exposant(3, "C", 1, {}, "10000");
    QStringList noms;
    for (const QStringList& l : Print_Caisse1(db, {.trieCdP = true})) noms << l[1];
    EXPECT_EQ(noms, QStringList({"M. C", "M. B", "M. A"}));
    noms.clear();
    for (const QStringList& l : Print_Caisse1(db, {})) noms << l[1];
    // Without the sort, A and C come first because they have no leader, although B has a lower
    // code than C.
    EXPECT_EQ(noms, QStringList({"M. A", "M. C", "M. B"}));
}

TEST_F(Caisses, NoRegistrationWithCratesSaysSo) {
    exposant(1, "A", 0);
    EXPECT_TRUE(Print_Caisse1(db, {}).empty());
    EXPECT_EQ(boites(), QStringList({"Aucune inscription avec des caisses"}));
}

TEST_F(Caisses, OneLabelPerCrateAcrossThenDown) {
    dialogs.AnswerPrinter(ui::PrinterChoice{});
    EXPECT_EQ(Print_Caisse2({ligne("3", "M. A"), ligne("2", "M. B")}, m, champs), 5);
    const print::RecordedJob job = enregistreur().Last();
    // Gathers the places where a text was printed, in the order of printing.
    const auto vus = [&](const QString& t) {
        std::vector<QPointF> v;
        for (const print::RecordedOp& op : job.ops)
            if (op.text == t) v.push_back(op.from);
        return v;
    };
    // A's three labels follow each other; B's first takes the second place of the second row.
    const std::vector<QPointF> a = vus("M. A"), b = vus("M. B");
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(a[0], QPointF(place(1, 1, 1)));
    EXPECT_EQ(a[1], QPointF(place(1, 2, 1)));
    EXPECT_EQ(a[2], QPointF(place(1, 1, 2)));
    EXPECT_EQ(b[0], QPointF(place(1, 2, 2)));
    EXPECT_EQ(b[1], QPointF(place(1, 1, 3)));
    EXPECT_EQ(job.PageCount(), 1);

    dialogs.AnswerPrinter(ui::PrinterChoice{});
    // A fills the eight places of the first page, so B's first label must open page 2 at the top
    // left.
    EXPECT_EQ(Print_Caisse2({ligne("8", "M. A"), ligne("2", "M. B")}, m, champs), 10);
    const print::RecordedOp* neuf = nullptr;
    for (const print::RecordedOp& op : enregistreur().Last().ops)
        if (op.text == "M. B" && !neuf) neuf = &op;
    ASSERT_TRUE(neuf);
    EXPECT_EQ(neuf->page, 2);
    EXPECT_EQ(neuf->from, QPointF(place(1, 1, 1)));
    EXPECT_EQ(enregistreur().Last().PageCount(), 2);
}

TEST_F(Caisses, LeaderFieldsOnlyOnARowWithALeader) {
    dialogs.AnswerPrinter(ui::PrinterChoice{});
    QStringList sansTel = ligne("1", "M. SEUL");
    sansTel[8] = "";
    Print_Caisse2({ligne("1", "M. A", "M. CHEF"), sansTel}, m, champs);
    const QStringList t = enregistreur().Last().Texts();
    // The captions are constants of the layout: the recipient's is printed on both labels, the
    // leader's just where the row names one.
    EXPECT_EQ(t.count("Destinataire "), 2);
    EXPECT_EQ(t.count("Responsable Groupage "), 1);
    EXPECT_EQ(t.count("M. CHEF"), 1);
    EXPECT_EQ(t.count("Tél 0102030405"), 1);
    // An empty telephone still prints its constant, with nothing after it.
    EXPECT_EQ(t.count("Tél "), 1);
    const print::RecordedOp* chef = texte("M. CHEF");
    ASSERT_TRUE(chef);
    EXPECT_EQ(chef->from, QPointF(place(3, 1, 1)));
    EXPECT_EQ(chef->font.size, champs[3].Size);
}

TEST_F(Caisses, CancelAfterTheFirstExhibitorKeepsItsLabels) {
    int demandes = 0;
    dialogs.AnswerPrinter(ui::PrinterChoice{});
    // The callback returns true on its first call only. All three labels of A come out and none of
    // B, so the stop falls between exhibitors and not between two labels of one.
    EXPECT_EQ(
        Print_Caisse2({ligne("3", "M. A"), ligne("2", "M. B")}, m, champs, [&] { return ++demandes == 1; }),
        3);
    EXPECT_TRUE(enregistreur().Last().ended);
    EXPECT_EQ(enregistreur().Last().Texts().count("M. A"), 3);
    EXPECT_EQ(enregistreur().Last().Texts().count("M. B"), 0);
    // Cancelled dialog, or nothing to print: no job.
    const size_t jobs = enregistreur().Jobs().size();
    dialogs.Cancel();
    // A cancelled dialog gives -1, which the caller can tell from the 0 of a run with nothing to
    // print.
    EXPECT_EQ(Print_Caisse2({ligne("1", "M. A")}, m, champs), -1);
    // A count that is zero, negative or no number gives no label, and no job is opened.
    EXPECT_EQ(Print_Caisse2({ligne("0", "M. A"), ligne("x", "M. B"), ligne("-4", "M. C")}, m, champs), 0);
    EXPECT_EQ(enregistreur().Jobs().size(), jobs);
}

TEST_F(Caisses, AFailingReadIsShownAndAbandoned) {
    exposant(1, "A", 2);
    // The table taken away under the layer, as another program might.
    ASSERT_EQ(
        sqlite3_exec(db.handle(), "ALTER TABLE InsEnt RENAME TO InsEntCache", nullptr, nullptr, nullptr),
        SQLITE_OK);
    // The answer to the error box: abort ends the read with an empty list.
    dialogs.Answer(ui::vbAbort);
    EXPECT_TRUE(Print_Caisse1(db, {}).empty());
    ASSERT_EQ(dialogs.Asked().size(), 1u); // the error, not "no registration"
    EXPECT_EQ(dialogs.Asked()[0].title, "Liste_Etiq.Print_Caisse");
    EXPECT_TRUE(dialogs.Asked()[0].text.startsWith("Erreur N° ")) << dialogs.Asked()[0].text.toStdString();
    // With its name back, the table is read normally, so the failed read left the connection
    // usable.
    ASSERT_EQ(
        sqlite3_exec(db.handle(), "ALTER TABLE InsEntCache RENAME TO InsEnt", nullptr, nullptr, nullptr),
        SQLITE_OK);
    EXPECT_EQ(Print_Caisse1(db, {}).size(), 1u);
}

} // namespace
