/*
 * Lists the honour prizes open to a cage and records the one it takes. The link itself is
 * InsDet.NumeroPH; PrixH.Fait repeats it as a flag, which EnregistrePrixHonneur updates in the
 * same transaction. CherchePrix decides from the link, not the flag, whether a prize is taken.
 */
#include "app/awards/prixhonneur.h"

namespace VolyraAwards {

std::vector<PrixOffert> CherchePrix(dao::Database& db, const QString& debut, long ncage) {
    std::vector<PrixOffert> v;
    // Values are bound in the order of the text: the cage number in the subquery, then the
    // pattern.
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral(
            "SELECT PrixH.NumeroPH, PrixH.CodePH, PrixH.NomPH, PrixH.Fait, "
            "(SELECT Min(InsDet.NCage) FROM InsDet WHERE InsDet.NumeroPH = PrixH.NumeroPH) AS Tenue, "
            "(SELECT Count(*) FROM InsDet WHERE InsDet.NumeroPH = PrixH.NumeroPH AND InsDet.NCage = ?) "
            "AS DeLaCage FROM PrixH WHERE PrixH.CodePH LIKE ? ESCAPE '\\' ORDER BY PrixH.NumeroPH"),
        dao::dbOpenSnapshot, {qlonglong(ncage), dao::LikeEscape(debut) + QLatin1Char('%')});
    for (; !rs.Eof(); rs.MoveNext()) {
        PrixOffert p;
        p.NumeroPH = rs.Value(QStringLiteral("NumeroPH")).toInt();
        p.CodePH = rs.Value(QStringLiteral("CodePH")).toString();
        p.NomPH = rs.Value(QStringLiteral("NomPH")).toString();
        p.Fait = rs.Value(QStringLiteral("Fait")).toBool();
        p.DeLaCage = rs.Value(QStringLiteral("DeLaCage")).toInt() > 0;
        // Tenue is null when no cage holds the prize. A prize held by cage 12 alone is kept when
        // asked for 12 and skipped when asked for 15.
        if (!rs.Value(QStringLiteral("Tenue")).isNull() && !p.DeLaCage) continue;
        v.push_back(std::move(p));
    }
    return v;
}

QString EnregistrePrixHonneur(dao::Database& db, long ncage, int numero) {
    dao::Transaction t(db, true);
    // If several rows share the cage number, the lowest CageID is taken, and the later statements
    // use that row alone.
    const QVariant cage =
        db.Scalar(QStringLiteral("SELECT CageID FROM InsDet WHERE NCage = ? ORDER BY CageID LIMIT 1"),
                  {qlonglong(ncage)});
    if (cage.isNull()) return {};
    const int avant =
        db.Scalar(QStringLiteral("SELECT NumeroPH FROM InsDet WHERE CageID = ?"), {cage}).toInt();
    // A null prize reads as 0, so removing the prize from a cage that has none writes nothing.
    if (avant == numero) return {};
    if (numero > 0) {
        const QVariant autre = db.Scalar(
            QStringLiteral(
                "SELECT NCage FROM InsDet WHERE NumeroPH = ? AND CageID <> ? ORDER BY NCage LIMIT 1"),
            {numero, cage});
        if (!autre.isNull())
            return QStringLiteral("Ce prix d'honneur est déjà attribué à la cage ") + autre.toString();
    }
    db.Execute(QStringLiteral("UPDATE InsDet SET NumeroPH = ? WHERE CageID = ?"), {numero, cage},
               dao::dbFailOnError);
    // This must follow the update of the cage, which would otherwise still count as a holder and
    // keep the flag set.
    if (avant > 0)
        db.Execute(QStringLiteral("UPDATE PrixH SET Fait = 0 WHERE NumeroPH = ? AND NOT EXISTS "
                                  "(SELECT 1 FROM InsDet WHERE InsDet.NumeroPH = PrixH.NumeroPH)"),
                   {avant}, dao::dbFailOnError);
    if (numero > 0)
        db.Execute(QStringLiteral("UPDATE PrixH SET Fait = -1 WHERE NumeroPH = ?"), {numero},
                   dao::dbFailOnError);
    t.Commit();
    return {};
}

} // namespace VolyraAwards
