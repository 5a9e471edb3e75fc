#pragma once
// Creation of an empty database from a shape.
#include "schema/shape.h"

namespace schema {

enum class OptionalTables { Skip, Create };

// Makes in the open, empty database `db` (a file being built under dao::NewDatabase) every table,
// index and relation of `shape`, its properties and seed rows, inside the caller's transaction
// when it holds one. Optional tables are made only when asked for.
void FillDatabase(dao::Database& db, const Shape& shape, OptionalTables optional = OptionalTables::Skip);

// Creates the file `path` (3204 when it exists) and in it what FillDatabase makes, all in one
// transaction. The file is built under a temporary name and put in place whole: on failure
// nothing is left at `path`, and a creator that finds `path` made meanwhile gets 3204.
dao::Database CreateDatabase(const QString& path, const Shape& shape, const QString& connect = QString(),
                             OptionalTables optional = OptionalTables::Skip);

} // namespace schema
