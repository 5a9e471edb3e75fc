#pragma once
// The programs that the main window starts: the tool programs of the set in the program folder,
// the update program, and what each is given on its command line (an argument list, never a
// command line for a shell).
#include <QString>
#include <QStringList>

namespace VolyraMain {

// Captions of the Modules menu, items 0 to 10.
const QStringList& LegendesModules();

struct Lancement {
    QString chemin;  // the program to start; "" when none was found
    QString attendu; // the path looked for, for the message when it is missing
    QStringList arguments;
    bool secondeGeneration = false; // the update program of the second generation
    QStringList journal;            // the log lines of the search
};
// What item `index` of the Modules menu starts.
Lancement LancementModule(int index);
// A program of the set in the program folder ("Volyra_IO.Exe", "PostSorter.exe"...).
Lancement ProgrammeDuDossier(const QString& nom, const QStringList& arguments = {});

} // namespace VolyraMain
