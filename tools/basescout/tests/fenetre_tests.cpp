// The finder and search windows offscreen: the start-up listing, the move of the current
// database from the program folder, and a search that leaves the clipboard alone.
#include "tools/basescout/frmbasescout.h"
#include "tools/basescout/frmcollecobj.h"

#include "core/common/baseregistre.h"
#include "platform/profile/profile.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/tests/legendes.h"
#include "schema/create.h"
#include "schema/showdb.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class Fenetres : public ::testing::Test {
protected:
    IsolatedHome home;
    QString docs = home.folder("Documents");
    QString bd = home.folder("Documents/Volyra");
    QString job = home.folder("Job");
    QString pgm = QCoreApplication::applicationDirPath() + "/";
    ui::ScriptedDialogs dialogs;

    void SetUp() override {
        BaseDeRegistre::EcritRegistreTexte(registry::HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "DossierJob",
                                           job);
        schema::CreateDatabase(bd + "Expo2025.mdb", schema::ShowDatabase()).Close();
    }
};

TEST_F(Fenetres, StartListsTheDocumentsFolderAndAMoveRewritesTheJobIni) {
    basescout::FrmBaseScout w(docs);
    w.ChargeForm();
    EXPECT_EQ(w.Dossier(3), bd);
    EXPECT_FALSE(w.LblDir[3]->isHidden());
    EXPECT_EQ(w.Dossier(4), job);
    EXPECT_EQ(w.DossierGrid, bd);
    EXPECT_EQ(w.Grid->Rows(), 2);
    EXPECT_EQ(w.Grid->TextMatrix(1, 0), "Expo2025.mdb");
    EXPECT_EQ(w.LblDirGrid->text(), bd + "      1 base de donnée(s)");
    EXPECT_TRUE(w.CmdMove->isHidden());
    // The captions show whole; the folders, the listing's line and the buttons naming a folder
    // show data.
    const auto coupees = [&w] {
        return ui::test::LegendesCoupees(&w, {w.LblDir[0], w.LblDir[1], w.LblDir[2], w.LblDir[3], w.LblDir[4],
                                              w.LblDirGrid, w.CmdMove, w.CmdCrt});
    };
    w.show();
    EXPECT_EQ(coupees(), QStringList());

    // A show database in the job folder, named by its Volyra.INI as the current one.
    const QString actuelle = job + "Expo2026.mdb";
    schema::CreateDatabase(actuelle, schema::ShowDatabase()).Close();
    profile::WritePrivateProfileString("VOLYRA", "Fichier", actuelle, job + "Volyra.INI");
    w.LblDir_Click(4);
    EXPECT_FALSE(w.CmdMove->isHidden());
    EXPECT_EQ(w.CmdMove->text(), "Déplacer les bases de données dans le dossier :" + bd.chopped(1));
    w.CmdMove_Click();
    EXPECT_TRUE(dialogs.Texts().isEmpty()) << dialogs.Texts().join("\n").toStdString();
    EXPECT_EQ(profile::GetPrivateProfileString("VOLYRA", "Fichier", "", 2048, job + "Volyra.INI"),
              bd + "Expo2026.mdb");
    EXPECT_EQ(w.DossierGrid, bd);
    EXPECT_EQ(w.Grid->Rows(), 3);
    EXPECT_TRUE(w.CmdMove->isHidden());
}

TEST_F(Fenetres, ASearchFillsTheGridAndOnlyCopieListeTouchesTheClipboard) {
    QApplication::clipboard()->setText("à garder");
    QFile log(docs + "Log_Ancien.txt");
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("x");
    log.close();
    basescout::FrmCollecObj s([this] { return bd; });
    s.show();
    QCoreApplication::processEvents(); // the activation, which resets the choices, comes first
    s.Active();
    EXPECT_EQ(s.DossierDest, bd);
    s.Dir1->setText(docs);
    s.CmbType->setCurrentIndex(2);
    s.CmdOk_Click();
    EXPECT_EQ(s.NbrFichiers, 1);
    EXPECT_EQ(s.Grid1->TextMatrix(1, 1), "Log_Ancien.txt");
    EXPECT_FALSE(s.CmdCopie->isHidden());
    EXPECT_FALSE(s.FramePurge->isHidden());
    // Every caption shows whole, the stop button of a running search among them; the label
    // shows the count.
    s.CmdCancel->show();
    EXPECT_EQ(ui::test::LegendesCoupees(&s, {s.Label1}), QStringList());
    s.CmdCancel->hide();
    // The documents folder is left out of the search, and said so.
    EXPECT_EQ(dialogs.Texts(), QStringList{"Pas de recherche dans le dossier\r\n" + QDir::cleanPath(bd)});
    EXPECT_EQ(QApplication::clipboard()->text(), "à garder");
    s.CmdCopie_Click();
    EXPECT_EQ(QApplication::clipboard()->text(), QDir::cleanPath(docs) + "\tLog_Ancien.txt\r\n");
}

} // namespace
