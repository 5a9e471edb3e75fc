// One start of a program with a window that keeps its place (ModSizeFrm), on the display the
// environment names: the window is made, put back where it was saved, shown, framed by the window
// manager, then saved again as the program does when it ends. Writes "frame left top, inside left
// top" of the window once framed. "--faite" makes the window exist for the window system before
// it is put back, as a window that made its own handle does.
#include "core/app/geometrie.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool faite = app.arguments().contains(QStringLiteral("--faite"));
    QWidget f;
    f.setObjectName(QStringLiteral("Voly_Cycles"));
    f.resize(320, 200);
    if (faite) f.winId();
    ModSizeFrm::RestaureTaille(&f, true);
    f.show();
    // Framed as the user sees it (the window manager's frame extents known, the inside moved
    // below the frame's top by the title bar), and still for a moment: the manager has done its
    // placing. On a loaded machine the frame's margins can be known before the inside has moved:
    // until it has, the place read is the frame's for both.
    constexpr int Patience = 50000;
    QElapsedTimer t, calme;
    t.start();
    calme.start();
    QRect avant;
    bool prete = false;
    while (!prete && t.elapsed() < Patience) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        const bool encadree =
            f.windowHandle() && !f.windowHandle()->frameMargins().isNull() && f.geometry().y() > f.y();
        const QRect maintenant(f.pos(), f.geometry().topLeft());
        if (!encadree || maintenant != avant) {
            avant = maintenant;
            calme.restart();
        } else {
            prete = calme.elapsed() > 400;
        }
    }
    std::printf("%d %d, %d %d\n", f.x(), f.y(), f.geometry().x(), f.geometry().y());
    ModSizeFrm::SauveTaille(&f);
    if (!prete)
        std::fprintf(stderr, "window never framed with its inside below the frame's top in %d s\n",
                     Patience / 1000);
    return prete ? 0 : 3;
}
