// The copy of an open show (BaseSaver, Transfert): taken beside the engine without ending any of
// its locks, another station being a process of its own.
#include "platform/dao/tests/fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <functional>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace dao;

namespace {

class CopieTest : public DaoTest {
protected:
    void SetUp() override {
        DaoTest::SetUp();
        TableDef t(QStringLiteral("Compteur"));
        t.Fields = {Field(QStringLiteral("Nbr"), dbLong)};
        db.CreateTable(t);
        db.Execute(QStringLiteral("INSERT INTO Compteur (Nbr) VALUES (999)"), {}, dbFailOnError);
    }
    // A station holds the write lock of a read-increment-write while it does `pendant` (a copy of the
    // show, a second opening of it); another station that read the counter meanwhile is refused its
    // write until the first one commits, and takes its number again then: two numbers taken, the
    // counter moved by two.
    void deuxIncrementsAutourDe(const std::function<void()>& pendant);
    int compteur(Database& d) { return d.Scalar(QStringLiteral("SELECT Nbr FROM Compteur")).toInt(); }
    // The files of the folder whose name tells a copy under way.
    QStringList temporaires() const {
        return QDir(dir.path()).entryList({QStringLiteral("*.volyra-*")}, QDir::Files | QDir::Hidden);
    }
};

// The station's next line, "" when it says nothing for 20 s.
QByteArray ligne(QProcess& p) {
    while (!p.canReadLine())
        if (!p.waitForReadyRead(20000)) return {};
    return p.readLine().trimmed();
}

void CopieTest::deuxIncrementsAutourDe(const std::function<void()>& pendant) {
    QProcess autre;
    {
        Transaction t(db, true);
        const int lu = compteur(db);
        autre.start(QStringLiteral(STATION), {QStringLiteral("increment"), path(), QStringLiteral("2000")});
        ASSERT_TRUE(autre.waitForStarted(5000));
        ASSERT_EQ(ligne(autre), "lu") << autre.readAllStandardError().toStdString();
        pendant();
        autre.write("go\n");
        ASSERT_TRUE(autre.waitForBytesWritten(5000));
        EXPECT_TRUE(ligne(autre).startsWith("refus")) << "the other station wrote meanwhile";
        db.Execute(QStringLiteral("UPDATE Compteur SET Nbr = ?"), {lu + 1}, dbFailOnError);
        t.Commit();
    }
    ASSERT_TRUE(autre.waitForFinished(10000));
    QProcess encore;
    encore.start(QStringLiteral(STATION), {QStringLiteral("counter"), path(), QStringLiteral("10000")});
    ASSERT_TRUE(encore.waitForFinished(20000));
    EXPECT_EQ(encore.exitCode(), 0) << encore.readAllStandardError().toStdString();
    EXPECT_EQ(compteur(db), 1001);
    EXPECT_EQ(db.Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

} // namespace

TEST_F(CopieTest, ACopyInsideAWriteTransactionKeepsItsWriteLock) {
    deuxIncrementsAutourDe([this] {
        Snapshot moment(db, path(QStringLiteral("copie.db")));
        Database copie = moment.Open();
        EXPECT_EQ(compteur(copie), 999);
    });
    EXPECT_TRUE(temporaires().isEmpty()) << temporaires().join(' ').toStdString();
}

// The same program opening the show a second time (a tool's check, a list's own connection).
TEST_F(CopieTest, OpeningTheShowAgainInsideAWriteTransactionKeepsItsWriteLock) {
    deuxIncrementsAutourDe([this] {
        Database encore = DBEngine::OpenDatabase(path(), false, true);
        EXPECT_EQ(compteur(encore), 999);
        encore.Close();
    });
}

// Inside a transaction of the caller, the copy holds the moment until the transaction's first
// change, whatever its kind and whatever way it changes the show; from then on some of its pages
// may be in the file (a change rolled back later included): no copy, and nothing left beside the
// show.
TEST_F(CopieTest, InsideATransactionACopyIsTakenBeforeItsFirstChangeOnly) {
    struct Kind {
        const char* name;
        std::function<void()> begin, afterChange;
    };
    const Kind kinds[] = {
        {"immediate", [&] { db.BeginTrans(true); }, {}},
        {"deferred", [&] { db.BeginTrans(); }, {}},
        {"deferred after a read", [&] { db.BeginTrans(), compteur(db); }, {}},
        {"savepoint", [&] { db.BeginTrans(), db.BeginTrans(); }, {}},
        {"savepoint after a read", [&] { db.BeginTrans(), compteur(db), db.BeginTrans(); }, {}},
        {"savepoint rolled back", [&] { db.BeginTrans(), db.BeginTrans(); }, [&] { db.Rollback(); }},
    };
    struct Change {
        const char* name;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"Execute",
         [&] { db.Execute(QStringLiteral("UPDATE Compteur SET Nbr = Nbr + 1"), {}, dbFailOnError); }},
        {"recordset",
         [&] {
             Recordset rs = db.OpenRecordset(QStringLiteral("Compteur"));
             rs.AddNew();
             rs.SetValue(QStringLiteral("Nbr"), 5);
             rs.Update();
         }},
        {"schema change",
         [&] {
             TableDef t(QStringLiteral("Autre"));
             t.Fields = {Field(QStringLiteral("N"), dbLong)};
             db.CreateTable(t);
         }},
        {"property", [&] { db.CreateProperty(QStringLiteral("VersionVoly"), dbText, QStringLiteral("9")); }},
    };
    const auto asCommitted = [this](Database& d) {
        EXPECT_EQ(d.Scalar(QStringLiteral("SELECT group_concat(Nbr) FROM Compteur")).toString(),
                  QStringLiteral("999"));
        EXPECT_FALSE(d.HasTable(QStringLiteral("Autre")));
        EXPECT_FALSE(d.HasProperty(QStringLiteral("VersionVoly")));
    };
    for (const Kind& kind : kinds) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(kind.name) + ", " + change.name);
            kind.begin();
            {
                Snapshot before(db, path(QStringLiteral("copie.db")));
                Database copie = before.Open();
                asCommitted(copie);
            }
            change.make();
            if (kind.afterChange) kind.afterChange();
            try {
                Snapshot after(db, path(QStringLiteral("copie.db")));
                ADD_FAILURE() << "copied after the transaction's first change";
            } catch (const Error& e) {
                EXPECT_EQ(e.Number(), 3246);
                EXPECT_TRUE(e.Description().contains(QStringLiteral("transaction")))
                    << e.Description().toStdString();
            }
            EXPECT_TRUE(temporaires().isEmpty()) << temporaires().join(' ').toStdString();
            while (db.TransactionDepth() > 0) db.Rollback();
            asCommitted(db);
            // Ended, the transaction leaves the next copy free.
            Snapshot next(db, path(QStringLiteral("copie.db")));
            Database copie = next.Open();
            asCommitted(copie);
        }
    }
}

// Once the transaction has changed the show, some of its pages may already be in the file: no
// copy is made of it, and nothing is left behind.
TEST_F(CopieTest, NoCopyIsMadeInsideATransactionThatHasWritten) {
    Transaction t(db, true);
    db.Execute(QStringLiteral("UPDATE Compteur SET Nbr = 1000"), {}, dbFailOnError);
    try {
        Snapshot moment(db, path(QStringLiteral("copie.db")));
        ADD_FAILURE() << "copied";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 3246);
        EXPECT_TRUE(e.Description().contains(QStringLiteral("transaction"))) << e.Description().toStdString();
    }
    EXPECT_TRUE(temporaires().isEmpty()) << temporaires().join(' ').toStdString();
    t.Commit();
    EXPECT_EQ(compteur(db), 1000);
}

// The copy is the file as committed, byte for byte: a protected show's copy keeps its key and
// opens with the show's password; the show's own connection goes on as before.
TEST_F(CopieTest, TheCopyIsTheCommittedFileWithItsKey) {
    for (const QString& connect : {QString(), QStringLiteral(";pwd=Sésame")}) {
        SCOPED_TRACE(connect.toStdString());
        const QString show = path(QStringLiteral("protege%1.db").arg(connect.size()));
        Database source = DBEngine::CreateDatabase(show, connect);
        TableDef t(QStringLiteral("Ligne"));
        t.Fields = {Field(QStringLiteral("N"), dbLong)};
        source.CreateTable(t);
        source.Execute(
            QStringLiteral("INSERT INTO Ligne (N) WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT "
                           "i + 1 FROM c WHERE i < 3000) SELECT i FROM c"),
            {}, dbFailOnError);
        Snapshot moment(source, show);
        EXPECT_EQ(source.Scalar(QStringLiteral("SELECT sum(N) FROM Ligne")).toLongLong(), 4501500);
        source.Close();
        QFile a(show), b(moment.Path());
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_TRUE(a.readAll() == b.readAll());
        Database copie = moment.Open();
        EXPECT_EQ(copie.Scalar(QStringLiteral("SELECT sum(N) FROM Ligne")).toLongLong(), 4501500);
        copie.Close();
        if (!connect.isEmpty()) {
            EXPECT_EQ(errorOf([&] { DBEngine::OpenDatabase(moment.Path(), false, true); }), 3031);
        }
    }
}

namespace {

// What the layer says in the log while `fn` runs.
QStringList loggedDuring(const std::function<void()>& fn) {
    static QStringList* said = nullptr;
    QStringList lines;
    said = &lines;
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { said->append(text); });
    fn();
    qInstallMessageHandler(before);
    said = nullptr;
    return lines;
}

int brut(Database& d) {
    return d.Scalar(QStringLiteral("SELECT N FROM Brut")).toInt();
}

void run(sqlite3* db, const char* sql) {
    char* message = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
}

} // namespace

// A show that another program holds in WAL mode keeps its last commits in the "-wal" file beside
// it, which a copy of the file alone would lose: the stations that open it say so in the log, and
// no copy of it is made, for a station that writes or one that only reads (a backup tool); once
// that program has gone, the show opened here is back in its own mode and copied as usual.
TEST_F(CopieTest, AShowAnotherProgramHoldsInWalModeIsNotCopied) {
    db.Close();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path()).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // Its own table: the layer's rules are not in that program.
    run(other, "PRAGMA wal_autocheckpoint = 0; PRAGMA journal_mode = WAL; CREATE TABLE Brut (N INTEGER); "
               "INSERT INTO Brut VALUES (1000)");
    ASSERT_TRUE(QFileInfo(path() + QStringLiteral("-wal")).size() > 0);

    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "reading" : "writing");
        Database show;
        const QStringList said =
            loggedDuring([&] { show = DBEngine::OpenDatabase(path(), false, readOnly); });
        if (!readOnly) {
            EXPECT_TRUE(said.join('\n').contains(QStringLiteral("« wal »"))) << said.join('\n').toStdString();
        }
        EXPECT_EQ(brut(show), 1000);
        try {
            Snapshot moment(show, path(QStringLiteral("copie.db")));
            ADD_FAILURE() << "copied without its WAL";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), 3045);
            // A connection that may write leaves WAL mode unless another program holds the file; one
            // that only reads never tries, and says so.
            EXPECT_TRUE(e.Description().startsWith(
                (readOnly
                     ? QStringLiteral("La copie de « %1 » ne peut pas être faite : la base est en mode WAL "
                                      "(un autre programme l'y a mise), et cette copie, qui ne fait que la "
                                      "lire, ne peut pas la remettre dans son mode habituel, et ses "
                                      "dernières écritures sont encore dans le fichier « %1-wal »")
                     : QStringLiteral("La copie de « %1 » ne peut pas être faite : un autre programme tient "
                                      "cette base en mode WAL, et ses dernières écritures sont encore"))
                    .arg(path())))
                << e.Description().toStdString();
            EXPECT_TRUE(e.Technique().contains(QStringLiteral("journal_mode = wal")))
                << e.Technique().toStdString();
        }
        EXPECT_TRUE(temporaires().isEmpty()) << temporaires().join(' ').toStdString();
    }
    sqlite3_close(other);

    // That program gone, the show is still in WAL mode for a reading connection: told so, without
    // a word of another program holding it; the layer's copy brings it back to its own mode.
    {
        Database lu = DBEngine::OpenDatabase(path(), false, true);
        try {
            Snapshot moment(lu, path(QStringLiteral("copie.db")));
            ADD_FAILURE() << "copied in WAL mode";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), 3045);
            EXPECT_FALSE(e.Description().contains(QStringLiteral("tient"))) << e.Description().toStdString();
            EXPECT_TRUE(e.Description().contains(QStringLiteral("ouvrez-la une fois dans Volyra")))
                << e.Description().toStdString();
        }
    }
    CopyShow(path(), path(QStringLiteral("copie.db")));
    {
        Database copie = DBEngine::OpenDatabase(path(QStringLiteral("copie.db")), false, true);
        EXPECT_EQ(brut(copie), 1000);
        QFile::remove(path(QStringLiteral("copie.db")));
    }

    Database show = DBEngine::OpenDatabase(path());
    Snapshot moment(show, path(QStringLiteral("copie.db")));
    Database copie = moment.Open();
    EXPECT_EQ(brut(copie), 1000);
    EXPECT_FALSE(QFileInfo::exists(path() + QStringLiteral("-wal")));
}

// Where no lock file can be made (a folder missing, one nothing may be written in) the copy and the
// sole use say so, not that another station holds the file; and no station is said to hold it.
TEST_F(CopieTest, AFolderWithoutALockFileIsToldAsWhatItIs) {
    const QString locked = dir.filePath(QStringLiteral("lecture"));
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // The rights of a folder do not hold for root, a folder of the system's own does.
    const QString readOnly = ::geteuid() == 0 ? QStringLiteral("/sys") : locked;
    struct Case {
        QString folder;
        int number;
        QString said;
    };
    const std::vector<Case> cases{
        {dir.filePath(QStringLiteral("absente")), 3044, QStringLiteral("n'existe pas")},
        {readOnly, 3051, QStringLiteral("rien ne peut être écrit")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const QString file = c.folder + QStringLiteral("/copie.db");
        const auto tells = [&](const std::function<void()>& use) {
            try {
                use();
                ADD_FAILURE() << "no error";
            } catch (const Error& e) {
                EXPECT_EQ(e.Number(), c.number) << e.Description().toStdString();
                EXPECT_TRUE(e.Description().contains(c.said)) << e.Description().toStdString();
                EXPECT_TRUE(e.Description().contains(c.folder)) << e.Description().toStdString();
                EXPECT_TRUE(e.Technique().contains(QStringLiteral(".lck"))) << e.Technique().toStdString();
            }
        };
        tells([&] { ExclusiveUse sole(file); });
        tells([&] { Snapshot copie(db, file); });
        EXPECT_FALSE(ExclusiveUse::InUseElsewhere(file));
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
