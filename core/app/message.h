#pragma once
// The program's own message box: French buttons, above every other window, and a trace of the
// question and of the answer in the monthly log.
#include <QSize>
#include <QString>

namespace ModVOLYRA {

// Style 0 "Ok" (6), 4 "Oui" 6 / "Non" 7, 2 "Abandonner" 3 / "Réessayer" 4 / "Ignorer" 5. The
// answer is also left in Reponse; closing the box gives the safe answer of the style.
int RepMsg(const QString& message, const QString& titre, int style);

// The size of FrmMessage, in twips, for a label of that size: 4770 wide unless the label needs
// more (label + 500 above 5160), and the label's height + 1200 high.
QSize TailleFrmMessage(int largeurLabel, int hauteurLabel);

} // namespace ModVOLYRA
