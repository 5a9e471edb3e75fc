/*
 * Reads, numbers, saves and deletes the cage types of table TypeCage through the dao layer. typeDe
 * turns a row into a TypeCage that also carries the row as stored; a caller hands that loaded
 * value back to EnregistreTypeCage so that a save can tell changed fields from untouched ones.
 * Saving and deleting each run inside one transaction, and a refusal returns before its Commit.
 * Both answer with a message for the user, empty when the work is done.
 */
#include "app/tables/typescage.h"

#include "core/app/formats.h"

#include "app/tables/lignes.h"
#include "app/tables/nombres.h"
#include <set>

namespace VolyraTables {

namespace {
TypeCage typeDe(const dao::Recordset& rs) {
    TypeCage t;
    t.Type = rs.Value(QStringLiteral("Type")).toString();
    t.Nom = rs.Value(QStringLiteral("Nom")).toString();
    t.NomCourt = rs.Value(QStringLiteral("NomCourt")).toString();
    t.Prix = MonnaieDe(rs.Value(QStringLiteral("Prix")));
    t.NbrA = rs.Value(QStringLiteral("NbrA")).toInt();
    t.VteM = rs.Value(QStringLiteral("VteM")).toBool();
    // The typed fields lose detail: a Null NbrA becomes 0 through toInt, for instance. The stored
    // row is kept beside them so that a later save can still see the difference.
    t.Stocke = dao::StoredValues(rs);
    return t;
}
} // namespace

std::vector<TypeCage> ListeTypesCage(dao::Database& db) {
    std::vector<TypeCage> out;
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT * FROM TypeCage ORDER BY Type"), dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) out.push_back(typeDe(rs));
    return out;
}

std::optional<TypeCage> LitTypeCage(dao::Database& db, const QString& code) {
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM TypeCage WHERE Type = ?"),
                                         dao::dbOpenSnapshot, {code});
    if (rs.Eof()) return std::nullopt;
    return typeDe(rs);
}

QString ProchainCodeTypeCage(dao::Database& db) {
    std::set<QString> pris;
    // Codes are compared in upper case, so a type stored as "a" also takes "A". Gaps are filled
    // first: with "1", "2" and "4" in use, the loop below stops at i = 3.
    for (const TypeCage& t : ListeTypesCage(db)) pris.insert(t.Type.toUpper());
    for (int i = 1; i <= NbrMaxTypesCage; ++i) {
        const QString code = ModVOLYRA::ChiffreBase36(i);
        if (!pris.count(code)) return code;
    }
    return {};
}

QString EnregistreTypeCage(dao::Database& db, const TypeCage& t, const TypeCage* chargee, QString* avis) {
    if (t.Nom.isEmpty()) return QStringLiteral("Nom  obligatoire");
    if (t.NomCourt.isEmpty()) return QStringLiteral("Nom court obligatoire");
    dao::Transaction tr(db, true);
    // Reached when the caller loaded this very code. Without a loaded type, or with one of another
    // code, the full write further down is used instead.
    if (chargee && chargee->Type == t.Type) {
        const dao::StoredRow& s = chargee->Stocke;
        const QString refus =
            ReecritLigne(db, QStringLiteral("TypeCage"), {{QStringLiteral("Type"), t.Type}},
                         {dao::ChangeOf(s, QStringLiteral("Nom"), chargee->Nom, t.Nom),
                          dao::ChangeOf(s, QStringLiteral("Prix"), QVariant::fromValue(chargee->Prix),
                                        QVariant::fromValue(t.Prix)),
                          dao::ChangeOf(s, QStringLiteral("NbrA"), chargee->NbrA, t.NbrA),
                          dao::ChangeOf(s, QStringLiteral("VteM"), chargee->VteM, t.VteM),
                          dao::ChangeOf(s, QStringLiteral("NomCourt"), chargee->NomCourt, t.NomCourt)},
                         t.Nom,
                         {{"Nom", "Nom"},
                          {"Prix", "Prix"},
                          {"NbrA", "Nbr Animaux"},
                          {"VteM", "Vente Multiple"},
                          {"NomCourt", "Nom court"}},
                         avis);
        if (!refus.isEmpty()) return refus;
        tr.Commit();
        return {};
    }
    // The order serves both statements below: the code comes last, as the WHERE value of the
    // UPDATE and as the last column of the INSERT.
    const QVariantList valeurs{t.Nom, t.Prix.toDouble(), t.NbrA, t.VteM, t.NomCourt, t.Type};
    db.Execute(QStringLiteral(
                   "UPDATE TypeCage SET Nom = ?, Prix = ?, NbrA = ?, VteM = ?, NomCourt = ? WHERE Type = ?"),
               valeurs, dao::dbFailOnError);
    // No row touched means that the code is new. The limit is tested here and not earlier, so that
    // with 35 types stored an existing one can still be changed.
    if (db.RecordsAffected() == 0) {
        if (ListeTypesCage(db).size() >= NbrMaxTypesCage) return QStringLiteral("35 types de cage au plus");
        db.Execute(
            QStringLiteral(
                "INSERT INTO TypeCage (Nom, Prix, NbrA, VteM, NomCourt, Type) VALUES (?, ?, ?, ?, ?, ?)"),
            valeurs, dao::dbFailOnError);
    }
    tr.Commit();
    return {};
}

UsageTypeCage UsageDuTypeCage(dao::Database& db, const QString& code) {
    // The order must follow the fields of UsageTypeCage: limits, cages, points. InsDet holds the
    // code in column Type, the other two tables in TypeCage.
    return {CompteLignes(db, "Cat_TypeCage", "TypeCage", code), CompteLignes(db, "InsDet", "Type", code),
            CompteLignes(db, "ParamPoint", "TypeCage", code)};
}

QString SupprimeTypeCage(dao::Database& db, const QString& code) {
    dao::Transaction t(db, true);
    // Counted inside the transaction and before the first DELETE, so a refusal has removed
    // nothing.
    if (CompteLignes(db, "InsDet", "Type", code) > 0)
        return QStringLiteral("Ce type de cage est utilisé dans les inscriptions\nSuppression impossible");
    db.Execute(QStringLiteral("DELETE FROM Cat_TypeCage WHERE TypeCage = ?"), {code}, dao::dbFailOnError);
    db.Execute(QStringLiteral("DELETE FROM TypeCage WHERE Type = ?"), {code}, dao::dbFailOnError);
    db.Execute(QStringLiteral("DELETE FROM ParamPoint WHERE TypeCage = ?"), {code}, dao::dbFailOnError);
    t.Commit();
    return {};
}

} // namespace VolyraTables
