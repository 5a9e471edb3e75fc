#pragma once
// frmTableau "Tableau": the award table's margins, font size and alignment of the award code, and
// its printing. The rules are in tableau.h.
#include "app/lists/tableau.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmTableau : public QDialog {
    Q_OBJECT
public:
    explicit frmTableau(QWidget* parent = nullptr);

    QGroupBox *FrameMarge = nullptr, *SSFrame1 = nullptr;
    std::array<QLineEdit*, 3> TxtMrg{}; // top, left, right (mm)
    // The options of the sizes 4, 5, 6 and 8, by size.
    std::array<QRadioButton*, 9> OptSize{};
    QCheckBox* ChkCadreDroite = nullptr;
    QPushButton *CmdPrint = nullptr, *CmdFermer = nullptr, *CmdQuit = nullptr;
    int Taille = 8;

    void CmdPrint_Click();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // The margins, the alignment and the size as the controls hold them (an empty box is 0).
    VolyraLists::ReglagesTableau reglages() const;
    // The margin rows as loaded, so that the closing writes only what was changed here.
    ModVOLYRA::ReglagesCharges marges_;
};
