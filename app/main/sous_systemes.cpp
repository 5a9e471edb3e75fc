/*
 * Passes one registration function, EnregistreFenetre, to the subsystems in turn, so that their
 * windows become known to the navigation of the main window. The subsystems receive it as a
 * parameter and so need no include of app/main. The last step fills a link of the veterinary
 * subsystem with a function defined here.
 */
#include "app/main/sous_systemes.h"

#include "app/awards/voly_rec.h"
#include "app/breeders/voly_ele.h"
#include "app/catalogue/voly_cat.h"
#include "app/counts/voly_com.h"
#include "app/judges/voly_jug.h"
#include "app/labels/fenetres.h"
#include "app/letters/frmsenddoc.h"
#include "app/lists/voly_gri.h"
#include "app/main/envoibase.h"
#include "app/main/navigation.h"
#include "app/numbering/voly_gen.h"
#include "app/races/voly_ani.h"
#include "app/registrations/voly_ins.h"
#include "app/sales/voly_ven.h"
#include "app/tables/voly_tab.h"
#include "app/veterinary/voly_vet.h"
#include "core/app/liens.h"

namespace VolyraMain {

void EnregistreSousSystemes() {
    const ModVOLYRA::Enregistreur enregistre = EnregistreFenetre;
    // One line per subsystem, as each lands.
    VolyraTables::EnregistreFenetres(enregistre);
    VolyraNumbering::EnregistreFenetres(enregistre);
    VolyraCatalogue::EnregistreFenetres(enregistre);
    VolyraRaces::EnregistreFenetres(enregistre);
    VolyraBreeders::EnregistreFenetres(enregistre);
    VolyraRegistrations::EnregistreFenetres(enregistre);
    VolyraJudges::EnregistreFenetres(enregistre);
    VolyraSales::EnregistreFenetres(enregistre);
    VolyraAwards::EnregistreFenetres(enregistre);
    VolyraLists::EnregistreFenetres(enregistre);
    VolyraCounts::EnregistreFenetres(enregistre);
    VolyraVeterinary::EnregistreFenetres(enregistre);
    VolyraLetters::EnregistreFenetres(enregistre);
    VolyraLabels::EnregistreFenetres(enregistre);
    // The lambda runs when the link is called, not at registration, so InfoBase may depend on a
    // database opened later.
    ModVOLYRA::LiensVeterinaire().InfoBase = [] { return InfoBase(); };
}

} // namespace VolyraMain
