#pragma once
// The work database WorkInscription.MDB of the station, in the job folder.
#include <QString>

namespace ModVOLYRA {

QString CheminTravail();
// Opens the work database into DbTravail and its four recordsets, creating it when missing and
// rebuilding it when older than its layout or missing a table (its rows are then lost). An error
// that cannot be repaired is shown and the result is false, TravailOuvert false.
bool OuvreFichierTravail();
// Closes the work database and its recordsets; TravailOuvert false.
void FermeFichierTravail();
// Creates the work database and closes it; the file must not exist. False when not created.
bool Creation_Base_Travail();

} // namespace ModVOLYRA
