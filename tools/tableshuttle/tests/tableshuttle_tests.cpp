/*
 * Checks the table exchange from the statement texts up to the windows, on real database files in
 * a home folder of its own. The fixture builds a filled show and an empty one. exporte() creates
 * the exchange file and fills it from the first, then the tests open it with the same password and
 * either read it or import it into another show. Results are read back with plain SQL, and the log
 * file is searched for what a run reported. The log, the INI settings and tableshuttle::etat() are
 * shared by the whole process, so they are set or reset around each fixture test.
 */
#include "tools/tableshuttle/fenetres.h"
#include "tools/tableshuttle/tableshuttle.h"

#include "core/common/apiini.h"
#include "core/common/baseregistre.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/tests/legendes.h"
#include "schema/create.h"
#include "schema/showdb.h"
#include "tools/schemalift/anciennes.h"
#include "tools/schemalift/cadre.h"
#include "tools/schemalift/journal.h"
#include "tools/schemalift/lancement.h"
#include "tools/schemalift/steps/etapes.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

using namespace ModTableShuttle;

// Passes dbFailOnError so that a refused setup statement raises an error, as in DAO, instead of
// leaving the test to run on missing rows.
void Sql(dao::Database& db, const QString& sql, const QVariantList& params = {}) {
    db.Execute(sql, params, dao::dbFailOnError);
}

// Gives the first field of each row as text, in the order of the statement, and an empty list when
// there are no rows. Numbers are therefore compared as strings, and a Null reads as an empty
// string. To compare several fields at once, callers join them in the SQL with ||, where a single
// Null makes the whole line empty.
QStringList Colonne(dao::Database& db, const QString& sql) {
    QStringList out;
    dao::Recordset rs = db.OpenRecordset(sql, dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) out << rs.Value(0).toString();
    return out;
}

// The database hands out NSoc, so the key is read back by name. The name must not be in Societe
// beforehand, or the key returned could be that of the older row.
int Club(dao::Database& db, const QString& nom) {
    Sql(db, "INSERT INTO Societe (NomSoc) VALUES (?)", {nom});
    return db.Scalar("SELECT NSoc FROM Societe WHERE NomSoc = ?", {nom}).toInt();
}

// Yes/No fields are stored as -1 and 0, the values the filters compare with, so a 1 here would not
// match an Acheteur=Yes filter. The fixed town gives the exports a plain field whose value can be
// checked after the copy.
void Eleveur(dao::Database& db, int code, const QString& nom, int club, bool acheteur = false) {
    Sql(db, "INSERT INTO Eleveur (CodeEle, Nom, NSoc, Acheteur, Ville) VALUES (?, ?, ?, ?, 'Lyon')",
        {code, nom, club, acheteur ? -1 : 0});
}

TEST(TableShuttleSql, StatementsFromTheChoices) {
    struct Cas {
        FiltresEleveur filtres;
        QString texte;
        QVariantList params;
    };
    // A filter of 2 adds no condition, so the first case has no WHERE at all. In {1, 2, 0, 2, 2,
    // 2} position 0 gives Acheteur=Yes with parameter -1 and position 2 gives Mbr=No with
    // parameter 0, in that order. The third case reaches the last position, Tag2.
    const std::vector<Cas> cas{
        {{2, 2, 2, 2, 2, 2}, "SELECT Eleveur.* FROM Eleveur;", {}},
        {{1, 2, 0, 2, 2, 2},
         "SELECT Eleveur.* FROM Eleveur WHERE ((Eleveur.Acheteur=Yes) And (Eleveur.Mbr=No));",
         {-1, 0}},
        {{1, 2, 2, 2, 2, 0},
         "SELECT Eleveur.* FROM Eleveur WHERE ((Eleveur.Acheteur=Yes) And (Eleveur.Tag2=No));",
         {-1, 0}},
    };
    for (const auto& c : cas) {
        const Requete r = SQLEleveur(c.filtres);
        EXPECT_EQ(r.Texte, c.texte);
        EXPECT_EQ(r.Params, c.params);
        // Yes and No belong to the text shown to the user. The statement that runs must hold
        // neither, because its values travel in Params.
        EXPECT_FALSE(r.Sql.contains("Yes") || r.Sql.contains("No)")) << r.Sql.toStdString();
    }
    EXPECT_EQ(SQLJuge(true).Texte, "SELECT Juge.* FROM Juge WHERE (Actif=Yes);");
    EXPECT_EQ(SQLJuge(false).Texte, "SELECT Juge.* FROM Juge;");
    // A category stands for the range of race codes that begin with it: "1" covers 100000 to
    // 199999 and "3" covers 300000 to 399999. Each category adds two parameters, low bound then
    // high bound, and the ranges are joined with Or.
    EXPECT_EQ(SQLAnimaux(false, {"1", "3"}).Texte,
              "SELECT Animaux.* FROM Animaux WHERE ((Animaux.CodeAni Between '100000' And '199999') Or "
              "(Animaux.CodeAni Between '300000' And '399999'));");
    EXPECT_EQ(SQLAnimaux(false, {"1", "3"}).Params, QVariantList({"100000", "199999", "300000", "399999"}));
    // `tous` wins over the ticked categories. An empty list without `tous` also selects every
    // race, not none.
    EXPECT_EQ(SQLAnimaux(true, {"1"}).Texte, "SELECT Animaux.* FROM Animaux;");
    EXPECT_EQ(SQLAnimaux(false, {}).Texte, "SELECT Animaux.* FROM Animaux;");
    // A chosen value never becomes SQL text.
    EXPECT_FALSE(SQLAnimaux(false, {"1'"}).Sql.contains("'"));
}

// Two shows and one exchange file per test: `show` is the filled source, `autre` the empty
// destination, `fichier` the file between them, which does not exist until a test exports.
// `dialogs` supplies the answers to the program's questions and records the boxes it raised.
class Echange : public ::testing::Test {
protected:
    // Must stay the first member: the paths below are built from it, and members are initialised
    // in the order of their declaration. For the same reason `folder` comes before the three file
    // paths.
    IsolatedHome home;
    QString folder = home.folder("Expo");
    QString job = home.folder("job");
    QString show = folder + "Expo.mdb";
    QString autre = folder + "Autre.mdb";
    QString fichier = folder + "Export.EXP";
    ui::ScriptedDialogs dialogs;

    void SetUp() override {
        // The name has to be set before OuvreLog, and log() later reads the file back under this
        // same name.
        NomFichierLog = home.path() + "/shuttle.txt";
        ModGestionErr::OuvreLog(false);
        dao::Database db = schema::CreateDatabase(show, schema::ShowDatabase());
        const int rose = Club(db, "Rose");
        // The apostrophe is deliberate data: a club name pasted into a statement instead of passed
        // as a parameter would break it here.
        const int coq = Club(db, "Coq d'or");
        // The codes 12, 40 and 7 have gaps and are out of order, so a copy that kept them could
        // not be taken for a renumbered one. The judges' codes 4 and 9 serve the same purpose.
        Eleveur(db, 12, "Martin", rose, true);
        Eleveur(db, 40, "Durand", coq);
        Eleveur(db, 7, "Petit", rose, true);
        Sql(db, "INSERT INTO Juge (CodeJuge, Nom, Actif) VALUES (4, 'Bernard', -1)");
        Sql(db, "INSERT INTO Juge (CodeJuge, Nom, Actif) VALUES (9, 'Leroy', 0)");
        // Code "10" has two characters, so it is not among the one-character categories offered
        // for the race export. It must still travel, since the exports below expect all four
        // categories in the file.
        for (const auto& [code, nom] : std::vector<std::pair<QString, QString>>{
                 {"1", "Grandes"}, {"10", "Coqs"}, {"2", "Naines"}, {"3", "Palmipèdes"}})
            Sql(db, "INSERT INTO Categorie (CodeCat, NomCat) VALUES (?, ?)", {code, nom});
        for (const auto& [code, nom] : std::vector<std::pair<QString, QString>>{
                 {"100012", "Wyandotte"}, {"200001", "Pékin"}, {"300001", "Rouen"}})
            Sql(db, "INSERT INTO Animaux (CodeAni, Nom, Tri, Taille, Champion) VALUES (?, ?, 0, 'A', 0)",
                {code, nom});
        schema::CreateDatabase(autre, schema::ShowDatabase());
        BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "DossierJob", job);
        // These globals say where the settings are read. The tests write theirs to this file under
        // the same section name, otherwise MotPasseEchange would go on returning its default.
        FichierIni = job + "Volyra.INI";
        SectionIni = "VOLYRA";
    }
    // Runs before the fixture's members are destroyed, so the shared state is reset and the log
    // closed while the home folder still exists. The next test then starts without databases left
    // in the state.
    void TearDown() override {
        tableshuttle::etat() = {};
        ModGestionErr::FermeLog();
    }
    // The log is closed first so that its pending lines reach the disk, then reopened for the code
    // that runs afterwards. Reopening with true keeps the earlier lines, so two calls in a row
    // both find them.
    QString log() {
        ModGestionErr::FermeLog();
        QFile f(NomFichierLog);
        f.open(QIODevice::ReadOnly);
        const QString texte = QString::fromUtf8(f.readAll());
        ModGestionErr::OuvreLog(true);
        return texte;
    }
    // An export of the show into `fichier`.
    void exporte(const ChoixExport& choix, const QString& motPasse = "PACKETVitrum") {
        // Must come first, and with no file at that path: Exporte needs the tables this creates.
        // The file is then opened with the very password it was made with.
        CopieBase(show, fichier, motPasse);
        dao::Database volyra = dao::DBEngine::OpenDatabase(show);
        dao::Database echange = dao::DBEngine::OpenDatabase(fichier, false, false, Connexion(motPasse));
        // An empty list means no table stopped on a field-order difference. The progression is an
        // empty function here and in the direct calls to Importe, so both must run without calling
        // it blindly.
        EXPECT_TRUE(Exporte(volyra, echange, choix, {}).isEmpty());
    }
    // The breeder filters keep their default of 2, hence no condition. TousAnimaux stays false,
    // but with no category ticked every race is selected all the same.
    static ChoixExport tout() {
        ChoixExport c;
        c.Eleveurs = c.Juges = c.Animaux = true;
        return c;
    }
};

TEST_F(Echange, ExportRenumbersAndProtectsTheFile) {
    // The setting names the password; its default is the built-in one.
    EXPECT_EQ(MotPasseEchange(), "PACKETVitrum");
    // The setting is changed between two calls in the same process, so MotPasseEchange has to read
    // it afresh and not keep the first value.
    APIINI::WriteINIString("VOLYRA", CleMotPasse, "Autre secret", FichierIni);
    EXPECT_EQ(MotPasseEchange(), "Autre secret");
    exporte(tout(), MotPasseEchange());

    // The file is now protected by the other password, so both a missing password and the built-in
    // one must be refused with 3031, the engine's invalid password error.
    for (const QString connect : {"", "MS Access;pwd=PACKETVitrum"}) {
        try {
            dao::DBEngine::OpenDatabase(fichier, false, false, connect);
            ADD_FAILURE() << "opened with " << connect.toStdString();
        } catch (const dao::Error& e) {
            EXPECT_EQ(e.Number(), 3031);
        }
    }
    dao::Database echange = dao::DBEngine::OpenDatabase(fichier, false, false, Connexion("Autre secret"));
    EXPECT_EQ(TestVersionFichier(echange, fichier), "");
    QStringList tables;
    // Attributes 0 marks the ordinary tables, which leaves the system tables out of the list. It
    // is sorted afterwards because the order of TableDefs is not what is checked.
    for (const auto& d : echange.TableDefs())
        if (d.Attributes == 0) tables << d.Name;
    tables.sort();
    EXPECT_EQ(tables, QStringList({"Animaux", "Categorie", "Eleveur", "Juge", "Societe"}));
    EXPECT_TRUE(echange.Relations().empty());

    // Breeders 12, 40, 7 become 1, 2, 3 in the order of the selection, with every club.
    dao::Database volyra = dao::DBEngine::OpenDatabase(show);
    // The expected order is read from the show with an unsorted statement, because without ORDER
    // BY the order of the rows is the engine's choice and fixed names would depend on it.
    QStringList selection;
    for (dao::Recordset rs = volyra.OpenRecordset("SELECT Eleveur.* FROM Eleveur", dao::dbOpenSnapshot);
         !rs.Eof(); rs.MoveNext())
        selection << rs.Value("Nom").toString();
    EXPECT_EQ(Colonne(echange, "SELECT Nom FROM Eleveur ORDER BY CodeEle"), selection);
    EXPECT_EQ(Colonne(echange, "SELECT CodeEle FROM Eleveur ORDER BY CodeEle"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(Colonne(echange, "SELECT NomSoc FROM Societe ORDER BY NSoc"),
              Colonne(volyra, "SELECT NomSoc FROM Societe ORDER BY NSoc"));
    // Shows that a field other than the code arrives with its row: only the codes are replaced.
    EXPECT_EQ(Colonne(echange, "SELECT Ville FROM Eleveur WHERE Nom = 'Durand'"), QStringList({"Lyon"}));
    EXPECT_EQ(Colonne(echange, "SELECT CodeJuge FROM Juge ORDER BY CodeJuge"), QStringList({"1", "2"}));
    EXPECT_EQ(echange.Scalar("SELECT COUNT(*) FROM Categorie").toInt(), 4);
    // The password is never written to the log.
    EXPECT_FALSE(log().contains("Autre secret"));
    EXPECT_TRUE(log().contains("Création table Eleveur"));
}

TEST_F(Echange, ExportSelections) {
    ChoixExport choix;
    choix.Eleveurs = true;
    // Acheteur=Yes keeps Martin and Petit and drops Durand. With active judges only and categories
    // 1 and 3, Leroy and race 200001 must be missing too.
    choix.Filtres = {1, 2, 2, 2, 2, 2};
    choix.Juges = true;
    choix.JugesActifs = true;
    choix.Animaux = true;
    choix.Categories = {"1", "3"};
    exporte(choix);
    dao::Database echange = dao::DBEngine::OpenDatabase(fichier, false, false, Connexion("PACKETVitrum"));
    EXPECT_EQ(Colonne(echange, "SELECT Nom FROM Eleveur ORDER BY Nom"), QStringList({"Martin", "Petit"}));
    EXPECT_EQ(Colonne(echange, "SELECT Nom FROM Juge"), QStringList({"Bernard"}));
    EXPECT_EQ(Colonne(echange, "SELECT CodeAni FROM Animaux ORDER BY CodeAni"),
              QStringList({"100012", "300001"}));
    // The ticked categories limit the races, not the Categorie table: all four go although two
    // were chosen.
    EXPECT_EQ(echange.Scalar("SELECT COUNT(*) FROM Categorie").toInt(), 4);
    // A breeder selection that matches nothing writes no breeder and no club.
    echange.Close();
    // CopieBase refuses to write over a file, so the first export has to go before the second. It
    // was closed just above so that nothing holds it while it is removed.
    QFile::remove(fichier);
    choix = {};
    choix.Eleveurs = true;
    choix.Filtres = {0, 0, 0, 0, 0, 0};
    exporte(choix);
    echange = dao::DBEngine::OpenDatabase(fichier, false, false, Connexion("PACKETVitrum"));
    EXPECT_EQ(echange.Scalar("SELECT COUNT(*) FROM Societe").toInt(), 0);
}

TEST_F(Echange, ImportMergesRenumbersAndLinksClubs) {
    exporte(tout());
    dao::Database volyra = dao::DBEngine::OpenDatabase(autre);
    // Martin is there already under another case and without club; Rose does not exist.
    Eleveur(volyra, 95, "MARTIN", 1);
    // A counter row has Pos 'N°', the table's name in Arg and the last number in Nbr. The column
    // On is quoted because ON is an SQL keyword.
    Sql(volyra, "INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"On\") VALUES ('N°', 'ELEVEUR', 'Numérotation "
                "Eleveur', 120, 0)");
    // Takes the code 100012 under another name, so the import has to choose between the race
    // already there and the one in the file.
    Sql(volyra, "INSERT INTO Animaux (CodeAni, Nom, Tri, Taille, Champion) VALUES ('100012', 'Autre nom', 0, "
                "'A', 0)");
    dao::Database echange = dao::DBEngine::OpenDatabase(fichier, false, false, Connexion("PACKETVitrum"));
    EXPECT_EQ(TablesOffertes(echange), (std::array<bool, 3>{true, true, true}));
    ChoixImport choix;
    choix.Tables = {true, true, true};
    int numero = 0;
    EXPECT_TRUE(Importe(volyra, echange, choix, numero, {}).isEmpty());

    // Counter 120 above the highest code 95: the new breeders get 121, 122; the counter follows.
    EXPECT_EQ(Colonne(volyra, "SELECT CodeEle || ' ' || Nom FROM Eleveur ORDER BY CodeEle"),
              QStringList({"95 MARTIN", "121 Durand", "122 Petit"}));
    EXPECT_EQ(volyra.Scalar("SELECT Nbr FROM Tables WHERE Pos = 'N°' AND Arg = 'ELEVEUR'").toInt(), 122);
    // Clubs by name, each made once; the breeder already there without club joins his.
    EXPECT_EQ(Colonne(volyra, "SELECT NomSoc FROM Societe WHERE NSoc > 1 ORDER BY NomSoc"),
              QStringList({"Coq d'or", "Rose"}));
    // One distinct NSoc means that MARTIN and Petit share a club. The next check names it for
    // Petit, so together they prove that MARTIN moved from club 1 to Rose.
    EXPECT_EQ(
        volyra.Scalar("SELECT COUNT(DISTINCT NSoc) FROM Eleveur WHERE Nom IN ('MARTIN', 'Petit')").toInt(),
        1);
    EXPECT_EQ(
        volyra
            .Scalar("SELECT s.NomSoc FROM Eleveur e JOIN Societe s ON s.NSoc = e.NSoc WHERE e.Nom = 'Petit'")
            .toString(),
        "Rose");
    // Judges from 1 (no counter row, empty table), the counter row made.
    EXPECT_EQ(Colonne(volyra, "SELECT CodeJuge FROM Juge ORDER BY CodeJuge"), QStringList({"1", "2"}));
    EXPECT_EQ(volyra.Scalar("SELECT Txt FROM Tables WHERE Pos = 'N°' AND Arg = 'JUGE'").toString(),
              "Numérotation Juge");
    // A race whose code is taken is not added; categories are added once.
    EXPECT_EQ(Colonne(volyra, "SELECT Nom FROM Animaux ORDER BY CodeAni"),
              QStringList({"Autre nom", "Pékin", "Rouen"}));
    EXPECT_EQ(volyra.Scalar("SELECT COUNT(*) FROM Categorie").toInt(), 4);
    // Importing races records its date in this row. Only its presence is checked, because the
    // value depends on when the test runs.
    EXPECT_FALSE(
        volyra.Scalar("SELECT Txt FROM Tables WHERE Pos = 'PM' AND Arg = 'ImpAnimaux'").toString().isEmpty());
    EXPECT_TRUE(log().contains("Existe déja Martin"));

    // A second import adds nothing and keeps the counter.
    EXPECT_TRUE(Importe(volyra, echange, choix, numero, {}).isEmpty());
    EXPECT_EQ(volyra.Scalar("SELECT COUNT(*) FROM Eleveur").toInt(), 3);
    // Club 1, which stands for no club, plus Rose and Coq d'or.
    EXPECT_EQ(volyra.Scalar("SELECT COUNT(*) FROM Societe").toInt(), 3);
    EXPECT_EQ(volyra.Scalar("SELECT Nbr FROM Tables WHERE Pos = 'N°' AND Arg = 'ELEVEUR'").toInt(), 122);
}

TEST_F(Echange, ImportNumberingClearingAndFieldOrder) {
    exporte(tout());
    dao::Database echange = dao::DBEngine::OpenDatabase(fichier, false, false, Connexion("PACKETVitrum"));
    struct Cas {
        int compteur, plusHaut;
        bool effacer;
        QString premier;
    };
    // Numbering goes on from the higher of the counter and the highest code: 120 and 130 give 131.
    // A table without breeders starts again at 1 whatever its counter says, here 57. Clearing
    // comes before numbering, so the third case also gives 1 although 130 was taken.
    for (const Cas& c :
         std::vector<Cas>{{120, 130, false, "131"}, {57, 0, false, "1"}, {120, 130, true, "1"}}) {
        // Each case needs a fresh show, otherwise the breeders and the counter of the previous one
        // would decide the numbers.
        QFile::remove(autre);
        dao::Database volyra = schema::CreateDatabase(autre, schema::ShowDatabase());
        Sql(volyra, "INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"On\") VALUES ('N°', 'ELEVEUR', 'x', ?, 0)",
            {c.compteur});
        if (c.plusHaut) Eleveur(volyra, c.plusHaut, "Ancien", 1);
        ChoixImport choix;
        choix.Tables = {true, false, false};
        choix.Effacer = {c.effacer, false, false};
        int numero = 0;
        Importe(volyra, echange, choix, numero, {});
        // 'Ancien' is left out because his code 130 would be the minimum instead of the first
        // imported one. value(0) yields an empty string on an empty list, so a failed import shows
        // up as a mismatch.
        EXPECT_EQ(Colonne(volyra, "SELECT MIN(CodeEle) FROM Eleveur WHERE Nom <> 'Ancien'").value(0),
                  c.premier)
            << c.compteur;
        // Three breeders are imported, so the counter ends two above the first code: 131 gives 133
        // and 1 gives 3.
        EXPECT_EQ(volyra.Scalar("SELECT Nbr FROM Tables WHERE Pos = 'N°' AND Arg = 'ELEVEUR'").toInt(),
                  c.premier.toInt() + 2);
    }

    // No table is cleared while registrations exist, the judges' neither; nothing changes.
    dao::Database volyra = dao::DBEngine::OpenDatabase(autre);
    Sql(volyra, "INSERT INTO Juge (CodeJuge, Nom, Actif) VALUES (1, 'Garde', -1)");
    // Breeder 1 exists because the last case of the loop cleared the table and renumbered from 1.
    // This single row in InsEnt is enough to forbid any clearing.
    Sql(volyra, "INSERT INTO InsEnt (CodeEle) VALUES (1)");
    ChoixImport choix;
    choix.Tables = {false, true, false};
    choix.Effacer = {false, true, false};
    int numero = 0;
    EXPECT_THROW(Importe(volyra, echange, choix, numero, {}), ModGestionErr::Erreur);
    // Garde alone remains: the refusal came before the clearing, and neither Bernard nor Leroy was
    // added.
    EXPECT_EQ(Colonne(volyra, "SELECT Nom FROM Juge"), QStringList({"Garde"}));

    // A field the show lacks, or holds with another type, stops that table, named, and that table
    // is not cleared; the others go on. Of the same version the files need no upgrade: the advice
    // to run SchemaLift is given only for a file of another version.
    echange.Close();
    {
        dao::Database e = dao::DBEngine::OpenDatabase(fichier, false, false, Connexion("PACKETVitrum"));
        // Two different mismatches: the renamed field is unknown to the show, while the retyped
        // one exists there with another type. Categorie has no choice of its own, since it is
        // imported along with the races.
        e.RenameField("Juge", "Nbr", "Compteurs");
        e.AlterField("Categorie", "NomSerVet", dao::dbMemo);
    }
    echange = dao::DBEngine::OpenDatabase(fichier, false, false, Connexion("PACKETVitrum"));
    // Without this the clearings asked for below would be refused again before any field is
    // compared.
    Sql(volyra, "DELETE FROM InsEnt");
    choix.Tables = {false, true, true};
    choix.Effacer = {false, true, true};
    // The mismatches are the same for both versions, so the only difference allowed in the
    // messages is the advice. The version is changed in the exchange file, not in the show.
    for (const int version : {VersionPgm(), VersionPgm() - 1}) {
        echange.SetProperty("VersionVoly", version);
        const QStringList messages = Importe(volyra, echange, choix, numero, {});
        const QString conseil =
            version == VersionPgm()
                ? QString()
                : "\r\n\r\nCONSEIL :\r\nImporter un fichier exporté d'une base de donnée de la même version, "
                  "ou mettre à niveau cette base de donnée avec SchemaLift";
        EXPECT_EQ(
            messages,
            QStringList({"ATTENTION dans la table Juge\r\nle champ 'Compteurs' n'existe pas dans la base "
                         "de destination" +
                             conseil,
                         "ATTENTION dans la table Categorie\r\nle champ 'NomSerVet' n'a pas le même type "
                         "dans les deux bases de donnée" +
                             conseil}))
            << version;
        // Garde survives although clearing was requested for the judges: a table is emptied only
        // once its fields are known to match. The races do match, so they are imported in both
        // rounds.
        EXPECT_EQ(volyra.Scalar("SELECT COUNT(*) FROM Juge").toInt(), 1);
        EXPECT_EQ(volyra.Scalar("SELECT COUNT(*) FROM Animaux").toInt(), 3);
        EXPECT_EQ(volyra.Scalar("SELECT COUNT(*) FROM Categorie").toInt(), 0);
    }

    // Races refused on their fields: the date of the last race import stays as it was, so the
    // main program still offers that file.
    const QString date = QStringLiteral("01/11/2018 00:00:00");
    Sql(volyra, "UPDATE Tables SET Txt = ? WHERE Pos = 'PM' AND Arg = 'ImpAnimaux'", {date});
    // The UPDATE passes quietly if the row is missing, so the date is read back first. The row
    // comes from the race imports just done.
    ASSERT_EQ(volyra.Scalar("SELECT Txt FROM Tables WHERE Pos = 'PM' AND Arg = 'ImpAnimaux'").toString(),
              date);
    echange.Close();
    {
        dao::Database e = dao::DBEngine::OpenDatabase(fichier, false, false, Connexion("PACKETVitrum"));
        e.RenameField("Animaux", "Nom2", "Nom2bis");
    }
    echange = dao::DBEngine::OpenDatabase(fichier, false, false, Connexion("PACKETVitrum"));
    choix.Tables = {false, false, true};
    choix.Effacer = {false, false, false};
    EXPECT_FALSE(Importe(volyra, echange, choix, numero, {}).isEmpty());
    EXPECT_EQ(volyra.Scalar("SELECT Txt FROM Tables WHERE Pos = 'PM' AND Arg = 'ImpAnimaux'").toString(),
              date);
}

// A show of 4.03 brought to this version by the upgrade steps, as SchemaLift leaves it: the fields
// the steps add or rebuild stand at the end of their tables.
void MonteDeVersion(const QString& chemin) {
    // Closed straight away so that the steps run on the file as reopened below, and not on the
    // handle that created it.
    schema::CreateDatabase(chemin, schemalift::FormeVersion(403)).Close();
    schemalift::Journal journal;
    // A fixed time and a silent beep keep the steps independent of the clock and the sound device.
    journal.heure = [] { return QStringLiteral("00:00:00"); };
    journal.bip = [] {};
    dao::Database db = dao::DBEngine::OpenDatabase(chemin);
    // The steps run in ascending order, each from the shape the previous one left, and each in its
    // own transaction. A step that fails is not committed. The ASSERT leaves this function only,
    // so the calling test goes on.
    for (const int version : {404, 405, 406, 407}) {
        schemalift::Cadre c(db, journal, version);
        db.BeginTrans();
        schemalift::ProcedureEtape(version)(c);
        ASSERT_TRUE(c.Reussi()) << journal.Lignes().join("\n").toStdString();
        db.CommitTrans();
    }
    // The version is written last, once all four steps are committed.
    schemalift::MAJ_Version(db, journal, 407);
}

// Returns the field names in the order in which the table holds them, which is what the next test
// compares.
QStringList Champs(const QString& chemin, const QString& table) {
    QStringList noms;
    for (const dao::Field& f : dao::DBEngine::OpenDatabase(chemin).GetTableDef(table).Fields) noms << f.Name;
    return noms;
}

// Races, categories, breeders and judges go from an upgraded show to a new one of the same version
// and back, each value in its own field whatever the order of the fields.
TEST_F(Echange, ImportBetweenAnUpgradedAndANewShowInBothDirections) {
    const QString monte = folder + "Monte.mdb";
    MonteDeVersion(monte);
    for (const QString table : {"Animaux", "Categorie"}) {
        // The fault this guards against: the same fields, in another order.
        QStringList a = Champs(monte, table), b = Champs(show, table);
        // The test proves something only if the two shows differ in field order. Once sorted, the
        // lists must be equal, so the order is the sole difference in names.
        EXPECT_NE(a, b) << table.toStdString();
        a.sort(Qt::CaseInsensitive);
        b.sort(Qt::CaseInsensitive);
        EXPECT_EQ(a, b) << table.toStdString();
    }
    // The values differ from one field to the next, so two swapped fields change the line. Judges
    // and breeders are looked up by name further down, because the import gives them new codes.
    const QString ligneRace =
        "SELECT CodeAni || '|' || Nom || '|' || Nom2 || '|' || Tri || '|' || Taille || '|' "
        "|| Champion FROM Animaux WHERE CodeAni = '700001'";
    const QString ligneCat = "SELECT CodeCat || '|' || NomCat || '|' || NbrByCol || '|' || NumeroteNCol FROM "
                             "Categorie WHERE CodeCat = '7'";
    const QString ligneJuge = "SELECT Nom || '|' || Nbr || '|' || Actif FROM Juge WHERE Nom = 'Garnier'";
    const QString clubLemoine =
        "SELECT s.NomSoc FROM Eleveur e JOIN Societe s ON s.NSoc = e.NSoc WHERE e.Nom = 'Lemoine'";
    // The upgraded show is the source in the first pass and the destination in the second. A copy
    // that relied on the position of fields would have to go wrong in at least one direction.
    const struct { QString depuis, vers; } sens[] = {{monte, autre}, {show, monte}};
    for (const auto& s : sens) {
        {
            // The rows to carry stand in the show they leave from only.
            dao::Database vers = dao::DBEngine::OpenDatabase(s.vers);
            // Needed above all in the second pass, where `monte` still holds the rows it sent out
            // in the first and the import would find them already present. Societe is left alone,
            // so Jardin is already there by name and the breeder must be linked to it.
            for (const char* table : {"Eleveur", "Juge", "Animaux", "Categorie"})
                Sql(vers, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
            dao::Database db = dao::DBEngine::OpenDatabase(s.depuis);
            Eleveur(db, 3, "Lemoine", Club(db, "Jardin"));
            Sql(db, "INSERT INTO Juge (CodeJuge, Nom, Nbr, Actif) VALUES (2, 'Garnier', 'quatre', -1)");
            Sql(db,
                "INSERT INTO Categorie (CodeCat, NomCat, NbrByCol, NumeroteNCol) VALUES ('7', 'Lapins', 12, "
                "-1)");
            Sql(db, "INSERT INTO Animaux (CodeAni, Nom, Nom2, Tri, Taille, Champion) VALUES ('700001', "
                    "'Bélier', 'Français', -1, 'B', 3)");
        }
        QFile::remove(fichier);
        // The exchange file takes its tables from the source show, so its field order changes with
        // the direction.
        CopieBase(s.depuis, fichier, "PACKETVitrum");
        {
            dao::Database volyra = dao::DBEngine::OpenDatabase(s.depuis);
            dao::Database echange =
                dao::DBEngine::OpenDatabase(fichier, false, false, Connexion("PACKETVitrum"));
            EXPECT_TRUE(Exporte(volyra, echange, tout(), {}).isEmpty());
        }
        dao::Database volyra = dao::DBEngine::OpenDatabase(s.vers);
        dao::Database echange = dao::DBEngine::OpenDatabase(fichier, false, false, Connexion("PACKETVitrum"));
        ChoixImport choix;
        choix.Tables = {true, true, true};
        int numero = 0;
        EXPECT_EQ(Importe(volyra, echange, choix, numero, {}), QStringList()) << s.depuis.toStdString();
        EXPECT_EQ(Colonne(volyra, ligneRace), QStringList({"700001|Bélier|Français|-1|B|3"}));
        EXPECT_EQ(Colonne(volyra, ligneCat), QStringList({"7|Lapins|12|-1"}));
        EXPECT_EQ(Colonne(volyra, ligneJuge), QStringList({"Garnier|quatre|-1"}));
        EXPECT_EQ(Colonne(volyra, clubLemoine), QStringList({"Jardin"}));
        EXPECT_EQ(volyra.Scalar("SELECT COUNT(*) FROM Animaux").toInt(),
                  dao::DBEngine::OpenDatabase(s.depuis).Scalar("SELECT COUNT(*) FROM Animaux").toInt());
    }
}

// A damaged exchange file never takes the program down: whatever fails in it, at the opening, in
// the version test, in the window's load or in the run, ends in a box. One flipped bit in each
// page of the file in turn, then files without the layer's catalogue tables.
TEST_F(Echange, DamagedExchangeFilesEndInABox) {
    exporte(tout());
    // Each case starts again from these intact bytes, so the damage does not add up.
    QByteArray sain;
    {
        QFile f(fichier);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        sain = f.readAll();
    }
    const QString abime = folder + "Abime.EXP";
    const auto ecrit = [&](const QByteArray& octets) {
        QFile::remove(abime);
        QFile f(abime);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(octets);
    };
    const auto sansTable = [&](const char* table) {
        ecrit(sain);
        dao::Database e = dao::DBEngine::OpenDatabase(abime, false, false, Connexion("PACKETVitrum"));
        // The catalogue tables are ordinary tables to SQLite, so they are dropped through its own
        // handle.
        ASSERT_EQ(sqlite3_exec(e.handle(), (QByteArray("DROP TABLE ") + table).constData(), nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
    };
    struct Cas {
        QString nom;
        std::function<void()> fabrique;
    };
    std::vector<Cas> cas;
    const int page = 1024; // the smallest page the engine writes: every page is hit
    for (int debut = 0; debut < sain.size(); debut += page)
        cas.push_back({QStringLiteral("bit de l'octet %1").arg(debut + page / 2), [&, debut] {
                           // `debut` is captured by value because the loop is over when the case
                           // is built. The rest is captured by reference and lives until the end
                           // of the test.
                           QByteArray octets = sain;
                           // The middle of the page is hit: start 2048 gives byte 2560. If the
                           // last piece is shorter than half a page, the index falls back to the
                           // final byte of the file.
                           const int i = std::min<int>(debut + page / 2, octets.size() - 1);
                           // XOR with 0x10 flips exactly one bit whatever the byte holds, so the
                           // copy always differs from the intact file.
                           octets[i] = static_cast<char>(octets[i] ^ 0x10);
                           ecrit(octets);
                       }});
    for (const char* table : {"MSysIndexes", "MSysProperties"})
        cas.push_back({QString::fromLatin1(table), [&, table] { sansTable(table); }});

    APIINI::WriteINIString("VOLYRA", "Fichier", autre, FichierIni);
    tableshuttle::frmTableShuttle w;
    w.Form_Load();
    // Clicking a disabled Qt button does nothing, so without this check the loop below would run
    // without importing anything.
    ASSERT_TRUE(w.CmdImport->isEnabled());
    int echecs = 0;
    for (const Cas& c : cas) {
        c.fabrique();
        // Boxes left from the previous case would otherwise count as a report for this one.
        dialogs.Clear();
        bool importe = false;
        // Stands in for showing the dialog to a user: it presses OK at once and notes whether the
        // dialog was accepted. If the file is refused before the dialog appears, `importe` stays
        // false and a box is expected.
        w.Montre = [&](QDialog& d) {
            auto* x = qobject_cast<tableshuttle::frmImport*>(&d);
            ASSERT_TRUE(x);
            x->CmdOK->click();
            importe = x->result() == QDialog::Accepted;
        };
        dialogs.AnswerText(abime);
        w.CmdImport->click(); // an exception out of the handler fails the test here
        const int boites = static_cast<int>(dialogs.Asked(ui::Question::ErrorBox).size() +
                                            dialogs.Asked(ui::Question::MsgBox).size());
        // A flipped bit may lie where the import reads nothing, so success is accepted as well.
        // What is not accepted is a run that ends without importing and without telling the user.
        EXPECT_TRUE(importe || boites > 0) << c.nom.toStdString();
        if (!importe) ++echecs;
        // The exchange file must be closed after failure as well as success, which also lets the
        // next case replace it.
        EXPECT_FALSE(tableshuttle::etat().dbEchange.isOpen()) << c.nom.toStdString();
    }
    // The damage was seen: most pages hold what the import reads.
    EXPECT_GT(echecs, static_cast<int>(cas.size()) / 3);
    // The show stayed sound and whole: each run was all or nothing.
    dao::Database volyra = dao::DBEngine::OpenDatabase(autre);
    EXPECT_EQ(volyra.Scalar("PRAGMA integrity_check").toString(), "ok");
}

// What no handler caught reaches the user in the error box, and the program ends, releasing the
// show.
TEST_F(Echange, TheProgramTellsWhatNoHandlerCaughtAndEnds) {
    APIINI::WriteINIString("VOLYRA", "Fichier", show, FichierIni);
    tableshuttle::frmTableShuttle w;
    // A zero delay fires on the first turn of the event loop, so the error is thrown inside
    // Execute, outside any button handler of the window.
    QTimer::singleShot(
        0, &w, [] { throw dao::Error(3343, QStringLiteral("Format de base de données non reconnu")); });
    EXPECT_EQ(tableshuttle::Execute(w), 1);
    const auto erreurs = dialogs.Asked(ui::Question::ErrorBox);
    // Stops the test here if there is no box, because the next line reads the first one.
    ASSERT_EQ(erreurs.size(), 1u);
    EXPECT_TRUE(erreurs[0].text.contains("Format de base de données non reconnu"))
        << erreurs[0].text.toStdString();
    EXPECT_FALSE(tableshuttle::etat().dbVolyra.isOpen());
}

} // namespace
