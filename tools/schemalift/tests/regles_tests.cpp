// The rules around the steps: detection, names, the lock, the backup, the compaction, the run on
// a working copy, the version, the repairs, the start and the end.
#include "tools/schemalift/tests/fixture.h"

#include "core/common/apiini.h"
#include "core/common/baseregistre.h"
#include "core/common/globals.h"
#include "platform/shell/tests/autre_compte.h"
#include "schema/version.h"
#include "tools/baseprobe/probe.h"
#include "tools/schemalift/demarrage.h"
#include "tools/schemalift/detection.h"
#include "tools/schemalift/fichiers.h"
#include "tools/schemalift/lancement.h"
#include "tools/schemalift/reparations.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <functional>

using namespace schemalift;

namespace {

QByteArray empreinte(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QString cochees(const Cases& c) {
    QStringList out;
    for (int i = 0; i <= NbrVersion; ++i)
        if (c[i]) out << QString::number(i);
    return out.join(QLatin1Char(','));
}

Cases dePuis(int premiere) {
    Cases c{};
    for (int i = premiere; i <= NbrVersion; ++i) c[i] = true;
    return c;
}

// Boxes from "13-15,17-20".
Cases boites(const QString& texte) {
    Cases c{};
    for (const QString& part : texte.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList bornes = part.split(QLatin1Char('-'));
        for (int i = bornes[0].toInt(); i <= bornes.last().toInt(); ++i) c[i] = true;
    }
    return c;
}

} // namespace

TEST_F(LiftTest, StoredVersionTicksTheStepsStillNeeded) {
    const QString path = base(407);
    struct Cas {
        int version;
        const char* cases;
    } cas[] = {
        {302, "10,11,12,13,14,15,16,17,18,19,20"},
        {229, "7,8,9,10,11,12,13,14,15,16,17,18,19,20"},
        {230, "8,9,10,11,12,13,14,15,16,17,18,19,20"},
        {306, "13,14,15,16,17,18,19,20"},
        {403, "17,18,19,20"},
        {150, "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20"},
        {407, ""},
        {410, ""},
    };
    for (const Cas& c : cas) {
        execute(path, "UPDATE Tables SET Nbr = ? WHERE Pos = 'MP' AND Arg = 'VERSION'", {c.version});
        dao::Database db = ouvre(path);
        const Detection d = Detecte(db);
        EXPECT_EQ(d.version, c.version);
        EXPECT_EQ(cochees(d.cases), QString::fromLatin1(c.cases)) << c.version;
    }
    EXPECT_EQ(AfficheVersion(407), "4.07");
    EXPECT_EQ(AfficheVersion(0), "0.0");
    EXPECT_EQ(LibelleCase(17), "Modification 4.04");
}

// Without a version row the probes tell the last step whose traces the database holds, and tick
// what the old probes find missing after it, else every step after it; a database that holds
// every trace gets 4.07, so that a run writes its version. A field or settings row lost from a
// database that went further is not a reason to run its old step again.
TEST_F(LiftTest, WithoutVersionRowTheProbesDecide) {
    const struct {
        int version;
        std::function<void(dao::Database&)> retire; // what the database lost besides its row
        int sondee;
        const char* cases;
    } cas[] = {
        {407, {}, 407, "20"},
        {407, [](dao::Database& db) { db.DeleteField("Eleveur", "NEleveur"); }, 407, "20"},
        {407, [](dao::Database& db) { db.DeleteField("Etiq2", "Color"); }, 407, "20"},
        {407, [](dao::Database& db) { db.Execute("DELETE FROM Tables WHERE Pos = 'LC'"); }, 407, "20"},
        {406, {}, 406, "20"},
        {405, {}, 405, "19-20"},
        {404, {}, 404, "18-20"},
        {403, {}, 403, "17-20"},
        {402, {}, 402, "16-20"},
        {401, {}, 401, "15-20"},
        {400, {}, 400, "14-20"},
        {306, {}, 306, "13-20"},
        {305, {}, 305, "12-20"},
        {304, {}, 304, "11-20"},
        {303, {}, 303, "10-14"}, // no NEleveur: 3.04 to 4.01, and not further
        {301, {}, 301, "9-14"},
        {230, {}, 230, "8-14"},
        {229, {}, 227, "6-14"}, // 2.29 leaves no trace of its own
        {227, {}, 227, "6-14"},
        {226, {}, 226, "5,7-14"},
        {224, {}, 224, "4-5,7-14"},
        {222, {}, 222, "3-5,7-14"},
        {207, {}, 204, "1-5,7-14"}, // nor does 2.07
        {204, {}, 204, "1-5,7-14"},
        {203, {}, 0, "0,2-5,7-14"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.version);
        const QString path = base(c.version);
        dao::Database db = ouvre(path);
        db.Execute("DELETE FROM Tables WHERE Pos = 'MP' AND Arg = 'VERSION'");
        if (c.retire) c.retire(db);
        const Detection d = Detecte(db);
        EXPECT_EQ(d.version, 0);
        EXPECT_EQ(d.sondee, c.sondee);
        EXPECT_EQ(cochees(d.cases), cochees(boites(QString::fromLatin1(c.cases))));
        db.Close();
        QFile::remove(path);
    }
    dao::Database db = ouvre(base(407));
    EXPECT_FALSE(TestChamp(db, "Absente", "Nom"));
    EXPECT_FALSE(TestTable(db, "Absente"));
}

TEST_F(LiftTest, TheRepairOfRecompenseV2IsOfferedFromVersion402On) {
    const QString path = base(403);
    {
        dao::Database db = ouvre(path);
        dao::TableDef t("RecompenseV2");
        t.Fields = {dao::Field("NRec", dao::dbInteger)};
        db.CreateTable(t);
        EXPECT_TRUE(Detecte(db).afficheRec2);
        db.Execute("UPDATE Tables SET Nbr = 401 WHERE Pos = 'MP' AND Arg = 'VERSION'");
        EXPECT_FALSE(Detecte(db).afficheRec2);
    }
    EXPECT_FALSE(SupprimeRecompenseV2(path, 403, DemandeReparation("CdmRec2_Click")));
    EXPECT_FALSE(ouvre(path).HasTable("RecompenseV2"));
    // Held by another program: the engine's error in the dialog, Abort leaves all as it was.
    dao::Database autre = dao::DBEngine::OpenDatabase(path, true);
    dialogs.Answer(ui::vbAbort);
    EXPECT_TRUE(SupprimeRecompenseV2(path, 403, DemandeReparation("CdmRec2_Click")));
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].title, "CdmRec2_Click");
    EXPECT_TRUE(dialogs.Asked()[0].text.startsWith("Erreur N° 3356\r\n"));
}

TEST_F(LiftTest, TheRelationRepairAddsWhatIsMissingOnly) {
    const QString path = base(407);
    ouvre(path).DeleteRelation("Societe_Eleveur");
    AjouteRelations(path, journal, DemandeReparation("ASupprimer2015_10_08"));
    EXPECT_EQ(textes(),
              (QStringList{"Ajout Relation", "Ajout Relation", "La relation RelBague existe déjà"}));
    EXPECT_EQ(ouvre(path).Relations().size(), 2u);
    EXPECT_TRUE(dialogs.Asked().empty());
}

// A log opened under a name already taken (two runs in one second) leaves the older one whole.
TEST_F(LiftTest, OpeningALogNeverEmptiesAnExistingOne) {
    const QString nom =
        home.folder("job") + NomFichierJournal(QDateTime(QDate(2024, 11, 1), QTime(12, 3, 45)));
    QStringList chemins;
    for (const char* texte : {"premier", "second", "troisième"}) {
        Journal j;
        ASSERT_TRUE(j.OuvreFichier(nom));
        j.Message(QString::fromUtf8(texte));
        chemins << j.CheminFichier();
    }
    EXPECT_EQ(chemins, (QStringList{nom, QString(nom).replace(".TXT", "_2.TXT"),
                                    QString(nom).replace(".TXT", "_3.TXT")}));
    for (int i = 0; i < 3; ++i) {
        QFile f(chemins[i]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(
            f.readAll().endsWith(QStringList({"premier", "second", "troisième"})[i].toUtf8() + "\r\n"));
    }
    Journal refuse;
    QString erreur;
    EXPECT_FALSE(refuse.OuvreFichier(home.path() + "/absent/Log.TXT", &erreur));
    EXPECT_TRUE(erreur.startsWith("Impossible de créer le fichier journal ")) << erreur.toStdString();
}

TEST_F(LiftTest, NamesOfTheLogTheBackupAndThePathParts) {
    EXPECT_EQ(NomFichierJournal(QDateTime(QDate(2024, 11, 1), QTime(9, 5, 3))),
              "Log_SchemaLift20241101_090503.TXT");
    EXPECT_NE(NomFichierJournal(QDateTime(QDate(2024, 11, 1), QTime(1, 23, 45))),
              NomFichierJournal(QDateTime(QDate(2024, 11, 1), QTime(12, 3, 45))));
    struct Cas {
        const char *path, *dossier, *nom, *ext, *sauvegarde;
        int version;
    } cas[] = {
        {"/Shows/Show.mdb", "/Shows/", "Show", "mdb", "/Shows/Show-V402.mdb", 402},
        {"/Shows/Show.2019.mdb", "/Shows/", "Show", "2019.mdb", "/Shows/Show-V402.2019.mdb", 402},
        {"/Shows/Show", "/Shows/", "Show", "0", "/Shows/Show-V402.0", 402},
        {"/Shows/Show.mdb", "/Shows/", "Show", "mdb", "/Shows/Show-V0.mdb", 0},
        {"\\\\serveur\\partage\\x.mdb", "\\\\serveur\\partage\\", "x", "mdb",
         "\\\\serveur\\partage\\x-V306.mdb", 306},
    };
    for (const Cas& c : cas) {
        const Elements e = ExtraireElement(c.path);
        EXPECT_EQ(e.dossier, c.dossier);
        EXPECT_EQ(e.nom, c.nom);
        EXPECT_EQ(e.extension, c.ext);
        EXPECT_EQ(NomSauvegarde(c.path, c.version), c.sauvegarde);
    }
    EXPECT_EQ(ExtraireElement("\\\\serveur\\partage\\x.mdb").lecteur, "\\\\");
}

TEST_F(LiftTest, ADatabaseHeldByAnotherProgramIsRefusedAndLeftAsItWas) {
    const QString path = base(405);
    const QByteArray avant = empreinte(path);
    Station autre(path, "shared");
    ASSERT_TRUE(autre.ouvert);
    Lancement run(journal);
    try {
        run.Verrouille(path);
        FAIL() << "opened";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.Number(), 3356);
    }
    EXPECT_FALSE(run.Execute(dePuis(19)));
    autre.lache();
    EXPECT_EQ(empreinte(path), avant);
    EXPECT_EQ(fichiers(), QStringList{"Show.mdb"});
}

TEST_F(LiftTest, TheBackupIsTakenUnderTheLock) {
    const QString path = base(402);
    Lancement run(journal);
    run.Verrouille(path);
    // No other station gets the database meanwhile.
    {
        QProcess autre;
        autre.start(QStringLiteral(STATION), {"hold", path, "exclusive"});
        ASSERT_TRUE(autre.waitForFinished(10000));
        EXPECT_EQ(autre.exitCode(), 1);
    }
    const QString cible = NomSauvegarde(path, 402);
    QFile old(cible);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("ancienne copie");
    old.close();
    run.Sauvegarde(cible);
    run.Libere();
    EXPECT_EQ(empreinte(cible), empreinte(path));
    EXPECT_EQ(Seek_Version(*std::make_unique<dao::Database>(ouvre(cible))), 402);
    EXPECT_THROW(CopieFichier(dir + "absente.mdb", cible), ModGestionErr::Erreur);
    EXPECT_EQ(empreinte(cible), empreinte(path));
    EXPECT_EQ(fichiers(), (QStringList{"Show-V402.mdb", "Show.mdb"}));
}

TEST_F(LiftTest, CompactionGoesThroughATemporaryFileAndNeverLosesTheDatabase) {
    const QString path = base(407);
    execute(path, "INSERT INTO Eleveur (CodeEle, Nom) VALUES (1, 'Dupont')");
    const QByteArray avant = empreinte(path);
    EXPECT_THROW(Compacter_BD(path, 99), ModGestionErr::Erreur);
    EXPECT_EQ(empreinte(path), avant);
    Compacter_BD(path, 30);
    EXPECT_EQ(valeur(path, "SELECT Nom FROM Eleveur").toString(), "Dupont");
    EXPECT_EQ(fichiers(), QStringList{"Show.mdb"});
    // A current format is left alone, and the database stays held for this program alone.
    dao::Database db = dao::DBEngine::OpenDatabase(path, true);
    VersionAccess(db, path, journal);
    EXPECT_TRUE(db.isOpen());
    EXPECT_TRUE(journal.Lignes().isEmpty());
}

// The show is reached through a link, which is re-pointed to another show where a station writes
// while the compaction runs (once the source is read, once the compacted copy is about to take
// its name): the show compacted is the one the link led to at the start, the other one keeps
// every write its station was told was stored, and the link stays a link to it.
TEST_F(LiftTest, CompactionThroughALinkRepointedMeanwhileCompactsTheShowItBeganWith) {
    const QString a = dir + QStringLiteral("a"), x = dir + QStringLiteral("x"), c = dir + QStringLiteral("c");
    for (const QString& d : {a, x, c}) ASSERT_TRUE(QDir().mkpath(d));
    const QString show = a + QStringLiteral("/Show.mdb"), autre = x + QStringLiteral("/Show.mdb"),
                  lien = c + QStringLiteral("/Show.mdb");
    for (const char* moment : {"temporaire", "fichier"}) {
        SCOPED_TRACE(moment);
        for (const QString& f : {show, autre, lien}) QFile::remove(f);
        for (const QString& f : {show, autre}) {
            dao::Database db = dao::DBEngine::CreateDatabase(f);
            dao::TableDef t(QStringLiteral("Compteur"));
            t.Fields = {dao::Field(QStringLiteral("Nbr"), dao::dbLong),
                        dao::Field(QStringLiteral("Texte"), dao::dbMemo)};
            db.CreateTable(t);
            db.Execute(QStringLiteral("INSERT INTO Compteur (Nbr) VALUES (?)"), {f == show ? 7 : 0},
                       dao::dbFailOnError);
        }
        ASSERT_TRUE(QFile::link(QStringLiteral("../a/Show.mdb"), lien));
        QProcess ecrivain;
        ecrivain.start(QStringLiteral(STATION), {QStringLiteral("writer"), autre, QString()});
        ASSERT_TRUE(ecrivain.waitForStarted(5000));
        const auto ligne = [&] {
            while (!ecrivain.canReadLine())
                if (!ecrivain.waitForReadyRead(60000)) return QByteArray();
            return ecrivain.readLine().trimmed();
        };
        ASSERT_EQ(ligne(), "pret");
        int dernier = 0;
        QByteArray refus;
        const auto lit = [&](const QByteArray& l) {
            if (l.startsWith("refus"))
                refus = l;
            else if (!l.isEmpty())
                dernier = l.toInt();
        };
        lit(ligne());
        bool fait = false;
        dao::SetSyncWatcher([&](const QString& quoi, const QString&) {
            if (fait || quoi != QLatin1String(moment)) return;
            fait = true;
            QFile::remove(lien);
            EXPECT_TRUE(QFile::link(QStringLiteral("../x/Show.mdb"), lien));
            for (int n = 0; n < 2; ++n) lit(ligne()); // the other show is written meanwhile
        });
        Compacter_BD(lien, 30);
        dao::SetSyncWatcher(nullptr);
        EXPECT_TRUE(fait);
        lit(ligne());
        ecrivain.write("stop\n");
        ecrivain.closeWriteChannel();
        ASSERT_TRUE(ecrivain.waitForFinished(60000));
        for (const QByteArray& l : ecrivain.readAllStandardOutput().split('\n')) lit(l.trimmed());
        EXPECT_TRUE(refus.isEmpty()) << refus.toStdString();
        EXPECT_EQ(valeur(autre, QStringLiteral("SELECT Nbr FROM Compteur")).toInt(), dernier);
        EXPECT_EQ(valeur(show, QStringLiteral("SELECT Nbr FROM Compteur")).toInt(), 7);
        EXPECT_EQ(QFileInfo(lien).symLinkTarget(), autre);
        EXPECT_TRUE(QDir(a).entryList({QStringLiteral("*.volyra-*")}, QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST_F(LiftTest, TheVersionRowAndPropertyAreWrittenOrCreated) {
    const QString path = base(406);
    {
        dao::Database db = ouvre(path);
        db.Execute("DELETE FROM Tables WHERE Pos = 'MP' AND Arg = 'VERSION'");
        db.DeleteProperty(schema::VersionPropertyName);
        MAJ_Version(db, journal, 407);
    }
    EXPECT_EQ(textes(), (QStringList{"Mise à jour Version 407", "Création Version "}));
    dao::Database db = ouvre(path);
    dao::Recordset rs = db.OpenRecordset("SELECT * FROM Tables WHERE Pos = 'MP' AND Arg = 'VERSION'");
    EXPECT_EQ(rs.Value("Nbr").toInt(), 407);
    EXPECT_EQ(rs.Value("Txt").toString(), schema::VersionRowText);
    EXPECT_FALSE(rs.Value("ON").toBool());
    EXPECT_EQ(db.GetProperty(schema::VersionPropertyName).toInt(), 47);
    rs.Close();
    journal.Efface();
    db.Execute("UPDATE Tables SET Nbr = 306 WHERE Pos = 'MP' AND Arg = 'VERSION'");
    MAJ_Version(db, journal, 407);
    EXPECT_EQ(textes().at(1), "Passage version 306 vers version 407");
}

TEST_F(LiftTest, AFailedStepKeepsTheOriginalAndTheLogSaysWhy) {
    const QString path = base(402);
    execute(path, "INSERT INTO Tables (Pos, Arg, Nbr, Txt, [ON]) VALUES ('TA', 'AB', 5, 'Grande', 0)");
    const QByteArray avant = empreinte(path);
    Lancement run(journal);
    run.Verrouille(path);
    EXPECT_FALSE(run.Execute(dePuis(16)));
    run.Libere();
    EXPECT_EQ(empreinte(path), avant);
    EXPECT_EQ(fichiers(), QStringList{"Show.mdb"});
    EXPECT_TRUE(run.Raison().startsWith("la modification 4.03 a échoué")) << run.Raison().toStdString();
    EXPECT_TRUE(textes().contains("La base de donnée d'origine n'a pas été modifiée"));
    EXPECT_FALSE(textes().contains("Début modification 4.04"));
}

// The version a run may write: the steps reached in box order from the first one the database
// needs, never across one left out, never below what it stores. Without a version row the probes
// tell where to start.
TEST(VersionAtteinte, TheStepsReachedInOrderFromWhatTheDatabaseNeeds) {
    const struct {
        int version;
        int sondee;         // without a version row: the version the probes tell
        const char* sondes; // the boxes the probes ticked, for a database without version row
        const char* faites;
        int ecrite, manquante;
    } cas[] = {
        {306, 0, "", "13-20", 407, 0},
        {306, 0, "", "20", 306, 400},
        {306, 0, "", "13-15,17-20", 402, 403},
        {306, 0, "", "0-20", 407, 0}, // older steps ticked again change nothing
        {405, 0, "", "20", 405, 406},
        {406, 0, "", "20", 407, 0},
        {302, 0, "", "10-20", 407, 0}, // 3.03 is not needed at 3.02
        {150, 0, "", "0-20", 407, 0},
        {407, 0, "", "20", 407, 0},
        {410, 0, "", "20", 410, 0}, // a newer database is never stamped back
        {0, 303, "10-14", "10-14", 401, 402},
        {0, 303, "10-14", "10-11,13-14", 305, 306},
        {0, 303, "10-14", "11-20", 303, 304},
        {0, 401, "15-20", "15-20", 407, 0},
        {0, 401, "15-20", "20", 401, 402},
        // Every trace there: the version row is written whatever runs.
        {0, 407, "20", "20", 407, 0},
        {0, 407, "20", "19", 407, 0},
        // 2.29 holds its trace (its probe found it).
        {0, 204, "1-5,7-14", "1-5,7-14", 401, 402},
        {0, 204, "1-5,7-14", "2-5,7-14", 204, 207},
        {0, 226, "5,7-14", "5,7-14", 401, 402},
        {0, 0, "0,2-5,7-14", "2-14", 203, 204}, // no trace at all, and 2.04 left out
        {0, 0, "0,2-5,7-14", "0-14", 401, 402},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(QStringLiteral("%1/%2 [%3] %4")
                         .arg(c.version)
                         .arg(c.sondee)
                         .arg(c.sondes, c.faites)
                         .toStdString());
        Detection avant;
        avant.version = c.version;
        avant.sondee = c.sondee;
        avant.cases = boites(QString::fromLatin1(c.sondes));
        const Atteinte a = VersionAtteinte(avant, boites(QString::fromLatin1(c.faites)));
        EXPECT_EQ(a.version, c.ecrite);
        EXPECT_EQ(a.manquante, c.manquante);
    }
}

// On the upgrade fixtures: a run with steps left out writes the version reached before the first
// of them and says so, or, when a later step needed what was left out, fails and keeps the
// original; the run that then does what remains reaches a database BaseProbe finds sound.
TEST_F(LiftTest, ARunWithAStepLeftOutStampsTheVersionReachedBeforeIt) {
    const struct {
        int version;
        const char* cochees;
        int ecrite;      // the version stored after the run
        const char* dit; // a line of the log, or the start of why the run failed
        bool reussi;
    } cas[] = {
        {306, "20", 306,
         "La modification 4.00 n'a pas été faite : la base de donnée est enregistrée en version 3.06, et non "
         "4.07.",
         true},
        {306, "13-17,19-20", 404,
         "La modification 4.05 n'a pas été faite : la base de donnée est enregistrée en version 4.04, et non "
         "4.07.",
         true},
        {405, "20", 405,
         "La modification 4.06 n'a pas été faite : la base de donnée est enregistrée en version 4.05, et non "
         "4.07.",
         true},
        // 4.04 fills the cage types that 4.03 makes.
        {306, "13-15,17-20", 306, "la modification 4.04 a échoué", false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(QStringLiteral("%1 [%2]").arg(c.version).arg(c.cochees).toStdString());
        journal.Efface();
        const QString path = base(c.version);
        {
            Lancement run(journal);
            run.Verrouille(path);
            EXPECT_EQ(run.Execute(boites(QString::fromLatin1(c.cochees))), c.reussi)
                << run.Raison().toStdString();
            if (c.reussi) {
                EXPECT_EQ(run.Arrivee().version, c.ecrite);
                EXPECT_TRUE(textes().contains(QString::fromUtf8(c.dit))) << textes().join("\n").toStdString();
                EXPECT_TRUE(textes().contains(
                    QStringLiteral("Passage version %1 vers version %2").arg(c.version).arg(c.ecrite)));
            } else {
                EXPECT_TRUE(run.Raison().startsWith(QString::fromUtf8(c.dit))) << run.Raison().toStdString();
                EXPECT_TRUE(textes().contains("La base de donnée d'origine n'a pas été modifiée"));
            }
        }
        EXPECT_EQ(valeur(path, "SELECT Nbr FROM Tables WHERE Pos = 'MP' AND Arg = 'VERSION'").toInt(),
                  c.ecrite);

        // What remains, as the next test proposes it.
        dao::Database db = ouvre(path);
        const Detection reste = Detecte(db);
        db.Close();
        EXPECT_EQ(cochees(reste.cases), cochees(dePuis(PremiereCase(c.ecrite))));
        Lancement suite(journal);
        suite.Verrouille(path);
        ASSERT_TRUE(suite.Execute(reste.cases)) << suite.Raison().toStdString();
        EXPECT_EQ(suite.Arrivee().manquante, 0);
        suite.Libere();
        EXPECT_EQ(valeur(path, "SELECT Nbr FROM Tables WHERE Pos = 'MP' AND Arg = 'VERSION'").toInt(), 407);
        baseprobe::Probe probe;
        probe.CmdOk_Click(path);
        EXPECT_FALSE(probe.Erreur()) << probe.Report().join("\n").toStdString();
        QFile::remove(path);
    }
}

// A show without version row, run as each test proposes it, ends at the current version with its
// row created, and BaseProbe finds it sound: the shipped empty show, one that lost its list
// settings rows besides, and older ones.
TEST_F(LiftTest, FollowingTheProposalsWithoutVersionRowEndsWithASoundDatabase) {
    const struct {
        int version;
        const char* sql; // what the show lost besides its row
        int lancements;
    } cas[] = {
        {407, "", 1}, {407, "DELETE FROM Tables WHERE Pos = 'LC'", 1}, {306, "", 1}, {303, "", 2},
        {204, "", 2},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.version).arg(c.sql).toStdString());
        journal.Efface();
        const QString path = base(c.version);
        execute(path, "DELETE FROM Tables WHERE Pos = 'MP' AND Arg = 'VERSION'");
        if (*c.sql) execute(path, QString::fromUtf8(c.sql));
        int lancements = 0;
        for (bool fini = false; !fini && lancements < 4; ++lancements) {
            dao::Database db = ouvre(path);
            const Detection d = Detecte(db);
            db.Close();
            Lancement run(journal);
            run.Verrouille(path);
            ASSERT_TRUE(run.Execute(d.cases)) << run.Raison().toStdString();
            fini = run.Arrivee().manquante == 0;
        }
        EXPECT_EQ(lancements, c.lancements);
        EXPECT_EQ(textes().filter("Création Version ").size(), 1) << textes().join("\n").toStdString();
        EXPECT_EQ(liste(path, "SELECT Nbr, Txt, [ON] FROM Tables WHERE Pos = 'MP' AND Arg = 'VERSION'"),
                  "407|" + schema::VersionRowText + "|false");
        baseprobe::Probe probe;
        probe.CmdOk_Click(path);
        EXPECT_FALSE(probe.Erreur()) << probe.Report().join("\n").toStdString();
        QFile::remove(path);
    }
}

TEST_F(LiftTest, AFullRunFrom204EndsWithASoundDatabaseHandedToBaseProbe) {
    const QString path = base(204);
    {
        dao::Database db = ouvre(path);
        auto sql = [&](const char* q) { db.Execute(QString::fromUtf8(q), {}, dao::dbFailOnError); };
        sql("INSERT INTO Eleveur (CodeEle, Nom, Pol) VALUES (1, 'Dupont', 'M.'), (2, 'Martin', NULL)");
        sql("INSERT INTO Acheteur (CodeAch, Nom, Pol, Achat) VALUES (1, 'martin', 'Mme', -1), (2, 'Durand', "
            "'M.', -1)");
        sql("INSERT INTO Compte (CodeJuge, CodeAni) VALUES (3, 'P1')");
        sql("INSERT INTO Animaux (CodeAni, Nom) VALUES ('P1', 'Poule'), ('C1', 'Coq')");
        sql("INSERT INTO InsEnt (CodeEle, CUV) VALUES (1, 50)");
        sql("INSERT INTO InsDet (CodeEle, CodeAni, Type, Seq, NCage, Rec, Vendu, NbrVente, Pve, CodeAch, "
            "CDV) VALUES "
            "(1, 'P1', 'A', 1, 12, 'EXC', -1, 2, 15, 2, 'FR'), (1, 'C1', 'A', 2, 13, NULL, 0, 0, 0, NULL, "
            "'FR')");
        sql("INSERT INTO Tables (Pos, Arg, Nbr, Txt, [ON]) VALUES ('RC', 'EXC', 5, 'Excellent', 0), "
            "('CR', '1', 3, 'Grandes', -1), ('N°', 'ORDRENUMER', 0, '34700001256000', 0), ('DV', 'FR', 2, "
            "'Franc', 0)");
        sql("INSERT INTO SerVet (CodeDep, Nom) VALUES (5, 'DDPP 05')");
    }
    CleRegistre = "SOFTWARE\\Volyra4";
    DossierPgm = home.folder("bin");
    dao::Database probe0 = ouvre(path);
    const Detection d = Detecte(probe0);
    probe0.Close();
    EXPECT_EQ(cochees(d.cases), cochees(dePuis(1)));
    Lancement run(journal);
    run.Verrouille(path);
    ASSERT_TRUE(run.Execute(d.cases)) << run.Raison().toStdString() << textes().join("\n").toStdString();
    run.Libere();
    for (const QString& l : textes()) {
        EXPECT_FALSE(l.startsWith("Erreur")) << l.toStdString();
        // UTF-8 text read as Latin-1 shows as "Ã" followed by a second character.
        EXPECT_FALSE(l.contains(QChar(0xC3))) << l.toStdString();
    }
    EXPECT_EQ(fichiers(), QStringList{"Show.mdb"});
    baseprobe::Probe probe;
    probe.CmdOk_Click(path);
    EXPECT_FALSE(probe.Erreur()) << probe.Report().join("\n").toStdString();
    // The buyer Martin is the breeder 2; Durand is the new breeder 3, who bought cage 12 twice.
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Eleveur").toInt(), 3);
    EXPECT_EQ(valeur(path, "SELECT CodeEle FROM Eleveur WHERE Nom = 'Durand'").toInt(), 3);
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Ventes WHERE NCage = 12 AND CodeAch = 3").toInt(), 2);
    EXPECT_EQ(valeur(path, "SELECT CodeJuge FROM InsDet WHERE NCage = 12").toInt(), 3);
    EXPECT_EQ(valeur(path, "SELECT NomCat FROM Categorie WHERE CodeCat = '1'").toString(), "Grandes");
    EXPECT_EQ(valeur(path, "SELECT CodeDep FROM SerVet").toString(), "05");
    EXPECT_EQ(valeur(path, "SELECT CuVDev FROM InsEnt").toDouble(), 25);
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM TriByCat").toInt(), 5);
    EXPECT_EQ(valeur(path, "SELECT Nbr FROM Tables WHERE Pos = 'MP' AND Arg = 'VERSION'").toInt(), 407);
}

TEST_F(LiftTest, AFullRunFrom306EndsWithASoundDatabaseHandedToBaseProbe) {
    const QString path = base(306);
    execute(path, "INSERT INTO Tables (Pos, Arg, Nbr, Txt, [ON]) VALUES ('PM', 'GererNote', 1, '', 0)");
    execute(path, "INSERT INTO Tables (Pos, Arg, Nbr, Txt, [ON]) VALUES ('TA', 'A', 4.5, 'Simple', -1)");
    execute(path, "INSERT INTO Tables (Pos, Arg, Nbr, Txt, [ON]) VALUES ('RP', 'EXCA1', 10, '', 0)");
    execute(path, "INSERT INTO Recompense (CodeRec, NomRec, Montant, Mini, Maxi, Ordre) VALUES ('EXC', "
                  "'Excellent', 5, 0, 0, 1)");
    execute(path, "INSERT INTO Eleveur (CodeEle, Nom) VALUES (1, 'Dupont')");
    execute(path, "INSERT INTO Animaux (CodeAni, Nom, Nom2) VALUES ('P1', 'Poule', '')");
    execute(path, "INSERT INTO InsDet (CodeEle, CodeAni, Type, Seq, NCage, Rec, NoteRec) VALUES (1, 'P1', "
                  "'A', 1, 12, 'EXC', 0)");
    execute(path, "INSERT INTO Bague (CageID, NBague, Poids) VALUES (1, 'FR123', 2.5)");
    execute(path, "INSERT INTO Categorie (CodeCat, NomCat) VALUES ('1', 'Grandes')");
    execute(path, "INSERT INTO SerVet (CodeDep, Nom) VALUES ('29', 'DDPP 29')");
    CleRegistre = "SOFTWARE\\Volyra4";
    DossierPgm = home.folder("bin");
    Lancement run(journal);
    run.Verrouille(path);
    ASSERT_TRUE(run.Execute(dePuis(13))) << run.Raison().toStdString();
    run.Libere();
    EXPECT_EQ(textes().last(), "Fermeture base de donnée");
    for (const QString& l : textes()) EXPECT_FALSE(l.startsWith("Erreur")) << l.toStdString();
    EXPECT_EQ(fichiers(), QStringList{"Show.mdb"});
    baseprobe::Probe probe;
    probe.CmdOk_Click(path);
    EXPECT_FALSE(probe.Erreur()) << probe.Report().join("\n").toStdString();
    EXPECT_EQ(valeur(path, "SELECT NRec FROM InsDet").toInt(), 101);
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Bague").toInt(), 1);
    EXPECT_TRUE(RemetABaseProbe(path));
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleRegistre, "FichierAValider", "AUCUN"), path);
}

TEST_F(LiftTest, StartWithRappelTestsTheIniDatabaseAndRestartsTheMainProgram) {
    DossierPgm = home.folder("bin");
    MonDossierJob = home.folder("job");
    FichierIni = MonDossierJob + "Volyra.INI";
    SectionIni = "VOLYRA";
    APIINI::WriteINIString("VOLYRA", "Fichier", dir + "Show.mdb", FichierIni);
    Depart d = AnalyseLigne({"rappel"});
    EXPECT_TRUE(d.rappel);
    EXPECT_TRUE(d.testImmediat);
    EXPECT_EQ(d.base, dir + "Show.mdb");
    d = AnalyseLigne({});
    EXPECT_FALSE(d.rappel);
    EXPECT_TRUE(d.testImmediat);
    d = AnalyseLigne({"/autre/Base.mdb"});
    EXPECT_FALSE(d.rappel || d.testImmediat);
    EXPECT_EQ(d.base, "/autre/Base.mdb");
    APIINI::WriteINIString("VOLYRA", "Fichier", "a.mdb", FichierIni);
    EXPECT_FALSE(AnalyseLigne({"RAPPEL"}).testImmediat);

    EXPECT_FALSE(RelanceVolyra());
    QFile f(DossierPgm + "Volyra4");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\necho \"$#\" > \"$(dirname \"$0\")/lance.txt\"\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    EXPECT_TRUE(RelanceVolyra());
    QFile lance(DossierPgm + "lance.txt");
    for (int i = 0; i < 200 && !lance.exists(); ++i) QThread::msleep(20);
    ASSERT_TRUE(lance.open(QIODevice::ReadOnly));
    EXPECT_EQ(lance.readAll(), QByteArray("0\n"));
}

// The show's folder is shared with another account (0777, no sticky bit), which puts links to the
// show itself in place of the run's temporary files as fast as it can, run after run: the steps
// are never written through a link into the show, which is either upgraded whole under its name
// or, told, left as it was; its name never becomes the other account's link.
TEST_F(LiftTest, AnotherAccountsLinksAtTheWorkingCopysNameAreNeverWrittenThrough) {
    if (const QString pourquoi = AutreCompte::PourquoiPas(); !pourquoi.isEmpty())
        GTEST_SKIP() << pourquoi.toStdString();
    const DossierPartage partage;
    const QString path = partage.Chemin() + "Show.mdb";
    AutreCompte compte(partage.Chemin(), "Show.mdb", ".tmp", path);
    ASSERT_TRUE(compte.Actif()) << compte.Erreurs().toStdString();
    for (int tour = 0; tour < 7; ++tour) {
        SCOPED_TRACE(tour);
        // A show that needs the last step, made aside and put in the shared folder whole.
        const QString aside = base(406);
        ASSERT_EQ(::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()), 0);
        const QByteArray avant = empreinte(path);
        Lancement run(journal);
        run.Verrouille(path);
        const bool fait = run.Execute(dePuis(20));
        run.Libere();
        ASSERT_FALSE(QFileInfo(path).isSymLink());
        if (fait) {
            EXPECT_EQ(Seek_Version(*std::make_unique<dao::Database>(ouvre(path))), 407);
        } else {
            EXPECT_EQ(empreinte(path), avant);
            EXPECT_TRUE(AutreCompte::Dit(run.Raison())) << run.Raison().toStdString();
        }
        ASSERT_TRUE(QFile::remove(path));
    }
    EXPECT_GT(compte.Arrete(), 0);
}
