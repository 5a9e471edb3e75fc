#pragma once
// Voly_Gen "Génération": the one-time numbering of the registered cages. The window holds the
// choices (cage types, common or per-category orders, adults and young apart, first number) and
// the commands; the orders, the generation, the random draw and the collections are rules files
// of this folder.
#include "core/app/enregistrement.h"
#include "core/app/progression.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/controles.h"
#include "platform/ui/grilleflex.h"

#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>

class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

class Voly_Gen : public QWidget {
    Q_OBJECT
public:
    enum ColonneType { TypeNom, TypeOuiNon, TypeCode };
    // Beside the enum, its column table: the code column is hidden.
    static constexpr std::array<ui::Colonne, 3> ColonnesType{{{"Type", 2000}, {"Oui/Non", 900}, {"", 1}}};

    explicit Voly_Gen(QWidget* parent = nullptr);
    ~Voly_Gen() override;

    QLabel* Label1 = nullptr;
    QPushButton* CmdFermer = nullptr;
    QPushButton* CmdQuit = nullptr;
    QGroupBox* SSFrame1 = nullptr;
    QCheckBox* ChkByCat = nullptr;
    QCheckBox* ChkAJ = nullptr;
    QCheckBox* ChkJeune = nullptr;
    QCheckBox* ChkPaire = nullptr;
    QPushButton* CmdCollec = nullptr;
    QPushButton* CmdAle = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* TxtNumero = nullptr;
    QPushButton* CmdCage = nullptr;
    QGroupBox* FrameTypeCage = nullptr;
    ui::GrilleFlex* GridType = nullptr;
    QGroupBox* FrameCat = nullptr;
    std::array<QRadioButton*, 10> OptCat{};
    QPushButton* CmdSaveTriCat = nullptr;
    std::array<QLabel*, 2> Label2{};
    QListWidget* List1 = nullptr;
    QListWidget* List2 = nullptr;
    QProgressBar* Gag1 = nullptr;
    ui::BarreEtat* Stb = nullptr;
    std::array<QLabel*, 2> StbPanel{}; // panel 1: percentage, panel 2: messages
    QTimer* Timer1 = nullptr;

    // The window's members.
    bool PremiereGeneration = true;
    long DernierNumero = 0;
    int NbrTypeCage = 0;
    long NbrTypeNumerote = 0;
    bool TriModifie = false;
    int CategorieCourante = 0;
    int CouleurClignotement = 0;
    bool ChampionCorrige = false;
    long NbrCageTotal = 0;
    long NbrCageTraite = 0;
    bool AleatoireFait = false;

    void ChargeListe(const QString& code);
    void SauveTriCat(const QString& code);

    void ChkByCat_Click();
    void ChkAJ_Click();
    void OptCat_Click(int index);
    void CmdSaveTriCat_Click();
    void List1_Click(QListWidgetItem* item);
    void List2_Click(QListWidgetItem* item);
    void GridType_Click();
    void Timer1_Timer();
    void CmdCage_Click();
    void CmdAle_Click();
    void CmdCollec_Click();
    void CmdQuit_Click();

    // The criteria numbers of List2, top first.
    std::vector<int> OrdreChoisi() const;
    // A run in progress: every command of the window is disabled meanwhile.
    bool EnCours() const { return enCours_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Dessine();
    void Form_Load();
    void RemplitGrille();
    void Affectation();
    void Statut(int panneau, const QString& texte);
    // The busy state of a run: its commands disabled (and the wait pointer if asked) for the
    // length of the run; once it ends, by any way out, the commands get the states that follow it.
    ModVOLYRA::Occupation occupation(bool sablier);
    void ActiveCommandes();
    QString CodeAffiche() const;

    bool enCours_ = false;
    bool confirme_ = false;           // the user agreed to number again a numbered show
    bool complete_ = false;           // the numbering of this opening is complete
    long numeroteesAvant_ = 0;        // cages numbered by the earlier runs of this opening
    QStringList typesNumerotes_;      // cage types numbered by the earlier runs
    bool runsFaits_ = false;          // a run of "N° de Cage" has been written
    bool aleatoireDisponible_ = true; // the random draw is offered
    bool collectionsSeules_ = false;  // opened for the collection numbering alone
};

namespace VolyraNumbering {
// Puts the window Voly_Gen into the main window's navigation.
void EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre);
} // namespace VolyraNumbering
