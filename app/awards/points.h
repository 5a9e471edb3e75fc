#pragma once
// The points table of the competition (ParamPoint: award, cage type, category digit or a blank
// for all races) and the points of each cage drawn from it.
#include "platform/dao/dao.h"

#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace VolyraAwards {

inline const QString TousLesRaces = QStringLiteral(" ");

struct LignePoint {
    int NRec = 0;
    QString TypeCage, Cat;
    int Nbr = 0;
};
using ClefPoint = std::tuple<int, QString, QString>; // NRec, TypeCage, Cat
using TablePoints = std::map<ClefPoint, int>;

// Every row in key order.
std::vector<LignePoint> LitParamPoint(dao::Database& db);
TablePoints TableDePoints(const std::vector<LignePoint>& lignes);

// Stores the points of one combination (added or replaced), for several cage types at once in
// one transaction.
void EcritPoints(dao::Database& db, int nrec, const std::vector<QString>& types, const QString& cat, int nbr);
void SupprimePoints(dao::Database& db, int nrec, const std::vector<QString>& types, const QString& cat);
void EffacePoints(dao::Database& db);                              // every row
void EffacePointsCategorie(dao::Database& db, const QString& cat); // the rows of one category

// What the grids of the points table are made of: awards (number, code, name) in number order,
// cage types in code order, the names of the categories 0 to 9 (empty when there is none).
struct RecompensePoint {
    int NRec = 0;
    QString CodeRec, NomRec;
};
std::vector<RecompensePoint> RecompensesDuTableau(dao::Database& db);
std::vector<std::pair<QString, QString>> TypesDeCage(dao::Database& db);
std::array<QString, 10> NomsDesCategories(dao::Database& db);

// How a cell of a category grid is coloured, from its text and that of the all-races grid.
enum class CouleurCase { Normale, Egal, Different, Tous };
CouleurCase CouleurDe(const QString& cellule, const QString& tous);
// The caption of tab `onglet` (0 to 9, 10 = all races) holding `compte` own values.
QString LegendeOnglet(int onglet, int compte);
// "Récompense:<n> Type cage:<t> Catégorie:<c> non trouvé"
QString LigneNonTrouvee(const LignePoint& l);

// The points of one cage: its category's row, else the all-races row, else 0; no award (Null
// or 0 that no award takes) gives 0.
int PointsCage(const TablePoints& table, const QVariant& nrec, const QString& type, const QString& codeAni);

// Gives every cage its points in one transaction and sets AV/GPE to 1 when that row exists;
// `avance(fait, total)` after each cage. The number of cages.
int AffectePoints(dao::Database& db, const std::function<void(int, int)>& avance = {});

} // namespace VolyraAwards
