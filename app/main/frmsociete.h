#pragma once
// The club dialog frmSociete: creates a club of table Societe or changes the name of one. The
// breeders window opens it through ModVOLYRA::MaintenanceSociete and changes its club list only
// once the row is saved.
#include "app/main/societes.h"
#include "core/app/liens.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class frmSociete : public QDialog {
    Q_OBJECT
public:
    explicit frmSociete(QWidget* parent = nullptr);
    // Sets the public members, shows the dialog modally and returns what was saved.
    ModVOLYRA::SocieteEnregistree Montre(bool creation, long nsoc, const QString& nom);
    void CmdOK_Click();

    bool Creation = false;
    long NSoc = 0;
    QString NomCharge; // the name of a club to rename, as the opener showed it
    QLineEdit* TxtNom = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdClose = nullptr;
    ModVOLYRA::SocieteEnregistree Resultat;
};
