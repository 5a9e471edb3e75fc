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

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace ModTableShuttle;

void Sql(dao::Database& db, const QString& sql, const QVariantList& params = {}) {
    db.Execute(sql, params, dao::dbFailOnError);
}

QStringList Colonne(dao::Database& db, const QString& sql) {
    QStringList out;
    dao::Recordset rs = db.OpenRecordset(sql, dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) out << rs.Value(0).toString();
    return out;
}

int Club(dao::Database& db, const QString& nom) {
    Sql(db, "INSERT INTO Societe (NomSoc) VALUES (?)", {nom});
    return db.Scalar("SELECT NSoc FROM Societe WHERE NomSoc = ?", {nom}).toInt();
}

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
        EXPECT_FALSE(r.Sql.contains("Yes") || r.Sql.contains("No)")) << r.Sql.toStdString();
    }
    EXPECT_EQ(SQLJuge(true).Texte, "SELECT Juge.* FROM Juge WHERE (Actif=Yes);");
    EXPECT_EQ(SQLJuge(false).Texte, "SELECT Juge.* FROM Juge;");
    EXPECT_EQ(SQLAnimaux(false, {"1", "3"}).Texte,
              "SELECT Animaux.* FROM Animaux WHERE ((Animaux.CodeAni Between '100000' And '199999') Or "
              "(Animaux.CodeAni Between '300000' And '399999'));");
    EXPECT_EQ(SQLAnimaux(false, {"1", "3"}).Params, QVariantList({"100000", "199999", "300000", "399999"}));
    EXPECT_EQ(SQLAnimaux(true, {"1"}).Texte, "SELECT Animaux.* FROM Animaux;");
    EXPECT_EQ(SQLAnimaux(false, {}).Texte, "SELECT Animaux.* FROM Animaux;");
    // A chosen value never becomes SQL text.
    EXPECT_FALSE(SQLAnimaux(false, {"1'"}).Sql.contains("'"));
}

class Echange : public ::testing::Test {
protected:
    IsolatedHome home;
    QString folder = home.folder("Expo");
    QString job = home.folder("job");
    QString show = folder + "Expo.mdb";
    QString autre = folder + "Autre.mdb";
    QString fichier = folder + "Export.EXP";
    ui::ScriptedDialogs dialogs;

    void SetUp() override {
        NomFichierLog = home.path() + "/shuttle.txt";
        ModGestionErr::OuvreLog(false);
        dao::Database db = schema::CreateDatabase(show, schema::ShowDatabase());
        const int rose = Club(db, "Rose");
        const int coq = Club(db, "Coq d'or");
        Eleveur(db, 12, "Martin", rose, true);
        Eleveur(db, 40, "Durand", coq);
        Eleveur(db, 7, "Petit", rose, true);
        Sql(db, "INSERT INTO Juge (CodeJuge, Nom, Actif) VALUES (4, 'Bernard', -1)");
        Sql(db, "INSERT INTO Juge (CodeJuge, Nom, Actif) VALUES (9, 'Leroy', 0)");
        for (const auto& [code, nom] : std::vector<std::pair<QString, QString>>{
                 {"1", "Grandes"}, {"10", "Coqs"}, {"2", "Naines"}, {"3", "Palmipèdes"}})
            Sql(db, "INSERT INTO Categorie (CodeCat, NomCat) VALUES (?, ?)", {code, nom});
        for (const auto& [code, nom] : std::vector<std::pair<QString, QString>>{
                 {"100012", "Wyandotte"}, {"200001", "Pékin"}, {"300001", "Rouen"}})
            Sql(db, "INSERT INTO Animaux (CodeAni, Nom, Tri, Taille, Champion) VALUES (?, ?, 0, 'A', 0)",
                {code, nom});
        schema::CreateDatabase(autre, schema::ShowDatabase());
        BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "DossierJob", job);
        FichierIni = job + "Volyra.INI";
        SectionIni = "VOLYRA";
    }
    void TearDown() override {
        tableshuttle::etat() = {};
        ModGestionErr::FermeLog();
    }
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
        CopieBase(show, fichier, motPasse);
        dao::Database volyra = dao::DBEngine::OpenDatabase(show);
        dao::Database echange = dao::DBEngine::OpenDatabase(fichier, false, false, Connexion(motPasse));
        EXPECT_TRUE(Exporte(volyra, echange, choix, {}).isEmpty());
    }
    static ChoixExport tout() {
        ChoixExport c;
        c.Eleveurs = c.Juges = c.Animaux = true;
        return c;
    }
};

TEST_F(Echange, ExportRenumbersAndProtectsTheFile) {
    // The setting names the password; its default is the built-in one.
    EXPECT_EQ(MotPasseEchange(), "PACKETVitrum");
    APIINI::WriteINIString("VOLYRA", CleMotPasse, "Autre secret", FichierIni);
    EXPECT_EQ(MotPasseEchange(), "Autre secret");
    exporte(tout(), MotPasseEchange());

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
    for (const auto& d : echange.TableDefs())
        if (d.Attributes == 0) tables << d.Name;
    tables.sort();
    EXPECT_EQ(tables, QStringList({"Animaux", "Categorie", "Eleveur", "Juge", "Societe"}));
    EXPECT_TRUE(echange.Relations().empty());

    // Breeders 12, 40, 7 become 1, 2, 3 in the order of the selection, with every club.
    dao::Database volyra = dao::DBEngine::OpenDatabase(show);
    QStringList selection;
    for (dao::Recordset rs = volyra.OpenRecordset("SELECT Eleveur.* FROM Eleveur", dao::dbOpenSnapshot);
         !rs.Eof(); rs.MoveNext())
        selection << rs.Value("Nom").toString();
    EXPECT_EQ(Colonne(echange, "SELECT Nom FROM Eleveur ORDER BY CodeEle"), selection);
    EXPECT_EQ(Colonne(echange, "SELECT CodeEle FROM Eleveur ORDER BY CodeEle"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(Colonne(echange, "SELECT NomSoc FROM Societe ORDER BY NSoc"),
              Colonne(volyra, "SELECT NomSoc FROM Societe ORDER BY NSoc"));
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
    EXPECT_EQ(echange.Scalar("SELECT COUNT(*) FROM Categorie").toInt(), 4);
    // A breeder selection that matches nothing writes no breeder and no club.
    echange.Close();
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
    Sql(volyra, "INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"On\") VALUES ('N°', 'ELEVEUR', 'Numérotation "
                "Eleveur', 120, 0)");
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
    EXPECT_FALSE(
        volyra.Scalar("SELECT Txt FROM Tables WHERE Pos = 'PM' AND Arg = 'ImpAnimaux'").toString().isEmpty());
    EXPECT_TRUE(log().contains("Existe déja Martin"));

    // A second import adds nothing and keeps the counter.
    EXPECT_TRUE(Importe(volyra, echange, choix, numero, {}).isEmpty());
    EXPECT_EQ(volyra.Scalar("SELECT COUNT(*) FROM Eleveur").toInt(), 3);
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
    for (const Cas& c :
         std::vector<Cas>{{120, 130, false, "131"}, {57, 0, false, "1"}, {120, 130, true, "1"}}) {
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
        EXPECT_EQ(Colonne(volyra, "SELECT MIN(CodeEle) FROM Eleveur WHERE Nom <> 'Ancien'").value(0),
                  c.premier)
            << c.compteur;
        EXPECT_EQ(volyra.Scalar("SELECT Nbr FROM Tables WHERE Pos = 'N°' AND Arg = 'ELEVEUR'").toInt(),
                  c.premier.toInt() + 2);
    }

    // No table is cleared while registrations exist, the judges' neither; nothing changes.
    dao::Database volyra = dao::DBEngine::OpenDatabase(autre);
    Sql(volyra, "INSERT INTO Juge (CodeJuge, Nom, Actif) VALUES (1, 'Garde', -1)");
    Sql(volyra, "INSERT INTO InsEnt (CodeEle) VALUES (1)");
    ChoixImport choix;
    choix.Tables = {false, true, false};
    choix.Effacer = {false, true, false};
    int numero = 0;
    EXPECT_THROW(Importe(volyra, echange, choix, numero, {}), ModGestionErr::Erreur);
    EXPECT_EQ(Colonne(volyra, "SELECT Nom FROM Juge"), QStringList({"Garde"}));

    // A field order that differs at position 4 stops that table with a real advice; the others go on.
    echange.Close();
    {
        dao::Database e = dao::DBEngine::OpenDatabase(fichier, false, false, Connexion("PACKETVitrum"));
        e.RenameField("Juge", "Nbr", "Compteurs");
    }
    echange = dao::DBEngine::OpenDatabase(fichier, false, false, Connexion("PACKETVitrum"));
    choix.Tables = {false, true, true};
    choix.Effacer = {false, false, false};
    const QStringList messages = Importe(volyra, echange, choix, numero, {});
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(
        "ATTENTION dans la table Juge\r\nle champ N° 4\r\n'Compteurs' ne correspond pas à 'Nbr'"))
        << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains("??"));
    EXPECT_EQ(volyra.Scalar("SELECT COUNT(*) FROM Juge").toInt(), 1);
    EXPECT_EQ(volyra.Scalar("SELECT COUNT(*) FROM Animaux").toInt(), 3);
}

TEST_F(Echange, EveryWindowShowsItsCaptionsWhole) {
    APIINI::WriteINIString("VOLYRA", "Fichier", show, FichierIni);
    tableshuttle::frmTableShuttle w;
    w.Form_Load();
    // Every table chosen, as for a file that holds the three: each frame of choices shows.
    tableshuttle::frmExport x;
    tableshuttle::frmImport i;
    for (int t = 0; t < 3; ++t) {
        x.ChkTables[t]->setChecked(true);
        i.ChkTables[t]->show();
        i.ChkTables[t]->setChecked(true);
    }
    // The label of the main window shows the database's path.
    const struct {
        const char* fenetre;
        QWidget* w;
        QList<const QWidget*> donnees;
    } cas[] = {{"frmTableShuttle", &w, {w.Label1}}, {"frmExport", &x, {}}, {"frmImport", &i, {}}};
    for (const auto& c : cas) {
        c.w->show();
        EXPECT_EQ(ui::test::LegendesCoupees(c.w, c.donnees), QStringList()) << c.fenetre;
    }
    EXPECT_TRUE(x.LstVCat->isVisible());
    EXPECT_TRUE(i.Frame2[1]->isVisible());
}

TEST_F(Echange, WindowsExportAndImport) {
    APIINI::WriteINIString("VOLYRA", "Fichier", show, FichierIni);
    tableshuttle::frmTableShuttle w;
    w.Form_Load();
    EXPECT_EQ(w.Label1->text(), show);
    ASSERT_TRUE(w.CmdExport->isEnabled());
    EXPECT_TRUE(QFile::exists(NomFichierLog));

    // Export: the folder, then the export window: breeders that are buyers, every race.
    w.Montre = [&](QDialog& d) {
        auto* x = qobject_cast<tableshuttle::frmExport*>(&d);
        ASSERT_TRUE(x);
        EXPECT_FALSE(x->CmdLancer->isVisibleTo(x));
        EXPECT_EQ(x->LstVCat->topLevelItemCount(), 3); // categories only, no race group
        x->ChkTables[0]->setChecked(true);
        x->ChkTables[2]->setChecked(true);
        EXPECT_TRUE(x->CmdLancer->isVisibleTo(x));
        EXPECT_TRUE(x->TxtSQL[0]->isReadOnly());
        x->OptEle[0][1]->click();
        EXPECT_EQ(x->TxtSQL[0]->toPlainText(),
                  "SELECT Eleveur.* FROM Eleveur WHERE ((Eleveur.Acheteur=Yes));");
        x->LstVCat->topLevelItem(0)->setCheckState(0, Qt::Checked);
        EXPECT_EQ(x->TxtSQL[2]->toPlainText(),
                  "SELECT Animaux.* FROM Animaux WHERE ((Animaux.CodeAni Between '100000' And '199999'));");
        x->ChkAnimaux->click();
        EXPECT_EQ(x->TxtSQL[2]->toPlainText(), "SELECT Animaux.* FROM Animaux;");
        x->CmdLancer_Click();
    };
    dialogs.AnswerText(folder);
    w.CmdExport_Click();
    EXPECT_EQ(dialogs.Texts().last(), "Tables exportées \r\n" + fichier);
    {
        dao::Database e = dao::DBEngine::OpenDatabase(fichier, false, false, Connexion("PACKETVitrum"));
        EXPECT_EQ(e.Scalar("SELECT COUNT(*) FROM Eleveur").toInt(), 2);
        EXPECT_EQ(e.Scalar("SELECT COUNT(*) FROM Animaux").toInt(), 3);
    }

    // Import into the other show, with a registration there: no clearing is allowed.
    dialogs.AnswerText(autre);
    w.Label1_Click();
    {
        dao::Database db = dao::DBEngine::OpenDatabase(autre);
        Sql(db, "INSERT INTO InsEnt (CodeEle) VALUES (1)");
    }
    w.Montre = [&](QDialog& d) {
        auto* x = qobject_cast<tableshuttle::frmImport*>(&d);
        ASSERT_TRUE(x);
        EXPECT_TRUE(x->ChkTables[0]->isChecked());
        EXPECT_FALSE(x->ChkTables[1]->isVisibleTo(x)); // no judge in the file
        EXPECT_TRUE(x->ChkTables[2]->isChecked());
        x->ChkRAZ[1]->setChecked(true);
        x->ChkRAZ_Click(1);
        EXPECT_FALSE(x->ChkRAZ[1]->isChecked());
        EXPECT_EQ(dialogs.Texts().last(), "Case décochée par le programme");
        x->CmdOK_Click();
    };
    dialogs.AnswerText(fichier);
    w.CmdImport_Click();
    dao::Database db = dao::DBEngine::OpenDatabase(autre);
    EXPECT_EQ(Colonne(db, "SELECT Nom FROM Eleveur ORDER BY CodeEle"), QStringList({"Martin", "Petit"}));
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM Animaux").toInt(), 3);

    // Exporting again over the file asks first; No keeps it.
    w.Label1->clear();
    dialogs.AnswerText(folder).Answer(ui::vbNo);
    w.Montre = [](QDialog&) { ADD_FAILURE() << "opened"; };
    w.CmdExport_Click();
    EXPECT_EQ(dialogs.Texts().last(), "Fichier existe déja voulez vous le remplacer");
}

} // namespace
