#pragma once
// The show database that the main window opens at start: the command line, else the INI key
// "Fichier", else on the first pass the default database shipped with the program.
#include <QString>
#include <QStringList>

namespace VolyraMain {

// "Volyra_Version_4_70.Mdb" for version 4.7.
QString NomBaseDefaut();

// Sets NomBase and the recent-file slots 2 and 3 from the INI file; the command line, taken whole
// as one path, wins when it names a readable file. On a first pass (no "Fichier") the default
// database is moved from the job folder, or copied from the program folder, into the documents
// folder (an existing file there is never replaced) and named in the INI file. Returns NomBase; empty
// when there is none and the open dialog is to be offered.
QString ChoisitBase(const QStringList& arguments);

} // namespace VolyraMain
