// The parts of one job joined through libqpdf: the first part is the base (its catalogue and
// information stay), the other parts' pages are copied after its own, in order, with everything
// they use. A part that libqpdf cannot read as it stands (it would have to repair it, or warns)
// is refused: the job is then painted on one thread.
#include "platform/print/pdfmerge.h"

#include <QStringList>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <map>
#include <memory>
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

// Six capitals from a counter: AAAAAA, AAAAAB, ...
std::string tagOf(long n) {
    std::string tag(6, 'A');
    for (int i = 5; i >= 0 && n > 0; --i, n /= 26) tag[i] = static_cast<char>('A' + n % 26);
    return tag;
}

// Every part embeds subsets of the same fonts under the same names: each subset (an embedded
// font program) takes a tag of its own, in its descriptor and in every font that uses it, so
// that nothing that finds a font by its name takes another part's glyphs.
void tagSubsets(QPDF& part, long& next) {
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

std::unique_ptr<QPDF> readPart(const QByteArray& data, size_t index) {
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    pdf->setAttemptRecovery(false);
    const std::string name = "partie " + std::to_string(index + 1);
    pdf->processMemoryFile(name.c_str(), data.constData(), static_cast<size_t>(data.size()));
    return pdf;
}

QString warningsOf(QPDF& pdf) {
    QStringList out;
    for (const QPDFExc& w : pdf.getWarnings()) out << QString::fromStdString(w.what());
    return out.join(QStringLiteral(" ; "));
}

} // namespace

std::optional<QByteArray> MergePdfParts(const std::vector<QByteArray>& parts, QString* why) {
    try {
        if (parts.empty()) throw std::runtime_error("aucune partie");
        // The parts' data and readers stay until the file is written: their objects are copied then.
        std::vector<std::unique_ptr<QPDF>> read;
        long next = 0;
        for (size_t i = 0; i < parts.size(); ++i) {
            read.push_back(readPart(parts[i], i));
            if (read.back()->getAllPages().empty()) throw std::runtime_error("partie sans page");
            tagSubsets(*read.back(), next);
        }
        QPDF& base = *read.front();
        QPDFPageDocumentHelper pages(base);
        for (size_t i = 1; i < read.size(); ++i)
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*read[i]).getAllPages())
                pages.addPage(page, false);

        QPDFWriter writer(base);
        writer.setOutputMemory();
        // The parts' streams are compressed already: copied as they are.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.write();
        for (const std::unique_ptr<QPDF>& pdf : read)
            if (pdf->anyWarnings()) throw std::runtime_error(warningsOf(*pdf).toStdString());
        const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char*>(out->getBuffer()),
                          static_cast<qsizetype>(out->getSize()));
    } catch (const std::exception& e) {
        if (why) *why = QString::fromStdString(e.what());
        return std::nullopt;
    }
}

} // namespace print::detail
