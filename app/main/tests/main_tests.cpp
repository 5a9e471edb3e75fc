/*
 * Drives the program's real main window, start-up logic, navigation, cage list and message box
 * against a temporary home folder, with scripted answers standing in for the user. The fixture
 * Main lays out the folders of a first installation and a fresh shipped database; ListeCage adds
 * an open database and a recording printer, and Terminaison runs the built program as a child
 * process. Most tests set INI or registry values first, then create a window and call Form_Load,
 * because the settings are read during that call. Much of the state they touch is global (the open
 * database, the recent files, the language, the window factories), so tests that register a
 * factory or change the language put it back before they end. Modal windows are handled by a timer
 * queued before the blocking call, and questions by answers queued in the order they will be
 * asked.
 */
#include "app/counts/voly_com.h"
#include "app/letters/frmsenddoc.h"
#include "app/letters/voly_let.h"
#include "app/lists/voly_gri.h"
#include "app/main/choixbase.h"
#include "app/main/frmasstcopie.h"
#include "app/main/frmmessage.h"
#include "app/main/frmparametrage.h"
#include "app/main/frmshortcut.h"
#include "app/main/frmsociete.h"
#include "app/main/listecage.h"
#include "app/main/listes.h"
#include "app/main/navigation.h"
#include "app/main/sous_systemes.h"
#include "app/main/voly_abo.h"
#include "app/main/volyra.h"
#include "app/races/voly_ani.h"
#include "app/sales/voly_ven.h"
#include "core/app/demarrage.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/geometrie.h"
#include "core/app/impression.h"
#include "core/app/liens.h"
#include "core/app/menus.h"
#include "core/app/ouverture.h"
#include "core/app/recents.h"
#include "core/app/tables.h"
#include "core/common/apiini.h"
#include "core/common/baseregistre.h"
#include "core/common/chaines.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "core/common/postrunner.h"
#include "core/testkit/fixture.h"
#include "platform/print/printer.h"
#include "platform/print/recording.h"
#include "platform/print/tests/pdfwords.h"
#include "platform/profile/profile.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/ui/bouton.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/tests/attente.h"
#include "platform/ui/tests/legendes.h"
#include "schema/create.h"
#include "schema/showdb.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace ModVOLYRA;

namespace {

// The constructor sets the folders and fenetreFactice before SetUp runs, as the test framework
// constructs the fixture first; the base SetUp therefore already works with these values and not
// with its own defaults.
class Main : public testkit::VolyraTest {
protected:
    // The path ends with a slash, so tests append a file name directly and can compare the result
    // with the paths the program stores.
    QString voly = home.documents() + "/Volyra/";
    // This initializer runs before the constructor body, so it may use bin from the base class but
    // must not depend on job or shows, which are assigned only later.
    QString livree = bin + VolyraMain::NomBaseDefaut();

    // The folders of a first installation; the real main window, not a stand-in.
    Main() {
        job = home.folder("Documents/Volyra/Programme");
        shows = voly;
        fenetreFactice = false;
    }
    // The base set-up comes first; the shipped database is then created and closed at once, so
    // that tests can copy, remove or open the file without a connection holding it.
    void SetUp() override {
        testkit::VolyraTest::SetUp();
        schema::CreateDatabase(livree, schema::ShowDatabase()).Close();
    }
    // A show database of its own in the documents folder.
    QString base(const QString& nom) {
        // The database goes into a folder apart from the documents and job folders, so the
        // start-up search for a default database does not come across it.
        const QString chemin = home.folder("shows") + nom;
        schema::CreateDatabase(chemin, schema::ShowDatabase()).Close();
        return chemin;
    }
    // Set up already, in the folders of a first installation: no first-run wizard.
    void dejaParametre() {
        // The key carries the version numbers: a major of 4 and a minor of 7 would give
        // "SOFTWARE\Volyra4.7". It is built from ProgramVersion so that it follows a new version
        // without a change here.
        const QString cle = QStringLiteral("SOFTWARE\\Volyra%1.%2")
                                .arg(shell::ProgramVersion().Major)
                                .arg(shell::ProgramVersion().Minor);
        // These values have to be in the registry before the child process starts. Without
        // "Parametrage" set to "Oui" the program would stop in its first-run wizard and wait for a
        // user.
        BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, cle, "Parametrage", "Oui");
        BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, cle, "DossierJob", job);
        BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, cle, "DossierDocuments", voly);
    }
    // A button counts as enabled when only its hidden page disables it.
    static bool actif(const char* nom) {
        // Principale is not itself a QObject type, hence the dynamic_cast before the search.
        // WA_ForceDisabled is set only by an explicit disabling; isEnabled() would also be false
        // for a button whose parent page is disabled.
        if (auto* b = Principale ? dynamic_cast<QObject*>(Principale)->findChild<QPushButton*>(nom) : nullptr)
            return !b->testAttribute(Qt::WA_ForceDisabled);
        // Menu entries are no push buttons, so their names end up here, as does every name while
        // there is no main window.
        return EstActif(QString::fromLatin1(nom));
    }
};

TEST_F(Main, TheDefaultDatabaseNameFollowsTheVersion) {
    EXPECT_EQ(VolyraMain::NomBaseDefaut(), "Volyra_Version_4_70.Mdb");
}

// Walks through a first start twice: once with a database to move from the job folder, once with
// the destination already taken. Both calls return the same path; only the file contents and the
// source file tell the two outcomes apart.
TEST_F(Main, TheFirstPassMovesTheJobFoldersDatabaseAndNeverReplacesOne) {
    const QString nom = VolyraMain::NomBaseDefaut();
    QFile::copy(livree, job + nom);
    // With "AUCUN" in place of a documents folder, ChoisitBase has to settle the folder itself.
    // The checks below expect it to arrive at voly and to store that under "DossierDocuments".
    MonDossierVoly = "AUCUN";
    EXPECT_EQ(VolyraMain::ChoisitBase({}), voly + nom);
    EXPECT_FALSE(QFile::exists(job + nom)); // moved, not copied
    EXPECT_TRUE(QFile::exists(voly + nom));
    EXPECT_TRUE(QFile::exists(livree));
    EXPECT_EQ(ini("Fichier"), voly + nom);
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleRegistre, "DossierDocuments", ""), voly);

    // A database already there under that name stays as it is, and so does the one to move.
    QFile::remove(FichierIni);
    // With the INI file removed just above, the second call is a first start again. Truncating the
    // moved database and writing plain text gives the destination a content that a move or a copy
    // would visibly replace.
    QFile mine(voly + nom);
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly | QIODevice::Truncate));
    mine.write("mes données");
    mine.close();
    // The source is put back, so that there is something to move; it must still be there
    // afterwards, because the destination is occupied.
    QFile::copy(livree, job + nom);
    EXPECT_EQ(VolyraMain::ChoisitBase({}), voly + nom);
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), QByteArray("mes données"));
    EXPECT_TRUE(QFile::exists(job + nom));
}

// The job folder holds no database here, so the one in the program folder is used. It must
// survive, since a later first start needs it again; this is the difference from the job folder's
// file, which is moved.
TEST_F(Main, WithoutAJobFoldersCopyTheShippedOneIsCopied) {
    EXPECT_EQ(VolyraMain::ChoisitBase({}), voly + VolyraMain::NomBaseDefaut());
    EXPECT_TRUE(QFile::exists(livree));
    EXPECT_TRUE(QFile::exists(voly + VolyraMain::NomBaseDefaut()));
}

// The shipped empty database is never opened in the program folder: a documents folder that
// cannot take the copy is told to the user, who chooses a database in the open dialog.
TEST_F(Main, AnUnusableDocumentsFolderNeverOpensTheShippedDatabaseInPlace) {
    // A regular file is created under this name, so the path "fichier/Volyra/" can never become a
    // folder: its parent is no directory. That makes the copy fail without depending on access
    // rights.
    const QString fichier = home.folder("x") + "fichier";
    // Opening for writing creates the empty file, and the temporary object closes it at the end of
    // the statement.
    QFile(fichier).open(QIODevice::WriteOnly);
    struct Case {
        QString documents, job, perso;
    } cases[] = {
        {fichier + "/Volyra/", job, MesDocumentsPerso}, // cannot be created: the copy fails
        {bin, job, MesDocumentsPerso},                  // fell back to the program folder
        {bin, bin, "/absent/"},                         // no documents folder, job folder = program folder
    };
    // Each case sets the three folder globals anew and clears the dialogs, so the single question
    // counted below belongs to that case alone.
    for (const Case& c : cases) {
        MonDossierVoly = c.documents;
        MonDossierJob = c.job;
        MesDocumentsPerso = c.perso;
        FichierIni = job + "Volyra.INI";
        dialogs.Clear();
        EXPECT_EQ(VolyraMain::ChoisitBase({}), "") << c.documents.toStdString();
        ASSERT_EQ(dialogs.Asked().size(), 1u) << c.documents.toStdString();
        EXPECT_TRUE(
            dialogs.Asked()[0].text.startsWith("Le dossier " + c.documents + " ne peut pas être écrit"))
            << dialogs.Asked()[0].text.toStdString();
        // "ABSENT" is what ini() gives for a key that is not there: a failed choice must not leave
        // a path that the next start would try to open.
        EXPECT_EQ(ini("Fichier"), "ABSENT");
    }
    // The second half repeats the unusable folder through the whole window start. Two answers are
    // queued in the order of the questions: OK for the message, then a cancel for the open dialog
    // that follows it.
    MonDossierJob = job;
    MonDossierVoly = bin;
    MesDocumentsPerso = home.documents() + "/";
    dialogs.Clear();
    dialogs.Answer(ui::vbOK).Cancel();
    VOLYRA w;
    w.Form_Load({});
    EXPECT_FALSE(BaseOuverte);
    EXPECT_EQ(dialogs.Asked(ui::Question::OpenFile).size(), 1u);
    EXPECT_TRUE(QFile::exists(livree));
}

// The path "/absent.mdb" does not exist, so the INI value is returned, although that file does not
// exist either: ChoisitBase checks the command line's file but hands back the stored path as it
// is. With an existing file on the command line, the INI entry is passed over.
TEST_F(Main, TheCommandLineWinsOverTheIniFileWhenItsFileExists) {
    APIINI::WriteINIString("VOLYRA", "Fichier", "/ailleurs/Expo.mdb", FichierIni);
    APIINI::WriteINIString("VOLYRA", "Fichier2", "/b.mdb", FichierIni);
    EXPECT_EQ(VolyraMain::ChoisitBase({"/absent.mdb"}), "/ailleurs/Expo.mdb");
    // Index 1 is filled from "Fichier2"; the slot without a stored value reads "NON".
    EXPECT_EQ(FichiersRecents[1], "/b.mdb");
    EXPECT_EQ(FichiersRecents[2], "NON");
    EXPECT_EQ(VolyraMain::ChoisitBase({livree}), livree);
}

// A stored path whose file has gone is a different case from no path at all: no open dialog
// follows, and the window simply stays without a database. Only the open dialog is ruled out here;
// a message may still be shown.
TEST_F(Main, AnIniKeyNamingAMissingFileLeavesTheWindowWithoutDatabaseAndNoDialog) {
    APIINI::WriteINIString("VOLYRA", "Fichier", voly + "Disparue.mdb", FichierIni);
    VOLYRA w;
    w.Form_Load({});
    EXPECT_FALSE(BaseOuverte);
    EXPECT_TRUE(dialogs.Asked(ui::Question::OpenFile).empty());
    EXPECT_EQ(w.TexteStatut(), "Aucun Fichier Ouvert");
    EXPECT_EQ(w.windowTitle(), "VOLYRA");
}

// "NON" is what a run that ended without a database leaves in "Fichier": no path to open.
TEST_F(Main, AnIniKeyOfNonMeansNoDatabaseAndOffersTheOpenDialog) {
    APIINI::WriteINIString("VOLYRA", "Fichier", "NON", FichierIni);
    dialogs.Cancel();
    VOLYRA w;
    w.Form_Load({});
    EXPECT_FALSE(BaseOuverte);
    EXPECT_EQ(dialogs.Asked(ui::Question::OpenFile).size(), 1u);
    // The total is checked beside the number of open dialogs, so an additional error message about
    // a file called "NON" would make the test fail.
    EXPECT_EQ(dialogs.Asked().size(), 1u) << dialogs.Texts().join("|").toStdString();
    EXPECT_EQ(w.TexteStatut(), "Aucun Fichier Ouvert");
    EXPECT_TRUE(w.MenusFichiers().isEmpty());
}

// With the shipped file removed and nothing in the job folder, no source is left for a copy, and
// the dialog must start in the documents folder rather than in the program folder.
TEST_F(Main, WithoutAnyDatabaseTheOpenDialogIsOffered) {
    QFile::remove(livree);
    dialogs.Cancel();
    VOLYRA w;
    w.Form_Load({});
    EXPECT_FALSE(BaseOuverte);
    ASSERT_EQ(dialogs.Asked(ui::Question::OpenFile).size(), 1u);
    EXPECT_EQ(dialogs.Asked(ui::Question::OpenFile)[0].file.initDir, voly);
    EXPECT_EQ(w.TexteStatut(), "Aucun Fichier Ouvert");
    EXPECT_TRUE(w.MenusFichiers().isEmpty());
}

// Follows one session from start to end: open the default database, close it, open another, close
// the window. The inner block destroys the window before the checks after it, because Principale
// is reset only once the window is gone.
TEST_F(Main, TheWindowOpensTheShippedDatabaseAndEndsCleanly) {
    {
        VOLYRA w;
        w.show();
        w.Form_Load({});
        ASSERT_TRUE(BaseOuverte) << dialogs.Texts().join("|").toStdString();
        const QString base = voly + VolyraMain::NomBaseDefaut();
        EXPECT_EQ(w.TexteStatut(), base); // "Fichier : " comes with the next activation
        EXPECT_TRUE(w.TexteTitre().contains("VOLYRA\n\n0 Animaux"));
        EXPECT_EQ(w.windowTitle(), "VolyRa V4.7.0");
        EXPECT_EQ(w.MenusFichiers(), QStringList{base});

        w.MnuFicFermer_Click();
        EXPECT_FALSE(BaseOuverte);
        EXPECT_EQ(w.TexteStatut(), "Aucun Fichier Ouvert");
        EXPECT_FALSE(actif("MnuFicFermer"));
        // Closing twice must be harmless, since nothing is open any more the second time.
        w.MnuFicFermer_Click(); // nothing open: nothing happens

        // Opening livree pushes the earlier path down one slot, so the recent files read livree,
        // then base, in memory and in the menu, and after the end in the INI file as well.
        w.MnuFiles_Click(livree);
        EXPECT_TRUE(BaseOuverte);
        EXPECT_EQ(FichiersRecents[0], livree);
        EXPECT_EQ(FichiersRecents[1], base);
        EXPECT_EQ(w.MenusFichiers(), (QStringList{livree, base}));
        w.close();
        EXPECT_EQ(fins, 1);
        EXPECT_EQ(ini("Fichier"), livree);
        EXPECT_EQ(ini("Fichier2"), base);
    }
    EXPECT_EQ(Principale, nullptr);
    // No question was asked in the whole session; an unexpected one would show its text in the
    // failure message.
    EXPECT_TRUE(dialogs.Asked().empty()) << dialogs.Texts().join("|").toStdString();
}

// Checks the enabled state in three situations: before the numbering, after it, and with no
// database open. The steps that need cage numbers open up only in the second.
TEST_F(Main, MenusAndButtonsFollowTheStateAndTheNumbering) {
    VOLYRA w;
    w.Form_Load({livree});
    ASSERT_TRUE(BaseOuverte);
    // Before numbering: the later steps are disabled, the numbering and the letter button are not.
    for (const char* n : {"MnuMain", "MnuGen", "CmdLet", "MnuGenLst", "CmdVet", "CmdTable"})
        EXPECT_TRUE(actif(n)) << n;
    // The entry is compared with ProtectionGeneration instead of a fixed value: before the
    // numbering it is enabled exactly when the flag is set, and after it, further down, exactly
    // when the flag is not.
    EXPECT_EQ(actif("MnuGenNum"), ProtectionGeneration);
    EXPECT_EQ(actif("CmdNum"), ProtectionGeneration);
    for (const char* n :
         {"MnuVen", "MnuGenLet", "MnuGenAfe", "CmdAfe", "CmdBague", "CmdVenListe", "CmdGenVen"})
        EXPECT_FALSE(actif(n)) << n;

    // This row marks the numbering as done. It is written directly to the open database, so the
    // window does not know of it until the file is opened again. The column name "On" is quoted
    // because it is an SQL keyword.
    Db.Execute("INSERT INTO Tables (Pos, Arg, Nbr, \"On\") VALUES ('AV', 'N°', 0, 0)");
    // Collections numbered too: none left to number keeps the entry open (their own test).
    EcritTables("AV", "NCOLLEC", "Numérotation Collection", 0, true);
    // Opening the same file again makes the window read the numbering state anew and set its menus
    // from it.
    w.MnuFiles_Click(livree);
    ASSERT_TRUE(NumerotationFaite);
    for (const char* n :
         {"MnuVen", "MnuGenLet", "MnuGenAfe", "CmdAfe", "CmdBague", "CmdVenListe", "CmdGenVen"})
        EXPECT_TRUE(actif(n)) << n;
    EXPECT_EQ(actif("MnuGenNum"), !ProtectionGeneration);

    w.MnuFicFermer_Click();
    for (const char* n : {"MnuMain", "MnuGen", "MnuVen", "MnuFicFermer", "MnuFicInit"})
        EXPECT_FALSE(actif(n)) << n;
    // Opening a database has to remain possible when none is open; otherwise the user could not
    // get out of this state.
    EXPECT_TRUE(actif("MnuFicOuvre"));
    EXPECT_TRUE(w.findChild<QWidget*>("FrameMenu")->isHidden());
}

// With no "Force_Protection" in the INI file the numbering must be available at once, in the very
// session that opens the first database.
TEST_F(Main, AFreshInstallCanNumberInItsFirstSession) {
    ASSERT_EQ(ini("Force_Protection"), "ABSENT");
    VOLYRA w;
    w.Form_Load({livree});
    ASSERT_TRUE(BaseOuverte);
    EXPECT_TRUE(actif("MnuGenNum"));
    EXPECT_TRUE(actif("CmdNum"));
}

// Follows the three recent slots through each kind of opening: a new path, one already listed, the
// current one, and one that had dropped out.
TEST_F(Main, RecentFilesComeInTheOrderOfUse) {
    const QString a = base("A.mdb"), b = base("B.mdb"), c = base("C.mdb"), d = base("D.mdb");
    VOLYRA w;
    w.Form_Load({a});
    w.MnuFiles_Click(b);
    w.MnuFiles_Click(c);
    EXPECT_EQ(FichiersRecents, (std::array<QString, 3>{c, b, a}));
    // A listed path trades places with the first one instead of pushing the others down. From {C,
    // B, A}, opening A gives {A, B, C}; moving it to the front with a shift would give {A, C, B}.
    w.MnuFiles_Click(a); // A, B, C and opening the third gives its place to the first
    EXPECT_EQ(FichiersRecents, (std::array<QString, 3>{a, b, c}));
    EXPECT_EQ(w.MenusFichiers(), (QStringList{a, b, c}));
    // A path not in the list shifts the others: {A, B, C} becomes {D, A, B}, and C drops out of
    // the third slot.
    w.MnuFiles_Click(d);
    EXPECT_EQ(FichiersRecents, (std::array<QString, 3>{d, a, b}));
    // Opening the path already in first place changes nothing, so it does not appear twice.
    w.MnuFiles_Click(d);
    EXPECT_EQ(FichiersRecents, (std::array<QString, 3>{d, a, b}));
    EXPECT_EQ(ini("Fichier"), d);
    // The File menu lists the three slots and nothing else; a path that dropped out comes back.
    EXPECT_EQ(w.MenusFichiers(), (QStringList{d, a, b}));
    // C had dropped out and therefore counts as new: {D, A, B} becomes {C, D, A}.
    w.MnuFiles_Click(c);
    EXPECT_EQ(w.MenusFichiers(), (QStringList{c, d, a}));
    // Counts the actions in the menu itself, as a check independent of MenusFichiers. A separator
    // may carry the same object name, so separators are left out.
    int entrees = 0;
    for (const QAction* e : w.findChild<QMenu*>("MnuFic")->actions())
        if (e->objectName() == "MnuFiles" && !e->isSeparator()) ++entrees;
    EXPECT_EQ(entrees, 3);
}

// The first window is closed and destroyed in its own block, which makes the second one read its
// place from the registry and not from a window still alive.
TEST_F(Main, TheEndStoresTheWindowsPlaceAndTheStartRestoresIt) {
    const QString cle = "SOFTWARE\\Varko\\Volyra";
    QRect place;
    {
        VOLYRA w;
        w.show();
        w.Form_Load({livree});
        w.move(100, 50);
        place = QRect(w.pos(), w.size()); // the place of the window with its frame
        w.close();
    }
    EXPECT_EQ(fins, 1);
    // Positions are stored in twips: an x of 100 pixels is kept as 100 * TwipsParPixel. The
    // expected value is taken from the position the window really got, which may differ from the
    // one requested.
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, cle, "Size_VOLYRA_Left", ""),
              QString::number(place.x() * TwipsParPixel));
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, cle, "Size_VOLYRA_Top", ""),
              QString::number(place.y() * TwipsParPixel));
    // The spelling "WinSate" is part of the stored value's name; another spelling here would read
    // a value that does not exist.
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, cle, "Size_VOLYRA_WinSate", ""), "0");
    // The size stays the design size, whatever is stored.
    BaseDeRegistre::EcritRegistreLong(HKEY_CURRENT_USER, cle, "Size_VOLYRA_Width", 3000);
    VOLYRA w;
    w.show();
    w.Form_Load({livree});
    // The position comes back from the registry, while the size is the design size of 9705 by 6975
    // twips, in spite of the stored width of 3000.
    EXPECT_EQ(w.pos(), place.topLeft());
    EXPECT_EQ(w.size(), QSize(9705 / TwipsParPixel, 6975 / TwipsParPixel));
    EXPECT_EQ(w.minimumSize(), w.maximumSize()); // a fixed border: no resizing, no maximising
    EXPECT_FALSE(w.windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
}

// Before the start-up knows whether a database is open, its messages show no menu that needs one.
TEST_F(Main, TheStartUpMessagesShowNoMenuThatNeedsADatabase) {
    // The missing file is there to provoke a start-up message; without one the observer below
    // would never be called.
    APIINI::WriteINIString("VOLYRA", "Fichier", voly + "Disparue.mdb", FichierIni);
    // Dialogs that look at the window each time a box is shown.
    struct Temoin : ui::ScriptedDialogs {
        // This must be filled before Form_Load runs, because calling an empty std::function
        // throws. Each of the three overrides calls it before handing the question on to the
        // scripted answer.
        std::function<void()> regarde;
        int MsgBox(const QString& t, int style, const QString& titre) override {
            regarde();
            return ScriptedDialogs::MsgBox(t, style, titre);
        }
        int ErrorBox(const QString& t, const QString& titre, bool ask) override {
            regarde();
            return ScriptedDialogs::ErrorBox(t, titre, ask);
        }
        int Message(const QString& t, const QString& titre, int style) override {
            regarde();
            return ScriptedDialogs::Message(t, titre, style);
        }
    } temoin;
    VOLYRA w;
    QStringList actifsPendantLeMessage;
    // The observer only collects names and asserts nothing itself, so the check afterwards can
    // report in one message each entry that was active too early.
    temoin.regarde = [&] {
        for (const char* n : {"MnuMain", "MnuGen", "MnuVen", "MnuFicFermer", "MnuFicInit"})
            if (EstActif(QString::fromLatin1(n))) actifsPendantLeMessage << n;
        if (!w.findChild<QWidget*>("FrameMenu")->isHidden()) actifsPendantLeMessage << "FrameMenu";
    };
    w.Form_Load({});
    // Guards against an empty success: if no message was shown, the list of active entries would
    // be empty without having proved anything.
    ASSERT_FALSE(temoin.Asked().empty());
    EXPECT_TRUE(actifsPendantLeMessage.isEmpty()) << actifsPendantLeMessage.join(", ").toStdString();
}

// Every caption of the button pages, the tabs and the title block stands whole in its control,
// in each language.
TEST_F(Main, TheNavigationCaptionsFitTheirControlsInEveryLanguage) {
    VOLYRA w;
    w.Form_Load({livree});
    ASSERT_TRUE(BaseOuverte);
    // The club name is the variable part of the title block, so a long one is set and the title
    // drawn again before measuring.
    NomAssociation = "Société Avicole de la Vallée de l'Ornain"; // 40 characters
    AfficheTitre();
    // BoutonCommande has no meta-object of its own: findChildren<ui::BoutonCommande*> would hand
    // back every push button, so the type is checked here.
    QList<const ui::BoutonCommande*> boutons;
    for (const QPushButton* b : w.findChild<QWidget*>("FrameMenu")->findChildren<QPushButton*>())
        if (const auto* c = dynamic_cast<const ui::BoutonCommande*>(b)) boutons << c;
    // A minimum number of buttons keeps the loop below from passing because the search found
    // nothing.
    ASSERT_GE(boutons.size(), 28);
    // Caption widths depend on the font really in use. QFontInfo reports the font that was
    // matched, so a missing font shows up here and not as a puzzling failure to fit.
    EXPECT_EQ(QFontInfo(boutons[0]->font()).family(), "Liberation Sans");
    auto* onglets = w.findChild<QTabWidget*>("OngMnu");
    auto* titre = w.findChild<QLabel*>("LblTitre");
    for (int langue = 0; langue < 3; ++langue) {
        w.MnuLan_Click(langue);
        for (const ui::BoutonCommande* b : boutons)
            EXPECT_TRUE(b->LegendeTient()) << b->objectName().toStdString() << " « "
                                           << b->text().toStdString() << " » langue " << langue;
        // The size hint is the width the tab bar needs for its captions; above the width of the
        // tab widget, the tabs would no longer fit side by side.
        EXPECT_LE(onglets->tabBar()->sizeHint().width(), onglets->width()) << langue;
        // The wrapped text is measured within the label's own contents rectangle. The result grows
        // beyond that rectangle when the text needs more room, and then it is no longer contained
        // in it.
        const QRect zone = titre->contentsRect();
        EXPECT_TRUE(titre->wordWrap());
        EXPECT_TRUE(zone.contains(
            titre->fontMetrics().boundingRect(zone, Qt::AlignCenter | Qt::TextWordWrap, titre->text())));
    }
    // The language base is global, so French is restored for whatever runs next in the same
    // process.
    w.MnuLan_Click(0);
}

// A left click adds 2 and a right click takes 2 away, unless the size is at its limit. The cases
// stand on both sides of each limit: 50 becomes 52 but 51 stays, and 9 becomes 7 but 8 stays.
TEST_F(Main, TheTitleBlockGrowsAndShrinksWithinItsLimits) {
    struct Cas {
        int avant;
        Qt::MouseButton bouton;
        int apres;
    };
    for (const Cas& c : {Cas{50, Qt::LeftButton, 52}, Cas{51, Qt::LeftButton, 51}, Cas{9, Qt::RightButton, 7},
                         Cas{8, Qt::RightButton, 8}}) {
        // The size is read when the window loads, so it has to be stored before the window is
        // created.
        BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, CleRegistre, "TailleTitre",
                                           QString::number(c.avant));
        VOLYRA w;
        w.Form_Load({livree});
        ASSERT_EQ(w.TailleTitre(), c.avant);
        w.LblTitre_MouseUp(c.bouton);
        EXPECT_EQ(w.TailleTitre(), c.apres) << c.avant;
        EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleRegistre, "TailleTitre", ""),
                  QString::number(c.apres));
        // The database is closed before the next round creates another window and opens the same
        // file again.
        FermeBase();
    }
}

// A window of another subsystem with a language hook.
class FenetreTraduite : public QWidget {
    Q_OBJECT
public:
    // The method must remain invokable through the meta-object, because the main window knows
    // nothing of this class and can only reach the hook by its name.
    Q_INVOKABLE void Charge_Langue() { setWindowTitle(ModChaines::Chaine(205)); }
};

TEST_F(Main, TheLanguageSwitchWritesLangueAndReloadsEveryCaption) {
    // The language menu must be switched on: with "MenuLangue" at "Non", a stored language is
    // ignored in any case, and the reset of Spanish would prove nothing.
    APIINI::WriteINIString("VOLYRA", "MenuLangue", "Oui", FichierIni);
    APIINI::WriteINIString("VOLYRA", "Langue", "2", FichierIni);
    VOLYRA w;
    w.Form_Load({livree});
    // Spanish is never restored at start.
    EXPECT_EQ(ini("Langue"), "0");
    // Finds a caption by object name whether it belongs to a menu, an action or a button, in that
    // order. The last step does not test for null, so the name must exist in the window.
    auto legende = [&w](const char* nom) {
        if (auto* m = w.findChild<QMenu*>(nom)) return m->title();
        if (auto* a = w.findChild<QAction*>(nom)) return a->text();
        return w.findChild<QPushButton*>(nom)->text();
    };
    EXPECT_EQ(legende("MnuFicOuvre"), "Ouvre Base de Donnée");
    EXPECT_EQ(legende("MnuGenNum"), "&N°/Prix");

    FenetreTraduite autre;
    // A title that no language table delivers, so the change seen further down can only come from
    // the hook having been called.
    autre.setWindowTitle("design");
    w.MnuLan_Click(1);
    EXPECT_EQ(ini("Langue"), "1");
    // Each language takes a block of 3000 string numbers: language 0 starts at 0, language 1 at
    // 3000.
    EXPECT_EQ(BaseLangue, 3000);
    EXPECT_EQ(legende("MnuFic"), "&File");
    EXPECT_EQ(legende("CmdQuit"), "&Exit");
    EXPECT_EQ(legende("MnuGenNum"), "&N°/Price");
    // This caption reads the same after the switch to English: it keeps its French text.
    EXPECT_EQ(legende("CmdBague"), "Saisie N° Bague");
    EXPECT_EQ(w.findChild<QLabel*>("LblSec1")->text(), "Password");
    EXPECT_EQ(autre.windowTitle(), "Maintenance Animaux");

    w.MnuLan_Click(2);
    EXPECT_EQ(legende("MnuFic"), "&Fichero");
    EXPECT_EQ(ini("Langue"), "2");
}

// Both pairs must lead to French, for different reasons: "abc" cannot be read as a number, and
// with "MenuLangue" at "Non" even a valid "1" does not count. In both cases "0" is written back to
// the INI file.
TEST_F(Main, AStoredLanguageThatIsNoNumberOrAHiddenMenuMeansFrench) {
    for (const auto& [menu, langue] : {std::pair{"Oui", "abc"}, std::pair{"Non", "1"}}) {
        APIINI::WriteINIString("VOLYRA", "MenuLangue", menu, FichierIni);
        APIINI::WriteINIString("VOLYRA", "Langue", langue, FichierIni);
        VOLYRA w;
        w.Form_Load({livree});
        EXPECT_EQ(BaseLangue, 0) << menu;
        EXPECT_EQ(ini("Langue"), "0") << menu;
        EXPECT_EQ(w.findChild<QMenu*>("MnuLangue")->menuAction()->isVisible(), QString(menu) == "Oui");
        FermeBase();
    }
    // The unreadable language value must be dealt with quietly, without an error box at the start.
    EXPECT_TRUE(dialogs.Asked(ui::Question::ErrorBox).empty());
}

// The opening of the main window stores the language and the file opened: once they are in the
// file, later openings leave it as it was, bytes and time of change, and a changed value is
// still written.
TEST_F(Main, AnOpeningThatChangesNoSettingLeavesTheIniFileUntouched) {
    // For each language a first opening brings the file to its settled state. Its bytes are then
    // kept, its time is set back, and a second opening must change neither.
    const QString show = base("Expo.mdb");
    APIINI::WriteINIString("VOLYRA", "MenuLangue", "Oui", FichierIni);
    for (const char* langue : {"0", "1"}) {
        APIINI::WriteINIString("VOLYRA", "Langue", langue, FichierIni);
        {
            VOLYRA w;
            w.Form_Load({show});
            ASSERT_TRUE(BaseOuverte);
            FermeBase();
        }
        QFile f(FichierIni);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray avant = f.readAll();
        f.close();
        // A time far in the past makes a rewrite visible even when the new bytes are identical and
        // the file system's clock is coarse.
        const QDateTime ancienne(QDate(2020, 1, 2), QTime(3, 4, 5));
        // Setting the file time needs an open file. ReadWrite is used because it leaves the
        // content in place, where WriteOnly alone would empty it.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(ancienne, QFileDevice::FileModificationTime));
        f.close();
        {
            VOLYRA w;
            w.Form_Load({show});
            ASSERT_TRUE(BaseOuverte);
            // Ties the unchanged file to a setting that was really read: "1" must give 3000, "0"
            // must give 0.
            EXPECT_EQ(BaseLangue, QString(langue).toInt() * 3000);
            FermeBase();
        }
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), avant) << langue;
        EXPECT_EQ(QFileInfo(FichierIni).lastModified(), ancienne) << langue;
        f.close();
        EXPECT_EQ(ini("Fichier"), show);
        EXPECT_EQ(ini("Langue"), langue);
    }
    // A value that differs is written.
    APIINI::WriteINIString("VOLYRA", "Langue", "2", FichierIni);
    EXPECT_EQ(ini("Langue"), "2");
    EXPECT_NE(QFileInfo(FichierIni).lastModified(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
}

// --- navigation ---------------------------------------------------------------------------------

TEST_F(Main, AWindowNotAvailableYetAnswersWithANotice) {
    VOLYRA w;
    w.Form_Load({livree});
    // No factory is registered for the tables window in this test, so the navigation answers with
    // the notice instead of opening something.
    w.findChild<QPushButton*>("CmdTable")->click();
    ASSERT_EQ(dialogs.Asked(ui::Question::MsgBox).size(), 1u);
    EXPECT_EQ(dialogs.Asked(ui::Question::MsgBox)[0].text,
              VolyraMain::TexteNonDisponible("Maintenance Tables"));
    // Every button of the pages runs a navigation entry or the cage list.
    for (const QString& b : VolyraMain::Boutons())
        EXPECT_NE(VolyraMain::EntreeDe(VolyraMain::MenuDuBouton(b)), nullptr) << b.toStdString();
}

// The same window class serves several label types, and the global TypeEtiquette tells it which
// one to load. A second request in the same mode reuses the window; another mode has to build it
// again.
TEST_F(Main, AModeWindowOpenInAnotherModeIsLoadedAgain) {
    int chargements = 0;
    QStringList modes;
    // The factory notes the mode at the moment of creation, which shows that TypeEtiquette is set
    // before the window is built and not afterwards.
    VolyraMain::EnregistreFenetre("Voly_Eti", [&] {
        ++chargements;
        modes << ModVOLYRA::TypeEtiquette;
        return new QWidget;
    });
    VOLYRA w;
    w.Form_Load({livree});
    VolyraMain::Ouvre("MnuMainEtiEle", &w);
    QWidget* premiere = VolyraMain::Instance("Voly_Eti");
    ASSERT_TRUE(premiere && premiere->isVisible());
    VolyraMain::Ouvre("MnuMainEtiEle", &w); // same mode: brought forward as loaded
    EXPECT_EQ(chargements, 1);
    // The button stands for another mode, so a second load is expected and the list of modes reads
    // "2", then "5".
    w.findChild<QPushButton*>("CmdEtiJuge")->click();
    EXPECT_EQ(chargements, 2);
    EXPECT_EQ(modes, (QStringList{"2", "5"}));
    EXPECT_NE(VolyraMain::Instance("Voly_Eti"), nullptr);
    VolyraMain::Instance("Voly_Eti")->close();
    // An empty factory removes the registration. This is necessary here because the lambda holds
    // references to local variables of this test, which are gone when it returns.
    VolyraMain::EnregistreFenetre("Voly_Eti", {});
}

// A window open already runs its load again each time the navigation shows it; a new one is
// loaded by its constructor alone.
TEST_F(Main, AWindowOpenAlreadyRunsItsLoadAgainWhenShown) {
    struct Fenetre : QWidget, ModVOLYRA::ChargeAChaqueOuverture {
        int& charges;
        // Charge is virtual, but during construction the call reaches this class's own version, so
        // the first load counts as one.
        explicit Fenetre(int& c) : charges(c) { Charge(); }
        void Charge() override { ++charges; }
    };
    int charges = 0, fabriques = 0;
    VolyraMain::EnregistreFenetre("Voly_Tab", [&] {
        ++fabriques;
        return new Fenetre(charges);
    });
    VOLYRA w;
    w.Form_Load({livree});
    VolyraMain::Ouvre("MnuMainTab", &w);
    EXPECT_EQ(charges, 1);
    VolyraMain::Ouvre("MnuMainTab", &w);
    VolyraMain::Ouvre("MnuMainTab", &w);
    EXPECT_EQ(fabriques, 1);
    // One load from the constructor and one for each of the two later openings make three, while
    // the factory ran only once.
    EXPECT_EQ(charges, 3);
    VolyraMain::Instance("Voly_Tab")->close();
    VolyraMain::EnregistreFenetre("Voly_Tab", {});
}

// The navigation unloads a window when it closes unless the window keeps itself loaded; the
// counts' "&Fermer" only hides them, so reopening shows the last count, and their close box
// unloads them.
TEST_F(Main, EachWindowClosesAsItsOwnDesignSays) {
    struct Cas {
        const char* nom;
        bool gardee;
    };
    // The two cases differ only in the call to GardeeALaFermeture, so the difference in lifetime
    // after close() comes from that mark.
    for (const Cas& c : {Cas{"unloaded", false}, Cas{"kept loaded", true}}) {
        SCOPED_TRACE(c.nom);
        int fabriques = 0;
        VolyraMain::EnregistreFenetre("Voly_Tab", [&] {
            ++fabriques;
            auto* f = new QWidget;
            if (c.gardee) ModVOLYRA::GardeeALaFermeture(f);
            return f;
        });
        VOLYRA w;
        w.Form_Load({livree});
        VolyraMain::Ouvre("MnuMainTab", &w);
        // A QPointer turns null when its object is destroyed, so the test can ask whether the
        // window survived without touching freed memory.
        QPointer<QWidget> premiere = VolyraMain::Instance("Voly_Tab");
        ASSERT_TRUE(premiere);
        premiere->close();
        // A window deleted with deleteLater disappears only when its deferred event is handled. No
        // event loop runs at this point, so the event is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(premiere.isNull(), !c.gardee);
        VolyraMain::Ouvre("MnuMainTab", &w);
        // A window kept loaded is shown again, so one creation is enough; an unloaded one needs a
        // second creation.
        EXPECT_EQ(fabriques, c.gardee ? 1 : 2);
        EXPECT_TRUE(VolyraMain::Instance("Voly_Tab")->isVisible());
        // In the kept case closing would not free the window, so it is deleted directly; the next
        // case then starts without an instance.
        delete VolyraMain::Instance("Voly_Tab");
        VolyraMain::EnregistreFenetre("Voly_Tab", {});
    }

    VolyraCounts::EnregistreFenetres(VolyraMain::EnregistreFenetre);
    VOLYRA w;
    w.Form_Load({livree});
    VolyraMain::Ouvre("MnuMaiCom", &w);
    QPointer<Voly_Com> comptes = qobject_cast<Voly_Com*>(VolyraMain::Instance("Voly_Com"));
    ASSERT_TRUE(comptes);
    // Choosing the count by type sets the title that is looked for after reopening, as proof that
    // the earlier count is still there.
    comptes->CmdType->click();
    comptes->CmdFermer->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Still alive although the deferred deletions were handled: the button only hid the window.
    ASSERT_TRUE(comptes);
    EXPECT_FALSE(comptes->isVisible());
    VolyraMain::Ouvre("MnuMaiCom", &w);
    EXPECT_EQ(VolyraMain::Instance("Voly_Com"), comptes.data());
    EXPECT_EQ(comptes->windowTitle(), QString("Comptage par Type"));
    EXPECT_TRUE(comptes->CmdPrint->isVisible());
    // This is the close box, as opposed to the button above, and here the window must be gone
    // after the deferred event.
    comptes->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(comptes.isNull());
    VolyraMain::EnregistreFenetre("Voly_Com", {});
}

TEST_F(Main, TheCountsFollowADataWindowAsSoonAsItCloses) {
    VolyraRaces::EnregistreFenetres(VolyraMain::EnregistreFenetre);
    VOLYRA w;
    w.Form_Load({livree});
    ASSERT_TRUE(w.TexteTitre().contains("\n0 Animaux"));
    VolyraMain::Ouvre("MnuMainAni", &w);
    QWidget* races = VolyraMain::Instance("Voly_Ani");
    ASSERT_TRUE(races && races->isVisible());
    // The row is added behind the window's back while the races window is open, so the new count
    // in the title can only come from the refresh that its closing triggers.
    Db.Execute("INSERT INTO Animaux (CodeAni, Nom) VALUES ('110101', 'Coq Gaulois')");
    races->close();
    EXPECT_TRUE(w.TexteTitre().contains("\n1 Animaux")) << w.TexteTitre().toStdString();
    VolyraMain::EnregistreFenetre("Voly_Ani", {});
}

// "Ventes" opens the sale desk, modal, and its close returns to the main window.
TEST_F(Main, TheSalesMenuOpensTheSaleDesk) {
    VolyraSales::EnregistreFenetres(VolyraMain::EnregistreFenetre);
    VOLYRA w;
    w.Form_Load({livree});
    QString titre;
    // Opening a modal window does not return until it is closed, so the check is queued beforehand
    // and runs inside that window's own event loop. The desk has to be closed there, or the test
    // would never go on.
    QTimer::singleShot(0, [&] {
        QWidget* desk = VolyraMain::Instance("Voly_Ven");
        ASSERT_NE(desk, nullptr);
        titre = desk->windowTitle();
        EXPECT_TRUE(desk->isModal());
        desk->close();
    });
    VolyraMain::Ouvre("MnuVenGen", &w);
    EXPECT_EQ(titre, "Ventes Cages");
    // Closed, it is unloaded: the next opening loads it again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(VolyraMain::Instance("Voly_Ven"), nullptr);
    VolyraMain::EnregistreFenetre("Voly_Ven", {});
}

// "Envoi mail en attente" opens the mail queue of the confirmations, modal; without the mail
// program it shows nothing.
TEST_F(Main, TheWaitingMailsEntryOpensTheMailQueue) {
    VolyraLetters::EnregistreFenetres(VolyraMain::EnregistreFenetre);
    VOLYRA w;
    w.Form_Load({livree});
    QAction* entree = w.findChild<QAction*>("MnuModuleMailWait");
    ASSERT_NE(entree, nullptr);
    // The first attempt runs without a mail program configured: neither a window nor a message may
    // appear.
    entree->trigger();
    EXPECT_EQ(VolyraMain::Instance("frmSendDoc"), nullptr);
    EXPECT_TRUE(dialogs.Asked().empty());

    // An empty file is enough to stand for the mail program, as the test never runs it. The second
    // attempt differs from the first only in this file and the registry value naming it.
    const QString programme = home.folder("bin") + "/PostRunner3";
    QFile f(programme);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    registry::Key cle;
    ASSERT_TRUE(
        BaseDeRegistre::CreeCleRegistre(HKEY_CURRENT_USER, ModPostRunner2::CleRegistrePostRunner(), cle));
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, ModPostRunner2::CleRegistrePostRunner(),
                                       "Programme", programme);
    QString titre, document;
    bool modale = false;
    // Queued before the trigger, for the queue window blocks it. The values are copied out while
    // the window exists and compared after it has closed.
    QTimer::singleShot(0, [&] {
        auto* queue = qobject_cast<frmSendDoc*>(VolyraMain::Instance("frmSendDoc"));
        ASSERT_NE(queue, nullptr);
        titre = queue->windowTitle();
        document = queue->NomDocument;
        modale = queue->isModal();
        queue->close();
    });
    entree->trigger();
    EXPECT_EQ(titre, "Envoi Document par Mail");
    EXPECT_EQ(document, "Confirmation");
    EXPECT_TRUE(modale);
    EXPECT_FALSE(dialogs.Texts().contains(VolyraMain::TexteNonDisponible("Envoi Document par Mail")));
    VolyraMain::EnregistreFenetre("frmSendDoc", {});
    // Registering the letters windows also fills global links, and the path of the mail program is
    // global too. Both are put back so that later tests start without them.
    ModVOLYRA::LiensVeterinaire() = {};
    ModPostRunner2::PgmPostRunner = "AUCUN";
}

// "Lettre Confirmation" and "Lettre Retour" open the letters window in their mode; opened in the
// other mode it is loaded again.
TEST_F(Main, TheLetterEntriesOpenTheLettersWindowInTheirMode) {
    VolyraLetters::EnregistreFenetres(VolyraMain::EnregistreFenetre);
    VOLYRA w;
    w.Form_Load({livree});
    ASSERT_TRUE(BaseOuverte);
    struct Cas {
        const char* entree;
        int mode;
        const char* legende;
    } cas[] = {{"MnuGenLet", 1, "Lettre Confirmation Inscription"},
               {"MnuVenLettre", 2, "Lettre Retour Cage => Eleveur"},
               {"MnuGenLet", 1, "Lettre Confirmation Inscription"}};
    // The modes run 1, 2, 1, so each round meets a window left open in the other mode and forces a
    // reload, in both directions.
    for (const Cas& c : cas) {
        ASSERT_NE(w.findChild<QAction*>(c.entree), nullptr) << c.entree;
        VolyraMain::Ouvre(c.entree, &w);
        // The replaced window waits for its deferred deletion. Handling that first ensures the
        // instance looked up next is the new window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* lettres = qobject_cast<Voly_Let*>(VolyraMain::Instance("Voly_Let"));
        ASSERT_NE(lettres, nullptr) << c.entree;
        EXPECT_TRUE(lettres->isVisible());
        EXPECT_EQ(lettres->Mode, c.mode);
        EXPECT_EQ(lettres->windowTitle(), c.legende);
    }
    EXPECT_FALSE(dialogs.Texts().contains(VolyraMain::TexteNonDisponible("Impression Lettre")));
    EXPECT_TRUE(dialogs.Asked(ui::Question::ErrorBox).empty()) << dialogs.Texts().join("|").toStdString();
    VolyraMain::Instance("Voly_Let")->close();
    VolyraMain::EnregistreFenetre("Voly_Let", {});
    VolyraMain::EnregistreFenetre("frmSendDoc", {});
    ModVOLYRA::LiensVeterinaire() = {};
}

// With every subsystem registered, no entry of the main window is left to the "not yet
// available" notice.
TEST_F(Main, EveryEntryOpensAWindowOfItsSubsystem) {
    VolyraMain::EnregistreSousSystemes();
    // An entry without a factory would fall back to the notice, so a missing registration is
    // reported with the entry's name and the name of its window.
    for (const VolyraMain::Entree& e : VolyraMain::Entrees())
        EXPECT_TRUE(VolyraMain::FabriqueDe(e.fenetre))
            << e.nom.toStdString() << " " << e.fenetre.toStdString();
    // Every factory and every group of links is emptied again, because other tests count on
    // windows that are not registered.
    for (const VolyraMain::Entree& e : VolyraMain::Entrees()) VolyraMain::EnregistreFenetre(e.fenetre, {});
    ModVOLYRA::Liens() = {};
    ModVOLYRA::LiensJuge() = {};
    ModVOLYRA::LiensCage() = {};
    ModVOLYRA::LiensListe() = {};
    ModVOLYRA::LiensVeterinaire() = {};
}

TEST_F(Main, ExporterVersWordOpensTheAddressExport) {
    VolyraLists::EnregistreFenetres(VolyraMain::EnregistreFenetre);
    VOLYRA w;
    w.Form_Load({livree});
    QAction* exporte = w.findChild<QAction*>("MnuFicExp");
    ASSERT_NE(exporte, nullptr);
    // This window is not modal, so the trigger returns at once and the window can be examined
    // directly, without a timer.
    exporte->trigger();
    QWidget* e = VolyraMain::Instance("Voly_Exp");
    ASSERT_TRUE(e && e->isVisible());
    EXPECT_EQ(e->windowTitle(), "Exportation vers Word");
    EXPECT_TRUE(dialogs.Asked(ui::Question::MsgBox).empty());
    e->close();
    VolyraMain::EnregistreFenetre("Voly_Exp", {});
    VolyraMain::EnregistreFenetre("Voly_Lvt", {});
    ModVOLYRA::LiensListe() = {};
}

// --- cage list ----------------------------------------------------------------------------------

class ListeCage : public Main {
protected:
    // The database is opened with Init_Files alone, so the list can be tested without a main
    // window. The call to enregistreur() is made for its effect: print jobs go to the recorder,
    // whose content the tests read.
    void SetUp() override {
        Main::SetUp();
        NomBase = livree;
        Init_Files();
        ASSERT_TRUE(BaseOuverte);
        enregistreur();
        NomAssociation = "Club Avicole";
        MargeGauche = 10;
        ModVOLYRA::NomPolice = "Arial";
        ModVOLYRA::TaillePolice = 10;
    }
    // Builds one cage for each rule: cage 2 is complete, cage 3 has a race code that does not
    // exist, and cage 1 has an unknown size code. They are inserted in the order 2, 3, 1, so
    // reading in cage order is a real requirement.
    void TroisCages() {
        Db.Execute("INSERT INTO Animaux (CodeAni, Nom) VALUES ('110101', 'Coq Gaulois')");
        Db.Execute("INSERT INTO TypeCage (Type, Nom) VALUES ('S', 'Simple')");
        Db.Execute("INSERT INTO Tables (Pos, Arg, Txt) VALUES ('TC', 'G', 'Grande')");
        const char* cages =
            "INSERT INTO InsDet (CodeEle, CodeAni, Taille, Type, Seq, NCage) VALUES (?, ?, ?, ?, ?, ?)";
        Db.Execute(cages, {1, "110101", "G", "S", 1, 2});
        Db.Execute(cages, {1, "999999", "G", "S", 3, 3});
        Db.Execute(cages, {1, "110101", "Z", "S", 2, 1});
        // The database assigns CageID, so it has to be read back before rings can be attached to
        // the cage.
        const QVariant id = Db.OpenRecordset("SELECT CageID FROM InsDet WHERE NCage = 2").Value("CageID");
        for (const char* n : {"FR-1", "FR-2", "FR-3"})
            Db.Execute("INSERT INTO Bague (CageID, NBague) VALUES (?, ?)", {id, n});
        // The cage without a race row has a ring too, its CageID between the two others': it goes
        // to no other line.
        const QVariant sansRace =
            Db.OpenRecordset("SELECT CageID FROM InsDet WHERE NCage = 3").Value("CageID");
        Db.Execute("INSERT INTO Bague (CageID, NBague) VALUES (?, ?)", {sansRace, "FR-9"});
        // The data is closed and opened again, so the list works on what was stored. Init_Files
        // runs a second time here, which is why the margin is set once more after it.
        FermeBase();
        Init_Files();
        MargeGauche = 10;
    }
    // Returns the texts of the last job in the order they were drawn. Empty texts are left out, so
    // a blank cell takes no position in the result.
    QStringList lignes() const {
        QStringList out;
        for (const print::RecordedOp& op : enregistreur().Last().ops)
            if (op.kind == print::RecordedOp::Text && !op.text.isEmpty()) out << op.text;
        return out;
    }
};

TEST_F(ListeCage, TheColumnsFollowThePrintableWidth) {
    // The width is in twips and the margin in millimetres: 11338 twips are about 200 mm. The
    // results are column positions in millimetres, which the printing tests multiply by
    // TwipsParMillimetre.
    const VolyraMain::Colonnes c = VolyraMain::CalculeColonnes(11338, 10);
    EXPECT_EQ(c.B1, 21);
    EXPECT_EQ(c.B2, 43);
    EXPECT_EQ(c.B3, 110);
    EXPECT_EQ(c.B4, 155);
}

TEST_F(ListeCage, TheRowsAreReadInCageOrderWithTheirRings) {
    TroisCages();
    std::vector<VolyraMain::LigneCage> cages;
    ASSERT_TRUE(VolyraMain::LitListeCages(cages));
    ASSERT_EQ(cages.size(), 2u); // cage 3 has no race row
    EXPECT_EQ(cages[0].NCage, 1);
    EXPECT_EQ(cages[0].Type, "Simple");
    EXPECT_EQ(cages[0].Animal, "Coq Gaulois");
    EXPECT_EQ(cages[0].Taille, ""); // unknown size
    EXPECT_TRUE(cages[0].Bagues.isEmpty());
    EXPECT_EQ(cages[1].NCage, 2);
    EXPECT_EQ(cages[1].Taille, "Grande");
    // Three rings and no more: "FR-9" belongs to the cage that was left out and must not slip into
    // a neighbouring line.
    EXPECT_EQ(cages[1].Bagues, (QStringList{"FR-1", "FR-2", "FR-3"}));
    EXPECT_TRUE(dialogs.Asked().empty());
    EXPECT_TRUE(enregistreur().Jobs().empty());
}

TEST_F(ListeCage, ThreeCagesPrintTwoLinesWithRingsOnTheirLine) {
    TroisCages();
    dialogs.AnswerPrinter({});
    VolyraMain::MnuGenLst_Click(nullptr);
    ASSERT_EQ(enregistreur().Jobs().size(), 1u);
    EXPECT_TRUE(enregistreur().Last().ended);
    const QStringList t = lignes();
    ASSERT_GE(t.size(), 8);
    EXPECT_EQ(t[0], "Club Avicole");
    EXPECT_TRUE(t[1].startsWith("Liste cage le : "));
    // After the club name and the dated title come the five headings, at positions 2 to 6, so the
    // rows begin at position 7.
    EXPECT_EQ(t.mid(2, 5), (QStringList{"N°", "Type", "Animaux", "Taille", "N° Bague"}));
    // Cage 1 (unknown size: blank), then cage 2 with its three rings, each followed by a blank,
    // one after the other; cage 3 has no race row.
    EXPECT_EQ(t.mid(7), (QStringList{" 1 ", "Simple", "Coq Gaulois", " 2 ", "Simple", "Coq Gaulois", "Grande",
                                     "FR-1 FR-2 FR-3 "}));
    const print::RecordedOp* bague = enregistreur().Last().FindText("FR-1 FR-2 FR-3 ");
    const print::RecordedOp* cage = enregistreur().Last().FindText(" 2 ");
    ASSERT_TRUE(bague && cage);
    // Rings are drawn on the same height as their cage number, and the horizontal positions may
    // differ by one twip from rounding.
    EXPECT_EQ(bague->from.y(), cage->from.y());
    const VolyraMain::Colonnes c = VolyraMain::CalculeColonnes(print::printer().ScaleWidth(), 10);
    EXPECT_NEAR(bague->from.x(), c.B4 * print::TwipsParMillimetre, 1);
    EXPECT_NEAR(cage->from.x(), 10 * print::TwipsParMillimetre, 1);
}

// With the longest values its fields take (a four-digit cage, the longest cage type, a
// 40-character race, a long size's text, three 20-character rings), the list read back from its
// PDF on both routes of the print dialog, over two pages: no two words overlap, none leaves the
// paper or its column, and each ring prints whole, the rings that do not fit beside the first
// going on under it.
TEST_F(ListeCage, EveryCellStaysInItsColumnWithTheLongestValues) {
    if (!pdfwords::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is needed";
    Db.Execute(
        "INSERT INTO Animaux (CodeAni, Nom) VALUES ('110101', 'Petit Papillon Tricolore Noir-jaune sur')");
    Db.Execute("INSERT INTO TypeCage (Type, Nom) VALUES ('D', 'Cage double grillagé')");
    Db.Execute("INSERT INTO Tables (Pos, Arg, Txt) VALUES ('TC', 'G', 'Grande race lourde de plus de 5 kg')");
    // Sixty cages, 9940 to 9999, with three rings each give the 180 ring words counted further
    // down.
    const QStringList bagues = {"FR-2026-AB-123456789", "FR-2026-AB-987654321", "FR-2026-AB-555555555"};
    // Enough cages for a second page, where a cage's further ring lines must not pass the foot.
    for (int n = 9940; n <= 9999; ++n) {
        Db.Execute(
            "INSERT INTO InsDet (CodeEle, CodeAni, Taille, Type, Seq, NCage) VALUES (1, '110101', 'G', "
            "'D', ?, ?)",
            {n - 9939, n});
        const QVariant id =
            Db.OpenRecordset("SELECT CageID FROM InsDet WHERE NCage = ?", dao::dbOpenSnapshot, {n}).Value(0);
        for (const QString& b : bagues)
            Db.Execute("INSERT INTO Bague (CageID, NBague) VALUES (?, ?)", {id, b});
    }
    FermeBase();
    Init_Files();
    MargeGauche = 10;
    QTemporaryDir dossier;
    // The first round names the output file in the dialog's answer; the second replaces the
    // printer's backend with one that writes to a file. Both must give the same layout.
    for (bool fichierImprimante : {false, true}) {
        SCOPED_TRACE(fichierImprimante ? "the printer's PDF file" : "the print dialog's PDF file");
        const QString pdf = dossier.filePath(fichierImprimante ? "imprimante.pdf" : "dialogue.pdf");
        ui::PrinterChoice choix;
        if (fichierImprimante)
            print::printer().SetBackend(print::SystemPrinterToFile(pdf));
        else
            choix.outputFile = pdf;
        dialogs.AnswerPrinter(choix);
        VolyraMain::MnuGenLst_Click(nullptr);
        dialogs.Clear();
        const std::vector<pdfwords::Word> mots = pdfwords::Words(pdf);
        ASSERT_FALSE(mots.empty());
        EXPECT_EQ(pdfwords::Overlapping(mots), QStringList());
        EXPECT_EQ(pdfwords::OffThePage(mots, pdfwords::PageSize(pdf)), QStringList());
        EXPECT_EQ(pdfwords::TooClose(mots), QStringList());
        EXPECT_EQ(pdfwords::Smaller(mots, ModVOLYRA::TailleLisible), QStringList());
        EXPECT_GE(pdfwords::Info(pdf, "Pages").toInt(), 2);
        EXPECT_EQ(pdfwords::Cut(mots, bagues), QStringList());
        EXPECT_EQ(std::count_if(mots.begin(), mots.end(),
                                [&](const pdfwords::Word& w) { return bagues.contains(w.text); }),
                  180);
        // Each word of a cage's line between the boundaries of its column, from the headings down.
        print::Printer& p = print::printer();
        const VolyraMain::Colonnes c = VolyraMain::CalculeColonnes(p.ScaleWidth(), 10);
        // The PDF measures from the edge of the paper, while the program's coordinates start at
        // the printable area. The left edge of that area is therefore added before dividing by 20,
        // the number of twips in a point: a 10 mm margin is about 567 twips, or 28.3 points, plus
        // the offset.
        const double gaucheZone = p.backend().PrintableArea(print::OrientationPortrait).left();
        std::vector<double> bornes;
        for (double mm : {10.0, double(c.B1), double(c.B2), double(c.B3), double(c.B4)})
            bornes.push_back((mm * print::TwipsParMillimetre + gaucheZone) / 20);
        bornes.push_back((p.ScaleWidth() + gaucheZone) / 20);
        const pdfwords::Word* tete = pdfwords::Find(mots, "Animaux");
        ASSERT_TRUE(tete);
        QStringList hors;
        for (const pdfwords::Word& w : mots) {
            // Skips the heading line and what stands above it; one point of tolerance absorbs
            // small differences in height between words on that line.
            if (w.box.top() <= tete->box.top() + 1) continue;
            // The box is narrowed by 0.15 points on each side, so a word that merely touches a
            // boundary does not count as crossing it.
            const QRectF b = w.box.adjusted(0.15, 0, -0.15, 0);
            bool coupe = b.left() < bornes.front() || b.right() > bornes.back();
            for (double x : bornes) coupe = coupe || (b.left() < x && b.right() > x);
            if (coupe) hors << w.text;
        }
        EXPECT_EQ(hors, QStringList()) << "words across a column's boundary";
    }
}

// The rows are read before anything is asked, so an empty list ends with a message and the user
// never has to choose a printer for nothing.
TEST_F(ListeCage, NoCageGivesAMessageAndNoPrinterDialog) {
    VolyraMain::MnuGenLst_Click(nullptr);
    EXPECT_TRUE(dialogs.Asked(ui::Question::ChoosePrinter).empty());
    ASSERT_EQ(dialogs.Asked(ui::Question::MsgBox).size(), 1u);
    EXPECT_TRUE(dialogs.Asked(ui::Question::MsgBox)[0].text.startsWith("Aucune cage"));
    EXPECT_TRUE(dialogs.Asked(ui::Question::Message).empty());
    EXPECT_TRUE(enregistreur().Jobs().empty());
}

// The main window is disabled while the list prints: enabling it again gives every menu back the
// state it had, so the sales stay closed before the numbering.
TEST_F(ListeCage, TheMenusKeepTheirStatesAfterTheList) {
    TroisCages();
    VOLYRA fenetre;
    // Sets the menus for an open database without going through Form_Load, as the fixture has
    // already opened it.
    fenetre.EtatAvecFichier();
    ASSERT_FALSE(NumerotationFaite);
    ASSERT_FALSE(EstActif("MnuVen"));
    dialogs.AnswerPrinter({});
    VolyraMain::MnuGenLst_Click(&fenetre);
    ASSERT_EQ(enregistreur().Jobs().size(), 1u);
    EXPECT_TRUE(fenetre.isEnabled());
    // Both the recorded state and the menu object itself are checked, as enabling the window could
    // restore one and not the other.
    EXPECT_FALSE(EstActif("MnuVen"));
    EXPECT_FALSE(fenetre.findChild<QMenu*>("MnuVen")->isEnabled());
    EXPECT_TRUE(EstActif("MnuGen"));
    EXPECT_TRUE(EstActif("MnuMain"));
    EXPECT_FALSE(EstActif("MnuGenAfe"));
}

TEST_F(ListeCage, CancellingThePrinterOrTheProgressPrintsNothing) {
    TroisCages();
    // First half: the printer dialog is cancelled, so no job starts and the window must be usable
    // again.
    dialogs.Cancel();
    VOLYRA fenetre;
    VolyraMain::MnuGenLst_Click(&fenetre);
    EXPECT_TRUE(enregistreur().Jobs().empty());
    EXPECT_TRUE(fenetre.isEnabled());

    dialogs.AnswerPrinter({}).Answer(ui::vbYes); // then "Voulez vous vraiment Annuler": Oui
    // The click has to happen while the list prints, so it is queued beforehand and runs when the
    // printing lets events through. The progress window is found by its object name among the
    // top-level windows.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "Voly_Ann") w->findChild<QPushButton*>("CmdAnn")->click();
    });
    VolyraMain::MnuGenLst_Click(&fenetre);
    ASSERT_EQ(enregistreur().Jobs().size(), 1u);
    // The job had already begun, so it exists in the recorder, but as killed and not as ended: its
    // pages are not to come out.
    EXPECT_TRUE(enregistreur().Last().killed);
    EXPECT_TRUE(fenetre.isEnabled());
}

// --- message box --------------------------------------------------------------------------------

TEST_F(Main, TheMessageBoxButtonsAndAnswersByStyle) {
    // For each style: the visible captions, the answer of the first button and the answer when the
    // box is closed without a button. A lone "Ok" answers 6, the same as "Oui"; closing a yes/no
    // box counts as "Non", 7.
    struct Cas {
        int style;
        QStringList legendes;
        int premiere;
        int fermee;
    };
    for (const Cas& c : {Cas{0, {"Ok"}, 6, 6}, Cas{4, {"Oui", "Non"}, 6, 7},
                         Cas{2, {"Abandonner", "Réessayer", "Ignorer"}, 3, 3}}) {
        VolyraMain::FrmMessage box;
        box.Prepare("Texte", "Titre", c.style);
        QStringList vues;
        for (QPushButton* b : box.Cmd)
            if (!b->isHidden()) vues << b->text();
        EXPECT_EQ(vues, c.legendes);
        EXPECT_EQ(box.windowTitle(), "Titre");
        // Read before any click, this is the answer that Prepare has put in place for a box closed
        // by its frame.
        EXPECT_EQ(box.Reponse(), c.fermee) << c.style; // closed without a button
        box.Cmd_Click(0);
        EXPECT_EQ(box.Reponse(), c.premiere);
    }
    VolyraMain::FrmMessage box;
    box.Prepare("Court", "T", 2);
    // With three buttons the answers run on from 3, so the second one, "Réessayer", gives 4.
    box.Cmd_Click(1);
    EXPECT_EQ(box.Reponse(), 4);
}

// The program's box belongs to the window the user works in, not to the main window, and gives
// it the focus back when it closes.
TEST_F(Main, TheMessageBoxGivesTheFocusBackToTheWindowItWasShownFrom) {
    VolyraMain::DialoguesVolyra dialogues;
    QWidget principale;
    dialogues.SetOwner(&principale);
    principale.show();
    QWidget saisie;
    auto* zone = new QLineEdit(&saisie);
    saisie.show();
    saisie.activateWindow();
    zone->setFocus();
    // Activation comes from the window system and may arrive late. The box takes its parent from
    // the active window, so the test waits until the input window really is active.
    ASSERT_TRUE(ui::test::Attend([&] { return QApplication::activeWindow() == &saisie; }));
    QWidget* parent = nullptr;
    // Message blocks until it is answered, so the timer looks at the modal box from within, notes
    // its parent and presses the first button.
    QTimer::singleShot(50, [&parent] {
        auto* box = dynamic_cast<VolyraMain::FrmMessage*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        parent = box->parentWidget();
        box->Cmd_Click(0);
    });
    EXPECT_EQ(dialogues.Message("Prix à Zéros", "Ventes", ui::MessageOk), 6);
    EXPECT_EQ(parent, &saisie);
    EXPECT_TRUE(ui::test::Attend([&] { return QApplication::activeWindow() == &saisie; }));
    EXPECT_EQ(QApplication::focusWidget(), zone);
}

TEST_F(Main, AWideOrLongMessageGrowsTheBox) {
    VolyraMain::FrmMessage court;
    court.Prepare("Court", "T", 0);
    EXPECT_EQ(court.width(), 4770 / TwipsParPixel);
    VolyraMain::FrmMessage large;
    large.Prepare(QString(300, 'W'), "T", 0);
    // A wide text sets the label's width, and the box follows with 500 twips to spare; a short
    // text keeps the design width of 4770 twips.
    EXPECT_EQ(large.width(), large.LblMes->width() + 500 / TwipsParPixel);
    VolyraMain::FrmMessage haut;
    haut.Prepare("1\r\n2\r\n3\r\n4\r\n5", "T", 0);
    EXPECT_GT(haut.height(), court.height());
    // The buttons are placed from the bottom edge, 855 twips above it, so they move down with a
    // taller box instead of being covered by the text.
    EXPECT_EQ(haut.Cmd[0]->y(), haut.height() - 855 / TwipsParPixel);
}

// The extension says picture but the content is text, so the refusal must come from the attempt to
// load it. The title stays unchanged after the failure.
TEST_F(Main, ThePictureWindowRefusesAFileThatIsNoPicture) {
    QFile f(home.path() + "/pas_une_image.jpg");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("texte");
    f.close();
    VolyraMain::frmImage image;
    EXPECT_THROW(image.ChargeImage(f.fileName()), ModGestionErr::Erreur);
    EXPECT_EQ(image.windowTitle(), "Form1");
}

// Every window of the main program shows its captions whole on screen: the main window on each
// page and frame in each language, and its dialogs on each of their pages. Status texts, paths, sizes,
// versions and the message's text are data, as is a folder option that shows its folder.
TEST_F(Main, EveryWindowShowsItsCaptionsWhole) {
    using Donnees = QList<const QWidget*>;
    // Compares the list of cut captions with an empty one, so a failure names each caption along
    // with the state in which it was found. Widgets passed as data are left out, as their text has
    // no fixed length.
    const auto verifie = [](const QWidget& w, const Donnees& donnees, const std::string& etat) {
        EXPECT_EQ(ui::test::LegendesCoupees(&w, donnees), QStringList()) << etat;
    };
    {
        VOLYRA w;
        w.show();
        w.Form_Load({livree});
        ASSERT_TRUE(BaseOuverte);
        const Donnees donnees = {w.findChild<QLabel*>("Panel1"), w.findChild<QLabel*>("LblTitre"), w.LblFree,
                                 w.LblInit};
        auto* onglets = w.findChild<QTabWidget*>("OngMnu");
        // In each of its languages.
        for (int langue = 0; langue < 3; ++langue) {
            w.MnuLan_Click(langue);
            const std::string l = " langue " + std::to_string(langue);
            for (int page = 0; page < onglets->count(); ++page) {
                onglets->setCurrentIndex(page);
                verifie(w, donnees, "page " + std::to_string(page) + l);
            }
            // The second option brings up the field for another name, so its captions are checked
            // too; the first option is then restored for the next round.
            w.OptCopie[1]->click();
            verifie(w, donnees, "copy with another name" + l);
            w.OptCopie[0]->click();
            onglets->setCurrentIndex(0);
            // The answer is queued before the click, because the question about a copy comes first
            // and the frame for a new show appears only after it.
            dialogs.Answer(ui::vbNo); // no copy first
            w.MnuFicInit_Click();
            ASSERT_TRUE(w.findChild<QWidget*>("FrameInit")->isVisible());
            verifie(w, donnees, "new show" + l);
            // Leaves the frame again, so the protection frame is opened from the normal state; the
            // same is done with CmdSecAnn at the end of the round.
            w.CmdAnn->click();
            w.MnuFicSec_Click();
            w.CmdSecChange_Click();
            ASSERT_TRUE(w.LblSec[2]->isVisible());
            verifie(w, donnees, "protection" + l);
            w.CmdSecAnn->click();
        }
        w.MnuLan_Click(0);
        // The about box shows the database's frame while one is open.
        const auto a = std::make_unique<Voly_Abo>(&w);
        a->show();
        verifie(*a, {a->lblTitle, a->lblVersion, a->LblV, a->LblVVoly}, "Voly_Abo");
        a->hide();
        FermeBase();
    }
    // A state is described by a name and a function that builds the window. The function also adds
    // the widgets that hold data to the list it is given, since these exist only once the window
    // does.
    struct Cas {
        std::string etat;
        std::function<std::unique_ptr<QWidget>(Donnees&)> ouvre;
    };
    std::vector<Cas> cas;
    for (const int page : {0, 1, 2, 4, 5, 6})
        cas.push_back({"FrmAsstCopie " + std::to_string(page), [page](Donnees&) -> std::unique_ptr<QWidget> {
                           auto d = std::make_unique<FrmAsstCopie>(nullptr, false);
                           d->Montre(page);
                           return d;
                       }});
    for (const int style : {0, 4, 2})
        cas.push_back(
            {"FrmMessage " + std::to_string(style), [style](Donnees& d) -> std::unique_ptr<QWidget> {
                 auto m = std::make_unique<VolyraMain::FrmMessage>();
                 m->Prepare("Texte", "Titre", style);
                 d << m->LblMes;
                 return m;
             }});
    for (int page = 0; page < 3; ++page)
        cas.push_back(
            {"frmParametrage " + std::to_string(page), [page](Donnees& d) -> std::unique_ptr<QWidget> {
                 auto p = std::make_unique<frmParametrage>();
                 // Only the frame of the page under test is shown, set directly instead of
                 // clicking through the wizard.
                 for (QWidget* f : p->Frame) f->setVisible(f == p->Frame[page]);
                 for (const auto* options : {&p->OptJobFolder, &p->OptDocFolder})
                     for (const QRadioButton* o : *options)
                         if (o->text() == o->property("dossier").toString()) d << o;
                 d << p->LblJob[0] << p->LblJob[1] << p->LblDoc[0] << p->LblDoc[1];
                 return p;
             }});
    cas.push_back({"frmShortCut", [](Donnees& d) -> std::unique_ptr<QWidget> {
                       auto s = std::make_unique<frmShortCut>();
                       // A row is chosen and its click handler called by hand, so the descriptions
                       // are filled before the window is measured.
                       s->Lst1->setCurrentRow(1);
                       s->Lst1_Click();
                       d << s->LblDes[0] << s->LblDes[1];
                       return s;
                   }});
    cas.push_back(
        {"frmSociete", [](Donnees&) -> std::unique_ptr<QWidget> { return std::make_unique<frmSociete>(); }});
    for (const Cas& c : cas) {
        // The list starts empty for each window, so no pointer to a widget of an earlier,
        // destroyed window remains in it.
        Donnees donnees;
        const std::unique_ptr<QWidget> w = c.ouvre(donnees);
        w->show();
        verifie(*w, donnees, c.etat);
    }
}

// Every control of each button page stands whole within its page (a button set past its bottom
// shows only as a sliver under the tab's edge).
TEST_F(Main, EveryControlOfTheButtonPagesStandsWithinItsPage) {
    VOLYRA w;
    w.show();
    w.Form_Load({livree});
    ASSERT_TRUE(BaseOuverte);
    auto* onglets = w.findChild<QTabWidget*>("OngMnu");
    for (int page = 0; page < onglets->count(); ++page) {
        onglets->setCurrentIndex(page);
        const QWidget* p = onglets->widget(page);
        // Geometry is relative to the parent, so only direct children can be compared with the
        // page's own rectangle.
        for (const QWidget* c : p->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(p->rect().contains(c->geometry()))
                << "page " << page << " " << c->objectName().toStdString() << " " << c->y() + c->height()
                << " > " << p->height();
    }
    FermeBase();
}

// --- the program --------------------------------------------------------------------------------

QString ProgrammeVolyra4() {
#ifdef VOLYRA_BIN_DIR
    // When the build defines the folder, it is a string literal that the preprocessor joins to the
    // name; otherwise the same name is looked up in the environment at run time.
    return QStringLiteral(VOLYRA_BIN_DIR "/Volyra4");
#else
    return qEnvironmentVariable("VOLYRA_BIN_DIR") + "/Volyra4";
#endif
}

// The program in a child process, ended by a termination request while a modal box is open.
class Terminaison : public Main {
protected:
    QProcess p;
    // A failed assertion can leave the test with the program still running. It is killed here,
    // with up to five seconds to disappear, so that no process outlives the test.
    ~Terminaison() override {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
    // An empty text stands for a log that does not exist yet, so the waiting loop can call this
    // from the first moment. The file name depends on the current month.
    QString log() const {
        QFile f(ModVOLYRA::NomLogMensuel(job, QDate::currentDate()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void demarre(const QStringList& arguments) {
        ASSERT_TRUE(QFile::exists(ProgrammeVolyra4()));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child create real windows and modal boxes without a
        // display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(ProgrammeVolyra4(), arguments);
        ASSERT_TRUE(p.waitForStarted(10000));
    }
    // Waits until the log holds the text, then a little more for the box to be under way.
    bool attend(const QString& texte) {
        // At most 300 rounds of 50 ms, about 15 seconds. waitForFinished serves as the pause and
        // lets the process be watched meanwhile.
        for (int i = 0; i < 300; ++i) {
            if (log().contains(texte)) {
                // The log line is written before the box is fully up, hence the additional 300 ms.
                // If the program ends by itself in that time, the result is false, since there
                // would be nothing left to terminate.
                p.waitForFinished(300);
                return p.state() == QProcess::Running;
            }
            p.waitForFinished(50);
        }
        return false;
    }
    // Exit code 0 alone could hide an end that skipped the closing steps, so the last line of the
    // log must also be the one written by the regular end.
    void termineEtVerifie() {
        p.terminate();
        ASSERT_TRUE(p.waitForFinished(10000)) << log().toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_TRUE(log().trimmed().endsWith("Fermeture Programme")) << log().toStdString();
    }
};

TEST_F(Terminaison, DuringTheFirstRunWizardTheProgramEndsAndTheFirstPassStays) {
    // dejaParametre is left out on purpose here, so the program stops in its wizard.
    demarre({});
    ASSERT_TRUE(attend("Paramètrage car 1er passage")) << log().toStdString();
    termineEtVerifie();
    // Nothing was chosen yet: the next start still looks for the default database.
    EXPECT_EQ(profile::GetPrivateProfileString("VOLYRA", "Fichier", "AUCUN", 2048, job + "Volyra.INI"),
              "AUCUN");
}

TEST_F(Terminaison, AQuestionOverTheMainWindowIsClosedAndTheProgramEnds) {
    dejaParametre();
    // A file that is no database: the opening's message waits for the user.
    const QString faux = home.folder("shows") + "Faux.mdb";
    QFile f(faux);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("pas une base de donnée");
    f.close();
    // The file exists, so the command line is accepted; the failure comes only on opening, when
    // the main window is already there behind the message.
    demarre({faux});
    ASSERT_TRUE(attend("Ouverture base de donnée : " + faux)) << log().toStdString();
    termineEtVerifie();
}

TEST_F(Main, Volyra4StartsOffscreenOnAFixtureAndEndsCleanly) {
    const QString programme = ProgrammeVolyra4();
    ASSERT_TRUE(QFile::exists(programme)) << programme.toStdString();
    const QString fixture = base("Expo.mdb");
    dejaParametre(); // the first-run wizards would wait for the user
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(programme, {fixture});
    ASSERT_TRUE(p.waitForStarted(10000));
    // The main window has opened the database once the INI file names it.
    const QString ini = home.documents() + "/Volyra/Programme/Volyra.INI";
    bool ouverte = false;
    // Polls for up to about ten seconds and stops as soon as the stored path is the one passed on
    // the command line.
    for (int i = 0; i < 200 && !ouverte; ++i) {
        p.waitForFinished(50);
        ouverte = profile::GetPrivateProfileString("VOLYRA", "Fichier", "", 2048, ini) == fixture;
    }
    EXPECT_TRUE(ouverte) << p.readAllStandardError().toStdString();
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    // This value is checked after the process has finished, so it shows the state of the file that
    // the program leaves behind.
    EXPECT_EQ(profile::GetPrivateProfileString("VOLYRA", "MnuAff", "", 2048, ini), "0");
}

} // namespace

#include "main_tests.moc"
