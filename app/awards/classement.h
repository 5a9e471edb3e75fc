#pragma once
// The ranking of the points competition: per breeder and race, the values of up to five chosen
// criteria out of seven (GpeRes), and per breeder the total of his best cages (InsEnt.NbrPoint).
#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace VolyraAwards {

// The seven criteria, as the lists show them and the GP rows keep them.
QStringList CaptionsCriteres();

// The limits of the categories 0 to 9 (most cages of a race, most adults, most young).
struct Limites {
    std::array<int, 10> race{}, adulte{}, jeune{};
};
// From the one-character Categorie rows; `somme` gets the sum of the race limits.
Limites LitLimites(dao::Database& db, int* somme = nullptr);

// A cage with points, as the ranking reads it.
struct CagePoints {
    int CodeEle = 0;
    QString CodeAni;
    int NbrPoint = 0;
    bool Jeune = false, PrtGpe = false;
};
// One GpeRes row: the values of the chosen criteria by position (none: not written).
struct ResultatCouple {
    int CodeEle = 0;
    QString CodeAni;
    std::array<std::optional<double>, 5> valeurs{};
};

// A mean rounded to `decimales` (0 to 6), halves away from zero.
double ArrondiMoyenne(double valeur, int decimales);

// The couples of `cages`, sorted by breeder, race and decreasing points (cages of 0 points or
// less are passed over); `criteres` are the digits 1 to 7 of the chosen criteria in order.
std::vector<ResultatCouple> CalculeCouples(const std::vector<CagePoints>& cages, const Limites& limites,
                                           const std::vector<int>& criteres, int decimales);
// Per breeder, the sum of his best `maxi` cages (the cages in any order).
std::map<int, int> CumulEleveurs(const std::vector<CagePoints>& cages, int maxi);

struct ParametresClassement {
    std::vector<int> criteres; // digits in the chosen order (1 to 5 of them)
    int decimales = 0;
    int maxiEleveur = 0;
    Limites limites;
};
enum class IssueClassement { Fait, AucuneCage };
// The whole run: GpeRes rewritten, the breeders' totals, AV/GPE at 2 when it exists, in one
// transaction; with no cage with points GpeRes is emptied and nothing else changes.
IssueClassement LanceClassement(dao::Database& db, const ParametresClassement& p,
                                const std::function<void(int, int)>& avance = {});

} // namespace VolyraAwards
