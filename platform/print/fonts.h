#pragma once
// The Qt font of a printer font, shared by the measures and the painting devices so that both
// see the same font.
#include "platform/print/printer.h"

#include <QFont>

namespace print::detail {

// Arial, Times New Roman and the other names of the layouts resolve to the metric-compatible
// Liberation families.
QFont QtFont(const PrintFont& font);

// Throws Error 482 when no graphical application exists (fonts cannot be read without one).
void RequireGuiApplication();

} // namespace print::detail
