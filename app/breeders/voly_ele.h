#pragma once
// Voly_Ele "Maintenance Eleveurs": the breeder tree, the selection frame, the record frame and
// the purge frame. Opened from the main menu (modeless, "&Fermer" hides it) or as the
// registration window's record editor (modal, the end of the edit closes it). The rules and
// every statement are in eleveurs.h; the window reads its controls and calls them.
#include "app/breeders/eleveurs.h"
#include "core/app/enregistrement.h"
#include "core/app/fenetre.h"
#include "platform/ui/liaison.h"

#include <QHash>
#include <QWidget>
#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class Voly_Ele : public QWidget, public ModVOLYRA::ChargeAChaqueOuverture {
    Q_OBJECT
public:
    explicit Voly_Ele(QWidget* parent = nullptr, bool retourInscription = false);
    ~Voly_Ele() override;
    // The load, at each opening: the settings, the clubs and the tree (or the selection frame).
    // A frame left open keeps what it shows; only the club list is read again.
    void Charge() override;

    // True only while the window serves as the registration window's record editor.
    bool RetourInscription = false;
    int TriOption = VolyraBreeders::TriPays;
    bool NouvelleFiche = false;
    bool NouveauNoeud = true; // no node "Nouveau" yet
    QTreeWidgetItem* NoeudCourant = nullptr;
    bool DatesModifiees = false;
    // The selection frame is open (its own flag: the shared cancel flag belongs to long runs).
    bool SelectionOuverte = false;

    QMenuBar* Barre = nullptr;
    QMenu* MnuEle = nullptr;
    QAction *MnuEleImp = nullptr, *MnuEleSelect = nullptr, *MnuEleRecharge = nullptr, *MnuEleEpur = nullptr,
            *MnuEleMail = nullptr;
    QMenu* MnuRazMenu = nullptr;
    std::array<QAction*, 3> MnuRaz{};

    QTreeWidget* TrV = nullptr;
    QPushButton *CmdNew = nullptr, *CmdListe = nullptr, *CmdFermer = nullptr, *CmdQuit = nullptr;

    // Record frame.
    QGroupBox* Frame1 = nullptr;
    QLabel* LblCode = nullptr;
    QLineEdit *TxtPol = nullptr, *TxtNom = nullptr, *TxtAdr1 = nullptr, *TxtAdr2 = nullptr, *TxtCdP = nullptr,
              *TxtVille = nullptr, *TxtPays = nullptr, *TxtInd = nullptr, *TxtMail = nullptr;
    std::array<QLineEdit*, 4> TxtNum{};
    QPlainTextEdit* TxtMemo = nullptr;
    // Each pair: [0] "Non", [1] "Oui".
    std::array<QRadioButton*, 2> OptMbr{}, OptPrt{}, OptTag1{}, OptTag2{}, OptEle{}, OptAch{};
    QGroupBox *FrmMbr = nullptr, *FrmPrt = nullptr, *FrmTag1 = nullptr, *FrmTag2 = nullptr, *FrmEle = nullptr,
              *FrmAch = nullptr;
    std::array<QLabel*, 2> LblPrt{};
    QCheckBox* ChkJeune = nullptr;
    QComboBox *CmbSoc = nullptr, *CmbGrp = nullptr;
    QLabel* LblNumero = nullptr;
    std::array<QLabel*, 5> LblNEleveur{};
    std::array<QLineEdit*, 5> TxtNEleveur{};
    QPushButton *CmdValide = nullptr, *CmdAnn = nullptr, *CmdDel = nullptr, *CmdMail = nullptr,
                *CmdSocAdd = nullptr, *CmdSocModif = nullptr;

    // Selection frame: groups [0] "Non", [1] "Oui", [2] "Tous".
    QGroupBox* FrameSelect = nullptr;
    QGroupBox *FrmLstMbr = nullptr, *FrmLstPrt = nullptr, *FrmLstEle = nullptr, *FrmLstAch = nullptr,
              *FrmLstTag1 = nullptr, *FrmLstTag2 = nullptr, *FrmLstJoA = nullptr;
    std::array<QRadioButton*, 3> OptLstMbr{}, OptLstPrt{}, OptLstEle{}, OptLstAch{}, OptLstTag1{},
        OptLstTag2{}, OptLstJoA{};
    QGroupBox *FramePrint = nullptr, *FrameMail = nullptr;
    QLabel *LblMrg = nullptr, *LblEspace = nullptr;
    QLineEdit *TxtMrg = nullptr, *TxtEspace = nullptr;
    QCheckBox *ChkBureau = nullptr, *ChkPortable = nullptr, *ChkFax = nullptr, *ChkMailTous = nullptr,
              *ChkPJ = nullptr;
    std::array<QRadioButton*, 3> OptTri{};
    QPushButton *CmdLstOK = nullptr, *CmdLstAnn = nullptr;

    // Purge frame.
    QGroupBox* FrameEpur = nullptr;
    QLabel *Label10 = nullptr, *Label11 = nullptr;
    QLineEdit* TxtDate = nullptr;
    QPushButton *CmdLancer = nullptr, *CmdEpAnn = nullptr;

    // The selection of the frame's buttons.
    VolyraBreeders::Selection SelectionCourante() const;
    VolyraBreeders::Parties PartiesNum;

    void ChargeFiche(int code);
    void ChargeListeEleveur();
    void CmdLstAnn_Click();
    void CmdLstOK_Click();
    void MnuEleSelect_Click();
    void MnuEleImp_Click();
    void MnuEleRecharge_Click();
    void MnuEleMail_Click();
    void MnuEleEpur_Click();
    void MnuRaz_Click(int index);
    void CmdNew_Click();
    void CmdAnn_Click();
    bool CmdValide_Click();
    void CmdDel_Click();
    void CmdMail_Click();
    void CmdSocAdd_Click();
    void CmdSocModif_Click();
    void CmdLancer_Click();
    void CmdEpAnn_Click();
    void CmdFermer_Click();
    void CmdQuit_Click();
    void ImprimeListeEleveur();
    void TrV_Click(QTreeWidgetItem* noeud);
    void LblPrt_DblClick(int index);
    // The warning about a breeder stored with code 0 (each activation).
    void Form_Activate();

    // A tree load or a printed list is running: "&Annuler" asks it to stop.
    bool TraitementEnCours = false;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* objet, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Dessine();
    void dessineFiche();
    void dessineSelection();
    void dessineEpuration();
    // The record frame on the detail editor, its boxes bound to the record.
    void lie();
    void chargeSocietes();
    void placeEnregistree();
    void AfficheSelection(const QString& legende, bool impression);
    void active(bool oui);
    VolyraBreeders::Fiche lireFiche() const;
    void ecritFiche(const VolyraBreeders::Fiche& f);
    void ouvreMailMasse();
    QTreeWidgetItem* noeud(const QString& cle) const;
    QTreeWidgetItem* ajouteNoeud(const VolyraBreeders::Noeud& n);
    QHash<QString, QTreeWidgetItem*> noeuds_;
    ui::Liaison<VolyraBreeders::Fiche> liaison_;
    ModVOLYRA::EditeurDetail* detail_ = nullptr;
    // The record just saved, for the tree.
    std::pair<VolyraBreeders::Fiche, VolyraBreeders::Enregistrement> enregistree_;
    // The record as loaded: the save writes only what changed since.
    std::optional<VolyraBreeders::Fiche> chargee_;
    bool chargeEchouee_ = false;
    bool charge_ = false; // the first load has run
    int codeCourant_ = 0;
    bool achatFiche_ = false;
};

namespace VolyraBreeders {
// Joins Voly_Ele, Voly_Mem and frmMailEleveur to the main window's navigation and sets the
// registration window's links to the record editor and the memo.
void EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre);
} // namespace VolyraBreeders
