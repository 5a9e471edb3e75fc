/*
 * Translates criterion numbers into ORDER BY text and moves the chosen orders in and out of
 * TriByCat. A criterion's number is its index in Clauses, and only numbers are stored for an
 * order. ChargeListe splits the criteria of TriCage into used and unused ones, and SauveTriCat
 * writes an order back. For the numbering, OrdreEnregistre returns the stored numbers and
 * ClauseOrdre turns them into the clause.
 */
#include "app/numbering/ordres.h"

#include <algorithm>
#include <array>

namespace VolyraNumbering {

namespace {

// The criteria's sort expressions, in the dialect of the show database, over the numbering's
// query (InsDet LEFT JOIN Eleveur). Jet's True is -1, so "Jeune DESC" puts adults first.
constexpr std::array<const char*, 12> Clauses = {
    "",                           // none
    "InsDet.CodeAni",             // 1 - Animaux
    "InsDet.Type",                // 2 - Type Cage
    "InsDet.Jeune DESC",          // 3 - Animaux A/J
    "InsDet.Jeune",               // 4 - Animaux J/A
    "InsDet.Ale",                 // 5 - N° Aléatoire
    "InsDet.CodeEle, InsDet.Seq", // 6 - Eleveur
    "InsDet.Taille",              // 7 - Taille
    "InsDet.Champion",            // 8 - Ordre Animaux
    "Eleveur.JouA",               // 9 - Eleveur A/J
    "Eleveur.JouA DESC",          // 10 - Eleveur J/A
    "InsDet.NCollec",             // 11 - N° Collection
};

} // namespace

// The range is checked before the cast, as a negative number would become a huge index. 0 and 12
// both give an empty string.
QString ClauseTri(int numero) {
    if (numero < 1 || numero >= static_cast<int>(Clauses.size())) return {};
    return QString::fromUtf8(Clauses[static_cast<size_t>(numero)]);
}

// {3, 6} gives "InsDet.Jeune DESC, InsDet.CodeEle, InsDet.Seq, InsDet.CageID". An empty order
// still gives "InsDet.CageID", so the text can always follow ORDER BY.
QString ClauseOrdre(const std::vector<int>& ordre) {
    QStringList parts;
    for (const int n : ordre)
        if (const QString c = ClauseTri(n); !c.isEmpty()) parts << c;
    parts << QStringLiteral("InsDet.CageID");
    return parts.join(QStringLiteral(", "));
}

// The two criteria of a pair sort the same column in opposite directions, so the second could no
// longer change anything after the first.
int CritereInverse(int numero) {
    switch (numero) {
    case 3:
        return 4;
    case 4:
        return 3;
    case 9:
        return 10;
    case 10:
        return 9;
    default:
        return 0;
    }
}

// With {3} in the order, 4 is refused. Only the inverse is looked for: adding 3 again returns
// true.
bool AjoutPermis(const std::vector<int>& ordre, int numero) {
    const int inverse = CritereInverse(numero);
    return inverse == 0 || std::find(ordre.begin(), ordre.end(), inverse) == ordre.end();
}

Listes ChargeListe(dao::Database& db, const QString& code, bool collections) {
    Listes l;
    dao::Recordset criteres = db.OpenRecordset(
        QStringLiteral("SELECT Numero, Texte FROM TriCage ORDER BY Numero"), dao::dbOpenSnapshot);
    for (; !criteres.Eof(); criteres.MoveNext()) {
        const QVariant texte = criteres.Value(QStringLiteral("Texte"));
        const int numero = criteres.Value(QStringLiteral("Numero")).toInt();
        if (texte.isNull() || (numero == CritereCollection && !collections)) continue;
        l.Champs.push_back({numero, texte.toString()});
    }
    dao::Recordset ordre = db.OpenRecordset(
        QStringLiteral("SELECT Ordre, Numero FROM TriByCat WHERE CodeCat = ? ORDER BY Ordre, Numero"),
        dao::dbOpenSnapshot, {code});
    for (; !ordre.Eof(); ordre.MoveNext()) {
        const int numero = ordre.Value(QStringLiteral("Numero")).toInt();
        auto it = std::find_if(l.Champs.begin(), l.Champs.end(),
                               [&](const Critere& c) { return c.Numero == numero; });
        if (it == l.Champs.end()) continue;
        // Copied before the erase, which invalidates the iterator. Since the criterion leaves
        // Champs, a second row with the same number finds nothing.
        l.Ordre.push_back(*it);
        l.Champs.erase(it);
    }
    return l;
}

// Positions count from 1. If 6, 3, 8 are stored and {6, 4} is saved, row 1 is left alone, row 2
// becomes 4 and row 3 is deleted.
void SauveTriCat(dao::Database& db, const QString& code, const std::vector<int>& ordre) {
    dao::Transaction txn(db, true);
    const int n = static_cast<int>(ordre.size());
    for (int k = 1; k <= n; ++k) {
        const int numero = ordre[static_cast<size_t>(k - 1)];
        const QVariant present = db.Scalar(
            QStringLiteral("SELECT Numero FROM TriByCat WHERE CodeCat = ? AND Ordre = ?"), {code, k});
        if (!present.isValid() || present.isNull())
            db.Execute(QStringLiteral("INSERT INTO TriByCat (CodeCat, Ordre, Numero) VALUES (?, ?, ?)"),
                       {code, k, numero}, dao::dbFailOnError);
        else if (present.toInt() != numero)
            db.Execute(QStringLiteral("UPDATE TriByCat SET Numero = ? WHERE CodeCat = ? AND Ordre = ?"),
                       {numero, code, k}, dao::dbFailOnError);
    }
    // With an empty order n is 0, so all the numbered rows of the code go.
    db.Execute(QStringLiteral("DELETE FROM TriByCat WHERE CodeCat = ? AND Ordre > ?"), {code, n},
               dao::dbFailOnError);
    txn.Commit();
}

// The inner join drops numbers that have no TriCage row, so the result can be empty although rows
// are stored. Unlike ChargeListe, it looks at neither the caption nor the collections setting.
std::vector<int> OrdreEnregistre(dao::Database& db, const QString& code) {
    std::vector<int> ordre;
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT TriByCat.Numero FROM TriByCat INNER JOIN TriCage ON "
                                        "TriByCat.Numero = TriCage.Numero WHERE TriByCat.CodeCat = ? "
                                        "ORDER BY TriByCat.Ordre"),
                         dao::dbOpenSnapshot, {code});
    for (; !rs.Eof(); rs.MoveNext()) ordre.push_back(rs.Value(0).toInt());
    return ordre;
}

// Counts the raw rows without the join of OrdreEnregistre: a category whose rows all name missing
// criteria is not listed here, yet its order reads as empty.
std::vector<int> CategoriesSansTri(dao::Database& db, const std::vector<int>& chiffres) {
    std::vector<int> sans;
    for (const int d : chiffres)
        if (db.Scalar(QStringLiteral("SELECT COUNT(*) FROM TriByCat WHERE CodeCat = ?"), {QString::number(d)})
                .toInt() == 0)
            sans.push_back(d);
    return sans;
}

} // namespace VolyraNumbering
