#include "app/labels/impression.h"

#include "app/labels/cages.h"

#include "app/labels/adresses.h"
#include "app/labels/caisses.h"
#include "app/labels/cheques.h"
#include "app/labels/etiquettes.h"
#include "app/labels/tests/fixture.h"
#include "platform/print/printer.h"
#include "platform/ui/tests/legendes_imprimees.h"

#include <gtest/gtest.h>

using namespace Voly_Eti;

namespace {

class EtiquettesCage : public ImpressionEtiquettes {
protected:
    Modele m;
    std::vector<Champ> champs;
    void SetUp() override {
        ImpressionEtiquettes::SetUp();
        champs = layout("1", "L7163");
        m.Largeur = 70;
        m.Hauteur = 37;
        m.NbrLar = 3;
        m.NbrHaut = 8;
        m.MarHaut = 7;
    }
    static QStringList cage(int n, const QString& prix = "", const QString& nom2 = "") {
        QStringList l(14);
        l[0] = QString::number(n);
        l[2] = "Coq";
        l[3] = prix;
        l[11] = nom2;
        return l;
    }
    static std::vector<QStringList> cages(int n) {
        std::vector<QStringList> v;
        for (int i = 1; i <= n; ++i) v.push_back(cage(i));
        return v;
    }
    Champ& champ(int seq) { return champs[static_cast<size_t>(seq)]; }
};

TEST_F(EtiquettesCage, SheetsFillExactlyAndThe25thStartsPageTwo) {
    EXPECT_EQ(Print_Detail_Cage3(cages(24), m, champs, {}), 24);
    EXPECT_EQ(enregistreur().Last().PageCount(), 1);
    EXPECT_EQ(Print_Detail_Cage3(cages(25), m, champs, {}), 25);
    const print::RecordedJob job = enregistreur().Last();
    EXPECT_EQ(job.PageCount(), 2);
    EXPECT_EQ(job.Texts(2).filter(print::NumberText(25)).size(), 1);
}

TEST_F(EtiquettesCage, EmptyListSaysThereIsNothingToPrint) {
    const size_t jobs = enregistreur().Jobs().size();
    EXPECT_EQ(Print_Detail_Cage3({}, m, champs, {}), 0);
    EXPECT_EQ(enregistreur().Jobs().size(), jobs);
    EXPECT_EQ(boites(), QStringList({"Aucune etiquette avec cette sélection"}));
}

// A printer that fails is asked about: "Abandonner" drops the run's job, so the next print does
// not land in it; "Réessayer" goes on as one job.
TEST_F(EtiquettesCage, APrinterFailureIsAskedAndAbandonDropsTheJob) {
    const size_t jobs = enregistreur().Jobs().size();
    enregistreur().FailNextJob();
    dialogs.Answer(ui::vbAbort);
    EXPECT_EQ(Print_Detail_Cage3(cages(3), m, champs, {}), 0);
    EXPECT_EQ(dialogs.Asked().back().title, "Voly_Eti.Print_Detail_Cage3");
    EXPECT_EQ(enregistreur().Jobs().size(), jobs);
    EXPECT_FALSE(print::printer().JobOpen());
    enregistreur().FailNextJob();
    dialogs.Answer(4);
    EXPECT_EQ(Print_Detail_Cage3(cages(3), m, champs, {}), 3);
    EXPECT_EQ(enregistreur().Jobs().size(), jobs + 1);
    EXPECT_TRUE(enregistreur().Last().ended);
}

TEST_F(EtiquettesCage, ForSaleMarkOnlyOnCagesForSaleWhenTicked) {
    champ(6).Aff = true;
    Print_Detail_Cage3({cage(1, "12,00 €"), cage(2, "5"), cage(3)}, m, champs, {});
    EXPECT_EQ(enregistreur().Last().Texts().filter("A vendre").size(), 1);
    champ(6).Aff = false;
    Print_Detail_Cage3({cage(1, "12,00 €")}, m, champs, {});
    EXPECT_EQ(enregistreur().Last().Texts().filter("A vendre").size(), 0);
}

TEST_F(EtiquettesCage, ConstantsAndRingLines) {
    champ(9).Aff = true;
    champ(9).Constante = "B";
    champ(1).Constante = "T";
    QStringList l = cage(1);
    l[1] = "Simple";
    l[9] = "FR-1\r\nFR-2";
    Print_Detail_Cage3({l, cage(2)}, m, champs, {});
    const QStringList t = enregistreur().Last().Texts();
    EXPECT_TRUE(t.contains("FR-1"));
    EXPECT_TRUE(t.contains("FR-2"));
    EXPECT_FALSE(t.contains("B"));
    EXPECT_TRUE(t.contains("T Simple")); // the constant, a blank, the value on one line
    const print::RecordedOp* a = enregistreur().Last().FindText("FR-1");
    const print::RecordedOp* b = enregistreur().Last().FindText("FR-2");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->from.x(), b->from.x());
    EXPECT_GT(b->from.y(), a->from.y());
}

// The layout a new show starts with prints every field of a cage apart, the longest cage type
// beside the age on its line.
TEST_F(EtiquettesCage, TheFirstLayoutPrintsEachFieldApart) {
    QStringList l = cage(1, "12,00 €");
    l[1] = "Individuelle";
    l[2] = "Coq Gaulois";
    l[4] = "Adulte";
    l[5] = "DUPONT Jean";
    Print_Detail_Cage3({l}, m, champs, {});
    EXPECT_EQ(ui::test::TextesCroises(enregistreur().Last(), 1), QStringList());
}

// With every optional field ticked ("A vendre", "Jugement", "Poids", "N° Bague"), the first layout
// on the first sheet model still prints each field apart, on every label of the sheet.
TEST_F(EtiquettesCage, EveryOptionalFieldTickedPrintsApartOnTheFirstModel) {
    const std::optional<Modele> premier = LitModele(db, "L7163");
    ASSERT_TRUE(premier);
    for (int seq : {6, 7, 8, 9}) champ(seq).Aff = true;
    QStringList l = cage(1, "12,00 €");
    l[1] = "Individuelle";
    l[2] = "Coq Gaulois";
    l[4] = "Adulte";
    l[5] = "DUPONT Jean";
    l[6] = "A vendre";
    l[8] = "2,5";
    l[9] = "FR-12345";
    Print_Detail_Cage3({l, l, l, l}, *premier, champs, {});
    const print::RecordedJob job = enregistreur().Last();
    for (const char* texte : {"A vendre  ", "Jugement 01/01/2004  ", "Poids 2,5", "N° Bague FR-12345"})
        EXPECT_EQ(job.Texts().count(texte), 4) << texte;
    EXPECT_EQ(ui::test::TextesCroises(job, 1), QStringList());
}

// Each text of a printed job that no label of the sheet holds whole.
QStringList HorsEtiquette(const print::RecordedJob& job, const Modele& m) {
    QStringList hors;
    for (const print::RecordedOp& op : job.ops) {
        if (op.kind != print::RecordedOp::Text || op.text.trimmed().isEmpty()) continue;
        bool dedans = false;
        for (int r = 1; r <= std::max(m.NbrHaut, 1); ++r)
            for (int c = 1; c <= std::max(m.NbrLar, 1); ++c)
                dedans = dedans || BoiteEtiquette(m, c, r).adjusted(-1, -1, 1, 1).contains(op.Place());
        if (!dedans) hors << op.text;
    }
    return hors;
}

// Every kind of label with each of its fields ticked and values as long as a show gives them:
// on the models a show starts with (the first sheet for the labels, the cheque form) and, for the
// labels, on the common 3 × 8 sheet of 70 × 37 mm, each text stays on its own label; and no two
// of them print over each other.
TEST_F(EtiquettesCage, EveryFieldStaysOnItsLabelAndApartFromTheOthers) {
    AssureModeleCheque(db);
    const std::optional<Modele> premier = LitModele(db, "L7163"), cheque = LitModele(db, "CHEQU");
    ASSERT_TRUE(premier && cheque);
    Modele troisHuit = m;
    troisHuit.MarGauche = 0;
    troisHuit.MarHaut = 7;
    QStringList cage(14);
    cage[0] = "1234";
    cage[1] = "Individuelle";
    cage[2] = "Petit Papillon Tricolore";
    cage[3] = "1 250,00 €";
    cage[4] = "Adulte";
    cage[5] = "DUPONT Jean-Pierre";
    cage[8] = "2,5\r\n3,25";
    cage[9] = "FR 2024 12345\r\nFR 2024 12346";
    cage[10] = "12";
    const QStringList adresse{"M. DUPONT Jean-Pierre",
                              "12 rue des Volières",
                              "Bâtiment B",
                              "76000",
                              "Saint-Martin-de-Boscherville",
                              "France"};
    const QStringList caisse{"1",     "M. DUPONT Jean", "M. MARTIN Paul", "12 rue des Volières", "Bâtiment B",
                             "76000", "Rouen",          "France",         "02 35 12 34 56"};
    const auto tous = [this](const char* type, const QString& code) {
        std::vector<Champ> c = layout(type, code);
        for (Champ& x : c) x.Aff = true;
        return c;
    };
    for (const Modele* planche : {&*premier, static_cast<const Modele*>(&troisHuit)}) {
        const bool departs = planche == &*premier;
        SCOPED_TRACE(planche->Largeur);
        const QString code = departs ? QStringLiteral("L7163") : QStringLiteral("3X8");
        ASSERT_EQ(Print_Detail_Cage3({cage, cage}, *planche, tous("1", code), {}), 2);
        EXPECT_EQ(HorsEtiquette(enregistreur().Last(), *planche), QStringList()) << "cage";
        EXPECT_EQ(ui::test::TextesCroises(enregistreur().Last(), 1), QStringList()) << "cage";
        for (const char* type : {"2", "3", "5"}) {
            dialogs.AnswerPrinter(ui::PrinterChoice{});
            ASSERT_EQ(Print_Adresse2({adresse, adresse}, *planche, tous(type, code)), 2);
            EXPECT_EQ(HorsEtiquette(enregistreur().Last(), *planche), QStringList()) << type;
            EXPECT_EQ(ui::test::TextesCroises(enregistreur().Last(), 1), QStringList()) << type;
        }
        dialogs.AnswerPrinter(ui::PrinterChoice{});
        ASSERT_EQ(Print_Caisse2({caisse, caisse}, *planche, tous("4", code)), 2);
        EXPECT_EQ(HorsEtiquette(enregistreur().Last(), *planche), QStringList()) << "caisse";
        EXPECT_EQ(ui::test::TextesCroises(enregistreur().Last(), 1), QStringList()) << "caisse";
    }
    dialogs.AnswerPrinter(ui::PrinterChoice{});
    const std::vector<Liste_Etiq::LigneCheque> lignes{
        {"DUPONT Jean-Pierre", dao::Currency::fromDouble(1981.05)}};
    ASSERT_TRUE(Liste_Etiq::Imprime_Cheques(lignes, 1, 1, *cheque, tous("6", "CHEQU"), QDate(2026, 12, 16)));
    EXPECT_EQ(HorsEtiquette(enregistreur().Last(), *cheque), QStringList()) << "chèque";
    EXPECT_EQ(ui::test::TextesCroises(enregistreur().Last(), 1), QStringList()) << "chèque";
}

TEST_F(EtiquettesCage, RunFromTheListGoesThroughTheWorkTable) {
    // The layout's own label, where every field prints whole: nothing asked before the printer.
    m.Largeur = 99.1;
    m.Hauteur = 38.1;
    QStringList l = cage(7, "12,00 €", "Gaulois");
    l[10] = "3";
    dialogs.Cancel();
    EXPECT_EQ(Print_Detail_Cage2({l}, m, champs, {}), -1);
    dialogs.AnswerPrinter(ui::PrinterChoice{});
    EXPECT_EQ(Print_Detail_Cage2({l, cage(8)}, m, champs, {}), 2);
    const auto lu = LitListe(ModVOLYRA::DbTravail);
    ASSERT_EQ(lu.size(), 2u);
    EXPECT_EQ(lu[0], l);
    EXPECT_EQ(lu[1][10], "");
    EXPECT_EQ(enregistreur().Last().Texts().filter(print::NumberText(8)).size(), 1);
    // A new run empties the table first.
    dialogs.AnswerPrinter(ui::PrinterChoice{});
    Print_Detail_Cage2({cage(9)}, m, champs, {});
    EXPECT_EQ(LitListe(ModVOLYRA::DbTravail).size(), 1u);
    // Letters typed into the cage-number column are refused as what they are.
    try {
        CopieListe(ModVOLYRA::DbTravail, {cage(1), QStringList(14, "x")});
        ADD_FAILURE() << "letters accepted";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.Number(), 3421);
    }
    EXPECT_EQ(LitListe(ModVOLYRA::DbTravail).size(), 1u); // all or nothing
}

TEST(NomRace, NamesJoinedByTheOptions) {
    const OptionsNoms tous{false, true, true, true};
    const OptionsNoms lignes{true, true, true, false};
    EXPECT_EQ(NomRace(" Coq ", "", "Trois", "", tous), " Coq ");
    EXPECT_EQ(NomRace(" Coq ", " Gaulois ", "Doré", "", tous), "Coq Gaulois Doré");
    EXPECT_EQ(NomRace("Coq", "Gaulois", "Doré", "X", lignes), "Coq\r\nGaulois\r\nDoré");
    EXPECT_EQ(NomRace("Coq", "Gaulois", "  ", "X", tous), "Coq Gaulois X");
}

} // namespace
