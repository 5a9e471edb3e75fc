#pragma once
// The work database WorkInscription.MDB of the station, in the job folder.
#include <QString>

#include <functional>

namespace ModVOLYRA {

QString CheminTravail();
// Opens the work database into DbTravail and its four recordsets, creating it when missing. A
// file of an older layout, or missing a table or a field, is brought up to date in place and
// keeps its rows (the mail queue, a registration kept); one older than any layout this program
// made, or unreadable, is made again. An error that cannot be repaired is shown and the result
// is false, TravailOuvert false (a failed upgrade leaves the file as it was).
bool OuvreFichierTravail();
// Closes the work database and its recordsets; TravailOuvert false.
void FermeFichierTravail();
// Creates the work database and closes it; the file must not exist. False when not created.
bool Creation_Base_Travail();

// Test seam: called during an upgrade, once every table and field is added and before it is kept.
extern std::function<void()> PointMiseAJour;

} // namespace ModVOLYRA
