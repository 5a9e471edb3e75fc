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
    // Framed, and still for a moment: the window manager has done its placing.
    QElapsedTimer t, calme;
    t.start();
    calme.start();
    QRect avant;
    while (t.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        const bool encadree = f.windowHandle() && !f.windowHandle()->frameMargins().isNull();
        const QRect maintenant(f.pos(), f.geometry().topLeft());
        if (!encadree || maintenant != avant) {
            avant = maintenant;
            calme.restart();
        } else if (calme.elapsed() > 400) {
            break;
        }
    }
    std::printf("%d %d, %d %d\n", f.x(), f.y(), f.geometry().x(), f.geometry().y());
    ModSizeFrm::SauveTaille(&f);
    return t.elapsed() < 10000 ? 0 : 3;
}
