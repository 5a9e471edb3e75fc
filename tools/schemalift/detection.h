#pragma once
// Which upgrade steps a show database still needs: the version it stores in the settings row
// MP/VERSION, or, when it stores none, the fields and rows that the old steps left behind.
#include "platform/dao/dao.h"

#include <QString>
#include <array>

namespace schemalift {

inline constexpr int NbrVersion = 20; // index of the last step box
using Cases = std::array<bool, NbrVersion + 1>;

// The step of each box, in run order: 204, 207 … 407.
const std::array<int, NbrVersion + 1>& VersionsDesCases();
// "Modification 4.04".
QString LibelleCase(int index);

// The version row's Nbr as a 16-bit number; 0 when the row is missing (a Null Nbr is an error).
int Seek_Version(dao::Database& db);
// "4.07" for 407, "0.0" for 0.
QString AfficheVersion(int version);
// The first box to tick for a stored version, -1 when nothing is needed (0 means no version).
int PremiereCase(int version);

// True when the table exists and holds the field (names without regard to case).
bool TestChamp(dao::Database& db, const QString& table, const QString& champ);
// True when the table can be opened.
bool TestTable(dao::Database& db, const QString& table);
// True when the settings row LC/0 is missing (step 3.03 still needed).
bool Test303(dao::Database& db);

struct Detection {
    int version = 0;
    // Without a version row: the last step whose traces the probes find (0: none), which the
    // steps before it are taken to have run with.
    int sondee = 0;
    Cases cases{};
    bool afficheRec2 = false; // the repair "Suppression RecompenseV2" is offered
};
// The proposal for an open database. Without a version row the probes of the old steps tick
// what they find missing after the last step whose traces the database holds (a trace missing
// below it is a lost row or field, not an older database, and its old step would undo later
// ones), and the step that comes next; when they tick nothing, every step after that one is
// ticked, and 4.07 when the database holds the traces of every step, so that a run writes its
// version.
Detection Detecte(dao::Database& db);
// The last step whose traces the database holds (0: none); box 1 (2.07) leaves none.
int VersionSondee(dao::Database& db);

// What a run may stamp: the version its steps reached in box order from the first step the
// database needs, never across a step that did not run, and never below the stored version (or,
// without a version row, below the one the probes tell).
struct Atteinte {
    int version = 0;   // the version to write
    int manquante = 0; // the first needed step that did not run; 0 when every one up to 4.07 ran
};
// `avant` is the database as it stood before the run, `faites` the boxes whose step ran.
Atteinte VersionAtteinte(const Detection& avant, const Cases& faites);

} // namespace schemalift
