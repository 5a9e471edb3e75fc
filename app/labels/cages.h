#pragma once
// Cage labels: which cages a run takes, the query that reads them, and the 14 cells of each row
// of the preview list.
#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace Voly_Eti {

// The cages of one run: one breeder's (the range and "Ventes" then play no part), or those of a
// range of cage numbers (both ends included), optionally only those for sale, optionally of one
// judge.
struct SelectionCages {
    int codeEle = 0; // 0: no breeder chosen
    long premiere = 0, derniere = 0;
    bool ventes = false;
    std::optional<int> codeJuge{};
};

// The cage query, every value bound, sorted by cage number.
struct Requete {
    QString sql;
    QVariantList params;
};
Requete RequeteCages(const SelectionCages& s);

// Titles of the list's columns: the model's type "1" field titles in Seq order from column 0,
// then "Nom 2", "Nom 3", "Nom 4" in columns 11 to 13.
QStringList TitresCages(dao::Database& db, const QString& codeEti);

// The rows of the list for the selection, 14 cells each; `aVendre` and `jugement` are the texts
// of fields 6 and 7 now in the window.
std::vector<QStringList> LignesCages(dao::Database& db, const SelectionCages& s, const QString& aVendre,
                                     const QString& jugement);

// The work table EtiquetteCage of the workstation, the print buffer of a run from the list:
// emptied and filled with the list rows in their order, in one transaction (an empty cell of the
// number columns is written as no value), and read back in that order as list rows.
void CopieListe(dao::Database& travail, const std::vector<QStringList>& lignes);
std::vector<QStringList> LitListe(dao::Database& travail);

} // namespace Voly_Eti
