#include "apiini.h"
#include "baseregistre.h"
#include "choixbase.h"
#include "create.h"
#include "etat.h"
#include "gestionerr.h"
#include "globals.h"
#include "isolated_home.h"
#include "profile.h"
#include "scripted_dialogs.h"
#include "showdb.h"
#include "volyra.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace ModVOLYRA;

namespace {

class Main : public ::testing::Test {
protected:
    IsolatedHome home;
    ui::ScriptedDialogs dialogs;
    int fins = 0;
    QString bin = home.folder("bin");
    QString job = home.folder("Documents/Volyra/Programme");
    QString voly = home.documents() + "/Volyra/";
    QString livree = bin + VolyraMain::NomBaseDefaut();

    void SetUp() override {
        DossierPgm = bin;
        MesDocumentsPerso = home.documents() + "/";
        MonDossierJob = job;
        MonDossierVoly = voly;
        FichierIni = job + "Volyra.INI";
        SectionIni = "VOLYRA";
        CleRegistre = "SOFTWARE\\Volyra4";
        NomFichierLog = job + "Log.TXT";
        ModGestionErr::OuvreLog(true);
        FinProcessus = [this] { ++fins; };
        BaseOuverte = false;
        FichiersRecents = {"NON", "NON", "NON"};
        MnuFiles = QStringList{"-"};
        NbrMenuFichiers = 0;
        FermetureEnCours = false;
        schema::CreateDatabase(livree, schema::ShowDatabase()).Close();
    }
    void TearDown() override { FermeBase(); }
    QString ini(const QString& key) const {
        return profile::GetPrivateProfileString("VOLYRA", key, "ABSENT", 2048, FichierIni);
    }
};

TEST_F(Main, TheDefaultDatabaseNameFollowsTheVersion) {
    EXPECT_EQ(VolyraMain::NomBaseDefaut(), "Volyra_Version_4_70.Mdb");
}

TEST_F(Main, TheFirstPassCopiesTheShippedDatabaseAndNeverReplacesOne) {
    EXPECT_EQ(VolyraMain::ChoisitBase({}), voly + VolyraMain::NomBaseDefaut());
    EXPECT_TRUE(QFile::exists(livree));
    EXPECT_EQ(ini("Fichier"), voly + VolyraMain::NomBaseDefaut());
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleRegistre, "DossierDocuments", ""), voly);

    // A database already there under that name stays as it is.
    QFile::remove(FichierIni);
    QFile mine(voly + VolyraMain::NomBaseDefaut());
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly | QIODevice::Truncate));
    mine.write("mes données");
    mine.close();
    VolyraMain::ChoisitBase({});
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), QByteArray("mes données"));
}

TEST_F(Main, TheCommandLineWinsOverTheIniFileWhenItsFileExists) {
    APIINI::WriteINIString("VOLYRA", "Fichier", "/ailleurs/Expo.mdb", FichierIni);
    APIINI::WriteINIString("VOLYRA", "Fichier2", "/b.mdb", FichierIni);
    EXPECT_EQ(VolyraMain::ChoisitBase({"/absent.mdb"}), "/ailleurs/Expo.mdb");
    EXPECT_EQ(FichiersRecents[1], "/b.mdb");
    EXPECT_EQ(FichiersRecents[2], "NON");
    EXPECT_EQ(VolyraMain::ChoisitBase({livree}), livree);
}

TEST_F(Main, TheWindowOpensTheShippedDatabaseAndEndsCleanly) {
    {
        VOLYRA w;
        w.show();
        w.Form_Load({});
        ASSERT_TRUE(BaseOuverte) << dialogs.Texts().join("|").toStdString();
        const QString base = voly + VolyraMain::NomBaseDefaut();
        EXPECT_EQ(w.TexteStatut(), "Fichier : " + base);
        EXPECT_TRUE(w.TexteTitre().contains("VOLYRA\n\n0 Animaux"));
        EXPECT_EQ(w.windowTitle(), "VolyRa V4.7.0");
        EXPECT_EQ(w.MenusFichiers(), QStringList{base});
        EXPECT_TRUE(w.FermerActif());

        w.MnuFicFermer_Click();
        EXPECT_FALSE(BaseOuverte);
        EXPECT_EQ(w.TexteStatut(), "Aucun Fichier Ouvert");
        EXPECT_FALSE(w.FermerActif());

        w.MnuFiles_Click(livree);
        EXPECT_TRUE(BaseOuverte);
        EXPECT_EQ(FichiersRecents[0], livree);
        EXPECT_EQ(FichiersRecents[1], base);
        EXPECT_EQ(w.MenusFichiers(), (QStringList{base, livree}));
        w.close();
        EXPECT_EQ(fins, 1);
        EXPECT_EQ(ini("Fichier"), livree);
        EXPECT_EQ(ini("Fichier2"), base);
    }
    EXPECT_EQ(Principale, nullptr);
    EXPECT_TRUE(dialogs.Asked().empty()) << dialogs.Texts().join("|").toStdString();
}

TEST_F(Main, WithoutAnyDatabaseTheOpenDialogIsOffered) {
    QFile::remove(livree);
    dialogs.Cancel();
    VOLYRA w;
    w.Form_Load({});
    EXPECT_FALSE(BaseOuverte);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].kind, ui::Question::OpenFile);
    EXPECT_EQ(dialogs.Asked()[0].file.initDir, voly);
    EXPECT_EQ(w.TexteStatut(), "Aucun Fichier Ouvert");
}

} // namespace
