#pragma once
// The windows of TableDesk: `frmTables` ("Gestion des tables": the Pos list and its rows) and
// `frmDetail` ("Detail Poste": one row).
#include "platform/dao/dao.h"
#include "tools/tabledesk/tabledesk.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace ui {
class GrilleFlex;
}

namespace tabledesk {

// The program's state, shared by the two windows.
struct Etat {
    dao::Database Db;
    dao::Recordset RsTables;
    QString PosteChoisi;
    QString ArgChoisi;
    bool Creation = false;
};
Etat& etat();

class frmDetail : public QDialog {
    Q_OBJECT
public:
    explicit frmDetail(QWidget* parent = nullptr);
    // False when the row is gone: the window is not shown.
    bool Form_Load();
    void OKButton_Click();
    void CmdDelete_Click();
    void CancelButton_Click();

    QLineEdit* Text1_0;
    QLineEdit* Text1_1;
    QPlainTextEdit* Text1_2;
    QLineEdit* Text1_3;
    QRadioButton* Opt0;
    QRadioButton* Opt1;
    QPushButton* OKButton;
    QPushButton* CmdDelete;
    QPushButton* CancelButton;

private:
    // The row as loaded: as stored, and as the boxes gave it back once filled.
    ModTableDesk::Detail charge_;
};

class frmTables : public QWidget {
    Q_OBJECT
public:
    explicit frmTables(QWidget* parent = nullptr);
    // False when the program is to end (no database named in the INI file).
    bool Form_Load(const QStringList& arguments);
    void CmbPoste_Click();
    void CmdNew_Click();
    // row counts the caption row: 1 is the first stored row.
    void Grid_Click(int row);

    QLabel* LblBase;
    QLabel* Label1;
    QComboBox* CmbPoste;
    QPushButton* CmdNew;
    ui::GrilleFlex* Grid;

    // Opens the detail window modally (tests replace it to answer inside it).
    std::function<void(frmDetail&)> Montre = [](frmDetail& d) { d.exec(); };

private:
    void Detail();
};

} // namespace tabledesk
