/*
 * Runs a four-page wizard that carries one database over into another, from choosing the two files
 * to filling the target. NumEtape holds the current page: CmdNext_Click raises it and runs that
 * page's step, and a step that fails sets it back. Form_Load has to come first, since it proposes
 * the two names that the later steps read from LblNom. Arbre carries the category codes from
 * Etape2 to Etape5, where they become the map given to the copy. During the copy, enCopie_ and
 * annule_ let the quit button and the window's close ask it to stop.
 */
#include "tools/transfert/transfer.h"

#include "tools/transfert/transfert.h"

#include "core/common/apiini.h"
#include "core/common/boiteoutil.h"
#include "core/common/defregistre.h"
#include "core/common/fonction.h"
#include "core/common/globals.h"
#include "platform/shell/shell.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

namespace transfert {

namespace {

// Items of Trv1 carry their index in Arbre under this role, which is how a click finds its node
// again. The list items of Etape3 use the same role number for the code in Ancien, so the two
// kinds of item must not be read alike.
constexpr int RoleNoeud = Qt::UserRole;

void Boite(const QString& texte, int style = ui::vbOKOnly, const QString& titre = QString()) {
    ui::dialogs().MsgBox(texte, style, titre);
}

// The box of an error that a step does not handle itself: number, description, source.
void BoiteErreur(const QString& titre) {
    // ErreurCourante takes no argument, so this is called from catch blocks, while the exception
    // is still being handled.
    Boite(ModGestionErr::TexteErreurOutil(ModGestionErr::ErreurCourante(), true), ui::vbExclamation, titre);
}

} // namespace

Transfer::Transfer() {
    Dessine();
    FinProgramme = [] { QCoreApplication::exit(0); };
}

Transfer::~Transfer() = default;

// Builds the controls in the state of page 1, with the parts of the later pages hidden. What is
// created through f1 or f2 lies inside that frame and is hidden and disabled with it; the rest
// belongs to the window.
void Transfer::Dessine() {
    ui::Forme f(this);
    f.Fenetre("Transfer", QStringLiteral("Transfert Base de Donnée"), 10530, 8355);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    Label1 =
        f.Ajoute<QLabel>("Label1", 120, 120, 2895, 255, QStringLiteral("Nom de Votre Base de donnée Actuel"));
    LblNom[0] = f.Ajoute<ui::LabelCliquable>("LblNom_0", 3120, 120, 7245, 855);
    Label2 =
        f.Ajoute<QLabel>("Label2", 120, 1080, 2895, 255, QStringLiteral("Nom de Votre Base de donnée Futur"));
    LblNom[1] = f.Ajoute<ui::LabelCliquable>("LblNom_1", 3120, 1080, 7215, 840);
    for (QLabel* l : {Label1, Label2, static_cast<QLabel*>(LblNom[0]), static_cast<QLabel*>(LblNom[1])})
        l->setFrameShape(QFrame::Box);
    for (ui::LabelCliquable* l : LblNom) l->setWordWrap(true);
    ChkTrie = f.Ajoute<QCheckBox>("ChkTrie", 4920, 1920, 1815, 375, QStringLiteral("Trier par Nom1"));
    CmdPrevious = f.Ajoute<QPushButton>("CmdPrevious", 7920, 1920, 1215, 375, QStringLiteral("&Précédent"));
    CmdNext = f.Ajoute<QPushButton>("CmdNext", 9240, 1920, 1215, 375, QStringLiteral("&Suivant"));
    CmdPrevious->setEnabled(false);

    Frame1 = f.Ajoute<QGroupBox>("Frame1", 0, 2520, 10455, 4575, QStringLiteral("Catégorie"));
    ui::Forme f1(Frame1);
    Trv1 = f1.Ajoute<QTreeWidget>("Trv1", 120, 240, 5055, 4215);
    List1 = f1.Ajoute<QListWidget>("List1", 5280, 240, 4935, 1425);
    List2 = f1.Ajoute<QListWidget>("List2", 5280, 1800, 4935, 2400);
    // Etape4 walks these lists from top to bottom to build the new tree, so their sorting gives
    // the tree its order.
    for (QListWidget* l : {List1, List2}) l->setSortingEnabled(true);
    Frame1->hide();
    // Trv2 is a child of the window, not of Frame1, so it stays usable when page 3 disables that
    // frame. Its top, 2760, is the frame's 2520 plus the 240 of Trv1, which puts it level with the
    // first tree and over the two lists.
    Trv2 = f.Ajoute<QTreeWidget>("Trv2", 5160, 2760, 5055, 4215);
    for (QTreeWidget* t : {Trv1, Trv2}) t->setHeaderHidden(true);
    Trv2->hide();

    // This frame is outside Frame1 too: Trv1_NodeClick disables Frame1 while a code is typed here,
    // and a child would be disabled with it.
    Frame2 = f.Ajoute<QGroupBox>("Frame2", 5400, 3360, 3495, 2775, QStringLiteral("Changement Catégorie"));
    ui::Forme f2(Frame2);
    LblCat = f2.Ajoute<QLabel>("LblCat", 120, 480, 3015, 255);
    TxtCat = f2.Ajoute<QLineEdit>("TxtCat", 1200, 1440, 615, 375);
    CmdAnn = f2.Ajoute<QPushButton>("CmdAnn", 1080, 2280, 1095, 375, QStringLiteral("&Annuler"));
    CmdOk = f2.Ajoute<QPushButton>("CmdOk", 2280, 2280, 1095, 375, QStringLiteral("&Ok"));
    Frame2->hide();

    Gag1 = f.Ajoute<QProgressBar>("Gag1", 0, 7440, 9015, 375);
    Gag1->setRange(0, 100);
    Gag1->hide();
    CmdQuit = f.Ajoute<QPushButton>("CmdQuit", 9240, 7320, 1215, 375, QStringLiteral("Quitter"));
    Stb = f.Ajoute<ui::BarreEtat>("Stb", 0, 7830, 10440, 375);

    connect(LblNom[0], &ui::LabelCliquable::clicked, this, [this] { LblNom_Click(0); });
    connect(LblNom[1], &ui::LabelCliquable::clicked, this, [this] { LblNom_Click(1); });
    connect(CmdNext, &QPushButton::clicked, this, &Transfer::CmdNext_Click);
    connect(CmdPrevious, &QPushButton::clicked, this, &Transfer::CmdPrevious_Click);
    connect(ChkTrie, &QCheckBox::clicked, this, &Transfer::ChkTrie_Click);
    connect(CmdQuit, &QPushButton::clicked, this, &Transfer::CmdQuit_Click);
    connect(Trv1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) { Trv1_NodeClick(n); });
    connect(CmdOk, &QPushButton::clicked, this, &Transfer::CmdOk_Click);
    connect(CmdAnn, &QPushButton::clicked, this, &Transfer::CmdAnn_Click);
    connect(TxtCat, &QLineEdit::returnPressed, this, &Transfer::CmdOk_Click);
}

bool Transfer::Form_Load() {
    const shell::Version v = shell::ProgramVersion();
    setWindowTitle(QStringLiteral("Transfert base de donnée Version %1.%2 Révision %3")
                       .arg(v.Major)
                       .arg(v.Minor)
                       .arg(v.Revision));
    DossierPgm = ModFonction::AjouteBackslash(shell::ProgramFolder());
    ModDefRegistre::DefRegistre(false);
    ModDefRegistre::LitDossierJob(QStringLiteral("AUCUN"));
    // GetINIString below is given neither section nor file, so SectionIni and FichierIni are set
    // before that call.
    SectionIni = QStringLiteral("VOLYRA");
    FichierIni = ModDefRegistre::FichierIniDuJob(DossierPgm);
    const QString fichier = APIINI::GetINIString(QStringLiteral("Fichier"), QString());
    // Where nothing at all is set up (no show named, no job folder, no first start) there is no
    // show to carry over: a proposed "Volyra.MDB" would name nothing. A job folder recorded gets
    // the proposal beside the program's folder.
    if (fichier.isEmpty() && MonDossierJob == QLatin1String("AUCUN") && !ModDefRegistre::Parametre()) {
        Boite(ModDefRegistre::TexteNonParametre(QStringLiteral("Transfert")), ui::vbOKOnly + ui::vbCritical);
        return false;
    }
    if (fichier.isEmpty()) {
        QString pgm = DossierPgm;
        pgm.chop(1);
        const QString dossier = ModFonction::ExtraireChemin(pgm);
        LblNom[0]->setText(dossier + QStringLiteral("Volyra.MDB"));
        LblNom[1]->setText(dossier + QStringLiteral("Copie.MDB"));
    } else {
        LblNom[0]->setText(fichier);
        LblNom[1]->setText(ModFonction::ExtraireChemin(fichier) + QStringLiteral("Copie.MDB"));
    }
    NumEtape = 1;
    Stb->clearMessage();
    // What killed transfers left: beside the next show's database (its copy being built, the
    // snapshot of the current show) and in the temporary folder (the code database).
    dao::RemoveLeftovers(QFileInfo(LblNom[1]->text()).absolutePath());
    dao::RemoveLeftovers(QDir::tempPath());
    return true;
}

// The two names are fixed once page 1 is left. Later steps open the databases again by these
// labels, and a change there would escape the checks that CmdNext_Click makes on page 1.
void Transfer::LblNom_Click(int index) {
    if (NumEtape > 1) {
        ui::Beep();
        return;
    }
    ui::FileRequest demande;
    demande.filter = QStringLiteral("Base de Donnée *.MDB|*.MDB");
    demande.fileName = LblNom[index]->text();
    demande.initDir = ModFonction::ExtraireChemin(demande.fileName);
    QString choisi;
    // The next show's database is normally a new file: its dialog takes a name that does not exist.
    const bool ok =
        index == 0 ? ui::dialogs().OpenFile(demande, choisi) : ui::dialogs().SaveFile(demande, choisi);
    if (ok && !choisi.isEmpty()) LblNom[index]->setText(choisi);
}

void Transfer::ChkTrie_Click() {
    // Ticking is one-way: the box is disabled once checked, so the user cannot take the choice
    // back in this window.
    if (ChkTrie->isChecked()) ChkTrie->setEnabled(false);
}

void Transfer::Fin() {
    DbOrigine.Close();
    if (FinProgramme) FinProgramme();
}

void Transfer::CmdQuit_Click() {
    // Etape5 is still on the call stack here, because the click arrives through its processEvents.
    // Calling Fin now would close DbOrigine under the running copy, so the flag is set and Etape5
    // calls Fin itself once the copy has stopped.
    if (enCopie_) {
        annule_ = true; // the copy stops at its next row, keeps nothing, and the program ends
        return;
    }
    Fin();
}

void Transfer::closeEvent(QCloseEvent* event) {
    if (enCopie_) {
        annule_ = true;
        // The close is refused for the same reason: the window must outlive the copy that writes
        // to its status and progress bars.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    Fin();
}

// On success DbOrigine stays open, read-only, on the checked file. A missing file, a different
// version and an error on opening each show a box and return false, which keeps the wizard on page
// 1.
bool Transfer::TestVersion(const QString& chemin) {
    if (!ModFonction::FichierExiste(chemin)) {
        Boite(QStringLiteral("Base d'origine n'existe pas\n") + chemin);
        return false;
    }
    try {
        DbOrigine.Close();
        DbOrigine = dao::DBEngine::OpenDatabase(chemin, false, true);
        const QString message = ModTransfert::MessageVersion(ModTransfert::VersionBase(DbOrigine), chemin);
        if (message.isEmpty()) return true;
        ui::PointeurNormal();
        Boite(message, ui::vbExclamation);
    } catch (...) {
        BoiteErreur(QStringLiteral("TestVersion"));
    }
    return false;
}

// Makes sure that the target exists: a file already there just has to open, and a missing one is
// created with the source's structure if the user agrees. False means that the calling step must
// not go on.
bool Transfer::TestBase2() {
    const QString cible = LblNom[1]->text();
    try {
        if (QFileInfo::exists(cible)) {
            dao::DBEngine::OpenDatabase(cible).Close();
            return true;
        }
    } catch (...) {
        BoiteErreur(QStringLiteral("TestBase2"));
        return false;
    }
    if (ui::dialogs().MsgBox(QStringLiteral("La base de donnée\n") + cible +
                                 QStringLiteral("\nn'existe pas\nCréation"),
                             ui::vbQuestion + ui::vbYesNo, QString()) != ui::vbYes) {
        // A refusal takes the wizard one page back: from page 2 to page 1, where the name can be
        // changed, and from 4 to 3.
        NumEtape = qMax(1, NumEtape - 1);
        if (NumEtape == 1) Frame1->hide();
        CmdPrevious->setEnabled(false);
        return false;
    }
    const QString copie = APIINI::GetINIString(QStringLiteral("TransfertCopie"), QStringLiteral("Copie"));
    // The comparison is case-sensitive, so even "copie" blocks the creation. The default value
    // allows it.
    if (copie != QLatin1String("Copie")) {
        Boite(QStringLiteral("La clé TransfertCopie du fichier ") + FichierIni + QStringLiteral(" vaut « ") +
                  copie + QStringLiteral(" » : la base de donnée n'est pas créée"),
              ui::vbExclamation);
        return false;
    }
    try {
        ui::Sablier sablier;
        ModTransfert::CopieBase(LblNom[0]->text(), cible);
        Stb->showMessage(QStringLiteral("Base de donnée créé"));
        return true;
    } catch (...) {
        BoiteErreur(QStringLiteral("CopieBase"));
        return false;
    }
}

// NumEtape is raised before the step runs, so the step can set it back on failure. The button
// states at the end are computed from the number it left there.
void Transfer::CmdNext_Click() {
    if (NumEtape == 1) {
        // The copy deletes the target's rows before filling it, so both names must not lead to one
        // file.
        if (ModTransfert::MemeFichier(LblNom[0]->text(), LblNom[1]->text())) {
            Boite(QStringLiteral("Les deux bases de données doivent etre différentes"));
            return;
        }
        if (!TestVersion(LblNom[0]->text())) return;
    }
    ++NumEtape;
    // Sorting by name renumbers the races and leaves the categories alone, so the re-coding page
    // is skipped and one click goes from page 1 to page 3. Arbre is emptied so that no code given
    // on an earlier visit to page 2 reaches the copy's map.
    if (NumEtape == 2 && ChkTrie->isChecked()) {
        List1->clear();
        List2->clear();
        List1->hide();
        List2->hide();
        Trv1->clear();
        Trv2->clear();
        Trv1->hide();
        Trv2->hide();
        Arbre.clear();
        NumEtape = 3;
    }
    switch (NumEtape) {
    case 2:
        Frame1->show();
        Etape2();
        break;
    case 3:
        // The lists are refilled first because Etape4 builds its tree from them. When Etape4
        // reports collisions the wizard falls back to page 2, where the codes can be changed.
        Etape3();
        if (Etape4()) {
            Frame1->setEnabled(false);
            CmdNext->setText(QStringLiteral("Terminer"));
        } else {
            NumEtape = 2;
        }
        break;
    case 4:
        // The next show's database must be there, whatever the option: a refused creation stops here.
        if (!TestBase2()) {
            // TestBase2 disables CmdPrevious when the creation is refused, and the return skips
            // the button lines below, so the state of page 3 is restored by hand.
            NumEtape = 3;
            CmdPrevious->setEnabled(true);
            return;
        }
        Etape5();
        break;
    default:
        break;
    }
    CmdNext->setEnabled(NumEtape != 4);
    CmdPrevious->setEnabled(NumEtape > 1);
}

// Going back from page 3 to page 2 keeps the codes given so far in Arbre. Going back to page 1
// loses them, since Etape2 loads the tree again on the next entry.
void Transfer::CmdPrevious_Click() {
    Stb->clearMessage();
    NumEtape = qMax(1, NumEtape - 1);
    CmdPrevious->setEnabled(NumEtape > 1);
    CmdNext->setEnabled(true);
    if (NumEtape == 1) {
        Frame1->hide();
        CmdNext->setText(QStringLiteral("&Suivant"));
    }
    if (NumEtape == 2) {
        Frame1->setEnabled(true);
        CmdNext->setText(QStringLiteral("&Suivant"));
        Trv2->hide();
    }
    if (NumEtape == 3) CmdNext->setText(QStringLiteral("Terminer"));
}

void Transfer::Etape2() {
    if (!TestBase2()) return;
    try {
        DbOrigine.Close();
        DbOrigine = dao::DBEngine::OpenDatabase(LblNom[0]->text(), false, true);
        Arbre = ModRecodage::ChargeArbre(DbOrigine);
        // An empty tree is raised as an error so that it takes the same way as a failed read: a
        // box, then page 1.
        if (Arbre.empty()) dao::Raise(3021);
    } catch (...) {
        BoiteErreur(QStringLiteral("Etape2"));
        NumEtape = 1;
        Frame1->hide();
        return;
    }
    Trv1->clear();
    QTreeWidgetItem* categorie = nullptr;
    for (int i = 0; i < static_cast<int>(Arbre.size()); ++i) {
        const ModRecodage::Noeud& n = Arbre[i];
        // A group hangs under the last category met, so Arbre has to list a category before its
        // groups. A group met before the first category becomes a top-level item.
        auto* item = n.Categorie || !categorie ? new QTreeWidgetItem(Trv1) : new QTreeWidgetItem(categorie);
        item->setText(0, ModRecodage::Texte(n));
        item->setData(0, RoleNoeud, i);
        if (n.Categorie) categorie = item;
    }
    Trv1->expandAll();
    Trv1->show();
    List1->show();
    List2->show();
    Etape3();
}

void Transfer::Etape3() {
    List1->clear();
    List2->clear();
    for (const ModRecodage::Noeud& n : Arbre) {
        auto* item = new QListWidgetItem(ModRecodage::Texte(n));
        item->setData(Qt::UserRole, n.Ancien);
        (n.Categorie ? List1 : List2)->addItem(item);
    }
}

// Builds the preview of the new tree from the two lists. If Collisions reports something, the user
// gets the report and Trv2 is not shown.
bool Transfer::Etape4() {
    Trv2->clear();
    List1->show();
    List2->show();
    for (int i = 0; i < List1->count(); ++i) {
        const QString texte = List1->item(i)->text();
        auto* categorie = new QTreeWidgetItem(Trv2, QStringList(texte));
        // A group goes under the category whose text starts with the same character: an entry
        // starting with B is placed under category B, wherever it stood in the old tree.
        for (int j = 0; j < List2->count(); ++j)
            if (List2->item(j)->text().left(1) == texte.left(1))
                new QTreeWidgetItem(categorie, QStringList(List2->item(j)->text()));
    }
    Trv2->expandAll();
    const QStringList rapport = ModRecodage::Collisions(Arbre);
    if (!rapport.isEmpty()) {
        Boite(rapport.join(QLatin1Char('\n')));
        return false;
    }
    Trv2->show();
    Trv2->raise();
    return true;
}

// Opens the editing frame for the clicked node. Frame1 and both navigation buttons stay disabled
// until CmdOk_Click accepts a code or CmdAnn_Click closes the frame, so neither the page nor
// NoeudChoisi changes while a code is being typed.
void Transfer::Trv1_NodeClick(QTreeWidgetItem* node) {
    if (NumEtape != 2 || !Frame1->isEnabled() || !node) return;
    NoeudChoisi = node->data(0, RoleNoeud).toInt();
    if (NoeudChoisi < 0 || NoeudChoisi >= static_cast<int>(Arbre.size())) return;
    const ModRecodage::Noeud& n = Arbre[NoeudChoisi];
    Frame2->show();
    Frame2->raise();
    Frame1->setEnabled(false);
    CmdNext->setEnabled(false);
    CmdPrevious->setEnabled(false);
    // A category code has at most one character and a group code at most two.
    TxtCat->setMaxLength(n.Categorie ? 1 : 2);
    TxtCat->setText(n.Ancien);
    LblCat->setText(n.Nom);
    TxtCat->setFocus();
    TxtCat->selectAll();
}

// Recode decides whether the typed code is accepted. If it refuses, the frame stays open for
// another try and the displayed trees and lists are left alone.
void Transfer::CmdOk_Click() {
    if (!ModRecodage::Recode(Arbre, NoeudChoisi, TxtCat->text())) {
        Stb->showMessage(QStringLiteral("Longeur catégorie invalide"));
        return;
    }
    // The tree shows the new codes: the node and, for a category, its race groups.
    for (QTreeWidgetItemIterator it(Trv1); *it; ++it) {
        const int i = (*it)->data(0, RoleNoeud).toInt();
        (*it)->setText(0, ModRecodage::Texte(Arbre[i]));
    }
    Etape3();
    // The new code is already in Arbre, so the cancel handler undoes nothing here; it closes the
    // frame and frees the buttons.
    CmdAnn_Click();
}

void Transfer::CmdAnn_Click() {
    Stb->clearMessage();
    Frame2->hide();
    Frame1->setEnabled(true);
    CmdNext->setEnabled(true);
    CmdPrevious->setEnabled(true);
}

// Runs the copy inside the event handler. The callback updates the display, lets events in and
// answers false to stop, which makes the copy throw Annulation. There are three ways out: a
// cancelled copy ends the program, a failed one returns to page 3, and a finished one records the
// new database before ending the program.
void Transfer::Etape5() {
    ui::Sablier sablier;
    CmdNext->setEnabled(false);
    CmdPrevious->setEnabled(false);
    const QString cible = LblNom[1]->text();
    ModTransfert::Options options;
    options.TrieParNom = ChkTrie->isChecked();
    options.Carte = ModRecodage::CarteDe(Arbre);
    QStringList avertissements;
    bool fait = false;
    // Set before the first processEvents, so that a click on quit or close during the copy finds
    // the flag up.
    enCopie_ = true;
    annule_ = false;
    Gag1->setValue(0);
    Gag1->show();
    try {
        DbOrigine.Close();
        DbOrigine = dao::DBEngine::OpenDatabase(LblNom[0]->text(), false, true);
        // Nobody else works in the next show's database while it is refilled.
        dao::Database copie = dao::DBEngine::OpenDatabase(cible, true);
        avertissements =
            ModTransfert::Etape5(DbOrigine, copie, options, [this](const QString& statut, float pourcent) {
                if (Stb->currentMessage() != statut) Stb->showMessage(statut);
                Gag1->setValue(static_cast<int>(pourcent));
                QCoreApplication::processEvents();
                return !annule_;
            });
        copie.Close();
        // Reached after Close, so an error while closing the target also counts as a failed copy.
        fait = true;
    } catch (const ModTransfert::Annulation&) {
    } catch (...) {
        ui::PointeurNormal();
        Boite(ModGestionErr::TexteErreurOutil(ModGestionErr::ErreurCourante(), false), ui::vbExclamation,
              QStringLiteral("Etape5"));
    }
    enCopie_ = false;
    DbOrigine.Close();
    if (annule_) {
        Fin();
        return;
    }
    if (!fait) {
        // Nothing was kept: the wizard stands on its last page before the copy again.
        Gag1->hide();
        NumEtape = 3;
        CmdNext->setEnabled(true);
        CmdPrevious->setEnabled(true);
        return;
    }
    for (const QString& a : avertissements) Boite(a);
    ui::PointeurNormal();
    // The Fichier entry is changed after a finished copy, so a failed or cancelled one leaves the
    // settings on the old database. If this write fails, the copy is kept and the user is told.
    if (!APIINI::WriteINIString(SectionIni, QStringLiteral("Fichier"), cible, FichierIni)) {
        Boite(QStringLiteral("La nouvelle base de donnée n'a pas pu être inscrite dans ") + FichierIni +
                  QStringLiteral(" :\n") + cible,
              ui::vbExclamation);
    }
    Boite(QStringLiteral("Fin du transfert de la base de donnée"));
    Fin();
}

} // namespace transfert
