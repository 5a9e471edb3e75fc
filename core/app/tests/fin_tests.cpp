/*
 * Checks how the program ends and what that leaves in the ini file and the log, then the open
 * dialog, the save messages and a few system queries. The tests set the program's global state
 * directly (recent list, current database, main window), run one function, and read back the ini
 * file, the log and the count of ends. Small window classes record their own closing. A dialog's
 * answer has to be queued before the call that asks for it.
 */
#include "core/app/fin.h"
#include "core/app/recents.h"
#include "core/app/systeme.h"
#include "core/app/testlook.h"
#include "core/app/tests/fixture.h"

#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>

using namespace ModVOLYRA;

namespace {

class Fin : public AppTest {};

// A database not yet listed pushes the others down and drops the third: D gives D, A, B. One
// already listed trades places with the first, so C gives C, B, A and not C, A, B.
TEST_F(Fin, RecentFilesOrder) {
    struct Case {
        const char* ouverte;
        std::array<QString, 3> attendu;
    } cases[] = {
        {"D", {"D", "A", "B"}},
        {"B", {"B", "A", "C"}},
        {"C", {"C", "B", "A"}},
        {"A", {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        FichiersRecents = {"A", "B", "C"};
        NomBase = c.ouverte;
        MajFichiersRecents();
        EXPECT_EQ(FichiersRecents, c.attendu) << c.ouverte;
    }
}

// Adding /a.mdb a second time neither duplicates its entry nor moves it to the front, so the count
// stays at 2.
TEST_F(Fin, RecentFileMenuEntries) {
    AjouteFichierRecent("/a.mdb");
    EXPECT_TRUE(fenetre.separateur);
    AjouteFichierRecent("/b.mdb");
    AjouteFichierRecent("/a.mdb");
    EXPECT_EQ(fenetre.menus, (QStringList{"/a.mdb", "/b.mdb"}));
    EXPECT_EQ(NbrMenuFichiers, 2);
}

TEST_F(Fin, TitleBlock) {
    EXPECT_EQ(TexteTitre("Club Avicole", 120, 45, 30, 210),
              "Club Avicole\n\nVOLYRA\n\n120 Animaux\n45 Eleveurs\n30 Engagés\n210 Cages");
}

// A window that notes its closing, as a data window runs its own closing code.
class Fenetre : public QWidget {
public:
    // Owned by the test, which must declare the list before the windows so that it outlives them.
    QStringList* journal;
    QString nom;
    bool refuse = false;
    Fenetre(QStringList* j, QString n) : journal(j), nom(std::move(n)) {
        ModFonction::FenetreChargee(this);
        show();
    }
    // The name is noted before any refusal, so a window that stays open still leaves a trace of
    // the attempt.
    void closeEvent(QCloseEvent* e) override {
        *journal << nom;
        if (refuse) e->ignore();
    }
};

TEST_F(Fin, TheEndSavesTheRecentFilesAndClosesEveryWindowLastFirst) {
    // Old values that must survive the end: slot 2 of the list holds "NON", which is not written
    // over the saved path, and page 3 leaves MnuAff alone.
    APIINI::WriteINIString("VOLYRA", "Fichier2", "/ancien2.mdb", FichierIni);
    APIINI::WriteINIString("VOLYRA", "MnuAff", "1", FichierIni);
    FichiersRecents = {"/a.mdb", "NON", "/c.mdb"};
    fenetre.page = 3;
    QStringList fermees;
    Fenetre premiere(&fermees, "premiere");
    Fenetre seconde(&fermees, "seconde");
    FinProgramme();
    EXPECT_EQ(ini("Fichier"), "/a.mdb");
    EXPECT_EQ(ini("Fichier2"), "/ancien2.mdb");
    EXPECT_EQ(ini("Fichier3"), "/c.mdb");
    EXPECT_EQ(ini("MnuAff"), "1"); // the copy page is never saved
    EXPECT_EQ(fermees, (QStringList{"seconde", "premiere"}));
    EXPECT_EQ(log().last(), "Fermeture Programme");
    EXPECT_EQ(fins, 1);
    EXPECT_TRUE(FermetureEnCours);
}

// Unlike "NON", the word "AUCUN" is written to the ini file as it stands.
TEST_F(Fin, TheEndWritesTheButtonPageAndRestoresThePdfPrinter) {
    FichiersRecents = {"AUCUN", "NON", "NON"};
    fenetre.page = 2;
    int restaure = 0;
    PdfActif = true;
    RestaurePdfCreator = [&] { ++restaure; };
    FinProgramme();
    // Both globals are put back by hand: the callback refers to the local counter, which is gone
    // once the test returns.
    PdfActif = false;
    RestaurePdfCreator = nullptr;
    EXPECT_EQ(ini("Fichier"), "AUCUN");
    EXPECT_EQ(ini("MnuAff"), "2");
    EXPECT_EQ(restaure, 1);
}

// A termination request while a box waits for the user: the box closes, a question that a
// window's closing code asks meanwhile closes too, and the end is the one of "Quitter".
TEST_F(Fin, ATerminationRequestClosesTheBoxesAndEndsAsQuitterDoes) {
    // Its closing code runs a nested event loop, so the close cannot finish until something closes
    // the question.
    class Questionneuse : public QWidget {
    public:
        int questions = 0;
        Questionneuse() {
            ModFonction::FenetreChargee(this);
            show();
        }
        void closeEvent(QCloseEvent*) override {
            QDialog question;
            question.setModal(true);
            question.exec();
            ++questions;
        }
    };
    FichiersRecents = {"/a.mdb", "NON", "NON"};
    Questionneuse fenetre;
    QDialog boite;
    // The zero timer fires only once exec() runs its loop, so the request arrives while the box is
    // really waiting.
    QTimer::singleShot(0, &boite, [] { FinSurDemande(); });
    EXPECT_EQ(boite.exec(), QDialog::Rejected);
    // Counted after the question's exec() returns, so 1 shows that the question was asked once and
    // did close.
    EXPECT_EQ(fenetre.questions, 1);
    EXPECT_EQ(fins, 1);
    EXPECT_EQ(ini("Fichier"), "/a.mdb");
    EXPECT_EQ(log().last(), "Fermeture Programme");
    EXPECT_TRUE(log().contains("Fin demandée par le système"));
    // The boxes of the program's later life are its own again.
    QDialog apres;
    // The delay leaves time for a closing still in force to reject this box before it is accepted.
    QTimer::singleShot(50, &apres, [&] { apres.accept(); });
    EXPECT_EQ(apres.exec(), QDialog::Accepted);
}

TEST_F(Fin, WithoutTheMainWindowTheEndWritesNoRecentDatabase) {
    Principale = nullptr;
    FinProgramme();
    EXPECT_EQ(ini("Fichier"), "ABSENT");
    EXPECT_EQ(log().last(), "Fermeture Programme");
}

// With both windows refusing, two are left and nothing ends; once only one refuses, a single
// window is left and the end runs.
TEST_F(Fin, CloseAllFromElsewhereEndsOnlyWhenAtMostOneWindowIsLeft) {
    QStringList fermees;
    Fenetre reste(&fermees, "reste");
    Fenetre autre(&fermees, "autre");
    reste.refuse = autre.refuse = true;
    ModFonction::FermeTout();
    EXPECT_EQ(fins, 0);
    autre.refuse = false;
    ModFonction::FermeTout();
    EXPECT_EQ(fins, 1);
}

TEST_F(Fin, CancellingTheOpenDialogKeepsTheDatabaseAndReopensTheLockDatabase) {
    const QString path = nouvelleBase();
    ecritLigne(path, "MP", "VOLYRA", "Club", 0, true);
    ouvre(path);
    ASSERT_TRUE(BaseOuverte);
    // The lock database is closed beforehand, so finding it open after the cancelled dialog proves
    // that the call reopened it.
    RsLook.Close();
    DbLook.Close();
    fenetre.CmDial.initDir = shows;
    dialogs.Cancel();
    Ouvre();
    EXPECT_EQ(NomBase, path);
    EXPECT_TRUE(DbLook.isOpen());
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    const ui::FileRequest& r = dialogs.Asked()[0].file;
    EXPECT_EQ(r.title, "Ouvre Base de Donnée");
    EXPECT_EQ(r.filter, "Base de Donnée (*.MDB)|*.MDB|Tous fichiers (*.*)|*.*");
    EXPECT_EQ(r.flags, 6144);
    EXPECT_EQ(r.initDir, shows);
}

TEST_F(Fin, ChoosingAFileOpensIt) {
    const QString path = nouvelleBase("Choisie.mdb");
    dialogs.AnswerText(path);
    Ouvre();
    EXPECT_EQ(NomBase, path);
    EXPECT_TRUE(BaseOuverte);
}

// With the message file not open, the log receives the error first and then the message itself,
// while the panel still shows the text.
TEST_F(Fin, MessageSaveWithoutItsFileStillShowsTheTextAndLogsIt) {
    QStatusBar barre;
    auto* panel = new QLabel(&barre);
    panel->setObjectName("Panel1");
    barre.addWidget(panel);
    MessageSave("Suppression des ventes", &barre);
    EXPECT_EQ(panel->text(), "Suppression des ventes");
    const QStringList l = log();
    ASSERT_EQ(l.size(), 2);
    EXPECT_TRUE(l[0].startsWith("Erreur MessageSave "));
    EXPECT_EQ(l[1], "Suppression des ventes");

    NumFichierMessage.setFileName(job + "Log_Init_Voly.TXT");
    ASSERT_TRUE(NumFichierMessage.open(QIODevice::WriteOnly));
    MessageSave("Ligne", &barre);
    // Closing flushes the line to disk before the file is read back through a second handle.
    NumFichierMessage.close();
    QFile f(job + "Log_Init_Voly.TXT");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().endsWith(" - Ligne\r\n"));
    // Still the two lines from before: a message written to its file is not copied to the log.
    EXPECT_EQ(log().size(), 2);
}

TEST_F(Fin, SystemQueries) {
    EXPECT_FALSE(BasVersionOS::TestVersionOS());
    // The failure value is -1, which cannot be confused with the 0 of a full disk.
    EXPECT_EQ(APIINI::EspaceDisqueLibre(home.path() + "/Z:/"), -1);
    EXPECT_GT(DiskSpaceFree::EspaceLibre(home.path()), 0);
    EXPECT_EQ(ModFileVer::VersionFichier(bin + "Volyra4"), ModFileVer::VersionRecord{});
    EXPECT_EQ(ModGetSpecialFolder::DossierSpecial(5), home.documents());
}

} // namespace
