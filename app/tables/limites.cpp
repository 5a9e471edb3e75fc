/*
 * Keeps the minimum and maximum set for each pair of category and cage type in Cat_TypeCage, and
 * supplies the lists to choose them from. LitLimite loads a pair with its stored values, which
 * EnregistreLimite takes back as `chargee` to merge the edit with changes from other stations. The
 * rule on the two limits is checked on the typed values and, after a merge, on the stored result.
 */
#include "app/tables/limites.h"

#include "app/tables/lignes.h"

namespace VolyraTables {

namespace {
// A Null name means the code has no name to show: code "A" then gives "A - Non trouvé".
QString libelle(const QVariant& code, const QVariant& nom) {
    return code.toString() + QStringLiteral(" - ") +
           (nom.isNull() ? QStringLiteral("Non trouvé") : nom.toString());
}
// Columns are read by position, so the query must select the code first and the name second.
QStringList choix(dao::Database& db, const QString& sql) {
    QStringList out;
    dao::Recordset rs = db.OpenRecordset(sql, dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext())
        out << rs.Value(0).toString() + QStringLiteral(" - ") + rs.Value(1).toString();
    return out;
}
int paires(dao::Database& db, const Limite& l) {
    return db
        .Scalar(QStringLiteral("SELECT COUNT(*) FROM Cat_TypeCage WHERE Cat = ? AND TypeCage = ?"),
                {l.Cat, l.TypeCage})
        .toInt();
}
// The rule of the two limits; empty when they hold.
QString controle(int mini, int maxi) {
    // Zero is refused only when both are zero: 0 and 5 pass, 3 and 2 fail the next test.
    if (mini == 0 && maxi == 0) return QStringLiteral("Mini et Maxi ne peuvent être à zéros");
    if (mini > maxi) return QStringLiteral("Mini ne peux etre plus grand que Maxi");
    return {};
}
} // namespace

std::vector<Limite> ListeLimites(dao::Database& db) {
    std::vector<Limite> out;
    // The names come from subqueries, so a pair whose category or cage type no longer exists is
    // still listed, with a Null name.
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT L.Cat, L.TypeCage, L.Mini, L.Maxi, "
                                        "(SELECT NomCat FROM Categorie C WHERE C.CodeCat = L.Cat) AS NomCat, "
                                        "(SELECT Nom FROM TypeCage T WHERE T.Type = L.TypeCage) AS NomType "
                                        "FROM Cat_TypeCage L ORDER BY L.Cat, L.TypeCage"),
                         dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        // Stocke is not filled here; a pair to be edited is loaded through LitLimite, which does.
        Limite l;
        l.Cat = rs.Value(QStringLiteral("Cat")).toString();
        l.TypeCage = rs.Value(QStringLiteral("TypeCage")).toString();
        l.Mini = rs.Value(QStringLiteral("Mini")).toInt();
        l.Maxi = rs.Value(QStringLiteral("Maxi")).toInt();
        l.LibelleCat = libelle(l.Cat, rs.Value(QStringLiteral("NomCat")));
        l.LibelleType = libelle(l.TypeCage, rs.Value(QStringLiteral("NomType")));
        out.push_back(l);
    }
    return out;
}

QStringList ChoixCategoriesLimites(dao::Database& db) {
    // Only categories with a one-character code are offered.
    return choix(db, QStringLiteral(
                         "SELECT CodeCat, NomCat FROM Categorie WHERE length(CodeCat) = 1 ORDER BY CodeCat"));
}

QStringList ChoixTypesLimites(dao::Database& db) {
    return choix(db, QStringLiteral("SELECT Type, Nom FROM TypeCage ORDER BY Type"));
}

std::optional<Limite> LitLimite(dao::Database& db, const QString& cat, const QString& typeCage) {
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT * FROM Cat_TypeCage WHERE Cat = ? AND TypeCage = ?"),
                         dao::dbOpenSnapshot, {cat, typeCage});
    if (rs.Eof()) return std::nullopt;
    // Filled by position, so the order must follow the fields of Limite. The two labels stay
    // empty, and the codes are those passed in, not the stored spelling.
    return Limite{cat,
                  typeCage,
                  rs.Value(QStringLiteral("Mini")).toInt(),
                  rs.Value(QStringLiteral("Maxi")).toInt(),
                  {},
                  {},
                  dao::StoredValues(rs)};
}

QString EnregistreLimite(dao::Database& db, const Limite& l, bool creation, const Limite* chargee,
                         QString* avis) {
    if (QString m = controle(l.Mini, l.Maxi); !m.isEmpty()) return m;
    if (l.Cat.isEmpty() || l.TypeCage.isEmpty())
        return QStringLiteral("Choisissez une catégorie et un type de cage");
    // The write lock is taken before the existence test, so no other station can add or delete the
    // pair between the test and the write. The refusals below return without Commit, which leaves
    // nothing written.
    dao::Transaction t(db, true);
    const bool existe = paires(db, l) > 0;
    if (creation && existe) return QStringLiteral("Ce couple (Catégorie/Type de cage) existe déjà");
    if (!creation && !existe) return RefusAbsente(chargee, l.Cat + QStringLiteral("/") + l.TypeCage);
    // The loaded values serve only if they belong to this very pair; otherwise the plain UPDATE
    // below writes both limits.
    if (!creation && chargee && chargee->Cat == l.Cat && chargee->TypeCage == l.TypeCage) {
        // The limits tab owns Mini and Maxi of its pair; only those changed since the load are
        // written.
        const dao::RowKey cle{{QStringLiteral("Cat"), l.Cat}, {QStringLiteral("TypeCage"), l.TypeCage}};
        const QString refus =
            ReecritLigne(db, QStringLiteral("Cat_TypeCage"), cle,
                         {dao::ChangeOf(chargee->Stocke, QStringLiteral("Mini"), chargee->Mini, l.Mini),
                          dao::ChangeOf(chargee->Stocke, QStringLiteral("Maxi"), chargee->Maxi, l.Maxi)},
                         l.Cat + QStringLiteral("/") + l.TypeCage,
                         {{QStringLiteral("Mini"), QStringLiteral("Nbr Mini")},
                          {QStringLiteral("Maxi"), QStringLiteral("Nbr Maxi")}},
                         avis);
        if (!refus.isEmpty()) return refus;
        // A limit from here and one from there must still hold together.
        const std::optional<Limite> fusion = LitLimite(db, l.Cat, l.TypeCage);
        // Each edit can be valid alone and the merge not. Loaded 2 and 5, Mini raised to 4 here
        // and Maxi lowered to 3 elsewhere: both pass on their own, but the row would hold 4 and 3.
        if (const QString m = fusion ? controle(fusion->Mini, fusion->Maxi) : QString(); !m.isEmpty()) {
            // The save is dropped as a whole, so a notice about single fields would mislead.
            if (avis) avis->clear();
            return RefusAutrePoste(m);
        }
        t.Commit();
        return {};
    }
    // Both statements take their parameters in this order, the keys last.
    const QVariantList valeurs{l.Mini, l.Maxi, l.Cat, l.TypeCage};
    if (creation)
        db.Execute(QStringLiteral("INSERT INTO Cat_TypeCage (Mini, Maxi, Cat, TypeCage) VALUES (?, ?, ?, ?)"),
                   valeurs, dao::dbFailOnError);
    else
        db.Execute(
            QStringLiteral("UPDATE Cat_TypeCage SET Mini = ?, Maxi = ? WHERE Cat = ? AND TypeCage = ?"),
            valeurs, dao::dbFailOnError);
    t.Commit();
    return {};
}

// A pair that is already gone matches no row, which is not an error.
void SupprimeLimite(dao::Database& db, const QString& cat, const QString& typeCage) {
    db.Execute(QStringLiteral("DELETE FROM Cat_TypeCage WHERE Cat = ? AND TypeCage = ?"), {cat, typeCage},
               dao::dbFailOnError);
}

} // namespace VolyraTables
