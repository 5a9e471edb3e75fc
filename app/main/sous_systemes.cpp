#include "app/main/sous_systemes.h"

#include "app/main/navigation.h"
#include "app/registrations/voly_ins.h"
#include "app/tables/voly_tab.h"

namespace VolyraMain {

void EnregistreSousSystemes() {
    const ModVOLYRA::Enregistreur enregistre = EnregistreFenetre;
    // One line per subsystem, as each lands.
    VolyraTables::EnregistreFenetres(enregistre);
    VolyraRegistrations::EnregistreFenetres(enregistre);
}

} // namespace VolyraMain
