#pragma once
// The show database at its current version: 24 tables, the optional legacy table QuiQuoi,
// the two relations, the version property and the seed rows of a new show database.
#include "schema/shape.h"

namespace schema {

const Shape& ShowDatabase();

} // namespace schema
