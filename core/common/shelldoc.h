#pragma once
// Documents, dialogs and the synchronous start of a program, for every program of the system:
// a document, web page or "mailto:" link opened with the desktop's program for it, a program run
// until its end while the windows stay alive, the open-file dialog and the folder browser.
#include <QString>
#include <QStringList>

class QWidget;

namespace ModShellDoc {
// The French text of the latest failure of OuvreDocument (never cleared).
extern QString MsgErreurShell;
// Verb "open" or "new"; false, with MsgErreurShell set, when nothing opened the target.
bool OuvreDocument(const QString& cible, const QString& verbe = QStringLiteral("open"));
} // namespace ModShellDoc

namespace ModShellSynchrone {
// Starts the program with its arguments (never through a command line) and returns once it has
// ended, the windows kept alive meanwhile; false when it could not start. Within a window's busy
// state the wait is the busy state's, whose Annuler stops the program.
bool ShellSynchrone(const QString& programme, const QStringList& arguments);
// The same, for a program whose outcome matters: its exit code and what it wrote on its error
// output. Lance is false when it could not start; Code is -1 when it crashed; Arrete is true when
// the user stopped it before its end.
struct Resultat {
    bool Lance = false;
    int Code = 0;
    bool Arrete = false;
    QString Erreurs;
};
Resultat ShellSynchroneResultat(const QString& programme, const QStringList& arguments);
} // namespace ModShellSynchrone

namespace ShowOpenFile {
// The chosen file's full path, "" when cancelled. The filter is "description|pattern|…"; the
// dialog keeps its settings from one use to the next.
QString ShowOpen(QWidget* owner, const QString& dossier, const QString& titre, const QString& filtre,
                 int flags = 0);
} // namespace ShowOpenFile

namespace ModSearchDir {
// The chosen folder, "" when cancelled.
QString ChoixDossier(QWidget* owner, const QString& depart, const QString& titre);
} // namespace ModSearchDir
