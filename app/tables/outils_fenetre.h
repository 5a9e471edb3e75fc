#pragma once
// What the window Voly_Tab uses to place its controls from the twips of its design, to fill its
// grids, and to filter the keys typed into its boxes.
#include <QAnyStringView>
#include <QColor>
#include <QLineEdit>
#include <QObject>
#include <QStringList>
#include <functional>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace ui {
class GrilleFlex;
}

namespace VolyraTables::Fenetre {

// Controls placed and named through ui::Forme, with the settings every box, label or button of
// the window shares (maximum length and whole text selected on focus, wrapped labels).
QPushButton* Bouton(QWidget* parent, QAnyStringView nom, const QString& legende, int g, int h, int l, int ht);
QLineEdit* Zone(QWidget* parent, QAnyStringView nom, int g, int h, int l, int ht, int longueurMax = 0);
QLabel* Etiquette(QWidget* parent, const QString& texte, int g, int h, int l, int ht,
                  QAnyStringView nom = {});
QCheckBox* Case(QWidget* parent, QAnyStringView nom, const QString& legende, int g, int h, int l, int ht);
QGroupBox* Cadre(QWidget* parent, QAnyStringView nom, const QString& legende, int g, int h, int l, int ht);
// A grid of rows: row 0 the captions, a click selects the whole row.
ui::GrilleFlex* Grille(QWidget* parent, QAnyStringView nom, int g, int h, int l, int ht);

// Empties the grid to its caption row and sets captions and widths in twips (1 hides the column).
void EnteteGrille(ui::GrilleFlex* g, const QStringList& legendes, const std::vector<int>& largeurs);
// A new row at the end; its number.
int AjouteLigne(ui::GrilleFlex* g, const QStringList& cellules);
void ColoreLigne(ui::GrilleFlex* g, int ligne, const QColor& fond, const QColor& texte);
// White text on red for a row marked "A Supprimer", black on white otherwise.
void ColoreSuppression(ui::GrilleFlex* g, int ligne, bool aSupprimer);
// The current data row, or -1 (none, or the caption row).
int LigneCourante(const ui::GrilleFlex* g);

// Passes each typed key through a filter of the core (FiltreChiffre, FiltreNumDecimal…): a key
// it refuses is dropped, a key it changes ("." into ",") is typed in its changed form.
void FiltreTouches(QLineEdit* zone, std::function<int(int&)> filtre, const QString& pourquoi = {});
// Selects the whole text when the box receives the focus.
void SelectionAuFocus(QLineEdit* zone);

} // namespace VolyraTables::Fenetre
