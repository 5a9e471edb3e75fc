#pragma once
// frmRechercheAnimaux "Recherche Animaux": a race found by parts of its names within a category;
// the chosen code is the dialog's result (CodeChoisi), never the clipboard.
#include "core/app/fenetre.h"

#include <QDialog>
#include <array>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class frmRechercheAnimaux : public QDialog, public ModVOLYRA::ChargeAChaqueOuverture {
    Q_OBJECT
public:
    explicit frmRechercheAnimaux(QWidget* parent = nullptr);
    // The categories of the choice, read at each opening.
    void Charge() override;

    QComboBox* CmbCat = nullptr;
    QGroupBox* FrameFiltre = nullptr;
    std::array<QLineEdit*, 3> TxtFiltre{};
    QPushButton* CmdOk = nullptr;
    QTreeWidget* LstV = nullptr;
    // The code chosen by a double-click; empty when the window was closed without a choice.
    QString CodeChoisi;

    void ChargeListe();
    void LstV_DblClick();

    // Shows the search modally and returns the chosen race's code, "" without a choice.
    static QString Choisit(QWidget* parent);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};
