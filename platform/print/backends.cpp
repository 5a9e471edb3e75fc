// The devices that really paint: the system printer (QPrinter) and PDF files (QPdfWriter).
#include "platform/print/fonts.h"
#include "platform/print/printer.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

#include <functional>
#include <mutex>
#include <optional>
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

// Painting in twips from the corner of the printable area, on any paged device.
class PainterBackend : public Backend {
public:
    void DrawText(const QPointF& pos, const QString& text, const PrintFont& font,
                  const QColor& color) override {
        // A list draws thousands of texts in one font: the painter changes font only when it does.
        if (!font_ || !(*font_ == font)) {
            painter_.setFont(detail::QtFont(font));
            font_ = font;
        }
        painter_.setPen(color);
        painter_.drawText(device(QPointF(pos.x(), pos.y() + MeasureFont(font).ascent)), text);
    }

    void DrawLine(const QPointF& from, const QPointF& to, int drawWidth, const QColor& color) override {
        painter_.setPen(pen(drawWidth, color));
        painter_.drawLine(device(from), device(to));
    }

    void DrawBox(const QRectF& box, int drawWidth, const QColor& color, bool filled) override {
        painter_.setPen(pen(drawWidth, color));
        painter_.setBrush(filled ? QBrush(color) : QBrush(Qt::NoBrush));
        painter_.drawRect(QRectF(device(box.topLeft()), device(box.bottomRight())));
        painter_.setBrush(Qt::NoBrush);
    }

protected:
    void startPainting(QPagedPaintDevice* device, int orientation) {
        device_ = device;
        device_->setPageOrientation(qtOrientation(orientation));
        if (!painter_.begin(device_)) throw printerError(QStringLiteral("le travail ne peut pas commencer"));
        font_.reset();
        scale_ = device_->logicalDpiX() / TwipsPerInch;
    }

    void nextPage(int pageNumber, int orientation) {
        if (pageNumber == 1) return; // the device opens its first page itself
        device_->setPageOrientation(qtOrientation(orientation));
        device_->newPage();
    }

    bool stopPainting() { return painter_.isActive() ? painter_.end() : true; }

private:
    QPointF device(const QPointF& twips) const { return twips * scale_; }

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
        return printableOf(printer_.pageLayout(), orientation);
    }

    void BeginDoc(const JobSetup& job) override {
        printer_.setDocName(job.title);
        printer_.setCopyCount(job.copies);
        startPainting(&printer_, job.orientation);
    }
    void BeginPage(int pageNumber, int orientation) override { nextPage(pageNumber, orientation); }
    void EndDoc() override {
        if (!stopPainting()) throw printerError(QStringLiteral("le travail n'a pas pu être envoyé"));
    }
    void KillDoc() override {
        printer_.abort();
        stopPainting();
    }

private:
    QPrinter printer_;
};

// Qt's PDF engine compresses every page through two buffers of 10 MB, taken and freed again at
// each page. glibc gives a freed block back to the system once the free top of its heap passes a
// threshold that follows the largest block freed so far: for these buffers, 20 MB, just under what
// a page leaves free. So every page grew the heap, faulted its pages in and shrank it again, half
// the time of a long list. From the first PDF job on, the process keeps the ceilings that glibc's
// own adjustment reaches (blocks up to 32 MB from the heap, up to 64 MB left free at its top).
void keepPageBuffers() {
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    });
#endif
}

// A4 without unprintable margins, like a PDF printer driver.
QPageLayout pdfLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Point);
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
    QSizeF PaperSize(int orientation) const override { return paperOf(pdfLayout(), orientation); }
    QRectF PrintableArea(int orientation) const override { return printableOf(pdfLayout(), orientation); }

    void BeginRun() override { enSuite_ = suite_; }

    void EndRun() override {
        enSuite_ = false;
        job_.reset();
        if (file_) finit();
    }

    void BeginDoc(const JobSetup& job) override {
        if (enSuite_) {
            // Kept until the job ends: a job abandoned leaves nothing in the run's file.
            job_ = JobEnCours{job, {}};
            return;
        }
        ouvre(job);
    }

    void BeginPage(int pageNumber, int orientation) override {
        if (job_) {
            job_->ops.push_back([this, pageNumber, orientation] { pageDeSuite(pageNumber, orientation); });
            return;
        }
        nextPage(pageNumber, orientation);
    }

    void DrawText(const QPointF& pos, const QString& text, const PrintFont& font,
                  const QColor& color) override {
        if (job_) {
            job_->ops.push_back([=, this] { PainterBackend::DrawText(pos, text, font, color); });
            return;
        }
        PainterBackend::DrawText(pos, text, font, color);
    }

    void DrawLine(const QPointF& from, const QPointF& to, int drawWidth, const QColor& color) override {
        if (job_) {
            job_->ops.push_back([=, this] { PainterBackend::DrawLine(from, to, drawWidth, color); });
            return;
        }
        PainterBackend::DrawLine(from, to, drawWidth, color);
    }

    void DrawBox(const QRectF& box, int drawWidth, const QColor& color, bool filled) override {
        if (job_) {
            job_->ops.push_back([=, this] { PainterBackend::DrawBox(box, drawWidth, color, filled); });
            return;
        }
        PainterBackend::DrawBox(box, drawWidth, color, filled);
    }

    void EndDoc() override {
        if (job_) {
            JobEnCours job = std::move(*job_);
            job_.reset();
            if (!file_) ouvre(job.setup);
            for (const auto& op : job.ops) op();
            ++pagesDeSuite_;
            return;
        }
        finit();
    }

    void KillDoc() override {
        if (job_) {
            job_.reset();
            return;
        }
        if (!enSuite_) fermeFichier();
    }

private:
    struct JobEnCours {
        JobSetup setup;
        std::vector<std::function<void()>> ops;
    };

    void ouvre(const JobSetup& job) {
        keepPageBuffers();
        const QString path = namer_(job);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The file appears, or replaces the one of that name, only when the job (or the run) ends.
        file_ = std::make_unique<QSaveFile>(path);
        if (!file_->open(QIODevice::WriteOnly)) {
            const QString reason = file_->errorString();
            file_.reset();
            throw printerError(QStringLiteral("le fichier ") + path +
                               QStringLiteral(" ne peut pas être créé (") + reason + QLatin1Char(')'));
        }
        writer_ = std::make_unique<QPdfWriter>(file_.get());
        writer_->setResolution(1200);
        writer_->setPageLayout(pdfLayout());
        writer_->setTitle(job.title);
        writer_->setCreator(QStringLiteral("Volyra"));
        startPainting(writer_.get(), job.orientation);
        pagesDeSuite_ = 0;
    }

    // A page of a job of the run: the first page of every job but the first is a new page of the
    // file.
    void pageDeSuite(int pageNumber, int orientation) {
        nextPage(pageNumber == 1 && pagesDeSuite_ > 0 ? 2 : pageNumber, orientation);
    }

    void finit() {
        const bool painted = stopPainting();
        writer_.reset();
        const bool written = painted && file_ && file_->commit();
        const QString path = file_ ? file_->fileName() : QString();
        file_.reset();
        if (!written)
            throw printerError(QStringLiteral("le fichier ") + path +
                               QStringLiteral(" n'a pas pu être écrit"));
    }

    void fermeFichier() {
        stopPainting();
        writer_.reset();
        if (file_) file_->cancelWriting();
        file_.reset();
    }

    Namer namer_;
    bool suite_;
    bool enSuite_ = false;
    int pagesDeSuite_ = 0; // jobs of the run already in the file
    std::optional<JobEnCours> job_;
    std::unique_ptr<QSaveFile> file_;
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
