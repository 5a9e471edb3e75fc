#pragma once
// Voly_Jug "Maintenance Juges": the judges in name order, the record frame of one judge with his
// specialities, the frame that sets or clears the active flag of all, and the letter, template
// and mail commands. The rules are in juges.h and lettre.h; the window reads its controls and
// calls them.
#include "app/judges/juges.h"
#include "core/app/enregistrement.h"
#include "core/app/fenetre.h"
#include "platform/ui/controles.h"
#include "platform/ui/grilleflex.h"

#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

class Voly_Jug : public QWidget, public ModVOLYRA::ChargeAChaqueOuverture {
    Q_OBJECT
public:
    enum ColonneJuge { JugNom, JugCode };
    static constexpr std::array<ui::Colonne, 2> ColonnesJuge{{{"Nom", 3900}, {"Code", 1}}};

    explicit Voly_Jug(QWidget* parent = nullptr);
    ~Voly_Jug() override;

    // The designs' load: the list, the highest code and the speciality captions read again.
    void Charge() override;

    ui::GrilleFlex* List = nullptr;
    QPushButton *CmdNew = nullptr, *CmdActif = nullptr, *CmdLettre = nullptr, *CmdModele = nullptr,
                *CmdMail = nullptr, *CmdFermer = nullptr, *CmdQuit = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* LblCode = nullptr;
    QLineEdit *TxtPol = nullptr, *TxtNom = nullptr, *TxtInd = nullptr, *TxtTel = nullptr;
    std::array<QLineEdit*, 6> TxtZon{};
    std::array<QRadioButton*, 2> OptActif{}; // 0 "Non", 1 "Oui"
    QGroupBox* FrameSpe = nullptr;
    std::array<QCheckBox*, 10> ChkSpe{};
    QPushButton *CmdValide = nullptr, *CmdAnn = nullptr, *CmdDelete = nullptr;
    QGroupBox* FrameActif = nullptr;
    QLabel* LblActif = nullptr;
    QPushButton *CmdRaz = nullptr, *CmdMettre = nullptr, *CmdActifAnn = nullptr;
    QProgressBar* Gag1 = nullptr;

    int DernierCode = 0;
    ModVOLYRA::EditeurDetail* Detail() const { return detail_; }

    void CmdActif_Click();
    void ChangeActif(bool valeur);
    void CmdActifAnn_Click();
    void CmdLettre_Click();
    void CmdModele_Click();
    void CmdMail_Click();
    void ChkSpe_Click(int i);

    // The letter's printing and the template's opening through the office suite (replaced in
    // tests): false when the user was told it failed.
    std::function<bool(const QString& chemin)> Imprime;
    std::function<void(const QString& chemin)> Montre;
    // The path of the template when there is a file there, else the one chosen ("" when cancelled).
    QString ChoixModele(const QString& chemin);
    // The path of the last letter written.
    QString DerniereLettre;

protected:
    bool eventFilter(QObject* objet, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void dessine();
    void verrouille(bool ouvert);
    void vide();
    bool charge(int ligne);
    QString enregistre(ModVOLYRA::EditeurDetail::Mode mode);
    bool supprime(int ligne);
    int codeSelectionne() const;
    ModVOLYRA::EditeurDetail* detail_ = nullptr;
    // The judge as loaded: the save writes only what changed since.
    std::optional<VolyraJudges::FicheJuge> chargee_;
};

namespace VolyraJudges {
// Joins Voly_Jug and Affectation to the main window's navigation.
void EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre);
} // namespace VolyraJudges
