#pragma once
// The lock database TestLook.Exp beside the show database, shared by the stations of one
// folder so that two of them never sell the same cage at once.
#include <QString>

namespace ModVOLYRA {

// Opens NomTestLook into DbLook and RsLook (index "NCage"), creating the file when missing and
// replacing it when it comes from a later layout. Failures go to the caller.
void OuvreTestLook();
// Creates the lock database at the path and closes it; the file must not exist.
void Creation_Base_TestLook(const QString& chemin);

} // namespace ModVOLYRA
