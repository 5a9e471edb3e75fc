#pragma once
// The rules of the club dialog frmSociete on table Societe (through the shared RsSociete): the
// check of a name, the creation of a club and the change of its name.
#include "core/app/liens.h"

#include <QString>

namespace VolyraMain {

// The name as it is saved (trimmed); "" when acceptable, else the refusal.
QString RefusNomSociete(const QString& nom);
// Creation: the existing club of that name (letter case aside), else a new row.
ModVOLYRA::SocieteEnregistree CreeSociete(const QString& nom);
// Name change of club nsoc; refused (error 3022) when another club has the name.
ModVOLYRA::SocieteEnregistree RenommeSociete(long nsoc, const QString& nom);

} // namespace VolyraMain
