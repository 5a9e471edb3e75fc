#pragma once
// The club dialog frmSociete: creates a club of table Societe or changes the name of one. The
// breeders window opens it through ModVOLYRA::MaintenanceSociete and changes its club list only
// once the row is saved.
#include "core/app/liens.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace VolyraMain {

// The name as it is saved (trimmed); "" when acceptable, else the refusal.
QString RefusNomSociete(const QString& nom);
// Creation: the existing club of that name (letter case aside), else a new row.
ModVOLYRA::SocieteEnregistree CreeSociete(const QString& nom);
// Name change of club nsoc; refused (error 3022) when another club has the name.
ModVOLYRA::SocieteEnregistree RenommeSociete(long nsoc, const QString& nom);

} // namespace VolyraMain

class frmSociete : public QDialog {
    Q_OBJECT
public:
    explicit frmSociete(QWidget* parent = nullptr);
    // Sets the public members, shows the dialog modally and returns what was saved.
    ModVOLYRA::SocieteEnregistree Montre(bool creation, long nsoc, const QString& nom);
    void CmdOK_Click();

    bool Creation = false;
    long NSoc = 0;
    QLineEdit* TxtNom = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdClose = nullptr;
    ModVOLYRA::SocieteEnregistree Resultat;
};
