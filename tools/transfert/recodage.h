#pragma once
// The re-coding of categories and race groups for the next show: the tree of the current codes,
// the new code given to a node, the collision test and the translation of any code.
#include "platform/dao/dao.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace ModRecodage {

// A node of the category tree: a category (one character) or a race group (two characters).
struct Noeud {
    QString Ancien;         // the code in the current database; the node's key never changes
    QString Code;           // the code it takes in the next show
    QString Nom;            // NomCat, or "Erreur Catégorie introuvable" for a missing category
    bool Categorie = false; // false: a race group
};

// The text shown for a node: its new code, "  - " and its name.
QString Texte(const Noeud& n);

// The tree of Categorie in CodeCat order. A race group whose category has no row gets a
// category node of its own, named "Erreur Catégorie introuvable", which can be re-coded too.
std::vector<Noeud> ChargeArbre(dao::Database& db);

// Gives node `position` the code `code`. A category takes its race groups along (their first
// character, up to the next category). False when the length is not that of the node's code
// (1 or 2) or the code holds a blank: nothing changes.
bool Recode(std::vector<Noeud>& arbre, int position, const QString& code);

// The report of the new codes that cannot stand: a category or race-group code given twice
// ("Existe déja " and the code), in the order of the walk of the new tree (each category in the
// order of the new codes, then its race groups), then the race groups that the walk cannot place:
// their collisions and each race group whose new category is no category's new code.
// Empty when the codes can be used.
QStringList Collisions(const std::vector<Noeud>& arbre);

// The map of old codes to new ones.
struct Carte {
    QHash<QString, QString> Categories;
    QHash<QString, QString> Groupes;
    bool vide() const { return Categories.isEmpty() && Groupes.isEmpty(); }
};
Carte CarteDe(const std::vector<Noeud>& arbre);

// The new code of a category (one character), a race group (two) or a race (more): a race takes
// its group's new code, or only its category's when the group is not in the map. A code the
// map does not know stays as it is.
QString NouveauCode(const Carte& carte, const QString& code);

// The speciality flags of a judge ("O" or "N" per category digit 0 to 9) moved with the
// categories: the flag of digit c goes to the digit of c's new code. A shorter text reads as "N".
QString NouvellesSpecialites(const Carte& carte, const QString& spe);

} // namespace ModRecodage
