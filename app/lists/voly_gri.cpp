/*
 * Fills a grid window with one of two cage lists and answers the grid's events. Both Charge_
 * methods set the title and the column headings, then pass their rows to remplit, which adds them
 * to the grid and keeps the same rows as text in TexteCopie. Grid_KeyPress puts that text on the
 * clipboard, so a copy follows the last load and not the selected cells. Grid_DblClick hands the
 * current row's cage number to the handler found in LiensCage.
 */
#include "app/lists/voly_gri.h"

#include "app/lists/grille.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/liens.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QResizeEvent>

using namespace VolyraLists;

Voly_Gri::Voly_Gri(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint) {
    ui::Forme f(this);
    f.Fenetre("Voly_Gri", QStringLiteral("Liste Eleveur"), 4680, 4815);
    move(ui::Pixels(4890), ui::Pixels(1680));
    Grid = ui::Grille(this, "Grid", 0, 0, 4455, 4815);
    Grid->SetFixedCols(0);
    connect(Grid, &ui::GrilleFlex::DblClick, this, [this] { Grid_DblClick(); });
    connect(Grid, &ui::GrilleFlex::KeyPress, this, [this](int k) { Grid_KeyPress(k); });
}

void Voly_Gri::remplit(const std::vector<QStringList>& lignes) {
    for (const QStringList& l : lignes) ui::AjouteLigne(Grid, l);
    TexteCopie = VolyraLists::TexteCopie(lignes);
    // The heading row becomes fixed once a data row stands below it; an empty list stays at zero
    // fixed rows.
    if (!lignes.empty()) {
        Grid->SetFixedRows(1);
        Grid->SetRow(1);
        Grid->SetCol(1);
    }
    Grid->show();
    Grid->setFocus();
}

void Voly_Gri::Charge_CageParEleveur(const QString& nom) {
    ModVOLYRA::Garde(QStringLiteral("Voly_GriCharge_CageParEleveur"), [&] {
        const auto lignes = CagesParEleveur(ModVOLYRA::Db, nom);
        if (!lignes) return;
        ui::Sablier sablier;
        setWindowTitle(QStringLiteral("Liste cage : ") + nom);
        ui::EnteteGrille(Grid, ColonnesCage);
        // An earlier remplit may have left one fixed row, so the heading is an ordinary row again
        // until the new rows are in.
        Grid->SetFixedRows(0);
        remplit(*lignes);
    });
}

void Voly_Gri::Charge_EleveurParAnimaux(const QString& codeAni) {
    ModVOLYRA::Garde(QStringLiteral("Voly_GriCharge_EleveurParAnimaux"), [&] {
        ui::Sablier sablier;
        const EleveursRace e = EleveursParRace(ModVOLYRA::Db, codeAni);
        // A window still showing a breeder's cages names the list again.
        setWindowTitle(QStringLiteral("Liste Eleveur"));
        ui::EnteteGrille(Grid, ColonnesEleveur);
        Grid->SetFixedRows(0);
        if (e.NomRace) Grid->SetTextMatrix(0, GriEleveur, QStringLiteral("Eleveur/") + *e.NomRace);
        remplit(e.Lignes);
    });
}

void Voly_Gri::Grid_DblClick() {
    // Row 0 holds the headings. GriCage and GriNCage are both 0, so the same read serves both
    // lists.
    if (Grid->Row() <= 0) return;
    const QString ncage = Grid->TextMatrix(Grid->Row(), GriCage);
    if (ncage.isEmpty()) return;
    const auto& info = ModVOLYRA::LiensCage().InformationCage;
    if (!info) {
        ModVOLYRA::Message(QStringLiteral("La fenêtre Information Cage n'est pas disponible"));
        return;
    }
    ModVOLYRA::Garde(QStringLiteral("Voly_GriGrid_DblClick"), [&] { info(this, ncage); });
}

void Voly_Gri::Grid_KeyPress(int touche) {
    // 3 is the character code of Ctrl+C.
    if (touche != 3) return;
    QGuiApplication::clipboard()->clear();
    QGuiApplication::clipboard()->setText(TexteCopie);
    ModVOLYRA::Message(QStringLiteral("Selection copier dans le presse papier"));
}

void Voly_Gri::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Grid->setGeometry(rect());
}
