#pragma once
// The follow-up's writes on sale lines: the cancellation of a cage or annex line by a
// counter-entry, and the change of a cage's breeder's and asking price. Each is one immediate
// transaction, all or nothing.
#include "app/sales/tarifs.h"
#include "app/sales/verrou.h"
#include "platform/dao/dao.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace VolyraSales {

// One standing line to cancel, as the correction grid holds it.
struct DemandeAnnulation {
    bool cage = true;        // a Ventes line; else a VenteEmballage line
    int32_t ncage = 0;       // cage line: its cage
    int32_t nfacture = 0;    // annex line: its invoice
    int32_t codeEmb = 0;     // annex line: its item
    QDateTime date;          // the line's own date and time (its key)
    QString remboursement;   // the refund mode: "C", "E", "A", or "R" for a line paid "R"
    Marges marges;           // to tell whether the cage's price still gives the line's price
    QString paiementAffiche; // the line's payment as shown; another one stored since refuses ("": none)
    quint64 afficheLe = 0;   // ModVOLYRA::MomentIci() when the line was read (LigneCorrection::lu)
    // The credit the user accepted in the price warning (Ecart): the cancellation goes on at that
    // credit only; a price changed again since gives the warning again, with the new figures.
    std::optional<dao::Currency> creditAccepte;
    // Multi-user mode: the lock database and this station; a cage being sold elsewhere is refused.
    // The cage's lock is taken for the cancellation and freed by its transaction; `reprise` takes
    // over a lock this station left behind.
    dao::Database* verrous = nullptr;
    QString poste;
    bool reprise = false;
};

enum class RefusAnnulation {
    Aucun,
    Introuvable,   // the line is no longer a standing sale line (cancelled meanwhile…)
    CageInconnue,  // "N° de Cage non Trouvé"
    Verrou,        // the cage is held at a sale desk
    Remboursement, // a refund mode the line does not allow
    Ecart,         // the price changed since the sale: asks first (creditAccepte)
    Paiement,      // the line's payment changed at another station since it was shown
};

struct BilanAnnulation {
    RefusAnnulation refus = RefusAnnulation::Aucun;
    QString message;
    // The line's price and, for a cage, what the cage's breeder's price asks today and the credit
    // taken off its exhibitor.
    dao::Currency prixVente, prixActuel, credit;
    QDateTime dateAV; // the counter-line's date
    Verrou verrou;    // refused with Verrou: who holds the cage, and since when
};

// Turns the standing line into "VA" and adds its "AV" counter-line (the opposite amount, the
// refund mode, now); for a cage line also takes the sale's credit off the exhibitor, decreases
// the sale count (unsold at 0) and frees the ring of the line, or every ring of a cage sold
// whole; recomputes the buyer's retained purchases for a line paid "R".
// The credit taken off is what the sale added: the cage's breeder's price × the rate of the
// registration's currency, as long as that price still gives the line's price; otherwise it is
// refused with Ecart (both prices in the message) unless the user accepted that very credit.
BilanAnnulation AnnuleVente(dao::Database& db, const DemandeAnnulation& d);

// ---- the lines a correction shows

struct LigneCorrection {
    bool cage = true;
    QString nom;        // the race name, or the item's name
    int32_t numero = 0; // the cage number, or the number of items
    QString acheteur, type, paiement;
    dao::Currency montant;
    QDateTime date;
    int32_t codeEmb = 0, nfacture = 0;
    quint64 lu = 0; // ModVOLYRA::MomentIci() when it was read
    bool Annulable() const { return type == QLatin1String("Ve"); }
};
struct LignesCorrection {
    std::vector<LigneCorrection> lignes; // cage lines by buyer and date, then annex lines
    QString refus; // "N° de Cage non Trouvé", "Cage non vendue", "ERREUR Cage non trouvé dans tVente"
    QString animal, eleveur; // of the cage asked for: "Animal : …", "Eleveur : …"
};
// Every line of one cage (a sold cage; no annex line)…
LignesCorrection LignesCage(dao::Database& db, int32_t ncage);
// …or of one invoice, cage lines then annex lines.
LignesCorrection LignesFacture(dao::Database& db, int32_t nfacture);
// Whether the line still stands ("Ve") as it was read (cancelled meanwhile at another station, it
// does not).
bool LigneDebout(dao::Database& db, const LigneCorrection& l);
// Why a line cannot be cancelled: "Cette vente est déja annulée !", "Cette ligne est une
// correction de vente !"; empty for a standing line.
QString RefusChoix(const LigneCorrection& l);

// ---- the price change

struct CagePrix {
    QString refus;             // "N° de Cage non Trouvé", "Type de cage … non trouvé": nothing shown
    bool venteBloquee = false; // "Cage déja vendue": shown, "&OK" disabled
    int32_t ncage = 0;
    dao::Currency prv, pve;
    float taux = 1;
    QString devise; // "Euros", or the Txt of DV/<CDV>
    QString animal, recompense, eleveur;
    QString dejaVendu; // " ATTENTION déja 2 animaux vendus", empty when unsold
    quint64 lu = 0;    // ModVOLYRA::MomentIci() when it was read
};
CagePrix LitCagePrix(dao::Database& db, int32_t ncage);

// The asking price of the price-change tab: the breeder's price × the non-member margin × the
// rate of the cage's currency, rounded to the show's decimals.
dao::Currency PrixDemande(const dao::Currency& prv, double marge, float taux);

struct BilanPrix {
    QString refus; // "N° de Cage non Trouvé", "Cage déja vendue"; empty once written
    dao::Currency pve;
    // Refused because the breeder's price stored is no longer the one shown: `refus` says both.
    bool change = false;
};
// Writes the cage's new breeder's price and asking price; a sold cage of a one-sale type is
// refused, and so is a cage whose breeder's price is no longer `prvAffiche`, the one the tab
// showed at the moment `afficheLe` (changed since: a sale at a typed price, "Eliminer", a
// registration, here or at another station; not compared without it). Sold flags, sale lines and
// credits are left as they are.
BilanPrix ChangePrixCage(dao::Database& db, int32_t ncage, const dao::Currency& prv, double marge,
                         const std::optional<dao::Currency>& prvAffiche = std::nullopt,
                         quint64 afficheLe = 0);

} // namespace VolyraSales
