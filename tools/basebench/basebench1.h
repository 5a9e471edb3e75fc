#pragma once
// The maintenance of a database file without window: the parts of its path, its format number,
// the compaction in place (into a temporary copy that is checked before it replaces the file) and
// the emptying of a table.
#include "platform/dao/dao.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace BaseBench1 {

// The parts of a path: the disk (the mount point of the volume that holds it), the folder up to and including
// the last separator, the file name up to its first dot and what follows that dot ("0" without one).
struct Elements {
    QString Lecteur;
    QString Dossier;
    QString Nom;
    QString Extension;
};
Elements ExtraireElement(const QString& path);

// The one format of our engine; the format number of a database is the digits of its "Version"
// property ("4.0" gives 40), 0 when it holds none.
inline constexpr int FormatMoteur = 40;
int RechercheVersion(dao::Database& db);

// The compaction copy's name prefix beside the database: folder + name + ".BAK".
QString CheminCopie(const QString& path);

// Compacts the file in place, keeping its name and its password: a compact copy is written under
// a unique temporary name beside it, opened again and checked (same tables, same row counts),
// then renamed over the file in one step. The file is untouched by any failure. Error 3356 when
// another station has the database open. Returns the size of the new file.
int64_t Compacter_BD(const QString& path, const QString& password);

struct TableListee {
    QString Nom;
    long Lignes = 0;
    int Position = 0; // in the engine's list of tables
};
// The local tables (attributes 0: no system, hidden or linked table) with their row counts.
std::vector<TableListee> ListeTables(dao::Database& db);
// "Delete From [name]": every row of the table; the cascading relations delete the dependent rows.
QString OrdreEffacement(const QString& table);
int EffaceTable(dao::Database& db, const QString& table);

} // namespace BaseBench1
