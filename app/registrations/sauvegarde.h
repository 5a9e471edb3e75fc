#pragma once
// The end of a registration edit: the checks of "&Valider" on the work tables, the writing of the
// registration back into the show database, and the deletion of a whole registration. No widget:
// the window reads its controls into these structs and shows what comes back.
//
// The writing is one immediate transaction: a failure anywhere leaves the show database as it
// was. Each line keeps its own InsDet row, matched by CageID, so its rings, sales, awards and
// judge stay with it; only Seq is renumbered after the grid. Whether the show is numbered is read
// inside that transaction: a cage added after the numbering takes the next number above both
// N°/CAGE and every stored NCage (the cages the save removes included), so two stations never hand
// out the same one, and no number is given twice when the counter was lowered elsewhere; the
// counter is written only when it rises. The new cage gets its buyer's price. The amount due is computed
// there from the cages stored, never taken from the window.
//
// Rows that existed at the load get only the fields the user changed since (the load keeps what
// it read, ValeursChargees); a field another station changed meanwhile (a price set at the desk or
// cleared by an exclusion, a ring weighed at the ring entry) keeps its value, and when the user
// changed it too the result says so. A ring added to a cage sold whole takes its buyer and invoice.
//
// Another station may save the same breeder meanwhile: only the cages this edit loaded and the
// user removed are deleted. Cages stored since the load (their CageID is above the highest one
// the load saw) are kept after the grid's lines, and a loaded cage deleted elsewhere is stored
// again; the result says so.
#include "app/registrations/fees.h"
#include "platform/dao/dao.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace VolyraRegistrations {

// ---- Checks ----------------------------------------------------------------------------------

struct ControleInscription {
    int32_t codeEle = 0;
    std::optional<QString> devise; // the whole text of the selected currency entry, none without one
    QString groupe;                // the group-leader text
    bool ctrlGPE = true;           // PM/CtrlGPE
    bool ctrlCollec = false;       // PM/CtrlCol
};
struct Refus {
    QString texte;
    int aide = 0; // help topic of the box titled "Validation inscription", 0 for a plain box
};
// The checks in their order (currency, group leader, points-competition count, collection counts,
// limits per category and cage type); the first refusal, none when the save may go on. The counts
// are those of the lines in the work table, which a deleted line leaves with its row.
std::optional<Refus> VerifieInscription(dao::Database& show, dao::Database& travail,
                                        const ControleInscription& c);

// ---- Writing ---------------------------------------------------------------------------------

struct SaisieInscription {
    int32_t codeEle = 0;
    std::vector<int32_t> lignes; // the DetailId of each grid line, in grid order
    Tarif tarif;                 // the fee settings and cage types the window loaded
    QString devise;              // the currency code, empty without one
    dao::Currency prp, don, valeur;
    int nbc = 0;
    QString txt;
    QString groupe; // the group leader's name, empty for none
    int modeExp = 0, modeRet = 0;
};
struct BilanSauvegarde {
    bool nouvelle = false;        // the breeder had no InsEnt row before
    QString nom;                  // the breeder's name
    int supprimees = 0;           // loaded cages the user removed, deleted
    std::vector<int32_t> numeros; // the cage numbers handed out to the cages added after the numbering
    dao::Currency prd;            // the amount due stored
    int ajouteesAilleurs = 0;     // cages another station stored since the load, kept
    int supprimeesAilleurs = 0;   // loaded cages another station deleted, stored again
    int venduesAilleurs = 0;      // removed here, sold at another station's desk since the load: kept
    int venduesIci = 0;           // the same, sold at this program's own desk
    // Fields the user changed that another station changed too since the load, their value kept:
    // "Ligne 2 (cage 3901), Prix Vente : 28,00 gardé, 30,00 saisi ici non enregistré".
    QStringList ecarts;
    int ecartsIci = 0; // of those, the prices that this program itself wrote since (its desk)
};
// Writes the registration of the work tables; the work tables are not touched (the caller empties
// them once this returned). Throws on any failure, the transaction rolled back.
BilanSauvegarde SauveInscription(dao::Database& show, dao::Database& travail, const SaisieInscription& s);

// A save refused as the window closes: the header as typed goes into the work header, beside the
// lines, so that the next opening shows the registration as it was left (a group leader whose
// name matches no breeder leaves the group as it was).
void GardeEntete(dao::Database& show, dao::Database& travail, const SaisieInscription& s);

// What the user is told when the registration was changed since it was loaded in a way that his
// save does not carry (cages kept, prices kept); empty when nothing was. It speaks of another
// station only when another station made one of those changes, not for this program's own desk
// (ModVOLYRA::AUnAutrePoste, the desk's own rule).
QString AvisAutrePoste(const BilanSauvegarde& b);

// ---- Deletion --------------------------------------------------------------------------------

// The breeder's cages with their rings and his InsEnt row go; his Eleveur row (when there is one)
// no longer takes part and gets `derPrt` as the date of his last participation. One transaction,
// every row found by the breeder's code.
void SupprimeInscription(dao::Database& show, int32_t codeEle, const QDate& derPrt);

// The date typed in the deletion's date box ("01/01/1990" or in the station's short format), none
// when it is no date.
std::optional<QDate> DateSaisie(const QString& texte);

} // namespace VolyraRegistrations
