/*
 * Shows the sales count in a grid and copies it to the clipboard as text. The constructor builds
 * the menu and an empty grid; Charge then fills it with one row per line of ComptageVentes, whose
 * nine cells stand in the order of ColonnesComptage. The menu entry and Ctrl+C both lead to
 * MnuCopier_Click, which reads the cells back from the grid, so the copy holds what is displayed.
 */
#include "app/sales/frmdetailvente.h"

#include "app/sales/listes.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/progression.h"
#include "platform/ui/forme.h"

#include <QApplication>
#include <QClipboard>
#include <QMenuBar>

using namespace VolyraSales;

frmDetailVente::frmDetailVente(QWidget* parent) : QDialog(parent) {
    ui::Forme f(this);
    f.Fenetre("frmDetailVente", QStringLiteral("Comptage des ventes"), 10695, 6690);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    Mnu = new QMenuBar(this);
    ui::Forme::Nomme(Mnu, "Mnu");
    QAction* copier = Mnu->addAction(QStringLiteral("Copier résultat"));
    copier->setObjectName(QStringLiteral("MnuCopier"));
    connect(copier, &QAction::triggered, this, &frmDetailVente::MnuCopier_Click);
    Grid = ui::Grille(this, "Grid", 0, 330, 10600, 6300);
    ui::EnteteGrille(Grid, ColonnesComptage);
    Grid->SetFixedRows(0);
    Grid->SetFixedCols(0);
    Grid->SetRowHeight(0, 500);
    connect(Grid, &ui::GrilleFlex::KeyPress, this, [this](int touche) {
        if (touche == 3) MnuCopier_Click(); // Ctrl+C
    });
}

void frmDetailVente::Charge() {
    ModVOLYRA::Garde("frmDetailVente.Charge", [&] {
        ModVOLYRA::EnProgression occupe(
            this, {.annulation = ModVOLYRA::Annulation::Aucune, .progression = false, .sablier = true});
        ui::EnteteGrille(Grid, ColonnesComptage);
        for (const LigneComptage& l : ComptageVentes(ModVOLYRA::Db)) {
            const auto c = l.Cellules();
            const int r = ui::AjouteLigne(Grid, QStringList(c.begin(), c.end()));
            // Group lines have no case here and keep the grid's own colours.
            if (l.sorte == LigneComptage::Categorie) ui::ColoreLigne(Grid, r, QColor(0, 0, 255), Qt::white);
            if (l.sorte == LigneComptage::Total) ui::ColoreLigne(Grid, r, QColor(255, 255, 0), Qt::black);
        }
        // ComptageVentes ends with a total line even for an empty show, so a row stands below the
        // fixed headings.
        Grid->SetFixedRows(1);
    });
}

void frmDetailVente::MnuCopier_Click() {
    QStringList lignes;
    // Row 0 holds the headings and stays out of the copy.
    for (int r = 1; r < Grid->Rows(); ++r) {
        QStringList cellules;
        for (int c = 0; c < Grid->Cols(); ++c) cellules << Grid->TextMatrix(r, c);
        lignes << cellules.join(QLatin1Char('\t'));
    }
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(lignes.join(QLatin1Char('\r')));
    ModVOLYRA::Message(
        QStringLiteral("Grille copier dans le presse-papier, vous pouvez le coller dans un autre programme"));
}
