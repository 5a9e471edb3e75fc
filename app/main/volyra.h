#pragma once
// The main window VOLYRA: the title block and the four button pages over the status bar, the
// menus that reach every window and tool, and the two states with and without an open show
// database. Closing it ends the program.
#include "core/app/etat.h"

#include <QMainWindow>
#include <QStringList>
#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace ui {
class BarreEtat;
}

class VOLYRA : public QMainWindow, public ModVOLYRA::FenetrePrincipale {
    Q_OBJECT
public:
    explicit VOLYRA(QWidget* parent = nullptr);
    ~VOLYRA() override;

    // Start-up: language, place, page, fonts, then the show database chosen and opened.
    void Form_Load(const QStringList& arguments);
    void EtatAvecFichier();
    void EtatSansFichier();
    void ImportAnimauxProposee();

    // Language: applies item i (0 French, 1 English, 2 Spanish) and reloads every caption.
    void MnuLan_Click(int index);
    static void RechargeLangue();
    Q_INVOKABLE void Charge_Langue();

    // FenetrePrincipale
    void AfficheTitreBloc(const QString& texte) override;
    void AfficheStatut(const QString& texte) override;
    void AfficheSeparateurFichiers() override;
    void AjouteMenuFichier(const QString& chemin) override;
    void CocheSecurite(bool coche) override;
    bool SecuriteCochee() const override;
    int PageBoutons() const override;

    // File menu.
    void MnuFicOuvre_Click();
    void MnuFicFermer_Click();
    void MnuFiles_Click(const QString& chemin);
    void MnuFicParam1_Click();
    void MnuFicParam2_Click();
    void MnuFicParam3_Click();
    void MnuFicPolice_Click();
    void MnuFicPrinter_Click();
    void MnuFicMarge_Click();
    void MnuFicPrm_Click();
    void MnuHelpIndex_Click();
    void LblTitre_MouseUp(Qt::MouseButton bouton);
    void MnuFicCompact_Click();

    // New-show initialisation (FrameInit).
    void MnuFicInit_Click();
    void CmdLancer_Click();
    void CmdAnn_Click();
    void Avertissement(const QString& table);

    // Menu protection (FrameSec).
    void MnuFicSec_Click();
    void TxtSec_Change(int index);
    void TxtSec_KeyPress(int index, int touche);
    void CmdSecOK_Click();
    void CmdSecChange_Click();
    void CmdSecDel_Click();
    void CmdSecAdmin_Click();
    void CmdSecAnn_Click();
    void LstSecN_Click(QListWidgetItem* item);
    void LstSecP_Click(QListWidgetItem* item);

    // Programs and windows started from the menus.
    void MnuModule_Click(int index);
    void MnuSite_Click();
    void MnuModuleErrPostRunner_Click();
    void MnuModulePostRunner_Click();
    void MnuTeamViewer_Click();
    void MnuRegEdit_Click();
    void MnuFicExcel_Click();
    void MnuSaveRest_Click();
    void CmdAssCopie_Click();
    void MnuAbout_Click();

    // Sending the database by mail.
    void MnuSndBase_Click();
    static QString InfoBase();

    // Copy page (page 3) and the copy of the database file.
    void CopieFichier(const QString& source, const QString& cible, bool ecrase, bool ouvreCopie);
    // A copy onto its own source is refused with "Copie impossible source et cible sont identique"
    // and both paths, before anything else is asked or closed: true then.
    static bool CopieSurElleMeme(const QString& source, const QString& cible);
    void CmdCopie_Click();
    void OptCopie_Click(int index);
    void Drive1_Change();
    void Dir1_Change();
    QString CibleCopie() const;

    // What the tests read.
    QString TexteTitre() const;
    QString TexteStatut() const;
    QStringList MenusFichiers() const;
    int TailleTitre() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* objet, QEvent* event) override;

private:
    void construitMenus();
    void construitPages();
    void OngMnu_Click(int pageQuittee);
    void Etat(bool ouverte);
    QAction* entree(QMenu* menu, const char* nom, const QString& legende, const std::function<void()>& clic);
    QPushButton* bouton(QWidget* page, const char* nom, const char* legende, int x, int y, int l, int h);
    void nonDisponible(const QString& legende);
    void construitCadreInit();
    void construitCadreSecurite();
    void construitPageCopie();
    void montreCadreInit(bool montre);
    void fermeCadreSecurite();
    void lance(const QString& chemin, const QStringList& arguments);
    bool fermeFenetres(const QString& operation);

    QWidget* Fond = nullptr;
    QWidget* FrameMenu = nullptr;
    QGroupBox* FrameInit = nullptr;
    QGroupBox* FrameSec = nullptr;
    QLabel* LblTitre = nullptr;
    QTabWidget* OngMnu = nullptr;
    std::array<QWidget*, 4> PicMnu{};
    int pageCourante = 0;
    ui::BarreEtat* Stb = nullptr;
    QLabel* Panel1 = nullptr; // panel 1 of Stb
    QMenu* MnuFic = nullptr;
    QAction* MnuFicFermer = nullptr;
    QAction* MnuFicInit = nullptr;
    QAction* MnuFicSec = nullptr;
    QAction* MnuFicParam3 = nullptr;
    QAction* SeparateurFichiers = nullptr;
    std::array<QAction*, 3> MnuLan{};
    QList<QAction*> MnuFiles;

public:
    // FrameInit.
    QLabel* LblInit = nullptr;
    QCheckBox* ChkEle = nullptr;
    QCheckBox* ChkAch = nullptr;
    QCheckBox* ChkAni = nullptr;
    QCheckBox* ChkJug = nullptr;
    QCheckBox* ChkPH = nullptr;
    QCheckBox* ChkNFacture = nullptr;
    QPushButton* CmdLancer = nullptr;
    QPushButton* CmdAnn = nullptr;
    // FrameSec.
    std::array<QLineEdit*, 3> TxtSec{};
    std::array<QLabel*, 3> LblSec{};
    QPushButton* CmdSecChange = nullptr;
    QPushButton* CmdSecDel = nullptr;
    QPushButton* CmdSecOK = nullptr;
    QPushButton* CmdSecAnn = nullptr;
    QPushButton* CmdSecAdmin = nullptr;
    QListWidget* LstSecP = nullptr;
    QListWidget* LstSecN = nullptr;
    // Copy page.
    std::array<QRadioButton*, 2> OptCopie{};
    QLineEdit* TxtBdNom = nullptr;
    QLabel* LblFree = nullptr;
    QComboBox* Drive1 = nullptr;
    QLineEdit* Dir1 = nullptr;
    QComboBox* CmbPattern = nullptr;
    QListWidget* File1 = nullptr;
    QPushButton* CmdCopie = nullptr;
};
