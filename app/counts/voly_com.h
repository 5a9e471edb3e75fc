#pragma once
// Voly_Com "Comptage": the count buttons and the one grid each count fills, its plain print and
// copy, the "Edition" menu and the double-click of the race-code list, which opens the breeders
// of that race (the lists subsystem's pop-up list, through ModVOLYRA::LiensListe()). The counts
// are in comptages.h and the output in sortie.h; the window reads its controls and calls them.
#include "app/counts/comptages.h"
#include "core/app/enregistrement.h"
#include "platform/ui/controles.h"
#include "platform/ui/grilleflex.h"

#include <QWidget>
#include <array>
#include <span>

class QAction;
class QGroupBox;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;

class Voly_Com : public QWidget {
    Q_OBJECT
public:
    // The columns of each count, beside their enums.
    enum ColonneTypeTaille { TtCode, TtNom, TtNbr };
    static constexpr std::array<ui::Colonne, 3> ColonnesType{
        {{"Code", 1000}, {"Nom", 2500, 0}, {"Nbr", 800, 7}}};
    static constexpr std::array<ui::Colonne, 3> ColonnesTaille{
        {{"Code", 1000}, {"Nom", 5000, 0}, {"Nbr", 800, 7}}};
    enum ColonneAge { AjAge, AjNbr };
    static constexpr std::array<ui::Colonne, 2> ColonnesAge{{{"A/J", 2000, 0}, {"Nbr", 800, 7}}};
    enum ColonneCode { CodCode, CodNom, CodNbr };
    static constexpr std::array<ui::Colonne, 3> ColonnesCode{
        {{"Code", 800}, {"Nom", 3000, 0}, {"Nbr", 800, 7}}};
    enum ColonneCategorie { CatCode, CatNom, CatNbr, CatVendre };
    static constexpr std::array<ui::Colonne, 4> ColonnesCategorie{
        {{"Code", 700}, {"Nom", 3500, 0}, {"Nbr", 800, 7}, {"A.Vendre", 1200}}};
    enum ColonneNom { NomNom, NomNbr };
    static constexpr std::array<ui::Colonne, 2> ColonnesEleveur{{{"Nom Eleveur", 5000, 0}, {"Nbr", 800, 7}}};
    static constexpr std::array<ui::Colonne, 2> ColonnesSociete{{{"Société", 5000, 0}, {"Nbr", 800, 7}}};
    enum ColonneMode { ModMode, ModNom, ModCdp, ModVille, ModCaisses, ModGroupage };
    static constexpr std::array<ui::Colonne, 6> ColonnesMode{{{"Mode", 800},
                                                              {"Nom", 2300, 0},
                                                              {"C.Post", 700, 0},
                                                              {"Ville", 2300, 0},
                                                              {"Nbr Caisse", 700},
                                                              {"Groupage", 2300}}};

    enum ColonneJournal {
        JrnEleveur,
        JrnPaye,
        JrnInscription,
        JrnDon,
        JrnValeur,
        JrnVentes,
        JrnRecompense,
        JrnRetenue,
        JrnSolde,
        JrnTexte
    };
    // Column 4 takes the caption of the extra amount, and 5 twips when it is not in use.
    static constexpr std::array<ui::Colonne, 10> ColonnesJournal{{{"Eleveur", 2000, 1},
                                                                  {"Payé", 1000, 7},
                                                                  {"Inscription", 1000, 7},
                                                                  {"Don", 1000, 7},
                                                                  {"", 1000, 7},
                                                                  {"Ventes", 1000, 7},
                                                                  {"Récompense", 1400, 7},
                                                                  {"Retenue", 1000, 7},
                                                                  {"Soldes", 1000, 7},
                                                                  {"Texte", 3500, 1}}};

    explicit Voly_Com(QWidget* parent = nullptr);
    ~Voly_Com() override;

    QMenuBar* Menus = nullptr;
    QMenu* MnuEdi = nullptr;
    QAction *MnuEdiSel = nullptr, *MnuEdiCopier = nullptr;
    QGroupBox *Frame2 = nullptr, *Frame3 = nullptr;
    QPushButton *CmdType = nullptr, *CmdTaille = nullptr, *CmdSoc = nullptr, *CmdAJ = nullptr,
                *CmdEleveur = nullptr, *CmdSocEle = nullptr, *CmdCode = nullptr, *CmdCat = nullptr,
                *CmdJournal = nullptr;
    std::array<QPushButton*, 2> CmdMode{};
    QPushButton *CmdPrint = nullptr, *CmdCopier = nullptr, *CmdFermer = nullptr, *CmdQuit = nullptr;
    ui::GrilleFlex* Grid = nullptr;
    // The journal's options.
    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 3> OptJrn{}; // "Tous", "Avoir", "Reste du"
    QPushButton *CmdJrnAnn = nullptr, *CmdJrnOK = nullptr;

    // The state the counts share.
    int NbrLigne = 0; // 32-bit: a count of more than 32,767 rows is shown whole
    bool ListeParCode = false;

    void CmdType_Click();
    void CmdTaille_Click();
    void CmdAJ_Click();
    void CmdCode_Click();
    void CmdCat_Click();
    void CmdEleveur_Click();
    void CmdSoc_Click();
    void CmdSocEle_Click();
    void CmdMode_Click(int index);
    void CmdJournal_Click();
    void CmdJrnAnn_Click();
    void CmdJrnOK_Click();
    void CmdPrint_Click();
    void CmdCopier_Click();
    void MnuEdiSel_Click();
    void MnuEdiCopier_Click();
    void Grid_DblClick();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void dessine();
    // The grid-filling sequence every count follows: caption, buttons, header, rows with their
    // colours; the grid shown only when the count gave rows.
    void remplit(const char* procedure, const QString& titre, std::span<const ui::Colonne> colonnes,
                 const std::function<VolyraCounts::Lignes()>& compte, bool parCode = false);
    void fermeListe();
    // The data rows' texts, below the header.
    std::vector<QStringList> lignesGrille() const;
};

namespace VolyraCounts {
// Joins Voly_Com to the main window's navigation.
void EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre);
} // namespace VolyraCounts
