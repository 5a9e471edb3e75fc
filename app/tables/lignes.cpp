/*
 * Reads, writes and deletes coded rows of table Tables, and holds the save and refusal messages
 * that other tables share. A row read here carries its stored values in Stocke; given back to
 * EcritLigne as `chargee`, they let ReecritLigne write only the changed fields. Without it the row
 * is overwritten or added.
 */
#include "app/tables/lignes.h"

#include "core/app/ecarts.h"
#include "platform/dao/writeback.h"

namespace VolyraTables {

namespace {
// The recordset must stand on a row. Nbr stays a QVariant so that Null is not turned into 0.
LigneTables ligneDe(const dao::Recordset& rs) {
    LigneTables l;
    l.Arg = rs.Value(QStringLiteral("Arg")).toString();
    l.Txt = rs.Value(QStringLiteral("Txt")).toString();
    l.Nbr = rs.Value(QStringLiteral("Nbr"));
    l.On = rs.Value(QStringLiteral("ON")).toBool();
    l.Stocke = dao::StoredValues(rs);
    return l;
}
} // namespace

std::vector<LigneTables> ListeLignes(dao::Database& db, const QString& pos) {
    std::vector<LigneTables> out;
    // ON is quoted because it is a reserved word of SQL.
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT Arg, Txt, Nbr, \"ON\" FROM Tables WHERE Pos = ? ORDER BY Arg"),
        dao::dbOpenSnapshot, {pos});
    for (; !rs.Eof(); rs.MoveNext()) out.push_back(ligneDe(rs));
    return out;
}

std::optional<LigneTables> LitLigne(dao::Database& db, const QString& pos, const QString& arg) {
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT Arg, Txt, Nbr, \"ON\" FROM Tables WHERE Pos = ? AND Arg = ?"),
                         dao::dbOpenSnapshot, {pos, arg});
    if (rs.Eof()) return std::nullopt;
    return ligneDe(rs);
}

QString EcritLigne(dao::Database& db, const QString& pos, const LigneTables& l, const LigneTables* chargee,
                   QString* avis) {
    // A Null number is compared as 0, so a row saved untouched counts as unchanged and keeps its
    // Null.
    if (chargee) {
        // The frames show a Null number as 0.
        const QVariant nombre = chargee->Nbr.isNull() ? QVariant(0) : chargee->Nbr;
        return ReecritLigne(db, QStringLiteral("Tables"),
                            {{QStringLiteral("Pos"), pos}, {QStringLiteral("Arg"), l.Arg}},
                            {dao::ChangeOf(chargee->Stocke, QStringLiteral("Txt"), chargee->Txt, l.Txt),
                             dao::ChangeOf(chargee->Stocke, QStringLiteral("Nbr"), nombre, l.Nbr),
                             dao::ChangeOf(chargee->Stocke, QStringLiteral("ON"), chargee->On, l.On)},
                            l.Arg, {{"Txt", "Nom"}, {"Nbr", "Nombre"}, {"ON", "A Supprimer"}}, avis);
    }
    // True is stored as -1. The order of the values serves both statements below, so their columns
    // must stay in this order.
    const QVariantList valeurs{l.Txt, l.Nbr, l.On ? -1 : 0, pos, l.Arg};
    db.Execute(QStringLiteral("UPDATE Tables SET Txt = ?, Nbr = ?, \"ON\" = ? WHERE Pos = ? AND Arg = ?"),
               valeurs, dao::dbFailOnError);
    // The count belongs to the last statement run, so it is read right after the UPDATE; 0 means
    // no row has that key.
    if (db.RecordsAffected() == 0)
        db.Execute(QStringLiteral("INSERT INTO Tables (Txt, Nbr, \"ON\", Pos, Arg) VALUES (?, ?, ?, ?, ?)"),
                   valeurs, dao::dbFailOnError);
    return {};
}

void SupprimeLigne(dao::Database& db, const QString& pos, const QString& arg) {
    db.Execute(QStringLiteral("DELETE FROM Tables WHERE Pos = ? AND Arg = ?"), {pos, arg},
               dao::dbFailOnError);
}

// Names cannot be bound as parameters, so they are put into the text; the value is bound.
int CompteLignes(dao::Database& db, const char* table, const char* champ, const QVariant& valeur) {
    return db
        .Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                    .arg(QLatin1String(table), QLatin1String(champ)),
                {valeur})
        .toInt();
}

QString ReecritLigne(dao::Database& db, const QString& table, const dao::RowKey& cle,
                     const std::vector<dao::FieldChange>& champs, const QString& ou,
                     const std::map<QString, QString>& libelles, QString* avis) {
    const ModVOLYRA::Reecriture e = ModVOLYRA::EcritChangements(db, table, cle, champs, ou, libelles);
    // A deleted row turns the message into the returned refusal and leaves `avis` untouched.
    // Otherwise `avis` is overwritten, even with an empty text.
    if (e.supprimee) return e.avis;
    if (avis) *avis = e.avis;
    return {};
}

QString RefusAbsente(bool chargee, const QString& ou) {
    return chargee ? ModVOLYRA::AvisSupprime(ou) : QStringLiteral("Erreur Indeterminé");
}

QString RefusAutrePoste(const QString& motif) {
    return motif + QStringLiteral("\r\nLa ligne a été modifiée sur un autre poste depuis son chargement : "
                                  "ouvrez-la de nouveau.");
}

} // namespace VolyraTables
