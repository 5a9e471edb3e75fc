#pragma once
// Qt's own texts (the buttons and labels of the open, save, print and font dialogs and of the
// input boxes) in the program's language.
namespace ui {

// 0 French, 1 English, 2 Spanish; replaces the language loaded before. False when Qt's
// translation of that language is not installed: the dialogs then speak English.
bool ChargeTraductionsQt(int langue);

// What every program does first, right after creating its application: the designs' fonts (for
// a program with windows) and Qt's own texts in French, so that the standard buttons and dialogs
// of every tool speak French ("Annuler", not "Cancel"). The main program changes the language
// later when its settings ask for another.
void PrepareProgramme();

} // namespace ui
