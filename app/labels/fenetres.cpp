/*
 * Supplies the factory that builds a new label window on each call.
 */
#include "app/labels/fenetres.h"

#include "app/labels/voly_eti.h"

namespace VolyraLabels {

void EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre) {
    enregistre(QStringLiteral("Voly_Eti"), [] { return new Voly_Eti::Fenetre; });
}

} // namespace VolyraLabels
