#pragma once
// Steps whose failure must not stop the ones after them (closing windows and databases, changing
// the state of the main window): the failure is swallowed, but never silently.
#include <QString>
#include <functional>

namespace ModVOLYRA {

// Runs etape; a failure is written to the monthly log with the routine's name, its number and
// its text, and the caller goes on. True when the step ran to its end.
bool SansErreur(const QString& routine, const std::function<void()>& etape);

} // namespace ModVOLYRA
