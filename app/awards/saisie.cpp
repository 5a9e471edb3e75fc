/*
 * Serves the entry of awards cage by cage: it lists the awards on offer, walks through the cages
 * in number order and stores what the clerk chose. CurseurCages reads the cages a page at a time
 * through the same statement as the list and the count. Each cage carries the moment it was read
 * and the values shown, and EnregistreRecompense compares these with the stored row before
 * writing. Writes run in a transaction and are noted for this program after the commit, which lets
 * a later check tell them from another station's.
 */
#include "app/awards/saisie.h"

#include "core/app/ecritsici.h"
#include "core/common/gestionerr.h"

namespace VolyraAwards {

namespace {
// Null counts as a zero amount. A value that is already Currency is returned as it is, without
// passing through a double.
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
        // An award lacking its code or name is not offered; its number goes into a tab-separated
        // list instead, "3" and "7" each followed by a tab. Awards skipped above don't reach this
        // test.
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
// The list's statement: numbered cages from `aPartirDe` on whose header, race and breeder exist.
QString TexteCages(bool sansRecompense, bool seule, int limite) {
    // The first parameter is the lowest cage number; `seule` adds a second one for the exact
    // number. The judge is a LEFT JOIN, so a cage without a judge stays in the list with an empty
    // name. A `limite` of 0 means no limit.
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
    // CurseurCages needs this order: it continues after the last number of a page and stops
    // searching once a number is passed.
    sql += QStringLiteral(" ORDER BY InsDet.NCage");
    if (limite > 0) sql += QStringLiteral(" LIMIT ") + QString::number(limite);
    return sql;
}

std::vector<CageSaisie> Cages(dao::Database& db, bool sansRecompense, long aPartirDe, bool seule,
                              int limite) {
    std::vector<CageSaisie> v;
    if (limite > 0) v.reserve(static_cast<size_t>(limite));
    // Taken before the read: a write of this program noted later came after it.
    const quint64 lu = ModVOLYRA::MomentIci();
    dao::LecteurCedant lecteur(db);
    QVariantList p{qlonglong(aPartirDe)};
    // With `seule` the statement has two question marks, both filled with the same cage number.
    if (seule) p << qlonglong(aPartirDe);
    dao::Recordset rs = db.OpenRecordset(TexteCages(sansRecompense, seule, limite), dao::dbOpenSnapshot, p);
    for (; !rs.Eof(); rs.MoveNext()) {
        CageSaisie c;
        c.NCage = rs.Value(0).toLongLong();
        c.NRec = rs.Value(1).toInt();
        c.ChampionEC = rs.Value(2).toString() == QLatin1String("EC");
        c.CodeEle = rs.Value(3).toInt();
        c.CodeJuge = rs.Value(4).toInt();
        c.Animal = rs.Value(5).toString();
        c.Eleveur = rs.Value(6).toString();
        c.Juge = rs.Value(7).toString();
        c.Lu = lu;
        v.push_back(std::move(c));
        lecteur.Tick();
    }
    return v;
}
} // namespace

std::vector<CageSaisie> ListeCages(dao::Database& db, bool sansRecompense, long aPartirDe, int limite) {
    return Cages(db, sansRecompense, aPartirDe, false, limite);
}

long CompteCages(dao::Database& db, bool sansRecompense, long aPartirDe) {
    // Wrapping the list's own statement, without its limit, keeps the count in step with the rows
    // ListeCages can return.
    return db
        .Scalar(QStringLiteral("SELECT Count(*) FROM (") + TexteCages(sansRecompense, false, 0) +
                    QLatin1Char(')'),
                {qlonglong(aPartirDe)})
        .toLongLong();
}

// Empty not only when the number doesn't exist but also when the cage's header, race or breeder is
// missing, because the joins drop it.
std::optional<CageSaisie> LitCageSaisie(dao::Database& db, long ncage) {
    auto v = Cages(db, false, ncage, true, 1);
    if (v.empty()) return std::nullopt;
    return v.front();
}

std::vector<CageSaisie> CurseurCages::lit(dao::Database& db, long aPartirDe) {
    ++lectures_;
    return ListeCages(db, sans_, aPartirDe, page_);
}

bool CurseurCages::Ouvre(dao::Database& db, bool sansRecompense, long aPartirDe) {
    sans_ = sansRecompense;
    cages_ = lit(db, aPartirDe);
    i_ = 0;
    return Valide();
}

// Moves within the page, then reads the next one from the last number plus 1: a full page ending
// at cage 120 continues from 121. When the list ends, `i_` stays one past the last cage and the
// old page is kept.
bool CurseurCages::Suivante(dao::Database& db) {
    if (!Valide()) return false;
    if (++i_ < cages_.size()) return true;
    if (static_cast<int>(cages_.size()) < page_) return false; // the list ended in this page
    auto suite = lit(db, cages_.back().NCage + 1);
    if (suite.empty()) return false;
    cages_ = std::move(suite);
    i_ = 0;
    return true;
}

// Goes forward only, and a false answer leaves the cursor where it was. It searches the rest of
// the page first; if the page was full, it reads from `n` on and accepts the result only if its
// first cage is exactly `n`, since the read would also return a higher one.
bool CurseurCages::VaA(dao::Database& db, long n) {
    if (!Valide() || n < cages_[i_].NCage) return false;
    for (size_t i = i_; i < cages_.size(); ++i) {
        if (cages_[i].NCage > n) return false;
        if (cages_[i].NCage == n) {
            i_ = i;
            return true;
        }
    }
    if (static_cast<int>(cages_.size()) < page_) return false;
    auto depuis = lit(db, n);
    if (depuis.empty() || depuis.front().NCage != n) return false;
    cages_ = std::move(depuis);
    i_ = 0;
    return true;
}

bool RechercheRecompense(dao::Database& db, int nrec) {
    ModGestionErr::EcritLog(QStringLiteral("RechercheRecompense NRec=") + QString::number(nrec));
    if (nrec == 0) return true;
    return !db.Scalar(QStringLiteral("SELECT NRec FROM RecompenseV3 WHERE NRec = ?"), {nrec}).isNull();
}

// An award counts once for each cage that has it: two cages at 5 and one at 10 make 20. With no
// matching cage the sum is Null, which MontantDe turns into zero.
dao::Currency PrixEleveur(dao::Database& db, int codeEle) {
    return MontantDe(db.ScalarCurrency(
        QStringLiteral("SELECT Sum(RecompenseV3.Montant) FROM InsDet INNER JOIN RecompenseV3 "
                       "ON InsDet.NRec = RecompenseV3.NRec WHERE InsDet.CodeEle = ?"),
        {codeEle}));
}

namespace {
QString NomAttribue(dao::Database& db, int nrec) {
    if (nrec == 0) return QStringLiteral("aucune");
    const QVariant nom = db.Scalar(QStringLiteral("SELECT NomRec FROM RecompenseV3 WHERE NRec = ?"), {nrec});
    return QStringLiteral("« ") + (nom.isNull() ? QString::number(nrec) : nom.toString()) +
           QStringLiteral(" »");
}
} // namespace

QString EnregistreRecompense(dao::Database& db, const SaisieRecompense& s, bool* change) {
    if (change) *change = false;
    dao::Transaction t(db, true);
    // If several rows carry the number, the lowest CageID is taken, and the updates below go by
    // that CageID so they touch this row alone.
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT CageID, NRec, CodeEle FROM InsDet WHERE NCage = ? ORDER BY CageID LIMIT 1"),
        dao::dbOpenSnapshot, {qlonglong(s.NCage)});
    if (rs.Eof()) return QStringLiteral("InsDet non trouvé pour la cage ") + QString::number(s.NCage);
    const QVariant cage = rs.Value(0);
    const int nrec = rs.Value(1).toInt(); // Null is no award
    const int codeEle = rs.Value(2).toInt();
    rs.Close();
    // What this entry changed since the cage was shown; a field another station changed meanwhile
    // is not put back. The mark has two values: changed here and there, it reads the same. An
    // award changed here over another one stored meanwhile is the clerk's to choose again.
    const bool ecritRec = !s.affichee || s.NRec != s.affichee->NRec;
    const bool ecritEC = !s.affichee || s.ChampionEC != s.affichee->ChampionEC;
    // Shown 3, chosen 5: a stored 4 is refused, while a stored 3 or 5 goes on. If the clerk
    // changed just the champion mark, a new award from elsewhere is no conflict and is left in
    // place.
    if (ecritRec && s.affichee && nrec != s.affichee->NRec && nrec != s.NRec) {
        if (change) *change = true;
        // Another station, or this program through another window (an award renumbered in the
        // tables): only the first is told as such.
        const QString ou =
            ModVOLYRA::AUnAutrePoste(db, ModVOLYRA::RecompenseCage, cage, nrec, s.affichee->Lu);
        ModGestionErr::EcritLog(QStringLiteral("ValideRecompense cage changee depuis l'affichage NCage=") +
                                QString::number(s.NCage) + QStringLiteral(" NRec=") + QString::number(nrec) +
                                (ou.isEmpty() ? QStringLiteral(" sur ce poste") : QString()));
        return QStringLiteral(
                   "La cage N° %1 a été modifiée%4 depuis son affichage (récompense %2, %3 à "
                   "l'affichage) : rien n'est enregistré.\r\nLa cage est affichée de nouveau telle "
                   "qu'elle est enregistrée.")
            .arg(QString::number(s.NCage), NomAttribue(db, nrec), NomAttribue(db, s.affichee->NRec), ou);
    }
    if (!ecritRec && !ecritEC) return {};
    if (ecritRec)
        db.Execute(QStringLiteral("UPDATE InsDet SET NRec = ? WHERE CageID = ?"), {s.NRec, cage},
                   dao::dbFailOnError);
    if (ecritEC)
        db.Execute(QStringLiteral("UPDATE InsDet SET ChampionEC = ? WHERE CageID = ?"),
                   {s.ChampionEC ? QStringLiteral("EC") : QString(QLatin1String("")), cage},
                   dao::dbFailOnError);
    // The note comes after the commit, so that it records an award really stored, and is made only
    // when the award was written.
    const auto commit = [&] {
        t.Commit();
        if (ecritRec) ModVOLYRA::NoteEcritIci(db, ModVOLYRA::RecompenseCage, cage, s.NRec);
    };
    if (db.Scalar(QStringLiteral("SELECT CodeEle FROM InsEnt WHERE CodeEle = ?"), {codeEle}).isNull()) {
        commit(); // the cage keeps its award, as entered
        return QStringLiteral("InsEnt non trouvé pour l éleveur ") + QString::number(codeEle);
    }
    // The total is computed again from all the breeder's cages, after the cage's update and inside
    // the same transaction, so it includes the new award.
    db.Execute(QStringLiteral("UPDATE InsEnt SET Recompense = ? WHERE CodeEle = ?"),
               {QVariant::fromValue(PrixEleveur(db, codeEle)), codeEle}, dao::dbFailOnError);
    commit();
    return {};
}

int EliminePrixVente(dao::Database& db, const std::vector<int>& recompenses) {
    dao::Transaction t(db, true);
    // The cages taken out of the sale, so that a window of this program that still shows one of
    // them at its price does not blame another station.
    std::vector<qlonglong> retirees;
    for (int r : recompenses) {
        // One condition serves both statements, so the cages listed are those updated. The list
        // must be read first: once PrV is 0 they no longer match. For the same reason an award
        // given twice in `recompenses` adds its cages once.
        const QString condition =
            QStringLiteral(" WHERE NRec = ? AND PrV > 0 AND (Vendu = 0 OR Vendu IS NULL)");
        for (dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT CageID FROM InsDet") + condition,
                                                  dao::dbOpenSnapshot, {r});
             !rs.Eof(); rs.MoveNext())
            retirees.push_back(rs.Value(0).toLongLong());
        db.Execute(QStringLiteral("UPDATE InsDet SET PrV = 0, Pve = 0") + condition, {r}, dao::dbFailOnError);
    }
    t.Commit();
    for (const qlonglong cage : retirees)
        ModVOLYRA::NoteEcritIci(db, ModVOLYRA::PrixEleveurCage, cage, QVariant::fromValue(dao::Currency()));
    return static_cast<int>(retirees.size());
}

} // namespace VolyraAwards
