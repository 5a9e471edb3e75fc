#pragma once
// Voly_Eti "Etiquette": the one window of every label run (cage labels "1", breeders "2", buyers
// "3", crates "4", judges "5", return cheques "6", as TypeEtiquette says when it is opened): the
// model choice, the layout designer, the options of the kind, the layout saving, the model
// commands and the print run, which gathers the lines into the preview list Liste_Etiq (the cage
// labels sorted by judge go straight to the printer). The rules are in etiquettes.h.
#include "app/labels/adresses.h"
#include "app/labels/caisses.h"
#include "app/labels/etiquettes.h"
#include "app/labels/liste_etiq.h"
#include "core/app/enregistrement.h"
#include "core/app/fenetre.h"
#include "platform/ui/listesaisie.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
namespace ui {
class BarreEtat;
} // namespace ui

namespace Voly_Eti {

class Concepteur;

// The window "Voly_Eti" (its rules share the name, so the class is the namespace's Fenetre).
class Fenetre : public QWidget, public ModVOLYRA::ChargeAChaqueOuverture {
    Q_OBJECT
public:
    explicit Fenetre(QWidget* parent = nullptr);
    ~Fenetre() override;

    QMenuBar* Menus = nullptr;
    QMenu *MnuEti = nullptr, *MnuModele = nullptr;
    QAction *MnuEtiLancer = nullptr, *MnuEtiSave = nullptr, *MnuEtiNew = nullptr, *MnuEtiChg = nullptr,
            *MnuModDelete = nullptr;
    QWidget* Client = nullptr; // the form's inner area, below the menu
    ui::ListeSaisie* CmbType = nullptr;
    QPushButton *CmdPrint = nullptr, *CmdSave = nullptr;
    Concepteur* Designer = nullptr;
    QWidget *Frame2 = nullptr, *Pic = nullptr; // the designer's field list and preview
    QGroupBox* FrameOrientation = nullptr;
    std::array<QRadioButton*, 3> OptOrientation{}; // 1 and 2
    QLabel* LblOrientation = nullptr;
    QGroupBox *Frame5 = nullptr, *Frame4 = nullptr, *Frame6 = nullptr, *FrameEleAch = nullptr,
              *FrameTag1 = nullptr, *FrameTag2 = nullptr, *FrameTrieEle = nullptr, *FrameNumero = nullptr;
    std::array<QRadioButton*, 2> OptAch{};
    std::array<QRadioButton*, 3> OptPrt{}, OptMbr{}, OptEleAch{}, OptTag1{}, OptTag2{};
    QCheckBox* ChkTrieCdP = nullptr;
    std::array<QLineEdit*, 2> TxtNumero{};
    QCheckBox *ChkJuge = nullptr, *ChkVente = nullptr, *Chk2Ligne = nullptr, *ChkRace2 = nullptr,
              *ChkRace3 = nullptr, *ChkRace4 = nullptr;
    QComboBox* CmbEle = nullptr;
    QPushButton *CmdFermer = nullptr, *CmdQuit = nullptr;
    ui::BarreEtat* Stb = nullptr;

    // The kind the window was loaded for, the current model (its code as chosen, its row) and
    // the preview's sample values.
    QString Type;
    QString CodeEti;
    std::optional<Modele> ModeleCourant;
    int LargeurEtiq = 0, HauteurEtiq = 0;
    double LRPage = 0, HTPage = 0;
    int Dernier = 0;
    std::vector<QVariant> ValeurChamp;
    bool NouvelleListe = true;
    bool ModifChamps() const;

    // Load at each opening: the first time the whole set-up of the kind, afterwards the model
    // and breeder lists read again.
    void Charge() override;

    void CmbType_Click();
    void Charge_Champs();
    void Calcul_Taille();
    void MnuEtiSave_Click();
    void MnuEtiNew_Click();
    void MnuEtiChg_Click();
    void MnuModDelete_Click();
    void MnuEtiLancer_Click();
    void Active_Saisie(bool actif);
    void OptOrientation_Click(int index);
    void Form_Activate();

    OptionsNoms Noms() const;
    OptionsAdresses OptionsAdresse() const;
    // The preview list of the run under way or kept loaded, none otherwise.
    Liste_Etiq::Fenetre* Liste() const { return liste_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void dessine();
    void Form_Load();
    void listes();
    void montreEntree(const QString& entree);
    void nomsChanges();
    void montreNoms();
    bool demandeSauvegarde();
    void rendCourant(const QString& code);
    // A model saved by the sheet editor: listed again and made current.
    // `avant`: the model as it was before the editor, when it was changed there.
    void modeleEnregistre(const QString& code, const std::optional<Modele>& avant = std::nullopt);
    // Tells the user which ticked fields of the layout shown cannot print whole on the model's
    // label with the preview's values.
    void signaleCoupes();
    void Print_Cage();
    void blancChampVente();
    void Charge_Liste_Cage(const SelectionCages& s);
    void Print_Juges(const SelectionCages& s);
    void Print_Adresse1();
    void Print_Caisse1();
    void Liste_Cheque();
    Liste_Etiq::Fenetre* nouvelleListe(const QString& appel);
    // A kind's printing of list lines on a model and layout, asking `annule` after each label.
    using Imprime = std::function<void(const std::vector<QStringList>&, const Modele&,
                                       const std::vector<Champ>&, const std::function<bool()>&)>;
    using Rassemble = std::function<std::vector<QStringList>(const SuiviLecture&)>;
    std::function<void(const std::vector<QStringList>&)> imprimeur(const QString& titre,
                                                                   const Imprime& imprime);
    void montreListe();
    void listeAdresses(const QString& appel, const QString& titre, const ColonnesListe& colonnes,
                       const Rassemble& rassemble, const Imprime& imprime);
    static int choix(const std::array<QRadioButton*, 3>& options);
    // The layout shown, as loaded: what a save writes the designer's changes over.
    void montreLayout(const Chargement& c);
    bool charge_ = false;
    QString precedent_;       // the entry of the model current before a choice
    Chargement chargee_;      // the layout shown as loaded, each row as stored then
    OptionsNoms nomsCharges_; // the name options as read
    QPointer<Liste_Etiq::Fenetre> liste_;
};

} // namespace Voly_Eti
