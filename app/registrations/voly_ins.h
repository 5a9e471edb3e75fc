#pragma once
// Voly_Ins "Gestion Inscription": one breeder's registration at a time, edited in the work
// tables of the station. The statements and rules live in inscription.h and fees.h; the window
// reads its controls, calls them and fills its grids.
#include "app/registrations/fees.h"
#include "app/registrations/inscription.h"
#include "core/app/enregistrement.h"
#include "core/app/fenetre.h"
#include "platform/ui/controles.h"
#include "platform/ui/grilleflex.h"
#include "platform/ui/liaison.h"
#include "platform/ui/listesaisie.h"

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
struct SaisieInscription;
} // namespace VolyraRegistrations

class Voly_Ins : public QWidget, public ModVOLYRA::ChargeAChaqueOuverture {
    Q_OBJECT
public:
    // The cage grid has two layouts: 11 columns before the numbering, 19 once the cages are
    // numbered. Both begin with the same nine columns.
    enum ColonneCommune {
        ColTypeNom,
        ColGratuit,
        ColJeune,
        ColAnimal,
        ColPrix,
        ColDevise,
        ColGPE,
        ColTypeSlot,
        ColTaille
    };
    // Before the numbering.
    enum Colonne { ColCageID = ColTaille + 1, ColCollec };
    // Once the cages are numbered.
    enum ColonneNumerotee {
        ColNCage = ColTaille + 1,
        ColAle,
        ColRec,
        ColPve,
        ColVendu,
        ColNbrPoint,
        ColLibre,
        ColCodeJuge,
        ColCageIDNumerote,
        ColCollecNumerote
    };
    // The collection column is hidden (width 1) when the show does not check collections.
    static constexpr std::array<ui::Colonne, ColCollec + 1> Colonnes{{
        {"Type\r\nCage", 1000, ui::flexAlignGeneral},
        {"Gratuit", 600, ui::flexAlignGeneral},
        {"Jeune", 600, ui::flexAlignGeneral},
        {"Animal", 6000, ui::flexAlignLeftCenter},
        {"Prix\r\nVente", 1000, ui::flexAlignRightCenter},
        {"Code\r\nDevise", 800, ui::flexAlignGeneral},
        {"GPE", 600, ui::flexAlignGeneral},
        {"Type\r\nCage", 1, ui::flexAlignGeneral},
        {"Taille\r\nCage", 600, ui::flexAlignLeftCenter},
        {"CageID", 1, ui::flexAlignGeneral},
        {"Collec", 600, ui::flexAlignGeneral},
    }};
    static constexpr std::array<ui::Colonne, ColCollecNumerote + 1> ColonnesNumerotees{{
        Colonnes[ColTypeNom],
        Colonnes[ColGratuit],
        Colonnes[ColJeune],
        Colonnes[ColAnimal],
        Colonnes[ColPrix],
        Colonnes[ColDevise],
        Colonnes[ColGPE],
        Colonnes[ColTypeSlot],
        Colonnes[ColTaille],
        {"N° Cage", 800, ui::flexAlignRightCenter},
        {"Ale", 1, ui::flexAlignGeneral},
        {"REC", 1, ui::flexAlignRightCenter},
        {"Pve", 1, ui::flexAlignRightCenter},
        {"Vendu", 1, ui::flexAlignGeneral},
        {"NbrPoint", 1, ui::flexAlignGeneral},
        {"Libre", 1, ui::flexAlignGeneral},
        {"CodeJuge", 1, ui::flexAlignGeneral},
        Colonnes[ColCageID],
        Colonnes[ColCollec],
    }};
    // The grid of the cage types: one row per type and a total row.
    enum ColonneType { TypeNom, TypeNbrP, TypeNbrG, TypeNbrR, TypePrix };
    static constexpr std::array<ui::Colonne, TypePrix + 1> ColonnesType{{
        {"Type", 1500, ui::flexAlignGeneral},
        {"NbrP", 500, ui::flexAlignGeneral},
        {"NbrG", 500, ui::flexAlignGeneral},
        {"NbrR", 500, ui::flexAlignGeneral},
        {"Prix", 900, ui::flexAlignGeneral},
    }};

    explicit Voly_Ins(QWidget* parent = nullptr);
    ~Voly_Ins() override;
    // The load. At a later opening, at the breeder choice, the settings, the combos, the cage types
    // and the breeder list are read again; a registration being edited keeps what it shows.
    void Charge() override;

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
    ui::ListeSaisie* CmbEle = nullptr;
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
    ui::ListeSaisie* CmbGrp = nullptr;
    std::array<QComboBox*, 2> CmbMode{};
    QGroupBox* Frame3 = nullptr;
    ui::ListeSaisie* CmbAni = nullptr;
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
    int ColonneCageID() const { return CagesNumerotees ? int(ColCageIDNumerote) : int(ColCageID); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* objet, QEvent* event) override;

private:
    void Dessine();
    void Form_Load(bool premiere);
    // The registration as the window holds it (header boxes, grid lines); error 13 for a money box
    // that is no number.
    VolyraRegistrations::SaisieInscription Saisie();
    void AfficheEtat(bool inscription);
    void ActiveCommandes(bool actif);
    // The line editor (Frame3) over the grid: new, copy, modification.
    void lieEditeur();
    bool videEditeur();
    bool chargeEditeur(int ligne);
    QString enregistreLigne();
    // What the editor shows of a grid line, and how it is shown.
    struct LigneEditee {
        bool gratuit = false, jeune = false, gpe = false;
        QString code, prix = QStringLiteral("0"), collec = QStringLiteral("0");
    };
    LigneEditee ligneDeGrille(int r) const;
    ui::Liaison<LigneEditee> liaisonLigne_;
    ModVOLYRA::EditeurDetail* editeur_ = nullptr;
    int copie_ = -1; // the grid line a copy starts from
    bool charge_ = false;
    QString LigneGrilleTexte(const VolyraRegistrations::LigneTravail& l) const;
    void ChangeCompte(int slot, bool gratuit, const QString& codeAni, int n);
    void nonDisponible(const QString& fenetre);
    // The breeder or group-leader list filled with the names beginning with its text.
    void chercheNoms(QComboBox* liste, bool eleveursSeulement, const QString& procedure);
    bool deplaceCadre_ = false;
    QPoint depart_;
    bool fermeture_ = false;
};

namespace VolyraRegistrations {
// Joins the windows of the subsystem to the main window's navigation.
void EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre);
} // namespace VolyraRegistrations
