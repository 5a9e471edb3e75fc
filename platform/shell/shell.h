#pragma once
// Shell services for the programs: special folders (the XDG folders), the program's own folder
// and version, file lookups without regard to case, starting programs with argument lists (never
// through a command line), opening documents with the desktop, free space, system facts, the mark
// of a running process and the one-instance-per-user lock.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class QProcess;

namespace shell {

// Shell special folder numbers.
constexpr int CSIDL_DESKTOP = 0x00;
constexpr int CSIDL_PROGRAMS = 0x02;
constexpr int CSIDL_PERSONAL = 0x05;
constexpr int CSIDL_STARTUP = 0x07;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x10;
constexpr int CSIDL_COMMON_PROGRAMS = 0x17;
constexpr int CSIDL_COMMON_DESKTOPDIRECTORY = 0x19;
constexpr int CSIDL_APPDATA = 0x1a;
constexpr int CSIDL_LOCAL_APPDATA = 0x1c;
constexpr int CSIDL_MYPICTURES = 0x27;
constexpr int CSIDL_PROGRAM_FILES = 0x26;
constexpr int CSIDL_COMMON_DOCUMENTS = 0x2e;

// The folder's path without a trailing separator; "" for a number the shell does not know.
QString DossierSpecial(int csidl);

// Folder of the running program (with its trailing separator).
QString ProgramFolder();

struct Version {
    int Major = 0;
    int Minor = 0;
    int Revision = 0;
};
// The version of the programs of this build (4.7.x).
Version ProgramVersion();

// The existing path that matches `path` without regard to case, component by component; the path
// itself when it exists as written or when no match exists.
QString ResolveCase(const QString& path);

// The executable in `folder` that a Windows program name stands for: "SchemaLift.EXE" finds
// "SchemaLift" (or "schemalift"); "" when there is none.
QString FindProgram(const QString& folder, const QString& name);
// The executable of that name on the PATH, without regard to case of a trailing ".exe"; "".
QString FindOnPath(const QString& name);

// Starts a program without waiting; false (and error holds a French text) when it cannot start.
bool StartProgram(const QString& program, const QStringList& args, QString* error = nullptr,
                  const QString& workingDir = QString());
// What RunAndWait returns for a program stopped before its end.
constexpr int Stopped = -2;

// A window's wait for a program. The kit's busy state puts one in force on its thread for its
// scope (WaitingScope). While one is in force RunAndWait turns the event loop (the windows repaint
// and answer, timers fire), tells it when the program starts and ends (Running) and asks it
// whether to go on (KeepGoing) before the start and about every 100 ms: false stops the program
// with every process it started, and RunAndWait returns Stopped.
class Waiting {
public:
    virtual ~Waiting() = default;
    virtual bool KeepGoing() = 0;
    virtual void Running(bool running) { (void)running; }
};

// The waiting in force on this thread, the latest one put in force; nullptr when none (a program
// without windows: the wait blocks).
Waiting* CurrentWaiting();

// Puts a waiting in force for the life of the object.
class WaitingScope {
public:
    explicit WaitingScope(Waiting* waiting);
    ~WaitingScope();
    WaitingScope(const WaitingScope&) = delete;
    WaitingScope& operator=(const WaitingScope&) = delete;

private:
    Waiting* waiting_;
};

// Starts a program and waits for its end, through the waiting in force; returns its exit code,
// -1 when it could not start or crashed, Stopped when the waiting stopped it (error holds a French
// text in those cases).
int RunAndWait(const QString& program, const QStringList& args, QString* error = nullptr,
               const QString& workingDir = QString());
// The same for a process whose program, arguments and channels the caller set. Under a waiting it
// is started in a process group of its own, so that a stop reaches every process it starts.
int StartAndWait(QProcess& process, QString* error = nullptr, Waiting* waiting = CurrentWaiting());
// Opens a file or an address with the desktop's program for it; false when nothing opened it.
bool OpenDocument(const QString& pathOrUrl, QString* error = nullptr);

// Free bytes of the disk that holds path (not the caller's quota); 0 when it cannot be read.
int64_t FreeBytes(const QString& path);
// Free space in kilobytes as a 32-bit number; -1 when it cannot be read, 0 when too large.
int32_t FreeKilobytes(const QString& path);

// System facts.
QString ComputerName();
QString UserName();
QString ProductName();
bool IsAdministrator();

// A run of a program told apart from every other: "<process number>-<start>-<boot>", the start in
// the system's clock ticks since it booted and the boot by its identity, so that a process number
// given again to a later process, or after a restart, names another run. Empty when no such
// process runs (a process that ended and is not yet reaped no longer runs).
QString MarqueInstance(int64_t pid);
// This process's mark.
QString MarqueInstance();

// One running instance of a program per user: the lock is held for the life of the object and
// dropped by the system when the process ends, however it ends.
class SingleInstance {
public:
    // `name` tells the program (its path is a good name).
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    // True when this process holds the lock: no other instance runs. Also true when no lock can
    // be taken (no lock file can be made, or its name holds something else, which is said in the
    // log): without it no instance can be told apart, and the program runs as it would alone.
    bool Acquired() const { return acquired_; }
    // The lock file of the program `name`.
    static QString FileOf(const QString& name);

private:
    int fd_ = -1;
    bool acquired_ = false;
};

} // namespace shell
