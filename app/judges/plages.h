#pragma once
// The assignment of cage runs to judges: runs of consecutive cage numbers of one race, built from
// the cages of a category without judge or held by a judge; giving and taking back runs or single
// cages, each move with the judge's counter of the category recounted from InsDet in the same
// transaction, so that two stations moving at once never leave a counter or a cage wrong.
#include "platform/dao/dao.h"

#include <QString>
#include <vector>

namespace VolyraJudges {

struct Plage {
    qint32 Debut = 0, Fin = 0;
    QString CodeAni; // the race of the run
    QString NomRace;
    int Cages() const { return Fin - Debut + 1; }
    // "<first>-<last> <race name>"
    QString Texte() const;
};
// The bounds written at the start of a run's text: the digits, one character skipped, the
// digits after it; a missing number reads 0.
Plage DecoupePlage(const QString& texte);

struct JugeOffert {
    int CodeJuge = 0;
    QString Nom;
};
struct JugesCategorie {
    bool AucunActif = false;       // no judge is active at all
    std::vector<JugeOffert> Juges; // active and qualified for the category, in name order
};
JugesCategorie JugesDeCategorie(dao::Database& db, int categorie);

// The categories offered: "<CodeCat> - <NomCat>" for each one-character code, in code order.
QStringList Categories(dao::Database& db);

// The runs of the category's cages held by judge `codeJuge` (0: without judge), in cage order;
// a run ends at a change of race or a gap in the numbers. Read through the yielding reader.
std::vector<Plage> ChargePlages(dao::Database& db, int categorie, int codeJuge);

struct CageSeule {
    qint32 NCage = 0;
    QString Texte; // "<n> - Jeune <type>" or "<n> - Adulte <type>" ("??????" for an unknown type)
};
// The cages of a run taken apart, in cage order.
std::vector<CageSeule> CagesDePlage(dao::Database& db, const Plage& p);
// Cages numbered n, n+1… as runs of the race again (a gap ends a run).
std::vector<Plage> Regroupe(const std::vector<qint32>& cages, const QString& codeAni, const QString& nomRace);
// The race's name, or a null text when it has no row.
QString NomRace(dao::Database& db, const QString& codeAni);

// A cage of the moved numbers in the category that the move left: its judge was not the one
// the move takes them from.
struct CageLaissee {
    qlonglong CageID = 0;
    int CodeJuge = 0;
};
// What one move did: the cages it changed, the judge's counter of the category after it, and the
// cages it left.
struct Mouvement {
    int Cages = 0;
    int Compteur = 0;
    std::vector<CageLaissee> Laissees;
};
// Gives the runs to the judge: only the cages of the category still without judge. One
// transaction with the counter's recount; the cages changed are noted as this program's writes.
Mouvement DonnePlages(dao::Database& db, int categorie, int codeJuge, const std::vector<Plage>& plages);
// Takes the runs back from the judge: only the cages of the category he still holds.
Mouvement ReprendPlages(dao::Database& db, int categorie, int codeJuge, const std::vector<Plage>& plages);
// Gives single cages (the first cage of each number in the category still without judge).
Mouvement DonneCages(dao::Database& db, int categorie, int codeJuge, const std::vector<qint32>& cages);
// Where the cages a move left changed judge since the lists were read at the moment `lu`
// (`ModVOLYRA::MomentIci`): " à un autre poste" when one of them holds a judge this program did
// not write there since; empty when this program did (its numbering, its own moves) or when no
// cage was left with another judge (the missing cages were renumbered or deleted).
QString OuChangees(const dao::Database& db, const Mouvement& m, quint64 lu);
// Rewrites the judge's counter of the category from the cages he holds there; its value.
int RecompteCompteur(dao::Database& db, int categorie, int codeJuge);

// ---- control view and list by judge

struct LigneControle {
    QString Nom;
    int Total = 0;
    QStringList Cellules; // ten: the counter, "" (qualified, none) or "----"
};
// One row per active judge in name order, from the counters of Juge.Nbr.
std::vector<LigneControle> Controle(dao::Database& db);

struct LigneParJuge {
    QString Juge, Cages, CodeAni, NomRace;
};
// Groups of assigned cages in cage order: a group goes on while race and judge's name stay.
std::vector<LigneParJuge> ListeParJuge(dao::Database& db);

} // namespace VolyraJudges
