/*
 * Runs a three-page wizard that chooses two folders and then the files to bring into them. Pages 0
 * and 1 have the same layout, six folder options each, and CmdNext_Click stores their choices in
 * DossierJobChoisi and DossierDocChoisi. Page 2 lists the files of the source folders, whose paths
 * are kept in the first label of LblJob and LblDoc. OKButton_Click gathers the folders, ticks and
 * options into one ChoixDossiers and passes it to ValideDossiers, which decides whether the wizard
 * closes. PageCourante is the index of the visible frame.
 */
#include "app/main/frmparametrage.h"

#include "app/main/parametrage.h"
#include "core/app/etat.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

using namespace ModVOLYRA;

namespace {

const QString kAucun = QStringLiteral("AUCUN");

// The folder an option stands for: its caption, or the sub-folder it offers to create.
QString dossierOption(int page, int i) {
    // Options 4 and 5 append this sub-folder directly, so both document roots must already end
    // with a separator. On page 0, option 4 is MesDocumentsPerso followed by Volyra/Programme/.
    const QString sous = page == 0 ? QStringLiteral("Volyra/Programme/") : QStringLiteral("Volyra/");
    switch (i) {
    case 0:
        return MesDocumentsPerso;
    case 1:
        return MesDocumentsPublic;
    case 2:
        return DossierPgm;
    case 3:
        return page == 0 ? MonDossierJob : MonDossierVoly;
    case 4:
        return MesDocumentsPerso + sous;
    default:
        return MesDocumentsPublic + sous;
    }
}

void remplitListe(QTreeWidget* liste, const QList<VolyraMain::FichierListe>& fichiers) {
    liste->clear();
    for (const VolyraMain::FichierListe& f : fichiers) {
        auto* item =
            new QTreeWidgetItem(liste, {f.nom, f.date.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))});
        item->setCheckState(0, Qt::Checked);
        // The text column drops anything below a second; the full QDateTime is kept here so that
        // lues returns the date unchanged.
        item->setData(1, Qt::UserRole, f.date);
    }
}

// Reads the rows back in list order, unticked ones included, so ValideDossiers receives the whole
// list with each file's tick.
QList<VolyraMain::FichierListe> lues(QTreeWidget* liste) {
    QList<VolyraMain::FichierListe> out;
    for (int i = 0; i < liste->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = liste->topLevelItem(i);
        out.append(
            {item->text(0), item->data(1, Qt::UserRole).toDateTime(), item->checkState(0) == Qt::Checked});
    }
    return out;
}

} // namespace

frmParametrage::frmParametrage(QWidget* parent) : QDialog(parent) {
    ui::Forme f(this);
    f.Fenetre("frmParametrage", QStringLiteral("Paramétrage Volyra"), 9120, 8070);
    const char* titres[] = {"Choisissez le dossier de travail de Volyra",
                            "Choisissez le dossier pour la base de donnée "};
    for (int page = 0; page < 3; ++page) {
        Frame[page] = f.Ajoute<QWidget>("Frame", 0, 0, 9000, 6975);
        Frame[page]->setVisible(page == 0);
    }
    for (int page = 0; page < 2; ++page) {
        ui::Forme p(Frame[page]);
        p.Ajoute<QLabel>("LblTitre", 240, 120, 8500, 375, QString::fromUtf8(titres[page]));
        auto& opts = page == 0 ? OptJobFolder : OptDocFolder;
        const char* groupes[] = {"Dossier des documents privé",
                                 "Dossier des documents partagés entre tous les utilisateurs de ce PC",
                                 "Dossier du programme ", "Dossier réservé à Volyra"};
        const int hauts[] = {600, 2040, 3480, 4440};
        for (int g = 0; g < 4; ++g)
            p.Ajoute<QLabel>("LblGroupe", 240, hauts[g], 8500, 255, QString::fromUtf8(groupes[g]));
        // The order follows the option numbers, not the screen: options 4 and 5 sit at 1320 and
        // 2760, just below options 0 and 1 at 900 and 2340, inside the same two groups.
        const int y[] = {900, 2340, 3780, 4740, 1320, 2760};
        for (int i = 0; i < 6; ++i) {
            const QString dossier = dossierOption(page, i);
            QString legende = dossier;
            if (i >= 4 && !ModFonction::DossierExiste(dossier))
                legende =
                    page == 0
                        ? (i == 4
                               ? QStringLiteral(
                                     "Création d'un sous dossier Volyra\\Programme dans ce dossier privé")
                               : QStringLiteral(
                                     "Création d'un sous dossier Volyra\\Programme dans ce dossier public"))
                        : (i == 4
                               ? QStringLiteral("Création d'un sous dossier Volyra dans ce dossier privé")
                               : QStringLiteral("Création d'un sous dossier Volyra dans ce dossier public"));
            opts[i] = p.Ajoute<QRadioButton>(page == 0 ? "OptJobFolder" : "OptDocFolder", 480, y[i], 8300,
                                             315, legende);
            // CmdNext_Click reads the folder from this property, not from the caption, which may
            // hold a sentence about creating a sub-folder.
            opts[i]->setProperty("dossier", dossier);
            // A creation option shows the folder it stands for once chosen.
            QRadioButton* o = opts[i];
            connect(o, &QRadioButton::clicked, this, [o] { o->setText(o->property("dossier").toString()); });
        }
        // Option 3 needs a known folder. Without one it is disabled with an empty property, until
        // CmdAutre_Click gives it a folder.
        if (dossierOption(page, 3).isEmpty() || dossierOption(page, 3) == kAucun) {
            opts[3]->setEnabled(false);
            opts[3]->setText(QString());
            opts[3]->setProperty("dossier", QString());
        }
        auto* autre = p.Ajoute<QPushButton>("CmdAutre", 240, 5400, 2775, 435,
                                            QStringLiteral("Choisir un autre dossier"));
        connect(autre, &QPushButton::clicked, this, [this, page] { CmdAutre_Click(page); });
        auto* suivant = p.Ajoute<QPushButton>("CmdNext", 7200, 6360, 1575, 435, QStringLiteral("Suivant"));
        connect(suivant, &QPushButton::clicked, this, [this] { CmdNext_Click(); });
    }
    // Page 0 gets no back button, so a click cannot take PageCourante below 0.
    for (QWidget* fr : {Frame[1], Frame[2]}) {
        auto* prec = ui::Forme(fr).Ajoute<QPushButton>("CmdPrevious", 5520, 6360, 1575, 435,
                                                       QStringLiteral("Précédant"));
        connect(prec, &QPushButton::clicked, this, [this] { CmdPrevious_Click(); });
    }
    // The folders in use are chosen at the start, once.
    for (int i = 0; i < 6; ++i) {
        // Option 3 is built from this very folder and would match too, so it is left to the
        // fallback below and a standard option with the same folder is preferred. Case is ignored.
        // If two options match, the later one stays checked, since checking a radio button
        // unchecks its siblings.
        if (OptJobFolder[i]->property("dossier").toString().toUpper() == MonDossierJob.toUpper() && i != 3 &&
            !MonDossierJob.isEmpty())
            OptJobFolder[i]->setChecked(true);
        if (OptDocFolder[i]->property("dossier").toString().toUpper() == MonDossierVoly.toUpper() && i != 3 &&
            !MonDossierVoly.isEmpty())
            OptDocFolder[i]->setChecked(true);
    }
    // Option 3 is taken only when none of the other five matched the folder in use.
    if (OptJobFolder[3]->isEnabled() && !OptJobFolder[0]->isChecked() && !OptJobFolder[1]->isChecked() &&
        !OptJobFolder[2]->isChecked() && !OptJobFolder[4]->isChecked() && !OptJobFolder[5]->isChecked())
        OptJobFolder[3]->setChecked(true);
    if (OptDocFolder[3]->isEnabled() && !OptDocFolder[0]->isChecked() && !OptDocFolder[1]->isChecked() &&
        !OptDocFolder[2]->isChecked() && !OptDocFolder[4]->isChecked() && !OptDocFolder[5]->isChecked())
        OptDocFolder[3]->setChecked(true);

    ui::Forme p2(Frame[2]);
    p2.Ajoute<QLabel>("LblEntete", 240, 120, 5500, 255, QStringLiteral("Dossier de Travail Volyra"));
    LblJob[0] = p2.Ajoute<QLabel>("LblJob", 240, 420, 5500, 255);
    LblJob[1] = p2.Ajoute<QLabel>("LblJob", 240, 720, 5500, 255);
    LstJob = p2.Ajoute<QTreeWidget>("LstJob", 240, 1020, 5500, 2295);
    p2.Ajoute<QLabel>("LblEntete", 240, 3420, 5500, 255, QStringLiteral("Dossier Base de donnée"));
    LblDoc[0] = p2.Ajoute<QLabel>("LblDoc", 240, 3720, 5500, 255);
    LblDoc[1] = p2.Ajoute<QLabel>("LblDoc", 240, 4020, 5500, 255);
    LstDoc = p2.Ajoute<QTreeWidget>("LstDoc", 240, 4320, 5500, 1935);
    for (QTreeWidget* l : {LstJob, LstDoc}) {
        l->setHeaderLabels({QStringLiteral("Nom fichier"), QStringLiteral("Date")});
        l->setColumnWidth(0, ui::Pixels(3000));
        l->setRootIsDecorated(false);
    }
    ChkPFile = p2.Ajoute<QCheckBox>("ChkPFile", 6000, 420, 2900, 315, QStringLiteral("Dossier Installation"));
    connect(ChkPFile, &QCheckBox::clicked, this, [this] { ChkPFile_Click(); });
    const char* actions[] = {"Deplacer", "Copier", "Ne rien faire"};
    const char* existants[] = {"Ne pas remplacer", "Toujours remplacer", "Remplacer si plus recent"};
    // Radio buttons exclude each other within one parent, so each group of three needs its own
    // container; in a shared one, choosing an action would clear the choice about existing files.
    auto* cadreAction = p2.Ajoute<QWidget>("FrameAction", 6000, 1020, 2900, 1215);
    auto* cadreExist = p2.Ajoute<QWidget>("FrameExist", 6000, 2400, 2900, 1215);
    for (int i = 0; i < 3; ++i) {
        OptAction[i] =
            ui::Forme(cadreAction)
                .Ajoute<QRadioButton>("OptAction", 0, i * 375, 2900, 315, QString::fromUtf8(actions[i]));
        OptExist[i] =
            ui::Forme(cadreExist)
                .Ajoute<QRadioButton>("OptExist", 0, i * 375, 2900, 315, QString::fromUtf8(existants[i]));
    }
    // The defaults are to move the files and to replace an existing one only with a more recent
    // one. OKButton_Click casts a button's index to Action or Existant, so the captions and the
    // enums must keep the same order.
    OptAction[0]->setChecked(true);
    OptExist[2]->setChecked(true);

    OKButton = f.Ajoute<QPushButton>("OKButton", 5520, 7080, 1575, 435, QStringLiteral("OK"));
    CancelButton = f.Ajoute<QPushButton>("CancelButton", 7200, 7080, 1575, 435, QStringLiteral("Annuler"));
    // Enabled by CmdNext_Click once both folders are chosen and the lists are filled.
    OKButton->setEnabled(false);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Only a Yes leads to creation. When CreationDir fails, the text it put in erreur is shown here,
// so the caller just stays on its page.
bool frmParametrage::DemandeCreation(const QString& dossier) {
    Reponse = ui::dialogs().MsgBox(QStringLiteral("Dossier n'existe pas\r\n") + dossier +
                                       QStringLiteral("\r\nVoulez-vous le créer"),
                                   ui::vbYesNo | ui::vbQuestion, windowTitle());
    if (Reponse != ui::vbYes) return false;
    QString erreur;
    if (VolyraMain::CreationDir(dossier, &erreur)) return true;
    ui::dialogs().MsgBox(erreur, ui::vbOKOnly | ui::vbExclamation, windowTitle());
    return false;
}

// Puts a browsed folder into option 3 of the page, replacing the one it held. A cancelled dialog
// or a folder that does not exist leaves the options as they were.
void frmParametrage::CmdAutre_Click(int page) {
    QString choisi;
    const QString depart = page == 0 ? MonDossierJob : MonDossierVoly;
    if (!ui::dialogs().ChooseFolder(depart, QStringLiteral("Recherche dossier"), choisi) ||
        !ModFonction::DossierExiste(choisi))
        return;
    QRadioButton* o = (page == 0 ? OptJobFolder : OptDocFolder)[3];
    o->setEnabled(true);
    o->setProperty("dossier", ModFonction::AjouteBackslash(choisi));
    o->setText(ModFonction::AjouteBackslash(choisi));
    o->setChecked(true);
}

// Takes the checked option's folder, makes sure it exists and shows the next page. A refusal
// returns before the page changes, so the user can choose again. A missing folder is created at
// this step, before OK is clicked.
void frmParametrage::CmdNext_Click() {
    if (PageCourante > 1) return;
    const auto& opts = PageCourante == 0 ? OptJobFolder : OptDocFolder;
    QString choisi;
    for (QRadioButton* o : opts)
        if (o->isChecked()) choisi = o->property("dossier").toString();
    if (choisi.isEmpty()) {
        ui::dialogs().MsgBox(QStringLiteral("Choix obligatoire"), ui::vbOKOnly, windowTitle());
        return;
    }
    choisi = ModFonction::AjouteBackslash(choisi);
    if (!ModFonction::DossierExiste(choisi) && !DemandeCreation(choisi)) return;
    if (PageCourante == 0) {
        DossierJobChoisi = choisi;
    } else {
        DossierDocChoisi = choisi;
        // Entering page 2 resets the sources to the folders in use. setChecked does not emit
        // clicked, so ChkPFile_Click does not run and the labels are filled here; ChargeListes
        // must follow them because it reads their text.
        LblJob[0]->setText(MonDossierJob);
        LblDoc[0]->setText(MonDossierVoly);
        LblJob[1]->setText(DossierJobChoisi);
        LblDoc[1]->setText(DossierDocChoisi);
        ChkPFile->setChecked(false);
        ChargeListes();
        OKButton->setEnabled(true);
    }
    Frame[PageCourante]->setVisible(false);
    ++PageCourante;
    Frame[PageCourante]->setVisible(true);
}

// PageCourante must be at least 1; at 0 the index would become -1, outside Frame.
void frmParametrage::CmdPrevious_Click() {
    Frame[PageCourante]->setVisible(false);
    --PageCourante;
    Frame[PageCourante]->setVisible(true);
}

// A list stays empty when source and target are the same folder, compared without case, as there
// is nothing to bring over. Both lists are rebuilt, so the user's changes to the ticks are lost
// and each file is ticked again.
void frmParametrage::ChargeListes() {
    remplitListe(LstJob, LblJob[0]->text().toUpper() == DossierJobChoisi.toUpper()
                             ? QList<VolyraMain::FichierListe>{}
                             : VolyraMain::ListeFichiers(LblJob[0]->text(),
                                                         {QStringLiteral("*.Ini"), QStringLiteral("*.Dot"),
                                                          QStringLiteral("*.Txt")}));
    remplitListe(LstDoc, LblDoc[0]->text().toUpper() == DossierDocChoisi.toUpper()
                             ? QList<VolyraMain::FichierListe>{}
                             : VolyraMain::ListeFichiers(LblDoc[0]->text(), {QStringLiteral("*.Mdb")}));
}

void frmParametrage::ChkPFile_Click() {
    LblJob[0]->setText(ChkPFile->isChecked() ? DossierPgm : MonDossierJob);
    LblDoc[0]->setText(ChkPFile->isChecked() ? DossierPgm : MonDossierVoly);
    LblJob[1]->setText(DossierJobChoisi);
    LblDoc[1]->setText(DossierDocChoisi);
    ChargeListes();
}

void frmParametrage::OKButton_Click() {
    VolyraMain::ChoixDossiers c;
    // The sources come from the labels, so they match the lists shown: with ChkPFile ticked, both
    // are DossierPgm.
    c.origineJob = LblJob[0]->text();
    c.origineDoc = LblDoc[0]->text();
    c.job = DossierJobChoisi;
    c.doc = DossierDocChoisi;
    c.fichiersJob = lues(LstJob);
    c.fichiersDoc = lues(LstDoc);
    c.installation = ChkPFile->isChecked();
    for (int i = 0; i < 3; ++i) {
        if (OptAction[i]->isChecked()) c.action = static_cast<VolyraMain::Action>(i);
        if (OptExist[i]->isChecked()) c.existant = static_cast<VolyraMain::Existant>(i);
    }
    if (!VolyraMain::ValideDossiers(c)) {
        ui::PointeurNormal();
        return; // stopped: nothing switched, the wizard stays
    }
    accept();
}
