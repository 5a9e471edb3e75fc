#pragma once
// Where labels and fields lie on a sheet, how a print run fills the sheets, the preview list's
// count line and its removal of a block of lines.
#include "app/labels/modeles.h"

#include <QPoint>
#include <QString>

namespace Voly_Eti {

// Millimetres to twips at the system's 56.68 twips per millimetre, rounded to a whole twip with
// halves to the even neighbour. A length beyond what a place holds raises 6 ("Dépassement de
// capacité").
long Twips(double mm);

// The printer position of a field at (posL, posH) of the label in column c and row r (from 1),
// from the paper's corner: the model's margins are its die-cuts' distances from the paper's
// edges, as the sheet makers give them, so nothing is taken off or added on any route.
QPoint PositionChamp(const Modele& m, int c, int r, int posL, int posH);

// Labels per sheet: NbrLar × NbrHaut, at least 1 so that a model without labels across or down
// still prints one label a page.
int ParPlanche(int nbrLar, int nbrHaut);

// Where the n-th label of a run (from 0) goes: its page (from 0), column and row (from 1).
// `nouvellePage` is true when a new page must be started before it (never for the first label,
// so a run that exactly fills its sheets leaves no empty page).
struct Place {
    int page, colonne, ligne;
    bool nouvellePage;
};
Place PlaceEtiquette(int n, int nbrLar, int nbrHaut);

// The number in a cage box: its leading whole number, 0 when there is none.
long ValeurNumero(const QString& texte);
// Why the print run is refused, empty when it may go on: cage numbers in the wrong order (every
// kind), or more than 30000 between them (cage labels, type "1").
QString RefusLancement(const QString& type, const QString& de, const QString& a);

} // namespace Voly_Eti

namespace Liste_Etiq {

// The count line of n labels at s labels a sheet.
QString TexteCompte(int n, int s);

// The block of lines between two rows of the grid (1 = first line), in either direction.
struct Bloc {
    int premiere, derniere;
};
Bloc BlocSelection(int ligne, int autreBout);

// After removing `bloc` from a list of `avant` lines: the row to stand on (0 when none is left).
int LigneApresRetrait(Bloc bloc, int avant);

} // namespace Liste_Etiq
