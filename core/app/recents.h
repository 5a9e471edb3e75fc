#pragma once
// Recent databases, the title block of the main window and the unloading of every window.
#include <QString>

class QWidget;

namespace ModVOLYRA {

// Moves NomBase into slot 0 of FichiersRecents (exact comparisons).
void MajFichiersRecents();
// Adds a recent-file menu entry for the path unless one exists.
void AjouteFichierRecent(const QString& chemin);
// The entry of that path is gone from the menu: a later AjouteFichierRecent adds it again.
void OublieFichierRecent(const QString& chemin);
// Rewrites the title block and the status bar of the main window.
void AfficheTitre();
// The title block's text for these counts.
QString TexteTitre(const QString& association, long animaux, long eleveurs, long engages, long cages);

} // namespace ModVOLYRA

namespace ModFonction {

// Windows of the main program note themselves here when they load, so that the end of the
// program can unload them from the last loaded to the first.
void FenetreChargee(QWidget* fenetre);
int FenetresChargees();
// Unloads every window, each running its own closing code; a window that refuses stays. Called
// from elsewhere than the program end, it ends the process when at most one window is left.
void FermeTout(bool depuisFinProgramme = false);

} // namespace ModFonction
