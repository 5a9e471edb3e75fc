#pragma once
// The program's string table: captions and printed texts in French, English and Spanish, by
// number = language x 3000 + item (French 0, English 1, Spanish 2). The texts live in
// chaines.inc.
#include <QString>

// The chosen language x 3000 (0, 3000 or 6000): the base of every item number.
extern int BaseLangue;

namespace ModChaines {

constexpr int Francais = 0;
constexpr int Anglais = 1;
constexpr int Espagnol = 2;

// The text of that number; error 326 when the table has none (a programming slip, never data).
QString LoadResString(int id);
bool ExisteChaine(int id);
// The text of the item in the chosen language (BaseLangue + item).
QString Chaine(int item);

// The language index stored in the INI key "Langue": a text that is not a whole number reads
// as 0 (French), and so does a number outside 0 to 2.
int LangueDeTexte(const QString& texte);

} // namespace ModChaines
