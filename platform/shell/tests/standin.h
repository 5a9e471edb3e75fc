#pragma once
// Stand-in programs for the tests of waits: small shell scripts put where a program is looked
// for, and whether the processes they started still run.
#include "platform/shell/shell.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

namespace standin {

// Writes the shell script `body` at `path`, executable.
inline bool Script(const QString& path, const QByteArray& body) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write("#!/bin/sh\n" + body) < 0) return false;
    f.close();
    return f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// True while the process runs; a dead child that nobody has reaped yet counts as ended.
inline bool Alive(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly)) return false;
    const QByteArray stat = f.readAll();
    const qsizetype name = stat.lastIndexOf(')');
    return name > 0 && name + 2 < stat.size() && stat[name + 2] != 'Z';
}

// The first number of each line of a file (the process numbers a stand-in wrote).
inline QList<qint64> Pids(const QString& path) {
    QList<qint64> pids;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return pids;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (const qint64 pid = line.split(' ').value(0).toLongLong(); pid > 0) pids << pid;
    return pids;
}

// A window's wait as a test drives it: it says whether to go on and records what it was told.
class Waiting final : public shell::Waiting {
public:
    std::function<bool()> keepGoing = [] { return true; };
    std::vector<bool> running;
    bool KeepGoing() override { return keepGoing(); }
    void Running(bool r) override { running.push_back(r); }
};

// Puts a folder first on the PATH for the life of the object, so that its stand-ins are found
// before the real programs.
class FirstOnPath {
public:
    explicit FirstOnPath(const QString& folder) : saved_(qgetenv("PATH")) {
        qputenv("PATH", QFile::encodeName(folder) + ':' + saved_);
    }
    ~FirstOnPath() { qputenv("PATH", saved_); }
    FirstOnPath(const FirstOnPath&) = delete;
    FirstOnPath& operator=(const FirstOnPath&) = delete;

private:
    QByteArray saved_;
};

} // namespace standin
