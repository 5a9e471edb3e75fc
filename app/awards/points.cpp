/*
 * Keeps the points table in the database and works out from it the points stored on each cage. The
 * grid side reads awards, cage types and category names, and writes or deletes rows by award, type
 * and category. The scoring side loads the rows into a map with TableDePoints, looks each cage up
 * with PointsCage and saves the results in AffectePoints. Both sides rely on the same category
 * text: one digit, or a single blank for all races.
 */
#include "app/awards/points.h"

#include <algorithm>
#include <map>

namespace VolyraAwards {

std::vector<LignePoint> LitParamPoint(dao::Database& db) {
    std::vector<LignePoint> v;
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT NRec, TypeCage, Cat, Nbr FROM ParamPoint ORDER BY NRec, TypeCage, Cat"),
        dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext())
        v.push_back({rs.Value(QStringLiteral("NRec")).toInt(),
                     rs.Value(QStringLiteral("TypeCage")).toString(),
                     rs.Value(QStringLiteral("Cat")).toString(), rs.Value(QStringLiteral("Nbr")).toInt()});
    return v;
}

TablePoints TableDePoints(const std::vector<LignePoint>& lignes) {
    TablePoints t;
    // The type is put in upper case here and again in PointsCage, so the lookup ignores case; both
    // must change together. Rows that differ only by the case of the type share one key, and the
    // later one in the list wins.
    for (const LignePoint& l : lignes) t[{l.NRec, l.TypeCage.toUpper(), l.Cat}] = l.Nbr;
    return t;
}

void EcritPoints(dao::Database& db, int nrec, const std::vector<QString>& types, const QString& cat,
                 int nbr) {
    dao::Transaction t(db, true);
    for (const QString& type : types) {
        // Deleting first makes the insert serve for both a new and an existing combination. The
        // commit follows the last type, so all the types are stored together.
        db.Execute(QStringLiteral("DELETE FROM ParamPoint WHERE NRec = ? AND TypeCage = ? AND Cat = ?"),
                   {nrec, type, cat}, dao::dbFailOnError);
        db.Execute(QStringLiteral("INSERT INTO ParamPoint (NRec, TypeCage, Cat, Nbr) VALUES (?, ?, ?, ?)"),
                   {nrec, type, cat, nbr}, dao::dbFailOnError);
    }
    t.Commit();
}

// A type that has no row deletes nothing, so the caller need not check which ones exist.
void SupprimePoints(dao::Database& db, int nrec, const std::vector<QString>& types, const QString& cat) {
    dao::Transaction t(db, true);
    for (const QString& type : types)
        db.Execute(QStringLiteral("DELETE FROM ParamPoint WHERE NRec = ? AND TypeCage = ? AND Cat = ?"),
                   {nrec, type, cat}, dao::dbFailOnError);
    t.Commit();
}

void EffacePoints(dao::Database& db) {
    db.Execute(QStringLiteral("DELETE FROM ParamPoint"), {}, dao::dbFailOnError);
}

// A blank `cat` removes the all-races rows and leaves those of the digits.
void EffacePointsCategorie(dao::Database& db, const QString& cat) {
    db.Execute(QStringLiteral("DELETE FROM ParamPoint WHERE Cat = ?"), {cat}, dao::dbFailOnError);
}

std::vector<RecompensePoint> RecompensesDuTableau(dao::Database& db) {
    std::vector<RecompensePoint> v;
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT NRec, CodeRec, NomRec FROM RecompenseV3 ORDER BY NRec"), dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext())
        v.push_back({rs.Value(0).toInt(), rs.Value(1).toString(), rs.Value(2).toString().trimmed()});
    return v;
}

std::vector<std::pair<QString, QString>> TypesDeCage(dao::Database& db) {
    std::vector<std::pair<QString, QString>> v;
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT Type, Nom FROM TypeCage ORDER BY Type"), dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) v.emplace_back(rs.Value(0).toString(), rs.Value(1).toString());
    return v;
}

std::array<QString, 10> NomsDesCategories(dao::Database& db) {
    std::array<QString, 10> n;
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT CodeCat, NomCat FROM Categorie WHERE length(CodeCat) = 1"),
                         dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        bool ok = false;
        const int d = rs.Value(0).toString().toInt(&ok);
        // A one-character code may still be a letter, hence the check on the conversion. A
        // category without a name gets a blank, which keeps it distinct from a missing category,
        // left empty.
        if (ok && d >= 0 && d <= 9)
            n[d] = rs.Value(1).toString().isEmpty() ? QStringLiteral(" ") : rs.Value(1).toString();
    }
    return n;
}

// A cell that is not a number is Normale. Otherwise the texts are compared as they stand: "5"
// against "5" is Egal, "5" against "3" or an empty text is Different. Tous is not returned here.
CouleurCase CouleurDe(const QString& cellule, const QString& tous) {
    bool ok = false;
    cellule.trimmed().toDouble(&ok);
    if (!ok) return CouleurCase::Normale;
    return cellule == tous ? CouleurCase::Egal : CouleurCase::Different;
}

// Tab 3 with no values gives "3"; tab 10 with 4 gives "Tous (4)".
QString LegendeOnglet(int onglet, int compte) {
    const QString base = onglet == 10 ? QStringLiteral("Tous") : QString::number(onglet);
    return compte > 0 ? base + QStringLiteral(" (") + QString::number(compte) + QLatin1Char(')') : base;
}

QString LigneNonTrouvee(const LignePoint& l) {
    return QStringLiteral("Récompense:") + QString::number(l.NRec) + QStringLiteral(" Type cage:") +
           l.TypeCage + QStringLiteral(" Catégorie:") + l.Cat + QStringLiteral(" non trouvé");
}

// For award 7, type "a" and race code "3012", the keys tried are (7, "A", "3"), then (7, "A", "
// "). A row counts by being present, so a category row of 0 points still hides the all-races row.
// An empty race code has no digit and goes on to the all-races row.
int PointsCage(const TablePoints& table, const QVariant& nrec, const QString& type, const QString& codeAni) {
    if (nrec.isNull()) return 0;
    const int n = nrec.toInt();
    const QString t = type.toUpper();
    if (auto it = table.find({n, t, codeAni.left(1)}); it != table.end()) return it->second;
    if (auto it = table.find({n, t, TousLesRaces}); it != table.end()) return it->second;
    return 0;
}

int AffectePoints(dao::Database& db, const std::function<void(int, int)>& avance) {
    // The table and the cages read in the run's write transaction: what another station saves
    // meanwhile waits for the run's end, and is seen by the next run.
    dao::Transaction t(db, true);
    const TablePoints table = TableDePoints(LitParamPoint(db));
    struct Cage {
        QVariant id, nrec;
        QString type, ani;
    };
    // All cages are copied to memory in a block of their own, so the recordset is gone before the
    // updates of InsDet begin.
    std::vector<Cage> cages;
    {
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT CageID, NRec, Type, CodeAni FROM InsDet"),
                                             dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext())
            cages.push_back({rs.Value(0), rs.Value(1), rs.Value(2).toString(), rs.Value(3).toString()});
    }
    // The cages by their points: a few values for the whole show, each written to up to 990 cages by
    // one statement (991 values bound, within the engine's bound of 999).
    std::map<int, QVariantList> parPoints;
    // Cages worth 0 form a group too, so points left by an earlier run are overwritten.
    for (const Cage& c : cages) parPoints[PointsCage(table, c.nrec, c.type, c.ani)] << c.id;
    constexpr qsizetype ParInstruction = 990;
    // The statement text depends only on the number of cages, so it is built once per size. 2000
    // cages with the same points go out as 990, 990 and 20, using two texts.
    std::map<qsizetype, QString> textes;
    const int total = static_cast<int>(cages.size());
    int fait = 0;
    for (const auto& [points, ids] : parPoints)
        for (qsizetype i = 0; i < ids.size(); i += ParInstruction) {
            const qsizetype n = std::min(ids.size() - i, ParInstruction);
            QString& sql = textes[n];
            if (sql.isEmpty())
                sql = QStringLiteral("UPDATE InsDet SET NbrPoint = ? WHERE CageID IN (?") +
                      QStringLiteral(", ?").repeated(n - 1) + QLatin1Char(')');
            // The points come first in the list because the SET placeholder precedes those of the
            // IN list.
            db.Execute(sql, QVariantList{points} + ids.mid(i, n), dao::dbFailOnError);
            fait += static_cast<int>(n);
            // Progress advances by a whole statement, so one call may cover up to 990 cages.
            if (avance) avance(fait, total);
        }
    // Done before the commit so that the mark and the points are saved together. LitReglagesGPE
    // reads this row back as `avancement`.
    db.Execute(QStringLiteral("UPDATE Tables SET Nbr = 1 WHERE Pos = 'AV' AND Arg = 'GPE'"), {},
               dao::dbFailOnError);
    t.Commit();
    return total;
}

} // namespace VolyraAwards
