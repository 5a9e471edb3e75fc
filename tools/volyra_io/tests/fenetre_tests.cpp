// The exchange window offscreen on a fixture show, and the program started as its own process.
#include "tools/volyra_io/tests/commun.h"

#include "core/common/globals.h"
#include "core/common/postrunner.h"
#include "platform/ui/tests/legendes.h"
#include "tools/volyra_io/form1.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QThread>

using namespace volyraio_tests;

namespace {

// Gives each test a window already loaded on the fixture's show. Two of its hooks, Importe and
// AfficheTexte, are replaced by lambdas that count the imports and record the opened files, so the
// buttons can be clicked without a real import or a text viewer. Tests of the real import build
// their own Form1.
class Fenetre : public testkit::ShowOuverte {
protected:
    std::unique_ptr<VolyraIO::Form1> w;
    QStringList affiches;
    int imports = 0;
    // Read at each call of the replaced import, so a test can change the outcome between two
    // clicks.
    bool leveAnomalie = false;

    // The registry and INI values must be in place before Form_Load, because the start reads the
    // database path, the folders and the help address from them.
    void SetUp() override {
        ShowOuverte::SetUp();
        stationParametree(job, shows, path);
        reg(ModPostRunner2::CleRegistrePostRunner(), "Programme", "/bin/true");
        iniFichier(job + "Volyra.INI", "MailAssistance", "support@volyra.example");
        w = std::make_unique<VolyraIO::Form1>();
        // The date is fixed, so the log of this window is named after January 2025 whatever the
        // day of the run. A failed ASSERT leaves SetUp and the test body is not run.
        ASSERT_EQ(w->Form_Load(QDateTime(QDate(2025, 1, 15), QTime(10, 0))), VolyraIO::Issue::Demarre);
        // The third parameter is the import's way to report anomalies. It is only raised here, and
        // the returned true stands for an import that ran.
        w->Importe = [this](const QString&, bool, bool& anomalie) {
            ++imports;
            if (leveAnomalie) anomalie = true;
            return true;
        };
        w->AfficheTexte = [this](const QString& chemin) { affiches << chemin; };
        w->show();
    }
    // The window goes first, because it was loaded on the database and folders that the base class
    // then takes down.
    void TearDown() override {
        w.reset();
        ShowOuverte::TearDown();
    }
    // An empty root is enough where the import is replaced: the button only checks that the file
    // exists. The QFile closes on leaving the function, so the file is complete before the click.
    void inscriptions() {
        QFile f(shows + "Inscription.XML");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<Inscriptions/>");
    }
};

TEST_F(Fenetre, TheStartFillsTheWindow) {
    EXPECT_EQ(w->windowTitle(), "Exportation/Importation données pour site Web V" + VolyraIO::TexteVersion());
    EXPECT_EQ(w->TxtBD->text(), path);
    EXPECT_TRUE(w->TxtBD->isReadOnly());
    EXPECT_EQ(w->TxtXML->text(), shows + "Inscription.XML");
    EXPECT_EQ(w->LblTable->text(), shows + "ExportTab.XML");
    EXPECT_EQ(w->LblAnimaux->text(), shows + "ExportAnimaux.XML");
    EXPECT_EQ(w->TxtDest->text(), "support@volyra.example");
    // The recipient and the mail button stay disabled until an import reports anomalies. isVisible
    // is true because SetUp has shown the window.
    EXPECT_FALSE(w->TxtDest->isEnabled());
    EXPECT_FALSE(w->CmdMail->isEnabled());
    EXPECT_TRUE(w->CmdMail->isVisible());
    EXPECT_FALSE(w->ChkLogDetail->isChecked());
    EXPECT_EQ(w->Frame2->title(), "Exoprtation");
    // Every caption fits its control on a real screen (the two path labels show data, not captions).
    EXPECT_EQ(ui::test::LegendesCoupees(w.get(), {w->LblTable, w->LblAnimaux}), QStringList());
}

TEST_F(Fenetre, ExportButtonsWriteTheFilesAndSayWhere) {
    w->ChkLogDetail->click();
    EXPECT_TRUE(w->LogDetail);
    w->CmdExportTable->click();
    w->CmdAnimaux->click();
    // boites() gathers the box texts since the last Clear, so both exports are checked in the
    // order of the clicks.
    EXPECT_EQ(boites(), QStringList({"Export table OK dans fichier\r\n" + shows + "ExportTab.XML",
                                     "Export table OK dans fichier\r\n" + shows + "ExportAnimaux.XML"}));
    EXPECT_TRUE(QFile::exists(shows + "ExportTab.XML"));
    EXPECT_TRUE(QFile::exists(shows + "ExportAnimaux.XML"));
    // The box's state is stored before each export.
    EXPECT_EQ(litReg(Cle4, "Volyra_IOLogDetail"), "1");
    // Without its table the query fails. The user then gets the short failure text with no file
    // name, and the window goes on.
    sql("DROP TABLE Animaux");
    w->CmdAnimaux->click();
    EXPECT_EQ(boites().last(), "Erreur Export Table");
}

TEST_F(Fenetre, ImportButtonAsksOpensTheLogAndEnablesTheMailOnAnomalies) {
    w->TxtXML->setText(shows + "Absent.XML");
    // QLineEdit sends editingFinished on Enter or loss of focus, not on setText, so the test sends
    // it to make the window take the new path.
    emit w->TxtXML->editingFinished();
    w->CmdImportInscription->click();
    EXPECT_EQ(boites(), QStringList({"Fichier n'existe pas\r\n" + shows + "Absent.XML"}));
    // The check for the file comes before the import hook, so the counter has not moved.
    EXPECT_EQ(imports, 0);

    w->TxtXML->setText(shows + "Inscription.XML");
    emit w->TxtXML->editingFinished();
    inscriptions();
    // Clearing the record makes the next box number 0 again. The answer must be queued before the
    // click, since the click asks the question.
    dialogs.Clear();
    dialogs.Answer(ui::vbNo);
    w->CmdImportInscription->click();
    EXPECT_EQ(boites(), QStringList({"Inscriptions importées, voulez vous ouvrir le fichier de LOG"}));
    EXPECT_EQ(dialogs.Asked()[0].style, ui::vbYesNo | ui::vbQuestion);
    EXPECT_FALSE(w->CmdMail->isEnabled());
    EXPECT_TRUE(affiches.isEmpty());
    // The import stores the box's state as the export does; unticked gives "0".
    EXPECT_EQ(litReg(Cle4, "Volyra_IOLogDetail"), "0");

    leveAnomalie = true;
    dialogs.Clear();
    dialogs.Answer(ui::vbYes);
    w->CmdImportInscription->click();
    EXPECT_EQ(boites(),
              QStringList({"Inscriptions importées, mais il y a des anomalies, voulez vous ouvrir le "
                           "fichier avec la liste de ces anomalies ?"}));
    EXPECT_TRUE(w->Anomalie);
    EXPECT_TRUE(w->CmdMail->isEnabled());
    EXPECT_TRUE(w->TxtDest->isEnabled());
    // The earlier answer No opened nothing, so the single entry comes from this Yes, and it is the
    // current log file.
    EXPECT_EQ(affiches, QStringList({NomFichierLog}));

    // The export clears the flag; the mail button stays as the import left it.
    w->CmdExportTable->click();
    EXPECT_FALSE(w->Anomalie);
    EXPECT_TRUE(w->CmdMail->isEnabled());
}

// A refused file is told as refused, with nothing imported, why and where; the log is offered.
TEST_F(Fenetre, ARefusedFileHasItsOwnBox) {
    inscriptions();
    // This import returns true and yet counts as refused: the window picks the refusal box from
    // the text in Refus, which it also shows as the reason.
    w->Importe = [this](const QString&, bool, bool& anomalie) {
        anomalie = true;
        w->Refus = "ligne 3 colonne 7 : fin de fichier inattendue";
        return true;
    };
    dialogs.Answer(ui::vbYes);
    w->CmdImportInscription->click();
    EXPECT_EQ(
        boites(),
        QStringList({"Fichier d'inscriptions refusé, aucune inscription n'a été importée :\r\n" + shows +
                     "Inscription.XML\r\n\r\nRaison : ligne 3 colonne 7 : fin de fichier "
                     "inattendue\r\n\r\nVoulez vous ouvrir le fichier de LOG ?"}));
    EXPECT_EQ(dialogs.Asked()[0].style, ui::vbYesNo | ui::vbExclamation);
    EXPECT_EQ(affiches, QStringList({NomFichierLog}));
    EXPECT_TRUE(w->CmdMail->isEnabled());
}

// The window's own import on a file with a byte that is not UTF-8: the box names the byte's place.
TEST_F(Fenetre, TheRealImportOfAWronglyEncodedFileIsToldAsRefused) {
    // A second window whose hooks are left alone, so the click handler runs the import that Form1
    // installs itself.
    VolyraIO::Form1 f;
    ASSERT_EQ(f.Form_Load(QDateTime(QDate(2025, 1, 15), QTime(10, 0))), VolyraIO::Issue::Demarre);
    QFile x(shows + "Inscription.XML");
    ASSERT_TRUE(x.open(QIODevice::WriteOnly));
    // The literal is split after \xe9 because a hex escape takes every hex digit that follows, and
    // the "ca" of "camp" would be read as part of it.
    x.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Inscriptions>\n<InsEnt PrD=\"0\"><Eleveur "
            "Nom=\"Testeur "
            "Web\"/></InsEnt>\n<InsEnt PrD=\"0\"><Eleveur Nom=\"F\xe9"
            "camp\"/></InsEnt>\n</Inscriptions>\n");
    x.close();
    dialogs.Answer(ui::vbNo);
    f.CmdImportInscription_Click();
    ASSERT_EQ(boites().size(), 1);
    EXPECT_TRUE(boites()[0].startsWith("Fichier d'inscriptions refusé, aucune inscription n'a été importée"));
    EXPECT_TRUE(boites()[0].contains("Raison : ligne 4 colonne 32 : caractère mal encodé (octet 0xE9"))
        << boites()[0].toStdString();
    // The first InsEnt is well formed and comes before the bad byte, yet its breeder is not in the
    // database: a refused file leaves no part of itself behind.
    EXPECT_EQ(compte("Eleveur", "Nom = ?", {"Testeur Web"}), 0);
}

TEST_F(Fenetre, ADetailedLogStoredLastTimeRunsTheImportInDetailedMode) {
    // The value must be stored before the new window loads, because Form_Load sets the check box
    // from it.
    reg(Cle4, "Volyra_IOLogDetail", "1");
    VolyraIO::Form1 f;
    ASSERT_EQ(f.Form_Load(QDateTime(QDate(2025, 1, 15), QTime(10, 0))), VolyraIO::Issue::Demarre);
    EXPECT_TRUE(f.ChkLogDetail->isChecked());
    bool detail = false;
    // The second parameter carries the detailed mode; it is copied out to show that the stored
    // setting reaches the import.
    f.Importe = [&](const QString&, bool d, bool&) {
        detail = d;
        return true;
    };
    inscriptions();
    dialogs.Answer(ui::vbNo);
    f.CmdImportInscription_Click();
    EXPECT_TRUE(detail);
    EXPECT_EQ(litReg(Cle4, "Volyra_IOLogDetail"), "1");
}

// The window's own import, not a stand-in: the button writes the site's registration.
TEST_F(Fenetre, TheButtonRunsTheRealImport) {
    VolyraIO::Form1 f;
    ASSERT_EQ(f.Form_Load(QDateTime(QDate(2025, 1, 15), QTime(10, 0))), VolyraIO::Issue::Demarre);
    QFile x(shows + "Inscription.XML");
    ASSERT_TRUE(x.open(QIODevice::WriteOnly));
    x.write("<Inscriptions><InsEnt PrD=\"0\"><Eleveur Nom=\"Testeur Web\"/></InsEnt></Inscriptions>");
    x.close();
    dialogs.Answer(ui::vbNo);
    f.CmdImportInscription_Click();
    EXPECT_EQ(compte("Eleveur", "Nom = ?", {"Testeur Web"}), 1);
    // The entry is found through the breeder's CodeEle, which proves that both rows were written
    // and linked.
    EXPECT_EQ(compte("InsEnt", "CodeEle IN (SELECT CodeEle FROM Eleveur WHERE Nom = ?)", {"Testeur Web"}), 1);
    EXPECT_TRUE(contenu(NomFichierLog).contains("Fin importation inscription"));
}

TEST_F(Fenetre, MailButtonHandsTheOrderOverOnceAndShowsTheRecipientUsed) {
    leveAnomalie = true;
    inscriptions();
    dialogs.Answer(ui::vbNo);
    w->CmdImportInscription->click();
    // An address without an at sign fails the check, so the order goes to MailAssistance from the
    // INI and the field is rewritten with the address really used.
    w->TxtDest->setText("sans arobase");
    // Emptied so that the path read below can only come from this click.
    ModPostRunner2::FichierOrdre.clear();
    w->CmdMail->click();
    EXPECT_FALSE(w->CmdMail->isEnabled());
    EXPECT_EQ(w->TxtDest->text(), "support@volyra.example");
    EXPECT_TRUE(contenu(ModPostRunner2::FichierOrdre).contains("Adresse=\"support@volyra.example\""));
    // The one box is the import's question; handing over the mail adds none.
    EXPECT_EQ(boites().size(), 1);
}

TEST_F(Fenetre, ClosingStoresTheRegistrationFileTypedLast) {
    w->TxtXML->setText(shows + "Autre.XML");
    emit w->TxtXML->editingFinished();
    w->close();
    EXPECT_EQ(ini("XMLFile"), shows + "Autre.XML");
}

// The program itself, offscreen on a station set up for it: it starts, logs and waits for the
// user without a question, until it is asked to end.
TEST_F(Fenetre, TheProgramStartsCleanlyOnAFixture) {
    // The fixture's window is closed first, so the station is left to the child process.
    w.reset();
    // The program takes the real date, so the name is built from today: month without leading
    // zero, then year. March 2025 would give Log_VolyIO32025.TXT.
    const QString journal = job + "Log_VolyIO" + QString::number(QDate::currentDate().month()) +
                            QString::number(QDate::currentDate().year()) + ".TXT";
    QFile::remove(journal);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(VOLYRA_IO_EXE, {});
    ASSERT_TRUE(p.waitForStarted(10000));
    bool ouvert = false;
    // Waits at most 200 times 100 ms, about 20 seconds, and gives up early if the process ends.
    // The awaited line is the second one of the start, so the opening line is there too.
    for (int i = 0; i < 200 && !ouvert && p.state() == QProcess::Running; ++i) {
        QThread::msleep(100);
        ouvert = contenu(journal).contains("RegVoly=SOFTWARE\\Volyra4");
    }
    EXPECT_TRUE(ouvert) << contenu(journal).toStdString();
    // A refused start would have ended with code 1 or 2 from main, so a process still running has
    // passed Form_Load.
    EXPECT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().toStdString();
    p.terminate();
    EXPECT_TRUE(p.waitForFinished(10000));
    EXPECT_TRUE(contenu(journal).contains("Ouverture Volyra_IO V" + VolyraIO::TexteVersion()));
}

} // namespace
