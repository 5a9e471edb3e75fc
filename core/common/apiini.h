#pragma once
// Volyra.INI: reads keys of section SectionIni of FichierIni, writes keys into any section of
// any INI file. A missing file, section or key gives the default; a key present with an empty
// value gives the empty text. What stands under a file's name and is no settings file (a link, a
// pipe, a folder, a file beyond the reader's bound, a text that does not decode) reads as a missing
// file, and is told once per run (ModAvisReglages): what it is, and that it is not used.
#include <QString>

namespace APIINI {

// At most 2047 characters come back, as through the profile reader's buffer of 2048.
QString GetINIString(const QString& key, const QString& defaut);
// Creates the file and the section when missing. A write that the system refuses shows the
// routine's Abort/Retry/Ignore box, unless the file is no settings file (told once, as at a read);
// false when the key was not written. A value the file gives
// already is not written again: the file keeps its bytes and its time of change.
bool WriteINIString(const QString& section, const QString& key, const QString& value, const QString& file);

} // namespace APIINI
