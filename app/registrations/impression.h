#pragma once
// The two printed registrations on the program's printer: the registration shown (its grid
// lines as they stand on screen, under the date, the breeder's address and the registration memo)
// and the cages of every participating breeder as saved. The window asks for the printer and
// shows the progress; these routines read and draw.
#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace VolyraRegistrations {

// ---- One registration ----------------------------------------------------------------------

// A printed column of the cage grid: its column number and the x of its cells (twips); the
// caption stands 57 twips further right.
struct ColonneImprimee {
    int colonne;
    long x;
};
const std::array<ColonneImprimee, 7>& ColonnesImprimees();
inline constexpr long DecalageLegende = 57;

struct Adresse {
    QString nom, adr1, adr2, cdp, ville, pays;
};
// The breeder's name and address, none when no breeder has that code.
std::optional<Adresse> LitAdresse(dao::Database& show, int32_t codeEle);
// Always five lines (CR LF between them), an empty field leaving its line empty.
QString TexteAdresse(const Adresse& a);
// The registration memo held in the work tables ("" when it has none).
QString LitMemoTravail(dao::Database& travail, int32_t codeEle);

// Runs one step of a printout; false stops the printout (the step failed and the user gave up).
using EtapeImpression = std::function<bool(const std::function<void()>&)>;

// Rows of the grid as shown: row 0 the captions, then one row per cage line, each row holding the
// texts of every column by column number.
using TextesGrille = std::vector<QStringList>;

// Draws the registration and ends the document. `apresLigne(ligne)` runs after each grid line
// (progress and window events). Returns false when a step stopped it; the job is then abandoned.
bool ImprimeInscription(const TextesGrille& grille, const QString& adresse, const QString& memo,
                        const EtapeImpression& etape, const std::function<void(int)>& apresLigne);

// ---- Every registration --------------------------------------------------------------------

struct Participant {
    int32_t code = 0;
    QString nom;
};
// The breeders taking part (Prt and the breeder flag), by name.
std::vector<Participant> LitParticipants(dao::Database& show);

// Draws the cages of each participant whose race exists, his name above his first cage, everything
// moved right by `margeGauche` millimetres, and ends the document. A participant without such a
// cage prints nothing. `apresEleveur(rang)` runs after each breeder is counted (progress, events).
// Failures throw; the caller abandons the job.
void ImprimeListeInscriptions(dao::Database& show, const std::vector<Participant>& participants,
                              int margeGauche, const std::function<void(int)>& apresEleveur);

} // namespace VolyraRegistrations
