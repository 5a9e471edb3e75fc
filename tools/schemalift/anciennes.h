#pragma once
// The show database as each older version left it, from 2.03 to 4.06, derived from the current
// catalogue by undoing, version by version, what each upgrade step adds. The tests create
// databases of each version from these shapes; the upgrade starts from them.
#include "schema/shape.h"

namespace schemalift {

// The versions that have a shape here: 203, 204, 207 … 306, 400 … 406 (and 407, the current
// shape): the version each step leaves, and 2.03, the one before the first step.
const std::vector<int>& VersionsAnciennes();
// The shape of a database at `version`; the current shape for 407.
const schema::Shape& FormeVersion(int version);

} // namespace schemalift
