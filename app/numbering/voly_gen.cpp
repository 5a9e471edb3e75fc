/*
 * Drives the window that numbers the cages, draws random numbers and renumbers collections. The
 * constructor builds the controls, then loads the types, categories and stored choices. Clicks
 * move criteria between List1 and List2, and List2 from top to bottom is the sort order of a run.
 * CmdCage_Click makes its checks, hands the settings to Genere, and updates the window's counters
 * only if that succeeds, so that one run can continue from another. During a run, a draw or a
 * collection numbering, occupation() describes the busy state, and ActiveCommandes then decides
 * which controls come back.
 */
#include "app/numbering/voly_gen.h"

#include "app/numbering/aleatoire.h"
#include "app/numbering/collections.h"
#include "app/numbering/fin.h"
#include "app/numbering/generation.h"
#include "app/numbering/ordres.h"
#include "app/numbering/texte.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/fin.h"
#include "core/app/menus.h"
#include "core/app/saisie.h"
#include "core/app/sanserreur.h"
#include "core/app/tables.h"
#include "core/common/apiini.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "core/common/shelldoc.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/bouton.h"
#include "platform/ui/controles.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using namespace VolyraNumbering;

const QString TitreGeneration = QStringLiteral("Génération N° de cage");
// These three words are the state of a grid row, not just its caption: GridType_Click and
// CmdCage_Click compare the cell with them. Cells must therefore be written from these constants.
const QString TexteOui = QStringLiteral("Oui");
const QString TexteNon = QStringLiteral("Non");
const QString TexteFait = QStringLiteral("Fait");
const QString TexteFin = QStringLiteral("Fin de la Génération N° de Cage et Calcul Prix de Vente");
const QString TexteRestantes = QStringLiteral("Cocher les cases restantes et cliquez sur N° de Cage");
const QString TexteDejaFaite = QStringLiteral(
    "La génération des N° de cage a déjà été faite pour cette exposition.\r\n\r\n"
    "Une nouvelle génération donne un nouveau numéro à toutes les cages, y compris aux cages déjà "
    "vendues et aux cages déjà affectées à un juge (leur juge est effacé).\r\n\r\n"
    "Voulez vous vraiment relancer la génération ?");

// The colours are written straight into the model's cell, so Change is called afterwards to
// announce that this one cell was modified.
void colore(ui::GrilleFlex* g, int r, int c, const QColor& fond, const QColor& encre) {
    auto& cell = g->Modele()->CelluleModifiable(r, c);
    cell.fond = fond;
    cell.encre = encre;
    g->Modele()->Change(r, c, r, c);
}

// Sets text and colour together, as non() does, so that the two cannot disagree about whether the
// type is chosen.
void oui(ui::GrilleFlex* g, int r) {
    g->SetTextMatrix(r, Voly_Gen::TypeOuiNon, TexteOui);
    colore(g, r, Voly_Gen::TypeOuiNon, QColor(0, 0, 128), QColor(255, 255, 255));
}

void non(ui::GrilleFlex* g, int r) {
    g->SetTextMatrix(r, Voly_Gen::TypeOuiNon, TexteNon);
    colore(g, r, Voly_Gen::TypeOuiNon, QColor(255, 0, 0), QColor(0, 0, 0));
}

// The criterion's number travels with the entry under Qt::UserRole. OrdreChoisi and List1_Click
// read it from there, so the caption can change without affecting the order. The entry has no
// owner until it is added to a list.
QListWidgetItem* entree(const Critere& c) {
    auto* item = new QListWidgetItem(c.Texte);
    item->setData(Qt::UserRole, c.Numero);
    return item;
}

} // namespace

// Dessine must come first, because Form_Load fills and shows controls that it creates.
Voly_Gen::Voly_Gen(QWidget* parent) : QWidget(parent, Qt::Tool) {
    Dessine();
    Form_Load();
}

Voly_Gen::~Voly_Gen() = default;

void Voly_Gen::Dessine() {
    ui::Forme f(this);
    f.Fenetre(u"Voly_Gen", QStringLiteral("Génération"), 10680, 7800);
    move(ui::Pixels(825), ui::Pixels(1350));
    ui::Forme::AppliquePolice(this, {QStringLiteral("MS Sans Serif"), 8.25, true});

    Label1 = f.Ajoute<QLabel>(
        u"Label1", 240, 120, 8055, 975,
        QStringLiteral("ATTENTION ces fonctions ne peuvent etre executées qu'une seule fois, car "
                       "elles vont générer des numéros de cages, et une table d'affectation pour "
                       "les juges."),
        ui::Police{QStringLiteral("MS Sans Serif"), 12, true});
    Label1->setFrameShape(QFrame::Box);
    Label1->setWordWrap(true);
    Label1->setStyleSheet(QStringLiteral("color: rgb(192,0,0)"));
    CmdFermer = f.Ajoute<QPushButton>(u"CmdFermer", 9240, 120, 1335, 495, QStringLiteral("&Fermer"));
    CmdQuit = f.Ajoute<QPushButton>(u"CmdQuit", 9240, 720, 1335, 480, QStringLiteral("&Quitter"));
    SSFrame1 = f.Ajoute<QGroupBox>(u"SSFrame1", 120, 1200, 10455, 5535, QStringLiteral("Sélection/Trie"));

    ui::Forme s(SSFrame1);
    ChkByCat = s.Ajoute<QCheckBox>(u"ChkByCat", 120, 360, 1695, 375, QStringLiteral("Par catégorie"));
    ChkAJ = s.Ajoute<QCheckBox>(u"ChkAJ", 2040, 360, 3135, 255,
                                QStringLiteral("Separer éleveurs adulte et jeune"));
    // Only meaningful by category, so it stays hidden until ChkByCat_Click shows it.
    ChkAJ->hide();
    ChkJeune = s.Ajoute<QCheckBox>(u"ChkJeune", 5400, 360, 1815, 195, QStringLiteral("Jeune en premier"));
    ChkJeune->hide();
    ChkPaire = s.Ajoute<QCheckBox>(u"ChkPaire", 120, 1680, 1935, 255, QStringLiteral("Aléatoire par Paire"));
    // Two lines high: the caption wraps as the design's button did.
    CmdCollec = s.Ajoute<ui::BoutonCommande>(u"CmdCollec", 120, 2280, 1575, 615,
                                             QStringLiteral("Numérote collection"));
    CmdAle = s.Ajoute<QPushButton>(u"CmdAle", 120, 3120, 1575, 735, QStringLiteral("N° Aléatoire"));
    Label3 = s.Ajoute<QLabel>(u"Label3", 240, 3960, 1455, 240, QStringLiteral("A partir du N°"));
    Label3->setFrameShape(QFrame::Box);
    Label3->setAlignment(Qt::AlignCenter);
    TxtNumero = s.Ajoute<QLineEdit>(u"TxtNumero", 600, 4200, 615, 285, QStringLiteral("1"));
    TxtNumero->setAlignment(Qt::AlignCenter);
    ui::FiltreTouches(TxtNumero, ModVOLYRA::FiltreNumDecimal);
    ui::SelectionAuFocus(TxtNumero);
    CmdCage = s.Ajoute<QPushButton>(u"CmdCage", 120, 4560, 1575, 735, QStringLiteral("N° de Cage"));

    FrameTypeCage =
        s.Ajoute<QGroupBox>(u"FrameTypeCage", 3360, 840, 3735, 4575, QStringLiteral("Type de Cage"));
    GridType = ui::Forme(FrameTypeCage).Ajoute<ui::GrilleFlex>(u"GridType", 120, 360, 3495, 4095);
    FrameCat = s.Ajoute<QGroupBox>(u"FrameCat", 2040, 840, 4095, 4575, QStringLiteral("Catégorie"));
    // FrameCat and FrameTypeCage share the same area of the window, and ChkByCat_Click shows one
    // or the other.
    FrameCat->hide();
    ui::Forme c(FrameCat);
    // One option for each digit from 0 to 9, its index being the category's digit. They stay
    // hidden until Form_Load finds a category for them, and the rest of the window takes "not
    // hidden" to mean that the category exists.
    for (int i = 0; i < 10; ++i) {
        OptCat[static_cast<size_t>(i)] = c.Ajoute<QRadioButton>(
            QStringLiteral("OptCat%1").arg(i), 120, 360 + 360 * i, 3855, 255, QStringLiteral("Option1"));
        OptCat[static_cast<size_t>(i)]->hide();
    }
    CmdSaveTriCat = c.Ajoute<QPushButton>(u"CmdSaveTriCat", 120, 3960, 3735, 375,
                                          QStringLiteral("Sauvegarde Tri Catégorie"));

    Label2[0] = s.Ajoute<QLabel>(u"Label2_0", 7320, 120, 3015, 255, QStringLiteral("Champs"));
    List1 = s.Ajoute<QListWidget>(u"List1", 7320, 360, 3015, 2205);
    Label2[1] = s.Ajoute<QLabel>(u"Label2_1", 7320, 2880, 3015, 255, QStringLiteral("Ordre de Trie"));
    List2 = s.Ajoute<QListWidget>(u"List2", 7320, 3120, 3015, 2205);
    for (QLabel* l : Label2) {
        l->setFrameShape(QFrame::Box);
        l->setAlignment(Qt::AlignCenter);
    }

    Gag1 = f.Ajoute<QProgressBar>(u"Gag1", 0, 6840, 10575, 375);
    Gag1->setRange(0, 100);
    Gag1->hide();
    Stb = f.Ajoute<ui::BarreEtat>(u"Stb", 0, 7305, 10680, 495);
    // Statut counts panels from 1 while this array counts from 0: StbPanel[0] is panel 1, the
    // percentage, and StbPanel[1] is panel 2, the message.
    StbPanel = {Stb->AjoutePanneau(u"StbPanel1", 1500, 0), Stb->AjoutePanneau(u"StbPanel2")};
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The slow rhythm of an unused window. A run shortens it to 1000 while types are left, and to
    // 500 at the end.
    Timer1->setInterval(5000);

    // The handlers listen to clicked, which setChecked does not emit. Code that changes a box or
    // an option itself must therefore call the matching handler too, as Form_Load and
    // ChkByCat_Click do.
    connect(CmdFermer, &QPushButton::clicked, this, [this] { close(); });
    connect(CmdQuit, &QPushButton::clicked, this, [this] { CmdQuit_Click(); });
    connect(ChkByCat, &QCheckBox::clicked, this, [this] { ChkByCat_Click(); });
    connect(ChkAJ, &QCheckBox::clicked, this, [this] { ChkAJ_Click(); });
    for (int i = 0; i < 10; ++i)
        connect(OptCat[static_cast<size_t>(i)], &QRadioButton::clicked, this, [this, i] { OptCat_Click(i); });
    connect(CmdSaveTriCat, &QPushButton::clicked, this, [this] { CmdSaveTriCat_Click(); });
    connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) { List1_Click(it); });
    connect(List2, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) { List2_Click(it); });
    connect(GridType, &ui::GrilleFlex::Click, this, [this] { GridType_Click(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    connect(CmdCage, &QPushButton::clicked, this, [this] { CmdCage_Click(); });
    connect(CmdAle, &QPushButton::clicked, this, [this] { CmdAle_Click(); });
    connect(CmdCollec, &QPushButton::clicked, this, [this] { CmdCollec_Click(); });
}

void Voly_Gen::Form_Load() {
    dao::Database& db = ModVOLYRA::Db;
    // The order of these steps matters: the category options must be shown before the stored
    // choices are applied, because ChkByCat_Click looks for the first option that is not hidden.
    // The lists are loaded after the choices, once it is known which order to show.
    ModGestionErr::Etapes(
        QStringLiteral("Voly_Gen.Form_Load"),
        {[&] {
             // The digit is used directly as an index, so it must lie between 0 and 9.
             for (const Categorie& c : Categories(db)) {
                 QRadioButton* o = OptCat[static_cast<size_t>(c.Chiffre)];
                 o->setText(c.Nom);
                 o->show();
             }
         },
         [&] {
             PremiereGeneration = true;
             DernierNumero = 0;
             NbrTypeNumerote = 0;
             Statut(2, QString());
             // Moves the frame from its place in the design to the left, where FrameCat stands
             // too.
             ui::Forme::Deplace(FrameTypeCage, 2040, 840, 3735, 4575);
             CmdCollec->setVisible(ModVOLYRA::CtrlCollec);
         },
         [&] { RemplitGrille(); },
         [&] {
             const auto choix = [](const QString& arg) {
                 return ModVOLYRA::LitTables(QStringLiteral("PM"), arg, 1, 0).toInt() == 1;
             };
             ChkPaire->setChecked(choix(QStringLiteral("ChkPaire")));
             // The handler is called only when the stored choice differs from the box, since
             // setChecked alone would leave the frames and lists as they were.
             if (choix(QStringLiteral("ChkByCat")) != ChkByCat->isChecked()) {
                 ChkByCat->setChecked(!ChkByCat->isChecked());
                 ChkByCat_Click();
             }
             ChkJeune->setChecked(choix(QStringLiteral("ChkJeune")));
             if (choix(QStringLiteral("ChkAJ")) != ChkAJ->isChecked()) {
                 ChkAJ->setChecked(!ChkAJ->isChecked());
                 ChkAJ_Click();
             }
         },
         [&] {
             if (!ChkByCat->isChecked()) {
                 ChargeListe(CodeCommun);
                 // ChkAJ_Click looks at its own box alone and may just have shown this one, which
                 // has no use in the common order.
                 ChkJeune->hide();
             } else {
                 // CategorieCourante was set by ChkByCat_Click when the stored choice was applied
                 // above.
                 ChargeListe(QString::number(CategorieCourante));
             }
         },
         [&] {
             // Only a warning: CmdCage_Click asks for a confirmation when a run is started on such
             // a show.
             if (NumerotationEnregistree()) {
                 Statut(2, QStringLiteral("Génération des Numéros impossible car déja effectuée"));
                 ModVOLYRA::Bip();
             }
         },
         [&] {
             // Opened for the collections alone: the cage numbering stays protected.
             collectionsSeules_ = ModVOLYRA::CollectionsSeules();
             if (collectionsSeules_) ActiveCommandes();
         }});
    Timer1->start();
}

// Each type starts as "Oui", and its row starts with an empty state cell that oui() fills. Types
// occupy rows 1 to NbrTypeCage under the header, the range CmdCage_Click walks through later.
void Voly_Gen::RemplitGrille() {
    const std::vector<VolyraNumbering::TypeCage> types = TypesCage(ModVOLYRA::Db);
    GridType->SetRedraw(false);
    ui::EnteteGrille(GridType, ColonnesType);
    for (const auto& t : types) oui(GridType, ui::AjouteLigne(GridType, {t.Nom, QString(), t.Type}));
    NbrTypeCage = static_cast<int>(types.size());
    GridType->SetRedraw(true);
}

void Voly_Gen::Statut(int panneau, const QString& texte) {
    Stb->SetTexte(panneau, texte);
}

QString Voly_Gen::CodeAffiche() const {
    return ChkByCat->isChecked() ? QString::number(CategorieCourante) : CodeCommun;
}

// The position in List2 is the priority: the top entry is the first sort criterion. An empty list
// gives an empty order, which CmdCage_Click refuses.
std::vector<int> Voly_Gen::OrdreChoisi() const {
    std::vector<int> ordre;
    for (int i = 0; i < List2->count(); ++i) ordre.push_back(List2->item(i)->data(Qt::UserRole).toInt());
    return ordre;
}

// Reads both lists before touching the window, so a failed read leaves the shown entries and
// TriModifie as they were. After a successful load the order equals the stored one, hence the
// reset of TriModifie.
void Voly_Gen::ChargeListe(const QString& code) {
    Listes l;
    if (!ModVOLYRA::Garde(QStringLiteral("Voly_Gen.ChargeListe"), [&] {
            l = VolyraNumbering::ChargeListe(ModVOLYRA::Db, code, ModVOLYRA::CtrlCollec);
            return true;
        }))
        return;
    List1->clear();
    List2->clear();
    for (const Critere& c : l.Champs) List1->addItem(entree(c));
    for (const Critere& c : l.Ordre) List2->addItem(entree(c));
    TriModifie = false;
}

// Stores the order shown in List2 under the given code, so the caller must pass the code the list
// was loaded for. An error is reported here and does not reach the caller.
void Voly_Gen::SauveTriCat(const QString& code) {
    const std::vector<int> ordre = OrdreChoisi();
    try {
        VolyraNumbering::SauveTriCat(ModVOLYRA::Db, code, ordre);
    } catch (...) {
        ModGestionErr::GestionErreur(QStringLiteral("Voly_Gen.SauveTriCat"), QString(), false);
    }
}

// Switches between the common order with its cage types and the orders by category. The list is
// reloaded in either direction, since List2 would otherwise show an order belonging to the other
// mode.
void Voly_Gen::ChkByCat_Click() {
    const bool parCat = ChkByCat->isChecked();
    ChkAJ->setVisible(parCat);
    ChkJeune->setVisible(parCat && ChkAJ->isChecked());
    FrameCat->setVisible(parCat);
    FrameTypeCage->setVisible(!parCat);
    if (!parCat) {
        ChargeListe(CodeCommun);
        ChkAJ->hide();
        ChkJeune->hide();
        return;
    }
    // Cleared before an option is chosen: a changed common order would otherwise make OptCat_Click
    // offer to save it under a category's code.
    TriModifie = false;
    ChkAJ->show();
    for (int i = 0; i < 10; ++i) {
        QRadioButton* o = OptCat[static_cast<size_t>(i)];
        // isHidden rather than isVisible, because this also runs from the constructor. The window
        // is not on screen then, and isVisible would be false for the ten options alike.
        if (o->isHidden()) continue;
        if (o->isChecked()) {
            CategorieCourante = i;
            ChargeListe(QString::number(i));
        } else {
            // Checking the option from code emits no clicked signal, so the handler is called by
            // hand to set the category and load its list.
            o->setChecked(true);
            OptCat_Click(i);
        }
        // Stops at the first option that exists. With categories 1 and 5 and nothing chosen yet,
        // category 1 is selected.
        return;
    }
}

void Voly_Gen::ChkAJ_Click() {
    ChkJeune->setVisible(ChkAJ->isChecked());
}

void Voly_Gen::OptCat_Click(int index) {
    if (TriModifie) {
        ::Reponse = ModVOLYRA::Message(QStringLiteral("Voulez vous sauvegarder les changements"),
                                       ui::vbYesNo | ui::vbQuestion);
        // CategorieCourante still names the category being left. Going from 1 to 5 saves the list
        // under "1", and only then does 5 become current and its order replace the list.
        if (::Reponse == ui::vbYes) SauveTriCat(QString::number(CategorieCourante));
    }
    CategorieCourante = index;
    ChargeListe(QString::number(index));
}

void Voly_Gen::CmdSaveTriCat_Click() {
    SauveTriCat(QString::number(CategorieCourante));
    TriModifie = false;
}

void Voly_Gen::List1_Click(QListWidgetItem* item) {
    if (!item) return;
    const int numero = item->data(Qt::UserRole).toInt();
    // With 3 in List2, a click on 4 is refused, as the same quality would be sorted in both
    // directions. The entry then stays in List1.
    if (!AjoutPermis(OrdreChoisi(), numero)) {
        ModVOLYRA::Message(
            QStringLiteral("Pour Ajouter une ligne A/J ou J/A, il ne faut pas que l'inverse existe déjà"),
            ui::vbOKOnly | ui::vbInformation);
        return;
    }
    // takeItem gives the entry up and addItem hands it to List2, so the same object moves with its
    // number and nothing is copied or freed.
    List2->addItem(List1->takeItem(List1->row(item)));
    TriModifie = true;
}

// Needs no check for inverses, since removing a criterion cannot create a pair. The entry goes to
// the end of List1; its original place returns only when the list is loaded again.
void Voly_Gen::List2_Click(QListWidgetItem* item) {
    if (!item) return;
    List1->addItem(List2->takeItem(List2->row(item)));
    TriModifie = true;
}

void Voly_Gen::GridType_Click() {
    const int r = GridType->Row();
    // Row 0 is the header, and the current row may lie outside the types.
    if (r < 1 || r >= GridType->Rows()) return;
    GridType->SetCol(TypeOuiNon);
    const QString t = GridType->TextMatrix(r, TypeOuiNon);
    // "Fait" matches neither word, so a type that has been numbered cannot be chosen again.
    if (t == TexteOui)
        non(GridType, r);
    else if (t == TexteNon)
        oui(GridType, r);
}

void Voly_Gen::Timer1_Timer() {
    // Swaps between two states, 9 shown blue and 12 shown red. Any other starting value becomes 9
    // at the first tick.
    CouleurClignotement = CouleurClignotement == 9 ? 12 : 9;
    Label1->setStyleSheet(CouleurClignotement == 9 ? QStringLiteral("color: rgb(0,0,255)")
                                                   : QStringLiteral("color: rgb(255,0,0)"));
}

void Voly_Gen::CmdQuit_Click() {
    ModVOLYRA::FinProgramme();
}

void Voly_Gen::closeEvent(QCloseEvent* event) {
    // A running task still uses this window's bar, status panels and controls, so closing is
    // refused until it ends. The button "Fermer" passes through here as well, by close().
    if (enCours_) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// Marks the window as busy as soon as it is called, and only the ensuite step clears that mark.
// The result must therefore be handed to an EnProgression at once, or the window would refuse to
// close and to start a task.
ModVOLYRA::Occupation Voly_Gen::occupation(bool sablier) {
    enCours_ = true;
    ModVOLYRA::Occupation o;
    o.progression = false; // the window shows its own bar, at the busy state's pace
    o.sablier = sablier;
    o.barre = Gag1;
    o.pourcent = [this](int p) {
        Statut(1, QString::number(p) + QStringLiteral("%"));
        // The run is one transaction: no event runs in the middle of it, so the status text is
        // painted here (the bar paints itself when it moves).
        if (isVisible()) StbPanel[0]->repaint();
    };
    // Disabling FrameCat also disables the options inside it. TxtNumero is not in the list because
    // CmdCage_Click and ActiveCommandes manage it themselves.
    o.controles = {CmdCage, CmdAle, CmdCollec, CmdQuit, CmdFermer, CmdSaveTriCat, GridType,
                   List1,   List2,  ChkByCat,  ChkAJ,   ChkJeune,  ChkPaire,      FrameCat};
    o.ensuite = [this] {
        enCours_ = false;
        ActiveCommandes();
    };
    return o;
}

// Sets the commands from the window's own state when a task ends, or at the opening for the
// collections alone. It must run after any change to complete_, runsFaits_ or aleatoireDisponible_
// for the buttons to follow.
void Voly_Gen::ActiveCommandes() {
    // Once cages are numbered in this window, the mode of the numbering no longer changes.
    ChkByCat->setEnabled(!runsFaits_);
    CmdCage->setEnabled(!complete_);
    CmdAle->setEnabled(aleatoireDisponible_);
    // While the common order is under way (types left to number), the window stays open.
    const bool libre = complete_ || NbrTypeNumerote == 0;
    CmdQuit->setEnabled(libre);
    CmdFermer->setEnabled(libre);
    // After a first run the field only shows the next number: the following run continues from
    // DernierNumero and must not get another start.
    if (!runsFaits_) TxtNumero->setEnabled(true);
    // Comes last so that it overrides what was enabled above. CmdCollec, CmdQuit and CmdFermer are
    // left out of the list and stay usable.
    if (collectionsSeules_)
        for (QWidget* w :
             std::initializer_list<QWidget*>{CmdCage, CmdAle, CmdSaveTriCat, GridType, List1, List2, ChkByCat,
                                             ChkAJ, ChkJeune, ChkPaire, FrameCat, TxtNumero})
            w->setEnabled(false);
}

// Numbers the cages in one run. With the common order it takes the types marked "Oui" and may be
// repeated until none is left; by category one run covers everything. The checks come first and
// each one returns before Genere is called. The window's counters move only after Genere has
// succeeded.
void Voly_Gen::CmdCage_Click() {
    if (enCours_ || complete_ || collectionsSeules_) return;
    dao::Database& db = ModVOLYRA::Db;
    // A show already numbered is numbered again only when the user says so, knowing what it changes.
    if (!confirme_ && !runsFaits_) {
        bool deja = false;
        if (!ModVOLYRA::Garde(QStringLiteral("Voly_Gen.CmdCage_Click"), [&] {
                deja = NumerotationEnregistree();
                return true;
            }))
            return;
        if (deja) {
            // The second button, "No", is the default, so pressing Enter by habit does not
            // renumber the show.
            if (ui::dialogs().MsgBox(TexteDejaFaite, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2,
                                     TitreGeneration) != ui::vbYes)
                return;
            confirme_ = true;
        }
    }

    // 1. The start number.
    std::optional<double> depart = LitNombre(TxtNumero->text());
    // The upper limit keeps the start under 2147483647, the largest 32-bit long, and leaves room
    // for the numbers that follow it.
    if (!depart || *depart > 2000000000.0) {
        ui::dialogs().MsgBox(QStringLiteral("Le N° de départ doit être un nombre"),
                             ui::vbOKOnly | ui::vbExclamation, TitreGeneration);
        return;
    }
    if (*depart < 1) {
        TxtNumero->setText(QStringLiteral("1"));
        depart = 1;
    }
    TxtNumero->setEnabled(false);
    // Holds the number before the first one to give, because the run starts at DernierNumero + 1.
    // "500" gives 499 and starts at 500; "12,6" gives 11.6, rounded to 12, and starts at 13.
    DernierNumero = static_cast<long>(std::nearbyint(*depart - 1));

    // 2. Every category shown has its stored order.
    const bool parCat = ChkByCat->isChecked();
    std::vector<Categorie> categories;
    // The options that are not hidden are the categories found at the opening, collected in the
    // order of their digits.
    for (int i = 0; i < 10; ++i)
        if (!OptCat[static_cast<size_t>(i)]->isHidden())
            categories.push_back({i, OptCat[static_cast<size_t>(i)]->text(), false});
    if (parCat) {
        std::vector<int> chiffres, sans;
        for (const Categorie& c : categories) chiffres.push_back(c.Chiffre);
        if (!ModVOLYRA::Garde(QStringLiteral("Voly_Gen.CmdCage_Click"), [&] {
                sans = CategoriesSansTri(db, chiffres);
                return true;
            }))
            return;
        QString message;
        // Gathers the missing categories before showing anything, so that one message names them
        // together.
        for (const int d : sans)
            message += QStringLiteral("La catégorie ") + OptCat[static_cast<size_t>(d)]->text() +
                       QStringLiteral(" n'a pas de tri enregistré\r\n");
        if (!message.isEmpty()) {
            ui::dialogs().MsgBox(message, ui::vbOKOnly | ui::vbExclamation, TitreGeneration);
            return;
        }
    }
    // 3. The choices of this run, read at the next opening; 4. the margin.
    bool margeTrouvee = false;
    float marge = 1;
    if (!ModVOLYRA::Garde(QStringLiteral("Voly_Gen.CmdCage_Click"), [&] {
            // From here on something is written, so the check of the stored orders has to stay
            // above this line.
            EcritChoixGeneration(db, {parCat, ChkAJ->isChecked(), ChkJeune->isChecked()});
            margeTrouvee = ModVOLYRA::ChercheTables(QStringLiteral("FR"), QStringLiteral("MARGE"));
            // Reads from the row on which ChercheTables has just placed RsTables, so no other
            // search may come between the two.
            if (margeTrouvee) marge = ModVOLYRA::RsTables.Value(QStringLiteral("Nbr")).toFloat();
            return true;
        }))
        return;
    if (!margeTrouvee) {
        ModVOLYRA::Message(QStringLiteral("Marge non Trouvé"));
        return;
    }
    // 5. and 6. The order.
    const std::vector<int> ordre = OrdreChoisi();
    // This looks at the list on screen, so it also applies by category, where the order shown is
    // that of the current category.
    if (ordre.empty()) {
        ModVOLYRA::Message(QStringLiteral("Au moins 1 champs de Trie Obligatoire"));
        return;
    }
    // List1_Click refuses this pair, but an order loaded from the table did not pass through it.
    if (std::find(ordre.begin(), ordre.end(), 3) != ordre.end() &&
        std::find(ordre.begin(), ordre.end(), 4) != ordre.end()) {
        ModVOLYRA::Message(QStringLiteral("Le champ Adulte/Jeune ne peut être utilisé qu'une seule fois"));
        return;
    }

    // The run.
    ModVOLYRA::EnProgression occupe(this, occupation(true));
    ModGestionErr::EcritLog(QStringLiteral("Début génération N° de cage"));
    if (!ChampionCorrige) Statut(2, QStringLiteral("Corrige InsDet.Champion si necessaire"));
    Generation g;
    // DernierNumero is the last number given by the previous run, so numbers continue without a
    // gap from one run to the next.
    g.Premier = DernierNumero + 1;
    g.Marge = marge;
    g.ParCategorie = parCat;
    g.Ordre = ordre;
    g.Categories = categories;
    g.SepareAJ = ChkAJ->isChecked();
    g.JeunePremier = ChkJeune->isChecked();
    // Requested until one run has succeeded; an abandoned run leaves the flag unset and the next
    // one asks for it again.
    g.CorrigeChampion = !ChampionCorrige;
    g.FinAFaire = PremiereGeneration;
    std::vector<int> lignes; // the grid rows of this run's types
    if (!parCat) {
        for (int r = 1; r <= NbrTypeCage; ++r)
            if (GridType->TextMatrix(r, TypeOuiNon) == TexteOui) {
                // The rows are remembered because they become "Fait" only after the run, when the
                // grid is no longer searched for "Oui".
                lignes.push_back(r);
                g.Types << GridType->TextMatrix(r, TypeCode);
            }
        if (lignes.empty()) {
            // The hourglass is already on at this point and would otherwise stay over the message.
            ui::PointeurNormal();
            ModVOLYRA::Message(QStringLiteral("Choisir au moins 1 type de cage"));
            return;
        }
        g.TousTypes = static_cast<int>(lignes.size()) == NbrTypeCage;
        // Built from the previous runs and this one, but stored in typesNumerotes_ only after
        // success, so a failed run adds no types to it.
        g.TypesNumerotes = typesNumerotes_ + g.Types;
        g.DejaNumerotees = numeroteesAvant_;
        // With three types, a first run of two gives 0 + 2, which is not complete; the second
        // gives 2 + 1 and is.
        g.Complete = NbrTypeNumerote + static_cast<long>(lignes.size()) >= NbrTypeCage;
    } else {
        // The categories are numbered together in one run, so nothing can be left for another.
        g.Complete = true;
    }
    Statut(2, QStringLiteral("Génération N° de Cage et Calcul Prix de Vente"));
    Gag1->setValue(0);
    Gag1->show();
    Bilan b;
    const bool fait = ModVOLYRA::Garde(QStringLiteral("Voly_Gen.CmdCage_Click"), [&] {
        NbrCageTotal = NombreCages(db);
        long k = 0;
        // k counts from 1 in each run while NbrCageTraite holds the cages of earlier ones, so the
        // bar goes on instead of restarting: with 2 of 3 cages done, the next step shows 3 of 3.
        b = Genere(db, g, [&](long) { occupe.Barre(NbrCageTraite + ++k, NbrCageTotal); });
        return true;
    });
    Gag1->hide();
    Statut(1, QString());
    if (!fait) {
        // Nothing of the run was written: the window is as it was before it.
        Statut(2, QStringLiteral("Génération abandonnée : aucune cage n'a été numérotée"));
        return;
    }
    // From here on the run is known to be written, and the window's state is brought up to it.
    runsFaits_ = true;
    ChampionCorrige = true;
    NbrCageTraite += b.Numerotees;
    numeroteesAvant_ += b.Numerotees;
    DernierNumero = b.Dernier;
    for (const int r : lignes) GridType->SetTextMatrix(r, TypeOuiNon, TexteFait);
    // A type without cages counts as done too; otherwise the numbering could never reach the
    // number of types in the grid.
    NbrTypeNumerote += static_cast<long>(lignes.size());
    typesNumerotes_ = g.TypesNumerotes;
    if (b.AucuneCage && !parCat) {
        ui::PointeurNormal();
        ModVOLYRA::Message(QStringLiteral("Pas de cage pour ce ou ces types de cages"));
        ModGestionErr::EcritLog(QStringLiteral("Pas de cage pour ce ou ces types de cages"));
    }
    TxtNumero->setText(QString::number(DernierNumero + 1));
    // Follows the report of the run and not g.Complete: when cages are left over, the run is
    // complete but its end step may not have been done.
    if (b.FinFaite) Affectation();
    // Before the last run, cages without a number are normal, since their types have not been
    // chosen yet.
    if (g.Complete && b.Restes.Total() > 0) {
        ModGestionErr::EcritLog(TexteRestes(b.Restes));
        ui::PointeurNormal();
        ui::dialogs().MsgBox(TexteRestes(b.Restes), ui::vbOKOnly | ui::vbExclamation, TitreGeneration);
    }
    if (!b.ErreursPrix.isEmpty()) {
        ui::PointeurNormal();
        ::Reponse =
            ModVOLYRA::Message(QStringLiteral("Il y a des erreurs de calcul du prix de vente (voir LOG ") +
                                   ::NomFichierLog + QStringLiteral(")\r\n\r\nVoulez vous ouvrir ce fichier"),
                               ui::vbYesNo | ui::vbQuestion);
        if (::Reponse == ui::vbYes) ModShellDoc::OuvreDocument(::NomFichierLog);
    }
    // The random number is one of the sort criteria, so it is not drawn again once cages have been
    // numbered from it.
    aleatoireDisponible_ = false;
    if (g.Complete) {
        // Set even when cages are left over, so "N° de Cage" stays disabled in this window; the
        // status text tells the two endings apart.
        complete_ = true;
        Statut(2, b.Restes.Total() > 0
                      ? QStringLiteral("Génération incomplète : des cages n'ont pas de numéro")
                      : TexteFin);
        Timer1->setInterval(500);
        // The common order is stored when its last type is done. By category the orders were
        // already required in the table before the run.
        if (!parCat) SauveTriCat(CodeCommun);
    } else {
        Statut(2, TexteRestantes);
        Timer1->setInterval(1000);
    }
    Label1->setText(Stb->Texte(2));
    ModVOLYRA::Bip();
}

// Called once, after the run that did the end step. It marks the numbering as done and protected
// for the running program, and writes the protection to the ini file.
void Voly_Gen::Affectation() {
    // The judges' counters and the row AV/N° are written with the run; here the program's state.
    Statut(2, QStringLiteral("Remise à zéros Juge"));
    ModVOLYRA::NumerotationFaite = true;
    ModVOLYRA::ProtectionGeneration = true;
    ModVOLYRA::SansErreur(QStringLiteral("Voly_Gen.Affectation"), [] { ModVOLYRA::ActiveMenus(true); });
    // Later runs take this as FinAFaire and so do not ask for the end step again.
    PremiereGeneration = false;
    APIINI::WriteINIString(::SectionIni, QStringLiteral("Force_Protection"), QStringLiteral("-1"),
                           ::FichierIni);
}

// Draws the random numbers, by pairs if the box is ticked. The button remains available after a
// failure or a draw that reached no cage, and is withdrawn after one that did.
void Voly_Gen::CmdAle_Click() {
    if (enCours_ || collectionsSeules_) return;
    dao::Database& db = ModVOLYRA::Db;
    const bool paire = ChkPaire->isChecked();
    ModVOLYRA::EnProgression occupe(this, occupation(true));
    AleatoireFait = true;
    Gag1->setValue(0);
    Gag1->show();
    BilanTirage b;
    const bool fait = ModVOLYRA::Garde(QStringLiteral("Voly_Gen.CmdAle_Click"), [&] {
        // Stored as 1 or 0, the form in which Form_Load reads the choice at the next opening.
        ModVOLYRA::EcritTables(QStringLiteral("PM"), QStringLiteral("ChkPaire"),
                               QStringLiteral("N° Aléatoire par paire"), paire ? 1 : 0, false);
        b = TirageAleatoire(db, paire, TirageHorloge(), [&](long i, long total, const QString& nom) {
            Statut(2, QStringLiteral("N° aléatoire pour ") + nom);
            occupe.Barre(i, total);
        });
        return true;
    });
    Gag1->hide();
    Statut(1, QString());
    // Told apart from a failure, which Garde has already dealt with: the draw worked, but no race
    // asks for one.
    if (fait && !b.RacesTirees) {
        ui::PointeurNormal();
        ModVOLYRA::Message(QStringLiteral("Pas d'animaux avec Trie Aléatoire"));
    } else if (fait) {
        Statut(2, QStringLiteral("N° aléatoire générées"));
        // Takes effect when occupe ends, as ActiveCommandes then reads the flag.
        if (b.Cages > 0) aleatoireDisponible_ = false;
    }
}

// Does not test collectionsSeules_, because this is the one task left open in that state. It runs
// without the hourglass and can be repeated.
void Voly_Gen::CmdCollec_Click() {
    if (enCours_) return;
    const ModVOLYRA::EnProgression occupe(this, occupation(false));
    // Once the collections are numbered, the menus that waited for them come back.
    if (ModVOLYRA::Garde(QStringLiteral("Voly_Gen.CmdCollec_Click"),
                         [] { NumeroteCollections(ModVOLYRA::Db); }))
        ModVOLYRA::SansErreur(QStringLiteral("Voly_Gen.CmdCollec_Click"),
                              [] { ModVOLYRA::ActiveMenus(true); });
}

// Registers the window under its name with a function that builds it, so nothing is created until
// the navigation calls it. The window is built without a parent, so no Qt parent will delete it.
void VolyraNumbering::EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre) {
    enregistre(QStringLiteral("Voly_Gen"), [] { return new Voly_Gen; });
}
