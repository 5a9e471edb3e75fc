#pragma once
// The menu items and tab buttons of the main window as the protection and enabling rules reach
// them: by object name, under the main window (Principale). A menu item is a QAction or a QMenu
// (its menu entry), a tab button any widget; several objects may share one name (MnuFiles).
#include <QString>

class QObject;

namespace ModVOLYRA {

// The object tree of the main window; none when the main window is not a QObject.
QObject* RacineControles();
// Visible and Enabled of every control of that name; false when there is none.
bool ChangeVisible(const QString& nom, bool visible);
bool ChangeActif(const QString& nom, bool actif);
bool EstVisible(const QString& nom); // as set, whether or not the window is shown
bool EstActif(const QString& nom);
// Page `index` of the page control `nom` (OngMnu) shown or hidden.
bool ChangeVisiblePage(const QString& nom, int index, bool visible);

// Enables the main window's items for a database open (true) or not, and by the numbering state.
void ActiveMenus(bool actif);
// The cage numbering is offered: once while it is protected, else once it is done.
bool NumerotationOfferte();
// The cages are numbered under protection but the managed collections are not: the numbering
// window is offered for the collections alone, so that the catalogue can be made.
bool CollectionsSeules();

} // namespace ModVOLYRA
