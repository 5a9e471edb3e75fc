#pragma once
// The two repair commands of the upgrade window: dropping the award table RecompenseV2 that a
// converted database still holds, and appending the two relations of the show database.
#include "core/common/gestionerr.h"
#include "tools/schemalift/journal.h"

namespace schemalift {

// Error dialog of a repair: "Erreur N° n", the description and the source, Abort/Retry/Ignore,
// titled with the procedure's name.
ModGestionErr::Demande DemandeReparation(const QString& titre);

// Drops RecompenseV2; returns whether the command stays offered (version above 4.01 and the
// table still there). The database is held for this program alone meanwhile.
bool SupprimeRecompenseV2(const QString& nomBase, int versionBase, const ModGestionErr::Demande& demande);

// Appends the relations Societe_Eleveur and RelBague, in one transaction on the database held
// for this program alone; a relation that exists is logged and left.
void AjouteRelations(const QString& nomBase, Journal& journal, const ModGestionErr::Demande& demande);

} // namespace schemalift
