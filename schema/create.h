#pragma once
// Creation of an empty database from a shape.
#include "schema/shape.h"

namespace schema {

enum class OptionalTables { Skip, Create };

// Creates the file `path` (3204 when it exists) and in it every table, index and relation of
// `shape`, its properties and seed rows, all in one transaction. Optional tables are made only
// when asked for. The file is built under a temporary name and put in place whole: on failure
// nothing is left at `path`, and a creator that finds `path` made meanwhile gets 3204.
dao::Database CreateDatabase(const QString& path, const Shape& shape, const QString& connect = QString(),
                             OptionalTables optional = OptionalTables::Skip);

} // namespace schema
