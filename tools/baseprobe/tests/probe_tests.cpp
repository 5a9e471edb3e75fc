/*
 * Checks the probe against real database files: a test builds a show database in the isolated
 * home, alters it through a callback, runs the probe and compares the French report lines, often
 * the whole list in order. Most tests call makeBase and then run, which leaves the difference flag
 * in erreur for the test to read. The tests of the window drive Form1 instead, so a scripted
 * answer must be queued before the step that asks the question. The scripted dialogs, the registry
 * and the clipboard then show what the window did with the report.
 */
#include "schema/create.h"
#include "schema/showdb.h"
#include "tools/baseprobe/form1.h"
#include "tools/baseprobe/probe.h"

#include "core/common/baseregistre.h"
#include "core/common/defregistre.h"
#include "core/common/globals.h"
#include "core/testkit/fixture.h"
#include "platform/shell/tests/full_disk.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/tests/legendes.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

using baseprobe::Probe;

namespace {

// The shared fixture gives the isolated home, the scripted dialogs and one reset of the
// shared state (the registry key among it) around each test.
class ProbeTest : public testkit::VolyraTest {
protected:
    // The base fixture is constructed first, so home already exists when this initializer runs.
    // The name ends in .mdb, yet horsProgramme opens the same file with SQLite.
    QString path = home.path() + QStringLiteral("/show.mdb");

    // A show database as the catalogue makes it, then changed by `change`.
    void makeBase(const std::function<void(dao::Database&)>& change = {}) {
        // The table of cases calls this once per case on the same path; removing the file keeps
        // one case's damage out of the next. A file that is not there is no error here.
        QFile::remove(path);
        dao::Database db = schema::CreateDatabase(path, schema::ShowDatabase());
        // The default argument is an empty function, and calling an empty std::function throws,
        // hence the test before the call.
        if (change) change(db);
    }
    // A new Probe for each run keeps earlier lines and an earlier flag out of the result. The list
    // is returned by value because Report() refers to a member of p, which ends with this
    // function.
    QStringList run() {
        Probe p;
        p.CmdOk_Click(path);
        erreur = p.Erreur();
        return p.Report();
    }
    QString heading() const { return QStringLiteral("Test base de donnée ") + path; }
    // A change made to the file by another tool, outside the database layer.
    static void horsProgramme(dao::Database& db, const char* sql) {
        // The name is read while the database is still open, then the handle is closed so that
        // SQLite works on the file alone. The caller's db stays closed afterwards: a change that
        // uses this helper must make it its last step.
        const QString file = db.Name();
        db.Close();
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &raw), SQLITE_OK);
        // EXPECT and not ASSERT: a failing statement must still reach sqlite3_close, and the error
        // text is read from raw while it is open.
        EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }
    // Written by run() only. A test that drives a Probe or a Form1 directly must ask that object
    // for its flag, since this one stays false.
    bool erreur = false;
};

TEST_F(ProbeTest, ShippedBaseHasNoDifference) {
    makeBase();
    // The whole list is compared, so one extra line of any kind fails the test. The version line
    // is plain information and does not set the flag.
    EXPECT_EQ(run(), (QStringList{heading(), QStringLiteral("N° de version BD = 407")}));
    EXPECT_FALSE(erreur);
}

TEST_F(ProbeTest, QuiQuoiInItsLegacyLayoutIsNoDifference) {
    QFile::remove(path);
    // Calls the schema directly because makeBase has no parameter for the optional tables. The
    // returned database is a temporary, gone before run() opens the file.
    schema::CreateDatabase(path, schema::ShowDatabase(), QString(), schema::OptionalTables::Create);
    EXPECT_EQ(run(), (QStringList{heading(), QStringLiteral("N° de version BD = 407")}));
    EXPECT_FALSE(erreur);
}

TEST_F(ProbeTest, EachKindOfDifferenceGivesItsLines) {
    struct Case {
        const char* what;
        std::function<void(dao::Database&)> change;
        QStringList lines; // after the heading; the version line is added where it falls
    };
    const QString version = QStringLiteral("N° de version BD = 407");
    // The order inside each list is part of the test: table counts and properties come before the
    // version line, findings on single tables after it. Without a version row, another line takes
    // that place.
    std::vector<Case> cases = {
        {"missing table",
         [](dao::Database& db) { db.DeleteTable(QStringLiteral("Juge")); },
         {QStringLiteral("Il manque 1 tables a cette base de donnée"), version,
          QStringLiteral("Table Juge n'existe pas")}},
        {"extra table",
         [](dao::Database& db) {
             dao::TableDef t(QStringLiteral("Divers"));
             t.Fields = {dao::Field(QStringLiteral("A"), dao::dbLong)};
             db.CreateTable(t);
         },
         {QStringLiteral("Cette base de donnée à 1 tables en trop"), version,
          QStringLiteral("Table en trop : Divers")}},
        {"table that must not exist",
         [](dao::Database& db) {
             // Same count line as for Divers, but the probe knows this name as one that must be
             // gone, so the last line says "existe toujours" instead of "en trop".
             dao::TableDef t(QStringLiteral("Compte"));
             t.Fields = {dao::Field(QStringLiteral("A"), dao::dbLong)};
             db.CreateTable(t);
         },
         {QStringLiteral("Cette base de donnée à 1 tables en trop"), version,
          QStringLiteral("Table Compte existe toujours")}},
        {"missing field",
         [](dao::Database& db) { db.DeleteField(QStringLiteral("Juge"), QStringLiteral("Mail")); },
         {version, QStringLiteral("Table Juge: manque 1 champs"),
          QStringLiteral("Table Juge champs  Mail n'existe pas")}},
        {"extra fields",
         [](dao::Database& db) {
             // A text field and a number show both kinds of attributes: 34 is 32 + 2, updatable
             // and variable; 33 is 32 + 1, updatable and fixed. Bit 1 carries two DAO names, so Y
             // is listed as Descending as well as FixedField. Y gets no size here, yet its line
             // gives 2.
             dao::Field x(QStringLiteral("X"), dao::dbText, 5);
             db.AppendField(QStringLiteral("Juge"), x);
             db.AppendField(QStringLiteral("Juge"), dao::Field(QStringLiteral("Y"), dao::dbInteger));
         },
         {version, QStringLiteral("Table Juge: a 2 champs en trop"),
          QStringLiteral("Table Juge champs en trop : X Size : 5 Type : Texte Attributs : 34 = "
                         "UpdatableField VariableField "),
          QStringLiteral("Table Juge champs en trop : Y Size : 2 Type : Entier Attributs : 33 = Descending "
                         "FixedField UpdatableField ")}},
        {"wrong size and zero length",
         [](dao::Database& db) {
             // Two faults on one field give two lines, the size first: the probe does not stop at
             // the first difference of a field.
             db.AlterField(QStringLiteral("Eleveur"), QStringLiteral("Nom"), dao::dbText, 50);
             db.SetFieldAllowZeroLength(QStringLiteral("Eleveur"), QStringLiteral("Nom"), true);
         },
         {version,
          QStringLiteral("Table Eleveur champs  Nom n'est pas de la bonne taille (50 a la place de 30)"),
          QStringLiteral("Table Eleveur champs  Nom n'est pas allow")}},
        {"missing index",
         [](dao::Database& db) { db.DeleteIndex(QStringLiteral("Juge"), QStringLiteral("Nom")); },
         {version, QStringLiteral("Table Juge Index Nom n'existe pas")}},
        {"missing relation index",
         [](dao::Database& db) { db.DeleteRelation(QStringLiteral("RelBague")); },
         {version, QStringLiteral("Table Bague Index Relation  RelBague n'existe pas")}},
        {"index dropped outside the program",
         [](dao::Database& db) { horsProgramme(db, "DROP INDEX \"Juge.Nom\""); },
         {version, QStringLiteral("Table Juge Index Nom n'existe pas")}},
        {"index made outside the program",
         [](dao::Database& db) {
             // Made behind the database layer's back, so the index has only its engine name,
             // Ajout. DESC must come out as the minus sign in "-Mail", and UNIQUE as "Unique :
             // True".
             horsProgramme(db, "CREATE UNIQUE INDEX Ajout ON Juge (Mail COLLATE BINARY DESC)");
         },
         {version,
          QStringLiteral("Table Juge index en trop : Ajout Fields : -Mail Foreign : False Unique : True "
                         "Primary : False")}},
        {"no version row",
         [](dao::Database& db) {
             db.Execute(QStringLiteral("DELETE FROM Tables WHERE Pos = 'MP' AND Arg = 'VERSION'"));
         },
         {QStringLiteral("Pas d'info de version")}},
        {"missing property",
         [](dao::Database& db) { db.DeleteProperty(QStringLiteral("VersionVoly")); },
         {QStringLiteral("Propriétée VersionVoly n'existe pas"), version}},
        {"a plain field where an autonumber belongs",
         [](dao::Database& db) {
             // Bague is emptied and its relation dropped before CageID changes type; the dropped
             // relation accounts for the second finding expected below.
             db.Execute(QStringLiteral("DELETE FROM Bague"));
             db.DeleteRelation(QStringLiteral("RelBague"));
             // Going to dbInteger and back leaves the right type without the autonumber bit: 49 is
             // 32 + 16 + 1, and losing 16 gives 33. Only the attributes line is then expected for
             // CageID, none for its type or size.
             db.AlterField(QStringLiteral("InsDet"), QStringLiteral("CageID"), dao::dbInteger);
             db.AlterField(QStringLiteral("InsDet"), QStringLiteral("CageID"), dao::dbLong);
         },
         {version,
          QStringLiteral("Table InsDet champs  CageID n'a pas les bon attributs 33 à la place de 49"),
          QStringLiteral("Table Bague Index Relation  RelBague n'existe pas")}},
    };
    for (const Case& c : cases) {
        makeBase(c.change);
        QStringList expected{heading()};
        expected << c.lines;
        // The case's name is streamed into the failure message, and EXPECT lets the remaining
        // cases run after a mismatch.
        EXPECT_EQ(run(), expected) << c.what;
        EXPECT_TRUE(erreur) << c.what;
    }
}

TEST_F(ProbeTest, ShortLabelLayoutsAreLookedUpByKindAndNumber) {
    makeBase([](dao::Database& db) {
        db.Execute(QStringLiteral("DELETE FROM Etiq2"));
        // Only fields 5, 6 and 7 of code 1 are put back, the number bound to the question mark.
        // That is enough for the lookups: the low row count is reported, but erreur stays false.
        for (int seq : {5, 6, 7})
            db.Execute(
                QStringLiteral(
                    "INSERT INTO Etiq2 (Code, Seq, Titre, Aff, PosH, PosB, PosL, Police, Bold, Italic, "
                    "Under, Strike, Size, Color, CodeEt) VALUES ('1', ?, 'T', -1, 0, 0, 0, 'Arial', 0, "
                    "0, 0, 0, 10, 0, 'L7163')"),
                {seq}, dao::dbFailOnError);
    });
    QStringList r = run();
    EXPECT_TRUE(r.contains(QStringLiteral("Table Etiq2 ne contient que 3 enregistrements")));
    EXPECT_FALSE(r.contains(QStringLiteral("   Etiq2 ne contient pas 1 -5 Juge")));
    EXPECT_FALSE(erreur) << r.join("\n").toStdString();

    // A row the seeded layouts hold is missing; the sale-list layout, complete as seeded, ends
    // at field 7 and never gives a finding.
    makeBase([](dao::Database& db) {
        // Keeps the VT rows and fields 5 and 6 of code 1, ten rows in all. Field 7 of code 1 is
        // now missing, which is a finding, unlike the low count.
        db.Execute(
            QStringLiteral("DELETE FROM Etiq2 WHERE NOT (Code = 'VT' OR (Code = '1' AND Seq IN (5, 6)))"));
    });
    r = run();
    EXPECT_TRUE(r.contains(QStringLiteral("Table Etiq2 ne contient que 10 enregistrements")))
        << r.join("\n").toStdString();
    EXPECT_TRUE(r.contains(QStringLiteral("   Etiq2 ne contient pas 1 -7 Prix Euro")));
    EXPECT_FALSE(r.filter(QStringLiteral("VT-")).size());
    EXPECT_TRUE(erreur);
}

// A field that a check reads is missing: the check says so and the run goes on with the other
// tables.
TEST_F(ProbeTest, AMissingFieldOfACheckedTableEndsOnlyThatCheck) {
    // DAO refuses to delete a field that an index still uses, so each Clef index goes before the
    // field. Juge is damaged too, to show that a later table is still compared.
    makeBase([](dao::Database& db) {
        db.DeleteIndex(QStringLiteral("Tables"), QStringLiteral("Clef"));
        db.DeleteField(QStringLiteral("Tables"), QStringLiteral("Arg"));
        db.Execute(QStringLiteral("DELETE FROM Etiq2"));
        db.DeleteIndex(QStringLiteral("Etiq2"), QStringLiteral("Clef"));
        db.DeleteField(QStringLiteral("Etiq2"), QStringLiteral("Seq"));
        db.DeleteField(QStringLiteral("Juge"), QStringLiteral("Mail"));
    });
    const QStringList r = run();
    EXPECT_TRUE(erreur);
    // The filter is case-sensitive: "Test impossible" with a capital opens the line of a run that
    // failed as a whole, while a single failed check writes "test impossible" after its table's
    // name.
    EXPECT_FALSE(r.filter(QStringLiteral("Test impossible")).size()) << r.join("\n").toStdString();
    const QStringList tables = r.filter(QStringLiteral("Table Tables : test impossible : Erreur N° 3061"));
    const QStringList etiq2 = r.filter(QStringLiteral("Table Etiq2 : test impossible : Erreur N° 3061"));
    EXPECT_EQ(tables.size(), 1) << r.join("\n").toStdString();
    EXPECT_EQ(etiq2.size(), 1) << r.join("\n").toStdString();
    EXPECT_TRUE(r.contains(QStringLiteral("Table Tables Index Clef n'existe pas")));
    // indexOf gives -1 for an absent line, so this also fails when the Juge finding is missing.
    // value(0) yields an empty string, not a crash, if the Etiq2 list is empty.
    EXPECT_GT(r.indexOf(QStringLiteral("Table Juge champs  Mail n'existe pas")), r.indexOf(etiq2.value(0)));
}

TEST_F(ProbeTest, UnreadableFilesGiveALineAndNoMailOffer) {
    makeBase();
    // One Probe serves all three calls, to show what each does to the previous report: the good
    // base leaves two lines and the absent file appends a third.
    Probe p;
    p.CmdOk_Click(path);
    p.CmdOk_Click(home.path() + QStringLiteral("/absent.mdb"));
    ASSERT_EQ(p.Report().size(), 3);
    EXPECT_EQ(p.Report().last(), home.path() + QStringLiteral("/absent.mdb ce fichier n'existe pas"));
    QFile junk(home.path() + QStringLiteral("/junk.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("ceci n'est pas une base");
    junk.close();
    p.CmdOk_Click(junk.fileName());
    // Two lines and not five: a file that exists starts a new report, here the heading and the
    // failure, even when it cannot be read as a database.
    EXPECT_EQ(p.Report().size(), 2);
    EXPECT_TRUE(p.Report().last().startsWith(QStringLiteral("Test impossible : Erreur N° 3343")));
    EXPECT_FALSE(p.Erreur());
}

// After a run with differences, a missing file adds its one line and offers no mail.
TEST_F(ProbeTest, AMissingFileAfterARunWithDifferencesOffersNoMail) {
    makeBase([](dao::Database& db) { db.DeleteProperty(QStringLiteral("VersionVoly")); });
    dialogs.Answer(ui::vbNo);
    baseprobe::Form1 w;
    w.Form_Load({path});
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    const QString absent = home.path() + QStringLiteral("/absent.mdb");
    w.Form_Load({absent});
    // Still one question: the missing file kept the earlier report with its finding, but must not
    // offer it again.
    EXPECT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(w.Resultat().Report().last(), absent + QStringLiteral(" ce fichier n'existe pas"));
    EXPECT_EQ(w.Resultat().Report().first(), heading());
}

TEST(ProbeText, AttributesAndTypeNames) {
    EXPECT_EQ(baseprobe::TexteAttributs(34), QStringLiteral("34 = UpdatableField VariableField "));
    // 17 is 16 + 1, and bit 1 again yields two names. With no bit set, the text still ends in the
    // space after the equals sign.
    EXPECT_EQ(baseprobe::TexteAttributs(17), QStringLiteral("17 = AutoIncrField Descending FixedField "));
    EXPECT_EQ(baseprobe::TexteAttributs(0), QStringLiteral("0 = "));
    EXPECT_EQ(baseprobe::NomTypeFrancais(5), QStringLiteral("Monetaire"));
    EXPECT_EQ(baseprobe::NomTypeFrancais(99), QString());
    EXPECT_EQ(baseprobe::LienMail(QStringLiteral("aide@club.fr")),
              QStringLiteral("mailto:aide@club.fr?subject=Volyra&body=Coller%20ici"));
}

TEST_F(ProbeTest, HandedOverBaseIsTestedAtLoadAndTheValueRemoved) {
    makeBase([](dao::Database& db) { db.DeleteProperty(QStringLiteral("VersionVoly")); });
    ModDefRegistre::DefRegistre(false);
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, CleRegistre, QStringLiteral("FichierAValider"),
                                       path);
    dialogs.Answer(ui::vbNo);
    baseprobe::Form1 w;
    // No argument is given, so the path can come only from the registry value written above.
    w.Form_Load({});
    EXPECT_EQ(w.NomBase(), path);
    EXPECT_TRUE(w.Resultat().Report().contains(QStringLiteral("Propriétée VersionVoly n'existe pas")));
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_TRUE(dialogs.Asked()[0].text.endsWith(QStringLiteral("Voulez vous envoyer ce mail")));
    // "AUCUN" is the default passed to the read; getting it back shows that the value was removed
    // and will not start the same test at the next load.
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleRegistre, QStringLiteral("FichierAValider"),
                                          QStringLiteral("AUCUN")),
              QStringLiteral("AUCUN"));
    // The report is on the clipboard although the mail was declined.
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("Propriétée VersionVoly")));

    baseprobe::Form1 quoted; // one pair of quotes around the argument is removed
    quoted.Form_Load({QLatin1Char('"') + path + QLatin1Char('"')});
    EXPECT_EQ(quoted.NomBase(), path);
    EXPECT_EQ(quoted.Resultat().Report().value(0), heading());
}

TEST_F(ProbeTest, TheReportCanBeSavedToATextFile) {
    makeBase();
    baseprobe::Form1 w;
    w.Form_Load({path});
    w.show();
    // The captions show whole; the label shows the database's path.
    EXPECT_EQ(ui::test::LegendesCoupees(&w, {w.findChild<QLabel*>("LblNomBase")}), QStringList());
    const QString target = home.path() + QStringLiteral("/rapport.txt");
    dialogs.AnswerText(target);
    w.CmdSave_Click();
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    // Each line ends in a newline, the last one included, and the accents must survive as UTF-8.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), heading() + QStringLiteral("\nN° de version BD = 407\n"));
    f.close();
    // The folder does not exist, so the file cannot be created; the last dialog must then be a
    // message, not the save dialog.
    dialogs.AnswerText(home.path() + QStringLiteral("/absent/rapport.txt"));
    w.CmdSave_Click();
    EXPECT_EQ(dialogs.Asked().back().kind, ui::Question::MsgBox);

    // A disk that fills up during the write: the message, and the old report as it was.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("ancien");
    f.close();
    dialogs.AnswerText(target);
    const std::size_t asked = dialogs.Asked().size();
    {
        // The block limits the full disk to this one save; the checks after it use the disk
        // normally.
        DisquePlein plein(16);
        w.CmdSave_Click();
    }
    ASSERT_EQ(dialogs.Asked().size(), asked + 2) << dialogs.Texts().join("|").toStdString() << " "
                                                 << QFile(target).size(); // the save dialog, then the message
    EXPECT_TRUE(
        dialogs.Asked().back().text.startsWith(QStringLiteral("Impossible d'écrire le fichier ") + target));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("ancien"));
    // Hidden files are listed too, so a partial file left beside the report under a similar name
    // would fail the test.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("rapport")),
              QStringList{QStringLiteral("rapport.txt")});
}

} // namespace
