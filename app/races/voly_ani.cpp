/*
 * Shows the races as a tree beside a frame for one race, and hands saves, deletions, code changes
 * and bulk changes to the VolyraRaces functions, whose refusals it displays. Charge_Liste rebuilds
 * the tree from the options that SelectionCourante reads; a click on a race goes through
 * ChargeFiche, which opens the frame and locks the list until CmdAnn_Click closes it. noeuds_
 * finds a tree item by its key and cleCourante_ is the key of the chosen race, so both must follow
 * when a node is added, removed or given another code. After a save only the node concerned is
 * changed, without a reload.
 */
#include "app/races/voly_ani.h"

#include "app/races/liste.h"
#include "app/tables/lignes.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/fin.h"
#include "core/app/impression.h"
#include "core/app/progression.h"
#include "core/app/saisie.h"
#include "core/app/tables.h"
#include "core/common/chaines.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/ui/controles.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

using namespace VolyraRaces;
using namespace ui;
using ModVOLYRA::Db;
using ModVOLYRA::Message;

Voly_Ani::Voly_Ani(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Window);
    // Creates the widgets, so it has to come before the lines that use them.
    Dessine();
    Charge_Langue();
    // Both frames must be hidden before Charge runs, because it leaves the tree unfilled when it
    // finds one of them open.
    FrameAnimaux->hide();
    FrameAle->hide();
    TxtCode->clear();
    DossierImage = ModFonction::AjouteBackslash(MonDossierJob);
    Charge();
}

void Voly_Ani::Charge() {
    // The sizes as the tables window left them: a size created there is offered here at once.
    ModVOLYRA::Garde(QStringLiteral("Voly_Ani.Form_Load"), [this] {
        // The box takes the first item as its text when it is filled again, so what stood there is
        // kept aside and put back afterwards.
        const QString tape = CmbTaille->currentText();
        CmbTaille->clear();
        for (const auto& l : VolyraTables::ListeLignes(Db, QStringLiteral("TC")))
            CmbTaille->addItem(l.Arg + QStringLiteral(" - ") + l.Txt);
        CmbTaille->setEditText(tape);
    });
    // A record or order frame left open keeps its tree and what was typed.
    if (!FrameAnimaux->isHidden() || !FrameAle->isHidden()) return;
    // The stored sort option; a missing row is created with "C".
    const bool parNom =
        ModVOLYRA::LitTables(QStringLiteral("PM"), QStringLiteral("TriAnimaux"), 0, QStringLiteral("C"))
            .toString() != QLatin1String("C");
    OptTri[parNom ? 1 : 0]->setChecked(true);
    // setChecked alone sends no clicked signal. The click does, and its handler fills the tree and
    // writes the option back.
    OptTri[parNom ? 1 : 0]->click();
}

// Positions and sizes are in twips, the unit that resizeEvent also converts to.
void Voly_Ani::Dessine() {
    ui::Forme(this).Fenetre("Voly_Ani", QString(), 12000, 8500);
    Frame2 = Cadre(this, "Frame2", QStringLiteral("Trie Liste Animaux"), 120, 60, 2160, 615);
    OptTri[0] = Option(Frame2, "OptTri_0", QStringLiteral("Par Code"), 60, 300, 990);
    OptTri[1] = Option(Frame2, "OptTri_1", QStringLiteral("Par Nom"), 1140, 300, 960);
    Frame3 = Cadre(this, "Frame3", QStringLiteral("Tri Aléatoire"), 2300, 60, 2200, 615);
    const char* ale[] = {"Non", "Oui", "Tous"};
    for (int i = 0; i < 3; ++i)
        OptSelAle[static_cast<size_t>(i)] = Option(Frame3, QStringLiteral("OptSelAle_%1").arg(i),
                                                   QString::fromLatin1(ale[i]), 60 + 700 * i, 300, 680);
    OptSelAle[0]->setStyleSheet(QStringLiteral("color: rgb(0, 128, 0)"));
    OptSelAle[1]->setStyleSheet(QStringLiteral("color: rgb(0, 0, 192)"));
    // Checked before the signals are connected, and setChecked sends no clicked in any case, so no
    // list is loaded from here.
    OptSelAle[2]->setChecked(true);
    FrameGroupe = Cadre(this, "FrameGroupe", QStringLiteral("Regroupement"), 4600, 60, 2000, 615);
    OptGroupe[0] = Option(FrameGroupe, "OptGroupe_0", QStringLiteral("N° Ordre"), 60, 300, 950);
    OptGroupe[1] = Option(FrameGroupe, "OptGroupe_1", QStringLiteral("Taille"), 1095, 300, 850);
    OptGroupe[0]->setChecked(true);
    FrameFiltre = Cadre(this, "FrameFiltre", QStringLiteral("Filtre nom"), 6700, 60, 4300, 615);
    for (int i = 0; i < 3; ++i) {
        // A reference to the slot in the array, so that assigning z stores the new field there.
        QLineEdit*& z = TxtFiltre[static_cast<size_t>(i)];
        z = Zone(FrameFiltre, i == 0 ? QStringLiteral("TxtFiltre") : QStringLiteral("TxtFiltre%1").arg(i + 1),
                 60 + 1400 * i, 260, 1350, 285);
        // A typed filter does not change the tree until Enter is pressed or another control
        // reloads the list.
        connect(z, &QLineEdit::returnPressed, this, &Voly_Ani::Charge_Liste);
    }
    CmdReLoad = Bouton(this, "CmdReLoad", QStringLiteral("Recharge"), 120, 720, 1200, 315);
    CmdNew = Bouton(this, "CmdNew", QStringLiteral("&Nouveau"), 1400, 720, 1200, 315);
    CmdListe = Bouton(this, "CmdListe", QStringLiteral("&Liste"), 2680, 720, 1200, 315);
    CmdAle = Bouton(this, "CmdAle", QStringLiteral("Aléatoire/Ordre"), 3960, 720, 1500, 315);
    Trv = ui::Forme(this).Ajoute<QTreeWidget>("Trv", 120, 1080, 6000, 6500);
    Trv->setHeaderHidden(true);
    Trv->setEditTriggers(QAbstractItemView::NoEditTriggers); // node texts cannot be edited
    Trv->installEventFilter(this);
    CmdFermer = Bouton(this, "CmdFermer", QStringLiteral("&Fermer"), 8385, 7585, 1335, 615);
    CmdQuit = Bouton(this, "CmdQuit", QStringLiteral("&Quitter"), 10185, 7585, 1335, 615);
    dessineFiche();
    dessineAle();

    // clicked is used because toggled would be sent by both buttons of the pair, the one going off
    // and the one coming on, and the list would be loaded twice.
    for (QRadioButton* o : {OptTri[0], OptTri[1]})
        connect(o, &QRadioButton::clicked, this, [this] {
            Charge_Liste();
            // The choice is stored as "N" or "C", the value that Charge reads back.
            ModVOLYRA::Garde(QStringLiteral("Voly_Ani.OptTri_Click"), [this] {
                ModVOLYRA::EcritTables(QStringLiteral("PM"), QStringLiteral("TriAnimaux"),
                                       OptTri[1]->isChecked() ? QStringLiteral("N") : QStringLiteral("C"), 0,
                                       false);
            });
        });
    for (QRadioButton* o : {OptGroupe[0], OptGroupe[1], OptSelAle[0], OptSelAle[1], OptSelAle[2]})
        connect(o, &QRadioButton::clicked, this, &Voly_Ani::Charge_Liste);
    connect(CmdReLoad, &QPushButton::clicked, this, &Voly_Ani::Charge_Liste);
    connect(CmdNew, &QPushButton::clicked, this, &Voly_Ani::CmdNew_Click);
    connect(CmdListe, &QPushButton::clicked, this, &Voly_Ani::CmdListe_Click);
    connect(CmdAle, &QPushButton::clicked, this, &Voly_Ani::CmdAle_Click);
    connect(CmdFermer, &QPushButton::clicked, this, &Voly_Ani::CmdFermer_Click);
    connect(CmdQuit, &QPushButton::clicked, this, [] { ModVOLYRA::FinProgramme(); });
    connect(Trv, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) {
        const QString cle = n->data(0, Qt::UserRole).toString();
        // Only race nodes have a key that begins with K; "K110101" leads to code 110101. Group
        // nodes have no record to open.
        if (!cle.startsWith(QLatin1Char('K'))) return;
        ChargeFiche(cle.mid(1));
        cleCourante_ = cle;
    });
}

void Voly_Ani::dessineFiche() {
    FrameAnimaux = Cadre(this, "FrameAnimaux", QStringLiteral("Modification"), 3700, 1080, 5400, 6135);
    QWidget* f = FrameAnimaux;
    Etiquette(f, QStringLiteral("Code"), 120, 300, 1000, 255);
    TxtCode = Zone(f, "TxtCode", 1200, 280, 900, 285, 6);
    // Enter (13) goes past the digit filter, as the returnPressed handler below acts on it.
    FiltreTouches(TxtCode, [](int& t) { return t == 13 ? t : ModVOLYRA::FiltreChiffre(t); });
    connect(TxtCode, &QLineEdit::textChanged, this, &Voly_Ani::TxtCode_Change);
    connect(TxtCode, &QLineEdit::returnPressed, this, [this] {
        // Enter has two meanings here. When a race is being created the name field is enabled and
        // gets the focus. During a code change DeProtegeNom(false) has disabled it, and Enter then
        // confirms the new code as the button would.
        if (TxtNom[1]->isEnabled()) {
            TxtNom[1]->setFocus();
        } else if (CmdCode->property("tag").toString().compare(QLatin1String("Save"), Qt::CaseInsensitive) ==
                       0 &&
                   CmdCode->isEnabled() && CmdCode->isVisible()) {
            CmdCode_Click();
        }
    });
    // Two characters at most: CodePropose puts them in place of the first digits of the code.
    TxtNewCode = Zone(f, "TxtNewCode", 2200, 280, 500, 285, 2);
    TxtNewCode->hide();
    CmdCode = Bouton(f, "CmdCode", QStringLiteral("&Changer Code"), 2800, 250, 1400, 345);
    LblCat[1] = Etiquette(f, QString(), 120, 640, 5000, 255, "LblCat_1");
    LblCat[2] = Etiquette(f, QString(), 120, 920, 5000, 255, "LblCat_2");
    // The name fields are counted from 1 to 4, while the names of a Fiche are counted from 0; the
    // loops that copy between them shift by one.
    for (int i = 1; i <= 4; ++i) {
        Etiquette(f, QStringLiteral("Nom"), 120, 1240 + 380 * (i - 1), 1000, 255);
        TxtNom[static_cast<size_t>(i)] =
            Zone(f, QStringLiteral("TxtNom_%1").arg(i), 1200, 1220 + 380 * (i - 1), 4000, 285, 40);
        connect(TxtNom[static_cast<size_t>(i)], &QLineEdit::returnPressed, this,
                [this] { CmbTaille->setFocus(); });
    }
    Etiquette(f, QStringLiteral("Taille"), 120, 2800, 1000, 255);
    CmbTaille = ui::Forme(f).Ajoute<QComboBox>("CmbTaille", 1200, 2780, 3000, 315);
    // Editable because ChargeFiche sets the text itself, even for a size that is no longer in the
    // list. EnregistreRace checks the size when the race is saved.
    CmbTaille->setEditable(true);
    auto* trie = Cadre(f, "Frame1", QStringLiteral("Trie Aléatoire"), 120, 3200, 2400, 615);
    OptTrie[0] = Option(trie, "OptTrie_0", QStringLiteral("Non"), 100, 300, 900);
    OptTrie[1] = Option(trie, "OptTrie_1", QStringLiteral("Oui"), 1100, 300, 900);
    Etiquette(f, QStringLiteral("N° Ordre"), 2700, 3400, 1000, 255);
    TxtChampion = Zone(f, "TxtChampion", 3700, 3380, 700, 285, 4);
    TxtChampion->setText(QStringLiteral("0"));
    FiltreTouches(TxtChampion, [](int& t) { return ModFonction::FiltreDecimal(t, false, false); });
    Image1 = ui::Forme(f).Ajoute<QLabel>("Image1", 120, 3950, 1815, 1815);
    Image1->setFrameShape(QFrame::Box);
    // A QLabel has no clicked signal, so eventFilter picks up the mouse release.
    Image1->installEventFilter(this);
    CmdImage = Bouton(f, "CmdImage", QStringLiteral("Choix Image"), 2100, 3950, 1400, 345);
    CmdValide = Bouton(f, "CmdValide", QStringLiteral("&Valider"), 3700, 4500, 1400, 345);
    CmdAnn = Bouton(f, "CmdAnn", QStringLiteral("&Annuler"), 3700, 4900, 1400, 345);
    CmdDel = Bouton(f, "CmdDel", QStringLiteral("&Supprimer"), 3700, 5300, 1400, 345);
    connect(CmdImage, &QPushButton::clicked, this, &Voly_Ani::CmdImage_Click);
    connect(CmdValide, &QPushButton::clicked, this, &Voly_Ani::CmdValide_Click);
    connect(CmdAnn, &QPushButton::clicked, this, &Voly_Ani::CmdAnn_Click);
    connect(CmdDel, &QPushButton::clicked, this, &Voly_Ani::CmdDel_Click);
    connect(CmdCode, &QPushButton::clicked, this, &Voly_Ani::CmdCode_Click);
}

void Voly_Ani::dessineAle() {
    FrameAle = Cadre(this, "FrameAle", QStringLiteral("FrameAle"), 5280, 960, 5000, 3600);
    auto* f4 = Cadre(FrameAle, "Frame4", QStringLiteral("Trie aléatoire"), 120, 300, 4700, 1560);
    CmdMettre = Bouton(f4, "CmdMettre", QStringLiteral("Mettre"), 120, 300, 1200, 345);
    CmdRaz = Bouton(f4, "CmdRaz", QStringLiteral("Effacer"), 1440, 300, 1200, 345);
    // The warning stands on three lines in its 12 points.
    auto* l8 = Etiquette(
        f4,
        QStringLiteral("Ces deux options permettent d'Effacer ou de Mettre le trie aléatoire sur tout "
                       "les animaux."),
        120, 660, 4450, 840, "Label8");
    l8->setStyleSheet(QStringLiteral("color: red; font-weight: bold; font-size: 12pt"));
    auto* s2 = Cadre(FrameAle, "SSFrame2", QStringLiteral("Ordre"), 120, 1900, 4700, 800);
    Etiquette(s2, QStringLiteral("Nouveau N° Ordre"), 120, 340, 1600, 255, "Label7");
    TxtChampion2 = Zone(s2, "TxtChampion2", 1800, 320, 700, 285, 4);
    TxtChampion2->setText(QStringLiteral("0"));
    FiltreTouches(TxtChampion2, [](int& t) { return ModFonction::FiltreDecimal(t, false, false); });
    CmdChampion = Bouton(s2, "CmdChampion", QStringLiteral("Mettre"), 2700, 290, 1200, 345);
    CmdAleAnn = Bouton(FrameAle, "CmdAleAnn", QStringLiteral("Annuler"), 120, 2800, 1200, 345);
    Gag1 = ui::Forme(FrameAle).Ajoute<QProgressBar>("Gag1", 1440, 2850, 3300, 255);
    // DonneChampion reports its progress to this bar as a percentage.
    Gag1->setRange(0, 100);
    Gag1->hide();
    // CmdAleAnn_Click is also the normal way out after the work is done: it hides the frame and
    // enables the list again.
    connect(CmdMettre, &QPushButton::clicked, this, [this] {
        Trie_Aleatoire(true);
        CmdAleAnn_Click();
    });
    connect(CmdRaz, &QPushButton::clicked, this, [this] {
        Trie_Aleatoire(false);
        CmdAleAnn_Click();
    });
    connect(CmdChampion, &QPushButton::clicked, this, &Voly_Ani::CmdChampion_Click);
    connect(CmdAleAnn, &QPushButton::clicked, this, &Voly_Ani::CmdAleAnn_Click);
}

void Voly_Ani::Charge_Langue() {
    setWindowTitle(ModChaines::Chaine(205));
}

void Voly_Ani::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    ui::PointeurNormal();
    // Read at each showing, not in the constructor: CmdFermer_Click only hides the window, so the
    // same object may be shown again when the value has changed.
    CmdQuit->setEnabled(ModVOLYRA::AnimauxDepuisMenu);
}

void Voly_Ani::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    const int h = ui::Twips(height()), w = ui::Twips(width());
    if (isMinimized()) return;
    const QRect t = Trv->geometry();
    // With a window 8500 high and the tree at 1080, the tree gets 8500 - 1080 - 600 = 6820 and the
    // buttons stand at 8500 - 915 = 7585, their place in Dessine. Very low windows are left alone,
    // as the height computed for the tree would shrink to nothing.
    if (h > 2000) {
        ui::Forme::Deplace(Trv, ui::Twips(t.x()), ui::Twips(t.y()), ui::Twips(t.width()),
                           h - ui::Twips(t.y()) - 600);
        for (QPushButton* b : {CmdFermer, CmdQuit})
            ui::Forme::Deplace(b, ui::Twips(b->x()), h - 915, ui::Twips(b->width()), ui::Twips(b->height()));
    }
    if (w > 7000) {
        const int gauche = ui::Twips(t.x()), plusLarge = w - gauche - 100;
        int largeur = 6000;
        // Above 12000 the tree takes the width that the record frame leaves over. At 15000, with
        // the tree at 120 and the frame 5400 wide, that is 15000 - 5400 - 120 - 1000 = 8480. It
        // never goes below 6000.
        if (w > 12000)
            largeur =
                std::max(6000, std::min(plusLarge, w - ui::Twips(FrameAnimaux->width()) - gauche - 1000));
        ui::Forme::Deplace(Trv, gauche, ui::Twips(Trv->y()), largeur, ui::Twips(Trv->height()));
        int g = gauche + largeur + 500;
        // Keeps the right edge of the frame inside the window. At 12000 the frame would start at
        // 120 + 6000 + 500 = 6620 and end at 12020, so it is moved back to 6600.
        if (g + ui::Twips(FrameAnimaux->width()) > w) g = w - ui::Twips(FrameAnimaux->width());
        ui::Forme::Deplace(FrameAnimaux, g, ui::Twips(FrameAnimaux->y()), ui::Twips(FrameAnimaux->width()),
                           ui::Twips(FrameAnimaux->height()));
        // The buttons keep their distance from the right edge; their height in the window was
        // settled in the block above, so y is read back from them.
        ui::Forme::Deplace(CmdFermer, w - 3615, ui::Twips(CmdFermer->y()), 1335, 615);
        ui::Forme::Deplace(CmdQuit, w - 1815, ui::Twips(CmdQuit->y()), 1335, 615);
    }
}

bool Voly_Ani::eventFilter(QObject* o, QEvent* e) {
    if (o == Trv && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // The code is taken from the first six characters of the node text, so each place that
        // writes the text of a race node has to begin it with the code.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // The race last chosen, when its node is still in the tree.
            if (QTreeWidgetItem* n = NoeudCourant()) ChargeFiche(n->text(0).left(6));
            // The key is used up even when no race is chosen, so that Enter does not go on to the
            // tree or to the dialog.
            return true;
        }
    }
    if (o == Image1 && e->type() == QEvent::MouseButtonRelease) Image1_Click();
    return QDialog::eventFilter(o, e);
}

// ---- the tree

Selection Voly_Ani::SelectionCourante() const {
    // Read from the controls at each call and not kept from the last load: the tree, the printed
    // list and the bulk changes each follow the options as they stand at that moment.
    Selection s;
    s.tri = OptTri[1]->isChecked() ? Selection::ParNom : Selection::ParCode;
    s.groupe = OptGroupe[1]->isChecked() ? Selection::ParTaille : Selection::ParOrdre;
    s.aleatoire = OptSelAle[0]->isChecked()   ? Selection::AleNon
                  : OptSelAle[1]->isChecked() ? Selection::AleOui
                                              : Selection::AleTous;
    for (size_t i = 0; i < 3; ++i) s.filtres[i] = TxtFiltre[i]->text();
    return s;
}

void Voly_Ani::ajouteNoeud(const QString& cle, const QString& parent, const QString& texte, bool deplie,
                           const QColor& couleur) {
    // A key already present keeps its first node, text and place. Parents must be added before
    // their children, because a node whose parent is not found goes to the top level of the tree.
    if (noeuds_.contains(cle)) return;
    QTreeWidgetItem* p = noeuds_.value(parent);
    auto* n = p ? new QTreeWidgetItem(p) : new QTreeWidgetItem(Trv);
    n->setText(0, texte);
    // The click handler gets only the item, so the key is stored in it as well as in noeuds_.
    n->setData(0, Qt::UserRole, cle);
    if (couleur.isValid()) n->setForeground(0, couleur);
    // Comes after the item has been put in the tree, since an item outside a tree cannot be
    // expanded.
    n->setExpanded(deplie);
    noeuds_.insert(cle, n);
}

void Voly_Ani::Charge_Liste() {
    int nombre = 0;
    bool fini = false;
    {
        const QString legende = QStringLiteral("Charge Liste Animaux");
        ModVOLYRA::EnProgression progression(this, legende, legende);
        // Clearing the tree deletes its items and leaves the pointers in noeuds_ dangling, so the
        // map and the chosen key are emptied together with it.
        Trv->clear();
        noeuds_.clear();
        cleCourante_.clear();
        std::vector<VolyraRaces::Noeud> arbre;
        fini = ModVOLYRA::Garde(QStringLiteral("Voly_Ani.Charge_Liste"), [&] {
            arbre = ArbreRaces(Db, SelectionCourante(), nombre, [&](int lues, int total) {
                progression.Avance(lues, total);
                // A false answer ends the build after the race just read. The nodes made up to
                // then are still put in the tree, and nombre counts only their races.
                return !AnnuleTraitement;
            });
        });
        // Without the test on fini, a read that failed would be announced as a selection without
        // races.
        if (fini && nombre == 0) {
            ajouteNoeud(QStringLiteral("R"), QString(), QStringLiteral("Animaux"), true);
            Message(QStringLiteral("Aucune race trouvé pour cette sélection"));
        }
        // Relies on ArbreRaces returning each group before the nodes that belong to it.
        for (const VolyraRaces::Noeud& n : arbre) ajouteNoeud(n.cle, n.parent, n.texte, n.deplie, n.couleur);
    }
    // Stands outside the inner block, so the progress display has ended before the title is set.
    if (fini && nombre > 0)
        setWindowTitle(QStringLiteral("Maintenance Animaux %1 races chargées").arg(nombre));
}

// False as well for a key that is not in the tree, so the caller needs one test only.
bool Voly_Ani::NoeudAvecFils(const QString& cle) const {
    const QTreeWidgetItem* n = noeuds_.value(cle);
    return n && n->childCount() > 0;
}

// Null when no race has been chosen or its node is gone; each caller tests for that.
QTreeWidgetItem* Voly_Ani::NoeudCourant() const {
    return cleCourante_.isEmpty() ? nullptr : noeuds_.value(cleCourante_);
}

// Switched off while the record frame is open. A reload would drop the nodes and the chosen key,
// which a save, a deletion or a code change still has to update.
void Voly_Ani::verrouListe(bool actif) {
    for (QWidget* w : std::initializer_list<QWidget*>{Trv, Frame2, Frame3, FrameGroupe, FrameFiltre, CmdNew,
                                                      CmdReLoad, CmdListe, CmdAle})
        w->setEnabled(actif);
}

// ---- the record frame

void Voly_Ani::TxtCode_Change() {
    // The categories are looked up only when the text has exactly one or two characters, so typing
    // a code digit by digit fills the first label and then the second. A longer code leaves both
    // as they are.
    const QString code = TxtCode->text();
    auto libelle = [&](QLabel* l, const QString& c) {
        if (const auto nom = NomCategorie(Db, c)) {
            l->setText(*nom);
        } else {
            l->setText(QStringLiteral("Catégorie ") + c + QStringLiteral(" non trouvé"));
            ModVOLYRA::Bip();
        }
    };
    ModVOLYRA::Garde(QStringLiteral("Voly_Ani.TxtCode_Change"), [&] {
        if (code.isEmpty()) {
            LblCat[1]->clear();
            LblCat[2]->clear();
        } else if (code.size() == 1) {
            // Going back from two digits to one must remove the name of the race group, which no
            // longer applies.
            LblCat[2]->clear();
            libelle(LblCat[1], code);
        } else if (code.size() == 2) {
            libelle(LblCat[2], code);
        }
    });
}

void Voly_Ani::ChargeFiche(const QString& code) {
    TxtNom[2]->clear();
    // Sets 1, then 11, then 110101, since TxtCode_Change looks up the categories only at lengths
    // one and two. Setting the whole code at once would leave both labels unfilled.
    for (int n : {1, 2, 6}) TxtCode->setText(code.left(n));
    std::optional<Race> r;
    if (!ModVOLYRA::Garde(QStringLiteral("Voly_Ani.ChargeFiche"), [&] { r = LitRace(Db, TxtCode->text()); }))
        return;
    // The tree may be older than the database: a race deleted since the last load still has its
    // node.
    if (!r) {
        Message(QStringLiteral("Animal n'existe plus"));
        return;
    }
    for (int i = 0; i < static_cast<int>(r->ChampsNuls.size()); ++i)
        Message(QStringLiteral("Au moins 1 champs est vide, validez cette race pour corriger l'erreur"));
    const QString noms[] = {r->Nom, r->Nom2, r->Nom3, r->Nom4};
    for (size_t i = 0; i < 4; ++i) TxtNom[i + 1]->setText(noms[i]);
    // A missing order number is shown as empty, not as 0. EnregistreRace refuses an empty one, so
    // the user has to enter a value before the race can be saved.
    TxtChampion->setText(r->ChampsNuls.contains(QStringLiteral("Champion")) ? QString()
                                                                            : QString::number(r->Champion));
    const auto taille = VolyraTables::LitLigne(Db, QStringLiteral("TC"), r->Taille);
    CmbTaille->setEditText(r->Taille + QStringLiteral(" - ") + (taille ? taille->Txt : QString()));
    OptTrie[r->Tri ? 1 : 0]->setChecked(true);
    CheminImage = r->Image;
    // A path of one character or none counts as no picture.
    if (CheminImage.size() > 1)
        ChargeImage();
    else
        Image1->hide();
    ModeCreation = false;
    // The code under which the row is stored. CmdCode_Click needs it as the old code once TxtCode
    // has been edited.
    CodeInitial = TxtCode->text();
    // In change mode the code can be edited only through CmdCode, since a new code has to be
    // carried to the cages as well.
    TxtCode->setEnabled(false);
    FrameAnimaux->setTitle(QStringLiteral("Modification"));
    FrameAnimaux->show();
    FrameAnimaux->raise();
    DeProtegeNom(true);
    CmdCode->setEnabled(true);
    CmdCode->show();
    CmdCode->setText(QStringLiteral("&Change Code"));
    CmdCode->setProperty("tag", QStringLiteral("Code"));
    TxtNewCode->hide();
    // Kept for the end of a code change, when CmdDel has to return to this state.
    supprimable_ = CagesDeRace(Db, r->CodeAni) == 0;
    // Has to follow DeProtegeNom(true), which enables CmdDel for any race.
    CmdDel->setEnabled(supprimable_);
    verrouListe(false);
    // While the frame is open Escape cancels the record instead of closing the window;
    // CmdAnn_Click takes the shortcut away again.
    CmdAnn->setShortcut(QKeySequence(Qt::Key_Escape));
    TxtNom[1]->setFocus();
}

void Voly_Ani::ChargeImage() {
    // Only a file that holds a readable picture is opened; otherwise the path stays as it is.
    QImageReader lecteur(CheminImage);
    const QImage image = QFileInfo(CheminImage).isFile() ? lecteur.read() : QImage();
    if (image.isNull()) {
        Image1->hide();
        return;
    }
    QPixmap p = QPixmap::fromImage(image);
    const int cote = ui::Pixels(1815);
    // Fits the picture into the square with its proportions kept: for a side of 100 pixels, 400 by
    // 300 becomes 100 by 75.
    if (p.height() > cote) p = p.scaled(cote, cote, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    Image1->setPixmap(p);
    Image1->resize(p.height() > cote ? QSize(cote, cote) : p.size());
    Image1->show();
    // The next choice of a picture starts in this folder. It is reached only for a picture that
    // could be read, so a wrong path does not change the starting folder.
    DossierImage = ModFonction::ExtraireChemin(CheminImage);
}

void Voly_Ani::Image1_Click() {
    // The file may have gone since the record was loaded. format() is empty for a file that Qt
    // does not recognise as a picture, and no window is opened then.
    if (!ModFonction::FichierExiste(CheminImage) || QImageReader(CheminImage).format().isEmpty()) return;
    auto* fenetre = new QLabel;
    // The label has no parent that would delete it, so closing its window has to free it.
    fenetre->setAttribute(Qt::WA_DeleteOnClose);
    fenetre->setObjectName(QStringLiteral("frmImage"));
    fenetre->setWindowTitle(CheminImage);
    fenetre->setPixmap(QPixmap(CheminImage));
    fenetre->showMaximized();
}

// Passing true also enables CmdDel, so callers that must keep deletion off set it again
// afterwards. The state of the first name field also decides what Enter does in TxtCode.
void Voly_Ani::DeProtegeNom(bool actif) {
    for (QWidget* w : std::initializer_list<QWidget*>{TxtNom[1], TxtNom[2], CmbTaille, CmdValide, CmdDel,
                                                      OptTrie[0], OptTrie[1]})
        w->setEnabled(actif);
}

void Voly_Ani::CmdNew_Click() {
    for (int i = 1; i <= 4; ++i) TxtNom[static_cast<size_t>(i)]->clear();
    // Clearing the code empties both category labels too, through TxtCode_Change.
    TxtCode->clear();
    CmbTaille->setEditText(QString());
    ModeCreation = true;
    // A new race has no stored code yet.
    CodeInitial.clear();
    OptTrie[0]->setChecked(true);
    FrameAnimaux->setTitle(QStringLiteral("Création"));
    FrameAnimaux->show();
    FrameAnimaux->raise();
    verrouListe(false);
    DeProtegeNom(true);
    // There is nothing to delete before the first save; this comes after DeProtegeNom(true), which
    // has just enabled the button.
    CmdDel->setEnabled(false);
    supprimable_ = false;
    TxtCode->setEnabled(true);
    // While a race is being created the code is typed directly, so the separate code change has no
    // use.
    CmdCode->hide();
    CheminImage.clear();
    Image1->hide();
    CmdAnn->setShortcut(QKeySequence(Qt::Key_Escape));
    TxtCode->setFocus();
}

// Closes the frame and unlocks the list. Completed saves and deletions end here as well, so
// nothing in it may depend on the input having been dropped.
void Voly_Ani::CmdAnn_Click() {
    TxtNewCode->hide();
    FrameAnimaux->hide();
    verrouListe(true);
    CmdAnn->setShortcut(QKeySequence());
    Trv->setFocus();
}

void Voly_Ani::CmdImage_Click() {
    ui::FileRequest demande;
    demande.title = QStringLiteral("Titre");
    demande.initDir = DossierImage;
    demande.filter = QStringLiteral("Images|*.Bmp;*.Jpg;*.Wmf;*.Gif|Tous les fichiers (*.*)|*.*");
    QString choisi;
    // A cancelled choice gives an empty path: ChargeImage then hides the picture, and the next
    // save stores the race without one.
    if (!ui::dialogs().OpenFile(demande, choisi)) choisi.clear();
    CheminImage = choisi;
    ChargeImage();
}

// Passes the texts on as typed and leaves the checks to EnregistreRace. After an error or a
// refusal it returns false and the frame stays open with the input, so it can be corrected.
bool Voly_Ani::CmdValide_Click() {
    Fiche f;
    f.CodeAni = TxtCode->text();
    for (size_t i = 0; i < 4; ++i) f.Noms[i] = TxtNom[i + 1]->text();
    f.Taille = CmbTaille->currentText();
    f.Champion = TxtChampion->text();
    f.Tri = OptTrie[1]->isChecked();
    f.Image = CheminImage;
    ResultatSauve res;
    if (!ModVOLYRA::Garde(QStringLiteral("Voly_Ani.CmdValide_Click"),
                          [&] { res = EnregistreRace(Db, f, ModeCreation); }))
        return false;
    if (!res.message.isEmpty()) {
        Message(res.message);
        return false;
    }
    // Begins with the code, from which eventFilter opens the race again.
    QString texte = f.CodeAni + QStringLiteral(" - ") + f.Noms[0].trimmed();
    if (!f.Noms[1].isEmpty()) texte += QStringLiteral(" - ") + f.Noms[1];
    if (ModeCreation) {
        const bool parNom = OptTri[1]->isChecked();
        const QString tri = parNom ? f.Noms[0] : f.CodeAni;
        // Builds the key of the group as ArbreRaces does when grouping by order number: P, order,
        // first character, first two characters. Code 110199 with order 0 gives P0111.
        QString parent = QLatin1Char('P') + f.Champion + tri.left(1) + tri.left(2);
        // When the tree has no such group, for instance because this is the first race of its
        // category, the new race goes under a node of its own kind, RN, until the next load sorts
        // it in.
        if (!NoeudAvecFils(parent)) {
            parent = QStringLiteral("RN");
            ajouteNoeud(parent, QStringLiteral("R"), QStringLiteral("Nouvelle Race non classe"), false);
        }
        ajouteNoeud(QLatin1Char('K') + f.CodeAni, parent, texte, false);
        cleCourante_ = QLatin1Char('K') + f.CodeAni;
    } else if (QTreeWidgetItem* n = NoeudCourant()) {
        n->setText(0, texte);
    }
    // Covers both ways: after a creation cleCourante_ already names the new node.
    if (QTreeWidgetItem* n = NoeudCourant()) n->setForeground(0, f.Tri ? CouleurTri : CouleurSansTri);
    CmdAnn_Click();
    return true;
}

void Voly_Ani::CmdDel_Click() {
    // The second button, No, is the default, so pressing Enter by habit deletes nothing.
    if (Message(QStringLiteral("Etes vous sûr"), ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2,
                QStringLiteral("   Suppression Animal")) != ui::vbYes)
        return;
    QString refus;
    if (!ModVOLYRA::Garde(QStringLiteral("Voly_Ani.CmdDel_Click"),
                          [&] { refus = SupprimeRace(Db, TxtCode->text()); }))
        return;
    if (!refus.isEmpty()) {
        Message(refus);
        // The refusal is recognised by the beginning of its text, so that wording and this test
        // must change together. Cages were then registered after the record was opened, and the
        // button goes off for good on this record.
        if (refus.startsWith(QLatin1String("Des cages"))) {
            supprimable_ = false;
            CmdDel->setEnabled(false);
        }
        return;
    }
    // take removes the pointer from the map before the item is deleted, and deleting the item
    // removes it from the tree. An unknown key gives null, for which delete does nothing.
    delete noeuds_.take(cleCourante_);
    cleCourante_.clear();
    CmdAnn_Click();
}

void Voly_Ani::CmdCode_Click() {
    // The button works in two steps and keeps its state in the "tag" property. With "Code" the
    // first press unlocks the code field and sets "Save"; the second press changes the code and
    // goes back to "Code".
    if (CmdCode->property("tag").toString().compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0) {
        TxtCode->setEnabled(true);
        CmdCode->setText(QStringLiteral("&Ok"));
        CmdCode->setProperty("tag", QStringLiteral("Save"));
        // Locks the other fields, so that a code change is not mixed with unsaved changes to the
        // record, and makes Enter in TxtCode confirm the code.
        DeProtegeNom(false);
        TxtCode->setFocus();
        TxtNewCode->show();
        TxtCode->setText(CodePropose(TxtCode->text(), TxtNewCode->text()));
        return;
    }
    const QString nouveau = TxtCode->text();
    // An unchanged code writes nothing and only brings the frame back to its normal state.
    if (nouveau.compare(CodeInitial, Qt::CaseInsensitive) != 0) {
        TxtNewCode->hide();
        QString refus;
        if (!ModVOLYRA::Garde(QStringLiteral("Voly_Ani.CmdCode_Click"),
                              [&] { refus = ChangeCode(Db, CodeInitial, nouveau); }))
            return;
        if (!refus.isEmpty()) {
            Message(refus);
            // The tag is still "Save" here, so the user can correct the code and press Ok again.
            TxtCode->setFocus();
            return;
        }
        // The node takes the new code as its key too, so that choosing it again finds the race.
        if (QTreeWidgetItem* n = noeuds_.take(cleCourante_)) {
            n->setText(0, nouveau + QStringLiteral(" - ") + TxtNom[1]->text());
            cleCourante_ = QLatin1Char('K') + nouveau;
            n->setData(0, Qt::UserRole, cleCourante_);
            noeuds_.insert(cleCourante_, n);
        }
        // A second change without reloading the record has to start from this code.
        CodeInitial = nouveau;
        // The labels may still show the old categories, since a code pasted or edited without
        // passing through one or two characters does not refresh them. A category that is not
        // found leaves its label as it was.
        if (const auto nom = NomCategorie(Db, nouveau.left(1))) LblCat[1]->setText(*nom);
        if (const auto nom = NomCategorie(Db, nouveau.left(2))) LblCat[2]->setText(*nom);
    }
    CmdCode->setText(QStringLiteral("&Change Code"));
    CmdCode->setProperty("tag", QStringLiteral("Code"));
    TxtCode->setEnabled(false);
    DeProtegeNom(true);
    // DeProtegeNom(true) has just enabled the button; a race with cages must get it back disabled.
    CmdDel->setEnabled(supprimable_);
    TxtNom[1]->setFocus();
}

// ---- order numbers and draw flags

void Voly_Ani::CmdAle_Click() {
    int gauche = ui::Twips(Trv->width()) + 500;
    const int interieur = ui::Twips(width()), largeur = ui::Twips(FrameAle->width());
    // Keeps the frame within the window. With a tree 6000 wide it would start at 6500, but in a
    // window of 11000 a frame of 5000 has to start at 6000.
    if (interieur - largeur < gauche) gauche = interieur - largeur;
    ui::Forme::Deplace(FrameAle, gauche, ui::Twips(FrameAle->y()), largeur, ui::Twips(FrameAle->height()));
    FrameAle->setTitle(QString());
    FrameAle->raise();
    FrameAle->show();
    // Unlike verrouListe, this leaves the option and filter frames enabled, and the bulk changes
    // take their selection from them.
    for (QWidget* w : std::initializer_list<QWidget*>{CmdNew, CmdReLoad, CmdListe, CmdAle, Trv})
        w->setEnabled(false);
}

void Voly_Ani::CmdAleAnn_Click() {
    FrameAle->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{CmdNew, CmdReLoad, CmdListe, Trv, CmdAle})
        w->setEnabled(true);
}

void Voly_Ani::Trie_Aleatoire(bool tri) {
    ui::Sablier sablier;
    // Sets the flag when tri is true and clears it otherwise, for the races of the present
    // selection only: with "coq" in the first filter the other races keep theirs.
    ModVOLYRA::Garde(QStringLiteral("Voly_Ani.Trie_Aleatoire"),
                     [&] { TrieAleatoire(Db, SelectionCourante(), tri); });
}

void Voly_Ani::CmdChampion_Click() {
    bool numerique = false;
    const int n = TxtChampion2->text().toInt(&numerique);
    // An empty field or one that is not a whole number stops here, before the database is touched.
    if (!numerique) {
        Message(QStringLiteral("Le Nouveau N° ordre n'est pas numerique"));
        return;
    }
    Gag1->setValue(0);
    Gag1->show();
    QString refus;
    if (!ModVOLYRA::Garde(QStringLiteral("Voly_Ani.CmdChampion_Click"), [&] {
            ModVOLYRA::EnProgression p(this, {.progression = false, .sablier = true, .barre = Gag1});
            // Gives the share done as a percentage, matching the range 0 to 100 of Gag1.
            refus = DonneChampion(Db, SelectionCourante(), n, [&p](int pc) { p.Barre(pc, 100); });
        }))
        return;
    if (!refus.isEmpty()) Message(refus);
    Gag1->hide();
    // Order numbers form the first level of the tree when it is grouped by them, so races may have
    // changed group and the tree is built again as a whole.
    Charge_Liste();
    CmdAleAnn_Click();
}

// ---- the printed list and closing

void Voly_Ani::CmdListe_Click() {
    // A false answer ends it before any race is read.
    if (!ModVOLYRA::LancePrint(false)) return;
    std::vector<Race> races;
    if (!ModVOLYRA::Garde(QStringLiteral("Voly_Ani.CmbListe_Click"),
                          [&] { races = ListeRaces(Db, SelectionCourante()); }))
        return;
    if (races.empty()) return;
    ModVOLYRA::EnProgression progression(this, {.titre = ModChaines::Chaine(201), .sablier = true});
    // The races are all read before printing starts, so the total is known and progress can be
    // shown as a share of it.
    const int total = static_cast<int>(races.size());
    ModVOLYRA::Garde(QStringLiteral("Voly_Ani.CmbListe_Click"), [&] {
        ImprimeListe(races, [&](int i) {
            progression.Avance(i, total);
            // A false answer asks ImprimeListe to stop, so a long list can be broken off.
            return !AnnuleTraitement;
        });
    });
}

void Voly_Ani::CmdFermer_Click() {
    // The frames are closed before the window is hidden, because isVisible() is false for the
    // children of a hidden window. A frame left open would also make the next call of Charge skip
    // the tree.
    if (FrameAle->isVisible()) CmdAleAnn_Click();
    if (FrameAnimaux->isVisible()) CmdAnn_Click();
    hide();
}
