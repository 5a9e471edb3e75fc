/*
 * Drives the transfer wizard through its click handlers, as a user would, against a show database
 * on disk and scripted dialog answers. The fixture records a job folder and the current show, then
 * ouvre() loads the window with an end-of-program callback that just counts. The tests set labels
 * and boxes, queue the dialog answer, call a handler, and then look at NumEtape, the last dialog
 * text, the INI entry and the copied rows. An answer is queued before the click because the box
 * opens inside the handler.
 */
#include "tools/transfert/tests/fixture.h"
#include "tools/transfert/transfer.h"

#include "core/common/apiini.h"
#include "core/common/baseregistre.h"
#include "core/common/globals.h"
#include "platform/dao/tests/restes.h"
#include "platform/shell/shell.h"
#include "platform/ui/tests/legendes.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

using namespace transfert_test;

namespace {

class TransfertWindow : public TransfertShow {
protected:
    QString job = home.folder("job");
    // Counts the calls of FinProgramme: 0 means the wizard has not ended, 1 that it ended exactly
    // once.
    int fins = 0;

    // The base part runs first because it creates the show that the INI entry then names. The
    // registry value gives the job folder, and Volyra.INI in that folder gives the show proposed
    // in the first label.
    void SetUp() override {
        TransfertShow::SetUp();
        BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "DossierJob", job);
        APIINI::WriteINIString("VOLYRA", "Fichier", source, job + "Volyra.INI");
    }
    // FinProgramme is set before Form_Load, so an end asked for during loading would be counted
    // too.
    std::unique_ptr<transfert::Transfer> ouvre() {
        auto w = std::make_unique<transfert::Transfer>();
        w->FinProgramme = [this] { ++fins; };
        w->Form_Load();
        return w;
    }
    // Walks parents and children alike and returns the first node whose text begins with debut, or
    // nullptr. The text begins with the new code, so a node is looked up by the code it has at
    // that moment.
    static QTreeWidgetItem* noeud(QTreeWidget* t, const QString& debut) {
        for (QTreeWidgetItemIterator it(t); *it; ++it)
            if ((*it)->text(0).startsWith(debut)) return *it;
        return nullptr;
    }
};

TEST_F(TransfertWindow, ProposesTheNamesAndRefusesOneFileTwice) {
    auto w = ouvre();
    EXPECT_EQ(w->LblNom[0]->text(), source);
    EXPECT_EQ(w->LblNom[1]->text(), folder + "Copie.MDB");
    // The same file under another spelling is refused.
    w->LblNom[1]->setText(folder + "../Expo/./Expo2025.mdb");
    w->CmdNext_Click();
    EXPECT_EQ(w->NumEtape, 1);
    EXPECT_EQ(dialogs.Texts().last(), "Les deux bases de données doivent etre différentes");
    // Cancelling the file dialog keeps the name; labels only beep after page 1.
    dialogs.Cancel();
    w->LblNom_Click(1);
    EXPECT_EQ(w->LblNom[1]->text(), folder + "../Expo/./Expo2025.mdb");

    // An older database is sent to the upgrade.
    {
        dao::Database db = dao::DBEngine::OpenDatabase(source);
        Sql(db, "UPDATE Tables SET Nbr = 406 WHERE Pos = 'MP' AND Arg = 'VERSION'");
    }
    // A distinct target gets past the same-file refusal. It does not exist yet, but the last box
    // is the version message and not the creation question, so the version is checked first.
    w->LblNom[1]->setText(cible);
    w->CmdNext_Click();
    EXPECT_EQ(w->NumEtape, 1);
    EXPECT_TRUE(dialogs.Texts().last().startsWith(
        "Cette base de donnée est à la version 406 le programme est à la version 407"));
}

// A job folder recorded, no first start finished and no show named: the databases are proposed
// beside the program's folder, with no box.
TEST_F(TransfertWindow, WithAJobFolderAndNoShowNamedItProposesTheDatabasesBesideTheProgramsFolder) {
    ASSERT_TRUE(QFile::remove(job + "Volyra.INI"));
    transfert::Transfer w;
    w.FinProgramme = [this] { ++fins; };
    ASSERT_TRUE(w.Form_Load());
    QString pgm = shell::ProgramFolder();
    // The final separator has to go before path() is taken: for "/a/prog/" it would give
    // "/a/prog", while for "/a/prog" it gives "/a", the folder above.
    pgm.chop(1);
    const QString dessus = QFileInfo(pgm).path() + "/";
    EXPECT_EQ(w.LblNom[0]->text(), dessus + "Volyra.MDB");
    EXPECT_EQ(w.LblNom[1]->text(), dessus + "Copie.MDB");
    EXPECT_TRUE(dialogs.Texts().isEmpty()) << dialogs.Texts().join("|").toStdString();
    EXPECT_EQ(fins, 0);
}

TEST_F(TransfertWindow, TheStartRemovesWhatKilledTransfersLeftBesideTheNextDatabaseButNotALiveOne) {
    // Both kinds of working file must exist before ouvre(), since the clean-up happens at the
    // start. Afterwards the folder may hold just the live file and its .lck companion.
    ASSERT_TRUE(restes::TueUnCreateur(QStringLiteral(STATION), folder));
    restes::Vivant vivant(QStringLiteral(STATION), folder);
    ASSERT_TRUE(vivant.Ouvert());
    auto w = ouvre();
    ASSERT_EQ(w->LblNom[1]->text(), folder + "Copie.MDB");
    EXPECT_EQ(restes::Temporaires(folder), QStringList({QFileInfo(vivant.Chemin()).fileName(),
                                                        QFileInfo(vivant.Chemin()).fileName() + ".lck"}));
}

TEST_F(TransfertWindow, RecodesCopiesAndNamesTheNewDatabase) {
    auto w = ouvre();
    w->show();
    // Each page shows its captions whole; the names of the databases and of the category being
    // recoded show data.
    const auto coupees = [&w] {
        return ui::test::LegendesCoupees(w.get(), {w->LblNom[0], w->LblNom[1], w->LblCat});
    };
    EXPECT_EQ(coupees(), QStringList());
    w->LblNom[1]->setText(cible);
    dialogs.Answer(ui::vbNo);
    w->CmdNext_Click(); // the target does not exist: No stays on page 1
    EXPECT_EQ(w->NumEtape, 1);
    EXPECT_FALSE(w->CmdPrevious->isEnabled());
    EXPECT_TRUE(dialogs.Texts().last().endsWith("n'existe pas\nCréation"));

    dialogs.Answer(ui::vbYes);
    w->CmdNext_Click();
    ASSERT_EQ(w->NumEtape, 2);
    EXPECT_TRUE(QFileInfo::exists(cible));
    EXPECT_EQ(w->Trv1->topLevelItemCount(), 2);
    EXPECT_EQ(w->List2->count(), 3);

    // Category 2 recoded as 1 collides: the wizard stays on page 2.
    w->Trv1_NodeClick(noeud(w->Trv1, "2  -"));
    EXPECT_TRUE(w->Frame2->isVisibleTo(w.get()));
    EXPECT_FALSE(w->CmdNext->isEnabled());
    EXPECT_EQ(coupees(), QStringList());
    // The race group follows its category, so 20 becomes 10 as well and meets the existing group
    // 10.
    w->TxtCat->setText("1");
    w->CmdOk_Click();
    w->CmdNext_Click();
    EXPECT_EQ(w->NumEtape, 2);
    EXPECT_TRUE(dialogs.Texts().last().contains("Existe déja 1")) << dialogs.Texts().last().toStdString();

    // A length that is not the code's only says so.
    w->Trv1_NodeClick(noeud(w->Trv1, "1  - Naines"));
    // An empty text has length 0 where a category needs 1. The node stays selected after this
    // refusal, so the next text and OK still apply to it and give Naines its code 2 back.
    w->TxtCat->setText("");
    w->CmdOk_Click();
    EXPECT_EQ(w->Stb->currentMessage(), "Longeur catégorie invalide");
    w->TxtCat->setText("2");
    w->CmdOk_Click();
    // Both categories read "1" until Naines was put back, hence the name in the searched text.
    // Code 5 then takes the groups along, and 11 shows as 51.
    w->Trv1_NodeClick(noeud(w->Trv1, "1  - Grandes"));
    w->TxtCat->setText("5");
    w->CmdOk_Click();
    EXPECT_TRUE(noeud(w->Trv1, "51  - Poules"));
    w->CmdNext_Click();
    ASSERT_EQ(w->NumEtape, 3);
    EXPECT_EQ(w->CmdNext->text(), "Terminer");
    EXPECT_EQ(w->Trv2->topLevelItemCount(), 2);
    EXPECT_EQ(coupees(), QStringList());

    // No answer is queued here: the target was already created on leaving page 1.
    w->CmdNext_Click();
    EXPECT_EQ(fins, 1);
    EXPECT_EQ(dialogs.Texts().last(), "Fin du transfert de la base de donnée");
    EXPECT_EQ(APIINI::GetINIString("Fichier", ""), cible);
    dao::Database copie = dao::DBEngine::OpenDatabase(cible);
    EXPECT_EQ(Valeur(copie, "SELECT COUNT(*) FROM Animaux WHERE CodeAni = '500012'").toInt(), 1);
    EXPECT_EQ(Valeur(copie, "SELECT COUNT(*) FROM InsDet WHERE CodeAni = '500012'").toInt(), 2);
}

TEST_F(TransfertWindow, SortByNameGoesStraightToTheLastPage) {
    auto w = ouvre();
    w->LblNom[1]->setText(cible);
    w->ChkTrie->setChecked(true);
    // Qt's setChecked does not emit clicked, so the handler is called by hand.
    w->ChkTrie_Click();
    EXPECT_FALSE(w->ChkTrie->isEnabled());
    w->CmdNext_Click();
    // The step goes from 1 to 3 with no creation question; that question waits for Terminer.
    ASSERT_EQ(w->NumEtape, 3);
    EXPECT_EQ(w->CmdNext->text(), "Terminer");
    // Terminer asks for the target; No stops before any copy.
    dialogs.Answer(ui::vbNo);
    w->CmdNext_Click();
    EXPECT_EQ(w->NumEtape, 3);
    EXPECT_EQ(fins, 0);
    EXPECT_EQ(APIINI::GetINIString("Fichier", ""), source);

    dialogs.Answer(ui::vbYes);
    w->CmdNext_Click();
    EXPECT_EQ(fins, 1);
    dao::Database copie = dao::DBEngine::OpenDatabase(cible);
    EXPECT_EQ(Colonne(copie, "SELECT CodeAni FROM Animaux WHERE CodeAni LIKE '10%' ORDER BY CodeAni"),
              QStringList({"100000", "100333", "100666"}));
    EXPECT_EQ(APIINI::GetINIString("Fichier", ""), cible);
}

TEST_F(TransfertWindow, RefusedTargetOnTheLastPageStopsWithoutSorting) {
    auto w = ouvre();
    w->LblNom[1]->setText(cible);
    dialogs.Answer(ui::vbYes);
    // The first click creates the target and opens page 2; the second finds no collision in the
    // unchanged codes and opens page 3.
    w->CmdNext_Click();
    w->CmdNext_Click();
    ASSERT_EQ(w->NumEtape, 3);
    // The target went away meanwhile: Terminer asks again, and No copies nothing.
    ASSERT_TRUE(QFile::remove(cible));
    dialogs.Answer(ui::vbNo);
    w->CmdNext_Click();
    EXPECT_EQ(w->NumEtape, 3);
    // Both buttons must work again after the refusal, so that the user can retry or go back.
    EXPECT_TRUE(w->CmdNext->isEnabled());
    EXPECT_TRUE(w->CmdPrevious->isEnabled());
    EXPECT_EQ(fins, 0);
    EXPECT_FALSE(QFileInfo::exists(cible));
    EXPECT_EQ(APIINI::GetINIString("Fichier", ""), source);
}

} // namespace
