/*
 * Renumbers collections by reading the cages in sorted order and counting each change of race,
 * breeder or registered number. NumeroteCollections reads the category list, runs
 * NumeroteCollection on each entry and commits at the end. NumeroteCollection opens no transaction
 * itself, so a caller using it alone has to provide one if the updates must stand or fall
 * together.
 */
#include "app/numbering/collections.h"

#include "core/app/tables.h"
#include "core/common/gestionerr.h"

#include <vector>

namespace VolyraNumbering {

void NumeroteCollection(dao::Database& db, const QString& codeCat, bool numeroteNCol) {
    const QString sql =
        QStringLiteral("SELECT CageID, CodeAni, CodeEle, NCollec FROM InsDet WHERE NCollec > 0 AND "
                       "CodeAni BETWEEN ? AND ? ORDER BY CodeAni, CodeEle, NCollec, CageID");
    ModGestionErr::EcritLog(QStringLiteral("NumeroteCollection : ") + sql + QStringLiteral(" (catégorie ") +
                            codeCat + QLatin1Char(')'));
    struct Cage {
        QVariant id;
        QString race;
        int eleveur;
        int ncollec;
    };
    std::vector<Cage> cages;
    {
        // The category is the first character of the race code: "3" covers "300000" to "399999".
        dao::Recordset rs = db.OpenRecordset(
            sql, dao::dbOpenSnapshot, {codeCat + QStringLiteral("00000"), codeCat + QStringLiteral("99999")});
        for (; !rs.Eof(); rs.MoveNext())
            cages.push_back({rs.Value(0), rs.Value(1).toString(), rs.Value(2).toInt(), rs.Value(3).toInt()});
    }
    int c = 1;
    bool premiere = true;
    QString race;
    int eleveur = 0, inscrit = 0;
    for (const Cage& k : cages) {
        if (premiere || k.eleveur != eleveur || k.race != race) {
            // With registered numbers 2, 2, 5 for one breeder, the cages get 1, 1, 2. The next
            // group starts at 3 if numeroteNCol is set, otherwise at 1.
            if (!premiere) c = numeroteNCol ? c + 1 : 1;
            premiere = false;
            race = k.race;
            eleveur = k.eleveur;
            inscrit = k.ncollec;
        } else if (k.ncollec != inscrit) {
            ++c;
            // Holds the number as it was read, not the new one, since the next cage is compared by
            // its old number.
            inscrit = k.ncollec;
        }
        // Cages whose number is already right cost no update.
        if (c != k.ncollec)
            db.Execute(QStringLiteral("UPDATE InsDet SET NCollec = ? WHERE CageID = ?"), {c, k.id},
                       dao::dbFailOnError);
    }
}

void NumeroteCollections(dao::Database& db) {
    dao::Transaction txn(db, true);
    std::vector<std::pair<QString, bool>> categories;
    {
        dao::Recordset rs =
            db.OpenRecordset(QStringLiteral("SELECT CodeCat, NumeroteNCol FROM Categorie ORDER BY CodeCat"),
                             dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext())
            if (const QString code = rs.Value(0).toString(); code.size() == 1)
                categories.emplace_back(code, rs.Value(1).toBool());
    }
    for (const auto& [code, continu] : categories) NumeroteCollection(db, code, continu);
    ModVOLYRA::EcritTables(QStringLiteral("AV"), QStringLiteral("NCOLLEC"),
                           QStringLiteral("Numérotation Collection"), 0, true);
    txn.Commit();
}

} // namespace VolyraNumbering
