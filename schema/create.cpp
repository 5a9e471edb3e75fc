#include "schema/create.h"

namespace schema {

namespace {

bool IsMade(const TableShape& t, OptionalTables optional) {
    return !t.optional || optional == OptionalTables::Create;
}

void CreateTables(dao::Database& db, const Shape& shape, OptionalTables optional) {
    for (const TableShape& t : shape.tables) {
        if (!IsMade(t, optional)) continue;
        // The foreign index of a relation is the engine's to make, with the relation.
        dao::TableDef def = t.tableDef();
        std::erase_if(def.Indexes, [](const dao::Index& i) { return i.Foreign; });
        db.CreateTable(def);
    }
}

void CreateRelations(dao::Database& db, const Shape& shape, OptionalTables optional) {
    for (const dao::Relation& r : shape.relations) {
        const TableShape* primary = shape.table(r.Table);
        const TableShape* foreign = shape.table(r.ForeignTable);
        // A relation to an optional table that is left out goes with it.
        if ((primary && !IsMade(*primary, optional)) || (foreign && !IsMade(*foreign, optional))) continue;
        db.CreateRelation(r);
    }
}

QString QuoteName(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Seed rows go in by SQL with bound values: a recordset would refuse to set an autonumber,
// and a seed row may fix one (club 1).
void WriteSeeds(dao::Database& db, const Shape& shape, OptionalTables optional) {
    for (const SeedRow& row : shape.seeds) {
        const TableShape* t = shape.table(row.table);
        if (t && !IsMade(*t, optional)) continue;
        QStringList names, marks;
        QVariantList values;
        for (const auto& [field, value] : row.values) {
            const FieldSpec* fieldSpec = t ? t->field(field) : nullptr;
            names << QuoteName(field);
            marks << QStringLiteral("?");
            values << (fieldSpec ? dao::ToFieldValue(fieldSpec->field.Type, value, field) : value);
        }
        db.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(QuoteName(row.table), names.join(QStringLiteral(", ")),
                            marks.join(QStringLiteral(", "))),
                   values, dao::dbFailOnError);
    }
}

} // namespace

void FillDatabase(dao::Database& db, const Shape& shape, OptionalTables optional) {
    CreateTables(db, shape, optional);
    CreateRelations(db, shape, optional);
    for (const dao::Property& p : shape.properties) db.CreateProperty(p.Name, p.Type, p.Value);
    WriteSeeds(db, shape, optional);
}

dao::Database CreateDatabase(const QString& path, const Shape& shape, const QString& connect,
                             OptionalTables optional) {
    // Built under a temporary name and linked into place when whole: a creation that fails or is
    // killed leaves nothing at the target name, and one that comes second removes only its own file.
    dao::NewDatabase made(path, connect);
    dao::Database& db = made.Db();
    db.BeginTrans();
    FillDatabase(db, shape, optional);
    db.CommitTrans();
    return made.Place();
}

} // namespace schema
