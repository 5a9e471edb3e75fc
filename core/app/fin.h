#pragma once
// The open-database dialog, the messages of long runs and the single way out of the program.
#include <QFile>
#include <QString>

class QStatusBar;

namespace ModVOLYRA {

// Lets the user choose a show database in the main window's common dialog and opens it;
// NomBase changes only when a file was chosen.
void Ouvre();
// Saves the recent databases and the button page, unloads every window, stores the main
// window's place and state, logs "Fermeture Programme" and ends the process. Before the main
// window has loaded (the first-run wizards) there are no recent databases nor page to save.
void FinProgramme();
// A termination request (logout, shutdown, kill): the open modal boxes are closed, and so is
// every box that the closing code of a window opens meanwhile; then FinProgramme.
void FinSurDemande();

// The message file of a long run (the new-show initialisation), opened and closed by that run.
extern QFile NumFichierMessage;
// Shows the text in the first panel of the status bar and appends "time - text" to the message
// file; what cannot be written goes to the log instead.
void MessageSave(const QString& texte, QStatusBar* barre);
// The first panel of a status bar: its label named "Panel1", else its message.
void AfficheDansBarre(QStatusBar* barre, const QString& texte);

} // namespace ModVOLYRA
