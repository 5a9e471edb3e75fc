/*
 * Runs a program as a child process driven by a preloaded pilot, and collects what became of it.
 * Lance writes the actions into a script in the temporary folder and hands the paths of script and
 * report to the child through its environment. Fini must come next, since the exit code and a
 * complete report exist only once the process has ended; Rapport then reads the file afresh at
 * each call.
 */
#include "core/testkit/programme.h"

#include "platform/dao/dao.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <cerrno>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testkit {

namespace {

// Takes every capability off the process, for it and for what it starts (the bounding set bounds
// what an exec gives back to uid 0). Only system calls: it runs between fork and exec. False when
// one is kept.
bool sansCapacites() {
    bool ok = true;
    // EINVAL only means that the running kernel does not know this number, so it is no failure; a
    // refusal for want of CAP_SETPCAP is. The bounding set goes first because the capset below
    // takes CAP_SETPCAP away too.
    for (int cap = 0; cap < 64; ++cap)
        if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0 && errno != EINVAL) ok = false;
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct tete{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 splits each set over two 32-bit halves, hence two elements; all zero empties the
    // effective, permitted and inheritable sets.
    __user_cap_data_struct aucune[2] = {};
    if (::syscall(SYS_capset, &tete, aucune) != 0) ok = false;
    return ok && ::prctl(PR_CAPBSET_READ, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
           ::prctl(PR_CAPBSET_READ, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0;
}

} // namespace

QString Programme::PourquoiPasDroitsOrdinaires() {
    const pid_t pid = ::fork();
    if (pid < 0) return QStringLiteral("fork failed");
    // The drop cannot be undone, so it is tried in a throwaway child. _exit skips the exit
    // handlers and buffers inherited from the test process.
    if (pid == 0) ::_exit(sansCapacites() ? 0 : 1);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) && WEXITSTATUS(status) == 0
               ? QString()
               : QStringLiteral("the capabilities cannot be dropped here (no CAP_SETPCAP)");
}

Programme::Programme(const QString& nom) : programme_(QStringLiteral(VOLYRA_BIN_DIR "/") + nom) {}

Programme::~Programme() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(10000);
}

bool Programme::Lance(const QStringList& arguments, const QStringList& actions) {
    const QString script = dossier_.filePath(QStringLiteral("script"));
    QFile f(script);
    if (f.open(QIODevice::WriteOnly | QIODevice::Text)) f.write(actions.join(QLatin1Char('\n')).toUtf8());
    // Closing flushes the script to disk before the child can read it.
    f.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VOLYRA_PILOTE));
    env.insert(QStringLiteral("VOLYRA_PILOTE"), script);
    env.insert(QStringLiteral("VOLYRA_PILOTE_RAPPORT"), dossier_.filePath(QStringLiteral("rapport")));
    // Under AddressSanitizer the preloaded pilot comes before the sanitizer's runtime.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    // Options already set are kept and this one is appended: "detect_leaks=0" becomes
    // "detect_leaks=0:verify_asan_link_order=0".
    env.insert(QStringLiteral("ASAN_OPTIONS"), (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) +
                                                   QStringLiteral("verify_asan_link_order=0"));
    if (!cheminsEnTete.isEmpty())
        env.insert(QStringLiteral("PATH"), cheminsEnTete.join(QDir::listSeparator()) + QDir::listSeparator() +
                                               env.value(QStringLiteral("PATH")));
    process_.setProcessEnvironment(env);
    if (droitsOrdinaires)
        process_.setChildProcessModifier([] {
            // Runs in the child just before exec: if a capability stays, the child ends with code
            // 126 and the program never runs with it.
            if (!sansCapacites()) ::_exit(126);
        });
    process_.start(programme_, arguments);
    return process_.waitForStarted(30000);
}

bool Programme::Fini() {
    // Only a program that stays running reaches this deadline.
    if (process_.waitForFinished(60000)) return true;
    process_.kill();
    process_.waitForFinished(10000);
    return false;
}

QStringList Programme::Rapport() const {
    QFile f(dossier_.filePath(QStringLiteral("rapport")));
    // With no report file the list is empty, so ToutFait is false.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Reading the error output consumes it: a second call shows only what arrived since.
std::string Programme::Trace() {
    return (QStringLiteral("rapport du pilote :\n  ") + Rapport().join(QStringLiteral("\n  ")) +
            QStringLiteral("\nsortie d'erreur :\n") + QString::fromLocal8Bit(process_.readAllStandardError()))
        .toStdString();
}

bool ShowLibre(const QString& path) {
    try {
        // Closed at once, so that the probe itself does not hold the database. Whichever
        // dao::Error the opening throws counts as not free.
        dao::DBEngine::OpenDatabase(path, true).Close();
        return true;
    } catch (const dao::Error&) {
        return false;
    }
}

} // namespace testkit
