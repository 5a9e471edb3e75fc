/*
 * Declares a dialog whose grids, labels and tabs share one index: 0 to 9 are the categories and 10
 * is all races. catDe turns that index into the Cat text used by the points table, and onglet_,
 * nrec_, type_ and tous_ hold the state of the entry in progress between its handlers.
 */
#pragma once
// frmPoint "Gestion des points par récompense": the points table in eleven grids (categories 0
// to 9 and all races), its colours and counts, and the entry of a cell's points. The rules are in
// points.h.
#include "app/awards/points.h"

#include <QDialog>
#include <array>
#include <set>

// Only pointers to these widgets are held here, so forward declarations are enough.
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
namespace ui {
class GrilleFlex;
}

class frmPoint : public QDialog {
    Q_OBJECT
public:
    explicit frmPoint(QWidget* parent = nullptr);

    QPushButton *CmdClear = nullptr, *CmdClearEC = nullptr, *CmdAdd = nullptr;
    std::array<QLabel*, 3> LblExemple{};
    QTabWidget* Tab1 = nullptr;
    std::array<QLabel*, 11> LblCat{};
    std::array<ui::GrilleFlex*, 11> Grid{};
    QGroupBox* Frame1 = nullptr;
    QLabel *LblRec = nullptr, *LblType = nullptr, *LblRace = nullptr;
    QLineEdit* TxtNbr = nullptr;
    QPushButton *CmdAnn = nullptr, *CmdOK = nullptr, *CmdDel = nullptr;

    // Shared by every instance, whereas CouleurNormale belongs to each dialog.
    static const QColor CouleurEgal, CouleurDifferent, CouleurTous;
    QColor CouleurNormale;

    void InitGrid();
    void ChargeGrids();
    void Grid_DblClick(int onglet);
    void CmdOK_Click();
    void CmdDel_Click();
    void CmdAnn_Click();
    void CmdClear_Click();
    void CmdClearEC_Click();
    void CmdAdd_Click();
    int OngletEnCours() const { return onglet_; }
    bool TousLesTypes() const { return tous_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void ColoreCase(int onglet, int ligne, int colonne);
    void CompteCase(int onglet);
    void Tab1_Click(int onglet);
    int ligneDe(int onglet, int nrec) const;
    std::vector<int> colonnesEditees() const;
    int colonneDe(int onglet, const QString& type) const;
    // Tab 3 gives "3" and tab 10 the single blank. PointsCage looks up these same texts, so a
    // change here must be matched there.
    QString catDe(int onglet) const {
        return onglet == 10 ? VolyraAwards::TousLesRaces : QString::number(onglet);
    }
    std::vector<VolyraAwards::RecompensePoint> recompenses_;
    std::array<std::set<std::pair<int, int>>, 11> tous_cases_;
    int onglet_ = 10, nrec_ = 0, ligne_ = 0, colonne_ = 0;
    QString type_;
    bool tous_ = false;
};
