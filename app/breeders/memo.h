#pragma once
// The memo of a breeder's registration (field Memo of his InsEnt row), as the memo window reads
// and writes it.
#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>

namespace VolyraBreeders {

// The names of the registered breeders, in name order.
QStringList NomsInscrits(dao::Database& db);

enum class ChoixMemo { Trouve, EleveurInconnu, InscriptionInconnue };
struct MemoInscrit {
    ChoixMemo Etat = ChoixMemo::EleveurInconnu;
    int Code = 0;
    QString Texte; // a Null memo gives an empty text
};
// The memo of the breeder of that name (3265 when InsEnt has no field Memo).
MemoInscrit LitMemo(dao::Database& db, const QString& nom);
// Writes the whole text into the registration's memo; a database error (3315 when the field
// refuses an empty text) leaves the stored memo as it was.
void EcritMemo(dao::Database& db, int code, const QString& texte);

} // namespace VolyraBreeders
