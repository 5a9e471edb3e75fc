/*
 * Checks a grid widget and a form-building helper against the behaviour their callers count on,
 * with sizes given in twips, 15 to a pixel. The grid's rules sit in a table of named cases, and
 * one test runs each case on a freshly filled grid, so a case can wreck its grid without touching
 * the next. Further tests cover the selection modes, user input sent as Qt events, and the placing
 * of controls in a window. Many checks read through the grid's current cell, so the order of calls
 * inside a case matters.
 */
#include "platform/error/runerror.h"
#include "platform/ui/forme.h"
#include "platform/ui/grilleflex.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace ui;

namespace {

const QColor Rouge(255, 0, 0), Vert(0, 128, 0), Bleu(0, 0, 255), Jaune(255, 255, 0);

// A grid with a caption row and 3 rows of 4 columns: "r1c0"… in each cell.
void remplit(GrilleFlex& g) {
    // The columns are set before any AddItem because extra texts are dropped: on a new grid of 2
    // columns, "r1c2" and "r1c3" would be lost. SetRows(1) leaves just the caption row, so the
    // added rows get indexes 1 to 3.
    g.SetCols(4);
    g.SetRows(1);
    for (int c = 0; c < 4; ++c) g.SetTextMatrix(0, c, QStringLiteral("Titre%1").arg(c));
    // One arg call replaces all four %1 marks, so r = 2 gives "r2c0", "r2c1", "r2c2" and "r2c3",
    // split at the tabs.
    for (int r = 1; r <= 3; ++r) g.AddItem(QStringLiteral("r%1c0\tr%1c1\tr%1c2\tr%1c3").arg(r));
}

// Row 0 is included, so the expected lists start with the caption.
QStringList colonne(const GrilleFlex& g, int c) {
    QStringList out;
    for (int r = 0; r < g.Rows(); ++r) out << g.TextMatrix(r, c);
    return out;
}

// Reading a colour moves the current cell to (r, c) and reduces the selection to it. Callers must
// set FillStyle back and finish with the block first, and may use the new current cell afterwards.
// An uncoloured cell gives an invalid QColor.
QColor fond(GrilleFlex& g, int r, int c) {
    g.SetRow(r);
    g.SetCol(c);
    return g.CellBackColor();
}

// The name goes into the failure trace; the function gets a grid already filled by remplit.
struct Cas {
    const char* nom;
    std::function<void(GrilleFlex&)> verifie;
};

const Cas Vocabulaire[] = {
    {"a new grid has 2 x 2 cells and one fixed row and column",
     [](GrilleFlex& g) {
         // The grid passed in has already been resized, so the defaults need one of their own.
         GrilleFlex neuve;
         EXPECT_EQ(neuve.Rows(), 2);
         EXPECT_EQ(neuve.Cols(), 2);
         EXPECT_EQ(neuve.FixedRows(), 1);
         EXPECT_EQ(neuve.FixedCols(), 1);
         EXPECT_EQ(neuve.Row(), 1);
         EXPECT_EQ(neuve.Col(), 1);
         EXPECT_EQ(g.Rows(), 4);
     }},
    {"row 0 is a model row: its texts are the captions",
     [](GrilleFlex& g) {
         EXPECT_EQ(g.TextMatrix(0, 2), "Titre2");
         EXPECT_EQ(g.Modele()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Titre2");
         EXPECT_TRUE(g.isRowHidden(0)); // shown as the headings, which stay in view
         g.SetTextMatrix(0, 2, "Prix");
         EXPECT_EQ(g.Modele()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Prix");
     }},
    {"a column 1 twip wide is hidden and still addressable",
     [](GrilleFlex& g) {
         // A width of 1 twip is a marker for hiding: the column disappears, yet ColWidth still
         // returns 1 and not 0.
         g.SetColWidth(2, 1);
         EXPECT_TRUE(g.isColumnHidden(2));
         EXPECT_EQ(g.ColWidth(2), 1);
         g.SetTextMatrix(2, 2, "CageID 17");
         EXPECT_EQ(g.TextMatrix(2, 2), "CageID 17");
         g.AddItem("a\tb\tcachée\td");
         // The filled grid has rows 0 to 3, so the added row is row 4.
         EXPECT_EQ(g.TextMatrix(4, 2), "cachée");
         EXPECT_TRUE(g.isColumnHidden(2)); // a new row keeps the column hidden
         g.SetColWidth(2, 1500);
         EXPECT_FALSE(g.isColumnHidden(2));
         // The view works in pixels and the grid in twips: 1500 / 15 = 100. ColWidth gives back
         // the twips as set.
         EXPECT_EQ(g.columnWidth(2), 100);
         EXPECT_EQ(g.ColWidth(2), 1500);
     }},
    {"AddItem at a position, missing texts empty and extra ones dropped",
     [](GrilleFlex& g) {
         // Position 1 is just under the captions, so the old rows 1 to 3 become 2 to 4 and the row
         // added without a position lands at 5.
         g.AddItem("avant\tx", 1);
         g.AddItem("fin\t1\t2\t3\t4\t5");
         EXPECT_EQ(colonne(g, 0), (QStringList{"Titre0", "avant", "r1c0", "r2c0", "r3c0", "fin"}));
         EXPECT_EQ(g.TextMatrix(1, 1), "x");
         EXPECT_EQ(g.TextMatrix(1, 3), "");
         EXPECT_EQ(g.TextMatrix(5, 3), "3");
         try {
             // The grid has 6 rows at this point, so position 9 lies well past the end.
             g.AddItem("trop loin", 9);
             ADD_FAILURE() << "no error";
         } catch (const RunError& e) {
             EXPECT_EQ(e.Number(), 381);
         }
     }},
    {"RemoveItem of the last row keeps the current cell inside the grid",
     [](GrilleFlex& g) {
         g.SetRow(3);
         g.RemoveItem(3);
         EXPECT_EQ(g.Rows(), 3);
         // Row 3 was current and is gone, so the current row falls back to 2, the new last one.
         EXPECT_EQ(g.Row(), 2);
         // Removed from the bottom up, so that the first removal does not shift the index of the
         // second.
         g.RemoveItem(2);
         g.RemoveItem(1);
         EXPECT_EQ(g.Rows(), 1);
         EXPECT_EQ(g.TextMatrix(0, 1), "Titre1");
         EXPECT_EQ(g.Row(), 0);
         try {
             // Row 0 alone is left, so index 1 names nothing. The AddItem that follows shows that
             // a refused removal leaves the grid usable.
             g.RemoveItem(1);
             ADD_FAILURE() << "no error";
         } catch (const RunError& e) {
             EXPECT_EQ(e.Number(), 381);
         }
         g.AddItem("encore");
         EXPECT_EQ(g.TextMatrix(1, 0), "encore");
     }},
    {"the selection block is Row to RowSel, Col to ColSel, and FillStyle repeat fills it",
     [](GrilleFlex& g) {
         g.SetRow(1);
         g.SetCol(1);
         // RowSel and ColSel come after Row and Col, since setting Row shrinks the block to the
         // current cell. Rows 1 to 3 by columns 1 to 2 make the 6 selected cells.
         g.SetRowSel(3);
         g.SetColSel(2);
         EXPECT_EQ(g.selectionModel()->selectedIndexes().size(), 6);
         EXPECT_TRUE(g.selectionModel()->isSelected(g.Modele()->index(3, 2)));
         EXPECT_EQ(g.currentIndex(), g.Modele()->index(1, 1));
         g.SetFillStyle(flexFillRepeat);
         g.SetCellBackColor(Jaune);
         g.SetText("x");
         // Back to single before fond moves the cell about, so that later writes touch one cell.
         g.SetFillStyle(flexFillSingle);
         EXPECT_EQ(fond(g, 3, 2), Jaune);
         EXPECT_EQ(g.TextMatrix(2, 1), "x");
         // Column 3 is just outside the block, so it keeps its text and has no colour.
         EXPECT_FALSE(fond(g, 1, 3).isValid());
         EXPECT_EQ(g.TextMatrix(1, 3), "r1c3");
         // Setting Row makes the current cell the selection again.
         g.SetRow(2);
         EXPECT_EQ(g.RowSel(), 2);
         // Compared with Col and not with a number, because the last call to fond left the column
         // at 3.
         EXPECT_EQ(g.ColSel(), g.Col());
     }},
    {"colours stay with their rows through a sort",
     [](GrilleFlex& g) {
         // Chosen so that the two orders differ: as numbers 9, 10, 100, as strings "10", "100",
         // "9".
         const char* nombres[] = {"10", "9", "100"};
         const QColor couleurs[] = {Rouge, Vert, Bleu};
         for (int r = 1; r <= 3; ++r) {
             g.SetTextMatrix(r, 1, nombres[r - 1]);
             g.SetRow(r);
             g.SetCol(1);
             g.SetCellBackColor(couleurs[r - 1]);
             g.SetCellForeColor(Jaune);
             g.SetRowData(r, r * 100);
         }
         g.TrieColonne(1, flexSortGenericAscending);
         EXPECT_EQ(colonne(g, 1), (QStringList{"Titre1", "9", "10", "100"}));
         EXPECT_EQ(fond(g, 1, 1), Vert);
         EXPECT_EQ(fond(g, 2, 1), Rouge);
         EXPECT_EQ(fond(g, 3, 1), Bleu);
         // The last fond left the current cell at (3, 1), and that is the cell whose text colour
         // is read here.
         EXPECT_EQ(g.CellForeColor(), Jaune);
         EXPECT_EQ(g.TextMatrix(1, 0), "r2c0");
         // The row holding "9" was row 2 with data 200; it is now row 1, and its data came along
         // with its texts.
         EXPECT_EQ(g.RowData(1), 200);
         // The design's way: Col gives the key, Row = RowSel sorts every movable row.
         g.SetRow(1);
         g.SetCol(1);
         g.SetSort(flexSortStringDescending);
         EXPECT_EQ(colonne(g, 1), (QStringList{"Titre1", "9", "100", "10"}));
         EXPECT_EQ(fond(g, 1, 1), Vert);
     }},
    {"Redraw off gathers the changes; widths and hidden columns hold afterwards",
     [](GrilleFlex& g) {
         g.SetColWidth(3, 1);
         g.SetColWidth(1, 3000);
         g.SetRedraw(false);
         // Drops the rows but keeps the captions, so the 50 added rows take indexes 1 to 50 and
         // the count is 51.
         g.SetRows(1);
         for (int i = 0; i < 50; ++i) g.AddItem(QStringLiteral("%1\t\t\t%1").arg(i));
         g.SetTextMatrix(50, 2, "dernière");
         EXPECT_FALSE(g.Redraw());
         g.SetRedraw(true);
         // Asked through the view's model once Redraw is on again, to show that the gathered rows
         // have reached it.
         EXPECT_EQ(g.model()->rowCount(), 51);
         EXPECT_EQ(g.TextMatrix(50, 2), "dernière");
         EXPECT_TRUE(g.isColumnHidden(3));
         EXPECT_TRUE(g.isRowHidden(0));
         EXPECT_EQ(g.columnWidth(1), 200);
     }},
    {"Clear empties texts and colours and keeps the structure",
     [](GrilleFlex& g) {
         g.SetColWidth(2, 1);
         g.SetRow(2);
         g.SetCol(2);
         g.SetCellBackColor(Rouge);
         g.Clear();
         EXPECT_EQ(g.Rows(), 4);
         EXPECT_EQ(g.Cols(), 4);
         // The captions are texts of row 0, so they are emptied too, although the row itself
         // stays.
         EXPECT_EQ(g.TextMatrix(0, 1), "");
         EXPECT_FALSE(g.CellBackColor().isValid());
         EXPECT_TRUE(g.isColumnHidden(2));
     }},
    {"cells outside the grid read as empty and refuse a text with error 381",
     [](GrilleFlex& g) {
         EXPECT_EQ(g.TextMatrix(4, 0), "");
         EXPECT_EQ(g.TextMatrix(0, -1), "");
         // One past the last row, one past the last column, and a negative row. Reading such a
         // cell gives an empty text, while writing raises the error.
         for (const auto& [r, c] : {std::pair{4, 0}, {0, 4}, {-1, 1}}) {
             try {
                 g.SetTextMatrix(r, c, "x");
                 ADD_FAILURE() << r << "," << c;
             } catch (const RunError& e) {
                 EXPECT_EQ(e.Number(), 381);
             }
         }
     }},
    {"fewer rows and columns drop their cells and keep the current cell inside",
     [](GrilleFlex& g) {
         g.SetRow(3);
         g.SetCol(3);
         g.SetRows(2);
         g.SetCols(2);
         // With 2 rows and 2 columns left, the current cell (3, 3) is pulled back to (1, 1), the
         // last one that exists.
         EXPECT_EQ(g.Row(), 1);
         EXPECT_EQ(g.Col(), 1);
         g.SetRows(4);
         // Growing again makes new empty cells; the old "r3c0" does not come back.
         EXPECT_EQ(g.TextMatrix(3, 0), "");
         // Without a fixed row, row 0 is an ordinary row: it shows in the body and the heading
         // goes away.
         g.SetFixedRows(0);
         EXPECT_FALSE(g.isRowHidden(0));
         EXPECT_TRUE(g.horizontalHeader()->isHidden());
     }},
    {"alignment by column, numbers to the right in the general one",
     [](GrilleFlex& g) {
         // A decimal comma still counts as a number, so this cell goes right while "r2c1" below it
         // stays left.
         g.SetTextMatrix(1, 1, "12,50");
         auto alignement = [&](int r, int c) {
             // The mask leaves out the vertical part of the alignment, which these checks do not
             // cover.
             return g.Modele()->data(g.Modele()->index(r, c), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                    Qt::AlignHorizontal_Mask;
         };
         EXPECT_EQ(g.ColAlignment(1), flexAlignGeneral);
         EXPECT_EQ(alignement(1, 1), Qt::AlignRight);
         EXPECT_EQ(alignement(2, 1), Qt::AlignLeft);
         g.SetColAlignment(1, flexAlignCenterCenter);
         EXPECT_EQ(alignement(1, 1), Qt::AlignHCenter);
     }},
};

TEST(GrilleFlex, Vocabulary) {
    for (const Cas& cas : Vocabulaire) {
        SCOPED_TRACE(cas.nom);
        // Built anew on each turn, so cases do not depend on their order in the table.
        GrilleFlex g;
        remplit(g);
        cas.verifie(g);
    }
}

// The selection mode shapes what the view highlights, never the cell or block the code gives:
// a grid of whole-row selection keeps (2, 3) as its current cell and colours the block it is told.
TEST(GrilleFlex, TheCellAndBlockGivenHoldInEverySelectionMode) {
    struct Mode {
        const char* nom;
        int mode;
        int vues; // cells the view highlights for the block (rows 1-2, columns 2-3), fixed ones aside
    };
    // The block is 2 x 2. Free highlights its 4 cells; by row, 2 rows of the 3 columns that are
    // not fixed; by column, 2 columns of the 3 rows that are not fixed.
    const Mode modes[] = {{"free", flexSelectionFree, 4},
                          {"by row", flexSelectionByRow, 6},
                          {"by column", flexSelectionByColumn, 6}};
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.nom);
        GrilleFlex g;
        remplit(g);
        g.SetSelectionMode(m.mode);
        g.SetRow(2);
        g.SetCol(3);
        EXPECT_EQ(g.Row(), 2);
        EXPECT_EQ(g.Col(), 3);
        EXPECT_EQ(g.RowSel(), 2);
        EXPECT_EQ(g.ColSel(), 3);
        EXPECT_EQ(g.Text(), "r2c3");
        EXPECT_EQ(g.currentIndex(), g.Modele()->index(2, 3));
        // One cell coloured: that cell alone.
        g.SetCellBackColor(Jaune);
        // Read from the model and not with fond, which would move the current cell and lose the
        // selection checked further down.
        EXPECT_EQ(g.Modele()->CelluleEn(2, 3).fond, Jaune);
        EXPECT_FALSE(g.Modele()->CelluleEn(2, 0).fond.isValid());
        EXPECT_FALSE(g.Modele()->CelluleEn(2, 2).fond.isValid());
        // A block coloured: that block alone, whatever the view highlights.
        g.SetFillStyle(flexFillRepeat);
        g.SetRow(1);
        g.SetCol(2);
        g.SetRowSel(2);
        g.SetColSel(3);
        g.SetCellBackColor(Rouge);
        g.SetFillStyle(flexFillSingle);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                const bool dedans = r >= 1 && r <= 2 && c >= 2;
                EXPECT_EQ(g.Modele()->CelluleEn(r, c).fond == Rouge, dedans) << r << "," << c;
            }
        // The block is still selected here because nothing since SetColSel has moved the current
        // cell.
        EXPECT_EQ(g.selectionModel()->selectedIndexes().size(), m.vues);
        EXPECT_EQ(g.Col(), 2);
        EXPECT_EQ(g.ColSel(), 3);
    }
}

TEST(GrilleFlex, TheUsersClicksAndKeysReachTheGridsStateAndSignals) {
    GrilleFlex g;
    remplit(g);
    g.resize(400, 200);
    g.show();
    int cellule = 0, doubles = 0;
    std::vector<std::pair<int, int>> touches;
    // Connected after the grid is filled, so that moves made while filling are not counted.
    QObject::connect(&g, &GrilleFlex::RowColChange, [&] { ++cellule; });
    QObject::connect(&g, &GrilleFlex::DblClick, [&] { ++doubles; });
    QObject::connect(&g, &GrilleFlex::KeyDown, [&](int code, int maj) { touches.emplace_back(code, maj); });
    // The user moves to a cell and drags a block.
    g.selectionModel()->setCurrentIndex(g.Modele()->index(2, 3), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 3);
    EXPECT_EQ(cellule, 1);
    // Dragged down and to the left: the far corner (3, 1) gives RowSel and ColSel, so ColSel can
    // be smaller than Col.
    g.selectionModel()->select(QItemSelection(g.Modele()->index(2, 3), g.Modele()->index(3, 1)),
                               QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(g.RowSel(), 3);
    EXPECT_EQ(g.ColSel(), 1);

    QKeyEvent suppr(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
    QApplication::sendEvent(&g, &suppr);
    QKeyEvent s(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "S");
    QApplication::sendEvent(&g, &s);
    // Each pair is a key code and a sum of modifiers, Shift 1 and Ctrl 2. Ctrl+Delete gives 46 and
    // 2, Ctrl+Shift+S gives 83 and 3.
    EXPECT_EQ(touches, (std::vector<std::pair<int, int>>{{46, 2}, {83, 3}}));

    // visualRect answers in viewport coordinates, so the double click is sent to the viewport and
    // not to the grid.
    const QPoint centre = g.visualRect(g.Modele()->index(1, 1)).center();
    QMouseEvent clic(QEvent::MouseButtonDblClick, centre, g.viewport()->mapToGlobal(centre), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &clic);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(g.MouseRow(), 1);
    EXPECT_EQ(g.MouseCol(), 1);
}

TEST(Forme, PlacesNamesCaptionsAndFontsFromTwips) {
    QWidget fenetre;
    Forme f(&fenetre);
    f.Fenetre("Voly_Test", "Essai", 9705, 6975);
    EXPECT_EQ(fenetre.objectName(), "Voly_Test");
    EXPECT_EQ(fenetre.windowTitle(), "Essai");
    // 9705 / 15 = 647 and 6975 / 15 = 465.
    EXPECT_EQ(fenetre.size(), QSize(647, 465));

    auto* cadre = f.Ajoute<QGroupBox>("Frame1", 120, 240, 4095, 4335, "Cadre");
    // A second Forme around the frame makes the frame the parent, so the button's position counts
    // from the frame's corner: 4320 / 15 = 288 and 360 / 15 = 24.
    auto* bouton = Forme(cadre).Ajoute<QPushButton>("CmdAnn", 4320, 360, 855, 435, "&Annuler",
                                                    Police{"Arial", 15, true, false, true});
    EXPECT_EQ(cadre->title(), "Cadre");
    EXPECT_EQ(bouton->parentWidget(), cadre);
    EXPECT_EQ(bouton->objectName(), "CmdAnn");
    EXPECT_EQ(bouton->geometry(), QRect(288, 24, 57, 29));
    EXPECT_EQ(bouton->text(), "&Annuler");
    EXPECT_EQ(bouton->font().family(), "Arial");
    EXPECT_EQ(bouton->font().pointSizeF(), 15);
    EXPECT_TRUE(bouton->font().bold());
    EXPECT_TRUE(bouton->font().underline());
    EXPECT_FALSE(bouton->font().italic());

    // A control of the window's own making is put in the container and named.
    auto* grille = new GrilleFlex;
    f.Place(grille, "Grid", 0, 3360, 9945, 2055);
    EXPECT_EQ(grille->parentWidget(), &fenetre);
    EXPECT_EQ(grille->objectName(), "Grid");
    EXPECT_EQ(fenetre.findChild<GrilleFlex*>("Grid"), grille);

    auto* etiquette = f.Ajoute<QLabel>("LblTitre", 0, 0, 15, 15);
    // Legende with a text sets the caption, without one it reads it back, here on a label that was
    // added with no caption.
    Forme::Legende(etiquette, "Titre");
    EXPECT_EQ(Forme::Legende(etiquette), "Titre");
    EXPECT_EQ(Pixels(4770), 318);
    EXPECT_EQ(Twips(318), 4770);
}

} // namespace
