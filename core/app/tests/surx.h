#pragma once
// What a program run by the tests on a virtual X server (ecranx.h) does as its user would, and
// what it reads of the window manager: a real click through the server, a window's X id, the
// manager's stacking order, and a wait that keeps the events turning.
#include <QApplication>
#include <QElapsedTimer>
#include <QLibrary>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QWindow>

// The click of a user at a place of the screen, through the X server's test extension (loaded
// where it runs).
inline bool CliqueX(QPoint ecran) {
    using Ouvre = void* (*)(const char*);
    using Mouvement = int (*)(void*, int, int, int, unsigned long);
    using Bouton = int (*)(void*, unsigned int, int, unsigned long);
    using Vide = int (*)(void*);
    QLibrary x11(QStringLiteral("X11"), 6), xtst(QStringLiteral("Xtst"), 6);
    auto ouvre = reinterpret_cast<Ouvre>(x11.resolve("XOpenDisplay"));
    auto vide = reinterpret_cast<Vide>(x11.resolve("XFlush"));
    auto ferme = reinterpret_cast<Vide>(x11.resolve("XCloseDisplay"));
    auto bouge = reinterpret_cast<Mouvement>(xtst.resolve("XTestFakeMotionEvent"));
    auto bouton = reinterpret_cast<Bouton>(xtst.resolve("XTestFakeButtonEvent"));
    if (!ouvre || !vide || !ferme || !bouge || !bouton) return false;
    void* d = ouvre(nullptr);
    if (!d) return false;
    bouge(d, -1, ecran.x(), ecran.y(), 0);
    bouton(d, 1, 1, 50);
    bouton(d, 1, 0, 50);
    vide(d);
    ferme(d);
    return true;
}

// The X id of a window, as the manager's lists give it ("0x1e00007").
inline QString IdX(const QWidget* w) {
    return QStringLiteral("0x") +
           QString::number(w->windowHandle() ? w->windowHandle()->winId() : w->winId(), 16);
}

// The manager's windows from the bottom to the top.
inline QStringList PileX() {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {"-root", "_NET_CLIENT_LIST_STACKING"});
    xprop.waitForFinished(10000);
    return QString::fromLatin1(xprop.readAllStandardOutput())
        .section('#', 1)
        .remove(',')
        .split(' ', Qt::SkipEmptyParts);
}

// Pumps events until `fait` holds or `ms` have gone by.
template <class F> bool Attend(F fait, int ms) {
    QElapsedTimer t;
    t.start();
    while (!fait()) {
        if (t.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
