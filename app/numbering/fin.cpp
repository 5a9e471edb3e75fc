/*
 * Resets all the judges with a single UPDATE and keeps the numbered state as one row, whose key
 * pair must be spelled alike in the writer and the reader.
 */
#include "app/numbering/fin.h"

#include "core/app/tables.h"

namespace VolyraNumbering {

void RemiseAZeroJuges(dao::Database& db) {
    db.Execute(QStringLiteral("UPDATE Juge SET Nbr = ?"), {CompteursJugeAZero}, dao::dbFailOnError);
}

void MarqueNumerotationFaite() {
    ModVOLYRA::EcritTables(QStringLiteral("AV"), QStringLiteral("N°"), QStringLiteral("Génération N° Faite"),
                           0, false);
}

bool NumerotationEnregistree() {
    return ModVOLYRA::ChercheTables(QStringLiteral("AV"), QStringLiteral("N°"));
}

} // namespace VolyraNumbering
