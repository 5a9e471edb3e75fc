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
    QString Texte;   // a Null memo gives an empty text; the window keeps here its box's form of it
    QVariant Stocke; // the memo as stored when read
};
// The memo of the breeder of that name (3265 when InsEnt has no field Memo).
MemoInscrit LitMemo(dao::Database& db, const QString& nom);
// Writes the box's text into the registration's memo when it is not the one read (`lu`), compared
// and written in the stored memo's line ends: a memo another
// station saved since that read keeps its text, and a registration deleted since is not written
// again; what the user is told then (ModVOLYRA::EcritChangements, the registration named `ou`), or
// "". A database error (3315 when the field refuses an empty text) leaves the stored memo as it was.
QString EcritMemo(dao::Database& db, int code, const MemoInscrit& lu, const QString& texte,
                  const QString& ou);

} // namespace VolyraBreeders
