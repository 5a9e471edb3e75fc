#pragma once
// The windows of the label subsystem in the main window's navigation.
#include "core/app/enregistrement.h"

namespace VolyraLabels {
// Puts the label window "Voly_Eti" in the navigation: the main window's label entries set
// TypeEtiquette, then open it.
void EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre);
} // namespace VolyraLabels
