#pragma once
// Honour prizes of a cage (PrixH): the prizes a cage may take, and the save that keeps the cage's
// prize and the prizes' "given" flags in step.
#include "platform/dao/dao.h"

#include <QString>
#include <vector>

namespace VolyraAwards {

struct PrixOffert {
    int NumeroPH = 0;
    QString CodePH, NomPH;
    bool Fait = false;
    bool DeLaCage = false; // held by the cage asked for (shown ticked)
};
// The prizes whose code begins with `debut` (taken literally, case ignored; empty: all) that no
// cage holds or that cage `ncage` holds; those of another cage are left out. By number.
std::vector<PrixOffert> CherchePrix(dao::Database& db, const QString& debut, long ncage);

// Gives cage `ncage` prize `numero` (0: none) in one transaction: the cage's prize, the former
// prize's flag cleared and the new one's set. Refused, naming the cage, when another cage holds
// the prize. Empty once saved or when nothing is to be written (no such cage, same prize).
QString EnregistrePrixHonneur(dao::Database& db, long ncage, int numero);

} // namespace VolyraAwards
