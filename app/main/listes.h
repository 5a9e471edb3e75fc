#pragma once
// The rules of the printed lists of the main program: each reads its rows in one run, as plain
// structs, so that the printing code only lays them out and the rows are tested without a printer.
#include "core/common/gestionerr.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace VolyraMain {

// One line of the cage list for setting up the hall.
struct LigneCage {
    qint64 NCage = 0;
    QString Type;       // the cage type's name, "" when unknown
    QString Animal;     // the race's name
    QString Taille;     // the size's text, "" when unknown
    QStringList Bagues; // the ring numbers of the cage
};

// Every registered cage of a known race in cage-number order, with its rings. An error goes to
// `demande` as in ModGestionErr::Etapes (Réessayer reads the row again, Ignorer leaves it out);
// false when the user stopped, `lignes` then holds what was read.
bool LitListeCages(std::vector<LigneCage>& lignes, const ModGestionErr::Demande& demande = {});

} // namespace VolyraMain
