#pragma once
// The results of the points competition as the window shows them: the lines of the five views,
// the award counts of a line, the awards per breeder, the texts of the criteria and the breeder
// detail. Long reads go through the yielding reader.
#include "platform/dao/dao.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace VolyraAwards {

// The display orders: 0 "Nbr de Point", 1 "Eleveur/Point/Race", 2 "Race/Point/Eleveur",
// 3 "Eleveur Cumul toutes Races  Nbr Maxi", 4 "Type race/Point".
enum class Vue { NbrPoint = 0, EleveurPointRace = 1, RacePointEleveur = 2, Cumul = 3, TypeRace = 4 };

struct LigneResultat {
    QString Societe, Eleveur;
    int CodeEle = 0;
    QString CodeAni;   // the race (views 0 to 2) or the race group (view 4)
    QString TexteRace; // "1 - Coq - Doré" or "11 - Volailles"
    std::array<QVariant, 5> Nbr{};
    int NbrPoint = 0; // view 3
};
// The lines of a view, in its order; with `premier` (views 2 and 4) only the first line of each
// race (by its first name line) or race group.
std::vector<LigneResultat> LitResultats(dao::Database& db, Vue vue, bool premier,
                                        const std::function<void(int, int)>& avance = {});
// One award's cages.
struct CompteRecompense {
    int NRec = 0, Cages = 0;
};
// Every breeder's cages per award and race, only those entered for the competition when
// `seulementGPE`, read at once for a results grid of thousands of lines.
class ComptesRecompenses {
public:
    ComptesRecompenses(dao::Database& db, bool seulementGPE);
    // The breeder's cages per award in a race (or, `parGroupe`, in the races whose code begins
    // with `code`): award number → count (cages without award left out).
    std::map<int, int> Pour(int codeEle, const QString& code, bool parGroupe) const;
    // The counts of one race in award order, kept here (none when the breeder has no awarded
    // cage of it).
    std::span<const CompteRecompense> DeLaRace(int codeEle, const QString& code) const;

private:
    // The place of a race code in `codes_`, without regard to case; -1 for a code not read.
    int race(const QString& code) const;
    std::vector<QString> codes_; // the race codes read, in capitals
    QHash<QString, int> places_; // a code as read and in capitals → its place in `codes_`
    // (breeder, race) of each count, sorted, and the counts in the same order (award order
    // within a couple).
    std::vector<std::pair<int, int>> couples_;
    std::vector<CompteRecompense> comptes_;
};

// "Récompense par Eleveur": per breeder (in name order) his cages per award.
struct RecompensesEleveur {
    QString Nom;
    std::map<int, int> Comptes;
};
std::vector<RecompensesEleveur> RecompensesParEleveur(dao::Database& db, bool seulementGPE);

// The awards as columns: number and code, in number order.
std::vector<std::pair<int, QString>> CodesRecompenses(dao::Database& db);

// A criterion's cell: empty for Null or not above 0; else divided by 10 when asked and rounded
// to `decimales` (halves away from zero), with the user's decimal separator.
QString TexteCritere(const QVariant& valeur, int decimales, bool divisePar10);
// A number of points as shown (divided by 10 when asked), unformatted.
QString TextePoints(double points, bool divisePar10);

// The grid as the clipboard gets it: a title line when given, then every row with each cell
// followed by a tab, each row ended by CR LF.
QString TexteCopie(const std::vector<QStringList>& lignes, const QString& titre);

// ---- breeder detail

struct CageDetail {
    long NCage = 0;
    QString Animal, CodeRec, TypeCage;
    bool PrtGpe = false, Jeune = false;
    int NbrPoint = 0;
};
std::optional<int> CodeEleveurParNom(dao::Database& db, const QString& nom);
bool RaceExiste(dao::Database& db, const QString& code);
// The breeder's cages by decreasing points: all (Cumul), of a race group (TypeRace) or of a race.
std::vector<CageDetail> DetailEleveur(dao::Database& db, int codeEle, Vue vue, const QString& code);

} // namespace VolyraAwards
