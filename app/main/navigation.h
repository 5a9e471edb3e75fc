#pragma once
// The entries of the main window that open the data windows: for each menu entry and tab button,
// the window it opens, the mode global it writes first, the window state it asks for and whether
// the window is modal. Windows are reached by name through their single default instance; a
// window whose subsystem has not landed yet answers with a plain notice.
#include "core/app/enregistrement.h"

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace VolyraMain {

enum class EtatFenetre { Tel, Normal, Maximise }; // Tel: the window's own designed state

struct Entree {
    QString nom;     // menu entry, or the button with a code of its own
    QString fenetre; // the window's name
    QString legende; // the window's caption, for the notice
    bool sablier = true;
    EtatFenetre etat = EtatFenetre::Tel;
    bool modal = false;
    bool minimisePrincipale = false; // the numbering window: the main window waits minimised
    std::function<void()> ecritMode; // the mode global written before showing
    std::function<QString()> mode;   // the mode the window reads when it loads; empty for none
};

// Every navigation entry, menus first.
const std::vector<Entree>& Entrees();
const Entree* EntreeDe(const QString& nom);
// The menu entry that a tab button runs ("CmdTable" runs "MnuMainTab"); the button itself when
// it has a code of its own; "" for a name that is no navigation button.
QString MenuDuBouton(const QString& bouton);
// Every button name of the three pages and CmdMemo.
QStringList Boutons();

// The window of that name, built by its subsystem. None yet for a window that has not landed.
using Fabrique = ModVOLYRA::Fabrique;
Fabrique FabriqueDe(const QString& fenetre);
// Puts a window's builder in place (the subsystems' registration functions, through
// EnregistreSousSystemes, and tests); an empty one removes it.
void EnregistreFenetre(const QString& fenetre, Fabrique fabrique);
// The open default instance, or none.
QWidget* Instance(const QString& fenetre);

// The notice shown for a window that is not available yet.
QString TexteNonDisponible(const QString& legende);

// Runs the entry: hourglass, mode global, window state, show (modal or not). A window open in
// another mode than the one asked is closed and loaded again in the new mode; a window open in
// the same mode runs its load again (ModVOLYRA::ChargeAChaqueOuverture) before it is shown.
void Ouvre(const QString& nom, QWidget* principale);

} // namespace VolyraMain
