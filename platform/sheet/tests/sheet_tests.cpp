/*
 * Checks the sheet library from address arithmetic up to files on disk. The address tests call the
 * conversions directly, while the file tests fill a workbook in memory, save it in the fixture's
 * folder and compare what ReadWorkbook, or the system's unzip, gets back. Expected failures pass
 * through one helper that turns a thrown sheet::Error into its number. Tests that need a French
 * locale, unzip or a second account skip themselves where the machine has none.
 */
#include "platform/dao/currency.h"
#include "platform/sheet/readback.h"
#include "platform/sheet/sheet.h"
#include "platform/sheet/tests/french_numbers.h"
#include "platform/shell/tests/autre_compte.h"
#include "platform/shell/tests/isolated_home.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Gives 0 when f throws nothing, so a missing error shows as a mismatch and a save can be tested
// for success. Only sheet::Error is caught; another exception goes on to googletest, which fails
// the test.
int errorNumber(const std::function<void()>& f) {
    try {
        f();
    } catch (const sheet::Error& e) {
        return e.Number();
    }
    return 0;
}

TEST(SheetAddresses, ColumnNamesCellNamesAndRanges) {
    // The numbers sit where a name rolls over or grows: 52 = 1*26 + 26 is AZ, 703 = 26*26 + 26 + 1
    // is AAA, and 16384 is the last column, XFD.
    const std::vector<std::pair<int, QString>> columns{{1, "A"},   {26, "Z"},    {27, "AA"},
                                                       {52, "AZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto& [n, name] : columns) EXPECT_EQ(sheet::ColumnName(n), name) << n;
    EXPECT_EQ(sheet::CellName(14, 2), "B14");

    // The corners come bottom right first and partly in small letters; parsing has to sort them,
    // rows 2 to 14 and columns 2 to 8.
    const auto r = sheet::Range::Parse("h14:B2");
    EXPECT_EQ(r.FirstRow, 2);
    EXPECT_EQ(r.FirstColumn, 2);
    EXPECT_EQ(r.LastRow, 14);
    EXPECT_EQ(r.LastColumn, 8);
    EXPECT_EQ(r.Address(), "B2:H14");
    // The $ signs are dropped, and a single cell gives back one name, not C7:C7.
    EXPECT_EQ(sheet::Range::Parse("$C$7").Address(), "C7");
    // Each text breaks one rule: empty, no row, no column, no second corner, row 0, column 16385,
    // three corners, and row 1048577, one past the last.
    for (const QString bad : {"", "B", "2", "B2:", "B0", "XFE1", "A1:B2:C3", "A1048577"})
        EXPECT_EQ(errorNumber([&] { sheet::Range::Parse(bad); }), sheet::ErrBadAddress) << bad.toStdString();
}

TEST(SheetAddresses, R1C1FormulasBecomeA1ForTheirCell) {
    struct Case {
        QString r1c1;
        // The cell that holds the formula, from which the bracketed offsets count.
        int row, column;
        QString a1;
    };
    // A bracketed number is an offset and a bare one is fixed, hence the $. From row 14, column 2,
    // R[-12]C is row 14 - 12 = 2 of the same column, B2; from row 5, column 5, R2C[0] keeps row 2
    // and gives E$2. The R of ROUND and the RC between quotes must stay untouched.
    const std::vector<Case> cases{
        {"=SUM(R[-12]C:R[-1]C)", 14, 2, "=SUM(B2:B13)"},
        {"=SUM(R[-1]C:R[-1]C)", 3, 9, "=SUM(I2:I2)"},
        {"=RC[-1]*2", 3, 3, "=B3*2"},
        {"=R1C1+R[1]C[1]", 5, 5, "=$A$1+F6"},
        {"=R2C[0]", 5, 5, "=E$2"},
        {"=ROUND(RC[-1],2)", 4, 2, "=ROUND(A4,2)"},
        {"=\"RC\"&RC[1]", 1, 1, "=\"RC\"&B1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sheet::R1C1ToA1(c.r1c1, c.row, c.column), c.a1) << c.r1c1.toStdString();
    // Two rows above row 2 is row 0, which no sheet has.
    EXPECT_EQ(errorNumber([] { sheet::R1C1ToA1("=R[-2]C", 2, 1); }), sheet::ErrBadAddress);
}

TEST(SheetAddresses, CellsOutsideTheSheetAreRefused) {
    sheet::Workbook wb;
    // Rows and columns count from 1, so row 0 lies just before the sheet and MaxColumns + 1 just
    // after it. The setter itself refuses, with no save needed.
    EXPECT_EQ(errorNumber([&] { wb.ActiveSheet().SetText(0, 1, "x"); }), sheet::ErrBadAddress);
    EXPECT_EQ(errorNumber([&] { wb.ActiveSheet().SetNumber(1, sheet::MaxColumns + 1, 1); }),
              sheet::ErrBadAddress);
}

class SheetFile : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so each one has its own IsolatedHome.
    IsolatedHome home;
    QString file(const QString& name) const { return QDir(home.path()).filePath(name); }
};

// A workbook with every kind of content, written and read back from the file.
TEST_F(SheetFile, WhatIsWrittenReadsBackFromTheFile) {
    sheet::Workbook wb;
    auto& ws = wb.ActiveSheet();
    ws.SetText(1, 1, "Eleveur");
    ws.SetText(1, 2, "Perçu");
    ws.SetText(1, 5, ""); // an empty text leaves the cell empty
    ws.SetNumber(2, 2, 12.5);
    ws.SetNumber(3, 2, -3.25);
    // The formula may come without its equals sign, and the result to store is given by the
    // caller. C2 is empty, so 12.5 is also what the sum comes to.
    ws.SetFormula(2, 9, "B2+C2", 12.5);
    // From row 4 the offsets give B2:B3, and 12.5 - 3.25 = 9.25 is the stored result.
    ws.SetFormulaR1C1(4, 2, "=SUM(R[-2]C:R[-1]C)", 9.25);
    // An invalid QVariant must leave no cell at all (A5 below), while the text NULL must stay a
    // text.
    ws.SetValue(5, 1, QVariant());
    ws.SetValue(5, 2, QVariant(7));
    ws.SetValue(5, 3, QVariant(QStringLiteral("NULL")));
    const QString money = "#,##0.00_ ;[Red]-#,##0.00 ";
    // Laid over cells already filled: the format must leave their numbers and the formula in B4 as
    // they are.
    ws.SetNumberFormat(sheet::Range::Parse("B2:B4"), money);
    sheet::Font title;
    title.Name = "Arial";
    title.Size = 14;
    title.Bold = true;
    // The range runs on to I1, past the written texts, so E1 exists in the file for its look
    // alone.
    ws.SetFont(sheet::Range::Parse("A1:I1"), title);
    ws.SetAlignment(sheet::Range::Parse("A1:I1"), sheet::HAlign::Center, sheet::VAlign::Top);
    ws.SetColumnWidth(1, 25);
    ws.SetColumnHidden(4, true);
    ws.FreezePanes(2, 2);
    ws.SetDisplayZeros(false);
    ws.SetActiveCell(1, 1);

    wb.SaveAs(file("journal.xlsx"));
    const auto sheets = sheet::ReadWorkbook(file("journal.xlsx"));
    // An ASSERT, because sheets[0] below would be out of range on an empty list.
    ASSERT_EQ(sheets.size(), 1u);
    const auto& s = sheets[0];

    ASSERT_TRUE(s.Find("A1"));
    EXPECT_EQ(s.Find("A1")->Value, "Eleveur");
    EXPECT_TRUE(s.Find("A1")->IsText);
    EXPECT_EQ(s.Find("B1")->Value, "Perçu");
    EXPECT_EQ(s.Find("A1")->Look.CellFont, title);
    EXPECT_EQ(s.Find("A1")->Look.Horizontal, sheet::HAlign::Center);
    EXPECT_EQ(s.Find("A1")->Look.Vertical, sheet::VAlign::Top);
    EXPECT_FALSE(s.Find("A1")->Look.Wrap);
    ASSERT_TRUE(s.Find("E1")); // formatted, but empty
    EXPECT_TRUE(s.Find("E1")->Value.isEmpty());
    EXPECT_TRUE(s.Find("E1")->Look.CellFont.Bold);

    // The reader gives numbers back as text with a point; IsText tells them from texts.
    EXPECT_EQ(s.Find("B2")->Value, "12.5");
    EXPECT_FALSE(s.Find("B2")->IsText);
    EXPECT_EQ(s.Find("B2")->Look.NumberFormat, money);
    EXPECT_EQ(s.Find("B3")->Value, "-3.25");
    EXPECT_EQ(s.Find("I2")->Formula, "=B2+C2");
    EXPECT_EQ(s.Find("I2")->Value, "12.5");
    EXPECT_EQ(s.Find("B4")->Formula, "=SUM(B2:B3)");
    EXPECT_EQ(s.Find("B4")->Look.NumberFormat, money);
    EXPECT_FALSE(s.Find("A5"));
    EXPECT_EQ(s.Find("B5")->Value, "7");
    EXPECT_EQ(s.Find("C5")->Value, "NULL");
    EXPECT_TRUE(s.Find("C5")->IsText);

    ASSERT_TRUE(s.Columns.count(1));
    ASSERT_TRUE(s.Columns.at(1).Width);
    EXPECT_NEAR(*s.Columns.at(1).Width, 25, 1); // the file adds the cell padding
    EXPECT_FALSE(s.Columns.at(1).Hidden);
    ASSERT_TRUE(s.Columns.count(4));
    EXPECT_TRUE(s.Columns.at(4).Hidden);
    EXPECT_FALSE(s.Columns.count(2));
    EXPECT_EQ(s.FrozenAt, "B2");
    EXPECT_FALSE(s.DisplayZeros);
    EXPECT_EQ(s.ActiveCell, "A1");
}

// A program started under LANG=fr_FR.UTF-8 prints numbers with a comma; the file holds them in
// its own format all the same, and the program keeps its locale afterwards.
TEST_F(SheetFile, NumbersAreWrittenWithAPointUnderAFrenchLocale) {
    // Made before the workbook and alive until the test ends, so the save and the reading both run
    // under the comma.
    const FrenchNumbers french;
    if (!french.Active()) GTEST_SKIP() << "no French locale can be made here";
    sheet::Workbook wb;
    auto& ws = wb.ActiveSheet();
    ws.SetNumber(1, 1, -12.25);
    ws.SetValue(2, 1, QVariant(45.5));
    // The raw number counts ten-thousandths: 455000 / 10000 = 45.5, so A3 must read as A2 does.
    ws.SetValue(3, 1, QVariant::fromValue(dao::Currency::fromRaw(455000))); // 45.50 of money
    // -12.25 + 45.5 + 45.5 = 78.75.
    ws.SetFormula(4, 1, "SUM(A1:A3)", 78.75);
    sheet::Font font;
    // The size and the width have decimals on purpose, as they are numbers written to the file
    // too.
    font.Size = 10.5;
    ws.SetFont(sheet::Range::Parse("A1"), font);
    ws.SetColumnWidth(1, 12.5);
    wb.SaveAs(file("fr.xlsx"));

    const auto s = sheet::ReadWorkbook(file("fr.xlsx")).at(0);
    const std::vector<std::pair<QString, QString>> values{
        {"A1", "-12.25"}, {"A2", "45.5"}, {"A3", "45.5"}, {"A4", "78.75"}};
    for (const auto& [cell, value] : values) {
        ASSERT_TRUE(s.Find(cell)) << cell.toStdString();
        EXPECT_EQ(s.Find(cell)->Value, value) << cell.toStdString();
        EXPECT_FALSE(s.Find(cell)->IsText) << cell.toStdString();
    }
    EXPECT_EQ(s.Find("A1")->Look.CellFont.Size, 10.5);
    ASSERT_TRUE(s.Columns.count(1) && s.Columns.at(1).Width);
    EXPECT_NEAR(*s.Columns.at(1).Width, 12.5, 1);

    char text[16];
    // Done after the save and the reading, to show that neither left the program with another
    // locale.
    std::snprintf(text, sizeof text, "%.1f", 45.5);
    EXPECT_STREQ(text, "45,5");
}

// The raw sheet part, read with the system's unzip, independently of our reader.
TEST_F(SheetFile, SheetPartHoldsTheFormulaAndHiddenColumn) {
    const QString unzip = QStandardPaths::findExecutable("unzip");
    if (unzip.isEmpty()) GTEST_SKIP() << "unzip is not installed";
    sheet::Workbook wb;
    wb.ActiveSheet().SetFormulaR1C1(14, 2, "=SUM(R[-12]C:R[-1]C)");
    wb.ActiveSheet().SetColumnHidden(3, true);
    wb.SaveAs(file("raw.xlsx"));
    QProcess p;
    p.start(unzip, {"-p", file("raw.xlsx"), "xl/worksheets/sheet1.xml"});
    // False when unzip does not end within 30 seconds; part of an output must not be compared.
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(xml.contains("<c r=\"B14\"><f>SUM(B2:B13)</f>")) << xml.toStdString();
    // [^>]* lets other attributes stand between max and hidden but stays inside the same tag.
    EXPECT_TRUE(xml.contains(QRegularExpression("<col min=\"3\" max=\"3\"[^>]*hidden=\"1\"")))
        << xml.toStdString();
}

TEST_F(SheetFile, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    const QString path = file("old.xlsx");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    sheet::Workbook wb;
    wb.AddSheet("bad/name"); // a sheet name the format refuses
    EXPECT_EQ(errorNumber([&] { wb.SaveAs(path); }), sheet::ErrWriteFailed);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");
    // Hidden files are listed too, since a temporary's name may begin with a dot.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.xlsx"});

    EXPECT_EQ(errorNumber([&] { sheet::Workbook().SaveAs(file("missing/folder.xlsx")); }),
              sheet::ErrWriteFailed);

    // A good save over the same path replaces the old file and leaves no temporary either.
    sheet::Workbook good;
    good.ActiveSheet().SetText(1, 1, "neuf");
    good.SaveAs(path);
    EXPECT_EQ(sheet::ReadWorkbook(path)[0].Find("A1")->Value, "neuf");
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.xlsx"});
}

// The workbook's folder is shared with another account (0777, no sticky bit), which puts links
// to another file of the user in place of the temporary files made beside the workbook as fast as
// it can, while the workbook is saved again and again: that file is never written, and the
// workbook's name holds, each time it was saved, the workbook of this account.
TEST_F(SheetFile, AnotherAccountsLinksAtTheTemporaryNamesAreNeverWrittenThrough) {
    if (const QString pourquoi = AutreCompte::PourquoiPas(); !pourquoi.isEmpty())
        GTEST_SKIP() << pourquoi.toStdString();
    const DossierPartage partage;
    const QString autre = file("autre.txt"), path = partage.Chemin() + "liste.xlsx";
    {
        QFile f(autre);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("intact");
    }
    AutreCompte compte(partage.Chemin(), "liste.xlsx", "", autre);
    ASSERT_TRUE(compte.Actif()) << compte.Erreurs().toStdString();
    for (int tour = 0; tour < 20; ++tour) {
        SCOPED_TRACE(tour);
        sheet::Workbook wb;
        // The text carries the round's number, so a workbook left by an earlier round cannot pass
        // for this one.
        wb.ActiveSheet().SetText(1, 1, QString("tour %1").arg(tour));
        const int erreur = errorNumber([&] { wb.SaveAs(path); });
        QFile f(autre);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "intact");
        // Looks at the name itself without following it, and stops the test before the reader
        // would follow a link.
        ASSERT_FALSE(QFileInfo(path).isSymLink());
        // Both ends are accepted: a save that succeeds must hold this round's text, and one that
        // is disturbed must fail with ErrWriteFailed.
        if (erreur == 0)
            EXPECT_EQ(sheet::ReadWorkbook(path)[0].Find("A1")->Value, QString("tour %1").arg(tour));
        else
            EXPECT_EQ(erreur, sheet::ErrWriteFailed);
    }
    EXPECT_GT(compte.Arrete(), 0);
}

TEST_F(SheetFile, ShowWritesAFreshFileAndHandsItToTheViewer) {
    QStringList shown;
    // The viewer it replaces is kept and put back at the end. This lambda holds shown by
    // reference, so it must not stay in force after the test.
    const auto previous = sheet::SetViewer([&](const QString& path, QString*) {
        shown << path;
        return true;
    });
    sheet::Workbook wb;
    wb.ActiveSheet().SetText(1, 1, "x");
    const QString dossier = home.path() + "/Documents/Volyra";
    const QString first = wb.Show("Journal", dossier);
    // The same title and folder, now with a trailing slash: the name must be a new one, without a
    // doubled slash.
    const QString second = wb.Show("Journal", dossier + "/");
    // The viewer is called once for each Show, in order, with the very path that Show returns.
    EXPECT_EQ(shown, (QStringList{first, second}));
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.startsWith(dossier + "/Journal ")) << first.toStdString();
    EXPECT_TRUE(second.startsWith(dossier + "/Journal ")) << second.toStdString();
    EXPECT_EQ(sheet::ReadWorkbook(first)[0].Find("A1")->Value, "x");

    sheet::SetViewer([](const QString&, QString* error) {
        *error = "aucun programme";
        return false;
    });
    EXPECT_EQ(errorNumber([&] { wb.Show("Journal", dossier); }), sheet::ErrNoSpreadsheetProgram);
    sheet::SetViewer(previous);
}

} // namespace
