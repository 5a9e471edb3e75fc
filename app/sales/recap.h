#pragma once
// What the recap and register tabs read: the totals by payment mode with or without the
// counter-entries, what is for sale, the exhibitors' credit and its cross-check, every invoice's
// amount; the register of standing cage sales and its printed pages. All reads, through the
// yielding reader.
#include "platform/dao/dao.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace VolyraSales {

// The columns of the recap by payment mode: "E", "C", "A", "R".
inline constexpr std::array<const char*, 4> ModesRecap{"E", "C", "A", "R"};

struct FactureRecap {
    int32_t nfacture = 0;
    QString acheteur; // empty when his Eleveur row is gone
    dao::Currency montant;
    std::optional<dao::Currency> annexe; // none when the invoice has no annex line
};

struct Recap {
    int32_t nbrAVendre = 0; // cages with a buyer's price above 0, sold or not
    dao::Currency montantAVendre;
    bool inscriptions = false;   // InsEnt has rows: otherwise nothing further is read
    dao::Currency cuv;           // sum of InsEnt.CuV
    dao::Currency venduesInsDet; // sum of NbrVente × PVe over the sold cages
    bool ecart = false;          // cuv > venduesInsDet: "Attention différence entre Ventes et InsDet"
    bool acheteurLu = false, annexeLue = false; // the queries gave at least one group
    std::array<dao::Currency, 4> acheteur{}, annexe{};
    std::vector<FactureRecap> factures;
    dao::Currency TotalAcheteur() const; // venduesInsDet while no Ventes group was read
    dao::Currency TotalAnnexe() const;
    dao::Currency Total(int mode) const { return acheteur[mode] + annexe[mode]; }
    dao::Currency Total() const;
};

// Counter-entries: with them, every line counts in its own mode ("VA" in the sale's, "AV" in the
// refund's); without them only the standing lines "Ve". The invoice amounts always sum every line.
Recap LitRecap(dao::Database& db, bool avecAnnulations);

// The cells of the recap as the tab shows them ("0" where nothing was read).
struct CellulesRecap {
    QString nbr, montant, cuv;
    std::array<QString, 5> acheteur, annexe, total; // 0 the total, then E C A R
};
CellulesRecap Cellules(const Recap& r);
// The clipboard text of "Copier": TAB between cells, CR LF after each line.
QString TexteRecap(const CellulesRecap& c, const std::vector<std::array<QString, 4>>& factures);
std::array<QString, 4> CellulesFacture(const FactureRecap& f);

// ---- the register

// The address block: name (after the breeder number when it has 2 characters or more and the
// breeder-number option is on), the address lines that are not empty, postcode and town, the
// country when not empty; lines joined by CR LF.
QString Compose_Adresse(const QString& nom, const QString& adr1, const QString& adr2, const QString& cdp,
                        const QString& ville, const QString& pays, const QString& numero);

// One entry per standing cage sale line: date, seller, buyer, animals cells.
using LigneRegistre = std::array<QString, 4>;
std::vector<LigneRegistre> LitRegistre(dao::Database& db, bool parAcheteur);
// "Registre de Vente (annexe 10) " and today's short date.
QString TitreRegistre();

// Prints the register as the grid holds it (row 0 the headings) on the program's printer, after
// the printer dialog was confirmed; the entries at `taille` points. Reads and writes the INI key
// "MargeHautRegistre" (25 mm when missing or 0).
void ImprimeRegistre(const std::vector<LigneRegistre>& grille, const QString& titre, int taille,
                     const QString& texteLT);

} // namespace VolyraSales
