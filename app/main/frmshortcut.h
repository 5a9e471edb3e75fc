#pragma once
// The shortcut wizard frmShortCut: menu and desktop entries for the main program, nine tool
// programs and the update program (parametrage.h writes them).
#include "app/main/parametrage.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

class frmShortCut : public QDialog {
    Q_OBJECT
public:
    explicit frmShortCut(QWidget* parent = nullptr);

    void ChkTous_Click();
    void ListeMenu(const QString& dossier);
    void Lst1_Click();
    void CmdCrt_Click(int index); // 0 "Bureau", 1 "Menu"
    void CmdMenu_Click();

    QList<VolyraMain::Raccourci> Modules;
    QString DossierModules;
    QString DossierMenu;
    QString MenuCourant;
    QString BureauCourant;
    QListWidget* Lst1 = nullptr;
    std::array<QPushButton*, 2> CmdCrt{};
    QPushButton* CmdMenu = nullptr;
    QPushButton* CancelButton = nullptr;
    QComboBox* CmbMenu = nullptr;
    QCheckBox* ChkTous = nullptr;
    std::array<QLabel*, 2> LblDes{};
};
