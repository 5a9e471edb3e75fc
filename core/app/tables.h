#pragma once
// The settings store of the show database: rows of table Tables addressed by Pos and Arg,
// read and written through the shared recordset RsTables (index "Clef").
#include "platform/dao/writeback.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace ModVOLYRA {

// Kind 0 reads Txt, kind 1 Nbr, any other kind On. A missing row gives the default and changes
// nothing; an existing row gives its stored value, Null included. A numeric Arg is taken as
// its text (5 finds the row NE/5).
QVariant LitTables(const QString& pos, const QVariant& arg, int kind, const QVariant& defaut);
// Creates the row when missing, else overwrites it; all three values are written.
void EcritTables(const QString& pos, const QVariant& arg, const QString& txt, double nbr, bool on);

// A row as a window loaded it, to write back later only what it changed: Null values for a row
// that was missing.
struct ValeursTables {
    QVariant Txt, Nbr, On;
};
ValeursTables LitValeursTables(const QString& pos, const QVariant& arg);
// EcritTables over the row as loaded: of an existing row only the values that differ from
// `chargee` are written, each only while the stored one is still the loaded one; a value another
// station changed since keeps its value and is returned. A missing row is created whole.
// `montree`, when the window writes the row in another form than it is stored in: the window's
// own form of `chargee` (what it writes had the user changed nothing), which the values written are
// compared with instead.
std::vector<dao::FieldConflict> EcritTablesDepuis(const ValeursTables& chargee, const QString& pos,
                                                  const QVariant& arg, const QString& txt, double nbr,
                                                  bool on, const ValeursTables* montree = nullptr);

// Seeks the row Pos/Arg on RsTables; true when found (RsTables then stands on it).
bool ChercheTables(const QString& pos, const QVariant& arg);

} // namespace ModVOLYRA
