#include "core/common/shelldoc.h"

#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace ModShellDoc {

QString MsgErreurShell;

bool OuvreDocument(const QString& cible, const QString&) {
    const bool adresse = cible.contains(QLatin1String("://")) ||
                         cible.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
    if (!adresse && !QFileInfo::exists(cible)) {
        MsgErreurShell = QStringLiteral("Fichier non trouvé");
        return false;
    }
    QString erreur;
    if (shell::OpenDocument(cible, &erreur)) return true;
    MsgErreurShell = QStringLiteral("Pas d'association enregistrée pour ce type de fichier");
    return false;
}

} // namespace ModShellDoc

namespace ModShellSynchrone {

namespace {

// Starts the program and waits for its end a second at a time, letting the windows repaint and
// react in between. False when it could not start.
bool lanceEtAttend(QProcess& processus, const QString& programme, const QStringList& arguments) {
    processus.setProgram(programme);
    processus.setArguments(arguments);
    processus.start();
    if (!processus.waitForStarted(10000)) return false;
    while (!processus.waitForFinished(1000)) {
        if (processus.state() == QProcess::NotRunning) break;
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
    }
    return true;
}

} // namespace

bool ShellSynchrone(const QString& programme, const QStringList& arguments) {
    QProcess processus;
    processus.setProcessChannelMode(QProcess::ForwardedChannels);
    return lanceEtAttend(processus, programme, arguments);
}

Resultat ShellSynchroneResultat(const QString& programme, const QStringList& arguments) {
    QProcess processus;
    processus.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    Resultat r;
    r.Lance = lanceEtAttend(processus, programme, arguments);
    if (!r.Lance) {
        r.Erreurs = processus.errorString();
        return r;
    }
    r.Code = processus.exitStatus() == QProcess::NormalExit ? processus.exitCode() : -1;
    r.Erreurs = QString::fromUtf8(processus.readAllStandardError()).trimmed();
    return r;
}

} // namespace ModShellSynchrone

namespace ShowOpenFile {

QString ShowOpen(QWidget*, const QString& dossier, const QString& titre, const QString& filtre, int flags) {
    static ui::FileRequest demande; // the filter chosen stays for the next dialog
    demande.initDir = dossier;
    demande.title = titre;
    demande.filter = filtre;
    demande.flags = flags;
    QString choix;
    if (!ui::dialogs().OpenFile(demande, choix)) return {};
    demande.fileName = choix;
    return choix.trimmed();
}

} // namespace ShowOpenFile

namespace ModSearchDir {

QString ChoixDossier(QWidget*, const QString& depart, const QString& titre) {
    QString choix;
    if (!ui::dialogs().ChooseFolder(depart, titre, choix)) return {};
    return choix;
}

} // namespace ModSearchDir
