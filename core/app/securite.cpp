#include "ouverture.h"

namespace ModVOLYRA {

// The protectable options and their controls belong to the main window's menus; until those
// exist there is nothing to list or to hide.
void ChargeListeSecurite() {}
void Securite(bool) {}

} // namespace ModVOLYRA
