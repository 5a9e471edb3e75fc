#pragma once
// The shipping modes: rows ME of table Tables, numbered 1 to 100 (the registrations keep the
// number and find the row by its plain decimal digits), name in Txt, On the mark "A Supprimer".
#include "app/tables/lignes.h"

namespace VolyraTables {

// In key order, compared as text: 1, 10, 2.
std::vector<LigneTables> ListeModes(dao::Database& db);
// The first free number, for a new mode; empty when all 100 are used.
QString ProchainCodeMode(dao::Database& db);
// Checks the code (a whole number from 1 to 100, written back in plain decimal form) and the
// name, then writes. Empty on success, else the message and nothing written.
QString EnregistreMode(dao::Database& db, LigneTables mode, bool creation,
                       const LigneTables* chargee = nullptr, QString* avis = nullptr);

} // namespace VolyraTables
