#pragma once
// The settings of the points-competition window: what it loads (criteria lists, options, the
// progress row AV/GPE) and what it stores (the choice of criteria, the breeder maximum, the
// result column widths).
#include "core/app/tables.h"

#include <QString>
#include <QStringList>

namespace VolyraAwards {

struct ReglagesGPE {
    QString maxiEleveur; // PM/NbrMaxEle, else the INI key "Nbr_Maxi_Eleveur", else "0"
    int decimales = 0;
    bool seulementGPE = false, marqueCH = false, divisePar10 = false, societe = false;
    QStringList possibles, reels; // the criteria lists in their saved order
    int avancement = 0;           // AV/GPE, the row created at 0 when missing
};
ReglagesGPE LitReglagesGPE();
// Before a ranking: rows GP/1 to GP/7 (chosen first, Nbr 2; then the others, Nbr 1), the decimals
// and the option of entered cages.
void SauveChoixGPE(const QStringList& reels, const QStringList& possibles, int decimales, bool seulementGPE);
// The row PM/NbrMaxEle of the box's text `texte` (an empty box stores 0), and its writing when
// changed since `charges` retained it (ModVOLYRA::ReglagesCharges): what the user is told of
// another station's maximum kept, else empty.
ModVOLYRA::ReglageTables LigneMaxiEleveur(const QString& texte);
QString SauveMaxiEleveur(ModVOLYRA::ReglagesCharges& charges, const QString& texte);
// The widths of the result columns (INI) and the club option (PM/GPEAffSoc).
void SauveLargeurs(int largeurEleveur, const std::vector<int>& largeursCriteres, bool cumul, bool societe);
int LargeurIni(const QString& cle, int defaut, bool mini100);

} // namespace VolyraAwards
