#pragma once
// Voly_Rec "Récompense": the award of each cage entered cage after cage, in all cages from a
// number or only those without award, with the exclusion of awarded cages from the sale and the
// buttons to the honour prizes and the prize list. The rules are in saisie.h.
#include "app/awards/saisie.h"
#include "core/app/enregistrement.h"
#include "core/app/fenetre.h"

#include <QWidget>
#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSlider;
class QCheckBox;
namespace ui {
class BarreEtat;
}

class Voly_Rec : public QWidget, public ModVOLYRA::ChargeAChaqueOuverture {
    Q_OBJECT
public:
    explicit Voly_Rec(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* TxtCage = nullptr;
    QPushButton* CmdNonSaisie = nullptr;
    QGroupBox* FrameBtn = nullptr;
    QPushButton *CmdEliminer = nullptr, *CmdTableau = nullptr, *CmdPalmares = nullptr, *CmdFermer = nullptr,
                *CmdQuit = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel *LblCage = nullptr, *LblAni = nullptr, *LblEle = nullptr, *LblJuge = nullptr;
    QPushButton* CmdPH = nullptr;
    QCheckBox* ChkEC = nullptr;
    QGroupBox* Frame3D2 = nullptr;
    std::array<QRadioButton*, 2> OptOK{}; // 0 "Non", 1 "Oui"
    QLabel* Label2 = nullptr;
    QSlider* SltFont = nullptr;
    QPushButton *CmdErase = nullptr, *CmdAnn = nullptr, *CmdOk = nullptr;
    QListWidget* LstV1 = nullptr;
    // Made the first time "&Eliminer" shows it.
    QGroupBox* FrameEliminer = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton *CmdEliAnn = nullptr, *CmdEliOk = nullptr;
    QListWidget* LstV2 = nullptr;
    ui::BarreEtat* Stb = nullptr;

    // The last honour-prize code typed, offered again by frmPH.
    QString CodePH;

    // The activation: the cage list of the current mode opened again from the number in TxtCage.
    void Charge() override;
    void OpenDs();
    void LectureUn();
    void ValideRecompense();
    void CmdErase_Click();
    void CmdAnn_Click();
    void CmdNonSaisie_Click();
    void CmdEliOk_Click();
    void CmdPH_Click();
    void SltFont_Click();
    // The award number to be saved for the cage shown (0: none) and whether it has changes.
    int RecNouveau() const { return recNouveau_; }
    bool Change() const { return change_; }
    // The number of the cage shown, 0 while the window waits for a number.
    long CageCourante() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // Shows the current cage; `relire` reads its row again first, when its page was not read just now.
    void Suite(bool relire = true);
    void LstV1_ItemCheck(QListWidgetItem* item);
    void attente(bool oui);
    // Makes the frame of the awards not to sell, once, with the awards read at the load.
    void eliminer();
    // The frames and lists placed for the window's size.
    void place();
    VolyraAwards::CurseurCages cages_;
    std::vector<VolyraAwards::RecompenseOfferte> offertes_;
    int recNouveau_ = 0;
    bool change_ = false;
    bool chargementCage_ = false;
};

namespace VolyraAwards {
// The windows of the subsystem, for the main window's navigation.
void EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre);
} // namespace VolyraAwards
