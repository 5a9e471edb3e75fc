#include "platform/print/printer.h"
#include "platform/print/fonts.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QRegularExpression>

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace print {

Backend::~Backend() = default;

QString DefaultDocumentName() {
    return QStringLiteral("Volyra");
}

namespace detail {

void RequireGuiApplication() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw Error(482, QStringLiteral("Erreur d'imprimante : les polices ne sont pas disponibles"));
}

QFont QtFont(const PrintFont& font) {
    InstallFontSubstitutes();
    QFont f(font.name);
    f.setPointSizeF(font.size);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikethrough);
    // Hinting would make widths depend on the device's resolution.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

} // namespace detail

void InstallFontSubstitutes() {
    static std::once_flag substitutes;
    std::call_once(substitutes, [] {
        const QString sans = QStringLiteral("Liberation Sans");
        QFont::insertSubstitution(QStringLiteral("Arial"), sans);
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), sans);
        QFont::insertSubstitution(QStringLiteral("Helvetica"), sans);
        QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    });
}

namespace {

// A paint device of 1440 dots per inch: its pixels are twips.
const QPaintDevice* twipsDevice() {
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        const int dotsPerMetre = qRound(TwipsPerInch / 0.0254);
        img.setDotsPerMeterX(dotsPerMetre);
        img.setDotsPerMeterY(dotsPerMetre);
        return img;
    }();
    return &device;
}

// Layouts measure a few fonts over and over (a list's font, a cell brought down to fit, a page's
// fields each in its own font): each keeps its metrics, the widths of the texts met again and
// what texts of digits and capitals are put together from, for as long as it is among the last
// fonts measured.
struct Measures {
    PrintFont font;
    QFontMetricsF metrics;
    FontMetrics vertical;
    QHash<QString, double> widths;
    // A text of digits, capitals, blanks and - . / (a cage or ring number) is measured from its
    // characters: shaping gives each pair of them an advance that no third character changes,
    // so the text's width is the sum of the advances of its pairs and of its last character,
    // each shaped once for the font.
    std::array<double, detail::Composables> singles;
    std::array<double, detail::Composables * detail::Composables> pairs;
};

// The same font; a layout's font name is nearly always the very text kept, compared at once.
bool sameFont(const PrintFont& a, const PrintFont& b) {
    return a.size == b.size && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
           a.strikethrough == b.strikethrough && (a.name.isSharedWith(b.name) || a.name == b.name);
}

Measures& measuresOf(const PrintFont& font) {
    static std::vector<std::unique_ptr<Measures>> fonts;
    static size_t last = 0;
    if (last < fonts.size() && sameFont(fonts[last]->font, font)) return *fonts[last];
    for (last = 0; last < fonts.size(); ++last)
        if (sameFont(fonts[last]->font, font)) return *fonts[last];
    detail::RequireGuiApplication();
    const QFontMetricsF m(detail::QtFont(font), const_cast<QPaintDevice*>(twipsDevice()));
    auto made =
        std::make_unique<Measures>(Measures{font, m, {m.ascent(), m.descent(), m.lineSpacing()}, {}, {}, {}});
    made->singles.fill(-1);
    made->pairs.fill(-1);
    if (fonts.size() >= 16) fonts.erase(fonts.begin());
    fonts.push_back(std::move(made));
    last = fonts.size() - 1;
    return *fonts[last];
}

// The width of a text of composable characters from its pairs, each shaped once; nullopt for a
// text with another character.
std::optional<double> composed(Measures& m, const QString& line) {
    int before = -1;
    double w = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const int n = detail::Composable(line[i]);
        if (n < 0) return std::nullopt;
        if (before >= 0) {
            double& pair = m.pairs[static_cast<size_t>(before * detail::Composables + n)];
            if (pair < 0) {
                // The advance of the first before the second: the pair less the second alone.
                double& second = m.singles[static_cast<size_t>(n)];
                if (second < 0) second = m.metrics.horizontalAdvance(QString(line[i]));
                pair = m.metrics.horizontalAdvance(line.mid(i - 1, 2)) - second;
            }
            w += pair;
        }
        before = n;
    }
    double& lastOne = m.singles[static_cast<size_t>(before)];
    if (lastOne < 0) lastOne = m.metrics.horizontalAdvance(QString(line.back()));
    return w + lastOne;
}

void requireValid(bool ok) {
    if (!ok) throw Error(380, QStringLiteral("Valeur de propriété non valide"));
}

} // namespace

FontMetrics MeasureFont(const PrintFont& font) {
    return measuresOf(font).vertical;
}

double MeasureLine(const PrintFont& font, const QString& line) {
    if (line.isEmpty()) return 0;
    Measures& m = measuresOf(font);
    if (const std::optional<double> w = composed(m, line)) return *w;
    // Lists print the same texts line after line (a cage type, a race, a size): each is shaped
    // once per font rather than at every line.
    auto it = m.widths.constFind(line);
    if (it != m.widths.cend()) return it.value();
    const double w = m.metrics.horizontalAdvance(line);
    // A text measured once (a name) is only marked by its hash until it comes again; the marks
    // are shared by the fonts, which at worst keeps a width a time early.
    static std::vector<size_t> seen(4096);
    const size_t hash = qHash(line);
    if (size_t& mark = seen[hash % seen.size()]; mark != hash) {
        mark = hash;
        return w;
    }
    if (m.widths.size() >= 4096) m.widths.clear();
    m.widths.insert(line, w);
    return w;
}

QString ResolvedFamily(const PrintFont& font) {
    detail::RequireGuiApplication();
    return QFontInfo(detail::QtFont(font)).family();
}

QStringList SplitLines(const QString& text) {
    // Nearly every text is one line: no expression to run over it.
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) return {text};
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

QString NumberText(long long value) {
    return (value < 0 ? QString() : QStringLiteral(" ")) + QString::number(value) + QLatin1Char(' ');
}

// --- Printer ---

Printer::Printer() : Printer(SystemPrinter()) {}

Printer::Printer(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

Printer::~Printer() {
    KillDoc();
}

void Printer::SetBackend(std::unique_ptr<Backend> backend) {
    const std::unique_ptr<Backend> ancien = ExchangeBackend(std::move(backend));
    // Dropped, the old device writes what its part of the run holds.
    if (runs_ > 0) ancien->EndRun();
}

std::unique_ptr<Backend> Printer::ExchangeBackend(std::unique_ptr<Backend> backend) {
    if (jobOpen_) EndDoc();
    // The device given back keeps its run as it was, to go on when it is put back.
    if (runs_ > 0) backend->BeginRun();
    backend->FromSheetCorner(fromSheetCorner_);
    return std::exchange(backend_, std::move(backend));
}

void Printer::SetFromSheetCorner(bool on) {
    fromSheetCorner_ = on;
    backend_->FromSheetCorner(on);
}

void Printer::BeginRun() {
    if (runs_++ == 0) backend_->BeginRun();
}

void Printer::EndRun() {
    if (runs_ == 0) return;
    if (--runs_ > 0) return;
    if (jobOpen_) KillDoc();
    backend_->EndRun();
}

void Printer::SetFontSize(double points) {
    requireValid(points > 0);
    font_.size = points;
}

void Printer::SetDrawWidth(int pixels) {
    requireValid(pixels >= 1);
    drawWidth_ = pixels;
}

void Printer::SetOrientation(int orientation) {
    requireValid(orientation == OrientationPortrait || orientation == OrientationLandscape);
    orientation_ = orientation;
}

void Printer::SetCopies(int copies) {
    requireValid(copies >= 1);
    copies_ = copies;
}

double Printer::ScaleWidth() const {
    return backend_->PrintableArea(orientation_).width();
}
double Printer::ScaleHeight() const {
    return backend_->PrintableArea(orientation_).height();
}
double Printer::Width() const {
    return backend_->PaperSize(orientation_).width();
}
double Printer::Height() const {
    return backend_->PaperSize(orientation_).height();
}

void Printer::openPage() {
    if (!jobOpen_) {
        backend_->BeginDoc({documentName_, copies_, orientation_, fromSheetCorner_});
        jobOpen_ = true;
        openedPages_ = 0;
    }
    // Pages skipped by repeated NewPage calls are printed blank.
    while (openedPages_ < page_) backend_->BeginPage(++openedPages_, orientation_);
}

void Printer::settle() const {
    if (!pending_) return;
    x_ += MeasureLine(pending_->font, pending_->text);
    pending_.reset();
}

void Printer::moveTo(double x, double y) {
    pending_.reset();
    x_ = x;
    y_ = y;
}

void Printer::Print(const QString& text, bool newLine) {
    openPage();
    const double lineHeight = MeasureFont(font_).lineHeight;
    // Nearly every text is one line: it needs no list of lines.
    const bool oneLine = !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
    const QStringList lines = oneLine ? QStringList() : SplitLines(text);
    const qsizetype count = oneLine ? 1 : lines.size();
    const auto line = [&](qsizetype i) -> const QString& { return oneLine ? text : lines[i]; };
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0) moveTo(0, y_ + lineHeight);
        if (line(i).isEmpty()) continue;
        // The text before is measured only when this one stands after it: a line that ends right
        // after its last text never needs that text's width.
        if (i == 0) settle();
        backend_->DrawText({x_, y_}, line(i), font_, color_);
    }
    // Only the last line's end matters: the lines before it end where the next one begins.
    if (newLine)
        moveTo(0, y_ + lineHeight);
    else if (!line(count - 1).isEmpty())
        pending_ = Pending{line(count - 1), font_};
}

double Printer::TextWidth(const QString& text) const {
    double widest = 0;
    for (const QString& line : SplitLines(text)) widest = std::max(widest, MeasureLine(font_, line));
    return widest;
}

double Printer::TextHeight(const QString& text) const {
    return MeasureFont(font_).lineHeight * static_cast<double>(SplitLines(text).size());
}

void Printer::Line(double x1, double y1, double x2, double y2) {
    openPage();
    backend_->DrawLine({x1, y1}, {x2, y2}, drawWidth_, color_);
    moveTo(x2, y2);
}

void Printer::Box(double x1, double y1, double x2, double y2, bool filled) {
    openPage();
    backend_->DrawBox(QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized(), drawWidth_, color_, filled);
    moveTo(x2, y2);
}

void Printer::NewPage() {
    ++page_;
    moveTo(0, 0);
}

void Printer::resetJob() {
    jobOpen_ = false;
    openedPages_ = 0;
    page_ = 1;
    moveTo(0, 0);
}

void Printer::EndDoc() {
    if (!jobOpen_) {
        resetJob();
        return;
    }
    resetJob();
    backend_->EndDoc();
}

void Printer::KillDoc() {
    const bool open = jobOpen_;
    resetJob();
    if (open) backend_->KillDoc();
}

Printer& printer() {
    static Printer thePrinter;
    return thePrinter;
}

// --- File names ---

QString SafeFileName(const QString& text) {
    QString name;
    name.reserve(text.size());
    for (const QChar c : text) {
        static const QString refused = QStringLiteral("\\/:*?\"<>|");
        name += (c.unicode() < 0x20 || refused.contains(c)) ? QLatin1Char('_') : c;
    }
    // No ".." anywhere: a name never reads as a step up to the parent folder.
    while (name.contains(QStringLiteral(".."))) name.replace(QStringLiteral(".."), QStringLiteral("."));
    name = name.trimmed();
    // A leading dot would hide the file, "." and ".." name folders; Windows drops trailing dots.
    while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
    while (name.endsWith(QLatin1Char('.'))) name.chop(1);
    // File systems count a name's length in bytes.
    while (name.toUtf8().size() > 200) name.chop(1);
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("Document") : name;
}

QString PdfFileName(const QString& folder, const QString& kind, const QString& title) {
    QString dir = folder;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    const QString base = kind.isEmpty() ? title : kind + QLatin1Char('_') + title;
    return dir + SafeFileName(base) + QStringLiteral(".pdf");
}

} // namespace print
