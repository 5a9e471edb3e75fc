#pragma once
// One PDF file put together from the files that QPdfWriter wrote for consecutive parts of one
// job, each part painted on its own thread.
#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace print::detail {

// The pages of every part, in order, in one file with the first part's catalogue and
// information (title, creator). Reads only what QPdfWriter writes (a classic cross-reference
// table, numbered objects, streams with a direct or indirect length, one flat page tree without
// inherited attributes): anything else gives nothing, and `why` says what was met.
std::optional<QByteArray> MergePdfParts(const std::vector<QByteArray>& parts, QString* why);

} // namespace print::detail
