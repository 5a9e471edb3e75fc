#include "tools/transfert/recodage.h"

#include <QSet>

namespace ModRecodage {

namespace {
const QString Introuvable = QStringLiteral("Erreur Catégorie introuvable");
}

QString Texte(const Noeud& n) {
    return n.Code + QStringLiteral("  - ") + n.Nom;
}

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
        if (derniere.isEmpty() || code.at(0) != derniere.at(0)) {
            derniere = code.left(1);
            arbre.push_back({derniere, derniere, Introuvable, true});
        }
        arbre.push_back({code, code, nom, false});
    }
    return arbre;
}

bool Recode(std::vector<Noeud>& arbre, int position, const QString& code) {
    if (position < 0 || position >= static_cast<int>(arbre.size())) return false;
    Noeud& n = arbre[position];
    if (code.size() != (n.Categorie ? 1 : 2) || code.contains(QLatin1Char(' '))) return false;
    n.Code = code;
    if (!n.Categorie) return true;
    for (auto i = static_cast<size_t>(position) + 1; i < arbre.size() && !arbre[i].Categorie; ++i)
        arbre[i].Code = code + arbre[i].Code.mid(1);
    return true;
}

QStringList Collisions(const std::vector<Noeud>& arbre) {
    QStringList rapport;
    QSet<QString> categories, groupes;
    for (const Noeud& n : arbre) {
        if (!n.Categorie) continue;
        if (categories.contains(n.Code)) rapport << QStringLiteral("Existe déja ") + n.Code;
        categories.insert(n.Code);
    }
    for (const Noeud& n : arbre) {
        if (n.Categorie) continue;
        if (groupes.contains(n.Code)) rapport << QStringLiteral("Existe déja ") + n.Code;
        groupes.insert(n.Code);
        if (!categories.contains(n.Code.left(1)))
            rapport << QStringLiteral("Groupe ") + n.Code + QStringLiteral(" sans catégorie ") +
                           n.Code.left(1);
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
    const auto groupe = carte.Groupes.constFind(code.left(2));
    if (groupe != carte.Groupes.constEnd()) return *groupe + code.mid(2);
    const auto categorie = carte.Categories.constFind(code.left(1));
    if (categorie != carte.Categories.constEnd()) return *categorie + code.mid(1);
    return code;
}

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
