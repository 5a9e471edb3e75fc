#pragma once
// The windows of TableShuttle: the main window frmTableShuttle (the show database, the import
// and export buttons), the export window frmExport and the import window frmImport. The rules
// are in tableshuttle.h.
#include "platform/ui/barreetat.h"
#include "tools/tableshuttle/tableshuttle.h"

#include "platform/ui/labelcliquable.h"
#include <QDialog>

#include <QLabel>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace tableshuttle {

// The state the three windows share.
struct Etat {
    dao::Database dbVolyra;
    dao::Database dbEchange;
    QString NomBase;
    QString NomFichierEchange;
    QString MotPasse; // the exchange password: never logged, never shown
    bool BaseOuverte = false;
    int Numero = 0; // last code handed out by an import, kept while the program runs
};
Etat& etat();

class frmExport : public QDialog {
    Q_OBJECT
public:
    frmExport(QWidget* parent = nullptr);
    QGroupBox* Frame1 = nullptr;
    QCheckBox* ChkTables[3] = {};
    QGroupBox* Frame[3] = {};
    // The six breeder groups, each "Non", "Oui", "Tous".
    QRadioButton* OptEle[6][3] = {};
    QPlainTextEdit* TxtSQL[3] = {};
    QPushButton* CmdLancer = nullptr;
    QProgressBar* Gag = nullptr;
    QCheckBox* ChkJuge = nullptr;
    QCheckBox* ChkAnimaux = nullptr;
    QTreeWidget* LstVCat = nullptr;
    ui::BarreEtat* Stb1 = nullptr;

    ModTableShuttle::FiltresEleveur FiltreEleveur{2, 2, 2, 2, 2, 2};

    void Form_Load();
    void ChkTables_Click(int index);
    void OptEle_Click(int groupe, int index);
    void ChkJuge_Click();
    void ChkAnimaux_Click();
    void ConstruitSQLEleveur();
    void ConstruitSQLAnimaux();
    void AfficheLancer();
    void CmdLancer_Click();
    QStringList CategoriesCochees() const;
};

class frmImport : public QDialog {
    Q_OBJECT
public:
    frmImport(QWidget* parent = nullptr);
    QGroupBox* Frame1 = nullptr;
    QCheckBox* ChkTables[3] = {};
    QGroupBox* Frame2[3] = {};
    QCheckBox* ChkRAZ[3] = {};
    QPlainTextEdit* TxtSQL[3] = {};
    QPushButton* CmdOK = nullptr;
    QProgressBar* Gag = nullptr;
    bool ExisteInscription = false;

    void Form_Load();
    void ChkTables_Click(int index);
    void ChkRAZ_Click(int index);
    void CmdOK_Click();
};

class frmTableShuttle : public QWidget {
    Q_OBJECT
public:
    frmTableShuttle();
    ui::LabelCliquable* Label1 = nullptr;
    QPushButton* CmdImport = nullptr;
    QPushButton* CmdExport = nullptr;

    // Opens the export and import windows (the tests put their own in place).
    std::function<void(QDialog&)> Montre;

    void Form_Load();
    void Label1_Click();
    void CmdExport_Click();
    void CmdImport_Click();
    bool TestVersionFichier(dao::Database& db, const QString& chemin);

private:
    void OuvreBase(const QString& chemin);
};

// The program: the main window's load, then the event loop. What no handler caught ends in the
// error box and ends the program with 1; the databases and the log are released either way.
int Execute(frmTableShuttle& w);

} // namespace tableshuttle
