#pragma once
// Writing back a row that a window loaded earlier, while up to eight stations may have written it
// since (a desk sale changes a cage's price while its registration is open). Only the fields the
// window changed since the load are written; a field whose stored value is no longer the loaded
// one was changed elsewhere: it keeps the stored value and is reported, so that the caller can
// tell the user what changed. Read and write run in one immediate transaction (a savepoint inside
// the caller's), so no station writes the row in between.
#include "platform/dao/dao.h"

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace dao {

struct FieldChange {
    QString name;
    QVariant loaded; // as the window read it
    QVariant edited; // as the window would write it
};
struct FieldConflict {
    QString name;
    QVariant stored; // kept
    QVariant edited; // not written
};
struct WriteBackResult {
    bool found = false;  // the row still exists
    QStringList written; // the fields written
    std::vector<FieldConflict> conflicts;
};
using RowKey = std::vector<std::pair<QString, QVariant>>;

// Writes into the row of `table` found by `key` the fields of `fields` whose edited value differs
// from the loaded one and whose stored value is still the loaded one. A field changed here and
// elsewhere to the same value is no conflict. Nothing is written when the row is gone.
WriteBackResult WriteBack(Database& db, const QString& table, const RowKey& key,
                          const std::vector<FieldChange>& fields);

// Whether two values of one field are the same as stored: Null equals Null and the empty text
// (a box shows them alike) and nothing else, numbers (Currency,
// Boolean as -1/0, integers, Single, Double) compare by value, texts exactly (a change of case is a
// change), dates by their instant.
bool SameValue(const QVariant& a, const QVariant& b);

} // namespace dao
