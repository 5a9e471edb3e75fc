#pragma once
// Voly_Cage "Information Cage": everything about one cage found by its number or a ring number,
// its rings, its sale history, and a copy mode that puts one tab-separated line per cage looked up
// on the clipboard. The reads are in cages.h.
#include "app/races/cages.h"
#include "core/app/fenetre.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

class Voly_Cage : public QDialog, public ModVOLYRA::ChargeAChaqueOuverture {
    Q_OBJECT
public:
    explicit Voly_Cage(QWidget* parent = nullptr);
    // Reads the show's settings again (at each opening).
    void Charge() override;

    QLineEdit *TxtCage = nullptr, *TxtBague = nullptr;
    QCheckBox* ChkCopie = nullptr;
    QPushButton *CmdFermer = nullptr, *CmdAch = nullptr;
    QGroupBox* Frame0 = nullptr;
    std::array<QCheckBox*, 14> ChkOpt{};
    // The value labels of the items, item 1 with its four (LblEle, LblAni(0..3), LblType …).
    std::array<std::vector<QLabel*>, 14> Valeurs;
    QTreeWidget* LstV = nullptr;
    QListWidget* List1 = nullptr;
    QString TexteCopie;

    // Looks up the cage whose number is in TxtCage and fills the window.
    void TxtCage_DblClick();
    // What an opener with a cage number does: the number written without a second lookup by the
    // length rule, then one lookup (one copied line in copy mode).
    void AfficheCage(const QString& ncage);
    void TxtBague_DblClick();
    void CmdAch_Click();
    void ChkCopie_Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void TxtCage_Change();
    bool pointsDiv10_ = false;
    // The cage in the box has not been copied since it was typed or given (one line per cage).
    bool aCopier_ = true;
    std::optional<VolyraRaces::InfoCage> info_;
};
