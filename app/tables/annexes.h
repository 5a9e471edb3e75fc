#pragma once
// Table Emballage: the annex items that the sale desk puts on invoices besides the cages (code,
// name, unit price, negative for an item that lowers the invoice, and the mark "A Supprimer").
// An item with sale lines (VenteEmballage) is never deleted, only marked.
#include "platform/dao/dao.h"
#include "platform/dao/writeback.h"

#include <QString>
#include <optional>
#include <vector>

namespace VolyraTables {

struct Annexe {
    int CodeEmb = 0;
    QString NomEmb;
    dao::Currency Prix;
    bool ASupprimer = false;
    dao::StoredRow Stocke = {}; // the row as stored when read
};

std::vector<Annexe> ListeAnnexes(dao::Database& db); // by code
std::optional<Annexe> LitAnnexe(dao::Database& db, int code);
int VentesDeAnnexe(dao::Database& db, int code);

// The price text with the sign the box "Valeur négative" gives it; 0 and a text that is no
// number stay as they are.
QString PrixSigne(const QString& prix, bool negatif);
// Checks and writes an item from the typed code and price. Empty on success, else the message
// and nothing written. With the item as the frame loaded it (`chargee`), a change writes only
// the fields changed since; the fields another station changed too keep its value and `avis`
// names them.
QString EnregistreAnnexe(dao::Database& db, const QString& code, const QString& nom, const QString& prix,
                         bool negatif, bool aSupprimer, bool creation, const Annexe* chargee = nullptr,
                         QString* avis = nullptr);
// Refused (message) while the item has sale lines.
QString SupprimeAnnexe(dao::Database& db, int code);

} // namespace VolyraTables
