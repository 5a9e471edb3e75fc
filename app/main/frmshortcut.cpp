/*
 * Creates a desktop or menu entry for a program picked from a list. The constructor fills the list
 * from ListeModules and runs ChkTous_Click, which finds the desktop and menu folders for the user
 * or for all users and keeps them in BureauCourant and MenuCourant. Picking a program shows its
 * name and description and reveals the two creation buttons. CmdCrt_Click then locates the
 * program, takes one of the two folders and has CreateShortcut write the entry.
 */
#include "app/main/frmshortcut.h"

#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace ModVOLYRA;

namespace {

const QString kAucun = QStringLiteral("AUCUN");
const QString kMenuVolyra = QStringLiteral("Volyra Version 4");

} // namespace

frmShortCut::frmShortCut(QWidget* parent) : QDialog(parent) {
    ui::Forme f(this);
    f.Fenetre("frmShortCut", QStringLiteral("Paramétrage Volyra"), 6555, 4800);
    f.Ajoute<QLabel>("Label1", 120, 120, 2655, 255, QStringLiteral("Liste modules"));
    Lst1 = f.Ajoute<QListWidget>("Lst1", 120, 360, 2655, 3135);
    CmdCrt[0] = f.Ajoute<QPushButton>("CmdCrt", 3000, 360, 1455, 375, QStringLiteral("Bureau"));
    CmdCrt[1] = f.Ajoute<QPushButton>("CmdCrt", 4680, 360, 1455, 375, QStringLiteral("Menu"));
    CancelButton = f.Ajoute<QPushButton>("CancelButton", 4680, 960, 1455, 375, QStringLiteral("Fermer"));
    CmdMenu = f.Ajoute<QPushButton>("CmdMenu", 3000, 1560, 3135, 375, QStringLiteral("Création Menu Volyra"));
    f.Ajoute<QLabel>("Label2", 3000, 2040, 3135, 255, QStringLiteral("Liste menu"));
    CmbMenu = f.Ajoute<QComboBox>("CmbMenu", 3000, 2280, 3135, 315);
    ChkTous = f.Ajoute<QCheckBox>("ChkTous", 3000, 2760, 3135, 315,
                                  QStringLiteral("Menu tous les utilisateurs du PC"));
    LblDes[0] = f.Ajoute<QLabel>("LblDes", 120, 3600, 6255, 255);
    LblDes[1] = f.Ajoute<QLabel>("LblDes", 120, 3900, 6255, 615);
    LblDes[1]->setWordWrap(true);
    // Hidden until Lst1_Click has a row to work on.
    for (QPushButton* b : CmdCrt) b->setVisible(false);
    CmdMenu->setVisible(false);

    // Rows are added in the order of Modules, so a row number of Lst1 is also an index into
    // Modules. Sorting or filtering the list alone would make Lst1_Click and CmdCrt_Click pick the
    // wrong module.
    Modules = VolyraMain::ListeModules();
    for (const VolyraMain::Raccourci& r : Modules) Lst1->addItem(r.programme);
    DossierModules = DossierPgm;
    for (int i = 0; i < 2; ++i)
        connect(CmdCrt[i], &QPushButton::clicked, this, [this, i] { CmdCrt_Click(i); });
    connect(CmdMenu, &QPushButton::clicked, this, [this] { CmdMenu_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(Lst1, &QListWidget::itemClicked, this, [this] { Lst1_Click(); });
    connect(ChkTous, &QCheckBox::clicked, this, [this] { ChkTous_Click(); });
    // Entries go to the user's own menu unless all users are asked for (and permitted).
    ChkTous->setChecked(false);
    // setChecked does not emit clicked, so the handler is called directly to fill the folders and
    // the menu list.
    ChkTous_Click();
}

// Falls back to the user's own menu when MenuProgrammes(true) answers AUCUN. The box is unticked
// before tous is read, so menu and desktop are looked up for the same choice; unticking by code
// emits no clicked and does not come back here.
void frmShortCut::ChkTous_Click() {
    if (ChkTous->isChecked() && VolyraMain::MenuProgrammes(true) == kAucun) {
        ui::dialogs().MsgBox(QStringLiteral("Le menu de tous les utilisateurs du PC demande les droits "
                                            "d'administrateur : les raccourcis iront dans votre menu."),
                             ui::vbOKOnly | ui::vbExclamation, TitreApplication());
        ChkTous->setChecked(false);
    }
    const bool tous = ChkTous->isChecked();
    const QString menu = VolyraMain::MenuProgrammes(tous);
    // The answer may be AUCUN; it is kept as it is, and CmdCrt_Click tests for it before using the
    // folder.
    BureauCourant = VolyraMain::Bureau(tous);
    // The order of the tests matters: an empty path is refused first, and CreationDir is tried
    // only for a folder that does not exist.
    if (menu.isEmpty() || !(ModFonction::DossierExiste(menu) || VolyraMain::CreationDir(menu))) {
        ModVOLYRA::Message(QStringLiteral("Erreur Impossible de trouver le chemin des menus"));
        return;
    }
    MenuCourant = menu;
    DossierMenu = MenuCourant;
    ListeMenu(ModFonction::AjouteBackslash(MenuCourant));
}

// The desktops build their menus from the entries' categories: the group "Volyra Version 4" is
// the one offered, and no folder is made for it.
void frmShortCut::ListeMenu(const QString&) {
    CmbMenu->clear();
    CmbMenu->addItem(kMenuVolyra);
    // With the single entry selected, the menu test in CmdCrt_Click passes without a choice by the
    // user.
    CmbMenu->setCurrentIndex(0);
    CmdMenu->setVisible(false);
}

void frmShortCut::Lst1_Click() {
    const int r = Lst1->currentRow();
    // currentRow is -1 when no row is current, which cannot index Modules.
    if (r < 0) return;
    LblDes[0]->setText(Modules[r].nom);
    LblDes[1]->setText(Modules[r].description);
    for (QPushButton* b : CmdCrt) b->setVisible(true);
}

void frmShortCut::CmdMenu_Click() {
    ListeMenu(DossierMenu);
}

void frmShortCut::CmdCrt_Click(int index) {
    const int r = Lst1->currentRow();
    if (r < 0) return;
    const VolyraMain::Raccourci& module = Modules[r];
    const QString programme = VolyraMain::CheminModule(module, DossierModules);
    if (programme.isEmpty()) {
        ModVOLYRA::Message(QStringLiteral("Module n'existe pas\r\n") +
                           ModFonction::AjouteBackslash(DossierModules) + module.programme +
                           QStringLiteral(".Exe"));
        return;
    }
    QString dossier;
    if (index == 0) {
        if (BureauCourant == kAucun) {
            ModVOLYRA::Message(
                QStringLiteral("Aucun bureau commun à tous les utilisateurs : décochez « Menu tous les "
                               "utilisateurs du PC » pour créer le raccourci sur votre bureau."),
                ui::vbOKOnly | ui::vbExclamation);
            return;
        }
        dossier = BureauCourant;
    } else {
        if (CmbMenu->currentIndex() < 0) {
            ModVOLYRA::Message(QStringLiteral("Choisir un menu dans la liste"));
            return;
        }
        dossier = MenuCourant;
    }
    QString fichier;
    // fichier is filled through the reference capture. It stays empty if CreateShortcut throws, so
    // the log and the label report success only for a named file.
    if (Garde(QStringLiteral("frmShortCut.CreateShortcut"),
              [&] { fichier = VolyraMain::CreateShortcut(dossier, module, programme); }) &&
        !fichier.isEmpty()) {
        ModGestionErr::EcritLog(QStringLiteral("Raccourci créé : ") + fichier);
        LblDes[1]->setText(QStringLiteral("Raccourci créé : ") + fichier);
    }
}
