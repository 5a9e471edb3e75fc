// The windows of races, cages and rings offscreen, on a fresh show: what the handlers show, ask
// and write.
#include "app/main/navigation.h"
#include "app/races/frmrechercheanimaux.h"
#include "app/races/tests/fixture.h"
#include "app/races/voly_ani.h"
#include "app/races/voly_bague.h"
#include "app/races/voly_cage.h"
#include "core/app/liens.h"
#include "core/app/tables.h"
#include "core/app/travail.h"
#include "core/testkit/longues.h"
#include "platform/ui/tests/legendes.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// Each test starts from the base fixture's show plus two categories and two races. The expected
// counts rest on exactly these rows: 2 races loaded, and 3 category choices once "* - Toutes" is
// added. No category "11" exists, which the test of the code change relies on.
class Fenetres : public RacesTest {
protected:
    void SetUp() override {
        RacesTest::SetUp();
        categorie("1", "Volailles");
        categorie("3", "Lapins");
        race("110101", "Coq Gaulois", "Doré", true);
        race("310001", "Lapin d'Alaska");
    }
};

TEST_F(Fenetres, TheRaceWindowBuildsItsTreeAndStoresItsSortOption) {
    ASSERT_TRUE(ModVOLYRA::LitTables("PM", "TriAnimaux", 0, QVariant()).isNull());
    Voly_Ani w;
    // Building the window is enough to store the default "C": the assertion above found no value
    // before it.
    EXPECT_EQ(ModVOLYRA::LitTables("PM", "TriAnimaux", 0, QVariant()).toString(), "C");
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Maintenance Animaux 2 races chargées"));
    QTreeWidgetItem* course = w.Noeud("K110101");
    ASSERT_NE(course, nullptr);
    EXPECT_EQ(course->text(0), QString::fromUtf8("110101 - Coq Gaulois - Doré"));
    EXPECT_EQ(course->foreground(0).color(), VolyraRaces::CouleurTri);
    EXPECT_EQ(w.Noeud("K310001")->foreground(0).color(), VolyraRaces::CouleurSansTri);
    EXPECT_EQ(w.Noeud("P01")->text(0), "1 - Volailles");
    // One click has to do two things, store "N" and rebuild the tree: the node below is looked up
    // with no call to Charge_Liste in between.
    w.OptTri[1]->click();
    EXPECT_EQ(ModVOLYRA::LitTables("PM", "TriAnimaux", 0, QVariant()).toString(), "N");
    EXPECT_NE(w.Noeud("P0CCo"), nullptr);
    // A filter that matches nothing says so and leaves the root alone.
    w.TxtFiltre[0]->setText("zzz");
    w.Charge_Liste();
    EXPECT_EQ(boites().last(), QString::fromUtf8("Aucune race trouvé pour cette sélection"));
    EXPECT_EQ(w.Trv->topLevelItemCount(), 1);
    // The root has no child left, so the rows of the earlier load are gone as well.
    EXPECT_EQ(w.Trv->topLevelItem(0)->childCount(), 0);
}

// Calls the handlers in the order a user would: New, fill in, Validate. CmdValide_Click returns
// false when the entry is refused, and the creation then stays open, so the corrected code is
// saved without a second CmdNew_Click.
TEST_F(Fenetres, ANewRaceIsCheckedSavedAndPlacedInTheTree) {
    Voly_Ani w;
    w.CmdNew_Click();
    EXPECT_EQ(w.FrameAnimaux->title(), QString::fromUtf8("Création"));
    EXPECT_FALSE(w.Trv->isEnabled());
    w.TxtCode->setText("11010");
    EXPECT_FALSE(w.CmdValide_Click());
    EXPECT_EQ(boites().last(), QString::fromUtf8("Le Code DOIT être de 6 chiffres"));
    EXPECT_TRUE(w.FrameAnimaux->isVisible() || !w.isVisible());
    w.TxtCode->setText("110102");
    w.TxtNom[1]->setText("Poule Soie");
    w.CmbTaille->setEditText("A - Petite");
    w.TxtChampion->setText("0");
    EXPECT_TRUE(w.CmdValide_Click());
    EXPECT_EQ(compte("Animaux", "CodeAni = '110102'"), 1);
    ASSERT_NE(w.Noeud("K110102"), nullptr);
    // The keys tell the place in the tree: "K" and the code for a race, "P0" and the leading
    // digits for a group. With order number 0, race 110102 goes under "P0111", the group of its
    // first two digits.
    EXPECT_EQ(w.Noeud("K110102")->parent(), w.Noeud("P0111"));
    EXPECT_TRUE(w.Trv->isEnabled());
    // An order number without a group goes under the node of unplaced races.
    w.CmdNew_Click();
    w.TxtCode->setText("310002");
    w.TxtNom[1]->setText("Géant");
    w.CmbTaille->setEditText("A");
    w.TxtChampion->setText("7");
    EXPECT_TRUE(w.CmdValide_Click());
    EXPECT_EQ(w.Noeud("K310002")->parent(), w.Noeud("RN"));
    EXPECT_EQ(w.Noeud("RN")->text(0), "Nouvelle Race non classe");
}

// The cage makes this a race in use: its deletion is closed, and a new code has to reach InsDet as
// well as the tree. CmdCode_Click works in two steps: the first call opens the code for entry and
// turns the caption to "&Ok", the next one checks the code and saves it.
TEST_F(Fenetres, ARaceWithCagesLoadsWithoutDeletionAndItsCodeChangeRekeysTheNode) {
    cage("110101", 1);
    Voly_Ani w;
    // Emitting the signal runs the connected handler without a mouse event or a shown window.
    w.Trv->itemClicked(w.Noeud("K110101"), 0);
    EXPECT_EQ(w.FrameAnimaux->title(), "Modification");
    EXPECT_FALSE(w.CmdDel->isEnabled());
    EXPECT_EQ(w.LblCat[1]->text(), "Volailles");
    // The first digit of 110101 finds category "1". The first two, "11", have no row, and the
    // label says so instead of staying blank.
    EXPECT_EQ(w.LblCat[2]->text(), QString::fromUtf8("Catégorie 11 non trouvé"));
    w.CmdCode_Click();
    EXPECT_EQ(w.CmdCode->text(), "&Ok");
    EXPECT_FALSE(w.TxtNom[1]->isEnabled());
    EXPECT_TRUE(w.TxtNom[3]->isEnabled());
    w.TxtCode->setText("310001"); // taken
    // 310001 is the code of the other race, so the change is refused. The button stays at "&Ok",
    // which means the entry is still open and 130101 can be tried at once.
    w.CmdCode_Click();
    EXPECT_TRUE(boites().last().startsWith(QString::fromUtf8("Code animal existe déja")));
    EXPECT_EQ(w.CmdCode->text(), "&Ok");
    w.TxtCode->setText("130101");
    w.CmdCode_Click();
    // The cage's row has followed the race to its new code, and the tree finds the node under the
    // new key only.
    EXPECT_EQ(compte("InsDet", "CodeAni = '130101'"), 1);
    EXPECT_EQ(w.Noeud("K110101"), nullptr);
    ASSERT_NE(w.Noeud("K130101"), nullptr);
    EXPECT_EQ(w.Noeud("K130101")->text(0), "130101 - Coq Gaulois");
    EXPECT_FALSE(w.CmdDel->isEnabled());
    w.CmdAnn_Click();
    // Choosing the node again finds the race under its new code.
    w.Trv->itemClicked(w.Noeud("K130101"), 0);
    EXPECT_EQ(w.TxtNom[1]->text(), "Coq Gaulois");
    // This message would mean that the node still led to 110101, a code no race has any more.
    EXPECT_FALSE(boites().contains("Animal n'existe plus"));
}

TEST_F(Fenetres, TheBulkOrderNumberRebuildsTheTreeAndThePrintedListHasTwoColumns) {
    Voly_Ani w;
    // The filter limits the bulk change: only "Lapin d'Alaska" matches, so exactly one race gets
    // order number 4 and the tree gains the node "N4".
    w.TxtFiltre[0]->setText("lapin");
    w.CmdAle_Click();
    w.TxtChampion2->setText("4");
    w.CmdChampion_Click();
    EXPECT_EQ(compte("Animaux", "Champion = 4"), 1);
    EXPECT_FALSE(w.FrameAle->isVisible());
    EXPECT_NE(w.Noeud("N4"), nullptr);

    // Without the filter the list covers both races again. The recorder and the printer answer are
    // set up before the click, because the handler asks for the printer and prints within that one
    // call.
    w.TxtFiltre[0]->clear();
    print::RecordingBackend& rec = enregistreur();
    dialogs.AnswerPrinter(ui::PrinterChoice{});
    w.CmdListe_Click();
    ASSERT_EQ(rec.Jobs().size(), 1u);
    const QStringList t = rec.Last().Texts();
    EXPECT_TRUE(t.contains("110101"));
    EXPECT_TRUE(t.contains(QString::fromUtf8("Doré")));
    const print::RecordedOp* nom2 = rec.Last().FindText(QString::fromUtf8("Doré"));
    ASSERT_NE(nom2, nullptr);
    EXPECT_TRUE(nom2->font.underline);
    // The left half starts at 0, so the code is printed at 0 + 100 and the name at 0 + 950.
    EXPECT_DOUBLE_EQ(rec.Last().FindText("110101")->from.x(), 100);
    EXPECT_DOUBLE_EQ(rec.Last().FindText("Coq Gaulois")->from.x(), 950);
    // The page head prints its captions once for each half, so a single page with two races still
    // has "Code" twice.
    EXPECT_EQ(t.count("Code"), 2); // both column heads
}

// The printed list with the longest names, on both halves of its pages, printed to a PDF file from
// the printer dialog: no two words cross, none leaves the page.
TEST_F(Fenetres, ThePrintedListKeepsTheLongestNamesWithinTheirHalves) {
    using namespace testkit::longues;
    ModVOLYRA::NomAssociation = "SOCIETE D'AVICULTURE DE SAINT-MAXIMIN-LA-SAINTE-BAUME";
    // The codes run from 990000 to 990119. The last one is searched for in the printed file, to
    // show that the list was not cut before it.
    for (int i = 0; i < 120; ++i)
        testkit::AjouteRace(
            db, {.code = QString::number(990000 + i), .nom = "R" + QString::number(i), .nom2 = "R"});
    Allonge(db);
    Voly_Ani w;
    const Lecture l = ImprimeParLeDialogue(dialogs, shows + "races.pdf", [&] { w.CmdListe_Click(); });
    ASSERT_TRUE(l.imprime);
    // Reading the words back needs external tools. The printing itself is asserted above, so it is
    // tested even where the rest is skipped.
    if (!pdfwords::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is not installed";
    EXPECT_TRUE(pdfwords::Find(l.mots, "990119"));
    EXPECT_EQ(l.Defauts(), "");
}

TEST_F(Fenetres, TheRaceSearchReturnsTheCodeAsItsResult) {
    frmRechercheAnimaux f;
    EXPECT_EQ(f.CmbCat->count(), 3);
    // The second filter alone is refused, because filter 1 is required whatever the others hold.
    f.TxtFiltre[1]->setText("coq");
    f.ChargeListe();
    EXPECT_EQ(boites().last(), "Nom obligatoire pour la recherche");
    f.TxtFiltre[0]->setText("A");
    // Category "3" limits the codes to 300000 to 399999, so 110101 cannot appear. The second
    // filter is emptied before the search, as "coq" would otherwise have to match too.
    f.CmbCat->setCurrentIndex(2); // "3 - Lapins"
    f.TxtFiltre[1]->clear();
    f.ChargeListe();
    ASSERT_EQ(f.LstV->topLevelItemCount(), 1);
    EXPECT_EQ(f.LstV->topLevelItem(0)->text(0), "310001");
    QApplication::clipboard()->setText("garde");
    // No row was clicked: ChargeListe made the first row current, and the handler takes the
    // current row.
    f.LstV_DblClick();
    EXPECT_EQ(f.CodeChoisi, "310001");
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(QApplication::clipboard()->text(), "garde"); // the user's clipboard is left alone

    // Through the registration window's link: closed without a choice gives "".
    VolyraRaces::EnregistreFenetres([](const QString&, ModVOLYRA::Fabrique) {});
    ASSERT_TRUE(ModVOLYRA::Liens().RechercheRace);
    ASSERT_TRUE(ModVOLYRA::Liens().FichierRaces);
    ASSERT_TRUE(ModVOLYRA::Liens().BaguesInscription);
    // The link blocks in exec until the dialog closes. The timer is queued beforehand and fires
    // inside that event loop, where it rejects the dialog; placed after the call, it would come
    // too late and the test would hang.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<frmRechercheAnimaux*>(w)) d->reject();
    });
    EXPECT_EQ(ModVOLYRA::Liens().RechercheRace(nullptr), "");
}

// With ChkCopie ticked, a lookup that finds a cage adds a line to the clipboard. The cage number
// and the ring both lead to cage 12, which makes two lines. Number 99 finds nothing, hides the
// frame and leaves the two lines as they are.
TEST_F(Fenetres, TheCageWindowCopiesOneLinePerLookup) {
    eleveur(1, "DUPONT Jean");
    const int id = cage("110101", 12);
    sql("UPDATE InsDet SET Vendu = -1, NbrVente = 3 WHERE CageID = ?", {id});
    bague(id, "FR-1");
    Voly_Cage w;
    w.ChkCopie->click();
    w.AfficheCage("12");
    EXPECT_EQ(w.Frame0->title(), QString::fromUtf8("Cage N° 12"));
    EXPECT_EQ(w.Valeurs[8][0]->text(), "Oui 3 fois");
    EXPECT_TRUE(w.CmdAch->isVisibleTo(&w));
    EXPECT_EQ(w.LstV->topLevelItemCount(), 1);
    w.TxtBague->setText("FR-1");
    w.TxtBague_DblClick();
    EXPECT_EQ(QApplication::clipboard()->text().split("\r\n").size(), 2);
    w.TxtCage->setText("99");
    w.TxtCage_DblClick();
    EXPECT_FALSE(w.Frame0->isVisibleTo(&w));
    EXPECT_EQ(QApplication::clipboard()->text().split("\r\n").size(), 2);
    for (QCheckBox* c : w.ChkOpt) c->setChecked(false);
    w.close();
    // The options are stored on closing. The read passes 1 as its default, so a 0 shows that the
    // unticked state was written.
    EXPECT_EQ(ModVOLYRA::LitTables("PM", "InCage8", 1, 1).toInt(), 0);
    EXPECT_EQ(ModVOLYRA::LitTables("PM", "InCage8", 0, "").toString(), "Info Cage Vendu");
}

// The user types each number and Enter: a number of the cage numbers' length is looked up as it is
// typed, and the Enter after it shows the same cage: one line per cage. A shorter number is looked up
// by its Enter.
TEST_F(Fenetres, TheCageWindowCopiesOneLinePerTypedCage) {
    eleveur(1, "MARTIN");
    eleveur(2, "BERNARD");
    cage("110101", 7, 1);
    cage("110101", 8, 2);
    cage("110101", 15, 2);
    // LongueurNCage is shared by the whole program, so its value is kept here and put back at the
    // end for the tests that follow.
    const int longueur = ModVOLYRA::LongueurNCage;
    ModVOLYRA::LongueurNCage = 1;
    Voly_Cage w;
    // Only item 0, the breeder, stays ticked, which keeps the lines short: cage 7 gives "7", a
    // TAB, "MARTIN" and a TAB.
    for (size_t i = 0; i < w.ChkOpt.size(); ++i) w.ChkOpt[i]->setChecked(i == 0);
    w.ChkCopie->click();
    const auto tape = [&](const QString& touches) {
        // With the old number selected, the first key replaces it instead of adding to it.
        w.TxtCage->selectAll();
        for (const QChar t : touches) {
            // A digit is entered through the event's text, so its key code may be 0, while Enter
            // is sent with its real key code. sendEvent handles each key before the next one is
            // sent.
            QKeyEvent e(QEvent::KeyPress, t == '\r' ? Qt::Key_Return : 0, Qt::NoModifier, t);
            QApplication::sendEvent(w.TxtCage, &e);
        }
    };
    tape("7\r");
    tape("8\r\r");
    // At length 1 the digit itself looks the cage up, and neither the Enter after 7 nor the two
    // after 8 add a line.
    EXPECT_EQ(QApplication::clipboard()->text(), QString("7\tMARTIN\t\r\n8\tBERNARD\t"));
    // At length 2, "15" is looked up at its second digit and "7" only at its Enter. Cage 7 was
    // copied earlier, but it now follows another cage, so it gets a new line.
    ModVOLYRA::LongueurNCage = 2;
    tape("15\r");
    tape("7\r");
    EXPECT_EQ(QApplication::clipboard()->text(),
              QString("7\tMARTIN\t\r\n8\tBERNARD\t\r\n15\tBERNARD\t\r\n7\tMARTIN\t"));
    ModVOLYRA::LongueurNCage = longueur;
}

TEST_F(Fenetres, RingEntryInShowModeAddsSavesAndRefusesASoldRing) {
    eleveur(1, "DUPONT Jean");
    eleveur(2, "MARTIN Paul");
    const int c1 = cage("110101", 1), c2 = cage("110101", 2, 2);
    bague(c1, "FR-1", 1, 2);   // bought by MARTIN
    eleveur(3, "BERNARD Luc"); // participates, no cage yet
    Voly_Bague w;
    w.ChargeBague();
    EXPECT_EQ(testkit::Textes(*w.CmbEle), (QStringList{"BERNARD Luc", "DUPONT Jean", "MARTIN Paul"}));
    // The list is in name order, so index 0 is BERNARD, who was entered last and has no cage.
    w.CmbEle_Click(0);
    EXPECT_EQ(boites().last(), "Pas de cage pour cet Eleveur");
    EXPECT_FALSE(w.Frame2->isVisibleTo(&w));
    w.TxtCage->setText("1");
    w.TxtCage_DblClick();
    ASSERT_TRUE(w.Frame2->isVisibleTo(&w));
    EXPECT_EQ(w.Frame2->title(), QString::fromUtf8("N° de Cage : 1"));
    ASSERT_EQ(w.lignes.size(), 1u);
    // The line of FR-1 is chosen first, as the deletion works on the chosen line. That ring has a
    // buyer, so it is refused.
    w.LstV_Click(1);
    w.CmdDel_Click();
    EXPECT_EQ(boites().last(), QString::fromUtf8("Impossible de supprimer cette ligne, qui est déja vendue"));
    w.TxtBague->clear();
    w.TxtPoids->setText("0");
    w.CmdAdd_Click();
    EXPECT_EQ(boites().last(), "Saisir un N° de bague ou Un poids");
    w.TxtBague->setText("FR-9");
    w.TxtPoids->setText("2,5");
    w.CmdAdd_Click();
    EXPECT_TRUE(w.Modifie);
    // Index 1 saves the rings, clears Modifie and moves on to the next cage, so from here the
    // window edits c2.
    w.CmdOk_Click(1); // save and next cage
    EXPECT_EQ(compte("Bague", "CageID = ? AND NBague = 'FR-9'", {c1}), 1);
    EXPECT_EQ(w.CageID, c2);
    EXPECT_FALSE(w.Modifie);
    // Closing with unsaved rings asks as the return button does; Oui keeps the window open.
    w.TxtBague->setText("FR-10");
    w.TxtPoids->setText("1");
    w.CmdAdd_Click();
    dialogs.Answer(ui::vbYes);
    // The window must be shown first, or the isVisible checks could not tell a refused close from
    // an accepted one.
    w.show();
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(boites().last(), "Voulez vous sauver avant de quitter");
    dialogs.Answer(ui::vbNo);
    w.close();
    EXPECT_FALSE(w.isVisible());
    // FR-10 was only in the window's list: neither the close that was called off nor the answer
    // Non wrote it.
    EXPECT_EQ(compte("Bague", "CageID = ?", {c2}), 0);
}

TEST_F(Fenetres, RingEntryInRegistrationModeWritesTheWorkTables) {
    ASSERT_TRUE(ModVOLYRA::OuvreFichierTravail());
    Voly_Bague w;
    // The order is that of the BaguesInscription link: the mode, the cage text and CageID are set
    // before ChargeBague, whose frame title shows that text.
    w.SaisieInscription = true;
    w.TxtCage->setText("Cage 3");
    w.CageID = 77;
    w.ChargeBague();
    EXPECT_EQ(w.CmdAnn->text(), "Retour Inscription");
    EXPECT_EQ(w.Frame2->title(), QString::fromUtf8("N° de Cage : Cage 3"));
    EXPECT_FALSE(w.CmdOk[1]->isEnabled());
    w.TxtBague->setText("X1");
    w.TxtPoids->setText("1");
    w.CmdAdd_Click();
    w.show();
    // The handler is called directly, as its button is disabled in this mode. Here it saves and
    // closes the window instead of moving on to another cage.
    w.CmdOk_Click(1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(ModVOLYRA::DbTravail.Scalar("SELECT BagueID FROM Bague WHERE CageID = 77").toInt(), 1000001);
    EXPECT_EQ(compte("Bague"), 0); // nothing in the show database
}

// The windows stay open between two openings from the menu: the second reads what the other
// windows changed since (a cage size, a registered breeder), and the race saves with the new size.
TEST_F(Fenetres, ASecondOpeningReadsTheSizesAndTheRegisteredBreedersAgain) {
    VolyraRaces::EnregistreFenetres(VolyraMain::EnregistreFenetre);
    VolyraMain::Ouvre("MnuMainAni", nullptr);
    auto* races = qobject_cast<Voly_Ani*>(VolyraMain::Instance("Voly_Ani"));
    ASSERT_NE(races, nullptr);
    // findText gives -1 for an absent entry. Size B is added only after the window has been
    // closed.
    EXPECT_LT(races->CmbTaille->findText("B - Grande"), 0);
    races->CmdFermer_Click();
    taille("B", "Grande");
    VolyraMain::Ouvre("MnuMainAni", nullptr);
    // The same object comes back, so its constructor has not run again: the opening itself must
    // have read the new size.
    EXPECT_EQ(VolyraMain::Instance("Voly_Ani"), races);
    const int grande = races->CmbTaille->findText("B - Grande");
    ASSERT_GE(grande, 0);
    races->CmdNew_Click();
    races->TxtCode->setText("110103");
    races->TxtNom[1]->setText("Brahma");
    races->CmbTaille->setCurrentIndex(grande);
    races->TxtChampion->setText("0");
    EXPECT_TRUE(races->CmdValide_Click());
    // Only the code before the dash is stored: "B" from "B - Grande".
    EXPECT_EQ(valeur("SELECT Taille FROM Animaux WHERE CodeAni = '110103'").toString(), "B");

    eleveur(1, "DUPONT Jean");
    VolyraMain::Ouvre("MnuGenBague", nullptr);
    auto* bagues = qobject_cast<Voly_Bague*>(VolyraMain::Instance("Voly_Bague"));
    ASSERT_NE(bagues, nullptr);
    EXPECT_EQ(testkit::Textes(*bagues->CmbEle), QStringList{"DUPONT Jean"});
    eleveur(2, "MARTIN Paul");
    VolyraMain::Ouvre("MnuGenBague", nullptr);
    EXPECT_EQ(VolyraMain::Instance("Voly_Bague"), bagues);
    EXPECT_EQ(testkit::Textes(*bagues->CmbEle), (QStringList{"DUPONT Jean", "MARTIN Paul"}));
    EXPECT_EQ(bagues->TxtCage->text(), "0");
    // The windows outlive their closing, so the test deletes them itself, then puts an empty
    // factory under each of the four names registered at its start.
    delete races;
    delete bagues;
    for (const char* f : {"Voly_Ani", "Voly_Cage", "Voly_Bague", "frmRechercheAnimaux"})
        VolyraMain::EnregistreFenetre(f, {});
}

// Each window, in each state that shows other controls, shows its captions whole on screen; the
// cage and ring frames' titles and the cage's values are filled from the record.
TEST_F(Fenetres, EveryWindowShowsItsCaptionsWhole) {
    eleveur(1, "DUPONT Jean");
    const int id = cage("110101", 12);
    sql("UPDATE InsDet SET Vendu = -1, NbrVente = 3 WHERE CageID = ?", {id});
    bague(id, "FR-1");
    cage("110101", 13); // not sold: its rings are entered
    using Donnees = QList<const QWidget*>;
    // One state of a window: `etat` names it in a failure message, and `ouvre` builds it and adds
    // to the list the widgets whose text depends on the record.
    struct Cas {
        const char* etat;
        std::function<std::unique_ptr<QWidget>(Donnees&)> ouvre;
    };
    // The cases hold functions, not windows, so each window is built at its turn in the loop and
    // destroyed before the next.
    const Cas cas[] = {
        {"Voly_Ani", [](Donnees&) -> std::unique_ptr<QWidget> { return std::make_unique<Voly_Ani>(); }},
        {"Voly_Ani record",
         [](Donnees& d) -> std::unique_ptr<QWidget> {
             auto w = std::make_unique<Voly_Ani>();
             w->show();
             w->CmdNew_Click();
             d << w->LblCat[1] << w->LblCat[2];
             return w;
         }},
        {"Voly_Ani order",
         [](Donnees&) -> std::unique_ptr<QWidget> {
             auto w = std::make_unique<Voly_Ani>();
             w->show();
             w->CmdAle_Click();
             return w;
         }},
        {"frmRechercheAnimaux",
         [](Donnees&) -> std::unique_ptr<QWidget> { return std::make_unique<frmRechercheAnimaux>(); }},
        {"Voly_Cage",
         [](Donnees& d) -> std::unique_ptr<QWidget> {
             auto w = std::make_unique<Voly_Cage>();
             w->show();
             w->AfficheCage("12");
             d << w->Frame0;
             for (const auto& v : w->Valeurs)
                 for (const QLabel* l : v) d << l;
             return w;
         }},
        {"Voly_Bague",
         [](Donnees&) -> std::unique_ptr<QWidget> {
             auto w = std::make_unique<Voly_Bague>();
             w->show();
             w->ChargeBague();
             return w;
         }},
        {"Voly_Bague cage",
         [](Donnees& d) -> std::unique_ptr<QWidget> {
             auto w = std::make_unique<Voly_Bague>();
             w->show();
             w->ChargeBague();
             w->TxtCage->setText("13");
             w->TxtCage_DblClick();
             // EXPECT is needed here: ASSERT leaves the function with a plain return, which a
             // lambda that returns a pointer cannot have.
             EXPECT_TRUE(w->Frame2->isVisibleTo(w.get()));
             d << w->Frame2;
             return w;
         }},
        {"Voly_Bague registration",
         [](Donnees& d) -> std::unique_ptr<QWidget> {
             auto w = std::make_unique<Voly_Bague>();
             w->SaisieInscription = true;
             w->TxtCage->setText("Cage 3");
             w->CageID = 77;
             w->show();
             w->ChargeBague();
             d << w->Frame2;
             return w;
         }},
    };
    ASSERT_TRUE(ModVOLYRA::OuvreFichierTravail()); // for the ring entry of a registration
    for (const Cas& c : cas) {
        Donnees donnees;
        const std::unique_ptr<QWidget> w = c.ouvre(donnees);
        w->show();
        // The check returns the captions it finds cut, so an empty list is a pass.
        EXPECT_EQ(ui::test::LegendesCoupees(w.get(), donnees), QStringList()) << c.etat;
    }
    // The order frame's warning, a wrapped label that check leaves out, stands whole on its lines.
    Voly_Ani w;
    w.show();
    w.CmdAle_Click();
    const auto* avertissement = w.findChild<QLabel*>("Label8");
    // The text is laid out again within the label's own area, with word wrap and the same
    // alignment. If it needed more lines than fit, its rectangle would go past that area and
    // `contains` would be false.
    const QRect zone = avertissement->contentsRect();
    EXPECT_TRUE(zone.contains(avertissement->fontMetrics().boundingRect(
        zone, Qt::TextWordWrap | static_cast<int>(avertissement->alignment()), avertissement->text())));
}

} // namespace
