// The counts window offscreen: each count fills the one grid with its caption, colours and
// header; the plain print on the recording printer repeats its page header; the copy and the
// double-click of the race-code list; the captions whole.
#include "app/counts/voly_com.h"
#include "core/app/liens.h"
#include "core/testkit/fixture.h"
#include "core/testkit/longues.h"
#include "platform/ui/forme.h"
#include "platform/ui/tests/legendes.h"
#include "platform/ui/tests/legendes_imprimees.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

namespace {

using namespace testkit::longues;

// Each test seeds a small show, opens Voly_Com and drives it by its buttons or handlers, then
// inspects the grid, the clipboard, the recorded message boxes or the recorded print job. The
// counts and the journal share one grid, so every click replaces what the previous one left,
// including the state that decides how printing and double-clicking behave. Printer answers have
// to be queued before the print button is clicked. The settings in ModVOLYRA are global and
// outlive a window, which is why SetUp assigns the association name and the margin again for each
// test.
class FenetreComptes : public testkit::ShowOuverte {
protected:
    void SetUp() override {
        ShowOuverte::SetUp();
        testkit::AjouteGraines(db);
        ModVOLYRA::NomAssociation = "Club avicole";
        ModVOLYRA::MargeGauche = 10;
        enregistreur();
    }
    void TearDown() override {
        // The double-click test stores lambdas that capture its local variables by reference.
        // Clearing the links here keeps a later test from calling them after those locals are
        // gone.
        ModVOLYRA::LiensListe() = {};
        ShowOuverte::TearDown();
    }
    // The list accumulates over the whole test, so comparing it entire also proves that no further
    // message was shown in between.
    QStringList messages() const {
        QStringList t;
        for (const auto& q : dialogs.Asked(ui::Question::MsgBox)) t << q.text;
        return t;
    }
};

TEST_F(FenetreComptes, OpensWithNothingToPrintAndEachCountFillsTheGrid) {
    Voly_Com w;
    w.show();
    EXPECT_FALSE(w.Grid->isVisibleTo(&w));
    EXPECT_FALSE(w.CmdPrint->isVisibleTo(&w));
    EXPECT_FALSE(w.MnuEdi->menuAction()->isEnabled());
    w.CmdType->click();
    EXPECT_EQ(w.windowTitle(), "Comptage par Type");
    EXPECT_TRUE(w.Grid->isVisibleTo(&w));
    EXPECT_TRUE(w.CmdPrint->isVisibleTo(&w));
    EXPECT_TRUE(w.MnuEdi->menuAction()->isEnabled());
    EXPECT_EQ(testkit::Ligne(*w.Grid, 0), ui::Legendes(Voly_Com::ColonnesType));
    EXPECT_EQ(w.Grid->FixedRows(), 1);
    // Lignes returns the rows below the header, so NbrLigne counts data rows without the caption
    // row.
    EXPECT_EQ(w.NbrLigne, static_cast<int>(testkit::Lignes(*w.Grid).size()));
    EXPECT_FALSE(w.ListeParCode);
    w.CmdCode->click();
    EXPECT_TRUE(w.ListeParCode);
    EXPECT_EQ(testkit::Colonne(*w.Grid, Voly_Com::CodCode), (QStringList{"110101", "120202"}));
    EXPECT_TRUE(messages().isEmpty());
    // Race 999999 is in no animal table row. The first click gave no message, so the single one
    // expected below comes from this entry.
    sql("INSERT INTO InsDet (CodeEle, CodeAni, Type, Seq, Taille) VALUES (1, '999999', '1', 50, 'A')");
    w.CmdCode->click();
    EXPECT_EQ(messages(),
              QStringList{"ATTENTION 1 races(s) n'existe pas dans la table animaux, voir ligne en rouge"});
    // The unknown race has the highest code and the list runs by code, so its red row is the last
    // one.
    EXPECT_EQ(w.Grid->Modele()->CelluleEn(w.Grid->Rows() - 1, 2).fond, QColor(255, 0, 0));
    w.CmdMode_Click(1);
    EXPECT_EQ(w.windowTitle(), "Liste par Mode Retour");
    // Going from twips to pixels and back rounds, so the expected height takes the same path as
    // the grid's.
    EXPECT_EQ(w.Grid->RowHeight(0), ui::Twips(ui::Pixels(550)));
    // The flag has to fall again when another count replaces the race list, otherwise a
    // double-click would take a cell of that count for a race code.
    EXPECT_FALSE(w.ListeParCode);
}

TEST_F(FenetreComptes, AnEmptyCountLeavesTheHeaderAloneAndTheGridHidden) {
    sql("DELETE FROM InsDet");
    sql("DELETE FROM InsEnt");
    Voly_Com w;
    w.show();
    for (QPushButton* b : {w.CmdType, w.CmdTaille, w.CmdAJ, w.CmdCode, w.CmdCat, w.CmdEleveur, w.CmdSoc})
        b->click();
    w.CmdMode_Click(0);
    // The header is still written, so an empty count is recognised by a single row and not by zero
    // rows.
    EXPECT_EQ(w.Grid->Rows(), 1);
    EXPECT_FALSE(w.Grid->isVisibleTo(&w));
    EXPECT_FALSE(w.MnuEdi->menuAction()->isEnabled());
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(FenetreComptes, ThePlainPrintRepeatsItsHeaderOnEveryPage) {
    // The recursion yields 1 to 120, giving breeders 101 to 220 named Eleveur 1 to Eleveur 120,
    // enough rows to run past one page.
    sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120) "
        "INSERT INTO Eleveur (CodeEle, Nom) SELECT 100 + i, 'Eleveur ' || i FROM n");
    // The count by breeder is built from entries, so each new breeder needs one. The condition on
    // the code spares the breeders numbered 100 or below a further entry.
    sql("INSERT INTO InsDet (CodeEle, CodeAni, Type, Seq, Taille) SELECT CodeEle, '110101', '1', 1, 'A' FROM "
        "Eleveur "
        "WHERE CodeEle > 100");
    Voly_Com w;
    w.show();
    w.CmdEleveur->click();
    dialogs.AnswerPrinter(ui::PrinterChoice{});
    w.CmdPrint->click();
    const print::RecordedJob& job = enregistreur().Last();
    EXPECT_TRUE(job.ended);
    ASSERT_GE(job.PageCount(), 2);
    // Pages are numbered from 1. The title is matched by its beginning because a variable part
    // follows it, and exactly one match per page rules out a header printed twice.
    for (int page = 1; page <= job.PageCount(); ++page) {
        const QStringList t = job.Texts(page);
        EXPECT_TRUE(t.contains("Club avicole")) << page;
        EXPECT_EQ(t.filter(QRegularExpression("^Comptage par Eleveur le : ")).size(), 1) << page;
        EXPECT_TRUE(t.contains("Nom Eleveur")) << page;
    }
    EXPECT_TRUE(job.Texts().contains("Eleveur 120"));
    const print::RecordedOp* nom = job.FindText("Nom Eleveur");
    ASSERT_TRUE(nom);
    // The left margin of 10 set in SetUp gives 10 * 56.68 = 566.8, where the first column starts.
    // The second starts 5000 further, at 5566.8. The tolerance of 1 absorbs rounding.
    EXPECT_NEAR(nom->from.x(), 10 * 56.68, 1);
    EXPECT_NEAR(job.FindText("Nbr")->from.x(), 10 * 56.68 + 5000, 1);
    // Cancelled, nothing printed.
    const size_t n = enregistreur().Jobs().size();
    // The number of jobs is taken before the cancelled dialog, so even an empty job started too
    // early would be noticed.
    dialogs.Cancel();
    w.CmdPrint->click();
    EXPECT_EQ(enregistreur().Jobs().size(), n);
}

TEST_F(FenetreComptes, CopyPutsTheDataRowsEachCellFollowedByATab) {
    Voly_Com w;
    w.show();
    w.CmdCode->click();
    w.CmdCopier->click();
    const std::vector<QStringList> l = testkit::Lignes(*w.Grid);
    ASSERT_EQ(l.size(), 2u);
    // The button ends every row with a tab and CR LF: cells a and b become a, tab, b, tab, CR LF.
    EXPECT_EQ(QApplication::clipboard()->text(), l[0].join('\t') + "\t\r\n" + l[1].join('\t') + "\t\r\n");
    w.MnuEdiSel_Click();
    w.MnuEdiCopier_Click();
    // Copying the selection from the menu uses another form: tabs only between cells, a lone CR
    // between rows and nothing after the last. The header row is left out here too.
    EXPECT_EQ(QApplication::clipboard()->text(), l[0].join('\t') + "\r" + l[1].join('\t'));
    EXPECT_EQ(messages().last(), "Selection copié dans le presse papier");
}

TEST_F(FenetreComptes, ADoubleClickOnTheRaceListOpensItsBreedersOnly) {
    QStringList ouvertes;
    Voly_Com w;
    w.show();
    w.CmdCode->click();
    w.Grid->SetRow(1);
    w.Grid_DblClick();
    // With no link installed the window has nothing to call, so the double-click ends in a
    // message.
    EXPECT_EQ(messages(), QStringList{"La liste des éleveurs par race n'est pas disponible"});
    ModVOLYRA::LiensListe().EleveursParRace = [&](const QString& code) { ouvertes << code; };
    int fermees = 0;
    ModVOLYRA::LiensListe().FermeListe = [&] { ++fermees; };
    // Row 0 is the header, so row 2 is the second race, 120202.
    w.Grid->SetRow(2);
    w.Grid_DblClick();
    EXPECT_EQ(ouvertes, QStringList{"120202"});
    w.CmdType->click();
    w.Grid->SetRow(1);
    w.Grid_DblClick();
    // The type count is not a race list, so the double-click on it must leave the recorded calls
    // at one.
    EXPECT_EQ(ouvertes.size(), 1);
    w.CmdFermer->click();
    EXPECT_EQ(fermees, 1);
}

TEST_F(FenetreComptes, TheJournalFillsTheGridAndPrintsInItsOwnLayout) {
    // Any non-zero Prt marks a participant, so this puts all the breeders in the journal.
    sql("UPDATE Eleveur SET Prt = -1");
    // Breeder 1 stands at 29 before the extra 3, a credit whichever way that amount is applied.
    // Breeder 2 below owes 10, so the credit filter has one row to keep and one to drop.
    sql("UPDATE InsEnt SET PrP = 20, PrD = 30, Don = 5, CuV = 40, Recompense = 12, Achat = 8, Valeur = 3 "
        "WHERE "
        "CodeEle = 1");
    sql("UPDATE InsEnt SET PrP = 0, PrD = 10, Don = 0, CuV = 0, Recompense = 0, Achat = 0, Valeur = 0 WHERE "
        "CodeEle = 2");
    // The surrounding blanks are deliberate: the grid caption is expected trimmed.
    ModVOLYRA::ValeurTexte = " Valeur ";
    ModVOLYRA::ValeurActive = true;
    ModVOLYRA::ValeurAjoute = true;
    Voly_Com w;
    w.show();
    // A count is put in the grid first, so that cancelling the journal has something to leave in
    // place.
    w.CmdType->click();
    w.CmdJournal->click();
    EXPECT_EQ(w.windowTitle(), "Journal");
    // While the journal's choices are open the count buttons are disabled. Both cancelling and
    // confirming bring the title back to Comptage.
    EXPECT_FALSE(w.CmdCode->isEnabled());
    w.CmdJrnAnn->click();
    EXPECT_EQ(w.windowTitle(), "Comptage");
    EXPECT_TRUE(w.CmdCode->isEnabled());
    EXPECT_EQ(w.CmdPrint->property("Tag").toString(), ""); // the count stays in the plain layout
    w.CmdJournal->click();
    w.OptJrn[1]->setChecked(true);
    w.CmdJrnOK->click();
    EXPECT_EQ(w.windowTitle(), "Comptage");
    // The Tag tells the print button which layout to use. It becomes J on confirmation, not when
    // the choices open.
    EXPECT_EQ(w.CmdPrint->property("Tag").toString(), "J");
    EXPECT_EQ(w.Grid->TextMatrix(0, Voly_Com::JrnValeur), "Valeur");
    // The amounts' captions centred; the breeder's keeps his column's alignment.
    for (int c : {int(Voly_Com::JrnEleveur), int(Voly_Com::JrnPaye), int(Voly_Com::JrnSolde)})
        EXPECT_EQ(w.Grid->Modele()->CelluleEn(0, c).alignement,
                  c == Voly_Com::JrnEleveur ? -1 : ui::flexAlignCenterCenter)
            << c;
    const auto lignes = testkit::Lignes(*w.Grid);
    ASSERT_EQ(lignes.size(), 2u); // the credit and the TOTAL
    EXPECT_EQ(lignes[1][0], "     TOTAL");
    const int total = w.Grid->Rows() - 1;
    EXPECT_EQ(w.Grid->RowHeight(total), ui::Twips(ui::Pixels(800)));
    // The TOTAL row has values up to the balance in column 8. Looking at column 9, the text, shows
    // that the colour runs on past the last figure.
    EXPECT_EQ(w.Grid->Modele()->CelluleEn(total, 9).fond, QColor(255, 224, 192));
    ui::PrinterChoice choix;
    choix.landscape = true;
    dialogs.AnswerPrinter(choix);
    w.CmdPrint->click();
    const print::RecordedJob& job = enregistreur().Last();
    EXPECT_TRUE(job.ended);
    EXPECT_EQ(job.pageOrientations.front(), print::OrientationLandscape);
    const QStringList t = job.Texts();
    EXPECT_EQ(t.filter(QRegularExpression("^Journal le : ")).size(), 1);
    for (const char* c : {"Nom", "Payé", "Inscription", "Valeur", "Soldes", "Texte", "     TOTAL"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(c))) << c;
    EXPECT_EQ(job.FindText("Valeur")->font.size, 10);
    // Every caption stands whole in its column, none printed into the next one.
    const QStringList legendes{"Nom",    "Payé",       "Inscription", "Don",    "Valeur",
                               "Ventes", "Récompense", "Retenue",     "Soldes", "Texte"};
    // The result lists the captions that run into one another, so an empty list is the success
    // case.
    EXPECT_EQ(ui::test::TextesCroises(job, 1, legendes), QStringList{});
    // Without the extra amount: seven amount columns in 8 points, column 4 left out.
    ModVOLYRA::ValeurTexte.clear();
    ModVOLYRA::ValeurActive = false;
    w.CmdJournal->click();
    w.CmdJrnOK->click();
    // The column is narrowed to 5 and not removed, so the columns after it keep their indexes.
    EXPECT_EQ(w.Grid->ColWidth(Voly_Com::JrnValeur), 5);
    dialogs.AnswerPrinter(ui::PrinterChoice{});
    w.CmdPrint->click();
    const print::RecordedJob& sept = enregistreur().Last();
    EXPECT_EQ(sept.FindText("     TOTAL")->font.size, 8);
    // The captions get the size in which the widest fits its narrower column ("VentesRécompense").
    EXPECT_LE(sept.FindText("Récompense")->font.size, 8);
    // One size serves all the captions: Payé would fit in a larger one but follows Récompense.
    EXPECT_EQ(sept.FindText("Payé")->font.size, sept.FindText("Récompense")->font.size);
    EXPECT_EQ(ui::test::TextesCroises(sept, 1, legendes), QStringList{});
    // Breeder 1 still has his 3 in the database, so its absence from the page shows that the
    // column is skipped and not merely empty.
    EXPECT_FALSE(enregistreur().Last().Texts().contains("3.00"));
}

// Every count and the journal in both its layouts, printed to a PDF file from the printer dialog
// with the longest names and the largest amounts: no two words cross, none leaves the page.
TEST_F(FenetreComptes, TheLongestValuesStayWithinTheirColumnsOnEveryPrintout) {
    Allonge(db);
    sql("UPDATE Eleveur SET Prt = -1");
    // There is no WHERE, so every registration gets the widest amounts, and the sums in the TOTAL
    // row can be wider still.
    sql("UPDATE InsEnt SET PrP = 99999.99, PrD = 99999.99, Don = 99999.99, CuV = 99999.99, "
        "Recompense = 99999.99, Achat = 99999.99, Valeur = 99999.99");
    ModVOLYRA::NomAssociation = "SOCIETE D'AVICULTURE DE SAINT-MAXIMIN-LA-SAINTE-BAUME";
    Voly_Com w;
    w.show();
    // ASSERT_TRUE leaves only this lambda, so one failed printout does not stop the loops below.
    // The trace names the printout concerned, as the same checks serve them all.
    const auto imprime = [&](const QString& quoi) {
        SCOPED_TRACE(quoi.toStdString());
        const Lecture l = ImprimeParLeDialogue(
            dialogs, shows + "comptage.pdf", [&] { w.CmdPrint->click(); }, quoi.startsWith("journal"));
        ASSERT_TRUE(l.imprime);
        // Without the PDF tools the words cannot be read back, so the check ends at the fact that
        // the file was printed.
        if (!pdfwords::PdfToolsAvailable()) return;
        // A page without words would have no defects either, so the emptiness is ruled out first.
        EXPECT_FALSE(l.mots.empty());
        EXPECT_EQ(l.Defauts(), "");
    };
    for (QPushButton* b : {w.CmdEleveur, w.CmdType, w.CmdCode, w.CmdCat, w.CmdTaille, w.CmdAJ, w.CmdSoc,
                           w.CmdSocEle, w.CmdMode[0], w.CmdMode[1]}) {
        b->click();
        imprime(b->text());
    }
    for (const bool valeur : {true, false}) {
        // The settings have to change before the journal is filled again, since its columns depend
        // on them. The two passes are traced as journal 1 and journal 0.
        ModVOLYRA::ValeurTexte = valeur ? " Valeur " : "";
        ModVOLYRA::ValeurActive = valeur;
        w.CmdJournal->click();
        w.CmdJrnOK->click();
        imprime(QString("journal %1").arg(valeur));
    }
}

TEST_F(FenetreComptes, TheJournalOfAShowWithoutBreedersKeepsItsCaptionRowAlone) {
    sql("DELETE FROM InsDet");
    sql("DELETE FROM Bague");
    sql("DELETE FROM InsEnt");
    // Without any breeder Journal returns no rows at all, not even the TOTAL, unlike a show whose
    // breeders are merely not participants.
    sql("DELETE FROM Eleveur");
    Voly_Com w;
    w.show();
    w.CmdJournal->click();
    w.CmdJrnOK->click();
    EXPECT_EQ(w.Grid->Rows(), 1);
    EXPECT_EQ(w.Grid->FixedRows(), 0);
    EXPECT_EQ(w.Grid->TextMatrix(0, Voly_Com::JrnEleveur), "Eleveur");
    // The TOTAL is normally the last row. Here the last row is the caption row, so formatting it
    // without checking would give the captions the TOTAL's height and colour.
    EXPECT_NE(w.Grid->RowHeight(0), ui::Twips(ui::Pixels(800))); // no TOTAL height on the captions
    EXPECT_EQ(messages(), QStringList());
}

TEST_F(FenetreComptes, CaptionsFit) {
    Voly_Com w;
    // A fixed size, given in twips and turned into pixels, makes the result independent of the
    // size at which the window would otherwise open.
    w.resize(ui::Pixels(12135), ui::Pixels(7560));
    w.show();
    EXPECT_EQ(ui::test::LegendesCoupees(&w), QStringList());
    w.CmdCat->click();
    EXPECT_EQ(ui::test::LegendesCoupees(&w), QStringList());
    // The journal's choices are left open without confirming, so that their own captions are
    // measured as well.
    w.CmdJournal->click();
    EXPECT_EQ(ui::test::LegendesCoupees(&w), QStringList()) << "journal";
}

} // namespace
