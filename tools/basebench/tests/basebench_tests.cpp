/*
 * Checks compaction, emptying and path splitting at three levels: the functions of BaseBench1, the
 * window that calls them, and the program driven by a script. The fixture builds one show database
 * with known row counts in an isolated home, and its tests act on that file and then count rows or
 * list the folder. Errors of the database layer are compared by number. Answers to dialogs are
 * queued before the click that asks for them, so their order must follow the order of the
 * questions.
 */
#include "tools/basebench/basebench1.h"
#include "tools/basebench/frmbasebench.h"

#include "core/testkit/programme.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/tests/legendes.h"
#include "schema/create.h"
#include "schema/showdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStorageInfo>

#include <gtest/gtest.h>

namespace {

// Gives the number of the dao::Error thrown by f, or 0 when f returns normally, so an expected
// number also fails when nothing is thrown. Exceptions of other types pass through and fail the
// test.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const dao::Error& e) {
        return e.Number();
    }
    return 0;
}

TEST(BaseBenchPath, ElementsOfAPath) {
    struct Case {
        QString path, dossier, nom, extension;
    };
    // The name ends at the first dot, not the last: "Expo.2024.mdb" gives "Expo" and "2024.mdb".
    // Both kinds of slash end the folder, the case of the extension is kept, and a name without a
    // dot has the extension "0", not an empty one.
    const std::vector<Case> cases{
        {"/srv/Expo/Expo.2024.mdb", "/srv/Expo/", "Expo", "2024.mdb"},
        {"C:\\Expo\\Show.MDB", "C:\\Expo\\", "Show", "MDB"},
        {"/srv/base", "/srv/", "base", "0"},
    };
    for (const auto& c : cases) {
        const auto e = BaseBench1::ExtraireElement(c.path);
        EXPECT_EQ(e.Dossier, c.dossier);
        EXPECT_EQ(e.Nom, c.nom);
        EXPECT_EQ(e.Extension, c.extension);
    }
    // The copy takes only the folder and the name before the first dot, so "2024" goes away
    // together with "mdb".
    EXPECT_EQ(BaseBench1::CheminCopie("/srv/Expo/Expo.2024.mdb"), "/srv/Expo/Expo.BAK");
}

// The disk of a file is the mount point of the volume that holds it, not the path's first two
// characters: the same for the file and for a file yet to be made in a folder yet to be made.
TEST(BaseBenchPath, TheDiskIsTheMountPointThatHoldsTheFile) {
    IsolatedHome home;
    const QString folder = home.folder("Expo");
    const QString racine = QStorageInfo(folder).rootPath();
    // Each path starts with an empty string, so an empty root would let the startsWith check below
    // pass without proving anything.
    ASSERT_FALSE(racine.isEmpty());
    // The temporary QFile creates an empty file and closes it at the end of the statement. Only
    // this first path exists; the folder "nouveau" of the second is never made.
    ASSERT_TRUE(QFile(folder + "Expo.mdb").open(QIODevice::WriteOnly));
    for (const QString& path : {folder + "Expo.mdb", folder + "nouveau/Expo.mdb"}) {
        const auto e = BaseBench1::ExtraireElement(path);
        EXPECT_EQ(e.Lecteur, racine) << path.toStdString();
        EXPECT_TRUE(path.startsWith(e.Lecteur)) << path.toStdString();
    }
}

// The members are initialised in the order of declaration: home must stay before folder, and
// folder before path. The two dots in the file name make the tests cross the split at the first
// dot.
class BenchShow : public ::testing::Test {
protected:
    IsolatedHome home;
    QString folder = home.folder("Expo");
    QString path = folder + "Expo.2024.mdb";

    // Leaves one breeder, 20 cages and 20 rings: thirty of each are inserted, then the cages with
    // Seq 21 to 30 are deleted and the relation takes their rings along. An empty connect makes a
    // database without password.
    void makeShow(const QString& connect = QString()) {
        dao::Database db = schema::CreateDatabase(path, schema::ShowDatabase(), connect);
        db.Execute("INSERT INTO Eleveur (CodeEle, Nom, NSoc) VALUES (1, 'Martin', 1)", {},
                   dao::dbFailOnError);
        for (int seq = 1; seq <= 30; ++seq) {
            db.Execute("INSERT INTO InsDet (CodeEle, CodeAni, Taille, Type, Seq, NCage) VALUES (1, '0101', "
                       "'G', 'A', ?, ?)",
                       {seq, seq}, dao::dbFailOnError);
            // The insert above does not give CageID, so it is read back through Seq. Each pass
            // uses its own Seq, hence the SELECT finds one cage and adds one ring.
            db.Execute("INSERT INTO Bague (CageID, NBague) SELECT CageID, ? FROM InsDet WHERE Seq = ?",
                       {QStringLiteral("FR%1").arg(seq), seq}, dao::dbFailOnError);
        }
        db.Execute("DELETE FROM InsDet WHERE Seq > 20", {}, dao::dbFailOnError); // space to reclaim
    }
    // The files of the folder, but the side files of the database (its presence lock, its
    // writers' queue).
    QStringList files() const {
        // Hidden entries are listed too, so a working file left under a dot name would be seen.
        // QDir sorts by name unless told otherwise, which allows the comparison with a literal
        // list.
        QStringList out = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        out.removeAll("Expo.2024.mdb.lck");
        out.removeAll("Expo.2024.mdb.queue");
        return out;
    }
    static long count(dao::Database& db, const QString& table) {
        return db.Scalar("SELECT COUNT(*) FROM " + table).toLongLong();
    }
};

TEST_F(BenchShow, CompactionKeepsTheNameAndTheRows) {
    makeShow();
    QFile bak(folder + "Expo.BAK"); // somebody else's file of that name stays as it is
    ASSERT_TRUE(bak.open(QIODevice::WriteOnly));
    bak.write("autre");
    bak.close();

    const qint64 size = BaseBench1::Compacter_BD(path, QString());
    EXPECT_EQ(size, QFileInfo(path).size());
    // Expo.BAK is the very name CheminCopie gives for this path, so the list proves two things:
    // that file was not removed, and no other working file stays behind.
    EXPECT_EQ(files(), (QStringList{"Expo.2024.mdb", "Expo.BAK"}));
    ASSERT_TRUE(bak.open(QIODevice::ReadOnly));
    EXPECT_EQ(bak.readAll(), "autre");

    dao::Database db = dao::DBEngine::OpenDatabase(path);
    EXPECT_EQ(count(db, "InsDet"), 20);
    EXPECT_EQ(count(db, "Bague"), 20);
    EXPECT_EQ(db.Scalar("SELECT Nom FROM Eleveur WHERE CodeEle = 1").toString(), "Martin");
    EXPECT_EQ(BaseBench1::RechercheVersion(db), BaseBench1::FormatMoteur);
    // The relations survive: emptying the cages still empties the rings.
    BaseBench1::EffaceTable(db, "InsDet");
    EXPECT_EQ(count(db, "Bague"), 0);
}

TEST_F(BenchShow, ProtectedBaseKeepsItsPassword) {
    makeShow("MS Access;pwd=secret");
    BaseBench1::Compacter_BD(path, "secret");
    // Opening without a password must still fail; a compaction that dropped the protection would
    // give 0 here. Compacter_BD takes the bare password, while OpenDatabase takes it inside a
    // connect string.
    EXPECT_EQ(errorOf([&] { dao::DBEngine::OpenDatabase(path); }), 3031);
    dao::Database db = dao::DBEngine::OpenDatabase(path, false, false, "MS Access; pwd=secret");
    EXPECT_EQ(count(db, "InsDet"), 20);
}

TEST_F(BenchShow, AFailedCompactionLeavesTheFileAndNoCopy) {
    makeShow("MS Access;pwd=secret");
    // The lambda closes its QFile on return, so the test itself holds no handle on the database
    // while the compaction is tried.
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    EXPECT_EQ(errorOf([&] { BaseBench1::Compacter_BD(path, "faux"); }), 3031);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(files(), QStringList{"Expo.2024.mdb"});
}

TEST_F(BenchShow, CompactionIsRefusedWhileAnotherStationHasTheBaseOpen) {
    makeShow();
    QProcess station;
    // A second process holds the database open in shared mode. Its line "ouvert" is awaited first,
    // otherwise the compaction could run before the file is held and succeed.
    station.start(QStringLiteral(STATION), {"hold", path, "shared"});
    ASSERT_TRUE(station.waitForReadyRead(10000));
    ASSERT_EQ(station.readLine().trimmed(), "ouvert");
    const qint64 before = QFileInfo(path).lastModified().toMSecsSinceEpoch();
    EXPECT_EQ(errorOf([&] { BaseBench1::Compacter_BD(path, QString()); }), 3356);
    // The unchanged modification time shows that the refusal came before anything was written to
    // the file.
    EXPECT_EQ(QFileInfo(path).lastModified().toMSecsSinceEpoch(), before);
    // The newline and the closed input let the other process end. Its end is awaited because the
    // second compaction needs the file released.
    station.write("\n");
    station.closeWriteChannel();
    ASSERT_TRUE(station.waitForFinished(10000));
    EXPECT_GT(BaseBench1::Compacter_BD(path, QString()), 0);
    EXPECT_EQ(files(), QStringList{"Expo.2024.mdb"});
}

TEST_F(BenchShow, EmptyingInsDetEmptiesBagueAndListsUserTablesOnly) {
    makeShow();
    dao::Database db = dao::DBEngine::OpenDatabase(path);
    const auto tables = BaseBench1::ListeTables(db);
    QStringList names;
    for (const auto& t : tables) {
        names << t.Nom;
        EXPECT_FALSE(t.Nom.startsWith("MSys", Qt::CaseInsensitive));
        if (t.Nom == "InsDet") {
            EXPECT_EQ(t.Lignes, 20);
        }
    }
    // The row count in the loop is checked only if InsDet is met, so its presence has to be
    // asserted separately.
    EXPECT_TRUE(names.contains("InsDet"));
    EXPECT_TRUE(names.contains("Bague"));
    EXPECT_EQ(BaseBench1::OrdreEffacement("InsDet"), "Delete From [InsDet]");
    BaseBench1::EffaceTable(db, "InsDet");
    EXPECT_EQ(count(db, "InsDet"), 0);
    EXPECT_EQ(count(db, "Bague"), 0);
    // The cascade goes from the cages down to their rings; the breeder they refer to keeps its
    // row.
    EXPECT_EQ(count(db, "Eleveur"), 1);
}

TEST_F(BenchShow, WindowCompactsInTheOneFormatAndEmptiesAfterTheQuestion) {
    makeShow();
    ui::ScriptedDialogs dialogs;
    basebench::BaseBench w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "Outils Base de Donnée 4.7 - 32bits");
    // Each state shows its captions whole; the status panel shows data.
    const auto coupees = [&w] { return ui::test::LegendesCoupees(&w, {w.Stb1Panel}); };
    EXPECT_EQ(coupees(), QStringList());

    dialogs.Cancel();
    w.CmdCompacter_Click();
    EXPECT_FALSE(w.FrameVersion->isVisible());
    EXPECT_TRUE(w.Label1->text().isEmpty());

    dialogs.AnswerText(path);
    w.CmdCompacter_Click();
    EXPECT_TRUE(w.FrameVersion->isVisible());
    EXPECT_TRUE(w.OptVer->isChecked());
    EXPECT_EQ(w.OptVer->text(), "40");
    EXPECT_TRUE(w.LblFormat->text().contains("Un seul format"));
    EXPECT_EQ(coupees(), QStringList());
    EXPECT_FALSE(w.CmdCompacter->isEnabled());
    // While the format is being chosen the window holds no open database; the chosen path is
    // enough for the step that follows.
    EXPECT_FALSE(w.Db.isOpen());
    w.CmdOk_Click();
    EXPECT_TRUE(
        w.Label1->text().startsWith("Disque=" + QStorageInfo(folder).rootPath() + "\n Chemin=" + folder))
        << w.Label1->text().toStdString();
    EXPECT_TRUE(w.Label1->text().contains("\nTaille Aprés = "));
    EXPECT_FALSE(w.FrameVersion->isVisible());
    EXPECT_TRUE(w.CmdCompacter->isEnabled());
    EXPECT_EQ(dialogs.Unanswered(), 0);

    dialogs.AnswerText(path);
    w.CmdClear_Click();
    EXPECT_TRUE(w.Frame1->isVisible());
    EXPECT_EQ(coupees(), QStringList());
    // A list line is the table name, a tab and the row count. With the tab in the search text, a
    // longer name that begins with InsDet cannot match.
    const auto items = w.List1->findItems("InsDet\t", Qt::MatchStartsWith);
    ASSERT_EQ(items.size(), 1);
    dialogs.Answer(ui::vbNo);
    w.List1_Click(items[0]);
    dialogs.Answer(ui::vbYes);
    // The same item is clicked again after the "No", so a refusal must leave the list as it was;
    // the "Yes" then empties the table.
    w.List1_Click(items[0]);
    ASSERT_EQ(dialogs.Asked(ui::Question::MsgBox).size(), 2u);
    EXPECT_EQ(dialogs.Asked(ui::Question::MsgBox)[0].text,
              "Voulez vous effacer la table InsDet\n\nCette table contient 20 enregistrements");
    EXPECT_EQ(w.Stb1Panel->text(), "Table Effacée");
    EXPECT_EQ(count(w.Db, "Bague"), 0);
    // The list shows the counts after the emptying, of the cascade's tables too.
    for (const char* vide : {"InsDet", "Bague"})
        EXPECT_EQ(w.List1->findItems(QString(vide) + "\t0", Qt::MatchExactly).size(), 1) << vide;
    EXPECT_EQ(w.List1->findItems("Eleveur\t1", Qt::MatchExactly).size(), 1);
    dialogs.Answer(ui::vbNo);
    // The item is looked up afresh, since the counts were reloaded after the emptying and the
    // earlier pointer may no longer be valid.
    w.List1_Click(w.List1->findItems("InsDet\t", Qt::MatchStartsWith).value(0));
    EXPECT_EQ(dialogs.Asked(ui::Question::MsgBox).back().text,
              "Voulez vous effacer la table InsDet\n\nCette table contient 0 enregistrements");
    w.CmdFermer_Click();
    EXPECT_FALSE(w.Db.isOpen());
}

// The program as it runs: its file dialogs and its question close and it stays, both operations
// are done (the compaction has written its size after), and "Quitter" ends it with the show free.
TEST_F(BenchShow, TheProgramStaysThroughItsDialogsAndQuitterEndsItWithTheShowFree) {
    makeShow();
    testkit::Programme p("BaseBench");
    // The "attends" steps name the text that marks the end of an operation, so the next click
    // comes after its result is shown.
    ASSERT_TRUE(
        p.Lance({}, {"clic CmdCompacter", "fichier " + path, "clic CmdOk", "attends Label1 Taille Aprés",
                     "clic CmdClear", "fichier " + path, "choisit List1 InsDet", "boite Oui",
                     "attends Stb1Panel Table Effacée", "clic CmdFermer", "clic CmdQuitter"}));
    ASSERT_TRUE(p.Fini()) << p.Trace();
    EXPECT_TRUE(p.ToutFait()) << p.Trace();
    EXPECT_TRUE(p.Normal());
    EXPECT_EQ(p.Code(), 0);
    // The two line breaks of the question appear as two blanks in the report, hence the double
    // blank before "Cette".
    EXPECT_TRUE(p.Rapport().contains(
        "boite Effacer Table | Voulez vous effacer la table InsDet  Cette table contient 20 enregistrements"))
        << p.Trace();
    // Checked before the test opens the database itself, because that opening would hold the file.
    EXPECT_TRUE(testkit::ShowLibre(path));
    EXPECT_EQ(files(), QStringList{"Expo.2024.mdb"});
    dao::Database db = dao::DBEngine::OpenDatabase(path);
    EXPECT_EQ(count(db, "InsDet"), 0);
    EXPECT_EQ(count(db, "Bague"), 0);
    EXPECT_EQ(count(db, "Eleveur"), 1);
}

} // namespace
