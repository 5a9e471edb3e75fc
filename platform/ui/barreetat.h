#pragma once
// The status bar of the windows: panels counted from 1 as the designs count them, placed through
// ui::Forme like any control, and kept along the bottom of its window, at the window's width,
// whenever the window is resized (in a QMainWindow, as its status bar, the main window places it).
#include <QAnyStringView>
#include <QStatusBar>
#include <vector>

class QLabel;

namespace ui {

class BarreEtat : public QStatusBar {
    Q_OBJECT
public:
    explicit BarreEtat(QWidget* parent = nullptr);

    // A panel at the end, named; a width in twips is its least width, `etirement` its share of
    // the room left (0: it keeps its least width).
    QLabel* AjoutePanneau(QAnyStringView nom, int largeurMini = 0, int etirement = 1);
    int Panneaux() const { return static_cast<int>(panneaux_.size()); }
    // Panel `index` (1 to Panneaux()); none outside.
    QLabel* Panneau(int index) const;
    void SetTexte(int index, const QString& texte);
    QString Texte(int index) const;

    // Along the bottom of the parent, at its width (done on each resize of the parent).
    void EnBas();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    std::vector<QLabel*> panneaux_;
};

} // namespace ui
