#pragma once
// Path helpers. Folders carry a trailing separator throughout the programs; file lookups are made
// without regard to case, as on the original platform.
#include <QString>

namespace ModFonction {

// The path with the separator appended when it does not end with one; "" gives the separator.
QString AjouteBackslash(const QString& path);
// True for an existing folder; false for a file, an empty path or any error.
bool DossierExiste(const QString& path);
// True when the file can be opened for reading; false for a folder, a missing file or "".
bool FichierExiste(const QString& path);
// Up to and including the last separator; "" when there is none.
QString ExtraireChemin(const QString& path);
// After the last separator; "" when there is none.
QString ExtraireNomFile(const QString& path);

} // namespace ModFonction
