#pragma once
// The settings files that cannot be used, told to the user once per run each, in one box captioned
// with the program's name: the user's registry file (BaseDeRegistre) and the INI files read
// (APIINI). A program that then finds nothing to work on says that its settings cannot be read,
// never what is missing from a file it was never given.
#include <QString>

namespace ModAvisReglages {

// Shows `texte` unless a box was already shown for `fichier` in this run. `illisible`: the
// settings of that file cannot be read at all (they read as their defaults).
void Dit(const QString& fichier, const QString& texte, bool illisible);
// Whether a box was shown for `fichier` in this run.
bool Dit(const QString& fichier);
// Whether a box said that settings could not be read.
bool NonLus();
// What a tool says when it finds no show to work on because its settings cannot be read (the box
// before said why). `programme` is the tool's own name.
QString TexteNonLus(const QString& programme);

} // namespace ModAvisReglages
