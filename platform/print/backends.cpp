// The devices that really paint: the system printer (QPrinter) and PDF files (QPdfWriter).
#include "platform/print/fonts.h"
#include "platform/print/parts.h"
#include "platform/print/pdfmerge.h"
#include "platform/print/printer.h"
#include "platform/sidefile/output.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGlyphRun>
#include <QHash>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace print {

namespace {

QPageLayout::Orientation qtOrientation(int orientation) {
    return orientation == OrientationLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

QSizeF paperOf(QPageLayout layout, int orientation) {
    layout.setOrientation(qtOrientation(orientation));
    return layout.fullRect(QPageLayout::Point).size() * 20.0;
}

QRectF printableOf(QPageLayout layout, int orientation) {
    layout.setOrientation(qtOrientation(orientation));
    const QRectF r = layout.paintRect(QPageLayout::Point);
    return {r.topLeft() * 20.0, r.size() * 20.0};
}

Error printerError(const QString& detail) {
    return Error(482, QStringLiteral("Erreur d'imprimante : ") + detail);
}

// Lists print the same races, names and headings on every page, and shaping a text costs as much
// as drawing it: a text met a second time in a font is shaped once into glyph runs, which are drawn
// as they are from then on. The device receives the same glyphs at the same places as from a drawn
// text. A text met once is shaped for that drawing only, and not at all when it is made of digits,
// capitals, blanks and - . / (cage and ring numbers), whose glyphs never depend on their
// neighbours: it is put together from its characters, each glyph placed by the advance its
// character has before the next one, both taken from the shaping of that pair (so kerning stays
// as shaping gives it). The pairs of figures and blanks (every cage number's, most rings') are all
// taken from one shaping of a text holding each of them, where one shaping a pair would take a
// hundred for each font a list's numbers come in.
class ShapedTexts {
public:
    // Gives `out(rawFont, glyphs, places)` the runs of `text` in `font`, places from the baseline;
    // false when it is to be drawn as a text (underlined, struck out, or in a script shaped in
    // context). `painterFont` sets the font on the painter and gives the painter's font.
    template <class PainterFont, class Out>
    bool draw(const PrintFont& font, const QString& text, PainterFont&& painterFont, Out&& out) {
        if (!eligible(font, text)) return false;
        PerFont& f = slot(font);
        const auto give = [&](const std::vector<Run>& runs) {
            for (const Run& r : runs) out(r.font, r.glyphs, r.places);
            return true;
        };
        if (const auto it = f.runs.constFind(text); it != f.runs.cend()) return give(it.value());
        // Texts met once are only marked by their hash: two texts of one hash merely get shaped
        // a time early.
        const size_t hash = qHash(text);
        size_t& mark = f.seen[hash % f.seen.size()];
        if (mark != hash) {
            mark = hash;
            if (compose(f, text, painterFont))
                out(*f.raw, f.glyphs, f.places);
            else
                for (const QGlyphRun& run : shape(text, painterFont()))
                    out(run.rawFont(), run.glyphIndexes(), run.positions());
            return true;
        }
        if (f.runs.size() >= Limit) f.runs.clear();
        std::vector<Run> runs;
        for (const QGlyphRun& run : shape(text, painterFont()))
            runs.push_back({run.rawFont(), run.glyphIndexes(), run.positions()});
        return give(f.runs.insert(text, std::move(runs)).value());
    }

    // Glyph places depend on the device's resolution.
    void useResolution(int dpiX, int dpiY) {
        if (dpiX == dpiX_ && dpiY == dpiY_) return;
        fonts_.clear();
        dpiX_ = dpiX;
        dpiY_ = dpiY;
    }

private:
    static constexpr qsizetype Limit = 4096;

    // A character alone: its glyph and place; a pair: the advance of the first before the second.
    struct Single {
        bool ok = false;
        quint32 glyph = 0;
        QPointF place;
    };
    struct Pair {
        bool ok = false;
        double advance = 0;
    };

    struct Run {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> places;
    };

    // The characters that texts are put together from, numbered for the composing tables.
    static constexpr int Composables = detail::Composables;
    static int composable(QChar c) { return detail::Composable(c); }

    struct PerFont {
        PrintFont font;
        QHash<QString, std::vector<Run>> runs;
        std::vector<size_t> seen = std::vector<size_t>(Limit);
        // The composing tables, filled as characters and pairs are met.
        std::optional<QRawFont> raw;
        std::array<std::optional<Single>, Composables> singles;
        std::vector<std::optional<Pair>> pairs = std::vector<std::optional<Pair>>(Composables * Composables);
        bool figuresPaired = false; // the pairs of figures and blanks taken together (pairFigures)
        // The last text composed.
        QList<quint32> glyphs;
        QList<QPointF> places;
    };

    // One run of one glyph per character, in one font, or nothing.
    static std::optional<QGlyphRun> oneRun(const QString& text, const QFont& font) {
        const QList<QGlyphRun> runs = shape(text, font);
        if (runs.size() != 1 || runs[0].glyphIndexes().size() != text.size()) return std::nullopt;
        return runs[0];
    }

    template <class FontOf> const Single& single(PerFont& f, QChar c, int n, FontOf& font) {
        std::optional<Single>& known = f.singles[n];
        if (known) return *known;
        Single s;
        if (const std::optional<QGlyphRun> run = oneRun(QString(c), font())) {
            if (!f.raw) f.raw = run->rawFont();
            s.ok = run->rawFont() == *f.raw;
            s.glyph = run->glyphIndexes()[0];
            s.place = run->positions()[0];
        }
        return known.emplace(s);
    }

    template <class FontOf> const Pair& pair(PerFont& f, QChar a, int na, QChar b, int nb, FontOf& font) {
        std::optional<Pair>& known = f.pairs[na * Composables + nb];
        if (known) return *known;
        if (!f.figuresPaired && figure(na) && figure(nb)) {
            f.figuresPaired = true;
            pairFigures(f, font);
            if (known) return *known;
        }
        Pair p;
        const Single &sa = single(f, a, na, font), &sb = single(f, b, nb, font);
        if (sa.ok && sb.ok)
            if (const std::optional<QGlyphRun> run = oneRun(QString(a) + b, font())) {
                const QList<quint32> g = run->glyphIndexes();
                const QList<QPointF> at = run->positions();
                p.ok = run->rawFont() == *f.raw && g[0] == sa.glyph && g[1] == sb.glyph &&
                       at[0] == sa.place && at[1].y() == sb.place.y();
                p.advance = at[1].x() - at[0].x();
            }
        return known.emplace(p);
    }

    // The figures and the blank, numbered as composable characters.
    static constexpr std::array<int, 11> Figures{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 36};
    static bool figure(int n) { return n <= 9 || n == 36; }
    static QChar figureChar(int n) { return n == 36 ? QLatin1Char(' ') : QChar(u'0' + n); }

    // Every pair of figures and blanks from one shaping of a text where each of them stands, the
    // pair alone's advance as long as each glyph is its character's alone on the same baseline
    // and the first at its place alone; any other shaping leaves the pairs to be shaped alone.
    template <class FontOf> void pairFigures(PerFont& f, FontOf& font) {
        QString text;
        for (const int a : Figures)
            for (const int b : Figures) {
                text += figureChar(a);
                text += figureChar(b);
            }
        text += figureChar(Figures[0]); // ending on a figure: no trailing blank in the line
        for (const int n : Figures)
            if (!single(f, figureChar(n), n, font).ok) return;
        const std::optional<QGlyphRun> run = oneRun(text, font());
        if (!run || run->rawFont() != *f.raw) return;
        const QList<quint32> glyphs = run->glyphIndexes();
        const QList<QPointF> at = run->positions();
        std::vector<std::optional<double>> advances(Composables * Composables);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const Single& s = *f.singles[composable(text[i])];
            if (glyphs[i] != s.glyph || at[i].y() != s.place.y() || (i == 0 && at[i] != s.place)) return;
            if (i == 0) continue;
            const double advance = at[i].x() - at[i - 1].x();
            std::optional<double>& known =
                advances[composable(text[i - 1]) * Composables + composable(text[i])];
            // A pair met twice with two advances would depend on more than its neighbour.
            if (known && *known != advance) return;
            known = advance;
        }
        for (size_t i = 0; i < advances.size(); ++i)
            if (advances[i] && !f.pairs[i]) f.pairs[i] = Pair{true, *advances[i]};
    }

    // `text` put together into f.glyphs and f.places; false when one of its characters or pairs
    // does not allow it.
    template <class PainterFont> bool compose(PerFont& f, const QString& text, PainterFont& painterFont) {
        for (const QChar c : text)
            if (composable(c) < 0) return false;
        // The painter takes the font only for a character or pair yet to be shaped: a list's cells
        // in two sizes one after the other would change it at nearly every text.
        const QFont* painters = nullptr;
        const auto font = [&]() -> const QFont& {
            if (!painters) painters = &painterFont();
            return *painters;
        };
        f.glyphs.clear();
        f.places.clear();
        int before = -1;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const int n = composable(text[i]);
            const Single& s = single(f, text[i], n, font);
            if (!s.ok) return false;
            QPointF at = s.place;
            if (i > 0) {
                const Pair& p = pair(f, text[i - 1], before, text[i], n, font);
                if (!p.ok) return false;
                at.setX(f.places.back().x() + p.advance);
            }
            f.glyphs.push_back(s.glyph);
            f.places.push_back(at);
            before = n;
        }
        return true;
    }

    // Underlines and strike-out lines are placed otherwise along glyph runs than along a text;
    // tabs and other control characters, and characters from U+0590 on (where the scripts written
    // from right to left or shaped in context begin), keep the text's own route.
    static bool eligible(const PrintFont& font, const QString& text) {
        if (font.underline || font.strikethrough) return false;
        for (const QChar c : text)
            if (c.unicode() < 0x20 || c.unicode() >= 0x0590) return false;
        return true;
    }

    PerFont& slot(const PrintFont& font) {
        if (last_ < fonts_.size() && fonts_[last_].font == font) return fonts_[last_];
        for (last_ = 0; last_ < fonts_.size(); ++last_)
            if (fonts_[last_].font == font) return fonts_[last_];
        if (fonts_.size() >= 16) fonts_.clear();
        last_ = fonts_.size();
        PerFont f;
        f.font = font;
        fonts_.push_back(std::move(f));
        return fonts_.back();
    }

    // The runs from the baseline, as a text is drawn.
    static QList<QGlyphRun> shape(const QString& text, const QFont& font) {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(1e7);
        layout.endLayout();
        QList<QGlyphRun> runs = line.glyphRuns();
        for (QGlyphRun& run : runs) {
            QList<QPointF> places = run.positions();
            for (QPointF& p : places) p.ry() -= line.ascent();
            run.setPositions(places);
        }
        return runs;
    }

    std::vector<PerFont> fonts_;
    size_t last_ = 0;
    int dpiX_ = 0;
    int dpiY_ = 0;
};

// What a job draws, kept until it ends; a text by its baseline (see PainterBackend::paintText).
struct TextOp {
    QPointF baseline;
    QString text;
    PrintFont font;
    QColor color;
};
struct LineOp {
    QPointF from;
    QPointF to;
    int drawWidth;
    QColor color;
};
struct BoxOp {
    QRectF box;
    int drawWidth;
    QColor color;
    bool filled;
};
using PaintOp = std::variant<TextOp, LineOp, BoxOp>;
struct KeptPage {
    int number;
    int orientation;
    bool fromSheetCorner;
    std::vector<PaintOp> ops;
};
struct KeptJob {
    JobSetup setup;
    bool inRun; // begun in a run: it joins the run's file
    std::vector<KeptPage> pages;
    detail::CoreTimes begun; // what the cores did until the job began
};

// Painting in twips from the corner of the printable area, on any paged device.
//
// Every text the PDF engine receives costs a saved state, a colour, a font and a text object of
// its own around its glyphs, bytes that each page then compresses: a list sends hundreds of cells
// a page. Texts drawn as glyph runs are therefore gathered, in the order they came, into one run
// per font and colour (a list's cell brought down to fit is in a size of its own, line after
// line), which go to the painter, in the order their first texts came, when anything else is
// drawn (a line, a box, a text drawn as a text), at the end of the page and at the end of the
// job: the same glyphs at the same places; only texts of different fonts or colours may be
// painted in another order among themselves, which shows nowhere since texts never overlap.
class PainterBackend : public Backend {
public:
    void DrawText(const QPointF& pos, const QString& text, const PrintFont& font,
                  const QColor& color) override {
        paintText(QPointF(pos.x(), pos.y() + MeasureFont(font).ascent), text, font, color);
    }

    void DrawLine(const QPointF& from, const QPointF& to, int drawWidth, const QColor& color) override {
        flushText();
        painter_.setPen(pen(drawWidth, color));
        textPen_.reset();
        painter_.drawLine(device(from), device(to));
    }

    void DrawBox(const QRectF& box, int drawWidth, const QColor& color, bool filled) override {
        flushText();
        painter_.setPen(pen(drawWidth, color));
        textPen_.reset();
        painter_.setBrush(filled ? QBrush(color) : QBrush(Qt::NoBrush));
        painter_.drawRect(QRectF(device(box.topLeft()), device(box.bottomRight())));
        painter_.setBrush(Qt::NoBrush);
    }

    // A text whose baseline starts at `at` (twips): measuring keeps caches of its own that only
    // the thread of the printer object may use, so a job painted elsewhere is given baselines.
    void paintText(const QPointF& at, const QString& text, const PrintFont& font, const QColor& color) {
        const QPointF baseline = device(at);
        if (shaped_.draw(
                font, text, [&]() -> const QFont& { return painterFont(font); },
                [&](const QRawFont& raw, const QList<quint32>& glyphs, const QList<QPointF>& places) {
                    gather(baseline, raw, glyphs, places, color);
                }))
            return;
        flushText();
        textPen(color);
        painterFont(font);
        painter_.drawText(baseline, text);
    }

protected:
    void startPainting(QPagedPaintDevice* device, int orientation) {
        device_ = device;
        device_->setPageOrientation(qtOrientation(orientation));
        gathered_.clear();
        if (!painter_.begin(device_)) throw printerError(QStringLiteral("le travail ne peut pas commencer"));
        font_.reset();
        textPen_.reset();
        scale_ = device_->logicalDpiX() / TwipsPerInch;
        shaped_.useResolution(device_->logicalDpiX(), device_->logicalDpiY());
    }

    void nextPage(int pageNumber, int orientation) {
        if (pageNumber == 1) return; // the device opens its first page itself
        flushText();
        device_->setPageOrientation(qtOrientation(orientation));
        device_->newPage();
    }

    bool stopPainting() {
        if (!painter_.isActive()) return true;
        flushText();
        return painter_.end();
    }

    void play(const PaintOp& op) {
        if (const auto* t = std::get_if<TextOp>(&op)) {
            paintText(t->baseline, t->text, t->font, t->color);
        } else if (const auto* l = std::get_if<LineOp>(&op)) {
            PainterBackend::DrawLine(l->from, l->to, l->drawWidth, l->color);
        } else if (const auto* b = std::get_if<BoxOp>(&op)) {
            PainterBackend::DrawBox(b->box, b->drawWidth, b->color, b->filled);
        }
    }

    // An abandoned job paints nothing more.
    void dropText() { gathered_.clear(); }

    // The texts gathered go to the painter (before the page's layout changes, as it ends).
    void flushText() {
        for (const Gathered& g : gathered_) {
            QGlyphRun run;
            run.setRawFont(g.font);
            run.setGlyphIndexes(g.glyphs);
            run.setPositions(g.places);
            textPen(g.color);
            painter_.drawGlyphRun(QPointF(0, 0), run);
        }
        gathered_.clear();
    }

private:
    QPointF device(const QPointF& twips) const { return twips * scale_; }

    struct Gathered {
        QRawFont font;
        QColor color;
        QList<quint32> glyphs;
        QList<QPointF> places; // on the device, from the page's corner
    };

    void gather(const QPointF& baseline, const QRawFont& font, const QList<quint32>& glyphs,
                const QList<QPointF>& places, const QColor& color) {
        auto g = std::find_if(gathered_.begin(), gathered_.end(),
                              [&](const Gathered& k) { return k.color == color && k.font == font; });
        if (g == gathered_.end()) {
            // A page of many fonts (each cell brought down to a size of its own) paints its runs
            // as they come rather than compare each text with all of them.
            if (gathered_.size() >= 8) flushText();
            gathered_.push_back(Gathered{font, color, {}, {}});
            g = gathered_.end() - 1;
        }
        g->glyphs.append(glyphs);
        // On whole device dots (1/1200 inch on a PDF page, a hundredth of a millimetre from where
        // shaping puts them): the engine writes a glyph's offset from the one before it, nine
        // digits when it has a fraction and one to four when it has none.
        for (const QPointF& at : places)
            g->places.push_back(
                QPointF(std::round(baseline.x() + at.x()), std::round(baseline.y() + at.y())));
    }

    void textPen(const QColor& color) {
        if (textPen_ == color) return;
        painter_.setPen(color);
        textPen_ = color;
    }

    // A list draws thousands of texts in one font: the painter changes font only when it does.
    const QFont& painterFont(const PrintFont& font) {
        if (!font_ || !(*font_ == font)) {
            painter_.setFont(detail::QtFont(font));
            font_ = font;
        }
        return painter_.font();
    }

    QPen pen(int drawWidth, const QColor& color) const {
        QPen p(color);
        p.setWidthF(drawWidth * TwipsPerInch / PenPixelsPerInch * scale_);
        p.setCapStyle(Qt::RoundCap);
        p.setJoinStyle(Qt::RoundJoin);
        return p;
    }

    QPagedPaintDevice* device_ = nullptr;
    QPainter painter_;
    double scale_ = 1.0;
    std::optional<PrintFont> font_; // the painter's font
    std::optional<QColor> textPen_; // the painter's pen when it is a text's
    std::vector<Gathered> gathered_;
    ShapedTexts shaped_;
};

class SystemBackend : public PainterBackend {
public:
    SystemBackend(const QString& printerName, const QString& outputFile)
        : printer_(QPrinter::HighResolution) {
        if (!printerName.isEmpty()) printer_.setPrinterName(printerName);
        if (!outputFile.isEmpty()) printer_.setOutputFileName(outputFile);
    }

    QString DeviceName() const override { return printer_.printerName(); }
    QSizeF PaperSize(int orientation) const override { return paperOf(printer_.pageLayout(), orientation); }
    QRectF PrintableArea(int orientation) const override {
        QPageLayout layout = printer_.pageLayout();
        layout.setMode(coin_ ? QPageLayout::FullPageMode : QPageLayout::StandardMode);
        return printableOf(layout, orientation);
    }
    // A sheet laid out from its corner is painted from the paper's corner, whatever border the
    // driver keeps: a queue (its PPD's margins, or the PDF engine's own when it has none) and the
    // printer's PDF file alike would otherwise move every label by that border. From the next job.
    void FromSheetCorner(bool on) override { coin_ = on; }

    void BeginDoc(const JobSetup& job) override {
        printer_.setFullPage(job.fromSheetCorner);
        printer_.setDocName(job.title);
        printer_.setCopyCount(job.copies);
        startPainting(&printer_, job.orientation);
    }
    void BeginPage(int pageNumber, int orientation) override { nextPage(pageNumber, orientation); }
    void EndDoc() override {
        if (!stopPainting()) throw printerError(QStringLiteral("le travail n'a pas pu être envoyé"));
    }
    void KillDoc() override {
        dropText();
        printer_.abort();
        stopPainting();
    }

private:
    QPrinter printer_;
    bool coin_ = false; // FromSheetCorner
};

// Qt's PDF engine compresses every page through two buffers of 10 MB, taken and freed again at
// each page. glibc gives a freed block back to the system once the free top of its heap passes a
// threshold that follows the largest block freed so far: for these buffers, 20 MB, just under what
// a page leaves free. So every page grew the heap, faulted its pages in and shrank it again, a
// third of the time of a long list. From the first PDF job on, the process keeps the ceilings that
// glibc's own adjustment reaches (blocks up to 32 MB from the heap, up to 64 MB left free at its
// top).
void keepPageBuffers() {
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    });
#endif
}

// A4 with the unprintable border of a printer driver, 12 points (1/6 inch) on every side. Positions
// count from the printable area, so a layout's left margin of 0 stands at that border, in a PDF
// as on paper, and nothing a layout puts at its edges is cut when the PDF is printed. A job laid
// out from the sheet's corner (labels, cheques) has no border: its model's margins are the
// distances from the paper's edges to the die-cuts, and the border would move every label in.
QPageLayout pdfLayout(bool fromSheetCorner = false) {
    const double bord = fromSheetCorner ? 0 : 12;
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(bord, bord, bord, bord),
                       QPageLayout::Point);
}

// Writing and painting at 1200 dpi in a job's layout, under its title.
void preparePdf(QPdfWriter& writer, const JobSetup& job) {
    writer.setResolution(1200);
    writer.setPageLayout(pdfLayout(job.fromSheetCorner));
    writer.setTitle(job.title);
    writer.setCreator(QStringLiteral("Volyra"));
}

// Qt's PDF engine paints a document on one thread, a long list's pages taking most of its time:
// a job of many pages to one file is painted in contiguous parts, each on a thread of its own by
// a painter of its own (fonts and shaped texts are per thread), and the parts are put together;
// no more parts than the machine has cores free (detail::FreeCores): a part that shares its core
// with other work keeps the whole job waiting.
constexpr size_t PagesInParts = 24; // from this many pages
constexpr size_t PagesPerPart = 8;  // at least, so that every part's fonts pay their way
constexpr int MostParts = 8;

Error notWritten(const QString& path, const QString& reason = QString()) {
    return printerError(QStringLiteral("le fichier ") + path + QStringLiteral(" n'a pas pu être écrit") +
                        (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QLatin1Char(')')));
}

class PartPainter : public PainterBackend {
public:
    // The PDF file of pages [begin, end) of the job, alone; a failure is the job's file's.
    QByteArray paint(const JobSetup& setup, const std::vector<KeptPage>& pages, size_t begin, size_t end,
                     const QString& path) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        preparePdf(writer, setup);
        try {
            startPainting(&writer, pages[begin].orientation);
            for (size_t i = begin; i < end; ++i) {
                if (i > begin) nextPage(2, pages[i].orientation);
                for (const PaintOp& op : pages[i].ops) play(op);
            }
        } catch (...) {
            stopPainting();
            throw;
        }
        if (!stopPainting()) throw notWritten(path);
        return buffer.data();
    }

    // Only paint() is used.
    QString DeviceName() const override { return QStringLiteral("PDF"); }
    QSizeF PaperSize(int orientation) const override { return paperOf(pdfLayout(), orientation); }
    QRectF PrintableArea(int orientation) const override { return printableOf(pdfLayout(), orientation); }
    void BeginDoc(const JobSetup&) override {}
    void BeginPage(int, int) override {}
    void EndDoc() override {}
    void KillDoc() override {}
};

// The file of a long job alone in it, painted in parts on as many threads as the machine has
// cores free for it, or on this one, and joined, so that its font subsets are named alike however
// many parts it had; nothing when it is too short to be cut (a letter, which the join would cost
// half as much again) or its parts could not be put together: it is then painted on one thread
// straight into its file. A painting failure in a part is the job's.
std::optional<QByteArray> paintAlone(const KeptJob& job, const QString& path) {
    const size_t pages = job.pages.size();
    if (pages < PagesInParts) return std::nullopt;
    const int parts = std::max(
        1, std::min({detail::FreeCores(job.begun), MostParts, static_cast<int>(pages / PagesPerPart)}));
    detail::PdfJoin join(parts);
    const auto part = [&](int i) {
        return PartPainter().paint(job.setup, job.pages, pages * i / parts, pages * (i + 1) / parts, path);
    };
    std::vector<std::exception_ptr> failures(parts);
    std::vector<std::thread> threads;
    if (parts == 1) {
        join.Read(0, part(0));
    } else {
        threads.reserve(parts);
        int started = 0;
        try {
            for (; started < parts; ++started)
                threads.emplace_back([&, i = started] {
                    try {
                        join.Read(i, part(i));
                    } catch (...) {
                        failures[i] = std::current_exception();
                        join.Abandon(i);
                    }
                });
        } catch (const std::system_error& e) {
            qWarning("PDF : pas de fil de plus pour peindre les pages (%s), une seule suite", e.what());
            for (int i = started; i < parts; ++i) join.Abandon(i);
        }
        if (started < parts) {
            for (std::thread& t : threads) t.join();
            for (const std::exception_ptr& failure : failures)
                if (failure) std::rethrow_exception(failure);
            return std::nullopt;
        }
    }
    // The parts are copied as they come, while the later ones are still painted.
    QString why;
    std::optional<QByteArray> joined = join.Join(&why);
    for (std::thread& t : threads) t.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
    if (!joined)
        qWarning("PDF : les parties peintes n'ont pas pu être réunies (%s), peintes à nouveau d'une suite",
                 qUtf8Printable(why));
    return joined;
}

class PdfBackend : public PainterBackend {
public:
    using Namer = std::function<QString(const JobSetup&)>;
    // `suite`: the jobs of a run go one after the other into one file (a file chosen by the
    // user); otherwise each job makes its own file.
    PdfBackend(Namer namer, bool suite) : namer_(std::move(namer)), suite_(suite) {}
    ~PdfBackend() override {
        KillDoc();
        // A device dropped in the middle of a run still writes the jobs that were ended.
        if (file_ && enSuite_) {
            try {
                EndRun();
            } catch (const Error&) {}
        }
        fermeFichier();
    }

    QString DeviceName() const override { return QStringLiteral("PDF"); }
    QSizeF PaperSize(int orientation) const override { return paperOf(pdfLayout(coin_), orientation); }
    QRectF PrintableArea(int orientation) const override {
        return printableOf(pdfLayout(coin_), orientation);
    }
    void FromSheetCorner(bool on) override { coin_ = on; }

    void BeginRun() override { enSuite_ = suite_; }

    void EndRun() override {
        enSuite_ = false;
        job_.reset();
        if (file_) finit();
    }

    // Every job is kept until it ends: a job abandoned leaves nothing in the run's file, and a
    // job alone in its file is painted in parts when it is long. The file of a job alone is
    // created at once, so that a file that cannot be is said before anything is drawn.
    void BeginDoc(const JobSetup& job) override {
        if (!enSuite_) creeFichier(job);
        job_ = KeptJob{job, enSuite_, {}, enSuite_ ? detail::CoreTimes{} : detail::CoreTimes::Now()};
    }

    void BeginPage(int pageNumber, int orientation) override {
        if (job_) job_->pages.push_back({pageNumber, orientation, job_->setup.fromSheetCorner, {}});
    }

    void DrawText(const QPointF& pos, const QString& text, const PrintFont& font,
                  const QColor& color) override {
        keep(TextOp{QPointF(pos.x(), pos.y() + MeasureFont(font).ascent), text, font, color});
    }

    void DrawLine(const QPointF& from, const QPointF& to, int drawWidth, const QColor& color) override {
        keep(LineOp{from, to, drawWidth, color});
    }

    void DrawBox(const QRectF& box, int drawWidth, const QColor& color, bool filled) override {
        keep(BoxOp{box, drawWidth, color, filled});
    }

    void EndDoc() override {
        if (!job_) return;
        KeptJob job = std::move(*job_);
        job_.reset();
        if (job.inRun) {
            if (!file_) creeFichier(job.setup);
            if (!writer_) commencePdf(job.setup);
            for (const KeptPage& page : job.pages) {
                pageDeSuite(page.number, page.orientation, page.fromSheetCorner);
                for (const PaintOp& op : page.ops) play(op);
            }
            ++pagesDeSuite_;
            return;
        }
        std::optional<QByteArray> painted;
        try {
            painted = paintAlone(job, file_->fileName());
        } catch (...) {
            fermeFichier();
            throw;
        }
        if (painted) {
            const bool written = file_->write(*painted) == painted->size() && file_->commit();
            const QString path = file_->fileName(), reason = file_->errorString();
            file_.reset();
            if (!written) throw notWritten(path, reason);
            return;
        }
        commencePdf(job.setup);
        for (const KeptPage& page : job.pages) {
            nextPage(page.number, page.orientation);
            for (const PaintOp& op : page.ops) play(op);
        }
        finit();
    }

    void KillDoc() override {
        const bool alone = job_ ? !job_->inRun : !enSuite_;
        job_.reset();
        if (alone) fermeFichier();
    }

private:
    void keep(PaintOp op) {
        if (!job_) return;
        if (job_->pages.empty())
            job_->pages.push_back({1, job_->setup.orientation, job_->setup.fromSheetCorner, {}});
        job_->pages.back().ops.push_back(std::move(op));
    }

    void creeFichier(const JobSetup& job) {
        keepPageBuffers();
        const QString path = namer_(job);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The file appears, or replaces whatever stood under that name (a link is never followed),
        // only when the job (or the run) ends.
        file_ = std::make_unique<sidefile::ReplacingFile>(path);
        if (!file_->open(QIODevice::WriteOnly)) {
            const QString reason = file_->errorString();
            file_.reset();
            throw printerError(QStringLiteral("le fichier ") + path +
                               QStringLiteral(" ne peut pas être créé (") + reason + QLatin1Char(')'));
        }
    }

    void commencePdf(const JobSetup& job) {
        writer_ = std::make_unique<QPdfWriter>(file_.get());
        preparePdf(*writer_, job);
        try {
            startPainting(writer_.get(), job.orientation);
        } catch (...) {
            fermeFichier();
            throw;
        }
        pagesDeSuite_ = 0;
    }

    // A page of a job of the run: the first page of every job but the first is a new page of the
    // file.
    void pageDeSuite(int pageNumber, int orientation, bool fromSheetCorner) {
        // Each job's pages keep its own border (labels and letters in one run).
        if (pageNumber == 1 && pagesDeSuite_ > 0) {
            flushText();
            writer_->setPageLayout(pdfLayout(fromSheetCorner));
        }
        nextPage(pageNumber == 1 && pagesDeSuite_ > 0 ? 2 : pageNumber, orientation);
    }

    void finit() {
        const bool painted = stopPainting();
        writer_.reset();
        const bool written = painted && file_ && file_->commit();
        const QString path = file_ ? file_->fileName() : QString();
        const QString reason = painted && file_ ? file_->errorString() : QString();
        file_.reset();
        if (!written) throw notWritten(path, reason);
    }

    void fermeFichier() {
        dropText();
        stopPainting();
        writer_.reset();
        if (file_) file_->cancelWriting();
        file_.reset();
    }

    Namer namer_;
    bool suite_;
    bool enSuite_ = false;
    int pagesDeSuite_ = 0; // jobs of the run already in the file
    bool coin_ = false;    // FromSheetCorner
    std::optional<KeptJob> job_;
    std::unique_ptr<sidefile::ReplacingFile> file_;
    std::unique_ptr<QPdfWriter> writer_;
};

} // namespace

std::unique_ptr<Backend> SystemPrinter(const QString& printerName) {
    return std::make_unique<SystemBackend>(printerName, QString());
}

std::unique_ptr<Backend> SystemPrinterToFile(const QString& path) {
    return std::make_unique<SystemBackend>(QString(), path);
}

std::unique_ptr<Backend> PdfFile(const QString& path) {
    return std::make_unique<PdfBackend>([path](const JobSetup&) { return path; }, true);
}

std::unique_ptr<Backend> PdfMailFolder(const QString& folder, const QString& kind) {
    return std::make_unique<PdfBackend>(
        [folder, kind](const JobSetup& job) { return PdfFileName(folder, kind, job.title); }, false);
}

QStringList PrinterNames() {
    return QPrinterInfo::availablePrinterNames();
}

QString DefaultPrinterName() {
    return QPrinterInfo::defaultPrinterName();
}

} // namespace print
