#pragma once
// frmDetailEtiqu "Détail champs etiquette": the position of one field of the designer typed in
// millimetres, its maximum width for the cheque's amount in words, and the request of the font
// dialog. The caller sets the four variables, shows it and reads them back.
#include <QDialog>
#include <array>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

class frmDetailEtiqu : public QDialog {
    Q_OBJECT
public:
    explicit frmDetailEtiqu(QWidget* parent = nullptr);

    // Fed by the designer before Form_Load and read back after the dialog is hidden.
    int32_t PosV = 0; // left, millimetres
    int32_t PosH = 0; // top, millimetres
    int32_t Max = 0;  // maximum width, millimetres
    bool Police = false;

    std::array<QLabel*, 3> Label{};
    std::array<QLineEdit*, 3> Txt{}; // top, left, maximum width
    QPushButton *CmdOK = nullptr, *CmdAnnuler = nullptr, *CmdPolice = nullptr;

    // The boxes written from the variables; the row "Largeur maximum" shown or hidden.
    void Form_Load(bool largeurMaximum);
    bool LargeurMaximum() const;

    void CmdOK_Click();
    void CmdPolice_Click();
    void CmdAnnuler_Click();

private:
    // The boxes read into the variables; false (the variables untouched, the user told) when a
    // box shown holds no whole number.
    bool litZones();
};
