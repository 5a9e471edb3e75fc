#pragma once
// The rings of one cage as the ring entry edits them, and their save: into the show database's
// Bague (show mode) or into the work database's (registration mode, where a removed ring only
// gets its Delete flag and a new one a temporary number above 1000000). A save is one
// transaction: all the rows of the list or none.
#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace VolyraRaces {

// First temporary BagueID of a ring added in the work tables: the registration's save finds no
// such ring in the show database and adds it.
inline constexpr qint64 PremierBagueTemporaire = 1000001;

struct LigneSaisie {
    QString NBague, Poids;
    QString Acheteur;                      // show mode: the buyer's name
    QString BagueID = QStringLiteral("0"); // "0" until stored
    bool Supprimer = false;                // the "DELETE" tag: removed by the next save
    bool Marquee = false;                  // work tables: already flagged Delete (light red)
    bool Vendue = false;                   // held by a buyer or an invoice: never removed
    // As loaded (or last stored): the texts shown and the stored values, so that a save writes only
    // what the user changed and keeps what another station wrote since.
    QString NBagueLu, PoidsLu;
    QVariant NBagueStocke, PoidsStocke;
    bool nouvelle() const { return BagueID.toLongLong() == 0; }
};

// The rings of the cage, from the work database or the show database (shared reader LitBagues).
// False when the user stopped on an error; `lignes` holds what was read.
bool ChargeSaisie(std::vector<LigneSaisie>& lignes, int32_t cageId, bool travail);

// Saves the list into `db` (the work database when `travail`): an empty ring number becomes a
// blank, a weight that is no number 0; new rings are added (work: temporary numbers after the
// highest the cage already holds), marked rings removed (work: flagged), the others updated; a
// ring gone meanwhile is skipped. On success the list takes what was stored (new numbers, removed
// rows gone) and the ring numbers that could not be removed because sold are returned; on failure
// the exception passes and neither the table nor the list has changed. A stored ring gets only the
// number or weight the user changed since the load; another station's number or weight typed
// meanwhile stays, and when the user changed it too `avis` says so. A ring added to a cage sold
// whole takes the buyer and invoice of its sale.
QStringList EnregistreBagues(dao::Database& db, int32_t cageId, std::vector<LigneSaisie>& lignes,
                             bool travail, QString* avis = nullptr);

// A weight typed with a comma (or a full stop) as a number; none when it is not one.
bool LitPoids(const QString& texte, double& poids);

// The breeders of the ring entry's list: participating breeders, by name.
struct EleveurInscrit {
    QString nom;
    QVariant code;
};
std::vector<EleveurInscrit> EleveursInscrits(dao::Database& db);

// The cages the ring entry walks through, by number then CageID: breeder `codeEle`'s, or every
// cage without one.
struct CageBaguee {
    int32_t CageID = 0;
    long NCage = 0;
    bool Vendu = false;
};
std::vector<CageBaguee> CagesBaguees(dao::Database& db,
                                     const std::optional<QVariant>& codeEle = std::nullopt);

} // namespace VolyraRaces
