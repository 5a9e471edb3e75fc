/*
 * Turns the calls of a print job into plain data that can be read back afterwards. BeginDoc
 * appends a job, BeginPage adds an orientation to the last job, and each drawing call fills an op
 * that add() stamps with the page it falls on. EndDoc and KillDoc only set a flag, so a job's ops
 * stay readable after either.
 */
#include "platform/print/recording.h"

#include <QPageSize>

namespace print {

namespace {

QSizeF a4Twips() {
    // sizePoints gives whole points, 595 x 842, so the sheet is 11900 x 16840 twips.
    return QSizeF(QPageSize(QPageSize::A4).sizePoints()) * 20.0;
}

QSizeF turned(const QSizeF& size, int orientation) {
    return orientation == OrientationLandscape ? size.transposed() : size;
}

} // namespace

QRectF RecordedOp::Place() const {
    // A line from (7000, 3000) to (5000, 1000) gives the origin (5000, 1000) and a size of 2000 x
    // 2000, never a negative one.
    if (kind != Text) return QRectF(from, to).normalized();
    const FontMetrics m = MeasureFont(font);
    return {from, QSizeF(MeasureLine(font, text), m.ascent + m.descent)};
}

QStringList RecordedJob::Texts(int page) const {
    QStringList texts;
    for (const RecordedOp& op : ops)
        if (op.kind == RecordedOp::Text && (page == 0 || op.page == page)) texts << op.text;
    return texts;
}

const RecordedOp* RecordedJob::FindText(const QString& text) const {
    // The first exact match wins. The pointer leads into ops and dangles once ops grows.
    for (const RecordedOp& op : ops)
        if (op.kind == RecordedOp::Text && op.text == text) return &op;
    return nullptr;
}

RecordingBackend::RecordingBackend() : RecordingBackend(a4Twips(), QRectF(QPointF(0, 0), a4Twips())) {}

RecordingBackend::RecordingBackend(const QSizeF& paperPortrait, const QRectF& printablePortrait,
                                   const QString& deviceName)
    : paper_(paperPortrait), printable_(printablePortrait), deviceName_(deviceName) {}

QSizeF RecordingBackend::PaperSize(int orientation) const {
    return turned(paper_, orientation);
}

QRectF RecordingBackend::PrintableArea(int orientation) const {
    // With paper 11900 wide and a printable area from x 200 to 11500 and y 300 to 16400, landscape
    // gives left 300, top 400 (11900 - 11500) and size 16100 x 11300.
    if (orientation != OrientationLandscape) return printable_;
    // The sheet turns a quarter to the left: the top margin becomes the left one.
    return {QPointF(printable_.top(), paper_.width() - printable_.right()), printable_.size().transposed()};
}

void RecordingBackend::BeginDoc(const JobSetup& job) {
    if (failNext_) {
        // Cleared before the throw, so one request fails one job; the refused job is not recorded.
        failNext_ = false;
        throw Error(482,
                    QStringLiteral("Erreur d'imprimante : ") + deviceName_ + QStringLiteral(" hors ligne"));
    }
    RecordedJob started;
    started.setup = job;
    jobs_.push_back(started);
}

void RecordingBackend::BeginPage(int, int orientation) {
    current().pageOrientations.push_back(orientation);
}

void RecordingBackend::DrawText(const QPointF& pos, const QString& text, const PrintFont& font,
                                const QColor& color) {
    RecordedOp op;
    op.from = pos;
    op.text = text;
    op.font = font;
    op.color = color;
    add(op);
}

void RecordingBackend::DrawLine(const QPointF& from, const QPointF& to, int drawWidth, const QColor& color) {
    RecordedOp op;
    op.kind = RecordedOp::Line;
    op.from = from;
    op.to = to;
    op.drawWidth = drawWidth;
    op.color = color;
    add(op);
}

void RecordingBackend::DrawBox(const QRectF& box, int drawWidth, const QColor& color, bool filled) {
    RecordedOp op;
    op.kind = RecordedOp::Box;
    op.from = box.topLeft();
    op.to = box.bottomRight();
    op.drawWidth = drawWidth;
    op.color = color;
    op.filled = filled;
    add(op);
}

void RecordingBackend::add(RecordedOp op) {
    // The count of pages begun is the current page's number: 2 after two BeginPage calls, 0 before
    // the first.
    op.page = current().PageCount();
    current().ops.push_back(op);
}

void RecordingBackend::EndDoc() {
    current().ended = true;
}

void RecordingBackend::KillDoc() {
    current().killed = true;
}

const RecordedJob& RecordingBackend::Last() const {
    static const RecordedJob none;
    return jobs_.empty() ? none : jobs_.back();
}

RecordedJob& RecordingBackend::current() {
    // Drawing without BeginDoc gets a default job, as back() on an empty vector is undefined.
    if (jobs_.empty()) jobs_.emplace_back();
    return jobs_.back();
}

RecordingBackend& InstallRecording(Printer& printer) {
    auto recording = std::make_unique<RecordingBackend>();
    // Taken before the move empties the pointer; the object itself stays where it is.
    RecordingBackend& ref = *recording;
    printer.SetBackend(std::move(recording));
    return ref;
}

} // namespace print
