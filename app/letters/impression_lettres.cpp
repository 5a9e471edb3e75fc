// Placeholder printers until the letters are drawn: they print nothing.
#include "app/letters/reglages.h"

namespace VolyraLetters {

int Imprime_Confirm(dao::Database&, const ReglagesLettre&, const LettreCourante&, EtatLettres&,
                    std::optional<int>, const QString&) {
    return 0;
}
int Imprime_Retour(dao::Database&, const ReglagesLettre&, const LettreCourante&, EtatLettres&,
                   std::optional<int>, const QString&) {
    return 0;
}

} // namespace VolyraLetters
