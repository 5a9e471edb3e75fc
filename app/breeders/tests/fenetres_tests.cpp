// The windows Voly_Ele, Voly_Mem and frmMailEleveur offscreen on a fresh show: opening, tree,
// record, deletion, selection frame, printed list, memo and mass mail.
#include "app/breeders/frmmaileleveur.h"
#include "app/breeders/tests/fixture.h"
#include "app/breeders/voly_ele.h"
#include "app/breeders/voly_mem.h"
#include "app/main/navigation.h"
#include "core/app/liens.h"
#include "core/app/progression.h"
#include "core/app/tables.h"
#include "core/common/postrunner.h"
#include "platform/ui/tests/legendes.h"
#include "platform/ui/tests/touches.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace VolyraBreeders;

namespace {

class Fenetres : public EleveursTest {
protected:
    // Walks the tree at any depth for the node whose UserRole data is "K" and the code, such as
    // "K12" for 12. It gives nullptr when that breeder is not in the tree, which one test expects
    // of a tree that was not read again.
    QTreeWidgetItem* feuille(Voly_Ele& w, int code) {
        for (QTreeWidgetItemIterator it(w.TrV); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == "K" + QString::number(code)) return *it;
        return nullptr;
    }
};

// Opens the window three times: on a file without breeders, with one breeder and no settings, and
// with settings stored. The first two are in blocks of their own, so they are destroyed before the
// data of the next opening is written.
TEST_F(Fenetres, OpeningFollowsTheFileAndItsSettings) {
    {
        Voly_Ele vide;
        EXPECT_FALSE(vide.FrameSelect->isVisibleTo(&vide));
        EXPECT_FALSE(vide.SelectionOuverte);
    }
    eleveur({1, "Dupont"});
    {
        Voly_Ele w; // no settings rows: the selection frame, sort by country
        EXPECT_TRUE(w.FrameSelect->isVisibleTo(&w));
        EXPECT_EQ(w.FrameSelect->title(), "Charge Eleveur");
        EXPECT_TRUE(w.OptTri[TriPays]->isChecked());
        EXPECT_TRUE(w.OptLstMbr[Tous]->isChecked());
        EXPECT_FALSE(w.CmdNew->isEnabled());
        EXPECT_FALSE(w.ChkPJ->isVisibleTo(&w)); // no mail program
    }
    // The number 5 lies outside the 0/1/2 that this setting's text names. The window must then
    // fall back on the sort by name, while a missing row gave the sort by country.
    ModVOLYRA::EcritTables("PM", "EleChkSoc", "", 5, false);
    // With 0 stored here the window skips the selection frame and fills the tree while it is
    // built, so the title already counts the breeder.
    ModVOLYRA::EcritTables("PM", "EleChrAuto", "", 0, false);
    Voly_Ele w;
    EXPECT_FALSE(w.FrameSelect->isVisibleTo(&w));
    EXPECT_TRUE(w.OptTri[TriNom]->isChecked());
    ASSERT_NE(feuille(w, 1), nullptr);
    EXPECT_EQ(w.windowTitle(), "Maintenance Eleveurs (1 chargés)");
}

// A new show as the program makes it, four breeders, none tagged: the selection frame starts on
// "Tous" for both tags and its OK lists them all; a choice the user stored is kept.
TEST_F(Fenetres, ANewShowListsEveryBreeder) {
    // None of the four is given a tag, so a frame that started on another tag choice could leave
    // the list empty.
    for (int code = 1; code <= 4; ++code) eleveur({code, QStringLiteral("Eleveur %1").arg(code)});
    {
        Voly_Ele w;
        ASSERT_TRUE(w.FrameSelect->isVisibleTo(&w));
        EXPECT_TRUE(w.OptLstTag1[Tous]->isChecked());
        EXPECT_TRUE(w.OptLstTag2[Tous]->isChecked());
        w.CmdLstOK->click();
        EXPECT_EQ(w.windowTitle(), "Maintenance Eleveurs (4 chargés)");
        EXPECT_TRUE(dialogs.Asked().empty());
    }
    // -1 is the stored form of a true flag. With Oui kept for the first tag, breeder 3 alone
    // passes, and the title counts 1 instead of 4.
    sql("UPDATE Eleveur SET Tag1 = -1 WHERE CodeEle = 3");
    ModVOLYRA::EcritTables("PM", "Tag1", "Tag 1", Oui, false);
    Voly_Ele w;
    EXPECT_TRUE(w.OptLstTag1[Oui]->isChecked());
    w.CmdLstOK->click();
    EXPECT_EQ(w.windowTitle(), "Maintenance Eleveurs (1 chargés)");
}

// A click stores the number of its option at once, and the text beside it stays the same for the
// three. The defaults 9 and "" match no expected value, so a row that was not written fails the
// test.
TEST_F(Fenetres, TheSortButtonsStoreTheirOptionUnderOneText) {
    Voly_Ele w;
    for (const int tri : {TriSociete, TriNom, TriPays}) {
        w.OptTri[tri]->click();
        EXPECT_EQ(ModVOLYRA::LitTables("PM", "EleChkSoc", 1, 9).toInt(), tri);
        EXPECT_EQ(ModVOLYRA::LitTables("PM", "EleChkSoc", 0, "").toString(), "Eleveur Tri par 0/1/2");
    }
}

// Cancel must close the frame and give the New button back even with AnnuleTraitement already
// false: whether the frame is open may not be read from a flag that other windows share.
TEST_F(Fenetres, TheSelectionFramesCancelHasItsOwnOpenFlag) {
    eleveur({1, "Dupont"});
    Voly_Ele w;
    ASSERT_TRUE(w.FrameSelect->isVisibleTo(&w));
    AnnuleTraitement = false; // another window's run cleared the shared flag meanwhile
    w.CmdLstAnn->click();
    EXPECT_FALSE(w.FrameSelect->isVisibleTo(&w));
    EXPECT_TRUE(w.CmdNew->isEnabled());
}

TEST_F(Fenetres, ARecordIsLoadedSavedAndANewBreederGoesUnderNouveau) {
    eleveur({1, "Dupont"});
    eleveur({2, "Martin"});
    Voly_Ele w;
    // The choice is stored on the click, before OK. It is then put back to Tous so that this
    // filter keeps neither breeder out of the tree used below.
    w.OptLstMbr[Oui]->click();
    EXPECT_EQ(ModVOLYRA::LitTables("PM", "EleLstMbr", 1, 9).toInt(), Oui);
    w.OptLstMbr[Tous]->click();
    w.CmdLstOK->click();
    ASSERT_NE(feuille(w, 1), nullptr);
    w.TrV_Click(feuille(w, 1));
    EXPECT_TRUE(w.Frame1->isVisibleTo(&w));
    EXPECT_EQ(w.TxtNom->text(), "Dupont");
    // The tree is locked while a record is open, so another breeder cannot be picked over unsaved
    // boxes.
    EXPECT_FALSE(w.TrV->isEnabled());
    w.TxtNom->setText("Dupont Jean");
    w.CmdValide->click();
    EXPECT_FALSE(w.Frame1->isVisibleTo(&w));
    EXPECT_EQ(feuille(w, 1)->text(0), "Dupont Jean");
    EXPECT_EQ(valeur("SELECT Nom FROM Eleveur WHERE CodeEle = 1").toString(), "Dupont Jean");

    w.CmdNew->click();
    EXPECT_EQ(w.Frame1->title(), "Création");
    EXPECT_TRUE(w.OptEle[1]->isChecked());
    EXPECT_TRUE(w.OptAch[0]->isChecked());
    // The stored name is "Martin": the duplicate is found whatever the case, and nothing is saved
    // until the name changes.
    w.TxtNom->setText("MARTIN");
    w.TxtPol->setText("M");
    w.CmdValide->click();
    EXPECT_EQ(boites().back(), "Ce Nom Existe Déja : MARTIN");
    EXPECT_TRUE(w.Frame1->isVisibleTo(&w)); // the frame keeps what was typed
    w.TxtNom->setText("Zoé");
    w.CmdValide->click();
    // Codes 1 and 2 are taken, so the new breeder gets 3. His node hangs under "Nouveau", itself
    // under "Eleveurs".
    QTreeWidgetItem* nouveau = feuille(w, 3);
    ASSERT_NE(nouveau, nullptr);
    EXPECT_EQ(nouveau->parent()->text(0), "Nouveau");
    EXPECT_EQ(nouveau->parent()->parent()->text(0), "Eleveurs");
    // The new name must also reach the group list, without the window being opened again.
    EXPECT_GE(w.CmbGrp->findText("Zoé"), 0);
}

// The window stays open between two openings from the menu: the second reads the clubs and the
// tree again; a record frame left open with a change keeps it, and only its club list follows.
TEST_F(Fenetres, ASecondOpeningReadsTheClubsAndTheBreedersAgain) {
    eleveur({1, "Dupont"});
    ModVOLYRA::EcritTables("PM", "EleChrAuto", "", 0, false); // the tree loads at once
    // Gives the main window's navigation its factories, since this test opens the window by its
    // menu name as a user does.
    EnregistreFenetres(VolyraMain::EnregistreFenetre);
    VolyraMain::Ouvre("MnuMaiEle", nullptr);
    auto* w = qobject_cast<Voly_Ele*>(VolyraMain::Instance("Voly_Ele"));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(feuille(*w, 1), nullptr);
    club(9, "Club du Sud");
    eleveur({2, "Martin"});
    VolyraMain::Ouvre("MnuMaiEle", nullptr);
    // The second opening returns the same object, so what follows comes from reading the data
    // again and not from a new window.
    EXPECT_EQ(VolyraMain::Instance("Voly_Ele"), w);
    EXPECT_NE(feuille(*w, 2), nullptr);
    EXPECT_GE(w->CmbSoc->findData(9), 0);

    // From here a record is open with a changed name and club, the state in which a new reading
    // could lose what was typed.
    w->TrV_Click(feuille(*w, 1));
    w->TxtNom->setText("Dupont Jean");
    w->CmbSoc->setCurrentIndex(w->CmbSoc->findData(9));
    club(10, "Club de l'Est");
    eleveur({3, "Durand"});
    VolyraMain::Ouvre("MnuMaiEle", nullptr);
    EXPECT_TRUE(w->Frame1->isVisibleTo(w));
    EXPECT_EQ(w->TxtNom->text(), "Dupont Jean");
    // The club list was filled again under the open record: club 10 is there, and the selection is
    // still the club whose data is 9.
    EXPECT_EQ(w->CmbSoc->currentData().toInt(), 9);
    EXPECT_GE(w->CmbSoc->findData(10), 0);
    // Breeder 3 is missing because the tree is not read again while the record is open.
    EXPECT_EQ(feuille(*w, 3), nullptr);
    EXPECT_TRUE(dialogs.Asked().empty());
    // The window outlives the calls to Ouvre, so it is deleted here. Empty factories then replace
    // the two registered ones, which would otherwise stay for the tests that follow.
    delete w;
    VolyraMain::EnregistreFenetre("Voly_Ele", {});
    VolyraMain::EnregistreFenetre("Voly_Mem", {});
}

// The club buttons open the main window's club dialog; the list follows what it saved.
TEST_F(Fenetres, TheClubButtonsFollowWhatTheClubDialogSaved) {
    eleveur({1, "Dupont"});
    Voly_Ele w;
    w.OptLstMbr[Tous]->click();
    w.CmdLstOK->click();
    w.TrV_Click(feuille(w, 1));
    // A reference to the shared hook: assigning to it changes what the window calls. The copy in
    // `avant` is put back at the end for the other tests.
    auto& dialogue = ModVOLYRA::MaintenanceSociete();
    const auto avant = dialogue;
    // Without a dialog the button must tell the user so instead of calling an empty function.
    dialogue = nullptr;
    w.CmdSocAdd_Click();
    EXPECT_EQ(boites().back(), "La fenêtre « Maintenance Société » n'est pas disponible");

    struct Appel {
        bool creation;
        long nsoc;
        QString nom;
    };
    std::vector<Appel> appels;
    ModVOLYRA::SocieteEnregistree reponse{77, "Club Avicole", false};
    // Stands in for the dialog: it notes what the window passed and returns `reponse`. That is
    // captured by reference, so changing it below changes the next answer.
    dialogue = [&](QWidget*, bool creation, long nsoc, const QString& nom) {
        appels.push_back({creation, nsoc, nom});
        return reponse;
    };
    // The club saved by the dialog, number 77, is added to the list and becomes the selected one.
    w.CmdSocAdd_Click();
    ASSERT_EQ(appels.size(), 1u);
    EXPECT_TRUE(appels[0].creation);
    EXPECT_EQ(w.CmbSoc->currentText(), "Club Avicole");
    EXPECT_EQ(w.CmbSoc->currentData().toInt(), 77);

    const int lignes = w.CmbSoc->count();
    // The same number comes back with another name. The window must find the line by 77 and rename
    // it, so the count taken just before does not move.
    reponse = {77, "Club Avicole du Nord", false};
    w.CmdSocModif_Click();
    ASSERT_EQ(appels.size(), 2u);
    EXPECT_FALSE(appels[1].creation);
    EXPECT_EQ(appels[1].nsoc, 77);
    EXPECT_EQ(appels[1].nom, "Club Avicole");
    EXPECT_EQ(w.CmbSoc->count(), lignes); // renamed, not added
    EXPECT_EQ(w.CmbSoc->currentText(), "Club Avicole du Nord");

    // A default answer stands for a dialog closed without saving.
    reponse = {};
    w.CmdSocModif_Click(); // nothing saved: the list stays
    EXPECT_EQ(w.CmbSoc->currentText(), "Club Avicole du Nord");
    dialogue = avant;
}

TEST_F(Fenetres, ABuyerWithSalesCannotBeDeletedAndTheRightIsCheckedAgain) {
    eleveur({1, "Acheteur"});
    eleveur({2, "Libre"});
    // The flag and the sale go together here: breeder 1 is a buyer, and the sale of cage 5 carries
    // his code.
    sql("UPDATE Eleveur SET Acheteur = -1 WHERE CodeEle = 1");
    vente(5, 1);
    Voly_Ele w;
    w.ChargeFiche(1);
    EXPECT_FALSE(w.CmdDel->isEnabled());
    w.CmdAnn->click();
    w.ChargeFiche(2);
    ASSERT_TRUE(w.CmdDel->isEnabled());
    // The record was loaded before this row existed, so the button is still enabled. The click has
    // to look again in the database, and the refusal comes although the user answered Yes.
    inscription(2); // registered at another station meanwhile
    dialogs.Answer(ui::vbYes);
    w.CmdDel->click();
    EXPECT_EQ(boites().back(), "Suppression impossible : cet éleveur a une inscription");
    EXPECT_EQ(compte("Eleveur", "CodeEle = 2"), 1);
}

// One station alone, through the record frame: a breeder stored in forms the frame shows otherwise
// (no club at all, blanks around the name, a Null phone with the mask on, the young flag in lower
// case) is edited and saved. What was typed is stored, the club keeps its stored form, no message.
TEST_F(Fenetres, ABreederStoredInAnotherFormIsSavedThroughTheFrameAsTyped) {
    eleveur({1, "PETIT"});
    sql("UPDATE Eleveur SET NSoc = NULL, Nom = ' PETIT ', Tel = NULL, JouA = 'a' WHERE CodeEle = 1");
    // The mask changes how the phone is shown and stored: "04 78 00 00 00" typed below ends up as
    // "478000000", without the blanks and the leading 0.
    ModVOLYRA::MasqueTelActif = true;
    ModVOLYRA::MasqueTel = "0# ## ## ## ##";
    Voly_Ele w;
    w.ChargeFiche(1);
    ASSERT_TRUE(w.Frame1->isVisibleTo(&w));
    w.TxtNom->setText("PETITE");
    w.TxtNum[0]->setText("04 78 00 00 00");
    // The stored 'a' reads as not young, so checking the box is a real change and writes "J".
    w.ChkJeune->setChecked(true);
    w.CmdValide->click();
    EXPECT_EQ(boites(), QStringList{});
    EXPECT_FALSE(w.Frame1->isVisibleTo(&w));
    EXPECT_EQ(valeur("SELECT Nom FROM Eleveur WHERE CodeEle = 1").toString(), "PETITE");
    EXPECT_EQ(valeur("SELECT Tel FROM Eleveur WHERE CodeEle = 1").toString(), "478000000");
    EXPECT_EQ(valeur("SELECT JouA FROM Eleveur WHERE CodeEle = 1").toString(), "J");
    // The club box was not touched. A Null replaced by some number here would mean that the save
    // writes fields nobody changed.
    EXPECT_TRUE(valeur("SELECT NSoc FROM Eleveur WHERE CodeEle = 1").isNull());
}

TEST_F(Fenetres, TheRecordEditorOfTheRegistrationClosesOnSave) {
    eleveur({1, "Dupont"});
    // The callback that receives the factories does nothing: this test needs just the two links
    // that the same call sets for the registration window.
    EnregistreFenetres([](const QString&, ModVOLYRA::Fabrique) {});
    EXPECT_TRUE(ModVOLYRA::Liens().FicheEleveur);
    EXPECT_TRUE(ModVOLYRA::Liens().MemoInscription);
    // With true as second argument the window opens as a record editor, without the selection
    // frame, and closes after a save.
    auto* w = new Voly_Ele(nullptr, true);
    w->setAttribute(Qt::WA_DeleteOnClose);
    // The window may delete itself on closing. The QPointer then turns null, where `w` would be
    // left dangling.
    QPointer<Voly_Ele> garde(w);
    EXPECT_FALSE(w->FrameSelect->isVisibleTo(w));
    w->show();
    w->ChargeFiche(1);
    w->TxtAdr1->setText("Rue 1");
    w->CmdValide->click();
    QApplication::processEvents();
    // Closing may have deleted the window or just hidden it with its deletion still pending, so
    // both are accepted. The delete below does nothing on a null pointer.
    EXPECT_TRUE(!garde || !garde->isVisible());
    EXPECT_EQ(valeur("SELECT Adr1 FROM Eleveur WHERE CodeEle = 1").toString(), "Rue 1");
    delete garde.data();
}

// Both breeders carry the fixture's dates of 2020, but the second has a registration. The purge
// may therefore count and delete one, and the question must give that same number.
TEST_F(Fenetres, ThePurgeAsksWithTheCountItDeletes) {
    eleveur({1, "Ancien"});
    eleveur({2, "Inscrit"});
    inscription(2);
    Voly_Ele w;
    // The window opens on the selection frame, which is closed first so that the purge frame
    // starts from the plain window.
    w.CmdLstAnn->click();
    w.MnuEleEpur_Click();
    EXPECT_FALSE(w.CmdNew->isEnabled());
    // A date still to come is refused with a message, and the frame stays open for another one.
    w.TxtDate->setText("31/12/2099");
    w.CmdLancer->click();
    EXPECT_EQ(boites().back(), "la date ne peut être futur");
    // Later than the fixture's 1 January 2020, so the date excludes neither breeder and the
    // registration alone keeps the second.
    w.TxtDate->setText("01/01/2022");
    dialogs.Answer(ui::vbYes);
    w.CmdLancer->click();
    EXPECT_TRUE(boites().contains("Etes vous sûr de vouloir supprimer 1 Eleveur"));
    EXPECT_EQ(compte("Eleveur"), 1);
    EXPECT_FALSE(w.FrameEpur->isVisibleTo(&w));
}

TEST_F(Fenetres, ThePrintedListFromTheSelectionFrame) {
    // The recording backend takes the place of a printer and keeps the last document, whose texts
    // can then be searched.
    print::RecordingBackend& rec = enregistreur();
    eleveur({1, "Dupont"});
    Voly_Ele w;
    w.CmdLstAnn->click();
    w.CmdListe->click();
    // The same frame serves for loading and for printing: the title and the margin box show which
    // one OK will do.
    EXPECT_EQ(w.FrameSelect->title(), "Liste Eleveur");
    EXPECT_TRUE(w.TxtMrg->isVisibleTo(&w));
    dialogs.AnswerPrinter({});
    w.CmdLstOK->click();
    EXPECT_TRUE(rec.Last().ended);
    // The line joins the "M" that the fixture gives its breeders with the name.
    EXPECT_NE(rec.Last().FindText("M Dupont"), nullptr);
    EXPECT_FALSE(w.FrameSelect->isVisibleTo(&w));
    // The run leaves the shared flag true, and the frame has closed by itself.
    EXPECT_TRUE(AnnuleTraitement);
}

TEST_F(Fenetres, ARefusedMemoSaveKeepsTheFrameOpenWithTheText) {
    eleveur({1, "Inscrit"});
    inscription(1);
    sql("UPDATE InsEnt SET Memo = 'ancien' WHERE CodeEle = 1");
    // Makes the database refuse an empty memo, so that clearing the box leads to an error on
    // saving.
    db.SetFieldAllowZeroLength("InsEnt", "Memo", false);
    Voly_Mem m;
    m.CmbEle->setCurrentIndex(0);
    // The handler is called outright, as a change of index made by the program need not count as a
    // user's choice.
    m.CmbEle_Click();
    ASSERT_TRUE(m.FrameMemo->isVisibleTo(&m));
    EXPECT_EQ(m.TxtMemo->toPlainText(), "ancien");
    m.TxtMemo->setPlainText("");
    m.CmdOK->click();
    EXPECT_TRUE(boites().back().startsWith("Le Champ mémo n'accepte pas de valeur Null"));
    // The frame must stay open after a refusal, or the user would lose his text. The same window
    // then saves "nouveau", so the failed write has not spoilt the memo it compares with.
    EXPECT_TRUE(m.FrameMemo->isVisibleTo(&m));
    EXPECT_EQ(valeur("SELECT Memo FROM InsEnt WHERE CodeEle = 1").toString(), "ancien");
    m.TxtMemo->setPlainText("nouveau");
    m.CmdOK->click();
    EXPECT_FALSE(m.FrameMemo->isVisibleTo(&m));
    EXPECT_EQ(valeur("SELECT Memo FROM InsEnt WHERE CodeEle = 1").toString(), "nouveau");
}

// A memo saved at another station while this window shows it: "&OK" writes only a text typed
// here, keeps the other station's and says so when both typed, and tells a registration deleted
// meanwhile without writing.
TEST_F(Fenetres, AMemoSavedElsewhereSinceItWasShownIsKept) {
    // The four cases cross what the other station did with what was typed here. In the third the
    // other station writes "ancien" again, the value already stored, which must not count as a
    // change.
    const struct Cas {
        const char* nom;
        const char* ailleurs; // the other station's memo, nullptr: it deletes the registration
        const char* ici;      // typed here, nullptr: nothing
        const char* stocke;   // then stored, nullptr: no registration
        QString avis;         // the message box, "" for none
    } cas[] = {
        {"changed there only", "de l'autre poste", nullptr, "de l'autre poste", ""},
        {"typed at both stations", "de l'autre poste", "d'ici", "de l'autre poste",
         "Modifié sur un autre poste depuis son chargement :\r\nInscrit, Mémo : de l'autre poste gardé, "
         "d'ici saisi ici non enregistré"},
        {"typed here only", "ancien", "d'ici", "d'ici", ""},
        {"registration deleted there", nullptr, "d'ici", nullptr,
         "Supprimé sur un autre poste depuis son chargement :\r\nInscrit\r\nRien n'a été enregistré."},
    };
    eleveur({1, "Inscrit"});
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The breeder is shared by the cases, but the registration is made anew, so the text or
        // deletion of one case does not reach the next.
        sql("DELETE FROM InsEnt");
        inscription(1);
        sql("UPDATE InsEnt SET Memo = 'ancien' WHERE CodeEle = 1");
        Voly_Mem m;
        m.CmbEle->setCurrentIndex(0);
        m.CmbEle_Click();
        ASSERT_TRUE(m.FrameMemo->isVisibleTo(&m));
        // Runs after the window has read "ancien" and before OK, the one order in which the window
        // holds an outdated memo.
        autrePoste([&] {
            if (c.ailleurs)
                ModVOLYRA::Db.Execute("UPDATE InsEnt SET Memo = ? WHERE CodeEle = 1", {c.ailleurs});
            else
                ModVOLYRA::Db.Execute("DELETE FROM InsEnt WHERE CodeEle = 1");
        });
        if (c.ici) m.TxtMemo->setPlainText(c.ici);
        const size_t questions = dialogs.Asked().size();
        m.CmdOK->click();
        // The frame closes even when the text typed here was not stored: the message has told the
        // user, unlike a database error, which keeps the frame open.
        EXPECT_FALSE(m.FrameMemo->isVisibleTo(&m));
        if (c.stocke)
            EXPECT_EQ(valeur("SELECT Memo FROM InsEnt WHERE CodeEle = 1").toString(), c.stocke);
        else
            EXPECT_EQ(compte("InsEnt"), 0);
        // Counts the boxes as well as reading the last one, so a message too many fails the cases
        // that expect silence.
        EXPECT_EQ(dialogs.Asked().size(), questions + (c.avis.isEmpty() ? 0 : 1));
        if (!c.avis.isEmpty()) {
            ASSERT_FALSE(boites().empty());
            EXPECT_EQ(boites().back(), c.avis);
        }
    }
}

// A memo kept with CR LF line ends (as older versions and the tools wrote it): "&OK" with nothing
// typed leaves it as stored, beside another station's memo too, without a word; a line typed at
// its end is stored in the memo's own line ends.
TEST_F(Fenetres, AMemoWithCrLfLineEndsIsComparedAndStoredInItsOwnForm) {
    // The text box gives its lines back with LF alone, so "l1\r\nl2" comes back as "l1\nl2".
    // Compared as they are, the two would differ and an untouched memo would be written over.
    const struct Cas {
        const char* nom;
        const char* ailleurs; // the other station's memo, nullptr: none
        const char* ici;      // a line typed at the end, nullptr: nothing
        const char* stocke;
    } cas[] = {
        {"nothing typed, alone", nullptr, nullptr, "l1\r\nl2"},
        {"nothing typed, changed there", "de l'autre poste", nullptr, "de l'autre poste"},
        {"a line typed here", nullptr, "l3", "l1\r\nl2\r\nl3"},
    };
    eleveur({1, "Inscrit"});
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        sql("DELETE FROM InsEnt");
        inscription(1);
        sql("UPDATE InsEnt SET Memo = ? WHERE CodeEle = 1", {QStringLiteral("l1\r\nl2")});
        Voly_Mem m;
        // Shown because the last case types with the keyboard, which needs a visible window for
        // the focus.
        m.show();
        m.CmbEle->setCurrentIndex(0);
        m.CmbEle_Click();
        ASSERT_TRUE(m.FrameMemo->isVisibleTo(&m));
        if (c.ailleurs)
            autrePoste(
                [&] { ModVOLYRA::Db.Execute("UPDATE InsEnt SET Memo = ? WHERE CodeEle = 1", {c.ailleurs}); });
        if (c.ici) {
            // Return and "l3" are typed as keys at the end, so the new line end is the box's own.
            // The memo must still be stored as "l1\r\nl2\r\nl3", not with two kinds of line ends.
            m.TxtMemo->setFocus();
            m.TxtMemo->moveCursor(QTextCursor::End);
            ui::test::Touches(m.TxtMemo, QString(), Qt::Key_Return);
            ui::test::Touches(m.TxtMemo, QString::fromUtf8(c.ici));
        }
        const size_t questions = dialogs.Asked().size();
        m.CmdOK->click();
        EXPECT_FALSE(m.FrameMemo->isVisibleTo(&m));
        EXPECT_EQ(valeur("SELECT Memo FROM InsEnt WHERE CodeEle = 1").toString(),
                  QString::fromUtf8(c.stocke));
        // On a failure the texts of the boxes are printed, to show which message was not expected.
        EXPECT_EQ(dialogs.Asked().size(), questions) << boites().join(" | ").toStdString();
    }
}

TEST_F(Fenetres, TheMassMailAsksAboutTheAttachmentAndReportsAFailedOrder) {
    QTemporaryDir dir;
    const QString pj = dir.filePath("grand.txt");
    QFile f(pj);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The limit of 500 KB is 500 x 1024 = 512000 bytes, so 512001 is the smallest file that brings
    // the question.
    f.write(QByteArray(512001, 'x'));
    f.close();
    // No file of that name exists in the new directory, so the order fails at the call of the mail
    // program and nothing is sent.
    ModPostRunner2::PgmPostRunner = dir.filePath("absent");
    frmMailEleveur m("MAIL",
                     {{"Dupont", "dupont@exemple.fr"}, {"Court", "a@b.c"}, {"Martin", "martin@exemple.fr"}});
    EXPECT_EQ(m.Stb1->currentMessage(), "2 mails à envoyer");
    m.TxtFile->setText(pj);
    // A No to the size question must stop before the settings are written, which the missing
    // subject row shows.
    dialogs.Answer(ui::vbNo);
    m.CmdOk->click();
    EXPECT_EQ(boites().back(), "La taille de la pièce jointe est supérieur à 500ko, voulez vous continuer");
    EXPECT_TRUE(ModVOLYRA::LitTables("PM", "MAIL_ELESU", 0, QVariant()).isNull()); // nothing written
    // The answers are taken in the order of the boxes: the size comes first, then the confirmation
    // of the two mails, and the last OK closes the error.
    dialogs.Answer(ui::vbYes).Answer(ui::vbYes).Answer(ui::vbOK).Answer(ui::vbOK);
    m.CmdOk->click();
    EXPECT_TRUE(boites().contains("Confirmez vous l'envoi de 2 mail(s)"));
    EXPECT_TRUE(boites().back().startsWith("Erreur Appel PostRunner3"));
    EXPECT_TRUE(boites().back().contains("dupont@exemple.fr"));
    EXPECT_TRUE(boites().back().contains("martin@exemple.fr"));
    // The subject was not typed: this is the one the window proposes when no row exists. It is
    // stored although the order failed afterwards.
    EXPECT_EQ(ModVOLYRA::LitTables("PM", "MAIL_ELESU", 0, QVariant()).toString(), "Documents joints");

    // Without recipients the window still opens, but OK is disabled, so an empty order cannot be
    // started.
    frmMailEleveur vide("JMAI", {});
    EXPECT_FALSE(vide.CmdOk->isEnabled());
    EXPECT_EQ(vide.Stb1->currentMessage(), "Il n'y a aucun mail à envoyer");
}

// OK writes only the settings typed since the load, over the rows as loaded: another station's
// text is kept (told when this one was typed too), and a text left as loaded keeps its bytes,
// whatever its line ends.
TEST_F(Fenetres, TheMassMailWritesOnlyWhatWasTypedAndKeepsAnUntouchedTextByteForByte) {
    const QString ecart = "Modifié sur un autre poste depuis son chargement :\r\n";
    // The first three cases vary the line ends of a text nobody touches. The fourth changes it at
    // the other station alone, without a message; the fifth changes the subject at both, where the
    // stored one wins and the user is told.
    const struct Cas {
        const char* nom;
        const char* texte;      // MAIL_ELETX as stored before the window loads it
        const char* autreSujet; // the other station's subject, nullptr: none
        const char* autreTexte; // the other station's text, nullptr: none
        const char *sujetStocke, *texteStocke;
        QString message;
    } cas[] = {
        {"CR LF", "Bonjour\r\nci-joint", nullptr, nullptr, "Sujet ici", "Bonjour\r\nci-joint", ""},
        {"mixed", "Bonjour\r\nci-joint\nvotre\r\n", nullptr, nullptr, "Sujet ici",
         "Bonjour\r\nci-joint\nvotre\r\n", ""},
        {"a lone CR", "Bonjour\rci-joint", nullptr, nullptr, "Sujet ici", "Bonjour\rci-joint", ""},
        {"the text changed there", "Bonjour", nullptr, "Texte là-bas", "Sujet ici", "Texte là-bas", ""},
        {"the subject changed there and here", "Bonjour", "Sujet là-bas", nullptr, "Sujet là-bas", "Bonjour",
         ecart + "Mail, Sujet : Sujet là-bas gardé, Sujet ici saisi ici non enregistré"},
    };
    QTemporaryDir dir;
    ModPostRunner2::PgmPostRunner = dir.filePath("absent");
    // Reads the column directly, so the line ends are compared as stored and not as a window would
    // show them.
    const auto stocke = [&](const char* arg) {
        return db.Scalar("SELECT Txt FROM Tables WHERE Pos = 'PM' AND Arg = ?", {arg}).toString();
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        sql("DELETE FROM Tables WHERE Pos = 'PM' AND Arg IN ('MAIL_DESTI', 'MAIL_ELESU', 'MAIL_ELETX')");
        sql("INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"On\") VALUES ('PM', 'MAIL_DESTI', 'club@exemple.fr', "
            "0, "
            "-1), ('PM', 'MAIL_ELESU', 'Sujet', 0, -1), ('PM', 'MAIL_ELETX', ?, 0, -1)",
            {QString::fromUtf8(c.texte)});
        // Built before the other station writes, so the window holds the rows as they were
        // inserted above.
        frmMailEleveur m("MAIL", {{"Dupont", "dupont@exemple.fr"}});
        autrePoste([&] {
            if (c.autreSujet)
                ModVOLYRA::Db.Execute("UPDATE Tables SET Txt = ? WHERE Pos = 'PM' AND Arg = 'MAIL_ELESU'",
                                      {QString::fromUtf8(c.autreSujet)}, dao::dbFailOnError);
            if (c.autreTexte)
                ModVOLYRA::Db.Execute("UPDATE Tables SET Txt = ? WHERE Pos = 'PM' AND Arg = 'MAIL_ELETX'",
                                      {QString::fromUtf8(c.autreTexte)}, dao::dbFailOnError);
        });
        // The subject is the one box typed in; the sender and the text stay as loaded.
        m.TxtSujet->setText("Sujet ici");
        // No attachment, go on anyway, send: the mail program is missing.
        dialogs.Answer(ui::vbYes).Answer(ui::vbYes).Answer(ui::vbYes);
        // A conflict brings one box more, between the confirmation and the final error, so its
        // answer has to be queued in that place.
        if (!c.message.isEmpty()) dialogs.Answer(ui::vbOK);
        dialogs.Answer(ui::vbOK);
        // The list of boxes grows over the cases, so the search below starts at those of this
        // click.
        const qsizetype avant = boites().size();
        m.CmdOk->click();
        EXPECT_EQ(stocke("MAIL_ELESU"), QString::fromUtf8(c.sujetStocke));
        EXPECT_EQ(stocke("MAIL_ELETX"), QString::fromUtf8(c.texteStocke));
        EXPECT_EQ(stocke("MAIL_DESTI"), "club@exemple.fr");
        // Keeps just the messages about another station: the questions and the failed call also
        // appear but are not what this test compares.
        QStringList ecarts;
        for (const QString& t : boites().mid(avant))
            if (t.startsWith("Modifié sur un autre poste")) ecarts << t;
        EXPECT_EQ(ecarts, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

// Each window, in each state that shows other controls, shows its captions whole on screen. The
// code, the dates and the parts of the breeder number (named in the settings) are data.
TEST_F(Fenetres, EveryWindowShowsItsCaptionsWhole) {
    eleveur({1, "Dupont"});
    inscription(1);
    QTemporaryDir dir;
    // An empty file is enough: the window looks whether the program exists, and nothing is sent
    // here.
    QFile programme(dir.filePath("PostRunner3.exe"));
    ASSERT_TRUE(programme.open(QIODevice::WriteOnly));
    programme.close();
    const QString pgm = ModPostRunner2::PgmPostRunner;
    ModPostRunner2::PgmPostRunner = programme.fileName(); // the attachment box shows
    // With the breeder number in use and two parts defined in the settings, the record frame also
    // shows the labels of that number.
    ModVOLYRA::GestionNEleveur = true;
    for (int i = 0; i < 2; ++i)
        sql("INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"ON\") VALUES ('NE', ?, ?, 3, -1)",
            {QString::number(i), QString("Partie %1").arg(i)});
    using Donnees = QList<const QWidget*>;
    // Collects the labels that are left out of the check because their text comes from data, whose
    // length the window does not decide.
    const auto fiche = [](Voly_Ele& w, Donnees& d) {
        d << w.LblCode << w.LblPrt[0] << w.LblPrt[1];
        for (const QLabel* l : w.LblNEleveur) d << l;
    };
    // `ouvre` builds the window, brings it into the named state and hands over its ownership,
    // adding to its argument the labels to leave out.
    struct Cas {
        const char* etat;
        std::function<std::unique_ptr<QWidget>(Donnees&)> ouvre;
    };
    const Cas cas[] = {
        {"Voly_Ele selection",
         [](Donnees&) -> std::unique_ptr<QWidget> { return std::make_unique<Voly_Ele>(); }},
        {"Voly_Ele record",
         [&](Donnees& d) -> std::unique_ptr<QWidget> {
             auto w = std::make_unique<Voly_Ele>();
             w->show();
             // The selection frame is open at first and would hide the state wanted here, so it is
             // cancelled before the record is loaded.
             w->CmdLstAnn->click();
             w->ChargeFiche(1);
             fiche(*w, d);
             return w;
         }},
        {"Voly_Ele new",
         [&](Donnees& d) -> std::unique_ptr<QWidget> {
             auto w = std::make_unique<Voly_Ele>();
             w->show();
             w->CmdLstAnn->click();
             w->CmdNew_Click();
             fiche(*w, d);
             return w;
         }},
        {"Voly_Ele list",
         [](Donnees&) -> std::unique_ptr<QWidget> {
             auto w = std::make_unique<Voly_Ele>();
             w->show();
             w->CmdLstAnn->click();
             w->MnuEleImp_Click();
             return w;
         }},
        {"Voly_Ele purge",
         [](Donnees&) -> std::unique_ptr<QWidget> {
             auto w = std::make_unique<Voly_Ele>();
             w->show();
             w->CmdLstAnn->click();
             w->MnuEleEpur_Click();
             return w;
         }},
        {"Voly_Mem",
         [](Donnees&) -> std::unique_ptr<QWidget> {
             auto w = std::make_unique<Voly_Mem>();
             w->show();
             w->CmbEle->setCurrentIndex(0);
             w->CmbEle_Click();
             return w;
         }},
        {"frmMailEleveur",
         [](Donnees&) -> std::unique_ptr<QWidget> {
             return std::make_unique<frmMailEleveur>("MAIL", Destinataires{{"Dupont", "dupont@exemple.fr"}});
         }},
    };
    for (const Cas& c : cas) {
        // Starts empty for each state, since its pointers belong to the window built in that
        // round, which is destroyed at the end of it.
        Donnees donnees;
        const std::unique_ptr<QWidget> w = c.ouvre(donnees);
        w->show();
        EXPECT_EQ(ui::test::LegendesCoupees(w.get(), donnees), QStringList()) << c.etat;
    }
    // The path is shared by the whole program, so the one saved at the start is put back.
    ModPostRunner2::PgmPostRunner = pgm;
}

} // namespace
