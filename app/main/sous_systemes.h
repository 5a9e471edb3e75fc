#pragma once
// The one place where the windows of every subsystem join the main window's navigation.
#include "core/app/enregistrement.h"

namespace VolyraMain {

// Runs the registration function of every subsystem; the program calls it once before its main
// window loads. Windows of subsystems not landed yet answer with the notice.
void EnregistreSousSystemes();

} // namespace VolyraMain
