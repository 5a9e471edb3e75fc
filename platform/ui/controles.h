#pragma once
// The control factories of the data windows, the column table of their grids and the key filter
// of their boxes: every window takes them from here, none keeps a copy.
#include <QAnyStringView>
#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <span>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace ui {

class GrilleFlex;

// Controls placed and named through ui::Forme (twips of the design), with what every box, label
// or button of a data window shares: buttons are never default buttons, a box selects its whole
// text on focus and takes at most longueurMax characters (0: no limit), labels wrap.
QPushButton* Bouton(QWidget* parent, QAnyStringView nom, const QString& legende, int g, int h, int l, int ht);
QLineEdit* Zone(QWidget* parent, QAnyStringView nom, int g, int h, int l, int ht, int longueurMax = 0);
QLabel* Etiquette(QWidget* parent, const QString& texte, int g, int h, int l, int ht,
                  QAnyStringView nom = {});
QCheckBox* Case(QWidget* parent, QAnyStringView nom, const QString& legende, int g, int h, int l, int ht);
QRadioButton* Option(QWidget* parent, QAnyStringView nom, const QString& legende, int g, int h, int l,
                     int ht = 255);
QGroupBox* Cadre(QWidget* parent, QAnyStringView nom, const QString& legende, int g, int h, int l, int ht);
// A grid of rows: row 0 the captions, a click selects the whole row.
GrilleFlex* Grille(QWidget* parent, QAnyStringView nom, int g, int h, int l, int ht);

// One column of a grid, written beside the window's enum of its columns (same order): the
// caption of row 0, the width in twips (1 hides the column, -1 the default) and the alignment
// (AlignementFlex). The grid header and the window tests both read it.
struct Colonne {
    const char* legende; // UTF-8
    int largeur = -1;
    int alignement = 1; // flexAlignLeftCenter
    QString Legende() const { return QString::fromUtf8(legende); }
};
// Empties the grid to its caption row and gives it the columns of the table.
void EnteteGrille(GrilleFlex* g, std::span<const Colonne> colonnes);
// The same from captions and widths (every column left-aligned).
void EnteteGrille(GrilleFlex* g, const QStringList& legendes, const std::vector<int>& largeurs);
// The captions of a column table, in order.
QStringList Legendes(std::span<const Colonne> colonnes);

// A paper-white background of its own (a preview, a sketch, a board drawn on).
void FondBlanc(QWidget* w);

// A new row at the end, cell by cell (a tab inside a text must not shift the columns); its number.
int AjouteLigne(GrilleFlex* g, const QStringList& cellules);
void ColoreLigne(GrilleFlex* g, int ligne, const QColor& fond, const QColor& texte);
// White text on red for a row marked "A Supprimer", black on white otherwise.
void ColoreSuppression(GrilleFlex* g, int ligne, bool aSupprimer);
// The current data row, or -1 (none, or a fixed row).
int LigneCourante(const GrilleFlex* g);

// Passes each key typed into the box through a filter (FiltreChiffre, FiltreNumDecimal…): the
// filter gets the key's character code (8 for Backspace) and returns 0 to drop it, the code to
// let it through, or another code to type that character instead ("." into ","). With a reason, a
// refused key shows it beside the box, so that the key is not lost without a word.
void FiltreTouches(QLineEdit* zone, std::function<int(int&)> filtre, const QString& pourquoi = {});
// Selects the whole text each time the box receives the focus.
void SelectionAuFocus(QLineEdit* zone);

} // namespace ui
