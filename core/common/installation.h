#pragma once
// The first start of a program does what the installer did on Windows: it records in the
// registry where the programs installed beside it are, so that every program finds the mail
// program. A value already there, the user's own setting, is never replaced.
#include <QString>

namespace ModInstallation {

// Records HKCU "SOFTWARE\Varko\PostRunner3" "Programme" (and "Version") when "Programme" is
// missing and the mail program stands in the folder. True when it wrote them.
bool EnregistreProgrammes(const QString& dossierPgm);

// What every program runs first, right after creating its application: fonts and Qt's texts in
// French (ui::PrepareProgramme), then the places of the programs beside it.
void DemarreProgramme();

} // namespace ModInstallation
