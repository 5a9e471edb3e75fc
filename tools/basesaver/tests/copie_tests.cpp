// The backup engine on a small show, and the names and due times of the timed copies.
#include "tools/basesaver/copie.h"

#include "libs/keywarden/clskeywarden.h"
#include "platform/shell/tests/isolated_home.h"
#include "schema/create.h"
#include "schema/showdb.h"
#include "schema/version.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using ModBaseSaver::Issue;

// dbFailOnError turns a failed statement into an error, so a test cannot carry on with rows that
// were never written.
void Sql(dao::Database& db, const QString& sql, const QVariantList& params = {}) {
    db.Execute(sql, params, dao::dbFailOnError);
}

// Each test gets its own folder and a fresh protected show. The members depend on their order of
// declaration: home gives folder, which gives source and copie.
class Sauvegarde : public ::testing::Test {
protected:
    IsolatedHome home;
    QString folder = home.folder("Expo");
    QString source = folder + "Expo2026.mdb";
    QString copie = folder + "Copie20260315_142530.MDB";
    QString motPasse = "s3cret";
    QStringList demandes; // every password request: "force" or "jour"
    QString tape;         // what the user types in the dialog
    bool remplace = false;

    void SetUp() override {
        // By default the user types the right password; a test changes tape to play a wrong answer
        // or a cancelled dialog.
        tape = motPasse;
        dao::Database db =
            schema::CreateDatabase(source, schema::ShowDatabase(), QStringLiteral(";pwd=") + motPasse);
        Sql(db, "INSERT INTO Societe (NomSoc) VALUES ('Club avicole')");
        // The club's number is assigned on insertion, so it is read back rather than assumed
        // before the breeder refers to it.
        const int club = db.Scalar("SELECT NSoc FROM Societe WHERE NomSoc = 'Club avicole'").toInt();
        Sql(db, "INSERT INTO Eleveur (CodeEle, Nom, NSoc) VALUES (5, 'Martin', ?)", {club});
        Sql(db, "INSERT INTO InsEnt (CodeEle) VALUES (5)");
        // CageID 47 ties this cage to the ring inserted next; the tests follow that pair to see
        // whether rows and relation survive the copy. Parents go in before their children.
        Sql(db, "INSERT INTO InsDet (CodeEle, CodeAni, Taille, Type, Seq, NCage, CageID) "
                "VALUES (5, '100012', 'A', 'S', 1, 1, 47)");
        Sql(db, "INSERT INTO Bague (CageID, BagueID, NBague, Poids) VALUES (47, 300, 'FR12', 2.5)");
        Sql(db, "INSERT INTO Tables (Pos, Arg, Txt, Nbr) VALUES ('MP', 'VOLYRA', 'Club de Rennes', 0)");
    }

    // Answers the engine as a user would: duJour when the stored password will do, tape when the
    // request is forced. duJour is fixed at this call, while tape and remplace are read at the
    // moment of the question. Statut, Progression and Tables stay empty, so the engine must cope
    // with callbacks that are not set.
    ModBaseSaver::Dialogue dialogue(const QString& duJour) {
        ModBaseSaver::Dialogue d;
        d.MotPasse = [this, duJour](const QString&, bool force) {
            demandes << (force ? "force" : "jour");
            return force ? tape : duJour;
        };
        d.Remplacer = [this] { return remplace; };
        return d;
    }
};

TEST_F(Sauvegarde, KeepsPasswordRowsAndVersionOfAProtectedShow) {
    const ModBaseSaver::Resultat r = ModBaseSaver::CopieBase(source, copie, dialogue(motPasse));
    ASSERT_EQ(r.issue, Issue::Faite) << r.Message.toStdString();
    EXPECT_TRUE(r.Avertissements.isEmpty()) << r.Avertissements.join("\n").toStdString();

    // Not openable without the password, openable with it.
    try {
        dao::DBEngine::OpenDatabase(copie, false, true);
        ADD_FAILURE() << "the backup opened without its password";
    } catch (const dao::Error& e) {
        // 3031 is the DAO number for an invalid password; checking it tells a protected file from
        // one that fails to open for another reason.
        EXPECT_EQ(e.Number(), 3031);
    }
    dao::Database db = dao::DBEngine::OpenDatabase(copie, false, true, "MS Access;pwd=" + motPasse);
    dao::Database src = dao::DBEngine::OpenDatabase(source, false, true, "MS Access;pwd=" + motPasse);
    EXPECT_EQ(db.GetProperty(schema::VersionPropertyName), src.GetProperty(schema::VersionPropertyName));
    // Source and backup are compared query by query, so the expected values need not be repeated
    // here.
    for (const char* sql : {"SELECT Count(*) FROM Tables", "SELECT Nom FROM Eleveur WHERE CodeEle = 5",
                            "SELECT Txt FROM Tables WHERE Pos = 'MP' AND Arg = 'VOLYRA'",
                            "SELECT CageID FROM InsDet", "SELECT BagueID FROM Bague WHERE CageID = 47"})
        EXPECT_EQ(db.Scalar(sql), src.Scalar(sql)) << sql;
    // Only the number of relations is compared; the deletion below shows one of them at work.
    EXPECT_EQ(db.Relations().size(), src.Relations().size());
    // The relation holds in the backup: deleting the cage deletes its ring.
    db.Close();
    // Opened again for writing, since the connection above was read-only.
    dao::Database rw = dao::DBEngine::OpenDatabase(copie, false, false, "MS Access;pwd=" + motPasse);
    Sql(rw, "DELETE FROM InsDet WHERE CageID = 47");
    EXPECT_EQ(rw.Scalar("SELECT Count(*) FROM Bague").toInt(), 0);
}

// Three outcomes of the password dialogue: "hier" is refused as the stored password, then the
// typed one is right, wrong, or not given at all.
TEST_F(Sauvegarde, PasswordOfTheDayRefusedAsksAgainAndTwiceRefusedIsReported) {
    ModBaseSaver::Resultat r = ModBaseSaver::CopieBase(source, copie, dialogue("hier"));
    EXPECT_EQ(r.issue, Issue::Faite);
    // One request of each kind, in this order: the stored password is tried before the user is
    // disturbed.
    EXPECT_EQ(demandes, (QStringList{"jour", "force"}));
    // Without this removal, the checks below that no file exists would find the first run's
    // backup.
    ASSERT_TRUE(QFile::remove(copie));

    tape = "faux";
    r = ModBaseSaver::CopieBase(source, copie, dialogue("hier"));
    EXPECT_EQ(r.issue, Issue::MotPasseRefuse);
    EXPECT_FALSE(r.Message.isEmpty());
    EXPECT_FALSE(QFile::exists(copie));

    // Giving up at the second request must be told apart from a second refusal: SansMotPasse, not
    // MotPasseRefuse.
    tape = PrjKeyWarden::AucunMotPasse();
    r = ModBaseSaver::CopieBase(source, copie, dialogue("hier"));
    EXPECT_EQ(r.issue, Issue::SansMotPasse);
    EXPECT_FALSE(QFile::exists(copie));
}

TEST_F(Sauvegarde, NoToReplaceLeavesTheExistingFileAndYesRebuildsIt) {
    {
        QFile f(copie);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Not a database at all, so the content shows at once whether the file was touched, and
        // the Yes case proves that the old file need not be readable to be replaced.
        f.write("ancienne");
    }
    remplace = false;
    EXPECT_EQ(ModBaseSaver::CopieBase(source, copie, dialogue(motPasse)).issue, Issue::NonRemplacee);
    QFile f(copie);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "ancienne");
    f.close();

    remplace = true;
    EXPECT_EQ(ModBaseSaver::CopieBase(source, copie, dialogue(motPasse)).issue, Issue::Faite);
    dao::Database db = dao::DBEngine::OpenDatabase(copie, false, true, "MS Access;pwd=" + motPasse);
    EXPECT_EQ(db.Scalar("SELECT Count(*) FROM Eleveur WHERE CodeEle = 5").toInt(), 1);
}

TEST_F(Sauvegarde, OneCopyAtATimeAndAMissingTableIsReportedWhileTheOthersAreCopied) {
    {
        dao::Database db = dao::DBEngine::OpenDatabase(source, false, false, "MS Access;pwd=" + motPasse);
        // The block closes this connection before the copy starts; the show is then missing one of
        // the listed tables.
        db.DeleteTable("PrixH");
    }
    ModBaseSaver::Dialogue d = dialogue(motPasse);
    // Starts at a value the nested call must not return, so the test also fails if Progression is
    // never called.
    Issue pendant = Issue::Faite;
    bool demande = false;
    d.Progression = [&](const QString&, float) {
        if (!demande) {
            // Set before the nested call, so that only the first progress report tries a second
            // copy.
            demande = true; // a timer tick in the middle of the copy
            pendant = ModBaseSaver::CopieBase(source, folder + "Autre.MDB", dialogue(motPasse)).issue;
        }
        return true;
    };
    const ModBaseSaver::Resultat r = ModBaseSaver::CopieBase(source, copie, d);
    EXPECT_EQ(pendant, Issue::EnCours);
    EXPECT_FALSE(QFile::exists(folder + "Autre.MDB"));
    EXPECT_EQ(r.issue, Issue::Faite);
    EXPECT_TRUE(r.Avertissements.contains("Erreur copie table : PrixH"));
    dao::Database db = dao::DBEngine::OpenDatabase(copie, false, true, "MS Access;pwd=" + motPasse);
    EXPECT_EQ(db.Scalar("SELECT Count(*) FROM Bague").toInt(), 1);
    // The running state must be released at the end, or every later copy would be answered
    // EnCours.
    EXPECT_FALSE(ModBaseSaver::CopieEnCours());
}

// The write is made from inside the progress callback, so it falls in the middle of the copy at a
// known point. Breeders and cages are copied after that point: reading them from the live show
// would bring the new rows into the backup.
TEST_F(Sauvegarde, IsOneMomentOfTheShowWhileAnotherStationGoesOnWriting) {
    ModBaseSaver::Dialogue d = dialogue(motPasse);
    dao::Database poste = dao::DBEngine::OpenDatabase(source, false, false, "MS Access;pwd=" + motPasse);
    bool ecrit = false;
    d.Progression = [&](const QString& statut, float) {
        // While the first table is copied, a desk registers a breeder and sells cage 1.
        if (!ecrit && statut == "Table Tables") {
            ecrit = true;
            // Both changes are committed together, before the copy goes on to the next table.
            dao::Transaction t(poste);
            Sql(poste, "INSERT INTO Eleveur (CodeEle, Nom, NSoc) VALUES (6, 'Petit', 1)");
            Sql(poste, "UPDATE InsDet SET Vendu = -1 WHERE CageID = 47");
            t.Commit();
        }
        return true;
    };
    const ModBaseSaver::Resultat r = ModBaseSaver::CopieBase(source, copie, d);
    ASSERT_EQ(r.issue, Issue::Faite) << r.Message.toStdString();
    // Without this check the test would pass for nothing if the awaited status text never came.
    EXPECT_TRUE(ecrit);
    // The station's write did succeed, so the copy does not lock the show; the backup below must
    // still hold the earlier state.
    EXPECT_EQ(poste.Scalar("SELECT Count(*) FROM Eleveur WHERE CodeEle = 6").toInt(), 1);
    dao::Database db = dao::DBEngine::OpenDatabase(copie, false, true, "MS Access;pwd=" + motPasse);
    EXPECT_EQ(db.Scalar("SELECT Count(*) FROM Eleveur WHERE CodeEle = 6").toInt(), 0);
    EXPECT_FALSE(db.Scalar("SELECT Vendu FROM InsDet WHERE CageID = 47").toBool());
    // No working file is left beside the backup.
    EXPECT_TRUE(QDir(folder).entryList({"*.volyra-*"}, QDir::Files | QDir::Hidden).isEmpty())
        << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(" ").toStdString();
}

// The last backup kept under a second name too (a folder of hard-link snapshots): the new backup
// replaces it and the snapshot keeps the old one; while a station has it open under that other
// name, the backup is refused and the file it uses is left whole.
TEST_F(Sauvegarde, ReplacesABackupWithASnapshotNameUnlessAStationHasItOpenThere) {
    remplace = true;
    ASSERT_EQ(ModBaseSaver::CopieBase(source, copie, dialogue(motPasse)).issue, Issue::Faite);
    const QString instantane = home.folder("Instantanes") + "Copie.MDB";
    // Two names for one file: writing into the backup in place would change the snapshot as well.
    ASSERT_EQ(::link(QFile::encodeName(copie).constData(), QFile::encodeName(instantane).constData()), 0);
    {
        dao::Database db = dao::DBEngine::OpenDatabase(source, false, false, "MS Access;pwd=" + motPasse);
        // Changes the show after the first backup, so that "Martin" marks the old content and
        // "Durand" the new.
        Sql(db, "UPDATE Eleveur SET Nom = 'Durand' WHERE CodeEle = 5");
    }
    const auto nom = [this](const QString& fichier) {
        dao::Database db = dao::DBEngine::OpenDatabase(fichier, false, true, "MS Access;pwd=" + motPasse);
        return db.Scalar("SELECT Nom FROM Eleveur WHERE CodeEle = 5").toString();
    };
    const ModBaseSaver::Resultat faite = ModBaseSaver::CopieBase(source, copie, dialogue(motPasse));
    ASSERT_EQ(faite.issue, Issue::Faite) << faite.Message.toStdString();
    EXPECT_EQ(nom(copie), "Durand");
    // Still the old name: the new backup took over the directory entry and did not overwrite the
    // shared file.
    EXPECT_EQ(nom(instantane), "Martin");

    // The snapshot now has to be a second name of the current backup, since the last copy
    // separated the two.
    ASSERT_TRUE(QFile::remove(instantane));
    ASSERT_EQ(::link(QFile::encodeName(copie).constData(), QFile::encodeName(instantane).constData()), 0);
    // A separate process holds the file open under its other name, as a station on the network
    // would.
    QProcess poste;
    poste.start(QStringLiteral(STATION), {QStringLiteral("hold"), instantane, QStringLiteral("shared"),
                                          QStringLiteral("5000"), "MS Access;pwd=" + motPasse});
    ASSERT_TRUE(poste.waitForStarted(5000));
    // Waits for a whole line, because output may arrive in pieces. The copy must not be tried
    // before the station has reported the file open.
    while (!poste.canReadLine())
        ASSERT_TRUE(poste.waitForReadyRead(20000)) << poste.readAllStandardError().toStdString();
    ASSERT_EQ(poste.readLine().trimmed(), "ouvert");
    const ModBaseSaver::Resultat refusee = ModBaseSaver::CopieBase(source, copie, dialogue(motPasse));
    EXPECT_EQ(refusee.issue, Issue::Echec);
    EXPECT_TRUE(refusee.Message.contains(QStringLiteral("3051"))) << refusee.Message.toStdString();
    // The station is given its end of input and must have exited before the files are examined.
    poste.closeWriteChannel();
    ASSERT_TRUE(poste.waitForFinished(20000));
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat(QFile::encodeName(copie).constData(), &a), 0);
    ASSERT_EQ(::stat(QFile::encodeName(instantane).constData(), &b), 0);
    // Equal inode numbers mean that both names still lead to the same file: the refused copy
    // replaced nothing.
    EXPECT_EQ(a.st_ino, b.st_ino) << "the copy the station used is still the backup's";
    EXPECT_EQ(nom(copie), "Durand");
}

// A station stopped in the middle of a write leaves its journal beside the show: the backup, which
// opens the show only for reading, copies it as it was last committed instead of calling it
// unreadable.
TEST_F(Sauvegarde, CopiesTheShowAsLastCommittedAfterAStationWasKilledMidWrite) {
    QProcess poste;
    // The station writes and stops short of committing. 20000 rows with 200 digits each make about
    // 4 MB, enough for SQLite to send pages to the file before the commit, and the deletion of
    // breeder 5 gives a second trace to look for.
    poste.start(
        QStringLiteral(STATION),
        {QStringLiteral("pending"), source, "MS Access;pwd=" + motPasse,
         QStringLiteral("INSERT INTO Tables (Pos, Arg, Txt, Nbr) WITH RECURSIVE c(i) AS (SELECT 1 "
                        "UNION ALL SELECT i + 1 FROM c WHERE i < 20000) SELECT 'ZZ', printf('%06d', i), "
                        "printf('%.200d', i), 0 FROM c"),
         QStringLiteral("DELETE FROM Eleveur WHERE CodeEle = 5")});
    ASSERT_TRUE(poste.waitForStarted(5000));
    while (!poste.canReadLine())
        ASSERT_TRUE(poste.waitForReadyRead(20000)) << poste.readAllStandardError().toStdString();
    ASSERT_EQ(poste.readLine().trimmed(), "ecrit");
    // On Unix this is SIGKILL: the process has no chance to roll back, so its journal stays
    // behind.
    poste.kill();
    ASSERT_TRUE(poste.waitForFinished(5000));
    // Checks the starting condition: without a journal there would be nothing to recover and the
    // test would prove nothing.
    ASSERT_TRUE(QFile::exists(source + "-journal"));

    const ModBaseSaver::Resultat r = ModBaseSaver::CopieBase(source, copie, dialogue(motPasse));
    ASSERT_EQ(r.issue, Issue::Faite) << r.Message.toStdString();
    dao::Database db = dao::DBEngine::OpenDatabase(copie, false, true, "MS Access;pwd=" + motPasse);
    // Breeder 5 is back and no 'ZZ' row remains, so both halves of the unfinished transaction were
    // undone in the backup.
    EXPECT_EQ(db.Scalar("SELECT Count(*) FROM Eleveur WHERE CodeEle = 5").toInt(), 1);
    EXPECT_EQ(db.Scalar("SELECT Count(*) FROM Tables WHERE Pos = 'ZZ'").toInt(), 0);
}

TEST(Minuterie, NamesAndDueTimes) {
    const QDateTime t(QDate(2024, 3, 15), QTime(14, 25, 30));
    EXPECT_EQ(ModBaseSaver::NomCopie(t), "Copie20240315_142530.MDB");
    // Single digits are padded with zeros, which keeps the names at one length and in date order
    // when sorted.
    EXPECT_EQ(ModBaseSaver::NomCopie(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))),
              "Copie20240102_030405.MDB");
    EXPECT_EQ(ModBaseSaver::Heure(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))), "03:04:05");
    // Pairs of option index and minutes; -1 and 6, just outside the range on each side, must give
    // the default 15.
    const std::vector<std::pair<int, int>> options{{0, 5},  {1, 10}, {2, 15},  {3, 20},
                                                   {4, 30}, {5, 60}, {-1, 15}, {6, 15}};
    for (const auto& [index, minutes] : options) {
        EXPECT_EQ(ModBaseSaver::MinutesOption(index), minutes) << index;
        const QDateTime due = ModBaseSaver::ProchaineCopie(t, ModBaseSaver::MinutesOption(index));
        EXPECT_EQ(t.secsTo(due), minutes * 60) << index;
        // The limit is inclusive: one second early is not due, the exact second is. Five seconds
        // late is still due, which matters because a polling timer seldom lands on the exact
        // second.
        EXPECT_FALSE(ModBaseSaver::CopieDue(due.addSecs(-1), due));
        EXPECT_TRUE(ModBaseSaver::CopieDue(due, due));
        EXPECT_TRUE(ModBaseSaver::CopieDue(due.addSecs(5), due));
    }
    // Across midnight.
    EXPECT_EQ(ModBaseSaver::ProchaineCopie(QDateTime(QDate(2024, 3, 15), QTime(23, 55, 0)), 15),
              QDateTime(QDate(2024, 3, 16), QTime(0, 10, 0)));
}

} // namespace
