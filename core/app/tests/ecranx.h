#pragma once
// A virtual X server with a window manager, for the tests of what the user sees on a real screen.
#include "platform/shell/shell.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QWindow>

// A virtual X server with a window manager that frames its windows (a title bar above each),
// for as long as the object lives.
class EcranX {
public:
    EcranX() {
        const QString xvfb = shell::FindOnPath("Xvfb"), wm = shell::FindOnPath("openbox");
        if (xvfb.isEmpty() || wm.isEmpty()) return;
        for (int n = 90 + static_cast<int>(QCoreApplication::applicationPid() % 400), essais = 0; essais < 20;
             ++n, ++essais) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
                QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            serveur_.start(
                xvfb, {QStringLiteral(":%1").arg(n), "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
            if (!serveur_.waitForStarted(5000)) return;
            for (int i = 0; i < 100 && serveur_.state() == QProcess::Running &&
                            !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n));
                 ++i)
                QThread::msleep(50);
            if (serveur_.state() != QProcess::Running) continue; // taken meanwhile
            affichage_ = QStringLiteral(":%1").arg(n);
            break;
        }
        if (affichage_.isEmpty()) return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", affichage_);
        gestionnaire_.setProcessEnvironment(env);
        // The manager runs its start command once it has taken the screen.
        const QString pret = dossier_.filePath("pret");
        gestionnaire_.start(wm, {"--startup", shell::FindOnPath("touch") + " " + pret});
        bool ok = gestionnaire_.waitForStarted(5000);
        for (int i = 0; ok && i < 600 && !QFile::exists(pret); ++i) QThread::msleep(50);
        if (!ok || !QFile::exists(pret)) affichage_.clear();
    }
    ~EcranX() {
        for (QProcess* p : {&gestionnaire_, &serveur_}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }
    const QString& Affichage() const { return affichage_; }

private:
    QTemporaryDir dossier_;
    QProcess serveur_, gestionnaire_;
    QString affichage_;
};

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

// The click of a user at a place of the screen, through the X server's test extension (loaded
// where it runs).
inline bool Clique(QPoint ecran) {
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

// The X id of a window, as the window manager lists it.
inline QString IdX(const QWidget* w) {
    return QStringLiteral("0x") +
           QString::number(w->windowHandle() ? w->windowHandle()->winId() : w->winId(), 16);
}

// The window manager's stacking order, from bottom to top.
inline QStringList PileX() {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {"-root", "_NET_CLIENT_LIST_STACKING"});
    xprop.waitForFinished(10000);
    return QString::fromLatin1(xprop.readAllStandardOutput())
        .section('#', 1)
        .remove(',')
        .split(' ', Qt::SkipEmptyParts);
}
