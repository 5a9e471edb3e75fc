/*
 * Finds the parts of a shape by name and turns a table's shape into its dao definition. The
 * lookups that return a pointer share one linear search that ignores letter case and gives null
 * when nothing matches. The pointer leads into the shape's own vector, so it holds only while that
 * vector is left unchanged.
 */
#include "schema/shape.h"

#include <algorithm>

namespace schema {

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

namespace {

template <typename T, typename NameOf>
const T* FindByName(const std::vector<T>& items, const QString& name, NameOf nameOf) {
    // With two items of the same name the first one wins.
    auto it =
        std::find_if(items.begin(), items.end(), [&](const T& item) { return SameName(nameOf(item), name); });
    return it == items.end() ? nullptr : &*it;
}

} // namespace

const FieldSpec* TableShape::field(const QString& fieldName) const {
    return FindByName(fields, fieldName, [](const FieldSpec& f) { return f.field.Name; });
}

const dao::Index* TableShape::index(const QString& indexName) const {
    return FindByName(indexes, indexName, [](const dao::Index& i) { return i.Name; });
}

dao::TableDef TableShape::tableDef() const {
    dao::TableDef def(name);
    def.Attributes = attributes;
    int position = 0;
    for (const FieldSpec& fieldSpec : fields) {
        // Works on a copy, so the shape stays as it is; whatever position the copy carried is
        // replaced by its place in the vector, counted from 0.
        dao::Field f = fieldSpec.field;
        f.OrdinalPosition = position++;
        def.Fields.push_back(std::move(f));
    }
    def.Indexes = indexes;
    return def;
}

const TableShape* Shape::table(const QString& tableName) const {
    return FindByName(tables, tableName, [](const TableShape& t) { return t.name; });
}

const dao::Relation* Shape::relation(const QString& relationName) const {
    return FindByName(relations, relationName, [](const dao::Relation& r) { return r.Name; });
}

bool Shape::isForbidden(const QString& tableName) const {
    return std::any_of(forbiddenTables.begin(), forbiddenTables.end(),
                       [&](const QString& t) { return SameName(t, tableName); });
}

int Shape::requiredTableCount() const {
    return static_cast<int>(
        std::count_if(tables.begin(), tables.end(), [](const TableShape& t) { return !t.optional; }));
}

} // namespace schema
