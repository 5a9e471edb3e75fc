#pragma once
// Start-up of the main program: one instance per user, the folders, the registry key, the INI
// file, the monthly log, the first-run set-up, then the main window.
#include <QDate>
#include <QString>
#include <functional>

namespace ModVOLYRA {

// The program's entry point. afficheFenetre shows the main window (its loading opens the show
// database). False when the program is to end at once: another instance runs, or Abort.
bool Main(const std::function<void()>& afficheFenetre);
// The steps after the program folder DossierPgm is known.
bool Demarrage(const std::function<void()>& afficheFenetre);

// The first-run wizards (folders, then shortcuts), shown modally while "Parametrage" reads "Non";
// set by the main program.
extern std::function<void()> AssistantsPremierPassage;

// Log_Voly + month (no leading zero) + year + .TXT in the job folder.
QString NomLogMensuel(const QString& dossierJob, const QDate& date);

} // namespace ModVOLYRA
