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
// Name change of club nsoc, shown as `charge` (its name when the breeders window loaded it);
// refused (error 3022) when another club has the name. The name is written only when changed, and
// only while it is still stored as `charge`: the club as stored then (another station's name kept,
// `avis` telling it); nsoc 0 when another station deleted it (`avis` telling it, nothing written).
ModVOLYRA::SocieteEnregistree RenommeSociete(long nsoc, const QString& charge, const QString& nom,
                                             QString* avis = nullptr);

} // namespace VolyraMain
