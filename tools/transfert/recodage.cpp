/*
 * Recodes the tree of categories and race groups, then applies the result to stored codes.
 * ChargeArbre lists each category just before its groups, and Recode relies on that order to carry
 * a category's change down to them. Collisions reports what clashes in the edited tree, since
 * Recode itself accepts duplicates. CarteDe then turns the tree into old-to-new maps, which
 * NouveauCode and NouvellesSpecialites read.
 */
#include "tools/transfert/recodage.h"

#include <QSet>

#include <algorithm>

namespace ModRecodage {

namespace {
const QString Introuvable = QStringLiteral("Erreur Catégorie introuvable");
}

QString Texte(const Noeud& n) {
    return n.Code + QStringLiteral("  - ") + n.Nom;
}

// The walk follows the CodeCat index, so a category comes before the codes it begins. Rows with an
// empty code are skipped.
std::vector<Noeud> ChargeArbre(dao::Database& db) {
    std::vector<Noeud> arbre;
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("Categorie"), dao::dbOpenTable);
    rs.SetIndex(QStringLiteral("CodeCat"));
    QString derniere;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const QString code = rs.Value(QStringLiteral("CodeCat")).toString();
        const QString nom = rs.Value(QStringLiteral("NomCat")).toString();
        if (code.isEmpty()) continue;
        if (code.size() == 1) {
            arbre.push_back({code, code, nom, true});
            derniere = code;
            continue;
        }
        // A group whose category has no row gets a placeholder parent: rows 1, 12, 31 load as 1,
        // 12, 3, 31, the 3 bearing the text of Introuvable.
        if (derniere.isEmpty() || code.at(0) != derniere.at(0)) {
            derniere = code.left(1);
            arbre.push_back({derniere, derniere, Introuvable, true});
        }
        arbre.push_back({code, code, nom, false});
    }
    return arbre;
}

// A refused code returns false and leaves the tree untouched. Ancien is never changed here, so
// several recodings in a row still map from the loaded code.
bool Recode(std::vector<Noeud>& arbre, int position, const QString& code) {
    if (position < 0 || position >= static_cast<int>(arbre.size())) return false;
    Noeud& n = arbre[position];
    if (code.size() != (n.Categorie ? 1 : 2) || code.contains(QLatin1Char(' '))) return false;
    n.Code = code;
    if (!n.Categorie) return true;
    // The groups of a category run up to the next category; only their first character changes, so
    // 1 recoded to 4 turns 12 into 42.
    for (auto i = static_cast<size_t>(position) + 1; i < arbre.size() && !arbre[i].Categorie; ++i)
        arbre[i].Code = code + arbre[i].Code.mid(1);
    return true;
}

QStringList Collisions(const std::vector<Noeud>& arbre) {
    // The lists of the map, each in the order of its texts (so of the new codes).
    std::vector<const Noeud*> categories, groupes;
    for (const Noeud& n : arbre) (n.Categorie ? categories : groupes).push_back(&n);
    // The text begins with the code, so equal codes end up side by side and comparing neighbours
    // is enough.
    const auto parTexte = [](const Noeud* a, const Noeud* b) { return Texte(*a) < Texte(*b); };
    std::stable_sort(categories.begin(), categories.end(), parTexte);
    std::stable_sort(groupes.begin(), groupes.end(), parTexte);
    QSet<QString> codesCategories;
    for (const Noeud* c : categories) codesCategories.insert(c->Code);

    QStringList rapport;
    // A race group is compared with the one just before it in its list, whatever its category.
    const auto groupe = [&](size_t j) {
        const QString code = groupes[j]->Code.left(2);
        if (j > 0 && groupes[j - 1]->Code.left(2) == code) rapport << QStringLiteral("Existe déja ") + code;
    };
    // The walk of the new tree: each category, then the race groups that follow it in their list.
    size_t j = 0;
    for (size_t i = 0; i < categories.size(); ++i) {
        const QString premier = categories[i]->Code.left(1);
        if (i > 0 && categories[i - 1]->Code.left(1) == premier)
            rapport << QStringLiteral("Existe déja ") + premier;
        // j carries on from one category to the next and stops at a group it cannot place: with
        // categories 1, 3 and groups 12, 21, 31, it stays on 21, and the last loop tests 21 and
        // 31.
        for (; j < groupes.size() && groupes[j]->Code.left(1) == premier; ++j) groupe(j);
    }
    // The race groups that the walk could not place (their category is no category's code, or
    // one such group stood before them) are still tested, so that no collision escapes.
    for (; j < groupes.size(); ++j) {
        groupe(j);
        const QString code = groupes[j]->Code;
        if (!codesCategories.contains(code.left(1)))
            rapport << QStringLiteral("Groupe ") + code + QStringLiteral(" sans catégorie ") + code.left(1);
    }
    return rapport;
}

Carte CarteDe(const std::vector<Noeud>& arbre) {
    Carte c;
    for (const Noeud& n : arbre) (n.Categorie ? c.Categories : c.Groupes).insert(n.Ancien, n.Code);
    return c;
}

QString NouveauCode(const Carte& carte, const QString& code) {
    if (code.size() == 1) return carte.Categories.value(code, code);
    if (code.size() == 2) return carte.Groupes.value(code, code);
    if (code.size() < 2) return code;
    // The group's entry wins over its category's: with 12 to 35 and 1 to 4, 127 becomes 357, while
    // 187 with no entry for 18 becomes 487.
    const auto groupe = carte.Groupes.constFind(code.left(2));
    if (groupe != carte.Groupes.constEnd()) return *groupe + code.mid(2);
    const auto categorie = carte.Categories.constFind(code.left(1));
    if (categorie != carte.Categories.constEnd()) return *categorie + code.mid(1);
    return code;
}

// Position c of the text stands for category c: with 1 recoded to 3, an O at position 1 moves to
// position 3. The result is ten characters of O or N, unless the map has no category.
QString NouvellesSpecialites(const Carte& carte, const QString& spe) {
    if (carte.Categories.isEmpty()) return spe;
    QString nouvelles(10, QLatin1Char('N'));
    for (int c = 0; c < 10; ++c) {
        if (c >= spe.size() || spe.at(c) != QLatin1Char('O')) continue;
        const QString code = NouveauCode(carte, QString::number(c));
        bool chiffre = false;
        const int cible = code.toInt(&chiffre);
        if (chiffre && code.size() == 1) nouvelles[cible] = QLatin1Char('O');
    }
    return nouvelles;
}

} // namespace ModRecodage
