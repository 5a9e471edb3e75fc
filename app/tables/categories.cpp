/*
 * Reads, checks, writes and deletes rows of Categorie, which holds both categories and race
 * groups, told apart by the length of the code. A save checks the counts, name and code,
 * normalises a race group, then either merges the changed fields into the stored row or writes the
 * whole row. After a merge the row is read again inside the transaction, because two valid edits
 * can give an invalid pair of counts. Deletion depends on the race count, which turns a code
 * prefix into a range of race codes.
 */
#include "app/tables/categories.h"

#include "app/tables/lignes.h"

namespace VolyraTables {

namespace {
Categorie categorieDe(const dao::Recordset& rs) {
    Categorie c;
    c.CodeCat = rs.Value(QStringLiteral("CodeCat")).toString();
    c.NomCat = rs.Value(QStringLiteral("NomCat")).toString();
    c.NomSerVet = rs.Value(QStringLiteral("NomSerVet")).toString();
    c.Nbr1 = rs.Value(QStringLiteral("Nbr1")).toInt();
    c.Nbr2 = rs.Value(QStringLiteral("Nbr2")).toInt();
    c.NbrByCol = rs.Value(QStringLiteral("NbrByCol")).toInt();
    c.NbrMini = rs.Value(QStringLiteral("NbrMini")).toInt();
    c.PointMini = rs.Value(QStringLiteral("PointMini")).toInt();
    c.ReducMbr = rs.Value(QStringLiteral("ReducMbr")).toBool();
    c.NumeroteNCol = rs.Value(QStringLiteral("NumeroteNCol")).toBool();
    // Keeps the raw row beside the converted fields, since toInt turns a Null count into 0 and the
    // difference would otherwise be lost to a later save.
    c.Stocke = dao::StoredValues(rs);
    return c;
}

// Accepts the ten ASCII digits only, unlike QChar::isDigit, which takes digits of other scripts
// too. An empty code passes, so the caller tests for that first.
bool chiffres(const QString& code) {
    for (const QChar ch : code)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
    return true;
}

// Has no trailing space, so each clause appended to it must begin with one.
const QString Select = QStringLiteral("SELECT * FROM Categorie");
} // namespace

std::vector<Categorie> ListeCategories(dao::Database& db) {
    std::vector<Categorie> out;
    dao::Recordset rs = db.OpenRecordset(Select + QStringLiteral(" ORDER BY CodeCat"), dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) out.push_back(categorieDe(rs));
    return out;
}

std::optional<Categorie> LitCategorie(dao::Database& db, const QString& code) {
    dao::Recordset rs =
        db.OpenRecordset(Select + QStringLiteral(" WHERE CodeCat = ?"), dao::dbOpenSnapshot, {code});
    if (rs.Eof()) return std::nullopt;
    return categorieDe(rs);
}

// Takes c by value because the fields of a race group are overwritten below; the caller's copy
// stays as it was.
QString EnregistreCategorie(dao::Database& db, Categorie c, bool creation, const Categorie* chargee,
                            QString* avis) {
    const QString jeunes =
        QStringLiteral("Nombre de jeune ne peut etre superieur ou egal au nombre maxi GPE");
    // Tested only when Nbr1 is above 0, so a maximum of 0 accepts any Nbr2. With Nbr1 = 6, Nbr2 =
    // 5 passes and 6 is refused.
    if (c.Nbr1 > 0 && c.Nbr2 >= c.Nbr1) return jeunes;
    if (c.NomCat.isEmpty()) return QStringLiteral("Nom Obligatoire");
    if (c.CodeCat.isEmpty()) return QStringLiteral("Code Obligatoire");
    if (!chiffres(c.CodeCat) || c.CodeCat.size() > 2)
        return QStringLiteral("Le code ne peut contenir que des chiffres (1 ou 2)");
    dao::Transaction t(db, true);
    const bool existe = LitCategorie(db, c.CodeCat).has_value();
    if (creation && existe) return QStringLiteral("Ce Code Existe déja");
    if (!creation && !existe) return RefusAbsente(chargee, chargee ? chargee->NomCat : c.NomCat);
    if (!c.estCategorie()) {
        // Done before the comparison with chargee and before the full write, so both paths store
        // the same normalised values for a two-digit code.
        c.Nbr1 = c.Nbr2 = c.NbrByCol = c.NbrMini = c.PointMini = 0;
        c.ReducMbr = true;
    }
    // Without a loaded row of the same code there is nothing to compare with, and the full UPDATE
    // below writes every field but the key.
    if (!creation && chargee && chargee->CodeCat == c.CodeCat) {
        // The category tab owns NomCat, NomSerVet, Nbr1, Nbr2, NbrByCol, NbrMini, PointMini,
        // ReducMbr and NumeroteNCol; only those changed since the load are written.
        const dao::StoredRow& s = chargee->Stocke;
        const QString refus = ReecritLigne(
            db, QStringLiteral("Categorie"), {{QStringLiteral("CodeCat"), c.CodeCat}},
            {dao::ChangeOf(s, QStringLiteral("NomCat"), chargee->NomCat, c.NomCat),
             dao::ChangeOf(s, QStringLiteral("NomSerVet"), chargee->NomSerVet, c.NomSerVet),
             dao::ChangeOf(s, QStringLiteral("Nbr1"), chargee->Nbr1, c.Nbr1),
             dao::ChangeOf(s, QStringLiteral("Nbr2"), chargee->Nbr2, c.Nbr2),
             dao::ChangeOf(s, QStringLiteral("NbrByCol"), chargee->NbrByCol, c.NbrByCol),
             dao::ChangeOf(s, QStringLiteral("NbrMini"), chargee->NbrMini, c.NbrMini),
             dao::ChangeOf(s, QStringLiteral("PointMini"), chargee->PointMini, c.PointMini),
             dao::ChangeOf(s, QStringLiteral("ReducMbr"), chargee->ReducMbr, c.ReducMbr),
             dao::ChangeOf(s, QStringLiteral("NumeroteNCol"), chargee->NumeroteNCol, c.NumeroteNCol)},
            chargee->NomCat,
            {{QStringLiteral("NomCat"), QStringLiteral("Nom1")},
             {QStringLiteral("NomSerVet"), QStringLiteral("Nom2")},
             {QStringLiteral("Nbr1"), QStringLiteral("Nbr Maxi GPE")},
             {QStringLiteral("Nbr2"), QStringLiteral("Nbr Jeune")},
             {QStringLiteral("NbrByCol"), QStringLiteral("Nbr mini par collection")},
             {QStringLiteral("NbrMini"), QStringLiteral("Nbr mini par race")},
             {QStringLiteral("PointMini"), QStringLiteral("Point minimum")},
             {QStringLiteral("ReducMbr"), QStringLiteral("Applique réduction membre")},
             {QStringLiteral("NumeroteNCol"), QStringLiteral("Numérote les collections")}},
            avis);
        if (!refus.isEmpty()) return refus;
        // One count from here and one from there must still hold together.
        const std::optional<Categorie> fusion = LitCategorie(db, c.CodeCat);
        // Example: 10 and 3 were loaded, this station lowers Nbr1 to 5 and another has raised Nbr2
        // to 6. Each edit is valid against its own loaded row, but the merged row holds 5 and 6
        // and is refused.
        if (fusion && fusion->Nbr1 > 0 && fusion->Nbr2 >= fusion->Nbr1) {
            // The names gathered in avis describe a merge that is now given up, so they must not
            // reach the user beside the refusal.
            if (avis) avis->clear();
            return RefusAutrePoste(jeunes);
        }
        t.Commit();
        return {};
    }
    // The order follows the placeholders, with CodeCat last in both the column list of the INSERT
    // and the WHERE of the UPDATE. A column added to one statement must be added to the other and
    // here.
    const QVariantList valeurs{c.NomCat,  c.NomSerVet, c.Nbr1,     c.Nbr2,         c.NbrByCol,
                               c.NbrMini, c.PointMini, c.ReducMbr, c.NumeroteNCol, c.CodeCat};
    if (creation)
        db.Execute(QStringLiteral(
                       "INSERT INTO Categorie (NomCat, NomSerVet, Nbr1, Nbr2, NbrByCol, NbrMini, "
                       "PointMini, ReducMbr, NumeroteNCol, CodeCat) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   valeurs, dao::dbFailOnError);
    else
        db.Execute(QStringLiteral(
                       "UPDATE Categorie SET NomCat = ?, NomSerVet = ?, Nbr1 = ?, Nbr2 = ?, NbrByCol = ?, "
                       "NbrMini = ?, PointMini = ?, ReducMbr = ?, NumeroteNCol = ? WHERE CodeCat = ?"),
                   valeurs, dao::dbFailOnError);
    t.Commit();
    return {};
}

// Pads the code to six characters with 0 and with 9 to get the bounds, both included. "1" counts
// 100000 to 199999 and "12" counts 120000 to 129999, so the races of a category include those of
// its groups. The bounds are text and fit race codes of six digits.
int RacesDeCategorie(dao::Database& db, const QString& code) {
    const int reste = 6 - static_cast<int>(code.size());
    return db
        .Scalar(QStringLiteral("SELECT COUNT(*) FROM Animaux WHERE CodeAni BETWEEN ? AND ?"),
                {code + QString(reste, QLatin1Char('0')), code + QString(reste, QLatin1Char('9'))})
        .toInt();
}

int LimitesDeCategorie(dao::Database& db, const QString& code) {
    return CompteLignes(db, "Cat_TypeCage", "Cat", code);
}

QString SupprimeCategorie(dao::Database& db, const QString& code, bool avecLimites) {
    // The race count comes before both deletes and in the same transaction, so a refusal leaves
    // the limits as well as the row in place.
    dao::Transaction t(db, true);
    if (RacesDeCategorie(db, code) > 0)
        return QStringLiteral("Cette race est utilisé\nSuppression impossible");
    // When avecLimites is false, the row still goes and its Cat_TypeCage lines stay.
    if (avecLimites)
        db.Execute(QStringLiteral("DELETE FROM Cat_TypeCage WHERE Cat = ?"), {code}, dao::dbFailOnError);
    db.Execute(QStringLiteral("DELETE FROM Categorie WHERE CodeCat = ?"), {code}, dao::dbFailOnError);
    t.Commit();
    return {};
}

} // namespace VolyraTables
