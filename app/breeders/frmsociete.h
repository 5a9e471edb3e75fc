#pragma once
// frmSociete "Maintenance Société": creates a club, or renames one, in Societe and in the
// breeder window's club list.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class frmSociete : public QDialog {
    Q_OBJECT
public:
    frmSociete(QComboBox* liste, QWidget* parent = nullptr);

    bool Creation = true;
    int NSoc = 0; // the club to rename

    QLineEdit* TxtNom = nullptr;
    QPushButton *CmdOk = nullptr, *CmdFermer = nullptr;

    void CmdOk_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* liste_;
};
