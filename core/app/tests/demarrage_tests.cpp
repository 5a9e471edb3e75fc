/*
 * Checks how a start of the program settles its folders, ini file, registry key and log from what
 * the registry, the ini and the disk hold. A typical test lays out that state, runs the start
 * through the fixture, then compares the globals it leaves and the dialogs it asked for. The
 * globals outlive a test, so the fixture empties the ones below beforehand; a test that starts
 * twice keeps them from one start to the next.
 */
#include "core/app/demarrage.h"
#include "core/app/tests/fixture.h"
#include "core/common/baseregistre.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace ModVOLYRA;

namespace {

class Demarre : public AppTest {
protected:
    int fenetres = 0;
    // Ends with a slash, since the expected paths are built by plain concatenation.
    QString documents;

    void SetUp() override {
        AppTest::SetUp();
        documents = home.documents() + "/";
        // Emptied after the base set-up, so that nothing it or an earlier test left here can pass
        // for a result of the start. The second-instance test relies on it: it expects the log
        // name still empty.
        MonDossierJob.clear();
        MonDossierVoly.clear();
        FichierIni.clear();
        CleRegistre.clear();
        NomFichierLog.clear();
    }
    void TearDown() override {
        // Machine facts set by a test must not reach the next one; done here, they go even when an
        // ASSERT ends the test early.
        registry::ClearMachineFacts();
        AppTest::TearDown();
    }
    bool demarre() {
        return Demarrage([this] { ++fenetres; });
    }
    static void reg(const QString& key, const QString& name, const QString& value) {
        BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, key, name, value);
    }
    // Texts in the order asked. Comparing the whole list with a single text also proves that no
    // other dialog came up.
    QStringList messages() const {
        QStringList out;
        for (const auto& q : dialogs.Asked()) out << q.text;
        return out;
    }
};

TEST_F(Demarre, MonthlyLogNames) {
    // Month and year are joined without padding or separator: January 2025 gives 12025, November
    // gives 112025. The day plays no part.
    EXPECT_EQ(NomLogMensuel("/job/", QDate(2025, 1, 15)), "/job/Log_Voly12025.TXT");
    EXPECT_EQ(NomLogMensuel("/job/", QDate(2025, 11, 3)), "/job/Log_Voly112025.TXT");
}

TEST_F(Demarre, AFreshInstallationUsesTheDocumentsFolder) {
    ASSERT_TRUE(demarre());
    EXPECT_EQ(fenetres, 1);
    EXPECT_TRUE(dialogs.Asked().empty()) << messages().join("|").toStdString();
    EXPECT_EQ(MesDocumentsPerso, documents);
    EXPECT_EQ(MonDossierJob, documents + "Volyra/Programme/");
    EXPECT_EQ(MonDossierVoly, documents + "Volyra/");
    EXPECT_EQ(FichierIni, MonDossierJob + "Volyra.INI");
    EXPECT_EQ(SectionIni, "VOLYRA");
    EXPECT_EQ(CleRegistre, "SOFTWARE\\Volyra4");
    EXPECT_EQ(DossierMail, MonDossierJob);
    EXPECT_EQ(NomFichierLog, NomLogMensuel(MonDossierJob, QDate::currentDate()));
    const QStringList l = log();
    // An ASSERT, because the lines below index the list.
    ASSERT_GE(l.size(), 4);
    EXPECT_EQ(l[0], "Ouverture Volyra V4.7.0");
    EXPECT_EQ(l[1], "Paramètrage car 1er passage");
    EXPECT_EQ(l.last(), "RegVoly=SOFTWARE\\Volyra4");
}

TEST_F(Demarre, AFreshInstallationNamesItsDefaultDatabaseUnlessTheIniHasOne) {
    QDir().mkpath(documents + "Volyra/Programme");
    const QString base = documents + "Volyra/Volyra_Version_4_4.Mdb";
    QFile(base).open(QIODevice::WriteOnly);
    ASSERT_TRUE(demarre());
    EXPECT_EQ(ini("Fichier"), base);
    // FichierIni was filled by the first start, so this replaces the entry that start wrote; the
    // second start must leave it alone although the default database is still there.
    APIINI::WriteINIString("VOLYRA", "Fichier", "/autre.mdb", FichierIni);
    ASSERT_TRUE(demarre());
    EXPECT_EQ(ini("Fichier"), "/autre.mdb");
}

TEST_F(Demarre, NoJobFolderAnywhereMeansTheProgramFolder) {
    // With this value present the start does not count as a first one, which the missing log line
    // at the end confirms.
    reg("SOFTWARE\\Volyra4", "Parametrage", "Oui");
    reg("SOFTWARE\\Volyra4", "DossierDocuments", shows);
    ASSERT_TRUE(demarre());
    EXPECT_EQ(MonDossierJob, bin);
    EXPECT_EQ(FichierIni, bin + "Volyra.INI");
    EXPECT_EQ(MonDossierVoly, shows);
    EXPECT_TRUE(dialogs.Asked().empty());
    EXPECT_FALSE(log().contains("Paramètrage car 1er passage"));
}

TEST_F(Demarre, WithoutDocumentsFolderEitherTheProgramFolderServesAfterTheMessage) {
    reg("SOFTWARE\\Volyra4", "Parametrage", "Oui");
    ASSERT_TRUE(demarre());
    EXPECT_EQ(MonDossierVoly, bin);
    EXPECT_EQ(messages(), QStringList{"Le paramètrage de votre DossierDocuments est incorrecte\n"
                                      "Utilisé le menu Fichier/Parametrage dossier"});
}

TEST_F(Demarre, AnIniInTheProgramFolderGivesTheDocumentsFolder) {
    reg("SOFTWARE\\Volyra4", "Parametrage", "Oui");
    // Only the folder part of the entry is used: shows + "Expo.mdb" gives shows.
    APIINI::WriteINIString("VOLYRA", "Fichier", shows + "Expo.mdb", bin + "Volyra.INI");
    ASSERT_TRUE(demarre());
    EXPECT_EQ(MonDossierVoly, shows);
    EXPECT_TRUE(dialogs.Asked().empty());

    dialogs.Clear();
    // The ini is made again without its Fichier entry: the file exists but names no folder.
    // MonDossierVoly still holds shows from the first start, so finding bin proves it was worked
    // out anew.
    QFile::remove(bin + "Volyra.INI");
    APIINI::WriteINIString("VOLYRA", "Autre", "x", bin + "Volyra.INI");
    ASSERT_TRUE(demarre());
    EXPECT_EQ(MonDossierVoly, bin);
    EXPECT_EQ(dialogs.Asked().size(), 1u);
}

TEST_F(Demarre, AMissingJobFolderIsReportedAndTheIniFollowsTheProgramFolder) {
    reg("SOFTWARE\\Volyra4.7", "Parametrage", "Oui");
    reg("SOFTWARE\\Volyra4.7", "DossierJob", home.path() + "/disparu/");
    reg("SOFTWARE\\Volyra4.7", "DossierDocuments", shows);
    ASSERT_TRUE(demarre());
    EXPECT_EQ(CleRegistre, "SOFTWARE\\Volyra4.7");
    EXPECT_EQ(MonDossierJob, bin);
    EXPECT_EQ(FichierIni, bin + "Volyra.INI");
    // The mail folder keeps the recorded path even though the job folder itself fell back to bin.
    EXPECT_EQ(DossierMail, home.path() + "/disparu/");
    EXPECT_EQ(messages(), QStringList{"Le paramètrage de votre DossierJob est incorrecte\n"
                                      "Utilisé le menu Fichier/Parametrage dossier"});
}

TEST_F(Demarre, TheOldKeyWithoutVersionIsCopiedOnTheFirstStart) {
    reg("SOFTWARE\\Volyra", "Parametrage", "Oui");
    reg("SOFTWARE\\Volyra", "DossierJob", job);
    reg("SOFTWARE\\Volyra", "DossierDocuments", shows);
    // A value that is no folder, to show that the copy takes more than the paths.
    reg("SOFTWARE\\Volyra", "TailleTitre", "18");
    ASSERT_TRUE(demarre());
    EXPECT_EQ(CleRegistre, "SOFTWARE\\Volyra4");
    EXPECT_EQ(MonDossierJob, job);
    EXPECT_EQ(MonDossierVoly, shows);
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "TailleTitre", ""), "18");
}

TEST_F(Demarre, TeamViewerIsFoundInItsFolderOrIsAucun) {
    const QString tv = home.folder("teamviewer");
    registry::SetMachineFact("SOFTWARE\\TeamViewer", "InstallationDirectory", registry::Value::Sz(tv));
    ASSERT_TRUE(demarre());
    // The folder is known but holds no program yet.
    EXPECT_EQ(PgmTeamViewer, "AUCUN");
    QFile f(tv + "teamviewer");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A file made by open has no execute right, so it is added to stand for an installed program.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    ASSERT_TRUE(demarre());
    EXPECT_EQ(PgmTeamViewer, tv + "teamviewer");
    EXPECT_EQ(DossierProgramFiles, "/opt/");
}

// A folder under the user's settings file: the start says once that the settings cannot be kept,
// and why, before the first-start wizards (whose choices could not be kept either), and goes on.
TEST_F(Demarre, SettingsThatCannotBeWrittenAreToldOnceBeforeTheFirstStartWizards) {
    // The file has to go first: mkpath cannot make a folder where a file has the same name.
    QFile::remove(registry::UserFile());
    ASSERT_TRUE(QDir().mkpath(registry::UserFile()));
    size_t avant = 0;
    AssistantsPremierPassage = [&] {
        // Counts the dialogs at the moment the wizards run: 1 here and still 1 at the end means
        // the message came before them and was not repeated.
        avant = dialogs.Asked().size();
        reg(CleRegistre, "Parametrage", "Oui");
        reg(CleRegistre, "DossierJob", MonDossierJob);
    };
    const bool demarree = demarre();
    // Reset before the first ASSERT that follows, which could leave the test while the hook still
    // refers to its local variables.
    AssistantsPremierPassage = nullptr;
    ASSERT_TRUE(demarree);
    EXPECT_EQ(fenetres, 1);
    EXPECT_EQ(avant, 1u);
    ASSERT_EQ(dialogs.Asked().size(), 1u) << messages().join("|").toStdString();
    EXPECT_TRUE(
        dialogs.Asked()[0].text.startsWith("Les réglages du programme ne peuvent pas être enregistrés "
                                           "dans le fichier " +
                                           registry::UserFile() + " : un dossier porte son nom"))
        << dialogs.Asked()[0].text.toStdString();
    EXPECT_TRUE(QFileInfo(registry::UserFile()).isDir());
}

// A second start while the program runs ends before anything is written.
TEST_F(Demarre, ASecondInstanceEndsAtOnce) {
    // Holds the instance lock under this executable's path until the test ends.
    shell::SingleInstance first(QCoreApplication::applicationFilePath());
    ASSERT_TRUE(first.Acquired());
    EXPECT_FALSE(Main([this] { ++fenetres; }));
    EXPECT_EQ(fenetres, 0);
    EXPECT_EQ(messages(), QStringList{"Application déja Active"});
    EXPECT_FALSE(QFile::exists(registry::UserFile()));
    EXPECT_TRUE(NomFichierLog.isEmpty());
}

TEST_F(Demarre, AbortInTheErrorDialogEndsTheStartUp) {
    // The answer is set beforehand, as the dialog is asked for while Demarrage runs.
    dialogs.Answer(ui::vbAbort);
    EXPECT_FALSE(Demarrage([this] {
        ++fenetres;
        throw ModGestionErr::Erreur(5, "Argument incorrect");
    }));
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].title, "Main");
}

} // namespace
