// Volyra4, the main program.
#include "app/main/frmmessage.h"
#include "app/main/frmparametrage.h"
#include "app/main/frmshortcut.h"
#include "app/main/sous_systemes.h"
#include "app/main/volyra.h"
#include "core/app/demarrage.h"
#include "core/app/fin.h"
#include "core/common/installation.h"
#include "platform/ui/forme.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

// A termination request (logout, shutdown, kill) ends the program as "Quitter" does, so that
// the recent databases and the button page are saved and the log is closed; the boxes open at
// that moment (the first-run wizards, a question) are closed first. The handler only writes a
// byte: the end runs in the event loop, which every modal box keeps running.
void EndOnSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [notifier] {
        char c = 0;
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &c, 1);
        notifier->setEnabled(false); // one end, however many requests
        ModVOLYRA::FinSurDemande();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ModInstallation::DemarreProgramme();
    // No display name: the system would add it to every window title.
    QApplication::setApplicationName(QStringLiteral("Volyra4"));
    // The program's own message box answers every RepMsg.
    VolyraMain::EnregistreSousSystemes();
    static VolyraMain::DialoguesVolyra dialogues;
    ui::InstallDialogs(&dialogues);
    const QStringList arguments = app.arguments().mid(1);
    EndOnSignals();
    ModVOLYRA::AssistantsPremierPassage = [] {
        frmParametrage dossiers;
        dossiers.exec();
        frmShortCut raccourcis;
        raccourcis.exec();
    };
    const bool lance = ModVOLYRA::Main([&] {
        auto* fenetre = new VOLYRA;
        fenetre->setAttribute(Qt::WA_DeleteOnClose);
        fenetre->show();
        fenetre->Form_Load(arguments);
    });
    if (!lance) return 0;
    return app.exec();
}
