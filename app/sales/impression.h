#pragma once
// The printed invoice of the sale desk, on the program's printer: one job named "Facture <n>",
// a page header addressed to the buyer, a line per standing cage sale (with the seller line and
// the rings sold) and per standing annex line, the totals per payment mode on the last page, all
// inside a ruled frame; and the check of the column widths that "Sauver" stores.
#include "core/app/tables.h"
#include "platform/dao/dao.h"

#include <QString>
#include <array>
#include <cmath>

namespace print {
class Printer;
}

namespace VolyraSales {

// A position of the sales printouts to whole twips, halves to even.
inline long ArrondiTwips(double v) {
    return static_cast<long>(std::nearbyint(v));
}

// The top of a sales page: an empty line in NomPolice, the show name at 18 points set in by five
// character cells, brought down to end before `fin`, an empty line; leaves 12 points. The bottom
// of the show name's line.
double EnteteAssociation(print::Printer& p, double fin);

struct MiseEnPage {
    std::array<QString, 4> colonnes; // the widths in mm as typed ("15", "72"…)
    QString acheteur;                // five lines joined by CR LF
    QString texteLT, texteF1, texteF2;
};
// The geometry in twips and millimetres computed from the widths and the left margin.
struct Geometrie {
    double w[4] = {};
    long m = 0, xDroite = 0, l2 = 0, s1 = 0, s2 = 0, s3 = 0;
    long c[4] = {}; // text starts in mm from M
};
Geometrie CalculeGeometrie(const std::array<QString, 4>& colonnes, int margeGauche);

// Prints the standing lines of the invoice as one job; false (nothing printed) when it has none.
bool ImprimeFacture(dao::Database& db, int16_t nfacture, const MiseEnPage& mise);
// One job per copy; below 1 copy, one all the same. The jobs printed.
int ImprimeCopies(dao::Database& db, int16_t nfacture, const MiseEnPage& mise, int copies);
// "Aucune cage encore en vente sur cette facture : <n>".
QString TexteFactureVide(int16_t nfacture);

// The four rows PM/LARCOLFACn as the boxes `colonnes` give them.
std::vector<ModVOLYRA::ReglageTables> LignesColonnes(const std::array<QString, 4>& colonnes);
// "Sauver": the refusal ("La colonne 3 est trop petite", "Le total … est plus grand que la largeur
// de la feuille …"), or else the four PM/LARCOLFACn rows written where changed since `charges`
// retained them (ModVOLYRA::ReglagesCharges) and what the user is told of another station's widths
// kept, "" when none. A width that is not a number is first set to "0" in `colonnes`.
QString SauveColonnes(ModVOLYRA::ReglagesCharges& charges, std::array<QString, 4>& colonnes, int margeGauche,
                      double largeurPage);
// The "Total" label of Frame1: the five boxes summed, each rounded after its addition.
long TotalColonnes(const std::array<QString, 5>& boites);

} // namespace VolyraSales
