// Placeholder printers until the letters are drawn: they print nothing.
#include "app/letters/reglages.h"

namespace VolyraLetters {

std::optional<double> ColonneLettre::mm() const {
    bool ok = false;
    const double v = QString(largeur).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

int Imprime_Confirm(dao::Database&, const ReglagesLettre&, const LettreCourante&, EtatLettres&,
                    std::optional<int>, const QString&) {
    return 0;
}
int Imprime_Retour(dao::Database&, const ReglagesLettre&, const LettreCourante&, EtatLettres&,
                   std::optional<int>, const QString&) {
    return 0;
}

} // namespace VolyraLetters
