#pragma once
// A program of the set run as a child process, as a user runs it: started with its arguments,
// acted on by the pilot library preloaded into it (pilote.cpp, whose actions a script lists),
// and waited for. The test then sees whether the process ended, with which code, what the pilot
// did and saw, and whether the show is free for an exclusive opening.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testkit {

class Programme {
public:
    // `nom` is the program's file in the program folder of the build ("BaseBench").
    explicit Programme(const QString& nom);
    ~Programme(); // a process still running is killed
    Programme(const Programme&) = delete;
    Programme& operator=(const Programme&) = delete;

    // Folders put first on the PATH of the child (a stand-in for the office suite).
    QStringList cheminsEnTete;
    // The child runs with an ordinary account's rights, though with the test's own account: every
    // capability taken off it for good (root's pass over the rights of files and folders included),
    // so that a file another account keeps to itself is as unreadable to it as to any other account.
    bool droitsOrdinaires = false;
    // Empty when a child can be run so here; why not otherwise.
    static QString PourquoiPasDroitsOrdinaires();

    // Starts the program (true when it started); the pilot does the actions in order.
    bool Lance(const QStringList& arguments, const QStringList& actions);
    // Waits until the process ends (true), or kills it after a long grace (false: it stayed).
    bool Fini();
    int Code() const { return process_.exitCode(); }
    bool Normal() const { return process_.exitStatus() == QProcess::NormalExit; }
    // The pilot's report: "fait <action>" for each action done, "boite <titre> | <texte>" for each
    // message box, "dialogue <classe> <titre>" for any other dialog, "fin" once every action was
    // done.
    QStringList Rapport() const;
    // Whether every action of the script was done.
    bool ToutFait() const { return Rapport().contains(QStringLiteral("fin")); }
    // The report and the child's error output, for a failure message.
    std::string Trace();

private:
    QString programme_;
    QTemporaryDir dossier_;
    QProcess process_;
};

// True when no program holds the database: it opens exclusively (no 3356).
bool ShowLibre(const QString& path);

} // namespace testkit
