/*
 * Checks the transfer rules without the window: number formats, re-coding and collisions, then
 * whole copies between two databases on disk. The copy tests share one sequence: CopieBase makes
 * an empty target, the source is opened read-only, Etape5 copies the tables under the given
 * options, and queries compare the two sides. Etape5 returns its warnings as a list and calls a
 * progress callback whose false result cancels the run. Further tests disturb that sequence with
 * another process, a killed writer, a cancellation or a changed target structure.
 */
#include "tools/transfert/tests/fixture.h"
#include "tools/transfert/transfert.h"

#include "core/common/gestionerr.h"
#include "tools/baseprobe/probe.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace transfert_test;

namespace {

// Keeps the tables whose Attributes are 0, which leaves out system tables. The order is kept, so
// comparing two such lists also compares the order of the tables.
QStringList Noms(const std::vector<dao::TableDef>& defs) {
    QStringList out;
    for (const auto& d : defs)
        if (d.Attributes == 0) out << d.Name;
    return out;
}

TEST(TransfertCodes, FormatNumeroAndStep) {
    // Each row holds the value, the width, the number of decimals and the expected text. Too many
    // digits lose the leading ones, so 12345 in width 4 gives "2345". Decimals are kept without a
    // point: 1.5 with one decimal becomes 15, then "0015".
    const std::vector<std::tuple<double, int, int, QString>> numeros{
        {7, 4, 0, "0007"}, {12345, 4, 0, "2345"}, {3, 2, 0, "03"}, {1.5, 4, 1, "0015"}};
    for (const auto& [v, largeur, decimales, attendu] : numeros)
        EXPECT_EQ(ModTransfert::FormatNumero(v, largeur, decimales), attendu) << v;
    // 1000 / n, a half going to the even number, never below 1.
    const std::vector<std::pair<int, int>> pas{{1, 1000}, {3, 333},  {7, 143},  {16, 62},
                                               {400, 2},  {1999, 1}, {2000, 1}, {9000, 1}};
    // The halves are the cases to watch: 1000 / 16 = 62.5 gives 62 and 1000 / 400 = 2.5 gives 2.
    // For 2000 the result 0.5 would round to 0 and give each race the same number, so it is raised
    // to 1.
    for (const auto& [n, attendu] : pas) EXPECT_EQ(ModTransfert::PasRenumerotation(n), attendu) << n;
}

TEST(TransfertCodes, TreeRecodingAndCollisions) {
    using ModRecodage::Noeud;
    std::vector<Noeud> arbre{{"1", "1", "Grandes", true},
                             {"10", "10", "Coqs", false},
                             {"11", "11", "Poules", false},
                             {"2", "2", "Naines", true},
                             {"20", "20", "Pigeons", false}};
    // Wrong lengths and blanks change nothing.
    for (const auto& [pos, code] :
         std::vector<std::pair<int, QString>>{{0, "55"}, {1, "5"}, {1, " 5"}, {0, " "}})
        EXPECT_FALSE(ModRecodage::Recode(arbre, pos, code)) << code.toStdString();
    EXPECT_EQ(ModRecodage::Texte(arbre[1]), "10  - Coqs");

    // A category takes its race groups along, up to the next category.
    ASSERT_TRUE(ModRecodage::Recode(arbre, 0, "5"));
    // Only the first character of a group changes: 10 becomes 50 and 11 becomes 51. The walk stops
    // at category 2, so 20 is untouched.
    EXPECT_EQ(arbre[1].Code, "50");
    EXPECT_EQ(arbre[2].Code, "51");
    EXPECT_EQ(arbre[4].Code, "20");
    EXPECT_TRUE(ModRecodage::Collisions(arbre).isEmpty());

    const ModRecodage::Carte carte = ModRecodage::CarteDe(arbre);
    // The pairs cover each way a code is found. 100012 follows its group 10 to 50. 190003 has no
    // group 19 in the map, so its category alone is replaced and gives 590003. 300001 has neither
    // group nor category in the map and stays, as do A1 and the empty text.
    const std::vector<std::pair<QString, QString>> codes{
        {"1", "5"},           {"10", "50"},         {"100012", "500012"}, {"110001", "510001"}, {"2", "2"},
        {"200007", "200007"}, {"190003", "590003"}, {"300001", "300001"}, {"A1", "A1"},         {"", ""}};
    for (const auto& [avant, apres] : codes)
        EXPECT_EQ(ModRecodage::NouveauCode(carte, avant), apres) << avant.toStdString();
    // The flag O of digit 1 moves to digit 5. In the short text "OO" the missing positions count
    // as N, digit 0 is not in the map and stays, and digit 1 again moves to 5.
    EXPECT_EQ(ModRecodage::NouvellesSpecialites(carte, "NONNNNNNNN"), "NNNNNONNNN");
    EXPECT_EQ(ModRecodage::NouvellesSpecialites(carte, "OO"), "ONNNNONNNN");

    // Two categories, two race groups on one code, a group whose new category does not exist:
    // each is reported, the first two items included.
    ASSERT_TRUE(ModRecodage::Recode(arbre, 3, "5"));
    ASSERT_TRUE(ModRecodage::Recode(arbre, 1, "51"));
    ASSERT_TRUE(ModRecodage::Recode(arbre, 4, "70"));
    const QStringList rapport = ModRecodage::Collisions(arbre);
    EXPECT_TRUE(rapport.contains("Existe déja 5")) << rapport.join("|").toStdString();
    EXPECT_TRUE(rapport.contains("Existe déja 51")) << rapport.join("|").toStdString();
    EXPECT_TRUE(rapport.contains("Groupe 70 sans catégorie 7")) << rapport.join("|").toStdString();
}

TEST(TransfertCodes, CollisionsComeInTheOrderOfTheWalkOfTheNewTree) {
    using ModRecodage::Noeud;
    const std::vector<Noeud> depart{{"1", "1", "Grandes", true},
                                    {"10", "10", "Coqs", false},
                                    {"11", "11", "Poules", false},
                                    {"2", "2", "Naines", true},
                                    {"20", "20", "Pigeons", false}};
    // Each case starts from a new copy of depart, applies its re-codings in order and expects the
    // complete report. Comparing the whole list checks the order and shows that no extra line is
    // reported.
    struct Cas {
        std::vector<std::pair<int, QString>> recodages;
        QStringList rapport;
    } cas[] = {
        // Category 1 becomes 2: its race group 10 becomes 20, met under the first category 2.
        {{{0, "2"}}, {"Existe déja 20", "Existe déja 2"}},
        // Two race groups on 11, then a category given twice.
        {{{1, "11"}, {3, "1"}}, {"Existe déja 11", "Existe déja 1"}},
        // A race group under no category holds back the ones after it: they are still tested.
        {{{1, "05"}, {4, "05"}},
         {"Groupe 05 sans catégorie 0", "Existe déja 05", "Groupe 05 sans catégorie 0"}},
    };
    // For the second case, category 2 becomes 1 and its group 20 becomes 10. The walk of the first
    // category 1 meets 10, 11 and 11 again, and reports 11; the second category 1 is reported
    // after it. In the third case both groups end on 05 with no category 0, so the second one
    // yields two lines, its collision and its missing category.
    for (const Cas& c : cas) {
        std::vector<Noeud> arbre = depart;
        for (const auto& [pos, code] : c.recodages) ASSERT_TRUE(ModRecodage::Recode(arbre, pos, code));
        EXPECT_EQ(ModRecodage::Collisions(arbre), c.rapport)
            << ModRecodage::Collisions(arbre).join("|").toStdString();
    }
}

TEST_F(TransfertShow, TreeOfTheShowWithAMissingCategory) {
    {
        dao::Database db = dao::DBEngine::OpenDatabase(source);
        // Group 30 is added without a category 3, so the tree has to supply that parent itself,
        // placed just before its group.
        Sql(db, "INSERT INTO Categorie (CodeCat, NomCat) VALUES ('30', 'Canards')");
    }
    dao::Database db = dao::DBEngine::OpenDatabase(source);
    QStringList textes;
    for (const auto& n : ModRecodage::ChargeArbre(db)) textes << ModRecodage::Texte(n);
    EXPECT_EQ(textes, QStringList({"1  - Grandes races", "10  - Coqs", "11  - Poules", "2  - Naines",
                                   "20  - Pigeons", "3  - Erreur Catégorie introuvable", "30  - Canards"}));
}

TEST_F(TransfertShow, VersionAndSameFile) {
    dao::Database db = dao::DBEngine::OpenDatabase(source);
    // The version is read from a row of Tables. Once that row is deleted below, the answer is 0
    // rather than an error, and MessageVersion(0, ...) turns 0 into the upgrade message.
    EXPECT_EQ(ModTransfert::VersionBase(db), 407);
    EXPECT_EQ(ModTransfert::MessageVersion(407, source), "");
    EXPECT_EQ(ModTransfert::MessageVersion(0, source),
              "Cette base de donnée est à la version 0 le programme est à la version 407\n\n"
              "Executer le programme SchemaLift pour mettre à niveau votre base de donnée\n\n" +
                  source);
    Sql(db, "DELETE FROM Tables WHERE Pos = 'MP'");
    EXPECT_EQ(ModTransfert::VersionBase(db), 0);

    // One file under other spellings, a link to it; a file not made yet.
    ASSERT_TRUE(QFile::link(source, folder + "lien.mdb"));
    // Path clean-up settles the first case, and the second needs the link followed to its target.
    // In the last case neither name exists on disk, so the paths themselves are compared, without
    // regard to case.
    EXPECT_TRUE(ModTransfert::MemeFichier(source, folder + "../Expo/Expo2025.mdb"));
    EXPECT_TRUE(ModTransfert::MemeFichier(source, folder + "lien.mdb"));
    EXPECT_FALSE(ModTransfert::MemeFichier(source, cible));
    EXPECT_TRUE(ModTransfert::MemeFichier(cible, folder + "./EXPO2026.MDB"));
}

TEST_F(TransfertShow, NewDatabaseHasTheStructureOfTheCurrentOne) {
    // CopieBase takes over tables, fields, indexes, relations and the version property but no
    // rows: Societe is filled in the source and empty in the copy.
    ModTransfert::CopieBase(source, cible);
    dao::Database src = dao::DBEngine::OpenDatabase(source);
    dao::Database copie = dao::DBEngine::OpenDatabase(cible);
    EXPECT_EQ(Noms(copie.TableDefs()), Noms(src.TableDefs()));
    for (const auto& def : src.TableDefs()) {
        if (def.Attributes != 0) continue;
        const dao::TableDef c = copie.GetTableDef(def.Name);
        ASSERT_EQ(c.Fields.size(), def.Fields.size()) << def.Name.toStdString();
        // Fields are compared by position, not looked up by name, because Etape5 also matches them
        // by position and warns when the names differ.
        for (size_t i = 0; i < def.Fields.size(); ++i) {
            EXPECT_EQ(c.Fields[i].Name, def.Fields[i].Name);
            EXPECT_EQ(c.Fields[i].Type, def.Fields[i].Type);
            EXPECT_EQ(c.Fields[i].Attributes, def.Fields[i].Attributes) << def.Fields[i].Name.toStdString();
        }
        ASSERT_EQ(c.Indexes.size(), def.Indexes.size()) << def.Name.toStdString();
        for (size_t i = 0; i < def.Indexes.size(); ++i)
            EXPECT_EQ(c.Indexes[i].fieldNames(), def.Indexes[i].fieldNames());
    }
    ASSERT_EQ(copie.Relations().size(), src.Relations().size());
    EXPECT_EQ(copie.GetProperty("VersionVoly").toInt(), 47);
    EXPECT_EQ(Valeur(copie, "SELECT COUNT(*) FROM Societe").toInt(), 0);
    copie.Close();
    // The copy is closed first, then examined by the consistency probe. A report line passes if it
    // is about row counts, or if it mentions no field, index or table.
    baseprobe::Probe probe;
    probe.CmdOk_Click(cible);
    // A new database holds no rows: only the row counts of the label layouts may differ.
    for (const QString& ligne : probe.Report())
        EXPECT_TRUE(ligne.contains("enregistrements") ||
                    !(ligne.contains("Champ") || ligne.contains("Index") || ligne.contains("Table")))
            << ligne.toStdString();

    // A file already there is never replaced.
    try {
        // The target exists from the first call, so the second must raise 3204, the DAO error for
        // a database that already exists. The ADD_FAILURE line is reached if the call returns
        // normally.
        ModTransfert::CopieBase(source, cible);
        ADD_FAILURE() << "replaced";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.Number(), 3204);
    }
}

TEST_F(TransfertShow, TransferKeepsEveryRowAndRecodes) {
    ModTransfert::CopieBase(source, cible);
    // The last argument opens the source read-only: a transfer reads the current show and writes
    // to the copy.
    dao::Database src = dao::DBEngine::OpenDatabase(source, false, true);
    dao::Database copie = dao::DBEngine::OpenDatabase(cible);
    std::vector<ModRecodage::Noeud> arbre = ModRecodage::ChargeArbre(src);
    // Category 1 becomes 5, so groups 10 and 11 become 50 and 51 in the map, and races and
    // registrations follow them.
    ASSERT_TRUE(ModRecodage::Recode(arbre, 0, "5"));
    ModTransfert::Options options;
    options.Carte = ModRecodage::CarteDe(arbre);
    QStringList statuts;
    const QStringList avertissements =
        ModTransfert::Etape5(src, copie, options, [&](const QString& s, float p) {
            if (statuts.isEmpty() || statuts.last() != s) statuts << s;
            EXPECT_LE(p, 100.0f);
            return true;
        });
    EXPECT_TRUE(avertissements.isEmpty()) << avertissements.join("\n").toStdString();
    EXPECT_EQ(statuts.first(), "Table des Tables");
    EXPECT_TRUE(statuts.contains("Table Bague"));

    // Race 100012 is 500012 wherever it stands; the other category keeps its codes.
    EXPECT_EQ(Colonne(copie, "SELECT CodeAni FROM Animaux ORDER BY CodeAni"),
              QStringList({"200007", "500012", "500500", "501000", "510001"}));
    EXPECT_EQ(Colonne(copie, "SELECT CodeAni FROM InsDet ORDER BY Seq"),
              QStringList({"500012", "500012", "200007"}));
    EXPECT_EQ(Valeur(copie, "SELECT CodeAni FROM GpeRes").toString(), "500012");
    EXPECT_EQ(Colonne(copie, "SELECT CodeCat FROM Categorie ORDER BY CodeCat"),
              QStringList({"2", "20", "5", "50", "51"}));
    // Every field of a category goes over.
    EXPECT_EQ(Valeur(copie, "SELECT ReducMbr FROM Categorie WHERE CodeCat = '5'").toBool(), true);
    EXPECT_EQ(Valeur(copie, "SELECT NomSerVet FROM Categorie WHERE CodeCat = '5'").toString(), "Volailles");
    // The category codes of the other tables follow the same map.
    for (const QString sql :
         {"SELECT CodeCat FROM TriByCat", "SELECT Cat FROM Cat_TypeCage", "SELECT Cat FROM ParamPoint"})
        EXPECT_EQ(Valeur(copie, sql).toString(), "5") << sql.toStdString();
    // The judge's O moves from digit 1 to digit 5, in step with the category.
    EXPECT_EQ(Valeur(copie, "SELECT Spe FROM Juge").toString(), "NNNNNONNNN");

    // Autonumbers keep their values, so the rings stay on their cages and the cascades hold.
    EXPECT_EQ(Colonne(copie, "SELECT CageID FROM InsDet ORDER BY Seq"), QStringList({"47", "54", "61"}));
    EXPECT_EQ(Colonne(copie, "SELECT BagueID || '/' || CageID FROM Bague ORDER BY BagueID"),
              QStringList({"300/47", "301/54"}));
    EXPECT_EQ(Valeur(copie, "SELECT NSoc FROM Eleveur WHERE CodeEle = 5"),
              Valeur(src, "SELECT NSoc FROM Eleveur WHERE CodeEle = 5"));
    // Deleting cage 47 must take ring 300 with it through the relation and leave ring 301. This
    // changes the copy alone, and the second run below fills it again.
    Sql(copie, "DELETE FROM InsDet WHERE CageID = 47");
    EXPECT_EQ(Valeur(copie, "SELECT COUNT(*) FROM Bague").toInt(), 1);

    // Settings rows all go over, their text trimmed, Null as an empty text.
    EXPECT_EQ(Valeur(copie, "SELECT COUNT(*) FROM Tables"), Valeur(src, "SELECT COUNT(*) FROM Tables"));
    EXPECT_EQ(Valeur(copie, "SELECT Txt FROM Tables WHERE Pos = 'N°' AND Arg = 'CAGE'").toString(), "garde");
    EXPECT_EQ(Valeur(copie, "SELECT Nbr FROM Tables WHERE Pos = 'N°' AND Arg = 'CAGE'").toInt(), 57);
    const QVariant vide = Valeur(copie, "SELECT Txt FROM Tables WHERE Pos = 'PM' AND Arg = 'NUL'");
    // Both checks are needed: a Null would also read as an empty text, so the value is first shown
    // not to be Null.
    EXPECT_FALSE(vide.isNull());
    EXPECT_EQ(vide.toString(), "");
    for (const QString table : {"Eleveur", "Juge", "InsEnt", "Societe", "Etiq2", "TriCage"})
        EXPECT_EQ(Valeur(copie, "SELECT COUNT(*) FROM " + table),
                  Valeur(src, "SELECT COUNT(*) FROM " + table))
            << table.toStdString();
    copie.Close();
    // The result passes the consistency test.
    baseprobe::Probe probe;
    probe.CmdOk_Click(cible);
    EXPECT_FALSE(probe.Erreur()) << probe.Report().join("\n").toStdString();

    // A second run refills the existing database table by table.
    copie = dao::DBEngine::OpenDatabase(cible);
    // The target still holds the rows of the first run. Five races, not ten, show that a table is
    // emptied before it is refilled. The empty callback is accepted: progress is optional.
    EXPECT_TRUE(ModTransfert::Etape5(src, copie, options, {}).isEmpty());
    EXPECT_EQ(Valeur(copie, "SELECT COUNT(*) FROM Animaux").toInt(), 5);
}

TEST_F(TransfertShow, RenumberingByName) {
    {
        dao::Database db = dao::DBEngine::OpenDatabase(source);
        // XA0001 does not begin with digits, so it belongs to no group that can be renumbered. It
        // is registered too, in order to check that both places keep the code.
        Sql(db,
            "INSERT INTO Animaux (CodeAni, Nom, Tri, Taille, Champion) VALUES ('XA0001', 'Hors', 0, 'A', 0)");
        Sql(db, "INSERT INTO InsDet (CodeEle, CodeAni, Taille, Type, Seq, NCage) VALUES (5, 'XA0001', 'A', "
                "'S', 9, 9)");
    }
    ModTransfert::CopieBase(source, cible);
    dao::Database src = dao::DBEngine::OpenDatabase(source, false, true);
    dao::Database copie = dao::DBEngine::OpenDatabase(cible);
    ModTransfert::Options options;
    // No category map is set, so the categories keep their codes and the last four digits of the
    // races change. CheminCodes names the database that receives the table of old and new codes.
    options.TrieParNom = true;
    options.CheminCodes = folder + "codes.mdb";
    ASSERT_TRUE(ModTransfert::Etape5(src, copie, options, {}).isEmpty());
    // Group 10 in name order: Ardennaise, Brahma, Wyandotte: 0000, 0333, 0666.
    EXPECT_EQ(Colonne(copie, "SELECT CodeAni || ' ' || Nom FROM Animaux ORDER BY CodeAni"),
              QStringList({"100000 Ardennaise", "100333 Brahma", "100666 Wyandotte", "110000 Sussex",
                           "200000 Carneau", "XA0001 Hors"}));
    // Registrations follow their race, not its old position: 100012 is Wyandotte, third by name,
    // hence 100666 for the first two cages.
    EXPECT_EQ(Colonne(copie, "SELECT CodeAni FROM InsDet ORDER BY Seq"),
              QStringList({"100666", "100666", "200000", "XA0001"}));
    // Categories keep their codes, and the code table holds every race renumbered.
    EXPECT_EQ(Colonne(copie, "SELECT CodeCat FROM Categorie ORDER BY CodeCat"),
              QStringList({"1", "10", "11", "2", "20"}));
    EXPECT_EQ(Valeur(copie, "SELECT CodeCat FROM TriByCat").toString(), "1");
    dao::Database codes = dao::DBEngine::OpenDatabase(options.CheminCodes);
    EXPECT_EQ(Valeur(codes, "SELECT Apres FROM Code WHERE Avant = '100012'").toString(), "100666");
    // Six races exist but five are renumbered; XA0001 has no row in the code table.
    EXPECT_EQ(Valeur(codes, "SELECT COUNT(*) FROM Code").toInt(), 5);
}

TEST_F(TransfertShow, ReadsOneMomentOfTheShowWhileAnotherStationGoesOnWriting) {
    ModTransfert::CopieBase(source, cible);
    dao::Database src = dao::DBEngine::OpenDatabase(source, false, true);
    dao::Database copie = dao::DBEngine::OpenDatabase(cible);
    // Holds the other station's exit code and error text. It stays null until that process has
    // run, so the insert happens once even if the status is reported repeatedly; a result of
    // exactly "0" means success with no message.
    QString poste;
    const auto progression = [&](const QString& statut, float) {
        // While the breeders are copied, a desk registers a new breeder with his entry form.
        if (poste.isNull() && statut == "Table Eleveur") {
            QProcess station;
            station.start(QStringLiteral(STATION),
                          {"sql", source,
                           "INSERT INTO Eleveur (CodeEle, Nom, NSoc) VALUES (77, 'Nouveau', 1)",
                           "INSERT INTO InsEnt (CodeEle) VALUES (77)"});
            station.waitForFinished(20000);
            poste =
                QString::number(station.exitCode()) + QString::fromLocal8Bit(station.readAllStandardError());
        }
        return true;
    };
    const QStringList avertissements = ModTransfert::Etape5(src, copie, {}, progression);
    EXPECT_EQ(poste, "0");
    // This proves that the write really reached the show while the transfer was reading. Without
    // it, the counts of the copy below would prove nothing.
    EXPECT_EQ(Valeur(src, "SELECT COUNT(*) FROM InsEnt WHERE CodeEle = 77").toInt(), 1);
    // The copy is the show as it stood when the transfer began, every registration with its breeder.
    EXPECT_EQ(Valeur(copie, "SELECT COUNT(*) FROM Eleveur").toInt(), 2);
    // If the tables were read at different moments, form 77 could be copied without breeder 77.
    // One form and two breeders match the state before the insert.
    EXPECT_EQ(Valeur(copie, "SELECT COUNT(*) FROM InsEnt").toInt(), 1);
    // No working file is left beside the new database.
    EXPECT_TRUE(QDir(folder).entryList({"*.volyra-*"}, QDir::Files | QDir::Hidden).isEmpty())
        << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(" ").toStdString();
}

// A station killed in the middle of a write leaves its journal beside the show the transfer has
// open for reading: the transfer goes on with the show as last committed.
TEST_F(TransfertShow, GoesOnAfterAStationWasKilledMidWrite) {
    ModTransfert::CopieBase(source, cible);
    dao::Database src = dao::DBEngine::OpenDatabase(source, false, true);
    dao::Database copie = dao::DBEngine::OpenDatabase(cible);
    QProcess station;
    // The station writes 20,000 rows of 200-digit texts, about 4 MB, then one breeder, and reports
    // before any commit. Those rows and breeder 77 serve as markers: none may appear in the copy.
    station.start(
        QStringLiteral(STATION),
        {"pending", source, "",
         "INSERT INTO Tables (Pos, Arg, Txt, Nbr) WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL "
         "SELECT i + 1 FROM c WHERE i < 20000) SELECT 'ZZ', printf('%06d', i), printf('%.200d', i), 0 "
         "FROM c",
         "INSERT INTO Eleveur (CodeEle, Nom, NSoc) VALUES (77, 'Nouveau', 1)"});
    ASSERT_TRUE(station.waitForStarted(5000));
    // A read may bring part of a line, so the loop waits until a whole one has arrived; each wait
    // is limited to 20 seconds and fails the test when it runs out.
    while (!station.canReadLine())
        ASSERT_TRUE(station.waitForReadyRead(20000)) << station.readAllStandardError().toStdString();
    ASSERT_EQ(station.readLine().trimmed(), "ecrit");
    station.kill();
    ASSERT_TRUE(station.waitForFinished(5000));
    // This confirms the setting: a killed process cannot roll back, so its SQLite journal must
    // still be there when Etape5 starts.
    ASSERT_TRUE(QFile::exists(source + "-journal"));
    QStringList avertissements;
    try {
        avertissements = ModTransfert::Etape5(src, copie, {}, {});
    } catch (const dao::Error& e) {
        FAIL() << e.Number() << " " << e.Description().toStdString();
    }
    EXPECT_EQ(Valeur(copie, "SELECT COUNT(*) FROM Eleveur WHERE CodeEle = 77").toInt(), 0);
    EXPECT_EQ(Valeur(copie, "SELECT COUNT(*) FROM Eleveur").toInt(), 2);
    EXPECT_EQ(Valeur(copie, "SELECT COUNT(*) FROM Tables WHERE Pos = 'ZZ'").toInt(), 0);
}

TEST_F(TransfertShow, StopsLeaveNothingHalfWritten) {
    ModTransfert::CopieBase(source, cible);
    dao::Database src = dao::DBEngine::OpenDatabase(source, false, true);
    dao::Database copie = dao::DBEngine::OpenDatabase(cible);
    // The user stops the run at the cages: nothing is kept, not even the tables before.
    EXPECT_THROW(
        ModTransfert::Etape5(src, copie, {}, [](const QString& s, float) { return s != "Table InsDet"; }),
        ModTransfert::Annulation);
    EXPECT_EQ(Valeur(copie, "SELECT COUNT(*) FROM Tables").toInt(), 0);
    EXPECT_EQ(Valeur(copie, "SELECT COUNT(*) FROM Eleveur").toInt(), 0);

    // A group too large to renumber is refused before anything is written.
    src.Close();
    {
        dao::Database db = dao::DBEngine::OpenDatabase(source);
        dao::Transaction t(db);
        // The bound is inclusive, so the group gets one race more than MaxRacesGroupe allows. Four
        // digits give 10,000 codes, 330000 to 339999; a row with i = 10000 takes 3300a1 so that
        // its code stays unique.
        for (int i = 0; i <= ModTransfert::MaxRacesGroupe; ++i)
            Sql(db, "INSERT INTO Animaux (CodeAni, Nom, Tri, Taille, Champion) VALUES (?, ?, 0, 'A', 0)",
                {i < 10000 ? QString("33%1").arg(i, 4, 10, QChar('0')) : QString("3300a1"),
                 QString("R%1").arg(i)});
        t.Commit();
    }
    src = dao::DBEngine::OpenDatabase(source, false, true);
    ModTransfert::Options options;
    options.TrieParNom = true;
    options.CheminCodes = folder + "codes.mdb";
    try {
        ModTransfert::Etape5(src, copie, options, {});
        ADD_FAILURE() << "renumbered";
    } catch (const ModGestionErr::Erreur& e) {
        // The refusal comes as an application error naming group 33, and not as a warning in the
        // returned list; the race table of the copy stays empty.
        EXPECT_TRUE(e.Info().Description.contains("Le groupe de races 33")) << e.what();
    }
    EXPECT_EQ(Valeur(copie, "SELECT COUNT(*) FROM Animaux").toInt(), 0);
}

TEST_F(TransfertShow, FieldOrderWarning) {
    ModTransfert::CopieBase(source, cible);
    {
        dao::Database copie = dao::DBEngine::OpenDatabase(cible);
        // The names differ in case alone, which is enough for the warning: the comparison is
        // case-sensitive.
        copie.RenameField("PrixH", "CodePH", "CODEPH");
    }
    dao::Database src = dao::DBEngine::OpenDatabase(source, false, true);
    dao::Database copie = dao::DBEngine::OpenDatabase(cible);
    const QStringList avertissements = ModTransfert::Etape5(src, copie, {}, {});
    // One faulty table yields two entries, first the field that does not match and then the failed
    // table. Field numbers count from 0, so N° 1 is the second field.
    ASSERT_EQ(avertissements.size(), 2);
    EXPECT_EQ(avertissements[0], ModTransfert::AvertissementChamp("PrixH", 1, "CodePH", "CODEPH"));
    EXPECT_TRUE(avertissements[0].startsWith(
        "ATTENTION dans la table PrixH\r\nle champ N° 1\r\n'CodePH' ne correspond pas à 'CODEPH'"));
    EXPECT_EQ(avertissements[1], "Erreur copie table : PrixH");
    // The other tables are copied all the same.
    EXPECT_EQ(Valeur(copie, "SELECT COUNT(*) FROM Animaux").toInt(), 5);
}

TEST_F(TransfertShow, AFieldMissingInTheTargetIsSaidToBeMissing) {
    ModTransfert::CopieBase(source, cible);
    dao::Database src = dao::DBEngine::OpenDatabase(source, false, true);
    const std::vector<dao::Field> champs = src.GetTableDef("PrixH").Fields;
    // At least two fields are required, so that the table still has one after the last is deleted.
    ASSERT_GE(champs.size(), 2u);
    const QString dernier = champs.back().Name;
    {
        dao::Database copie = dao::DBEngine::OpenDatabase(cible);
        copie.DeleteField("PrixH", dernier);
    }
    dao::Database copie = dao::DBEngine::OpenDatabase(cible);
    const QStringList avertissements = ModTransfert::Etape5(src, copie, {}, {});
    ASSERT_EQ(avertissements.size(), 2);
    // The expected number comes from the source structure: with n fields, the last is N° n - 1.
    // The test therefore holds if PrixH gains fields.
    const QString attendu = "ATTENTION dans la table PrixH\r\nle champ N° " +
                            QString::number(champs.size() - 1) + "\r\n'" + dernier +
                            "' n'existe pas dans la base de destination\r\n\r\nCONSEIL :";
    EXPECT_TRUE(avertissements[0].startsWith(attendu)) << avertissements[0].toStdString();
    // The target has no field at this position, so the message must not quote an empty name as if
    // it were one.
    EXPECT_FALSE(avertissements[0].contains("''"));
}

} // namespace
