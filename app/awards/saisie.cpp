#include "app/awards/saisie.h"

#include "core/common/gestionerr.h"

namespace VolyraAwards {

namespace {
dao::Currency MontantDe(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == qMetaTypeId<dao::Currency>()) return v.value<dao::Currency>();
    return dao::Currency::fromDouble(v.toDouble());
}
} // namespace

ListeRecompenses LitListeRecompenses(dao::Database& db) {
    ListeRecompenses l;
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT NRec, CodeRec, NomRec, Montant, ASupprimer FROM RecompenseV3 ORDER BY NRec"),
        dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        const QVariant supprime = rs.Value(QStringLiteral("ASupprimer"));
        if (supprime.isNull() || supprime.toBool()) continue;
        const int n = rs.Value(QStringLiteral("NRec")).toInt();
        if (rs.Value(QStringLiteral("CodeRec")).isNull() || rs.Value(QStringLiteral("NomRec")).isNull()) {
            l.malEnregistrees += QString::number(n) + QLatin1Char('\t');
            continue;
        }
        l.offertes.push_back({n, rs.Value(QStringLiteral("NomRec")).toString(),
                              MontantDe(rs.Value(QStringLiteral("Montant")))});
    }
    return l;
}

namespace {
std::vector<CageSaisie> Cages(dao::Database& db, bool sansRecompense, long aPartirDe, bool seule) {
    QString sql = QStringLiteral(
        "SELECT DISTINCT InsDet.NCage, InsDet.NRec, InsDet.ChampionEC, InsDet.CodeEle, InsDet.CodeJuge, "
        "Animaux.Nom AS NomAni, Eleveur.Nom AS NomEle, Juge.Nom AS NomJuge "
        "FROM ((InsDet INNER JOIN InsEnt ON InsDet.CodeEle = InsEnt.CodeEle) "
        "INNER JOIN Animaux ON InsDet.CodeAni = Animaux.CodeAni) "
        "INNER JOIN Eleveur ON InsDet.CodeEle = Eleveur.CodeEle "
        "LEFT JOIN Juge ON InsDet.CodeJuge = Juge.CodeJuge AND InsDet.CodeJuge > 0 "
        "WHERE InsDet.NCage >= ?");
    if (seule) sql += QStringLiteral(" AND InsDet.NCage = ?");
    if (sansRecompense) sql += QStringLiteral(" AND (InsDet.NRec = 0 OR InsDet.NRec IS NULL)");
    sql += QStringLiteral(" ORDER BY InsDet.NCage");
    std::vector<CageSaisie> v;
    dao::LecteurCedant lecteur(db);
    QVariantList p{qlonglong(aPartirDe)};
    if (seule) p << qlonglong(aPartirDe);
    dao::Recordset rs = db.OpenRecordset(sql, dao::dbOpenSnapshot, p);
    for (; !rs.Eof(); rs.MoveNext()) {
        CageSaisie c;
        c.NCage = rs.Value(QStringLiteral("NCage")).toLongLong();
        c.NRec = rs.Value(QStringLiteral("NRec")).toInt();
        c.ChampionEC = rs.Value(QStringLiteral("ChampionEC")).toString() == QLatin1String("EC");
        c.CodeEle = rs.Value(QStringLiteral("CodeEle")).toInt();
        c.CodeJuge = rs.Value(QStringLiteral("CodeJuge")).toInt();
        c.Animal = rs.Value(QStringLiteral("NomAni")).toString();
        c.Eleveur = rs.Value(QStringLiteral("NomEle")).toString();
        c.Juge = rs.Value(QStringLiteral("NomJuge")).toString();
        v.push_back(std::move(c));
        lecteur.Tick();
    }
    return v;
}
} // namespace

std::vector<CageSaisie> ListeCages(dao::Database& db, bool sansRecompense, long aPartirDe) {
    return Cages(db, sansRecompense, aPartirDe, false);
}

std::optional<CageSaisie> LitCageSaisie(dao::Database& db, long ncage) {
    auto v = Cages(db, false, ncage, true);
    if (v.empty()) return std::nullopt;
    return v.front();
}

bool RechercheRecompense(dao::Database& db, int nrec) {
    ModGestionErr::EcritLog(QStringLiteral("RechercheRecompense NRec=") + QString::number(nrec));
    if (nrec == 0) return true;
    return !db.Scalar(QStringLiteral("SELECT NRec FROM RecompenseV3 WHERE NRec = ?"), {nrec}).isNull();
}

dao::Currency PrixEleveur(dao::Database& db, int codeEle) {
    return MontantDe(db.ScalarCurrency(
        QStringLiteral("SELECT Sum(RecompenseV3.Montant) FROM InsDet INNER JOIN RecompenseV3 "
                       "ON InsDet.NRec = RecompenseV3.NRec WHERE InsDet.CodeEle = ?"),
        {codeEle}));
}

QString EnregistreRecompense(dao::Database& db, const SaisieRecompense& s) {
    dao::Transaction t(db, true);
    const QVariant cage =
        db.Scalar(QStringLiteral("SELECT CageID FROM InsDet WHERE NCage = ? ORDER BY CageID LIMIT 1"),
                  {qlonglong(s.NCage)});
    if (cage.isNull()) return QStringLiteral("InsDet non trouvé pour la cage ") + QString::number(s.NCage);
    db.Execute(QStringLiteral("UPDATE InsDet SET NRec = ?, ChampionEC = ? WHERE CageID = ?"),
               {s.NRec, s.ChampionEC ? QStringLiteral("EC") : QString(QLatin1String("")), cage},
               dao::dbFailOnError);
    const int codeEle =
        db.Scalar(QStringLiteral("SELECT CodeEle FROM InsDet WHERE CageID = ?"), {cage}).toInt();
    if (db.Scalar(QStringLiteral("SELECT CodeEle FROM InsEnt WHERE CodeEle = ?"), {codeEle}).isNull()) {
        t.Commit(); // the cage keeps its award, as entered
        return QStringLiteral("InsEnt non trouvé pour l éleveur ") + QString::number(codeEle);
    }
    db.Execute(QStringLiteral("UPDATE InsEnt SET Recompense = ? WHERE CodeEle = ?"),
               {QVariant::fromValue(PrixEleveur(db, codeEle)), codeEle}, dao::dbFailOnError);
    t.Commit();
    return {};
}

int EliminePrixVente(dao::Database& db, const std::vector<int>& recompenses) {
    dao::Transaction t(db, true);
    int n = 0;
    for (int r : recompenses)
        n += db.Execute(QStringLiteral("UPDATE InsDet SET PrV = 0, Pve = 0 WHERE NRec = ? AND PrV > 0 "
                                       "AND (Vendu = 0 OR Vendu IS NULL)"),
                        {r}, dao::dbFailOnError);
    t.Commit();
    return n;
}

} // namespace VolyraAwards
