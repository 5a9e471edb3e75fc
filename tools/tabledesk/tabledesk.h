#pragma once
// The settings table `Tables` edited row by row, without window: the Pos values offered, the
// rows of one Pos, and the reading, storing and deletion of one row. Rows of Pos "MP" are never
// offered; Pos "SC" is refused throughout.
#include "platform/dao/dao.h"
#include "platform/dao/writeback.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace ModTableDesk {

// The folder of Volyra.INI: the job folder of HKCU "SOFTWARE\Volyra4", else the command line's
// folder, else the program's own folder.
QString DossierIni(const QStringList& arguments);

// "MP" is not offered.
bool PosteCache(const QString& pos);
// "SC" is refused: "Poste Interdit".
bool PosteInterdit(const QString& pos);

QStringList ListePostes(dao::Database& db);
// The settings table open on its key "Clef", as the editing of a row reads and writes it.
dao::Recordset OuvreTables(dao::Database& db);

struct Ligne {
    QString Arg;
    QVariant Txt, Nbr, On;
};
// The rows of a Pos in Arg order; none for a hidden or refused Pos.
std::vector<Ligne> LignesPoste(dao::Database& db, const QString& pos);
// A value as the grid shows it ("" for Null; a number with a decimal comma; "Vrai"/"Faux").
QString Texte(const QVariant& v);

struct Detail {
    bool Trouve = false;
    QString Arg, Txt, Nbr;
    bool On = false;
    dao::StoredRow Stocke; // the row as stored at the load
};
Detail ChargeDetail(dao::Recordset& rsTables, const QString& pos, const QString& arg);
// Stores a new row (`chargee` none) or writes back the row loaded as `chargee` (its Pos and Arg
// are never changed; its Txt, Nbr and On as the window showed them). Nbr is written only when the
// text reads as a number (comma as decimal separator). A stored row gets only the values changed
// since the load, each only while it is still stored as it was then, so that a counter the program
// moved meanwhile (N°/FACTURE) is never put back: what the user is told, empty when nothing is to
// be told: a value changed here and at another station keeps the other's; a row deleted there is
// not written again. A refused or hidden Pos raises 5.
QString EnregistreDetail(dao::Database& db, dao::Recordset& rsTables, const QString& pos, const QString& arg,
                         const Detail* chargee, const QString& txt, const QString& nbr, bool on);
void SupprimeDetail(dao::Recordset& rsTables, const QString& pos, const QString& arg);

} // namespace ModTableDesk
