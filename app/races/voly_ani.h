#pragma once
// Voly_Ani "Maintenance Animaux": the race tree with its options and name filters, the record
// frame of one race, the code change, the order-number and draw frame and the printed list. The
// rules and every statement are in animaux.h and liste.h.
#include "app/races/animaux.h"
#include "core/app/enregistrement.h"
#include "core/app/fenetre.h"

#include <QDialog>
#include <QHash>
#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class Voly_Ani : public QDialog, public ModVOLYRA::ChargeAChaqueOuverture {
    Q_OBJECT
public:
    explicit Voly_Ani(QWidget* parent = nullptr);
    // The load, at each opening: the size list and, when no frame is open, the tree.
    void Charge() override;

    std::array<QRadioButton*, 2> OptTri{}, OptGroupe{}, OptTrie{};
    std::array<QRadioButton*, 3> OptSelAle{};
    std::array<QLineEdit*, 3> TxtFiltre{}; // TxtFiltre, TxtFiltre2, TxtFiltre3
    QPushButton *CmdReLoad = nullptr, *CmdNew = nullptr, *CmdListe = nullptr, *CmdAle = nullptr,
                *CmdFermer = nullptr, *CmdQuit = nullptr;
    QGroupBox *Frame2 = nullptr, *Frame3 = nullptr, *FrameGroupe = nullptr, *FrameFiltre = nullptr;
    QTreeWidget* Trv = nullptr;

    // Record frame.
    QGroupBox* FrameAnimaux = nullptr;
    QLineEdit *TxtCode = nullptr, *TxtChampion = nullptr, *TxtNewCode = nullptr;
    std::array<QLineEdit*, 5> TxtNom{}; // 1 to 4
    std::array<QLabel*, 3> LblCat{};    // 1 and 2
    QComboBox* CmbTaille = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton *CmdImage = nullptr, *CmdValide = nullptr, *CmdAnn = nullptr, *CmdDel = nullptr,
                *CmdCode = nullptr;

    // Order-number and draw frame.
    QGroupBox* FrameAle = nullptr;
    QPushButton *CmdMettre = nullptr, *CmdRaz = nullptr, *CmdChampion = nullptr, *CmdAleAnn = nullptr;
    QLineEdit* TxtChampion2 = nullptr;
    QProgressBar* Gag1 = nullptr;

    bool ModeCreation = false;
    QString CodeInitial, CheminImage, DossierImage;

    void Charge_Langue();
    VolyraRaces::Selection SelectionCourante() const;
    void Charge_Liste();
    bool NoeudAvecFils(const QString& cle) const;
    QTreeWidgetItem* Noeud(const QString& cle) const { return noeuds_.value(cle); }
    // The node of the race in the record frame (IndexNoeud), or none.
    QTreeWidgetItem* NoeudCourant() const;

    void ChargeFiche(const QString& code);
    void ChargeImage();
    void DeProtegeNom(bool actif);
    void CmdAnn_Click();
    void CmdNew_Click();
    void CmdImage_Click();
    void Image1_Click();
    bool CmdValide_Click();
    void CmdDel_Click();
    void CmdCode_Click();
    void TxtCode_Change();

    void CmdAle_Click();
    void CmdAleAnn_Click();
    void Trie_Aleatoire(bool tri);
    void CmdChampion_Click();
    void CmdListe_Click();
    void CmdFermer_Click();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Dessine();
    void dessineFiche();
    void dessineAle();
    void verrouListe(bool actif);
    void ajouteNoeud(const QString& cle, const QString& parent, const QString& texte, bool deplie,
                     const QColor& couleur = QColor());
    QHash<QString, QTreeWidgetItem*> noeuds_;
    QString cleCourante_;      // IndexNoeud: the key of the node of the race last chosen
    bool supprimable_ = false; // the tag of CmdDel
};

namespace VolyraRaces {
// Joins the windows of the subsystem to the main window's navigation and sets the links that the
// registration window calls.
void EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre);
} // namespace VolyraRaces
