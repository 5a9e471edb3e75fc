#pragma once
// The awards of the generated show for the points competition's measures: six awards, and their
// points for every cage type and race, written over those the show had.
#include "app/awards/points.h"
#include "platform/dao/dao.h"

#include <QString>

namespace bench {

inline void GiveAwardPoints(dao::Database& db) {
    db.Execute(QStringLiteral("DELETE FROM RecompenseV3"), {}, dao::dbFailOnError);
    db.Execute(QStringLiteral("DELETE FROM ParamPoint"), {}, dao::dbFailOnError);
    for (int n = 1; n <= 6; ++n) {
        db.Execute(
            QStringLiteral("INSERT INTO RecompenseV3 (NRec, CodeRec, NomRec, Montant, ASupprimer, Ordre) "
                           "VALUES (?, ?, ?, ?, 0, ?)"),
            {n, QStringLiteral("R%1").arg(n), QStringLiteral("Récompense %1").arg(n), 5.0 * n, n},
            dao::dbFailOnError);
        for (const char* t : {"A", "B", "C"})
            VolyraAwards::EcritPoints(db, n, {QString::fromLatin1(t)}, VolyraAwards::TousLesRaces, 10 * n);
    }
}

} // namespace bench
