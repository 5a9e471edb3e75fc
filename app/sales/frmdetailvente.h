#pragma once
// frmDetailVente "Comptage des ventes": the cages counted by race group and category (registered,
// offered, sold, left, with their values), opened from the recap's "Detail vente"; the counts
// are listes.h's ComptageVentes.
#include "platform/ui/controles.h"
#include "platform/ui/grilleflex.h"

#include <QDialog>
#include <array>

class QMenuBar;

// The columns of the count grid.
inline constexpr std::array<ui::Colonne, 9> ColonnesComptage{{{"Code", 500},
                                                              {"Nom Race", 3000},
                                                              {"Nbr\nTotal", 800},
                                                              {"Nbr a\nvendre", 800},
                                                              {"Valeur", 1000},
                                                              {"Nbr\nVendu", 800},
                                                              {"Valeur", 1000},
                                                              {"Reste a\nvendre", 800},
                                                              {"Valeur", 1000}}};

class frmDetailVente : public QDialog {
    Q_OBJECT
public:
    explicit frmDetailVente(QWidget* parent = nullptr);
    // Fills the grid from the show database.
    void Charge();
    void MnuCopier_Click();

    QMenuBar* Mnu = nullptr;
    ui::GrilleFlex* Grid = nullptr;
};
