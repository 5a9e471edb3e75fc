/*
 * Gives the programs their desktop and system services on Linux: folders, lookups without regard
 * to case, running programs, opening documents, system facts and the instance lock. FindProgram
 * and OpenDocument pass names through ResolveCase before they test the disk. RunAndWait hands its
 * process to StartAndWait, which blocks or, under a Waiting and with an application object, turns
 * the event loop and can end the program's whole process group. The waitings in force form a stack
 * for each thread, which WaitingScope fills and empties. Where a function takes an error pointer,
 * it may be null.
 */
#include "platform/shell/shell.h"
#include "platform/sidefile/sidefile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace shell {

namespace {

QString firstLocation(QStandardPaths::StandardLocation loc) {
    return QStandardPaths::writableLocation(loc);
}

// Stops at one character, so "/" stays the root instead of becoming empty; "/opt//" gives "/opt".
QString withoutTrailingSeparator(QString p) {
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    return p;
}

} // namespace

QString DossierSpecial(int csidl) {
    QString path;
    switch (csidl) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
        path = firstLocation(QStandardPaths::DesktopLocation);
        break;
    case CSIDL_PROGRAMS:
        path = firstLocation(QStandardPaths::ApplicationsLocation);
        break;
    case CSIDL_PERSONAL:
        path = firstLocation(QStandardPaths::DocumentsLocation);
        break;
    case CSIDL_STARTUP:
        path = firstLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
        break;
    case CSIDL_COMMON_PROGRAMS:
        path = QStringLiteral("/usr/share/applications");
        break;
    case CSIDL_COMMON_DESKTOPDIRECTORY:
        // The XDG folders know no desktop shared by all users, so the user's own one answers.
        path = firstLocation(QStandardPaths::DesktopLocation);
        break;
    case CSIDL_APPDATA:
        path = firstLocation(QStandardPaths::GenericConfigLocation);
        break;
    case CSIDL_LOCAL_APPDATA:
        path = firstLocation(QStandardPaths::GenericDataLocation);
        break;
    case CSIDL_MYPICTURES:
        path = firstLocation(QStandardPaths::PicturesLocation);
        break;
    case CSIDL_PROGRAM_FILES:
        path = QStringLiteral("/opt");
        break;
    case CSIDL_COMMON_DOCUMENTS:
        path = firstLocation(QStandardPaths::PublicShareLocation);
        break;
    default:
        return QString();
    }
    return withoutTrailingSeparator(path);
}

QString ProgramFolder() {
    QString dir;
    // applicationDirPath needs the application object. Without one the folder comes from
    // /proc/self/exe, a link to the running executable, which is followed before the file name is
    // cut off.
    if (QCoreApplication::instance()) {
        dir = QCoreApplication::applicationDirPath();
    } else {
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        dir = QFileInfo(dir).absolutePath();
    }
    // The root already ends with its slash.
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir;
}

Version ProgramVersion() {
    return Version{VOLYRA_VERSION_MAJOR, VOLYRA_VERSION_MINOR, VOLYRA_VERSION_REVISION};
}

// With /data/clients on the disk, "/Data/CLIENTS" does not exist as written: the listing of "/"
// gives data, the listing of "/data/" gives clients, and the result is "/data/clients".
QString ResolveCase(const QString& path) {
    if (path.isEmpty() || QFileInfo::exists(path)) return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const bool trailing = path.endsWith(QLatin1Char('/'));
    // The split drops doubled slashes and also the first and last ones, which is why those two
    // were noted before it.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const QString exact = current + part;
        QString found;
        // A component that exists as written wins over one that differs in case. "." and ".." are
        // taken as they are, since the listing below leaves them out.
        if (QFileInfo::exists(exact) || part == QLatin1String(".") || part == QLatin1String("..")) {
            found = part;
        } else {
            // An empty current is the first component of a relative path, looked up in the working
            // folder.
            const QDir dir(current.isEmpty() ? QStringLiteral(".") : current);
            const QStringList entries =
                dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            // Several names may differ only in case; the first in the listing is taken.
            for (const QString& e : entries) {
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    found = e;
                    break;
                }
            }
        }
        // One component without a match gives back the caller's whole path, never a half-corrected
        // one.
        if (found.isEmpty()) return path;
        current += found;
        if (i + 1 < parts.size()) current += QLatin1Char('/');
    }
    // Only the slashes between components were added above, so the caller's last one is put back
    // here.
    if (trailing && !current.endsWith(QLatin1Char('/'))) current += QLatin1Char('/');
    return current;
}

namespace {

QString withoutExe(const QString& name) {
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) return name.left(name.size() - 4);
    return name;
}

// isFile keeps folders out: they carry the execute permission too, and a name of just ".exe" makes
// FindProgram test the folder itself.
bool isExecutableFile(const QString& path) {
    const QFileInfo fi(path);
    return fi.isFile() && fi.isExecutable();
}

} // namespace

QString FindProgram(const QString& folder, const QString& name) {
    if (name.isEmpty()) return QString();
    QString dir = folder;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    // The bare name goes first; a file really named with .exe is taken only when no bare one can
    // be executed.
    for (const QString& candidate : {withoutExe(name), name}) {
        const QString path = ResolveCase(dir + candidate);
        if (isExecutableFile(path)) return path;
    }
    return QString();
}

QString FindOnPath(const QString& name) {
    const QString bare = withoutExe(name);
    // findExecutable minds the case, so "Gimp.exe" is tried as Gimp, then as gimp.
    for (const QString& candidate : {bare, bare.toLower()}) {
        const QString found = QStandardPaths::findExecutable(candidate);
        if (!found.isEmpty()) return found;
    }
    return QString();
}

namespace {

QString startError(const QString& program, QProcess::ProcessError e) {
    switch (e) {
    case QProcess::FailedToStart:
        return QStringLiteral("Impossible de lancer le programme %1").arg(program);
    case QProcess::Crashed:
        return QStringLiteral("Le programme %1 s'est arrêté anormalement").arg(program);
    default:
        return QStringLiteral("Erreur d'exécution du programme %1").arg(program);
    }
}

} // namespace

bool StartProgram(const QString& program, const QStringList& args, QString* error,
                  const QString& workingDir) {
    // program is a path: a bare name would be looked for in the working folder, not on the PATH,
    // so it has to go through FindOnPath first.
    if (program.isEmpty() || !isExecutableFile(program)) {
        if (error) *error = QStringLiteral("Programme introuvable : %1").arg(program);
        return false;
    }
    const bool ok = QProcess::startDetached(program, args, workingDir);
    if (!ok && error) *error = startError(program, QProcess::FailedToStart);
    return ok;
}

namespace {

// The last entry is the one in force. The pointers are not owned: a Waiting has to outlive its
// scope.
thread_local std::vector<Waiting*> waitings;

QString stoppedText() {
    return QStringLiteral("Arrêté à votre demande");
}

// Whether a process of the group still runs (a dead one that nobody has reaped does not).
bool groupRuns(pid_t group) {
    // Signal 0 sends nothing and only asks whether the group can be signalled. Dead members not
    // yet reaped still count for it, hence the walk through /proc.
    if (::kill(-group, 0) != 0) return false;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        QFile f(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        // Entries that are no process, or whose process ended since the listing, are passed over.
        if (!f.open(QIODevice::ReadOnly)) continue;
        // "pid (name) state ppid pgrp ...": the name may hold blanks and brackets.
        const QByteArray stat = f.readAll();
        // The + 2 skips the bracket and the blank after it. "812 (a b) S 1 800" gives S, 1 and
        // 800: the state, the parent and the group.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[0] != "Z" && fields[2].toLongLong() == group) return true;
    }
    return false;
}

// A stopped program goes with everything it started: its whole group is asked to end, then
// killed; nothing of it is left writing.
void stopGroup(QProcess& p) {
    // The child leads its own group (setpgid in StartAndWait), so its process number is also the
    // group's. It is 0 once the process has ended, and kill would then signal our own group, hence
    // the tests for group > 0.
    const auto group = static_cast<pid_t>(p.processId());
    if (group > 0) ::kill(-group, SIGTERM);
    // Two seconds to end on SIGTERM, then SIGKILL, which no program can ignore.
    if (!p.waitForFinished(2000)) {
        if (group > 0) ::kill(-group, SIGKILL);
        p.waitForFinished(2000);
    }
    // The program may have ended while processes it started live on in its group.
    if (group <= 0 || !groupRuns(group)) return;
    ::kill(-group, SIGKILL);
    // Back once they are gone, so that nothing of them writes after the stop.
    QElapsedTimer clock;
    // The group is looked at every 10 ms, for two seconds at most, so a process that will not go
    // cannot hold the caller for good.
    clock.start();
    while (groupRuns(group) && clock.elapsed() < 2000) ::usleep(10000);
}

// Turns the event loop until the program ends or the waiting says to stop; false when the
// program was left running (stopped, or the application quitting).
bool waitTurningEvents(QProcess& p, Waiting& waiting) {
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!waiting.KeepGoing()) loop.quit();
    });
    poll.start();
    // Tested after the connection: a program that has already ended sends no further finished
    // signal, and the loop would wait for it in vain.
    if (p.state() != QProcess::NotRunning) loop.exec();
    // The state decides, not what ended the loop: a program that finishes just as the stop is
    // asked counts as ended.
    return p.state() == QProcess::NotRunning;
}

} // namespace

Waiting* CurrentWaiting() {
    return waitings.empty() ? nullptr : waitings.back();
}

WaitingScope::WaitingScope(Waiting* waiting) : waiting_(waiting) {
    // A null waiting is not pushed, so the one already in force stays so.
    if (waiting_) waitings.push_back(waiting_);
}

WaitingScope::~WaitingScope() {
    if (!waiting_) return;
    // The latest of this one, even when scopes end out of order.
    const auto it = std::find(waitings.rbegin(), waitings.rend(), waiting_);
    // base() of a reverse iterator points one element further on, so next(it).base() is the found
    // element itself. With [a, b, a], ending a scope of a leaves [a, b].
    if (it != waitings.rend()) waitings.erase(std::next(it).base());
}

int StartAndWait(QProcess& p, QString* error, Waiting* waiting) {
    const QString program = p.program();
    if (program.isEmpty() || !isExecutableFile(program)) {
        if (error) *error = QStringLiteral("Programme introuvable : %1").arg(program);
        return -1;
    }
    // A stop already asked for starts nothing, and Running is then not called.
    if (waiting && !waiting->KeepGoing()) {
        if (error) *error = stoppedText();
        return Stopped;
    }
    // A group of its own, so that a stop reaches what it starts (the office suite under its script).
    if (waiting) p.setChildProcessModifier([] { ::setpgid(0, 0); });
    // The modifier runs in the child between fork and exec, so it must be set before the start;
    // the group then exists before the program can start anything.
    p.start();
    // Waits without a time limit. -1 and Stopped cannot be taken for an exit code, which is 0 to
    // 255 on Unix.
    if (!p.waitForStarted(-1)) {
        if (error) *error = startError(program, p.error());
        return -1;
    }
    // The loop needs an application object. Without one the wait blocks, and the waiting has been
    // asked only once, before the start.
    if (waiting && QCoreApplication::instance()) {
        waiting->Running(true);
        const bool ended = waitTurningEvents(p, *waiting);
        // Stopping comes before Running(false), so the waiting hears of the end only after the
        // group has been dealt with.
        if (!ended) stopGroup(p);
        waiting->Running(false);
        if (!ended) {
            if (error) *error = stoppedText();
            return Stopped;
        }
    } else {
        p.waitForFinished(-1);
    }
    // Has to come before exitCode, which means nothing after a crash.
    if (p.exitStatus() != QProcess::NormalExit) {
        if (error) *error = startError(program, QProcess::Crashed);
        return -1;
    }
    return p.exitCode();
}

int RunAndWait(const QString& program, const QStringList& args, QString* error, const QString& workingDir) {
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    if (!workingDir.isEmpty()) p.setWorkingDirectory(workingDir);
    // The program's output goes straight to our own streams; none of it can be read from p.
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    // The default argument picks up the waiting in force on this thread at the moment of the call.
    return StartAndWait(p, error);
}

bool OpenDocument(const QString& pathOrUrl, QString* error) {
    QUrl url;
    // "mailto:" has no slashes after it, so it needs a test of its own. Addresses are passed on as
    // they are; only file paths are resolved and must exist.
    if (pathOrUrl.contains(QLatin1String("://")) ||
        pathOrUrl.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
        url = QUrl(pathOrUrl);
    } else {
        const QString path = ResolveCase(pathOrUrl);
        if (!QFileInfo::exists(path)) {
            if (error) *error = QStringLiteral("Fichier non trouvé");
            return false;
        }
        // Made absolute, because the program that opens it may run in another folder.
        url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    }
    if (!QDesktopServices::openUrl(url)) {
        if (error) *error = QStringLiteral("Pas d'association enregistrée pour ce type de fichier");
        return false;
    }
    return true;
}

int64_t FreeBytes(const QString& path) {
    struct statvfs s {};
    const QByteArray p = QFile::encodeName(path.isEmpty() ? QStringLiteral("/") : path);
    if (statvfs(p.constData(), &s) != 0) return 0;
    // Both factors are widened before the product: 1,000,000 blocks of 4096 bytes are already
    // 4,096,000,000, too many for a signed 32-bit number.
    return static_cast<int64_t>(s.f_bfree) * static_cast<int64_t>(s.f_frsize);
}

int32_t FreeKilobytes(const QString& path) {
    struct statvfs s {};
    const QByteArray p = QFile::encodeName(path);
    if (path.isEmpty() || statvfs(p.constData(), &s) != 0) return -1;
    // 250 free blocks of 4096 bytes give 250 / 1024 * 4096 = 1000 kilobytes.
    const double kb = static_cast<double>(s.f_bfree) / 1024.0 * static_cast<double>(s.f_frsize);
    // Compared while still a double, since casting a value beyond the 32-bit range is undefined.
    // The limit is just under 2 TB.
    if (kb > static_cast<double>(std::numeric_limits<int32_t>::max())) return 0;
    return static_cast<int32_t>(kb + 0.5);
}

QString ComputerName() {
    return QSysInfo::machineHostName();
}

QString UserName() {
    // The account is the effective one. The entry lies in storage that later calls overwrite, so
    // the name is copied at once; USER serves only when the account has no entry.
    if (const passwd* pw = getpwuid(geteuid())) return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString ProductName() {
    return QSysInfo::prettyProductName();
}

bool IsAdministrator() {
    return geteuid() == 0;
}

namespace {
// The identity of this boot of the system, its first eight hexadecimal digits.
const QString& Demarrage() {
    // Read once, since the boot cannot change while the process lives. It stays empty when it
    // cannot be read, and the mark then ends with a dash.
    static const QString id = [] {
        QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return f.open(QIODevice::ReadOnly)
                   ? QString::fromLatin1(f.readAll().trimmed()).remove(QLatin1Char('-')).left(8)
                   : QString();
    }();
    return id;
}
} // namespace

QString MarqueInstance(int64_t pid) {
    if (pid <= 0) return {};
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return {};
    // "pid (name) state ppid ... starttime ...": the name may hold spaces and brackets, so the
    // fields are counted after its last closing bracket, from the state (field 3) on.
    const QByteArray stat = f.read(4096);
    const qsizetype nom = stat.lastIndexOf(')');
    if (nom < 0) return {};
    const QList<QByteArray> champs = stat.mid(nom + 2).split(' ');
    // The list begins at field 3, so field n sits at n - 3 and the start time, field 22, at 19.
    constexpr int etat = 0, debut = 22 - 3;
    // The length is tested first, so a cut or odd line gives no mark instead of a read past the
    // end.
    if (champs.size() <= debut || champs[etat] == "Z" || champs[etat] == "X") return {};
    // Process 812, started at tick 4500 of boot 1a2b3c4d, gives "812-4500-1a2b3c4d".
    return QStringLiteral("%1-%2-%3").arg(pid).arg(QString::fromLatin1(champs[debut]), Demarrage());
}

QString MarqueInstance() {
    return MarqueInstance(static_cast<int64_t>(::getpid()));
}

QString SingleInstance::FileOf(const QString& name) {
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
              QStringLiteral("/Volyra");
    else
        dir += QStringLiteral("/Volyra");
    // The hash makes a short file name of any text, even a path with its slashes. The bytes count
    // as they are, so two spellings of one path give two locks.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    return dir + QStringLiteral("/instance-") + hash + QStringLiteral(".lock");
}

SingleInstance::SingleInstance(const QString& name) {
    const QString file = FileOf(name);
    // On a first run the folder may not be there yet, and the lock file could not be made in it.
    QDir().mkpath(QFileInfo(file).path());
    const QByteArray path = QFile::encodeName(file);
    sidefile::Found found = sidefile::Found::Missing;
    const int fd = sidefile::Open(path, {}, &found);
    if (fd < 0) {
        // Without a lock file no instance can be told apart: let this one run.
        if (found == sidefile::Found::Other)
            sidefile::Tell(path, "le programme démarre sans pouvoir savoir s'il tourne déjà");
        else
            qWarning("Le verrou d'instance « %s » ne peut pas être créé (%s) : le programme démarre "
                     "sans pouvoir savoir s'il tourne déjà",
                     path.constData(), std::strerror(errno));
        // fd_ stays -1 here, so the destructor has nothing to close.
        acquired_ = true;
        return;
    }
    // LOCK_NB fails at once instead of waiting for the other instance. The lock belongs to the
    // open file, so a second object of the same name in this process is refused too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    // Kept open as long as the object lives, since closing it drops the lock.
    fd_ = fd;
    acquired_ = true;
}

SingleInstance::~SingleInstance() {
    // The file stays on the disk: were it removed, one process could hold the lock on the old file
    // while another made and locked a new one of the same name.
    if (fd_ >= 0) ::close(fd_);
}

} // namespace shell
