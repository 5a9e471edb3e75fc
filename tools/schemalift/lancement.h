#pragma once
// The upgrade run without its windows. The original database is held for this program alone from
// the start (so the backup copy and the working copy are taken while nobody writes); the ticked
// steps run in order on a working copy, each in one transaction; only when every step succeeded is
// the version written and the working copy put in the place of the original. Otherwise the
// original stays as it was and the log says why. The version written is the one the steps
// reached from what the database needed: a step left out stops it there.
#include "platform/dao/dao.h"

#include "tools/schemalift/detection.h"
#include "tools/schemalift/journal.h"
#include <memory>

namespace schemalift {

// Writes the version row MP/VERSION and the property VersionVoly (47 for 407).
void MAJ_Version(dao::Database& db, Journal& journal, int version);
// Compacts an open database of a format older than 3.0 and opens it again, exclusively.
void VersionAccess(dao::Database& db, const QString& chemin, Journal& journal);

class Lancement {
public:
    explicit Lancement(Journal& journal) : journal_(journal) {}
    ~Lancement() { Libere(); }

    // Takes the original for this program alone: dao error 3356 while another station or
    // program has it open. Held until the working copy has replaced it.
    void Verrouille(const QString& nomBase);
    bool Verrouille() const { return verrou_ != nullptr; }
    // The backup copy of the original, taken under the lock.
    void Sauvegarde(const QString& cible);
    // Runs the ticked steps; true when the upgraded database replaced the original.
    bool Execute(const Cases& cases);
    // Why the run stopped (empty after a success).
    const QString& Raison() const { return raison_; }
    // The version written by the run that succeeded, and the first needed step it left out.
    const Atteinte& Arrivee() const { return arrivee_; }
    void Libere();

private:
    bool Echoue(const QString& raison);

    Journal& journal_;
    std::unique_ptr<dao::ExclusiveUse> verrou_;
    QString nomBase_;
    QString raison_;
    Atteinte arrivee_;
};

// What the log and the window say of a run that left a needed step out.
QString TexteIncomplet(const Atteinte& a);

} // namespace schemalift
