/*
 * Holds the state and controls of one window with twelve tabs, nine of which edit records through
 * a list and a frame. A loader fills a grid, opening a row reads its record again from the
 * database, and a copy is kept in one of the private members. The OK button hands the boxes and
 * that copy to a save rule, so that values changed meanwhile by another station can be told apart
 * from the user's own. The draw methods must have run before the loaders and clicks, because the
 * control and editor pointers are null until then.
 */
#pragma once
// Voly_Tab "Maintenance Tables": the reference lists and show parameters in twelve tabs. The
// rules and every statement live in the rules files of this folder; the window reads its
// controls, calls them and fills its grids.
#include "app/tables/annexes.h"
#include "app/tables/categories.h"
#include "app/tables/divers.h"
#include "app/tables/frais.h"
#include "app/tables/lignes.h"
#include "app/tables/limites.h"
#include "app/tables/prixhonneur.h"
#include "app/tables/recompenses.h"
#include "app/tables/textes.h"
#include "app/tables/typescage.h"
#include "core/app/enregistrement.h"
#include "core/app/fenetre.h"
#include "platform/ui/controles.h"
#include "platform/ui/grilleflex.h"
#include "platform/ui/liaison.h"

#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;

// The control pointers carry no ownership of their own: the widgets are made with a parent frame
// or tab, and Qt deletes them with that parent. The members are public, so other code can drive
// the window through the same loaders and click methods as the user.
class Voly_Tab : public QWidget, public ModVOLYRA::ChargeAChaqueOuverture {
    Q_OBJECT
public:
    // Runs from 0 (Frais) to 11 (CatType). The enumerators are unscoped, so inside the members
    // TypeCage, Recompense and Annexe mean these tabs and hide the record types of the same name;
    // that is why the code there writes VolyraTables::TypeCage in full.
    enum Onglet {
        Frais,
        Race,
        TypeCage,
        Taille,
        Recompense,
        Mode,
        Texte,
        Devise,
        Annexe,
        Divers,
        PrixH,
        CatType
    };
    // The columns of each grid, each enum with its column table beside it (same order); row 0
    // of a grid holds the captions.
    enum ColonneRace {
        // RaceCode is the key read back from the grid when a row is opened. The eight columns from
        // RaceNbrT (2) to RacePointMini (9) are also written in a loop by enregistreRace, from an
        // array in this same order, so a column moved here must move there too.
        RaceCode,
        RaceNom,
        RaceNbrT,
        RaceNbrJ,
        RaceReduc,
        RaceNomSerVet,
        RaceNCol,
        RaceNbrCol,
        RaceNbrMini,
        RacePointMini
    };
    // Ten entries for ten enumerators: an entry added without its enumerator would shift the
    // captions against the cells the code writes.
    static constexpr std::array<ui::Colonne, 10> ColonnesRace{{{"Code", 700},
                                                               {"Nom1", 3500},
                                                               {"Nb T.", 600},
                                                               {"Nb J.", 600},
                                                               {"Reduc.", 800},
                                                               {"Nom2 Service Vet.", 3500},
                                                               {"N Col", 600},
                                                               {"Nbr Col", 750},
                                                               {"Nbr Min", 750},
                                                               {"Point M", 750}}};
    // TACode is the key: opening and deleting a type both read the code from this column of the
    // chosen row.
    enum ColonneTA { TACode, TANom, TAPrix, TAVenteMultiple, TANbrAnimaux, TANomCourt };
    static constexpr std::array<ui::Colonne, 6> ColonnesTA{{{"Code", 500},
                                                            {"Nom", 1500},
                                                            {"Prix", 800},
                                                            {"Vente\nMultiple", 1000},
                                                            {"Nbr\nAnimaux", 800},
                                                            {"Nom Court", 1000}}};
    enum ColonneTaille { TaiCode, TaiNom, TaiNbr };
    // The number column is hidden (width 1) unless the INI key "MasquerTailleNbr" says otherwise.
    static constexpr std::array<ui::Colonne, 3> ColonnesTaille{{{"Code", 600}, {"Nom", 3500}, {"Nbr", 600}}};
    // The save writes RCNumero to RCOrdre in a loop from a list in this order. The number is
    // rewritten as well, since an award can be renumbered.
    enum ColonneRC { RCNumero, RCCode, RCNom, RCPrix, RCOrdre };
    static constexpr std::array<ui::Colonne, 5> ColonnesRC{
        {{"N°", 800}, {"Code", 1200}, {"Nom", 3500}, {"Prix", 800}, {"Ordre", 800}}};
    enum ColonneMD { MdCode, MdNom };
    static constexpr std::array<ui::Colonne, 2> ColonnesMD{{{"Code", 800}, {"Nom", 3500}}};
    enum ColonneDevise { DeviseCode, DeviseNom, DeviseTaux };
    static constexpr std::array<ui::Colonne, 3> ColonnesDevise{
        {{"Code", 800}, {"Nom", 2000}, {"Taux", 1000}}};
    enum ColonneEmb { EmbCode, EmbNom, EmbPrix };
    static constexpr std::array<ui::Colonne, 3> ColonnesEmb{{{"Code", 800}, {"Nom", 3500}, {"Prix", 1000}}};
    // PHFait shows Oui or Non. Rows added after a creation are written with Non, as a new prize is
    // not yet awarded.
    enum ColonnePH { PHNumero, PHCode, PHNom, PHFait };
    static constexpr std::array<ui::Colonne, 4> ColonnesPH{
        {{"N°", 800}, {"Code", 800}, {"Nom", 3000}, {"Fait", 600}}};
    // The first two cells hold labels whose first character is the code. Opening and deleting a
    // row rebuild the key from that character, so the labels must keep starting with it.
    enum ColonneTypeCat { TypeCatCat, TypeCatType, TypeCatMini, TypeCatMaxi };
    static constexpr std::array<ui::Colonne, 4> ColonnesTypeCat{
        {{"Catégorie", 3500}, {"Type Cage", 2500}, {"Mini", 600}, {"Maxi", 600}}};
    explicit Voly_Tab(QWidget* parent = nullptr);
    ~Voly_Tab() override;
    // The load at each opening from the menu: the current tab read again.
    void Charge() override;

    // The loaders of the list tabs put this back to 0 as they finish, so a freshly read tab counts
    // as unmodified.
    int ModifEnCours = 0;
    int OngletCourant = 0;

    QTabWidget* SSTab1 = nullptr;
    QPushButton* CmdFermer = nullptr;
    QPushButton* CmdQuit = nullptr;

    // Fees.
    QLineEdit* TxtFraisFixe = nullptr;
    std::array<QLineEdit*, 2> TxtFraisMarge{};
    QLineEdit* TxtFraisReduc = nullptr;
    QLineEdit* TxtFraisReduc2 = nullptr;
    QCheckBox* ChkMrgMembre = nullptr;
    QLabel* LblMembre1 = nullptr;
    QLabel* LblMembre2 = nullptr;
    QPushButton* CmdFraisOK = nullptr;

    // Categories and race groups.
    QGroupBox* FrameCR = nullptr;
    QGroupBox* FrameCR2 = nullptr;
    ui::GrilleFlex* GridRace = nullptr;
    QPushButton *CmdRaceNew = nullptr, *CmdRaceDel = nullptr, *CmdRaceAnn2 = nullptr, *CmdRaceOK = nullptr;
    QLineEdit *TxtCRCode = nullptr, *TxtCrNom = nullptr, *TxtCrSerVet = nullptr;
    // Slot 0 stays null, so loops must start at 1. The boxes edit, in order, Nbr1, Nbr2, NbrMini,
    // PointMini and NbrByCol of the category; on screen the fifth stands above the third and
    // fourth.
    std::array<QLineEdit*, 6> TxtCrNum{}; // 1 to 5
    QCheckBox *ChkReducMbr = nullptr, *ChkCrNCol = nullptr;
    QLabel *LblCatMini = nullptr, *LblCatNbrMini = nullptr, *LblCatPointMini = nullptr;

    // Cage types.
    QGroupBox *FrameTA = nullptr, *FrameTA2 = nullptr;
    ui::GrilleFlex* GridTA = nullptr;
    // CmdTADel sits beside the grid, not in the record frame, and deletes the row chosen in the
    // list.
    QPushButton *CmdTAAdd = nullptr, *CmdTADel = nullptr, *CmdTAOk2 = nullptr, *CmdTAAnn2 = nullptr;
    // TxtTACode is read-only: a new type receives its code from the rules, and an existing one
    // keeps its own.
    QLineEdit *TxtTACode = nullptr, *TxtTANom = nullptr, *TxtTAPrix = nullptr, *TxtTANbrA = nullptr,
              *TxtTANomCourt = nullptr;
    // Edits the multiple-sale flag of the type, unlike the similar boxes of the other list tabs,
    // which mark a record for deletion.
    QCheckBox* ChkTA = nullptr;

    // Cage sizes.
    QGroupBox *FrameTai = nullptr, *FrameTai2 = nullptr;
    ui::GrilleFlex* GridTaille = nullptr;
    QPushButton *CmdTaiNew = nullptr, *CmdTaiOK = nullptr, *CmdTaiAnn2 = nullptr, *CmdTaiDel = nullptr;
    QLineEdit *TxtTaiCode = nullptr, *TxtTaiNom = nullptr, *TxtTaiNum = nullptr;
    QLabel* LblTaiNum = nullptr;
    QCheckBox* ChkTaille = nullptr;

    // Awards.
    QGroupBox *FrameRC = nullptr, *FrameRC2 = nullptr;
    ui::GrilleFlex* GridRC = nullptr;
    // CmdRCNumero unlocks the number of an opened award, which is otherwise locked.
    QPushButton *CmdRCNew = nullptr, *CmdRCAnn2 = nullptr, *CmdRCNumero = nullptr, *CmdRCDel = nullptr,
                *CmdRCOK = nullptr;
    QLineEdit *TxtRcNRec = nullptr, *TxtRCCode = nullptr, *TxtRCNom = nullptr, *TxtRCPrix = nullptr,
              *TxtRCOrdre = nullptr;
    // Usable on an opened award only when cages refer to it; an award without cages can be deleted
    // outright instead.
    QCheckBox* ChkRec = nullptr;

    // Shipping modes.
    QGroupBox *FrameMd = nullptr, *FrameMd2 = nullptr;
    ui::GrilleFlex* GridMD = nullptr;
    QPushButton *CmdMdNew = nullptr, *CmdMdOk = nullptr, *CmdMdAnn2 = nullptr;
    QLineEdit *TxtMdCode = nullptr, *TxtMdNom = nullptr;
    // Modes have no delete button, so this mark is the only way to retire one from the tab.
    QCheckBox* ChkMod = nullptr;

    // Printed texts.
    QTabWidget* SSTab2 = nullptr;
    std::array<QLabel*, 5> LblTexte1{}, LblTexte2{};
    std::array<QPlainTextEdit*, 5> TxtTexte1{}, TxtTexte2{};
    std::array<QPushButton*, 5> CmdTexteOK{};

    // Currencies.
    QGroupBox *FrameDevise = nullptr, *FrameDevise2 = nullptr;
    ui::GrilleFlex* GridDevise = nullptr;
    QPushButton *CmdDeviseNew = nullptr, *CmdDeviseOk = nullptr, *CmdDeviseAnn2 = nullptr;
    QLineEdit *TxtDeviseCode = nullptr, *TxtDeviseNom = nullptr, *TxtDeviseTaux = nullptr;
    QCheckBox* ChkDevise = nullptr;

    // Annex sale items.
    QGroupBox *FrameEmb = nullptr, *FrameEmb2 = nullptr;
    ui::GrilleFlex* GridEmb = nullptr;
    QPushButton *CmdEmbNew = nullptr, *CmdEmbOk = nullptr, *CmdEmbAnn2 = nullptr, *CmdEmbDel = nullptr;
    QLineEdit *TxtEmbCode = nullptr, *TxtEmbNom = nullptr, *TxtEmbPrix = nullptr;
    // ChkEmbNegatif decides the sign of the price, whatever was typed in the price box.
    QCheckBox *ChkEmbNegatif = nullptr, *ChkEmb = nullptr;

    // Miscellaneous options.
    std::array<QLineEdit*, 3> TxtTag{}; // 1 and 2
    QCheckBox *ChkEleSelec = nullptr, *ChkTelephone = nullptr, *ChkNGestion = nullptr,
              *ChkNomVendeur = nullptr, *ChkAdresVendeur = nullptr, *ChkMailVendeur = nullptr,
              *ChkNTelVendeur = nullptr, *ChkCtrlGPE = nullptr, *ChkGPEDiv10 = nullptr,
              *ChkCtrlCollec = nullptr, *ChkMulti_User = nullptr, *ChkRetenue = nullptr;
    std::array<QRadioButton*, 4> OptMasque{}, OptCasse{};
    std::array<QRadioButton*, 3> OptArrondi{};
    std::array<QRadioButton*, 2> OptValeur{}, OptProtect{};
    std::array<QCheckBox*, 5> ChkNEleveur{};
    std::array<QLineEdit*, 5> TxtLen{}, TxtNEleveur{};
    QLabel *Label12 = nullptr, *Label13 = nullptr;
    QLineEdit *TxtMarge = nullptr, *TxtValeur = nullptr, *TxtVendeur = nullptr;
    QGroupBox *FrameProtect = nullptr, *FrameWord = nullptr, *Frame2LenBague = nullptr;
    QSlider *SldLenBague = nullptr, *SltWord = nullptr;
    QPushButton* CmdDiversOk = nullptr;

    // Honour prizes.
    QGroupBox *FramePH1 = nullptr, *FramePH2 = nullptr, *FramePH3 = nullptr;
    ui::GrilleFlex* GridPH = nullptr;
    QPushButton *CmdPHNew = nullptr, *CmdPhSerie = nullptr, *CmdPHAnn = nullptr, *CmdPHDel = nullptr,
                *CmdPHOK = nullptr, *CmdPH3Ann = nullptr, *CmdPH3OK = nullptr;
    QLineEdit *TxtPHNumero = nullptr, *TxtPHCode = nullptr, *TxtPHNom = nullptr;
    // Index 0 is the first number of the series and index 1 the last.
    std::array<QLineEdit*, 2> TxtPHNSerie{};
    QLineEdit *TxtPH3Code = nullptr, *TxtPH3NCode = nullptr, *TxtPH3Nom = nullptr;
    // ChkPHFait is disabled when it is drawn and only displays whether the prize was awarded.
    QCheckBox *ChkPHFait = nullptr, *ChkPH3Unique = nullptr;
    QLabel* LblPHCage = nullptr;

    // Category and cage-type limits.
    QGroupBox *FrameTypeCat1 = nullptr, *FrameTypeCat2 = nullptr, *FrameTypeCat3 = nullptr;
    ui::GrilleFlex* GridTypeCat = nullptr;
    QPushButton *CmdTypeCatAdd = nullptr, *CmdTypeCatDel = nullptr, *CmdTypeCatOk = nullptr,
                *CmdTypeCatAnn = nullptr;
    // When a pair is opened, each box also keeps its code in a dynamic property named "Code",
    // which the save reads instead of the selection.
    QComboBox *CmbTypeCat_Cat = nullptr, *CmbTypeCat_Type = nullptr;
    QLineEdit *TxtTypeCatMini = nullptr, *TxtTypeCatMaxi = nullptr;

    // Loaders.
    void TabFrais_ON();
    void TabRace_ON();
    void TabTypeCage_ON();
    void TabTaille_ON();
    void TabRecompense_ON();
    void TabMode_ON();
    void TabTexte_ON(int sousOnglet);
    void TabDevise_ON();
    void TabEmballage_ON();
    void TabDivers_ON();
    void Charge_PrixHonneur();
    void Charge_TypeCageCat();

    // Saves: false when refused (the message was shown) or stopped.
    bool CmdFraisOK_Click();
    bool CmdRaceOK_Click();
    bool CmdTAOk2_Click();
    bool CmdTaiOK_Click();
    bool CmdRCOK_Click();
    bool CmdMdOk_Click();
    bool CmdTexteOK_Click(int sousOnglet);
    bool CmdDeviseOk_Click();
    bool CmdEmbOk_Click();
    bool CmdDiversOk_Click();
    bool CmdPHOK_Click();
    bool CmdPH3OK_Click();
    bool CmdTypeCatOk_Click();

    // Deletes.
    void CmdRaceDel_Click();
    void CmdTADel_Click();
    void CmdTaiDel_Click();
    void CmdRCDel_Click();
    void CmdEmbDel_Click();
    void CmdPHDel_Click();
    void CmdTypeCatDel_Click();

    // Opening a row (double-click, or a click where the tab opens on one).
    void GridRace_DblClick();
    void GridTA_DblClick();
    void GridTaille_DblClick();
    void GridRC_DblClick();
    void GridMD_DblClick();
    // One click is enough to open a currency, so its loader leaves the selection on the caption
    // row.
    void GridDevise_Click();
    void GridEmb_DblClick();
    void GridPH_Click();
    void GridTypeCat_DblClick();
    void CmdRCNumero_Click();
    void OptMasque_MouseUp(int index);

    // The unsaved-changes guard of a tab or text sub-tab; false when a save was refused.
    bool Verif_Modif(int onglet);
    bool Verif_ModifTexte(int sousOnglet);
    void Affiche_Collection();
    void Active_MasqueTel();
    void Affiche_MasqueTel();
    // Rewrites the price text so that its sign agrees with ChkEmbNegatif; run on each click of
    // that box and again before a save.
    void Signe_PrixAnnexe();
    void Ajuste_Grille();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The rows as their frames loaded them: a save writes only what changed since.
    std::map<QString, VolyraTables::LigneTables> lignesChargees_; // by Pos: TC, ME, DV
    // Emptied again after a successful save, so the next save does not compare with a row already
    // replaced.
    std::optional<VolyraTables::TypeCage> typeCharge_;
    std::optional<VolyraTables::Categorie> categorieChargee_;
    std::optional<VolyraTables::Limite> limiteChargee_;
    std::optional<VolyraTables::Recompense> recompenseChargee_;
    // Set when a prize is opened and handed to the save, which compares it with what is stored at
    // that moment.
    std::optional<VolyraTables::PrixHonneur> prixCharge_;
    std::optional<VolyraTables::Annexe> annexeChargee_;
    std::optional<VolyraTables::FraisLus> fraisCharges_;
    std::optional<VolyraTables::Options> optionsChargees_;
    // One copy for each group of texts, empty until that group has been loaded.
    std::array<std::optional<VolyraTables::TextesCharges>, VolyraTables::NbrGroupesTextes> textesCharges_;
    // Gives a null pointer when nothing was loaded. Otherwise the pointer leads into the optional
    // itself, so it must not be kept after the optional is reset or assigned again.
    template <class T> static const T* chargee(const std::optional<T>& o) { return o ? &*o : nullptr; }
    // Looks the row up without creating an entry, unlike operator[], and returns null when that
    // list has had no row opened. The content behind the pointer changes when another row of the
    // same list is opened.
    const VolyraTables::LigneTables* ligneChargee(const char* pos) const {
        const auto it = lignesChargees_.find(QString::fromLatin1(pos));
        return it == lignesChargees_.end() ? nullptr : &it->second;
    }
    void Dessine();
    void dessineFrais(QWidget* onglet);
    void dessineRace(QWidget* onglet);
    void dessineTypeCage(QWidget* onglet);
    void dessineTaille(QWidget* onglet);
    void dessineRecompense(QWidget* onglet);
    void dessineMode(QWidget* onglet);
    void dessineTexte(QWidget* onglet);
    void dessineDevise(QWidget* onglet);
    void dessineAnnexe(QWidget* onglet);
    void dessineDivers(QWidget* onglet);
    void dessinePrixH(QWidget* onglet);
    void dessineCatType(QWidget* onglet);
    void SSTab1_Click(int nouveau);
    void SSTab2_Click(int nouveau);
    void chargeOnglet(int onglet);
    // The record frame of a list tab (none for the others), closed without saving.
    ModVOLYRA::EditeurDetail* detailDe(int onglet) const;
    void fermeDetail(int onglet);
    // A record frame of the window: its controls' changes mark the tab modified.
    ModVOLYRA::EditeurDetail* editeur(const ModVOLYRA::EditeurDetail::Controles& c);
    // Fills the frame from the given grid row; false when the record can no longer be read.
    bool chargeRace(int ligne);
    // Returns an empty string once the record is stored, otherwise the reason for the refusal. The
    // other methods of this kind follow the same convention.
    QString enregistreRace(bool creation);
    bool supprimeRace();
    QString enregistreTypeCage();
    bool chargeRecompense(int ligne);
    QString enregistreRecompense(bool creation);
    bool supprimeRecompense();
    QString enregistreLimite(bool creation);
    void marque();
    void marqueSur(QLineEdit* zone);
    void marqueSur(QCheckBox* boite);
    bool enChargement_ = false;
    int sousOngletCourant_ = 0;
    // The link between boxes and record members is declared once, when the tab is drawn. Ecrit
    // then copies a record into the boxes and Lit reads the boxes back into a record.
    ui::Liaison<VolyraTables::Categorie> liaisonRace_;
    ui::Liaison<VolyraTables::LigneTables> liaisonMode_;
    // Each pointer is null until its tab is drawn. detailSeriePH_ works without a grid, since it
    // only creates prizes and never opens one.
    ModVOLYRA::EditeurDetail *detailRace_ = nullptr, *detailTA_ = nullptr, *detailTaille_ = nullptr,
                             *detailRC_ = nullptr, *detailMode_ = nullptr, *detailDevise_ = nullptr,
                             *detailEmb_ = nullptr, *detailPH_ = nullptr, *detailSeriePH_ = nullptr,
                             *detailTypeCat_ = nullptr;
    // The number the award had when it was opened, 0 for a new one. Saving and deleting identify
    // the award by this value, because the number box may hold another one by then.
    int ouvertureRC_ = 0;
    QString masqueAvant_;
};

namespace VolyraTables {
// Joins the windows of the subsystem to the main window's navigation.
void EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre);
} // namespace VolyraTables
