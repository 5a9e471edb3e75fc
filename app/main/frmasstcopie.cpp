/*
 * Leads the user through saving or restoring the show database, on pages stacked in one dialog
 * with one visible at a time. Saving goes from page 0 to 1, then to 2 for a new name or 4 for
 * another folder; restoring goes from 0 to 5 for the folder and 6 for the file. The last page of
 * each path works out source and target, has Remplace settle any conflict, closes the dialog and
 * leaves the copy to CopieFichier of the main window. Nothing is copied here.
 */
#include "app/main/frmasstcopie.h"

#include "app/main/basefichier.h"
#include "app/main/volyra.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/common/apiini.h"
#include "core/common/fonction.h"
#include "core/common/globals.h"
#include "platform/ui/bouton.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace ModVOLYRA;

namespace {

// One INI key for both directions: CmdOk4_Click stores the folder saved to, CmdOk6_Click the
// folder restored from.
const QString kCle = QStringLiteral("CheminSauvegarde");

// A folder box with its browse button and the three folder buttons.
QLineEdit* choixDossier(QWidget* page, QWidget* fenetre, const char* nom, const QString& depart) {
    // The returned text box is the only state: the buttons just write into it, and the page
    // handlers read it when they run, so a folder typed by hand counts as well.
    ui::Forme f(page);
    auto* dossier = f.Ajoute<QLineEdit>(nom, 120, 960, 4815, 315, depart);
    auto* parcourir = f.Ajoute<QPushButton>("CmdParcourir", 5040, 960, 495, 315, QStringLiteral("..."));
    QObject::connect(parcourir, &QPushButton::clicked, fenetre, [dossier] {
        QString choisi;
        // A cancelled or empty choice leaves the box as it was.
        if (ui::dialogs().ChooseFolder(dossier->text(), QStringLiteral("Recherche dossier"), choisi) &&
            !choisi.isEmpty())
            dossier->setText(ModFonction::AjouteBackslash(choisi));
    });
    const struct {
        const char* nom;
        const char* legende;
        const QString* dossier;
    } boutons[] = {{"CmdPrive", "Dossier Mes Documents Privé", &MesDocumentsPerso},
                   {"CmdPublic", "Dossier Mes Documents Public", &MesDocumentsPublic},
                   {"CmdDossierVoly", "Documents Volyra", &MonDossierVoly}};
    for (int i = 0; i < 3; ++i) {
        // Points at the global itself, not at the local table, so it stays valid after this
        // function returns and the click uses the folder's value at that moment.
        const QString* d = boutons[i].dossier;
        // Two lines high: a caption wider than the button wraps as the design's buttons did.
        auto* b = f.Ajoute<ui::BoutonCommande>(boutons[i].nom, 120 + i * 1860, 1440, 1815, 495,
                                               QString::fromUtf8(boutons[i].legende));
        QObject::connect(b, &QPushButton::clicked, fenetre, [dossier, d] { dossier->setText(*d); });
    }
    return dossier;
}

} // namespace

FrmAsstCopie::FrmAsstCopie(VOLYRA* principale, bool bdFermer)
    : QDialog(principale), BdFermer(bdFermer), principale_(principale) {
    ui::Forme f(this);
    f.Fenetre("FrmAsstCopie", QStringLiteral("Assistant de sauvegarde/Restauration"), 5875, 4495);
    const char* titres[] = {"Quel type d'opération voulez vous faire ?",
                            "Quel type de sauvegarde vous faire ?",
                            "Choisissez un nouveau nom pour votre base de données",
                            "",
                            "Choisissez un nouveau dossier pour copier votre base de données",
                            "Choisissez le dossier contenant la sauvegarde de votre base de données",
                            "Choisissez un fichier puis cliquez sur Lancer"};
    // Page to go back to, by page number; -1 gives no back button. CmdPrevious_Click holds the
    // same table and must be changed with it.
    const int retour[] = {-1, 0, 1, -1, 1, 0, 5};
    for (int i = 0; i < 7; ++i) {
        // Number 3 has no page, so Frame[3] receives no widget; Montre tests for null because of
        // it.
        if (i == 3) continue;
        Frame[i] = f.Ajoute<QWidget>("Frame", 0, 0, 5755, 4015);
        ui::Forme p(Frame[i]);
        p.Ajoute<QLabel>("LblTitre", 120, 120, 5535, 495, QString::fromUtf8(titres[i]))->setWordWrap(true);
        if (retour[i] >= 0) {
            auto* prec =
                p.Ajoute<QPushButton>("CmdPrevious", 2400, 3480, 1575, 435, QStringLiteral("Précédant"));
            connect(prec, &QPushButton::clicked, this, [this, i] { CmdPrevious_Click(i); });
        }
        // Hidden explicitly, otherwise showing the dialog would show all the stacked pages
        // together.
        Frame[i]->setVisible(false);
    }
    ui::Forme p0(Frame[0]);
    OptDest[0] = p0.Ajoute<QRadioButton>("OptDest", 360, 960, 5000, 375,
                                         QStringLiteral("Sauvegarder la base de donnée"));
    OptDest[1] = p0.Ajoute<QRadioButton>("OptDest", 360, 1440, 5000, 375,
                                         QStringLiteral("Restaurer la base de donnée"));
    OptDest[0]->setChecked(true);
    auto* next0 = p0.Ajoute<QPushButton>("CmdNext0", 4080, 3480, 1575, 435, QStringLiteral("Suivant"));
    auto* fermer = p0.Ajoute<QPushButton>("CmdFermer", 2400, 3480, 1575, 435, QStringLiteral("Fermer"));
    connect(next0, &QPushButton::clicked, this, [this] { CmdNext0_Click(); });
    // A click on a choice moves on at once, even on the one already checked. setChecked emits no
    // clicked signal, so the presets made in this constructor do not turn the page.
    for (QRadioButton* o : OptDest) connect(o, &QRadioButton::clicked, this, [this] { CmdNext0_Click(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::close);

    ui::Forme p1(Frame[1]);
    OptSave[1] = p1.Ajoute<QRadioButton>("OptSave", 360, 960, 5000, 375,
                                         QStringLiteral("Sauvegarder avec un autre nom"));
    OptSave[2] = p1.Ajoute<QRadioButton>(
        "OptSave", 360, 1440, 5300, 615,
        QStringLiteral("Sauvegarder dans un autre dossier ou autre disque ou clef USB"));
    // Checked from code, which does not run the click handler below: TxtNom keeps its first text
    // until the user clicks the option.
    OptSave[1]->setChecked(true);
    auto* next1 = p1.Ajoute<QPushButton>("CmdNext1", 4080, 3480, 1575, 435, QStringLiteral("Suivant"));
    connect(next1, &QPushButton::clicked, this, [this] { CmdNext1_Click(); });
    // A choice fills its page and stays here: moving on at once would put "Lancer" under the
    // pointer where "Suivant" was.
    connect(OptSave[1], &QRadioButton::clicked, this,
            [this] { TxtNom->setText(VolyraMain::NomDate(QDate::currentDate())); });
    // Dir1 and Dir2 are created further down; that works because the lambda reads the members only
    // when clicked.
    connect(OptSave[2], &QRadioButton::clicked, this, [this] { Dir1->setText(Dir2->text()); });

    ui::Forme p2(Frame[2]);
    TxtNom = p2.Ajoute<QLineEdit>("TxtNom", 120, 960, 5535, 315, QStringLiteral("NouveauNom.MDB"));
    auto* ok2 = p2.Ajoute<QPushButton>("CmdOk2", 4080, 3480, 1575, 435, QStringLiteral("Lancer"));
    connect(ok2, &QPushButton::clicked, this, [this] { CmdOk2_Click(); });

    // The saved folder of the last backup or restore starts both folder pages.
    QString sauve = APIINI::GetINIString(kCle, MonDossierVoly);
    // The stored folder may be gone, for instance on a medium since removed; the working folder
    // then takes its place.
    if (!ModFonction::DossierExiste(sauve)) sauve = QDir::currentPath();
    Dir1 = choixDossier(Frame[4], this, "Dir1", ModFonction::AjouteBackslash(sauve));
    auto* ok4 =
        ui::Forme(Frame[4]).Ajoute<QPushButton>("CmdOk4", 4080, 3480, 1575, 435, QStringLiteral("Lancer"));
    connect(ok4, &QPushButton::clicked, this, [this] { CmdOk4_Click(); });
    Dir2 = choixDossier(Frame[5], this, "Dir2", ModFonction::AjouteBackslash(sauve));
    auto* next5 =
        ui::Forme(Frame[5]).Ajoute<QPushButton>("CmdNext5", 4080, 3480, 1575, 435, QStringLiteral("Suivant"));
    connect(next5, &QPushButton::clicked, this, [this] { CmdNext5_Click(); });

    ui::Forme p6(Frame[6]);
    CmbPatern = p6.Ajoute<QComboBox>("CmbPatern", 120, 720, 2655, 315);
    // Filled before the signal is connected: the first item moves the index from -1 to 0, which
    // would call ChargeFichiers while File1 does not exist yet.
    CmbPatern->addItems({QStringLiteral("*.Mdb Base de données"), QStringLiteral("*.* Tous les fichiers")});
    File1 = p6.Ajoute<QListWidget>("File1", 120, 1080, 2655, 2295);
    List1 = p6.Ajoute<QListWidget>("List1", 2880, 720, 2775, 2175);
    ChkOpenNew =
        p6.Ajoute<QCheckBox>("ChkOpenNew", 2880, 3000, 2775, 315, QStringLiteral("Ouvrir la base copié"));
    ChkOpenNew->setChecked(true);
    List1->setVisible(false);
    CmdOk6 = p6.Ajoute<QPushButton>("CmdOk6", 4080, 3480, 1575, 435, QStringLiteral("Lancer"));
    connect(CmdOk6, &QPushButton::clicked, this, [this] { CmdOk6_Click(); });
    connect(CmbPatern, &QComboBox::currentIndexChanged, this, [this] {
        // Refilling the list drops the selected file, so the button waits for a new click in
        // File1_Click.
        CmdOk6->setEnabled(false);
        ChargeFichiers();
    });
    connect(File1, &QListWidget::itemClicked, this, [this] { File1_Click(); });

    Montre(0);
    // With BdFermer only a restore is offered, starting at page 5. This comes last because
    // CmdNext0_Click uses CmdOk6 and the pages, which must exist by then.
    if (BdFermer) {
        OptDest[0]->setEnabled(false);
        OptDest[1]->setChecked(true);
        CmdNext0_Click();
    }
}

// `page` must be a page that was built: 0, 1, 2, 4, 5 or 6. The loop skips the empty slot, but the
// last line does not test for it.
void FrmAsstCopie::Montre(int page) {
    for (QWidget* w : Frame)
        if (w) w->setVisible(false);
    Frame[page]->setVisible(true);
}

void FrmAsstCopie::CmdNext0_Click() {
    if (OptDest[0]->isChecked()) {
        Montre(1);
        setWindowTitle(QStringLiteral("Assistant de Sauvegarde"));
    } else {
        Montre(5);
        // No file has been chosen yet; File1_Click enables the button.
        CmdOk6->setEnabled(false);
        setWindowTitle(QStringLiteral("Assistant de Restauration"));
    }
}

void FrmAsstCopie::CmdNext1_Click() {
    Montre(OptSave[1]->isChecked() ? 2 : 4);
}

// Rebuilds the list from the folder in Dir2 at this moment; a folder that does not exist gives an
// empty list.
void FrmAsstCopie::ChargeFichiers() {
    File1->clear();
    const QStringList filtre = {CmbPatern->currentIndex() == 0 ? QStringLiteral("*.mdb")
                                                               : QStringLiteral("*")};
    QDir d(Dir2->text());
    // QDir matches name filters without regard to case unless told otherwise, so "*.mdb" also
    // finds "EXPO.MDB".
    d.setNameFilters(filtre);
    File1->addItems(d.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
}

void FrmAsstCopie::CmdNext5_Click() {
    Montre(6);
    // Read on each arrival at page 6, since the folder may have been changed on page 5.
    ChargeFichiers();
}

void FrmAsstCopie::CmdPrevious_Click(int page) {
    const int retour[] = {-1, 0, 1, -1, 1, 0, 5};
    if (page == 1) setWindowTitle(QStringLiteral("Assistant de Sauvegarde/Restauration"));
    // Hides the details of the file chosen earlier; the next click in the list shows them again.
    if (page == 6) List1->setVisible(false);
    Montre(retour[page]);
}

void FrmAsstCopie::File1_Click() {
    QListWidgetItem* item = File1->currentItem();
    if (!item) return;
    // Enabled before the file is examined: a file that does not open as a show database can still
    // be copied.
    CmdOk6->setEnabled(true);
    List1->clear();
    List1->setVisible(true);
    const QStringList lignes =
        VolyraMain::DetailsSauvegarde(ModFonction::AjouteBackslash(Dir2->text()) + item->text());
    List1->addItems(lignes);
    // The list is never empty, so back() is valid. It beeps when the database or its Tables cannot
    // be read, but not for "Fichier introuvable".
    if (lignes.back().startsWith(QLatin1String("Erreur"))) ui::Beep();
}

// True when the copy may go ahead: the target does not exist, or the user agreed to replace it. It
// only asks and deletes nothing, so the earlier target is still there when CopieFichier starts.
bool FrmAsstCopie::Remplace(const QString& source, const QString& cible) {
    // A target that is the source itself is told first: no question about replacing it.
    if (VOLYRA::CopieSurElleMeme(source, cible)) return false;
    if (!ModFonction::FichierExiste(cible)) return true;
    Reponse = ui::dialogs().MsgBox(
        QStringLiteral("Fichier ") + cible + QStringLiteral("\r\nexiste déja\r\n") +
            QFileInfo(cible).lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
            QStringLiteral("\r\n Voulez vous le remplacer"),
        ui::vbYesNo | ui::vbQuestion, windowTitle());
    return Reponse == ui::vbYes;
}

void FrmAsstCopie::CmdOk2_Click() {
    const QString nom = TxtNom->text();
    // Joined without a separator, so ElementDossier has to end with one.
    const QString cible = ElementDossier + nom;
    // A warning, not a refusal: "Expo.mdb" passes, "Expo" brings the question, and a yes keeps the
    // name as typed.
    if (nom.right(4).toUpper() != QLatin1String(".MDB")) {
        Reponse = ui::dialogs().MsgBox(
            QStringLiteral(
                "L'extension du fichier doit etre '.MDB'\r\nsi ce n'est pas le cas  vous pourriez avoir "
                "des problèmes pour retrouver ce fichier\r\n\r\nVoulez vous continuer"),
            ui::vbYesNo | ui::vbQuestion, windowTitle());
        if (Reponse != ui::vbYes) return;
    }
    // A local copy of the global, so that the check and the copy work on the same path.
    const QString source = NomBase;
    if (!Remplace(source, cible)) return;
    close();
    principale_->CopieFichier(source, cible, true, false);
}

void FrmAsstCopie::CmdOk4_Click() {
    const QString dossier = ModFonction::AjouteBackslash(Dir1->text());
    // Same file name in another folder: "Expo", "Mdb" and a folder "/media/usb/" give
    // "/media/usb/Expo.Mdb".
    const QString cible = dossier + ElementNom + QLatin1Char('.') + ElementExtension;
    const QString source = NomBase;
    if (!Remplace(source, cible)) return;
    // Stored only once the target is accepted; a no in Remplace keeps the earlier folder.
    APIINI::WriteINIString(SectionIni, kCle, dossier, FichierIni);
    close();
    principale_->CopieFichier(source, cible, true, false);
}

void FrmAsstCopie::CmdOk6_Click() {
    QListWidgetItem* item = File1->currentItem();
    // The button can still be enabled after a return to page 5 and a refilled list, with no
    // current item; the click then does nothing.
    if (!item) return;
    const QString dossier = ModFonction::AjouteBackslash(Dir2->text());
    // Asks again until the folder can be reached, which leaves time to insert a medium; any answer
    // but yes gives up and stays on the page.
    while (!ModFonction::DossierExiste(dossier)) {
        Reponse = ui::dialogs().MsgBox(QStringLiteral("Inserez le support ") + dossier +
                                           QStringLiteral("\r\n\r\nVoulez vous continuez"),
                                       ui::vbYesNo | ui::vbQuestion, windowTitle());
        if (Reponse != ui::vbYes) return;
    }
    const QString source = dossier + item->text();
    // A restore always lands in MonDossierVoly under the backup's own name. A backup already lying
    // there is its own target, and Remplace stops it.
    const QString cible = ModFonction::AjouteBackslash(MonDossierVoly) + item->text();
    // The list may be out of date, for instance after a change of medium, so the file is looked
    // for again.
    if (!ModFonction::FichierExiste(source)) {
        ModVOLYRA::Message(QStringLiteral("Fichier ") + source + QStringLiteral(" n'existe pas"));
        return;
    }
    if (!Remplace(source, cible)) return;
    APIINI::WriteINIString(SectionIni, kCle, dossier, FichierIni);
    // Read before the dialog closes, so that nothing after close() depends on its widgets.
    const bool ouvre = ChkOpenNew->isChecked();
    close();
    // The last argument carries the user's wish to open the copy; both save paths pass false
    // there.
    principale_->CopieFichier(source, cible, true, ouvre);
}
