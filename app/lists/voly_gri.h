#pragma once
// Voly_Gri "Liste Eleveur": the pop-up list that other windows fill and show: a breeder's cages
// with their award, or a race's cages with their breeders. A double-click opens the cage
// information window on that row's cage; Ctrl+C copies every data row. The reads are in grille.h.
#include "core/app/enregistrement.h"
#include "platform/ui/controles.h"
#include "platform/ui/grilleflex.h"

#include <QWidget>
#include <array>
#include <vector>

class Voly_Gri : public QWidget {
    Q_OBJECT
public:
    enum ColonneCage { GriCage, GriAnimal, GriRec };
    static constexpr std::array<ui::Colonne, 3> ColonnesCage{{{"N°Cage", 1000, ui::flexAlignRightCenter},
                                                              {"Animal", 3000, ui::flexAlignLeftCenter},
                                                              {"Rec", 500, ui::flexAlignRightCenter}}};
    enum ColonneEleveur { GriNCage, GriEleveur };
    static constexpr std::array<ui::Colonne, 2> ColonnesEleveur{
        {{"N°Cage", 1000, ui::flexAlignLeftCenter}, {"Eleveur", 3000, ui::flexAlignLeftCenter}}};

    explicit Voly_Gri(QWidget* parent = nullptr);

    // The cages of the breeder of that exact name; a name of no breeder leaves the window as it was.
    void Charge_CageParEleveur(const QString& nom);
    // The registered cages of that race code with their breeders.
    void Charge_EleveurParAnimaux(const QString& codeAni);

    void Grid_DblClick();
    void Grid_KeyPress(int touche);

    ui::GrilleFlex* Grid = nullptr;
    QString TexteCopie;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void remplit(const std::vector<QStringList>& lignes);
};

namespace VolyraLists {
// Joins the lists' windows to the main window's navigation and sets the links through which the
// counts, awards and sale windows open Voly_Gri and frmTableau (core/app/liens.h).
void EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre);
} // namespace VolyraLists
