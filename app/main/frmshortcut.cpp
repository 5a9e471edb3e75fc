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
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <unistd.h>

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
    for (QPushButton* b : CmdCrt) b->setVisible(false);
    CmdMenu->setVisible(false);

    Modules = VolyraMain::ListeModules();
    for (const VolyraMain::Raccourci& r : Modules) Lst1->addItem(r.programme);
    DossierModules = DossierPgm;
    for (int i = 0; i < 2; ++i)
        connect(CmdCrt[i], &QPushButton::clicked, this, [this, i] { CmdCrt_Click(i); });
    connect(CmdMenu, &QPushButton::clicked, this, [this] { CmdMenu_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(Lst1, &QListWidget::itemClicked, this, [this] { Lst1_Click(); });
    connect(ChkTous, &QCheckBox::clicked, this, [this] { ChkTous_Click(); });
    // Entries for all users are written only by root.
    ChkTous->setChecked(::geteuid() == 0);
    ChkTous_Click();
}

void frmShortCut::ChkTous_Click() {
    const bool tous = ChkTous->isChecked();
    const QString menu = VolyraMain::MenuProgrammes(tous);
    BureauCourant = VolyraMain::Bureau(tous);
    if (menu == kAucun || !(ModFonction::DossierExiste(menu) || VolyraMain::CreationDir(menu))) {
        ModVOLYRA::Message(QStringLiteral("Erreur Impossible de trouver le chemin des menus"));
        return;
    }
    MenuCourant = menu;
    DossierMenu = ModFonction::AjouteBackslash(MenuCourant) + kMenuVolyra;
    ListeMenu(ModFonction::AjouteBackslash(MenuCourant));
    if (!ModFonction::DossierExiste(DossierMenu)) CmdMenu->setVisible(true);
}

void frmShortCut::ListeMenu(const QString& dossier) {
    CmbMenu->clear();
    CmdMenu->setVisible(true);
    int trouve = -1;
    for (const QString& nom : QDir(dossier).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        CmbMenu->addItem(nom);
        if (nom == kMenuVolyra) {
            trouve = CmbMenu->count() - 1;
            CmdMenu->setVisible(false);
        }
    }
    CmbMenu->setCurrentIndex(trouve);
}

void frmShortCut::Lst1_Click() {
    const int r = Lst1->currentRow();
    if (r < 0) return;
    LblDes[0]->setText(Modules[r].nom);
    LblDes[1]->setText(Modules[r].description);
    for (QPushButton* b : CmdCrt) b->setVisible(true);
}

void frmShortCut::CmdMenu_Click() {
    QString erreur;
    if (!VolyraMain::CreationDir(DossierMenu, &erreur)) {
        ModGestionErr::GestionErreur(ModGestionErr::InfoErreur{75, erreur, {}},
                                     QStringLiteral("frmShortCut.CmdMenu_Click"), QString(), false);
        return;
    }
    if (CmbMenu->findText(kMenuVolyra) < 0) CmbMenu->addItem(kMenuVolyra);
    CmbMenu->setCurrentIndex(CmbMenu->findText(kMenuVolyra));
    CmdMenu->setVisible(false);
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
        dossier = ModFonction::AjouteBackslash(MenuCourant) + CmbMenu->currentText();
    }
    Garde(QStringLiteral("frmShortCut.CreateShortcut"),
          [&] { VolyraMain::CreateShortcut(dossier, module, programme); });
}
