#include "platform/print/fonts.h"
#include "platform/print/parts.h"
#include "platform/print/pdfmerge.h"
#include "platform/print/printer.h"
#include "platform/print/recording.h"
#include "platform/print/tests/cupsqueue.h"
#include "platform/print/tests/pdfwords.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/sidefile/tests/replaced.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>

#include <memory>
#include <vector>

namespace {

// Fonts need a graphical application; the offscreen platform needs no display.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "print_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }
    IsolatedHome home;
    print::Printer printer{std::make_unique<print::RecordingBackend>()};
    print::RecordingBackend& rec = static_cast<print::RecordingBackend&>(printer.backend());
};

// The text of a PDF as poppler reads it; the test is skipped where poppler-utils is missing.
QString pdfText(const QString& path, bool* available) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    *available = !tool.isEmpty();
    if (tool.isEmpty()) return {};
    QProcess p;
    p.start(tool, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The left and top edges, in points, of the first word of a PDF that is `word`.
QPointF wordPosition(const QString& path, const QString& word) {
    // The words are held here: Find points into them.
    const auto words = pdfwords::Words(path);
    const pdfwords::Word* w = pdfwords::Find(words, word);
    return w ? w->box.topLeft() : QPointF(-1, -1);
}

print::PrintFont fontNamed(const QString& name) {
    print::PrintFont f;
    f.name = name;
    return f;
}

int pdfPages(const QString& path) {
    const QString pages = pdfwords::Info(path, QStringLiteral("Pages"));
    return pages.isEmpty() ? -1 : pages.toInt();
}

// A cage or ring number is measured from its characters' pairs: its width is the one the whole
// text is shaped to, kerning included, in every family, style and size a layout uses; another
// text is measured whole.
TEST_F(PrinterTest, ANumberIsMeasuredAsWideAsTheWholeTextIsShaped) {
    QImage twips(1, 1, QImage::Format_ARGB32);
    twips.setDotsPerMeterX(qRound(print::TwipsPerInch / 0.0254));
    twips.setDotsPerMeterY(qRound(print::TwipsPerInch / 0.0254));
    const QStringList textes = {" 2451 ", "FR-2026-AB-123456789", "AVATAR 7/11", "TYPO. LT-WA",
                                "99999",  "M. ELEVEUR 0001",      "Race 203",    "12,75"};
    for (const char* famille : {"Arial", "Times New Roman", "Courier New"})
        for (const double taille : {5.0, 9.25, 10.0, 12.0})
            for (const bool gras : {false, true}) {
                print::PrintFont f{QString::fromLatin1(famille), taille};
                f.bold = gras;
                const QFontMetricsF m(print::detail::QtFont(f), &twips);
                for (const QString& t : textes)
                    for (int fois = 0; fois < 3; ++fois) // met once, again, and from the kept width
                        EXPECT_NEAR(print::MeasureLine(f, t), m.horizontalAdvance(t), 1e-6)
                            << famille << " " << taille << " " << gras << " " << t.toStdString();
            }
}

TEST_F(PrinterTest, PrintKeepsTheLineOpenOrMovesToTheNextLine) {
    printer.SetFontName("Arial");
    printer.SetFontSize(12);
    const double line = printer.TextHeight("A");
    printer.SetCurrentX(1000);
    printer.SetCurrentY(500);
    printer.Print("Nom : ", false);
    EXPECT_DOUBLE_EQ(printer.CurrentX(), 1000 + printer.TextWidth("Nom : "));
    EXPECT_DOUBLE_EQ(printer.CurrentY(), 500);
    printer.Print("Dupont");
    EXPECT_DOUBLE_EQ(printer.CurrentX(), 0);
    EXPECT_DOUBLE_EQ(printer.CurrentY(), 500 + line);
    printer.Print();
    EXPECT_DOUBLE_EQ(printer.CurrentY(), 500 + 2 * line);

    const auto& ops = rec.Last().ops;
    ASSERT_EQ(ops.size(), 2u); // an empty line draws nothing
    EXPECT_EQ(ops[1].text, "Dupont");
    EXPECT_DOUBLE_EQ(ops[1].from.x(), 1000 + printer.TextWidth("Nom : "));
    EXPECT_DOUBLE_EQ(ops[1].from.y(), 500);
}

// A text's end is where the next one begins, measured in the font it was printed in, also when
// the font changes before the next text or CurrentX is read; a CurrentX set meanwhile wins.
TEST_F(PrinterTest, TheNextTextBeginsWhereThePreviousOneEndedInItsOwnFont) {
    printer.SetFontName("Arial");
    printer.SetFontSize(20);
    const double large = printer.TextWidth("Grand ");
    printer.SetCurrentX(300);
    printer.Print("Grand ", false);
    printer.SetFontSize(8);
    printer.Print("petit", false);
    EXPECT_DOUBLE_EQ(printer.CurrentX(), 300 + large + printer.TextWidth("petit"));
    printer.Print("x", false);
    printer.SetCurrentX(4000);
    printer.Print("y", false);
    const auto& ops = rec.Last().ops;
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_DOUBLE_EQ(ops[1].from.x(), 300 + large);
    EXPECT_DOUBLE_EQ(ops[2].from.x(), 300 + large + printer.TextWidth("petit"));
    EXPECT_DOUBLE_EQ(ops[3].from.x(), 4000);
}

TEST_F(PrinterTest, LineBreaksInsideATextStartAtTheLeftEdge) {
    printer.SetCurrentX(2000);
    printer.Print("un\r\ndeux\nplus long encore");
    const double line = printer.TextHeight("A");
    const auto& ops = rec.Last().ops;
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_DOUBLE_EQ(ops[0].from.x(), 2000);
    EXPECT_DOUBLE_EQ(ops[1].from.x(), 0);
    EXPECT_DOUBLE_EQ(ops[2].from.y(), 2 * line);
    EXPECT_DOUBLE_EQ(printer.CurrentY(), 3 * line);

    EXPECT_DOUBLE_EQ(printer.TextHeight("a\r\nb\r\nc"), 3 * line);
    EXPECT_DOUBLE_EQ(printer.TextHeight("a\r\n"), 2 * line);
    EXPECT_DOUBLE_EQ(printer.TextWidth("un\r\nplus long encore"), printer.TextWidth("plus long encore"));
}

TEST_F(PrinterTest, LayoutFontsResolveToTheMetricCompatibleFamilies) {
    EXPECT_EQ(print::ResolvedFamily(fontNamed("Arial")), "Liberation Sans");
    EXPECT_EQ(print::ResolvedFamily(fontNamed("Times New Roman")), "Liberation Serif");
    // Arial 12 pt has a line of about 276 twips, as on the original platform.
    printer.SetFontSize(12);
    EXPECT_NEAR(printer.TextHeight("A"), 276, 8);
    const double regular = printer.TextWidth("Concours avicole");
    printer.SetFontBold(true);
    EXPECT_GT(printer.TextWidth("Concours avicole"), regular);
    printer.SetFontSize(24);
    EXPECT_NEAR(printer.TextHeight("A"), 552, 16);
}

TEST_F(PrinterTest, EachTextKeepsItsFontAndColour) {
    printer.SetFontName("Times New Roman");
    printer.SetFontSize(14);
    printer.SetFontItalic(true);
    printer.SetFontUnderline(true);
    printer.SetFontStrikethru(true);
    printer.SetForeColor(Qt::red);
    printer.Print("Titre");
    printer.SetFontItalic(false);
    printer.SetFontUnderline(false);
    printer.SetFontStrikethru(false);
    printer.SetFontBold(true);
    printer.SetForeColor(Qt::black);
    printer.Print("Corps");

    const auto& ops = rec.Last().ops;
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].font, (print::PrintFont{"Times New Roman", 14, false, true, true, true}));
    EXPECT_EQ(ops[0].color, QColor(Qt::red));
    EXPECT_EQ(ops[1].font, (print::PrintFont{"Times New Roman", 14, true, false, false, false}));
}

TEST_F(PrinterTest, LinesAndBoxesLeaveThePositionAtTheirEnd) {
    printer.SetDrawWidth(5);
    printer.Line(2840, 1000, 2840, 4000);
    EXPECT_DOUBLE_EQ(printer.CurrentX(), 2840);
    EXPECT_DOUBLE_EQ(printer.CurrentY(), 4000);
    printer.SetDrawWidth(2);
    printer.Box(7000, 3000, 5000, 1000, true);
    EXPECT_DOUBLE_EQ(printer.CurrentX(), 5000);

    const auto& ops = rec.Last().ops;
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].kind, print::RecordedOp::Line);
    EXPECT_EQ(ops[0].drawWidth, 5);
    EXPECT_EQ(ops[0].to, QPointF(2840, 4000));
    EXPECT_EQ(ops[1].kind, print::RecordedOp::Box);
    EXPECT_EQ(ops[1].from, QPointF(5000, 1000)); // corners in any order give the same box
    EXPECT_TRUE(ops[1].filled);
}

TEST_F(PrinterTest, APageOpensOnlyWhenSomethingIsDrawnOnIt) {
    printer.Print("page 1");
    printer.SetCurrentY(5000);
    printer.NewPage();
    EXPECT_EQ(printer.Page(), 2);
    EXPECT_DOUBLE_EQ(printer.CurrentY(), 0);
    printer.EndDoc();
    ASSERT_EQ(rec.Jobs().size(), 1u);
    EXPECT_EQ(rec.Last().PageCount(), 1); // no empty last page
    EXPECT_TRUE(rec.Last().ended);
    EXPECT_EQ(printer.Page(), 1);

    // Two NewPage calls in a row do leave a blank page.
    printer.Print("a");
    printer.NewPage();
    printer.NewPage();
    printer.Print("c");
    printer.EndDoc();
    EXPECT_EQ(rec.Last().PageCount(), 3);
    EXPECT_EQ(rec.Last().Texts(3), QStringList{"c"});
    EXPECT_TRUE(rec.Last().Texts(2).isEmpty());
}

TEST_F(PrinterTest, NothingDrawnMeansNoJob) {
    printer.SetCurrentX(100);
    printer.SetFontSize(20);
    (void)printer.TextWidth("x");
    printer.NewPage();
    printer.EndDoc();
    EXPECT_TRUE(rec.Jobs().empty());
}

TEST_F(PrinterTest, TheJobCarriesItsNameCopiesAndOrientation) {
    const double portraitWidth = printer.ScaleWidth();
    printer.SetDocumentName("Confirmation Dupont");
    printer.SetCopies(2);
    printer.SetOrientation(print::OrientationLandscape);
    EXPECT_DOUBLE_EQ(printer.ScaleHeight(), portraitWidth);
    EXPECT_GT(printer.ScaleWidth(), printer.ScaleHeight());
    printer.Print("paysage");
    printer.SetOrientation(print::OrientationPortrait);
    printer.NewPage();
    printer.Print("portrait");
    printer.EndDoc();

    const print::RecordedJob& job = rec.Last();
    EXPECT_EQ(job.setup.title, "Confirmation Dupont");
    EXPECT_EQ(job.setup.copies, 2);
    EXPECT_EQ(job.setup.orientation, print::OrientationLandscape);
    EXPECT_EQ(job.pageOrientations, (std::vector<int>{2, 1}));
}

// A job with no name of its own (a count, a list) carries the program's: the queue shows
// "Volyra" and its PDF takes it as its title. An empty name gives it back.
TEST_F(PrinterTest, AJobWithoutANameOfItsOwnIsNamedAfterTheProgram) {
    EXPECT_EQ(printer.DocumentName(), "Volyra");
    printer.SetDocumentName("Facture 12");
    printer.SetDocumentName(QString());
    EXPECT_EQ(printer.DocumentName(), "Volyra");
    printer.Print("Comptage");
    printer.EndDoc();
    EXPECT_EQ(rec.Last().setup.title, "Volyra");

    const QString path = home.folder("Pdf") + "comptage.pdf";
    printer.SetBackend(print::PdfFile(path));
    printer.Print("Comptage");
    printer.EndDoc();
    if (!pdfwords::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is not installed";
    EXPECT_EQ(pdfwords::Info(path, "Title"), "Volyra");
}

// Positions count from the printable area on every device. A PDF page keeps a printer's
// unprintable border of 12 points on each side, so a layout's left margin of 0 stands there and
// a printer does not cut what a PDF shows; the text that ends at the printable width ends 12
// points before the right edge.
TEST_F(PrinterTest, APdfPageKeepsAPrintersUnprintableBorder) {
    const QString path = home.folder("Pdf") + "bord.pdf";
    printer.SetBackend(print::PdfFile(path));
    EXPECT_NEAR(printer.Width(), 595 * 20, 1); // A4: 595 × 842 points
    EXPECT_NEAR(printer.Width() - printer.ScaleWidth(), 2 * 240, 0.01);
    EXPECT_NEAR(printer.Height() - printer.ScaleHeight(), 2 * 240, 0.01);
    printer.SetFontSize(12);
    printer.Print("Gauche");
    printer.SetCurrentX(printer.ScaleWidth() - printer.TextWidth("Droite"));
    printer.Print("Droite");
    printer.EndDoc();
    if (!pdfwords::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is not installed";
    const std::vector<pdfwords::Word> words = pdfwords::Words(path);
    const pdfwords::Word* gauche = pdfwords::Find(words, "Gauche");
    const pdfwords::Word* droite = pdfwords::Find(words, "Droite");
    ASSERT_TRUE(gauche && droite);
    EXPECT_NEAR(gauche->box.left(), 12, 1.0);
    EXPECT_GE(gauche->box.top(), 12 - 0.01);
    EXPECT_NEAR(droite->box.right(), printer.Width() / 20 - 12, 1.0);
}

TEST_F(PrinterTest, InvalidValuesAreRefusedWithError380) {
    const std::vector<std::function<void()>> invalid = {
        [&] { printer.SetOrientation(3); }, [&] { printer.SetCopies(0); },
        [&] { printer.SetDrawWidth(0); },   [&] { printer.SetFontSize(0); },
        [&] { printer.SetFontSize(-4); },
    };
    for (const auto& set : invalid) {
        try {
            set();
            ADD_FAILURE() << "accepted";
        } catch (const print::Error& e) {
            EXPECT_EQ(e.Number(), 380);
        }
    }
    EXPECT_EQ(printer.Orientation(), 1);
    EXPECT_EQ(printer.Copies(), 1);
}

TEST_F(PrinterTest, KillDocAbandonsTheJobAndTheNextDrawingStartsAnother) {
    printer.Print("brouillon");
    printer.KillDoc();
    EXPECT_TRUE(rec.Last().killed);
    EXPECT_FALSE(printer.JobOpen());
    printer.Print("propre");
    printer.EndDoc();
    ASSERT_EQ(rec.Jobs().size(), 2u);
    EXPECT_EQ(rec.Last().Texts(), QStringList{"propre"});
}

TEST_F(PrinterTest, AFailingDeviceRaises482AndThePrinterStaysUsable) {
    rec.FailNextJob();
    try {
        printer.Print("x");
        FAIL() << "no error";
    } catch (const print::Error& e) {
        EXPECT_EQ(e.Number(), 482);
    }
    EXPECT_FALSE(printer.JobOpen());
    printer.Print("y");
    printer.EndDoc();
    EXPECT_EQ(rec.Last().Texts(), QStringList{"y"});
}

TEST_F(PrinterTest, PdfMailFolderNamesEachFileAfterItsJobAndReplacesTheOldOne) {
    const QString folder = home.folder("Job/PdfMail");
    printer.SetBackend(print::PdfMailFolder(folder, "LDSV"));
    printer.SetDocumentName("Dupont/Jean: \"12\"");
    const QString expected = folder + "LDSV_Dupont_Jean_ _12_.pdf";
    {
        QFile old(expected);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("ancien");
    }
    printer.SetFontSize(12);
    printer.SetCurrentX(print::TwipsParMillimetre * 20);
    printer.Print("Direction des Services Vétérinaires");
    printer.Print("Deuxième ligne");
    printer.NewPage();
    printer.Print("Page deux");
    printer.NewPage();
    printer.EndDoc();

    ASSERT_TRUE(QFile::exists(expected));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"LDSV_Dupont_Jean_ _12_.pdf"});
    bool available = false;
    const QString text = pdfText(expected, &available);
    if (!available) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_EQ(pdfPages(expected), 2);
    const qsizetype first = text.indexOf("Direction des Services Vétérinaires");
    ASSERT_GE(first, 0) << text.toStdString();
    EXPECT_GT(text.indexOf("Deuxième ligne"), first);
    EXPECT_GT(text.indexOf("Page deux"), text.indexOf("Deuxième ligne"));
    // 20 mm from the printable edge, 12 points in from the sheet's, is 68.7 points; the second
    // line stands one line of 12 pt lower.
    const QPointF second = wordPosition(expected, "Deuxième");
    EXPECT_NEAR(second.x(), 12, 1.0); // a new line starts at the printable edge
    EXPECT_NEAR(wordPosition(expected, "Direction").x(), 12 + 56.7, 1.0);
    EXPECT_NEAR(second.y() - wordPosition(expected, "Direction").y(), printer.TextHeight("A") / 20, 1.0);
}

TEST_F(PrinterTest, AKilledPdfJobLeavesThePreviousFileUntouched) {
    const QString path = home.folder("Pdf") + "lettre.pdf";
    printer.SetBackend(print::PdfFile(path));
    printer.Print("première version");
    printer.EndDoc();
    const QByteArray first = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_TRUE(first.startsWith("%PDF"));
    printer.Print("seconde version");
    printer.KillDoc();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), first);
    EXPECT_EQ(QDir(home.path() + "/Pdf").entryList(QDir::Files), QStringList{"lettre.pdf"});
}

// The mail and documents folders are shared: what another program left under a PDF's name (a link
// to a file, a link to nothing, a pipe) is replaced by the PDF, never followed nor written through,
// whether the job is a run's, a letter of the mail folder or a long job painted in parts.
TEST_F(PrinterTest, APdfReplacesWhatStandsUnderItsNameAndFollowsNoLink) {
    struct Route {
        const char* label;
        const char* file;
        std::function<std::unique_ptr<print::Backend>(const QString& folder)> backend;
        bool run;
        int pages;
    };
    const std::vector<Route> routes{
        {"a run to the chosen file", "lettres.pdf",
         [](const QString& folder) { return print::PdfFile(folder + "lettres.pdf"); }, true, 2},
        {"a letter of the mail folder", "LDSV_Martin.pdf",
         [](const QString& folder) { return print::PdfMailFolder(folder, "LDSV"); }, false, 1},
        {"a long job in parts", "liste.pdf",
         [](const QString& folder) { return print::PdfFile(folder + "liste.pdf"); }, false, 30},
    };
    struct Fait {
        std::string trace;
        QString name;
        int pages;
    };
    std::vector<Fait> faits;
    int n = 0;
    // Every job is painted before any PDF is read back: the reader is a child process, after which
    // ThreadSanitizer no longer judges the painting threads right.
    for (const Route& route : routes)
        for (const planted::Case& c : planted::Replaced()) {
            const std::string trace = std::string(route.label) + ", " + c.label;
            SCOPED_TRACE(trace);
            const QString folder = home.folder(QStringLiteral("Mail%1").arg(n));
            const QString name = folder + route.file;
            const QString outside = home.path() + QStringLiteral("/dehors%1").arg(n++);
            ASSERT_EQ(planted::Replacing(c.kind, name, outside,
                                         [&] {
                                             printer.SetBackend(route.backend(folder));
                                             printer.SetDocumentName("Martin");
                                             if (route.run) printer.BeginRun();
                                             for (int page = 1; page <= route.pages; ++page) {
                                                 printer.Print(QStringLiteral("Page %1 de Martin").arg(page));
                                                 if (page < route.pages) printer.NewPage();
                                             }
                                             printer.EndDoc();
                                             if (route.run) printer.EndRun();
                                         }),
                      QString());
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::System), QStringList{route.file});
            faits.push_back({trace, name, route.pages});
        }
    for (const Fait& f : faits) {
        SCOPED_TRACE(f.trace);
        bool available = false;
        const QString text = pdfText(f.name, &available);
        if (!available) continue;
        EXPECT_EQ(pdfPages(f.name), f.pages);
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 de Martin").arg(f.pages))) << text.toStdString();
    }
}

// Several jobs to one chosen file (every letter, each judge's labels): a run keeps every job's
// pages in it, in order and in each job's orientation; a job abandoned in the middle leaves
// nothing; without a run each job still replaces the file.
TEST_F(PrinterTest, ARunOfJobsToOneChosenFileKeepsEveryPage) {
    const QString path = home.folder("Pdf") + "lettres.pdf";
    printer.SetBackend(print::PdfFile(path));
    printer.BeginRun();
    const auto lettre = [&](const QString& nom, int orientation, bool deuxPages) {
        printer.SetDocumentName(nom);
        printer.SetOrientation(orientation);
        printer.Print("Lettre " + nom);
        if (deuxPages) {
            printer.NewPage();
            printer.Print("Suite " + nom);
        }
    };
    lettre("Dupont", print::OrientationPortrait, true);
    printer.EndDoc();
    lettre("Abandon", print::OrientationPortrait, false);
    printer.KillDoc();
    lettre("Martin", print::OrientationLandscape, false);
    printer.EndDoc();
    lettre("Durand", print::OrientationPortrait, false);
    printer.EndDoc();
    EXPECT_FALSE(QFile::exists(path)); // written whole when the run ends
    printer.EndRun();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(QDir(home.path() + "/Pdf").entryList(QDir::Files), QStringList{"lettres.pdf"});
    bool available = false;
    const QString text = pdfText(path, &available);
    if (!available) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_EQ(pdfPages(path), 4);
    const qsizetype dupont = text.indexOf("Lettre Dupont"), suite = text.indexOf("Suite Dupont"),
                    martin = text.indexOf("Lettre Martin"), durand = text.indexOf("Lettre Durand");
    EXPECT_GE(dupont, 0) << text.toStdString();
    EXPECT_GT(suite, dupont);
    EXPECT_GT(martin, suite);
    EXPECT_GT(durand, martin);
    EXPECT_FALSE(text.contains("Abandon"));

    // Outside a run, a job replaces the file as before.
    printer.Print("Seule");
    printer.EndDoc();
    EXPECT_EQ(pdfPages(path), 1);
}

// A device put in for a while (the PDF mail folder) gives the one before it back as it was, its
// run still open.
TEST_F(PrinterTest, ADeviceExchangedForAWhileComesBackAsItWas) {
    const QString path = home.folder("Pdf") + "etiquettes.pdf";
    const QString dossier = home.folder("Job/PdfMail");
    printer.SetBackend(print::PdfFile(path));
    printer.BeginRun();
    printer.Print("Juge 1");
    printer.EndDoc();
    std::unique_ptr<print::Backend> avant = printer.ExchangeBackend(print::PdfMailFolder(dossier, "LDSV"));
    printer.SetDocumentName("01");
    printer.Print("Lettre du service");
    printer.EndDoc();
    printer.SetBackend(std::move(avant));
    printer.Print("Juge 2");
    printer.EndDoc();
    printer.EndRun();
    EXPECT_TRUE(QFile::exists(dossier + "LDSV_01.pdf"));
    bool available = false;
    const QString text = pdfText(path, &available);
    if (!available) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_EQ(pdfPages(path), 2);
    EXPECT_TRUE(text.contains("Juge 1") && text.contains("Juge 2")) << text.toStdString();
    EXPECT_FALSE(text.contains("Lettre du service"));
}

// The drawing commands of every page of a PDF written by the PDF device, in page order, its fonts
// named by their order of first use (the file names them after their object numbers).
QList<QByteArray> pdfPageContents(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray pdf = f.readAll();
    QList<QByteArray> pages;
    QStringList fonts;
    static const QRegularExpression fontName(QStringLiteral("/F[0-9]+ "));
    const QByteArray begin = ">>\nstream\n", end = "\nendstream";
    for (qsizetype at = pdf.indexOf(begin); at >= 0; at = pdf.indexOf(begin, at)) {
        at += begin.size();
        const qsizetype stop = pdf.indexOf(end, at);
        if (stop < 0) break;
        // Deflated streams: qUncompress wants the expected size in front (it grows past it).
        const QString content =
            QString::fromLatin1(qUncompress(QByteArray("\x00\x10\x00\x00", 4) + pdf.mid(at, stop - at)));
        at = stop;
        if (!content.contains(" Tj\n") && !content.contains(" l\n")) continue;
        QString page;
        qsizetype from = 0;
        for (const QRegularExpressionMatch& m : fontName.globalMatch(content)) {
            if (!fonts.contains(m.captured())) fonts << m.captured();
            page += content.mid(from, m.capturedStart() - from) +
                    QStringLiteral("/Font%1 ").arg(fonts.indexOf(m.captured()));
            from = m.capturedEnd();
        }
        pages << (page + content.mid(from)).toLatin1();
    }
    return pages;
}

// A text printed again is drawn from the glyphs shaped the time before. The same layout, in
// fonts that change from text to text, draws the same page whether its texts are new (the second
// page of a first file, after a page with a line alone), met a second time (the second page of
// another file, after the same layout) or met again and again (its third and fourth pages).
TEST_F(PrinterTest, TextsPrintedAgainAreDrawnAsTheFirstTime) {
    const struct {
        const char* name;
        double size;
        bool bold, italic, underline;
    } fonts[] = {{"Arial", 10, false, false, false},          {"Arial", 10, true, false, false},
                 {"Times New Roman", 12, false, true, false}, {"Arial", 10, false, false, true},
                 {"Courier New", 9, false, false, false},     {"Arial", 14, false, false, false}};
    // Cage and ring numbers are put together from their characters the first time, with the
    // kerning of pairs such as "AV", "11" and "7." that shaping gives them.
    const char* texts[] = {"Poule naine", " 1234 ", "AVA Tête à « Œuf »", "FR-000123 ", "AV-11/70. TY"};
    // Each page ends with the line, so that every page after it starts in the same state.
    const auto line = [&] { printer.Line(0, 100, 2000, 100); };
    const auto layout = [&] {
        for (const auto& font : fonts)
            for (const char* text : texts) {
                printer.SetFontName(font.name);
                printer.SetFontSize(font.size);
                printer.SetFontBold(font.bold);
                printer.SetFontItalic(font.italic);
                printer.SetFontUnderline(font.underline);
                printer.Print(QString::fromUtf8(text), false);
                printer.Print(QString::fromUtf8(text));
            }
        line();
    };
    const QString anew = home.folder("Pdf") + "nouveaux.pdf", again = home.folder("Pdf") + "repetes.pdf";
    printer.SetBackend(print::PdfFile(anew));
    line();
    printer.NewPage();
    layout();
    printer.EndDoc();
    printer.SetBackend(print::PdfFile(again));
    for (int page = 0; page < 4; ++page) {
        if (page > 0) printer.NewPage();
        layout();
    }
    printer.EndDoc();

    const QList<QByteArray> first = pdfPageContents(anew), pages = pdfPageContents(again);
    ASSERT_EQ(first.size(), 2);
    ASSERT_EQ(pages.size(), 4);
    for (qsizetype i = 1; i < pages.size(); ++i) EXPECT_TRUE(pages[i] == first[1]) << "page " << i + 1;
    bool available = false;
    const QString text = pdfText(again, &available);
    if (!available) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_EQ(text.count(QString::fromUtf8("AVA Tête à « Œuf »AVA Tête à « Œuf »")), 4 * 6)
        << text.toStdString();
}

// The grey levels of a PDF page rendered at 72 dpi (one pixel a point), row after row; empty
// where pdftoppm is missing.
QByteArray renderedPage(const QString& path, int page, int* width) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (tool.isEmpty()) return {};
    QProcess p;
    p.start(tool, {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"),
                   QString::number(page), QStringLiteral("-l"), QString::number(page), path});
    p.waitForFinished(30000);
    const QByteArray pgm = p.readAllStandardOutput();
    // P5, its size, its maximum, then the pixels.
    const QList<QByteArray> head = pgm.left(64).split('\n');
    if (head.size() < 4 || head[0] != "P5") return {};
    *width = head[1].split(' ').value(0).toInt();
    return pgm.mid(head[0].size() + head[1].size() + head[2].size() + 3);
}

// The darkest grey level in a rectangle of points.
int darkest(const QByteArray& pixels, int width, const QRect& r) {
    int level = 255;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            level = std::min(level, int(static_cast<unsigned char>(pixels.at(y * width + x))));
    return level;
}

// Texts reach the PDF engine gathered into runs; whatever comes after a text is still painted
// after it, and every text stays on its page, in its colour.
TEST_F(PrinterTest, GatheredTextsKeepTheirOrderTheirPageAndTheirColour) {
    const QString path = home.folder("Pdf") + "ordre.pdf";
    printer.SetBackend(print::PdfFile(path));
    printer.SetFontSize(20);
    const auto at = [&](double x, double y, const QString& text) {
        printer.SetCurrentX(x);
        printer.SetCurrentY(y);
        printer.Print(text);
    };
    at(1440, 1440, "MMMM"); // then covered by a white box
    printer.SetForeColor(Qt::white);
    printer.Box(1300, 1300, 4000, 2300, true);
    printer.SetForeColor(Qt::black);
    at(1440, 4320, "WWWW");
    printer.SetForeColor(Qt::red);
    at(1440, 7200, "RRRR");
    printer.SetForeColor(Qt::black);
    printer.NewPage();
    at(1440, 1440, "Seconde");
    printer.EndDoc();

    bool available = false;
    pdfText(path, &available);
    if (!available) GTEST_SKIP() << "pdftotext is not installed";
    const auto words = pdfwords::Words(path);
    for (const auto& [word, page] : {std::pair{"MMMM", 1}, {"WWWW", 1}, {"RRRR", 1}, {"Seconde", 2}}) {
        const pdfwords::Word* w = pdfwords::Find(words, word);
        ASSERT_NE(w, nullptr) << word;
        EXPECT_EQ(w->page, page) << word;
    }
    int width = 0;
    const QByteArray pixels = renderedPage(path, 1, &width);
    if (pixels.isEmpty()) GTEST_SKIP() << "pdftoppm is not installed";
    // Points from the sheet's corner: the printable area starts 12 points in.
    const auto points = [](double x1, double y1, double x2, double y2) {
        return QRect(QPoint(int(x1 / 20 + 12), int(y1 / 20 + 12)),
                     QPoint(int(x2 / 20 + 12), int(y2 / 20 + 12)));
    };
    EXPECT_EQ(darkest(pixels, width, points(1300, 1300, 4000, 2300)), 255)
        << "the box covers the text before it";
    EXPECT_LT(darkest(pixels, width, points(1440, 4320, 2800, 4720)), 100)
        << "the text after the box is painted";
    // Red is lighter in grey than black, and not white.
    const int red = darkest(pixels, width, points(1440, 7200, 2800, 7600));
    EXPECT_GT(red, 40);
    EXPECT_LT(red, 200);
}

TEST_F(PrinterTest, TheSystemPrinterPaintsTheSameLayout) {
    const QString path = home.folder("Impression") + "sortie.pdf";
    printer.SetBackend(print::SystemPrinterToFile(path));
    EXPECT_GT(printer.ScaleWidth(), 0);
    EXPECT_GT(printer.ScaleHeight(), printer.ScaleWidth());
    printer.SetFontName("Arial");
    printer.Print("Liste des cages", false);
    printer.Print(print::NumberText(42));
    printer.Line(0, printer.CurrentY(), printer.ScaleWidth(), printer.CurrentY());
    printer.EndDoc();
    bool available = false;
    const QString text = pdfText(path, &available);
    if (!available) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(text.contains("Liste des cages 42")) << text.toStdString();
    // The first text stands at the corner of the printable area, inside the printer's border.
    const QRectF printable = printer.backend().PrintableArea(print::OrientationPortrait);
    EXPECT_GT(printable.left(), 0);
    EXPECT_NEAR(wordPosition(path, "Liste").x(), printable.left() / 20, 1.0);
}

constexpr double PointsPerMm = 72.0 / 25.4;

double twipsOfMm(double mm) {
    return mm * print::TwipsParMillimetre;
}

// A sheet laid out from its corner (a label sheet, a cheque form) lands on the paper where its
// model says, through the program's own PDF and through the system printer's PDF file (the
// print dialog's "print to file") alike; an ordinary printout on the same device keeps the
// printable area's corner.
TEST_F(PrinterTest, ASheetStandsFromThePapersCornerAndAListInsideThePrintableArea) {
    if (!pdfwords::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is needed";
    const struct {
        const char* route;
        std::unique_ptr<print::Backend> (*device)(const QString&);
    } routes[] = {
        {"the program's PDF", &print::PdfFile},
        {"the system printer's PDF file", &print::SystemPrinterToFile},
    };
    for (const auto& r : routes) {
        const QString sheet = home.folder("Feuilles") + r.route + QStringLiteral(" planche.pdf");
        const QString list = home.folder("Feuilles") + r.route + QStringLiteral(" liste.pdf");
        printer.SetBackend(r.device(sheet));
        printer.SetFromSheetCorner(true);
        printer.SetCurrentX(twipsOfMm(4.65));
        printer.SetCurrentY(twipsOfMm(16.15));
        printer.Print("Coin");
        printer.EndDoc();
        printer.SetFromSheetCorner(false);
        printer.SetBackend(r.device(list));
        const QRectF printable = printer.backend().PrintableArea(print::OrientationPortrait);
        printer.Print("Liste");
        printer.EndDoc();
        const QPointF coin = wordPosition(sheet, "Coin");
        EXPECT_NEAR(coin.x(), 4.65 * PointsPerMm, 0.5 * PointsPerMm) << r.route;
        EXPECT_NEAR(coin.y(), 16.15 * PointsPerMm, 0.5 * PointsPerMm) << r.route;
        EXPECT_GT(printable.left(), 0) << r.route;
        EXPECT_GT(printable.top(), 0) << r.route;
        const QPointF liste = wordPosition(list, "Liste");
        EXPECT_NEAR(liste.x(), printable.left() / 20, 0.5 * PointsPerMm) << r.route;
        EXPECT_NEAR(liste.y(), printable.top() / 20, 0.5 * PointsPerMm) << r.route;
    }
}

// The same through a real queue (CUPS with cups-pdf): a box laid out from the sheet's corner is
// inked at its place from the paper's edges, a box of an ordinary printout at the corner of the
// queue's printable area. Measured on the pixels, since the queue's PDF carries its texts in
// fonts of its own.
TEST_F(PrinterTest, OnAQueueASheetStandsFromThePapersCornerAndAListInsideThePrintableArea) {
    if (!pdfwords::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is needed";
    cupsqueue::PrintInChild();
    const QString folder = cupsqueue::FolderOfChild();
    if (folder.isEmpty()) return;
    ASSERT_TRUE(print::PrinterNames().contains(cupsqueue::QueueName))
        << print::PrinterNames().join(", ").toStdString();
    printer.SetBackend(print::SystemPrinter(cupsqueue::QueueName));
    printer.SetFromSheetCorner(true);
    printer.Box(twipsOfMm(20), twipsOfMm(30), twipsOfMm(30), twipsOfMm(35), true);
    printer.EndDoc();
    printer.SetFromSheetCorner(false);
    const QRectF printable = printer.backend().PrintableArea(print::OrientationPortrait);
    EXPECT_GT(printable.left(), 0);
    printer.Box(0, 0, twipsOfMm(10), twipsOfMm(5), true);
    printer.EndDoc();
    const QStringList pdfs = cupsqueue::WaitForPdfs(folder, 2);
    ASSERT_EQ(pdfs.size(), 2) << cupsqueue::Log(folder).toStdString();
    const std::optional<QRectF> sheet = cupsqueue::Render(pdfs[0]).Ink(QRectF(0, 0, 210, 297));
    const std::optional<QRectF> list = cupsqueue::Render(pdfs[1]).Ink(QRectF(0, 0, 210, 297));
    ASSERT_TRUE(sheet && list) << pdfs.join(" ").toStdString();
    const QPointF area = printable.topLeft() / print::TwipsParMillimetre;
    const std::pair<QRectF, QRectF> boxes[] = {{*sheet, QRectF(20, 30, 10, 5)},
                                               {*list, QRectF(area.x(), area.y(), 10, 5)}};
    for (const auto& [inked, expected] : boxes) {
        EXPECT_NEAR(inked.left(), expected.left(), 0.5);
        EXPECT_NEAR(inked.top(), expected.top(), 0.5);
        EXPECT_NEAR(inked.right(), expected.right(), 0.5);
        EXPECT_NEAR(inked.bottom(), expected.bottom(), 0.5);
    }
}

// The tests' private server runs as root: only the test's own user reaches its socket, in a
// folder closed to every other user, so no one else can print or administer through it.
TEST(PrintQueue, ThePrivateServerIsClosedToOtherUsers) {
    const cupsqueue::Server server;
    if (!server.Why().isEmpty()) GTEST_SKIP() << server.Why().toStdString();
    const QString lpstat = QStandardPaths::findExecutable("lpstat"),
                  setpriv = QStandardPaths::findExecutable("setpriv");
    if (lpstat.isEmpty() || setpriv.isEmpty()) GTEST_SKIP() << "lpstat or setpriv is not installed";
    const QFileInfo folder(QFileInfo(server.Socket()).absolutePath());
    EXPECT_EQ(folder.permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                   QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    const auto queues = [&](const QString& program, const QStringList& arguments) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, arguments);
        EXPECT_TRUE(p.waitForFinished(60000));
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAll()));
    };
    const auto [root, rootSays] = queues(lpstat, {"-h", server.Socket(), "-p"});
    EXPECT_EQ(root, 0) << rootSays.toStdString();
    EXPECT_TRUE(rootSays.contains(cupsqueue::QueueName)) << rootSays.toStdString();
    const auto [nobody, nobodySays] = queues(
        setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", lpstat, "-h", server.Socket(), "-p"});
    EXPECT_NE(nobody, 0) << nobodySays.toStdString();
    EXPECT_FALSE(nobodySays.contains(cupsqueue::QueueName)) << nobodySays.toStdString();
}

TEST(PrintNames, SafeFileNameKeepsReadableTextAndDropsWhatFileSystemsRefuse) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"Dupont Jean", "Dupont Jean"},
        {"Élevage de l'Étang", "Élevage de l'Étang"},
        {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {"../../etc/passwd", "_._etc_passwd"},
        {"Etc... et fin", "Etc. et fin"},
        {"..", "Document"},
        {"  ", "Document"},
        {"fin.", "fin"},
        {QString("tab\there"), "tab_here"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(print::SafeFileName(in), out) << in.toStdString();
    EXPECT_LE(print::SafeFileName(QString(300, QChar(0xE9))).toUtf8().size(), 200);
    EXPECT_EQ(print::PdfFileName("/job/PdfMail/", "LCFE", "Martin"), "/job/PdfMail/LCFE_Martin.pdf");
    EXPECT_EQ(print::PdfFileName("/job/PdfMail", "", "Martin"), "/job/PdfMail/Martin.pdf");
}

TEST(PrintNames, NumbersArePrintedWithRoomForTheSign) {
    EXPECT_EQ(print::NumberText(3), " 3 ");
    EXPECT_EQ(print::NumberText(0), " 0 ");
    EXPECT_EQ(print::NumberText(-12), "-12 ");
}

} // namespace

// A long job to one file is painted in parts on several threads and put back together: the
// same pages in the same order, sizes and orientations, with its title, as the same job painted
// on one thread (the jobs of a run are).
class LongPdfJobTest : public PrinterTest {
protected:
    static constexpr int Pages = 41;

    // Every fifth page in landscape, lines and boxes between texts in several fonts, a reference
    // lookalike in the title; page 7 is left blank.
    void printLongJob() {
        printer.SetDocumentName(QString::fromUtf8("Liste des cages 3 0 R (été)"));
        for (int page = 1; page <= Pages; ++page) {
            if (page > 1) printer.NewPage();
            if (page == 7) continue;
            printer.SetOrientation(page % 5 == 0 ? print::OrientationLandscape : print::OrientationPortrait);
            printer.SetFontName(page % 2 ? "Arial" : "Times New Roman");
            printer.SetFontBold(page % 3 == 0);
            printer.Print(QString::fromUtf8("Page %1 — Poule naine Œuf").arg(page));
            printer.Box(0, 400, 3000, 800, page % 4 == 0);
            for (int row = 0; row < 20; ++row) {
                printer.SetCurrentY(900 + row * 250);
                printer.Print(QStringLiteral("FR-%1 cage %2").arg(page * 100 + row).arg(row));
            }
            printer.Line(0, 6000, 4000, 6000);
        }
        printer.EndDoc();
    }

    QString path(const char* name) { return home.folder("Pdf") + name; }
};

QString pageSizes(const QString& path) {
    QStringList sizes;
    const QString info =
        pdfwords::Run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                  QStringLiteral("-l"), QStringLiteral("999"), path});
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Page")) && line.contains(QStringLiteral("size:"))) sizes << line;
    return sizes.join(QLatin1Char('\n'));
}

TEST_F(LongPdfJobTest, IsPaintedInPartsAsItIsOnOneThread) {
    const QString parts = path("parties.pdf"), whole = path("entier.pdf");
    {
        const print::detail::AssumedFreeCores free(8); // whatever the machine's load
        printer.SetBackend(print::PdfFile(parts));
        printLongJob();
    }
    printer.SetBackend(print::PdfFile(whole));
    printer.BeginRun();
    printLongJob();
    printer.EndRun();

    // Every part embeds its own fonts.
    EXPECT_GT(QFileInfo(parts).size(), QFileInfo(whole).size());
    if (!pdfwords::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is not installed";
    EXPECT_EQ(pdfPages(parts), Pages);
    EXPECT_EQ(pdfwords::Info(parts, "Title"), QString::fromUtf8("Liste des cages 3 0 R (été)"));
    EXPECT_EQ(pdfwords::Info(parts, "Creator"), "Volyra");
    EXPECT_EQ(pageSizes(parts), pageSizes(whole));
    EXPECT_TRUE(pageSizes(parts).contains("842 x 595")) << pageSizes(parts).toStdString();
    const QString text = pdfwords::Run("pdftotext", {"-layout", parts, "-"});
    EXPECT_EQ(text, pdfwords::Run("pdftotext", {"-layout", whole, "-"}));
    EXPECT_EQ(text.count(QLatin1Char('\f')), Pages);
    EXPECT_LT(text.indexOf("Page 40 "), text.indexOf("FR-4019"));
    for (const int page : {1, 6, 7, 11, 25, 41}) {
        int width = 0, width2 = 0;
        const QByteArray a = renderedPage(parts, page, &width), b = renderedPage(whole, page, &width2);
        if (a.isEmpty()) GTEST_SKIP() << "pdftoppm is not installed";
        EXPECT_TRUE(a == b) << "page " << page;
    }
    const QString qpdf = QStandardPaths::findExecutable("qpdf");
    if (qpdf.isEmpty()) GTEST_SKIP() << "qpdf is not installed";
    QProcess check;
    check.start(qpdf, {"--check", parts});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString()
                                   << check.readAllStandardError().toStdString();
}

// Each part embeds its own subsets of the same fonts: every subset is named with a tag of its
// own ("ABCDEF+LiberationSans"), so that a reader that finds a font by its name never takes the
// glyphs of another part's subset.
TEST_F(LongPdfJobTest, EachPartsFontSubsetsAreNamedWithATagOfTheirOwn) {
    const QString parts = path("parties.pdf");
    {
        const print::detail::AssumedFreeCores free(8);
        printer.SetBackend(print::PdfFile(parts));
        printLongJob();
    }
    if (QStandardPaths::findExecutable("pdffonts").isEmpty()) GTEST_SKIP() << "pdffonts is not installed";
    // "name type encoding emb sub uni object ID", after two heading lines.
    const QStringList lines = pdfwords::Run("pdffonts", {parts}).split('\n', Qt::SkipEmptyParts).mid(2);
    static const QRegularExpression tag("^[A-Z]{6}\\+(.+)$");
    QStringList names;
    QSet<QString> families;
    for (const QString& line : lines) {
        const QStringList f = line.split(' ', Qt::SkipEmptyParts);
        ASSERT_GE(f.size(), 6) << line.toStdString();
        ASSERT_EQ(f[f.size() - 5], "yes") << line.toStdString(); // embedded
        EXPECT_EQ(f[f.size() - 4], "yes") << line.toStdString(); // a subset, by its name
        const QRegularExpressionMatch m = tag.match(f[0]);
        EXPECT_TRUE(m.hasMatch()) << f[0].toStdString();
        families << m.captured(1);
        names << f[0];
    }
    // Two families in two weights, in every part.
    EXPECT_EQ(families, (QSet<QString>{"LiberationSans", "LiberationSans-Bold", "LiberationSerif",
                                       "LiberationSerif-Bold"}));
    EXPECT_GT(names.size(), families.size());
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size())
        << names.join(' ').toStdString();
}

// The embedded fonts of a PDF as pdffonts lists them: each name, and the part it came from by
// its tag's range (a part's subsets are tagged from n × 26⁴); -1 for a name without a tag.
struct EmbeddedFont {
    QString name;
    QString family;
    long part = -1;
};
std::vector<EmbeddedFont> embeddedFonts(const QString& path) {
    std::vector<EmbeddedFont> out;
    static const QRegularExpression tag("^([A-Z]{6})\\+(.+)$");
    // "name type encoding emb sub uni object ID", after two heading lines.
    for (const QString& line : pdfwords::Run("pdffonts", {path}).split('\n', Qt::SkipEmptyParts).mid(2)) {
        EmbeddedFont f;
        f.name = f.family = line.split(' ', Qt::SkipEmptyParts).value(0);
        if (const QRegularExpressionMatch m = tag.match(f.name); m.hasMatch()) {
            long n = 0;
            for (const QChar c : m.captured(1)) n = n * 26 + (c.unicode() - u'A');
            f.part = n / (26L * 26 * 26 * 26);
            f.family = m.captured(2);
        }
        out.push_back(f);
    }
    return out;
}

QSet<long> partsOf(const std::vector<EmbeddedFont>& fonts) {
    QSet<long> parts;
    for (const EmbeddedFont& f : fonts) parts << f.part;
    return parts;
}

// However many cores are free, the job prints the same text, each part's subsets tagged alike
// ("ABCDEF+LiberationSans"), on one thread as in parts.
TEST_F(LongPdfJobTest, PrintsTheSameWhateverTheNumberOfParts) {
    if (QStandardPaths::findExecutable("pdffonts").isEmpty() || !pdfwords::PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils is not installed";
    // Every file is painted before one is read: the readers are child processes, after which the
    // thread sanitizer misjudges the join (README).
    const int counts[] = {1, 2, 3, 5, 8};
    const auto fileFor = [&](int cores) {
        return home.folder("Pdf") + QStringLiteral("parties%1.pdf").arg(cores);
    };
    for (const int cores : counts) {
        const print::detail::AssumedFreeCores assumed(cores);
        printer.SetBackend(print::PdfFile(fileFor(cores)));
        printLongJob();
    }
    QString oneThread;
    for (const int cores : counts) {
        SCOPED_TRACE(cores);
        const QString file = fileFor(cores);
        EXPECT_EQ(pdfPages(file), Pages);
        const QString text = pdfwords::Run("pdftotext", {"-layout", file, "-"});
        if (cores == 1) oneThread = text;
        EXPECT_EQ(text, oneThread);
        EXPECT_EQ(text.count(QLatin1Char('\f')), Pages);
        const std::vector<EmbeddedFont> fonts = embeddedFonts(file);
        QSet<QString> families, names;
        for (const EmbeddedFont& f : fonts) {
            EXPECT_GE(f.part, 0) << "no tag: " << f.name.toStdString();
            families << f.family;
            names << f.name;
        }
        EXPECT_EQ(families, (QSet<QString>{"LiberationSans", "LiberationSans-Bold", "LiberationSerif",
                                           "LiberationSerif-Bold"}));
        EXPECT_EQ(names.size(), static_cast<qsizetype>(fonts.size()));
        // Up to one part for every 8 pages.
        EXPECT_EQ(partsOf(fonts).size(), std::min(cores, Pages / 8));
    }
}

// Beside work that keeps every core it may use busy, a long job is painted on one thread: parts
// that share their cores with that work keep the job waiting for the slowest of them.
TEST_F(LongPdfJobTest, IsPaintedOnOneThreadBesideWorkOnEveryCoreItMayUse) {
    if (QStandardPaths::findExecutable("pdffonts").isEmpty()) GTEST_SKIP() << "pdffonts is not installed";
    cpu_set_t before, two;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    CPU_ZERO(&two);
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++cpu)
        if (CPU_ISSET(cpu, &before)) CPU_SET(cpu, &two);
    if (CPU_COUNT(&two) < 2) GTEST_SKIP() << "one core: always one thread";
    // This thread, the painting threads and the loops (started from it) on those two cores.
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    std::vector<std::unique_ptr<QProcess>> loops;
    for (int i = 0; i < 2; ++i) {
        loops.push_back(std::make_unique<QProcess>());
        loops.back()->start("/bin/sh", {"-c", "while :; do :; done"});
        EXPECT_TRUE(loops.back()->waitForStarted(30000));
    }
    const QString file = path("occupee.pdf");
    printer.SetBackend(print::PdfFile(file));
    printLongJob();
    for (const auto& loop : loops) {
        ::kill(static_cast<pid_t>(loop->processId()), SIGKILL);
        loop->waitForFinished(30000);
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    // One subset of each font, as one painter makes them.
    QStringList families;
    for (const EmbeddedFont& f : embeddedFonts(file)) families << f.family;
    families.sort();
    EXPECT_EQ(families, (QStringList{"LiberationSans", "LiberationSans-Bold", "LiberationSerif",
                                     "LiberationSerif-Bold"}));
}

TEST_F(LongPdfJobTest, AnAbandonedJobLeavesTheOldFile) {
    const QString file = path("liste.pdf");
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("ancien");
    }
    printer.SetBackend(print::PdfFile(file));
    for (int page = 1; page <= Pages; ++page) {
        printer.Print(QStringLiteral("Page %1").arg(page));
        printer.NewPage();
    }
    printer.KillDoc();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "ancien");
    EXPECT_EQ(QDir(home.path() + "/Pdf").entryList(QDir::Files), QStringList{"liste.pdf"});
}

// The parts are read strictly: what does not read as a file of the PDF engine is refused, and
// the job is then painted on one thread; a hostile file is refused, never followed without end.
TEST(PdfMerge, RefusesWhatItCannotReadWhole) {
    ensureApplication();
    // A part as the engine writes it.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), "Une page");
    }
    const QByteArray good = buffer.data();
    QString why;
    ASSERT_TRUE(print::detail::MergePdfParts({good, good}, &why)) << why.toStdString();

    QByteArray badLength = good;
    const qsizetype stream = badLength.indexOf("stream\n");
    badLength.insert(stream + 7, "xx"); // the first stream is longer than it says
    QByteArray badRef = good;
    badRef.replace("/Root ", "/Root 999 0 R /Old ");
    // Hostile ones: a stream whose length is itself, a catalogue nested a hundred thousand deep.
    QByteArray selfLength = good;
    const QRegularExpressionMatch length =
        QRegularExpression("\\n(\\d+) 0 obj\\n<<\\n/Length (\\d+) 0 R").match(QString::fromLatin1(good));
    ASSERT_TRUE(length.hasMatch());
    selfLength.replace(length.capturedStart(2), length.capturedLength(2), length.captured(1).toLatin1());
    QByteArray deep = good;
    ASSERT_TRUE(deep.contains("/Type /Catalog"));
    deep.replace("/Type /Catalog",
                 "/Type /Catalog /Profond " + QByteArray(100000, '[') + QByteArray(100000, ']'));
    const QByteArray cases[] = {good.left(good.size() / 2),
                                good.left(good.size() - 30),
                                badLength,
                                QByteArray("%PDF-1.4\n"),
                                badRef,
                                QByteArray(),
                                selfLength,
                                deep};
    for (const QByteArray& bad : cases) {
        why.clear();
        EXPECT_FALSE(print::detail::MergePdfParts({good, bad}, &why)) << bad.left(40).toStdString();
        EXPECT_FALSE(why.isEmpty());
    }
}

// A job already open when a run begins is not part of it: it makes its own file when it ends.
TEST_F(PrinterTest, AJobOpenWhenARunBeginsIsWrittenWhenItEnds) {
    const QString path = home.folder("Pdf") + "seule.pdf";
    printer.SetBackend(print::PdfFile(path));
    printer.Print("Seule");
    printer.BeginRun();
    printer.EndDoc();
    ASSERT_TRUE(QFile::exists(path));
    bool available = false;
    const QString alone = pdfText(path, &available);
    printer.Print("Dans la suite");
    printer.EndDoc();
    EXPECT_EQ(pdfText(path, &available), alone); // the run's file is written when the run ends
    printer.EndRun();
    const QString run = pdfText(path, &available);
    if (!available) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(alone.contains("Seule")) << alone.toStdString();
    EXPECT_TRUE(run.contains("Dans la suite")) << run.toStdString();
    EXPECT_FALSE(run.contains("Seule"));
}
