// Several stations on one database, each a process of its own.
#include "platform/dao/tests/fixture.h"
#include "platform/mailer/mailorder.h"
#include "platform/registry/registry.h"
#include "platform/sidefile/sidefile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dao;

namespace {

// Another station that holds the database open until it is told to close it.
class Station {
public:
    Station(const QString& db, bool exclusive, int busyMs = 10000) {
        p_.start(QStringLiteral(STATION), {QStringLiteral("hold"), db,
                                           exclusive ? QStringLiteral("exclusive") : QStringLiteral("shared"),
                                           QString::number(busyMs)});
    }
    // True once the station says it has the database open.
    bool opened() {
        while (!p_.canReadLine())
            if (!p_.waitForReadyRead(10000)) return false;
        return p_.readLine().trimmed() == "ouvert";
    }
    void close() {
        p_.write("fin\n");
        p_.waitForBytesWritten(5000);
        p_.closeWriteChannel();
    }
    bool closed() {
        close();
        return p_.waitForFinished(10000) && p_.exitCode() == 0;
    }
    ~Station() {
        if (p_.state() != QProcess::NotRunning) {
            p_.kill();
            p_.waitForFinished();
        }
    }

private:
    QProcess p_;
};

class StationsTest : public DaoTest {
protected:
    void SetUp() override {
        DaoTest::SetUp();
        makeBreeders();
        addBreeder(1, QStringLiteral("Dupont"));
        db.Close();
        saved_ = DBEngine::BusyTimeout();
    }
    void TearDown() override { DBEngine::SetBusyTimeout(saved_); }
    int saved_ = 0;
};

} // namespace

TEST_F(StationsTest, NothingReplacesTheFileWhileAnotherStationIsConnected) {
    const QString target = path(QStringLiteral("compact.db"));
    Station other(path(), false);
    ASSERT_TRUE(other.opened());

    // The other station is connected but idle: SQLite holds no lock for it, the presence lock does.
    EXPECT_EQ(errorOf([&] { DBEngine::OpenDatabase(path(), true); }), 3356);
    EXPECT_EQ(errorOf([&] { DBEngine::CompactDatabase(path(), target); }), 3356);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(errorOf([&] { ExclusiveUse sole(path()); }), 3356);
    EXPECT_TRUE(ExclusiveUse::InUseElsewhere(path()));
    {
        Database mine = DBEngine::OpenDatabase(path());
        EXPECT_EQ(errorOf([&] { mine.NewPassword(QString(), QStringLiteral("neuf")); }), 3356);
        // Refused, the connection goes on as it was, still seen by the others.
        mine.Execute(QStringLiteral("UPDATE Eleveur SET Ville = 'Metz'"), {}, dbFailOnError);
        EXPECT_EQ(mine.Scalar(QStringLiteral("SELECT Ville FROM Eleveur")).toString(),
                  QStringLiteral("Metz"));
    }

    ASSERT_TRUE(other.closed());
    EXPECT_FALSE(ExclusiveUse::InUseElsewhere(path()));
    EXPECT_NO_THROW(DBEngine::OpenDatabase(path(), true).Close());
    EXPECT_NO_THROW(DBEngine::CompactDatabase(path(), target));
    {
        Database mine = DBEngine::OpenDatabase(path());
        EXPECT_NO_THROW(mine.NewPassword(QString(), QStringLiteral("neuf")));
        EXPECT_EQ(mine.Scalar(QStringLiteral("SELECT Ville FROM Eleveur")).toString(),
                  QStringLiteral("Metz"));
        // Back to a plain connection: another one may open the database beside it.
        DBEngine::SetBusyTimeout(100);
        EXPECT_NO_THROW(DBEngine::OpenDatabase(path(), false, false, QStringLiteral(";pwd=neuf")));
    }
    EXPECT_NO_THROW(DBEngine::OpenDatabase(path(), false, false, QStringLiteral(";pwd=neuf")));
}

TEST_F(StationsTest, APlainOpeningWaitsBehindAnExclusiveHolder) {
    Station sole(path(), true);
    ASSERT_TRUE(sole.opened());
    DBEngine::SetBusyTimeout(300);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(errorOf([&] { DBEngine::OpenDatabase(path()); }), 3356);
    EXPECT_GE(t.elapsed(), 300);
    // Closed meanwhile: the waiting opening goes ahead.
    DBEngine::SetBusyTimeout(10000);
    sole.close();
    Database db2 = DBEngine::OpenDatabase(path());
    EXPECT_EQ(db2.Scalar(QStringLiteral("SELECT Nom FROM Eleveur")).toString(), QStringLiteral("Dupont"));
}

TEST_F(StationsTest, UnderThisProcessSoleUseItsOwnOpeningsGoAhead) {
    Database held;
    {
        ExclusiveUse sole(path());
        Database inside = DBEngine::OpenDatabase(path());
        EXPECT_NO_THROW(DBEngine::CompactDatabase(path(), path(QStringLiteral("c.db"))));
        inside.Close();
        // Another station waits meanwhile, and is refused after its busy timeout.
        Station other(path(), false, 200);
        EXPECT_FALSE(other.opened());
    }
    Station other(path(), false);
    EXPECT_TRUE(other.opened());
}

TEST_F(StationsTest, ALongReadRunLetsAnotherStationTakeANumber) {
    db = DBEngine::OpenDatabase(path());
    db.CreateTable([] {
        TableDef t(QStringLiteral("Compteur"));
        t.Fields = {Field(QStringLiteral("Nbr"), dbLong)};
        return t;
    }());
    db.Execute(QStringLiteral("INSERT INTO Compteur (Nbr) VALUES (7)"), {}, dbFailOnError);

    QProcess taker;
    bool started = false;
    QElapsedTimer run;
    {
        LecteurCedant reader(db);
        ASSERT_TRUE(reader.Actif());
        run.start();
        // Reads row after row until the other station is through, as a catalogue run would.
        while (run.elapsed() < 8000) {
            db.Scalar(QStringLiteral("SELECT Count(*) FROM Eleveur"));
            reader.Tick();
            if (!started) {
                taker.start(QStringLiteral(STATION),
                            {QStringLiteral("counter"), path(), QStringLiteral("1000")});
                ASSERT_TRUE(taker.waitForStarted(5000));
                started = true;
            } else if (taker.state() == QProcess::NotRunning || taker.waitForFinished(1)) {
                break;
            }
        }
        EXPECT_GT(reader.Cessions(), 0);
    }
    ASSERT_TRUE(taker.state() == QProcess::NotRunning || taker.waitForFinished(10000));
    EXPECT_EQ(taker.exitCode(), 0) << taker.readAllStandardError().toStdString();
    EXPECT_LT(taker.readAllStandardOutput().trimmed().toInt(), 1000);
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT Nbr FROM Compteur")).toInt(), 8);
}

TEST_F(StationsTest, TheYieldingReaderLeavesTheCallersTransactionAlone) {
    db = DBEngine::OpenDatabase(path());
    db.BeginTrans(true);
    addBreeder(2, QStringLiteral("Martin"));
    {
        LecteurCedant reader(db, 0);
        EXPECT_FALSE(reader.Actif());
        reader.Tick();
        EXPECT_EQ(reader.Cessions(), 0);
        EXPECT_EQ(db.TransactionDepth(), 1);
    }
    db.Rollback();
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT Count(*) FROM Eleveur")).toInt(), 1);
}

TEST_F(StationsTest, AWaitingStationIsServedWhileAnotherTakesTheLockAgainAndAgain) {
    db = DBEngine::OpenDatabase(path());
    TableDef t(QStringLiteral("Compteur"));
    t.Fields = {Field(QStringLiteral("Nbr"), dbLong)};
    db.CreateTable(t);
    db.Execute(QStringLiteral("INSERT INTO Compteur (Nbr) VALUES (0)"), {}, dbFailOnError);
    db.Close();
    QProcess hog;
    hog.start(QStringLiteral(STATION), {QStringLiteral("hog"), path(), QStringLiteral("8000")});
    ASSERT_TRUE(hog.waitForReadyRead(10000));
    ASSERT_EQ(hog.readLine().trimmed(), "pret");
    // The lock is free for a fraction of a millisecond between two of its transactions: a waiter
    // that only looks every 100 ms misses it for longer than its timeout.
    for (int i = 0; i < 3; ++i) {
        QProcess taker;
        taker.start(QStringLiteral(STATION), {QStringLiteral("counter"), path(), QStringLiteral("1500")});
        ASSERT_TRUE(taker.waitForFinished(10000));
        EXPECT_EQ(taker.exitCode(), 0) << taker.readAllStandardError().toStdString();
    }
    EXPECT_EQ(hog.state(), QProcess::Running) << "the writing station ended before the takers";
    hog.kill();
    hog.waitForFinished();
}

TEST_F(StationsTest, AKilledCreatorNeverLeavesADamagedFileAtTheTargetName) {
    const QString base = path(QStringLiteral("neuve.db"));
    // Every journal made in the folder: one beside a file at its name means that file was written
    // there, where a kill would leave it damaged.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_CREATE), 0);
    QProcess creator;
    creator.start(QStringLiteral(STATION), {QStringLiteral("create"), base, QStringLiteral("200")});
    ASSERT_TRUE(creator.waitForStarted(5000));
    // Killed at a moment of its own after its first file is made, as a station may be: waiting
    // for that file rather than a fixed time keeps the test sound on a loaded machine.
    QElapsedTimer attente;
    attente.start();
    while (!QFileInfo::exists(base + QStringLiteral(".1")) && attente.elapsed() < 60000) QThread::msleep(10);
    QThread::msleep(QRandomGenerator::global()->bounded(400));
    creator.kill();
    ASSERT_TRUE(creator.waitForFinished(5000));
    QStringList journals;
    alignas(inotify_event) char events[64 * 1024];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
        for (char* p = events; p < events + n;
             p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len) {
            const auto* e = reinterpret_cast<inotify_event*>(p);
            const QString name = e->len ? QString::fromLocal8Bit(e->name) : QString();
            static const QRegularExpression atName(QStringLiteral("^neuve\\.db\\.\\d+-journal$"));
            if (atName.match(name).hasMatch()) journals << name;
        }
    ::close(watch);
    EXPECT_TRUE(journals.isEmpty()) << journals.join(' ').toStdString();
    const QStringList made = QDir(dir.path()).entryList({QStringLiteral("neuve.db.*")}, QDir::Files);
    int checked = 0;
    for (const QString& name : made) {
        static const QRegularExpression target(QStringLiteral("^neuve\\.db\\.\\d+$"));
        if (!target.match(name).hasMatch()) continue;
        // A file at its name never needs a journal: it is whole on its own.
        EXPECT_FALSE(QFile::exists(dir.filePath(name + QStringLiteral("-journal")))) << name.toStdString();
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(dir.filePath(name)).constData(), &raw,
                                  SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA user_version", -1, &s, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(s, 0), 1) << "its first opening would write: " << name.toStdString();
        sqlite3_finalize(s);
        sqlite3_close(raw);
        Database check = DBEngine::OpenDatabase(dir.filePath(name), false, true);
        EXPECT_EQ(check.Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        EXPECT_EQ(check.Scalar(QStringLiteral("SELECT count(*) FROM Ligne")).toInt(), 200);
        ++checked;
    }
    EXPECT_GT(checked, 0) << made.join(' ').toStdString();
    // What the killed run left under temporary names goes at the next clean-up.
    RemoveLeftovers(dir.path());
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.volyra-*")}, QDir::Files).isEmpty());
}

// A commit empties the journal rather than deleting it (its synced truncation is the commit
// point); a station whose SQLite deletes its journals (another journal mode) stops nothing: the
// next write makes the journal again; closing removes the emptied journal.
TEST_F(StationsTest, ACommitEmptiesTheJournalWhichAnotherModeMayDelete) {
    db = DBEngine::OpenDatabase(path());
    addBreeder(2, QStringLiteral("Martin"));
    const QString journal = path() + QStringLiteral("-journal");
    ASSERT_TRUE(QFileInfo::exists(journal));
    EXPECT_EQ(QFileInfo(journal).size(), 0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path()).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other,
                           "PRAGMA journal_mode = DELETE; CREATE TABLE Autre (N INTEGER); INSERT INTO "
                           "Autre VALUES (1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(other);
    sqlite3_close(other);
    EXPECT_FALSE(QFileInfo::exists(journal));
    addBreeder(3, QStringLiteral("Petit"));
    EXPECT_TRUE(QFileInfo::exists(journal));
    EXPECT_EQ(QFileInfo(journal).size(), 0);
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT count(*) FROM Eleveur")).toInt(), 3);
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT count(*) FROM Autre")).toInt(), 1);
    // The last connection leaves the database alone in its folder.
    db.Close();
    EXPECT_FALSE(QFileInfo::exists(journal));
}

TEST_F(StationsTest, AProtectedShowOpensAtOnceAfterAStationWasKilledInATransaction) {
    const QString connect = QStringLiteral("MS Access;pwd=Épeautre");
    const QString protege = path(QStringLiteral("protege.db"));
    {
        Database made = DBEngine::CreateDatabase(protege, connect);
        TableDef t(QStringLiteral("Ligne"));
        t.Fields = {Field(QStringLiteral("N"), dbLong), text(QStringLiteral("Texte"), 255)};
        made.CreateTable(t);
        made.Execute(QStringLiteral("INSERT INTO Ligne (N, Texte) VALUES (0, 'avant')"), {}, dbFailOnError);
    }
    // Far more than the station's page cache: its transaction has written into the file itself.
    QProcess writer;
    writer.start(QStringLiteral(STATION),
                 {QStringLiteral("pending"), protege, connect,
                  QStringLiteral("INSERT INTO Ligne (N, Texte) WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL "
                                 "SELECT i + 1 FROM c WHERE i < 20000) SELECT i, printf('%.200d', i) FROM c"),
                  QStringLiteral("DELETE FROM Ligne WHERE N = 0")});
    ASSERT_TRUE(writer.waitForStarted(5000));
    while (!writer.canReadLine())
        ASSERT_TRUE(writer.waitForReadyRead(20000)) << writer.readAllStandardError().toStdString();
    ASSERT_EQ(writer.readLine().trimmed(), "ecrit");
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(5000));
    ASSERT_TRUE(QFile::exists(protege + QStringLiteral("-journal")));

    // The first opening with the right password plays the journal back and finds the show as it was.
    Database back;
    ASSERT_EQ(errorOf([&] { back = DBEngine::OpenDatabase(protege, false, false, connect); }), 0);
    EXPECT_EQ(back.Scalar(QStringLiteral("SELECT group_concat(Texte) FROM Ligne")).toString(),
              QStringLiteral("avant"));
    EXPECT_EQ(back.Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

namespace {

// Ligne (N, V, Texte): 6,000 rows whose V sum to 0, as the churning station keeps them; each half
// of them is more than its small page cache holds, so its transactions reach the file early.
void makeLignes(const QString& file) {
    Database made = DBEngine::CreateDatabase(file);
    TableDef t(QStringLiteral("Ligne"));
    t.Fields = {Field(QStringLiteral("N"), dbLong), Field(QStringLiteral("V"), dbLong),
                Field(QStringLiteral("Texte"), dbText, 255)};
    made.CreateTable(t);
    made.Execute(QStringLiteral("INSERT INTO Ligne (N, V, Texte) WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL "
                                "SELECT i + 1 FROM c WHERE i < 6000) SELECT i, 0, 'x' FROM c"),
                 {}, dbFailOnError);
}

bool untilLine(QProcess& p, const QByteArray& line) {
    while (!p.canReadLine())
        if (!p.waitForReadyRead(20000)) return false;
    return p.readLine().trimmed() == line;
}

// The journal of a station killed with its transaction written into the file.
void killMidWrite(const QString& file, const QString& connect = QString()) {
    QProcess writer;
    writer.start(QStringLiteral(STATION),
                 {QStringLiteral("pending"), file, connect,
                  QStringLiteral("UPDATE Ligne SET V = V + 7, Texte = printf('%.200d', N)")});
    ASSERT_TRUE(writer.waitForStarted(5000));
    ASSERT_TRUE(untilLine(writer, "ecrit")) << writer.readAllStandardError().toStdString();
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(5000));
    ASSERT_TRUE(QFile::exists(file + QStringLiteral("-journal")));
}

QString failureOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const Error& e) {
        return QStringLiteral("%1 %2 [%3]").arg(e.Number()).arg(e.Description(), e.Technique());
    }
    return {};
}

} // namespace

// A copy opens the show only for reading. A station stopped mid-write leaves a journal that such a
// connection cannot play back: it is played back for it, and the show reads as last committed.
TEST_F(StationsTest, AReadingConnectionFindsTheShowAsLastCommittedAfterAStationWasKilledMidWrite) {
    const QString file = path(QStringLiteral("lignes.db"));
    makeLignes(file);
    // Opened before the kill: its next statement meets the journal.
    Database before = DBEngine::OpenDatabase(file, false, true);
    killMidWrite(file);
    QString failure =
        failureOf([&] { EXPECT_EQ(before.Scalar(QStringLiteral("SELECT sum(V) FROM Ligne")).toInt(), 0); });
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    before.Close();

    killMidWrite(file);
    failure = failureOf([&] {
        Database lu = DBEngine::OpenDatabase(file, false, true);
        EXPECT_EQ(lu.Scalar(QStringLiteral("SELECT sum(V) FROM Ligne")).toInt(), 0);
        EXPECT_EQ(lu.Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    });
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-journal")));
}

TEST_F(StationsTest, AReadingConnectionThatMayNotWriteSaysWhyItCannotReadAStoppedStationsJournal) {
    if (::geteuid() == 0) GTEST_SKIP() << "the file's rights do not hold for root";
    const QString file = path(QStringLiteral("lignes.db"));
    makeLignes(file);
    killMidWrite(file);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    try {
        DBEngine::OpenDatabase(file, false, true);
        ADD_FAILURE() << "opened";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 3051);
        EXPECT_TRUE(e.Description().contains(QStringLiteral("écriture inachevée")))
            << e.Description().toStdString();
        EXPECT_FALSE(e.Description().contains(QStringLiteral("readonly")));
        EXPECT_TRUE(e.Technique().contains(QStringLiteral("776"))) << e.Technique().toStdString();
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

// A desk that only reads, idle while its show is replaced under it (compacted in place with its
// lock file removed by hand, so that nothing sees it; or put there by another program), beside a
// station whose transaction has reached the new file. The desk's next read is refused as what it
// is: it would take that station's journal for one of its own file's, play it back there and empty
// it, and the show would keep half the transaction once the station is killed.
TEST_F(StationsTest, ADeskWhoseShowWasReplacedReadsItNoMoreAndLeavesTheNewFilesJournalAlone) {
    const std::vector<std::pair<const char*, std::function<void(const QString&)>>> cases{
        {"compactée, verrou retiré",
         [](const QString& file) {
             ASSERT_TRUE(QFile::remove(file + QStringLiteral(".lck")));
             ExclusiveUse seul(file);
             const QString temp = TempFileBeside(file);
             DBEngine::CompactDatabase(file, temp);
             ReplaceWith(temp, file);
         }},
        {"remplacée par un autre programme",
         [](const QString& file) {
             const QString copie = file + QStringLiteral(".copie");
             ASSERT_TRUE(QFile::copy(file, copie));
             ASSERT_EQ(::rename(QFile::encodeName(copie).constData(), QFile::encodeName(file).constData()),
                       0);
         }},
    };
    int n = 0;
    for (const auto& [name, replace] : cases) {
        SCOPED_TRACE(name);
        const QString file = path(QStringLiteral("lignes%1.db").arg(++n)), journal = file + "-journal";
        makeLignes(file);
        QProcess desk;
        desk.start(QStringLiteral(STATION),
                   {QStringLiteral("read"), file, QStringLiteral("SELECT sum(V) FROM Ligne")});
        ASSERT_TRUE(untilLine(desk, "lu 0")) << desk.readAllStandardError().toStdString();
        replace(file);

        QProcess writer;
        writer.start(QStringLiteral(STATION),
                     {QStringLiteral("pending"), file, QString(),
                      QStringLiteral("UPDATE Ligne SET V = V + 7, Texte = printf('%.200d', N)")});
        ASSERT_TRUE(untilLine(writer, "ecrit")) << writer.readAllStandardError().toStdString();
        const auto contents = [&] {
            QFile f(journal);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray written = contents();
        ASSERT_GT(written.size(), 0);

        desk.write("encore\n");
        ASSERT_TRUE(desk.waitForBytesWritten(5000));
        while (!desk.canReadLine()) ASSERT_TRUE(desk.waitForReadyRead(20000));
        const QString answer = QString::fromUtf8(desk.readLine().trimmed());
        EXPECT_TRUE(answer.startsWith(
            QStringLiteral("refus 3044 La base de données « %1 » a été déplacée ou supprimée pendant son "
                           "utilisation")
                .arg(file)))
            << answer.toStdString();
        desk.closeWriteChannel();
        ASSERT_TRUE(desk.waitForFinished(10000));
        EXPECT_EQ(desk.exitCode(), 0) << desk.readAllStandardError().toStdString();
        EXPECT_TRUE(contents() == written) << "the writer's journal was touched";

        writer.kill();
        ASSERT_TRUE(writer.waitForFinished(5000));
        Database back = DBEngine::OpenDatabase(file);
        EXPECT_EQ(
            back.Scalar(QStringLiteral("SELECT count(*) FROM Ligne WHERE V <> 0 OR Texte <> 'x'")).toInt(),
            0);
        EXPECT_EQ(back.Scalar(QStringLiteral("SELECT count(*) FROM Ligne")).toInt(), 6000);
        EXPECT_EQ(back.Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
}

// A connection in exclusive locking mode takes no lock anew, so its close asks again whether its
// file still has the name: the emptied journal there (which a station of the new file keeps
// between its commits) is not its own to remove.
TEST_F(StationsTest, AConnectionClosedAfterItsShowWasReplacedLeavesTheNewFilesJournalAlone) {
    const QString journal = path() + QStringLiteral("-journal"), autre = path(QStringLiteral("autre.db"));
    DBEngine::CreateDatabase(autre).Close();
    Database sole = DBEngine::OpenDatabase(path(), true);
    sole.Execute(QStringLiteral("UPDATE Eleveur SET Ville = 'Metz'"), {}, dbFailOnError);
    ASSERT_EQ(::rename(QFile::encodeName(autre).constData(), QFile::encodeName(path()).constData()), 0);
    QFile emptied(journal);
    ASSERT_TRUE(emptied.open(QIODevice::WriteOnly));
    emptied.close();
    sole.Close();
    EXPECT_TRUE(QFileInfo::exists(journal));
}

// The programs keep their show open in a global until they end, after the statics the layer made
// during the run: closed then, the connection still finds what it needs, and the program ends as
// it should, its last output written.
TEST_F(StationsTest, AProgramEndingWithItsConnectionStillOpenEndsCleanly) {
    // A connection alone, as the main program keeps its show; and under a sole use held the same way.
    for (const char* seul : {"-", "seul"}) {
        SCOPED_TRACE(seul);
        QProcess program;
        program.start(QStringLiteral(STATION),
                      {QStringLiteral("global"), path(),
                       QStringLiteral("UPDATE Eleveur SET Ville = 'Metz%1'").arg(seul), QLatin1String(seul)});
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_EQ(program.readAllStandardOutput().toStdString(), "1\nfin\n");
        EXPECT_EQ(program.readAllStandardError().toStdString(), "");
        Database after = DBEngine::OpenDatabase(path());
        EXPECT_EQ(after.Scalar(QStringLiteral("SELECT Ville FROM Eleveur")).toString(),
                  QStringLiteral("Metz%1").arg(seul));
        after.Close();
        EXPECT_FALSE(QFileInfo::exists(path() + QStringLiteral("-journal")));
    }
}

// As Transfert and BaseSaver do, many times, at random moments of another station's transactions,
// the writer killed now and then in the middle of one: every copy opens, and holds one moment.
TEST_F(StationsTest, ACopyOfAShowInUseIsNeverCalledUnreadable) {
    const QString file = path(QStringLiteral("lignes.db"));
    makeLignes(file);
    QRandomGenerator alea(20261216);
    auto churn = std::make_unique<QProcess>();
    const auto startChurn = [&] {
        churn = std::make_unique<QProcess>();
        churn->start(QStringLiteral(STATION), {QStringLiteral("churn"), file, QStringLiteral("600000")});
        ASSERT_TRUE(churn->waitForStarted(5000));
        ASSERT_TRUE(untilLine(*churn, "pret")) << churn->readAllStandardError().toStdString();
    };
    startChurn();
    QStringList failures;
    for (int round = 0; round < 200 && failures.size() < 5; ++round) {
        if (churn->state() == QProcess::NotRunning) startChurn();
        QThread::usleep(alea.bounded(4000));
        if (round % 10 == 9) {
            // Killed at a random moment, often in the middle of a transaction written into the
            // file: this round's copy meets its journal before any station has opened the show.
            churn->kill();
            churn->waitForFinished(5000);
        }
        const QString failure = failureOf([&] {
            Database source = DBEngine::OpenDatabase(file, false, true);
            Snapshot moment(source, path(QStringLiteral("copie.db")));
            source.Close();
            Database lu = moment.Open();
            const QString sum = lu.Scalar(QStringLiteral("SELECT sum(V) FROM Ligne")).toString();
            if (sum != QLatin1String("0")) failures << QStringLiteral("sum %1").arg(sum);
        });
        if (!failure.isEmpty()) failures << QStringLiteral("round %1: %2").arg(round).arg(failure);
    }
    churn->kill();
    churn->waitForFinished(5000);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

namespace {

// A station that writes its name into Ordre when told to (station.cpp, "turn").
class Writer {
public:
    // `strict`: its queue passes no turn ahead, however long it stands still.
    Writer(const QString& db, const char* who, const char* how, int busyMs = 600000, bool strict = false) {
        p_.start(QStringLiteral(STATION),
                 {QStringLiteral("turn"), db, QLatin1String(who), QLatin1String(how), QString::number(busyMs),
                  strict ? QStringLiteral("strict") : QStringLiteral("-")});
    }
    ~Writer() {
        if (p_.state() != QProcess::NotRunning) kill();
    }
    // The station's next line ("" when it says nothing for 20 s).
    QByteArray next() {
        while (!p_.canReadLine())
            if (!p_.waitForReadyRead(20000)) return {};
        return p_.readLine().trimmed();
    }
    // Whether it has said a line (not waiting for one).
    bool said() { return p_.canReadLine() || (p_.waitForReadyRead(0) && p_.canReadLine()); }
    void go() {
        p_.write("go\n");
        p_.waitForBytesWritten(5000);
    }
    // Once it has the database open, told to begin.
    bool goes() {
        if (next() != "ouvert") return false;
        go();
        return true;
    }
    void kill() {
        p_.kill();
        p_.waitForFinished(5000);
    }
    // Stopped as a laptop put to sleep is, and woken again.
    void freeze() { ::kill(static_cast<pid_t>(p_.processId()), SIGSTOP); }
    void thaw() { ::kill(static_cast<pid_t>(p_.processId()), SIGCONT); }
    // Once the kernel has it stopped; false after 20 s.
    bool stopped() {
        QElapsedTimer patience;
        patience.start();
        while (procField("State:").left(1) != "T")
            if (patience.elapsed() > 20000)
                return false;
            else
                QThread::msleep(1);
        return true;
    }
    // How many times it has slept (every step of a wait for a lock is a sleep).
    long long sleeps() { return procField("voluntary_ctxt_switches:").toLongLong(); }

private:
    QByteArray procField(const QByteArray& name) {
        QFile status(QStringLiteral("/proc/%1/status").arg(p_.processId()));
        if (!status.open(QIODevice::ReadOnly)) return {};
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(name)) return line.mid(name.size()).trimmed();
        return {};
    }
    QProcess p_;
};

// Stands for a station of the earlier build (station.cpp, "older"): its presence is a shared lock
// over the whole lock file.
class Older {
public:
    explicit Older(const QString& db) {
        p_.start(QStringLiteral(STATION), {QStringLiteral("older"), db, QStringLiteral("1000")});
    }
    ~Older() {
        p_.write("fin\n");
        p_.closeWriteChannel();
        if (!p_.waitForFinished(5000)) p_.kill();
    }
    // "ouvert", or "refus 3356" when its lock was refused for a second.
    QByteArray answer() {
        while (!p_.canReadLine())
            if (!p_.waitForReadyRead(20000)) return {};
        return p_.readLine().trimmed();
    }

private:
    QProcess p_;
};

// Stations of this build taking numbers of the counter row at once (counter_worker.cpp).
class Counters {
public:
    Counters(const QString& db, int stations, int each, int busyMs) {
        for (int i = 0; i < stations; ++i) {
            auto& p = *workers_.emplace_back(std::make_unique<QProcess>());
            p.start(QStringLiteral(COUNTER_WORKER),
                    {db, QString::number(each), QStringLiteral("P%1").arg(i), QString::number(busyMs)});
        }
    }
    // What failed, empty when every station took all its numbers.
    QStringList failures() {
        QStringList out;
        for (auto& p : workers_) {
            if (!p->waitForFinished(120000))
                out << QStringLiteral("still running");
            else if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0)
                out << QString::fromUtf8(p->readAllStandardError()).trimmed();
        }
        return out;
    }

private:
    std::vector<std::unique_ptr<QProcess>> workers_;
};

// The writers' ticket counter of a database: how many writes have been queued for it.
quint64 tickets(const QString& db) {
    QFile f(db + QStringLiteral(".queue"));
    if (!f.open(QIODevice::ReadOnly) || !f.seek(8)) return 0;
    const QByteArray raw = f.read(8);
    quint64 n = 0;
    for (qsizetype i = raw.size() - 1; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(raw[i]);
    return n;
}

// Waits for the counter to reach `n` (another station took its ticket); false after 20 s.
bool ticketsReach(const QString& db, quint64 n) {
    QElapsedTimer patience;
    patience.start();
    while (tickets(db) < n)
        if (patience.elapsed() > 20000)
            return false;
        else
            QThread::msleep(2);
    return tickets(db) == n;
}

class QueueTest : public StationsTest {
protected:
    void SetUp() override {
        StationsTest::SetUp();
        db = DBEngine::OpenDatabase(path());
        TableDef t(QStringLiteral("Ordre"));
        t.Fields = {Field(QStringLiteral("Qui"), dbText, 10)};
        db.CreateTable(t);
        TableDef c(QStringLiteral("Compteur"));
        c.Fields = {Field(QStringLiteral("Nbr"), dbLong)};
        db.CreateTable(c);
        db.Execute(QStringLiteral("INSERT INTO Compteur (Nbr) VALUES (0)"), {}, dbFailOnError);
        TableDef n(QStringLiteral("Numero"));
        n.Fields = {Field(QStringLiteral("N"), dbLong), text(QStringLiteral("Poste"), 10)};
        db.CreateTable(n);
        db.Close();
    }
    // `holder` holds the write (told to go on, it commits), and `queued` has its ticket behind it.
    void holdAndQueue(Writer& holder, Writer& queued) {
        const quint64 start = tickets(path());
        ASSERT_TRUE(holder.goes());
        ASSERT_EQ(holder.next(), "ecrit");
        ASSERT_TRUE(queued.goes());
        ASSERT_TRUE(ticketsReach(path(), start + 2));
    }
    // Numbers taken: every one once, and the counter at the last.
    void expectNumbers(int count) { expectNumbersIn(path(), count); }
    static void expectNumbersIn(const QString& file, int count) {
        Database lu = DBEngine::OpenDatabase(file, false, true);
        EXPECT_EQ(lu.Scalar(QStringLiteral("SELECT count(DISTINCT N) FROM Numero")).toInt(), count);
        EXPECT_EQ(lu.Scalar(QStringLiteral("SELECT count(*) FROM Numero")).toInt(), count);
        EXPECT_EQ(lu.Scalar(QStringLiteral("SELECT Nbr FROM Compteur")).toInt(), count);
    }
    QStringList order() {
        Database lu = DBEngine::OpenDatabase(path(), false, true);
        QStringList out;
        Recordset rs = lu.OpenRecordset(QStringLiteral("SELECT Qui FROM Ordre ORDER BY rowid"));
        for (; !rs.Eof(); rs.MoveNext()) out << rs.Value(0).toString();
        return out;
    }
};

} // namespace

// However long the holder holds the write (a loaded machine starts the stations slowly), the
// queue alone orders the writers: none of them passes a turn that stands still.
TEST_F(QueueTest, WritersGetTheWriteInTheOrderTheyAskedForIt) {
    const quint64 start = tickets(path());
    Writer holder(path(), "H", "hold", 600000, true);
    ASSERT_TRUE(holder.goes());
    ASSERT_EQ(holder.next(), "ecrit");
    EXPECT_EQ(tickets(path()), start + 1);
    // Each asks once the one before it is queued: A, then B, then C.
    std::vector<std::unique_ptr<Writer>> waiting;
    for (const char* who : {"A", "B", "C"}) {
        waiting.push_back(std::make_unique<Writer>(path(), who, "first", 600000, true));
        ASSERT_TRUE(waiting.back()->goes());
        ASSERT_TRUE(ticketsReach(path(), start + 1 + waiting.size()));
    }
    holder.go();
    EXPECT_EQ(holder.next(), "fait");
    for (auto& w : waiting) EXPECT_EQ(w->next(), "fait");
    EXPECT_EQ(order(), (QStringList{"H", "A", "B", "C"}));
}

TEST_F(QueueTest, AStationKilledWhileQueuedOrWhileWritingHoldsUpNobody) {
    const quint64 start = tickets(path());
    Writer holder(path(), "H", "hold");
    ASSERT_TRUE(holder.goes());
    ASSERT_EQ(holder.next(), "ecrit");
    Writer queued(path(), "A", "first");
    ASSERT_TRUE(queued.goes());
    ASSERT_TRUE(ticketsReach(path(), start + 2));
    Writer last(path(), "B", "first");
    ASSERT_TRUE(last.goes());
    ASSERT_TRUE(ticketsReach(path(), start + 3));
    queued.kill();
    holder.kill();
    EXPECT_EQ(last.next(), "fait");
    // The queue goes on for the stations that come after.
    Writer after(path(), "C", "first");
    ASSERT_TRUE(after.goes());
    EXPECT_EQ(after.next(), "fait");
    EXPECT_EQ(order(), (QStringList{"B", "C"}));
}

// Queued behind a writer whose commit waits for its read lock to go, a reader that writes would
// never be served: it is not queued, and SQLite refuses its write at once.
TEST_F(QueueTest, AStationThatHasReadAndThenWritesIsNeverStalledByTheQueue) {
    Writer reader(path(), "R", "read");
    ASSERT_TRUE(reader.goes());
    ASSERT_EQ(reader.next(), "lu");
    Writer holder(path(), "H", "hold");
    ASSERT_TRUE(holder.goes());
    ASSERT_EQ(holder.next(), "ecrit");
    reader.go();
    EXPECT_EQ(reader.next(), "refus 3260");
    holder.go();
    EXPECT_EQ(holder.next(), "fait");
    EXPECT_EQ(order(), QStringList{"H"});

    // Alone, the same station writes after its read.
    Writer alone(path(), "S", "read");
    ASSERT_TRUE(alone.goes());
    ASSERT_EQ(alone.next(), "lu");
    alone.go();
    EXPECT_EQ(alone.next(), "fait");
    EXPECT_EQ(order(), (QStringList{"H", "S"}));
}

TEST_F(QueueTest, AnExclusiveOrSoleOpeningWritesWithoutTheQueue) {
    const quint64 start = tickets(path());
    {
        Database sole = DBEngine::OpenDatabase(path(), true);
        sole.Execute(QStringLiteral("INSERT INTO Ordre (Qui) VALUES ('X')"), {}, dbFailOnError);
        Transaction t(sole, true);
        sole.Execute(QStringLiteral("INSERT INTO Ordre (Qui) VALUES ('Y')"), {}, dbFailOnError);
        t.Commit();
    }
    {
        ExclusiveUse mine(path());
        Database inside = DBEngine::OpenDatabase(path());
        inside.Execute(QStringLiteral("INSERT INTO Ordre (Qui) VALUES ('Z')"), {}, dbFailOnError);
    }
    EXPECT_EQ(tickets(path()), start);
    // A shared opening queues its lone writes and its transactions alike; reads and plain
    // transactions that write nothing take no ticket.
    Database shared = DBEngine::OpenDatabase(path());
    shared.Execute(QStringLiteral("INSERT INTO Ordre (Qui) VALUES ('W')"), {}, dbFailOnError);
    {
        Transaction t(shared, true);
        t.Commit();
    }
    {
        Transaction t(shared);
        shared.Scalar(QStringLiteral("SELECT count(*) FROM Ordre"));
        t.Commit();
    }
    EXPECT_EQ(tickets(path()), start + 2);
    EXPECT_EQ(order(), (QStringList{"X", "Y", "Z", "W"}));
}

// A long read here would hold another station's commit, and every writer queued behind it, to
// the end of its period: the commit says it waits, and the read ends at its next row.
TEST_F(QueueTest, AWaitingCommitEndsALongReadAtItsNextRow) {
    db = DBEngine::OpenDatabase(path());
    Writer writer(path(), "W", "first");
    QByteArray answer;
    {
        LecteurCedant reader(db, 600000);
        db.Scalar(QStringLiteral("SELECT count(*) FROM Ordre"));
        reader.Tick();
        ASSERT_TRUE(writer.goes());
        QElapsedTimer patience;
        patience.start();
        while (!writer.said() && patience.elapsed() < 20000) {
            db.Scalar(QStringLiteral("SELECT count(*) FROM Ordre"));
            reader.Tick();
        }
        if (writer.said()) answer = writer.next();
        EXPECT_GE(reader.Cessions(), 1);
    }
    EXPECT_EQ(answer, "fait");
    EXPECT_EQ(order(), QStringList{"W"});
}

// A station stopped while it only waits its turn (a laptop put to sleep, a hung share client)
// holds none of SQLite's locks: the others write on. One stopped while it holds the write lock
// really holds them up, and they are told so after their busy timeout.
TEST_F(QueueTest, OnlyAStationThatHoldsTheWriteLockHoldsUpTheOthers) {
    Writer holder(path(), "H", "hold"), sleeper(path(), "S", "first");
    ASSERT_NO_FATAL_FAILURE(holdAndQueue(holder, sleeper));
    sleeper.freeze();
    holder.go();
    ASSERT_EQ(holder.next(), "fait");
    {
        Counters others(path(), 3, 30, 3000);
        const QStringList failures = others.failures();
        EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    }
    expectNumbers(90);
    sleeper.thaw();
    EXPECT_EQ(sleeper.next(), "fait");
    EXPECT_EQ(order(), (QStringList{"H", "S"}));

    Writer stopped(path(), "T", "hold");
    ASSERT_TRUE(stopped.goes());
    ASSERT_EQ(stopped.next(), "ecrit");
    stopped.freeze();
    {
        Counters others(path(), 2, 1, 800);
        const QStringList failures = others.failures();
        ASSERT_EQ(failures.size(), 2);
        for (const QString& f : failures)
            EXPECT_EQ(f,
                      QStringLiteral(
                          "3260 Mise à jour impossible ; les données sont verrouillées par un autre poste."));
    }
    stopped.thaw();
    stopped.go();
    EXPECT_EQ(stopped.next(), "fait");
    expectNumbers(90);
}

// A station stopped while its write waits (a laptop put to sleep) for longer than its busy timeout
// has the whole of its wait when it wakes: the time it was stopped is not a time it waited.
TEST_F(QueueTest, AStationStoppedWhileItsWriteWaitsStillWaitsOnceWoken) {
    constexpr int kTimeout = 3000;
    Writer holder(path(), "H", "hold"), sleeper(path(), "S", "first", kTimeout);
    ASSERT_NO_FATAL_FAILURE(holdAndQueue(holder, sleeper));
    QElapsedTimer queued;
    queued.start();
    sleeper.freeze();
    ASSERT_TRUE(sleeper.stopped());
    // Stopped past its timeout: a wait that counted the stop would be over at its first look.
    while (queued.elapsed() < kTimeout + 500) QThread::msleep(50);
    holder.go();
    ASSERT_EQ(holder.next(), "fait");
    // Another station holds the write lock when it wakes (it passed the stopped station's turn).
    db = DBEngine::OpenDatabase(path());
    Transaction other(db, true);
    db.Execute(QStringLiteral("INSERT INTO Ordre (Qui) VALUES ('T')"), {}, dbFailOnError);
    const long long before = sleeper.sleeps();
    sleeper.thaw();
    // Woken, it has looked for the lock again: each look of its wait comes between two sleeps.
    QElapsedTimer patience;
    patience.start();
    while (sleeper.sleeps() < before + 3 && !sleeper.said() && patience.elapsed() < 20000) QThread::msleep(1);
    other.Commit();
    EXPECT_EQ(sleeper.next(), "fait");
    EXPECT_EQ(order(), (QStringList{"H", "T", "S"}));
}

// A club upgrades its computers one at a time: a station of the earlier build holds its presence
// over the whole lock file, and this build's stations write, open and close beside it as usual.
TEST_F(QueueTest, BesideAStationOfTheEarlierBuildThisBuildWritesAsUsual) {
    Older older(path());
    ASSERT_EQ(older.answer(), "ouvert");
    DBEngine::SetBusyTimeout(1500);
    {
        Database mine = DBEngine::OpenDatabase(path());
        const QString failure = failureOf([&] {
            for (int i = 0; i < 20; ++i) {
                mine.Execute(QStringLiteral("INSERT INTO Ordre (Qui) VALUES ('M')"), {}, dbFailOnError);
                Transaction t(mine, true);
                mine.Execute(QStringLiteral("UPDATE Compteur SET Nbr = Nbr + 1"), {}, dbFailOnError);
                mine.Execute(QStringLiteral("INSERT INTO Numero (N, Poste) SELECT Nbr, 'M' FROM Compteur"),
                             {}, dbFailOnError);
                t.Commit();
            }
        });
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        // Nothing waits for the read: a long one goes on to its period's end.
        LecteurCedant reader(mine, 600000);
        for (int i = 0; i < 300; ++i) {
            mine.Scalar(QStringLiteral("SELECT count(*) FROM Ordre"));
            reader.Tick();
            QThread::usleep(100);
        }
        EXPECT_EQ(reader.Cessions(), 0);
    }
    {
        Counters others(path(), 3, 20, 1500);
        const QStringList failures = others.failures();
        EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    }
    expectNumbers(80);
    EXPECT_EQ(order().size(), 20);

    // The show is still not this build's alone.
    EXPECT_EQ(errorOf([&] { DBEngine::OpenDatabase(path(), true); }), 3356);
    EXPECT_EQ(errorOf([&] { DBEngine::CompactDatabase(path(), path(QStringLiteral("c.db"))); }), 3356);
    EXPECT_TRUE(ExclusiveUse::InUseElsewhere(path()));
    {
        Database mine = DBEngine::OpenDatabase(path());
        EXPECT_EQ(errorOf([&] { mine.NewPassword(QString(), QStringLiteral("neuf")); }), 3356);
    }
}

// An earlier build's station that opens the show while this build's stations write, one holding
// the write and one queued behind it, is not told the show is open in exclusive mode; and one
// that holds the show alone keeps this build's stations out, as before.
TEST_F(QueueTest, AStationOfTheEarlierBuildOpensBesideWritersOfThisOne) {
    Writer holder(path(), "H", "hold"), queued(path(), "A", "first");
    ASSERT_NO_FATAL_FAILURE(holdAndQueue(holder, queued));
    {
        Older older(path());
        EXPECT_EQ(older.answer(), "ouvert");
        holder.go();
        EXPECT_EQ(holder.next(), "fait");
        EXPECT_EQ(queued.next(), "fait");
    }
    EXPECT_EQ(order(), (QStringList{"H", "A"}));
    {
        Database sole = DBEngine::OpenDatabase(path(), true);
        Older older(path());
        EXPECT_EQ(older.answer(), "refus 3356");
    }
}

// A commit says that it waits only while a reader's lock holds it back: a long read that holds no
// read lock meanwhile (between its statements, after a yield) is not ended by the commits of
// another station.
TEST_F(QueueTest, ACommitThatNoReadHoldsBackEndsNoRead) {
    const quint64 start = tickets(path());
    db = DBEngine::OpenDatabase(path());
    LecteurCedant reader(db, 600000);
    Counters writer(path(), 1, 200, 10000);
    QElapsedTimer patience;
    patience.start();
    while (tickets(path()) < start + 200 && patience.elapsed() < 60000)
        for (int i = 0; i < 50; ++i) {
            reader.Tick();
            QThread::usleep(200);
        }
    EXPECT_TRUE(writer.failures().isEmpty());
    EXPECT_EQ(reader.Cessions(), 0);
    reader.Fin();
    expectNumbers(200);
}

namespace {

// What may stand under a side file's name instead of the file itself: made by `make(target, name)`.
enum class To { Show, Other, Absent };
struct SideCase {
    const char* name;
    int (*make)(const char* target, const char* name);
    To target;
};
const SideCase kSideCases[] = {
    {"symbolic link to the show", ::symlink, To::Show},
    {"symbolic link to another file", ::symlink, To::Other},
    {"dangling symbolic link", ::symlink, To::Absent},
    {"hard link to the show", ::link, To::Show},
    {"hard link to another file", ::link, To::Other},
    {"named pipe", [](const char*, const char* at) { return ::mkfifo(at, 0666); }, To::Absent},
    {"folder", [](const char*, const char* at) { return ::mkdir(at, 0777); }, To::Absent},
};

class SideFileTest : public QueueTest {
protected:
    // A show of its own for each case, with `suffix` beside it holding what the case says, and
    // another file of the folder that a link may point to.
    struct Planted {
        QString show, other, name;
        QByteArray bytes;
    };
    void plant(const SideCase& c, const char* suffix, Planted& p) {
        ++n_;
        p.show = path(QStringLiteral("expo%1.db").arg(n_));
        p.other = path(QStringLiteral("autre%1.txt").arg(n_));
        p.name = p.show + QLatin1String(suffix);
        ASSERT_TRUE(QFile::copy(path(), p.show));
        for (int i = 0; i < 300; ++i) p.bytes += QByteArray::number(i) + " octets de quelqu'un d'autre\n";
        QFile f(p.other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(p.bytes);
        f.close();
        const QString target = c.target == To::Show ? p.show : c.target == To::Other ? p.other : absent();
        ASSERT_EQ(c.make(QFile::encodeName(target).constData(), QFile::encodeName(p.name).constData()), 0)
            << strerror(errno);
    }
    // The file behind a link keeps its bytes, and nothing was made outside the folder.
    void expectUntouched(const Planted& p) {
        QFile f(p.other);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll() == p.bytes) << "the linked file was written";
        EXPECT_FALSE(QFileInfo::exists(absent())) << "a file was made outside the show's folder";
    }
    // The name given back: what stood there removed, as its owner would.
    static void giveBack(const Planted& p) {
        const QByteArray name = QFile::encodeName(p.name);
        if (::unlink(name.constData()) != 0) ::rmdir(name.constData());
    }
    QString absent() const { return elsewhere_.filePath(QStringLiteral("absent")); }

private:
    QTemporaryDir elsewhere_;
    int n_ = 0;
};

} // namespace

// A link, a pipe or a folder under the name of the queue file or of the presence file is never
// followed nor written: the stations write on (through SQLite's own locks), nothing is lost, the
// file behind a link keeps its bytes, nothing is made outside the show's folder, and the show opens
// after, as before. Without its presence file no station is told it has the show alone.
TEST_F(SideFileTest, ASideFileNameHoldingSomethingElseIsNeitherFollowedNorWritten) {
    for (const char* side : {".queue", ".lck"}) {
        for (const SideCase& c : kSideCases) {
            SCOPED_TRACE(std::string(side) + ": " + c.name);
            Planted p;
            ASSERT_NO_FATAL_FAILURE(plant(c, side, p));
            // Stations write at once, one of them rolling a write back. Without the queue they
            // wait through the engine's own polling: a whole suite on every core once made one
            // wait past 10 s.
            {
                Counters others(p.show, 3, 20, 60000);
                Database mine = DBEngine::OpenDatabase(p.show);
                {
                    Transaction undone(mine, true);
                    mine.Execute(QStringLiteral("UPDATE Compteur SET Nbr = Nbr + 1000"), {}, dbFailOnError);
                }
                const QStringList failures = others.failures();
                EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
            }
            expectNumbersIn(p.show, 60);
            if (strcmp(side, ".lck") == 0) {
                // The other stations cannot be seen: nothing may take the show for itself.
                Database mine = DBEngine::OpenDatabase(p.show);
                EXPECT_TRUE(ExclusiveUse::InUseElsewhere(p.show));
                for (const QString& failure :
                     {failureOf([&] { DBEngine::OpenDatabase(p.show, true); }),
                      failureOf([&] { DBEngine::CompactDatabase(p.show, p.show + QStringLiteral(".c")); }),
                      failureOf([&] { mine.NewPassword(QString(), QStringLiteral("neuf")); })})
                    EXPECT_TRUE(failure.startsWith(QStringLiteral("3356 Les autres postes ouverts sur")))
                        << failure.toStdString();
                EXPECT_FALSE(QFile::exists(p.show + QStringLiteral(".c")));
            }
            expectUntouched(p);

            // Once the name is given back, the show opens and is used as before.
            giveBack(p);
            {
                Database back = DBEngine::OpenDatabase(p.show);
                EXPECT_EQ(back.Scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
                          QStringLiteral("ok"));
                back.Execute(QStringLiteral("INSERT INTO Ordre (Qui) VALUES ('X')"), {}, dbFailOnError);
            }
            EXPECT_EQ(errorOf([&] { ExclusiveUse sole(p.show); }), 0);
            expectNumbersIn(p.show, 60);
        }
    }
}

// The journal is the engine's own file, but its name is looked at in the same way: the engine
// would write its journal into the file behind a link, and at its next reading take that file (the
// show itself, perhaps) for a journal to play back, and truncate it. Nothing there is opened: the
// show is neither read nor written while it stands, and the user is told why; nothing is written
// anywhere, and once the name is given back the show is as it was.
TEST_F(SideFileTest, AJournalNameHoldingSomethingElseIsNeverOpened) {
    for (const SideCase& c : kSideCases) {
        SCOPED_TRACE(c.name);
        Planted p;
        ASSERT_NO_FATAL_FAILURE(plant(c, "-journal", p));
        QFile showFile(p.show);
        ASSERT_TRUE(showFile.open(QIODevice::ReadOnly));
        const QByteArray before = showFile.readAll();
        showFile.close();
        const QString failure = failureOf([&] {
            Database mine = DBEngine::OpenDatabase(p.show);
            mine.Execute(QStringLiteral("INSERT INTO Ordre (Qui) VALUES ('J')"), {}, dbFailOnError);
        });
        // A hard link says it is one: another name of the same file.
        const bool secondName = c.make == ::link && c.target == To::Other;
        EXPECT_TRUE(failure.startsWith(
            (secondName
                 ? QStringLiteral(
                       "3044 La base de données « %1 » ne peut être ni lue ni écrite : son journal "
                       "« %1-journal », où le moteur garde l'écriture en cours, a un second nom")
                 : QStringLiteral(
                       "3044 La base de données « %1 » ne peut être ni lue ni écrite : « %1-journal »"))
                .arg(p.show)))
            << failure.toStdString();
        expectUntouched(p);
        ASSERT_TRUE(showFile.open(QIODevice::ReadOnly));
        EXPECT_TRUE(showFile.readAll() == before) << "the show was written";
        showFile.close();

        giveBack(p);
        Database back = DBEngine::OpenDatabase(p.show);
        EXPECT_EQ(back.Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        back.Execute(QStringLiteral("INSERT INTO Ordre (Qui) VALUES ('X')"), {}, dbFailOnError);
        EXPECT_EQ(back.Scalar(QStringLiteral("SELECT group_concat(Qui) FROM Ordre")).toString(),
                  QStringLiteral("X"));
    }
}

// A program puts an empty file, a link to the show and a link to another file under the journal's
// name, one after the other, while stations write. The engine writes its journal only into the
// file it opened and looked at, never into what the name holds a moment later: the show is never
// cut nor damaged, the other file keeps its bytes, and every write a station was told is stored is
// there.
TEST_F(SideFileTest, AJournalNameSwappedWhileStationsWriteCutsNothing) {
    const SideCase nothing{"nothing", [](const char*, const char*) { return 0; }, To::Absent};
    Planted p;
    ASSERT_NO_FATAL_FAILURE(plant(nothing, "", p));
    const QString journal = p.show + QStringLiteral("-journal");
    QProcess swapper;
    swapper.start(QStringLiteral(STATION), {QStringLiteral("swap"), journal, p.show, p.other});
    ASSERT_TRUE(swapper.waitForReadyRead(20000));
    std::vector<std::unique_ptr<QProcess>> stations;
    for (int i = 0; i < 3; ++i)
        stations.emplace_back(std::make_unique<QProcess>())
            ->start(QStringLiteral(STATION),
                    {QStringLiteral("attempts"), p.show, QStringLiteral("P%1").arg(i), QStringLiteral("60")});
    std::map<QString, QStringList> stored; // station -> the numbers it was told are stored
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(stations[i]->waitForFinished(300000));
        for (const QByteArray& line : stations[i]->readAllStandardOutput().split('\n'))
            if (line.startsWith("stocke "))
                stored[QStringLiteral("P%1").arg(i)] << QString::fromLatin1(line.mid(7));
    }
    swapper.kill();
    swapper.waitForFinished();
    ::unlink(QFile::encodeName(journal).constData());
    ::unlink(QFile::encodeName(journal + QStringLiteral(".swap")).constData());
    expectUntouched(p);

    Database back = DBEngine::OpenDatabase(p.show);
    EXPECT_EQ(back.Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    int told = 0;
    for (const auto& [station, numbers] : stored) {
        told += static_cast<int>(numbers.size());
        EXPECT_EQ(back.Scalar(QStringLiteral("SELECT group_concat(N, ' ') FROM (SELECT N FROM Numero WHERE "
                                             "Poste = ? ORDER BY N)"),
                              {station})
                      .toString(),
                  numbers.join(QLatin1Char(' ')))
            << station.toStdString();
    }
    EXPECT_GT(told, 0) << "no write went through: nothing was measured";
}

// A copy of the show's folder made of hard links ("cp -al") gives the journal a second name: no
// station writes until it has its own name alone, each told so as it is, with what to do; reads go
// on, and once the copy is removed the writes go on, without opening the show again.
TEST_F(QueueTest, AFolderCopiedByHardLinksStopsTheWritesUntilTheCopyGoes) {
    Database mine = DBEngine::OpenDatabase(path());
    mine.Execute(QStringLiteral("INSERT INTO Ordre (Qui) VALUES ('A')"), {}, dbFailOnError);
    const QString journal = path() + QStringLiteral("-journal");
    ASSERT_TRUE(QFileInfo::exists(journal));
    const QString copy = dir.filePath(QStringLiteral("copie"));
    ASSERT_TRUE(QDir().mkpath(copy));
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-al"), path(), journal, copy}), 0);
    const QString told =
        QStringLiteral("3044 La base de données « %1 » ne peut pas être écrite : son journal « %2 », "
                       "où le moteur garde l'écriture en cours, a un second nom")
            .arg(QFileInfo(path()).absoluteFilePath(), QFileInfo(journal).absoluteFilePath());
    const QString failure = failureOf(
        [&] { mine.Execute(QStringLiteral("INSERT INTO Ordre (Qui) VALUES ('B')"), {}, dbFailOnError); });
    EXPECT_TRUE(failure.startsWith(told)) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("Supprimez ce second nom"))) << failure.toStdString();
    {
        Writer other(path(), "C", "first");
        ASSERT_TRUE(other.goes());
        EXPECT_EQ(other.next(), "refus 3044");
    }
    EXPECT_EQ(mine.Scalar(QStringLiteral("SELECT group_concat(Qui) FROM Ordre")).toString(),
              QStringLiteral("A"));

    ASSERT_TRUE(QDir(copy).removeRecursively());
    mine.Execute(QStringLiteral("INSERT INTO Ordre (Qui) VALUES ('D')"), {}, dbFailOnError);
    {
        Writer other(path(), "E", "first");
        ASSERT_TRUE(other.goes());
        EXPECT_EQ(other.next(), "fait");
    }
    EXPECT_EQ(order(), (QStringList{QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("E")}));
}

namespace {
// Points the user's configuration folder (the registry's file) into `folder` while it lives.
class ConfigIn {
public:
    explicit ConfigIn(const QString& folder)
        : had_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")), was_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    }
    ~ConfigIn() {
        if (had_)
            qputenv("XDG_CONFIG_HOME", was_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

private:
    bool had_;
    QByteArray was_;
};
} // namespace

// Closing any descriptor of a file ends every lock the process holds on it, the engine's included.
// A reader of a name another program may place (the mail order's claim, the user's registry file,
// the office suite's lock) is given another name of the show while this process holds a write and
// a station waits for it: the reader opens nothing, the station's write stays refused, and no
// write told stored is lost.
TEST_F(QueueTest, AReaderGivenAnotherNameOfTheShowLetsNoWaitingWriteThrough) {
    const ConfigIn config(dir.filePath(QStringLiteral("config"))); // the user's registry file there
    const QString order = dir.filePath(QStringLiteral("ordre.xml"));
    struct Reader {
        const char* label;
        QString name; // where the other name of the show is put
        std::function<void()> read;
    };
    const Reader readers[] = {
        {"the mail order's claim", mailorder::ClaimFile(order),
         [&] { EXPECT_EQ(mailorder::StateOf(order), mailorder::RunState::Running); }},
        {"the user's registry file", registry::UserFile(),
         [] {
             registry::Key k;
             EXPECT_EQ(
                 registry::RegOpenKeyEx(registry::HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\Volyra4"), k),
                 registry::ERROR_FILE_NOT_FOUND);
         }},
        {"the office suite's lock", dir.filePath(QStringLiteral(".~lock.Catalogue.docx#")),
         [&] {
             EXPECT_EQ(
                 sidefile::Read(QFile::encodeName(dir.filePath(QStringLiteral(".~lock.Catalogue.docx#"))),
                                64 * 1024)
                     .found,
                 sidefile::Found::Other);
         }},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.label);
        QDir().mkpath(QFileInfo(r.name).path());
        ASSERT_EQ(::link(QFile::encodeName(path()).constData(), QFile::encodeName(r.name).constData()), 0)
            << strerror(errno);
        const quint64 start = tickets(path());
        Database mine = DBEngine::OpenDatabase(path());
        Transaction txn(mine, true);
        mine.Execute(QStringLiteral("INSERT INTO Ordre (Qui) VALUES ('M')"), {}, dbFailOnError);
        Writer waiting(path(), "C", "first", 3000);
        ASSERT_TRUE(waiting.goes());
        ASSERT_TRUE(ticketsReach(path(), start + 2));
        r.read();
        const QByteArray answer = waiting.next();
        EXPECT_EQ(answer, "refus 3260");
        txn.Commit();
        const QStringList rows = this->order();
        EXPECT_TRUE(rows.contains(QStringLiteral("M")));
        EXPECT_TRUE(answer != "fait" || rows.contains(QStringLiteral("C"))) << "a write told stored was lost";
        ::unlink(QFile::encodeName(r.name).constData());
        mine.Execute(QStringLiteral("DELETE FROM Ordre"), {}, dbFailOnError);
    }
}
