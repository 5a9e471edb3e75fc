#pragma once
// Writing back a row that a window loaded earlier, while up to eight stations may have written it
// since (a desk sale changes a cage's price while its registration is open). Only the fields the
// window changed since the load are written; a field whose stored value is no longer the one
// stored at the load was changed elsewhere: it keeps the stored value and is reported, so that the
// caller can tell the user what changed. Read and write run in one immediate transaction (a
// savepoint inside the caller's), so no station writes the row in between.
//
// Two comparisons, never mixed: what the window writes is compared with its own form of the value
// it loaded (a trimmed text, a phone through the mask, "J"/"A"), so an untouched field is not
// written again in that form; what is stored now is compared with what was stored at the load, so
// a row kept in a form the window does not write itself is never taken for another station's
// change.
#include "platform/dao/dao.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

namespace dao {

struct FieldChange {
    QString name;
    QVariant loaded; // as it was stored when the window read the row
    QVariant edited; // the window's form of what the user has on screen, as it writes it
    // The window's own form of `loaded` (what it would write had the user changed nothing), when
    // it writes the field in another form than it is stored in; none: `loaded` itself.
    std::optional<QVariant> shown = std::nullopt;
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
// A row as it was stored when a window read it, by field name: the `loaded` of its FieldChanges.
using StoredRow = QVariantMap;
// Every field of the recordset's current row, as stored.
StoredRow StoredValues(const Recordset& rs);
// The fields `names` of the row of `table` found by `key`, as stored now; none when it is gone.
std::optional<StoredRow> ReadRow(Database& db, const QString& table, const RowKey& key,
                                 const QStringList& names);
// The change of field `name` (its letter case ignored) of a row stored as `atLoad`, which the
// window showed as `shown` and now writes as `edited`. A field the load did not read raises 3265.
FieldChange ChangeOf(const StoredRow& atLoad, const QString& name, const QVariant& shown,
                     const QVariant& edited);
// A multi-line box's text (its lines end in LF) in the line ends of the stored text it was loaded
// from: CR LF when that one holds any, otherwise as the box gives it.
QString InLineEndsOf(const QString& boxText, const QVariant& stored);
// The change of a text field shown in a multi-line box: `shown` the box's text as the load left
// it, `edited` its text now, both in the stored text's line ends. A box shows CR LF, a lone CR and
// LF alike, so the box is compared with itself, never with the stored bytes: a text left as loaded
// is not written and keeps its bytes, whatever line ends it holds; a typed one keeps the stored CR LF.
FieldChange ChangeOfText(const StoredRow& atLoad, const QString& name, const QString& shown,
                         const QString& edited);

// Writes into the row of `table` found by `key` the fields of `fields` whose edited value differs
// from the window's form of the loaded one and whose stored value is still the loaded one. A field
// changed here and elsewhere to the same value is no conflict. Nothing is written when the row is
// gone (`found` false): a row another station deleted is never brought back.
WriteBackResult WriteBack(Database& db, const QString& table, const RowKey& key,
                          const std::vector<FieldChange>& fields);

// Whether two values of one field are the same as stored: Null equals Null and the empty text
// (a box shows them alike) and nothing else, numbers (Currency,
// Boolean as -1/0, integers, Single, Double) compare by value, texts exactly (a change of case is a
// change), dates by their instant.
bool SameValue(const QVariant& a, const QVariant& b);

} // namespace dao
