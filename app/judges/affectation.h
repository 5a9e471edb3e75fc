#pragma once
// Affectation: in assignment mode ("Affectation Juge") the runs of cages of a category given to
// a judge and taken back, the list of assigned runs by judge and the judging-sheet options; in
// control mode ("Controle Affectation") the cages counted per active judge and category. The
// rules are in plages.h and feuilles.h; the window reads its controls and calls them.
#include "core/app/fenetre.h"
#include "platform/ui/controles.h"
#include "platform/ui/grilleflex.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
namespace VolyraJudges {
struct Mouvement;
}

class Affectation : public QWidget, public ModVOLYRA::ChargeAChaqueOuverture {
    Q_OBJECT
public:
    enum ColonneControle { CtlJuge, CtlTotal, CtlCategorie0 };
    static constexpr std::array<ui::Colonne, 12> ColonnesControle{{{"Juge", 2000},
                                                                   {"Total", 700, ui::flexAlignLeftBottom},
                                                                   {"0", 600, ui::flexAlignLeftBottom},
                                                                   {"1", 600, ui::flexAlignLeftBottom},
                                                                   {"2", 600, ui::flexAlignLeftBottom},
                                                                   {"3", 600, ui::flexAlignLeftBottom},
                                                                   {"4", 600, ui::flexAlignLeftBottom},
                                                                   {"5", 600, ui::flexAlignLeftBottom},
                                                                   {"6", 600, ui::flexAlignLeftBottom},
                                                                   {"7", 600, ui::flexAlignLeftBottom},
                                                                   {"8", 600, ui::flexAlignLeftBottom},
                                                                   {"9", 600, ui::flexAlignLeftBottom}}};
    enum ColonneParJuge { PjJuge, PjCages, PjRace, PjNomRace };
    static constexpr std::array<ui::Colonne, 4> ColonnesParJuge{
        {{"Juge", 1995}, {"N° Cage", 960}, {"Race", 960}, {"Nom Race", 2760}}};

    explicit Affectation(QWidget* parent = nullptr);
    ~Affectation() override;

    // The designs' load: the mode set by the main window, the categories, the sheet options.
    void Charge() override;

    QComboBox *CmbAni = nullptr, *CmbJuge = nullptr;
    QPushButton *CmdList = nullptr, *CmdCopier = nullptr, *CmdPrtJuge = nullptr;
    QLabel *LblNbr1 = nullptr, *Lbl1 = nullptr, *LblNom = nullptr, *LblNbr3 = nullptr, *Lbl3 = nullptr;
    QListWidget *List1 = nullptr, *List2 = nullptr, *List3 = nullptr;
    QPushButton *Cmd13 = nullptr, *Cmd31 = nullptr, *Cmd23 = nullptr;
    ui::GrilleFlex *GridJuge = nullptr, *Grid = nullptr;
    QPushButton *CmdFermer = nullptr, *CmdQuit = nullptr;
    // The judging-sheet options.
    QGroupBox* FramePrtJuge = nullptr;
    QCheckBox *ChkPoids1 = nullptr, *ChkEC = nullptr, *ChkPoids2 = nullptr, *ChkPrtMax = nullptr,
              *ChkPrtSaut = nullptr;
    std::array<QRadioButton*, 3> OptNbrCol{};
    QLabel* LblPrt = nullptr;
    QLineEdit* TxtPrtLin = nullptr;
    QPushButton *CmdPrtLancer = nullptr, *CmdPrtCancel = nullptr;

    bool ModeControle = false;
    bool ModeListe = false;
    int NumCategorie = -1;
    int CodeJugeCourant = 0;
    QString CodeAniPlage, NomRacePlage;
    int NbrSelect1 = 0, NbrCage1 = 0, NbrSelect3 = 0, NbrCage3 = 0;
    // The moments (`ModVOLYRA::MomentIci`) at which List1 and List3 were read from the database.
    quint64 LuList1 = 0, LuList3 = 0;

    void CmbAni_Click();
    void CmbJuge_Change();
    void CmbJuge_Click();
    void ChargeList1();
    void ChargeList3();
    void List1_Click();
    void List3_Click();
    void Cmd13_Click();
    void Cmd31_Click();
    void List1_DblClick();
    void Recup();
    void Cmd23_Click();
    void RudazaVode();
    void CmdList_Click();
    void ChargeListeParJuge();
    void GridJuge_DblClick();
    void CmdCopier_Click();
    // The judging sheets.
    void CmdPrtJuge_Click();
    void CmdPrtCancel_Click();
    void ChkPoids1_Click();
    void ChkEC_Click();
    void OptNbrCol_Click(int index);
    void ChkPrtMax_Click();
    void CmdPrtLancer_Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void dessine();
    void montreJuge(bool visible);
    void recompte(QListWidget* l, int& choisies, int& total, QLabel* label);
    void deplace(QListWidget* source, QListWidget* cible, bool donner);
    void conflit(int manquantes, const VolyraJudges::Mouvement& m, quint64 lu);
    void optionsVerrouillees(bool verrou);
};
