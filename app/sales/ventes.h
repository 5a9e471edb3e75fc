#pragma once
// The rules of the sale desk and every statement it runs on the show database: the cage lookup
// and its checks, the recording of a cage sale, the annex sales, the payment change, the
// retained purchases, the invoice grid and close, and the settings the desk reads when it opens.
// Each write is one immediate transaction: all or nothing, and two stations never sell one cage
// or take one invoice number twice. The rates of currencies go through ModVOLYRA::TauxDevise, so
// `db` is the show database ModVOLYRA::Db.
#include "app/sales/tarifs.h"
#include "core/app/monnaie.h"
#include "core/app/solde.h"
#include "platform/dao/dao.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace VolyraSales {

// ---- amounts as the desk shows them

// The regional currency format with the show's decimals: the core's one currency text.
using ModVOLYRA::TexteMonnaie;
// "###,##0.00" in the regional format.
QString TextePrix(const dao::Currency& c);
// A Currency field as read (Null gives 0): the core's one reading.
using ModVOLYRA::MontantDe;
// Now to the second, moved on by a second while `sql` (a count whose last parameter is the date)
// finds a line of that key: two lines of one key in the same second are two lines.
QDateTime DateLibre(dao::Database& db, const QString& sql, QVariantList p);
// A typed amount in the regional format ("12,5", "12.5", "1 234,50"); nothing when not a number.
std::optional<dao::Currency> LitMontant(const QString& texte);

// ---- settings read when the window opens

struct Parametres {
    std::optional<double> marge;       // FR/MARGE; missing: the desk cannot sell
    bool margeMembreTrouvee = false;   // FR/MARGE2 present
    Marges marges;                     // margeMembre = marge when FR/MARGE2 holds 0 or is missing
    QString texteLT, texteF1, texteF2; // LT/F1/F2 "Texte"
    double colonnes[4] = {15, 72, 61, 29};
};
// Reads them through the settings store, and creates N°/FACTURE when missing (from the highest
// invoice number in use, 0 on a show without sales).
Parametres LitParametres(dao::Database& db);

// ---- the cage at the desk

struct CageVente {
    int32_t ncage = 0;
    int32_t cageId = 0;
    int16_t codeEle = 0;
    QString codeAni, type, cdv;
    dao::Currency prv, pve;
    bool vendu = false;
    int nbrVente = 0;
    QVariant nrec;
    bool venteMultiple = false; // TypeCage.VteM: sold animal by animal, one ring per sale
    QString nomType;
    quint64 lu = 0; // ModVOLYRA::MomentIci() when it was read
};
struct LectureCage {
    std::optional<CageVente> cage;
    QString refus;              // why it is refused ("N° de Cage non Trouvé"…)
    bool bipSupplement = false; // the unknown cage type beeps once more
};
// The lookup and its checks, in order: the cage, its type, sold already (a several-sales cage
// passes).
LectureCage ChercheCage(dao::Database& db, int32_t ncage);

struct BagueVente {
    int32_t bagueId = 0;
    QString numero, poids, acheteur; // acheteur: the buyer's name, "" when free
};
// What the cage frame shows.
struct FicheCage {
    bool inscription = false; // the exhibitor's InsEnt row exists
    bool retour = false;      // his cages went back already
    QString animal, recompense, nomType, eleveur, devise;
    float taux = 1; // the rate of the cage's currency
    std::vector<BagueVente> bagues;
};
FicheCage LitFicheCage(dao::Database& db, const CageVente& c);

// ---- recording a cage sale

struct SaisieVente {
    int32_t ncage = 0;
    dao::Currency prv; // the breeder's price, as loaded or typed at the desk
    // The breeder's price the cage was shown with: stored otherwise now (changed at another
    // station since, "Eliminer" included), the sale is refused and the desk shows the cage again.
    // Without it nothing is compared.
    std::optional<dao::Currency> prvAffiche;
    // ModVOLYRA::MomentIci() when it was shown: a change this program made since is not told as
    // another station's.
    quint64 prvAfficheLe = 0;
    double facteur = 0; // Marges::Facteur of the buyer
    int16_t codeAch = 0;
    QString paiement;                   // "C", "E", "A", "R"
    int16_t nfacture = 0;               // 0: the invoice takes its number with this sale
    std::vector<int32_t> baguesCochees; // BagueIDs ticked (several-sales cage)
    // Multi-user mode: the lock database and this station, whose lock on the cage the sale frees
    // in its own transaction; empty in single-user mode.
    QString fichierVerrous, poste;
};
enum class RefusVente {
    Aucun,
    Vendue,
    Bagues,
    PrixZero,
    Inscription,
    FactureComplete,
    PrixChange,
    AcheteurSupprime
};
struct BilanVente {
    RefusVente refus = RefusVente::Aucun;
    QString raison;  // for the status bar (the lookup's reason, the zero price…)
    QString message; // for a message box ("ATTENTION cette cage vient d'être vendue"…)
    int16_t nfacture = 0;
    dao::Currency pve;
    // Refused with PrixChange: the cage's breeder's and buyer's prices as stored now.
    dao::Currency prvActuel, pveActuel;
};
// Refused when the buyer's row was deleted at another station since the desk took him; re-reads
// the cage (refused when sold meanwhile, or when its breeder's price is no longer the one shown), checks the
// ring rule, prices the sale and writes, in one immediate transaction: the invoice number at its first sale,
// the Ventes line, the exhibitor's credit (his InsEnt row read and checked first), the cage's sold flag and
// prices, the buyer and invoice on every ring sold, and the release of the station's lock on the cage. A
// refused sale keeps the lock: the cage stays shown at the desk.
BilanVente EnregistreVente(dao::Database& db, const SaisieVente& s);
// Runs after the writes of a sale, just before its commit (tests stop a station there).
extern std::function<void()> AvantValidationVente;

// ---- annexes

struct Annexe {
    int16_t code = 0;
    QString nom;
    dao::Currency prix;
    quint64 lu = 0; // ModVOLYRA::MomentIci() when it was read
};
// The items not marked ASupprimer, by code.
std::vector<Annexe> ListeAnnexes(dao::Database& db);
std::optional<Annexe> LitAnnexe(dao::Database& db, int16_t code);
// "Cet Annexe est déja vendu pour cette vente" when a standing line of the item is on the invoice.
bool AnnexeVendue(dao::Database& db, int16_t nfacture, int16_t code);
// "12 - Nom": the code fitted into two characters, " - ", the name.
QString TexteAnnexe(const Annexe& a);

struct SaisieAnnexe {
    int16_t nfacture = 0, codeAch = 0, codeEmb = 0;
    int quantite = 0; // whole items
    QString paiement;
    // The unit price the item was shown with: another one stored since (the reference tables, at
    // another station or in this program) refuses the line. Without it nothing is compared.
    std::optional<dao::Currency> prixAffiche = std::nullopt;
    // ModVOLYRA::MomentIci() when it was shown (Annexe::lu): a change this program made since is
    // not told as another station's.
    quint64 prixAfficheLe = 0;
};
// Checks and writes one annex line in one transaction; the refusal text, or "" once written.
QString EnregistreAnnexe(dao::Database& db, const SaisieAnnexe& s, dao::Currency* total = nullptr);

// ---- payment, retained purchases, invoice close

// Recomputes the buyer's InsEnt.Achat from his standing cage and annex lines paid "R" over all his
// invoices; nothing when he has no registration.
void MAJAchatEleveur(dao::Database& db, int16_t codeAch);
// Moves the standing lines of the invoice from `ancien` to `nouveau` and, when either is "R",
// recomputes the buyer's retained purchases: one transaction.
void ChangeModePaiement(dao::Database& db, int16_t nfacture, const QString& ancien, const QString& nouveau,
                        int16_t codeAch);
// The end of an invoice: the buyer's Achat and DerAchat for a new invoice, his retained purchases
// when asked; one transaction.
void ClotureFacture(dao::Database& db, int16_t codeAch, bool nouvelle, bool achatRetenue);

struct LigneFacture {
    bool cage = true;
    QString numero; // cage number, or quantity
    QString nom;    // race name, or item name
    dao::Currency montant;
    QString nomType;
    QString paiement;
};
struct Facture {
    std::vector<LigneFacture> lignes; // cage lines, then annex lines
    dao::Currency total;
    QString paiement; // the code of the last line read, "" without lines
};
// The standing lines of the invoice ("Ve"), cages and annexes.
Facture LitFacture(dao::Database& db, int16_t nfacture);

struct ItemFacture {
    int16_t nfacture = 0;
    QString nom;
};
// One item per invoice number and buyer of the Ventes lines.
std::vector<ItemFacture> ListeFactures(dao::Database& db);
// The invoice of the buyer's first sale line, when he has one.
std::optional<int16_t> PremiereFactureAcheteur(dao::Database& db, int16_t codeAch);
// The buyer of an invoice's first line.
std::optional<int16_t> AcheteurFacture(dao::Database& db, int16_t nfacture);

} // namespace VolyraSales
