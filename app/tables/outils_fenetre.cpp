/*
 * Builds the controls of the window and fills and colours its grids. Each control is created and
 * placed by ui::Forme, then given its common settings here. A grid is made by Grille, gets its
 * columns and captions from EnteteGrille, and only then its rows from AjouteLigne, which drops
 * cells that have no column. Row numbers count the caption row, so data starts at row 1.
 */
#include "app/tables/outils_fenetre.h"

#include "core/app/saisie.h"
#include "platform/ui/forme.h"
#include "platform/ui/grilleflex.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace VolyraTables::Fenetre {

QPushButton* Bouton(QWidget* parent, QAnyStringView nom, const QString& legende, int g, int h, int l,
                    int ht) {
    auto* b = ui::Forme(parent).Ajoute<QPushButton>(nom, g, h, l, ht, legende);
    // In a dialog, Qt lets an auto-default button answer the Enter key; this keeps Enter typed in
    // a box from pressing one.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* Zone(QWidget* parent, QAnyStringView nom, int g, int h, int l, int ht, int longueurMax) {
    auto* z = ui::Forme(parent).Ajoute<QLineEdit>(nom, g, h, l, ht);
    // With 0, the default, no limit is set here and the box keeps Qt's own.
    if (longueurMax > 0) z->setMaxLength(longueurMax);
    SelectionAuFocus(z);
    return z;
}

QLabel* Etiquette(QWidget* parent, const QString& texte, int g, int h, int l, int ht, QAnyStringView nom) {
    auto* e = ui::Forme(parent).Ajoute<QLabel>(nom, g, h, l, ht, texte);
    e->setWordWrap(true);
    return e;
}

QCheckBox* Case(QWidget* parent, QAnyStringView nom, const QString& legende, int g, int h, int l, int ht) {
    return ui::Forme(parent).Ajoute<QCheckBox>(nom, g, h, l, ht, legende);
}

QGroupBox* Cadre(QWidget* parent, QAnyStringView nom, const QString& legende, int g, int h, int l, int ht) {
    return ui::Forme(parent).Ajoute<QGroupBox>(nom, g, h, l, ht, legende);
}

ui::GrilleFlex* Grille(QWidget* parent, QAnyStringView nom, int g, int h, int l, int ht) {
    auto* t = ui::Forme(parent).Ajoute<ui::GrilleFlex>(nom, g, h, l, ht);
    t->SetSelectionMode(ui::flexSelectionByRow);
    // Not a repeat of the line above: that one is the grid's own mode, this one is Qt's item view
    // mode, which allows one selection at a time.
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    return t;
}

void EnteteGrille(ui::GrilleFlex* g, const QStringList& legendes, const std::vector<int>& largeurs) {
    g->SetRows(1);
    g->SetFixedRows(1);
    g->SetFixedCols(0);
    g->SetCols(static_cast<int>(legendes.size()));
    g->Clear();
    for (int c = 0; c < g->Cols(); ++c) {
        g->SetTextMatrix(0, c, legendes[c]);
        g->SetColAlignment(c, ui::flexAlignLeftCenter);
        // The captions decide the number of columns; a column without a width in the list gets -1.
        g->SetColWidth(c, c < static_cast<int>(largeurs.size()) ? largeurs[static_cast<size_t>(c)] : -1);
    }
}

int AjouteLigne(ui::GrilleFlex* g, const QStringList& cellules) {
    // Cell by cell rather than AddItem: a tab inside a name must not shift the columns.
    const int r = g->Rows();
    // The old row count is the index of the new row. Columns beyond a short list of cells receive
    // no text.
    g->SetRows(r + 1);
    for (int c = 0; c < cellules.size() && c < g->Cols(); ++c) g->SetTextMatrix(r, c, cellules[c]);
    return r;
}

void ColoreLigne(ui::GrilleFlex* g, int ligne, const QColor& fond, const QColor& texte) {
    ui::ModeleGrille* m = g->Modele();
    for (int c = 0; c < g->Cols(); ++c) {
        ui::ModeleGrille::Cellule& cellule = m->CelluleModifiable(ligne, c);
        cellule.fond = fond;
        cellule.encre = texte;
    }
    // The colours were written straight into the cells by reference, which tells the model
    // nothing, so the whole row is reported once at the end.
    m->Change(ligne, 0, ligne, g->Cols() - 1);
}

// Both states set both colours, so a row whose mark is taken off loses its red.
void ColoreSuppression(ui::GrilleFlex* g, int ligne, bool aSupprimer) {
    if (aSupprimer)
        ColoreLigne(g, ligne, QColor(255, 0, 0), QColor(255, 255, 255));
    else
        ColoreLigne(g, ligne, QColor(255, 255, 255), QColor(0, 0, 0));
}

int LigneCourante(const ui::GrilleFlex* g) {
    const int r = g->Row();
    // The current row may be a caption row or lie outside the grid; both give -1, which callers
    // must test before using it as an index.
    return r >= g->FixedRows() && r < g->Rows() ? r : -1;
}

void FiltreTouches(QLineEdit* zone, std::function<int(int&)> filtre, const QString& pourquoi) {
    ModFonction::FiltreTouches(zone, std::move(filtre), pourquoi);
}

void SelectionAuFocus(QLineEdit* zone) {
    ModFonction::SelectionAuFocus(zone);
}

} // namespace VolyraTables::Fenetre
