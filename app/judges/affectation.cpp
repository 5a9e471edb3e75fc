/*
 * Shares out the cages of one category among its judges, in runs or one by one. List1 holds the
 * runs without a judge, List3 those of the chosen judge, and List2 the single cages of a run taken
 * apart. A move is written to the database first and then mirrored in the lists; if fewer cages
 * moved than expected, both lists are read again. NumCategorie and CodeJugeCourant say what the
 * moves apply to, so a category and then a judge must be chosen first. The same window also shows
 * a control grid and a list by judge, and prints the judging sheets.
 */
#include "app/judges/affectation.h"

#include "app/judges/feuilles.h"
#include "app/judges/plages.h"
#include "core/app/ecritsici.h"
#include "core/app/etat.h"
#include "core/app/fin.h"
#include "core/app/impression.h"
#include "core/app/progression.h"
#include "core/app/saisie.h"
#include "core/app/tables.h"
#include "platform/print/printer.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"
#include "platform/ui/listesaisie.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace VolyraJudges;

namespace {
constexpr int Largeur = 11100, Hauteur = 7300;
// RoleRace has two uses: the race code as a number on the runs of List1 and List3, but the cage
// number on the single cages of List2. RoleCodeAni keeps the code as text, because a number would
// lose leading zeros.
constexpr int RoleRace = Qt::UserRole, RoleCodeAni = Qt::UserRole + 1, RoleNomRace = Qt::UserRole + 2;
const QString Titre = QStringLiteral("Affectation");

QString titre(const char* procedure) {
    return Titre + QLatin1String(procedure);
}

// The list given to the constructor appends the item and owns it. The text is more than display:
// plageDe and recompte parse it back with DecoupePlage, so what Texte() writes must stay readable
// to DecoupePlage.
void ajoute(QListWidget* l, const Plage& p) {
    auto* item = new QListWidgetItem(p.Texte(), l);
    item->setData(RoleRace, p.CodeAni.toInt());
    item->setData(RoleCodeAni, p.CodeAni);
    item->setData(RoleNomRace, p.NomRace);
}

// Reverse of ajoute: the cage bounds come from the text, the race code and name from the item's
// data.
Plage plageDe(const QListWidgetItem* item) {
    Plage p = DecoupePlage(item->text());
    p.CodeAni = item->data(RoleCodeAni).toString();
    p.NomRace = item->data(RoleNomRace).toString();
    return p;
}

// Extended selection lets several runs or cages be moved with one click on an arrow button.
QListWidget* liste(QWidget* parent, const char* nom, int g, int h, int l, int ht) {
    auto* w = ui::Forme(parent).Ajoute<QListWidget>(nom, g, h, l, ht);
    w->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return w;
}
} // namespace

// The controls must exist before Charge, which hides, clears and fills them without building
// anything.
Affectation::Affectation(QWidget* parent) : QWidget(parent) {
    ModVOLYRA::GardeeALaFermeture(this);
    dessine();
    Charge();
}

Affectation::~Affectation() = default;

// Builds three views on top of each other: the assignment lists, GridJuge at the same corner as
// List1, and the control Grid above both. Charge and CmdList_Click decide which of them is
// visible.
void Affectation::dessine() {
    ui::Forme f(this);
    f.Fenetre(Titre, QStringLiteral("Affectation Juge"), Largeur, Hauteur);
    CmbAni = f.Ajoute<QComboBox>("CmbAni", 120, 120, 3495, 315);
    // A judge is chosen from the list, never by leaving the box after typing his name.
    auto* juges = f.Ajoute<ui::ListeSaisie>("CmbJuge", 3720, 120, 3135, 315);
    juges->Choix = [this] { CmbJuge_Click(); };
    CmbJuge = juges;
    CmdList = ui::Bouton(this, "CmdList", QStringLiteral("Liste par Juge"), 6960, 120, 1575, 495);
    CmdCopier = ui::Bouton(this, "CmdCopier", QStringLiteral("Copier"), 8520, 120, 855, 495);
    CmdPrtJuge = ui::Bouton(this, "CmdPrtJuge", QStringLiteral("Liste pour Juge"), 9360, 120, 1455, 495);
    LblNbr1 = ui::Etiquette(this, QStringLiteral("0"), 120, 480, 800, 255, "LblNbr1");
    Lbl1 = ui::Etiquette(this, QStringLiteral("Cage(s)"), 960, 480, 900, 255, "Lbl1");
    List1 = liste(this, "List1", 120, 720, 3495, 2595);
    LblNom = ui::Etiquette(this, QString(), 120, 3720, 3495, 255, "LblNom");
    List2 = liste(this, "List2", 120, 3960, 3495, 2595);
    const ui::Police gras{QStringLiteral("MS Sans Serif"), 8.25, true};
    Cmd13 = ui::Bouton(this, "Cmd13", QStringLiteral("==>"), 3720, 2160, 735, 255);
    Cmd31 = ui::Bouton(this, "Cmd31", QStringLiteral("<=="), 3720, 2520, 735, 255);
    Cmd23 = ui::Bouton(this, "Cmd23", QStringLiteral("==>"), 3720, 5280, 735, 255);
    for (QPushButton* b : {Cmd13, Cmd31, Cmd23}) ui::Forme::AppliquePolice(b, gras);
    LblNbr3 = ui::Etiquette(this, QStringLiteral("0"), 4560, 720, 800, 255, "LblNbr3");
    Lbl3 = ui::Etiquette(this, QStringLiteral("Cage(s)"), 5400, 720, 900, 255, "Lbl3");
    List3 = liste(this, "List3", 4560, 1080, 3495, 5520);
    GridJuge = ui::Grille(this, "GridJuge", 120, 720, 10695, 5175);
    Grid = ui::Grille(this, "Grid", 120, 120, 10695, 5775);
    CmdFermer = ui::Bouton(this, "CmdFermer", QStringLiteral("&Fermer"), 8160, 6120, 1215, 495);
    CmdQuit = ui::Bouton(this, "CmdQuit", QStringLiteral("&Quitter"), 9600, 6120, 1215, 495);

    FramePrtJuge = ui::Cadre(this, "FramePrtJuge", QString(), 3840, 840, 3135, 3615);
    ChkPoids1 = ui::Case(FramePrtJuge, "ChkPoids1", QStringLiteral("Colonne Poids"), 240, 240, 2700, 255);
    ChkEC = ui::Case(FramePrtJuge, "ChkEC", QStringLiteral("Colonne EC/Prix"), 240, 480, 2700, 255);
    ChkPoids2 =
        ui::Case(FramePrtJuge, "ChkPoids2", QStringLiteral("Uniquement poids > 0"), 240, 720, 2700, 255);
    const char* cols[] = {"2 Colonnes", "3 Colonnes", "4 Colonnes"};
    ui::Forme cadre(FramePrtJuge);
    for (int i = 0; i < 3; ++i) {
        OptNbrCol[static_cast<size_t>(i)] =
            cadre.Ajoute<QRadioButton>(QStringLiteral("OptNbrCol%1").arg(i), 240, 1080 + i * 240, 2700, 255,
                                       QString::fromLatin1(cols[i]));
        // The tag is the number of columns itself, 2 to 4 for the indexes 0 to 2;
        // CmdPrtLancer_Click reads it back.
        OptNbrCol[static_cast<size_t>(i)]->setProperty("tag", i + 2);
        connect(OptNbrCol[static_cast<size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { OptNbrCol_Click(i); });
    }
    ChkPrtMax = ui::Case(FramePrtJuge, "ChkPrtMax", QStringLiteral("Maximum de ligne"), 240, 1920, 2700, 255);
    LblPrt = ui::Etiquette(FramePrtJuge, QStringLiteral("Nombre de ligne"), 240, 2280, 1300, 255, "LblPrt");
    TxtPrtLin = ui::Zone(FramePrtJuge, "TxtPrtLin", 1560, 2280, 600, 315, 2);
    // Filters keys only; CmdPrtLancer_Click still checks the whole text before using it.
    ui::FiltreTouches(TxtPrtLin, [](int& k) { return ModFonction::FiltreDecimal(k, false, false); });
    ChkPrtSaut =
        ui::Case(FramePrtJuge, "ChkPrtSaut", QStringLiteral("Saut de page par juge"), 240, 2640, 2700, 255);
    CmdPrtLancer = ui::Bouton(FramePrtJuge, "CmdPrtLancer", QStringLiteral("Lancer"), 120, 3000, 1335, 495);
    CmdPrtCancel = ui::Bouton(FramePrtJuge, "CmdPrtCancel", QStringLiteral("Annuler"), 1560, 3000, 1335, 495);

    // activated comes only from a choice by the user, so clearing or filling the box in Charge
    // does not load a category.
    connect(CmbAni, &QComboBox::activated, this, [this] { CmbAni_Click(); });
    // The text also changes when an item is chosen. Only text that differs from the current item
    // drops the judge, so picking a name leaves List3 alone, while adding one letter to it empties
    // the list.
    connect(CmbJuge, &QComboBox::editTextChanged, this, [this] {
        if (CmbJuge->currentIndex() < 0 ||
            CmbJuge->currentText() != CmbJuge->itemText(CmbJuge->currentIndex()))
            CmbJuge_Change();
    });
    connect(List1, &QListWidget::itemSelectionChanged, this, [this] { List1_Click(); });
    connect(List3, &QListWidget::itemSelectionChanged, this, [this] { List3_Click(); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });
    connect(Cmd13, &QPushButton::clicked, this, [this] { Cmd13_Click(); });
    connect(Cmd31, &QPushButton::clicked, this, [this] { Cmd31_Click(); });
    connect(Cmd23, &QPushButton::clicked, this, [this] { Cmd23_Click(); });
    connect(CmdList, &QPushButton::clicked, this, [this] { CmdList_Click(); });
    connect(CmdCopier, &QPushButton::clicked, this, [this] { CmdCopier_Click(); });
    connect(GridJuge, &ui::GrilleFlex::DblClick, this, [this] { GridJuge_DblClick(); });
    connect(CmdPrtJuge, &QPushButton::clicked, this, [this] { CmdPrtJuge_Click(); });
    connect(CmdPrtCancel, &QPushButton::clicked, this, [this] { CmdPrtCancel_Click(); });
    connect(CmdPrtLancer, &QPushButton::clicked, this, [this] { CmdPrtLancer_Click(); });
    connect(ChkPoids1, &QCheckBox::clicked, this, [this] { ChkPoids1_Click(); });
    connect(ChkEC, &QCheckBox::clicked, this, [this] { ChkEC_Click(); });
    connect(ChkPrtMax, &QCheckBox::clicked, this, [this] { ChkPrtMax_Click(); });
    connect(CmdFermer, &QPushButton::clicked, this, [this] { close(); });
    connect(CmdQuit, &QPushButton::clicked, this, [] { ModVOLYRA::FinProgramme(); });
}

// Puts the window back to its starting state. ControleAffectation is read here, so the choice
// between control view and assignment is made at loading.
void Affectation::Charge() {
    ModVOLYRA::Garde(titre("Form_Load"), [this] {
        ModeControle = ModVOLYRA::ControleAffectation;
        ModeListe = false;
        // No category yet; CmbAni_Click sets the real number.
        NumCategorie = -1;
        CodeJugeCourant = 0;
        // Everything is hidden first and each mode shows only its own controls, so nothing of
        // another view stays on screen.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 CmbAni, CmbJuge, CmdList, CmdCopier, CmdPrtJuge, LblNbr1, Lbl1, List1, LblNom, List2, Cmd13,
                 Cmd31, Cmd23, LblNbr3, Lbl3, List3, GridJuge, Grid, FramePrtJuge})
            w->hide();
        for (QListWidget* l : {List1, List2, List3}) l->clear();
        CmdList->setText(QStringLiteral("Liste par Juge"));
        CmbAni->clear();
        CmbJuge->clear();
        if (ModeControle) {
            setWindowTitle(QStringLiteral("Controle Affectation"));
            RudazaVode();
            Grid->show();
        } else {
            setWindowTitle(QStringLiteral("Affectation Juge"));
            CmbAni->addItems(Categories(ModVOLYRA::Db));
            // Without a preselected entry, the user has to choose a category before any list
            // appears.
            CmbAni->setCurrentIndex(-1);
            CmbAni->show();
            CmdList->show();
            CmdPrtJuge->show();
        }
        // The sheet options from their design states, the page break as saved.
        ChkPoids1->setChecked(false);
        ChkEC->setChecked(false);
        ChkPoids2->setChecked(false);
        ChkPoids2->hide();
        // Three columns by default. setChecked does not emit clicked, so none of the option
        // handlers run here; that is why the controls depending on ChkPoids1 and ChkPrtMax are
        // hidden explicitly.
        OptNbrCol[1]->setChecked(true);
        ChkPrtMax->setChecked(true);
        LblPrt->hide();
        TxtPrtLin->hide();
        TxtPrtLin->setText(QStringLiteral("30"));
        // Same key as closeEvent writes; the page break is the only sheet option kept from one
        // session to the next.
        ChkPrtSaut->setChecked(ModVOLYRA::LitTables("PM", "SoChgJuge", 1, 0).toInt() != 0);
    });
}

// accept() stands outside Garde, so once Garde has returned the window closes whether or not the
// option could be stored.
void Affectation::closeEvent(QCloseEvent* e) {
    ModVOLYRA::Garde(titre("Form_Unload"), [this] {
        ModVOLYRA::EcritTables("PM", "SoChgJuge", QStringLiteral("Saut page changement juge"),
                               ChkPrtSaut->isChecked() ? 1 : 0, false);
    });
    e->accept();
}

// Heights are handled first, then widths. Each step reads positions already changed by the steps
// before it, so the order matters: LblNom follows List1, List2 follows LblNom, Cmd31 follows
// Cmd13, and Cmd23 follows List2.
void Affectation::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (isMinimized()) return;
    const int h = ui::Twips(height()), w = ui::Twips(width());
    const auto place = [](QWidget* c, int g, int ht, int l, int hauteur) {
        ui::Forme::Deplace(c, g, ht, l, hauteur);
    };
    const auto g = [](QWidget* c) { return ui::Twips(c->x()); };
    const auto t = [](QWidget* c) { return ui::Twips(c->y()); };
    const auto l = [](QWidget* c) { return ui::Twips(c->width()); };
    const auto ht = [](QWidget* c) { return ui::Twips(c->height()); };
    place(Grid, 120, 120, l(Grid), ht(Grid));
    if (h > 5000) {
        // Half of what remains for List1 and List2. With h = 7545, h12 is 3000: List1 runs from
        // 720 to 3720, LblNom is at 3810 and List2 goes from 4050 to 7050.
        const int h12 = (h - 1545) / 2;
        place(List1, g(List1), t(List1), l(List1), h12);
        place(LblNom, g(LblNom), t(List1) + h12 + 90, l(LblNom), ht(LblNom));
        // In a narrow window the buttons slide left under List2, so it is cut by 975. With h =
        // 7545 it then ends at 6075, above the buttons at 6345.
        place(List2, g(List2), t(LblNom) + 240, l(List2), h12 - (w < 7000 ? 975 : 0));
        // List3 starts at 1080, so at full height it ends at h - 495, lower than the button tops
        // at h - 1200. Below a width of 11300 the buttons come near it, and the cut brings its end
        // up to h - 1470.
        place(List3, g(List3), t(List3), l(List3), h - 1575 - (w < 11300 ? 975 : 0));
        // From 120 this ends at h - 1305, and GridJuge, from 720, at h - 1245; both stay above the
        // buttons at h - 1200.
        place(Grid, 120, 120, l(Grid), h - 1425);
        place(GridJuge, g(GridJuge), t(GridJuge), l(GridJuge), h - 1965);
        place(Cmd13, g(Cmd13), t(List1) + h12 / 2, l(Cmd13), ht(Cmd13));
        place(Cmd31, g(Cmd31), t(Cmd13) + 360, l(Cmd31), ht(Cmd31));
        place(Cmd23, g(Cmd23), t(List2) + ht(List2) / 2, l(Cmd23), ht(Cmd23));
        place(CmdQuit, g(CmdQuit), h - 1200, l(CmdQuit), ht(CmdQuit));
        place(CmdFermer, g(CmdFermer), h - 1200, l(CmdFermer), ht(CmdFermer));
    }
    if (w > 5000) {
        place(Grid, 120, 120, w - 345, ht(Grid));
        place(GridJuge, g(GridJuge), t(GridJuge), w - 315, ht(GridJuge));
        // Quitter is 1215 wide and so ends 465 before the right edge. Fermer, placed at w - 3120,
        // ends at w - 1905, which leaves 225 between the two.
        place(CmdQuit, w - 1680, t(CmdQuit), l(CmdQuit), ht(CmdQuit));
        place(CmdFermer, w - 3120, t(CmdFermer), l(CmdFermer), ht(CmdFermer));
    }
}

// ---- assignment of runs

void Affectation::montreJuge(bool visible) {
    for (QWidget* w : std::initializer_list<QWidget*>{List3, Cmd13, Cmd31, LblNbr3, Lbl3})
        w->setVisible(visible);
    // Giving single cages needs both a judge and a run taken apart, so the button also depends on
    // List2 being visible.
    Cmd23->setVisible(visible && List2->isVisible());
}

// Starts a category afresh: no judge, no open run, and List1 read from the database. CmdList_Click
// also calls it to rebuild the lists when coming back from the list by judge.
void Affectation::CmbAni_Click() {
    ModVOLYRA::Garde(titre("CmbAni_Click"), [this] {
        CmdPrtJuge->hide();
        // The category number is the first character of the entry, so it has one digit; an entry
        // not starting with a digit would give 0.
        NumCategorie = CmbAni->currentText().left(1).toInt();
        LblNbr1->setText(QStringLiteral("0"));
        const JugesCategorie j = JugesDeCategorie(ModVOLYRA::Db, NumCategorie);
        {
            // Signals are blocked so that emptying the box does not run CmbJuge_Change on the way;
            // it is called once, explicitly, just after.
            const QSignalBlocker bloque(CmbJuge);
            CmbJuge->clear();
            CmbJuge->setEditText(QString());
        }
        CmbJuge_Change();
        if (j.AucunActif) {
            ModVOLYRA::Message(QStringLiteral("Attention pas de juge pour cette catérorie"));
        } else {
            const QSignalBlocker bloque(CmbJuge);
            for (const JugeOffert& o : j.Juges) CmbJuge->addItem(o.Nom, o.CodeJuge);
            // Qt makes the first item added to an empty box current, which would look like a
            // chosen judge; the index and the text are therefore cleared again.
            CmbJuge->setCurrentIndex(-1);
            CmbJuge->setEditText(QString());
            CmbJuge->show();
        }
        for (QWidget* w : std::initializer_list<QWidget*>{List1, LblNbr1, Lbl1}) w->show();
        // A run still open belongs to the category being left. Its cages were not reassigned by
        // being opened, so they are dropped from view without a write.
        List2->clear();
        for (QWidget* w : std::initializer_list<QWidget*>{List2, LblNom, Cmd23, List3, LblNbr3, Lbl3})
            w->hide();
        ChargeList1();
    });
}

// Typing over the name ends the current judge. The code 0 is what Cmd13_Click, Cmd31_Click and
// Cmd23_Click test before moving anything.
void Affectation::CmbJuge_Change() {
    List3->clear();
    CodeJugeCourant = 0;
    montreJuge(false);
    Cmd23->hide();
}

// Index -1 means that no item is chosen. The list is loaded first because ChargeList3 sets
// CodeJugeCourant, which the buttons shown next rely on.
void Affectation::CmbJuge_Click() {
    if (CmbJuge->currentIndex() < 0) return;
    ChargeList3();
    montreJuge(true);
}

void Affectation::ChargeList1() {
    ModVOLYRA::Garde(titre("ChargeList1"), [this] {
        List1->clear();
        // The counters are in cages, not in lines of the list.
        NbrSelect1 = NbrCage1 = 0;
        // Noted before the query, so a change made by another station during the read counts as
        // later than the read and is not missed by conflit.
        LuList1 = ModVOLYRA::MomentIci();
        // Judge code 0 asks for the runs that have no judge yet.
        const auto runs = ChargePlages(ModVOLYRA::Db, NumCategorie, 0);
        if (runs.empty()) {
            ModVOLYRA::Bip();
            return;
        }
        const QSignalBlocker bloque(List1);
        for (const Plage& p : runs) {
            ajoute(List1, p);
            NbrCage1 += p.Cages();
        }
        // Selected cages over total cages; nothing is selected in a list just filled.
        LblNbr1->setText(QStringLiteral("0/%1").arg(NbrCage1));
    });
}

// Reads the runs of the judge now chosen in the box and makes him the target of the next moves.
// The moment is noted before the query, as for List1.
void Affectation::ChargeList3() {
    ModVOLYRA::Garde(titre("ChargeList3"), [this] {
        CodeJugeCourant = CmbJuge->currentData().toInt();
        LblNbr3->setText(QStringLiteral("0"));
        NbrSelect3 = NbrCage3 = 0;
        List3->clear();
        LuList3 = ModVOLYRA::MomentIci();
        const QSignalBlocker bloque(List3);
        for (const Plage& p : ChargePlages(ModVOLYRA::Db, NumCategorie, CodeJugeCourant)) {
            ajoute(List3, p);
            NbrCage3 += p.Cages();
        }
        LblNbr3->setText(QStringLiteral("0/%1").arg(NbrCage3));
    });
}

// Recounts from the item texts instead of adjusting the old figures, so it is right after any kind
// of change. With a selected run of 5 cages and an unselected one of 3, the label reads 5/8.
void Affectation::recompte(QListWidget* l, int& choisies, int& total, QLabel* label) {
    choisies = total = 0;
    for (int i = 0; i < l->count(); ++i) {
        const int n = DecoupePlage(l->item(i)->text()).Cages();
        total += n;
        if (l->item(i)->isSelected()) choisies += n;
    }
    label->setText(QStringLiteral("%1/%2").arg(choisies).arg(total));
}

// Also called directly, as List3_Click is, after changes made with signals blocked, since no
// selection signal reaches it then.
void Affectation::List1_Click() {
    recompte(List1, NbrSelect1, NbrCage1, LblNbr1);
}

void Affectation::List3_Click() {
    recompte(List3, NbrSelect3, NbrCage3, LblNbr3);
}

// Moves the selected runs of `source` to `cible`, giving them to the judge or taking them back.
// When some of their cages changed judge meanwhile, both lists are read again.
void Affectation::deplace(QListWidget* source, QListWidget* cible, bool donner) {
    // Runs and item pointers are collected before anything is removed, because deleting items
    // during the scan would shift the indexes.
    std::vector<Plage> plages;
    std::vector<QListWidgetItem*> items;
    int attendues = 0;
    for (int i = 0; i < source->count(); ++i)
        if (source->item(i)->isSelected()) {
            items.push_back(source->item(i));
            plages.push_back(plageDe(source->item(i)));
            attendues += plages.back().Cages();
        }
    if (plages.empty()) return;
    // The database comes before the lists: if the write throws, both lists still show the runs
    // where they were.
    const Mouvement m = donner ? DonnePlages(ModVOLYRA::Db, NumCategorie, CodeJugeCourant, plages)
                               : ReprendPlages(ModVOLYRA::Db, NumCategorie, CodeJugeCourant, plages);
    {
        // Removing selected items would emit a selection change each time and recount half-moved
        // lists; the two counts are done once below.
        const QSignalBlocker b1(source), b3(cible);
        for (size_t i = 0; i < items.size(); ++i) {
            ajoute(cible, plages[i]);
            // Deleting a QListWidgetItem also takes it out of its list. The run was copied into
            // plages, so nothing reads the item afterwards.
            delete items[i];
        }
    }
    List3_Click();
    List1_Click();
    // With 12 cages selected and 10 really moved, 2 are missing and conflit reports them. The
    // moment passed is that of the source list: List1 when giving, List3 when taking back.
    conflit(attendues - m.Cages, m, donner ? LuList1 : LuList3);
}

// Cages of a move given or taken back meanwhile since its source list was read at `lu`: said
// (another station named only when one changed them), and the lists read again.
void Affectation::conflit(int manquantes, const Mouvement& m, quint64 lu) {
    // Nothing missing means the lists already match what was stored.
    if (manquantes <= 0) return;
    ModVOLYRA::Message(QStringLiteral("%1 cage(s) de ces plages ont changé de juge%2 entre-temps : "
                                      "les listes sont relues.")
                           .arg(QString::number(manquantes), OuChangees(ModVOLYRA::Db, m, lu)));
    // The callers have already put all the selected cages in the target list, including those that
    // did not move; reading both lists again replaces that picture with the stored one.
    ChargeList1();
    ChargeList3();
}

// Needs a chosen judge, otherwise the runs would have nobody to go to.
void Affectation::Cmd13_Click() {
    if (CodeJugeCourant == 0) {
        ModVOLYRA::Bip();
        return;
    }
    // A move is stored all or nothing: run again after a failure, it starts from what is stored.
    ModVOLYRA::Garde(titre("Cmd13_Click"), [this] { deplace(List1, List3, true); });
}

void Affectation::Cmd31_Click() {
    if (CodeJugeCourant == 0) return;
    ModVOLYRA::Garde(titre("Cmd31_Click"), [this] { deplace(List3, List1, false); });
}

// Takes a run apart so that its cages can be given one by one. The run leaves List1 only on
// screen; Cmd23_Click does the assigning.
void Affectation::List1_DblClick() {
    QListWidgetItem* item = List1->currentItem();
    if (!item) return;
    ModVOLYRA::Garde(titre("List1_DblClick"), [&] {
        // The cages left from the run opened before go back to List1 first. This must happen
        // before CodeAniPlage is overwritten below, because Recup uses it to name their race.
        if (List2->count() > 0) {
            Recup();
            List2->clear();
        }
        // Copied now, because the item is deleted a few lines further on; LblNom keeps the run's
        // text, from which the cages are then looked up.
        const Plage p = plageDe(item);
        CodeAniPlage = p.CodeAni;
        NomRacePlage = p.NomRace;
        LblNom->setText(item->text());
        {
            const QSignalBlocker bloque(List1);
            delete item;
        }
        List2->show();
        LblNom->show();
        // Cmd13 is visible only while a judge is chosen, so its state serves as the test here.
        Cmd23->setVisible(Cmd13->isVisible());
        const auto cages = CagesDePlage(ModVOLYRA::Db, DecoupePlage(LblNom->text()));
        if (cages.empty()) {
            ModVOLYRA::Message(QStringLiteral("Pas de cage pour la catégorie : ") + CmbAni->currentText());
            return;
        }
        for (const CageSeule& c : cages) (new QListWidgetItem(c.Texte, List2))->setData(RoleRace, c.NCage);
        // The opened run was removed with signals blocked, so the total of List1 is recounted
        // here.
        List1_Click();
    });
}

// Turns the cages still in List2 back into runs and adds them at the end of List1. Only the screen
// changes; no assignment is written. The caller empties List2.
void Affectation::Recup() {
    ModVOLYRA::Garde(titre("Recup"), [this] {
        const QString nom = NomRace(ModVOLYRA::Db, CodeAniPlage);
        if (nom.isNull()) {
            ModVOLYRA::Message(QStringLiteral("Recup Animal Non trouvé : ") + CodeAniPlage);
            return;
        }
        std::vector<qint32> cages;
        for (int i = 0; i < List2->count(); ++i) cages.push_back(List2->item(i)->data(RoleRace).toInt());
        const QSignalBlocker bloque(List1);
        for (const Plage& p : Regroupe(cages, CodeAniPlage, nom)) ajoute(List1, p);
    });
}

// Gives the selected cages of the opened run to the current judge; the others stay in List2 for a
// later click or for Recup.
void Affectation::Cmd23_Click() {
    if (CodeJugeCourant == 0) {
        ModVOLYRA::Bip();
        return;
    }
    ModVOLYRA::Garde(titre("Cmd23_Click"), [this] {
        const QString nom = NomRace(ModVOLYRA::Db, CodeAniPlage);
        // A null name means that the race was not found; an empty but non-null name would pass.
        if (nom.isNull()) {
            ModVOLYRA::Message(QStringLiteral("23 Animal Non trouvé : ") + CodeAniPlage);
            return;
        }
        std::vector<qint32> cages;
        std::vector<QListWidgetItem*> items;
        for (int i = 0; i < List2->count(); ++i)
            if (List2->item(i)->isSelected()) {
                items.push_back(List2->item(i));
                cages.push_back(List2->item(i)->data(RoleRace).toInt());
            }
        if (cages.empty()) return;
        const Mouvement m = DonneCages(ModVOLYRA::Db, NumCategorie, CodeJugeCourant, cages);
        {
            const QSignalBlocker b(List3);
            for (size_t i = 0; i < cages.size(); ++i) {
                // A single cage is stored as a run that begins and ends with itself: cage 57
                // becomes the run 57 to 57.
                ajoute(List3, {cages[i], cages[i], CodeAniPlage, nom});
                delete items[i];
            }
        }
        // Once its last cage is given, the run is finished and its list, label and button
        // disappear.
        if (List2->count() == 0)
            for (QWidget* w : std::initializer_list<QWidget*>{List2, Cmd23, LblNom}) w->hide();
        List3_Click();
        // The run taken apart came from List1.
        conflit(static_cast<int>(cages.size()) - m.Cages, m, LuList1);
    });
}

// ---- control view and list by judge

void Affectation::RudazaVode() {
    // Fills the control grid: the name, the total, then the cells of Controle in order, so those
    // cells must match the columns of ColonnesControle from the third on. With no rows, only the
    // header and a message remain.
    ModVOLYRA::Garde(titre("RudazaVode"), [this] {
        ui::EnteteGrille(Grid, ColonnesControle);
        // Captions of the counts left and at the bottom of their cells, the counts left and centred.
        for (int c = CtlTotal; c < Grid->Cols(); ++c) {
            Grid->Modele()->CelluleModifiable(0, c).alignement = ui::flexAlignLeftBottom;
            // The alignment was written straight into the model, so the change to the header cell
            // has to be announced.
            Grid->Modele()->Change(0, c, 0, c);
            Grid->SetColAlignment(c, ui::flexAlignLeftCenter);
        }
        const auto lignes = Controle(ModVOLYRA::Db);
        if (lignes.empty()) {
            ModVOLYRA::Message(QStringLiteral("Attention pas de juge pour cette catérorie"));
            return;
        }
        for (const LigneControle& l : lignes) {
            QStringList cellules{l.Nom, QString::number(l.Total)};
            cellules << l.Cellules;
            ui::AjouteLigne(Grid, cellules);
        }
    });
}

// One button for both directions; ModeListe says which view is showing and the caption names the
// other one.
void Affectation::CmdList_Click() {
    ModVOLYRA::Garde(titre("CmdList_Click"), [this] {
        if (!ModeListe) {
            ModeListe = true;
            CmdList->setText(QStringLiteral("Retour Affectation"));
            for (QWidget* w : std::initializer_list<QWidget*>{CmbAni, CmbJuge, LblNbr1, Lbl1, LblNom, LblNbr3,
                                                              Lbl3, List1, List2, List3, Cmd13, Cmd23, Cmd31})
                w->hide();
            ChargeListeParJuge();
            return;
        }
        ModeListe = false;
        CmdList->setText(QStringLiteral("Liste par juge"));
        GridJuge->hide();
        CmdCopier->hide();
        CmbAni->show();
        // Runs the category again instead of restoring the old lists, so the judge has to be
        // chosen anew. Without a category, only the box comes back.
        if (CmbAni->currentIndex() >= 0) CmbAni_Click();
    });
}

// With no rows the grid stays hidden and CmdCopier is not shown, as there is nothing to copy.
void Affectation::ChargeListeParJuge() {
    const auto lignes = ListeParJuge(ModVOLYRA::Db);
    if (lignes.empty()) {
        GridJuge->hide();
        ModVOLYRA::Bip();
        return;
    }
    ui::EnteteGrille(GridJuge, ColonnesParJuge);
    for (const LigneParJuge& l : lignes) ui::AjouteLigne(GridJuge, {l.Juge, l.Cages, l.CodeAni, l.NomRace});
    GridJuge->show();
    CmdCopier->show();
}

// Sorts only when several rows are selected. If the selection touches column 0 it is set to
// columns 0 and 1, so a selection of columns 0 to 3 sorts by judge and then by cages.
void Affectation::GridJuge_DblClick() {
    if (GridJuge->Row() == GridJuge->RowSel()) return;
    if (std::min(GridJuge->Col(), GridJuge->ColSel()) == 0) {
        GridJuge->SetCol(0);
        GridJuge->SetColSel(1);
    }
    GridJuge->SetSort(ui::flexSortGenericAscending);
}

void Affectation::CmdCopier_Click() {
    QStringList lignes;
    // Begins after the fixed rows, so the header is not copied; cells are parted by TAB and rows
    // by CR.
    for (int r = GridJuge->FixedRows(); r < GridJuge->Rows(); ++r) {
        QStringList cellules;
        for (int c = 0; c < GridJuge->Cols(); ++c) cellules << GridJuge->TextMatrix(r, c);
        lignes << cellules.join(QLatin1Char('\t'));
    }
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(lignes.join(QLatin1Char('\r')));
    // Selects the copied rows so the user sees what was taken; skipped when there is only a
    // header.
    if (GridJuge->Rows() > GridJuge->FixedRows()) {
        GridJuge->SetRow(GridJuge->FixedRows());
        GridJuge->SetCol(0);
        GridJuge->SetRowSel(GridJuge->Rows() - 1);
        GridJuge->SetColSel(GridJuge->Cols() - 1);
    }
}

// ---- judging sheets

void Affectation::optionsVerrouillees(bool verrou) {
    // While the sheet options are open, the category and the view behind them must not change;
    // CmdPrtCancel_Click unlocks these controls again.
    CmdList->setEnabled(!verrou);
    CmdPrtJuge->setEnabled(!verrou);
    CmbAni->setEnabled(!verrou);
    CmdCopier->setEnabled(!verrou);
}

// The panel is put back at its design place each time and raised, because it lies over List3.
void Affectation::CmdPrtJuge_Click() {
    ui::Forme::Deplace(FramePrtJuge, 3840, 840, 3135, 3615);
    FramePrtJuge->show();
    FramePrtJuge->raise();
    optionsVerrouillees(true);
}

// Also the last step of CmdPrtLancer_Click; its early returns skip this, so the panel stays open
// for a correction.
void Affectation::CmdPrtCancel_Click() {
    FramePrtJuge->hide();
    optionsVerrouillees(false);
}

// The weight and EC/Prix columns exclude each other, and the box just clicked is the one undone.
// ChkPoids2 is updated after that, so it shows only when the weight column was really accepted.
void Affectation::ChkPoids1_Click() {
    if (ChkPoids1->isChecked() && ChkEC->isChecked()) {
        ModVOLYRA::Message(QStringLiteral("Impossible de mettre colonne poids et EC/Prix"));
        ChkPoids1->setChecked(false);
    }
    ChkPoids2->setVisible(ChkPoids1->isChecked());
}

// EC/Prix is refused beside the weight column and also with four columns, which is index 2 of
// OptNbrCol.
void Affectation::ChkEC_Click() {
    if (ChkPoids1->isChecked() && ChkEC->isChecked()) {
        ModVOLYRA::Message(QStringLiteral("Impossible de mettre colonne poids et EC/Prix"));
        ChkEC->setChecked(false);
    }
    if (ChkEC->isChecked() && OptNbrCol[2]->isChecked()) {
        ModVOLYRA::Message(QStringLiteral("Impossible de mettre colonne EC/Prix en 4 colonnes"));
        ChkEC->setChecked(false);
    }
}

// Here the four columns stay and EC/Prix is removed, so the pair is excluded whichever of the two
// is clicked last.
void Affectation::OptNbrCol_Click(int index) {
    if (index == 2 && ChkEC->isChecked()) {
        ModVOLYRA::Message(QStringLiteral("Impossible de mettre colonne EC/Prix en 4 colonnes"));
        ChkEC->setChecked(false);
    }
}

// With the maximum chosen, the line count is hidden, and CmdPrtLancer_Click takes a hidden field
// to mean that no count was given.
void Affectation::ChkPrtMax_Click() {
    const bool montre = !ChkPrtMax->isChecked();
    LblPrt->setVisible(montre);
    TxtPrtLin->setVisible(montre);
    if (montre) TxtPrtLin->setFocus();
}

// Checks the options, reads the cages, prepares the printer, computes the layout and then prints.
// Each check that fails returns with the options still on screen.
void Affectation::CmdPrtLancer_Click() {
    OptionsFeuilles o;
    if (TxtPrtLin->isVisible()) {
        if (!ModVOLYRA::EstNumerique(TxtPrtLin->text())) {
            ModVOLYRA::Message(QStringLiteral("Nombre de ligne doit etre numérique"));
            return;
        }
        // toInt gives 0 for text that is not a whole number, such as 2.5, so the test below turns
        // that away too.
        o.Lignes = TxtPrtLin->text().toInt();
        if (o.Lignes <= 0) {
            ModVOLYRA::Message(QStringLiteral("Nombre de ligne doit etre supérieur à zéros"));
            return;
        }
    }
    o.Poids = ChkPoids1->isChecked();
    o.EC = ChkEC->isChecked();
    // ChkPoids2 can stay checked while hidden, so it counts only together with the weight column.
    o.PoidsPositif = o.Poids && ChkPoids2->isChecked();
    o.SautJuge = ChkPrtSaut->isChecked();
    for (QRadioButton* b : OptNbrCol)
        if (b->isChecked()) {
            o.Colonnes = b->property("tag").toInt();
            break;
        }
    const QString titreRun = QStringLiteral("Affectation.CmdPrtJuge_Click");
    std::vector<CageFeuille> cages;
    // The cages are read before the printer is touched, so a failed or empty read starts no
    // document. Only reading happens here, so a retry is permitted; the print step below permits
    // none.
    if (!ModVOLYRA::Garde(
            titreRun, [&] { cages = CagesAJuger(ModVOLYRA::Db, o.PoidsPositif); },
            ModVOLYRA::Reprise::Permise, ModVOLYRA::DemandeMessage(titreRun)))
        return;
    if (cages.empty()) {
        ModVOLYRA::Message(QStringLiteral("Liste Vide"));
        return;
    }
    print::Printer& p = print::printer();
    // Must come before Dispose, which works from the page width and height, and these depend on
    // the orientation.
    p.SetOrientation(print::OrientationLandscape);
    if (!ModVOLYRA::LancePrint(false)) return;
    p.SetFontName(ModVOLYRA::NomPolice);
    p.SetFontSize(12);
    const auto d = Dispose(o, p.ScaleWidth(), p.ScaleHeight(), ModVOLYRA::MargeGauche);
    // No layout means that the chosen columns would overlap on the page; nothing is printed and
    // the options can be changed.
    if (!d) {
        ModVOLYRA::Message(QStringLiteral("ATTENTION vos choix entrainent un recouvrement"));
        return;
    }
    {
        // The block ends the progress display before the options panel is closed.
        ModVOLYRA::Occupation occ;
        occ.titre = QStringLiteral("Edition Liste pour saisie récompense");
        ModVOLYRA::EnProgression prog(this, occ);
        ModVOLYRA::Garde(
            titreRun,
            [&] {
                const QMap<int, QString> noms = NomsJuges(ModVOLYRA::Db);
                try {
                    // The first callback reports progress as sheets are done; the second reads
                    // AnnuleTraitement at each call, so a cancel during printing can be noticed.
                    ImprimeFeuilles(p, cages, o, *d, noms, ModVOLYRA::NomAssociation,
                                    {[&](int fait, int total) { prog.Avance(fait, total); },
                                     [] { return AnnuleTraitement; }});
                } catch (...) {
                    // Drops the document already begun, so that half a run of sheets is not
                    // printed, then passes the error on to Garde.
                    p.KillDoc();
                    throw;
                }
            },
            ModVOLYRA::Reprise::Aucune, ModVOLYRA::DemandeMessage(titreRun));
    }
    // The result of Garde is not tested, so the panel also closes after a print that failed.
    CmdPrtCancel_Click();
}
