/*
 * Reads, checks, saves and deletes the awards of table RecompenseV3, and keeps the points and
 * cages that refer to them by number in step. EnregistreRecompense runs ControleRecompense inside
 * its transaction, then inserts, or updates the award found by ouverture, its number before the
 * change. A new number is carried to ParamPoint and InsDet before Commit, and the cages touched
 * are noted after it. SupprimeRecompense removes the points together with the award.
 */
#include "app/tables/recompenses.h"
#include "app/tables/lignes.h"
#include "app/tables/nombres.h"
#include "core/app/ecritsici.h"

namespace VolyraTables {

namespace {
Recompense recompenseDe(const dao::Recordset& rs) {
    Recompense r;
    r.NRec = rs.Value(QStringLiteral("NRec")).toInt();
    r.CodeRec = rs.Value(QStringLiteral("CodeRec")).toString();
    r.NomRec = rs.Value(QStringLiteral("NomRec")).toString();
    // MonnaieDe keeps a Currency exact and reads a Null as 0.
    r.Montant = MonnaieDe(rs.Value(QStringLiteral("Montant")));
    r.ASupprimer = rs.Value(QStringLiteral("ASupprimer")).toBool();
    r.Ordre = rs.Value(QStringLiteral("Ordre")).toInt();
    // Keeps the row as read, so that a later save can compare it with what the table holds by
    // then.
    r.Stocke = dao::StoredValues(rs);
    return r;
}
} // namespace

std::vector<Recompense> ListeRecompenses(dao::Database& db) {
    std::vector<Recompense> out;
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT * FROM RecompenseV3 ORDER BY NRec"), dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) out.push_back(recompenseDe(rs));
    return out;
}

std::optional<Recompense> LitRecompense(dao::Database& db, int numero) {
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM RecompenseV3 WHERE NRec = ?"),
                                         dao::dbOpenSnapshot, {numero});
    if (rs.Eof()) return std::nullopt;
    return recompenseDe(rs);
}

int CagesDeRecompense(dao::Database& db, int numero) {
    return CompteLignes(db, "InsDet", "NRec", numero);
}

int PointsDeRecompense(dao::Database& db, int numero) {
    return CompteLignes(db, "ParamPoint", "NRec", numero);
}

// The checks run in a fixed order and the first failure gives the message. Whether the number is
// already used is not tested here but in EnregistreRecompense.
QString ControleRecompense(dao::Database& db, const Recompense& r, int ouverture, bool creation) {
    if (r.NomRec.isEmpty()) return QStringLiteral("Nom Obligatoire");
    if (r.CodeRec.isEmpty()) return QStringLiteral("Code Obligatoire");
    if (r.NRec <= 0) return QStringLiteral("Numéro de récompense obligatoire");
    if (r.NRec > NumeroRecompenseMaxi)
        return QStringLiteral("Numéro de récompense supérieur à la limite autorisé (32766)");
    const QVariant autre =
        db.Scalar(QStringLiteral("SELECT NRec FROM RecompenseV3 WHERE CodeRec = ?"), {r.CodeRec});
    // In a change, the award may find its own code. It is recognised by ouverture and not by
    // r.NRec: when award 5 becomes 8, the table still holds it under 5 at this point.
    if (!autre.isNull() && (creation || autre.toInt() != ouverture))
        return QStringLiteral("Ce code de récompense Existe déja");
    return {};
}

QString EnregistreRecompense(dao::Database& db, const Recompense& r, int ouverture, bool creation,
                             const Recompense* chargee, QString* avis) {
    dao::Transaction t(db, true);
    // The cages the new number is carried to, so that the award entry, which may show one of them
    // with the old number, does not blame another station.
    std::vector<qlonglong> portees;
    // Running the checks within the transaction ties their answer to the write that follows, even
    // if the caller made them before.
    if (QString m = ControleRecompense(db, r, ouverture, creation); !m.isEmpty()) return m;
    // An award that keeps its number would find itself here, so only a new or changed number is
    // looked up.
    if ((creation || r.NRec != ouverture) && LitRecompense(db, r.NRec))
        return QStringLiteral("Ce numero de récompense Existe déja");
    // The order serves both the INSERT and the full UPDATE below; the UPDATE adds ouverture at the
    // end for its WHERE. Keep the three lists in step when adding a column.
    const QVariantList valeurs{r.NRec, r.CodeRec, r.NomRec, r.Montant.toDouble(), r.ASupprimer, r.Ordre};
    if (creation) {
        db.Execute(
            QStringLiteral("INSERT INTO RecompenseV3 (NRec, CodeRec, NomRec, Montant, ASupprimer, Ordre) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            valeurs, dao::dbFailOnError);
    } else {
        // The award may have been deleted or renumbered since it was opened, so it must still
        // exist under its old number.
        if (!LitRecompense(db, ouverture)) return RefusAbsente(chargee, chargee ? chargee->NomRec : r.NomRec);
        // The loaded copy is used only if it is the award being changed; otherwise the branch
        // below writes all the fields.
        if (chargee && chargee->NRec == ouverture) {
            // The awards tab owns CodeRec, NomRec, Montant, ASupprimer and Ordre (only those
            // changed since the load are written) and the number, changed with its points and cages.
            const dao::StoredRow& s = chargee->Stocke;
            // The row is found by its old number, so this must come before the UPDATE that changes
            // NRec.
            const QString refus = ReecritLigne(
                db, QStringLiteral("RecompenseV3"), {{QStringLiteral("NRec"), ouverture}},
                {dao::ChangeOf(s, QStringLiteral("CodeRec"), chargee->CodeRec, r.CodeRec),
                 dao::ChangeOf(s, QStringLiteral("NomRec"), chargee->NomRec, r.NomRec),
                 dao::ChangeOf(s, QStringLiteral("Montant"), QVariant::fromValue(chargee->Montant),
                               QVariant::fromValue(r.Montant)),
                 dao::ChangeOf(s, QStringLiteral("ASupprimer"), chargee->ASupprimer, r.ASupprimer),
                 dao::ChangeOf(s, QStringLiteral("Ordre"), chargee->Ordre, r.Ordre)},
                chargee->NomRec,
                {{QStringLiteral("CodeRec"), QStringLiteral("Code")},
                 {QStringLiteral("NomRec"), QStringLiteral("Nom")},
                 {QStringLiteral("Montant"), QStringLiteral("Montant Prix")},
                 {QStringLiteral("ASupprimer"), QStringLiteral("A Supprimer")},
                 {QStringLiteral("Ordre"), QStringLiteral("Ordre si palmares")}},
                avis);
            // Leaving here keeps a refused change from going on to the new number, the points and
            // the cages.
            if (!refus.isEmpty()) return refus;
            if (r.NRec != ouverture)
                db.Execute(QStringLiteral("UPDATE RecompenseV3 SET NRec = ? WHERE NRec = ?"),
                           {r.NRec, ouverture}, dao::dbFailOnError);
        } else {
            // With no loaded copy to compare with, number and fields are written in one statement,
            // over whatever the row holds.
            db.Execute(
                QStringLiteral("UPDATE RecompenseV3 SET NRec = ?, CodeRec = ?, NomRec = ?, Montant = ?, "
                               "ASupprimer = ?, Ordre = ? WHERE NRec = ?"),
                valeurs + QVariantList{ouverture}, dao::dbFailOnError);
        }
        // From 5 to 8, the rows of ParamPoint and InsDet that carry 5 must all receive 8, or they
        // would point to an award that no longer exists.
        if (r.NRec != ouverture) {
            db.Execute(QStringLiteral("UPDATE ParamPoint SET NRec = ? WHERE NRec = ?"), {r.NRec, ouverture},
                       dao::dbFailOnError);
            // The cages are listed before the UPDATE of InsDet: after it, none would be found
            // under the old number.
            for (dao::Recordset rs =
                     db.OpenRecordset(QStringLiteral("SELECT CageID FROM InsDet WHERE NRec = ?"),
                                      dao::dbOpenSnapshot, {ouverture});
                 !rs.Eof(); rs.MoveNext())
                portees.push_back(rs.Value(0).toLongLong());
            db.Execute(QStringLiteral("UPDATE InsDet SET NRec = ? WHERE NRec = ?"), {r.NRec, ouverture},
                       dao::dbFailOnError);
        }
    }
    t.Commit();
    // Noted only once the transaction is committed, so that no cage is recorded with a number that
    // was not stored. The list is empty for a new award or an unchanged number.
    for (const qlonglong cage : portees) ModVOLYRA::NoteEcritIci(db, ModVOLYRA::RecompenseCage, cage, r.NRec);
    return {};
}

QString SupprimeRecompense(dao::Database& db, int numero) {
    dao::Transaction t(db, true);
    // Counted inside the transaction, just before the deletion, since InsDet would otherwise keep
    // the number of a deleted award.
    if (CagesDeRecompense(db, numero) > 0)
        return QStringLiteral("Cette récompense est attribuée à des cages\nSuppression impossible");
    db.Execute(QStringLiteral("DELETE FROM RecompenseV3 WHERE NRec = ?"), {numero}, dao::dbFailOnError);
    // Points left behind would pass to the next award created with this number.
    db.Execute(QStringLiteral("DELETE FROM ParamPoint WHERE NRec = ?"), {numero}, dao::dbFailOnError);
    t.Commit();
    return {};
}

} // namespace VolyraTables
