// The main window's work on the show database file and its set-up: new show, compaction, copies
// and backups, menu protection, programs started, about box.
#include "app/main/basefichier.h"
#include "app/main/envoibase.h"
#include "app/main/frmparametrage.h"
#include "app/main/frmshortcut.h"
#include "app/main/frmsociete.h"
#include "app/main/nouvelleexpo.h"
#include "app/main/outils.h"
#include "app/main/parametrage.h"
#include "app/main/voly_abo.h"
#include "app/main/volyra.h"
#include "core/app/etat.h"
#include "core/app/fin.h"
#include "core/app/menus.h"
#include "core/app/ouverture.h"
#include "core/app/tables.h"
#include "core/common/apiini.h"
#include "core/common/baseregistre.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "core/common/postrunner.h"
#include "core/testkit/fixture.h"
#include "platform/crypto/crypto.h"
#include "platform/dao/dao.h"
#include "platform/sidefile/tests/replaced.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace ModVOLYRA;

namespace {

// Opens a read-only connection of its own, so the count comes from the file at this path and does
// not need the program's shared Db to be open.
long compte(const QString& path, const QString& sql) {
    dao::Database db = dao::DBEngine::OpenDatabase(path, false, true);
    return db.Scalar(sql).toLongLong();
}

#ifdef STATION
// Another station holding the database open until it is told to go.
class Station {
public:
    // Starts the helper process on the database and waits up to ten seconds for its first output.
    // Tests assert ok() before they go on, otherwise a helper that failed to start would look like
    // a database nobody else holds.
    explicit Station(const QString& path) {
        p_.start(QStringLiteral(STATION), {"hold", path, "shared"});
        ok_ = p_.waitForReadyRead(10000);
    }
    ~Station() {
        // The order to stop is followed by a wait, so that the process has normally let go of the
        // database before the test's folder is cleaned up.
        p_.write("fin\n");
        p_.closeWriteChannel();
        p_.waitForFinished(10000);
    }
    bool ok() const { return ok_; }

private:
    QProcess p_;
    bool ok_ = false;
};
#endif

// Prepares a show in which the values a new show must reset are all different from their reset
// state, then opens it. The tests can therefore tell a step that ran from one that was skipped.
class NouvelleExpo : public testkit::VolyraTest {
protected:
    QStatusBar barre;
    QString base;
    void SetUp() override {
        testkit::VolyraTest::SetUp();
        base = showAvecDonnees();
        // Breeder 1 is also a buyer; breeder 2 is a breeder only; one buyer only, both flags of
        // the show set.
        executeSur(base, "UPDATE Eleveur SET Acheteur = -1, Prt = -1, Achat = -1 WHERE CodeEle = 1");
        executeSur(base, "INSERT INTO Eleveur (CodeEle, Nom, Ville, NSoc, Eleveur, Acheteur) "
                         "VALUES (3, 'ACHETEUR Seul', 'Paris', 1, 0, -1)");
        executeSur(base, "INSERT INTO Juge (CodeJuge, Nom, Nbr) VALUES (1, 'JUGE Un', '00012')");
        // Marks the numbering as done; the new show has to remove this row and put
        // NumerotationFaite back to false.
        ecritLigne(base, "AV", "N°", "fait", 1, true);
        ecritLigne(base, "N°", "CAGE", "DERNIER N° CAGE", 3, false);
        ecritLigne(base, "N°", "FACTURE", "Dernier N° de facture pour vente cages", 17, false);
        // Two rows ME that differ in their On flag: X, with On true, must go, and Y, with On
        // false, must stay.
        ecritLigne(base, "ME", "X", "à supprimer", 0, true);
        ecritLigne(base, "ME", "Y", "à garder", 0, false);
        // Removed so that the new show has to create the row again and cannot merely reset it.
        supprimeLigne(base, "AV", "GPE");
        ouvre(base);
        ASSERT_TRUE(BaseOuverte);
    }
};

// A tick wipes that role, and a row goes when no role is left. With breeders ticked, breeder 2
// disappears, breeder 1 stays as a buyer with Eleveur cleared, and buyer 3 is untouched, hence
// "1,3". With buyers ticked, 3 disappears and 1 stays as a breeder, hence "1,2". With both ticked
// the table is empty.
TEST_F(NouvelleExpo, TheTicksDecideWhichBreedersAndBuyersStay) {
    struct Case {
        bool eleveurs, acheteurs;
        QString restent; // CodeEle of the rows left, in order
        QString eleveurFlags, acheteurFlags;
    } cases[] = {
        {false, false, "1,2,3", "-1,-1,0", "-1,0,-1"},
        {true, false, "1,3", "0,0", "-1,-1"},
        {false, true, "1,2", "-1,-1", "0,0"},
        {true, true, "", "", ""},
    };
    const QString depart = home.folder("depart") + "Expo.mdb";
    // The show is closed before its file is copied, so the starting copy holds what SetUp wrote
    // and no connection is working in it.
    FermeBase();
    ASSERT_TRUE(QFile::copy(base, depart));
    for (const Case& c : cases) {
        FermeBase();
        // QFile::copy does not overwrite, so the file changed by the previous case is removed
        // first. Every case then starts from the same rows.
        QFile::remove(base);
        ASSERT_TRUE(QFile::copy(depart, base));
        ouvre(base);
        VolyraMain::ChoixInit choix;
        choix.eleveurs = c.eleveurs;
        choix.acheteurs = c.acheteurs;
        ASSERT_TRUE(VolyraMain::InitialiseNouvelleExpo(choix, &barre));
        ASSERT_TRUE(BaseOuverte);
        QStringList codes, ele, ach;
        dao::Recordset rs =
            Db.OpenRecordset("SELECT CodeEle, Eleveur, Acheteur, Prt, Achat FROM Eleveur ORDER BY CodeEle");
        for (; !rs.Eof(); rs.MoveNext()) {
            codes << rs.Value("CodeEle").toString();
            ele << QString::number(rs.Value("Eleveur").toBool() ? -1 : 0);
            ach << QString::number(rs.Value("Acheteur").toBool() ? -1 : 0);
            // Breeder 1 had both flags set in SetUp, so these checks fail if the rows that stay
            // keep the marks of the last show.
            EXPECT_FALSE(rs.Value("Prt").toBool());
            EXPECT_FALSE(rs.Value("Achat").toBool());
        }
        EXPECT_EQ(codes.join(','), c.restent) << c.eleveurs << c.acheteurs;
        EXPECT_EQ(ele.join(','), c.eleveurFlags) << c.eleveurs << c.acheteurs;
        EXPECT_EQ(ach.join(','), c.acheteurFlags) << c.eleveurs << c.acheteurs;
        // The breeder counter is checked at zero in the case that empties the table. In the
        // others, rows with codes already given remain.
        if (c.eleveurs && c.acheteurs) {
            EXPECT_EQ(Db.Scalar("SELECT Nbr FROM Tables WHERE Pos = 'N°' AND Arg = 'ELEVEUR'").toInt(), 0);
        }
    }
}

// The job folder is shared: what another program left under the new-show log's name is neither
// followed, nor written, nor waited for; the run's messages go to the program's log. A file of its
// own is emptied, a missing one made.
TEST_F(NouvelleExpo, TheNewShowLogIsWrittenOnlyIntoAFileOfItsOwn) {
    int n = 0;
    for (const planted::Case& c : planted::Cases()) {
        SCOPED_TRACE(c.label);
        // A name of its own for each case: the log tells a name once.
        const QString chemin = VolyraMain::NomLogInit(QDateTime(QDate(2024, 12, 1), QTime(14, 30, n)));
        // The name above used n before this line increments it, so the log name and the outside
        // path of one case carry the same number: 14:30:00 goes with dehors0.
        const planted::Plant plant(c.kind, chemin, MonDossierJob + QStringLiteral("dehors%1").arg(n++));
        ASSERT_TRUE(plant.Made());
        const planted::PipeEnd pipe(chemin);
        const planted::LogCapture journal;
        EXPECT_FALSE(VolyraMain::OuvreLogInit(chemin));
        // Sent although OuvreLogInit has just refused the file. The message must then show neither
        // in the pipe nor in the planted target.
        MessageSave("Efface Table GpeRes", &barre);
        EXPECT_EQ(pipe.Through(), 0);
        EXPECT_EQ(plant.Done(), QString());
        EXPECT_TRUE(journal.text().contains("n'est pas un fichier ordinaire"))
            << journal.text().toStdString();
        // NumFichierMessage is shared by the whole program; it is closed so that the next case
        // starts without a log left open.
        NumFichierMessage.close();
        plant.Remove();
    }
    const QString chemin = VolyraMain::NomLogInit(QDateTime(QDate(2024, 12, 1), QTime(14, 30, 45)));
    // The order matters: the first turn starts from a file with old text and removes it at its
    // end, and the second starts with none.
    for (const bool existe : {true, false}) {
        SCOPED_TRACE(existe ? "a file of its own" : "no file");
        if (existe) {
            QFile ancien(chemin);
            ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
            ancien.write("ancien texte\r\n");
        }
        ASSERT_TRUE(VolyraMain::OuvreLogInit(chemin));
        MessageSave("Efface Table GpeRes", &barre);
        NumFichierMessage.close();
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray texte = f.readAll();
        // Just the end of the text is compared, because the line begins with a part that is not
        // fixed here. The next check shows that the old content was emptied and not appended to.
        EXPECT_TRUE(texte.endsWith(" - Efface Table GpeRes\r\n")) << texte.toStdString();
        EXPECT_FALSE(texte.contains("ancien"));
        ASSERT_TRUE(QFile::remove(chemin));
    }
}

// Follows one run with the default choices through the tables, the counters, the new-show log and
// the program's log. Rows and counters are read after the run has opened the show again, so the
// checks apply to the compacted file.
TEST_F(NouvelleExpo, TheShowGoesCountersRestartAndTheLogNamesEachStep) {
    VolyraMain::ChoixInit choix; // honour prizes and invoice number ticked, as at load
    // Taken before the run starts, as the lower limit for the time in the log's name.
    const QDateTime debut = QDateTime::currentDateTime();
    ASSERT_TRUE(VolyraMain::InitialiseNouvelleExpo(choix, &barre));
    ASSERT_TRUE(BaseOuverte);
    for (const char* t : {"InsDet", "InsEnt", "Bague", "Ventes", "GpeRes", "Collections", "PrixH"})
        EXPECT_EQ(Db.Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + t).toInt(), 0) << t;
    // The animals are not part of the default choices: all the seeded races stay, and the log must
    // not announce their deletion.
    EXPECT_EQ(Db.Scalar("SELECT COUNT(*) FROM Animaux").toInt(), testkit::Graines::Races);
    // SetUp stored '00012' for the judge; the reset replaces it with a text of fifty zeros, not
    // with an empty value.
    EXPECT_EQ(Db.Scalar("SELECT Nbr FROM Juge").toString(), QString(50, '0'));
    EXPECT_TRUE(ligne(base, "AV", "N°", "Txt").isNull());
    EXPECT_FALSE(NumerotationFaite);
    EXPECT_EQ(ligne(base, "N°", "CAGE", "Nbr").toInt(), 0);
    EXPECT_EQ(ligne(base, "N°", "FACTURE", "Nbr").toInt(), 0);
    EXPECT_EQ(ligne(base, "AV", "GPE", "Txt").toString(), "Avancement GPE 0 = Rien");
    EXPECT_TRUE(ligne(base, "ME", "X", "Txt").isNull());
    EXPECT_EQ(ligne(base, "ME", "Y", "Txt").toString(), "à garder");

    // Named yyyymmdd_hhnnss, with leading zeros.
    QStringList logs = QDir(MonDossierJob).entryList({"Log_Init_Voly*.TXT"});
    // Exactly one log is expected, since the checks below read logs[0].
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(QRegularExpression("^Log_Init_Voly\\d{8}_\\d{6}\\.TXT$").match(logs[0]).hasMatch())
        << logs[0].toStdString();
    // The date and time are fixed-width digits with the largest unit first, so comparing the names
    // as text compares the times: 20241201_143000 sorts before 20241201_143001.
    EXPECT_GE(logs[0], "Log_Init_Voly" + debut.toString("yyyyMMdd_HHmmss") + ".TXT");
    QFile f(MonDossierJob + logs[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texte = QString::fromUtf8(f.readAll());
    for (const char* m : {"Efface Table GpeRes", "Initialisation Juge!Nbr", "Efface tous les Prix d Honneur",
                          "Compactage Table", "Fin Initialisation Nouvelle expo"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(m))) << m;
    EXPECT_FALSE(texte.contains("Efface tous les Animaux"));
    // The file swap at the end of compaction is written to the program's log, not to the new-show
    // log, and must appear there once.
    EXPECT_TRUE(log().filter("Rename DbNew en DbOld").size() == 1);
}

// The two ticks are taken away here. The invoice counter must keep the 17 written in SetUp, where
// the default choices set it back to 0.
TEST_F(NouvelleExpo, InvoiceNumbersGoOnWithoutTheTickAndTheLockDatabaseOfASingleStationGoes) {
    FermeBase();
    NomTestLook = ElementDossier + "TestLook.Exp";
    // An empty file is enough, as the test looks at whether it still exists and not at its
    // content.
    QFile(NomTestLook).open(QIODevice::WriteOnly);
    ouvre(base);
    // Set after ouvre, because opening a show loads this flag from it and would replace the value.
    MultiUtilisateur = false;
    VolyraMain::ChoixInit choix;
    choix.numFacture = false;
    choix.prixHonneur = false;
    ASSERT_TRUE(VolyraMain::InitialiseNouvelleExpo(choix, &barre));
    EXPECT_EQ(ligne(base, "N°", "FACTURE", "Nbr").toInt(), 17);
    EXPECT_FALSE(QFile::exists(NomTestLook));
}

#ifdef STATION
// A refusal must come before the first change: one message is shown, the show is still open here,
// and the seeded cages are all there.
TEST_F(NouvelleExpo, IsRefusedWhileAnotherStationHasTheDatabaseOpen) {
    Station autre(base);
    ASSERT_TRUE(autre.ok());
    dialogs.Clear();
    EXPECT_FALSE(VolyraMain::InitialiseNouvelleExpo(VolyraMain::ChoixInit{}, &barre));
    ASSERT_EQ(dialogs.Texts().size(), 1);
    EXPECT_TRUE(dialogs.Texts()[0].contains("ouverte sur un autre poste"));
    EXPECT_TRUE(BaseOuverte);
    EXPECT_EQ(Db.Scalar("SELECT COUNT(*) FROM InsDet").toInt(), testkit::Graines::Cages);
}
#endif

// --- compaction ---------------------------------------------------------------------------------

class Compactage : public testkit::VolyraTest {};

// Compaction rebuilds the file, so the test compares row counts before and after, then looks at
// what is left in the folder.
TEST_F(Compactage, KeepsEveryRowAndThePathAndLeavesNoCopyBehind) {
    const QString base = showAvecDonnees();
    // Make some room to win back.
    executeSur(base, "DELETE FROM Bague");
    // Counted before the compaction, so the later comparison rests on the stored rows and not on a
    // constant.
    const long cages = compte(base, "SELECT COUNT(*) FROM InsDet");
    VolyraMain::CompacteFichier(base);
    EXPECT_EQ(compte(base, "SELECT COUNT(*) FROM InsDet"), cages);
    EXPECT_EQ(compte(base, "SELECT COUNT(*) FROM Eleveur"), testkit::Graines::Eleveurs);
    // The database and its two side files are taken off the list. Whatever remains would be a
    // temporary or a backup file that the compaction forgot, and its name appears in the failure.
    QStringList reste = QDir(QFileInfo(base).path()).entryList(QDir::Files);
    reste.removeAll("Expo.mdb");
    // The side files of the database (its presence lock, its writers' queue) stay by design.
    reste.removeAll("Expo.mdb.lck");
    reste.removeAll("Expo.mdb.queue");
    EXPECT_TRUE(reste.isEmpty()) << reste.join(' ').toStdString();
}

// Runs the menu command in a real main window. The database has to be closed for the compaction,
// so the test checks that the window opens it again under the same path and with its rows.
TEST_F(Compactage, TheWindowReopensTheSameDatabase) {
    fenetreFactice = false;
    const QString base = showAvecDonnees();
    Principale = nullptr;
    VOLYRA w;
    NomBase = base;
    Init_Files();
    w.EtatAvecFichier();
    ASSERT_TRUE(BaseOuverte);
    w.MnuFicCompact_Click();
    EXPECT_TRUE(BaseOuverte);
    EXPECT_EQ(NomBase, base);
    EXPECT_EQ(Db.Scalar("SELECT COUNT(*) FROM InsDet").toInt(), testkit::Graines::Cages);
}

#ifdef STATION
TEST_F(Compactage, IsRefusedWhileAnotherStationHasTheDatabaseOpenAndLeavesItIntact) {
    const QString base = showAvecDonnees();
    Station autre(base);
    ASSERT_TRUE(autre.ok());
    try {
        VolyraMain::CompacteFichier(base);
        // Reached if CompacteFichier returns normally, which would mean that the file was replaced
        // while the other process had it open.
        ADD_FAILURE() << "compacted under another station";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.Number(), 3356);
    }
    // The count is made while the station still runs, on a read-only connection that can share the
    // file with it.
    EXPECT_EQ(compte(base, "SELECT COUNT(*) FROM InsDet"), testkit::Graines::Cages);
}
#endif

// --- copies -------------------------------------------------------------------------------------

class Copie : public testkit::VolyraTest {};

// Two spellings of one path must be seen as one file: capitals and a "/./" in the middle make no
// difference, but one more character does.
TEST_F(Copie, SameFileWhateverTheLetterCase) {
    const QString base = nouvelleBase();
    EXPECT_TRUE(VolyraMain::MemeFichier(base, base.toUpper()));
    EXPECT_TRUE(VolyraMain::MemeFichier(base, QFileInfo(base).path() + "/./Expo.mdb"));
    EXPECT_FALSE(VolyraMain::MemeFichier(base, base + "2"));
    EXPECT_THROW(VolyraMain::CopieEntiere(base, base.toUpper()), ModGestionErr::Erreur);
    // A copy onto itself could empty the file by opening the target for writing, so the size shows
    // that the refusal came before that.
    EXPECT_TRUE(QFileInfo(base).size() > 0);
}

// The source does not exist, so the copy has to fail. The earlier backup must keep its text, and
// the folder must hold that one file, without a partial copy beside it.
TEST_F(Copie, AFailedCopyLeavesTheEarlierBackupAsItWas) {
    const QString cible = home.folder("sauve") + "Expo.mdb";
    QFile f(cible);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ancienne sauvegarde");
    f.close();
    EXPECT_THROW(VolyraMain::CopieEntiere(home.folder("x") + "absent.mdb", cible), ModGestionErr::Erreur);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("ancienne sauvegarde"));
    EXPECT_EQ(QDir(home.folder("sauve")).entryList(QDir::Files).size(), 1);
}

// Makes a backup, deletes rows, restores and counts again. The third argument of CopieFichier
// decides whether an existing target is replaced without a question, and the fourth is true for
// the restore.
TEST_F(Copie, ABackupAndItsRestoreBringTheRowsBack) {
    fenetreFactice = false;
    Principale = nullptr;
    const QString base = showAvecDonnees();
    MonDossierVoly = QFileInfo(base).path() + "/";
    VOLYRA w;
    NomBase = base;
    Init_Files();
    ASSERT_TRUE(BaseOuverte);
    const QString sauve = home.folder("cle") + "Expo.mdb";
    w.CopieFichier(NomBase, sauve, true, false);
    EXPECT_TRUE(BaseOuverte);
    EXPECT_EQ(NomBase, base);
    EXPECT_EQ(dialogs.Texts().filter("Copie terminée").size(), 1);
    // The open show now differs from its backup. Without these deletions the counts after the
    // restore would be right even if nothing had been copied.
    Db.Execute("DELETE FROM Bague");
    Db.Execute("DELETE FROM InsDet");
    // The restore replaces the open database, which the copy closes first, and opens it again.
    w.CopieFichier(sauve, base, true, true);
    ASSERT_TRUE(BaseOuverte);
    EXPECT_EQ(NomBase, base);
    EXPECT_EQ(Db.Scalar("SELECT COUNT(*) FROM InsDet").toInt(), testkit::Graines::Cages);
    EXPECT_EQ(Db.Scalar("SELECT COUNT(*) FROM Bague").toInt(), testkit::Graines::Bagues);
    // Declined overwrite: nothing written, the same database open again.
    dialogs.Answer(ui::vbNo);
    // The modification time is the witness: it would change if the backup were written again after
    // the answer No.
    const QDateTime avant = QFileInfo(sauve).lastModified();
    w.CopieFichier(base, sauve, false, false);
    EXPECT_EQ(QFileInfo(sauve).lastModified(), avant);
    EXPECT_TRUE(BaseOuverte);
}

// A copy that failed is never told as done, whatever the answer to its error; the database is
// open again afterwards.
TEST_F(Copie, AFailedCopyIsNotToldAsDone) {
    fenetreFactice = false;
    Principale = nullptr;
    const QString base = showAvecDonnees();
    VOLYRA w;
    NomBase = base;
    Init_Files();
    w.EtatAvecFichier();
    ASSERT_TRUE(BaseOuverte);
    // Both answers end the copy without a success message. Ignore is the delicate one, as the code
    // goes on after the error.
    for (const int reponse : {ui::vbAbort, ui::vbIgnore}) {
        SCOPED_TRACE(reponse);
        dialogs.Clear();
        dialogs.Answer(reponse);
        // The destination folder is never created, which makes the copy fail once the window has
        // begun it.
        w.Dir1->setText(home.path() + "/absent/");
        w.Dir1_Change();
        w.CmdCopie->click();
        // Exactly one error box: it must appear, and must not be repeated for the same failure.
        EXPECT_EQ(dialogs.Asked(ui::Question::ErrorBox).size(), 1u)
            << dialogs.Texts().join('|').toStdString();
        EXPECT_EQ(dialogs.Texts().filter("Copie terminée").size(), 0)
            << dialogs.Texts().join('|').toStdString();
        EXPECT_TRUE(BaseOuverte);
        EXPECT_EQ(NomBase, base);
    }
}

// The first line is the file name in both cases. A show adds details such as its association,
// while a file that cannot be opened as a database ends the list with the error text.
TEST_F(Copie, TheDetailsOfABackupTellADatabaseFromAnotherFile) {
    const QString base = nouvelleBase();
    ecritLigne(base, "MP", "VOLYRA", "Club avicole", 0, false);
    const QStringList d = VolyraMain::DetailsSauvegarde(base);
    EXPECT_EQ(d[0], "Expo.mdb");
    EXPECT_TRUE(d.contains("Association : Club avicole")) << d.join('|').toStdString();
    const QString texte = home.folder("x") + "note.txt";
    QFile f(texte);
    f.open(QIODevice::WriteOnly);
    f.write("pas une base");
    f.close();
    EXPECT_EQ(VolyraMain::DetailsSauvegarde(texte).back(), "Erreur Ouverture base de donnée");
}

// --- menu protection ----------------------------------------------------------------------------

class Protection : public testkit::VolyraTest {
protected:
    std::unique_ptr<VOLYRA> w;
    QString base;
    void SetUp() override {
        // Set before the base SetUp, so that the fixture already has the choice when it prepares
        // the test.
        fenetreFactice = false;
        testkit::VolyraTest::SetUp();
        base = nouvelleBase();
    }
    // Acts as a start of the program. A second call closes the show and destroys the first window
    // before it builds another, so the tests see what was stored and not what the old window still
    // held.
    void demarre() {
        if (w) {
            FermeBase();
            w.reset();
        }
        Principale = nullptr;
        w = std::make_unique<VOLYRA>();
        NomBase = base;
        Init_Files();
        w->EtatAvecFichier();
        ASSERT_TRUE(BaseOuverte);
    }
    // Types a password and ends it with character 13, the carriage return. Setting the text alone
    // is a different step, which some tests use to see what happens before the field is ended.
    void tape(const QString& texte) {
        w->TxtSec[0]->setText(texte);
        w->TxtSec_KeyPress(0, 13);
    }
};

// Three characters leave the OK button disabled and four enable it. Once the password is saved,
// the option with On true in row SC/0 is hidden, while CmdAni, which has no such mark here, stays
// visible.
TEST_F(Protection, AFirstPasswordHidesTheProtectedOptionsAndIsStoredSalted) {
    ecritLigne(base, "SC", "0", " 6 - Maintenance Tables", 0, true);
    demarre();
    EXPECT_TRUE(EstVisible("CmdTable"));
    w->MnuFicSec_Click();
    tape("abc");
    EXPECT_FALSE(w->CmdSecOK->isEnabled());
    tape("abcd");
    ASSERT_TRUE(w->CmdSecOK->isEnabled());
    w->CmdSecOK_Click();
    EXPECT_FALSE(EstVisible("CmdTable"));
    EXPECT_FALSE(EstVisible("MnuMainTab"));
    EXPECT_TRUE(EstVisible("CmdAni"));
    const QString stocke = ligne(base, "SC", "MP", "Txt").toString();
    // The row must hold a password hash, so the typed text cannot be read from the table.
    EXPECT_TRUE(crypto::IsPasswordHash(stocke));
    EXPECT_TRUE(ligne(base, "SC", "MP", "On").toBool());
    // Hidden again at the next opening; Admin shows everything for the moment.
    demarre();
    // The second start shows that the protection comes from the stored row and is not a state of
    // the first window.
    EXPECT_FALSE(EstVisible("CmdTable"));
    w->MnuFicSec_Click();
    w->TxtSec[0]->setText("ABCD"); // case counts
    EXPECT_FALSE(w->CmdSecAdmin->isEnabled());
    w->TxtSec[0]->setText("abcd");
    ASSERT_TRUE(w->CmdSecAdmin->isEnabled());
    w->CmdSecAdmin_Click();
    EXPECT_TRUE(EstVisible("CmdTable"));
    // The administrator's view shows the hidden buttons but does not turn the protection off, so
    // the security mark stays.
    EXPECT_TRUE(w->SecuriteCochee());
}

// Twelve blanks sort after ten, so the comparison in RefusMotPasse would let them through; they
// are caught because nothing is left once trimmed. The tab among blanks is caught in the same way.
TEST_F(Protection, BlankPasswordsAreRefused) {
    demarre();
    for (const QString& blanc : {QString(4, ' '), QString(12, ' '), QString(" \t  ")}) {
        w->MnuFicSec_Click();
        dialogs.Clear();
        tape(blanc);
        w->CmdSecOK_Click();
        EXPECT_EQ(dialogs.Texts(), QStringList{"Espace Interdit"}) << blanc.size();
        EXPECT_TRUE(ligne(base, "SC", "MP", "Txt").isNull());
        // Cancels the security frame so that the next turn opens it again from its starting state.
        w->CmdSecAnn_Click();
    }
    // A leading blank alone is no reason to refuse: " mot" still has text once trimmed, and its
    // second character sorts after a blank.
    w->MnuFicSec_Click();
    tape(" mot");
    w->CmdSecOK_Click();
    EXPECT_FALSE(ligne(base, "SC", "MP", "Txt").isNull());
}

// The right password is typed but OK is never pressed: recognising it is enough to replace the
// clear text. On must stay true, because this rewriting passes no new value for it.
TEST_F(Protection, AClearTextRowOfEarlierVersionsIsRewrittenSaltedAtItsFirstUse) {
    ecritLigne(base, "SC", "MP", "secret", 0, true);
    demarre();
    w->MnuFicSec_Click();
    w->TxtSec[0]->setText("secret");
    EXPECT_TRUE(w->CmdSecOK->isEnabled());
    const QString stocke = ligne(base, "SC", "MP", "Txt").toString();
    EXPECT_TRUE(crypto::IsPasswordHash(stocke));
    // The new form must still accept the same password, otherwise the rewriting would lock the
    // user out.
    EXPECT_TRUE(crypto::VerifyPasswordHash("secret", stocke));
    EXPECT_TRUE(ligne(base, "SC", "MP", "On").toBool());
    w->CmdSecDel_Click();
    EXPECT_TRUE(ligne(base, "SC", "MP", "Txt").isNull());
    EXPECT_FALSE(w->SecuriteCochee());
}

TEST_F(Protection, AnOptionMovesBetweenTheListsAndItsRowAtOnce) {
    demarre();
    w->MnuFicSec_Click();
    QListWidgetItem* item = nullptr;
    // The option is found by the number stored with the item, not by its place in the list or its
    // text, either of which may change.
    for (int i = 0; i < w->LstSecN->count(); ++i)
        if (w->LstSecN->item(i)->data(Qt::UserRole).toInt() == 5) item = w->LstSecN->item(i);
    ASSERT_NE(item, nullptr);
    w->LstSecN_Click(item);
    // Read from the file before OK is pressed: moving an option writes its row at once, and no
    // later step is needed.
    EXPECT_TRUE(ligne(base, "SC", "5", "On").toBool());
    EXPECT_EQ(w->LstSecP->count(), 1);
}

// --- programs, about box ------------------------------------------------------------------------

class Programmes : public testkit::VolyraTest {};

// Covers a tool that is absent and one that is present. The absent one gives a single message with
// the full path expected, and the same text in the log without its line break.
TEST_F(Programmes, AMissingToolIsToldWithItsPathAndAToolGetsItsArgumentList) {
    fenetreFactice = false;
    Principale = nullptr;
    VOLYRA w;
    DossierPgm = bin;
    w.MnuModule_Click(0);
    ASSERT_EQ(dialogs.Texts().size(), 1);
    EXPECT_EQ(dialogs.Texts()[0], "Module n'existe pas\n" + bin + "CaseShift.Exe");
    EXPECT_EQ(log().filter("Module n'existe pas " + bin + "CaseShift.Exe").size(), 1);

    // The update program of the program folder, given its argument as one element.
    const QString sortie = home.folder("x") + "args.txt";
    // A small shell script takes the place of the update program and writes its arguments to a
    // file, each followed by a bar. "POSTRUNNER|" therefore proves one argument, unsplit and with
    // nothing after it.
    QFile script(bin + "Upwell");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(("#!/bin/sh\nprintf '%s|' \"$@\" > '" + sortie + "'\n").toUtf8());
    script.close();
    // The execute permission is needed, or the system could not start the script.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // An empty folder, so that the tool found is the one in bin.
    DossierProgramFiles = home.folder("opt");
    const VolyraMain::Lancement l = VolyraMain::LancementModule(10);
    EXPECT_EQ(l.chemin, bin + "Upwell");
    EXPECT_EQ(l.arguments, QStringList{"POSTRUNNER"});
    EXPECT_EQ(l.journal.size(), 2);
    dialogs.Clear();
    w.MnuModule_Click(10);
    EXPECT_TRUE(dialogs.Texts().isEmpty());
    // The tool runs on its own after MnuModule_Click returns, so the test looks for its output up
    // to a hundred times at 20 ms, about two seconds.
    for (int i = 0; i < 100 && !QFile::exists(sortie); ++i) QThread::msleep(20);
    QFile lu(sortie);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    EXPECT_EQ(lu.readAll(), QByteArray("POSTRUNNER|"));
    EXPECT_EQ(fins, 0); // only item 9 ends the program
}

// Builds the about list first without a show, then with one. The last line changes from the
// program's version to the number 407 of the show, which the about box also displays.
TEST_F(Programmes, TheAboutListEndsWithTheVersionWithoutADatabaseAndNamesItWithOne) {
    QStringList l = VolyraMain::LignesAPropos();
    EXPECT_TRUE(l.back().startsWith("Version 4.7"));
    EXPECT_FALSE(l.filter("Base=").size());
    EXPECT_TRUE(l.contains("Log=" + NomFichierLog));
    // The path is what follows the equals sign, with or without blanks around it. A value that is
    // not a path, such as SOFTWARE, gives an empty text.
    EXPECT_EQ(VolyraMain::CheminDeLigne("MonDossierJob = " + job), job);
    EXPECT_EQ(VolyraMain::CheminDeLigne("Log=/x/log.txt"), "/x/log.txt");
    EXPECT_EQ(VolyraMain::CheminDeLigne("Registre = SOFTWARE"), "");
    EXPECT_EQ(VolyraMain::TexteEspaceLibre("/chemin/qui/n/existe/pas"), "inconnu");
    ouvre(showAvecDonnees());
    l = VolyraMain::LignesAPropos();
    EXPECT_EQ(l.back(), "Version=407");
    EXPECT_TRUE(l.contains("Base=" + NomBase));
    Voly_Abo boite;
    EXPECT_EQ(boite.LblVVoly->text(), "407");
}

} // namespace

namespace {

class Societe : public testkit::VolyraTest {};

// Length is measured after trimming: "  ab  " has six characters but counts as two and is refused.
// Fifty characters are accepted and fifty-one are not.
TEST_F(Societe, NamesAreTrimmedAndCheckedAndTheListChangesOnlyOnceSaved) {
    ouvre(nouvelleBase());
    struct Case {
        QString nom;
        bool refuse;
    } cases[] = {
        {"ab", true}, {"  ab  ", true}, {"abc", false}, {QString(51, 'x'), true}, {QString(50, 'x'), false}};
    for (const Case& c : cases)
        EXPECT_EQ(!VolyraMain::RefusNomSociete(c.nom).isEmpty(), c.refuse) << c.nom.size();

    const SocieteEnregistree a = VolyraMain::CreeSociete("  Club de Lyon ");
    EXPECT_FALSE(a.existait);
    EXPECT_EQ(a.nom, "Club de Lyon");
    EXPECT_GT(a.nsoc, 1);
    // The search ignores letter case, so this returns the club created just above, with its number
    // and existait true, instead of adding a second row.
    const SocieteEnregistree b = VolyraMain::CreeSociete("CLUB DE LYON");
    EXPECT_TRUE(b.existait);
    EXPECT_EQ(b.nsoc, a.nsoc);
    const SocieteEnregistree c = VolyraMain::CreeSociete("Club de Rennes");
    // The same rule applies to a rename: "club de lyon" belongs to another club, so the call
    // throws, and the stored name is then checked to be unchanged.
    EXPECT_THROW(VolyraMain::RenommeSociete(c.nsoc, "Club de Rennes", "club de lyon"), ModGestionErr::Erreur);
    EXPECT_EQ(Db.Scalar("SELECT NomSoc FROM Societe WHERE NSoc = ?", {qlonglong(c.nsoc)}).toString(),
              "Club de Rennes");

    // The dialog: a refused rename leaves it open and reports nothing saved.
    frmSociete d;
    // Queued in advance for the error box that the refused rename will open.
    dialogs.Answer(ui::vbAbort);
    // Montre returns when the dialog closes, so the user's actions are put in a timer that fires
    // inside its event loop. The final reject is needed because the refused rename leaves the
    // dialog open, and Montre would otherwise not return.
    QTimer::singleShot(0, &d, [&d] {
        d.TxtNom->setText("Club de Lyon");
        d.CmdOK_Click();
        EXPECT_TRUE(d.isVisible());
        d.reject();
    });
    // A club number of 0 tells the caller that nothing was saved, so its list must not change.
    EXPECT_EQ(d.Montre(false, c.nsoc, "Club de Rennes").nsoc, 0);
    // The same dialog is used a second time, which also shows that the refusal left nothing behind
    // in it. Here OK closes it, so no reject is needed.
    QTimer::singleShot(0, &d, [&d] {
        d.TxtNom->setText("  Club de Brest ");
        d.CmdOK_Click();
    });
    const SocieteEnregistree r = d.Montre(false, c.nsoc, "Club de Rennes");
    EXPECT_EQ(r.nsoc, c.nsoc);
    EXPECT_EQ(r.nom, "Club de Brest");
}

#ifdef STATION
// A club renamed or deleted at another station while the dialog shows it: "Ok" writes the name
// only over the one it was shown, keeps and tells the other station's, and writes nothing into a
// club deleted there; alone, a name left as it was stored is not written again trimmed.
TEST_F(Societe, ARenameWritesOnlyOverTheNameItWasShown) {
    ouvre(nouvelleBase());
    const struct Cas {
        const char* nom;
        const char* stocke; // the club's name before the dialog shows it
        const char* autre;  // the other station's statement, nullptr: none
        const char* tape;   // typed here, nullptr: left as shown
        const char* apres;  // the club's name then, nullptr: no club
        QString message;    // "" for none
    } cas[] = {
        {"renamed there and here", "Club de Rennes",
         "UPDATE Societe SET NomSoc = 'Club de Rennes 35' WHERE NomSoc = 'Club de Rennes'", "Club de Brest",
         "Club de Rennes 35",
         "Modifié sur un autre poste depuis son chargement :\r\nClub de Rennes, Nom : Club de Rennes 35 "
         "gardé, Club de Brest saisi ici non enregistré"},
        {"deleted there", "Club de Rennes", "DELETE FROM Societe WHERE NomSoc = 'Club de Rennes'",
         "Club de Brest", nullptr,
         "Supprimé sur un autre poste depuis son chargement :\r\nClub de Rennes\r\nRien n'a été "
         "enregistré."},
        {"alone, renamed", "Club de Rennes", nullptr, "Club de Brest", "Club de Brest", ""},
        {"alone, a name stored with a trailing blank left as shown", "Club de Rennes ", nullptr, nullptr,
         "Club de Rennes ", ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Club 1 stays. The clubs of earlier cases are removed so that their names cannot collide
        // with the one inserted next.
        Db.Execute("DELETE FROM Societe WHERE NSoc > 1");
        Db.Execute("INSERT INTO Societe (NomSoc) VALUES (?)", {QString::fromUtf8(c.stocke)},
                   dao::dbFailOnError);
        const long nsoc = Db.Scalar("SELECT MAX(NSoc) FROM Societe").toInt();
        // Messages pile up over the cases; this count lets the last check look at those of the
        // present case alone.
        const qsizetype avant = dialogs.Texts().size();
        frmSociete d;
        QTimer::singleShot(0, &d, [&] {
            if (c.autre) {
                // The other station writes once the dialog is already showing the old name and
                // before OK is pressed, which is the moment the test is about. It is a separate
                // process, and the wait ensures that its change is stored.
                QProcess autre;
                autre.start(QStringLiteral(STATION), {"sql", ModVOLYRA::NomBase, QString::fromUtf8(c.autre)});
                ASSERT_TRUE(autre.waitForFinished(-1));
                EXPECT_EQ(autre.exitCode(), 0) << autre.readAllStandardError().toStdString();
            }
            if (c.tape) d.TxtNom->setText(QString::fromUtf8(c.tape));
            d.CmdOK_Click();
            // If OK left the dialog open, it is closed here so that Montre can return and the
            // checks can report the problem.
            if (d.isVisible()) d.reject();
        });
        const SocieteEnregistree r = d.Montre(false, nsoc, QString::fromUtf8(c.stocke));
        // Read from the table and not from the dialog's result, so that the two can be compared.
        const QVariant stocke = Db.Scalar("SELECT NomSoc FROM Societe WHERE NSoc = ?", {qlonglong(nsoc)});
        if (c.apres) {
            EXPECT_EQ(stocke.toString(), QString::fromUtf8(c.apres));
            // The breeders window's list takes the name as stored.
            EXPECT_EQ(r.nsoc, nsoc);
            EXPECT_EQ(r.nom, QString::fromUtf8(c.apres));
        } else {
            EXPECT_TRUE(stocke.isNull());
            EXPECT_EQ(r.nsoc, 0);
        }
        EXPECT_EQ(dialogs.Texts().mid(avant), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}
#endif

} // namespace

namespace {

// Writes a file with a chosen modification time, which the overwrite rules depend on. It returns
// nothing because ASSERT_TRUE can be used in void functions only.
void ecrit(const QString& chemin, const QByteArray& contenu, const QDateTime& date) {
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contenu);
    // Data still in the buffer would be written at close and set the time to now, so it is flushed
    // before the date is given.
    f.flush();
    f.setFileTime(date, QFileDevice::FileModificationTime);
    f.close();
}

// A file that cannot be read gives "ABSENT" and not an empty array, so a comparison tells a
// missing file from an empty one.
QByteArray lit(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("ABSENT");
}

// The association's name is written only when typed here, over the name the opening loaded:
// another station's name and the multi-user flag stay, and the user is told when he typed one too.
class NomAssociationPoste : public testkit::ShowOuverte {};

TEST_F(NomAssociationPoste, TheNameIsWrittenOnlyWhenTypedAndTheMultiUserFlagIsNeverWrittenBack) {
    const struct Cas {
        const char* nom;
        const char* saisi;
        const char* stocke;
        QStringList dit;
    } cas[] = {
        {"left as shown", "Club A", "Club B", {}},
        {"typed here too",
         "Club C",
         "Club B",
         {"Modifié sur un autre poste depuis son chargement :\r\nNom de l'Association, Nom : Club B gardé, "
          "Club C saisi ici non enregistré"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The name is written and the show opened again, so that NomAssociation is loaded from the
        // table as at a real opening.
        ModVOLYRA::EcritTables("MP", "VOLYRA", "Club A", 0, false);
        quitteShow();
        ouvre(path);
        ASSERT_EQ(NomAssociation, "Club A");
        ASSERT_FALSE(MultiUtilisateur);
        Principale = nullptr;
        VOLYRA w;
        w.EtatAvecFichier();
        // The other station changes both the name and the flag after this one has loaded them.
        // From here on, the values in memory are older than those stored.
        autrePoste([] { ModVOLYRA::EcritTables("MP", "VOLYRA", "Club B", 0, true); });
        // What this station's opening loaded, before the fixture opened the show again.
        NomAssociation = "Club A";
        MultiUtilisateur = false;
        // Queues the answer to the name question: "Club A" is the name as shown, so nothing is to
        // be written, while "Club C" is a real change that meets the other station's "Club B".
        dialogs.AnswerText(QString::fromUtf8(c.saisi));
        const size_t avant = dialogs.Asked(ui::Question::MsgBox).size();
        w.MnuFicPrm_Click();
        EXPECT_EQ(db.Scalar("SELECT Txt FROM Tables WHERE Pos = 'MP' AND Arg = 'VOLYRA'").toString(),
                  c.stocke);
        // The flag is still false in this station's memory. Writing the whole row back would turn
        // off what the other station has just turned on.
        EXPECT_TRUE(db.Scalar("SELECT \"On\" FROM Tables WHERE Pos = 'MP' AND Arg = 'VOLYRA'").toBool());
        // The name in memory must also follow the stored one, even when the user's own text was
        // not kept.
        EXPECT_EQ(NomAssociation, c.stocke);
        QStringList dits;
        const auto poses = dialogs.Asked(ui::Question::MsgBox);
        for (size_t i = avant; i < poses.size(); ++i) dits << poses[i].text;
        EXPECT_EQ(dits, c.dit);
    }
}

class Parametrage : public testkit::VolyraTest {};

// The source is one day old. With SiPlusRecent it replaces a target of two days ago but not one
// written now, and a missing target is always filled. A move that is skipped must leave its source
// in place, or the file would be lost.
TEST_F(Parametrage, TheThreeOverwriteChoicesWithMovesAndCopies) {
    const QDateTime ancien = QDateTime::currentDateTime().addDays(-2),
                    recent = QDateTime::currentDateTime().addDays(-1);
    struct Case {
        VolyraMain::Existant existant;
        VolyraMain::Action action;
        QDateTime dateCible; // invalid: no destination file
        QByteArray cible;    // what the destination holds afterwards
        bool sourceReste;
    } cases[] = {
        {VolyraMain::Existant::NePasRemplacer, VolyraMain::Action::Deplacer, ancien, "cible", true},
        {VolyraMain::Existant::NePasRemplacer, VolyraMain::Action::Deplacer, {}, "source", false},
        {VolyraMain::Existant::Toujours, VolyraMain::Action::Copier, QDateTime::currentDateTime(), "source",
         true},
        {VolyraMain::Existant::SiPlusRecent, VolyraMain::Action::Deplacer, ancien, "source", false},
        {VolyraMain::Existant::SiPlusRecent, VolyraMain::Action::Deplacer, QDateTime::currentDateTime(),
         "cible", true},
        {VolyraMain::Existant::SiPlusRecent, VolyraMain::Action::Copier, {}, "source", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString o = home.folder(QString("o%1").arg(n)), d = home.folder(QString("d%1").arg(n));
        // Incremented before the checks, so a failure that prints 1 belongs to the folders o0 and
        // d0.
        ++n;
        ecrit(o + "Volyra.INI", "source", recent);
        // Matches the pattern "*.Mdb" but must be neither listed nor moved.
        ecrit(o + "WorkInscription.MDB", "travail", recent);
        if (c.dateCible.isValid()) ecrit(d + "Volyra.INI", "cible", c.dateCible);
        // The patterns are written in another letter case than the file names, so the list also
        // shows that case is ignored.
        const auto liste = VolyraMain::ListeFichiers(o, {"*.Ini", "*.Mdb"});
        ASSERT_EQ(liste.size(), 1); // the work database is never listed
        EXPECT_TRUE(VolyraMain::DeplaceFichiers(o, d, liste, c.action, c.existant));
        // The content tells which file won: "source" when the target was written, "cible" when it
        // was left alone.
        EXPECT_EQ(lit(d + "Volyra.INI"), c.cible) << n;
        EXPECT_EQ(QFile::exists(o + "Volyra.INI"), c.sourceReste) << n;
        EXPECT_TRUE(QFile::exists(o + "WorkInscription.MDB"));
    }
}

// Runs the same choices twice, first with an obstacle and then without it. The files must be moved
// before the folders and keys are switched, since an abort halfway would otherwise leave the
// program pointing at a folder without its files.
TEST_F(Parametrage, OkSwitchesFoldersAndIniKeysAndAbortStopsBeforeAnyOfThem) {
    const QString o = home.folder("ancien"), d = home.folder("nouveau"), docs = home.folder("docs");
    // The INI file holds a path inside the old folder, which must point to the new folder after
    // the move.
    ecrit(o + "Volyra.INI", "[VOLYRA]\nModeleJuge=" + (o + "Juge.Dot").toUtf8() + "\n",
          QDateTime::currentDateTime());
    VolyraMain::ChoixDossiers c;
    c.origineJob = o;
    c.job = d;
    // Origin and destination of the documents are the same, so this test concerns the job folder
    // alone.
    c.origineDoc = c.doc = docs;
    c.fichiersJob = VolyraMain::ListeFichiers(o, {"*.Ini"});
    c.existant = VolyraMain::Existant::Toujours;
    // A folder in the way of the copy: the error is answered Abort.
    QDir().mkpath(d + "Volyra.INI");
    const QString ini = FichierIni, jobAvant = MonDossierJob;
    dialogs.Answer(ui::vbAbort);
    EXPECT_FALSE(VolyraMain::ValideDossiers(c));
    EXPECT_EQ(FichierIni, ini);
    EXPECT_EQ(MonDossierJob, jobAvant);
    // "Non" is the fallback passed to the read, so this shows that the key has not been set to
    // "Oui" by the aborted run.
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleRegistre, "Parametrage", "Non"), "Non");
    EXPECT_TRUE(QFile::exists(o + "Volyra.INI"));

    // With the obstacle gone, the unchanged choices must succeed, which shows that the abort left
    // the source files usable.
    QDir(d + "Volyra.INI").removeRecursively();
    EXPECT_TRUE(VolyraMain::ValideDossiers(c));
    EXPECT_EQ(FichierIni, d + "Volyra.INI");
    EXPECT_EQ(MonDossierJob, d);
    EXPECT_FALSE(QFile::exists(o + "Volyra.INI"));
    // The old folder at the start of the value is replaced and the file name kept: "Juge.Dot" in o
    // becomes "Juge.Dot" in d.
    EXPECT_EQ(APIINI::GetINIString("ModeleJuge", "ABSENT"), d + "Juge.Dot");
    EXPECT_EQ(APIINI::GetINIString("ModeleCatalogue", "ABSENT"), "ABSENT"); // not created
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleRegistre, "Parametrage", "Non"), "Oui");
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleRegistre, "DossierJob", ""), d);
}

TEST_F(Parametrage, AFolderThatCannotBeCreatedIsReported) {
    const QString fichier = home.folder("x") + "fichier";
    // An ordinary file stands where a parent folder would be needed, so no folder can be made
    // below it.
    ecrit(fichier, "x", QDateTime::currentDateTime());
    QString erreur;
    EXPECT_FALSE(VolyraMain::CreationDir(fichier + "/sous/dossier", &erreur));
    EXPECT_TRUE(erreur.startsWith("Impossible de créer le dossier")) << erreur.toStdString();
    EXPECT_TRUE(VolyraMain::CreationDir(home.folder("x") + "a/b/c"));
    // One log line for each level created: a, then a/b, then a/b/c. The filter finds all three
    // because the longer paths begin with the first.
    EXPECT_EQ(log().filter("Création Dossier : " + home.folder("x") + "a").size(), 3);

    frmParametrage w;
    dialogs.Answer(ui::vbYes);
    EXPECT_FALSE(w.DemandeCreation(fichier + "/sous"));
    // Two messages are expected: the question whether to create the folder, answered Yes, and then
    // the report that it failed.
    EXPECT_EQ(dialogs.Texts().size(), 2);
}

// The file name comes from the shortcut's own name, so a second writing replaces the first entry
// and does not add a numbered one.
TEST_F(Parametrage, AShortcutWrittenTwiceGivesOneEntry) {
    const QString dossier = home.folder("applications");
    VolyraMain::Raccourci r = VolyraMain::ListeModules()[4]; // SQLVolyra, argument VOLYRA
    EXPECT_EQ(r.arguments, "VOLYRA");
    VolyraMain::CreateShortcut(dossier, r, "/opt/Mes Programmes/SQLVolyra");
    VolyraMain::CreateShortcut(dossier, r, "/opt/Mes Programmes/SQLVolyra");
    const QStringList fichiers = QDir(dossier).entryList(QDir::Files);
    ASSERT_EQ(fichiers, QStringList{"Outils SQL.desktop"});
    const QString texte = QString::fromUtf8(lit(dossier + fichiers[0]));
    EXPECT_TRUE(texte.startsWith("[Desktop Entry]\n"));
    // The program path contains a blank. Without the quotes, a desktop would read "/opt/Mes" as
    // the program and the rest as arguments.
    EXPECT_TRUE(texte.contains("\nExec=\"/opt/Mes Programmes/SQLVolyra\" \"VOLYRA\"\n"))
        << texte.toStdString();
    EXPECT_TRUE(texte.contains("\nPath=/opt/Mes Programmes\n"));
    // A description of two lines stays on the Comment line.
    const QString bench =
        QString::fromUtf8(VolyraMain::EntreeBureau(VolyraMain::ListeModules()[8], "/b/BaseBench"));
    // A line break kept in the description would end the Comment key and leave its second half as
    // an invalid line of the entry.
    EXPECT_TRUE(bench.contains("Comment=Outils de gestion base de donnée ACCESS ATTENTION"));
    EXPECT_EQ(VolyraMain::Bureau(true), "AUCUN");
    const QString principal =
        QString::fromUtf8(VolyraMain::EntreeBureau(VolyraMain::ListeModules()[0], "/b/Volyra4"));
    EXPECT_TRUE(principal.contains("\nComment=Programme principal de Volyra\n")) << principal.toStdString();
    // French elides "de", "le" and "la" before a vowel sound only.
    const QRegularExpression elision(QStringLiteral("\\b[dlDL]'[^aeiouyhéèêàâîôûAEIOUYHÉÈÊÀÂÎÔÛ]"));
    for (const VolyraMain::Raccourci& m : VolyraMain::ListeModules())
        for (const QString& t : {m.nom, m.description}) EXPECT_FALSE(t.contains(elision)) << t.toStdString();
}

// A user without a desktop folder: the folder the system names is made, and the entry put in it.
TEST_F(Parametrage, AShortcutGoesOnADesktopFolderNotYetMade) {
    const QString dossier = VolyraMain::Bureau(false);
    // The isolated home's desktop only.
    ASSERT_TRUE(QDir::cleanPath(dossier).startsWith(home.path() + "/")) << dossier.toStdString();
    // Deletes a whole folder tree, which is why the check that it lies inside the test's home has
    // to come first.
    QDir(dossier).removeRecursively();
    ASSERT_FALSE(QFileInfo::exists(dossier));
    const QString fichier =
        VolyraMain::CreateShortcut(dossier, VolyraMain::ListeModules()[4], "/opt/Mes Programmes/SQLVolyra");
    EXPECT_EQ(fichier, ModFonction::AjouteBackslash(dossier) + "Outils SQL.desktop");
    EXPECT_TRUE(QFileInfo(fichier).isFile());
    EXPECT_FALSE(log().filter("Création Dossier : ").isEmpty());
    // A place where no folder can be made is told, not taken for a success.
    const QString fichierOrdinaire = home.folder("x") + "fichier";
    // Creates an empty ordinary file; a folder "Bureau" cannot be made below it.
    QFile(fichierOrdinaire).open(QIODevice::WriteOnly);
    try {
        VolyraMain::CreateShortcut(fichierOrdinaire + "/Bureau", VolyraMain::ListeModules()[4],
                                   "/b/SQLVolyra");
        ADD_FAILURE() << "no error";
    } catch (const ModGestionErr::Erreur& e) {
        EXPECT_EQ(e.Number(), 76);
    }
}

// Goes through the three outcomes in order: the program is missing, there is no common desktop,
// and then both are present and the entry is written.
TEST_F(Parametrage, TheWizardTellsAMissingProgramAndTheMissingCommonDesktop) {
    DossierPgm = bin;
    frmShortCut w;
    w.Lst1->setCurrentRow(1);
    // Called directly because setting the current row does not count as a click, and the click is
    // what makes the wizard take the chosen module.
    w.Lst1_Click();
    dialogs.Clear();
    w.CmdCrt_Click(0);
    ASSERT_EQ(dialogs.Texts().size(), 1);
    EXPECT_EQ(dialogs.Texts()[0], "Module n'existe pas\r\n" + bin + "CaseShift.Exe");
    // The file has no ".Exe" although the message names it with one, so the search must also
    // accept the plain name.
    ecrit(bin + "CaseShift", "#!/bin/sh\n", QDateTime::currentDateTime());
    QFile(bin + "CaseShift")
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The value that Bureau returns when there is no common desktop, put here as if that choice
    // had been made. The program now exists, so the message must be about the desktop.
    w.BureauCourant = "AUCUN";
    dialogs.Clear();
    w.CmdCrt_Click(0);
    ASSERT_EQ(dialogs.Texts().size(), 1);
    EXPECT_TRUE(dialogs.Texts()[0].startsWith("Aucun bureau commun"));
    w.BureauCourant = home.folder("Bureau");
    w.CmdCrt_Click(0);
    EXPECT_TRUE(QFile::exists(home.folder("Bureau") + "Changement Casse (Majuscule-Minuscule).desktop"));
}

// The menu entry goes to the user's own applications folder, read back; no folder is made for
// the menu group; a place that cannot take it is reported, never passed over.
TEST_F(Parametrage, TheMenuEntryIsTheUsersOwnAndAFailureIsReported) {
    DossierPgm = bin;
    ecrit(bin + "Volyra4", "#!/bin/sh\n", QDateTime::currentDateTime());
    QFile(bin + "Volyra4")
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Asked from the system's standard paths separately, so the test does not take the wizard's
    // own answer as the expected value.
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    frmShortCut w;
    EXPECT_FALSE(w.ChkTous->isChecked());
    EXPECT_EQ(w.MenuCourant, applications);
    EXPECT_EQ(w.CmbMenu->currentText(), "Volyra Version 4");
    // The window is never shown, so isVisible would be false for every widget; isVisibleTo tells
    // whether this one would appear with its window.
    EXPECT_FALSE(w.CmdMenu->isVisibleTo(&w));
    w.Lst1->setCurrentRow(0);
    w.Lst1_Click();
    // Index 1 writes the menu entry, where the previous test used 0 for the desktop.
    w.CmdCrt_Click(1);
    const QString entree = applications + "/Volyra.desktop";
    EXPECT_TRUE(QFileInfo(entree).isFile());
    EXPECT_EQ(w.LblDes[1]->text(), "Raccourci créé : " + entree);
    // The menu group shown in CmbMenu must not become a folder beside the entry.
    EXPECT_EQ(QDir(applications).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    EXPECT_TRUE(dialogs.Asked().empty()) << dialogs.Texts().join('|').toStdString();
    // The superuser may write for all users, so the refusal can be tested only under an ordinary
    // account.
    if (::geteuid() != 0) {
        // All users only when permitted: said, and the user's menu stays.
        w.ChkTous->setChecked(true);
        w.ChkTous_Click();
        EXPECT_FALSE(w.ChkTous->isChecked());
        EXPECT_EQ(w.MenuCourant, applications);
        ASSERT_EQ(dialogs.Texts().size(), 1);
        // Emptied so that the last part can expect exactly one question, whether or not this block
        // ran.
        dialogs.Clear();
    }
    const QString fichier = home.folder("x") + "pas un dossier";
    ecrit(fichier, "x", QDateTime::currentDateTime());
    // An ordinary file is given as the menu folder, so the entry cannot be written. Ignore lets
    // the click go on after the error, and the label must then still name the earlier entry.
    w.MenuCourant = fichier;
    dialogs.Answer(ui::vbIgnore);
    w.CmdCrt_Click(1);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].kind, ui::Question::ErrorBox);
    EXPECT_EQ(w.LblDes[1]->text(), "Raccourci créé : " + entree); // nothing new was written
}

} // namespace

namespace {

class EnvoiBase : public testkit::VolyraTest {};

// Checks the archive first and then the order made from it. A second connection holds an
// unfinished change during the packing, and the packed database is taken out and opened to see
// which rows it holds.
TEST_F(EnvoiBase, TheOrderHoldsTheArchiveWithTheLogAndNoNulReachesTheXml) {
    ouvre(showAvecDonnees());
    // Writes a line first so that the log file surely exists when the archive is made.
    ModGestionErr::EcritLog("une ligne du mois");
    ASSERT_TRUE(QFile::exists(NomFichierLog));
    // Returns the number of breeders and how many of them have the town 'Ailleurs'. The same
    // function is used on the open show and on the one taken out of the archive, so the two
    // results compare directly.
    const auto eleveurs = [](dao::Database& db) {
        dao::Recordset rs =
            db.OpenRecordset("SELECT COUNT(*), SUM(Ville = 'Ailleurs') FROM Eleveur", dao::dbOpenSnapshot);
        const QList<int> n{rs.Value(0).toInt(), rs.Value(1).toInt()};
        rs.Close();
        return n;
    };
    const QList<int> stockes = eleveurs(Db);
    ASSERT_GT(stockes[0], 0);
    // No row has this town beforehand, so finding it in the archive could only come from the other
    // connection's unfinished change.
    ASSERT_EQ(stockes[1], 0);
    // Another station's write under way is not in the archive, and the show packed is one moment
    // of it, a whole database under the show's own name.
    dao::Database autre = dao::DBEngine::OpenDatabase(NomBase);
    // Left open across ArchiveBase and rolled back afterwards: the change is never committed and
    // must not be packed.
    autre.BeginTrans();
    autre.Execute("UPDATE Eleveur SET Ville = 'Ailleurs'", {}, dao::dbFailOnError);
    QString erreur;
    ASSERT_TRUE(VolyraMain::ArchiveBase(erreur)) << erreur.toStdString();
    autre.Rollback();
    autre.Close();
    const QByteArray zip = lit(NomBase + ".Zip");
    // "PK" begins a zip file. The names of its members are stored uncompressed, so the log's name
    // can be searched for in the raw bytes.
    EXPECT_TRUE(zip.startsWith("PK"));
    EXPECT_TRUE(zip.contains(QFileInfo(NomFichierLog).fileName().toUtf8()));
    QProcess unzip;
    // The option -p sends the content of the member to standard output, from where it is written
    // to a file that can be opened as a database.
    unzip.start("unzip", {"-p", NomBase + ".Zip", "Expo.mdb"});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    ASSERT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().toStdString();
    const QString extrait = home.folder("x") + "Expo.mdb";
    ecrit(extrait, unzip.readAllStandardOutput(), QDateTime::currentDateTime());
    dao::Database archivee = dao::DBEngine::OpenDatabase(extrait, false, true);
    EXPECT_EQ(eleveurs(archivee), stockes);
    archivee.Close();
    // The copy made for packing must not stay beside the show.
    EXPECT_EQ(QDir(QFileInfo(NomBase).absolutePath()).entryList(QDir::Files).filter(".tmp"), QStringList());

    const QString sortie = home.folder("x") + "ordre.txt";
    ModPostRunner2::PgmPostRunner = bin + "PostRunner3";
    // A script takes the place of the mail program and copies its first argument, so no mail is
    // sent by the test.
    ecrit(ModPostRunner2::PgmPostRunner, ("#!/bin/sh\ncp \"$1\" '" + sortie + "'\n").toUtf8(),
          QDateTime::currentDateTime());
    QFile(ModPostRunner2::PgmPostRunner)
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A NUL character is not allowed in XML. It must be dropped and the text around it joined,
    // giving "ClubAvicole".
    NomAssociation = QString("Club") + QChar(0) + "Avicole";
    ASSERT_TRUE(VolyraMain::CommandeEnvoi("secretaire@club.fr", "support@exemple.fr"));
    const QByteArray xml = lit(ModPostRunner2::FichierOrdre);
    EXPECT_FALSE(xml.contains('\0'));
    EXPECT_TRUE(xml.contains("Objet=\"Envoi base de : ClubAvicole\""));
    EXPECT_TRUE(xml.contains("<PJ>" + (NomBase + ".Zip").toUtf8() + "</PJ>"));
    EXPECT_TRUE(xml.contains("Adresse=\"support@exemple.fr\""));
    EXPECT_TRUE(xml.contains("DeletePJ=\"True\""));
    EXPECT_TRUE(xml.contains("<Ligne>Envoi de la base " + NomBase.toUtf8() + "</Ligne>"));
    // Nine parts mean eight line breaks in the text.
    EXPECT_EQ(VolyraMain::InfoBase().split("\r\n").size(), 9);
}

// The recipient comes from the INI file and must appear in the question. With the answer No,
// neither the archive nor a second message may follow.
TEST_F(EnvoiBase, NothingLeavesBeforeTheUserHasSeenTheRecipient) {
    fenetreFactice = false;
    Principale = nullptr;
    VOLYRA w;
    NomBase = showAvecDonnees();
    Init_Files();
    ASSERT_TRUE(BaseOuverte);
    APIINI::WriteINIString(SectionIni, "MailSupport", "support@exemple.fr", FichierIni);
    dialogs.Answer(ui::vbNo);
    w.MnuSndBase_Click();
    ASSERT_EQ(dialogs.Texts().size(), 1);
    EXPECT_TRUE(dialogs.Texts()[0].contains("support@exemple.fr"));
    EXPECT_FALSE(QFile::exists(NomBase + ".Zip"));
    EXPECT_TRUE(BaseOuverte);
    // A refused sender: no order, the database open again.
    dialogs.Clear();
    // The recipient is accepted this time, so the command goes on to the sender, and the refusal
    // comes from there.
    dialogs.Answer(ui::vbYes);
    w.MnuSndBase_Click();
    EXPECT_EQ(dialogs.Texts().filter("Le mail de l'expediteur n'est pas valide").size(), 1);
    EXPECT_TRUE(BaseOuverte);
}

} // namespace
