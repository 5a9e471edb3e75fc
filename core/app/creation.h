#pragma once
// Creation of the work and lock databases from their shapes in the catalogue.
#include "schema/shape.h"

#include <QString>

namespace ModVOLYRA {

// Creates the database at chemin from its shape and closes it. A file that already exists
// (3204) shows its path in a box titled titre, unless `partagee` (the caller found no file just
// before) and the file can be read now: another station made it meanwhile, nothing is shown. Any other
// error goes to the error dialog under titre (Retry creates again, Abort and Ignore give up).
// With journal, each error is first logged as "Erreur <number> <description>". False when
// nothing was created.
bool CreeDepuisCatalogue(const QString& chemin, const schema::Shape& shape, const QString& titre,
                         bool journal, bool partagee = false);

} // namespace ModVOLYRA
