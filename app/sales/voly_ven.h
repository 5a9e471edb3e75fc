#pragma once
// Voly_Ven "Ventes Cages": the sale desk, a wizard of five steps on the inner tab control Tab2
// (buyer, address, payment and copies, cages and annexes, invoice and end), and the six tabs of
// the sales follow-up. The rules and every statement live in ventes.h, acheteurs.h, verrou.h
// and impression.h; the window reads its controls, calls them and shows what they give.
// The desk opens on its first step: the controls of the follow-up tabs and of the sale's later
// steps are made when they are first needed (FaitPage), so a control of a page not made yet is
// null.
#include "app/sales/acheteurs.h"
#include "app/sales/annulation.h"
#include "app/sales/ventes.h"
#include "core/app/enregistrement.h"
#include "core/app/fenetre.h"
#include "core/app/tables.h"
#include "platform/ui/controles.h"
#include "platform/ui/grilleflex.h"
#include "platform/ui/liaison.h"
#include "platform/ui/listesaisie.h"

#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class QTreeWidget;
namespace ui {
class BarreEtat;
}

class Voly_Ven : public QWidget, public ModVOLYRA::ChargeAChaqueOuverture {
    Q_OBJECT
public:
    enum Etape { ChoixAcheteur, Adresse, Paiement, VenteCages, FactureFin };
    // The columns of the invoice grid.
    enum ColonneFacture { FacType, FacNumero, FacNom, FacMontant, FacTypeCage };

    explicit Voly_Ven(QWidget* parent = nullptr);
    ~Voly_Ven() override;

    // The window's load: settings, lists, recordsets of the desk; run at each opening.
    void Charge() override;

    // The pages made when first needed: the follow-up tabs one by one (their index in Tab1), the
    // sale's later steps (Tab2's 1 to 4) together, as they reach each other's controls.
    enum Page {
        PageCorrection = 1,
        PageListe,
        PageRecap,
        PageChgPrix,
        PageVenteEleveur,
        PageRegistre,
        PageEtapes
    };
    // Makes the page's controls if they are not made yet, as they would have been drawn with the
    // window: shown where the page is, placed for the window's size, in the window's tab order.
    // Every tab change runs it before its handler, and every procedure that other code may run
    // before the page is shown (the loads, the wizard's moves, the sold list) first; a handler of
    // a page's own control is reached through that control, once the page is made.
    void FaitPage(int page);
    bool PageFaite(int page) const { return pagesFaites_[static_cast<size_t>(page)]; }

    // ---- window-level state
    bool NouvelleFacture = false;
    VolyraSales::Marges Marges;
    int16_t CodeAcheteur = 0;
    bool AcheteurMembre = false;
    QString ModePaiement, ModePaiementPrecedent;
    int16_t NFactureEnCours = 0;
    float Taux = 1;
    dao::Currency PrVCage;
    int32_t CageVerrouillee = 0;
    QString TexteLT, TexteF1, TexteF2;
    int Etape = 0;     // the Tag of Tab2
    QString ModeFacOK; // the Tag of CmdFacOK: "Normal" or "Change"

    // ---- controls
    QMenuBar* Mnu = nullptr;
    ui::BarreEtat* Stb = nullptr;
    QTabWidget *Tab1 = nullptr, *Tab2 = nullptr;
    QPushButton *CmdFermer = nullptr, *CmdQuit = nullptr;
    // Step 0.
    QGroupBox *FrameChoixAcheteur = nullptr, *Frame1 = nullptr;
    ui::ListeSaisie* CmbAch = nullptr;
    QPushButton *CmdNew = nullptr, *CmdInfoCage = nullptr, *CmdColOk = nullptr;
    std::array<QComboBox*, 2> CmbFact{};
    std::array<QLineEdit*, 5> TxtColFac{};
    QLabel* LblColFact = nullptr;
    // Step 1.
    QGroupBox* FrameAdresse = nullptr;
    std::array<QLineEdit*, 12> TxtAch{};
    QLineEdit* TxtMail = nullptr;
    QPlainTextEdit* TxtMemo = nullptr;
    QLabel* LblCode = nullptr;
    QPushButton *CmdValide = nullptr, *CmdAchAnn = nullptr, *CmdDel = nullptr;
    // Step 2.
    QGroupBox *FrameFac = nullptr, *FramePaiment = nullptr;
    QLineEdit* TxtNbr = nullptr;
    std::array<QRadioButton*, 4> OptPai{};
    QPushButton *CmdFacOK = nullptr, *CmdFactRetour = nullptr;
    // Step 3.
    QGroupBox *FrameVenteCage = nullptr, *FrameVenteCage2 = nullptr, *FrameEmballage = nullptr;
    QLineEdit *TxtCage = nullptr, *TxtPrV = nullptr, *TxtEmbNbr = nullptr;
    QLabel *LblVteCage = nullptr, *LblEmbCmb = nullptr, *LblAni = nullptr, *LblRec = nullptr,
           *LblTyp = nullptr, *LblEle = nullptr, *Lbl1Pve = nullptr, *LblVente = nullptr,
           *LblEmbNom = nullptr;
    std::array<QLabel*, 1> LblCageTxt{}, LblEmbPrix{}, LblEmbTxt{}, LblEmbTotal{};
    QComboBox* CmbEmb = nullptr;
    QTreeWidget* LstVVenteCage = nullptr;
    QPushButton *CmdSuite = nullptr, *CmdOK = nullptr, *CmdAnn3 = nullptr, *CmdEmbOk = nullptr,
                *CmdEmbAnn = nullptr;
    // Step 4.
    QGroupBox* FrameFactureFin = nullptr;
    QPushButton *CmdChgPaiment = nullptr, *CmdRetourCage = nullptr, *CmdPrintFin = nullptr, *CmdFin = nullptr;
    ui::GrilleFlex* GridFact = nullptr;
    // Tab " Correction Vente".
    QGroupBox *FrameCorrec = nullptr, *FrameCorrec2 = nullptr, *FrameCor2 = nullptr;
    QLineEdit* TxtNum = nullptr;
    QLabel *LblAni2 = nullptr, *LblEle2 = nullptr;
    ui::GrilleFlex* GridC = nullptr;
    QPushButton *CmdCorrecAnn = nullptr, *CmdCor2Ok = nullptr, *CmdCor2Ann = nullptr;
    std::array<QLabel*, 5> LblCor{};
    std::array<QRadioButton*, 4> OptCorP{};
    // Tab "Changement prix vente".
    QGroupBox *FrameChgPrix = nullptr, *FrameChgPrix2 = nullptr;
    QLineEdit *TxtChgCage = nullptr, *TxtChgPrV = nullptr;
    QLabel *LblChgAni = nullptr, *LblChgRec = nullptr, *LblChgEle = nullptr, *LblChgNom1 = nullptr,
           *LblChgPve = nullptr, *LblChgVente = nullptr;
    QPushButton *CmdChgOk = nullptr, *CmdChgAnn = nullptr;
    // Tab "Recapitulatif".
    QCheckBox* ChkRecapAnnulation = nullptr;
    QGroupBox *FrameRecap = nullptr, *Frame2 = nullptr;
    QLabel *LblCUV = nullptr, *LblCuNbr2 = nullptr, *LblCuPrix2 = nullptr;
    std::array<QLabel*, 5> LblCuAch{}, LblCuEmb{}, LblCuTot{};
    ui::GrilleFlex* GridTotFac = nullptr;
    QPushButton *CmdRecapCopie = nullptr, *CmdRecapDetail = nullptr;
    // Tab "Liste Vendues".
    QGroupBox *FrameListe = nullptr, *FrameVendue = nullptr;
    std::array<QLineEdit*, 2> TxtDt{}, TxtTime{};
    std::array<QRadioButton*, 3> OptListe{};
    std::array<QRadioButton*, 4> OptTri{};
    QPushButton *CmdListeOk = nullptr, *CmdLstPrint = nullptr, *CmdAnnV = nullptr,
                *CmdVenduClipBoard = nullptr;
    std::array<QLabel*, 4> LblNote{};
    ui::GrilleFlex* GridV = nullptr;
    // Tab "Vente par Eleveur".
    QComboBox* CmbPrt = nullptr;
    QGroupBox* FrameVenteEleveur = nullptr;
    QLabel* LblVenteEleveurCUV = nullptr;
    ui::GrilleFlex* GridVenteEle = nullptr;
    // Tab "Registre des Ventes".
    QGroupBox* SSFrame1 = nullptr;
    std::array<QRadioButton*, 2> OptRV{};
    QLineEdit* TxtRVTitre = nullptr;
    QScrollBar* HSRV = nullptr;
    QLabel* LblRVSize = nullptr;
    QPushButton* CmdRVPrint = nullptr;
    ui::GrilleFlex* GridRV = nullptr;

    // ---- procedures and handlers named by the designs
    void Message_Stb(const QString& texte);
    void Charge_NumFacture(int index);
    void Charge_Facture(int16_t nfacture);
    void MoveEleveurToForm(const VolyraSales::FicheAcheteur& f);
    void Libere_Cage();
    void Tab2_Click(int onglet);
    void CmbAch_Click();
    void CmbFact_Click();
    void CmdNew_Click();
    void CmdValide_Click();
    void CmdDel_Click();
    void CmdAchAnn_Click();
    void OptPai_Click(int index);
    void CmdFacOK_Click();
    void CmdFactRetour_Click();
    void TxtCage_DblClick();
    void TxtPrV_LostFocus();
    void CmdOK_Click();
    void CmdAnn3_Click();
    void CmdSuite_Click();
    void CmbEmb_Click();
    void TxtEmbNbr_LostFocus();
    void CmdEmbOk_Click();
    void CmdEmbAnn_Click();
    void CmdChgPaiment_Click();
    void CmdRetourCage_Click();
    void CmdPrintFin_Click();
    void CmdFin_Click();
    void TxtColFac_Change();
    void CmdColOk_Click();
    void CmdInfoCage_Click();
    void MnuPrinter_Click();
    // The follow-up: correction and price change.
    void Tab1_Click(int onglet);
    void Raz_TxtNum();
    void Entete_GridCorrection();
    void Charge_GridCorrection(const VolyraSales::LignesCorrection& l);
    void TxtNum_DblClick();
    void CmbFactCorrection_Click();
    void GridC_Click();
    void CmdCor2Ok_Click();
    void CmdCor2Ann_Click();
    void CmdCorrecAnn_Click();
    void TxtChgCage_DblClick();
    // The cage information window on the cage of the grid's current line (column 0).
    void GridV_DblClick();
    void GridVenteEle_DblClick();
    void TxtChgPrV_LostFocus();
    void CmdChgOk_Click();
    void CmdChgAnn_Click();
    void Charge_Recap();
    void CmdRecapCopie_Click();
    void CmdRecapDetail_Click();
    void CmbPrt_Click();
    void CmdListeOk_Click();
    void OptListe_Click(int index);
    void CmdLstPrint_Click();
    void CmdAnnV_Click();
    void CmdVenduClipBoard_Click();
    void Charge_RegistreVente();
    void HSRV_Change();
    void CmdRVPrint_Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // The cage information window of the races subsystem on `ncage` (empty: as its menu opens it).
    void informationCage(const QString& ncage);
    void Dessine();
    // The places that follow the window's size, for the pages made.
    void Place();
    void dessineChoix(QWidget* page);
    void dessineAdresse(QWidget* page);
    void dessinePaiement(QWidget* page);
    void dessineVente(QWidget* page);
    void dessineFin(QWidget* page);
    void dessineSuivi(QWidget* page, int onglet);
    void dessineCorrection(QWidget* page);
    void dessineChgPrix(QWidget* page);
    void dessineRecap(QWidget* page);
    void dessineVenteEleveur(QWidget* page);
    void dessineListe(QWidget* page);
    void dessineRegistre(QWidget* page);
    // The lines of a cage or an invoice into the correction grid, or the refusal in the status bar.
    void MontreLignesCorrection(const char* titre,
                                const std::function<VolyraSales::LignesCorrection()>& lecture);
    // Moves the wizard: the step written, then the tab selected (its entry actions follow).
    void VaEtape(int etape);
    // The annex list of the load into CmbEmb.
    void RemplitAnnexes();
    // The payment option of a code ("C", "E", "A", "R"), chosen.
    void ChoisitPaiement(const QString& code);
    // How many copies "Nbr Exemplaire" asks for (0 when not a number).
    int Copies() const;
    QString BlocAcheteur() const;
    // The price the desk shows for the current cage and buyer.
    dao::Currency PrixCourant() const;

    bool chargee_ = false;
    // The invoice's column widths as loaded or last saved: "Sauver" writes only what was changed here.
    ModVOLYRA::ReglagesCharges colonnes_;
    // The sold list's widths as stored when it was built: a printout writes the widths changed since.
    ModVOLYRA::ReglagesCharges largeursListe_;
    std::array<bool, PageEtapes + 1> pagesFaites_{};
    // What the load gives the later steps, kept for them until they are made.
    bool margesTrouvees_ = false;
    std::vector<VolyraSales::Annexe> annexes_;
    QDate ouverture_; // the sold list's range starts from the day the window was made
    std::optional<VolyraSales::CageVente> cage_;
    dao::Currency prixAnnexe_;                           // the unit price of the annex frame's item, as shown
    quint64 prixAnnexeLe_ = 0;                           // and the moment it was read (ModVOLYRA::MomentIci)
    std::optional<VolyraSales::FicheAcheteur> acheteur_; // the row picked or reopened
    // That row as the address boxes showed it (their forms of its fields), what "&Valider"
    // compares the boxes with; none for a new buyer.
    std::optional<VolyraSales::FicheAcheteur> affiche_;
    ui::Liaison<VolyraSales::FicheAcheteur> liaison_;
    void montreFiche(const VolyraSales::FicheAcheteur& f);
    int ongletPrecedent_ = 0;
    std::vector<VolyraSales::LigneCorrection> lignesCorr_; // grid row r is line r - 1
    std::optional<VolyraSales::LigneCorrection> choisie_;  // the line FrameCor2 shows
    int ligneChoisie_ = 0;
    std::optional<VolyraSales::CagePrix> cagePrix_;
};

namespace VolyraSales {
// The columns of the invoice grid, beside Voly_Ven::ColonneFacture.
inline constexpr std::array<ui::Colonne, 5> ColonnesFacture{{{"Type", -1, ui::flexAlignCenterCenter},
                                                             {"N°\nNbr", 1000, ui::flexAlignRightCenter},
                                                             {"Nom", 3000, ui::flexAlignLeftCenter},
                                                             {"Euros", 1200, ui::flexAlignRightCenter},
                                                             {"T.Cage", 1000, ui::flexAlignLeftCenter}}};
// The columns of the correction grid (the annex row holds its code in CorEmbCage, its invoice in
// CorCodeEmb).
enum ColonneCorrection {
    CorNom,
    CorNumero,
    CorAcheteur,
    CorType,
    CorPaiement,
    CorPrix,
    CorDate,
    CorEmbCage,
    CorCodeEmb,
    CorFacture
};
inline constexpr std::array<ui::Colonne, 10> ColonnesCorrection{{{"Nom Animal /\nNom Annexe", 2000},
                                                                 {"N° Cage /\nNbr Annexe", 1100},
                                                                 {"Acheteur", 2000},
                                                                 {"Type\nVente", 700},
                                                                 {"Paiment", 850},
                                                                 {"Prix", 1000, ui::flexAlignRightCenter},
                                                                 {"Date Achat", 1850},
                                                                 {"Emb ou Cage", 1},
                                                                 {"Code Emb", 1},
                                                                 {"N° Facture", 1000}}};
// The columns of the recap's invoice table.
inline constexpr std::array<ui::Colonne, 4> ColonnesTotFac{{{"N° Fac", 900},
                                                            {"Acheteur", 2000},
                                                            {"Montant", 1300, ui::flexAlignRightCenter},
                                                            {"Annexe", 1300, ui::flexAlignRightCenter}}};
// The columns of the sold list (their widths are PG/LSTVCOL0..7).
inline constexpr std::array<ui::Colonne, 8> ColonnesListeVendue{
    {{"Cage", 600},
     {"Acheteur", 2800},
     {"Race/Annexe", 2800},
     {"Pai.", 650},
     {"Type\nVente", 700},
     {"Prix", 1200, ui::flexAlignRightCenter},
     {"Date Achat", 2000, ui::flexAlignRightCenter},
     {"Facture", 800}}};
// The columns of one exhibitor's cages (the heading of column 2 is his currency).
inline constexpr std::array<ui::Colonne, 7> ColonnesVenteEle{{{"N°\nCage", 700, ui::flexAlignRightCenter},
                                                              {"Vendu", 700},
                                                              {"Euros", 1000, ui::flexAlignRightCenter},
                                                              {"Nbr", 500},
                                                              {"Race", 3000},
                                                              {"Lot", 1000},
                                                              {"Rec", 800}}};
// The columns of the sales register.
inline constexpr std::array<ui::Colonne, 4> ColonnesRegistre{
    {{"Date", 1200},
     {"Nom et adresse Vendeur", 4000, ui::flexAlignLeftTop},
     {"Nom et adresse Acheteur", 4000, ui::flexAlignLeftTop},
     {"Animaux", 4000, ui::flexAlignLeftTop}}};
// Puts Voly_Ven into the main window's navigation (called from app/main/sous_systemes.cpp).
void EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre);
} // namespace VolyraSales
