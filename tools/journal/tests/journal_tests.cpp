/*
 * Checks the balance journal at three levels: the row and total rules, the window, and the running
 * program. The base fixture makes a show database in a temporary home, and its helpers fill it and
 * pass it through reading, filling, saving and reading back, so those tests judge the saved
 * workbook. One derived fixture scripts the message boxes and replaces the spreadsheet viewer to
 * drive the window in the test process. The other starts the real program with a shell script in
 * place of the office suite. The database of Module1 is global and outlives each test, so teardown
 * closes it.
 */
#include "tools/journal/frmjournal.h"
#include "tools/journal/module1.h"

#include "core/testkit/programme.h"
#include "platform/sheet/readback.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/tests/legendes.h"
#include "schema/create.h"
#include "schema/showdb.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A show with breeders and the registration totals that the registration, sale-desk and award
// windows write into InsEnt.
class JournalShow : public ::testing::Test {
protected:
    // Must stay ahead of path: members are initialized in declaration order and path calls
    // home.path().
    IsolatedHome home;
    // The blank in the folder name makes this path arrive as several arguments when it is split,
    // which the start-up test uses.
    QString path = home.path() + QStringLiteral("/Expo 2024/show.mdb");
    dao::Database db;

    void SetUp() override {
        QDir().mkpath(home.path() + QStringLiteral("/Expo 2024"));
        db = schema::CreateDatabase(path, schema::ShowDatabase());
    }
    // A successful Demarre leaves Module1::Db open. The two closes also run after tests that never
    // opened it or have already closed db themselves.
    void TearDown() override {
        Module1::Db.Close();
        db.Close();
    }

    void eleveur(int code, const QString& nom) {
        db.Execute(QStringLiteral("INSERT INTO Eleveur (CodeEle, Nom, NSoc) VALUES (?, ?, 1)"), {code, nom},
                   dao::dbFailOnError);
    }
    // PrP, PrD, Don, Valeur, CUV, Recompense, Achat; a missing value is Null.
    void inscription(int code, const std::vector<std::optional<double>>& m) {
        // The statement has eight placeholders, the code and seven amounts, so m must hold exactly
        // seven entries in the order of the column list.
        QVariantList v{code};
        for (const auto& x : m) v << (x ? QVariant::fromValue(dao::Currency::fromDouble(*x)) : QVariant());
        db.Execute(
            QStringLiteral("INSERT INTO InsEnt (CodeEle, Prp, PrD, Don, Valeur, CUV, Recompense, Achat) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            v, dao::dbFailOnError);
    }
    // Both arguments are variants so that a test can store Null in either field. The name On is
    // quoted in the statement because it is an SQL keyword.
    void valeur(const QVariant& txt, const QVariant& on) {
        db.Execute(QStringLiteral("INSERT INTO Tables (Pos, Arg, Txt, \"On\") VALUES ('TX', 'Valeur', ?, ?)"),
                   {txt, on}, dao::dbFailOnError);
    }
    // Reads through the fixture's own db, so no start-up routine is needed first. The settings row
    // comes before the registrations because its flag decides the sign that LitInscriptions gives
    // the extra amount. A second call in the same test saves to the same path again.
    sheet::SheetRead journal() {
        sheet::Workbook wb;
        const Module1::Valeur v = Module1::LitValeur(db);
        Module1::RemplitJournal(wb.ActiveSheet(), v.Texte, Module1::LitInscriptions(db, v.Ajoute));
        wb.SaveAs(home.path() + QStringLiteral("/journal.xlsx"));
        return sheet::ReadWorkbook(home.path() + QStringLiteral("/journal.xlsx")).at(0);
    }
    // A cell absent from the file gives "<vide>", which keeps it apart from a cell that holds an
    // empty text.
    static QString value(const sheet::SheetRead& s, const QString& cell) {
        const sheet::CellRead* c = s.Find(cell);
        return c ? c->Value : QStringLiteral("<vide>");
    }
    static QString formula(const sheet::SheetRead& s, const QString& cell) {
        const sheet::CellRead* c = s.Find(cell);
        return c ? c->Formula : QStringLiteral("<vide>");
    }
};

TEST_F(JournalShow, WorkbookHoldsRowsFormulasTotalsAndFormats) {
    eleveur(1, "Martin");
    eleveur(2, "albert");
    eleveur(3, "Zoé");
    valeur("Emballage", -1);
    // Paid, due, donation, extra, sales, prizes, retained; Albert's old row has Null amounts.
    inscription(1, {100, 80, 0, 10, 45.5, 12, 20});
    inscription(2, {std::nullopt, 30, std::nullopt, 0, std::nullopt, 0, std::nullopt});
    inscription(3, {0, 0, 0, 0, 0, 0, 0});
    inscription(9, {1000, 0, 0, 0, 0, 0, 0}); // no such breeder: not listed
    const auto s = journal();

    const QStringList header{"Eleveur", "Perçu",      "Du",      "Don",  "Emballage",
                             "Vente",   "Récompense", "Retenue", "Solde"};
    for (int c = 0; c < header.size(); ++c) {
        const QString cell = sheet::CellName(1, c + 1);
        EXPECT_EQ(value(s, cell), header[c]) << cell.toStdString();
        // The checks below dereference the result of Find, which is null for an absent cell, so
        // the test has to stop here in that case.
        ASSERT_TRUE(s.Find(cell));
        EXPECT_EQ(s.Find(cell)->Look.CellFont.Name, "Arial");
        EXPECT_EQ(s.Find(cell)->Look.CellFont.Size, 14);
        EXPECT_TRUE(s.Find(cell)->Look.CellFont.Bold);
        EXPECT_EQ(s.Find(cell)->Look.Horizontal, sheet::HAlign::Center);
        EXPECT_EQ(s.Find(cell)->Look.Vertical, sheet::VAlign::Top);
    }
    // Breeder-name order, without regard to case.
    EXPECT_EQ(value(s, "A2"), "albert");
    EXPECT_EQ(value(s, "A3"), "Martin");
    EXPECT_EQ(value(s, "A4"), "Zoé");
    EXPECT_EQ(value(s, "A5"), "Total");
    EXPECT_TRUE(s.Find("A5")->Look.CellFont.Bold);
    EXPECT_FALSE(s.Find("A6"));

    // Signs of the journal; Null counts as 0.
    const QStringList martin{"100", "-80", "0", "-10", "45.5", "12", "-20"};
    // The extra amount and the retained purchases change sign, yet a zero or Null one is expected
    // as "0"; a negative zero written as "-0" would fail here.
    const QStringList albert{"0", "-30", "0", "0", "0", "0", "0"};
    // c = 0 is column B, the first amount. Martin is in row 3 although he was inserted first,
    // because albert sorts ahead of him.
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(value(s, sheet::CellName(3, c + 2)), martin[c]) << c;
        EXPECT_EQ(value(s, sheet::CellName(2, c + 2)), albert[c]) << c;
    }
    for (int r = 2; r <= 4; ++r)
        EXPECT_EQ(formula(s, sheet::CellName(r, 9)), QStringLiteral("=B%1+C%1+D%1+E%1+F%1+G%1+H%1").arg(r));
    // 100 - 80 + 0 - 10 + 45.5 + 12 - 20 = 47.5: the signs are already in the cells, so the
    // balance is a plain sum.
    EXPECT_EQ(value(s, "I3").toDouble(), 47.5);
    // For column B this expects =SUM(B2:B4), from the first to the last registration row. The
    // balance column is totalled in the same way as the amounts.
    for (int c = 2; c <= 9; ++c) {
        const QString col = sheet::ColumnName(c);
        EXPECT_EQ(formula(s, col + "5"), QStringLiteral("=SUM(%1%2:%1%3)").arg(col).arg(2).arg(4))
            << col.toStdString();
    }
    // Martin's payment alone: the 1000 of the registration without a breeder would show up in this
    // total if the row were counted.
    EXPECT_EQ(value(s, "B5").toDouble(), 100);
    // 47.5 for Martin, -30 for albert and 0 for Zoé.
    EXPECT_EQ(value(s, "I5").toDouble(), 17.5);

    // The blanks inside and at the end of the format belong to the compared text. The two balance
    // cells checked after it carry no number format.
    const QString money = "#,##0.00_ ;[Red]-#,##0.00 ";
    for (const QString cell : {"B2", "H2", "D4", "B5", "H5"})
        EXPECT_EQ(s.Find(cell)->Look.NumberFormat, money) << cell.toStdString();
    EXPECT_TRUE(s.Find("I2")->Look.NumberFormat.isEmpty());
    EXPECT_TRUE(s.Find("I5")->Look.NumberFormat.isEmpty());

    // Only the donation column holds nothing but zeros.
    for (int c = 1; c <= 9; ++c) EXPECT_EQ(s.Columns.count(c) && s.Columns.at(c).Hidden, c == 4) << c;
    // The width is optional, so its presence is checked before it is dereferenced.
    ASSERT_TRUE(s.Columns.at(1).Width);
    EXPECT_NEAR(*s.Columns.at(1).Width, 25, 1);
    EXPECT_EQ(s.FrozenAt, "B2");
    EXPECT_FALSE(s.DisplayZeros);
    EXPECT_EQ(s.ActiveCell, "A1");
}

// One registration with 100 paid and 10 extra goes through each state of the settings row. With
// the flag set the journal shows -10 and a balance of 90; with the flag clear, Null or without a
// row it shows 10 and 110.
TEST_F(JournalShow, ExtraAmountFollowsItsSettingsRow) {
    struct Case {
        const char* what;
        std::optional<std::pair<QVariant, QVariant>> row; // Txt, On
        QString caption;
        QString shown;
        double balance;
    };
    const std::vector<Case> cases{
        {"no row", std::nullopt, "", "10", 110},
        {"added to the fees", std::pair{QVariant("Valeur"), QVariant(-1)}, "Valeur", "-10", 90},
        {"raises the balance", std::pair{QVariant("Valeur"), QVariant(0)}, "Valeur", "10", 110},
        {"Null caption and flag", std::pair{QVariant(), QVariant()}, "", "10", 110},
    };
    eleveur(1, "Martin");
    inscription(1, {100, 0, 0, 10, 0, 0, 0});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the row of the previous case, which would otherwise still be there for the next
        // one.
        db.Execute("DELETE FROM Tables WHERE Pos = 'TX'");
        if (c.row) valeur(c.row->first, c.row->second);
        const auto s = journal();
        // An empty caption may be saved as an empty cell or as no cell at all; both compare equal
        // to "".
        EXPECT_EQ(s.Find("E1") ? s.Find("E1")->Value : QString(), c.caption);
        EXPECT_EQ(value(s, "E2"), c.shown);
        EXPECT_EQ(value(s, "I2").toDouble(), c.balance);
        // The column holds 10 or -10 in these cases, so it stays visible even when its caption is
        // empty.
        EXPECT_FALSE(s.Columns.count(5) && s.Columns.at(5).Hidden);
    }
}

// Builds the rows in memory, without a database. Each row pays 1, so the total must equal the
// number of rows, and 40000 lies above 32767, the largest signed 16-bit number.
TEST(JournalRows, TotalsSpanEveryRowBeyondBlocksAndSixteenBits) {
    for (const int n : {1, 101, 102, 40000}) {
        SCOPED_TRACE(n);
        std::vector<Module1::Ligne> lignes(n);
        for (int i = 0; i < n; ++i) {
            lignes[i].Nom = QStringLiteral("E%1").arg(i);
            lignes[i].Montants[Module1::Percu] = 1;
        }
        sheet::Workbook wb;
        int vus = 0;
        // Each call overwrites vus, so after the run it holds the number of the last row reported,
        // which must be n.
        Module1::RemplitJournal(wb.ActiveSheet(), QString(), lignes, [&](int k, int total, const QString&) {
            EXPECT_EQ(total, n);
            vus = k;
        });
        EXPECT_EQ(vus, n);
        const auto& ws = wb.ActiveSheet();
        // Row 1 is the header and the registrations fill rows 2 to n + 1, which puts the totals in
        // row n + 2. For n = 1 the total is in row 3 and reads =SUM(B2:B2).
        ASSERT_TRUE(ws.Find(n + 2, 2));
        EXPECT_EQ(ws.Find(n + 2, 2)->Formula, QStringLiteral("=SUM(B2:B%1)").arg(n + 1));
        // n is at least 1, so a formula without a stored result gives -1 and fails.
        EXPECT_EQ(ws.Find(n + 2, 2)->Result.value_or(-1), n);
        EXPECT_EQ(ws.Find(n + 1, 9)->Formula, QStringLiteral("=B%1+C%1+D%1+E%1+F%1+G%1+H%1").arg(n + 1));
        EXPECT_EQ(ws.Find(n + 2, 1)->Text, "Total");
        EXPECT_TRUE(ws.ColumnHidden(3));
        EXPECT_FALSE(ws.ColumnHidden(2));
    }
}

TEST(JournalCommandLine, PathIsTheWholeArgumentTextUnquoted) {
    // In the second case the opening quote is in the first argument and the closing one in the
    // last, so the pair can only be found after joining. A lone quote is no pair and stays.
    const std::vector<std::pair<QStringList, QString>> cases{
        {{"/srv/Expo", "2024/show.mdb"}, "/srv/Expo 2024/show.mdb"},
        {{"\"/srv/Expo", "2024/show.mdb\""}, "/srv/Expo 2024/show.mdb"},
        {{"\"/srv/show.mdb\""}, "/srv/show.mdb"},
        {{"/srv/show.mdb"}, "/srv/show.mdb"},
        {{}, ""},
        {{"\""}, "\""},
    };
    for (const auto& [args, path] : cases)
        EXPECT_EQ(Module1::NomBaseDeLaLigne(args), path) << args.join('|').toStdString();
}

class JournalWindow : public JournalShow {
protected:
    ui::ScriptedDialogs dialogs;
    QStringList shown;
    sheet::Viewer previous;
    void SetUp() override {
        JournalShow::SetUp();
        // The viewer is set for the whole process and this one captures the fixture, so the former
        // viewer is kept and put back before the fixture goes away. Returning true tells the
        // caller that the workbook was taken.
        previous = sheet::SetViewer([this](const QString& p, QString*) {
            shown << p;
            return true;
        });
    }
    void TearDown() override {
        sheet::SetViewer(previous);
        JournalShow::TearDown();
    }
};

TEST_F(JournalWindow, MissingOrQuotedPathStartsNothing) {
    EXPECT_FALSE(Module1::Demarre({home.path() + "/none.mdb"}));
    EXPECT_FALSE(Module1::Demarre({}));
    ASSERT_EQ(dialogs.Texts(), (QStringList{"Base de donnée n'existe pas", "Base de donnée n'existe pas"}));
    // The main program passes the path with its blanks, unquoted; quotes are taken off.
    EXPECT_TRUE(Module1::Demarre(path.split(' ')));
    // The start just before has left the global database open; it is closed so that the next start
    // opens it afresh.
    Module1::Db.Close();
    EXPECT_TRUE(Module1::Demarre({'"' + path + '"'}));
    EXPECT_EQ(Module1::NomBase, path);
}

TEST_F(JournalWindow, ExportShowsTheWorkbookAndEndsTheProgram) {
    eleveur(1, "Martin");
    inscription(1, {100, 80, 5, 0, 0, 0, 0});
    ASSERT_TRUE(Module1::Demarre({path}));
    journal::Journal w;
    w.show();
    w.CmdExel_Click();
    // One export must reach the viewer exactly once. The check stops the test on failure because
    // shown[0] is read from here on.
    ASSERT_EQ(shown.size(), 1);
    // The program ends: where the journal was saved is told first.
    EXPECT_EQ(dialogs.Texts(), QStringList{sheet::TexteClasseurRemis(shown[0])});
    EXPECT_TRUE(dialogs.Texts().value(0).startsWith("Le classeur a été enregistré sous " + shown[0]));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.Gag->value(), 100);
    EXPECT_EQ(w.StbPanel2->text(), "");
    const auto s = sheet::ReadWorkbook(shown[0]).at(0);
    EXPECT_EQ(s.Find("A2")->Value, "Martin");
    // With one registration in row 2 the totals are in row 3, and the range begins and ends on the
    // same row.
    EXPECT_EQ(s.Find("I3")->Formula, "=SUM(I2:I2)");
}

TEST_F(JournalWindow, NoRegistrationTouchesNoSpreadsheet) {
    ASSERT_TRUE(Module1::Demarre({path}));
    journal::Journal w;
    w.show();
    // The captions show whole; the status panels show the progress.
    EXPECT_EQ(ui::test::LegendesCoupees(&w, {w.StbPanel1, w.StbPanel2}), QStringList());
    // The show has no registration, so the click ends in a message and the window stays open.
    w.CmdExel_Click();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(dialogs.Texts(), QStringList{"Pas d'inscription"});
    EXPECT_TRUE(w.isVisible());
}

TEST_F(JournalWindow, NoSpreadsheetProgramAsksAndAbortKeepsTheWindow) {
    eleveur(1, "Martin");
    inscription(1, {100, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(Module1::Demarre({path}));
    // Takes the place of the recording viewer and refuses each workbook; the teardown of the
    // fixture still restores the one saved at the start.
    sheet::SetViewer([](const QString&, QString*) { return false; });
    journal::Journal w;
    w.show();
    // The answers are queued before the click because the boxes open while the click is being
    // handled. Retry leads to a second attempt and a second box, where Abort ends the export.
    dialogs.Answer(ui::vbRetry).Answer(ui::vbAbort);
    w.CmdExel_Click();
    ASSERT_EQ(dialogs.Asked().size(), 2u);
    // The title is a fixed text, not the name of the handler CmdExel_Click.
    EXPECT_EQ(dialogs.Asked()[0].title, "Cmd1_Click");
    EXPECT_TRUE(dialogs.Asked()[0].text.startsWith("Erreur N° 429\n"));
    EXPECT_EQ(dialogs.Asked()[0].style, ui::vbAbortRetryIgnore);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.CmdExel->isEnabled());
}

TEST_F(JournalWindow, ProtectedBaseGoesToTheStartupBox) {
    // The file is deleted and made again with a password, so the fixture's connection to it has to
    // be closed first. The new database is closed at once too, leaving the opening to Demarre.
    db.Close();
    QFile::remove(path);
    schema::CreateDatabase(path, schema::ShowDatabase(), "MS Access;pwd=secret").Close();
    dialogs.Answer(ui::vbAbort);
    EXPECT_FALSE(Module1::Demarre({path}));
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].title, "RudazaVode");
    EXPECT_TRUE(dialogs.Asked()[0].text.startsWith("Erreur N° 3031\n"));
    EXPECT_TRUE(dialogs.Asked()[0].text.endsWith("\n\nNom Fichier = " + path));
}

// The program as it runs, started with the show's path: its message box closes and it stays;
// "Fermer", or the export handed to the spreadsheet program, ends it with the show free.
class JournalProgram : public JournalShow {
protected:
    // Has to end with a separator, since the script's path is made by plain concatenation with its
    // file name.
    QString office = home.folder("office");
    QString ouvert = home.path() + "/ouvert";

    // A stand-in for the office suite that writes down what it was asked to open.
    void SetUp() override {
        JournalShow::SetUp();
        QFile f(office + "soffice");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The arguments go into a temporary file, one to a line, that is then renamed, so a test
        // waiting for the file finds it complete. arg() replaces each %1 with the same path and
        // leaves the %s of printf alone.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                    .arg(ouvert)
                    .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The arguments the stand-in was started with, once it has written them.
    QStringList argumentsOffice() const {
        // The script runs in a process of its own and may write after the program has ended. The
        // file is therefore looked for every 20 ms for up to 20 seconds; an empty list means that
        // it never came.
        for (QDeadlineTimer fin(20000); !fin.hasExpired(); QThread::msleep(20)) {
            QFile f(ouvert);
            if (f.open(QIODevice::ReadOnly))
                return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        }
        return {};
    }
};

TEST_F(JournalProgram, AClosedBoxKeepsTheWindowAndFermerEndsTheProgram) {
    db.Close();
    testkit::Programme p("Journal");
    p.cheminsEnTete << office;
    ASSERT_TRUE(p.Lance({path}, {"clic CmdExel", "boite OK", "clic CmdFermer"}));
    ASSERT_TRUE(p.Fini()) << p.Trace();
    EXPECT_TRUE(p.ToutFait()) << p.Trace();
    EXPECT_TRUE(p.Rapport().contains("boite Journal | Pas d'inscription")) << p.Trace();
    EXPECT_TRUE(p.Normal());
    EXPECT_EQ(p.Code(), 0);
    EXPECT_TRUE(testkit::ShowLibre(path));
    // The script folder was given to the program here too, so a workbook handed over by mistake
    // would have left this file.
    EXPECT_FALSE(QFile::exists(ouvert));
}

TEST_F(JournalProgram, TheExportHandsTheWorkbookOverAndEndsTheProgram) {
    eleveur(1, "Martin");
    inscription(1, {100, 80, 5, 0, 0, 0, 0});
    db.Close();
    testkit::Programme p("Journal");
    p.cheminsEnTete << office;
    ASSERT_TRUE(p.Lance({path}, {"clic CmdExel", "boite OK"}));
    ASSERT_TRUE(p.Fini()) << p.Trace();
    EXPECT_TRUE(p.ToutFait()) << p.Trace();
    EXPECT_TRUE(p.Normal());
    EXPECT_EQ(p.Code(), 0) << p.Trace();
    EXPECT_TRUE(testkit::ShowLibre(path));
    const QStringList args = argumentsOffice();
    ASSERT_EQ(args.size(), 2) << args.join(' ').toStdString();
    // The report keeps a box on one line, so the line breaks of the expected message become blanks
    // before the search.
    EXPECT_TRUE(
        p.Rapport().contains("boite Journal | " + sheet::TexteClasseurRemis(args[1]).replace("\r\n", " ")))
        << p.Trace();
    EXPECT_EQ(args[0], "-n");
    // Saved where the user finds his documents, not in a hidden folder.
    EXPECT_TRUE(args[1].startsWith(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/"))
        << args[1].toStdString();
    EXPECT_EQ(sheet::ReadWorkbook(args[1]).at(0).Find("A2")->Value, "Martin");
}

} // namespace
