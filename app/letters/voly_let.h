#pragma once
// Voly_Let: the confirmation letters (TypeLettre 1) or the cage-return letters (2). It holds every
// setting of its letter (columns of the cage table, page options, order), loaded at each opening
// and stored at closing under the mode it was loaded in, and starts the runs over all letters or
// the breeders picked in the frame "Sélection".
#include "app/letters/reglages.h"
#include "app/letters/tournees.h"
#include "core/app/fenetre.h"
#include "core/app/progression.h"

#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;

class Voly_Let : public QWidget, public ModVOLYRA::ChargeAChaqueOuverture {
    Q_OBJECT
public:
    explicit Voly_Let(QWidget* parent = nullptr);

    // The mode of the loading: the window serves it until it closes.
    int Mode = 1;
    QString TypeDocument, TexteLT, Texte1, Texte2;
    int MrgSecu = 8;
    bool NomRace12 = true;
    VolyraLetters::EtatLettres Etat;
    // The letter printer of the runs (empty: the one of the mode) and the send window of the PDF
    // letters; tests put their own in place.
    VolyraLetters::Imprimeur Imprimeur;
    std::function<void(QWidget*, const QString&)> EnvoiDocuments;

    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr, *Frame3 = nullptr;
    QGroupBox *FrameTri = nullptr, *FrameCageTri = nullptr, *FrameMemo = nullptr, *FrameNom = nullptr;
    QPushButton *CmdToute = nullptr, *CmdSelect = nullptr, *CmdOK = nullptr, *CmdAnn = nullptr;
    QPushButton *CmdFermer = nullptr, *CmdQuit = nullptr;
    QCheckBox *ChkPrintRetour = nullptr, *ChkRetour = nullptr, *ChkNoRetour = nullptr;
    QCheckBox *ChkNEleveur = nullptr, *ChkLigne = nullptr, *ChkMode = nullptr, *ChkSeparateur = nullptr;
    QCheckBox *ChkTriVente = nullptr, *ChkSautNbrA = nullptr, *ChkPdf = nullptr;
    std::array<QCheckBox*, 10> ChkImpr{};
    std::array<QLineEdit*, 10> TxtLargeur{};
    std::array<QCheckBox*, 3> ChkHauteur{}; // indexes 1 and 2
    QLabel *LblLargeur = nullptr, *LblSld = nullptr;
    QSlider* Sld = nullptr;
    QListWidget* List = nullptr;
    std::array<QRadioButton*, 4> OptTri{};
    std::array<QRadioButton*, 2> OptCageTri{};
    std::array<QRadioButton*, 3> OptPrintMemo{};
    std::array<QRadioButton*, 4> OptNom{}; // indexes 1 and 3

    // The settings as the controls hold them, for the runs and the printers.
    VolyraLetters::ReglagesLettre Reglages() const;

    void Charge() override;
    Q_INVOKABLE void Charge_Langue();
    void Calcul_Largeur();
    bool Ajuste_Largeur();
    bool Controle_NCage();

    void CmdToute_Click();
    void CmdSelect_Click();
    void CmdOK_Click();
    void CmdAnn_Click();
    void ChkPdf_Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void dessine();
    void placeSelection(int hauteur);
    void ecritControles(const VolyraLetters::ReglagesLettre& r);
    void enregistre();
    bool imprimanteChoisie();
    void remise();
    // A run under its error box and the busy state, then the PDF hand-off.
    void tournee(const QString& titre, const QString& legende,
                 const std::function<void(ModVOLYRA::EnProgression&, VolyraLetters::TourneeLettres&)>& corps);
    QString legende() const;
    VolyraLetters::ReglagesLettre charge_; // captions and rows found at the loading
    bool dejaCharge_ = false;
    bool enCours_ = false;
};
