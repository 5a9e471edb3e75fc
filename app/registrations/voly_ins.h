#pragma once
// Voly_Ins "Gestion Inscription": one breeder's registration at a time, edited in the work
// tables of the station. The statements and rules live in inscription.h and fees.h; the window
// reads its controls, calls them and fills its grids.
#include "app/registrations/fees.h"
#include "app/registrations/inscription.h"
#include "core/app/enregistrement.h"
#include "platform/ui/grilleflex.h"

#include <QComboBox>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace VolyraRegistrations {
// A combo box whose list is filled when it is dropped down.
class ListeDeroulante : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> DropDown;
    void showPopup() override;
};
} // namespace VolyraRegistrations

class Voly_Ins : public QWidget {
    Q_OBJECT
public:
    // The columns of the cage grid; from 9 on they depend on the numbering.
    enum Colonne {
        ColTypeNom,
        ColGratuit,
        ColJeune,
        ColAnimal,
        ColPrix,
        ColDevise,
        ColGPE,
        ColTypeSlot,
        ColTaille,
        ColNCage = 9, // numbered
        ColAle,
        ColRec,
        ColPve,
        ColVendu,
        ColNbrPoint,
        ColLibre,
        ColCodeJuge,
        ColCageIDNumerote,
        ColCollecNumerote,
        ColCageID = 9, // before the numbering
        ColCollec = 10
    };
    enum ColonneType { TypeNom, TypeNbrP, TypeNbrG, TypeNbrR, TypePrix };

    explicit Voly_Ins(QWidget* parent = nullptr);
    ~Voly_Ins() override;

    // State of the window.
    int32_t CodeEleCourant = 0;
    int NbrLigne = 0;
    int NbrLigneInitial = 0;
    std::vector<VolyraRegistrations::Compte> Comptes; // NbrP, NbrG, NbrR of each cage-type slot
    std::vector<dao::Currency> TotalType;
    dao::Currency PrixDu;
    bool EleveurMembre = false;
    bool AjoutLigne = false;
    int NbrCage = 0;
    int LigneGrille = 0; // 1-based slot of the line taken into the editor
    bool LigneGratuite = false;
    bool FicheModifiee = false;
    QString CodeAniCourant;
    QString DebutNomAni;
    bool CagesNumerotees = false;
    int32_t DerniereCage = 0;
    int ModeChargement = 0;
    bool NouvelleLigne = false;
    int32_t DetailCourant = 0; // DetailId of the work row of the line in the editor
    int DerniereColonne = ColCollec;
    bool RaceInconnue = false;
    bool ChargementComplet = false; // the set-up reached the breeder list
    VolyraRegistrations::Parametres Param;

    // Controls.
    QLabel* Label1 = nullptr;
    VolyraRegistrations::ListeDeroulante* CmbEle = nullptr;
    QLabel* LblEleveur = nullptr;
    QPushButton* CmdAnimaux = nullptr;
    QGroupBox* FrameCharge = nullptr;
    std::array<QRadioButton*, 3> OptCharge{};
    QPushButton* CmdListe = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* LblTitre = nullptr;
    QPushButton *CmdAnn = nullptr, *CmdPrint = nullptr, *CmdDelete = nullptr, *CmdNew = nullptr,
                *CmdCopie = nullptr, *CmdValide = nullptr, *CmdEle = nullptr, *CmdMemoEleveur = nullptr;
    ui::GrilleFlex* GridType = nullptr;
    ui::GrilleFlex* Grid = nullptr;
    QTabWidget* Tab1 = nullptr;
    QLineEdit *TxtPrP = nullptr, *TxtDon = nullptr, *TxtValeur = nullptr, *TxtTxt = nullptr,
              *TxtNbCaisse = nullptr;
    QLabel *LblValeur = nullptr, *LblPrD = nullptr, *LblPrT = nullptr, *LblNbCage = nullptr,
           *LblIns = nullptr;
    std::array<QComboBox*, 2> CmbDevise{};
    VolyraRegistrations::ListeDeroulante* CmbGrp = nullptr;
    std::array<QComboBox*, 2> CmbMode{};
    QGroupBox* Frame3 = nullptr;
    VolyraRegistrations::ListeDeroulante* CmbAni = nullptr;
    QLineEdit *TxtCode = nullptr, *TxtPrv = nullptr, *TxtNCollec = nullptr;
    QPushButton *CmdRecherche = nullptr, *CmdDefaut = nullptr, *CmdBague = nullptr, *CmdAnn2 = nullptr,
                *CmdValide2 = nullptr;
    QLabel *LblRace = nullptr, *LblNom = nullptr, *LblCollec = nullptr;
    std::array<QLabel*, 2> LblNCage{};
    QComboBox *CmbTaille = nullptr, *CmbType = nullptr;
    std::array<QRadioButton*, 2> OptGrt{}, OptJeune{}, OptGPE{}, OptLier{};
    QGroupBox* FrameLier = nullptr;
    QPushButton *CmdFermer = nullptr, *CmdQuit = nullptr;
    QAction *MnuGriAdd = nullptr, *MnuGriDel = nullptr;
    QMenu* MnuGrille = nullptr;
    // The design's menu bar ("Grille") above the client area that holds every control.
    QMenuBar* Barre = nullptr;
    QWidget* Client = nullptr;

    // Handlers and operations, under the names the other windows and the tests use.
    void OptCharge_Click(int index);
    void Charge_Liste();
    void CmbEle_Click();
    void CmbEle_DropDown();
    void CmbGrp_DropDown();
    void CmbAni_DropDown();
    void CmbAni_Click();
    void CmbAni_LostFocus();
    void TxtCode_DblClick();
    void Charge_Inscription1();
    void Charge_Inscription2();
    void Calcul_Montant_Total();
    void AfficheMontant(const dao::Currency& montant);
    void CmbDevise_Click(int index);
    void MnuGriAdd_Click();
    bool AjoutwDetail();
    void Grid_DblClick();
    void CmdValide2_Click();
    void CmdAnn2_Click();
    void CmdCopie_Click();
    void MnuGriDel_Click();
    void CmdDefaut_Click();
    void CmdBague_Click();
    void CmdEle_Click();
    void CmdMemoEleveur_Click();
    void CmdPrint_Click();
    void CmdListe_Click();
    void CmdAnimaux_Click();
    void CmdRecherche_Click();
    void Tab1_DblClick();
    // "&Valider": the checks, then the writing; true when the registration was written.
    bool CmdValide_Click();
    // "&Annuler": back to the breeder choice, after asking when the registration was changed.
    void CmdAnn_Click();
    void CmdDelete_Click();

    // Helpers.
    bool ReductionMembre(const QString& categorie);
    int IndexAnimal(const QString& texte) const;
    void SelectAnimal(const QString& texte);
    void SelectTaille(const QString& code);
    void SelectTailleListe(const QString& code);
    int NbrLignesVisibles() const;
    int ColonneCageID() const { return CagesNumerotees ? ColCageIDNumerote : ColCageID; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* objet, QEvent* event) override;

private:
    void Dessine();
    void Form_Load();
    void AfficheEtat(bool inscription);
    void ActiveCommandes(bool actif);
    void OuvreEditeur(const QString& legende);
    void OptionOuiNon(std::array<QRadioButton*, 2>& options, bool oui);
    QString LigneGrilleTexte(const VolyraRegistrations::LigneTravail& l) const;
    void ChangeCompte(int slot, bool gratuit, const QString& codeAni, int n);
    // A handler's unexpected error goes to the error dialog under its title.
    void garde(const QString& titre, const std::function<void()>& f);
    void nonDisponible(const QString& fenetre);
    // The breeder or group-leader list filled with the names beginning with its text.
    void chercheNoms(QComboBox* liste, bool eleveursSeulement, const QString& procedure);
    int message(const QString& texte, int style = 0, const QString& titre = {});
    bool deplaceCadre_ = false;
    QPoint depart_;
    bool fermeture_ = false;
};

namespace VolyraRegistrations {
// Joins the windows of the subsystem to the main window's navigation.
void EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre);
} // namespace VolyraRegistrations
