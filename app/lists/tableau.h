#pragma once
// The award table: every cage in cage-number order, one small cell per cage with its number and
// its award code, columns filled top to bottom, pages one after the other, each page ruled in
// full. Its margins (Tables rows PM/MrgHautRec, PM/MrgGauRec, PM/MrgDroRec) and font size (INI
// key "Police_Size_Recompense").
#include "app/lists/pages.h"
#include "core/app/tables.h"
#include "platform/dao/dao.h"

#include <QString>
#include <vector>

namespace VolyraLists {

struct CageTableau {
    qint32 NCage = 0;
    QString Code; // empty without an award, or when the award number names no award
};
std::vector<CageTableau> CagesTableau(dao::Database& db);

struct ReglagesTableau {
    int Haut = 5, Gauche = 10, Droite = 0; // mm
    bool AligneDroite = true;
    int Taille = 8; // points: 4, 5, 6 or 8
};
// The margins from Tables (the INI margin keys as defaults while a row is missing), the size from INI.
ReglagesTableau LitReglagesTableau();
// The rows of the margins and the alignment as the window writes them.
std::vector<ModVOLYRA::ReglageTables> LignesMarges(const ReglagesTableau& r);
// The margins and the alignment into Tables (at closing): only what was changed since `charges`
// retained them (ModVOLYRA::ReglagesCharges); the lines that tell of a value another station
// changed too, kept.
QStringList EnregistreMarges(ModVOLYRA::ReglagesCharges& charges, const ReglagesTableau& r);
// The font size into INI (at each print).
void EnregistreTaille(int taille);
// A size of the INI that names no option falls back on 8.
int TailleOption(int taille);

// A page of the table on a printable area of W × H twips.
struct DispositionTableau {
    int Taille = 8;
    int LargeurBase = 20; // mm
    int Decalage = 12;    // mm, from the cell's left line to a left-aligned award code
    int Colonnes = 1;
    int Largeur = 20; // mm, each column
    int Lignes = 1;   // per column
    long XDroite = 0, YBas = 0;
    int Haut = 5, Gauche = 10, Droite = 0;
};
inline constexpr double HauteurLigne = 340.08; // 6 mm
DispositionTableau DisposeTableau(double largeur, double hauteur, int haut, int gauche, int droite,
                                  int taille);

// Prints the table on the program's printer (font NomPolice at the layout's size); the
// document is ended on every way out.
void ImprimeTableau(const std::vector<CageTableau>& cages, const DispositionTableau& d, bool aligneDroite,
                    const QString& police, const SuiviImpression& suivi);

} // namespace VolyraLists
