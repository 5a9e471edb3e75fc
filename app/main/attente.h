#pragma once
// STAND-INS, to be removed when the core services hold them: shared state of the main program
// that the core does not declare yet (print font, mode globals, base-36 digits). They live in their own
// namespace so that the core's own definitions can arrive without a clash; the main window is
// then pointed at them.
#include <QString>
#include <QWidget>
#include <array>

namespace VolyraMain::Attente {

// Font for printing and for the title block (INI "Police", "PoliceSize").
extern QString NomPolice;
extern int TaillePolice;

// Mode globals that the main window writes just before it shows a window.
extern QString TypeEtiquette; // "1" to "6"
extern int TypeLettre;        // 1 confirmation, 2 cage return
extern bool ControleAffectation;
extern bool RecompenseNonSaisie;
extern bool AnimauxDepuisMenu;
extern bool SaisieInscription; // Voly_Bague.SaisieInscription

// "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ" and its characters one by one.
extern QString ChiffresBase36;
extern std::array<QChar, 35> TabChiffresBase36;

} // namespace VolyraMain::Attente
