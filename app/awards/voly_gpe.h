#pragma once
// Voly_GPE "G.P.E": the points competition. The options frame runs the points table, the points
// per cage, the ranking by chosen criteria, the results and the awards per breeder, the breeder
// detail and the collections; the rules are in points.h, classement.h, resultats.h,
// collections.h and reglages.h.
#include "app/awards/classement.h"
#include "app/awards/resultats.h"
#include "core/app/enregistrement.h"
#include "core/app/fenetre.h"
#include "core/app/progression.h"
#include "core/app/tables.h"
#include "platform/ui/controles.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
namespace ui {
class BarreEtat;
class GrilleFlex;
} // namespace ui

// The fixed columns of the result grid; the criteria follow, then one column per award.
enum ColonneResultat { ResRace, ResSociete, ResEleveur, ResAnimal, ResPremierCritere };
// The breeder detail grid.
enum ColonneDetail { DetCage, DetAnimal, DetRec, DetType, DetGpe, DetPoint, DetJeune };
inline constexpr std::array<ui::Colonne, 7> ColonnesDetail{{{"Cage", 500},
                                                            {"Animal", 3000},
                                                            {"Réc", 700, 1},
                                                            {"Type Cage", 1000},
                                                            {"G.P.E", 700},
                                                            {"Nbr Point", 1000},
                                                            {"Jeune", 700}}};

class Voly_GPE : public QWidget, public ModVOLYRA::ChargeAChaqueOuverture {
    Q_OBJECT
public:
    explicit Voly_GPE(QWidget* parent = nullptr);

    QGroupBox* Frame0 = nullptr;
    QPushButton *CmdPrm = nullptr, *CmdAffec = nullptr, *CmdLancer = nullptr, *CmdAffiche = nullptr,
                *CmdLstRec = nullptr, *CmdCalcul = nullptr;
    QCheckBox* ChkEM = nullptr;
    QGroupBox* Frame4 = nullptr;
    QLabel *Label4 = nullptr, *Label5 = nullptr;
    QListWidget *List1 = nullptr, *List2 = nullptr;
    QGroupBox* Frame3D1 = nullptr;
    std::array<QRadioButton*, 5> OptTri{};
    QCheckBox *ChkFirst = nullptr, *ChkSoc = nullptr, *ChkOnlyGPE = nullptr;
    QLineEdit* TxtMax = nullptr;
    QLabel* Label1 = nullptr;
    QSlider* SldDecim = nullptr;
    QGroupBox* Frame3 = nullptr;
    ui::GrilleFlex* GridG = nullptr;
    QPushButton *CmdSelec = nullptr, *CmdAnn3 = nullptr;
    QGroupBox* Frame5 = nullptr;
    std::array<QLabel*, 6> LblRes{};
    ui::GrilleFlex* GridE = nullptr;
    QPushButton *Cmd5Selec = nullptr, *Cmd5Fermer = nullptr;
    QProgressBar* Gag1 = nullptr;
    ui::BarreEtat* Stb = nullptr;
    QPushButton *CmdFermer = nullptr, *CmdQuit = nullptr;

    VolyraAwards::Limites Limites;
    bool DivisePar10 = false;
    bool SauveLargeur = false;

    void Charge() override;
    void List1_Click();
    void List2_Click();
    void CmdAffec_Click();
    void CmdLancer_Click();
    void CmdAffiche_Click();
    void CmdLstRec_Click();
    void CmdCalcul_Click();
    void CmdAnn3_Click();
    void CmdSelec_Click();
    void GridG_DblClick();
    void Cmd5Selec_Click();
    // The view of the selected display order.
    VolyraAwards::Vue VueCourante() const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // PM/NbrMaxEle as loaded or last stored: the box's focus leaving writes it only when changed here.
    ModVOLYRA::ReglagesCharges maxiEleveur_;
    ModVOLYRA::Occupation occupation();
    // The progress bar shown from 0.
    void barreAZero();
    void etapes(bool lancer, bool afficher);
    std::vector<int> criteres() const;
    void montreResultat(const QString& titre, const QString& tag);
    void copie(const ui::GrilleFlex* g, const QString& titre);
    void detail();
    int K_ = 0;
    QPoint depart_;
    bool deplacement_ = false;
};

namespace VolyraAwards {
void EnregistreFenetresGPE(const ModVOLYRA::Enregistreur& enregistre);
}
