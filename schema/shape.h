#pragma once
// The shape of a database held as data: its tables, fields, indexes, relations, properties
// and seed rows. One shape serves to create a database, to check one against it, to upgrade
// and to copy; the show, work and lock databases each have theirs.
#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

namespace schema {

// A field as the shape fixes it. The dao field carries name, type, size, attributes,
// AllowZeroLength, Required and default; the two flags say which of the free-form values
// are part of the shape, so that a check compares only those.
struct FieldSpec {
    dao::Field field;
    bool defaultFixed = false;    // the default ("0", or an explicit empty one) is compared
    bool attributesFixed = false; // the attributes are compared (the autonumbers that read 49)
};

struct TableShape {
    QString name;
    std::vector<FieldSpec> fields; // in the order a check walks them and a creation makes them
    std::vector<dao::Index> indexes;
    long attributes = 0;
    bool optional = false; // may be absent; made only when asked for

    const FieldSpec* field(const QString& fieldName) const;
    const dao::Index* index(const QString& indexName) const;
    // The dao definition of the table, every field and index included.
    dao::TableDef tableDef() const;
};

// A row the shape writes into a new database; values by field name.
struct SeedRow {
    QString table;
    std::vector<std::pair<QString, QVariant>> values;
};

struct Shape {
    QString name;
    std::vector<TableShape> tables;
    std::vector<dao::Relation> relations;
    std::vector<dao::Property> properties;
    std::vector<SeedRow> seeds;
    QStringList forbiddenTables; // obsolete tables that must not exist

    // Lookups ignore letter case, as the engine does for names.
    const TableShape* table(const QString& tableName) const;
    const dao::Relation* relation(const QString& relationName) const;
    bool isForbidden(const QString& tableName) const;
    // How many tables are not optional: what a database without its optional tables holds.
    int requiredTableCount() const;
};

// Names compare without regard to letter case.
bool SameName(const QString& a, const QString& b);

} // namespace schema
