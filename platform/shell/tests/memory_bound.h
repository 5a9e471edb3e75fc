#pragma once
// For tests of a memory bound: the work runs again in a process of its own (this test binary,
// this test alone, set up as here), whose address space is limited to what it holds when the
// work starts plus `room`, so that an allocation beyond fails there as on a machine short of
// memory. Under the address sanitizer, whose own reservations no limit leaves it, the work runs
// here without the bound, so that its checks still hold.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

// True when the work returned true within the bound; `report` gets what the child wrote.
inline bool WithinMemory(std::size_t room, const std::function<bool()>& work, std::string* report = nullptr) {
#if defined(__SANITIZE_ADDRESS__)
    (void)room;
    (void)report;
    return work();
#else
    const char* const Child = "VOLYRA_TEST_MEMORY_BOUND";
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name =
        QString::fromUtf8(test->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(test->name());
    if (qEnvironmentVariable(Child) == name) {
        // Large blocks are given back when freed, so that the limit holds whatever came before.
        mallopt(M_MMAP_THRESHOLD, 64 * 1024);
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly)) _exit(3);
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = statm.readAll().split(' ').value(0).toULongLong() * sysconf(_SC_PAGESIZE) + room;
        setrlimit(RLIMIT_AS, &limit);
        bool done = false;
        try {
            done = work();
        } catch (...) {
            _exit(2);
        }
        _exit(done ? 0 : 1);
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(Child), name);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                {QStringLiteral("--gtest_filter=") + name});
    if (!child.waitForFinished(300000)) {
        child.kill();
        child.waitForFinished();
        if (report) *report = "the child did not end";
        return false;
    }
    if (report)
        *report = "exit " + std::to_string(child.exitCode()) + "\n" +
                  child.readAllStandardOutput().toStdString() + child.readAllStandardError().toStdString();
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
#endif
}
