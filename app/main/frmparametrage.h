#pragma once
// The first-run folder wizard frmParametrage: the job folder (page 0), the documents folder
// (page 1), and the files to move or copy into them (page 2). Its rules are in parametrage.h.
#include <QDialog>
#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QWidget;

class frmParametrage : public QDialog {
    Q_OBJECT
public:
    explicit frmParametrage(QWidget* parent = nullptr);

    void CmdNext_Click();
    void CmdPrevious_Click();
    void CmdAutre_Click(int page);
    void ChkPFile_Click();
    void OKButton_Click();
    void ChargeListes();
    // Asks to create a folder that does not exist; false when not created (refused or failed).
    bool DemandeCreation(const QString& dossier);

    int PageCourante = 0;
    QString DossierJobChoisi;
    QString DossierDocChoisi;
    std::array<QWidget*, 3> Frame{};
    std::array<QRadioButton*, 6> OptJobFolder{};
    std::array<QRadioButton*, 6> OptDocFolder{};
    std::array<QRadioButton*, 3> OptAction{};
    std::array<QRadioButton*, 3> OptExist{};
    std::array<QLabel*, 2> LblJob{};
    std::array<QLabel*, 2> LblDoc{};
    QTreeWidget* LstJob = nullptr;
    QTreeWidget* LstDoc = nullptr;
    QCheckBox* ChkPFile = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
};
