#pragma once
// Table PrixH: the honour prizes, numbered 1 to 32766, with a short code (several prizes may
// share one) and a name. A cage holds a prize through InsDet.NumeroPH (0 = none), and Fait
// marks a prize that a cage holds; both are written by the award entry, never here.
#include "platform/dao/dao.h"
#include "platform/dao/writeback.h"

#include <QString>
#include <optional>
#include <vector>

namespace VolyraTables {

constexpr int NumeroPrixMaxi = 32766;

struct PrixHonneur {
    int NumeroPH = 0;
    QString CodePH, NomPH;
    bool Fait = false;
    dao::StoredRow Stocke = {}; // the prize as stored when read
};

std::vector<PrixHonneur> ListePrixHonneur(dao::Database& db); // by number
std::optional<PrixHonneur> LitPrixHonneur(dao::Database& db, int numero);
// The number of the first cage that holds the prize.
std::optional<long> CageDuPrix(dao::Database& db, int numero);

// Checks and writes a prize. The number is typed text (1 to 32766); in creation no prize may
// have the number or the code; in a change the code is refused only when it was changed and
// another prize has it. Empty on success, else the message and nothing written. With the prize
// as the frame loaded it (`chargee`), a change writes only the code or name changed since; one
// another station changed too keeps its value and `avis` names it.
QString EnregistrePrixHonneur(dao::Database& db, const QString& numero, const QString& code,
                              const QString& nom, bool creation, const PrixHonneur* chargee = nullptr,
                              QString* avis = nullptr);
// Why the prize cannot be deleted now (given, or held by a cage, read afresh); empty when it can.
QString RefusSuppressionPrix(dao::Database& db, int numero);
// Deletes the prize unless it is given at that moment (then the message).
QString SupprimePrixHonneur(dao::Database& db, int numero);

struct SeriePrix {
    QString Du, Au;     // numbers of the first and last prize
    QString Code;       // code, or its stem with Unique
    QString NumeroCode; // number of the first code
    bool Unique = false;
    QString Nom;
};
// Checks the series and writes all its prizes at once (all or none). The created prizes go to
// `crees`. Empty on success, else the message and nothing written.
QString GenereSeriePrix(dao::Database& db, const SeriePrix& s, std::vector<PrixHonneur>* crees = nullptr);

} // namespace VolyraTables
