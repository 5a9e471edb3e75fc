/*
 * Checks how protection rows and program flags decide which menus and buttons are visible or
 * enabled, and also covers the stored password and the program's message box. The fixture builds a
 * window of named controls and a show database, and points the globals Principale, Db and RsTables
 * at them. The functions under test take their input from those globals, so a test sets flags or
 * rows first, calls the function, then reads the widgets, the rows or the log. Protection rows
 * have Pos 'SC' in Tables, and their flag column ON marks an option as protected.
 */
#include "core/app/menus.h"
#include "core/app/message.h"
#include "core/app/protection.h"
#include "core/app/tables.h"
#include "core/app/tests/fixture.h"

#include <QAction>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <sys/wait.h>
#include <unistd.h>

using namespace ModVOLYRA;

namespace {

// A main window holding a control of every name the rules use: menus are QMenus, menu items
// QActions, tab buttons QPushButtons (named Cmd…).
class FenetreMenus : public QMainWindow, public FausseFenetre {
public:
    // Gathers names from three sources into one list, strips those that need special treatment,
    // then makes one control for each name left. The prefix decides the kind: CmdNum becomes a
    // push button, MnuGenNum an action.
    FenetreMenus() {
        auto* pages = new QTabWidget(this);
        pages->setObjectName("OngMnu");
        for (int i = 0; i < 4; ++i) pages->addTab(new QWidget, QString::number(i));
        setCentralWidget(pages);
        for (const char* n : {"LstSecP", "LstSecN"}) (new QListWidget(this))->setObjectName(n);
        QStringList noms{"MnuFicFermer", "MnuFicInit",    "MnuFicSec",    "MnuFicPrm", "MnuFicExcel",
                         "MnuFicExp",    "MnuFicCompact", "MnuSndBase",   "MnuGenNum", "CmdNum",
                         "CmdLet",       "MnuFicOuvre",   "MnuFicQuitter"};
        // Names come from the option table itself, so an option added there gets its control here
        // without a change to this list.
        for (const OptionProtegee& o : OptionsProtegees())
            for (const char* n : o.noms) noms << n;
        for (const char* n : {"MnuVen",           "CmdVenListe",   "CmdGenVen",    "CmdVenLettre",
                              "CmdVenAffichage",  "CmdCheque",     "CmdEtiCaisse", "MnuGenAfe",
                              "MnuGenControle",   "MnuGenCatalog", "MnuGenLet",    "MnuGenEtiCage",
                              "MnuGenRecompense", "MnuGenRec2",    "MnuGenGPE",    "CmdAfe",
                              "CmdControle",      "CmdCatalog",    "CmdEtiCage",   "CmdRecompense",
                              "CmdBague",         "MnuGenBague",   "CmdGPE"})
            noms << n;
        // The sources may overlap. Two controls with the same object name would let a lookup by
        // name check one while the other keeps a different state.
        noms.removeDuplicates();
        // Three actions share this name, so it leaves the list of single controls and is built at
        // the end of the constructor.
        noms.removeAll("MnuFiles");
        for (const char* menu : {"MnuMain", "MnuGen", "MnuVen", "MnuModuleS"}) {
            QMenu* m = menuBar()->addMenu(menu);
            m->setObjectName(menu);
            // The name already belongs to a QMenu; left in the list, it would be given a second
            // control, a plain action, below.
            noms.removeAll(menu);
        }
        for (const QString& n : noms) {
            if (n.startsWith("Cmd")) {
                (new QPushButton(n, this))->setObjectName(n);
            } else {
                auto* a = new QAction(n, this);
                a->setObjectName(n);
                addAction(a);
            }
        }
        for (int i = 0; i < 3; ++i) {
            auto* a = new QAction(QString("fichier %1").arg(i), this);
            a->setObjectName("MnuFiles");
        }
    }
    // Uses findChildren because the recent files share one object name; findChild would return a
    // single one of them.
    QList<QAction*> fichiers() const {
        QList<QAction*> out;
        for (QAction* a : findChildren<QAction*>("MnuFiles")) out << a;
        return out;
    }
    // Texts in row order. The name must be that of a list built in the constructor, since the
    // result of the lookup is used without a test.
    QStringList items(const char* liste) const {
        QStringList out;
        auto* l = findChild<QListWidget*>(liste);
        for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
        return out;
    }
    // Index 3 is the last of the four tabs added in the constructor.
    bool pageCopie() const { return findChild<QTabWidget*>("OngMnu")->isTabVisible(3); }
};

class Menus : public AppTest {
protected:
    FenetreMenus* principale = nullptr;
    QString path;
    // Principale and the open recordset are put in place before a test body runs, because the
    // functions under test reach the window and the rows through globals.
    void SetUp() override {
        AppTest::SetUp();
        principale = new FenetreMenus;
        Principale = principale;
        path = nouvelleBase();
        Db = dao::DBEngine::OpenDatabase(path);
        RsTables = Db.OpenRecordset("Tables", dao::dbOpenTable);
        RsTables.SetIndex("Clef");
        // Removes the protection rows of the new database, so the first ChargeListeSecurite in a
        // test has to create them.
        Db.Execute("DELETE FROM Tables WHERE Pos = 'SC'");
    }
    void TearDown() override {
        // The base class tears down while the window still exists; the window goes last.
        AppTest::TearDown();
        delete principale;
    }
    // Reads the row's text and writes it back with the new flag, so the label shown in the lists
    // survives. The number column is written as 0.
    void protege(int n, bool on) { EcritTables("SC", n, LitTables("SC", n, 0, "").toString(), 0, on); }
};

TEST_F(Menus, AFirstOpeningCreatesEveryOptionUnprotected) {
    ChargeListeSecurite();
    // ON is an SQL keyword, so the column name has to be quoted.
    EXPECT_EQ(Db.Scalar("SELECT COUNT(*) FROM Tables WHERE Pos = 'SC' AND \"ON\" = 0").toInt(), 36);
    // The row key and the number shown are different things: row 12 is displayed as 18, and row 22
    // below as 28.
    EXPECT_EQ(LitTables("SC", 12, 0, "").toString(), "18 - Lettre Confirmation ");
    const QStringList libres = principale->items("LstSecN");
    ASSERT_EQ(libres.size(), 36);
    // The list follows the displayed numbers, not the row keys. The leading space pads 1 to two
    // places, so that text order agrees with number order.
    EXPECT_EQ(libres.first(), " 1 - Ouvre Base de Donnée");
    EXPECT_EQ(libres.last(), "36 - Tableau Affichage");
    EXPECT_TRUE(principale->items("LstSecP").isEmpty());
    auto* l = principale->findChild<QListWidget*>("LstSecN");
    // The first entry shows 1 but carries 24 in its data, so code that needs the number behind an
    // entry must read the data and not parse the text.
    EXPECT_EQ(l->item(0)->data(Qt::UserRole).toInt(), 24);

    protege(22, true);
    ChargeListeSecurite(); // a second load lists again without doubles
    // One protected option moves from one list to the other: 36 - 1 = 35 stay in LstSecN.
    EXPECT_EQ(principale->items("LstSecP"), QStringList{"28 - Etiquette Acheteur"});
    EXPECT_EQ(principale->items("LstSecN").size(), 35);
}

// Stations started together on a show that lacks the rows: every one loads the list, the rows are
// made once.
TEST_F(Menus, StationsOpeningTogetherMakeTheRowsOnce) {
    // Closed before the fork, so that no child inherits the parent's open connection; each station
    // opens its own.
    FermeBase();
    // The stations must be able to wait behind the writer below, which holds its transaction for
    // at least half a second after the start signal.
    dao::DBEngine::SetBusyTimeout(20000);
    constexpr int stations = 8;
    int depart[2];
    ASSERT_EQ(::pipe(depart), 0);
    std::vector<pid_t> fils;
    for (int i = 0; i < stations; ++i) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Becomes the child's exit code: 1 for a database error, 2 for any other exception, 3
            // if the read ended other than by end of file. Assertions made in a child would not
            // reach the parent's test result.
            int rc = 0;
            // The child first drops its own copy of the pipe's write end. While a process still
            // holds one, the read below cannot return 0. Catching everything keeps an exception
            // from running on into the test framework inside the child.
            try {
                ::close(depart[1]);
                Principale = nullptr; // no widget is touched in a forked child
                Db = dao::DBEngine::OpenDatabase(path);
                RsTables = Db.OpenRecordset("Tables", dao::dbOpenTable);
                RsTables.SetIndex("Clef");
                char c;
                if (::read(depart[0], &c, 1) != 0) rc = 3; // every station goes at the pipe's close
                ChargeListeSecurite();
                FermeBase();
            } catch (const dao::Error& e) {
                fprintf(stderr, "station %d : %d %s\n", i, e.Number(), qPrintable(e.Description()));
                rc = 1;
            } catch (...) {
                rc = 2;
            }
            ::_exit(rc);
        }
        fils.push_back(pid);
    }
    ::close(depart[0]);
    {
        // Another station writing as they start: each one finds the rows missing, then waits its
        // turn to make them.
        dao::Database autre = dao::DBEngine::OpenDatabase(path);
        // Lives to the end of this block, across both sleeps. It is declared after its database
        // and so is destroyed before it.
        dao::Transaction ecriture(autre, true);
        ::usleep(200 * 1000); // every station has opened its connection
        ::close(depart[1]);
        ::usleep(500 * 1000);
    }
    for (const pid_t pid : fils) {
        int etat = 0;
        ASSERT_EQ(::waitpid(pid, &etat, 0), pid);
        // Tells a normal exit from a child killed by a signal, whose exit code would mean nothing.
        ASSERT_TRUE(WIFEXITED(etat));
        EXPECT_EQ(WEXITSTATUS(etat), 0);
    }
    Db = dao::DBEngine::OpenDatabase(path);
    EXPECT_EQ(Db.Scalar("SELECT COUNT(*) FROM Tables WHERE Pos = 'SC'").toInt(), 36);
    // 36 rows with 36 different keys means no key was inserted twice; eight stations each adding
    // their own set would have left 288 rows.
    EXPECT_EQ(Db.Scalar("SELECT COUNT(DISTINCT Arg) FROM Tables WHERE Pos = 'SC'").toInt(), 36);
}

// Names are matched whole: option 22 hides MnuVenEti but not MnuVenEtiCaisse, which begins with
// the same letters. Clearing the flag and calling Securite again brings the controls back, so the
// call shows as well as hides.
TEST_F(Menus, ProtectionHidesOnlyProtectedOptions) {
    ChargeListeSecurite();
    protege(22, true);
    Securite(true);
    EXPECT_FALSE(EstVisible("MnuVenEti"));
    EXPECT_FALSE(EstVisible("CmdVenEti"));
    EXPECT_TRUE(EstVisible("MnuVenEtiCaisse"));
    EXPECT_TRUE(principale->pageCopie());
    protege(22, false);
    Securite(true);
    EXPECT_TRUE(EstVisible("MnuVenEti"));
    EXPECT_TRUE(EstVisible("CmdVenEti"));

    // Option 32 governs a tab page rather than a menu or button.
    protege(32, true);
    Securite(true);
    EXPECT_FALSE(principale->pageCopie());
    Securite(QVariant()); // Null shows everything
    EXPECT_TRUE(principale->pageCopie());
}

TEST_F(Menus, TheFileMenuRowHidesItsItemsAndTheRecentFiles) {
    ChargeListeSecurite();
    // Disabled beforehand to prove that hiding and showing leave the enabled state alone; it is
    // checked while the item is hidden.
    ChangeActif("MnuFicCompact", false);
    protege(33, true);
    Securite(true);
    for (const char* n : {"MnuSaveRest", "MnuSndBase", "MnuFicInit", "MnuFicCompact", "MnuB6"})
        EXPECT_FALSE(EstVisible(n)) << n;
    for (QAction* a : principale->fichiers()) EXPECT_FALSE(a->isVisible());
    for (const char* n : {"MnuFicQuitter", "MnuFicSec", "MnuFicOuvre", "MnuFicFermer", "MnuFicPrm"})
        EXPECT_TRUE(EstVisible(n)) << n;
    EXPECT_FALSE(EstActif("MnuFicCompact")); // the enabled state stays as it was
    // False shows the items again although row 33 is still marked as protected.
    Securite(false);
    EXPECT_TRUE(EstVisible("MnuFicCompact"));
    for (QAction* a : principale->fichiers()) EXPECT_TRUE(a->isVisible());
}

TEST_F(Menus, ARowRemovedWhileOpenGoesToTheErrorDialog) {
    ChargeListeSecurite();
    protege(5, true);
    Db.Execute("DELETE FROM Tables WHERE Pos = 'SC' AND Arg = '3'");
    // The answer must be queued before the call that opens the dialog.
    dialogs.Answer(ui::vbIgnore);
    // The missing row 3 raises an error inside Securite. Ignore resumes with the following steps,
    // so row 5 is still applied and hides its menu.
    Securite(true);
    ASSERT_EQ(dialogs.Asked(ui::Question::ErrorBox).size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].title, "Securite");
    EXPECT_FALSE(EstVisible("MnuMaiCom")); // the steps after it ran
}

TEST_F(Menus, StoredFormsOfThePassword) {
    const QString a = CodeMotPasseSecurite("Expo 2025");
    const QString b = CodeMotPasseSecurite("Expo 2025");
    // The same password gives two different stored texts, so stored forms cannot be compared with
    // each other; a check has to go through VerifieMotPasseSecurite.
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.contains("Expo"));
    for (const QString& forme : {a, b}) {
        MotPasseSecurite = {forme, 1};
        EXPECT_TRUE(VerifieMotPasseSecurite("Expo 2025"));
        EXPECT_FALSE(VerifieMotPasseSecurite("expo 2025"));
        EXPECT_FALSE(VerifieMotPasseSecurite(forme));
    }
    // A form of 0 or Null marks a password kept as plain text. It is compared exactly: letter case
    // and a trailing space both count.
    for (const QVariant& ancienne : {QVariant(0), QVariant()}) {
        MotPasseSecurite = {"Secret", ancienne};
        EXPECT_TRUE(VerifieMotPasseSecurite("Secret"));
        EXPECT_FALSE(VerifieMotPasseSecurite("secret"));
        EXPECT_FALSE(VerifieMotPasseSecurite("Secret "));
    }
    MotPasseSecurite = {};
    EXPECT_FALSE(VerifieMotPasseSecurite(""));
    // A text that has the hashed prefix but cannot be parsed is refused. It does not fall back to
    // the plain comparison, which would have matched here.
    MotPasseSecurite = {"pbkdf2-sha256$x$$", 1};
    EXPECT_FALSE(VerifieMotPasseSecurite("pbkdf2-sha256$x$$"));
}

// A null acheteur stands for a key missing from the INI file, which differs from a key holding
// "Non".
struct CasMenus {
    bool numerotee;
    bool protectionGeneration;
    const char* acheteur;
};

TEST_F(Menus, EnablingFollowsTheDatabaseAndNumberingState) {
    // These controls depend on NumerotationFaite alone, whatever the other two settings say.
    const QStringList suiveurs{"MnuVen",    "CmdVenListe", "CmdVenLettre", "CmdCheque",
                               "MnuGenAfe", "CmdGPE",      "MnuGenBague",  "CmdRecompense"};
    const CasMenus cas[] = {{false, true, nullptr}, {true, true, nullptr}, {false, false, nullptr},
                            {true, false, nullptr}, {false, true, "Oui"},  {false, true, "oui"},
                            {true, true, "Non"}};
    CtrlCollec = false; // collections left to number reopen the entry: their own test below
    for (const CasMenus& c : cas) {
        NumerotationFaite = c.numerotee;
        ProtectionGeneration = c.protectionGeneration;
        // Starts each case without the INI file; otherwise the "Oui" of one case would still be
        // there for a later one.
        QFile::remove(FichierIni);
        if (c.acheteur) APIINI::WriteINIString("VOLYRA", "GestionAcheteur", c.acheteur, FichierIni);
        ActiveMenus(true);
        const QString quoi = QString("numérotée %1 protection %2 acheteur %3")
                                 .arg(c.numerotee)
                                 .arg(c.protectionGeneration)
                                 .arg(c.acheteur ? c.acheteur : "-");
        for (const char* n : {"MnuMain", "MnuGen", "MnuFicFermer", "MnuSndBase"})
            EXPECT_TRUE(EstActif(n)) << n;
        for (const QString& n : suiveurs)
            EXPECT_EQ(EstActif(n), c.numerotee) << n.toStdString() << quoi.toStdString();
        // With protection on, the numbering entry is open until numbering is done; with it off,
        // the entry follows the numbering state. So numbered and protected gives false, numbered
        // and unprotected gives true.
        const bool numero = c.protectionGeneration ? !c.numerotee : c.numerotee;
        EXPECT_EQ(EstActif("MnuGenNum"), numero) << quoi.toStdString();
        EXPECT_EQ(EstActif("CmdNum"), numero) << quoi.toStdString();
        // The value must be exactly "Oui". With "oui" and no numbering, CmdGenVen stays disabled.
        const bool acheteur = c.acheteur && QString(c.acheteur) == "Oui";
        EXPECT_EQ(EstActif("CmdGenVen"), c.numerotee || acheteur) << quoi.toStdString();
    }
    ChangeActif("CmdLet", false);
    ActiveMenus(true);
    EXPECT_FALSE(EstActif("CmdLet")); // not one of the items set here

    // Numbering is set so that CmdVenListe is enabled first; the last check can then show that
    // ActiveMenus(false) leaves it so.
    NumerotationFaite = true;
    ActiveMenus(true);
    ActiveMenus(false);
    for (const char* n : {"MnuFicFermer", "MnuFicInit", "MnuFicSec", "MnuMain", "MnuGen", "MnuVen",
                          "MnuFicPrm", "MnuFicExcel", "MnuFicExp", "MnuFicCompact", "MnuSndBase"})
        EXPECT_FALSE(EstActif(n)) << n;
    EXPECT_TRUE(EstActif("CmdVenListe")); // the second table keeps its state
}

// The catalogue sends the user to the numbering window while the managed collections are not
// numbered: the entry stays open for them after a protected numbering, and only then.
TEST_F(Menus, CollectionsLeftToNumberKeepTheNumberingEntryOpen) {
    NumerotationFaite = true;
    ProtectionGeneration = true;
    struct {
        bool ctrlCollec;
        bool numerotees;
        bool offerte;
    } cas[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const auto& c : cas) {
        CtrlCollec = c.ctrlCollec;
        // The flag of this row says whether the collections are numbered.
        EcritTables("AV", "NCOLLEC", "Numérotation Collection", 0, c.numerotees);
        ActiveMenus(true);
        EXPECT_EQ(CollectionsSeules(), c.offerte) << c.ctrlCollec << c.numerotees;
        EXPECT_EQ(EstActif("MnuGenNum"), c.offerte) << c.ctrlCollec << c.numerotees;
        EXPECT_EQ(EstActif("CmdNum"), c.offerte) << c.ctrlCollec << c.numerotees;
    }
    // Numbering not done yet: the entry is the cage numbering's own.
    NumerotationFaite = false;
    CtrlCollec = true;
    EcritTables("AV", "NCOLLEC", "Numérotation Collection", 0, false);
    // Same collection state as the first case, which gave true; what changed is NumerotationFaite.
    EXPECT_FALSE(CollectionsSeules());
}

TEST_F(Menus, TheProgramsMessageBoxLogsTheQuestionAndTheAnswer) {
    dialogs.Answer(ui::vbNo);
    EXPECT_EQ(RepMsg("Supprimer ?", "Voly_Ele.Supprime", ui::MessageOuiNon), ui::vbNo);
    EXPECT_EQ(Reponse, ui::vbNo);
    // Closing the box (no answer queued) gives the style's safe answer, not an earlier one.
    Reponse = ui::vbYes;
    EXPECT_EQ(RepMsg("Continuer ?", "T", ui::MessageOuiNon), ui::vbNo);
    EXPECT_EQ(RepMsg("Erreur", "T", ui::MessageAbandonnerReessayer), ui::vbAbort);
    // The style with a lone OK button also reports vbYes when no answer is queued.
    EXPECT_EQ(RepMsg("Fini", "T", ui::MessageOk), ui::vbYes);
    const QStringList l = log();
    EXPECT_TRUE(l.contains("RepMsg Titre=Voly_Ele.Supprime Supprimer ?"));
    // One entry for each call, in order: vbNo twice as 7, vbAbort as 3, vbYes as 6.
    EXPECT_EQ(l.filter("Reponse=").join(","), "Reponse=7,Reponse=7,Reponse=3,Reponse=6");
    EXPECT_EQ(dialogs.Asked(ui::Question::Message).size(), 4u);

    // One unit more in width moves the result from 4770 to 5161, which is 4661 + 500, so the step
    // lies between these two inputs. The height is the same on both sides.
    EXPECT_EQ(TailleFrmMessage(4660, 600), QSize(4770, 1800));
    EXPECT_EQ(TailleFrmMessage(4661, 600), QSize(5161, 1800));
}

} // namespace
