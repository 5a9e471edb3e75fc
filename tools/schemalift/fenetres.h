#pragma once
// The windows of the upgrade program: the main window SchemaLift, the list of actions FrmListe
// and the backup window Modif_Copie. They hold controls and call the rules; nothing else.
#include "platform/ui/barreetat.h"
#include "tools/schemalift/detection.h"
#include "tools/schemalift/journal.h"

#include <QDialog>
#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace schemalift {

class FrmListe : public QWidget {
    Q_OBJECT
public:
    explicit FrmListe(QWidget* parent = nullptr);
    void Ajoute(const QString& ligne);
    void CmdLog_Click();

    QString FileLog;
    QPushButton* CmdClose;
    QPushButton* CmdLog;
    QListWidget* List1;
    ui::BarreEtat* Stb;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

class Modif_Copie : public QDialog {
    Q_OBJECT
public:
    Modif_Copie(const QString& source, int version, Journal& journal,
                std::function<void(const QString&)> copie, QWidget* parent = nullptr);
    void CmdCopie_Click();
    void CmbAnn_Click();
    bool Abandon() const { return abandon_; }

    QLabel* LblSource;
    QLineEdit* TxtCible;
    QPushButton* CmdCopie;
    QPushButton* CmbAnn;

private:
    Journal& journal_;
    std::function<void(const QString&)> copie_;
    bool abandon_ = false;
};

class SchemaLift : public QWidget {
    Q_OBJECT
public:
    explicit SchemaLift(QWidget* parent = nullptr);
    ~SchemaLift() override;

    void Form_Load(const QStringList& arguments);
    void CmdTest_Click();
    void CmdLancer_Click();
    void CdmRec2_Click();
    void CmdEtiq2_Click();
    void ChkVersion_Click();
    bool ChoixBase();

    Journal journal;
    QString NomBase;
    int VersionBase = 0;
    bool Rappel = false;
    // The backup window, shown modally; tests answer it. Returns false when the user gave up.
    std::function<bool(Modif_Copie&)> montreCopie;
    // The list of actions at the end of a run, shown modally.
    std::function<void(FrmListe&)> montreListe;

    QLabel* Label1;
    QGroupBox* Frame1;
    std::array<QCheckBox*, NbrVersion + 1> ChkVersion;
    QPushButton* CmdTest;
    QPushButton* CmdLancer;
    QPushButton* CmdQuit;
    QGroupBox* Frame2;
    std::array<QRadioButton*, 2> OptBD;
    QLabel* LblVersion;
    QPushButton* CdmRec2;
    QPushButton* CmdEtiq2;
    QPushButton* ASupprimer2015_10_08;
    QProgressBar* Gag;
    FrmListe* Liste = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    FrmListe& ListeActions();
    void Occupe(bool occupe);
    // Reads NomBase and shows what it now needs: label, ticked steps, repair button.
    bool Relit();
    void Propose(const Detection& d);
    bool enCours_ = false;
    QString baseProposee_; // the database whose state the boxes show, empty when none
    Detection proposee_;   // and that state
};

} // namespace schemalift
