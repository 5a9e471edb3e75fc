/*
 * Opens documents and addresses with the desktop's program, runs other programs to their end, and
 * shows the file and folder dialogs. Both synchronous starts go through one helper, which prepares
 * the QProcess and chooses who decides whether the wait goes on; they then read its integer
 * outcome, where zero or more is an exit code.
 */
#include "core/common/shelldoc.h"

#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace ModShellDoc {

QString MsgErreurShell;

bool OuvreDocument(const QString& cible, const QString&) {
    // "://" counts wherever it stands, "mailto:" only at the start and in any case. Such a target
    // skips the existence test, which would refuse it since it is not a path.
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

// Outside a window's busy state the windows are kept alive all the same, and nothing stops the
// program.
class FenetresVivantes final : public shell::Waiting {
public:
    bool KeepGoing() override { return true; }
};

// Starts the program and waits for its end, the windows repainting and reacting meanwhile;
// the wait's outcome (shell::StartAndWait).
int lanceEtAttend(QProcess& processus, const QString& programme, const QStringList& arguments,
                  QString* erreur) {
    processus.setProgram(programme);
    processus.setArguments(arguments);
    FenetresVivantes vivantes;
    // Null outside a busy state; the local object then answers, and it lives until StartAndWait
    // has returned.
    shell::Waiting* attente = shell::CurrentWaiting();
    return shell::StartAndWait(processus, erreur, attente ? attente : &vivantes);
}

// A stopped program did start, so Stopped passes although it is no exit code.
bool lance(int code) {
    return code >= 0 || code == shell::Stopped;
}

} // namespace

bool ShellSynchrone(const QString& programme, const QStringList& arguments) {
    QProcess processus;
    processus.setProcessChannelMode(QProcess::ForwardedChannels);
    return lance(lanceEtAttend(processus, programme, arguments, nullptr));
}

Resultat ShellSynchroneResultat(const QString& programme, const QStringList& arguments) {
    QProcess processus;
    // Only standard output is forwarded: the error output must stay in the QProcess for the read
    // below.
    processus.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    Resultat r;
    QString erreur;
    const int code = lanceEtAttend(processus, programme, arguments, &erreur);
    r.Arrete = code == shell::Stopped;
    // A crash gives a negative code, as a failed start does; the exit status tells them apart.
    r.Lance = lance(code) || processus.exitStatus() == QProcess::CrashExit;
    if (!r.Lance) {
        r.Erreurs = erreur;
        return r;
    }
    r.Code = code;
    r.Erreurs = QString::fromUtf8(processus.readAllStandardError()).trimmed();
    return r;
}

} // namespace ModShellSynchrone

namespace ShowOpenFile {

QString ShowOpen(QWidget*, const QString& dossier, const QString& titre, const QString& filtre, int flags) {
    // A cancel returns before fileName changes, so the last accepted choice stays.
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
