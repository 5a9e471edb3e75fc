#pragma once
// Voly_Bague "Saisie N° Bague": the ring numbers and weights of one cage at a time, in the show
// database (cage after cage, chosen by number or by breeder, the cage information beside it) or
// for the one cage of a registration in the work tables. The save is in bagues.h.
#include "app/races/bagues.h"
#include "core/app/fenetre.h"

#include <QDialog>
#include <QPointer>
#include <array>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class Voly_Cage;

class Voly_Bague : public QDialog, public ModVOLYRA::ChargeAChaqueOuverture {
    Q_OBJECT
public:
    explicit Voly_Bague(QWidget* parent = nullptr);
    ~Voly_Bague() override;

    bool SaisieInscription = false;
    int32_t CageID = 0;
    bool Modifie = false;
    int LigneCourante = 0; // 1-based, 0 for none

    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr;
    QLineEdit *TxtCage = nullptr, *TxtBague = nullptr, *TxtPoids = nullptr;
    QComboBox* CmbEle = nullptr;
    QTreeWidget* LstV = nullptr;
    std::array<QPushButton*, 2> CmdOk{};
    QPushButton *CmdAdd = nullptr, *CmdDel = nullptr, *CmdAnn = nullptr;

    // The rings of the list as edited, row i of LstV being lignes[i].
    std::vector<VolyraRaces::LigneSaisie> lignes;

    // The first load, once the opener has set the mode (and, for a registration, the cage).
    void ChargeBague();
    // The breeders of the choice panel, read again at each opening (nothing for a registration).
    void Charge() override;
    void TxtCage_DblClick();
    void CmbEle_Click(int index);
    void LstV_Click(int ligne); // 1-based
    void CmdOk_Click(int index);
    void CmdAdd_Click();
    void CmdDel_Click();
    // "Retour Choix" / "Retour Inscription"; false when the user chose to stay and save.
    bool CmdAnn_Click();
    Voly_Cage* InfoCage() const { return info_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    using Cage = VolyraRaces::CageBaguee;
    void ouvreCages(const std::optional<QVariant>& codeEle);
    void OuvreSaisie();
    void Affecte();
    void afficheListe();
    void activeSaisie(bool actif);
    bool demandeSauve();
    std::vector<Cage> cages_; // RsCage
    size_t position_ = 0;
    QPointer<Voly_Cage> info_;
    bool fermeture_ = false;
};
