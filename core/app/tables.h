#pragma once
// The settings store of the show database: rows of table Tables addressed by Pos and Arg,
// read and written through the shared recordset RsTables (index "Clef").
#include <QString>
#include <QVariant>

namespace ModVOLYRA {

// Kind 0 reads Txt, kind 1 Nbr, any other kind On. A missing row gives the default and changes
// nothing; an existing row gives its stored value, Null included. A numeric Arg is taken as
// its text (5 finds the row NE/5).
QVariant LitTables(const QString& pos, const QVariant& arg, int kind, const QVariant& defaut);
// Creates the row when missing, else overwrites it; all three values are written.
void EcritTables(const QString& pos, const QVariant& arg, const QString& txt, double nbr, bool on);

// Seeks the row Pos/Arg on RsTables; true when found (RsTables then stands on it).
bool ChercheTables(const QString& pos, const QVariant& arg);

} // namespace ModVOLYRA
