#pragma once
// The printed breeder list: one line per breeder (number, title and name, telephones, address)
// grouped by the initial of the name, under a page header with the association and the date.
#include "app/breeders/eleveurs.h"

#include <QString>
#include <functional>
#include <vector>

namespace VolyraBreeders {

struct OptionsListe {
    QString Marge;  // left margin in millimetres, as typed
    QString Espace; // space between the last telephone and the address, in millimetres
    bool Bureau = false;
    bool Portable = false;
    bool Fax = false;
};

// Millimetres as typed, in twips (a half to the even neighbour); not a number gives 0.
long MillimetresEnTwips(const QString& texte);
// Whether a telephone value is printed: not empty, and not a number at most zero.
bool TelephoneImprime(const QString& valeur);

// Prints the rows that have a name on the program's printer, which the printer dialog set up;
// `continuer` runs after each breeder (events, cancel question) and stops the list with false.
// The document is ended with the pages printed so far.
void ImprimeListe(const std::vector<LigneEleveur>& lignes, const OptionsListe& o,
                  const std::function<bool()>& continuer);

} // namespace VolyraBreeders
