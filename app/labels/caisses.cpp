#include "app/labels/caisses.h"

namespace Voly_Eti {

Requete RequeteCaisses(const OptionsCaisses&) {
    return {};
}
ColonnesListe ColonnesCaisses() {
    return {};
}
std::vector<QStringList> Print_Caisse1(dao::Database&, const OptionsCaisses&, const SuiviLecture&) {
    return {};
}
int EtiquettesCaisses(const std::vector<QStringList>&) {
    return 0;
}
int Print_Caisse2(const std::vector<QStringList>&, const Modele&, const std::vector<Champ>&,
                  const std::function<bool()>&) {
    return 0;
}

} // namespace Voly_Eti
