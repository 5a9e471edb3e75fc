// The copy of an open show (BaseSaver, Transfert): taken beside the engine without ending any of
// its locks, another station being a process of its own.
#include "platform/dao/tests/fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <functional>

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
