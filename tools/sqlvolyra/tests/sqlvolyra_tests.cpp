#include "tools/sqlvolyra/console.h"
#include "tools/sqlvolyra/frmsql.h"
#include "tools/sqlvolyra/frmsqldetail.h"

#include "core/common/baseregistre.h"
#include "core/common/globals.h"
#include "platform/dao/dao.h"
#include "platform/error/runerror.h"
#include "platform/sheet/readback.h"
#include "platform/sheet/sheet.h"
#include "platform/sheet/tests/french_numbers.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/shell/tests/memory_bound.h"
#include "platform/ui/grilleflex.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/tests/legendes.h"
#include "schema/create.h"
#include "schema/showdb.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTextDocument>
#include <QTextStream>
#include <QTimer>
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace sqlvolyra;

namespace {

TEST(SqlConsoleRules, StatementsAreCutAtSemicolonsOutsideQuotes) {
    struct Case {
        const char* texte;
        QStringList segments;
    } cases[] = {
        {"UPDATE A SET B = 1;\r\nDELETE FROM A", {"UPDATE A SET B = 1", "\r\nDELETE FROM A"}},
        {"UPDATE A SET B = 'x;y'; SELECT 1 FROM A", {"UPDATE A SET B = 'x;y'", " SELECT 1 FROM A"}},
        {"UPDATE A SET B = 'l''x;y'", {"UPDATE A SET B = 'l''x;y'"}},
        {"SELECT \"a;b\", [c;d], `e;f` FROM T;", {"SELECT \"a;b\", [c;d], `e;f` FROM T"}},
        // Nothing to run is not kept: empty, blank, short or comment-only segments.
        {";;", {}},
        {" ;\r\n; DROP TABLE;-- rien d'autre ici\n;/* ni ici */;", {}},
        {";;UPDATE A SET B = 1;; ;", {"UPDATE A SET B = 1"}},
        // Quotes and ";" inside comments neither open a literal nor cut the text.
        {"-- l'eleveur\nDELETE FROM A; SELECT 1 FROM A", {"-- l'eleveur\nDELETE FROM A", " SELECT 1 FROM A"}},
        {"/* it's; done */ DELETE FROM A; SELECT 'x' FROM A",
         {"/* it's; done */ DELETE FROM A", " SELECT 'x' FROM A"}},
        {"SELECT '--;' FROM T; SELECT 1 /* open", {"SELECT '--;' FROM T", " SELECT 1 /* open"}},
        {"SELECT 1 - -2; SELECT 3 FROM A", {"SELECT 1 - -2", " SELECT 3 FROM A"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecoupeInstructions(QString::fromUtf8(c.texte)), c.segments) << c.texte;
    EXPECT_EQ(Nettoie(QStringLiteral(" \t\r\nSELECT 1\r\n ")), QStringLiteral("SELECT 1"));
    EXPECT_FALSE(AExecuter(QStringLiteral("DROP TABLE")));
    EXPECT_TRUE(AExecuter(QStringLiteral("DROP TABLEX")));
    EXPECT_EQ(Genre(QStringLiteral("delete from A")), QStringLiteral("DELETE"));
    EXPECT_EQ(Genre(QStringLiteral("Select * INTO B FROM A")), QStringLiteral("SELECT"));
    // The kind is the statement's, behind any blanks and comments.
    for (const char* texte : {"-- vide la table\ndelete from A", "/* x */ DELETE FROM A",
                              "/* a */\r\n-- b\n  /*c*/Delete From A"})
        EXPECT_EQ(Genre(QString::fromUtf8(texte)), QStringLiteral("DELETE")) << texte;
    EXPECT_FALSE(AExecuter(QStringLiteral("-- un long commentaire sans rien")));
    EXPECT_FALSE(AExecuter(QStringLiteral("/* un long commentaire */ DROP TABLE")));
}

// A text of millions of ";" or of short pieces keeps nothing: memory stays that of the text.
TEST(SqlConsoleRules, AHugeTextOfEmptyStatementsKeepsNothing) {
    const qsizetype n = 8 * 1024 * 1024;
    for (const QString& motif : {QStringLiteral(";"), QStringLiteral("x;"), QStringLiteral(" \r\n;")}) {
        QString texte = motif.repeated(n / motif.size());
        EXPECT_TRUE(DecoupeInstructions(texte).isEmpty()) << motif.toStdString();
        texte += QStringLiteral("UPDATE A SET B = 1");
        EXPECT_EQ(DecoupeInstructions(texte), QStringList{"UPDATE A SET B = 1"}) << motif.toStdString();
    }
}

TEST(SqlConsoleRules, QueryFileNames) {
    EXPECT_EQ(NomFichierRequete(QStringLiteral("requete")), QStringLiteral("requete.Req"));
    EXPECT_EQ(NomFichierRequete(QStringLiteral("a.REQ")), QStringLiteral("a.REQ"));
    EXPECT_EQ(NomFichierRequete(QStringLiteral("a.rEq")), QStringLiteral("a.rEq"));
    EXPECT_EQ(NomFichierRequete(QStringLiteral("a.txt")), QStringLiteral("a.txt.Req"));
}

class SqlConsoleTest : public ::testing::Test {
protected:
    IsolatedHome home;
    QString path = home.path() + QStringLiteral("/show.mdb");
    QString job;

    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        dao::Database db = schema::CreateDatabase(path, schema::ShowDatabase());
        db.Execute(
            QStringLiteral("INSERT INTO Eleveur (CodeEle, Nom, Ville, NSoc, DerPrt) VALUES (1, 'Durand', "
                           "NULL, 1, '2026-11-07 10:30:00')"));
        db.Execute(QStringLiteral(
            "INSERT INTO Eleveur (CodeEle, Nom, Ville, NSoc) VALUES (2, 'Martin', 'Lyon', 1)"));
        db.Execute(QStringLiteral("INSERT INTO InsEnt (CodeEle, CUV) VALUES (1, 12.5)"));
        job = home.folder(QStringLiteral("job"));
        BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\Volyra4"),
                                           QStringLiteral("DossierJob"), job);
        QFile f(job + QStringLiteral("Volyra.INI"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QTextStream(&f) << "[VOLYRA]\nFichier=" << path << "\n";
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    QVariant valeur(const QString& sql) {
        dao::Database db = dao::DBEngine::OpenDatabase(path);
        return db.Scalar(sql);
    }
    // Closes every result window as soon as it shows, keeping what its grid held.
    void FermeResultats() {
        QTimer::singleShot(0, &garde, [this] { ferme(); });
    }
    void ferme() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<frmSqlDetail*>(w); d && d->isVisible()) {
                QStringList lignes;
                // Row 0 holds the field names.
                for (int r = 1; r < d->Grid->Rows(); ++r) {
                    QStringList cellules;
                    for (int c = 0; c < d->Grid->Cols(); ++c) cellules << d->Grid->TextMatrix(r, c);
                    lignes << cellules.join(QLatin1Char('|'));
                }
                grilles << lignes.join(QLatin1Char('/'));
                d->accept();
            }
        QTimer::singleShot(0, &garde, [this] { ferme(); });
    }
    // Runs the export of the result window; the workbook handed to the user, "" when none.
    static QString Exporte(frmSqlDetail& detail) {
        QString montre;
        const sheet::Viewer ancien = sheet::SetViewer([&](const QString& p, QString*) {
            montre = p;
            return true;
        });
        detail.MnuExport_Click();
        sheet::SetViewer(ancien);
        return montre;
    }
    QStringList grilles;
    QObject garde; // the watch over result windows ends with the test
};

TEST_F(SqlConsoleTest, ConsoleOpensTheDatabaseOfTheIniFileAndListsOrdinaryTables) {
    ui::ScriptedDialogs d;
    frmSQL w;
    w.Form_Load({QStringLiteral("VOLYRA")});
    EXPECT_TRUE(d.Asked().empty());
    EXPECT_EQ(w.LblBase->text(), path);
    EXPECT_TRUE(w.db.isOpen());
    EXPECT_FALSE(w.Frame1->isHidden());
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("Outils SQL pour Volyra version 4.")));
    QStringList tables;
    for (int i = 0; i < w.List1->count(); ++i) tables << w.List1->item(i)->text();
    EXPECT_TRUE(tables.contains(QStringLiteral("Eleveur")));
    for (const QString& t : tables) EXPECT_FALSE(t.startsWith(QStringLiteral("MSys"))) << t.toStdString();

    w.List1->setCurrentRow(static_cast<int>(tables.indexOf(QStringLiteral("Eleveur"))));
    w.List1_Click();
    EXPECT_EQ(w.TxtSQL->toPlainText(), QStringLiteral("Select Eleveur.* From Eleveur;"));
    EXPECT_EQ(w.LblCount->text(), QStringLiteral("Nombre de lignes : 2"));
    EXPECT_EQ(w.List2->item(0)->text(), QStringLiteral("CodeEle"));
    // The captions show whole, the count's with it; the label above shows the database's path.
    w.show();
    EXPECT_EQ(ui::test::LegendesCoupees(&w, {w.LblBase}), QStringList());
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, QStringLiteral("Software\\Varko\\SQLVolyra"),
                                          QStringLiteral("Pgm"), QString())
                  .right(13),
              QStringLiteral("SQLVolyra.Exe"));
}

TEST_F(SqlConsoleTest, MissingIniFileIsReportedAndNothingOpens) {
    QFile::remove(job + QStringLiteral("Volyra.INI"));
    ui::ScriptedDialogs d;
    frmSQL w;
    w.Form_Load({});
    ASSERT_EQ(d.Texts().size(), 1);
    EXPECT_TRUE(
        d.Texts()[0].startsWith(QStringLiteral("ATTENTION le fichier INI de Volyra n'existe pas\r\n")));
    EXPECT_EQ(w.LblBase->text(), QStringLiteral("AUCUN"));
    EXPECT_TRUE(w.Frame1->isHidden());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Outils SQL"));
}

TEST_F(SqlConsoleTest, ArgumentNamingAFolderGivesItsIniFile) {
    const QString autre = home.folder(QStringLiteral("autre"));
    EXPECT_EQ(FichierIniConsole({autre}, job), autre + QStringLiteral("VOLYRA.INI"));
    EXPECT_EQ(FichierIniConsole({QStringLiteral("VOLYRA")}, job), job + QStringLiteral("VOLYRA.INI"));
    EXPECT_EQ(DossierJob(), job);
}

TEST_F(SqlConsoleTest, SelectShowsNullForEmptyFieldsInTheResultOfItsOwnStatement) {
    ui::ScriptedDialogs d;
    frmSQL w;
    w.Form_Load({});
    // Two statements in the box: the window runs the one it was given.
    w.TxtSQL->setPlainText(
        QStringLiteral("SELECT CodeEle, Nom, Ville, DerPrt FROM Eleveur ORDER BY CodeEle;\n"
                       "SELECT CodeEle, CUV FROM InsEnt"));
    FermeResultats();
    w.CmdExec_Click();
    EXPECT_TRUE(d.Asked().empty());
    ASSERT_EQ(grilles.size(), 2);
    EXPECT_EQ(grilles[0], QStringLiteral("1|Durand|NULL|07/11/2026 10:30:00/2|Martin|Lyon|NULL"));
    EXPECT_EQ(grilles[1], QStringLiteral("1|12,5"));
}

TEST_F(SqlConsoleTest, ResultWindowHeaderAlignmentAndEmptyResult) {
    ui::ScriptedDialogs d;
    dao::Database db = dao::DBEngine::OpenDatabase(path);
    frmSqlDetail detail(db, QStringLiteral("SELECT Nom, CodeEle FROM Eleveur"));
    detail.Form_Load();
    const QAbstractItemModel* modele = detail.Grid->model();
    EXPECT_EQ(modele->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nom"));
    EXPECT_EQ(modele->headerData(1, Qt::Horizontal).toString(), QStringLiteral("CodeEle"));
    EXPECT_EQ(modele->index(1, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_EQ(modele->index(1, 1).data(Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));

    frmSqlDetail vide(db, QStringLiteral("SELECT Nom FROM Eleveur WHERE CodeEle = 99"));
    vide.Form_Load();
    EXPECT_EQ(d.Texts(), QStringList{QStringLiteral("Requete vide")});
    EXPECT_TRUE(vide.Grid->isHidden());

    frmSqlDetail refuse(db, QStringLiteral("SELECT Rien FROM Personne"));
    d.Answer(ui::vbAbort);
    refuse.Form_Load();
    ASSERT_EQ(d.Asked().size(), 2u);
    EXPECT_EQ(d.Asked()[1].title, QStringLiteral("Form_Load"));
}

TEST_F(SqlConsoleTest, DeleteAsksFirstAndEachStatementReportsItsRows) {
    ui::ScriptedDialogs d;
    frmSQL w;
    w.Form_Load({});
    const QString update = QStringLiteral("UPDATE Eleveur SET Ville = 'Paris'");
    const QString del = QStringLiteral("delete from Eleveur where CodeEle = 2");
    w.TxtSQL->setPlainText(update + QStringLiteral(";\n") + del + QStringLiteral(";\n") + del);
    d.Answer(ui::vbOK).Answer(ui::vbNo).Answer(ui::vbOK).Answer(ui::vbYes).Answer(ui::vbOK);
    w.CmdExec_Click();
    EXPECT_EQ(d.Unanswered(), 0);
    EXPECT_EQ(d.Texts(),
              (QStringList{QStringLiteral("Fin execution Requête\r\n") + update +
                               QStringLiteral("\r\nNombre de lignes concernées : 2"),
                           QStringLiteral("Voulez vous vraiment supprimer des enregistrements\r\n") + del,
                           QStringLiteral("Erreur exécution requête\r\n\n") + del,
                           QStringLiteral("Voulez vous vraiment supprimer des enregistrements\r\n") + del,
                           QStringLiteral("Fin execution Requête\r\n") + del +
                               QStringLiteral("\r\nNombre de lignes concernées : 1")}));
    EXPECT_EQ(d.Asked()[1].style, ui::vbYesNo + ui::vbQuestion);
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM Eleveur")).toInt(), 1);
    EXPECT_EQ(valeur(QStringLiteral("SELECT Ville FROM Eleveur")).toString(), QStringLiteral("Paris"));
}

// A DELETE behind a comment is still a DELETE: the question comes before anything is removed.
TEST_F(SqlConsoleTest, DeleteBehindACommentAsksFirst) {
    ui::ScriptedDialogs d;
    frmSQL w;
    w.Form_Load({});
    const QString del = QStringLiteral("-- l'ancien éleveur\ndelete from Eleveur where CodeEle = 2");
    const QString bloc = QStringLiteral("/* tout; l'an passé */ DELETE FROM Eleveur");
    w.TxtSQL->setPlainText(del + QStringLiteral(";\n") + bloc);
    d.Answer(ui::vbNo).Answer(ui::vbOK).Answer(ui::vbNo).Answer(ui::vbOK);
    w.CmdExec_Click();
    EXPECT_EQ(d.Unanswered(), 0);
    EXPECT_EQ(d.Texts(),
              (QStringList{QStringLiteral("Voulez vous vraiment supprimer des enregistrements\r\n") + del,
                           QStringLiteral("Erreur exécution requête\r\n") + del,
                           QStringLiteral("Voulez vous vraiment supprimer des enregistrements\r\n") + bloc,
                           QStringLiteral("Erreur exécution requête\r\n\n") + bloc}));
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM Eleveur")).toInt(), 2);
}

TEST_F(SqlConsoleTest, FailingStatementIsUndoneWholeAndTheNextOneStillRuns) {
    ui::ScriptedDialogs d;
    frmSQL w;
    w.Form_Load({});
    // The second row would break the unique name: with fail-on-error nothing of it is written.
    w.TxtSQL->setPlainText(QStringLiteral("UPDATE Eleveur SET Nom = 'Durand' WHERE CodeEle >= 1;"
                                          "UPDATE Eleveur SET Ville = 'Nancy' WHERE CodeEle = 2"));
    d.Answer(ui::vbAbort).Answer(ui::vbOK).Answer(ui::vbOK);
    w.CmdExec_Click();
    ASSERT_EQ(d.Asked().size(), 3u);
    EXPECT_EQ(d.Asked()[0].title, QStringLiteral("ExecSQL"));
    EXPECT_TRUE(d.Asked()[0].text.startsWith(QStringLiteral("3022\r\n")));
    EXPECT_TRUE(d.Asked()[1].text.startsWith(QStringLiteral("Erreur exécution requête")));
    EXPECT_TRUE(d.Asked()[2].text.startsWith(QStringLiteral("Fin execution Requête")));
    EXPECT_EQ(valeur(QStringLiteral("SELECT Nom FROM Eleveur WHERE CodeEle = 2")).toString(),
              QStringLiteral("Martin"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT Ville FROM Eleveur WHERE CodeEle = 2")).toString(),
              QStringLiteral("Nancy"));
}

TEST_F(SqlConsoleTest, QueryFileRoundTrip) {
    ui::ScriptedDialogs d;
    frmSQL w;
    const QString texte = QStringLiteral("SELECT Nom\n\nFROM Eleveur WHERE Ville = 'Besançon';\n\n");
    w.TxtSQL->setPlainText(texte);
    const QString base = home.path() + QStringLiteral("/requete");
    d.AnswerText(base);
    w.MnuSave_Click();
    const QString fichier = base + QStringLiteral(".Req");
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray octets = f.readAll();
    EXPECT_TRUE(octets.endsWith("\r\n\r\n\r\n"));
    EXPECT_TRUE(octets.contains("Besan\xe7on")); // the ANSI code page
    w.TxtSQL->clear();
    d.AnswerText(fichier);
    w.MnuOpen_Click();
    // Back the same, without its empty lines and without a line break at the end.
    EXPECT_EQ(w.TxtSQL->toPlainText(), QStringLiteral("SELECT Nom\nFROM Eleveur WHERE Ville = 'Besançon';"));

    // Millions of empty lines load as nothing.
    {
        QFile vide(home.path() + QStringLiteral("/vide.Req"));
        ASSERT_TRUE(vide.open(QIODevice::WriteOnly));
        vide.write(QByteArray("\r\n").repeated(4 * 1024 * 1024) + "SELECT 1\r\n\n\r\n");
    }
    EXPECT_EQ(LitFichierRequete(home.path() + QStringLiteral("/vide.Req")), QStringLiteral("SELECT 1"));

    // A text the code page cannot keep is refused, and the file stays as it was.
    w.TxtSQL->setPlainText(QStringLiteral("SELECT '\u0141ódź'"));
    d.AnswerText(fichier);
    w.MnuSave_Click();
    EXPECT_TRUE(d.Texts().last().startsWith(QStringLiteral("La requête contient des caractères")));
    f.seek(0);
    EXPECT_EQ(f.readAll(), octets);
}

// A query file of CR LF lines up to the most text the box takes is loaded in one pass, within a
// few times its size in memory; one beyond, a line of 1.6 GB too, is refused as soon as that is
// known, with the file's size, and the box keeps its text.
TEST_F(SqlConsoleTest, AQueryFileIsLoadedInOnePassAndOneTooBigIsRefused) {
    ui::ScriptedDialogs d;
    frmSQL w;
    const QByteArray ligne = "UPDATE Eleveur SET Ville = 'Besan\xe7on';\r\n";
    const qsizetype lignes = TailleMaxFichierRequete / (ligne.size() + 2);
    const QString script = home.path() + QStringLiteral("/script.Req");
    const QString trop = home.path() + QStringLiteral("/trop.Req");
    const QString geant = home.path() + QStringLiteral("/geant.Req");
    for (const auto& [chemin, octets] : {std::pair{script, (ligne + "\r\n").repeated(lignes)},
                                         {trop, ligne.repeated(TailleMaxFichierRequete / ligne.size() + 2)},
                                         {geant, QByteArray()}}) {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(octets);
    }
    ASSERT_TRUE(QFile(geant).resize(qint64(1600) << 20)); // a sparse file: its size without its bytes
    QString attendu = QStringLiteral("UPDATE Eleveur SET Ville = 'Besançon';\n").repeated(lignes);
    attendu.chop(1);
    const QLocale francais(QLocale::French, QLocale::France);
    const std::vector<std::pair<QString, QString>> refus = {{trop, francais.toString(QFileInfo(trop).size())},
                                                            {geant, francais.toString(qint64(1600) << 20)}};
    std::string report;
    EXPECT_TRUE(WithinMemory(
        160 << 20,
        [&] {
            d.AnswerText(script);
            w.MnuOpen_Click();
            if (w.TxtSQL->toPlainText() != attendu || !d.Asked(ui::Question::MsgBox).empty()) return false;
            w.TxtSQL->setPlainText(QStringLiteral("SELECT 1"));
            for (const auto& [chemin, taille] : refus) {
                d.Clear();
                d.AnswerText(chemin).Answer(ui::vbOK);
                w.MnuOpen_Click();
                const std::vector<ui::Question> boites = d.Asked(ui::Question::MsgBox);
                const QString message = boites.empty() ? QString() : boites[0].text;
                std::fprintf(stderr, "%s\n", message.toUtf8().constData());
                if (w.TxtSQL->toPlainText() != QStringLiteral("SELECT 1") || boites.size() != 1 ||
                    boites[0].title != QStringLiteral("MnuOpen_Click") ||
                    !message.startsWith(
                        QStringLiteral("Le fichier de requête %1 fait %2 octets").arg(chemin, taille)) ||
                    !message.contains(QStringLiteral("il dépasse %1 octets (4 Mo)")
                                          .arg(francais.toString(TailleMaxFichierRequete))))
                    return false;
            }
            return true;
        },
        &report))
        << report;
    EXPECT_EQ(TexteDuChamp(QStringLiteral("a\r\nb\r\r\nc\rd\n\r\n")), QStringLiteral("a\nb\r\nc\rd\n\n"));
}

// One rule for the bound, on the file as the console writes it (CR LF lines, a CR LF at the end):
// a file at the bound opens and saves back the same; one or two bytes over, or of LF lines that
// the console would write over it, is refused with its size in bytes and the size the console
// would write; a text that would make a file over it is not saved. What the console wrote always
// opens again.
TEST_F(SqlConsoleTest, TheBoundOfAQueryFileIsTheFileTheConsoleWrites) {
    ui::ScriptedDialogs d;
    frmSQL w;
    const QByteArray ligne =
        "SELECT Nom FROM Eleveur WHERE Ville = '" + QByteArray(58, 'x') + "'"; // 98 bytes
    ASSERT_EQ(ligne.size(), 98);
    const auto fichier = [&](const char* nom, const QByteArray& octets) {
        const QString chemin = home.path() + QLatin1Char('/') + QString::fromLatin1(nom);
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(octets);
        return chemin;
    };
    const QByteArray lignesCrLf = (ligne + "\r\n").repeated(41943); // 4,194,300 bytes
    const QLocale francais(QLocale::French, QLocale::France);
    const auto boites = [&] {
        QStringList out;
        for (const ui::Question& q : d.Asked(ui::Question::MsgBox)) out << q.text;
        return out;
    };
    const struct {
        const char* nom;
        QByteArray octets;
        bool ouvert;
    } cas[] = {
        {"juste.Req", lignesCrLf + "ab\r\n", true}, // 4 MB exactly
        {"plus1.Req", lignesCrLf + "abc\r\n", false},
        {"plus2.Req", lignesCrLf + "abcd\r\n", false},
        {"lf.Req", (ligne + "\n").repeated(41943), true},     // 4,194,300 bytes once in CR LF
        {"lf397.Req", (ligne + "\n").repeated(42000), false}, // 3.97 MiB, 4,200,000 once in CR LF
        // 4 MiB exactly on disk, 4,259,840 bytes once in CR LF
        {"lf4.Req", (QByteArray(63, 'x') + "\n").repeated(65536), false},
        {"vides.Req", lignesCrLf + QByteArray("\r\n").repeated(3000) + "abc\r\n",
         false}, // no empty line kept
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString chemin = fichier(c.nom, c.octets);
        w.TxtSQL->setPlainText(QStringLiteral("SELECT 1"));
        d.Clear();
        d.AnswerText(chemin);
        if (!c.ouvert) d.Answer(ui::vbOK);
        w.MnuOpen_Click();
        EXPECT_EQ(d.Unanswered(), 0);
        if (!c.ouvert) {
            ASSERT_EQ(boites().size(), 1);
            // The size the console would write: CR LF lines, no empty line, a CR LF at the end.
            QByteArray ecrit = QByteArray(c.octets).replace("\r\n", "\n");
            while (ecrit.contains("\n\n")) ecrit.replace("\n\n", "\n");
            ecrit.replace("\n", "\r\n");
            EXPECT_EQ(boites()[0],
                      QStringLiteral("Le fichier de requête %1 fait %2 octets ; sans ses lignes vides "
                                     "et en lignes CR LF, comme la console l'enregistre, il ferait %3 "
                                     "octets : il dépasse %4 octets (4 Mo), le plus que la console ouvre. "
                                     "Il n'a pas été ouvert.")
                          .arg(chemin, francais.toString(qint64(c.octets.size())),
                               francais.toString(qint64(ecrit.size())),
                               francais.toString(TailleMaxFichierRequete)));
            EXPECT_EQ(w.TxtSQL->toPlainText(), QStringLiteral("SELECT 1"));
            continue;
        }
        EXPECT_EQ(boites(), QStringList());
        const QString copie = home.path() + QStringLiteral("/copie.Req");
        d.AnswerText(copie);
        w.MnuSave_Click();
        QFile f(copie);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray ecrit = f.readAll();
        EXPECT_EQ(ecrit.size(), QByteArray(c.octets).replace("\r\n", "\n").replace("\n", "\r\n").size());
        EXPECT_LE(ecrit.size(), TailleMaxFichierRequete);
        const QString avant = w.TxtSQL->toPlainText();
        d.AnswerText(copie);
        w.MnuOpen_Click();
        EXPECT_EQ(w.TxtSQL->toPlainText(), avant);
        EXPECT_EQ(boites(), QStringList());
    }

    // One character more in the box than the bound leaves room for: not saved, the file kept.
    const QString garde = fichier("garde.Req", "SELECT 1\r\n");
    w.TxtSQL->setPlainText(QString(TailleMaxFichierRequete - 1, u'x'));
    d.Clear();
    d.AnswerText(garde).Answer(ui::vbOK);
    w.MnuSave_Click();
    ASSERT_EQ(boites().size(), 1);
    EXPECT_EQ(
        boites()[0],
        QStringLiteral("La requête ferait un fichier de %1 octets : la console n'ouvre pas de "
                       "fichier de requête de plus de %2 octets (4 Mo). Elle n'a pas été "
                       "enregistrée.")
            .arg(francais.toString(TailleMaxFichierRequete + 1), francais.toString(TailleMaxFichierRequete)));
    QFile f(garde);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "SELECT 1\r\n");
}

// A query file name typed that names no file is told, and the box keeps its text.
TEST_F(SqlConsoleTest, AQueryFileThatDoesNotExistIsTold) {
    ui::ScriptedDialogs d;
    frmSQL w;
    w.TxtSQL->setPlainText(QStringLiteral("SELECT 1"));
    const QString absent = home.path() + QStringLiteral("/absente.Req");
    d.AnswerText(absent).Answer(ui::vbOK);
    w.MnuOpen_Click();
    ASSERT_EQ(d.Asked(ui::Question::MsgBox).size(), 1u);
    EXPECT_EQ(QStringList{d.Asked(ui::Question::MsgBox)[0].text},
              QStringList{QStringLiteral("Le fichier de requête %1 n'existe pas : la requête affichée "
                                         "n'a pas été changée.")
                              .arg(absent)});
    EXPECT_EQ(d.Unanswered(), 0);
    EXPECT_EQ(w.TxtSQL->toPlainText(), QStringLiteral("SELECT 1"));
}

// A SELECT whose rows cannot be read opens no empty result window, whether its error is abandoned
// or ignored: it is told as not carried out (never "Requete vide"), and the next statement still
// runs.
TEST_F(SqlConsoleTest, ASelectThatFailsOpensNoWindow) {
    for (const int reponse : {ui::vbAbort, ui::vbIgnore}) {
        SCOPED_TRACE(reponse);
        ui::ScriptedDialogs d;
        frmSQL w;
        w.Form_Load({});
        grilles.clear();
        const QString select = QStringLiteral("SELECT Rien FROM Personne");
        w.TxtSQL->setPlainText(select + QStringLiteral(";\nSELECT Nom FROM Eleveur WHERE CodeEle = 1"));
        FermeResultats();
        d.Answer(reponse).Answer(ui::vbOK);
        w.CmdExec_Click();
        EXPECT_EQ(d.Unanswered(), 0);
        ASSERT_EQ(d.Asked().size(), 2u) << d.Texts().join("\n").toStdString();
        EXPECT_EQ(d.Asked()[0].title, QStringLiteral("Form_Load"));
        EXPECT_EQ(d.Texts()[1], QStringLiteral("Erreur exécution requête\r\n") + select);
        EXPECT_EQ(grilles, QStringList{QStringLiteral("Durand")});
    }
}

// A no-break space typed in a literal stays one when the statement runs and when it is saved:
// the literal matches only the name that holds it.
TEST_F(SqlConsoleTest, ANoBreakSpaceStaysOneWhenRunAndSaved) {
    ui::ScriptedDialogs d;
    {
        dao::Database db = dao::DBEngine::OpenDatabase(path);
        db.Execute(QStringLiteral("INSERT INTO Eleveur (CodeEle, Nom, NSoc) VALUES (3, 'Le Gall', 1)"));
        db.Execute(QStringLiteral("INSERT INTO Eleveur (CodeEle, Nom, NSoc) VALUES (4, 'Le\u00a0Gall', 1)"));
    }
    frmSQL w;
    w.Form_Load({});
    const QString update = QStringLiteral("UPDATE Eleveur SET Ville = 'Brest' WHERE Nom = 'Le\u00a0Gall'");
    w.TxtSQL->setPlainText(update);
    d.Answer(ui::vbOK);
    w.CmdExec_Click();
    EXPECT_EQ(d.Texts(), QStringList{MessageFinExecution(update, 1)});
    EXPECT_EQ(valeur(QStringLiteral("SELECT CodeEle FROM Eleveur WHERE Ville = 'Brest'")).toInt(), 4);

    const QString fichier = home.path() + QStringLiteral("/insecable.Req");
    d.AnswerText(fichier);
    w.MnuSave_Click();
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("'Le\xa0Gall'"));
    w.TxtSQL->clear();
    d.AnswerText(fichier);
    w.MnuOpen_Click();
    EXPECT_EQ(w.TxtSQL->document()->toRawText(), update);
}

TEST_F(SqlConsoleTest, ResultExportReadBack) {
    ui::ScriptedDialogs d;
    dao::Database db = dao::DBEngine::OpenDatabase(path);
    frmSqlDetail detail(db,
                        QStringLiteral("SELECT CodeEle, Nom, Ville, NSoc, CodeEle * 2 AS Double FROM Eleveur "
                                       "WHERE CodeEle = 1"));
    detail.Form_Load();
    const QString montre = Exporte(detail);
    ASSERT_FALSE(montre.isEmpty());
    // Where the workbook was saved is told, whatever the spreadsheet program shows.
    EXPECT_EQ(d.Texts(), QStringList{sheet::TexteClasseurRemis(montre)});
    EXPECT_TRUE(d.Texts().value(0).contains(montre));
    const std::vector<sheet::SheetRead> feuilles = sheet::ReadWorkbook(montre);
    ASSERT_EQ(feuilles.size(), 1u);
    const sheet::SheetRead& f = feuilles[0];
    // One row and five fields: A1 to E2 and no other cell; the Null town, "NULL" in the grid, is an
    // empty cell of the sheet.
    EXPECT_EQ(detail.Grid->TextMatrix(1, 2), QStringLiteral("NULL"));
    EXPECT_EQ(f.Cells.size(), 9u);
    EXPECT_EQ(f.Find(QStringLiteral("A1"))->Value, QStringLiteral("CodeEle"));
    EXPECT_EQ(f.Find(QStringLiteral("E1"))->Value, QStringLiteral("Double"));
    EXPECT_EQ(f.Find(QStringLiteral("B2"))->Value, QStringLiteral("Durand"));
    EXPECT_EQ(f.Find(QStringLiteral("C2")), nullptr);
    EXPECT_FALSE(f.Find(QStringLiteral("A2"))->IsText);
    EXPECT_EQ(f.Find(QStringLiteral("A2"))->Value, QStringLiteral("1"));
    EXPECT_EQ(f.Find(QStringLiteral("E2"))->Value, QStringLiteral("2"));
}

// A cut that runs out of memory is told to the user, and nothing runs: the console, in a process
// of its own (this test again, as a child), left with almost no memory beyond what it holds.
TEST_F(SqlConsoleTest, ACutThatRunsOutOfMemoryIsToldAndRunsNothing) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves memory that a limit cannot leave it";
#else
    const char* const Enfant = "SQLVOLYRA_TEST_MEMOIRE";
    if (qEnvironmentVariableIsSet(Enfant)) {
        // Large blocks are given back when freed, so that the limit holds whatever came before.
        mallopt(M_MMAP_THRESHOLD, 64 * 1024);
        ui::ScriptedDialogs d;
        frmSQL w;
        w.Form_Load({});
        if (!w.db.isOpen()) _exit(3);
        // One statement of 4 million characters: the cut needs copies that the limit refuses.
        w.TxtSQL->setPlainText(QStringLiteral("UPDATE Eleveur SET Ville = '") +
                               QString(4 * 1024 * 1024, u'x') + QStringLiteral("'"));
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly)) _exit(3);
        rlimit limite{};
        getrlimit(RLIMIT_AS, &limite);
        limite.rlim_cur =
            statm.readAll().split(' ').value(0).toULongLong() * sysconf(_SC_PAGESIZE) + 2 * 1024 * 1024;
        setrlimit(RLIMIT_AS, &limite);
        try {
            w.CmdExec_Click();
        } catch (...) {
            _exit(2);
        }
        _exit(d.Asked().size() == 1 && d.Texts().value(0) == MessageDecoupeImpossible() ? 0 : 1);
    }
    QProcess enfant;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(Enfant), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    enfant.setProcessEnvironment(env);
    enfant.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=SqlConsoleTest.ACutThatRunsOutOfMemoryIsToldAndRunsNothing")});
    ASSERT_TRUE(enfant.waitForFinished(120000));
    EXPECT_EQ(enfant.exitStatus(), QProcess::NormalExit) << enfant.readAllStandardError().toStdString();
    EXPECT_EQ(enfant.exitCode(), 0) << enfant.readAllStandardError().toStdString();
#endif
}

// Money reaches the sheet as numbers, in the file's own format under a French locale too.
TEST_F(SqlConsoleTest, CurrencyColumnsAreExportedAsNumbers) {
    const FrenchNumbers french;
    if (!french.Active()) GTEST_SKIP() << "no French locale can be made here";
    ui::ScriptedDialogs d;
    dao::Database db = dao::DBEngine::OpenDatabase(path);
    db.Execute(QStringLiteral("INSERT INTO InsEnt (CodeEle, CUV) VALUES (2, -0.25)"));
    frmSqlDetail detail(db, QStringLiteral("SELECT CodeEle, CUV FROM InsEnt ORDER BY CodeEle"));
    detail.Form_Load();
    ASSERT_EQ(detail.Grid->TextMatrix(1, 1), QStringLiteral("12,5")); // the grid speaks French
    const QString montre = Exporte(detail);
    EXPECT_EQ(d.Texts(), QStringList{sheet::TexteClasseurRemis(montre)});
    ASSERT_FALSE(montre.isEmpty());
    const sheet::SheetRead f = sheet::ReadWorkbook(montre).at(0);
    for (const auto& [cellule, valeur] :
         std::vector<std::pair<QString, QString>>{{"B2", "12.5"}, {"B3", "-0.25"}}) {
        ASSERT_TRUE(f.Find(cellule)) << cellule.toStdString();
        EXPECT_EQ(f.Find(cellule)->Value, valeur);
        EXPECT_FALSE(f.Find(cellule)->IsText);
    }
    EXPECT_EQ(f.Find(QStringLiteral("B1"))->Value, QStringLiteral("CUV"));
}

TEST_F(SqlConsoleTest, ChoosingNothingHidesTheFrameAndTheSameFileShowsItAgain) {
    ui::ScriptedDialogs d;
    frmSQL w;
    w.Form_Load({});
    d.Cancel();
    w.LblBase_Click();
    EXPECT_TRUE(w.Frame1->isHidden());
    EXPECT_EQ(w.LblBase->text(), path);
    d.AnswerText(home.path() + QStringLiteral("/pas_de_base.mdb"));
    w.LblBase_Click();
    EXPECT_TRUE(w.Frame1->isHidden());
    d.AnswerText(path);
    w.LblBase_Click();
    EXPECT_FALSE(w.Frame1->isHidden());

    // A file that is no database: the opening's error box, and no statement can run.
    const QString texte = home.path() + QStringLiteral("/texte.mdb");
    {
        QFile f(texte);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ceci n'est pas une base de donnée, seulement un texte assez long pour l'en-tête");
    }
    d.AnswerText(texte).Answer(ui::vbAbort);
    w.LblBase_Click();
    EXPECT_EQ(d.Asked().back().title, QStringLiteral("OuvreBase"));
    EXPECT_TRUE(w.Frame1->isHidden());
    EXPECT_FALSE(w.db.isOpen());
    EXPECT_EQ(w.List1->count(), 0);
}

} // namespace
