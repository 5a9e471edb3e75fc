/*
 * Checks address labels from the database query to the recorded print job. The first tests fill
 * the person tables and compare what Print_Adresse1 selects, orders and puts in its cells. The
 * later ones give ready-made lines to Print_Adresse2 and look at the recorder for pages, places,
 * fonts and texts. Dialog answers are queued before the call that will ask for them, so their
 * order in a test is the order of the questions.
 */
#include "app/labels/adresses.h"

#include "app/labels/impression.h"
#include "app/labels/planche.h"
#include "app/labels/tests/fixture.h"
#include "platform/print/printer.h"

#include <gtest/gtest.h>

using namespace Voly_Eti;

namespace {

// Adds to the label fixture a sheet model of 3 x 8 labels and helpers that make people and address
// lines. With 24 labels a sheet, the page tests can stand exactly on the limit.
class Adresses : public ImpressionEtiquettes {
protected:
    Modele m;
    void SetUp() override {
        ImpressionEtiquettes::SetUp();
        m = {.Code = "L7163",
             .Nom = "",
             .Largeur = 70,
             .Hauteur = 37,
             .NbrLar = 3,
             .NbrHaut = 8,
             .EspLar = 2,
             .EspHaut = 1,
             .MarGauche = 4,
             .MarHaut = 12};
    }
    // A person of Eleveur with its flags, in the order Eleveur, Acheteur, Mbr, Prt, Tag1, Tag2, Achat.
    void personne(int code, const QString& nom, const char* drapeaux, const QVariant& cdp = {}) {
        // The person is inserted first, then the flags are set by an update. The seven values must
        // follow the order of the SET list, with the code last for the WHERE clause, and the flag
        // text must have seven characters since the loop reads them all.
        testkit::AjouteEleveur(db, {.code = code, .nom = nom, .cdp = cdp});
        QVariantList v;
        for (int i = 0; i < 7; ++i) v << (drapeaux[i] == '1');
        v << code;
        db.Execute(
            "UPDATE Eleveur SET Eleveur = ?, Acheteur = ?, Mbr = ?, Prt = ?, Tag1 = ?, Tag2 = ?, Achat = ? "
            "WHERE CodeEle = ?",
            v, dao::dbFailOnError);
    }
    QStringList noms(const OptionsAdresses& o) {
        // Names are trimmed because a person without a title comes back with a leading blank, as "
        // MARTIN" does further down.
        QStringList n;
        for (const QStringList& l : Print_Adresse1(db, o)) n << l[0].trimmed();
        return n;
    }
    // Each line carries its own number in the name, from "M. N1" on, so a test can find a given
    // label in the recorded job. The other cells are the same throughout.
    static std::vector<QStringList> lignes(int n) {
        std::vector<QStringList> v;
        for (int i = 1; i <= n; ++i)
            v.push_back({QStringLiteral("M. N%1").arg(i), "1 rue", "", "75001", "Paris", "France"});
        return v;
    }
};

TEST_F(Adresses, SelectionOptionsOfEachType) {
    //                             E A M P 1 2 a
    personne(1, "ALAIN", "1011100", "30000");
    personne(2, "BRUNO", "1101011", "10000");
    personne(3, "CLAIRE", "0100110");
    personne(4, "DENIS", "0110001");
    personne(5, "EMILE", "1010000", "20000");
    // The judges' codes run against the order of their names, and the postcodes against it too: by
    // name YVES comes first, by postcode ZORRO does. A result left in insertion order would
    // therefore fail the first judges' case.
    testkit::AjouteJuge(db, {.code = 1, .nom = "ZORRO"});
    testkit::AjouteJuge(db, {.code = 2, .nom = "YVES"});
    db.Execute("UPDATE Juge SET CdP = ? WHERE CodeJuge = ?", {"90000", 2}, dao::dbFailOnError);
    db.Execute("UPDATE Juge SET CdP = ? WHERE CodeJuge = ?", {"10000", 1}, dao::dbFailOnError);
    struct Cas {
        OptionsAdresses o;
        QStringList attendus;
    };
    // Type "2" takes those with the first flag, type "3" those with the second, type "5" the
    // judges. For example, member yes with Prt no leaves EMILE, since ALAIN has both flags and
    // BRUNO is no member. By postcode the breeders come as BRUNO 10000, EMILE 20000, ALAIN 30000.
    // Options foreign to a type must change nothing, and an unknown type gives an empty list.
    const Cas cas[] = {
        {{.type = "2"}, {"ALAIN", "BRUNO", "EMILE"}},
        {{.type = "2", .eleAch = Oui}, {"BRUNO"}},
        {{.type = "2", .eleAch = Non}, {"ALAIN", "EMILE"}},
        {{.type = "2", .mbr = Oui, .prt = Non}, {"EMILE"}},
        {{.type = "2", .prt = Oui, .tag1 = Non}, {"BRUNO"}},
        {{.type = "2", .tag1 = Oui}, {"ALAIN"}},
        {{.type = "2", .tag2 = Non}, {"ALAIN", "EMILE"}},
        {{.type = "2", .achat = true}, {"ALAIN", "BRUNO", "EMILE"}}, // not a breeders' option
        {{.type = "2", .trieCdP = true}, {"BRUNO", "EMILE", "ALAIN"}},
        {{.type = "3"}, {"BRUNO", "CLAIRE", "DENIS"}},
        {{.type = "3", .achat = true}, {"BRUNO", "DENIS"}},
        {{.type = "3", .eleAch = Oui}, {"BRUNO"}},
        {{.type = "3", .eleAch = Non}, {"CLAIRE", "DENIS"}},
        {{.type = "3", .tag2 = Non}, {"DENIS"}},
        {{.type = "3", .eleAch = Non, .tag1 = Non, .achat = true}, {"DENIS"}},
        {{.type = "3", .mbr = Oui, .prt = Oui}, {"BRUNO", "CLAIRE", "DENIS"}}, // not buyers' options
        {{.type = "5", .eleAch = Oui, .mbr = Oui, .tag1 = Non}, {"YVES", "ZORRO"}},
        {{.type = "5", .trieCdP = true}, {"ZORRO", "YVES"}},
        {{.type = "7"}, {}},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(noms(c.o), c.attendus) << c.o.type.toStdString() << " " << c.o.eleAch << c.o.mbr << c.o.prt
                                         << c.o.tag1 << c.o.tag2 << c.o.achat << c.o.trieCdP;
}

TEST_F(Adresses, FlagsAreBoundNotPasted) {
    const Requete r = RequeteAdresses({.type = "2", .mbr = Oui, .prt = Non});
    // The first value is the breeder flag that type "2" itself requires; the other two are the
    // member and Prt options in that order.
    EXPECT_EQ(r.params, QVariantList({true, true, false}));
    for (const char* v : {"Yes", "=No", "= No", "-1", "True"}) EXPECT_FALSE(r.sql.contains(v)) << v;
}

TEST_F(Adresses, CellsOfAPersonNullFieldsEmpty) {
    testkit::AjouteJuge(db, {.code = 1, .nom = "MARTIN"});
    db.Execute("UPDATE Juge SET Pol = ?, Adr1 = ?, Adr2 = ?, CdP = ?, Ville = ?, Pays = ? WHERE CodeJuge = 1",
               {QVariant(), "2 rue d'Arc", QVariant(), "67000", "Strasbourg", QVariant()},
               dao::dbFailOnError);
    testkit::AjouteJuge(db, {.code = 2, .nom = "ROUX", .pol = "Mme"});
    const auto l = Print_Adresse1(db, {.type = "5"});
    ASSERT_EQ(l.size(), 2u);
    // The null title leaves the blank that separates it from the name, while the null address and
    // country become empty cells, so a row keeps its six columns.
    EXPECT_EQ(l[0], QStringList({" MARTIN", "2 rue d'Arc", "", "67000", "Strasbourg", ""}));
    EXPECT_EQ(l[1][0], "Mme ROUX");
    EXPECT_EQ(ColonnesAdresses().titres, QStringList({"Nom", "Adresse", "Adresse", "CdP", "Ville", "Pays"}));
}

// The callback returns true at the second person. That row is still in the result, the third is
// not read, and the total passed is the full 5 on both calls. The count starts at 1 and comes with
// the row just read.
TEST_F(Adresses, CancelKeepsTheRowsReadSoFar) {
    for (int i = 1; i <= 5; ++i) personne(i, QStringLiteral("P%1").arg(i), "1000000");
    std::vector<long> totaux;
    const auto l = Print_Adresse1(db, {.type = "2"}, [&](long fait, long total, const QStringList& ligne) {
        totaux.push_back(total);
        EXPECT_EQ(ligne[0].trimmed(), QStringLiteral("P%1").arg(fait));
        return fait == 2;
    });
    EXPECT_EQ(l.size(), 2u);
    EXPECT_EQ(totaux, std::vector<long>({5, 5}));
}

TEST_F(Adresses, LabelsAcrossThenDownAndANewPageOnlyWhenNeeded) {
    const auto champs = layout("2", "L7163");
    const Champ& nom = champs[0];
    // Each run asks for a printer, so an answer is queued before each of the two calls.
    dialogs.AnswerPrinter(ui::PrinterChoice{});
    EXPECT_EQ(Print_Adresse2(lignes(24), m, champs), 24);
    EXPECT_EQ(enregistreur().Last().PageCount(), 1);
    dialogs.AnswerPrinter(ui::PrinterChoice{});
    EXPECT_EQ(Print_Adresse2(lignes(25), m, champs), 25);
    const print::RecordedJob job = enregistreur().Last();
    EXPECT_TRUE(job.ended);
    EXPECT_EQ(job.PageCount(), 2);
    const struct {
        // Expected pages count from 1. Label 4 starts the second row, label 24 is the last of the
        // sheet and label 25 opens page 2 at the first place.
        int n, page, colonne, ligne;
    } places[] = {{1, 1, 1, 1}, {2, 1, 2, 1}, {3, 1, 3, 1}, {4, 1, 1, 2}, {24, 1, 3, 8}, {25, 2, 1, 1}};
    for (const auto& p : places) {
        const print::RecordedOp* op = job.FindText(QStringLiteral("M. N%1").arg(p.n));
        ASSERT_TRUE(op) << p.n;
        const QPoint pos = PositionChamp(m, p.colonne, p.ligne, nom.PosL, nom.PosH);
        EXPECT_EQ(op->page, p.page) << p.n;
        EXPECT_NEAR(op->from.x(), pos.x(), 0.5) << p.n;
        EXPECT_NEAR(op->from.y(), pos.y(), 0.5) << p.n;
        EXPECT_TRUE(op->font.bold) << p.n;
    }
    // The capital N occurs in the name alone, not in "France" or the other cells, so one match
    // means that page 2 holds a single label.
    EXPECT_EQ(job.Texts(2).filter("N").size(), 1);
}

TEST_F(Adresses, ConstantsBlankAndUntickedFields) {
    // The fields follow the order of the cells: 1 is the first address line, 2 the second, 5 the
    // country. The first gets a constant and an empty cell, the second is unticked, and the
    // country has an empty constant, which must not stop its text from printing.
    auto champs = layout("3", "L7163");
    champs[1].Constante = "Adr:";
    champs[2].Aff = false;
    champs[5].Constante = "";
    const QString longNom = QStringLiteral("M. ") + QString(300, QLatin1Char('X')) + " Y";
    // The name cannot print whole: the user is asked first, and answers Oui.
    dialogs.Answer(ui::vbYes).AnswerPrinter(ui::PrinterChoice{});
    EXPECT_EQ(Print_Adresse2({{longNom, "", "Bât B", "01000", "Bourg", "France"}}, m, champs), 1);
    const std::vector<ui::Question> q = dialogs.Asked();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_TRUE(q[0].text.startsWith("Champs cochés qui ne tiennent pas en entier sur 1 étiquette sur 1 ("))
        << q[0].text.toStdString();
    EXPECT_TRUE(q[0].text.contains(" : Nom.\r\nIls seront coupés. Imprimer quand même ?"))
        << q[0].text.toStdString();
    EXPECT_EQ(q[1].kind, ui::Question::ChoosePrinter);
    const QStringList t = enregistreur().Last().Texts();
    // A name far wider than the label is made small, then cut at the label's right edge: it
    // never prints over the label beside it.
    const QStringList nom = t.filter("M. XXX");
    // The printed name is shorter than the one given, so it is looked up by its beginning and must
    // appear exactly once.
    ASSERT_EQ(nom.size(), 1);
    const print::RecordedOp* op = enregistreur().Last().FindText(nom[0]);
    EXPECT_EQ(op->font.size, 6);
    EXPECT_LE(op->Place().right(), BoiteEtiquette(m, 1, 1).right() + 1);
    EXPECT_TRUE(t.contains("Adr: ")); // an empty cell prints its constant and a blank
    EXPECT_FALSE(t.contains("Bât B"));
    EXPECT_TRUE(t.contains("France"));
    EXPECT_TRUE(t.contains("01000"));
}

TEST_F(Adresses, CancelEndsTheJobAfterTheCurrentLabelAndDialogCancelPrintsNothing) {
    const auto champs = layout("2", "L7163");
    const size_t jobs = enregistreur().Jobs().size();
    dialogs.Cancel();
    // A cancelled printer dialog gives -1, which sets it apart from the 0 of an empty list;
    // neither adds a job.
    EXPECT_EQ(Print_Adresse2(lignes(3), m, champs), -1);
    EXPECT_EQ(enregistreur().Jobs().size(), jobs);
    EXPECT_EQ(Print_Adresse2({}, m, champs), 0);
    EXPECT_EQ(enregistreur().Jobs().size(), jobs);
    int demandes = 0;
    dialogs.AnswerPrinter(ui::PrinterChoice{});
    // The callback asks to stop on its second call. Two labels are printed and counted, the third
    // is not, and the job is still closed properly so that those two come out.
    EXPECT_EQ(Print_Adresse2(lignes(5), m, champs, [&] { return ++demandes == 2; }), 2);
    const print::RecordedJob job = enregistreur().Last();
    EXPECT_TRUE(job.ended);
    EXPECT_TRUE(job.Texts().contains("M. N2"));
    EXPECT_FALSE(job.Texts().contains("M. N3"));
}

TEST_F(Adresses, PrinterFailureAskedAndAbandonDropsTheJob) {
    const auto champs = layout("2", "L7163");
    const size_t jobs = enregistreur().Jobs().size();
    // The recorder is told to fail the next job, which leads to the error box; the abort answer
    // must give 0 labels, record no job and leave none open.
    enregistreur().FailNextJob();
    dialogs.AnswerPrinter(ui::PrinterChoice{}).Answer(ui::vbAbort);
    EXPECT_EQ(Print_Adresse2(lignes(3), m, champs), 0);
    ASSERT_FALSE(boites().isEmpty());
    EXPECT_TRUE(boites().back().startsWith("Erreur N° 482\r\nErreur d'imprimante"))
        << boites().back().toStdString();
    EXPECT_EQ(dialogs.Asked().back().title, "Voly_Eti.Print_Adresse");
    EXPECT_EQ(enregistreur().Jobs().size(), jobs);
    EXPECT_FALSE(print::printer().JobOpen());
    // "Réessayer": the page is opened again and the run goes on as one job.
    enregistreur().FailNextJob();
    dialogs.AnswerPrinter(ui::PrinterChoice{}).Answer(4);
    EXPECT_EQ(Print_Adresse2(lignes(3), m, champs), 3);
    // The failed attempt leaves no job of its own, and three names for three lines show that the
    // retry neither lost nor repeated a label.
    EXPECT_EQ(enregistreur().Jobs().size(), jobs + 1);
    EXPECT_TRUE(enregistreur().Last().ended);
    EXPECT_EQ(enregistreur().Last().Texts().filter("M. N").size(), 3);
}

} // namespace

// Two fields at one place (the country moved onto the postcode, as a place brought onto a small
// label puts them): the first keeps the place and the other prints nothing, never over it, and
// the question says which fields print nothing at all, beside the one cut, on how many labels.
TEST_F(Adresses, TwoFieldsAtOnePlacePrintOneAndTellTheOther) {
    auto champs = layout("2", "L7163");
    // The country is ticked here and given the postcode's place; the postcode comes earlier in the
    // layout and so keeps it.
    champs[5].Aff = true;
    champs[5].PosH = champs[3].PosH;
    champs[5].PosL = champs[3].PosL;
    const QString longNom = QStringLiteral("M. ") + QString(300, QLatin1Char('X')) + " Y";
    dialogs.Answer(ui::vbYes).AnswerPrinter(ui::PrinterChoice{});
    EXPECT_EQ(Print_Adresse2({{longNom, "1 rue Haute", "", "01000", "Bourg", "France"},
                              {"M. Court", "2 rue Basse", "", "02000", "Laon", "France"}},
                             m, champs),
              2);
    const std::vector<ui::Question> q = dialogs.Asked();
    ASSERT_EQ(q.size(), 2u);
    // The long name is cut on the first label alone, hence 1 of 2, while the country loses its
    // place on both, hence 2 of 2. The heading counts labels with a problem of either sort, and
    // the size is that of the model.
    EXPECT_EQ(q[0].text, "Champs cochés qui ne tiennent pas en entier sur 2 étiquettes sur 2 (70 x 37 mm) : "
                         "Nom, Pays.\r\nCoupés : Nom (1 sur 2).\r\nRien d'imprimé : Pays (2 sur 2).\r\n"
                         "Imprimer quand même ?");
    const print::RecordedJob& job = enregistreur().Last();
    EXPECT_TRUE(job.Texts().contains("01000"));
    EXPECT_FALSE(job.Texts().contains("France"));
    const print::RecordedOp* cp = job.FindText("01000");
    ASSERT_TRUE(cp);
    // Compares the first postcode with the other texts of its page. Boxes are shrunk by one unit
    // on each side, so neighbours that merely touch do not count as overlapping.
    for (const print::RecordedOp& op : job.ops) {
        if (&op == cp || op.page != cp->page || op.text.isEmpty()) continue;
        EXPECT_FALSE(op.Place().adjusted(1, 1, -1, -1).intersects(cp->Place())) << op.text.toStdString();
    }
}
