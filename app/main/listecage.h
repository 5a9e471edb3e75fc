#pragma once
// The printed list of the cages for setting up the hall ("Liste cage pour montage"): every
// registered cage of a known race in cage-number order, with its type, race, size and rings.
#include <QString>

class QWidget;

namespace VolyraMain {

// Column boundaries B1 to B4, whole millimetres from the paper's left edge, for a printable
// width in twips and the left margin in millimetres (halves to even).
struct Colonnes {
    int B1 = 0, B2 = 0, B3 = 0, B4 = 0;
};
Colonnes CalculeColonnes(double largeurTwips, int marge);

// Asks for the printer, then prints the list while the progress window runs; the main window is
// disabled meanwhile. The progress window's cancel stops the list and nothing is printed.
void MnuGenLst_Click(QWidget* principale);

} // namespace VolyraMain
