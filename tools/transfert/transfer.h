#pragma once
// The transfer wizard Transfer: four pages (the two databases, the category re-coding, the new
// tree, the copy), "&Précédent" and "&Suivant" / "Terminer". The rules are in transfert.h and
// recodage.h; this window holds the controls and the page logic.
#include "platform/ui/barreetat.h"
#include "tools/transfert/recodage.h"

#include "platform/dao/dao.h"

#include "platform/ui/labelcliquable.h"

#include <QLabel>
#include <QWidget>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace transfert {

class Transfer : public QWidget {
    Q_OBJECT
public:
    Transfer();
    ~Transfer() override;

    QLabel* Label1 = nullptr;
    ui::LabelCliquable* LblNom[2] = {nullptr, nullptr};
    QLabel* Label2 = nullptr;
    QCheckBox* ChkTrie = nullptr;
    QPushButton* CmdPrevious = nullptr;
    QPushButton* CmdNext = nullptr;
    QGroupBox* Frame1 = nullptr;
    QTreeWidget* Trv1 = nullptr;
    QListWidget* List1 = nullptr;
    QListWidget* List2 = nullptr;
    QTreeWidget* Trv2 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLabel* LblCat = nullptr;
    QLineEdit* TxtCat = nullptr;
    QPushButton* CmdAnn = nullptr;
    QPushButton* CmdOk = nullptr;
    QProgressBar* Gag1 = nullptr;
    QPushButton* CmdQuit = nullptr;
    ui::BarreEtat* Stb = nullptr;

    int NumEtape = 1;
    int NoeudChoisi = -1;
    dao::Database DbOrigine;
    std::vector<ModRecodage::Noeud> Arbre; // the category tree, with the codes given so far

    // Ends the program (the tests put their own in place).
    std::function<void()> FinProgramme;

    // False when there is nothing to transfer (Volyra never set up): the program ends.
    bool Form_Load();
    void LblNom_Click(int index);
    void CmdNext_Click();
    void CmdPrevious_Click();
    void ChkTrie_Click();
    void CmdQuit_Click();
    void Trv1_NodeClick(QTreeWidgetItem* node);
    void CmdOk_Click();
    void CmdAnn_Click();

    bool TestVersion(const QString& chemin);
    bool TestBase2();
    void Etape2();
    void Etape3();
    bool Etape4();
    void Etape5();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Dessine();
    void Fin();
    bool enCopie_ = false;
    bool annule_ = false;
};

} // namespace transfert
