#pragma once
// The backup and restore wizard FrmAsstCopie: a backup of the open show database under a dated
// name in its own folder or under its own name into another folder, or the restore of a backup
// into the documents folder. The file work is the main window's CopieFichier.
#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QWidget;
class VOLYRA;

class FrmAsstCopie : public QDialog {
    Q_OBJECT
public:
    FrmAsstCopie(VOLYRA* principale, bool bdFermer);

    void Montre(int page);
    void CmdNext0_Click();
    void CmdNext1_Click();
    void CmdNext5_Click();
    void CmdPrevious_Click(int page);
    void File1_Click();
    void CmdOk2_Click();
    void CmdOk4_Click();
    void CmdOk6_Click();
    void ChargeFichiers();

    bool BdFermer = false;
    std::array<QWidget*, 7> Frame{};
    std::array<QRadioButton*, 2> OptDest{};
    std::array<QRadioButton*, 3> OptSave{};
    QLineEdit* TxtNom = nullptr;
    QLineEdit* Dir1 = nullptr;
    QLineEdit* Dir2 = nullptr;
    QComboBox* CmbPatern = nullptr;
    QListWidget* File1 = nullptr;
    QListWidget* List1 = nullptr;
    QCheckBox* ChkOpenNew = nullptr;
    QPushButton* CmdOk6 = nullptr;

private:
    // False when the target is the source itself (told), or exists and the user does not want
    // it replaced.
    bool Remplace(const QString& source, const QString& cible);
    VOLYRA* principale_;
};
