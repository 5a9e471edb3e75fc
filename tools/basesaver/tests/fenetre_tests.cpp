// The backup window offscreen: start-up from the registry and the INI file, the due time of the
// timed copies, a timed copy on the tick, the replace question and the missing job folder.
#include "tools/basesaver/frmcopie.h"

#include "core/common/baseregistre.h"
#include "platform/dao/tests/restes.h"
#include "platform/profile/profile.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/tests/legendes.h"
#include "schema/create.h"
#include "schema/showdb.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString Cle = "Software\\Volyra4";

// Each test gets its own home. The members are built in declaration order, so the folders exist
// before source is put together from expo.
class Fenetre : public ::testing::Test {
protected:
    IsolatedHome home;
    QString job = home.folder("Job");
    QString expo = home.folder("Expo");
    QString source = expo + "Expo2026.mdb";
    ui::ScriptedDialogs dialogs;
    // Fixed time that tests advance by assigning to it. File names and due times follow from it:
    // 14:25:30 gives Copie20240315_142530.MDB.
    QDateTime horloge{QDate(2024, 3, 15), QTime(14, 25, 30)};

    // Lays out what the start-up follows: DossierJob in the registry leads to the job folder,
    // whose Volyra.INI names the database. The database is closed at once, so the fixture doesn't
    // hold it open while a test copies it.
    void SetUp() override {
        schema::CreateDatabase(source, schema::ShowDatabase()).Close();
        BaseDeRegistre::EcritRegistreTexte(registry::HKEY_CURRENT_USER, Cle, "DossierJob", job);
        profile::WritePrivateProfileString("VOLYRA", "Fichier", source, job + "Volyra.INI");
    }
    // Call this before Charge, which already uses the clock for the proposed name. The lambda
    // reads horloge through the fixture, so a later change of time reaches the window without
    // another call. The password question is answered with an empty string and opens no dialog.
    void Prepare(basesaver::FrmCopie& w) {
        w.Maintenant = [this] { return horloge; };
        w.DemandeMotPasse = [](const QString&, bool) { return QString(); };
    }
    // The default "absent" tells a value that was never written from one stored empty.
    static QString Registre(const char* valeur) {
        return BaseDeRegistre::LitRegistre(registry::HKEY_CURRENT_USER, Cle, valeur, "absent");
    }
};

TEST_F(Fenetre, StartsInManualModeWithTheDefaultIntervalAndTheSourceOfTheIni) {
    basesaver::FrmCopie w;
    Prepare(w);
    ASSERT_TRUE(w.Charge());
    EXPECT_EQ(w.LblNom->text(), source);
    EXPECT_EQ(w.LblChemin->text(), expo);
    EXPECT_EQ(w.LblName->text(), "Copie20240315_142530.MDB");
    EXPECT_FALSE(w.ChkAuto->isChecked());
    // isHidden looks at the widget's own state. isVisible would be false here for every child,
    // because the window isn't shown in this test.
    EXPECT_TRUE(w.Frame1->isHidden());
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_TRUE(w.OptTime[2]->isChecked());
    EXPECT_EQ(w.Intervalle, 15);
    // SetUp writes no Index, so the start itself stored the default choice 2, the one for 15
    // minutes.
    EXPECT_EQ(Registre("Index"), "2");
    EXPECT_EQ(w.Panneau[1]->text(), "Jamais");
    const QString titre = w.windowTitle();
    EXPECT_TRUE(titre.startsWith("Copie sauvegarde Base de Donnée V"));
}

TEST_F(Fenetre, TimedCopyIsDueOneIntervalAfterTheChoiceAndRunsOnTheTick) {
    // Both values must be in the registry before Charge reads them. Index 0 selects 5 minutes, so
    // the first copy is due at 14:30:30.
    BaseDeRegistre::EcritRegistreTexte(registry::HKEY_CURRENT_USER, Cle, "Automatique", "Oui");
    BaseDeRegistre::EcritRegistreLong(registry::HKEY_CURRENT_USER, Cle, "Index", 0);
    basesaver::FrmCopie w;
    Prepare(w);
    ASSERT_TRUE(w.Charge());
    EXPECT_TRUE(w.ChkAuto->isChecked());
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.Intervalle, 5);
    EXPECT_EQ(w.ProchaineCopie, horloge.addSecs(5 * 60));
    EXPECT_EQ(w.Panneau[1]->text(), "14:30:30");

    horloge = horloge.addSecs(4 * 60);
    // The click comes at 14:29:30, so the copy is now due at 14:39:30; the old due time of
    // 14:30:30 is dropped.
    w.OptTime[1]->click(); // the countdown starts again from now
    EXPECT_EQ(w.ProchaineCopie, horloge.addSecs(10 * 60));
    EXPECT_EQ(Registre("Index"), "1");

    horloge = horloge.addSecs(10 * 60 - 5);
    // The tick is called by hand at 14:39:25, five seconds early, so nothing waits for the real
    // timer and no file may appear.
    w.Timer1_Timer();
    EXPECT_FALSE(QFile::exists(expo + "Copie20240315_143925.MDB"));
    horloge = horloge.addSecs(5);
    // At exactly 14:39:30 the copy runs, so the due time itself counts as reached. The next one is
    // due at 14:49:30.
    w.Timer1_Timer();
    EXPECT_TRUE(QFile::exists(expo + "Copie20240315_143930.MDB"));
    EXPECT_EQ(w.ProchaineCopie, horloge.addSecs(10 * 60));
    EXPECT_TRUE(w.Panneau[2]->text().startsWith("Fin du transfert de la base de donnée a "));

    // A manual copy right after takes the timed copy's name: No to the question keeps it.
    const qint64 taille = QFileInfo(expo + "Copie20240315_143930.MDB").size();
    // The answer must be queued before the click, since the question is asked inside CmdOK_Click.
    dialogs.Answer(ui::vbNo);
    w.CmdOK_Click();
    EXPECT_TRUE(dialogs.Texts().contains("Base de donnée existe déja. Voulez vous la remplacer ?"));
    EXPECT_EQ(QFileInfo(expo + "Copie20240315_143930.MDB").size(), taille);
    EXPECT_TRUE(w.Panneau[2]->text().startsWith("Copie annulée"));

    w.ChkAuto->click();
    EXPECT_EQ(Registre("Automatique"), "Non");
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(w.Panneau[1]->text(), "Jamais");
}

TEST_F(Fenetre, TheStartRemovesWhatKilledCopiesLeftInTheBackupFolderButNotALiveOne) {
    // The killed process leaves its temporaries behind, while vivant keeps its own file open until
    // the end of the test, so Charge meets both kinds.
    ASSERT_TRUE(restes::TueUnCreateur(QStringLiteral(STATION), expo));
    restes::Vivant vivant(QStringLiteral(STATION), expo);
    ASSERT_TRUE(vivant.Ouvert());
    basesaver::FrmCopie w;
    Prepare(w);
    ASSERT_TRUE(w.Charge());
    ASSERT_EQ(w.LblChemin->text(), expo);
    // Only the file that a live program holds is left, with its presence file.
    EXPECT_EQ(restes::Temporaires(expo), QStringList({QFileInfo(vivant.Chemin()).fileName(),
                                                      QFileInfo(vivant.Chemin()).fileName() + ".lck"}));
}

TEST_F(Fenetre, ShowsItsCaptionsWholeInBothModes) {
    // The automatic mode shows the frame of the intervals; the paths and panels show data.
    for (const char* automatique : {"Non", "Oui"}) {
        BaseDeRegistre::EcritRegistreTexte(registry::HKEY_CURRENT_USER, Cle, "Automatique", automatique);
        basesaver::FrmCopie w;
        Prepare(w);
        ASSERT_TRUE(w.Charge());
        w.show();
        EXPECT_EQ(w.Frame1->isVisible(), QString(automatique) == "Oui");
        EXPECT_EQ(ui::test::LegendesCoupees(
                      &w, {w.LblNom, w.LblChemin, w.LblName, w.Panneau[0], w.Panneau[1], w.Panneau[2]}),
                  QStringList())
            << automatique;
    }
}

TEST_F(Fenetre, WithoutJobFolderTheKeyIsNamedAndTheStartEnds) {
    // Takes away what SetUp wrote. The comparison with the whole list of texts also proves that
    // this one message is the only one shown.
    BaseDeRegistre::SupprimeValeur(registry::HKEY_CURRENT_USER, Cle, "DossierJob");
    basesaver::FrmCopie w;
    Prepare(w);
    EXPECT_FALSE(w.Charge());
    EXPECT_EQ(dialogs.Texts(),
              QStringList{
                  "Nom du dossier introuvable dans la base de registre HKEY_CURRENT_USER Software\\Volyra4"});
}

} // namespace
