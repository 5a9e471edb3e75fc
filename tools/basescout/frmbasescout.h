#pragma once
// The finder window frmBaseScout: the five folders of the system, the show databases (or log
// files) of the folder clicked, their move into the documents folder, the creation or choice of
// that folder and the opening of a listed database. The rules are scout.h's.
#include "platform/ui/grilleflex.h"
#include "platform/ui/labelcliquable.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace basescout {

class FrmCollecObj;

class FrmBaseScout : public QWidget {
    Q_OBJECT
public:
    // `argument`: a folder that takes the place of the user's documents folder in row 0.
    explicit FrmBaseScout(const QString& argument = QString());
    ~FrmBaseScout() override;

    void ChargeForm();
    void ChargeBD(const QString& dossier);
    void AfficheDeplace(int item);
    void LblDir_Click(int item);
    void CmdMove_Click();
    void CmdCrt_Click();
    void CmdChoix_Click();
    void Grid_Click();
    void Grid_DblClick();
    // The text of a folder row with its separator.
    QString Dossier(int item) const;

    QLabel* Label2 = nullptr;
    QLabel* Legende[5] = {};
    ui::LabelCliquable* LblDir[5] = {};
    QPushButton* CmdCherche = nullptr;
    QPushButton* CmdCrt = nullptr;
    QPushButton* CmdMove = nullptr;
    QPushButton* CmdChoix = nullptr;
    QComboBox* CmbPgm = nullptr;
    QCheckBox* ChkLog = nullptr;
    QLabel* LblDirGrid = nullptr;
    ui::GrilleFlex* Grid = nullptr;
    FrmCollecObj* Recherche = nullptr;

    QString DossierGrid;
    int OrdreTri = 0;
    int ColTri = 0;
    QString FichierIniScout; // the Volyra.INI whose "Fichier" names the current database

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Dessine();
};

} // namespace basescout
