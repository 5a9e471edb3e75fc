// The parts of one job joined through libqpdf: the first part is the base (its catalogue and
// information stay), the other parts' pages are copied after its own, in order, with everything
// they use. A part that libqpdf cannot read as it stands (it would have to repair it, or warns)
// is refused: the job is then painted on one thread. Reading a part (every object parsed, its
// subsets tagged) is done on the thread that painted it, so the joining thread only copies
// pages, as the parts come, and writes.
#include "platform/print/pdfmerge.h"

#include <QStringList>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace print::detail {

namespace {

bool tagged(const std::string& name) {
    // "/ABCDEF+Name": the leading slash, six capitals and the plus sign.
    if (name.size() < 9 || name[7] != '+') return false;
    for (size_t i = 1; i < 7; ++i)
        if (name[i] < 'A' || name[i] > 'Z') return false;
    return true;
}

// `name` ("/LiberationSans", or an earlier "/XXXXXX+LiberationSans") under the tag `tag`.
QPDFObjectHandle withTag(const std::string& tag, const std::string& name) {
    return QPDFObjectHandle::newName("/" + tag + "+" + name.substr(tagged(name) ? 8 : 1));
}

// The embedded font program of a font's descriptor (its own, or its descendant's): the subset.
QPDFObjectHandle embeddedDescriptor(QPDFObjectHandle font) {
    QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
    QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
    if (!descriptor.isDictionary() && descendants.isArray() && descendants.getArrayNItems() == 1)
        descriptor = descendants.getArrayItem(0).getKeyIfDict("/FontDescriptor");
    if (!descriptor.isDictionary() || !descriptor.getKey("/FontName").isName())
        return QPDFObjectHandle::newNull();
    for (const char* file : {"/FontFile", "/FontFile2", "/FontFile3"})
        if (descriptor.getKey(file).isStream()) return descriptor;
    return QPDFObjectHandle::newNull();
}

// Six capitals from a counter: AAAAAA, AAAAAB, ... Part n's subsets count from n × TagsPerPart.
constexpr long TagsPerPart = 26L * 26 * 26 * 26;
std::string tagOf(long n) {
    std::string tag(6, 'A');
    for (int i = 5; i >= 0 && n > 0; --i, n /= 26) tag[i] = static_cast<char>('A' + n % 26);
    return tag;
}

// Every part embeds subsets of the same fonts under the same names: each subset (an embedded
// font program) takes a tag of its own, in its descriptor and in every font that uses it, so
// that nothing that finds a font by its name takes another part's glyphs.
void tagSubsets(QPDF& part, long next) {
    std::map<QPDFObjGen, std::string> tags;
    for (QPDFObjectHandle font : part.getAllObjects()) {
        if (!font.isDictionaryOfType("/Font") || !font.getKey("/BaseFont").isName()) continue;
        QPDFObjectHandle descriptor = embeddedDescriptor(font);
        if (descriptor.isNull()) continue;
        auto [at, added] = tags.try_emplace(descriptor.getObjGen());
        if (added) {
            at->second = tagOf(next++);
            descriptor.replaceKey("/FontName", withTag(at->second, descriptor.getKey("/FontName").getName()));
        }
        font.replaceKey("/BaseFont", withTag(at->second, font.getKey("/BaseFont").getName()));
    }
}

void readPart(QPDF& pdf, const QByteArray& data, size_t index) {
    pdf.setSuppressWarnings(true);
    pdf.setAttemptRecovery(false);
    const std::string name = "partie " + std::to_string(index + 1);
    pdf.processMemoryFile(name.c_str(), data.constData(), static_cast<size_t>(data.size()));
}

QString warningsOf(QPDF& pdf) {
    QStringList out;
    for (const QPDFExc& w : pdf.getWarnings()) out << QString::fromStdString(w.what());
    return out.join(QStringLiteral(" ; "));
}

} // namespace

struct PdfJoin::State {
    // A part's data and reader stay until the file is written: its objects are copied then.
    struct Part {
        QByteArray data;
        std::unique_ptr<QPDF> pdf;
        std::string failure;
        bool done = false; // read, refused or abandoned
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Part> parts;
};

// The readers are made here, on one thread: libqpdf numbers each reader it makes, and tells
// the files it copies from by those numbers.
PdfJoin::PdfJoin(size_t parts) : d(std::make_unique<State>()) {
    d->parts.resize(parts);
    for (State::Part& part : d->parts) part.pdf = std::make_unique<QPDF>();
}

PdfJoin::~PdfJoin() = default;

void PdfJoin::Read(size_t index, QByteArray data) {
    State::Part& part = d->parts.at(index);
    // Only this thread touches the part until it is done.
    part.data = std::move(data);
    std::string failure;
    try {
        readPart(*part.pdf, part.data, index);
        if (part.pdf->getAllPages().empty()) throw std::runtime_error("partie sans page");
        tagSubsets(*part.pdf, static_cast<long>(index) * TagsPerPart);
        if (part.pdf->anyWarnings()) throw std::runtime_error(warningsOf(*part.pdf).toStdString());
    } catch (const std::exception& e) {
        failure = e.what();
    }
    const std::lock_guard lock(d->mutex);
    if (!failure.empty()) part.pdf.reset();
    part.failure = std::move(failure);
    part.done = true;
    d->changed.notify_all();
}

void PdfJoin::Abandon(size_t index) {
    const std::lock_guard lock(d->mutex);
    State::Part& part = d->parts.at(index);
    part.pdf.reset();
    part.failure = "partie non peinte";
    part.done = true;
    d->changed.notify_all();
}

std::optional<QByteArray> PdfJoin::Join(QString* why) {
    try {
        if (d->parts.empty()) throw std::runtime_error("aucune partie");
        std::optional<QPDFPageDocumentHelper> pages;
        for (size_t i = 0; i < d->parts.size(); ++i) {
            std::unique_lock lock(d->mutex);
            State::Part& part = d->parts[i];
            d->changed.wait(lock, [&] { return part.done; });
            lock.unlock();
            if (!part.pdf) throw std::runtime_error(part.failure);
            if (i == 0) {
                pages.emplace(*part.pdf);
                continue;
            }
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*part.pdf).getAllPages())
                pages->addPage(page, false);
        }
        QPDFWriter writer(*d->parts.front().pdf);
        writer.setOutputMemory();
        // The parts' streams are compressed already: copied as they are, nothing compressed again.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        // As the engine writes them, and as PDF asks: an end of line between a stream's data and its end.
        writer.setNewlineBeforeEndstream(true);
        writer.write();
        for (State::Part& part : d->parts)
            if (part.pdf->anyWarnings()) throw std::runtime_error(warningsOf(*part.pdf).toStdString());
        const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char*>(out->getBuffer()),
                          static_cast<qsizetype>(out->getSize()));
    } catch (const std::exception& e) {
        if (why) *why = QString::fromStdString(e.what());
        return std::nullopt;
    }
}

std::optional<QByteArray> MergePdfParts(const std::vector<QByteArray>& parts, QString* why) {
    PdfJoin join(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) join.Read(i, parts[i]);
    return join.Join(why);
}

} // namespace print::detail
