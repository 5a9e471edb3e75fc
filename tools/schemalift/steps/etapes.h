#pragma once
// The upgrade steps: one procedure per version, run in version order on the working copy of the
// database, each in its own transaction. A step logs through its frame (cadre.h) and never
// writes the version; the run does that after the last step.
#include "tools/schemalift/cadre.h"

namespace schemalift {

void Version204(Cadre& c);
void Version207(Cadre& c);
void Version222(Cadre& c);
void Version224(Cadre& c);
void Version226(Cadre& c);
void Version227(Cadre& c);
void Version229(Cadre& c);
void Version230(Cadre& c);
void Version301(Cadre& c);
void Version303(Cadre& c);
void Version304(Cadre& c);
void Version305(Cadre& c);
void Version306(Cadre& c);
void Version400(Cadre& c);
void Version401(Cadre& c);
void Version402(Cadre& c);
void Version403(Cadre& c);
void Version404(Cadre& c);
void Version405(Cadre& c);
void Version406(Cadre& c);
void Version407(Cadre& c);

// The procedure of a step, nullptr for a number that is no step.
using Procedure = void (*)(Cadre&);
Procedure ProcedureEtape(int version);

// The award tables RecompenseV2 and RecompenseV3 (their code widths differ), and their creation
// logged field by field.
dao::TableDef TableRecompense(const QString& name, int codeSize);
void CreeTableRecompense(Cadre& c, const dao::TableDef& t);

// Creates a table, logged as the older steps do: `creation`, "Ajout champs " and the name of each
// field, one line of `index` before each index, then `ajout`. True when this run created it.
bool CreeTableJournal(Cadre& c, const dao::TableDef& t, const QString& creation, const QStringList& index,
                      const QString& ajout);

// Adds one sort criterion of the cage numbering.
void AjouteTriCage(dao::Recordset& rs, int numero, const QString& texte, const QString& zone);
// The old numbering order (16 digits, positions 9 to 16 the criteria): (Ordre, Numero) pairs.
QList<std::pair<int, int>> OrdreNumerotation(const QString& txt);

// Grades as the old awards wrote them: i tenths in the user's number format (96, 95,5).
QString TexteNote(double note);

} // namespace schemalift
