// The finder's rules on folders of show databases: the list, the move with the INI key, a
// database held by another station, the search and the purge.
#include "tools/basescout/scout.h"

#include "platform/dao/dao.h"
#include "platform/profile/profile.h"
#include "platform/shell/tests/isolated_home.h"
#include "schema/create.h"
#include "schema/showdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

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
