#pragma once
// The windows of SoldMend: `Main` ("Correction Vendu": one cage's sold flag, the buyer flags,
// the list of differing credits), `Liste` (the exhibitors whose credit differs) and `Liste2`
// (one exhibitor's cages and sale lines, and the credit to store).
#include "tools/soldmend/soldmend.h"

#include <QDialog>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ui {
class GrilleFlex;
}

namespace soldmend {

class Main : public QWidget {
    Q_OBJECT
public:
    explicit Main(QWidget* parent = nullptr);

    // The database of Volyra.INI, then the access password. False: the program ends (the
    // database cannot be opened, or the password box was cancelled).
    bool Form_Load();
    void TxtCage_DblClick();
    void OptVente_Click();
    void CmdOk_Click();
    void CmdRetour_Click();
    void CmdAcheteur_Click();
    void CmdErreur_Click();
    void CmdClose_Click();

    QLabel* Label1;
    QLineEdit* TxtCage;
    QPushButton* CmdErreur;
    QPushButton* CmdAcheteur;
    QPushButton* CmdClose;
    QGroupBox* Frame1;
    QRadioButton* OptVente[2];
    QPushButton* CmdOk;
    QPushButton* CmdRetour;

    QString NomBase;
    QString MotPasse; // stored form of the password in force
    bool Modifie = false;
    ModSoldMend::Session S;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool DemandeMotPasse();
};

class Liste : public QDialog {
    Q_OBJECT
public:
    Liste(ModSoldMend::Session& s, QWidget* parent = nullptr);
    // False when the list is empty ("Liste vide"): the window closes itself.
    bool Form_Load();
    void Grid1_DblClick();

    ui::GrilleFlex* Grid1;
    std::vector<ModSoldMend::CreditErrone> Lignes;

private:
    ModSoldMend::Session& s_;
};

class Liste2 : public QDialog {
    Q_OBJECT
public:
    Liste2(ModSoldMend::Session& s, int codeEle, const QString& nom, QWidget* parent = nullptr);
    void Form_Load();
    void CmdOk_Click();

    int CodeEle;
    QLabel* Label1;
    QLineEdit* TxtCuv;
    QPushButton* CmdOk;
    QLabel* LblVente;
    ui::GrilleFlex* Grid1;
    QLabel* LblHisto;
    ui::GrilleFlex* Grid2;
    ModSoldMend::DetailEleveur Detail;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ModSoldMend::Session& s_;
};

} // namespace soldmend
