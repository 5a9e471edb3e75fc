// The finder's rules on folders of show databases: the list, the move with the INI key, a
// database held by another station, the search and the purge.
#include "tools/basescout/scout.h"

#include "platform/dao/dao.h"
#include "platform/profile/profile.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/sidefile/tests/supplant.h"
#include "schema/create.h"
#include "schema/showdb.h"
#include "tools/baseprobe/probe.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>

#include <sys/stat.h>

namespace {

void Sql(dao::Database& db, const QString& sql, const QVariantList& params = {}) {
    db.Execute(sql, params, dao::dbFailOnError);
}

void Show(const QString& path, int version, const QString& association, const QString& connect = {}) {
    dao::Database db = schema::CreateDatabase(path, schema::ShowDatabase(), connect);
    Sql(db, "DELETE FROM Tables WHERE Pos = 'MP' AND Arg IN ('VERSION', 'VOLYRA')");
    if (version) Sql(db, "INSERT INTO Tables (Pos, Arg, Nbr) VALUES ('MP', 'VERSION', ?)", {version});
    if (!association.isEmpty())
        Sql(db, "INSERT INTO Tables (Pos, Arg, Txt, Nbr) VALUES ('MP', 'VOLYRA', ?, 0)", {association});
}

void Ecrit(const QString& path, const QByteArray& contenu = "x") {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenu);
}

// Another station that holds `path` open until it is let go.
void Tient(QProcess& station, const QString& path) {
    station.start(QStringLiteral(STATION), {"hold", path, "shared"});
    ASSERT_TRUE(station.waitForReadyRead(10000));
    ASSERT_EQ(station.readLine().trimmed(), "ouvert");
}
void Lache(QProcess& station) {
    station.write("\n");
    station.closeWriteChannel();
    ASSERT_TRUE(station.waitForFinished(10000));
}

// A show whose rows all hold the number of the commit that wrote them: 2000 rows of 800 bytes
// each, enough for a write of all of them to reach the file before its commit.
constexpr int kLignes = 2000;
void ShowEcrite(const QString& path, int commit, const QString& connect = {}) {
    Show(path, 407, "Club", connect);
    dao::Database db = dao::DBEngine::OpenDatabase(path, false, false, connect);
    dao::Transaction t(db, true);
    Sql(db,
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO Tables (Pos, Arg, Nbr, Txt, [ON]) SELECT 'ZZ', printf('%05d', i), ?, printf('%0800d', "
        "?), 0 "
        "FROM n",
        {kLignes, commit, commit});
    t.Commit();
}

// Another station rewrites every row of `path` in a write whose pages reach the file, and is
// killed before its commit: the journal stays beside the show for the next opening to play back.
void LaisseEnPlein(const QString& path, const QString& connect = {}) {
    QProcess station;
    station.start(QStringLiteral(STATION),
                  {"pending", path, connect,
                   "UPDATE Tables SET Nbr = -1, Txt = printf('%0800d', -1) WHERE Pos = 'ZZ'"});
    ASSERT_TRUE(station.waitForReadyRead(60000)) << station.readAllStandardError().toStdString();
    ASSERT_EQ(station.readLine().trimmed(), "ecrit") << station.readAllStandardError().toStdString();
    station.kill();
    ASSERT_TRUE(station.waitForFinished(60000));
    ASSERT_GT(QFileInfo(path + "-journal").size(), 0);
}

// The commit that every row of `path` holds; a text that tells what else it holds.
QString UnCommit(const QString& path, int commit) {
    try {
        dao::Database db = dao::DBEngine::OpenDatabase(path, false, true);
        QSet<QString> vus;
        dao::Recordset rs = db.OpenRecordset("SELECT DISTINCT Nbr, Txt FROM Tables WHERE Pos = 'ZZ'");
        for (; !rs.Eof(); rs.MoveNext())
            vus.insert(rs.Value(0).toString() + "/" + QString::number(rs.Value(1).toString().toLongLong()));
        const qint64 lignes = db.Scalar("SELECT COUNT(*) FROM Tables WHERE Pos = 'ZZ'").toLongLong();
        const QString integrite = db.Scalar("PRAGMA integrity_check").toString();
        const QString attendu = QString::number(commit) + "/" + QString::number(commit);
        if (vus == QSet<QString>{attendu} && lignes == kLignes && integrite == "ok") return {};
        return QStringLiteral("%1 rows of the commits %2, integrity %3")
            .arg(lignes)
            .arg(QStringList(vus.begin(), vus.end()).join(' '), integrite);
    } catch (const dao::Error& e) {
        return QStringLiteral("unreadable: %1 %2").arg(e.Number()).arg(e.Description());
    }
}

// The files that stand under the name of the show `nom` in `dossier`, but its presence and
// queue files, which this layer keeps beside a name for as long as the folder lives.
QStringList Restes(const QString& dossier, const QString& nom, bool presence = false) {
    QStringList l = QDir(dossier).entryList({nom + "*"}, QDir::Files | QDir::Hidden | QDir::System);
    if (!presence) l.removeIf([&](const QString& f) { return f == nom + ".lck" || f == nom + ".queue"; });
    return l;
}

bool MemeSysteme(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

class Dossiers : public ::testing::Test {
protected:
    IsolatedHome home;
    QString pgm = home.folder("Pgm");
    QString docs = home.folder("Documents/Volyra");
    QString ini = pgm + "Volyra.INI";
};

TEST_F(Dossiers, ListsShowDatabasesWithTheirVersionsAndLeavesOutOthers) {
    Show(pgm + "Expo2025.mdb", 406, "Club de Rennes");
    Show(pgm + "Expo2026.MDB", 407, "");
    Show(pgm + "Protegee.mdb", 407, "Secret", ";pwd=abc");
    {
        dao::Database autre = dao::DBEngine::CreateDatabase(pgm + "Autre.mdb");
        dao::TableDef tables("Tables");
        tables.Fields = {dao::Field("Pos", dao::dbText, 2)};
        autre.CreateTable(tables);
    }
    Ecrit(pgm + "Casse.mdb", "pas une base");
    Ecrit(pgm + "Notes.txt");

    std::vector<ModBaseScout::LigneBase> lignes = ModBaseScout::ListeBases(pgm);
    ASSERT_EQ(lignes.size(), 2u);
    std::sort(lignes.begin(), lignes.end(), [](auto& a, auto& b) { return a.Nom < b.Nom; });
    EXPECT_EQ(lignes[0].Nom, "Expo2025.mdb");
    EXPECT_EQ(lignes[0].Version, 406);
    EXPECT_EQ(lignes[0].Association, "Club de Rennes");
    EXPECT_FALSE(lignes[0].Access.isEmpty());
    EXPECT_TRUE(lignes[0].Date.isValid());
    EXPECT_EQ(lignes[1].Nom, "Expo2026.MDB");
    EXPECT_EQ(lignes[1].Version, 407);
    EXPECT_EQ(lignes[1].Association, "?");

    const auto logs = ModBaseScout::ListeLogs(pgm);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].Nom, "Notes.txt");
    EXPECT_TRUE(ModBaseScout::ListeBases(home.folder("Vide")).empty());
}

TEST_F(Dossiers, MovingTheCurrentDatabaseRewritesFichierAndNoKeepsBothFiles) {
    Show(pgm + "Expo2026.mdb", 407, "Club");
    Show(pgm + "Expo2025.mdb", 406, "Club");
    Ecrit(docs + "Expo2025.mdb", "la sienne");
    ASSERT_TRUE(profile::WritePrivateProfileString("VOLYRA", "Fichier", (pgm + "EXPO2026.MDB"), ini));

    int questions = 0;
    const ModBaseScout::Deplacement r = ModBaseScout::DeplaceFichiers(
        pgm, docs, {"Expo2025.mdb", "Expo2026.mdb"}, ini, [&](const QString& nom) {
            ++questions;
            EXPECT_EQ(nom, "Expo2025.mdb");
            return false;
        });
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(r.Deplaces, QStringList{"Expo2026.mdb"});
    EXPECT_TRUE(r.Refus.isEmpty()) << r.Refus.join("\n").toStdString();
    EXPECT_TRUE(r.IniReecrit);
    EXPECT_EQ(profile::GetPrivateProfileString("VOLYRA", "Fichier", "", 2048, ini), docs + "Expo2026.mdb");
    EXPECT_TRUE(QFile::exists(docs + "Expo2026.mdb"));
    EXPECT_FALSE(QFile::exists(pgm + "Expo2026.mdb"));
    EXPECT_TRUE(QFile::exists(pgm + "Expo2025.mdb"));
    QFile sienne(docs + "Expo2025.mdb");
    ASSERT_TRUE(sienne.open(QIODevice::ReadOnly));
    EXPECT_EQ(sienne.readAll(), "la sienne");

    // Yes replaces; another database leaves the INI alone.
    const ModBaseScout::Deplacement oui =
        ModBaseScout::DeplaceFichiers(pgm, docs, {"Expo2025.mdb"}, ini, [](const QString&) { return true; });
    EXPECT_EQ(oui.Deplaces, QStringList{"Expo2025.mdb"});
    EXPECT_FALSE(oui.IniReecrit);
    EXPECT_EQ(ModBaseScout::ListeBases(docs).size(), 2u);
    EXPECT_EQ(profile::GetPrivateProfileString("VOLYRA", "Fichier", "", 2048, ini), docs + "Expo2026.mdb");

    // The log mode moves text files, and leaves no lock file beside them.
    Ecrit(pgm + "Notes.txt");
    EXPECT_EQ(ModBaseScout::DeplaceFichiers(pgm, docs, {"Notes.txt"}, ini, {}).Deplaces,
              QStringList{"Notes.txt"});
    EXPECT_TRUE(QFile::exists(docs + "Notes.txt"));
    EXPECT_TRUE(QDir(pgm).entryList({"Notes*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// In a shared folder, another account links a file of its own at the name of the show as it moves
// over the one at the destination, on a file system that exchanges and on one that cannot: the
// link never takes the destination's name, the file there stays whole, and the refusal says why.
TEST_F(Dossiers, ALinkPutAtTheShowsNameAsItMovesNeverTakesTheDestinationsName) {
    const QString theirs = pgm + "theirs";
    Ecrit(theirs, "leur fichier");
    for (const planted::Supplant& c : planted::Supplants()) {
        SCOPED_TRACE(c.what);
        Show(pgm + "Expo2025.mdb", 406, "Club");
        Ecrit(docs + "Expo2025.mdb", "la sienne");
        ModBaseScout::Deplacement r;
        {
            const QByteArray de = QFile::encodeName(pgm + "Expo2025.mdb");
            const planted::Supplanter autre(c.refused, theirs, [&](const QByteArray& t) { return t == de; });
            r = ModBaseScout::DeplaceFichiers(pgm, docs, {"Expo2025.mdb"}, ini,
                                              [](const QString&) { return true; });
            EXPECT_EQ(autre.Played(), 1);
        }
        EXPECT_TRUE(r.Deplaces.isEmpty());
        EXPECT_EQ(r.Refus,
                  QStringList{"Impossible de déplacer " + QDir::toNativeSeparators(pgm + "Expo2025.mdb") +
                              " : un autre fichier a été mis à son nom pendant le déplacement (un lien ou "
                              "un fichier mis par un autre programme ou un autre compte), rien n'a été "
                              "déplacé"});
        EXPECT_FALSE(QFileInfo(docs + "Expo2025.mdb").isSymLink());
        QFile sienne(docs + "Expo2025.mdb");
        ASSERT_TRUE(sienne.open(QIODevice::ReadOnly));
        EXPECT_EQ(sienne.readAll(), "la sienne");
        QFile leur(theirs);
        ASSERT_TRUE(leur.open(QIODevice::ReadOnly));
        EXPECT_EQ(leur.readAll(), "leur fichier");
        EXPECT_EQ(Restes(docs, "Expo2025.mdb"), QStringList{"Expo2025.mdb"});
        QFile::remove(pgm + "Expo2025.mdb");
    }
}

// The documents folder given as a link to the show's own folder: nothing moves, and the refusal says
// why (the same file under two names), not that another station has the show open.
TEST_F(Dossiers, AMoveIntoTheShowsOwnFolderThroughALinkSaysWhy) {
    Show(pgm + "Expo2026.mdb", 407, "Club");
    const QString lien = home.folder("Liens") + "Pgm";
    ASSERT_TRUE(QFile::link(QDir::cleanPath(pgm), lien));
    const ModBaseScout::Deplacement r =
        ModBaseScout::DeplaceFichiers(pgm, lien, {"Expo2026.mdb"}, ini, [](const QString&) { return true; });
    EXPECT_TRUE(r.Deplaces.isEmpty());
    ASSERT_EQ(r.Refus.size(), 1);
    EXPECT_TRUE(r.Refus[0].contains(QStringLiteral("le même fichier"))) << r.Refus[0].toStdString();
    EXPECT_FALSE(r.Refus[0].contains(QStringLiteral("autre poste"))) << r.Refus[0].toStdString();
    EXPECT_EQ(ModBaseScout::ListeBases(pgm).size(), 1u);
}

// A show listed through a link (kept on another disk, reached from the program's folder) is the
// show that moves, on one file system or across two: the link goes, nothing is left behind it.
TEST_F(Dossiers, AShowListedThroughALinkMovesItselfAndTheLinkGoes) {
    QTemporaryDir shm(QStringLiteral("/dev/shm/basescout-XXXXXX"));
    struct Cas {
        const char* nom;
        QString ailleurs;
    };
    std::vector<Cas> cas{{"same file system", home.folder("Disque")}};
    if (shm.isValid() && !MemeSysteme(shm.path(), docs))
        cas.push_back({"across file systems", shm.path() + "/"});
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString vraie = c.ailleurs + "Expo2026.mdb", lien = pgm + "Expo2026.mdb";
        ShowEcrite(vraie, 7);
        ASSERT_TRUE(QFile::link(vraie, lien));
        profile::WritePrivateProfileString("VOLYRA", "Fichier", lien, ini);
        const ModBaseScout::Deplacement r = ModBaseScout::DeplaceFichiers(
            pgm, docs, {"Expo2026.mdb"}, ini, [](const QString&) { return true; });
        EXPECT_EQ(r.Deplaces, QStringList{"Expo2026.mdb"}) << r.Refus.join("\n").toStdString();
        EXPECT_TRUE(r.Refus.isEmpty()) << r.Refus.join("\n").toStdString();
        const QFileInfo arrivee(docs + "Expo2026.mdb");
        EXPECT_TRUE(arrivee.isFile() && !arrivee.isSymLink());
        EXPECT_EQ(UnCommit(docs + "Expo2026.mdb", 7), QString());
        EXPECT_FALSE(QFileInfo(lien).exists() || QFileInfo(lien).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(vraie));
        EXPECT_TRUE(r.IniReecrit);
        QFile::remove(docs + "Expo2026.mdb");
    }
}

TEST_F(Dossiers, ADatabaseOpenOnAnotherStationIsNotMoved) {
    Show(pgm + "Expo2026.mdb", 407, "Club");
    Show(pgm + "Libre.mdb", 407, "Club");
    QProcess station;
    ASSERT_NO_FATAL_FAILURE(Tient(station, pgm + "Expo2026.mdb"));

    const ModBaseScout::Deplacement r =
        ModBaseScout::DeplaceFichiers(pgm, docs, {"Expo2026.mdb", "Libre.mdb"}, ini, {});
    EXPECT_EQ(r.Deplaces, QStringList{"Libre.mdb"});
    ASSERT_EQ(r.Refus.size(), 1);
    EXPECT_TRUE(r.Refus[0].contains("autre poste")) << r.Refus[0].toStdString();
    EXPECT_TRUE(QFile::exists(pgm + "Expo2026.mdb"));
    EXPECT_FALSE(QFile::exists(docs + "Expo2026.mdb"));

    ASSERT_NO_FATAL_FAILURE(Lache(station));
    EXPECT_EQ(ModBaseScout::DeplaceFichiers(pgm, docs, {"Expo2026.mdb"}, ini, {}).Deplaces,
              QStringList{"Expo2026.mdb"});
}

TEST_F(Dossiers, ADestinationOpenOnAnotherStationIsNotReplaced) {
    Show(pgm + "Expo2026.mdb", 407, "Nouvelle");
    Show(docs + "Expo2026.mdb", 406, "Ouverte");
    QProcess station;
    ASSERT_NO_FATAL_FAILURE(Tient(station, docs + "Expo2026.mdb"));

    int questions = 0;
    const ModBaseScout::Deplacement r =
        ModBaseScout::DeplaceFichiers(pgm, docs, {"Expo2026.mdb"}, ini, [&](const QString&) {
            ++questions;
            return true;
        });
    EXPECT_TRUE(r.Deplaces.isEmpty());
    ASSERT_EQ(r.Refus.size(), 1);
    EXPECT_TRUE(r.Refus[0].contains("destination ouverte sur un autre poste")) << r.Refus[0].toStdString();
    EXPECT_EQ(questions, 0);
    // Both stay: the station goes on working in the file it has open, under its name.
    EXPECT_TRUE(QFile::exists(pgm + "Expo2026.mdb"));
    {
        dao::Database db = dao::DBEngine::OpenDatabase(docs + "Expo2026.mdb", false, true);
        EXPECT_EQ(db.Scalar("SELECT Txt FROM Tables WHERE Pos = 'MP' AND Arg = 'VOLYRA'").toString(),
                  "Ouverte");
    }

    ASSERT_NO_FATAL_FAILURE(Lache(station));
    EXPECT_EQ(
        ModBaseScout::DeplaceFichiers(pgm, docs, {"Expo2026.mdb"}, ini, [](const QString&) { return true; })
            .Deplaces,
        QStringList{"Expo2026.mdb"});
}

// A station killed in the middle of a commit leaves its journal beside the show: the show moves
// at its last commit, with no journal left in either folder. A journal left under the name it
// takes (the show it replaces was left mid-commit too) belongs to another file and is not played
// into it. Across file systems the show is copied and the source goes with its side files.
TEST_F(Dossiers, AShowLeftMidCommitMovesAtItsLastCommitAndLeavesNoJournal) {
    QTemporaryDir shm(QStringLiteral("/dev/shm/basescout-XXXXXX"));
    struct Cas {
        const char* nom;
        bool ailleurs; // the destination on another file system
        bool remplace; // a show left mid-commit stands at the destination
    };
    int n = 0;
    for (const Cas c :
         {Cas{"same file system", false, false}, Cas{"replacing a show left mid-commit", false, true},
          Cas{"another file system", true, false},
          Cas{"another file system, replacing a show left mid-commit", true, true}}) {
        SCOPED_TRACE(c.nom);
        if (c.ailleurs && (!shm.isValid() || MemeSysteme(shm.path(), pgm))) {
            std::cout << "[  SKIPPED ] " << c.nom << ": no other file system" << std::endl;
            continue;
        }
        const QString nom = QString("Expo%1.mdb").arg(n++);
        const QString dest = c.ailleurs ? shm.path() + "/" : docs;
        ShowEcrite(pgm + nom, 1);
        ASSERT_NO_FATAL_FAILURE(LaisseEnPlein(pgm + nom));
        if (c.remplace) {
            ShowEcrite(dest + nom, 7);
            ASSERT_NO_FATAL_FAILURE(LaisseEnPlein(dest + nom));
        }
        int questions = 0;
        const ModBaseScout::Deplacement r =
            ModBaseScout::DeplaceFichiers(pgm, dest, {nom}, ini, [&](const QString&) {
                ++questions;
                return true;
            });
        EXPECT_EQ(r.Deplaces, QStringList{nom});
        EXPECT_TRUE(r.Refus.isEmpty()) << r.Refus.join("\n").toStdString();
        EXPECT_EQ(questions, c.remplace ? 1 : 0);
        EXPECT_EQ(Restes(pgm, nom, true), QStringList());
        EXPECT_EQ(Restes(dest, nom), QStringList{nom});
        EXPECT_EQ(UnCommit(dest + nom, 1), QString());
        baseprobe::Probe probe;
        EXPECT_TRUE(probe.CmdOk_Click(dest + nom));
        EXPECT_FALSE(probe.Erreur()) << probe.Report().join("\n").toStdString();
        EXPECT_EQ(Restes(dest, nom), QStringList{nom});
    }
}

// A protected show left mid-commit cannot be brought to its last commit without its password:
// it stays where it is with its journal, and says why.
TEST_F(Dossiers, AProtectedShowLeftMidCommitStaysWithItsJournal) {
    ShowEcrite(pgm + "Secret.mdb", 1, ";pwd=abc");
    ASSERT_NO_FATAL_FAILURE(LaisseEnPlein(pgm + "Secret.mdb", ";pwd=abc"));
    const qint64 journal = QFileInfo(pgm + "Secret.mdb-journal").size();

    const ModBaseScout::Deplacement r = ModBaseScout::DeplaceFichiers(pgm, docs, {"Secret.mdb"}, ini, {});
    EXPECT_TRUE(r.Deplaces.isEmpty());
    ASSERT_EQ(r.Refus.size(), 1);
    EXPECT_TRUE(r.Refus[0].contains("journal d'une écriture interrompue")) << r.Refus[0].toStdString();
    EXPECT_EQ(Restes(docs, "Secret.mdb"), QStringList());
    EXPECT_EQ(QFileInfo(pgm + "Secret.mdb-journal").size(), journal);
    {
        dao::Database db = dao::DBEngine::OpenDatabase(pgm + "Secret.mdb", false, true, ";pwd=abc");
        EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM Tables WHERE Pos = 'ZZ' AND Nbr = 1").toLongLong(),
                  kLignes);
    }
    // Once opened with its password, it moves.
    EXPECT_EQ(ModBaseScout::DeplaceFichiers(pgm, docs, {"Secret.mdb"}, ini, {}).Deplaces,
              QStringList{"Secret.mdb"});
    EXPECT_EQ(Restes(pgm, "Secret.mdb", true), QStringList());
}

// The search window's user may drop a source rather than move it: not while another station has
// it open; once it is free, it goes with its side files.
TEST_F(Dossiers, ASourceIsDeletedOnlyOnceNoStationHasItOpen) {
    Show(pgm + "Expo2026.mdb", 407, "Club");
    QProcess station;
    ASSERT_NO_FATAL_FAILURE(Tient(station, pgm + "Expo2026.mdb"));
    const QString refus = ModBaseScout::SupprimeSource(pgm + "Expo2026.mdb");
    EXPECT_TRUE(refus.contains("ouverte sur un autre poste")) << refus.toStdString();
    EXPECT_TRUE(QFile::exists(pgm + "Expo2026.mdb"));

    ASSERT_NO_FATAL_FAILURE(Lache(station));
    EXPECT_EQ(ModBaseScout::SupprimeSource(pgm + "Expo2026.mdb"), QString());
    EXPECT_EQ(Restes(pgm, "Expo2026.mdb", true), QStringList());
}

TEST_F(Dossiers, SearchWalksTheTreeSkipsTheDocumentsFolderAndSumsIn64Bits) {
    const QString racine = home.folder("Disque");
    home.folder("Disque/A/B");
    home.folder("Disque/Volyra");
    Ecrit(racine + "Log_Janvier.txt");
    Ecrit(racine + "A/B/LOG_fevrier.TXT", "abc");
    Ecrit(racine + "Volyra/Log_Mars.txt");
    Ecrit(racine + "A/Autre.txt");
    {
        QFile gros(racine + "A/Log_Gros.txt"); // sparse: 3 GiB without the disk space
        ASSERT_TRUE(gros.open(QIODevice::WriteOnly));
        ASSERT_TRUE(gros.resize(3LL << 30));
    }
    QStringList trouves, refuses, entres;
    ModBaseScout::Recherche r;
    r.Exclu = racine + "Volyra";
    r.Fichier = [&](const ModBaseScout::Trouve& t) {
        trouves << QDir(racine).relativeFilePath(t.Chemin + "/" + t.Nom);
    };
    r.Refuse = [&](const QString& d) { refuses << d; };
    r.Entre = [&](const QString& d) { entres << QDir(racine).relativeFilePath(d); };
    const qint64 total = ModBaseScout::FindFile(racine, ModBaseScout::MotifType(2), r);
    EXPECT_EQ(total, (3LL << 30) + 4);
    EXPECT_EQ(trouves, (QStringList{"Log_Janvier.txt", "A/Log_Gros.txt", "A/B/LOG_fevrier.TXT"}));
    EXPECT_EQ(refuses.size(), 1);
    EXPECT_EQ(entres, (QStringList{".", "A", "A/B", "Volyra"}));

    // Cancelled after the first file: nothing more is listed.
    trouves.clear();
    r.Annule = [&] { return !trouves.isEmpty(); };
    ModBaseScout::FindFile(racine, ModBaseScout::MotifType(2), r);
    EXPECT_EQ(trouves, QStringList{"Log_Janvier.txt"});
}

TEST(Purge, OnlyTheSystemsOwnOldLogAndMailFiles) {
    const QDateTime veille(QDate(2021, 12, 31), QTime(23, 59, 59));
    const QDateTime jour(QDate(2022, 1, 1), QTime(0, 0));
    struct Cas {
        QString nom;
        QDateTime creation;
        bool purge;
    };
    const std::vector<Cas> cas{{"Log_VolyIO012021.TXT", veille, true},
                               {"log_sortie.txt", veille, true},
                               {"Mail20211231_120000.XML", veille, true},
                               {"Log_Jour.txt", jour, false},
                               {"Rapport.txt", veille, false},
                               {"Commandes.xml", veille, false},
                               {"Log_SansDate.txt", QDateTime(), false}};
    std::vector<ModBaseScout::Trouve> lignes;
    QStringList attendus;
    for (const Cas& c : cas) {
        lignes.push_back({"/d", c.nom, {}, c.creation, c.creation, c.creation});
        if (c.purge) attendus << "/d/" + c.nom;
    }
    EXPECT_EQ(ModBaseScout::APurger(lignes, 2022), attendus);
}

} // namespace

// A move to another file system replaces the file at the destination only once the copy takes its
// name: a copy that fails leaves the destination and the source as they were.
TEST_F(Dossiers, AMoveAcrossFileSystemsThatFailsKeepsTheDestination) {
    QTemporaryDir shm(QStringLiteral("/dev/shm/basescout-XXXXXX"));
    if (!shm.isValid() || MemeSysteme(shm.path(), pgm)) GTEST_SKIP() << "no second file system";
    const QString dest = shm.path() + "/";
    // A source that cannot be read as a file: its copy fails once the destination would be gone.
    ASSERT_TRUE(QDir().mkpath(pgm + "Notes.txt"));
    Ecrit(dest + "Notes.txt", "la sienne");
    const ModBaseScout::Deplacement r =
        ModBaseScout::DeplaceFichiers(pgm, dest, {"Notes.txt"}, ini, [](const QString&) { return true; });
    EXPECT_TRUE(r.Deplaces.isEmpty());
    EXPECT_EQ(r.Refus.size(), 1) << r.Refus.join("\n").toStdString();
    QFile sienne(dest + "Notes.txt");
    ASSERT_TRUE(sienne.open(QIODevice::ReadOnly));
    EXPECT_EQ(sienne.readAll(), "la sienne");
    EXPECT_TRUE(QFileInfo(pgm + "Notes.txt").isDir());
    EXPECT_TRUE(QDir(shm.path()).entryList({"*.volyra-*"}, QDir::Files | QDir::Hidden).isEmpty());
}
