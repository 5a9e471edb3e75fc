#pragma once
// Voly_Vet "Service Vétérinaire": the list of the veterinary services and the record frame of
// one service, the menu "Fichier" with the exchange files, the text frame of the letters and the
// print frame that runs them. The rules are in servet.h, echanges.h and lettres.h.
#include "app/veterinary/servet.h"
#include "core/app/enregistrement.h"
#include "core/app/fenetre.h"
#include "core/app/tables.h"
#include "platform/ui/listesaisie.h"

#include <QWidget>
#include <array>
#include <map>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

class Voly_Vet : public QWidget, public ModVOLYRA::ChargeAChaqueOuverture {
    Q_OBJECT
public:
    explicit Voly_Vet(QWidget* parent = nullptr);
    ~Voly_Vet() override;

    // The designs' load: the settings, the letter texts and the lists read again; a missing
    // SerVet table offered for creation.
    void Charge() override;
    // Fills the service list and the two département lists.
    void Charge_Combo();
    // False once the user declined to create a missing table: the window does not open.
    bool Ouvrable() const { return ouvrable_; }

    QMenuBar* Menus = nullptr;
    QMenu* MnuFic = nullptr;
    QAction *MnuFicImp = nullptr, *MnuFicExport = nullptr;
    ui::ListeSaisie* CmbVet = nullptr;
    QPushButton *CmdNew = nullptr, *CmdTexte = nullptr, *CmdOk = nullptr, *CmdFermer = nullptr,
                *CmdQuit = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLineEdit *TxtDep = nullptr, *TxtNom = nullptr, *TxtInd = nullptr, *TxtTel = nullptr, *TxtFax = nullptr;
    std::array<QLineEdit*, 7> TxtZon{};
    QPushButton *CmdValide = nullptr, *CmdAnn = nullptr;
    // The text frame of the letters.
    QGroupBox* Frame2 = nullptr;
    QPlainTextEdit *TxtHaut = nullptr, *TxtBas = nullptr;
    QPushButton *CmdTxtAnn = nullptr, *CmdTxtOK = nullptr;
    // The print frame of the letters.
    QGroupBox* Frame3 = nullptr;
    QLabel *Label10 = nullptr, *Label11 = nullptr;
    std::array<QComboBox*, 2> CmbRange{};
    QTreeWidget* LstvPays = nullptr;
    QCheckBox *ChkGrp = nullptr, *ChkPdf = nullptr, *ChkNbr = nullptr;
    QPushButton *CmdOk2 = nullptr, *CmdImpCancel = nullptr;
    QProgressBar* Gag1 = nullptr;

    void CmbVet_Click();
    void CmdNew_Click();
    void CmdValide_Click();
    void CmdAnn_Click();
    void MnuFicImp_Click();
    void MnuFicExport_Click();
    void CmdTexte_Click();
    void CmdTxtOK_Click();
    void CmdTxtAnn_Click();
    void CmdOk_Click();
    void ChkGrp_Click();
    void ChkPdf_Click();
    void CmdOk2_Click();
    void CmdImpCancel_Click();
    // The letters of the range or of the ticked countries.
    void Impression();

    // Letters produced since the last hand-over to the mail queue, in this run's PDF mode only.
    int NbrLettres = 0;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    void dessine();
    void vide();
    void bascule(bool parcours);
    VolyraVeterinary::FicheSerVet lisBoites() const;
    // The service shown, as its boxes showed it, with the row then stored; none for a new one.
    std::optional<VolyraVeterinary::FicheSerVet> chargee_;
    bool ouvrable_ = true;
    bool enCours_ = false;
    // The letter texts as their boxes showed them at the load or the last OK.
    void montreTextes();
    ModVOLYRA::TexteCharge texteHaut_, texteBas_;
    // The two switches of the letters (PM/Grp_Dep, PM/Vet_Nbr): each row as stored at the load or
    // the last print, with the window's form of it then.
    ModVOLYRA::ValeursTables formeOption(const QString& arg) const;
    void retientOptions();
    std::map<QString, std::pair<ModVOLYRA::ValeursTables, ModVOLYRA::ValeursTables>> options_{
        {QStringLiteral("Grp_Dep"), {}}, {QStringLiteral("Vet_Nbr"), {}}};
};

namespace VolyraVeterinary {
// Joins Voly_Vet to the main window's navigation.
void EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre);
} // namespace VolyraVeterinary
