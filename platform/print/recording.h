#pragma once
// A device that prints nothing and remembers every job, page, text, line and box it was given,
// so tests can read a printout without a printer or a display.
#include "platform/print/printer.h"

#include <vector>

namespace print {

struct RecordedOp {
    enum Kind { Text, Line, Box };
    Kind kind = Text;
    int page = 0;
    QPointF from; // text: its top-left corner
    QPointF to;   // line: the end point; box: the opposite corner
    QString text;
    PrintFont font;
    QColor color;
    int drawWidth = 0;
    bool filled = false;

    // The place a text takes on its page, measured as the printer measures it (twips); a line's
    // or a box's own span.
    QRectF Place() const;
};

struct RecordedJob {
    JobSetup setup;
    std::vector<int> pageOrientations; // one per page begun
    std::vector<RecordedOp> ops;
    bool ended = false;
    bool killed = false;

    int PageCount() const { return static_cast<int>(pageOrientations.size()); }
    // The texts drawn, in order (on one page when page > 0).
    QStringList Texts(int page = 0) const;
    const RecordedOp* FindText(const QString& text) const;
};

class RecordingBackend : public Backend {
public:
    // An A4 sheet (portrait) by default, with no unprintable margin.
    RecordingBackend();
    RecordingBackend(const QSizeF& paperPortrait, const QRectF& printablePortrait,
                     const QString& deviceName = QStringLiteral("Enregistreur"));

    QString DeviceName() const override { return deviceName_; }
    QSizeF PaperSize(int orientation) const override;
    QRectF PrintableArea(int orientation) const override;
    void BeginDoc(const JobSetup& job) override;
    void BeginPage(int pageNumber, int orientation) override;
    void DrawText(const QPointF& pos, const QString& text, const PrintFont& font,
                  const QColor& color) override;
    void DrawLine(const QPointF& from, const QPointF& to, int drawWidth, const QColor& color) override;
    void DrawBox(const QRectF& box, int drawWidth, const QColor& color, bool filled) override;
    void EndDoc() override;
    void KillDoc() override;

    const std::vector<RecordedJob>& Jobs() const { return jobs_; }
    // The last job (an empty one when none was started).
    const RecordedJob& Last() const;
    // Makes the next BeginDoc fail, as a printer that is off line.
    void FailNextJob(bool fail = true) { failNext_ = fail; }

private:
    RecordedJob& current();
    void add(RecordedOp op);

    QSizeF paper_;
    QRectF printable_;
    QString deviceName_;
    std::vector<RecordedJob> jobs_;
    bool failNext_ = false;
};

// Puts a new recording device into the printer and returns it (owned by the printer).
RecordingBackend& InstallRecording(Printer& printer);

} // namespace print
