#pragma once
// The output of the counts window's grid without the grid: the plain print of its captions and
// rows on the program's printer (page header with the association and the title on every page, a
// line above each row) and the text the "Copier" button puts on the clipboard.
#include "platform/print/printer.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace VolyraCounts {

struct Tableau {
    QStringList legendes;
    std::vector<int> largeurs; // twips, as the grid has them (hidden columns included)
    std::vector<QStringList> lignes;
};

struct EnTete {
    QString titre;       // the window's caption
    QString association; // NomAssociation
    QString police;      // NomPolice
    int margeGauche = 0; // millimetres
    QDate jour;
};

// Prints every row, a new page as soon as the position passes the sheet's height less 2000
// twips; the job is ended.
void ImprimeTableau(print::Printer& p, const Tableau& t, const EnTete& e);

// The journal layout: the exhibitor, the amounts right-aligned in columns of equal width from 50
// mm (eight with the extra amount in use, in 10 points; seven without, column 4 left out, in 8
// points; captions cut to five characters when a column is under 800 twips), the text; a new
// page as soon as the position passes the sheet's height less 35 mm. The rows are printed as
// they stand, the TOTAL last; the job is ended.
void ImprimeJournal(print::Printer& p, const Tableau& t, const EnTete& e, bool valeurActive);

// Each cell followed by a TAB, each row by CR LF; no header row.
QString TexteCopie(const std::vector<QStringList>& lignes);

} // namespace VolyraCounts
