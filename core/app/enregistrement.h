#pragma once
// How the windows of a subsystem join the main window's navigation: each subsystem has one
// registration function, given the registrar, that puts in place the builder of each of its
// windows by the window's name; the main program calls every such function from one place
// (app/main/sous_systemes.cpp). No static object registers anything by itself: the linker
// would drop it from a static library.
#include <QString>
#include <functional>

class QWidget;

namespace ModVOLYRA {

// Builds the window, not shown; its single default instance is kept by the navigation.
using Fabrique = std::function<QWidget*()>;
// Puts the builder of the window of that name in place (an empty one removes it).
using Enregistreur = std::function<void(const QString& fenetre, Fabrique fabrique)>;

} // namespace ModVOLYRA
