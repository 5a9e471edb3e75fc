#pragma once
// The two small databases of the main program beside the show database: the work database of
// a station (scratch tables of the registration, the catalogue, the cage labels and the mail
// queue) and the lock database that the stations of one folder share for the sale desk.
// Also the settings rows that every show database holds from its creation on.
#include "schema/shape.h"

namespace schema {

// WorkInscription.MDB: property VersionBd 13, six tables.
inline constexpr int WorkVersion = 13;
const Shape& WorkDatabase();

// TestLook.Exp: properties VersionBD 2 and TypeBd "TestLook", table Look.
inline constexpr int LockVersion = 2;
const Shape& LockDatabase();

// A settings row of table Tables that the opening of a show database creates when it is
// missing, with its default values. When iniKey is set, the opening takes the value of the
// INI key of that name (default iniDefault) for the column it feeds instead of the default.
struct SettingRow {
    enum Column { None, Txt, Nbr };
    QString pos;
    QString arg;
    QString txt;
    double nbr = 0;
    bool on = false;
    QString iniKey;
    QString iniDefault;
    Column iniColumn = None;
};
// N°/DECIMAL, N°/MasqueTel, N°/MargeLeft, PG/01, PM/Tag1 and PM/Tag2, in that order.
const std::vector<SettingRow>& DefaultSettingRows();
// The same rows as seed rows of a new show database (defaults, no INI).
std::vector<SeedRow> DefaultSettingSeeds();

} // namespace schema
