#include "app/main/sous_systemes.h"

#include "app/main/navigation.h"

namespace VolyraMain {

void EnregistreSousSystemes() {
    const ModVOLYRA::Enregistreur enregistre = EnregistreFenetre;
    // One line per subsystem, as each lands: VolyIns::EnregistreFenetres(enregistre);
    (void)enregistre;
}

} // namespace VolyraMain
