#pragma once
// The printer object of the programs: positions in twips (1/1440 inch) from the top-left corner
// of the printable area (of the paper for a label sheet or a cheque form), a current position that printing
// moves, a current font, pen width and colour, pages that open only when something is drawn on them, and one
// print job from the first drawing to EndDoc.
//
// What is drawn goes to a Backend: the system printer, a PDF file, or a recording for tests.
// Text is measured the same way whatever the backend, so a layout never depends on where it
// goes.
#include "platform/error/runerror.h"
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

namespace print {

// Layouts are given in millimetres at this many twips each.
inline constexpr double TwipsParMillimetre = 56.68;
inline constexpr double TwipsPerInch = 1440.0;
inline constexpr int OrientationPortrait = 1;
inline constexpr int OrientationLandscape = 2;
// A pen width is counted in pixels of a 600 dpi printer, whatever the device really has.
inline constexpr double PenPixelsPerInch = 600.0;

// A failure of the printer object: the runtime's error number (380 invalid value, 482 printer
// error) and a French text.
class Error : public RunError {
public:
    using RunError::RunError;
};

// The name of a job that has none of its own (everything but a letter or an invoice): the
// program's title, under which the queue shows it and a PDF file takes its title.
QString DefaultDocumentName();

struct PrintFont {
    QString name = QStringLiteral("Arial");
    double size = 10.0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    bool operator==(const PrintFont&) const = default;
};

// Vertical measures of a font, in twips.
struct FontMetrics {
    double ascent = 0;
    double descent = 0;
    double lineHeight = 0; // what a new line moves down: ascent, descent and leading
};

FontMetrics MeasureFont(const PrintFont& font);
// Width of one line of text (no line breaks) in twips.
double MeasureLine(const PrintFont& font, const QString& line);
// The family that the font name resolves to on this system ("Arial" gives "Liberation Sans").
QString ResolvedFamily(const PrintFont& font);
// Arial, MS Sans Serif, Helvetica, Times New Roman and Courier New resolve to the Liberation
// family of the same metrics, in printouts and on screen alike. Printing installs them itself;
// windows designed in those fonts install them before they build their controls.
void InstallFontSubstitutes();

// The lines of a text: cut at CR LF, CR or LF.
QStringList SplitLines(const QString& text);
// A whole number as the runtime prints it: a blank (or the minus sign) before, a blank after.
QString NumberText(long long value);

// One print job as the backend sees it.
struct JobSetup {
    QString title;
    int copies = 1;
    int orientation = OrientationPortrait;
    bool fromSheetCorner = false; // Printer::SetFromSheetCorner
};

class Backend {
public:
    virtual ~Backend();
    virtual QString DeviceName() const = 0;
    // The whole sheet and the printable area (from the sheet's corner), in twips.
    virtual QSizeF PaperSize(int orientation) const = 0;
    virtual QRectF PrintableArea(int orientation) const = 0;
    // Throws Error when the job cannot start.
    virtual void BeginDoc(const JobSetup& job) = 0;
    // Called before the first drawing of every page, the first page included.
    virtual void BeginPage(int pageNumber, int orientation) = 0;
    // Positions are from the printable area's corner (the paper's for a job laid out from the
    // sheet's corner); a text's top stands at pos.y().
    virtual void DrawText(const QPointF& pos, const QString& text, const PrintFont& font,
                          const QColor& color) = 0;
    virtual void DrawLine(const QPointF& from, const QPointF& to, int drawWidth, const QColor& color) = 0;
    virtual void DrawBox(const QRectF& box, int drawWidth, const QColor& color, bool filled) = 0;
    // Throws Error when the job cannot be finished (nothing is left half-written then).
    virtual void EndDoc() = 0;
    virtual void KillDoc() = 0;
    // A run of several jobs to this device: a device that writes one chosen file keeps every job
    // of the run in it, one after the other, and writes it whole when the run ends (throws Error
    // when it cannot); other devices take each job on its own.
    // Jobs laid out from the sheet's corner from now on (Printer::SetFromSheetCorner): their
    // positions count from the paper's corner, and the printable area is the whole sheet.
    virtual void FromSheetCorner(bool) {}
    virtual void BeginRun() {}
    virtual void EndRun() {}
};

class Printer {
public:
    // On the system's default printer.
    Printer();
    explicit Printer(std::unique_ptr<Backend> backend);
    // A job still open is abandoned: only EndDoc sends a job.
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Another device; a job still open on the current one is ended first.
    void SetBackend(std::unique_ptr<Backend> backend);
    // Another device, the current one given back to be put back later as it was: a job still
    // open on it is ended first, a run open on it stays open in it; the new one joins the run.
    std::unique_ptr<Backend> ExchangeBackend(std::unique_ptr<Backend> backend);
    Backend& backend() { return *backend_; }
    QString DeviceName() const { return backend_->DeviceName(); }

    double CurrentX() const {
        settle();
        return x_;
    }
    double CurrentY() const { return y_; }
    void SetCurrentX(double x) {
        pending_.reset();
        x_ = x;
    }
    void SetCurrentY(double y) { y_ = y; }

    const PrintFont& Font() const { return font_; }
    void SetFont(const PrintFont& font) { font_ = font; }
    QString FontName() const { return font_.name; }
    void SetFontName(const QString& name) { font_.name = name; }
    double FontSize() const { return font_.size; }
    void SetFontSize(double points); // 380 when not above 0
    bool FontBold() const { return font_.bold; }
    void SetFontBold(bool on) { font_.bold = on; }
    bool FontItalic() const { return font_.italic; }
    void SetFontItalic(bool on) { font_.italic = on; }
    bool FontUnderline() const { return font_.underline; }
    void SetFontUnderline(bool on) { font_.underline = on; }
    bool FontStrikethru() const { return font_.strikethrough; }
    void SetFontStrikethru(bool on) { font_.strikethrough = on; }
    QColor ForeColor() const { return color_; }
    void SetForeColor(const QColor& color) { color_ = color; }
    int DrawWidth() const { return drawWidth_; }
    void SetDrawWidth(int pixels); // 380 when below 1

    int Orientation() const { return orientation_; }
    void SetOrientation(int orientation); // 1 or 2, else 380; applies from the next page opened
    int Copies() const { return copies_; }
    void SetCopies(int copies); // 380 when below 1
    // The name of the print job (the application title of the job); a PDF file is named after it.
    // A job never goes without one: an empty name gives back the program's, DefaultDocumentName.
    QString DocumentName() const { return documentName_; }
    void SetDocumentName(const QString& name) {
        documentName_ = name.isEmpty() ? DefaultDocumentName() : name;
    }

    // The jobs from now on are laid out from the sheet's corner: a label sheet or a cheque form,
    // whose model gives its places from the paper's edges (its die-cuts). Their positions count
    // from the paper's corner on every device: a PDF page has no border for them, a printer (a
    // queue, or its own PDF file) paints them as a full page, so that every place lands where the
    // model says whatever margins the driver keeps. Takes effect from the next job.
    void SetFromSheetCorner(bool on);
    bool FromSheetCorner() const { return fromSheetCorner_; }

    // Printable area and whole sheet in the current orientation, twips.
    double ScaleWidth() const;
    double ScaleHeight() const;
    double Width() const;
    double Height() const;
    // Number of the current page, from 1.
    int Page() const { return page_; }

    // Prints the text at the current position. Each line break starts the next line at the left
    // edge; with newLine the position then moves to the left edge one line lower, otherwise it
    // stays just after the text.
    void Print(const QString& text = QString(), bool newLine = true);
    // Width of the widest line and height of all lines, in the current font.
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;
    // A line in the current pen width and colour; the current position moves to its end.
    void Line(double x1, double y1, double x2, double y2);
    void Line(const QPointF& from, const QPointF& to) { Line(from.x(), from.y(), to.x(), to.y()); }
    // A rectangle between two corners, outlined or filled with the current colour.
    void Box(double x1, double y1, double x2, double y2, bool filled = false);

    // Ends the current page. The next page opens when something is drawn on it, so a job that
    // ends right after NewPage has no empty last page; the position goes to the top-left corner.
    void NewPage();
    // Sends the job; nothing happens when nothing was drawn. The next drawing starts a new job.
    void EndDoc();
    // Abandons the job: nothing of it is printed or written.
    void KillDoc();
    bool JobOpen() const { return jobOpen_; }
    // A run of several jobs (one letter, one judge's labels each) to one chosen file keeps every
    // job's pages in it (Backend::BeginRun). Runs nest: the outermost one writes the file.
    void BeginRun();
    void EndRun();
    bool RunOpen() const { return runs_ > 0; }

private:
    void openPage();
    void resetJob();
    // Adds the width of the last text printed without a new line to x_. It is measured only when
    // something needs x_: a list sets CurrentX before most cells, and measuring shapes the text
    // as much again as drawing it.
    void settle() const;
    void moveTo(double x, double y);

    std::unique_ptr<Backend> backend_;
    struct Pending {
        QString text;
        PrintFont font;
    };
    mutable std::optional<Pending> pending_;
    mutable double x_ = 0;
    double y_ = 0;
    PrintFont font_;
    QColor color_ = Qt::black;
    int drawWidth_ = 1;
    int orientation_ = OrientationPortrait;
    int copies_ = 1;
    QString documentName_ = DefaultDocumentName();
    int page_ = 1;
    int openedPages_ = 0; // pages of the job already begun on the backend
    bool jobOpen_ = false;
    bool fromSheetCorner_ = false;
    int runs_ = 0;
};

// The program's printer object (on the system's default printer until another device is set).
Printer& printer();

// Installed printers and the system's default one ("" when there is none).
QStringList PrinterNames();
QString DefaultPrinterName();

// Devices.
std::unique_ptr<Backend> SystemPrinter(const QString& printerName = QString());
// The system printer's own print-to-file output (a PDF file).
std::unique_ptr<Backend> SystemPrinterToFile(const QString& path);
// One PDF file for every job: the file is replaced when the job ends; the jobs of a run all go
// into it, written when the run ends.
std::unique_ptr<Backend> PdfFile(const QString& path);
// The stand-in of the PDF printer: each job becomes folder/<kind>_<job name>.pdf (the job name
// alone when kind is empty), an existing file of that name being replaced.
std::unique_ptr<Backend> PdfMailFolder(const QString& folder, const QString& kind);

// A text taken from data made safe as a file name: no folder separators, no characters that
// file systems refuse, no "..", no leading or trailing dots, not empty, at most 200 bytes.
QString SafeFileName(const QString& text);
// folder/<kind>_<title>.pdf, or folder/<title>.pdf when kind is empty, both made safe.
QString PdfFileName(const QString& folder, const QString& kind, const QString& title);

} // namespace print
