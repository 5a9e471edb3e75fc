#pragma once
// Label layout rows written by the upgrade: the field "Prix 2" of the cage labels and of the page
// of cages for sale (layouts before the label model code), one default row under the key of
// model, kind and field number, and the check that completes the default rows of one model.
#include "core/common/gestionerr.h"
#include "schema/labels.h"
#include "tools/schemalift/journal.h"

#include "platform/dao/dao.h"

namespace schemalift {

// Adds the rows 1/7 and VT/8 "Prix 2" when missing, renames them when titled "Prix Euro".
void AjoutEuro_Etiq2(dao::Database& db, Journal& journal);

// Adds the row when no row has its key (model, kind, field number); the catalogue and the page of
// cages for sale carry their own kind as model. `tEtiq2` is open on Etiq2 with the index "Clef".
void Ver_Add_Etiq2(dao::Recordset& tEtiq2, const QString& codeEt, const schema::LabelRow& row,
                   Journal& journal);

// The hidden command "Verifier Etiquettes": the default rows of the first label model and of the
// kinds "CA" and "VT", added where missing. Errors go to `demande` (Abort, Retry, Ignore);
// `fin` shows "Fin verification".
void VerifieEtiquettes(const QString& nomBase, const QString& fichierJournal, Journal& journal,
                       const ModGestionErr::Demande& demande, const std::function<void()>& fin);

} // namespace schemalift
