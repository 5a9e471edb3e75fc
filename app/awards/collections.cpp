/*
 * Rebuilds the Collections table from InsDet: cages are grouped by race, breeder and collection
 * number, champions are marked in memory, then a row is inserted for each group. The marking reads
 * the vector once from top to bottom, so it depends on the query's order, race first and then
 * falling points.
 */
#include "app/awards/collections.h"

#include "core/app/tables.h"

namespace VolyraAwards {

// meilleur holds the leading score of the current race; the first lower score resets it to 0,
// which no later row can equal, as only points above 0 are compared. With 50, 50 and 40 points,
// both 50s are tested against the minima, each with its own cage count, and if they fail the 40
// does not take their place.
void MarqueChampions(std::vector<Collection>& collections, const std::map<QChar, MinimaCollection>& minima,
                     bool divisePar10) {
    qint64 meilleur = 0;
    QString race;
    for (Collection& c : collections) {
        if (c.Points > 0 && (c.Points == meilleur || c.CodeAni != race)) {
            meilleur = c.Points;
            race = c.CodeAni;
            const auto m = minima.find(race.isEmpty() ? QChar() : race.at(0));
            if (m == minima.end()) continue;
            // Divided as a double to keep the tenths: 455 gives 45.5, which meets a minimum of 45
            // but not 46.
            const double pts = divisePar10 ? c.Points / 10.0 : double(c.Points);
            if (c.Cages >= m->second.NbrMini && pts >= m->second.PointMini) c.Champion = true;
        } else {
            meilleur = 0;
        }
    }
}

void CalculeCollections(dao::Database& db, bool marque, bool divisePar10) {
    dao::Transaction t(db, true);
    ModVOLYRA::EcritTables(QStringLiteral("PM"), QStringLiteral("ChkGPEEM"),
                           QStringLiteral("Marque les champions des collections"), marque ? 1 : 0, false);
    db.Execute(QStringLiteral("DELETE FROM Collections"), {}, dao::dbFailOnError);
    std::vector<Collection> v;
    {
        dao::Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT CodeAni, CodeEle, NCollec, Sum(NbrPoint) AS SommeDeNbrPoint, "
                           "Count(NbrPoint) AS CompteDeNbrPoint FROM InsDet WHERE NCollec > 0 "
                           "GROUP BY CodeAni, CodeEle, NCollec ORDER BY CodeAni, Sum(NbrPoint) DESC"),
            dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext())
            v.push_back({rs.Value(0).toString(), rs.Value(1).toInt(), rs.Value(2).toInt(),
                         rs.Value(3).toLongLong(), rs.Value(4).toInt(), false});
    }
    if (marque) {
        std::map<QChar, MinimaCollection> minima;
        dao::Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT CodeCat, NbrMini, PointMini FROM Categorie WHERE length(CodeCat) = 1"),
            dao::dbOpenSnapshot);
        // at(0) needs a character, which the query's length(CodeCat) = 1 provides.
        for (; !rs.Eof(); rs.MoveNext())
            minima[rs.Value(0).toString().at(0)] = {rs.Value(1).toInt(), rs.Value(2).toInt()};
        MarqueChampions(v, minima, divisePar10);
    }
    for (const Collection& c : v)
        db.Execute(QStringLiteral("INSERT INTO Collections (CodeAni, CodeEle, NCollec, Points, ChampionEM) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {c.CodeAni, c.CodeEle, c.NCollec, c.Points,
                    c.Champion ? QStringLiteral("CH") : QString(QLatin1String(""))},
                   dao::dbFailOnError);
    ModVOLYRA::EcritTables(QStringLiteral("AV"), QStringLiteral("PCOLLEC"),
                           QStringLiteral("Calcul point Collection"), 0, true);
    t.Commit();
}

} // namespace VolyraAwards
