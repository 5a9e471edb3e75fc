// The window Voly_Tab offscreen, on a fresh show: tabs, the unsaved-changes guard and the
// handlers that call the rules.
#include "app/main/navigation.h"
#include "app/main/sous_systemes.h"
#include "app/tables/annexes.h"
#include "app/tables/devises.h"
#include "app/tables/frais.h"
#include "app/tables/limites.h"
#include "app/tables/modes.h"
#include "app/tables/nombres.h"
#include "app/tables/prixhonneur.h"
#include "app/tables/tailles.h"
#include "app/tables/tests/fixture.h"
#include "app/tables/voly_tab.h"
#include "core/app/ecarts.h"
#include "core/app/tables.h"
#include "platform/ui/tests/legendes.h"
#include "platform/ui/tests/touches.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolTip>

#include <functional>

namespace {

// Drives a Voly_Tab window as a user would, on the show that ShowTest sets up, and checks both
// what the widgets show and what the database then holds. A test seeds its rows first, opens the
// window, queues replies in dialogs, then clicks or types; a reply must be queued beforehand
// because the question comes up inside the click or tab change itself. Messages pile up in dialogs
// over a test, so some checks count from an earlier size. ModVOLYRA holds global settings that the
// window shares, which is why some tests set or compare them directly.
class FenetreTab : public ShowTest {
protected:
    // The window under test, owned here. Tests hold only a reference to it, which dies at the next
    // ouvreFenetre or f.reset().
    std::unique_ptr<Voly_Tab> f;
    void SetUp() override {
        ShowTest::SetUp();
        // A global, so it is set again before each test whatever the last one left in it, and
        // after the base set-up so that nothing done there can override it.
        ModVOLYRA::CtrlCollec = true;
    }
    // Replaces the window held in f. The new one is built before the assignment destroys the old
    // one, so both exist for a moment, and a reference from an earlier call must not be used
    // afterwards. Loops rely on this to start each pass on a newly loaded window.
    Voly_Tab& ouvreFenetre() {
        f = std::make_unique<Voly_Tab>();
        f->show();
        return *f;
    }
    // Types over whatever the box holds: the selection makes the first key replace the old text.
    // The text goes in as key strokes and not through setText, so the filters on keys run as well;
    // that is how "1.5" can end up as "1,5".
    static void tape(QLineEdit* z, const QString& t) {
        z->setFocus();
        z->selectAll();
        ui::test::Touches(z, t);
    }
};

TEST_F(FenetreTab, OpensOnTheFeesLoadedAndUnchanged) {
    // Both margins are seeded before the window opens, since it loads the fees as it is built or
    // shown. The member margin of 1.1 beside the sale margin of 1.2 has the member box come up
    // ticked.
    ModVOLYRA::EcritTables("FR", "MARGE", "Marge vente", 1.2, false);
    ModVOLYRA::EcritTables("FR", "MARGE2", "Marge vente au membre", 1.1, false);
    Voly_Tab& w = ouvreFenetre();
    EXPECT_EQ(w.SSTab1->currentIndex(), Voly_Tab::Frais);
    EXPECT_EQ(w.SSTab1->count(), 12);
    // ModifEnCours is 0 with nothing pending and -1 once something was edited. Filling the boxes
    // at load must leave it at 0, or leaving the tab would ask about a change nobody made.
    EXPECT_EQ(w.ModifEnCours, 0);
    EXPECT_EQ(w.TxtFraisFixe->text(), "0");
    EXPECT_EQ(w.TxtFraisMarge[0]->text(), "1,2");
    EXPECT_TRUE(w.ChkMrgMembre->isChecked());
    EXPECT_TRUE(dialogs.Asked().empty());
    tape(w.TxtFraisMarge[0], "1.5");
    EXPECT_EQ(w.TxtFraisMarge[0]->text(), "1,5"); // the full stop is typed as a comma
}

TEST_F(FenetreTab, LeavingTheFeesWithAnEditAsksAndOuiStoresThem) {
    // Non has to come first: it must leave no FIXE row behind, which could not be seen once the
    // Oui pass had stored one.
    for (const int reponse : {ui::vbNo, ui::vbYes}) {
        Voly_Tab& w = ouvreFenetre();
        tape(w.TxtFraisFixe, "12");
        EXPECT_EQ(w.ModifEnCours, -1);
        // Queued before the tab change, because setCurrentIndex returns only once the guard has
        // had its answer.
        dialogs.Answer(reponse);
        w.SSTab1->setCurrentIndex(Voly_Tab::Taille);
        ASSERT_FALSE(dialogs.Asked().empty());
        EXPECT_EQ(dialogs.Asked().back().title, "Frais");
        EXPECT_TRUE(dialogs.Asked().back().text.startsWith("ATTENTION Modification non enregistrés"));
        EXPECT_EQ(w.SSTab1->currentIndex(), Voly_Tab::Taille);
        // One line serves both passes: after Non the row is still missing and reads as null, after
        // Oui it exists, so the two sides agree each time.
        EXPECT_EQ(ligne(path, "FR", "FIXE", "Nbr").isNull(), reponse == ui::vbNo);
    }
    EXPECT_EQ(ligne(path, "FR", "FIXE", "Nbr").toDouble(), 12);
    // Only the fixed fee was typed, yet the margin row exists too, at 1: a save writes the other
    // fees with it and not just the edited box.
    EXPECT_EQ(ligne(path, "FR", "MARGE", "Nbr").toDouble(), 1);
}

TEST_F(FenetreTab, ARefusedSaveOnAChangeOfTabKeepsTheWindowOnTheTab) {
    Voly_Tab& w = ouvreFenetre();
    w.SSTab1->setCurrentIndex(Voly_Tab::Race);
    w.CmdRaceNew->click();
    // A code without a name is enough to count as an edit but not enough to be saved, which is
    // what makes the later save fail.
    tape(w.TxtCRCode, "5");
    EXPECT_EQ(w.ModifEnCours, -1);
    // Two replies for two dialogs in a row: Oui to the question about saving, then OK to the
    // message that refuses the save.
    dialogs.Answer(ui::vbYes).Answer(ui::vbOK);
    w.SSTab1->setCurrentIndex(Voly_Tab::Taille);
    EXPECT_EQ(dialogs.Texts().last(), "Nom Obligatoire");
    // The refusal must undo the change of tab and leave the frame open with the typed code, so the
    // user can add the name and try again.
    EXPECT_EQ(w.SSTab1->currentIndex(), Voly_Tab::Race);
    EXPECT_FALSE(w.FrameCR2->isHidden());
    EXPECT_EQ(w.TxtCRCode->text(), "5");
    EXPECT_EQ(compte("Categorie"), 0);
    // Non discards and lets the user go.
    dialogs.Answer(ui::vbNo);
    w.SSTab1->setCurrentIndex(Voly_Tab::Taille);
    EXPECT_EQ(w.SSTab1->currentIndex(), Voly_Tab::Taille);
    // Coming back shows the list and not the discarded record: Non closes the detail frame as well
    // as dropping the edit.
    w.SSTab1->setCurrentIndex(Voly_Tab::Race);
    EXPECT_TRUE(w.FrameCR2->isHidden());
}

TEST_F(FenetreTab, CategoriesShowInTextOrderAndCodesTakeDigitsOnly) {
    // Seeded out of order on purpose. Codes compare as text, so "11" and "12" come before "2"; a
    // numeric sort would give 1, 2, 11, 12.
    for (const char* c : {"2", "12", "1", "11"}) categorie(c, QString("Cat ") + c);
    Voly_Tab& w = ouvreFenetre();
    w.SSTab1->setCurrentIndex(Voly_Tab::Race);
    EXPECT_EQ(testkit::Colonne(*w.GridRace, Voly_Tab::RaceCode), QStringList({"1", "11", "12", "2"}));
    EXPECT_EQ(w.GridRace->Modele()->CelluleEn(1, Voly_Tab::RaceCode).fond, QColor(0, 0, 255));
    w.CmdRaceNew->click();
    // The keys are filtered one by one: the letter and the full stop are dropped and the 3 stays,
    // so the whole entry is not refused for one bad key.
    tape(w.TxtCRCode, "a.3");
    EXPECT_EQ(w.TxtCRCode->text(), "3");
    tape(w.TxtCrNom, "Trois");
    w.CmdRaceOK->click();
    EXPECT_TRUE(w.FrameCR2->isHidden());
    EXPECT_EQ(db.Scalar("SELECT NomCat FROM Categorie WHERE CodeCat = '3'").toString(), "Trois");
    // Enter on a row opens it as a double click does.
    w.GridRace->SetRow(2);
    // With the new category the rows read 1, 11, 12, 2, 3 below the caption row 0, so row 2 is
    // code 11. The key event is sent straight to the grid, which needs no focus for it.
    QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w.GridRace, &entree);
    EXPECT_FALSE(w.FrameCR2->isHidden());
    EXPECT_EQ(w.FrameCR2->title(), "Modification");
    EXPECT_EQ(w.TxtCRCode->text(), "11");
}

// The counts belong to a category: they wait for its one-character code, after a category or a
// race group was opened before as well; a letter is refused with its reason.
TEST_F(FenetreTab, ANewCategoryWaitsForItsCodeAndALetterIsRefusedWithAWord) {
    categorie("11", "Groupe 11");
    categorie("2", "Deux");
    Voly_Tab& w = ouvreFenetre();
    w.SSTab1->setCurrentIndex(Voly_Tab::Race);
    // Joins the state of the five count boxes, 1 to 5, into one string, so a failed comparison
    // shows which box differs. It reads w at each call and so follows the changes made in the
    // loop.
    const auto comptes = [&] {
        QStringList actifs;
        for (int i = 1; i <= 5; ++i) actifs << (w.TxtCrNum[i]->isEnabled() ? "oui" : "non");
        return actifs.join(',');
    };
    // "11" sorts before "2" as text, so row 1 is the race group and row 2 the category. Either
    // one, opened and cancelled first, could leave the count boxes enabled for the new record.
    for (const int rangee : {1, 2}) {
        w.GridRace->SetRow(rangee);
        w.GridRace_DblClick();
        w.CmdRaceAnn2->click();
        w.CmdRaceNew->click();
        EXPECT_EQ(comptes(), "non,non,non,non,non") << rangee;
        tape(w.TxtCRCode, "x");
        EXPECT_EQ(w.TxtCRCode->text(), "");
        // The refused letter leaves the box empty, and the reason appears as a tooltip, not as a
        // dialog that would need a reply.
        EXPECT_TRUE(QToolTip::text().contains("chiffres")) << QToolTip::text().toStdString();
        // A single digit is already a one-character code, so the boxes open up as it is typed,
        // without waiting for OK.
        tape(w.TxtCRCode, "4");
        EXPECT_EQ(comptes(), "oui,oui,oui,oui,oui") << rangee;
        w.CmdRaceAnn2->click();
    }
}

TEST_F(FenetreTab, TheListsOfTablesRowsAreCreatedFromTheirDetailFrames) {
    Voly_Tab& w = ouvreFenetre();
    // The widgets are pointers into the one open window, so the table is built after ouvreFenetre
    // and is good only while that window lives. codeSaisi is what is typed and codeStocke the key
    // looked up afterwards; they differ where the save rewrites the code.
    struct Cas {
        int onglet;
        QPushButton* nouveau;
        QLineEdit *code, *nom;
        QPushButton* ok;
        ui::GrilleFlex* grille;
        QString pos, codeSaisi, codeStocke;
    };
    // The three lists share one path: New, code, name, OK, then a row in Tables under its own Pos.
    // The mode shows the rewriting of a code: "007" is typed and the row is found under "7".
    const Cas cas[] = {
        {Voly_Tab::Taille, w.CmdTaiNew, w.TxtTaiCode, w.TxtTaiNom, w.CmdTaiOK, w.GridTaille, "TC", "G", "G"},
        {Voly_Tab::Mode, w.CmdMdNew, w.TxtMdCode, w.TxtMdNom, w.CmdMdOk, w.GridMD, "ME", "007", "7"},
        {Voly_Tab::Devise, w.CmdDeviseNew, w.TxtDeviseCode, w.TxtDeviseNom, w.CmdDeviseOk, w.GridDevise, "DV",
         "CH", "CH"},
    };
    for (const Cas& c : cas) {
        w.SSTab1->setCurrentIndex(c.onglet);
        c.nouveau->click();
        tape(c.code, c.codeSaisi);
        tape(c.nom, "Nom " + c.pos);
        // The currency has a rate besides its code and name; it is typed with a full stop and read
        // back as 0.95 after the loop.
        if (c.onglet == Voly_Tab::Devise) tape(w.TxtDeviseTaux, "0.95");
        c.ok->click();
        // A refusal would show up as a dialog, so its text is printed with the failure to tell
        // which rule stopped the save.
        EXPECT_TRUE(dialogs.Asked().empty())
            << c.pos.toStdString() << " " << dialogs.Texts().join("|").toStdString();
        EXPECT_EQ(ligne(path, c.pos, c.codeStocke, "Txt").toString(), "Nom " + c.pos);
        EXPECT_EQ(testkit::Colonne(*c.grille, 1).last(), "Nom " + c.pos);
        EXPECT_EQ(w.ModifEnCours, 0);
    }
    // 0.95 has no exact binary form, so the stored number is compared as a float, with the small
    // tolerance this macro allows.
    EXPECT_FLOAT_EQ(ligne(path, "DV", "CH", "Nbr").toFloat(), 0.95f);

    // An annex item typed with the negative box is stored below zero.
    w.SSTab1->setCurrentIndex(Voly_Tab::Annexe);
    w.CmdEmbNew->click();
    tape(w.TxtEmbCode, "3");
    tape(w.TxtEmbNom, "Remise");
    tape(w.TxtEmbPrix, "2.50");
    // Ticking the box rewrites the price at once: "2.50" becomes "-2,5", with the sign, the comma
    // and no trailing zero. The sign is therefore in the text before OK reads it.
    w.ChkEmbNegatif->click();
    EXPECT_EQ(w.TxtEmbPrix->text(), "-2,5");
    w.CmdEmbOk->click();
    EXPECT_TRUE(dialogs.Asked().empty());
    // Compared as Currency, a fixed-point type, so the amount must match exactly and without the
    // rounding of a double.
    EXPECT_EQ(VolyraTables::MonnaieDe(db.Scalar("SELECT Prix FROM Emballage WHERE CodeEmb = 3")),
              dao::Currency::fromDouble(-2.5));
}

TEST_F(FenetreTab, ChangingTextSubTabWithAnEditAsksUnderItsCaption) {
    Voly_Tab& w = ouvreFenetre();
    w.SSTab1->setCurrentIndex(Voly_Tab::Texte);
    // Index 1 ties the parts together: sub-tab 1 has the boxes TxtTexte1[1] and TxtTexte2[1] and
    // the button CmdTexteOK[1], and its texts are stored under L1 and L2.
    w.SSTab2->setCurrentIndex(1);
    w.TxtTexte1[1]->setPlainText("Haut\nde lettre");
    EXPECT_EQ(w.ModifEnCours, -1);
    // Oui answers the question about saving; OK closes the refusal that follows because the second
    // text is still empty.
    dialogs.Answer(ui::vbYes).Answer(ui::vbOK);
    w.SSTab2->setCurrentIndex(2);
    ASSERT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_EQ(dialogs.Asked()[0].title, "Texte Reception");
    EXPECT_EQ(dialogs.Asked()[1].text, "Texte 2 Obligatoire");
    EXPECT_EQ(w.SSTab2->currentIndex(), 1); // the refused save keeps the sub-tab
    // The two texts are written one after the other: the first is already stored when the second
    // is refused.
    EXPECT_EQ(ligne(path, "L1", "Texte", "Txt").toString(), "Haut\nde lettre");
    w.TxtTexte2[1]->setPlainText("Bas");
    w.CmdTexteOK[1]->click();
    EXPECT_EQ(ligne(path, "L2", "Texte", "Txt").toString(), "Bas");
    EXPECT_EQ(w.ModifEnCours, 0);
    w.SSTab2->setCurrentIndex(2);
    // Still the two dialogs from before: after the successful OK nothing is pending, so this
    // change of sub-tab asks nothing.
    EXPECT_EQ(dialogs.Asked().size(), 2u);
}

// Invoice texts kept with CR LF line ends: "OK" with nothing typed leaves them as stored, beside
// another station's text too, without a word, and the box then shows that text; a line typed here
// keeps the text's line ends, and the other station's text stays.
TEST_F(FenetreTab, TextsWithCrLfLineEndsAreComparedAndStoredInTheirOwnForm) {
    ModVOLYRA::EcritTables("F1", "Texte", "Haut\r\nde facture", 0, false);
    ModVOLYRA::EcritTables("F2", "Texte", "Bas\r\nde facture", 0, false);
    Voly_Tab& w = ouvreFenetre();
    w.SSTab1->setCurrentIndex(Voly_Tab::Texte);
    w.SSTab2->setCurrentIndex(0);
    // Runs after the window has read both texts and before OK, so the window holds "Bas de
    // facture" while the database already has the other text. Done earlier, it would simply be
    // loaded and prove nothing.
    autrePoste([] { ModVOLYRA::EcritTables("F2", "Texte", "Bas d'ailleurs", 0, false); });
    w.CmdTexteOK[0]->click();
    EXPECT_EQ(dialogs.Texts(), QStringList());
    EXPECT_EQ(ligne(path, "F1", "Texte", "Txt").toString(), "Haut\r\nde facture");
    EXPECT_EQ(ligne(path, "F2", "Texte", "Txt").toString(), "Bas d'ailleurs");
    // The box left as shown follows what is stored, so the next OK does not put it back.
    EXPECT_EQ(w.TxtTexte2[0]->toPlainText(), "Bas d'ailleurs");
    EXPECT_EQ(w.ModifEnCours, 0);
    // Return and the year are typed at the end of the first text only. The box adds a plain line
    // break; as the stored text uses CR LF, the new line must be stored as "\r\n2026" and not with
    // a bare LF.
    w.TxtTexte1[0]->setFocus();
    w.TxtTexte1[0]->moveCursor(QTextCursor::End);
    ui::test::Touches(w.TxtTexte1[0], "", Qt::Key_Return);
    ui::test::Touches(w.TxtTexte1[0], "2026");
    w.CmdTexteOK[0]->click();
    EXPECT_EQ(ligne(path, "F1", "Texte", "Txt").toString(), "Haut\r\nde facture\r\n2026");
    EXPECT_EQ(ligne(path, "F2", "Texte", "Txt").toString(), "Bas d'ailleurs");
    EXPECT_TRUE(dialogs.Texts().isEmpty());
}

// "OK" with nothing typed leaves each text as stored, byte for byte, whatever its line ends: the box
// shows CR LF, LF and a lone CR alike.
TEST_F(FenetreTab, AnUntouchedTextKeepsItsLineEndsByteForByte) {
    // The two texts of a pair have different line ends, and one mixes them inside a single text,
    // so neither one form for the window nor one form per text would bring them back unchanged.
    const struct Cas {
        const char *nom, *haut, *bas;
    } cas[] = {
        {"CR LF and LF", "Haut\r\nde facture", "Bas\nde facture"},
        {"mixed and a lone CR", "Haut\r\nde\nfacture\r\n", "Bas\rde facture"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        ModVOLYRA::EcritTables("F1", "Texte", QString::fromUtf8(c.haut), 0, false);
        ModVOLYRA::EcritTables("F2", "Texte", QString::fromUtf8(c.bas), 0, false);
        // Opened after the texts are written, so in both passes the window starts from the pair
        // just stored and not from the previous one.
        Voly_Tab& w = ouvreFenetre();
        w.SSTab1->setCurrentIndex(Voly_Tab::Texte);
        w.SSTab2->setCurrentIndex(0);
        // OK is pressed twice because the second press works from what the first one left in the
        // window; a form altered on the way back into the box would only be written then.
        for (int fois = 0; fois < 2; ++fois) {
            w.CmdTexteOK[0]->click();
            EXPECT_EQ(dialogs.Texts(), QStringList());
            EXPECT_EQ(ligne(path, "F1", "Texte", "Txt").toString(), QString::fromUtf8(c.haut));
            EXPECT_EQ(ligne(path, "F2", "Texte", "Txt").toString(), QString::fromUtf8(c.bas));
        }
    }
}

TEST_F(FenetreTab, TheMainWindowsTablesEntryOpensTheWindowMaximised) {
    // The entry goes through the registry of windows and not through ouvreFenetre, so f stays
    // empty here and the window is fetched by its name.
    VolyraMain::EnregistreSousSystemes();
    VolyraMain::Ouvre("MnuMainTab", nullptr);
    QWidget* w = VolyraMain::Instance("Voly_Tab");
    // Stops the test if no window came up or if it is of another class; the lines after it use the
    // pointer without a further check.
    ASSERT_NE(qobject_cast<Voly_Tab*>(w), nullptr);
    EXPECT_TRUE(w->isMaximized());
    EXPECT_EQ(w->windowTitle(), "Maintenance Tables");
    EXPECT_TRUE(dialogs.Asked().empty()); // no "not available yet" notice
    // No unique_ptr owns this window, so the test deletes it. The empty registration then takes
    // the real one out, so that it does not stay behind for the tests that follow.
    delete w;
    VolyraMain::EnregistreFenetre("Voly_Tab", {});
}

// Opened again from the menu while it stays open, the window reads its tab again: what another
// window or station wrote since shows; a change under way is left as typed.
TEST_F(FenetreTab, ASecondOpeningReadsTheTabAgain) {
    VolyraMain::EnregistreSousSystemes();
    VolyraMain::Ouvre("MnuMainTab", nullptr);
    auto* w = qobject_cast<Voly_Tab*>(VolyraMain::Instance("Voly_Tab"));
    ASSERT_NE(w, nullptr);
    w->SSTab1->setCurrentIndex(Voly_Tab::Taille);
    const QStringList avant = testkit::Colonne(*w->GridTaille, Voly_Tab::TaiCode);
    // Written through the rule itself and not through the window, so the grid cannot know of it.
    // These save functions return the reason for a refusal, and an empty string means the row was
    // stored.
    ASSERT_EQ(VolyraTables::EnregistreTaille(ModVOLYRA::Db, {"Z", "Zèbre", 0.0, false}, true), "");
    VolyraMain::Ouvre("MnuMainTab", nullptr);
    // The second opening must come back to the same window, not build another; w and the column
    // read next depend on that.
    EXPECT_EQ(VolyraMain::Instance("Voly_Tab"), w);
    EXPECT_EQ(testkit::Colonne(*w->GridTaille, Voly_Tab::TaiCode), avant + QStringList{"Z"});
    // A record frame open with a change: the next opening leaves it as it is.
    w->GridTaille->SetRow(1);
    w->GridTaille_DblClick();
    ASSERT_FALSE(w->FrameTai2->isHidden());
    tape(w->TxtTaiNom, "Grande");
    // A second size written behind the window's back, this time while a record is being edited:
    // reading the tab again now would close the frame and lose the typed name.
    ASSERT_EQ(VolyraTables::EnregistreTaille(ModVOLYRA::Db, {"Y", "Yak", 0.0, false}, true), "");
    VolyraMain::Ouvre("MnuMainTab", nullptr);
    EXPECT_FALSE(w->FrameTai2->isHidden());
    EXPECT_TRUE(w->TxtTaiNom->text().endsWith("Grande"));
    EXPECT_EQ(w->ModifEnCours, -1);
    EXPECT_TRUE(dialogs.Asked().empty());
    // Clears the pending edit before the window is destroyed, so that it goes with nothing left to
    // ask about.
    w->ModifEnCours = 0;
    delete w;
    VolyraMain::EnregistreFenetre("Voly_Tab", {});
}

// The grids' headers are their column tables.
TEST_F(FenetreTab, EachGridsHeaderIsItsColumnTable) {
    Voly_Tab& w = ouvreFenetre();
    w.SSTab1->setCurrentIndex(Voly_Tab::Recompense);
    // Checked on the awards grid. The count must match before the loop, which uses the grid's
    // column number as an index into ColonnesRC and would otherwise run past its end.
    ASSERT_EQ(w.GridRC->Cols(), static_cast<int>(Voly_Tab::ColonnesRC.size()));
    for (int c = 0; c < w.GridRC->Cols(); ++c) {
        // Row 0 of the grid holds the captions; data starts at row 1, which is why the tests
        // select row 1 for the first record.
        EXPECT_EQ(w.GridRC->TextMatrix(0, c), Voly_Tab::ColonnesRC[static_cast<size_t>(c)].Legende());
        EXPECT_EQ(w.GridRC->ColWidth(c), Voly_Tab::ColonnesRC[static_cast<size_t>(c)].largeur);
    }
}

TEST_F(FenetreTab, ACageTypeUsedByACageIsRefusedBeforeAnyQuestion) {
    typeCage("1", "Simple");
    typeCage("2", "Double");
    limite("3", "1", 1, 2);
    // This cage is what makes type 1 undeletable; type 2 has no cage and can go.
    cage(1, "1");
    Voly_Tab& w = ouvreFenetre();
    w.SSTab1->setCurrentIndex(Voly_Tab::TypeCage);
    w.GridTA->SetRow(1);
    w.CmdTADel->click();
    // No reply was queued: the refusal is the only message, with no request to confirm a deletion
    // that cannot be done. The limit row and both types must still be there.
    EXPECT_EQ(dialogs.Texts(),
              QStringList({"Ce type de cage est utilisé dans les inscriptions\nSuppression impossible"}));
    EXPECT_EQ(compte("Cat_TypeCage"), 1);
    EXPECT_EQ(compte("TypeCage"), 2);
    // The other one goes after its confirmation, with its points.
    points(1, "2", "3", 5);
    w.GridTA->SetRow(2);
    // Two replies, because deleting a type that is not in use brings up two dialogs before the row
    // goes.
    dialogs.Answer(ui::vbOK).Answer(ui::vbYes);
    w.CmdTADel->click();
    EXPECT_EQ(compte("TypeCage"), 1);
    EXPECT_EQ(compte("ParamPoint"), 0);
    EXPECT_EQ(testkit::Colonne(*w.GridTA, Voly_Tab::TACode), QStringList({"1"}));
    // After the deletion no row is chosen, so the button must be off even though type 1 is still
    // listed.
    EXPECT_FALSE(w.CmdTADel->isEnabled());
}

TEST_F(FenetreTab, LeavingTheLimitsWithNonDiscardsAndWithOuiSaves) {
    categorie("1", "Grands");
    typeCage("1", "Simple");
    limite("1", "1", 1, 2);
    Voly_Tab& w = ouvreFenetre();
    w.SSTab1->setCurrentIndex(Voly_Tab::CatType);
    EXPECT_FALSE(w.FrameTypeCat1->isHidden());
    // Non first, while Maxi is still 2, then Oui, which makes it 9. In the other order the 9
    // already stored would hide whether Non had discarded anything.
    for (const int reponse : {ui::vbNo, ui::vbYes}) {
        w.GridTypeCat->SetRow(1);
        // The signal is emitted directly, so the test depends on the window's connection to it and
        // not on mouse positions.
        emit w.GridTypeCat->DblClick();
        ASSERT_FALSE(w.FrameTypeCat2->isHidden());
        tape(w.TxtTypeCatMaxi, "9");
        dialogs.Answer(reponse);
        w.SSTab1->setCurrentIndex(Voly_Tab::Frais);
        EXPECT_EQ(db.Scalar("SELECT Maxi FROM Cat_TypeCage").toInt(), reponse == ui::vbYes ? 9 : 2);
        // Coming back must show the list with the detail frame closed after either reply; the next
        // pass then opens the row again from there.
        w.SSTab1->setCurrentIndex(Voly_Tab::CatType);
        EXPECT_TRUE(w.FrameTypeCat2->isHidden());
    }
}

TEST_F(FenetreTab, ShowingTheOptionsChangesNothingAndNonPutsTheGlobalsBack) {
    ModVOLYRA::EcritTables("AV", "N°", "", 0, false);
    ModVOLYRA::NumerotationFaite = true;
    // Set to false on purpose while the frame shows OptProtect[1], the option whose click turns
    // the global to true at the end of the test. If filling the radio buttons ran that handler,
    // the global would change just by showing the tab.
    ModVOLYRA::ProtectionGeneration = false;
    ModVOLYRA::EcritTables("N°", "DECIMAL", "Nombre de décimal", 2, false);
    ModVOLYRA::NbrDecimal = 2;
    ModVOLYRA::MasqueTelActif = true;
    ModVOLYRA::MasqueTel = "0# ## ## ## ##";
    Voly_Tab& w = ouvreFenetre();
    w.SSTab1->setCurrentIndex(Voly_Tab::Divers);
    EXPECT_EQ(w.ModifEnCours, 0);
    EXPECT_FALSE(w.FrameProtect->isHidden());
    EXPECT_TRUE(w.OptProtect[1]->isChecked());
    EXPECT_FALSE(ModVOLYRA::ProtectionGeneration); // not touched by the display
    // The caption is the mask filled with sample digits: the 0 stays and the # signs take 1 to 9
    // in order, so "0# ## ## ## ##" reads "01 23 45 67 89".
    EXPECT_TRUE(w.OptMasque[1]->isChecked());
    EXPECT_EQ(w.OptMasque[1]->text(), "01 23 45 67 89");

    // Cancel in the mask box keeps the mask.
    dialogs.Cancel();
    w.OptMasque_MouseUp(0);
    EXPECT_EQ(ModVOLYRA::MasqueTel, "0# ## ## ## ##");
    // A mask of the user's own appears as a further option, OptMasque[3], with the same digits set
    // in its dashes.
    dialogs.AnswerText("0#-##-##-##-##");
    w.OptMasque_MouseUp(0);
    EXPECT_FALSE(w.OptMasque[3]->isHidden());
    EXPECT_EQ(w.OptMasque[3]->text(), "01-23-45-67-89");

    // Choosing a rounding changes the global NbrDecimal at once, before any save. Non must
    // therefore do more than skip the write: it has to put the 2 back in memory.
    w.OptArrondi[0]->click();
    EXPECT_EQ(ModVOLYRA::NbrDecimal, 0);
    EXPECT_EQ(w.ModifEnCours, -1);
    dialogs.Answer(ui::vbNo);
    w.SSTab1->setCurrentIndex(Voly_Tab::Frais);
    EXPECT_EQ(ModVOLYRA::NbrDecimal, 2);
    // The mask set in memory at the start was not stored by this test, so Non brings back the
    // value of the Tables row and not that earlier one.
    EXPECT_EQ(ModVOLYRA::MasqueTel, ligne(path, "N°", "MasqueTel", "Txt").toString()); // the stored one
    EXPECT_EQ(ligne(path, "N°", "DECIMAL", "Nbr").toInt(), 2);

    w.SSTab1->setCurrentIndex(Voly_Tab::Divers);
    // Unlike the rounding, the protection takes effect without waiting for a save: the global
    // follows the click and ModifEnCours stays 0, so leaving the tab has nothing to ask.
    w.OptProtect[0]->click();
    EXPECT_FALSE(ModVOLYRA::ProtectionGeneration);
    w.OptProtect[1]->click();
    EXPECT_TRUE(ModVOLYRA::ProtectionGeneration);
    EXPECT_EQ(w.ModifEnCours, 0);
}

TEST_F(FenetreTab, AnAwardRenumberedInTheWindowCarriesItsCages) {
    recompense(10, "TB");
    // The cage and the points both refer to award 10. They must follow the new number, or they
    // would point to an award that no longer exists.
    cage(1, "1", 10);
    points(10, "1", "1", 9);
    Voly_Tab& w = ouvreFenetre();
    w.SSTab1->setCurrentIndex(Voly_Tab::Recompense);
    w.GridRC->SetRow(1);
    emit w.GridRC->DblClick();
    // An award held by a cage cannot be deleted from its frame, but it can be renumbered through
    // CmdRCNumero, which is clicked before the number is typed.
    EXPECT_FALSE(w.CmdRCDel->isEnabled());
    EXPECT_TRUE(w.ChkRec->isEnabled());
    w.CmdRCNumero->click();
    tape(w.TxtRcNRec, "20");
    w.CmdRCOK->click();
    EXPECT_TRUE(w.FrameRC2->isHidden());
    EXPECT_EQ(w.GridRC->TextMatrix(1, Voly_Tab::RCNumero), "20");
    // Both tables are counted under 20: one renumbering has to move the cages' NRec and the
    // points' NRec together.
    EXPECT_EQ(compte("InsDet", "NRec = 20"), 1);
    EXPECT_EQ(compte("ParamPoint", "NRec = 20"), 1);
}

// The window keeps what its frame or tab loaded: another station (a child process) saving the
// same row between the load and the OK leaves its price or reduction; the field typed on both
// sides keeps the other's value, is told, and shows as stored.
// The first row of the limits and of the honour prizes opened in its detail frame.
void OuvreLimite(Voly_Tab& w) {
    w.SSTab1->setCurrentIndex(Voly_Tab::CatType);
    w.GridTypeCat->SetRow(1);
    emit w.GridTypeCat->DblClick();
}
// Same as OuvreLimite for the honour prizes, except that their frame opens on a single click.
void OuvrePrix(Voly_Tab& w) {
    w.SSTab1->setCurrentIndex(Voly_Tab::PrixH);
    w.GridPH->SetRow(1);
    emit w.GridPH->Click();
}

TEST_F(FenetreTab, AnotherStationsSaveBetweenTheLoadAndOkStaysAndIsShown) {
    const QString entete = "Modifié sur un autre poste depuis son chargement :\r\n";
    // One scenario per tab, run in the order ouvre, tapeIci, autre, ok, verifie. The steps take
    // the window as a parameter because the table is built before any window exists; avis is the
    // exact message expected.
    struct Cas {
        const char* onglet;
        std::function<void(Voly_Tab&)> ouvre, tapeIci, ok;
        std::function<void()> autre;
        QString avis;
        std::function<void(Voly_Tab&)> verifie;
    };
    const Cas cas[] = {
        {"vente annexe",
         [](Voly_Tab& w) {
             // The row starts as "Carton" at 3. Here the name and the price 4 are typed; the other
             // station sets the price 5 and a flag. The result takes the name from here, the price
             // and the flag from there, and only the price is reported.
             w.SSTab1->setCurrentIndex(Voly_Tab::Annexe);
             w.GridEmb->SetRow(1);
             emit w.GridEmb->DblClick();
         },
         [](Voly_Tab& w) {
             tape(w.TxtEmbNom, "Carton fort");
             tape(w.TxtEmbPrix, "4");
         },
         [](Voly_Tab& w) { w.CmdEmbOk->click(); },
         [] {
             // The other station reads the row just before saving and passes it as its loaded
             // state, so its own save meets no conflict and goes through.
             const VolyraTables::Annexe lue = *VolyraTables::LitAnnexe(ModVOLYRA::Db, 2);
             EXPECT_EQ(
                 VolyraTables::EnregistreAnnexe(ModVOLYRA::Db, "2", "Carton", "5", false, true, false, &lue),
                 "");
         },
         entete + "Carton, Prix : " + ModVOLYRA::TexteValeur(QVariant::fromValue(dao::Currency::fromInt(5))) +
             " gardé, " + ModVOLYRA::TexteValeur(QVariant::fromValue(dao::Currency::fromInt(4))) +
             " saisi ici non enregistré",
         [this](Voly_Tab& w) {
             const VolyraTables::Annexe a = *VolyraTables::LitAnnexe(db, 2);
             EXPECT_EQ(a.NomEmb, "Carton fort");
             EXPECT_EQ(a.Prix, dao::Currency::fromInt(5));
             EXPECT_TRUE(a.ASupprimer);
             EXPECT_EQ(w.GridEmb->TextMatrix(1, Voly_Tab::EmbPrix), "5");
         }},
        {"frais", [](Voly_Tab& w) { w.SSTab1->setCurrentIndex(Voly_Tab::Frais); },
         [](Voly_Tab& w) {
             // The fees start with Fixe 2, Reduc 5 and Reduc2 1. Fixe is changed only here and
             // becomes 4; Reduc is typed as 8 here and 7 there and stays 7; Reduc2 is changed only
             // there and becomes 3.
             tape(w.TxtFraisFixe, "4");
             tape(w.TxtFraisReduc, "8");
         },
         [](Voly_Tab& w) { w.CmdFraisOK->click(); },
         [] {
             const VolyraTables::FraisLus lus = VolyraTables::LitFrais();
             VolyraTables::EcritFrais({2, 1.5, 1.5, 7, 3}, false, &lus);
         },
         entete + "Frais, Réduction membre en % : 7 gardé, 8 saisi ici non enregistré",
         [](Voly_Tab& w) {
             const VolyraTables::FraisLus f = VolyraTables::LitFrais();
             EXPECT_EQ(f.Fixe, 4);
             EXPECT_EQ(f.Reduc, 7);
             EXPECT_EQ(f.Reduc2, 3);
             // The box must show the kept 7 in place of the typed 8, with no edit pending;
             // otherwise a further OK could send the 8 again.
             EXPECT_EQ(w.TxtFraisReduc->text(), "7");
             EXPECT_EQ(w.ModifEnCours, 0);
         }},
        {"limite", OuvreLimite,
         [](Voly_Tab& w) {
             // The limit starts at 1 and 2. The minimum of 2 is typed only here and is stored; the
             // maximum is typed on both sides, so the other's 7 stays and the 9 is reported.
             tape(w.TxtTypeCatMini, "2");
             tape(w.TxtTypeCatMaxi, "9");
         },
         [](Voly_Tab& w) { w.CmdTypeCatOk->click(); },
         [] {
             const VolyraTables::Limite lue = *VolyraTables::LitLimite(ModVOLYRA::Db, "1", "1");
             VolyraTables::Limite l = lue;
             l.Maxi = 7;
             EXPECT_EQ(VolyraTables::EnregistreLimite(ModVOLYRA::Db, l, false, &lue), "");
         },
         entete + "1/1, Nbr Maxi : 7 gardé, 9 saisi ici non enregistré",
         [this](Voly_Tab& w) {
             const VolyraTables::Limite l = *VolyraTables::LitLimite(db, "1", "1");
             EXPECT_EQ(l.Mini, 2);
             EXPECT_EQ(l.Maxi, 7);
             EXPECT_EQ(w.TxtTypeCatMaxi->text(), "7");
         }},
        {"prix d'honneur", OuvrePrix,
         [](Voly_Tab& w) {
             // The code is changed only here and the name on both sides, so the prize ends with
             // the code PH9 from here and the name "Coupe B" from there.
             tape(w.TxtPHCode, "PH9");
             tape(w.TxtPHNom, "Coupe A");
         },
         [](Voly_Tab& w) { w.CmdPHOK->click(); },
         [] {
             const VolyraTables::PrixHonneur lu = *VolyraTables::LitPrixHonneur(ModVOLYRA::Db, 1);
             EXPECT_EQ(
                 VolyraTables::EnregistrePrixHonneur(ModVOLYRA::Db, "1", lu.CodePH, "Coupe B", false, &lu),
                 "");
         },
         entete + "Prix 1, Nom : Coupe B gardé, Coupe A saisi ici non enregistré",
         [this](Voly_Tab&) {
             const VolyraTables::PrixHonneur p = *VolyraTables::LitPrixHonneur(db, 1);
             EXPECT_EQ(p.CodePH, "PH9");
             EXPECT_EQ(p.NomPH, "Coupe B");
         }},
    };
    // The starting rows are stored before the loop, since the comparison on OK is made with what
    // the window loaded from them.
    EXPECT_EQ(VolyraTables::EnregistreAnnexe(db, "2", "Carton", "3", false, false, true), "");
    VolyraTables::EcritFrais({2, 1.5, 1.5, 5, 1}, false);
    categorie("1", "Grands");
    typeCage("1", "Simple");
    limite("1", "1", 1, 2);
    prix(1, "PH1");
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.onglet);
        Voly_Tab& w = ouvreFenetre();
        c.ouvre(w);
        c.tapeIci(w);
        autrePoste(c.autre);
        // Messages from earlier cases are still in the list, so the check is for exactly one more.
        // A second message, or none, fails here before the text is compared.
        const qsizetype avant = dialogs.Texts().size();
        c.ok(w);
        ASSERT_EQ(dialogs.Texts().size(), avant + 1);
        EXPECT_EQ(dialogs.Texts().last(), c.avis);
        c.verifie(w);
        // Closes the window before the next case; otherwise ouvreFenetre would build the next one
        // while this one still exists.
        f.reset();
    }
}

// A row that another station (a child process) deleted between the opening of its frame and OK
// is told as deleted there, under the name the tab's other messages give it, and is not added again.
TEST_F(FenetreTab, ARowDeletedAtAnotherStationBetweenTheLoadAndOkIsToldAndNotAddedAgain) {
    // table and cle count the row afterwards, suppression is what the other station runs, and ou
    // is the name the message must give the row. That name varies by tab: the limit is "1/1", its
    // category and cage type, the size is its code and the award its name.
    struct Cas {
        const char* onglet;
        int index;
        std::function<ui::GrilleFlex*(Voly_Tab&)> grille;
        bool clic; // the frame opens on a click, else on a double click
        std::function<void(Voly_Tab&)> tapeIci;
        std::function<QPushButton*(Voly_Tab&)> ok;
        const char *table, *cle, *suppression;
        QString ou;
    };
    const Cas cas[] = {
        {"catégorie", Voly_Tab::Race, [](Voly_Tab& w) { return w.GridRace; }, false,
         [](Voly_Tab& w) { tape(w.TxtCrNom, "Géants"); }, [](Voly_Tab& w) { return w.CmdRaceOK; },
         "Categorie", "CodeCat = '1'", "DELETE FROM Categorie WHERE CodeCat = '1'", "Grands"},
        {"limite", Voly_Tab::CatType, [](Voly_Tab& w) { return w.GridTypeCat; }, false,
         [](Voly_Tab& w) { tape(w.TxtTypeCatMaxi, "9"); }, [](Voly_Tab& w) { return w.CmdTypeCatOk; },
         "Cat_TypeCage", "Cat = '1'", "DELETE FROM Cat_TypeCage", "1/1"},
        {"taille", Voly_Tab::Taille, [](Voly_Tab& w) { return w.GridTaille; }, false,
         [](Voly_Tab& w) { tape(w.TxtTaiNom, "Moyenne"); }, [](Voly_Tab& w) { return w.CmdTaiOK; }, "Tables",
         "Pos = 'TC'", "DELETE FROM Tables WHERE Pos = 'TC'", "A"},
        {"vente annexe", Voly_Tab::Annexe, [](Voly_Tab& w) { return w.GridEmb; }, false,
         [](Voly_Tab& w) { tape(w.TxtEmbNom, "Carton fort"); }, [](Voly_Tab& w) { return w.CmdEmbOk; },
         "Emballage", "CodeEmb = 2", "DELETE FROM Emballage", "Carton"},
        {"prix d'honneur", Voly_Tab::PrixH, [](Voly_Tab& w) { return w.GridPH; }, true,
         [](Voly_Tab& w) { tape(w.TxtPHNom, "Coupe A"); }, [](Voly_Tab& w) { return w.CmdPHOK; }, "PrixH",
         "NumeroPH = 1", "DELETE FROM PrixH", "Prix 1"},
        {"récompense", Voly_Tab::Recompense, [](Voly_Tab& w) { return w.GridRC; }, false,
         [](Voly_Tab& w) { tape(w.TxtRCNom, "Très bien"); }, [](Voly_Tab& w) { return w.CmdRCOK; },
         "RecompenseV3", "NRec = 10", "DELETE FROM RecompenseV3", "Nom TB"},
        {"mode", Voly_Tab::Mode, [](Voly_Tab& w) { return w.GridMD; }, false,
         [](Voly_Tab& w) { tape(w.TxtMdNom, "Transporteur"); }, [](Voly_Tab& w) { return w.CmdMdOk; },
         "Tables", "Pos = 'ME'", "DELETE FROM Tables WHERE Pos = 'ME'", "1"},
        {"devise", Voly_Tab::Devise, [](Voly_Tab& w) { return w.GridDevise; }, true,
         [](Voly_Tab& w) { tape(w.TxtDeviseNom, "Dollar US"); }, [](Voly_Tab& w) { return w.CmdDeviseOk; },
         "Tables", "Pos = 'DV'", "DELETE FROM Tables WHERE Pos = 'DV'", "US"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.onglet);
        // Each case deletes a row and the seeds below are then written again for the next one, so
        // the tables are emptied first to avoid duplicates. In Tables only the three lists used
        // here are cleared, as it also holds settings under other Pos values.
        for (const char* t : {"Categorie", "TypeCage", "Cat_TypeCage", "Emballage", "PrixH", "RecompenseV3"})
            sql(QStringLiteral("DELETE FROM ") + t);
        sql("DELETE FROM Tables WHERE Pos IN ('TC', 'ME', 'DV')");
        categorie("1", "Grands");
        typeCage("1", "Simple");
        limite("1", "1", 1, 2);
        prix(1, "PH1");
        recompense(10, "TB");
        ASSERT_EQ(VolyraTables::EnregistreAnnexe(db, "2", "Carton", "3", false, false, true), "");
        ASSERT_EQ(VolyraTables::EnregistreTaille(db, {"A", "Petite", 0.0, false}, true), "");
        ASSERT_EQ(VolyraTables::EnregistreMode(db, {"1", "Poste", 0.0, false}, true), "");
        ASSERT_EQ(VolyraTables::EnregistreDevise(db, "US", "Dollars", "1", false, true), "");
        Voly_Tab& w = ouvreFenetre();
        w.SSTab1->setCurrentIndex(c.index);
        ui::GrilleFlex* g = c.grille(w);
        // Above 1 because the caption row counts: a grid with a single row has no record to open.
        ASSERT_GT(g->Rows(), 1);
        g->SetRow(1);
        // Honour prizes and currencies open on a click and the other lists on a double click; the
        // wrong signal would leave the frame closed and the typing without effect.
        if (c.clic)
            emit g->Click();
        else
            emit g->DblClick();
        c.tapeIci(w);
        // With dbFailOnError a delete that fails raises an error and does not pass unnoticed,
        // which would leave the row there and the case testing nothing.
        autrePoste([&] { ModVOLYRA::Db.Execute(QLatin1String(c.suppression), {}, dao::dbFailOnError); });
        const qsizetype avant = dialogs.Texts().size();
        c.ok(w)->click();
        ASSERT_EQ(dialogs.Texts().size(), avant + 1);
        EXPECT_EQ(dialogs.Texts().last(), ModVOLYRA::AvisSupprime(c.ou));
        // A save that inserted the row when its update found none would bring it back; the count
        // of 0 rules that out.
        EXPECT_EQ(compte(c.table, c.cle), 0);
        f.reset();
    }
}

TEST_F(FenetreTab, AnHonourPrizeGivenSinceTheGridWasReadIsNotDeleted) {
    prix(1, "A");
    Voly_Tab& w = ouvreFenetre();
    w.SSTab1->setCurrentIndex(Voly_Tab::PrixH);
    w.GridPH->SetRow(1);
    emit w.GridPH->Click();
    // The button is on because the prize was free when its frame opened. What the button shows is
    // thus out of date after the insert below, and the click has to look at the cages again.
    ASSERT_TRUE(w.CmdPHDel->isEnabled());
    // Another station gives it meanwhile, through its own connection.
    executeSur(path, "INSERT INTO InsDet (CodeEle, CodeAni, Taille, Type, Seq, NCage, NRec, NumeroPH) "
                     "VALUES (9, '110001', 'A', '1', 1, 77, 0, 1)");
    w.CmdPHDel->click();
    // The refusal names the cage, 77, and is the only message: the check comes before the request
    // to confirm.
    EXPECT_EQ(dialogs.Texts(),
              QStringList({"Ce prix d'honneur est attribué à la cage N° 77\nSuppression impossible"}));
    EXPECT_EQ(compte("PrixH"), 1);
    // Takes the prize off the cage, so the same click now reaches the question and, with Oui,
    // deletes it.
    sql("UPDATE InsDet SET NumeroPH = 0");
    dialogs.Answer(ui::vbYes);
    w.CmdPHDel->click();
    EXPECT_EQ(dialogs.Texts().last(), "Etes vous sûr de vouloir supprimer ce prix d'honneur");
    EXPECT_EQ(compte("PrixH"), 0);
    EXPECT_EQ(w.GridPH->Rows(), 1); // the caption row alone
}

// A limit and an honour prize stored in another form since the grid was filled (a Null limit,
// another station's name): the frame shows what is stored, and the edit of one station alone is
// stored as typed without a word of another station.
TEST_F(FenetreTab, ALimitOrAPrizeStoredSinceTheGridWasReadOpensAsStoredAndSavesAsTyped) {
    categorie("1", "Grands");
    typeCage("1", "Simple");
    // ouvre opens the detail frame, vu checks what it shows, edite types one field and presses OK,
    // and attendu lists the two stored columns in the order lecture selects them.
    const struct Cas {
        const char* nom;
        const char* stocke; // written after the grid was filled
        std::function<void(Voly_Tab&)> ouvre, edite;
        std::function<void(Voly_Tab&)> vu;
        const char* lecture;
        QVariantList attendu;
    } cas[] = {
        {"limite",
         "UPDATE Cat_TypeCage SET Mini = NULL, Maxi = 5",
         OuvreLimite,
         [](Voly_Tab& w) {
             // Only the minimum is typed. The Null reads as 0 in the box and becomes 2, while the
             // maximum must stay at the 5 stored meanwhile, not go back to the 2 it was seeded
             // with.
             tape(w.TxtTypeCatMini, "2");
             w.CmdTypeCatOk->click();
         },
         [](Voly_Tab& w) {
             EXPECT_EQ(w.TxtTypeCatMini->text(), "0");
             EXPECT_EQ(w.TxtTypeCatMaxi->text(), "5");
         },
         "SELECT Mini, Maxi FROM Cat_TypeCage",
         {2, 5}},
        {"prix d'honneur",
         "UPDATE PrixH SET NomPH = 'Coupe du club'",
         OuvrePrix,
         [](Voly_Tab& w) {
             // Only the code is typed, so the name written meanwhile must come through the save
             // unchanged.
             tape(w.TxtPHCode, "PH9");
             w.CmdPHOK->click();
         },
         [](Voly_Tab& w) { EXPECT_EQ(w.TxtPHNom->text(), "Coupe du club"); },
         "SELECT CodePH, NomPH FROM PrixH",
         {"PH9", "Coupe du club"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Both rows are put back to their seeds for each pass, so a case does not start from what
        // the one before it stored.
        sql("DELETE FROM Cat_TypeCage");
        sql("DELETE FROM PrixH");
        limite("1", "1", 1, 2);
        prix(1, "PH1");
        Voly_Tab& w = ouvreFenetre();
        executeSur(path, c.stocke);
        c.ouvre(w);
        c.vu(w);
        c.edite(w);
        // The outside change came before the frame opened, so it is part of what the frame loaded
        // and is no conflict; a message here would blame another station for the user's own edit.
        EXPECT_EQ(dialogs.Texts(), QStringList());
        dao::Recordset rs = db.OpenRecordset(c.lecture, dao::dbOpenSnapshot);
        EXPECT_EQ((QVariantList{rs.Value(0), rs.Value(1)}), c.attendu);
        rs.Close();
        f.reset();
    }
}

TEST_F(FenetreTab, AClickOnACaptionOpensNoRow) {
    prix(1, "A");
    Voly_Tab& w = ouvreFenetre();
    w.SSTab1->setCurrentIndex(Voly_Tab::PrixH);
    // Row 1 is made current first, so that there is a record which a click on the caption could
    // open by mistake.
    w.GridPH->SetRow(1);
    emit w.GridPH->horizontalHeader()->sectionClicked(Voly_Tab::PHNom);
    EXPECT_TRUE(w.FramePH2->isHidden());
    EXPECT_TRUE(w.CmdPHNew->isEnabled());
}

// Every tab, sub-tab and detail frame shows its captions whole on screen, with the boxes that
// ticks or settings show. The sample of a telephone mask of the user's own is data.
TEST_F(FenetreTab, EveryTabShowsItsCaptionsWhole) {
    ModVOLYRA::EcritTables("AV", "N°", "", 0, false); // the access frame shows
    ModVOLYRA::NumerotationFaite = true;
    categorie("1", "Volailles");
    typeCage("1", "Simple");
    recompense(1, "TB");
    struct Cas {
        const char* etat;
        int onglet;
        std::function<void(Voly_Tab&)> action;
    };
    // Turns a pointer to a button member into an action that clicks that button on whichever
    // window it is given, so the table can be written before any window exists.
    const auto clique = [](QPushButton* Voly_Tab::*bouton) {
        return [bouton](Voly_Tab& w) { (w.*bouton)->click(); };
    };
    // A null action means the tab as it first shows; the others open a detail frame or tick the
    // boxes that bring up further fields.
    std::vector<Cas> cas = {
        {"fees", Voly_Tab::Frais, [](Voly_Tab& w) { w.ChkMrgMembre->setChecked(true); }},
        {"categories", Voly_Tab::Race, nullptr},
        {"category", Voly_Tab::Race, clique(&Voly_Tab::CmdRaceNew)},
        {"cage types", Voly_Tab::TypeCage, nullptr},
        {"cage type", Voly_Tab::TypeCage, clique(&Voly_Tab::CmdTAAdd)},
        {"sizes", Voly_Tab::Taille, nullptr},
        {"size", Voly_Tab::Taille, clique(&Voly_Tab::CmdTaiNew)},
        {"awards", Voly_Tab::Recompense, nullptr},
        {"award", Voly_Tab::Recompense, clique(&Voly_Tab::CmdRCNew)},
        {"award opened", Voly_Tab::Recompense,
         [](Voly_Tab& w) {
             w.GridRC->SetRow(1);
             w.GridRC_DblClick();
         }},
        {"modes", Voly_Tab::Mode, nullptr},
        {"mode", Voly_Tab::Mode, clique(&Voly_Tab::CmdMdNew)},
        {"currencies", Voly_Tab::Devise, nullptr},
        {"currency", Voly_Tab::Devise, clique(&Voly_Tab::CmdDeviseNew)},
        {"annex items", Voly_Tab::Annexe, nullptr},
        {"annex item", Voly_Tab::Annexe, clique(&Voly_Tab::CmdEmbNew)},
        {"options", Voly_Tab::Divers,
         [](Voly_Tab& w) {
             w.ChkNGestion->setChecked(true);
             w.ChkNomVendeur->setChecked(true);
         }},
        {"honour prizes", Voly_Tab::PrixH, nullptr},
        {"honour prize", Voly_Tab::PrixH, clique(&Voly_Tab::CmdPHNew)},
        {"honour prize series", Voly_Tab::PrixH, clique(&Voly_Tab::CmdPhSerie)},
        {"limits", Voly_Tab::CatType, nullptr},
        {"limit", Voly_Tab::CatType, clique(&Voly_Tab::CmdTypeCatAdd)},
    };
    // One case for each of the five text sub-tabs. The index is captured by value, because the
    // actions run after this loop has ended.
    for (int i = 0; i < 5; ++i)
        cas.push_back({"texts", Voly_Tab::Texte, [i](Voly_Tab& w) { w.SSTab2->setCurrentIndex(i); }});
    for (const Cas& c : cas) {
        Voly_Tab& w = ouvreFenetre();
        w.SSTab1->setCurrentIndex(c.onglet);
        // If the tab did not change, the captions of the wrong tab would be measured and the case
        // could pass for nothing.
        ASSERT_EQ(w.SSTab1->currentIndex(), c.onglet) << c.etat;
        // Calling an empty std::function throws, so cases without an action are skipped here.
        if (c.action) c.action(w);
        // OptMasque[3] is left out because its caption is the user's own mask filled in, so its
        // length is not fixed by the window.
        EXPECT_EQ(ui::test::LegendesCoupees(&w, {w.OptMasque[3]}), QStringList())
            << c.etat << " " << (c.onglet == Voly_Tab::Texte ? w.SSTab2->currentIndex() : 0);
    }
}

} // namespace
