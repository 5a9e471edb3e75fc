#pragma once
// One PDF file put together from the files that QPdfWriter wrote for consecutive parts of one
// job, each part painted on its own thread.
#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace print::detail {

// The parts of one job joined as they come: each part is read, and its embedded font subsets
// given a tag of their own, on the thread that painted it (`Read`), while the joining thread
// copies the pages of the parts already read, in order, and then writes the file (`Join`). The
// file has the pages of every part, in order, with the first part's catalogue and information
// (title, creator). A job of one part is named the same way: its subsets tagged as a part's.
class PdfJoin {
public:
    explicit PdfJoin(size_t parts);
    ~PdfJoin();
    PdfJoin(const PdfJoin&) = delete;
    PdfJoin& operator=(const PdfJoin&) = delete;

    // Part `index` (from 0) as painted; each part once, any thread, several at once.
    void Read(size_t index, QByteArray data);
    // Part `index` will not come (its painting failed): the join gives nothing.
    void Abandon(size_t index);
    // Waits for every part, copying each as soon as those before it are in; the joined file, or
    // nothing when a part was abandoned or does not read as it stands (libqpdf would have to
    // repair it, or warns), `why` then saying what was met.
    std::optional<QByteArray> Join(QString* why);

private:
    struct State;
    std::unique_ptr<State> d;
};

// The parts given, joined on this thread.
std::optional<QByteArray> MergePdfParts(const std::vector<QByteArray>& parts, QString* why);

} // namespace print::detail
