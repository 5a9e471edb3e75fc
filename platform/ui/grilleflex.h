#pragma once
// The grid of the data windows, driven by row and column as their designs drive it: a
// QTableView over one text matrix. Every row and column is addressable, the fixed ones included:
// row 0 holds the captions (TextMatrix(0, c) reads one), shown as the column headings; further
// fixed rows and the fixed columns are grey cells that cannot be selected. A column 1 twip wide
// is hidden and keeps its texts. Current cell (Row, Col) and selection end (RowSel, ColSel) are
// the grid's own; cell texts and colours belong to their row, so a sort moves them together.
#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QTableView>
#include <vector>

namespace ui {

enum FillStyleFlex { flexFillSingle = 0, flexFillRepeat = 1 };

enum AlignementFlex {
    flexAlignLeftTop = 0,
    flexAlignLeftCenter = 1,
    flexAlignLeftBottom = 2,
    flexAlignCenterTop = 3,
    flexAlignCenterCenter = 4,
    flexAlignCenterBottom = 5,
    flexAlignRightTop = 6,
    flexAlignRightCenter = 7,
    flexAlignRightBottom = 8,
    flexAlignGeneral = 9, // numbers to the right, other texts to the left
};

enum TriFlex {
    flexSortNone = 0,
    flexSortGenericAscending = 1, // numbers as numbers when both are, else texts
    flexSortGenericDescending = 2,
    flexSortNumericAscending = 3, // a text that is no number counts as 0
    flexSortNumericDescending = 4,
    flexSortStringNoCaseAscending = 5,
    flexSortStringNoCaseDescending = 6,
    flexSortStringAscending = 7,
    flexSortStringDescending = 8,
};

enum SelectionFlex { flexSelectionFree = 0, flexSelectionByRow = 1, flexSelectionByColumn = 2 };

// The text matrix: rows of cells, each with its text, its colours when given and a number of
// the caller's (RowData).
class ModeleGrille : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Cellule {
        QString texte;
        QColor fond;         // invalid: the grid's own
        QColor encre;        // invalid: the grid's own
        int alignement = -1; // -1: the column's
    };
    struct Ligne {
        std::vector<Cellule> cellules;
        long donnee = 0;
    };

    explicit ModeleGrille(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int Lignes() const { return static_cast<int>(lignes_.size()); }
    int Colonnes() const { return colonnes_; }
    void SetLignes(int n);
    void SetColonnes(int n);
    void SetFixes(int lignes, int colonnes);
    int LignesFixes() const { return lignesFixes_; }
    int ColonnesFixes() const { return colonnesFixes_; }

    const Cellule& CelluleEn(int r, int c) const;
    Cellule& CelluleModifiable(int r, int c); // the caller then calls Change
    void Change(int r1, int c1, int r2, int c2);
    void SetTexte(int r, int c, const QString& texte);
    Ligne& LigneEn(int r) { return lignes_[static_cast<size_t>(r)]; }
    const Ligne& LigneEn(int r) const { return lignes_[static_cast<size_t>(r)]; }

    void Insere(int position, Ligne ligne);
    void Supprime(int r);
    void Vide(); // every text and colour, the structure stays
    // Rows r1 to r2 in the order of the keys in columns c1 to c2, left to right (stable).
    void Trie(int r1, int r2, int c1, int c2, int mode);

    void SetAlignementColonne(int c, int alignement);
    int AlignementColonne(int c) const;

    // While suspended, changes are not signalled one by one; the views are reset at the end.
    void Suspend(bool suspendu);
    bool Suspendu() const { return suspendu_; }

    QColor FondFixe = QColor(212, 208, 200);
    QColor TexteFixe = QColor(Qt::black);

private:
    Ligne nouvelleLigne() const;
    std::vector<Ligne> lignes_;
    std::vector<int> alignements_;
    int colonnes_ = 2;
    int lignesFixes_ = 1;
    int colonnesFixes_ = 1;
    bool suspendu_ = false;
};

class GrilleFlex : public QTableView {
    Q_OBJECT
public:
    explicit GrilleFlex(QWidget* parent = nullptr);

    ModeleGrille* Modele() const { return modele_; }

    // Structure. Rows and Cols count the fixed rows and columns too (2 × 2 and 1 fixed each
    // when made).
    int Rows() const { return modele_->Lignes(); }
    void SetRows(int n);
    int Cols() const { return modele_->Colonnes(); }
    void SetCols(int n);
    int FixedRows() const { return modele_->LignesFixes(); }
    void SetFixedRows(int n);
    int FixedCols() const { return modele_->ColonnesFixes(); }
    void SetFixedCols(int n);

    // Texts. Out-of-range cells read as "" and raise error 381 when written.
    QString TextMatrix(int r, int c) const;
    void SetTextMatrix(int r, int c, const QString& texte);
    // The current cell; with FillStyle repeat, written into the whole selection.
    QString Text() const;
    void SetText(const QString& texte);
    // A new row from texts separated by tabs (missing ones empty, extra ones dropped), at the
    // end or before row `position`.
    void AddItem(const QString& texte, int position = -1);
    // Removes row r; the current cell and selection stay inside the grid.
    void RemoveItem(int r);
    // Every text and colour of every cell; rows, columns and widths stay.
    void Clear();

    // Current cell and selection. Setting Row or Col makes the current cell the selection.
    int Row() const { return ligne_; }
    void SetRow(int r);
    int Col() const { return colonne_; }
    void SetCol(int c);
    int RowSel() const { return ligneSel_; }
    void SetRowSel(int r);
    int ColSel() const { return colonneSel_; }
    void SetColSel(int c);
    int SelectionMode() const { return modeSelection_; }
    void SetSelectionMode(int mode);
    // The cell under the mouse at its last press or move over the grid, -1 outside.
    int MouseRow() const { return ligneSouris_; }
    int MouseCol() const { return colonneSouris_; }
    int TopRow() const;
    void SetTopRow(int r);

    // Widths in twips: 1 hides the column (its texts stay); -1 gives back the default width.
    int ColWidth(int c) const;
    void SetColWidth(int c, int twips);
    int ColAlignment(int c) const;
    void SetColAlignment(int c, int alignement);
    int RowHeight(int r) const;
    void SetRowHeight(int r, int twips);
    long RowData(int r) const;
    void SetRowData(int r, long valeur);

    // Format of the current cell, or of the selection with FillStyle repeat.
    int FillStyle() const { return remplissage_; }
    void SetFillStyle(int style) { remplissage_ = style; }
    QColor CellBackColor() const;
    void SetCellBackColor(const QColor& couleur);
    QColor CellForeColor() const;
    void SetCellForeColor(const QColor& couleur);
    int CellAlignment() const;
    void SetCellAlignment(int alignement);

    // Off: changes are gathered and shown at once when it is turned on again.
    bool Redraw() const { return !modele_->Suspendu(); }
    void SetRedraw(bool actif);

    // Sorts rows Row to RowSel (every movable row when they are the same) by the keys in
    // columns Col to ColSel, left to right.
    void SetSort(int mode);
    // Sorts every movable row by one column.
    void TrieColonne(int c, int mode);

signals:
    void Click();
    void DblClick();
    // Key codes and shift state as the designs give them: 46 Delete, 13 Enter, 65 "A"…;
    // shift 1, control 2, alt 4 added together.
    void KeyDown(int keyCode, int shift);
    void KeyPress(int keyAscii);
    // Buttons 1 left, 2 right, 4 middle; x and y in twips from the grid's corner.
    void MouseUp(int button, int shift, int x, int y);
    void RowColChange();
    void SelChange();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void verifie(int r, int c) const;
    void verifieLigne(int r) const;
    void verifieColonne(int c) const;
    void appliqueStructure();
    void appliqueSelection();
    void depuisVue();
    void bornes();
    void celluleSouris(const QPoint& pos);
    template <class F> void pourLaSelection(F&& f);

    ModeleGrille* modele_;
    std::vector<int> largeurs_; // twips, -1 default
    int ligne_ = 1, colonne_ = 1, ligneSel_ = 1, colonneSel_ = 1;
    int ligneSouris_ = -1, colonneSouris_ = -1;
    int remplissage_ = flexFillSingle;
    int modeSelection_ = flexSelectionFree;
    bool applique_ = false;
};

// A new row at the end of the grid, made whole by the caller (texts and colours) and moved in, as
// ui::AjouteLigne puts in a row of texts; its number.
int AjouteLigne(GrilleFlex* g, ModeleGrille::Ligne ligne);

// VB key code of a Qt key (46 for Delete, 13 for Enter, letters and digits as they are) and the
// shift state of modifiers.
int CodeTouche(int qtKey);
int EtatMaj(Qt::KeyboardModifiers modifiers);

} // namespace ui
