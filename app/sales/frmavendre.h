#pragma once
// frmAVendre "Liste des cages à vendre": the hall board, full screen, pages of the cages still
// for sale turned by a timer, the database read again after the last page; its settings panel
// (character size, display time) stored in PM/AVSec, AVTime, AVSize. The cages, pages and timing
// are listes.h's.
#include "app/sales/listes.h"
#include "core/app/fenetre.h"

#include <QTimer>
#include <QWidget>
#include <array>
#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;

class frmAVendre : public QWidget, public ModVOLYRA::ChargeAChaqueOuverture {
    Q_OBJECT
public:
    explicit frmAVendre(QWidget* parent = nullptr);
    void Charge() override;

    QGroupBox* FrameAgr = nullptr;
    std::array<QRadioButton*, 5> OPtAgr{};
    std::array<QRadioButton*, 2> OptTime{};
    QScrollBar* HsTime = nullptr;
    QLabel* LblTime = nullptr;
    QPushButton *CmdOK = nullptr, *CmdClose = nullptr, *CmdExit = nullptr;
    QWidget* Pic1 = nullptr;
    QTimer Timer1;

    // The window's state.
    int PageCourante = 1, NbrPages = 1;
    int Unite = 1; // 1 seconds, 60 minutes
    VolyraSales::TailleTableau Taille;
    QString Titre;                  // the title of the page drawn, empty when no cage is left
    std::vector<int32_t> CagesPage; // the cages of the page drawn
    VolyraSales::PlanTableau Plan;

    void CmdOK_Click();
    void CmdClose_Click();
    void OptTime_Click(int index);
    void HsTime_Change();
    void OPtAgr_Click(int index);
    void Pic1_Click();
    void Timer1_Timer();
    void Dimension_Pic1();
    void DessineGrille(bool fresh);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool chargee_ = false;
    std::vector<int32_t> cages_; // the cycle of pages read at its first page
    size_t suivante_ = 0;        // the first cage of the next page
};
