#include "core/app/testlook.h"
#include "core/app/tests/fixture.h"
#include "core/app/travail.h"
#include "platform/shell/tests/autre_compte.h"
#include "schema/work_lock.h"

#include <QProcess>

#include <algorithm>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using namespace ModVOLYRA;

namespace {

class Travail : public AppTest {
protected:
    QString chemin() const { return job + "WorkInscription.MDB"; }
    // A work database made from the catalogue, with VersionBd set to `version` (none when < 0).
    void fichier(int version, const QString& sansTable = QString()) {
        dao::Database db = schema::CreateDatabase(chemin(), schema::WorkDatabase());
        if (version < 0)
            db.DeleteProperty("VersionBd");
        else
            db.SetProperty("VersionBd", version);
        if (!sansTable.isEmpty())
            db.DeleteTable(sansTable);
        else
            db.Execute("INSERT INTO Catalogue (CodeEle, CodeAni, NCollec, Nbr) VALUES (1, 'A', 0, 5)");
        db.Close();
    }
    long lignesCatalogue() { return DbTravail.Scalar("SELECT COUNT(*) FROM Catalogue").toLongLong(); }
    QStringList creation() const {
        QStringList l{"Création base de travail " + chemin(), "Création propriétée version DataBase"};
        for (const char* t : {"Entete", "Detail", "Bague", "EtiquetteCage", "Catalogue", "EnvoiMail"})
            l << QString("Création table ") + t;
        l << "DataBase créer et fermer";
        return l;
    }
};

TEST_F(Travail, NoFileIsCreatedAndOpened) {
    ASSERT_TRUE(OuvreFichierTravail());
    const QStringList l = log();
    ASSERT_GE(l.size(), 3);
    EXPECT_EQ(l[0], "Ouvre base de travail " + chemin());
    EXPECT_TRUE(l[1].startsWith("Erreur 3024 ")) << l[1].toStdString();
    EXPECT_EQ(l.mid(2, 9), creation());
    EXPECT_EQ(l.mid(11), QStringList{"Ouvre base de travail " + chemin()});
    EXPECT_TRUE(TravailOuvert);
    for (dao::Recordset* rs : {&RsTravEntete, &RsTravDetail, &RsTravBague, &RsTravCatalogue}) {
        EXPECT_TRUE(rs->isOpen());
        EXPECT_EQ(rs->RecordCount(), 0);
    }
    EXPECT_EQ(RsTravDetail.GetIndex(), "Clef");
    EXPECT_EQ(DbTravail.GetProperty("VersionBd").toInt(), schema::WorkVersion);
    EXPECT_TRUE(dialogs.Asked().empty());
}

// A file of the layout before keeps its rows; one older than any this program made is made again;
// a later one is opened as it is.
TEST_F(Travail, AnOlderLayoutKeepsItsRowsAndANewerIsKeptAsItIs) {
    const struct {
        int version;
        long lignes;
    } cas[] = {{schema::WorkVersion - 1, 1}, {11, 0}, {schema::WorkVersion + 1, 1}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.version);
        fichier(c.version);
        ASSERT_TRUE(OuvreFichierTravail());
        EXPECT_EQ(lignesCatalogue(), c.lignes);
        EXPECT_EQ(DbTravail.GetProperty("VersionBd").toInt(), std::max(c.version, schema::WorkVersion));
        FermeFichierTravail();
        QFile::remove(chemin());
    }
}

// Without its version, the file says nothing of its layout: it gets the version and keeps its rows.
TEST_F(Travail, AFileWithoutThePropertyGetsItAndKeepsItsRows) {
    fichier(-1);
    ASSERT_TRUE(OuvreFichierTravail());
    const QStringList l = log();
    EXPECT_EQ(l[1], "Creation propriete VersionBd");
    EXPECT_TRUE(l.filter("Création base de travail").isEmpty());
    EXPECT_EQ(lignesCatalogue(), 1);
    EXPECT_EQ(DbTravail.GetProperty("VersionBd").toInt(), schema::WorkVersion);
}

TEST_F(Travail, AMissingTableIsAddedAndTheOthersKeepTheirRows) {
    fichier(schema::WorkVersion, "Catalogue");
    {
        dao::Database db = dao::DBEngine::OpenDatabase(chemin());
        db.Execute("INSERT INTO EnvoiMail (Adresse, Fichier) VALUES ('a@b.fr', 'x.pdf')", {},
                   dao::dbFailOnError);
    }
    ASSERT_TRUE(OuvreFichierTravail());
    EXPECT_TRUE(log().contains("Création table Catalogue"));
    EXPECT_FALSE(log().contains("Suppression et Creation WorkInscription.Mdb"));
    EXPECT_TRUE(RsTravCatalogue.isOpen());
    EXPECT_EQ(DbTravail.Scalar("SELECT COUNT(*) FROM EnvoiMail").toInt(), 1);
}

// The file as the layout before made it (the queue had no "Ordre"), holding three documents
// queued for mail and a registration kept for the next opening.
class TravailPrecedent : public Travail {
protected:
    void SetUp() override {
        Travail::SetUp();
        dao::Database db = schema::CreateDatabase(chemin(), schema::WorkDatabase());
        db.DeleteField("EnvoiMail", "Ordre");
        db.SetProperty("VersionBd", 12);
        for (const char* f : {"Confirmation_A.pdf", "Confirmation_B.pdf", "Confirmation_C.pdf"})
            db.Execute("INSERT INTO EnvoiMail (Dt, Adresse, Fichier, Objet, Texte) VALUES "
                       "('2026-12-01 10:00:00', 'a@x.fr', ?, 'Objet', 'Texte')",
                       {QString(f)}, dao::dbFailOnError);
        db.Execute("INSERT INTO Entete (Creation, CodeEle, Txt, Memo) VALUES (0, 7, 'gardé', 'mémo')", {},
                   dao::dbFailOnError);
        db.Close();
    }
    void attendsIntact(dao::Database& db, int version) {
        EXPECT_EQ(db.GetProperty("VersionBd").toInt(), version);
        EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM EnvoiMail").toInt(), 3);
        EXPECT_EQ(db.Scalar("SELECT Txt FROM Entete WHERE CodeEle = 7").toString(), "gardé");
        EXPECT_EQ(db.GetTableDef("EnvoiMail").field("Ordre") != nullptr, version == schema::WorkVersion);
    }
};

TEST_F(TravailPrecedent, IsBroughtUpToDateWithWhatItHeld) {
    ASSERT_TRUE(OuvreFichierTravail());
    attendsIntact(DbTravail, schema::WorkVersion);
    EXPECT_EQ(DbTravail.Scalar("SELECT COUNT(*) FROM EnvoiMail WHERE Ordre IS NULL OR Ordre = ''").toInt(),
              3);
    RsTravEntete.Seek("=", 7);
    EXPECT_FALSE(RsTravEntete.NoMatch());
    EXPECT_TRUE(log().contains(
        QString("Mise à jour WorkInscription.Mdb version 12 vers %1").arg(schema::WorkVersion)));
    EXPECT_TRUE(log().filter("Création base de travail").isEmpty());
    EXPECT_TRUE(dialogs.Asked().empty());
    // Opened again: nothing more to do.
    ASSERT_TRUE(OuvreFichierTravail());
    EXPECT_EQ(log().filter("Mise à jour").size(), 1);
}

// The station is killed in the middle of the upgrade: the file is still the old one, whole, and
// the next opening brings it up to date.
TEST_F(TravailPrecedent, AStationKilledDuringTheUpgradeLeavesTheOldFileWhole) {
    const pid_t fils = ::fork();
    if (fils == 0) {
        PointMiseAJour = [] { ::_exit(0); };
        OuvreFichierTravail();
        ::_exit(1);
    }
    int etat = 0;
    ASSERT_EQ(::waitpid(fils, &etat, 0), fils);
    ASSERT_TRUE(WIFEXITED(etat));
    ASSERT_EQ(WEXITSTATUS(etat), 0); // stopped at the seam
    {
        dao::Database db = dao::DBEngine::OpenDatabase(chemin());
        attendsIntact(db, 12);
    }
    ASSERT_TRUE(OuvreFichierTravail());
    attendsIntact(DbTravail, schema::WorkVersion);
}

TEST_F(Travail, CallingTwiceReplacesTheRecordsets) {
    ASSERT_TRUE(OuvreFichierTravail());
    DbTravail.Execute("INSERT INTO Catalogue (CodeEle, CodeAni, NCollec, Nbr) VALUES (2, 'B', 0, 1)");
    ASSERT_TRUE(OuvreFichierTravail());
    EXPECT_TRUE(TravailOuvert);
    EXPECT_EQ(lignesCatalogue(), 1);
    RsTravCatalogue.Seek("=", {2, "B", 0});
    EXPECT_FALSE(RsTravCatalogue.NoMatch());
}

// An error that opening cannot repair is shown and goes back to the caller; the program goes on.
TEST_F(Travail, AFileHeldExclusivelyIsReported) {
    fichier(12);
    dao::Database other = dao::DBEngine::OpenDatabase(chemin(), true);
    const int attente = dao::DBEngine::BusyTimeout();
    dao::DBEngine::SetBusyTimeout(50);
    EXPECT_FALSE(OuvreFichierTravail());
    dao::DBEngine::SetBusyTimeout(attente);
    EXPECT_FALSE(TravailOuvert);
    EXPECT_EQ(fins, 0);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].title, "OuvreFichierTravail");
    EXPECT_TRUE(dialogs.Asked()[0].text.startsWith("3356\n")) << dialogs.Asked()[0].text.toStdString();
}

TEST_F(Travail, AMissingJobFolderIsReported) {
    MonDossierJob = home.path() + "/absent/";
    EXPECT_FALSE(OuvreFichierTravail());
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].title, "OuvreFichierTravail");
    EXPECT_FALSE(QFile::exists(chemin()));
}

// A file that stays wrong after one re-creation is reported instead of being made again and again.
TEST_F(Travail, AFileThatCannotBeMadeStopsAfterOneAttempt) {
    QDir().mkpath(chemin());
    EXPECT_FALSE(OuvreFichierTravail());
    const QStringList l = log();
    EXPECT_EQ(l.filter("Création base de travail").size(), 1);
    EXPECT_EQ(l.filter("Ouvre base de travail").size(), 2);
    ASSERT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_EQ(dialogs.Asked()[0].title, "Creation_Base_Travail");
    EXPECT_EQ(dialogs.Asked()[1].title, "OuvreFichierTravail");
    EXPECT_EQ(fins, 0);
}

TEST_F(Travail, CreatingOverAnExistingFileOnlyShowsItsPath) {
    fichier(12);
    EXPECT_FALSE(Creation_Base_Travail());
    EXPECT_TRUE(log().filter("Erreur 3204 ").size() == 1);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].text, chemin());
    EXPECT_EQ(dialogs.Asked()[0].style, ui::vbOKOnly + ui::vbQuestion);
    EXPECT_EQ(dialogs.Asked()[0].title, "Creation_Base_Travail");
}

TEST_F(Travail, ShapeOfTheWorkTables) {
    ASSERT_TRUE(OuvreFichierTravail());
    const dao::TableDef entete = DbTravail.GetTableDef("Entete");
    EXPECT_EQ(entete.field("CdV")->Size, 3);
    EXPECT_TRUE(entete.field("CdV")->AllowZeroLength);
    EXPECT_FALSE(DbTravail.GetTableDef("Bague").field("NBague")->AllowZeroLength);
    EXPECT_TRUE(DbTravail.GetTableDef("Detail").field("DetailId")->isAutoIncrement());
    const QString insert = "INSERT INTO EnvoiMail (Adresse, Fichier) VALUES ('a@b.fr', '/x.pdf')";
    DbTravail.Execute(insert, {}, dao::dbFailOnError);
    try {
        DbTravail.Execute(insert, {}, dao::dbFailOnError);
        ADD_FAILURE() << "second row accepted";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.Number(), 3022);
    }
    // A new line of the registration gets its number from the engine.
    RsTravDetail.AddNew();
    const QVariant id = RsTravDetail.Value("DetailId");
    RsTravDetail.SetValue("CodeEle", 3);
    RsTravDetail.Update();
    EXPECT_FALSE(id.isNull());
}

class Look : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        NomTestLook = shows + "TestLook.Exp";
    }
    void fichier(int version) {
        dao::Database db = schema::CreateDatabase(NomTestLook, schema::LockDatabase());
        if (version < 0)
            db.DeleteProperty("VersionBD");
        else
            db.SetProperty("VersionBD", version);
        db.Execute("INSERT INTO Look (NCage, Look, TypeLook, Texte) VALUES (12, 0, '', '')");
        db.Close();
    }
};

TEST_F(Look, LaterLayoutsAreReplacedEarlierOnesKept) {
    fichier(3);
    OuvreTestLook();
    EXPECT_EQ(DbLook.GetProperty("VersionBD").toInt(), 2);
    EXPECT_EQ(RsLook.RecordCount(), 0);
    EXPECT_EQ(RsLook.GetIndex(), "NCage");
    RsLook.Close();
    DbLook.Close();
    QFile::remove(NomTestLook);
    fichier(1);
    OuvreTestLook();
    EXPECT_EQ(DbLook.GetProperty("VersionBD").toInt(), 1);
    RsLook.Seek("=", 12);
    EXPECT_FALSE(RsLook.NoMatch());
    EXPECT_FALSE(RsLook.Value("Look").toBool());
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(Look, AFileWithoutItsVersionGoesToTheCaller) {
    fichier(-1);
    try {
        OuvreTestLook();
        ADD_FAILURE() << "no error";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.Number(), 3270);
    }
    EXPECT_FALSE(RsLook.isOpen());
    dao::Database db = dao::DBEngine::OpenDatabase(NomTestLook);
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM Look").toInt(), 1);
}

TEST_F(Look, CreatingOverAnExistingFileOnlyShowsItsPath) {
    fichier(2);
    Creation_Base_TestLook(NomTestLook);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].text, NomTestLook);
    EXPECT_EQ(dialogs.Asked()[0].title, "Creation_Base_TestLook");
    dao::Database db = dao::DBEngine::OpenDatabase(NomTestLook);
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM Look").toInt(), 1);
}

// Eight stations open a multi-user show at once while its folder holds no lock database yet: each
// goes on with the one file that came first, and none shows a box (the path of the file another
// station has just made is that station's success).
TEST_F(Look, EightStationsOpeningTogetherGoOnWithTheFileMadeFirstWithoutABox) {
    const QString show = nouvelleBase("A.mdb");
    ecritLigne(show, "MP", "VOLYRA", "Club", 0, true);
    for (int tour = 0; tour < 3; ++tour) {
        SCOPED_TRACE(tour);
        QFile::remove(NomTestLook);
        int depart[2];
        ASSERT_EQ(::pipe(depart), 0);
        std::vector<pid_t> postes;
        for (int i = 0; i < 8; ++i) {
            const pid_t fils = ::fork();
            if (fils == 0) {
                ::close(depart[1]);
                // Every station waits until the pipe is closed: all start at one moment.
                char c = 0;
                while (::read(depart[0], &c, 1) > 0) {}
                int rc = 3;
                try {
                    ouvre(show);
                    rc = !BaseOuverte || !RsLook.isOpen() ? 2 : dialogs.Asked().empty() ? 0 : 1;
                    for (const ui::Question& q : dialogs.Asked())
                        std::fprintf(stderr, "boîte : %s | %s\n", qPrintable(q.title), qPrintable(q.text));
                } catch (...) {
                    std::fprintf(stderr, "erreur : %s\n",
                                 qPrintable(ModGestionErr::ErreurCourante().Description));
                }
                ::_exit(rc);
            }
            ASSERT_GT(fils, 0);
            postes.push_back(fils);
        }
        ::close(depart[0]);
        ::close(depart[1]);
        for (const pid_t p : postes) {
            int etat = 0;
            ASSERT_EQ(::waitpid(p, &etat, 0), p);
            ASSERT_TRUE(WIFEXITED(etat));
            EXPECT_EQ(WEXITSTATUS(etat), 0) << "1: a box, 2: not opened, 3: an error";
        }
    }
}

TEST_F(Travail, AnEmptyOrForeignFileIsRebuiltOnce) {
    for (const QByteArray& contenu : {QByteArray(), QByteArray(4096, 'x')}) {
        {
            QFile f(chemin());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(contenu);
        }
        EXPECT_TRUE(OuvreFichierTravail());
        EXPECT_EQ(DbTravail.GetProperty("VersionBd").toInt(), schema::WorkVersion);
        EXPECT_TRUE(log().filter("illisible").size() > 0);
        EXPECT_TRUE(dialogs.Asked().empty());
        DbTravail.Close();
        QFile::remove(chemin());
    }
}

TEST_F(Look, AnEmptyFileIsRebuiltOnce) {
    QFile(NomTestLook).open(QIODevice::WriteOnly);
    OuvreTestLook();
    EXPECT_EQ(DbLook.GetProperty("VersionBD").toInt(), 2);
    EXPECT_EQ(log().filter("TestLook.Exp illisible").size(), 1);
}

#ifdef STATION
TEST_F(Look, ALaterLayoutIsKeptWhileAnotherStationHoldsIt) {
    fichier(3);
    QProcess autre;
    autre.start(QStringLiteral(STATION), {"hold", NomTestLook, "shared"});
    ASSERT_TRUE(autre.waitForReadyRead(10000));
    OuvreTestLook();
    // Both stations go on with one file, so each sees the other's locks.
    EXPECT_EQ(DbLook.GetProperty("VersionBD").toInt(), 3);
    RsLook.Seek("=", 12);
    EXPECT_FALSE(RsLook.NoMatch());
    RsLook.Close();
    DbLook.Close();
    autre.write("fin\n");
    autre.waitForBytesWritten(5000);
    autre.closeWriteChannel();
    ASSERT_TRUE(autre.waitForFinished(10000));
    OuvreTestLook();
    EXPECT_EQ(DbLook.GetProperty("VersionBD").toInt(), 2);
}
#endif

} // namespace

// A queue that can be read is kept, whatever the version says: a number that is not one, one too
// large for a Long, a later layout that lacks a table or the field this program reads.
TEST_F(Travail, AReadableQueueIsKeptWhateverItsVersionSays) {
    const struct {
        const char* cas;
        QVariant version; // stored as it stands
        const char* sansTable;
        bool sansOrdre;
    } cas[] = {
        {"texte", QStringLiteral("douze"), nullptr, false},
        {"2^40", QVariant(qint64(1) << 40), nullptr, false},
        {"plus récent sans table", schema::WorkVersion + 1, "Catalogue", false},
        {"plus récent sans Ordre", schema::WorkVersion + 1, nullptr, true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        {
            dao::Database db = schema::CreateDatabase(chemin(), schema::WorkDatabase());
            if (c.sansTable) db.DeleteTable(c.sansTable);
            if (c.sansOrdre) db.DeleteField("EnvoiMail", "Ordre");
            db.Execute("INSERT INTO EnvoiMail (Dt, Adresse, Fichier, Objet, Texte) VALUES "
                       "('2026-12-01 10:00:00', 'a@x.fr', 'Confirmation_A.pdf', 'Objet', 'Texte')",
                       {}, dao::dbFailOnError);
            db.Execute("UPDATE MSysProperties SET Value = ? WHERE Name = 'VersionBd'", {c.version},
                       dao::dbFailOnError);
        }
        ASSERT_TRUE(OuvreFichierTravail());
        EXPECT_FALSE(log().contains("Suppression et Creation WorkInscription.Mdb"));
        EXPECT_EQ(DbTravail.Scalar("SELECT COUNT(*) FROM EnvoiMail WHERE Ordre IS NULL").toInt(), 1);
        EXPECT_TRUE(RsTravCatalogue.isOpen());
        FermeFichierTravail();
        QFile::remove(chemin());
    }
}

// A version no layout wrote (missing, below 0) says nothing of the layout either: the tables
// decide, and the mail queue and a registration kept for the next opening stay, without a word.
TEST_F(Travail, AMissingOrNegativeVersionKeepsTheQueueAndTheKeptRegistration) {
    const struct {
        const char* cas;
        std::optional<int> version;
    } cas[] = {{"absente", std::nullopt}, {"-1", -1}, {"-40", -40}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        {
            dao::Database db = schema::CreateDatabase(chemin(), schema::WorkDatabase());
            db.Execute("INSERT INTO EnvoiMail (Dt, Adresse, Fichier, Objet, Texte) VALUES "
                       "('2026-12-01 10:00:00', 'a@x.fr', 'Confirmation_A.pdf', 'Objet', 'Texte')",
                       {}, dao::dbFailOnError);
            db.Execute("INSERT INTO Entete (Creation, CodeEle, Txt) VALUES (0, 7, 'gardé')", {},
                       dao::dbFailOnError);
            if (c.version)
                db.SetProperty("VersionBd", *c.version);
            else
                db.DeleteProperty("VersionBd");
        }
        ASSERT_TRUE(OuvreFichierTravail());
        EXPECT_TRUE(log().filter("Création base de travail").isEmpty());
        EXPECT_EQ(DbTravail.Scalar("SELECT COUNT(*) FROM EnvoiMail").toInt(), 1);
        EXPECT_EQ(DbTravail.Scalar("SELECT Txt FROM Entete WHERE CodeEle = 7").toString(), "gardé");
        EXPECT_EQ(DbTravail.GetProperty("VersionBd").toInt(), schema::WorkVersion);
        EXPECT_TRUE(dialogs.Asked().empty());
        FermeFichierTravail();
        QFile::remove(chemin());
    }
}

// A layout older than any kept is made again: its scratch tables go, but the mails it queued go
// into the new file; a queue that cannot be carried over is told, with what became of its documents.
TEST_F(Travail, ARebuiltFileKeepsItsQueueOrSaysItLostIt) {
    const struct {
        const char* cas;
        bool sansFichier; // the queue lacks the field that names its documents
        int gardes;
        bool dit;
    } cas[] = {{"lisible", false, 2, false}, {"illisible", true, 0, true}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        {
            dao::Database db = schema::CreateDatabase(chemin(), schema::WorkDatabase());
            db.SetProperty("VersionBd", 11);
            if (c.sansFichier) {
                db.DeleteIndex("EnvoiMail", "Clef");
                db.DeleteField("EnvoiMail", "Fichier");
                db.Execute("INSERT INTO EnvoiMail (Adresse, Objet) VALUES ('a@x.fr', 'Objet')", {},
                           dao::dbFailOnError);
            } else {
                for (const char* f : {"Confirmation_A.pdf", "Confirmation_B.pdf"})
                    db.Execute("INSERT INTO EnvoiMail (Dt, Adresse, Fichier, Objet, Texte, Ordre) VALUES "
                               "('2026-12-01 10:00:00', 'a@x.fr', ?, 'Objet', 'Texte é', '')",
                               {QString(f)}, dao::dbFailOnError);
            }
            db.Execute("INSERT INTO Catalogue (CodeEle, CodeAni, NCollec, Nbr) VALUES (1, 'A', 0, 5)", {},
                       dao::dbFailOnError);
        }
        const qsizetype creations = log().filter("Création base de travail").size();
        ASSERT_TRUE(OuvreFichierTravail());
        EXPECT_EQ(log().filter("Création base de travail").size(), creations + 1);
        EXPECT_EQ(lignesCatalogue(), 0);
        EXPECT_EQ(DbTravail.GetProperty("VersionBd").toInt(), schema::WorkVersion);
        EXPECT_EQ(
            DbTravail.Scalar("SELECT COUNT(*) FROM EnvoiMail WHERE Adresse = 'a@x.fr' AND Texte = 'Texte é'")
                .toInt(),
            c.gardes);
        ASSERT_EQ(dialogs.Asked().size(), c.dit ? 1u : 0u);
        if (c.dit) {
            EXPECT_TRUE(dialogs.Asked()[0].text.contains("n'ont pas pu être gardés"));
        }
        // Nothing of the work left beside it.
        EXPECT_EQ(QDir(job).entryList({"WorkInscription.MDB*.tmp*"}, QDir::Files | QDir::Hidden),
                  QStringList());
        FermeFichierTravail();
        QFile::remove(chemin());
        dialogs = {};
    }
}

// Another account of the shared folder puts a link to another database at the new file's
// temporary name the moment its lock file makes that name known: nothing is written into that
// database, the link takes no name, and the user is told what happened.
TEST_F(Travail, ALinkPutAtTheNewFilesTemporaryNameIsNeverFollowed) {
    const QString autre = job + "Autre.mdb";
    fichier(12);
    ASSERT_TRUE(QFile::rename(chemin(), autre));
    const auto contenu = [](const QString& f) {
        QFile file(f);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray avant = contenu(autre);
    int places = 0;
    dao::SetSyncWatcher([&](const QString& quoi, const QString& c) {
        if (quoi != "temporaire") return;
        ::unlink(QFile::encodeName(c).constData());
        EXPECT_EQ(::symlink(QFile::encodeName(autre).constData(), QFile::encodeName(c).constData()), 0);
        ++places;
    });
    EXPECT_FALSE(Creation_Base_Travail());
    dao::SetSyncWatcher(nullptr);
    EXPECT_EQ(places, 1);
    EXPECT_EQ(contenu(autre), avant);
    EXPECT_FALSE(QFileInfo(chemin()).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(chemin()));
    EXPECT_FALSE(log().filter("Erreur 3051 ").isEmpty()) << log().join("|").toStdString();
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_TRUE(dialogs.Asked()[0].text.contains("remplacé par un autre"))
        << dialogs.Asked()[0].text.toStdString();
    EXPECT_FALSE(dialogs.Asked()[0].text.contains("existe déjà")) << dialogs.Asked()[0].text.toStdString();
}

// The job folder is shared with another account (0777, no sticky bit), which puts links to
// another database of the user in place of the rebuilt work database's temporary files as fast
// as it can, while the program makes the file again, round after round, with the queue it held:
// nothing is ever written through a link, the work database's name never becomes the other
// account's link, and a file that could not be made is told, the old one still there with its queue.
TEST_F(Travail, AnotherAccountsLinksAtTheRebuiltFilesTemporaryNamesAreNeverWrittenThrough) {
    if (const QString pourquoi = AutreCompte::PourquoiPas(); !pourquoi.isEmpty())
        GTEST_SKIP() << pourquoi.toStdString();
    const DossierPartage partage;
    const QString autre = job + "Autre.mdb", prive = job + "Ancienne.mdb";
    schema::CreateDatabase(autre, schema::WorkDatabase()).Close();
    const auto contenu = [](const QString& f) {
        QFile file(f);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray avant = contenu(autre);
    const auto file = [](const QString& f) {
        return dao::DBEngine::OpenDatabase(f, false, true).Scalar("SELECT COUNT(*) FROM EnvoiMail").toInt();
    };
    MonDossierJob = partage.Chemin();
    AutreCompte compte(partage.Chemin(), "WorkInscription.MDB", ".tmp", autre);
    ASSERT_TRUE(compte.Actif()) << compte.Erreurs().toStdString();
    for (int tour = 0; tour < 20; ++tour) {
        SCOPED_TRACE(tour);
        {
            // An older layout with two mails queued, made aside and put in the job folder whole.
            dao::Database db = schema::CreateDatabase(prive, schema::WorkDatabase());
            db.SetProperty("VersionBd", 11);
            for (const char* f : {"Confirmation_A.pdf", "Confirmation_B.pdf"})
                db.Execute("INSERT INTO EnvoiMail (Dt, Adresse, Fichier, Objet, Texte, Ordre) VALUES "
                           "('2026-12-01 10:00:00', 'a@x.fr', ?, 'Objet', 'Texte', '')",
                           {QString(f)}, dao::dbFailOnError);
        }
        ASSERT_EQ(
            ::rename(QFile::encodeName(prive).constData(), QFile::encodeName(CheminTravail()).constData()),
            0);
        dialogs = {};
        const bool ouvert = OuvreFichierTravail();
        EXPECT_EQ(contenu(autre), avant);
        ASSERT_FALSE(QFileInfo(CheminTravail()).isSymLink());
        if (ouvert) {
            EXPECT_EQ(DbTravail.GetProperty("VersionBd").toInt(), schema::WorkVersion);
            EXPECT_EQ(DbTravail.Scalar("SELECT COUNT(*) FROM EnvoiMail").toInt(), 2);
            EXPECT_TRUE(dialogs.Asked().empty());
            FermeFichierTravail();
        } else {
            ASSERT_EQ(dialogs.Asked().size(), 1u);
            EXPECT_TRUE(AutreCompte::Dit(dialogs.Asked()[0].text))
                << dialogs.Asked()[0].text.toStdString();
            EXPECT_EQ(file(CheminTravail()), 2);
        }
        ASSERT_TRUE(QFile::remove(CheminTravail()));
    }
    EXPECT_GT(compte.Arrete(), 0);
    EXPECT_EQ(file(autre), 0);
}
