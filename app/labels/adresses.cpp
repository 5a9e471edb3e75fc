#include "app/labels/adresses.h"

namespace Voly_Eti {

Requete RequeteAdresses(const OptionsAdresses&) {
    return {};
}
ColonnesListe ColonnesAdresses() {
    return {};
}
std::vector<QStringList> Print_Adresse1(dao::Database&, const OptionsAdresses&, const SuiviLecture&) {
    return {};
}
int Print_Adresse2(const std::vector<QStringList>&, const Modele&, const std::vector<Champ>&,
                   const std::function<bool()>&) {
    return 0;
}

} // namespace Voly_Eti
