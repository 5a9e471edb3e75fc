/*
 * Checks the shell functions against real files, child processes and locks. Tests that need files
 * first build an `IsolatedHome`, put small scripts or empty names there, and compare the answers
 * with what stands on disk or in /proc. The tests of waits put a `standin::Waiting` in force
 * through a `shell::WaitingScope`, so that its `keepGoing` decides when `RunAndWait` gives up and
 * its `running` list keeps what it was told. Those waits and their timers need the
 * `QCoreApplication` that `main` creates before the tests run.
 */
#include "platform/shell/shell.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/shell/tests/standin.h"
#include "platform/sidefile/tests/planted.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The content is a script that ends with code 3, so one helper serves both for plain files and for
// a program whose exit code a test reads. The function returns void because `ASSERT_TRUE` leaves
// it with a bare return.
void touch(const QString& path, bool executable = false) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 3\n");
    f.close();
    if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

TEST(Shell, SpecialFoldersFollowTheXdgFolders) {
    IsolatedHome home;
    EXPECT_EQ(shell::DossierSpecial(shell::CSIDL_PERSONAL), home.documents());
    EXPECT_EQ(shell::DossierSpecial(shell::CSIDL_APPDATA), home.path() + "/.config");
    // A number that stands for no known folder gives an empty text, not a fallback folder.
    EXPECT_EQ(shell::DossierSpecial(12345), QString());
    // Folders come without a final separator, unlike those of `IsolatedHome::folder`, so a caller
    // adds its own before a file name.
    EXPECT_FALSE(shell::DossierSpecial(shell::CSIDL_DESKTOP).endsWith('/'));
}

TEST(Shell, ProgramVersionIsFourSeven) {
    const shell::Version v = shell::ProgramVersion();
    EXPECT_EQ(v.Major, 4);
    EXPECT_EQ(v.Minor, 7);
}

TEST(Shell, ResolveCaseFindsEachComponentWithoutRegardToCase) {
    IsolatedHome home;
    const QString dir = home.folder("Job/Programme");
    touch(dir + "Volyra.INI");
    // The folders are asked for in the wrong case too, not just the file: "job/PROGRAMME" must
    // become "Job/Programme" on the way down.
    EXPECT_EQ(shell::ResolveCase(home.path() + "/job/PROGRAMME/volyra.ini"), dir + "Volyra.INI");
    EXPECT_EQ(shell::ResolveCase(dir + "Volyra.INI"), dir + "Volyra.INI");
    // When the last part is missing the path comes back exactly as asked: even "job", which could
    // have been matched to "Job", keeps its case.
    const QString missing = home.path() + "/job/absent.ini";
    EXPECT_EQ(shell::ResolveCase(missing), missing);
}

TEST(Shell, FindProgramDropsTheExeSuffixAndIgnoresCase) {
    IsolatedHome home;
    const QString dir = home.folder("bin");
    touch(dir + "SchemaLift", true);
    touch(dir + "NotAProgram", false);
    // The suffix is dropped whatever its case, and the answer carries the name as it is on disk,
    // not as it was asked for.
    EXPECT_EQ(shell::FindProgram(dir, "SchemaLift.EXE"), dir + "SchemaLift");
    EXPECT_EQ(shell::FindProgram(dir, "schemalift.exe"), dir + "SchemaLift");
    // The file exists under this very name but has no execute right, so it does not count as a
    // program.
    EXPECT_EQ(shell::FindProgram(dir, "NotAProgram"), QString());
    EXPECT_EQ(shell::FindProgram(dir, "BaseProbe.Exe"), QString());
}

TEST(Shell, RunAndWaitReturnsTheExitCodeAndStartReportsAMissingProgram) {
    IsolatedHome home;
    const QString dir = home.folder("bin");
    touch(dir + "three", true);
    EXPECT_EQ(shell::RunAndWait(dir + "three", {}), 3);
    QString error;
    EXPECT_FALSE(shell::StartProgram(dir + "absent", {"RAPPEL"}, &error));
    EXPECT_FALSE(error.isEmpty());
    // -1 lies outside the 0 to 255 that a program can return, so a failed start cannot be taken
    // for an exit code.
    EXPECT_EQ(shell::RunAndWait(dir + "absent", {}, &error), -1);
}

TEST(Shell, ArgumentsReachTheProgramWhole) {
    IsolatedHome home;
    const QString dir = home.folder("bin");
    const QString script = dir + "echo-args";
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // printf repeats its format for each argument, so every argument received makes one line.
        // HOME is the isolated one, which is why the result is read from `home.path()`.
        f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$HOME/args.txt\"\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    // If a shell stood between the caller and the program, "a b" would be split and the other two
    // would be interpreted; three unchanged lines show that the arguments are passed as they are.
    ASSERT_EQ(shell::RunAndWait(script, {"a b", "$(rm -rf x)", "; echo no"}), 0);
    QFile out(home.path() + "/args.txt");
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(out.readAll()), "a b\n$(rm -rf x)\n; echo no\n");
}

TEST(Shell, UnderAWaitingTheEventsTurnAndAStopEndsTheProgramWithWhatItStarted) {
    IsolatedHome home;
    const QString pids = home.path() + "/pids";
    const QString program = home.folder("bin") + "slow";
    // The script writes its own number, then that of the sleep it leaves in the background, and
    // waits for it. Two numbers in the file therefore mean that both processes have been started.
    ASSERT_TRUE(standin::Script(program, "echo $$ > '" + pids.toUtf8() + "'\nsleep 30 &\necho $! >> '" +
                                             pids.toUtf8() + "'\nwait\n"));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    standin::Waiting waiting;
    // Stopped once the program and its child run and the timer has fired meanwhile.
    waiting.keepGoing = [&] { return standin::Pids(pids).size() < 2 || ticks < 5; };
    shell::WaitingScope scope(&waiting);
    QElapsedTimer clock;
    clock.start();
    QString error;
    EXPECT_EQ(shell::RunAndWait(program, {}, &error), shell::Stopped);
    // Well under the 30 seconds of the sleep, so a `RunAndWait` that merely waited for the
    // program's natural end would fail here.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(error, QStringLiteral("Arrêté à votre demande"));
    EXPECT_GE(ticks, 5);
    // The waiting is told of the start and of the end once each, also when the program is stopped.
    EXPECT_EQ(waiting.running, (std::vector<bool>{true, false}));
    const QList<qint64> started = standin::Pids(pids);
    ASSERT_EQ(started.size(), 2);
    // The second number is a child of the script, not of this process: ending the script alone
    // would leave the sleep running and fail here.
    for (const qint64 pid : started) EXPECT_FALSE(standin::Alive(pid)) << pid;
}

TEST(Shell, UnderAWaitingAProgramGivesItsExitCodeAndAStopKeepsTheNextOneFromStarting) {
    IsolatedHome home;
    const QString program = home.folder("bin") + "three";
    const QString trace = home.path() + "/ran";
    // Half a second outlasts the 100 ms timer below, so `fired` can be true after the run only if
    // events were handled during the wait. The appended line counts the runs.
    ASSERT_TRUE(standin::Script(program, "sleep 0.5\necho ran >> '" + trace.toUtf8() + "'\nexit 3\n"));
    standin::Waiting waiting;
    bool fired = false;
    QTimer::singleShot(100, [&] { fired = true; });
    {
        shell::WaitingScope scope(&waiting);
        EXPECT_EQ(shell::CurrentWaiting(), &waiting);
        EXPECT_EQ(shell::RunAndWait(program, {}), 3);
        EXPECT_TRUE(fired);
        EXPECT_EQ(waiting.running, (std::vector<bool>{true, false}));
        // From here the waiting refuses to go on before the program starts: `running` keeps its
        // two entries and the trace file its single line, which shows that nothing was launched.
        waiting.keepGoing = [] { return false; };
        QString error;
        EXPECT_EQ(shell::RunAndWait(program, {}, &error), shell::Stopped);
        EXPECT_EQ(error, QStringLiteral("Arrêté à votre demande"));
        EXPECT_EQ(waiting.running.size(), 2u);
    }
    EXPECT_EQ(shell::CurrentWaiting(), nullptr);
    QFile ran(trace);
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    EXPECT_EQ(ran.readAll(), "ran\n");
    // Scopes that end out of order leave the one still in force.
    standin::Waiting other;
    // Held by pointer so that it can end before `second`, the reverse of the order in which local
    // objects are destroyed.
    auto first = std::make_unique<shell::WaitingScope>(&waiting);
    shell::WaitingScope second(&other);
    first.reset();
    EXPECT_EQ(shell::CurrentWaiting(), &other);
}

TEST(Shell, FreeSpace) {
    IsolatedHome home;
    EXPECT_GT(shell::FreeBytes(home.path()), 0);
    // The two functions tell failure differently: -1 in kilobytes, where 0 is a valid answer for a
    // full disk, but 0 in bytes.
    EXPECT_GT(shell::FreeKilobytes(home.path()), -1);
    EXPECT_EQ(shell::FreeKilobytes(home.path() + "/no/such/drive"), -1);
    EXPECT_EQ(shell::FreeBytes(home.path() + "/no/such/drive"), 0);
}

TEST(Shell, OneInstancePerNameAndUser) {
    IsolatedHome home;
    // Held by pointer so that the lock can be given up midway, before `again` asks for the same
    // name.
    auto first = std::make_unique<shell::SingleInstance>("/opt/volyra/Volyra4");
    EXPECT_TRUE(first->Acquired());
    {
        // Both objects live in one process, so the lock must exclude per object: a classic `fcntl`
        // record lock, owned by the process, would let the second one through.
        shell::SingleInstance second("/opt/volyra/Volyra4");
        EXPECT_FALSE(second.Acquired());
        shell::SingleInstance other("/opt/volyra/SchemaLift");
        EXPECT_TRUE(other.Acquired());
    }
    first.reset();
    shell::SingleInstance again("/opt/volyra/Volyra4");
    EXPECT_TRUE(again.Acquired());
}

// Whatever stands under the lock's name that is not a file of its own is neither followed nor
// written: the program runs as it would without a lock file, and says so in the log.
TEST(Shell, ALockNameHoldingSomethingElseIsNotFollowedAndTheProgramRuns) {
    for (const planted::Case& c : planted::Cases()) {
        SCOPED_TRACE(c.label);
        IsolatedHome home;
        const QString name = QStringLiteral("/opt/volyra/Volyra4");
        const QString file = shell::SingleInstance::FileOf(name);
        // The lock's folder is made first, so that something can be planted in it before any
        // instance asks for the lock.
        QDir().mkpath(QFileInfo(file).path());
        const planted::Plant plant(c.kind, file, home.path() + "/outside");
        ASSERT_TRUE(plant.Made());
        {
            planted::LogCapture log;
            shell::SingleInstance first(name);
            shell::SingleInstance second(name);
            EXPECT_TRUE(first.Acquired());
            // With no usable lock file there is nothing to exclude by, so the second instance is
            // let in as well.
            EXPECT_TRUE(second.Acquired());
            EXPECT_EQ(plant.Done(), QString());
            EXPECT_TRUE(log.text().contains(QFile::encodeName(file))) << log.text().toStdString();
        }
        // Once the name is free again, one instance at a time.
        plant.Remove();
        shell::SingleInstance first(name);
        shell::SingleInstance second(name);
        EXPECT_TRUE(first.Acquired());
        EXPECT_FALSE(second.Acquired());
    }
}

// A run is its process as started: the mark holds while it runs, is gone once it ended (even
// before it is reaped), and a mark with another start time is not that run.
TEST(Shell, TheMarkOfARunningProcess) {
    const QString ici = shell::MarqueInstance();
    EXPECT_EQ(ici, shell::MarqueInstance(::getpid()));
    EXPECT_TRUE(ici.startsWith(QString::number(::getpid()) + "-")) << ici.toStdString();
    EXPECT_EQ(ici.count('-'), 2);
    // The child only pauses and leaves by `_exit`, so it never runs the rest of the tests nor the
    // parent's exit handlers.
    const pid_t fils = ::fork();
    ASSERT_GE(fils, 0);
    if (fils == 0) {
        ::pause();
        ::_exit(0);
    }
    const QString vivant = shell::MarqueInstance(fils);
    EXPECT_FALSE(vivant.isEmpty());
    EXPECT_NE(vivant, ici);
    // Asked twice for the same run, the mark must be the same, or comparing a stored mark with a
    // fresh one would be useless.
    EXPECT_EQ(shell::MarqueInstance(fils), vivant);
    ::kill(fils, SIGKILL);
    // The signal takes effect a little later, so the end is polled for, 200 times 10 ms, about 2
    // seconds at most.
    for (int i = 0; i < 200 && !shell::MarqueInstance(fils).isEmpty(); ++i) ::usleep(10000);
    EXPECT_TRUE(shell::MarqueInstance(fils).isEmpty()); // ended, not yet reaped
    int etat = 0;
    // Until this call the dead child keeps its number as a zombie; only now may the system give
    // the number to another process.
    ASSERT_EQ(::waitpid(fils, &etat, 0), fils);
    EXPECT_TRUE(shell::MarqueInstance(fils).isEmpty());
    // Zero and negative numbers name no single process, so they have no mark.
    EXPECT_TRUE(shell::MarqueInstance(0).isEmpty());
    EXPECT_TRUE(shell::MarqueInstance(-1).isEmpty());
}

} // namespace

int main(int argc, char** argv) {
    // Must exist before the tests run: Qt's timers and event handling depend on it.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
