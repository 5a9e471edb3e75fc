#pragma once
// What the window Voly_Tab uses to place its controls from the twips of its design, to drive its
// grids by row and column, and to filter the keys typed into its boxes.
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
class QTableWidget;
class QWidget;

namespace VolyraTables::Fenetre {

// Geometry in twips, through the one conversion of ui::Forme.
void Place(QWidget* w, int gauche, int haut, int largeur, int hauteur);
QPushButton* Bouton(QWidget* parent, const char* nom, const QString& legende, int g, int h, int l, int ht);
QLineEdit* Zone(QWidget* parent, const char* nom, int g, int h, int l, int ht, int longueurMax = 0);
QLabel* Etiquette(QWidget* parent, const QString& texte, int g, int h, int l, int ht,
                  const char* nom = nullptr);
QCheckBox* Case(QWidget* parent, const char* nom, const QString& legende, int g, int h, int l, int ht);
QGroupBox* Cadre(QWidget* parent, const char* nom, const QString& legende, int g, int h, int l, int ht);
QTableWidget* Grille(QWidget* parent, const char* nom, int g, int h, int l, int ht);

// Empties the grid and sets its captions and widths in twips (1 hides the column).
void EnteteGrille(QTableWidget* g, const QStringList& legendes, const std::vector<int>& largeurs);
int AjouteLigne(QTableWidget* g, const QStringList& cellules);
void ColoreLigne(QTableWidget* g, int ligne, const QColor& fond, const QColor& texte);
// White text on red for a row marked "A Supprimer", black on white otherwise.
void ColoreSuppression(QTableWidget* g, int ligne, bool aSupprimer);
QString Cellule(const QTableWidget* g, int ligne, int colonne);
void EcritCellule(QTableWidget* g, int ligne, int colonne, const QString& texte);
// The current data row, or -1.
int LigneCourante(const QTableWidget* g);

// Passes each typed key through a filter of the core (FiltreChiffre, FiltreNumDecimal…): a key
// it refuses is dropped, a key it changes ("." into ",") is typed in its changed form.
void FiltreTouches(QLineEdit* zone, std::function<int(int&)> filtre);
// Runs `action` when Enter is pressed in the grid (the grids that open a row on it).
void SurEntree(QTableWidget* g, std::function<void()> action);
// Selects the whole text when the box receives the focus.
void SelectionAuFocus(QLineEdit* zone);

} // namespace VolyraTables::Fenetre
