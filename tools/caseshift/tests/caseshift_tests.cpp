/*
 * Checks the conversion at three levels: the text rules alone, whole runs on a small show
 * database, and the window, both inside the test and as a separate program. The fixture creates
 * the database in an isolated home before each test, and its run helper answers error questions
 * from a list while noting their numbers in asked. Results are read back with SQL through a new
 * connection, so the tests judge what was stored and not just what the Bilan reports.
 */
#include "tools/caseshift/casse.h"
#include "tools/caseshift/frm_casse.h"

#include "core/common/baseregistre.h"
#include "core/common/globals.h"
#include "core/testkit/programme.h"
#include "platform/dao/dao.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/tests/legendes.h"
#include "schema/create.h"
#include "schema/showdb.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextStream>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace caseshift;

namespace {

class CaseShiftTest : public ::testing::Test {
protected:
    // Declared before path, whose initializer calls home.path(): members are built in the order of
    // declaration.
    IsolatedHome home;
    QString path = home.path() + QStringLiteral("/show.mdb");

    // Breeder 1 has a Null town and breeder 2 a Null address, so both texts and Nulls are met in
    // the address columns. The animal's Nom3 is Null as well. No category is added here.
    void SetUp() override {
        dao::Database db = schema::CreateDatabase(path, schema::ShowDatabase());
        eleveur(db, 1, QStringLiteral("COQ NAIN-ROUX D'ORIGINE"), QStringLiteral("RUE DU MOULIN"),
                QVariant());
        eleveur(db, 2, QStringLiteral("dupont jean"), QVariant(), QStringLiteral("saint-lô"));
        db.Execute(
            QStringLiteral("INSERT INTO Animaux (CodeAni, Nom, Nom2, Nom3) VALUES (?, ?, ?, ?)"),
            {QStringLiteral("110101"), QStringLiteral("lapin bélier"), QStringLiteral("GRIS"), QVariant()});
    }
    static void eleveur(dao::Database& db, int code, const QVariant& nom, const QVariant& adr1,
                        const QVariant& ville) {
        db.Execute(
            QStringLiteral("INSERT INTO Eleveur (CodeEle, Nom, Adr1, Ville, NSoc) VALUES (?, ?, ?, ?, 1)"),
            {code, nom, adr1, ville});
    }
    // Opens the file anew for each question, so the value comes from the database and not from an
    // object left over from the run.
    QVariant valeur(const QString& sql) {
        dao::Database db = dao::DBEngine::OpenDatabase(path);
        return db.Scalar(sql);
    }
    // Runs a conversion on the fixture's database, giving the answers in order, one for each
    // error. Once the list is used up the reply is Abort, so an unexpected error ends the run
    // instead of being retried for ever, and its number stays in asked for the test to see.
    Bilan run(const Choix& c, std::vector<int> answers = {}) {
        Conversion conv([this, answers](const ModGestionErr::InfoErreur& e) mutable {
            asked << QString::number(e.Number);
            if (answers.empty()) return ui::vbAbort;
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
        return conv.Execute(path, c);
    }
    QStringList asked;
};

// The samples fix what starts a word: a space, a hyphen and an apostrophe do, so "D'ORIGINE" gives
// "D'Origine". An opening parenthesis or a digit does not, and "(NAINE) 2EME" ends as "(naine)
// 2eme". Repeated and leading spaces are kept as they are.
TEST(CaseShiftRules, ModesOnSampleTexts) {
    struct Case {
        const char* in;
        Mode mode;
        const char* out;
    } cases[] = {
        {"COQ NAIN-ROUX D'ORIGINE", Mode::PremiereLettre, "Coq Nain-Roux D'Origine"},
        {"(NAINE) 2EME", Mode::PremiereLettre, "(naine) 2eme"},
        {"  lapin  bélier", Mode::PremiereLettre, "  Lapin  Bélier"},
        {"", Mode::PremiereLettre, ""},
        {"bélier", Mode::Majuscule, "BÉLIER"},
        {"COQ NAIN-ROUX D'ORIGINE", Mode::Majuscule, "COQ NAIN-ROUX D'ORIGINE"},
        {"COQ NAIN-ROUX D'ORIGINE", Mode::Minuscule, "coq nain-roux d'origine"},
        {"ÉTANG ŒUF", Mode::Minuscule, "étang œuf"},
        // A character without a one-character capital keeps its place: the length never changes.
        {"straße", Mode::Majuscule, "STRAßE"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Convertit(QString::fromUtf8(c.in), c.mode), QString::fromUtf8(c.out)) << c.in;
}

// A Null town becomes a zero-length text in upper and lower case but stays Null in first-letter
// mode. The third field of each case holds that difference: QString("") makes a QVariant that is
// not Null, while QVariant() is Null.
TEST_F(CaseShiftTest, ThreeModesRewriteNamesAndAddressesWithTheNullRules) {
    struct Case {
        Mode mode;
        const char* nom;
        const char* adr1;
        QVariant ville1; // breeder 1 has a Null town
        const char* animal;
    } cases[] = {
        {Mode::Majuscule, "COQ NAIN-ROUX D'ORIGINE", "RUE DU MOULIN", QString(""), "LAPIN BÉLIER"},
        {Mode::Minuscule, "coq nain-roux d'origine", "rue du moulin", QString(""), "lapin bélier"},
        {Mode::PremiereLettre, "Coq Nain-Roux D'Origine", "Rue Du Moulin", QVariant(), "Lapin Bélier"},
    };
    for (const Case& c : cases) {
        // SetUp has already run once for this test, so its file is removed and SetUp called again.
        // Otherwise the second mode would start from the texts written by the first.
        QFile::remove(path); // a fresh show for each mode
        SetUp();
        Choix choix;
        choix.mode = c.mode;
        choix.adresse = true;
        choix.categorie = true;
        const Bilan b = run(choix);
        EXPECT_FALSE(b.abandon);
        EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(b.eleveurs.convertis, 2);
        EXPECT_EQ(b.animaux.convertis, 1);
        // An empty table converts nothing and asks nothing.
        EXPECT_EQ(b.categories.convertis, 0);
        EXPECT_EQ(valeur(QStringLiteral("SELECT Nom FROM Eleveur WHERE CodeEle = 1")).toString(),
                  QString::fromUtf8(c.nom));
        EXPECT_EQ(valeur(QStringLiteral("SELECT Adr1 FROM Eleveur WHERE CodeEle = 1")).toString(),
                  QString::fromUtf8(c.adr1));
        const QVariant ville = valeur(QStringLiteral("SELECT Ville FROM Eleveur WHERE CodeEle = 1"));
        // Null and zero-length both read as an empty QString, so the Null state is compared
        // separately before the text.
        EXPECT_EQ(ville.isNull(), c.ville1.isNull());
        if (!c.ville1.isNull()) {
            EXPECT_EQ(ville.toString(), QString());
        }
        EXPECT_EQ(valeur(QStringLiteral("SELECT Nom FROM Animaux")).toString(), QString::fromUtf8(c.animal));
        // A Null race line becomes a zero-length text in every mode.
        const QVariant nom3 = valeur(QStringLiteral("SELECT Nom3 FROM Animaux"));
        EXPECT_FALSE(nom3.isNull());
        EXPECT_EQ(nom3.toString(), QString());
        // The fixture lives through the whole loop, so the questions of one mode are cleared
        // before the next is judged.
        asked.clear();
    }
}

// The address box has no effect alone: with the breeder box off, "saint-lô" keeps its lower case
// although the mode is Majuscule. The animal's name is still converted, which shows that the run
// did take place.
TEST_F(CaseShiftTest, AddressesOnlyWithTheBreederBox) {
    Choix choix;
    choix.mode = Mode::Majuscule;
    choix.adresse = true;
    choix.eleveur = false;
    run(choix);
    EXPECT_EQ(valeur(QStringLiteral("SELECT Ville FROM Eleveur WHERE CodeEle = 2")).toString(),
              QStringLiteral("saint-lô"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT Nom FROM Animaux")).toString(), QStringLiteral("LAPIN BÉLIER"));
}

TEST_F(CaseShiftTest, DatabaseOfAnotherVersionIsRefusedUnchanged) {
    // One version below 407, one above, and none at all, which is reported as 0. The missing row
    // has to come last, because after the DELETE an UPDATE would find no row to change.
    for (const QVariant& version : {QVariant(406), QVariant(408), QVariant()}) {
        {
            dao::Database db = dao::DBEngine::OpenDatabase(path);
            if (version.isNull())
                db.Execute(QStringLiteral("DELETE FROM Tables WHERE Pos = 'MP' AND Arg = 'VERSION'"));
            else
                db.Execute(QStringLiteral("UPDATE Tables SET Nbr = ? WHERE Pos = 'MP' AND Arg = 'VERSION'"),
                           {version});
        }
        // The default choice includes the breeders, so an accepted run would have turned "dupont
        // jean" into "Dupont Jean". The unchanged name below therefore proves the refusal.
        const Bilan b = run(Choix{});
        EXPECT_TRUE(b.versionRefusee);
        EXPECT_EQ(b.versionBase, version.isNull() ? 0 : version.toInt());
        EXPECT_EQ(TexteVersionRefusee(b.versionBase),
                  QStringLiteral(
                      "Cette base de donnée est à la version %1 le programme est à la version 407\r\n\r\n"
                      "Executer le programme SchemaLift pour mettre à niveau votre base de donnée")
                      .arg(b.versionBase));
        EXPECT_EQ(valeur(QStringLiteral("SELECT Nom FROM Eleveur WHERE CodeEle = 2")).toString(),
                  QStringLiteral("dupont jean"));
    }
}

// "RUE DU MOULIN" and "rue du moulin" may stand side by side under a binary index, but in upper
// case they are equal, so breeder 3 cannot be written. Breeders 1 and 2 make up the count of 2;
// breeder 1 is counted although its texts were in capitals already.
TEST_F(CaseShiftTest, RowRefusedAsDuplicateIsReportedNotCounted) {
    {
        // A base that carries its own unique index, where case makes a difference.
        dao::Database db = dao::DBEngine::OpenDatabase(path);
        eleveur(db, 3, QStringLiteral("Martin"), QStringLiteral("rue du moulin"), QVariant());
        // The index is created through the SQLite handle. COLLATE BINARY makes it tell the two
        // spellings apart, without which it could not be built on these rows.
        ASSERT_EQ(sqlite3_exec(db.handle(), "CREATE UNIQUE INDEX AdrUnique ON Eleveur (Adr1 COLLATE BINARY)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    Choix choix;
    choix.mode = Mode::Majuscule;
    choix.adresse = true;
    choix.animaux = false;
    const Bilan b = run(choix);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(b.eleveurs.convertis, 2);
    EXPECT_EQ(b.eleveurs.doublons, QStringList{QStringLiteral("Martin")});
    // The refused row keeps all its old texts.
    EXPECT_EQ(valeur(QStringLiteral("SELECT Nom FROM Eleveur WHERE CodeEle = 3")).toString(),
              QStringLiteral("Martin"));
    EXPECT_TRUE(TexteBilan(b, choix).contains(QStringLiteral("1 Eleveurs non convertis (valeur en double)")));
    EXPECT_TRUE(TexteDoublons(b).contains(QStringLiteral("Eleveur : Martin")));
}

// A Null breeder name raises a question, unlike the Null Nom3 of an animal. The one scripted
// Ignore lets the row go on: its address is converted and it counts as the third breeder. A second
// question would get Abort and show up in asked.
TEST_F(CaseShiftTest, NullNameAsksAndIgnoreWritesTheRestOfTheRow) {
    {
        dao::Database db = dao::DBEngine::OpenDatabase(path);
        eleveur(db, 4, QVariant(), QStringLiteral("place verte"), QVariant());
    }
    Choix choix;
    choix.mode = Mode::Majuscule;
    choix.adresse = true;
    const Bilan b = run(choix, {ui::vbIgnore});
    EXPECT_EQ(asked, QStringList{QStringLiteral("94")});
    EXPECT_EQ(b.eleveurs.convertis, 3);
    EXPECT_EQ(valeur(QStringLiteral("SELECT Adr1 FROM Eleveur WHERE CodeEle = 4")).toString(),
              QStringLiteral("PLACE VERTE"));
}

// Works on a Bilan filled by hand, without a run. A checked table is listed even with a count of
// 0, as the categories are; an unchecked one is left out even when its count is not 0, as the
// second half shows with 2 breeders and 1 animal still in the Bilan.
TEST_F(CaseShiftTest, SummaryListsEachCheckedTableInRunOrder) {
    Choix choix;
    choix.categorie = true;
    Bilan b;
    b.secondes = 7;
    b.eleveurs.convertis = 2;
    b.animaux.convertis = 1;
    EXPECT_EQ(TexteBilan(b, choix),
              QStringLiteral("Fin conversion en 7 secondes\r\n2 Eleveurs\r\n1 Animaux\r\n0 Categorie\r\n"));
    choix = Choix{};
    choix.eleveur = choix.animaux = false;
    EXPECT_EQ(TexteBilan(b, choix), QStringLiteral("Fin conversion en 7 secondes\r\n"));
}

// The job folder of the registry key, whose INI file names the show.
void NommeLaBaseDansLIni(IsolatedHome& home, const QString& path) {
    const QString job = home.folder(QStringLiteral("job"));
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\Volyra4"),
                                       QStringLiteral("DossierJob"), job);
    // The name is joined without a separator, as Form_Load does it, so both rely on the folder
    // text ending in one.
    QFile ini(job + QStringLiteral("Volyra.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The temporary stream writes its buffer out when it is destroyed at the end of this
    // statement, and the file closes when the function returns.
    QTextStream(&ini) << "[VOLYRA]\nFichier=" << path << "\n";
}

// Drives the window by calling its handlers directly. CmdOk_Click returns when the run is over, so
// the label, the button and the database can be checked at once.
TEST_F(CaseShiftTest, WindowRunsOnTheDatabaseOfTheIniFile) {
    NommeLaBaseDansLIni(home, path);
    ui::ScriptedDialogs dialogs;
    Frm_Casse w;
    w.Form_Load();
    EXPECT_EQ(w.Label1->text(), path);
    EXPECT_TRUE(w.Opt[2]->isChecked());
    // The captions show whole; the status label shows the database and the summary.
    w.show();
    EXPECT_EQ(ui::test::LegendesCoupees(&w, {w.Label1}), QStringList());
    w.Opt[0]->setChecked(true);
    w.CmdOk_Click();
    EXPECT_EQ(dialogs.Unanswered(), 0);
    EXPECT_TRUE(w.Label1->text().startsWith(QStringLiteral("Fin conversion en ")));
    // The category box is not ticked by default, so the summary ends with the animals.
    EXPECT_TRUE(w.Label1->text().endsWith(QStringLiteral("2 Eleveurs\r\n1 Animaux\r\n")));
    EXPECT_TRUE(w.CmdOk->isEnabled());
    EXPECT_EQ(valeur(QStringLiteral("SELECT Nom FROM Eleveur WHERE CodeEle = 2")).toString(),
              QStringLiteral("DUPONT JEAN"));

    // A cancelled choice keeps the database.
    dialogs.Cancel();
    w.Label1_Click();
    EXPECT_EQ(w.NomBase, path);
}

// The program as it runs: the refusal of a database of another version closes and the window
// stays for another try; a conversion runs, and "Quitter" ends the program with the show free.
TEST_F(CaseShiftTest, TheProgramKeepsItsWindowAfterTheRefusalAndQuitterEndsIt) {
    NommeLaBaseDansLIni(home, path);
    // The database object is a temporary that ends with the statement, before the program is
    // started on the same file.
    dao::DBEngine::OpenDatabase(path).Execute(
        QStringLiteral("UPDATE Tables SET Nbr = 406 WHERE Pos = 'MP' AND Arg = 'VERSION'"));
    testkit::Programme p(QStringLiteral("CaseShift"));
    ASSERT_TRUE(p.Lance(
        {}, {QStringLiteral("clic CmdOk"), QStringLiteral("boite OK"), QStringLiteral("clic CmdQuit")}));
    ASSERT_TRUE(p.Fini()) << p.Trace();
    EXPECT_TRUE(p.ToutFait()) << p.Trace();
    // The two line breaks of the message appear as two spaces in the report, hence the double
    // space after 407.
    EXPECT_TRUE(
        p.Rapport().contains(QStringLiteral("boite CaseShift | Cette base de donnée est à la version 406 "
                                            "le programme est à la version 407  Executer le programme "
                                            "SchemaLift pour mettre à niveau votre base de donnée")))
        << p.Trace();
    EXPECT_TRUE(p.Normal());
    EXPECT_EQ(p.Code(), 0);
    EXPECT_TRUE(testkit::ShowLibre(path));
    EXPECT_EQ(valeur(QStringLiteral("SELECT Nom FROM Eleveur WHERE CodeEle = 2")).toString(),
              QStringLiteral("dupont jean"));

    // Back to the accepted version, so that the second start converts.
    dao::DBEngine::OpenDatabase(path).Execute(
        QStringLiteral("UPDATE Tables SET Nbr = 407 WHERE Pos = 'MP' AND Arg = 'VERSION'"));
    testkit::Programme q(QStringLiteral("CaseShift"));
    // Quitter is disabled during a run, so the script waits for the summary text in Label1 before
    // clicking it.
    ASSERT_TRUE(
        q.Lance({}, {QStringLiteral("clic Opt_0"), QStringLiteral("clic CmdOk"),
                     QStringLiteral("attends Label1 Fin conversion"), QStringLiteral("clic CmdQuit")}));
    ASSERT_TRUE(q.Fini()) << q.Trace();
    EXPECT_TRUE(q.ToutFait()) << q.Trace();
    EXPECT_EQ(q.Code(), 0);
    EXPECT_TRUE(testkit::ShowLibre(path));
    EXPECT_EQ(valeur(QStringLiteral("SELECT Nom FROM Eleveur WHERE CodeEle = 2")).toString(),
              QStringLiteral("DUPONT JEAN"));
}

} // namespace
