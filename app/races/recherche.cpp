/*
 * Queries the show database for the race search: the categories to choose from, then the races
 * that match. RechercheRaces takes its name conditions from RequeteAnimaux and adds a code range
 * for the category. Both functions read from snapshots.
 */
#include "app/races/recherche.h"

#include "app/races/animaux.h"

namespace VolyraRaces {

QStringList ChoixCategories(dao::Database& db) {
    QStringList out{QStringLiteral("* - Toutes")};
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT CodeCat, NomCat FROM Categorie WHERE length(CodeCat) = 1 ORDER BY CodeCat"),
        dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext())
        out << rs.Value(0).toString() + QStringLiteral(" - ") + rs.Value(1).toString();
    return out;
}

std::vector<RaceTrouvee> RechercheRaces(dao::Database& db, const QString& categorie,
                                        const std::array<QString, 3>& filtres) {
    Selection sel;
    sel.filtres = filtres;
    Requete r = RequeteAnimaux(sel, true);
    // The condition goes last and its two values are appended last, so they match their
    // placeholders. Category "3" gives 300000 to 399999. "AND " is joined directly, so the earlier
    // clause must end with a space.
    if (!categorie.isEmpty()) {
        r.sql = (r.sql.isEmpty() ? QStringLiteral(" WHERE ") : r.sql + QStringLiteral("AND ")) +
                QStringLiteral("CodeAni BETWEEN ? AND ? ");
        r.params << categorie.left(1) + QStringLiteral("00000")
                 << categorie.left(1) + QStringLiteral("99999");
    }
    std::vector<RaceTrouvee> out;
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Animaux") + r.sql +
                                             QStringLiteral(" ORDER BY Nom, Nom2"),
                                         dao::dbOpenSnapshot, r.params);
    for (; !rs.Eof(); rs.MoveNext()) {
        RaceTrouvee t{rs.Value(QStringLiteral("CodeAni")).toString(),
                      rs.Value(QStringLiteral("Nom")).toString()};
        for (const char* n : {"Nom2", "Nom3", "Nom4"}) {
            const QString nom = rs.Value(QString::fromLatin1(n)).toString();
            // A further name of one character or only blanks is left out, so "R" adds nothing.
            if (nom.trimmed().size() > 1) t.Noms += QStringLiteral("-/-") + nom;
        }
        out.push_back(std::move(t));
    }
    return out;
}

} // namespace VolyraRaces
