#pragma once
// The console window `frmSQL` ("Outils SQL"): the database, the SQL box, the lists of tables,
// fields and saved queries, the run of the statements and the query files.
#include "platform/dao/dao.h"

#include <QMainWindow>

class QAction;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace sqlvolyra {

class frmSQL : public QMainWindow {
    Q_OBJECT
public:
    explicit frmSQL(QWidget* parent = nullptr);

    void Form_Load(const QStringList& arguments);
    void OuvreBase();
    bool OuvreBaseDB(const QString& chemin);
    bool ExecSQL(const QString& instruction);

    void LblBase_Click();
    void List1_Click();
    void List2_Click();
    void List3_Click();
    void CmdExec_Click();
    void MnuOpen_Click();
    void MnuSave_Click();

    dao::Database db;
    QString NomBase;
    QString MesDocuments;

    QLabel* LblBase;
    QLabel* Label1;
    QPlainTextEdit* TxtSQL;
    QLabel* LblCount;
    QGroupBox* Frame1;
    QPushButton* CmdExec;
    QListWidget* List1;
    QListWidget* List2;
    QListWidget* List3;
    QAction* MnuOpen;
    QAction* MnuSave;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ChampInsere = false;
};

} // namespace sqlvolyra
