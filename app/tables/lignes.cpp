#include "app/tables/lignes.h"

#include "core/app/ecarts.h"
#include "platform/dao/writeback.h"

namespace VolyraTables {

namespace {
LigneTables ligneDe(const dao::Recordset& rs) {
    LigneTables l;
    l.Arg = rs.Value(QStringLiteral("Arg")).toString();
    l.Txt = rs.Value(QStringLiteral("Txt")).toString();
    l.Nbr = rs.Value(QStringLiteral("Nbr"));
    l.On = rs.Value(QStringLiteral("ON")).toBool();
    return l;
}
} // namespace

std::vector<LigneTables> ListeLignes(dao::Database& db, const QString& pos) {
    std::vector<LigneTables> out;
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

void EcritLigne(dao::Database& db, const QString& pos, const LigneTables& l, const LigneTables* chargee,
                QString* avis) {
    if (chargee) {
        const dao::WriteBackResult w = dao::WriteBack(
            db, QStringLiteral("Tables"), {{QStringLiteral("Pos"), pos}, {QStringLiteral("Arg"), l.Arg}},
            {{QStringLiteral("Txt"), chargee->Txt, l.Txt},
             {QStringLiteral("Nbr"), chargee->Nbr, l.Nbr},
             {QStringLiteral("ON"), chargee->On, l.On}});
        if (avis)
            *avis = ModVOLYRA::AvisEcarts(ModVOLYRA::LignesEcarts(
                l.Arg, w.conflicts, {{"Txt", "Nom"}, {"Nbr", "Nombre"}, {"ON", "A Supprimer"}}));
        if (w.found) return;
    }
    const QVariantList valeurs{l.Txt, l.Nbr, l.On ? -1 : 0, pos, l.Arg};
    db.Execute(QStringLiteral("UPDATE Tables SET Txt = ?, Nbr = ?, \"ON\" = ? WHERE Pos = ? AND Arg = ?"),
               valeurs, dao::dbFailOnError);
    if (db.RecordsAffected() == 0)
        db.Execute(QStringLiteral("INSERT INTO Tables (Txt, Nbr, \"ON\", Pos, Arg) VALUES (?, ?, ?, ?, ?)"),
                   valeurs, dao::dbFailOnError);
}

void SupprimeLigne(dao::Database& db, const QString& pos, const QString& arg) {
    db.Execute(QStringLiteral("DELETE FROM Tables WHERE Pos = ? AND Arg = ?"), {pos, arg},
               dao::dbFailOnError);
}

int CompteLignes(dao::Database& db, const char* table, const char* champ, const QVariant& valeur) {
    return db
        .Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                    .arg(QLatin1String(table), QLatin1String(champ)),
                {valeur})
        .toInt();
}

bool EcritChangements(dao::Database& db, const QString& table, const dao::RowKey& cle,
                      const std::vector<dao::FieldChange>& champs, const QString& ou,
                      const std::map<QString, QString>& libelles, QString* avis) {
    const dao::WriteBackResult w = dao::WriteBack(db, table, cle, champs);
    if (avis) *avis = ModVOLYRA::AvisEcarts(ModVOLYRA::LignesEcarts(ou, w.conflicts, libelles));
    return w.found;
}

QString RefusAutrePoste(const QString& motif) {
    return motif + QStringLiteral("\r\nLa ligne a été modifiée sur un autre poste depuis son chargement : "
                                  "ouvrez-la de nouveau.");
}

} // namespace VolyraTables
