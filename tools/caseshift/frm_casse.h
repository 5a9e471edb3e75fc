#pragma once
// The only window of CaseShift: the case mode, the tables, OK and Quitter; the status label at
// the bottom shows the database and, after a run, its summary; a click on it chooses another
// database.
#include "tools/caseshift/casse.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace caseshift {

class Frm_Casse : public QWidget {
    Q_OBJECT
public:
    explicit Frm_Casse(QWidget* parent = nullptr);

    void Form_Load();
    void Label1_Click();
    void CmdOk_Click();
    void CmdQuit_Click();

    QString NomBase;
    QString VersionPgm;

    QPushButton* CmdOk;
    QPushButton* CmdQuit;
    QGroupBox* Frame1;
    QGroupBox* Frame2;
    QRadioButton* Opt[3];
    QCheckBox* ChkAdr;
    QCheckBox* ChkAnimaux;
    QCheckBox* ChKEleveur;
    QCheckBox* ChkCategorie;
    QLabel* Label1;

    Choix ChoixCoches() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace caseshift
