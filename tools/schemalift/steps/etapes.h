#pragma once
// The upgrade steps: one procedure per version, run in version order on the working copy of the
// database, each in its own transaction. A step logs through its frame (cadre.h) and never
// writes the version; the run does that after the last step.
#include "tools/schemalift/cadre.h"

namespace schemalift {

void Version400(Cadre& c);
void Version401(Cadre& c);
void Version402(Cadre& c);
void Version403(Cadre& c);
void Version404(Cadre& c);
void Version405(Cadre& c);
void Version406(Cadre& c);
void Version407(Cadre& c);

// The procedure of a step, nullptr for the steps this program does not carry (before 4.00).
using Procedure = void (*)(Cadre&);
Procedure ProcedureEtape(int version);

// The award tables RecompenseV2 and RecompenseV3 (their code widths differ), and their creation
// logged field by field.
dao::TableDef TableRecompense(const QString& name, int codeSize);
void CreeTableRecompense(Cadre& c, const dao::TableDef& t);

// Adds one sort criterion of the cage numbering.
void AjouteTriCage(dao::Recordset& rs, int numero, const QString& texte, const QString& zone);
// The old numbering order (16 digits, positions 9 to 16 the criteria): (Ordre, Numero) pairs.
QList<std::pair<int, int>> OrdreNumerotation(const QString& txt);

// Grades as the old awards wrote them: i tenths in the user's number format (96, 95,5).
QString TexteNote(double note);

} // namespace schemalift
