/*
 * Checks how database files are created, opened, password-protected, compacted and shared, and
 * which error numbers and texts come out when that fails. Each test starts from the fixture's
 * open, empty `db` and closes that handle before it opens the same file again by path, damages it
 * or hands it to other processes. Most failures go through `errorOf`, which gives 0 when nothing
 * is thrown, so expecting a number also proves that the call failed. Where the text matters as
 * well, the exception is caught directly.
 */
#include "platform/dao/tests/fixture.h"

#include <QFile>
#include <QProcess>

using namespace dao;

TEST_F(DaoTest, OpeningErrorsCarryJetNumbers) {
    makeBreeders();
    db.Close();
    QFile jet(path(QStringLiteral("old.mdb")));
    ASSERT_TRUE(jet.open(QIODevice::WriteOnly));
    // The explicit length 20 (4 bytes, 15 letters and spaces, a closing zero) is needed because
    // the literal starts with a zero byte, where a length-less constructor would stop.
    jet.write(QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2000, '\0'));
    jet.close();
    // A missing file in a folder that exists and a missing folder give different numbers; the
    // third file exists but has a foreign header.
    struct Case {
        QString file;
        int error;
    } cases[] = {
        {path(QStringLiteral("absent.db")), 3024},
        {dir.filePath(QStringLiteral("nowhere/show.db")), 3044},
        {path(QStringLiteral("old.mdb")), 3343},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { DBEngine::OpenDatabase(c.file); }), c.error) << c.file.toStdString();
    // The loop above has already proved that this open throws, so only the wording is checked
    // here.
    try {
        DBEngine::OpenDatabase(path(QStringLiteral("old.mdb")));
    } catch (const Error& e) {
        EXPECT_TRUE(e.Description().contains(QStringLiteral("Jet")));
    }
    // SetUp already made a file at `path()`, and creating a database refuses to replace it.
    EXPECT_EQ(errorOf([&] { DBEngine::CreateDatabase(path()); }), 3204);
    EXPECT_EQ(errorOf([&] { DBEngine::CreateDatabase(dir.filePath(QStringLiteral("nowhere/x.db"))); }), 3044);
}

TEST_F(DaoTest, PasswordProtectedDatabases) {
    db.Close();
    QString p = path(QStringLiteral("secret.db"));
    {
        Database s = DBEngine::CreateDatabase(p, QStringLiteral("MS Access;pwd=Épeautre"));
        // The lambda is called on the spot, only to build the table definition inside the
        // argument.
        s.CreateTable([] {
            TableDef t(QStringLiteral("T"));
            t.Fields = {Field(QStringLiteral("A"), dbLong)};
            return t;
        }());
        s.Execute(QStringLiteral("INSERT INTO T VALUES (7)"));
    }
    // A missing password and a wrong one give the same number.
    EXPECT_EQ(errorOf([&] { DBEngine::OpenDatabase(p); }), 3031);
    EXPECT_EQ(errorOf([&] { DBEngine::OpenDatabase(p, false, false, QStringLiteral("MS Access;pwd=faux")); }),
              3031);
    Database ok = DBEngine::OpenDatabase(p, false, false, QStringLiteral("MS Access;pwd=Épeautre"));
    EXPECT_EQ(ok.Scalar(QStringLiteral("SELECT A FROM T")).toInt(), 7);
    // A plain file ignores the password given, as Jet does.
    EXPECT_NO_THROW(DBEngine::OpenDatabase(path(), false, false, QStringLiteral(";pwd=x")));
    // The key is matched whatever its case and after a space, while the space inside the value is
    // kept.
    EXPECT_EQ(DBEngine::PasswordFromConnect(QStringLiteral("MS Access; PWD=a b")), QStringLiteral("a b"));

    // Closed first so that no other connection holds the file when it is opened exclusively for
    // the password change.
    ok.Close();
    Database ex = DBEngine::OpenDatabase(p, true, false, QStringLiteral(";pwd=Épeautre"));
    ex.NewPassword(QStringLiteral("Épeautre"), QStringLiteral("nouveau"));
    // The connection that changed the password goes on reading without being reopened.
    EXPECT_EQ(ex.Scalar(QStringLiteral("SELECT A FROM T")).toInt(), 7);
    ex.Close();
    EXPECT_EQ(errorOf([&] { DBEngine::OpenDatabase(p, false, false, QStringLiteral(";pwd=Épeautre")); }),
              3031);
    EXPECT_NO_THROW(DBEngine::OpenDatabase(p, false, false, QStringLiteral(";pwd=nouveau")));
}

TEST_F(DaoTest, ExclusiveAndReadOnly) {
    makeBreeders();
    addBreeder(1, QStringLiteral("A"));
    db.Close();
    // The timeout belongs to the engine, not to one database, so it is put back below for whatever
    // runs later.
    int saved = DBEngine::BusyTimeout();
    DBEngine::SetBusyTimeout(100);
    {
        Database ex = DBEngine::OpenDatabase(path(), true);
        EXPECT_EQ(errorOf([&] { DBEngine::OpenDatabase(path()); }), 3356);
    }
    // Leaving the block destroyed `ex`, and the exclusive hold went with it.
    EXPECT_NO_THROW(DBEngine::OpenDatabase(path()));
    DBEngine::SetBusyTimeout(saved);
    Database ro = DBEngine::OpenDatabase(path(), false, true);
    EXPECT_TRUE(ro.ReadOnly());
    EXPECT_EQ(ro.Scalar(QStringLiteral("SELECT Nom FROM Eleveur")).toString(), QStringLiteral("A"));
    // Read-only is enforced on both paths, SQL statements and recordset edits, with the same
    // number.
    EXPECT_EQ(errorOf([&] { ro.Execute(QStringLiteral("DELETE FROM Eleveur")); }), 3027);
    Recordset rs = ro.OpenRecordset(QStringLiteral("Eleveur"));
    EXPECT_EQ(errorOf([&] { rs.Edit(); }), 3027);
}

TEST_F(DaoTest, CompactionCopiesEverythingUnderTheNewPassword) {
    makeBreeders();
    TableDef c(QStringLiteral("Cage"));
    Field id(QStringLiteral("CageID"), dbLong);
    id.Attributes = dbAutoIncrField;
    c.Fields = {id, Field(QStringLiteral("CodeEle"), dbInteger)};
    db.CreateTable(c);
    relate(QStringLiteral("RelCage"), QStringLiteral("Eleveur"), QStringLiteral("Cage"),
           QStringLiteral("CodeEle"), dbRelationDeleteCascade);
    addBreeder(1, QStringLiteral("Dupont"));
    db.Execute(QStringLiteral("INSERT INTO Cage (CodeEle) VALUES (1), (1), (1)"));
    // Removing the highest number leaves 2 as the largest CageID although 3 was already handed
    // out. The insert after compaction must therefore get 4; a copy that lost the counter would
    // give 3 again.
    db.Execute(QStringLiteral("DELETE FROM Cage WHERE CageID = 3"));
    db.CreateProperty(QStringLiteral("VersionVoly"), dbLong, 47);
    db.Close();
    QByteArray before;
    {
        QFile f(path());
        f.open(QIODevice::ReadOnly);
        before = f.readAll();
    }
    QString target = path(QStringLiteral("compact.db"));
    DBEngine::CompactDatabase(path(), target, QStringLiteral("pw"));
    {
        QFile f(path());
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(f.readAll(), before); // the source is only read
    }
    EXPECT_EQ(errorOf([&] { DBEngine::OpenDatabase(target); }), 3031);
    Database out = DBEngine::OpenDatabase(target, false, false, QStringLiteral(";pwd=pw"));
    EXPECT_EQ(out.GetProperty(QStringLiteral("VersionVoly")).toInt(), 47);
    EXPECT_EQ(out.Scalar(QStringLiteral("SELECT count(*) FROM Cage")).toInt(), 2);
    EXPECT_EQ(out.Relations().size(), 1u);
    EXPECT_TRUE(out.GetTableDef(QStringLiteral("Eleveur")).index(QStringLiteral("Nom"))->Unique);
    out.Execute(QStringLiteral("INSERT INTO Cage (CodeEle) VALUES (1)"));
    EXPECT_EQ(out.Scalar(QStringLiteral("SELECT max(CageID) FROM Cage")).toInt(), 4);
    // The breeder's three cages, two copied and one just added, must go with it, which shows that
    // the cascade itself was copied and not just the relation's name.
    out.Execute(QStringLiteral("DELETE FROM Eleveur"));
    EXPECT_EQ(out.Scalar(QStringLiteral("SELECT count(*) FROM Cage")).toInt(), 0);
    EXPECT_EQ(errorOf([&] { DBEngine::CompactDatabase(path(), target); }), 3204);
}

TEST_F(DaoTest, TwoStationsNeverLoseACounterUpdate) {
    TableDef t(QStringLiteral("Compteur"));
    t.Fields = {Field(QStringLiteral("Nbr"), dbLong)};
    db.CreateTable(t);
    TableDef n(QStringLiteral("Numero"));
    n.Fields = {Field(QStringLiteral("N"), dbLong), text(QStringLiteral("Poste"), 10)};
    // The unique index turns a number handed out twice into a failed insert, which ends that
    // worker with exit code 1.
    n.Indexes = {Index(QStringLiteral("N"), {QStringLiteral("N")}, false, true)};
    db.CreateTable(n);
    db.Execute(QStringLiteral("INSERT INTO Compteur VALUES (0)"));
    db.Close();
    const int each = 150;
    // Both workers are started before either is waited for, so that their transactions can
    // overlap.
    QProcess a, b;
    a.start(QStringLiteral(COUNTER_WORKER), {path(), QString::number(each), QStringLiteral("A")});
    b.start(QStringLiteral(COUNTER_WORKER), {path(), QString::number(each), QStringLiteral("B")});
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    Database check = DBEngine::OpenDatabase(path());
    // If both stations read 7, both would write 8 and the counter would end below 300. The total,
    // the distinct numbers and B's share together leave exactly 150 for A.
    EXPECT_EQ(check.Scalar(QStringLiteral("SELECT Nbr FROM Compteur")).toInt(), 2 * each);
    EXPECT_EQ(check.Scalar(QStringLiteral("SELECT count(DISTINCT N) FROM Numero")).toInt(), 2 * each);
    EXPECT_EQ(check.Scalar(QStringLiteral("SELECT count(*) FROM Numero WHERE Poste = 'B'")).toInt(), each);
}

// The user reads Jet's number with a French text; the engine's words and the statement are kept
// for the log.
TEST_F(DaoTest, EngineFailuresAreToldInFrenchWithTheEnginesWordsForTheLog) {
    makeBreeders();
    addBreeder(1, QStringLiteral("Dupont"));
    // `engine` is a fragment of the engine's own message: it must be missing from Description and
    // present in Technique, along with the whole statement.
    struct Case {
        const char* sql;
        int error;
        const char* engine; // in the text for the log
    } cases[] = {
        {"SELEC Nom FROM Eleveur", 3075, "syntax error"},
        {"SELECT Nom FROM Eleveur WHERE", 3075, "syntax error"},
        {"SELECT pas_de_fonction(Nom) FROM Eleveur", 3000, "no such function"},
        {"SELECT Nom FROM Absente", 3078, "no such table"},
        {"SELECT Inconnu FROM Eleveur", 3061, "no such column"},
        {"INSERT INTO Eleveur (CodeEle, Nom) VALUES (1, 'Autre')", 3022, "UNIQUE"},
    };
    for (const Case& c : cases) {
        try {
            db.Execute(QString::fromLatin1(c.sql), {}, dbFailOnError);
            // Reached only when the statement did not throw.
            ADD_FAILURE() << c.sql;
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), c.error) << c.sql;
            EXPECT_FALSE(e.Description().contains(QString::fromLatin1(c.engine))) << c.sql;
            EXPECT_FALSE(e.Description().contains(QStringLiteral("SELECT"))) << c.sql;
            EXPECT_TRUE(e.Technique().contains(QString::fromLatin1(c.engine))) << e.Technique().toStdString();
            EXPECT_TRUE(e.Technique().contains(QString::fromLatin1(c.sql))) << e.Technique().toStdString();
        }
    }
    // A damaged file is not called a missing password or read-only: it is told as damaged.
    db.Close();
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // SQLite's file header is the first 100 bytes. Keeping it leaves the file recognisable as a
    // database, so the damage is met in the page contents behind it.
    f.seek(100);
    f.write(QByteArray(4000, '\x5a'));
    f.close();
    // The damage may show on opening or only on the first read, so both calls sit in the try and
    // either number is accepted.
    try {
        Database broken = DBEngine::OpenDatabase(path());
        broken.Scalar(QStringLiteral("SELECT count(*) FROM Eleveur"));
        ADD_FAILURE() << "read";
    } catch (const Error& e) {
        EXPECT_TRUE(e.Number() == 3343 || e.Number() == 3049) << e.Number();
        EXPECT_FALSE(e.Technique().isEmpty());
        EXPECT_FALSE(e.Description().contains(QStringLiteral("malformed")));
    }
}
