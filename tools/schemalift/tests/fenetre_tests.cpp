// The upgrade window offscreen: the start by the main program, a run with its hand-over, the
// lock held by another program, the backup window, and the restart of the main program.
#include "tools/schemalift/tests/fixture.h"

#include "core/common/apiini.h"
#include "core/common/baseregistre.h"
#include "core/common/globals.h"
#include "platform/dao/tests/restes.h"
#include "platform/ui/tests/legendes.h"
#include "tools/schemalift/detection.h"
#include "tools/schemalift/fenetres.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>

using namespace schemalift;

namespace {

class FenetreTest : public LiftTest {
protected:
    QString job = home.folder("job");
    QString bin = home.folder("bin");
    QString path;

    void SetUp() override {
        LiftTest::SetUp();
        BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "DossierJob", job);
        path = base(405);
        APIINI::WriteINIString("VOLYRA", "Fichier", path, job + "Volyra.INI");
    }
    // Form_Load with the program folder of the test.
    void charge(SchemaLift& w, const QStringList& args) {
        w.montreListe = [this](FrmListe&) { ++listes; };
        w.Form_Load(args);
        DossierPgm = bin;
    }
    int listes = 0;
};

} // namespace

TEST_F(FenetreTest, RappelTestsAtOnceRunsAndHandsTheDatabaseOn) {
    SchemaLift w;
    charge(w, {"RAPPEL"});
    EXPECT_TRUE(w.Rappel);
    EXPECT_EQ(w.OptBD[1]->text(), path);
    EXPECT_TRUE(w.ChkVersion[19]->isChecked());
    EXPECT_TRUE(w.ChkVersion[20]->isChecked());
    EXPECT_FALSE(w.ChkVersion[18]->isChecked());
    EXPECT_EQ(w.LblVersion->text(), " Version 4.05   ");
    EXPECT_TRUE(w.CmdLancer->isEnabled());

    bool occupe = true;
    auto affiche = w.journal.affiche;
    w.journal.affiche = [&](const QString& l) {
        occupe = occupe && !w.CmdLancer->isEnabled() && !w.CmdTest->isEnabled() && !w.CmdQuit->isEnabled();
        affiche(l);
    };
    dialogs.Answer(ui::vbNo);
    w.CmdLancer_Click();
    EXPECT_TRUE(occupe);
    EXPECT_TRUE(w.CmdLancer->isEnabled());
    EXPECT_EQ(listes, 1);
    EXPECT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(valeur(path, "SELECT Nbr FROM Tables WHERE Pos = 'MP' AND Arg = 'VERSION'").toInt(), 407);
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleRegistre, "FichierAValider", "AUCUN"), path);
    ASSERT_TRUE(w.Liste);
    EXPECT_TRUE(QFile::exists(w.Liste->FileLog));
    EXPECT_TRUE(w.Liste->FileLog.startsWith(job + "Log_SchemaLift"));

    // Quitting restarts the main program, which opens the database again.
    QFile f(bin + "Volyra4");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\necho relance > \"$(dirname \"$0\")/lance.txt\"\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    w.close();
    QFile lance(bin + "lance.txt");
    for (int i = 0; i < 200 && !lance.exists(); ++i) QThread::msleep(20);
    EXPECT_TRUE(lance.exists());
}

TEST_F(FenetreTest, TheStartRemovesWhatKilledRunsLeftBesideTheDatabaseButNotALiveOne) {
    ASSERT_TRUE(restes::TueUnCreateur(QStringLiteral(STATION), dir));
    restes::Vivant vivant(QStringLiteral(STATION), dir);
    ASSERT_TRUE(vivant.Ouvert());
    SchemaLift w;
    charge(w, {path});
    EXPECT_EQ(restes::Temporaires(dir), QStringList({QFileInfo(vivant.Chemin()).fileName(),
                                                     QFileInfo(vivant.Chemin()).fileName() + ".lck"}));
}

TEST_F(FenetreTest, ADatabaseUsedByAnotherProgramIsRefusedWithTheWarning) {
    SchemaLift w;
    charge(w, {path});
    EXPECT_FALSE(w.CmdLancer->isEnabled()); // a path on the command line waits for the test
    w.CmdTest_Click();
    Station autre(path, "shared");
    ASSERT_TRUE(autre.ouvert);
    w.CmdLancer_Click();
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_TRUE(dialogs.Asked()[0].text.startsWith(
        "ATTENTION un autre programme utilise la base de donnée, fermer les autres programmes utilisant "
        "cette base "
        "de donnée et refaite un essai ensuite\r\n\r\nCmdLancer_Click Erreur N° :3356"));
    EXPECT_EQ(listes, 0);
    autre.lache();
    EXPECT_EQ(valeur(path, "SELECT Nbr FROM Tables WHERE Pos = 'MP' AND Arg = 'VERSION'").toInt(), 405);
}

TEST_F(FenetreTest, EveryWindowShowsItsCaptionsWhole) {
    {
        // A table RecompenseV2 brings the button of its removal out after the test, which the
        // start runs at once on the database of the INI file.
        dao::Database db = ouvre(path);
        dao::TableDef t("RecompenseV2");
        t.Fields = {dao::Field("NRec", dao::dbInteger)};
        db.CreateTable(t);
    }
    SchemaLift w;
    charge(w, {});
    Modif_Copie copie(path, 405, w.journal, [](const QString&) {});
    FrmListe liste;
    // The database's path, its version and the source of the backup show data.
    const struct {
        const char* etat;
        QWidget* fenetre;
        std::function<void()> prepare;
        QList<const QWidget*> donnees;
    } cas[] = {
        {"base testée au chargement", &w, {}, {w.OptBD[1], w.LblVersion}},
        {"copie de sauvegarde", &copie, {}, {copie.LblSource}},
        {"liste en fin de mise à niveau", &liste, [&] { liste.CmdLog->show(); }, {}},
    };
    for (const auto& c : cas) {
        if (c.prepare) c.prepare();
        c.fenetre->show();
        EXPECT_EQ(ui::test::LegendesCoupees(c.fenetre, c.donnees), QStringList()) << c.etat;
    }
    EXPECT_TRUE(w.CdmRec2->isVisible());
    EXPECT_TRUE(w.LblVersion->isVisible());
    EXPECT_TRUE(dialogs.Asked().empty());
}

TEST_F(FenetreTest, TheBackupWindowCopiesOrAbandons) {
    SchemaLift w;
    charge(w, {});
    w.montreCopie = [](Modif_Copie& c) {
        EXPECT_EQ(c.TxtCible->text(), c.LblSource->text().replace("Show.mdb", "Show-V405.mdb"));
        c.CmbAnn_Click();
        return !c.Abandon();
    };
    dialogs.Answer(ui::vbYes);
    w.CmdLancer_Click();
    const QStringList lignes = w.journal.Lignes().mid(w.journal.Lignes().size() - 2);
    ASSERT_EQ(lignes.size(), 2);
    EXPECT_TRUE(lignes[0].endsWith(" - Affiche fenetre copie de sauvegarde"));
    EXPECT_TRUE(lignes[1].endsWith(" - Abandon copie de sauvegarde"));
    EXPECT_EQ(valeur(path, "SELECT Nbr FROM Tables WHERE Pos = 'MP' AND Arg = 'VERSION'").toInt(), 405);

    w.montreCopie = [](Modif_Copie& c) {
        c.CmdCopie_Click();
        return !c.Abandon();
    };
    dialogs.Answer(ui::vbYes);
    w.CmdLancer_Click();
    EXPECT_EQ(
        valeur(dir + "Show-V405.mdb", "SELECT Nbr FROM Tables WHERE Pos = 'MP' AND Arg = 'VERSION'").toInt(),
        405);
    EXPECT_EQ(valeur(path, "SELECT Nbr FROM Tables WHERE Pos = 'MP' AND Arg = 'VERSION'").toInt(), 407);
}
