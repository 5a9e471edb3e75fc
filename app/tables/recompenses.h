#pragma once
// Table RecompenseV3: the awards, numbered 1 to 32766, with a unique code, a name, the prize
// money paid to the breeder, the mark "A Supprimer" and the place on the prize list. Cages
// (InsDet.NRec) and the points table (ParamPoint.NRec) refer to an award by its number.
#include "platform/dao/dao.h"
#include "platform/dao/writeback.h"

#include <QString>
#include <optional>
#include <vector>

namespace VolyraTables {

constexpr int NumeroRecompenseMaxi = 32766;

struct Recompense {
    int NRec = 0;
    QString CodeRec, NomRec;
    dao::Currency Montant;
    bool ASupprimer = false;
    int Ordre = 0;
    dao::StoredRow Stocke = {}; // the row as stored when read
};

std::vector<Recompense> ListeRecompenses(dao::Database& db); // by number
std::optional<Recompense> LitRecompense(dao::Database& db, int numero);
int CagesDeRecompense(dao::Database& db, int numero);
int PointsDeRecompense(dao::Database& db, int numero);

// The checks that come before the prize-money question: name, code, number (1 to 32766), code
// of another award (without regard to case). `ouverture` is the number the award had when
// opened (0 in creation). Empty when they pass.
QString ControleRecompense(dao::Database& db, const Recompense& r, int ouverture, bool creation);
// Writes the award at once: a number already used is refused; a renumbered award carries its
// points and its cages to the new number, all or nothing. Empty on success, else the message.
// With the award as the frame loaded it (`chargee`), a change writes only the fields changed
// since; the fields another station changed too keep its value and `avis` names them.
QString EnregistreRecompense(dao::Database& db, const Recompense& r, int ouverture, bool creation,
                             const Recompense* chargee = nullptr, QString* avis = nullptr);
// Deletes the award and its points at once; refused (message) while a cage carries it.
QString SupprimeRecompense(dao::Database& db, int numero);

} // namespace VolyraTables
