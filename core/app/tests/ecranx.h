#pragma once
// A virtual X server with a window manager, for the tests of what the user sees on a real screen.
#include "platform/shell/shell.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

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
