#pragma once
// Qt's own texts (the buttons and labels of the open, save, print and font dialogs and of the
// input boxes) in the program's language.
namespace ui {

// 0 French, 1 English, 2 Spanish; replaces the language loaded before. False when Qt's
// translation of that language is not installed: the dialogs then speak English.
bool ChargeTraductionsQt(int langue);

} // namespace ui
