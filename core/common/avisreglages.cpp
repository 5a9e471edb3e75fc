/*
 * Shows one box per settings file and remembers, for the life of the process, which files were
 * told and whether one was unreadable. The functions share one mutex-guarded state, created at
 * first use.
 */
#include "core/common/avisreglages.h"

#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSet>

namespace ModAvisReglages {

namespace {
struct Etat {
    QMutex mutex;
    QSet<QString> dits;
    bool nonLus = false;
};
Etat& etat() {
    static Etat e;
    return e;
}
} // namespace

void Dit(const QString& fichier, const QString& texte, bool illisible) {
    Etat& e = etat();
    {
        // The file is marked under the lock, which is released before the box: a call made while
        // it is open returns instead of deadlocking.
        QMutexLocker l(&e.mutex);
        if (e.dits.contains(fichier)) return;
        e.dits.insert(fichier);
        e.nonLus = e.nonLus || illisible;
    }
    ui::dialogs().MsgBox(texte, ui::vbOKOnly + ui::vbCritical, QCoreApplication::applicationName());
}

bool Dit(const QString& fichier) {
    Etat& e = etat();
    QMutexLocker l(&e.mutex);
    return e.dits.contains(fichier);
}

bool NonLus() {
    Etat& e = etat();
    QMutexLocker l(&e.mutex);
    return e.nonLus;
}

QString TexteNonLus(const QString& programme) {
    return QStringLiteral("Les réglages de Volyra ne pouvant être lus, ") + programme +
           QStringLiteral(" ne sait quelle base de donnée ouvrir : il s'arrête.");
}

} // namespace ModAvisReglages
