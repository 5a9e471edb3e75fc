// The temporary files of the layer beside a clean-up of leftovers that runs at the same moment in
// another program (a station starting, another copy into the same folder): a temporary being made
// or written is never removed, the leftovers of killed runs are.
#include "platform/dao/tests/fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>
#include <vector>

using namespace dao;

namespace {

class TemporairesTest : public DaoTest {
protected:
    void SetUp() override {
        DaoTest::SetUp();
        TableDef t(QStringLiteral("Compteur"));
        t.Fields = {Field(QStringLiteral("Nbr"), dbLong)};
        db.CreateTable(t);
        db.Execute(QStringLiteral("INSERT INTO Compteur (Nbr) VALUES (5)"), {}, dbFailOnError);
        db.Close();
    }
    static QByteArray ligne(QProcess& p) {
        while (!p.canReadLine())
            if (!p.waitForReadyRead(60000)) return {};
        return p.readLine().trimmed();
    }
    // What killed runs left in the folder: a temporary without its lock file, one with it, a lock
    // file alone.
    QStringList restes() const {
        const QString base = path(QStringLiteral("tue.db"));
        const QStringList l{base + QStringLiteral(".volyra-0a1b2c3d.tmp"),
                            base + QStringLiteral(".volyra-4e5f6a7b.tmp"),
                            base + QStringLiteral(".volyra-4e5f6a7b.tmp.lck"),
                            base + QStringLiteral(".volyra-8c9d0e1f.tmp.lck")};
        for (const QString& f : l) {
            QFile fichier(f);
            EXPECT_TRUE(fichier.open(QIODevice::WriteOnly));
            fichier.write(QByteArray(4096, 'x'));
        }
        return l;
    }
};

bool reste(const QStringList& fichiers) {
    for (const QString& f : fichiers)
        if (QFileInfo::exists(f)) return true;
    return false;
}

} // namespace

// Databases built and copies made one after another beside a clean-up that loops in another
// program: none fails for its temporary removed while it was being made, and what killed runs left
// goes all the same.
TEST_F(TemporairesTest, ATemporaryBeingMadeIsNeverRemovedByACleanUpBesideIt) {
    QProcess nettoyeur;
    nettoyeur.start(QStringLiteral(STATION), {QStringLiteral("cleanup"), dir.path(), QStringLiteral("0")});
    ASSERT_TRUE(nettoyeur.waitForStarted(5000));
    ASSERT_EQ(ligne(nettoyeur), "pret");
    const QStringList laisses = restes();
    int faits = 0;
    // Until the leftovers are gone, and a few hundred at least.
    for (int n = 0; n < 20000 && (n < 300 || reste(laisses)); ++n) {
        const QString cible = path(QStringLiteral("neuve%1.db").arg(n % 4));
        QFile::remove(cible);
        try {
            if (n % 2 == 0) {
                DBEngine::CreateDatabase(cible).Close();
            } else {
                CopyOptions remplace;
                remplace.replace = true;
                CopyShow(path(), path(QStringLiteral("copie.db")), remplace);
            }
            ++faits;
        } catch (const Error& e) {
            ADD_FAILURE() << n << ": " << e.Number() << " " << e.Description().toStdString();
            break;
        }
    }
    nettoyeur.write("fin\n");
    nettoyeur.closeWriteChannel();
    ASSERT_TRUE(nettoyeur.waitForFinished(60000));
    EXPECT_GE(faits, 300);
    EXPECT_FALSE(reste(laisses)) << "a killed run's leftover stayed";
    EXPECT_TRUE(
        QDir(dir.path()).entryList({QStringLiteral("*.volyra-*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// Four backups at once into one folder, each over its own last copy: every one is made.
TEST_F(TemporairesTest, FourBackupsAtOnceIntoOneFolderAreAllMade) {
    const QString bak = dir.filePath(QStringLiteral("bak"));
    ASSERT_TRUE(QDir().mkpath(bak));
    std::vector<std::unique_ptr<QProcess>> sauvegardes;
    for (int i = 0; i < 4; ++i) {
        auto& p = sauvegardes.emplace_back(std::make_unique<QProcess>());
        p->start(QStringLiteral(STATION), {QStringLiteral("backup"), path(),
                                           bak + QStringLiteral("/t%1.db").arg(i), QStringLiteral("60")});
        ASSERT_TRUE(p->waitForStarted(5000));
    }
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        QProcess& p = *sauvegardes[i];
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.readAllStandardOutput().trimmed(), "fait 60") << p.readAllStandardError().toStdString();
        Database copie = DBEngine::OpenDatabase(bak + QStringLiteral("/t%1.db").arg(i), false, true);
        EXPECT_EQ(copie.Scalar(QStringLiteral("SELECT Nbr FROM Compteur")).toInt(), 5);
    }
    EXPECT_TRUE(QDir(bak).entryList({QStringLiteral("*.volyra-*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// A run killed while its copy took the show's name leaves the folder in which it kept the show: the
// next clean-up removes a second name of the show that stands, so that the show has one name
// again, and keeps a file that is no longer under the show's name, which may be the only copy left.
TEST_F(TemporairesTest, TheCleanUpRemovesTheShowsKeptNameAndKeepsAFileNoLongerUnderIt) {
    const QString show = path(QStringLiteral("tue.db")), autre = path(QStringLiteral("autre.db"));
    CopyShow(path(), show);
    CopyShow(path(), autre);
    const QString temp = show + QStringLiteral(".volyra-0a1b2c3d.tmp");
    const QString gardeLa = temp + QStringLiteral(".Ab3dE9"), gardeAutre = temp + QStringLiteral(".Zy8xW7");
    for (const QString& d : {gardeLa, gardeAutre})
        ASSERT_EQ(::mkdir(QFile::encodeName(d).constData(), 0700), 0);
    ASSERT_EQ(::link(QFile::encodeName(show).constData(), QFile::encodeName(gardeLa + "/garde").constData()),
              0);
    ASSERT_EQ(
        ::link(QFile::encodeName(autre).constData(), QFile::encodeName(gardeAutre + "/garde").constData()),
        0);
    QFile lck(temp + QStringLiteral(".lck"));
    ASSERT_TRUE(lck.open(QIODevice::WriteOnly));
    lck.close();
    EXPECT_EQ(RemoveLeftovers(dir.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(gardeLa));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(show).constData(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
    struct stat garde {
    }, lui{};
    ASSERT_EQ(::stat(QFile::encodeName(gardeAutre + "/garde").constData(), &garde), 0);
    ASSERT_EQ(::stat(QFile::encodeName(autre).constData(), &lui), 0);
    EXPECT_EQ(garde.st_ino, lui.st_ino);
}
