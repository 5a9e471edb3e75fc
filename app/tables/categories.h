#pragma once
// Table Categorie: categories (a one-digit code) and race groups (two digits, inside the
// category of their first digit). A race belongs to the category of the first character of its
// code and to the group of its first two.
#include "platform/dao/dao.h"
#include "platform/dao/writeback.h"

#include <QString>
#include <optional>
#include <vector>

namespace VolyraTables {

struct Categorie {
    QString CodeCat, NomCat, NomSerVet;
    int Nbr1 = 0, Nbr2 = 0, NbrByCol = 0, NbrMini = 0, PointMini = 0;
    bool ReducMbr = false, NumeroteNCol = false;
    dao::StoredRow Stocke = {}; // the row as stored when read
    bool estCategorie() const { return CodeCat.size() == 1; }
};

// In code order as text: 1, 11, 12, 2, 21.
std::vector<Categorie> ListeCategories(dao::Database& db);
std::optional<Categorie> LitCategorie(dao::Database& db, const QString& code);
// Checks and writes a new row (creation) or the existing one; a race group always stores 0 in
// its counts and true in ReducMbr. Empty on success, else the message and nothing written. With
// the row as the frame loaded it (`chargee`), a change writes only the fields changed since (a Null
// count the frame shows as 0 stays Null until a count is typed); the fields another station
// changed too keep its value and `avis` names them.
QString EnregistreCategorie(dao::Database& db, Categorie c, bool creation, const Categorie* chargee = nullptr,
                            QString* avis = nullptr);

// Races whose code lies in the range of the category or group.
int RacesDeCategorie(dao::Database& db, const QString& code);
// Collection limits of the category.
int LimitesDeCategorie(dao::Database& db, const QString& code);
// Deletes the row, and its collection limits when asked, at once; refused (message) while a
// race of its range exists.
QString SupprimeCategorie(dao::Database& db, const QString& code, bool avecLimites);

} // namespace VolyraTables
