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
    // A copy of the show this process makes at `cible`, then removes: the inode number it frees.
    ino_t copieRetiree(const QString& cible) const {
        CopyShow(path(), cible);
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(cible).constData(), &st), 0);
        EXPECT_TRUE(QFile::remove(cible));
        return st.st_ino;
    }
    static bool porte(const QString& file, ino_t numero) {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 && st.st_ino == numero;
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

// A file this process made and removed frees its inode number, which the file system gives again
// to the next file made, a killed run's leftover among them: copy after copy in one process, each
// next copy removes what a killed run left, whatever number the leftover got.
TEST_F(TemporairesTest, ALeftoverIsRemovedWhateverNumberAFileOfThisProcessOnceHad) {
    const QString cible = path(QStringLiteral("sauve.db"));
    int repris = 0; // leftovers given the number of a file this process made
    for (int tour = 0; tour < 30; ++tour) {
        SCOPED_TRACE(tour);
        const ino_t fait = copieRetiree(cible);
        const QStringList l = restes();
        for (const QString& f : l) repris += porte(f, fait);
        CopyShow(path(), cible);
        EXPECT_FALSE(reste(l))
            << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
        ASSERT_TRUE(QFile::remove(cible));
    }
    RecordProperty("repris", repris);
}

// The same numbers given again, on the other side: another program's file that gets the number of
// a file this process made, placed and removed, put where a temporary of this process would stand,
// is not this process's file, and never takes the show's name.
TEST_F(TemporairesTest, AFileGivenTheNumberOfOneThisProcessMadeNeverTakesTheShowsName) {
    const QString cible = path(QStringLiteral("sauve.db"));
    const auto nombre = [&] {
        Database d = DBEngine::OpenDatabase(path(), false, true);
        return d.Scalar(QStringLiteral("SELECT Nbr FROM Compteur")).toInt();
    };
    int repris = 0;
    for (int tour = 0; tour < 30; ++tour) {
        SCOPED_TRACE(tour);
        const ino_t fait = copieRetiree(cible);
        const QString etranger = TempFileBeside(path());
        {
            QFile f(etranger);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("pas une base\n");
        }
        repris += porte(etranger, fait);
        try {
            ReplaceWith(etranger, path());
            ADD_FAILURE() << "another program's file took the show's name";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), 3051) << e.Description().toStdString();
        }
        EXPECT_EQ(nombre(), 5);
        QFile::remove(etranger);
    }
    RecordProperty("repris", repris);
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
