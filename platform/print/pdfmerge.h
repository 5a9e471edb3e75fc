#pragma once
// One PDF file put together from the files that QPdfWriter wrote for consecutive parts of one
// job, each part painted on its own thread.
#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace print::detail {

// The pages of every part, in order, in one file with the first part's catalogue and
// information (title, creator); each part's embedded font subsets under a tag of their own.
// A part that does not read as it stands (libqpdf would have to repair it, or warns) gives
// nothing, and `why` says what was met.
std::optional<QByteArray> MergePdfParts(const std::vector<QByteArray>& parts, QString* why);

} // namespace print::detail
