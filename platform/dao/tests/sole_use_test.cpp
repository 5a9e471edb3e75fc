// The operations that replace a show whole (a move, a compaction in place, a password change)
// beside a station that commits, whatever stands under the lock file's name: the engine's own lock
// on the file keeps every commit out from the first read to the last step, so nothing the station
// was told is stored is lost. And the one copy routine: on the disk before its name, leftovers of a
// killed copy removed.
#include "platform/dao/tests/fixture.h"
#include "platform/sidefile/replace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <functional>
#include <optional>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dao;

namespace {

class SoleUseTest : public DaoTest {
protected:
    void SetUp() override {
        DaoTest::SetUp();
        TableDef t(QStringLiteral("Compteur"));
        t.Fields = {Field(QStringLiteral("Nbr"), dbLong), Field(QStringLiteral("Texte"), dbMemo)};
        db.CreateTable(t);
        db.Execute(QStringLiteral("INSERT INTO Compteur (Nbr) VALUES (0)"), {}, dbFailOnError);
        db.Close();
    }
    static int compteur(const QString& show, const QString& connect = QString()) {
        Database d = DBEngine::OpenDatabase(show, false, true, connect);
        return d.Scalar(QStringLiteral("SELECT Nbr FROM Compteur")).toInt();
    }
};

// A station as its own process, started until it says it is ready, and the lines it says.
struct Poste {
    QProcess p;
    void lance(const QStringList& args) {
        p.start(QStringLiteral(STATION), args);
        ASSERT_TRUE(p.waitForStarted(5000));
        ASSERT_EQ(ligne(), "pret") << p.readAllStandardError().toStdString();
    }
    QByteArray ligne() {
        while (!p.canReadLine())
            if (!p.waitForReadyRead(60000)) return {};
        return p.readLine().trimmed();
    }
};

// A writing station: the numbers it was told are stored, and how it ended.
struct Ecrivain : Poste {
    int dernier = 0;
    QByteArray refus;
    void start(const QString& show, const QString& connect = QString(), bool reopen = false) {
        QStringList args{QStringLiteral("writer"), show, connect};
        if (reopen) args << QStringLiteral("reopen");
        lance(args);
    }
    // Reads until it has committed `n` more numbers (or ended).
    void attend(int n) {
        for (const int cible = dernier + n; dernier < cible && refus.isEmpty();) {
            const QByteArray l = ligne();
            if (l.isEmpty()) {
                ADD_FAILURE() << "the station ended: " << p.readAllStandardError().toStdString();
                return;
            }
            lit(l);
        }
    }
    void lit(const QByteArray& l) {
        if (l.startsWith("refus"))
            refus = l;
        else if (!l.isEmpty())
            dernier = l.toInt();
    }
    void stop() {
        p.write("stop\n");
        p.waitForBytesWritten(5000);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        for (const QByteArray& l : p.readAllStandardOutput().split('\n')) lit(l.trimmed());
    }
};

} // namespace

// Each operation with the lock file removed by hand, replaced by another file, and with the
// station on a second name of the show (a link, a hard link): it waits for the engine or is refused
// with a true message, and the show where it then stands holds the station's last commit told.
TEST_F(SoleUseTest, AnOperationThatReplacesTheShowLosesNoCommitWhateverStandsUnderTheLockFileName) {
    const QString show = path(), lck = show + QStringLiteral(".lck");
    const QString ailleurs = dir.filePath(QStringLiteral("ailleurs"));
    ASSERT_TRUE(QDir().mkpath(ailleurs));
    struct Cas {
        const char* nom;
        std::function<QString()> prepare; // the name the station uses
        std::function<void()> apres;      // done once the station writes
    };
    const QString lien = ailleurs + QStringLiteral("/lien.db"), dur = ailleurs + QStringLiteral("/dur.db");
    const std::vector<Cas> cas{
        {"verrou retiré", [&] { return show; }, [&] { QFile::remove(lck); }},
        {"verrou remplacé", [&] { return show; },
         [&] {
             QFile::remove(lck);
             QFile f(lck);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         }},
        {"lien",
         [&] {
             EXPECT_TRUE(QFile::link(show, lien));
             return lien;
         },
         [] {}},
        {"lien physique",
         [&] {
             EXPECT_EQ(::link(QFile::encodeName(show).constData(), QFile::encodeName(dur).constData()), 0);
             return dur;
         },
         [] {}},
    };
    struct Operation {
        const char* nom;
        std::function<QString(const QString&)> fait; // the show's place afterwards
        QString connect;                             // to read it then
    };
    const QString deplacee = ailleurs + QStringLiteral("/deplacee.db");
    const std::vector<Operation> operations{
        {"déplacement",
         [&](const QString& s) {
             CopyOptions o;
             o.removeSource = true;
             CopyShow(s, deplacee, o);
             return deplacee;
         },
         {}},
        {"compactage",
         [&](const QString& s) {
             ExclusiveUse seul(s);
             const QString temp = TempFileBeside(s);
             DBEngine::CompactDatabase(s, temp);
             ReplaceWith(temp, s);
             return s;
         },
         {}},
        {"mot de passe",
         [&](const QString& s) {
             Database d = DBEngine::OpenDatabase(s);
             d.NewPassword(QString(), QStringLiteral("secret"));
             return s;
         },
         QStringLiteral(";pwd=secret")},
    };
    for (const Operation& op : operations) {
        for (const Cas& c : cas) {
            for (int tour = 0; tour < 3; ++tour) {
                SCOPED_TRACE(std::string(op.nom) + " / " + c.nom + " / " + std::to_string(tour));
                // A fresh show each time, without any side file of the round before.
                for (const QString& f : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
                    QFile::remove(dir.filePath(f));
                for (const QString& f : QDir(ailleurs).entryList(QDir::Files | QDir::Hidden | QDir::System))
                    QFile::remove(ailleurs + QLatin1Char('/') + f);
                SetUp();
                Ecrivain e;
                e.start(c.prepare());
                e.attend(3);
                // At once: the station may not have met the change yet.
                c.apres();
                QString ici = show, connect;
                try {
                    ici = op.fait(show);
                    connect = op.connect;
                } catch (const Error& err) {
                    EXPECT_TRUE(err.Number() == 3356 || err.Number() == 3051) << err.Number();
                    EXPECT_FALSE(err.Description().contains(QStringLiteral("lecture seule")));
                    if (QString(c.nom).contains(QStringLiteral("physique"))) {
                        EXPECT_TRUE(err.Description().contains(QStringLiteral("second nom")))
                            << err.Description().toStdString();
                    }
                }
                if (ici == show && connect.isEmpty()) e.attend(2); // refused: the station writes on
                e.stop();
                const int stocke = compteur(ici, connect);
                EXPECT_EQ(stocke, e.dernier) << e.refus.toStdString();
                // A station that met its show replaced is told so, not that the show is read-only.
                if (!e.refus.isEmpty()) {
                    EXPECT_TRUE(e.refus.contains("déplacée ou supprimée pendant son utilisation"))
                        << e.refus.toStdString();
                }
                // A second name leaves the show where it was.
                if (QString(c.nom).startsWith(QStringLiteral("lien"))) {
                    EXPECT_TRUE(QFileInfo::exists(show));
                }
            }
        }
    }
}

// A station whose lock file was removed by hand makes it again at its next write, and so does one
// that opened while a link stood under the name, once the link is gone: a sole use sees it again,
// and a restore over the show is refused while it writes, every write it was told is stored kept.
TEST_F(SoleUseTest, AStationMakesItsLockFileAgainOnceTheNameIsFree) {
    const QString lck = path() + QStringLiteral(".lck"), sauvegarde = path(QStringLiteral("sauvegarde.db"));
    CopyShow(path(), sauvegarde);
    const std::vector<std::pair<const char*, std::function<void()>>> cas{
        {"retiré à la main", [] {}},
        {"un lien à l'ouverture",
         [&] {
             ASSERT_TRUE(QFile::remove(lck));
             ASSERT_TRUE(QFile::link(path(QStringLiteral("ailleurs")), lck));
         }},
    };
    for (const auto& [nom, avant] : cas) {
        SCOPED_TRACE(nom);
        avant();
        Ecrivain e;
        e.start(path());
        e.attend(2);
        ASSERT_TRUE(ExclusiveUse::InUseElsewhere(path()));
        // Frozen while its lock file is gone, the station cannot make it again: it is invisible.
        ASSERT_EQ(::kill(static_cast<pid_t>(e.p.processId()), SIGSTOP), 0);
        ASSERT_TRUE(QFile::remove(lck));
        EXPECT_FALSE(ExclusiveUse::InUseElsewhere(path()));
        QFile::remove(lck);
        ASSERT_EQ(::kill(static_cast<pid_t>(e.p.processId()), SIGCONT), 0);
        // Every write looks at the name, but the lines read may be of writes told before the
        // removal: the state itself is waited for, within a few writes.
        const auto fait = [&] { return QFileInfo(lck).isFile() && !QFileInfo(lck).isSymLink(); };
        for (int n = 0; n < 50 && !fait() && e.refus.isEmpty(); ++n) e.attend(1);
        EXPECT_TRUE(fait());
        // The station makes the file, then locks it: its lock too is waited for, within a few
        // writes (asked once the file stands, so that the look itself makes nothing there).
        for (int n = 0; n < 50 && fait() && !ExclusiveUse::InUseElsewhere(path()) && e.refus.isEmpty(); ++n)
            e.attend(1);
        EXPECT_TRUE(ExclusiveUse::InUseElsewhere(path()));
        CopyOptions remplace;
        remplace.replace = true;
        EXPECT_EQ(errorOf([&] { CopyShow(sauvegarde, path(), remplace); }), 3356);
        e.attend(2);
        e.stop();
        EXPECT_TRUE(e.refus.isEmpty()) << e.refus.toStdString();
        EXPECT_EQ(compteur(path()), e.dernier);
    }
}

// The file moved under an open connection: its next write says so, not that the show is read-only.
TEST_F(SoleUseTest, AWriteToAShowMovedMeanwhileIsToldAsWhatItIs) {
    Database d = DBEngine::OpenDatabase(path());
    ASSERT_TRUE(QFile::rename(path(), path(QStringLiteral("ailleurs.db"))));
    try {
        d.Execute(QStringLiteral("UPDATE Compteur SET Nbr = 5"), {}, dbFailOnError);
        ADD_FAILURE() << "written into a file without its name";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 3044);
        EXPECT_TRUE(e.Description().startsWith(
            QStringLiteral("La base de données « %1 » a été déplacée ou supprimée pendant son utilisation")
                .arg(path())))
            << e.Description().toStdString();
    }
}

// The copy is on the disk, then its folder, before it takes its name, and before the source goes.
TEST_F(SoleUseTest, TheCopyIsSyncedWithItsFolderBeforeItsNameAndBeforeTheSourceGoes) {
    struct Pas {
        QString quoi, chemin;
    };
    std::vector<Pas> pas;
    SetSyncWatcher([&](const QString& quoi, const QString& chemin) { pas.push_back({quoi, chemin}); });
    const QString cible = path(QStringLiteral("copie.db")), dossier = QFileInfo(cible).absolutePath();
    auto indice = [&](const QString& quoi, const std::function<bool(const QString&)>& chemin,
                      size_t depuis = 0) {
        for (size_t i = depuis; i < pas.size(); ++i)
            if (pas[i].quoi == quoi && chemin(pas[i].chemin)) return static_cast<int>(i);
        return -1;
    };
    const auto temporaire = [&](const QString& c) {
        return c.startsWith(cible + QStringLiteral(".volyra-"));
    };
    const auto dansDossier = [&](const QString& c) { return QDir::cleanPath(c) == QDir::cleanPath(dossier); };
    for (const bool deplace : {false, true}) {
        for (const bool existe : {false, true}) {
            SCOPED_TRACE(std::string(deplace ? "déplacement" : "copie") + (existe ? " sur une base" : ""));
            pas.clear();
            if (existe) {
                QFile::remove(cible);
                CopyShow(path(), cible);
                pas.clear();
            }
            CopyOptions o;
            o.replace = true;
            o.removeSource = deplace;
            CopyShow(path(), cible, o);
            const int fichier = indice(QStringLiteral("fichier"), temporaire);
            const int dossierAvant = indice(QStringLiteral("dossier"), dansDossier, fichier + 1);
            const int nom = indice(QStringLiteral("nom"), [&](const QString& c) { return c == cible; });
            const int dossierApres = indice(QStringLiteral("dossier"), dansDossier, nom + 1);
            ASSERT_GE(fichier, 0);
            EXPECT_LT(fichier, dossierAvant);
            EXPECT_LT(dossierAvant, nom);
            EXPECT_LT(nom, dossierApres);
            const int retire =
                indice(QStringLiteral("retire"), [&](const QString& c) { return c == path(); });
            if (deplace) {
                EXPECT_LT(dossierApres, retire);
                EXPECT_FALSE(QFileInfo::exists(path()));
                ASSERT_TRUE(QFile::rename(cible, path()));
            } else {
                EXPECT_EQ(retire, -1);
            }
            EXPECT_EQ(compteur(deplace ? path() : cible), 0);
        }
    }
    // A plain file the same way.
    pas.clear();
    const QString doc = path(QStringLiteral("lettre.pdf")), copie = path(QStringLiteral("envoi.pdf"));
    {
        QFile f(doc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
    CopyPlainFile(doc, copie);
    const auto tempDoc = [&](const QString& c) { return c.startsWith(copie + QStringLiteral(".volyra-")); };
    const int fichier = indice(QStringLiteral("fichier"), tempDoc);
    const int nom = indice(QStringLiteral("nom"), [&](const QString& c) { return c == copie; });
    ASSERT_GE(fichier, 0);
    EXPECT_LT(fichier, indice(QStringLiteral("dossier"), dansDossier, fichier + 1));
    EXPECT_LT(indice(QStringLiteral("dossier"), dansDossier, fichier + 1), nom);
    SetSyncWatcher(nullptr);
    QFile f(copie);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("%PDF-1.4\n"));
}

// What a copy killed half-way left beside its target (its temporary file, its lock file) goes at
// the next copy there; a copy under way in this process keeps its own.
TEST_F(SoleUseTest, TheNextCopyRemovesWhatAKilledCopyLeft) {
    const QString cible = path(QStringLiteral("sauve.db"));
    const QString reste = cible + QStringLiteral(".volyra-0a1b2c3d.tmp"),
                  seulVerrou = cible + QStringLiteral(".volyra-4e5f6a7b.tmp.lck");
    for (const QString& f : {reste, reste + QStringLiteral(".lck"), seulVerrou}) {
        QFile fichier(f);
        ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
        fichier.write(QByteArray(4096, 'x'));
    }
    const QString enCours = TempFileBeside(cible);
    ExclusiveUse garde(enCours);
    QFile(enCours).open(QIODevice::WriteOnly);
    CopyShow(path(), cible);
    for (const QString& f : {reste, reste + QStringLiteral(".lck"), seulVerrou})
        EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_TRUE(QFileInfo::exists(enCours));
    EXPECT_EQ(compteur(cible), 0);
}

namespace {

void metNombre(const QString& show, int n, const QString& connect = QString()) {
    Database d = DBEngine::OpenDatabase(show, false, false, connect);
    d.Execute(QStringLiteral("UPDATE Compteur SET Nbr = ?"), {n}, dbFailOnError);
}

// A step refused for the link another account put at its temporary name, told as that (and as
// `dit`, when given), the temporary's own name left out.
void refuseLeLien(const std::function<void()>& fait, const QString& dit = QString()) {
    try {
        fait();
        ADD_FAILURE() << "done through the link";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 3051) << e.Description().toStdString();
        EXPECT_TRUE(e.Description().contains(QStringLiteral("remplacé par un autre")))
            << e.Description().toStdString();
        EXPECT_TRUE(e.Description().contains(dit)) << e.Description().toStdString();
        EXPECT_FALSE(e.Description().contains(QStringLiteral(".volyra-"))) << e.Description().toStdString();
    }
}

QByteArray contenu(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files of `folder` whose name holds `part`.
QStringList fichiers(const QString& folder, const QString& part = QString()) {
    QStringList l;
    for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (f.contains(part)) l << f;
    return l;
}

} // namespace

// A show kept elsewhere and reached through a symbolic link from the usual folder: each operation
// that replaces it whole acts on the show itself and leaves the link a link, so that the stations
// using either name still write into one file.
TEST_F(SoleUseTest, AWholeShowOperationThroughALinkActsOnTheShowAndLeavesTheLink) {
    const QString show = path(), sauve = path(QStringLiteral("sauve.db"));
    const QString usuel = dir.filePath(QStringLiteral("usuel")), lien = usuel + QStringLiteral("/show.db");
    const QString ailleurs = dir.filePath(QStringLiteral("ailleurs")),
                  deplacee = ailleurs + QStringLiteral("/show.db");
    ASSERT_TRUE(QDir().mkpath(usuel));
    ASSERT_TRUE(QDir().mkpath(ailleurs));
    const auto nouvelle = [&] {
        for (const QString& d : {dir.path(), usuel, ailleurs})
            for (const QString& f : fichiers(d)) QFile::remove(d + QLatin1Char('/') + f);
        SetUp();
        metNombre(show, 7);
        CopyShow(show, sauve);
        metNombre(sauve, 42);
        ASSERT_TRUE(QFile::link(show, lien));
    };
    struct Operation {
        const char* nom;
        std::function<void()> fait;
        int attendu; // Compteur.Nbr of the show afterwards
        QString connect;
    };
    const std::vector<Operation> operations{
        {"compactage",
         [&] {
             ExclusiveUse seul(lien);
             const QString temp = TempFileBeside(lien);
             DBEngine::CompactDatabase(lien, temp);
             ReplaceWith(temp, lien);
         },
         7,
         {}},
        {"mot de passe",
         [&] {
             Database d = DBEngine::OpenDatabase(lien);
             d.NewPassword(QString(), QStringLiteral("secret"));
         },
         7, QStringLiteral(";pwd=secret")},
        {"restauration",
         [&] {
             CopyOptions o;
             o.replace = true;
             CopyShow(sauve, lien, o);
         },
         42,
         {}},
        {"restauration depuis une connexion",
         [&] {
             Database d = DBEngine::OpenDatabase(sauve, false, true);
             CopyShow(d, lien, true);
         },
         42,
         {}},
    };
    for (const Operation& op : operations) {
        SCOPED_TRACE(op.nom);
        nouvelle();
        op.fait();
        EXPECT_TRUE(QFileInfo(lien).isSymLink());
        EXPECT_EQ(QFileInfo(lien).symLinkTarget(), show);
        EXPECT_EQ(compteur(show, op.connect), op.attendu);
        EXPECT_EQ(fichiers(usuel), QStringList{QStringLiteral("show.db")});
        EXPECT_TRUE(fichiers(dir.path(), QStringLiteral(".volyra-")).isEmpty());
        // A station through the link writes into the show itself.
        Ecrivain e;
        e.start(lien, op.connect);
        e.attend(3);
        e.stop();
        EXPECT_EQ(compteur(show, op.connect), e.dernier) << e.refus.toStdString();
    }
    {
        SCOPED_TRACE("déplacement");
        nouvelle();
        CopyOptions o;
        o.removeSource = true;
        CopyShow(lien, deplacee, o);
        EXPECT_EQ(compteur(deplacee), 7);
        EXPECT_FALSE(QFileInfo::exists(show)) << "the show stayed behind its copy";
        struct stat st {};
        EXPECT_NE(::lstat(QFile::encodeName(lien).constData(), &st), 0) << "a link that leads nowhere";
    }
    for (const bool remplace : {true, false}) {
        for (const bool deplace : {true, false}) {
            SCOPED_TRACE(std::string("sur le fichier même") + (remplace ? ", remplacé" : "") +
                         (deplace ? ", déplacé" : ""));
            nouvelle();
            CopyOptions o;
            o.replace = remplace;
            o.removeSource = deplace;
            try {
                CopyShow(lien, show, o);
                ADD_FAILURE() << "no error";
            } catch (const Error& e) {
                EXPECT_EQ(e.Number(), 3051);
                EXPECT_TRUE(e.Description().contains(QStringLiteral("même fichier")))
                    << e.Description().toStdString();
            }
            EXPECT_EQ(compteur(show), 7);
            EXPECT_TRUE(QFileInfo(lien).isSymLink());
        }
    }
}

// A backup folder kept as hard-link snapshots gives the last backup a second name: the next backup
// over it is made (the snapshot keeps the old one), and is still refused while a station has the
// target open.
TEST_F(SoleUseTest, ABackupOverATargetWithASecondNameIsMadeUnlessAStationHasItOpen) {
    const QString show = path(), sauve = path(QStringLiteral("sauve.db")),
                  hier = path(QStringLiteral("sauve-hier.db"));
    CopyShow(show, sauve);
    CopyOptions o;
    o.replace = true;
    const std::vector<std::pair<const char*, std::function<void()>>> copies{
        {"copie", [&] { CopyShow(show, sauve, o); }},
        {"copie depuis une connexion",
         [&] {
             Database d = DBEngine::OpenDatabase(show, false, true);
             CopyShow(d, sauve, true);
         }},
    };
    int n = 0;
    for (const auto& [nom, copie] : copies) {
        SCOPED_TRACE(nom);
        QFile::remove(hier);
        ASSERT_EQ(::link(QFile::encodeName(sauve).constData(), QFile::encodeName(hier).constData()), 0);
        const int avant = compteur(sauve);
        metNombre(show, ++n + 10);
        copie();
        EXPECT_EQ(compteur(sauve), n + 10);
        EXPECT_EQ(compteur(hier), avant);
    }
    Ecrivain e;
    e.start(sauve);
    e.attend(2);
    try {
        CopyShow(show, sauve, o);
        ADD_FAILURE() << "no error";
    } catch (const Error& err) {
        EXPECT_EQ(err.Number(), 3356) << err.Description().toStdString();
    }
    e.stop();
    EXPECT_EQ(compteur(sauve), e.dernier);
}

// Another account of a shared folder puts a link to another show at a temporary name the moment
// its lock file makes that name known: the link is never followed, the show it leads to is never
// written, the target never becomes a link, and the operation says what happened.
TEST_F(SoleUseTest, ALinkPutAtATemporaryNameIsNeverFollowed) {
    const QString show = path(), autre = path(QStringLiteral("autre.db")),
                  cible = path(QStringLiteral("cible.db"));
    CopyShow(show, autre);
    metNombre(autre, 99);
    const QByteArray avant = contenu(autre);
    int places = 0;
    SetSyncWatcher([&](const QString& quoi, const QString& chemin) {
        if (quoi != QLatin1String("temporaire")) return;
        EXPECT_TRUE(QFileInfo::exists(chemin + QStringLiteral(".lck"))) << chemin.toStdString();
        ::unlink(QFile::encodeName(chemin).constData());
        EXPECT_EQ(::symlink(QFile::encodeName(autre).constData(), QFile::encodeName(chemin).constData()), 0);
        ++places;
    });
    const QString doc = path(QStringLiteral("lettre.txt"));
    {
        QFile f(doc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("lettre\n");
    }
    const std::vector<std::pair<const char*, std::function<void()>>> operations{
        {"compactage", [&] { DBEngine::CompactDatabase(show, cible); }},
        {"base nouvelle", [&] { DBEngine::CreateDatabase(cible).Close(); }},
        {"base nouvelle protégée",
         [&] {
             NewDatabase nouvelle(cible, QStringLiteral(";pwd=x"));
             TableDef t(QStringLiteral("Tables"));
             t.Fields = {Field(QStringLiteral("Nbr"), dbLong)};
             nouvelle.Db().CreateTable(t);
             nouvelle.Place().Close();
         }},
        {"mot de passe",
         [&] {
             Database d = DBEngine::OpenDatabase(show);
             d.NewPassword(QString(), QStringLiteral("secret"));
         }},
        {"copie", [&] { CopyShow(show, cible); }},
        {"copie d'un document", [&] { CopyPlainFile(doc, cible); }},
    };
    for (const auto& [nom, fait] : operations) {
        SCOPED_TRACE(nom);
        places = 0;
        QFile::remove(cible);
        refuseLeLien(fait);
        EXPECT_EQ(places, 1);
        EXPECT_EQ(contenu(autre), avant);
        EXPECT_FALSE(QFileInfo(cible).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(cible));
        EXPECT_TRUE(fichiers(dir.path(), QStringLiteral(".volyra-")).isEmpty())
            << fichiers(dir.path(), QStringLiteral(".volyra-")).join(' ').toStdString();
        EXPECT_EQ(compteur(show), 0);
    }
    SetSyncWatcher(nullptr);
    EXPECT_EQ(compteur(autre), 99);
}

namespace {

// A station that reads the show, as its own process: "lu <value>" at each line it is given.
struct Lecteur {
    QProcess p;
    void start(const QString& show) {
        p.start(QStringLiteral(STATION),
                {QStringLiteral("read"), show, QStringLiteral("SELECT Nbr FROM Compteur")});
        ASSERT_TRUE(p.waitForStarted(5000));
        ASSERT_TRUE(lit().startsWith("lu ")) << p.readAllStandardError().toStdString();
    }
    QByteArray lit() {
        while (!p.canReadLine())
            if (!p.waitForReadyRead(60000)) return {};
        return p.readLine().trimmed();
    }
    QByteArray relit() {
        p.write("\n");
        return lit();
    }
    ~Lecteur() {
        p.closeWriteChannel();
        if (!p.waitForFinished(60000)) p.kill();
    }
};

} // namespace

// The same link put at the temporary name the moment before it takes the show's name, once the copy
// is written and synced, and another put there the moment after the step: the show replaced by a
// restore, a compaction, a new database made again or a password change stays as it was, never
// becomes the other account's link, and the other show is never written; on a file system that
// cannot exchange (a network share, a FUSE mount) as on one that can. The failure says the show
// was kept.
TEST_F(SoleUseTest, ALinkPutAtATemporaryNameAsItTakesTheShowsNameNeverTakesIt) {
    const QString show = path(), autre = path(QStringLiteral("autre.db")),
                  sauve = path(QStringLiteral("sauve.db"));
    CopyShow(show, autre);
    metNombre(autre, 99);
    CopyShow(show, sauve);
    metNombre(sauve, 7);
    metNombre(show, 5);
    const QByteArray avant = contenu(autre), lui = contenu(show);
    const auto lienA = [&](const QString& chemin) {
        ::unlink(QFile::encodeName(chemin).constData());
        EXPECT_EQ(::symlink(QFile::encodeName(autre).constData(), QFile::encodeName(chemin).constData()), 0);
    };
    QString ecrit; // the temporary just synced
    int places = 0;
    SetSyncWatcher([&](const QString& quoi, const QString& chemin) {
        if (quoi == QLatin1String("fichier") && chemin.contains(QStringLiteral(".volyra-"))) ecrit = chemin;
        if (quoi != QLatin1String("dossier") || ecrit.isEmpty()) return;
        lienA(ecrit);
        ecrit.clear();
        ++places;
    });
    const std::vector<std::pair<const char*, std::function<void()>>> operations{
        {"restauration",
         [&] {
             CopyOptions o;
             o.replace = true;
             CopyShow(sauve, show, o);
         }},
        {"compactage",
         [&] {
             const QString temp = TempFileBeside(show);
             DBEngine::CompactDatabase(show, temp);
             ReplaceWith(temp, show);
         }},
        {"base refaite",
         [&] {
             NewDatabase refaite(show, QString(), NewDatabase::Target::Replaced);
             TableDef t(QStringLiteral("Compteur"));
             t.Fields = {Field(QStringLiteral("Nbr"), dbLong)};
             refaite.Db().CreateTable(t);
             refaite.Db().Execute(QStringLiteral("INSERT INTO Compteur (Nbr) VALUES (1)"), {}, dbFailOnError);
             refaite.Replace();
         }},
        {"mot de passe",
         [&] {
             Database d = DBEngine::OpenDatabase(show);
             try {
                 d.NewPassword(QString(), QStringLiteral("secret"));
             } catch (const Error& e) {
                 EXPECT_TRUE(e.Description().contains(QStringLiteral("Le mot de passe n'a pas été changé")))
                     << e.Description().toStdString();
                 // The connection goes on, on the show and its old password.
                 EXPECT_EQ(d.Scalar(QStringLiteral("SELECT Nbr FROM Compteur")).toInt(), 5);
                 throw;
             }
         }},
    };
    for (const bool partage : {false, true}) {
        for (const bool apres : {false, true}) {
            sidefile::ExchangeSeam seam;
            seam.refused = partage;
            if (apres) seam.after = [&](const QByteArray& temp) { lienA(QFile::decodeName(temp)); };
            sidefile::SetExchangeSeam(seam);
            for (const auto& [nom, fait] : operations) {
                SCOPED_TRACE(std::string(nom) + (partage ? ", sans échange" : ", avec échange") +
                             (apres ? ", un second lien après" : ""));
                places = 0;
                refuseLeLien(fait, QStringLiteral("« %1 » est restée telle qu'elle était").arg(show));
                EXPECT_EQ(places, 1);
                EXPECT_FALSE(QFileInfo(show).isSymLink());
                EXPECT_EQ(compteur(show), 5);
                EXPECT_EQ(contenu(show), lui);
                EXPECT_EQ(contenu(autre), avant);
                // Nothing of the step is left: no name of the show kept, no folder.
                struct stat st {};
                ASSERT_EQ(::stat(QFile::encodeName(show).constData(), &st), 0);
                EXPECT_EQ(st.st_nlink, 1u);
                EXPECT_TRUE(
                    QDir(dir.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
                for (const QString& f : fichiers(dir.path(), QStringLiteral(".volyra-")))
                    QFile::remove(dir.filePath(f)); // the other account's links
            }
            sidefile::SetExchangeSeam({});
        }
    }
    SetSyncWatcher(nullptr);
    EXPECT_EQ(compteur(autre), 99);
}

// The link the show was reached by is re-pointed to another show, in which a station writes,
// between two steps of a whole-show operation: the operation works on the file it began with, or
// is refused with 3044, and the other show keeps every write its station was told was stored.
TEST_F(SoleUseTest, AnOperationThroughALinkRepointedMeanwhileWorksOnTheFileItBeganWith) {
    const QString a = dir.filePath(QStringLiteral("a")), x = dir.filePath(QStringLiteral("x")),
                  c = dir.filePath(QStringLiteral("c"));
    const QString show = a + QStringLiteral("/s.db"), autre = x + QStringLiteral("/s.db"),
                  lien = c + QStringLiteral("/s.db");
    for (const QString& d : {a, x, c}) ASSERT_TRUE(QDir().mkpath(d));
    using Etape = std::function<void(int)>; // told before each step after the first
    struct Operation {
        const char* nom;
        int etapes;
        std::function<void(const Etape&)> fait;
        QString connect; // the show's, once done
    };
    const std::vector<Operation> operations{
        {"compactage",
         3,
         [&](const Etape& etape) {
             ExclusiveUse seul(lien);
             etape(1);
             const QString temp = TempFileBeside(lien);
             etape(2);
             DBEngine::CompactDatabase(lien, temp);
             etape(3);
             ReplaceWith(temp, lien);
         },
         {}},
        {"mot de passe, fenêtre ouverte", 1,
         [&](const Etape& etape) {
             Database d = DBEngine::OpenDatabase(lien, true); // as the password window opens it
             etape(1);
             d.NewPassword(QString(), QStringLiteral("secret"));
         },
         QStringLiteral(";pwd=secret")},
        {"mot de passe, base partagée", 1,
         [&](const Etape& etape) {
             Database d = DBEngine::OpenDatabase(lien);
             etape(1);
             d.NewPassword(QString(), QStringLiteral("secret"));
         },
         QStringLiteral(";pwd=secret")},
    };
    for (const Operation& op : operations) {
        for (int moment = 1; moment <= op.etapes; ++moment) {
            SCOPED_TRACE(std::string(op.nom) + " / " + std::to_string(moment));
            for (const QString& d : {a, x, c})
                for (const QString& f : fichiers(d)) QFile::remove(d + QLatin1Char('/') + f);
            CopyShow(path(), show);
            metNombre(show, 7);
            CopyShow(path(), autre);
            ASSERT_TRUE(QFile::link(QStringLiteral("../a/s.db"), lien));
            Ecrivain e;
            e.start(autre);
            e.attend(3);
            bool fait = false;
            try {
                op.fait([&](int k) {
                    if (k != moment) return;
                    ASSERT_TRUE(QFile::remove(lien));
                    ASSERT_TRUE(QFile::link(QStringLiteral("../x/s.db"), lien));
                    e.attend(2); // the other show is written meanwhile
                });
                fait = true;
            } catch (const Error& err) {
                EXPECT_EQ(err.Number(), 3044) << err.Description().toStdString();
            }
            e.attend(2);
            e.stop();
            EXPECT_TRUE(e.refus.isEmpty()) << e.refus.toStdString();
            EXPECT_EQ(compteur(autre), e.dernier);
            EXPECT_EQ(QFileInfo(lien).symLinkTarget(), autre);
            // The show begun with, done or left as it was.
            EXPECT_EQ(compteur(show, fait ? op.connect : QString()), 7);
            EXPECT_TRUE(fichiers(a, QStringLiteral(".volyra-")).isEmpty());
            EXPECT_TRUE(fichiers(x, QStringLiteral(".volyra-")).isEmpty());
        }
    }
}

// Stations use the show through a second name (a hard link, beside it or in another folder), open
// all along or, for the writer, opened and closed around each commit: a restore of a backup over it
// by its first name is refused and names the other, the stations keep writing into the show they
// have, both names still lead to it, and every write the writer was told was stored is in it.
TEST_F(SoleUseTest, ARestoreOverAShowUsedUnderASecondNameIsRefused) {
    const QString show = path(), sauve = path(QStringLiteral("sauve.db"));
    const QString ailleurs = dir.filePath(QStringLiteral("ailleurs"));
    ASSERT_TRUE(QDir().mkpath(ailleurs));
    CopyShow(show, sauve);
    metNombre(sauve, 42);
    CopyOptions remplace;
    remplace.replace = true;
    const std::vector<std::pair<const char*, std::function<void()>>> restaurations{
        {"restauration", [&] { CopyShow(sauve, show, remplace); }},
        {"restauration depuis une connexion",
         [&] {
             Database d = DBEngine::OpenDatabase(sauve, false, true);
             CopyShow(d, show, true);
         }},
    };
    for (const bool rouvre : {false, true}) {
        for (const QString& second :
             {path(QStringLiteral("second.db")), ailleurs + QStringLiteral("/show.db")}) {
            SCOPED_TRACE(second.toStdString() + (rouvre ? " / rouvert à chaque écriture" : ""));
            ASSERT_EQ(::link(QFile::encodeName(show).constData(), QFile::encodeName(second).constData()), 0);
            Ecrivain e;
            e.start(second, QString(), rouvre);
            std::optional<Lecteur> bureau;
            if (!rouvre) bureau.emplace().start(second);
            e.attend(2);
            for (int tour = 0; tour < (rouvre ? 3 : 1); ++tour) {
                for (const auto& [nom, restaure] : restaurations) {
                    SCOPED_TRACE(nom);
                    try {
                        restaure();
                        ADD_FAILURE() << "restored under the stations";
                    } catch (const Error& err) {
                        EXPECT_EQ(err.Number(), 3051) << err.Description().toStdString();
                        EXPECT_TRUE(err.Description().contains(QStringLiteral("second nom")))
                            << err.Description().toStdString();
                        EXPECT_TRUE(err.Description().contains(QStringLiteral("« %1 »").arg(second)))
                            << err.Description().toStdString();
                    }
                    e.attend(2);
                    // The desk reads the show on, not the backup.
                    if (bureau) {
                        const QByteArray lu = bureau->relit();
                        EXPECT_TRUE(lu.startsWith("lu ") && lu != "lu 42") << lu.toStdString();
                    }
                }
            }
            e.stop();
            EXPECT_TRUE(e.refus.isEmpty()) << e.refus.toStdString();
            struct stat a {
            }, b{};
            ASSERT_EQ(::stat(QFile::encodeName(show).constData(), &a), 0);
            ASSERT_EQ(::stat(QFile::encodeName(second).constData(), &b), 0);
            EXPECT_EQ(a.st_ino, b.st_ino);
            // Read under the name the desk still has it open by: one name at a time.
            EXPECT_EQ(compteur(second), e.dernier);
            ASSERT_TRUE(QFile::remove(second));
        }
    }
}

// Another program swaps what stands at a compaction's temporary name (an empty file, a link to the
// show, a link to another file) again and again from the moment the name is known: the compaction
// is made, or refused as what happened, its temporary replaced and the show left as it was; the
// show is never written, nor said to be moved or broken.
TEST_F(SoleUseTest, ACompactionWhoseTemporaryIsSwappedSaysSoAndLeavesTheShow) {
    const QString show = path(), autre = path(QStringLiteral("autre.db")),
                  cible = path(QStringLiteral("cible.db"));
    {
        Database d = DBEngine::OpenDatabase(show);
        Transaction t(d);
        for (int n = 0; n < 400; ++n)
            d.Execute(QStringLiteral("INSERT INTO Compteur (Nbr, Texte) VALUES (?, printf('%.2000d', ?))"),
                      {n, n}, dbFailOnError);
        t.Commit();
    }
    CopyShow(show, autre);
    const QByteArray avant = contenu(show);
    int refusees = 0;
    for (int tour = 0; tour < 12; ++tour) {
        SCOPED_TRACE(tour);
        QProcess echange;
        SetSyncWatcher([&](const QString& quoi, const QString& chemin) {
            if (quoi != QLatin1String("temporaire") || echange.state() != QProcess::NotRunning) return;
            echange.start(QStringLiteral(STATION), {QStringLiteral("swap"), chemin, show, autre});
            ASSERT_TRUE(echange.waitForStarted(5000));
            while (!echange.canReadLine()) ASSERT_TRUE(echange.waitForReadyRead(60000));
        });
        try {
            DBEngine::CompactDatabase(show, cible);
            EXPECT_EQ(compteur(cible), 0);
        } catch (const Error& e) {
            ++refusees;
            EXPECT_EQ(e.Number(), 3051) << e.Description().toStdString();
            EXPECT_TRUE(e.Description().contains(QStringLiteral("fichier temporaire fait pour")))
                << e.Description().toStdString();
            EXPECT_FALSE(e.Description().contains(QStringLiteral("déplacée ou supprimée")))
                << e.Description().toStdString();
        }
        SetSyncWatcher(nullptr);
        echange.kill();
        echange.waitForFinished(5000);
        EXPECT_EQ(contenu(show), avant);
        for (const QString& f : fichiers(dir.path()))
            if (f.contains(QStringLiteral(".volyra-")) || f.startsWith(QStringLiteral("cible.db")))
                QFile::remove(dir.filePath(f));
    }
    EXPECT_GT(refusees, 0);
    EXPECT_EQ(compteur(show), 0);
}

// The same swapping program started the moment a compacted copy is synced to take the show's name
// in place, so that it swaps the temporary name while the copy takes the name, on a file system
// that exchanges and on one that cannot: the show is compacted or left as it was, always under its
// name, whole, never one of the files swapped in.
TEST_F(SoleUseTest, AShowCompactedInPlaceWhileItsTemporaryIsSwappedIsNeverLost) {
    const QString show = path(), autre = path(QStringLiteral("autre.db"));
    metNombre(show, 5);
    CopyShow(show, autre);
    metNombre(autre, 99);
    int refusees = 0, faites = 0;
    for (const bool partage : {false, true}) {
        sidefile::ExchangeSeam seam;
        seam.refused = partage;
        sidefile::SetExchangeSeam(seam);
        for (int tour = 0; tour < 10; ++tour) {
            SCOPED_TRACE(std::string(partage ? "sans échange, " : "avec échange, ") + std::to_string(tour));
            QProcess echange;
            QString temp;
            SetSyncWatcher([&](const QString& quoi, const QString& chemin) {
                if (quoi != QLatin1String("fichier") || chemin != temp ||
                    echange.state() != QProcess::NotRunning)
                    return;
                echange.start(QStringLiteral(STATION), {QStringLiteral("swap"), chemin, show, autre});
                ASSERT_TRUE(echange.waitForStarted(5000));
                while (!echange.canReadLine()) ASSERT_TRUE(echange.waitForReadyRead(60000));
            });
            try {
                ExclusiveUse seul(show);
                temp = TempFileBeside(show);
                DBEngine::CompactDatabase(show, temp);
                ReplaceWith(temp, show);
                ++faites;
            } catch (const Error& e) {
                ++refusees;
                EXPECT_EQ(e.Number(), 3051) << e.Description().toStdString();
            }
            SetSyncWatcher(nullptr);
            echange.kill();
            echange.waitForFinished(5000);
            EXPECT_TRUE(QFileInfo(show).isFile() && !QFileInfo(show).isSymLink());
            EXPECT_EQ(compteur(show), 5);
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(show).constData(), &st), 0);
            EXPECT_EQ(st.st_nlink, 1u);
            for (const QString& f : fichiers(dir.path(), QStringLiteral(".volyra-")))
                QFile::remove(dir.filePath(f));
        }
    }
    sidefile::SetExchangeSeam({});
    EXPECT_EQ(compteur(autre), 99);
    RecordProperty("faites", faites);
    RecordProperty("refusees", refusees);
}

namespace {

// A station as its own process that opens the show when told to (`ouvre`), so that several open at
// the same moment, and holds it until it ends.
struct Porte : Poste {
    void start(const QString& show) { lance({QStringLiteral("gate"), show, QStringLiteral("20000")}); }
    void ouvre() {
        p.write("\n");
        p.waitForBytesWritten(5000);
    }
    ~Porte() {
        p.closeWriteChannel();
        if (!p.waitForFinished(60000)) p.kill();
    }
};

QString verifie(const QString& show) {
    Database d = DBEngine::OpenDatabase(show, false, true);
    return d.Scalar(QStringLiteral("PRAGMA integrity_check")).toString();
}

void lie(const QString& show, const QString& second) {
    ASSERT_EQ(::link(QFile::encodeName(show).constData(), QFile::encodeName(second).constData()), 0);
}

} // namespace

// A station writing under one name of the show is killed in the middle of a write, its journal made
// and part of the write in the file: an opening under another name (a hard link beside it, or in a
// copy of the folder made of links) is refused and says which name holds the write to undo; the
// next opening under the first name undoes it, and the show is whole, with every write told.
TEST_F(SoleUseTest, AWriteLeftUnderOneNameIsNeverReadUnderAnother) {
    const QString show = path();
    const QString ailleurs = dir.filePath(QStringLiteral("ailleurs"));
    ASSERT_TRUE(QDir().mkpath(ailleurs));
    for (const QString& second : {path(QStringLiteral("second.db")), ailleurs + QStringLiteral("/show.db")}) {
        SCOPED_TRACE(second.toStdString());
        lie(show, second);
        Ecrivain e;
        e.start(show);
        e.attend(3);
        e.stop();
        ASSERT_TRUE(e.refus.isEmpty()) << e.refus.toStdString();
        // A write large enough to reach the file, left by a kill.
        QProcess arrete;
        arrete.start(QStringLiteral(STATION),
                     {QStringLiteral("pending"), show, QString(),
                      QStringLiteral("UPDATE Compteur SET Nbr = -1, Texte = printf('%.900000d', 7)")});
        ASSERT_TRUE(arrete.waitForStarted(5000));
        while (!arrete.canReadLine()) ASSERT_TRUE(arrete.waitForReadyRead(60000));
        ASSERT_EQ(arrete.readLine().trimmed(), "ecrit");
        ::kill(static_cast<pid_t>(arrete.processId()), SIGKILL);
        ASSERT_TRUE(arrete.waitForFinished(60000));
        ASSERT_GT(QFileInfo(show + QStringLiteral("-journal")).size(), 0);

        // Another station under the second name: its opening is refused, and says where to open it.
        Ecrivain autre;
        autre.p.start(QStringLiteral(STATION), {QStringLiteral("writer"), second, QString()});
        ASSERT_TRUE(autre.p.waitForStarted(5000));
        autre.p.write("stop\n"); // a station that opened ends before its first write
        autre.p.closeWriteChannel();
        ASSERT_TRUE(autre.p.waitForFinished(60000));
        const QString dit = QString::fromUtf8(autre.p.readAllStandardError());
        EXPECT_TRUE(dit.startsWith(QStringLiteral("3051 "))) << dit.toStdString();
        EXPECT_TRUE(dit.contains(QStringLiteral("« %1 »").arg(show))) << dit.toStdString();
        EXPECT_TRUE(dit.contains(QStringLiteral("au milieu d'une écriture"))) << dit.toStdString();
        try {
            DBEngine::OpenDatabase(second, false, true);
            ADD_FAILURE() << "opened under the second name";
        } catch (const Error& err) {
            EXPECT_EQ(err.Number(), 3051);
            EXPECT_TRUE(err.Description().contains(QStringLiteral("second nom")))
                << err.Description().toStdString();
        }

        // Under its own name the write is undone: nothing told is lost, the show is whole.
        EXPECT_EQ(compteur(show), e.dernier);
        EXPECT_EQ(verifie(show), QStringLiteral("ok"));
        // Nobody uses the first name now: the second opens, and what it writes is the show's.
        Ecrivain apres;
        apres.start(second);
        apres.attend(3);
        apres.stop();
        EXPECT_TRUE(apres.refus.isEmpty()) << apres.refus.toStdString();
        EXPECT_EQ(compteur(show), apres.dernier);
        EXPECT_EQ(verifie(second), QStringLiteral("ok"));
        ASSERT_TRUE(QFile::remove(second));
    }
}

// Two stations open the show at the same moment, one under each of two names: never do both go on.
// Stations of one name (reached as given, through a link to the file or to its folder) are never
// refused by one another, and a name nobody uses any more opens again.
TEST_F(SoleUseTest, AShowIsOpenUnderOneNameAtATime) {
    const QString show = path(), second = path(QStringLiteral("second.db"));
    lie(show, second);
    const int tours = 30;
    int ouverts = 0;
    for (int tour = 0; tour < tours; ++tour) {
        SCOPED_TRACE(tour);
        Porte a, b;
        a.start(tour % 2 ? show : second);
        b.start(tour % 2 ? second : show);
        a.ouvre();
        b.ouvre();
        const QByteArray ra = a.ligne(), rb = b.ligne();
        EXPECT_FALSE(ra == "ouvert" && rb == "ouvert");
        for (const QByteArray& r : {ra, rb}) {
            EXPECT_TRUE(r == "ouvert" || r.startsWith("refus 3051 ")) << r.toStdString();
            ouverts += r == "ouvert";
        }
    }
    EXPECT_GE(ouverts, tours / 2);

    const QString lien = path(QStringLiteral("lien.db")), dossier = dir.filePath(QStringLiteral("par-lien"));
    ASSERT_TRUE(QFile::link(show, lien));
    ASSERT_TRUE(QFile::link(dir.path(), dossier));
    std::vector<std::unique_ptr<Porte>> memes;
    for (const QString& nom : {show, show, lien, dossier + QStringLiteral("/show.db"), show, lien}) {
        memes.push_back(std::make_unique<Porte>());
        memes.back()->start(nom);
    }
    Database ici = DBEngine::OpenDatabase(show);
    for (auto& m : memes) m->ouvre();
    for (auto& m : memes) EXPECT_EQ(m->ligne(), "ouvert");
    Porte autre;
    autre.start(second);
    autre.ouvre();
    const QByteArray refus = autre.ligne();
    EXPECT_TRUE(refus.startsWith("refus 3051 ")) << refus.toStdString();
    EXPECT_TRUE(QString::fromUtf8(refus).contains(QStringLiteral("sous lequel un autre poste l'a ouverte")))
        << refus.toStdString();
    memes.clear();
    ici.Close();
    Porte ensuite;
    ensuite.start(second);
    ensuite.ouvre();
    EXPECT_EQ(ensuite.ligne(), "ouvert");
}
