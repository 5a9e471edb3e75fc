#pragma once
// Voly_Cat "Catalogue": the choice of the cage range, the columns and headings of the catalogue,
// the printer panel, and the buttons that produce the catalogue and the race index. The rules and
// every statement live in the rules files of this folder; the window reads its controls, calls
// them and shows their results.
#include "app/catalogue/colonnes.h"
#include "app/catalogue/imprime.h"
#include "app/catalogue/production.h"
#include "core/app/enregistrement.h"
#include "core/app/fenetre.h"
#include "core/app/progression.h"
#include "core/common/gestionerr.h"
#include "platform/ui/barreetat.h"
#include "platform/word/templates.h"

#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class Voly_Ann;

namespace VolyraCatalogue {
// Puts the window Voly_Cat into the main window's navigation.
void EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre);
} // namespace VolyraCatalogue

class Voly_Cat : public QWidget, public ModVOLYRA::ChargeAChaqueOuverture {
    Q_OBJECT
public:
    explicit Voly_Cat(QWidget* parent = nullptr);
    ~Voly_Cat() override;
    // The window's load, at each opening: the settings and the last cage number read again.
    void Charge() override { charge(); }

    // State of the window.
    VolyraCatalogue::Titres TitreColonne;
    VolyraCatalogue::Positions PosColonne{};
    bool GpeDiv10 = false;
    QString FichierModele;
    QString NomDoc;
    bool PrmModifie = false;
    int DernierNiveau = 0;
    std::array<VolyraCatalogue::PoliceNiveau, 6> PoliceNiveau{};

    // Controls.
    QMenuBar* Menus = nullptr;
    QMenu* MnuCat = nullptr;
    QMenu* MnuPrm = nullptr;
    QAction *MnuCatWord1 = nullptr, *MnuCatModele = nullptr, *MnuCatModif = nullptr, *MnuNewDoc = nullptr,
            *MnuCatPrint = nullptr, *MnuCatFile = nullptr;
    std::array<QAction*, 4> MnuPrmDef{};
    QGroupBox *Frame3 = nullptr, *Frame4 = nullptr, *Frame1 = nullptr, *FrameCage = nullptr,
              *FrameColonne = nullptr, *FramePrm = nullptr, *FrameMarge = nullptr;
    std::array<QPushButton*, 3> CmdWord{};
    QPushButton* CmdPrint = nullptr;
    std::array<QPushButton*, 3> CmdLstNCage{};
    std::array<QCheckBox*, 13> Chk{};
    QCheckBox* ChkNom = nullptr;
    std::array<QCheckBox*, 5> ChkNomRace{}; // 2 to 4
    QLineEdit *TxtPrmDeb = nullptr, *TxtPrmFin = nullptr;
    QListWidget* ListCol = nullptr;
    std::array<QPushButton*, 2> CmdMove{};
    QPushButton *CmdFermer = nullptr, *CmdQuit = nullptr, *CmdAnn = nullptr;
    std::array<QCheckBox*, 5> ChkPrm{};
    std::array<QLineEdit*, 5> TxtPrm{}, TxtPrmH{}, TxtPrmB{}, TxtPrmL{};
    std::array<QLabel*, 5> LblPrm{};
    std::array<QRadioButton*, 4> OptCol{}; // 1 to 3
    QCheckBox* ChkTrais = nullptr;
    std::array<QLineEdit*, 3> TxtMrg{}; // 0 Bas, 1 Haut, 2 Gauche
    ui::BarreEtat* Stb = nullptr;

    // Procedures that other parts reach.
    void InitTableCat(int index, int pos, const QString& txt, bool ouiNon);
    void TestAdd();
    void TestMove();
    void TypeFenetre(int typeF);
    void Charge_Langue() {}
    void Charge_Prm();
    void Maj_LblPrm(int index);
    void Sauve_Prm();
    QString ChoixModele(const QString& cle, const QString& defaut);
    QString ChercheNormal();

    // Handlers.
    void CmdWord_Click(int index);
    void CmdLstNCage_Click(int index);
    void CmdPrint_Click();
    void CmdAnn_Click();
    void CmdMove_Click(int index);
    void Chk_Click(int index);
    void ChkNomRace_Click();
    void LblPrm_Click(int index);
    void MnuPrmDef_Click(int n);
    void MnuCatModele_Click();
    void MnuCatModif_Click();
    void MnuNewDoc_Click();
    void CmdFermer_Click();
    void CmdQuit_Click();

    // The options of the run as the controls hold them.
    VolyraCatalogue::Options OptionsCourantes() const;
    VolyraCatalogue::MiseEnPage MiseEnPageCourante() const;
    // The produced document handed to the user (the desktop by default; tests replace it).
    std::function<void(const QString&)> MontreDocument;
    // The progress window of the run in progress (null between runs).
    Voly_Ann* Progression() const { return ann_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void dessine();
    // The window's height in twips, with the status bar kept along its bottom.
    void hauteur(int twips);
    void charge();
    void erreurRun(const ModGestionErr::InfoErreur& err, int index);
    // What the printout left out: logged, and told when the width question did not tell it.
    void omisesALImpression(const VolyraCatalogue::Omissions& omis, const VolyraCatalogue::Omissions& dits);
    bool modelePret(const QString& cle, word::TemplateKind kind, bool reprendre);
    void montreNiveau(int s, const VolyraCatalogue::Niveau& n);
    VolyraCatalogue::Niveau niveauDuPanneau(int s) const;
    void appliqueInclure(const VolyraCatalogue::EtatInclure& e);
    VolyraCatalogue::EtatInclure etatInclure() const;
    // The busy state of a run: the window disabled under the progress window and the wait
    // pointer; by any way out the window comes back, shown and enabled.
    ModVOLYRA::Occupation occupation(const QString& titre);
    void aide(QWidget* w, const QString& texte);
    bool indexArrete(bool precedent);
    QString modeleCatalogue() const;
    // The options as the print stores them, from the window's controls.
    VolyraCatalogue::OptionsStockees optionsFenetre() const;

    Voly_Ann* ann_ = nullptr;
    // The options' and the levels' rows as loaded or last stored: a print writes only what was
    // changed here since.
    VolyraCatalogue::OptionsChargees options_;
    VolyraCatalogue::NiveauxCharges niveaux_;
    bool chargement_ = false;
    bool regles_ = false; // a rule is changing boxes: their clicks do not run again
    std::vector<std::pair<QWidget*, QString>> aides_;
};
