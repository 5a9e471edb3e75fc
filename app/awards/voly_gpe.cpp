/*
 * Lets the user turn cage points into a breeder ranking, browse it in a grid and open one
 * breeder's cages. The working order is assign points, rank on the chosen criteria, display, then
 * double-click a line for its detail. Three frames stack over one another, Frame0 for choices,
 * Frame3 for results and Frame5 for detail, and opening one disables the one beneath, so the
 * choices cannot drift from the grid that was built from them. K_, SauveLargeur and the Tag of
 * Frame3 record what GridG currently holds, since the ranking and the awards per breeder share
 * that grid. Database work goes through helpers called inside ModVOLYRA::Garde.
 */
#include "app/awards/voly_gpe.h"

#include "app/awards/collections.h"
#include "app/awards/frmpoint.h"
#include "app/awards/points.h"
#include "app/awards/reglages.h"
#include "app/awards/selection.h"
#include "core/app/etat.h"
#include "core/app/fin.h"
#include "core/app/impression.h"
#include "core/app/liens.h"
#include "core/app/progression.h"
#include "core/app/saisie.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/forme.h"
#include "platform/ui/grilleflex.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <span>
#include <vector>

using namespace ui;
using namespace VolyraAwards;

namespace {
const QColor JauneClair(0xFF, 0xFF, 0xC0);
const QString Titre = QStringLiteral("Voly_GPE");

// A plain QLabel leaves its background to the parent, so auto fill must be on for the grey to be
// painted. The width of 3495 equals that of the list placed under each heading.
QLabel* EtiquetteListe(QWidget* parent, const QString& texte, int g, int h) {
    QLabel* l = Etiquette(parent, texte, g, h, 3495, 255);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::gray);
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    return l;
}
} // namespace

// Registers a factory rather than a window: nothing is built until the lambda runs, and each run
// returns a new window without a parent.
void VolyraAwards::EnregistreFenetresGPE(const ModVOLYRA::Enregistreur& enregistre) {
    enregistre(QStringLiteral("Voly_GPE"), [] { return new Voly_GPE; });
}

// Builds the widgets, wires the signals, then calls Charge to put the stored settings in.
// Positions and sizes are in twips, the unit resizeEvent converts from and to when it lays the
// window out again.
Voly_GPE::Voly_GPE(QWidget* parent) : QWidget(parent) {
    Forme(this).Fenetre("Voly_GPE", QStringLiteral("G.P.E"), 11000, 8000);
    Forme::AppliquePolice(this, {QStringLiteral("MS Sans Serif"), 8.25, true});
    Frame0 = Cadre(this, "Frame0", QString(), 0, 0, 10455, 5900);
    CmdPrm = Bouton(Frame0, "CmdPrm", QStringLiteral("&Parametre Nbr de Point"), 120, 360, 2655, 495);
    CmdAffec = Bouton(Frame0, "CmdAffec", QStringLiteral("Affectation point par Cage"), 120, 960, 2655, 495);
    CmdLancer =
        Bouton(Frame0, "CmdLancer", QStringLiteral("&Lancer Calcul suivant Choix"), 120, 1920, 2655, 495);
    CmdAffiche =
        Bouton(Frame0, "CmdAffiche", QStringLiteral("&Afficher Résultat Calcul"), 120, 2640, 2655, 495);
    CmdLstRec = Bouton(Frame0, "CmdLstRec", QStringLiteral("Récompense par Eleveur"), 120, 3840, 2655, 495);
    ChkEM = Case(Frame0, "ChkEM", QStringLiteral("Marque CH"), 120, 4560, 2655, 255);
    CmdCalcul =
        Bouton(Frame0, "CmdCalcul", QStringLiteral("Lancer calcul collections"), 120, 4920, 2655, 495);
    Frame4 = Cadre(Frame0, "Frame4", QStringLiteral("Choix Affectation Point"), 2880, 240, 7455, 1935);
    Label4 = EtiquetteListe(Frame4, QStringLiteral("Choix Possible"), 120, 360);
    Label5 = EtiquetteListe(Frame4, QStringLiteral("Choix Réel"), 3840, 360);
    List1 = Forme(Frame4).Ajoute<QListWidget>("List1", 120, 600, 3495, 1215);
    List2 = Forme(Frame4).Ajoute<QListWidget>("List2", 3840, 600, 3495, 1215);
    Frame3D1 = Cadre(Frame0, "Frame3D1", QStringLiteral("Choix Affichage"), 2880, 2400, 7455, 3375);
    // The order of these captions is fixed: the index of a button is cast to Vue by VueCourante,
    // so moving a caption alone would make a button show another view.
    const char* tri[] = {"Nbr de Point", "Eleveur/Point/Race", "Race/Point/Eleveur",
                         "Eleveur Cumul toutes Races  Nbr Maxi", "Type race/Point"};
    const int places[5][2] = {{120, 360}, {120, 720}, {120, 1080}, {120, 1560}, {4200, 360}};
    for (int i = 0; i < 5; ++i)
        OptTri[i] = Forme(Frame3D1).Ajoute<QRadioButton>(QStringLiteral("OptTri_%1").arg(i), places[i][0],
                                                         places[i][1], i == 3 ? 3495 : 2775, 255,
                                                         QString::fromUtf8(tri[i]));
    OptTri[0]->setChecked(true);
    ChkFirst = Case(Frame3D1, "ChkFirst", QStringLiteral("Seulement le 1er"), 4200, 1080, 2775, 255);
    // Stays hidden until view 2 or 4 is clicked. A tick left in it has no effect while it is
    // hidden, because CmdAffiche_Click tests visibility as well.
    ChkFirst->hide();
    TxtMax = Zone(Frame3D1, "TxtMax", 3720, 1500, 600, 315, 3);
    ChkSoc = Case(Frame3D1, "ChkSoc", QStringLiteral("Afficher colonne société"), 120, 1920, 4335, 255);
    ChkOnlyGPE = Case(Frame3D1, "ChkOnlyGPE", QStringLiteral("Uniquement les cages participants au GPE"), 120,
                      2280, 5055, 255);
    Label1 = Etiquette(Frame3D1, QStringLiteral("Nombre de décimales pour moyenne (0 à 6)"), 120, 2640, 5055,
                       255, "Label1");
    SldDecim = Forme(Frame3D1).Ajoute<QSlider>("SldDecim", 120, 2880, 3495, 375);
    SldDecim->setOrientation(Qt::Horizontal);
    // Same bounds as the label above it. QSlider clamps to its range, so a stored value outside 0
    // to 6 is brought back to the nearest end when Charge sets it.
    SldDecim->setRange(0, 6);
    SldDecim->setPageStep(1);
    SldDecim->setTickPosition(QSlider::TicksBelow);

    // Sits at the same origin as Frame0 and covers it once shown; montreResultat raises it and
    // CmdAnn3_Click hides it again.
    Frame3 = Cadre(this, "Frame3", QStringLiteral("Résultat"), 0, 0, 9720, 5295);
    CmdSelec = Bouton(Frame3, "CmdSelec", QStringLiteral("&Selection/Copier"), 120, 300, 1815, 375);
    CmdAnn3 = Bouton(Frame3, "CmdAnn3", QStringLiteral("&Annuler"), 2040, 300, 1335, 375);
    GridG = Grille(Frame3, "GridG", 120, 780, 9480, 4400);
    GridG->SetSelectionMode(0);
    Frame3->hide();

    Frame5 = Cadre(this, "Frame5", QString(), 1440, 720, 8535, 5000);
    // Without auto fill the green would not be painted and the results underneath would show
    // through the panel.
    Frame5->setAutoFillBackground(true);
    QPalette vert = Frame5->palette();
    vert.setColor(QPalette::Window, QColor(0, 0x80, 0));
    vert.setColor(QPalette::WindowText, Qt::white);
    Frame5->setPalette(vert);
    Cmd5Selec = Bouton(Frame5, "Cmd5Selec", QStringLiteral("&Selection/Copier"), 6360, 240, 1815, 375);
    Cmd5Fermer = Bouton(Frame5, "Cmd5Fermer", QStringLiteral("Fermer"), 6960, 840, 1215, 375);
    // Labels 1 to 5 hold one criterion each, at heights 360, 600, 840, 1080 and 1320. Label 0 is
    // the summary line and comes below them at 1560, in yellow, so the index order is not the
    // order on screen.
    for (int i = 1; i <= 5; ++i) LblRes[i] = Etiquette(Frame5, QString(), 240, 120 + 240 * i, 6000, 240);
    LblRes[0] = Etiquette(Frame5, QString(), 240, 1560, 6000, 240);
    QPalette jaune = LblRes[0]->palette();
    jaune.setColor(QPalette::WindowText, Qt::yellow);
    LblRes[0]->setPalette(jaune);
    GridE = Grille(Frame5, "GridE", 120, 1800, 8295, 3000);
    Frame5->hide();
    // eventFilter handles two things for these three widgets: dragging the detail panel with the
    // mouse, and the copy shortcut in the grids.
    Frame5->installEventFilter(this);
    GridG->installEventFilter(this);
    GridE->installEventFilter(this);

    // Placed below the 8000 twips of the window on purpose of layout alone: resizeEvent brings it
    // up to just above the status bar.
    Gag1 = Forme(this).Ajoute<QProgressBar>("Gag1", 0, 10200, 11000, 255);
    Gag1->setRange(0, 100);
    Gag1->hide();
    CmdFermer = Bouton(this, "CmdFermer", QStringLiteral("&Fermer"), 6840, 6000, 1215, 495);
    CmdQuit = Bouton(this, "CmdQuit", QStringLiteral("&Quitter"), 8160, 6000, 1215, 495);
    Stb = new BarreEtat(this);
    Stb->AjoutePanneau("Panneau1", 80, 0);
    Stb->AjoutePanneau("Panneau2");
    Stb->EnBas();

    FiltreTouches(TxtMax, [](int& t) { return ModVOLYRA::FiltreChiffre(t); });
    // Runs on Return as well as on loss of focus. The notice is collected inside the guard and
    // shown after it, so the message box is not opened in the middle of the save.
    connect(TxtMax, &QLineEdit::editingFinished, this, [this] {
        QString avis;
        ModVOLYRA::Garde(Titre + QStringLiteral("TxtMax_LostFocus"),
                         [&] { avis = SauveMaxiEleveur(maxiEleveur_, TxtMax->text()); });
        if (!avis.isEmpty()) ModVOLYRA::Message(avis);
    });
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });
    connect(List2, &QListWidget::itemClicked, this, [this] { List2_Click(); });
    // clicked comes from the user and not from setChecked, so the default choice made above does
    // not go through this handler.
    for (int i = 0; i < 5; ++i)
        connect(OptTri[i], &QRadioButton::clicked, this,
                [this, i] { ChkFirst->setVisible(i == 2 || i == 4); });
    connect(CmdPrm, &QPushButton::clicked, this, [this] {
        // exec blocks until the dialog is closed, which is why a local object is enough here.
        frmPoint f(this);
        f.exec();
    });
    connect(CmdAffec, &QPushButton::clicked, this, [this] { CmdAffec_Click(); });
    connect(CmdLancer, &QPushButton::clicked, this, [this] { CmdLancer_Click(); });
    connect(CmdAffiche, &QPushButton::clicked, this, [this] { CmdAffiche_Click(); });
    connect(CmdLstRec, &QPushButton::clicked, this, [this] { CmdLstRec_Click(); });
    connect(CmdCalcul, &QPushButton::clicked, this, [this] { CmdCalcul_Click(); });
    connect(CmdAnn3, &QPushButton::clicked, this, [this] { CmdAnn3_Click(); });
    connect(CmdSelec, &QPushButton::clicked, this, [this] { CmdSelec_Click(); });
    connect(GridG, &GrilleFlex::DblClick, this, [this] { GridG_DblClick(); });
    connect(Cmd5Selec, &QPushButton::clicked, this, [this] { Cmd5Selec_Click(); });
    // Counterpart of the end of detail(), which disables Frame3; without this line the results
    // would stay visible but dead.
    connect(Cmd5Fermer, &QPushButton::clicked, this, [this] {
        Frame5->hide();
        Frame3->setEnabled(true);
    });
    connect(CmdFermer, &QPushButton::clicked, this, [this] {
        // Only "&Fermer" stores the widths of the results shown.
        if (Frame3->isVisible() && SauveLargeur) CmdAnn3_Click();
        close();
    });
    connect(CmdQuit, &QPushButton::clicked, this, [] { ModVOLYRA::FinProgramme(); });
    // Has to come last, since Charge writes to widgets from all three frames and to the status
    // bar.
    Charge();
}

// Brings the window to its starting state: stored settings in the widgets, limits in memory,
// choice frame active and the other two hidden.
void Voly_GPE::Charge() {
    ModVOLYRA::Garde(Titre + QStringLiteral("Form_Load"), [this] {
        Stb->SetTexte(1, QString());
        Stb->SetTexte(2, QString());
        const ReglagesGPE r = LitReglagesGPE();
        TxtMax->setText(r.maxiEleveur);
        // Primed from the text the field really holds, after it has been set, so the reference
        // that SauveMaxiEleveur receives later matches what the user saw at opening.
        maxiEleveur_.Retient({LigneMaxiEleveur(TxtMax->text())});
        SldDecim->setValue(r.decimales);
        ChkOnlyGPE->setChecked(r.seulementGPE);
        ChkEM->setChecked(r.marqueCH);
        DivisePar10 = r.divisePar10;
        ChkSoc->setChecked(r.societe);
        // The detail panel takes half the usable screen height, with 9000 twips assumed when no
        // screen is known. A height of 16200 gives a panel of 8100 and a grid of 8100 - 1800 - 100
        // = 6200; the grid does not go below 1000.
        const int ecran = screen() ? Twips(screen()->availableGeometry().height()) : 9000;
        Forme::Deplace(Frame5, 1440, 720, 8535, ecran / 2);
        Forme::Deplace(GridE, 120, 1800, 8295, std::max(ecran / 2 - 1800 - 100, 1000));
        CmdCalcul->setVisible(ModVOLYRA::CtrlCollec);
        int somme = 0;
        Limites = LitLimites(ModVOLYRA::Db, &somme);
        // A zero total means no race has a limit. This is a warning and loading goes on, so the
        // rest of the window remains usable.
        if (somme == 0)
            ModVOLYRA::Message(
                QStringLiteral("Aucune limite par race\r\nVoir Maintenance Table Race\r\nou voir l'AIDE"));
        List1->clear();
        List2->clear();
        // The two lists are the ones CmdLancer_Click hands to SauveChoixGPE; the order of the
        // second is the order of the criteria.
        List1->addItems(r.possibles);
        List2->addItems(r.reels);
        // Progress 0 hides both buttons, 1 offers the calculation alone, and any other value
        // offers the calculation and the display.
        etapes(r.avancement != 0, r.avancement != 0 && r.avancement != 1);
        Frame3->hide();
        Frame5->hide();
        Frame0->setEnabled(true);
    });
}

// Leads the user through the steps by hiding the buttons whose data are not ready yet.
void Voly_GPE::etapes(bool lancer, bool afficher) {
    CmdLancer->setVisible(lancer);
    CmdAffiche->setVisible(afficher);
}

// Reads the buttons afresh at each call instead of keeping the view of the last display. The two
// agree while results are shown because Frame0, which holds the buttons, is then disabled; keep
// that if the frames are ever rearranged.
VolyraAwards::Vue Voly_GPE::VueCourante() const {
    for (int i = 0; i < 5; ++i)
        if (OptTri[i]->isChecked()) return static_cast<Vue>(i);
    return Vue::NbrPoint;
}

// The criterion is the first character of the item's text, so codes are limited to one digit: a
// text starting with 4 gives 4, and one that does not start with a digit gives 0. The position in
// the vector is the rank chosen by the user.
std::vector<int> Voly_GPE::criteres() const {
    std::vector<int> v;
    for (int i = 0; i < List2->count(); ++i) v.push_back(List2->item(i)->text().left(1).toInt());
    return v;
}

void Voly_GPE::barreAZero() {
    // The value set while the bar is hidden costs no paint of its own (on a bar shown, it repaints
    // at once, as the ranking's results find it): the bar is painted with the next events.
    Gag1->hide();
    Gag1->setValue(0);
    Gag1->show();
}

// Bundles what the long runs share, so that EnProgression can drive this window's own bar and
// write the percentage in the first panel. The callback captures this, so the window must outlive
// the run.
ModVOLYRA::Occupation Voly_GPE::occupation() {
    // The runs show their progress in the window itself, through the busy state's pace.
    return {.progression = false, .sablier = true, .barre = Gag1, .pourcent = [this](int p) {
                Stb->SetTexte(1, QString::number(p) + QLatin1Char('%'));
            }};
}

// Moves the clicked criterion to the end of the chosen list, so the order of the clicks becomes
// the order of the criteria. The limit of 5 matches the five labels, decimal slots and text caches
// used by the display.
void Voly_GPE::List1_Click() {
    QListWidgetItem* i = List1->currentItem();
    if (!i) return;
    if (List2->count() >= 5) {
        ModVOLYRA::Message(QStringLiteral("Liste complete (maxi 5)"));
        return;
    }
    List2->addItem(i->text());
    // takeItem hands the item over to the caller, hence the delete. Its text is copied to the
    // other list first, as i is no longer valid afterwards.
    delete List1->takeItem(List1->row(i));
}

// The reverse move. The item goes to the end of the possible choices, not back to its former
// place, and the criteria that followed it move up one rank.
void Voly_GPE::List2_Click() {
    QListWidgetItem* i = List2->currentItem();
    if (!i) return;
    List1->addItem(i->text());
    delete List2->takeItem(List2->row(i));
}

// Computes the points per cage, which the ranking needs. The busy state is created outside the
// guard so that it covers the whole guarded run, and the next steps are offered only if
// AffectePoints returns normally.
void Voly_GPE::CmdAffec_Click() {
    ModVOLYRA::EnProgression occupe(this, occupation());
    ModVOLYRA::Garde(Titre + QStringLiteral("CmdAffec_Click"), [&] {
        Stb->SetTexte(2, QStringLiteral("Affectation Nombres de points"));
        barreAZero();
        AffectePoints(ModVOLYRA::Db, [&](int f, int t) { occupe.Avance(f, t); });
        etapes(true, true);
    });
}

void Voly_GPE::CmdLancer_Click() {
    if (List2->count() == 0) {
        ModVOLYRA::Message(QStringLiteral("Aucun choix"));
        return;
    }
    // Set at the very end of the guarded work, so an early return or an error leaves it false and
    // no stale result is displayed.
    bool afficher = false;
    {
        // The inner block ends this busy state before CmdAffiche_Click starts its own; calling the
        // display from inside would nest the two on the same bar.
        ModVOLYRA::EnProgression occupe(this, occupation());
        ModVOLYRA::Garde(Titre + QStringLiteral("CmdLancer_Click"), [&] {
            QStringList reels, possibles;
            for (int i = 0; i < List2->count(); ++i) reels << List2->item(i)->text();
            for (int i = 0; i < List1->count(); ++i) possibles << List1->item(i)->text();
            // Saved before the ranking starts, so the user's choices are kept even when no cage
            // has points.
            SauveChoixGPE(reels, possibles, SldDecim->value(), ChkOnlyGPE->isChecked());
            barreAZero();
            Stb->SetTexte(1, QString());
            Stb->SetTexte(2, QStringLiteral("Cumul Nombre de Point par Couple Eleveur/Race"));
            // An empty maximum field is passed as 0, since toInt returns 0 for text that is not a
            // number.
            const ParametresClassement p{criteres(), SldDecim->value(), TxtMax->text().toInt(), Limites};
            if (LanceClassement(ModVOLYRA::Db, p, [&](int f, int t) { occupe.Avance(f, t); }) ==
                IssueClassement::AucuneCage) {
                ModVOLYRA::Message(
                    QStringLiteral("Lancer Affectation point par Cage\r\nAucune cage avec des points"));
                // Leaves the lambda, not the method; the test on afficher below is what then skips
                // the display.
                return;
            }
            CmdAffiche->setVisible(true);
            afficher = true;
        });
    }
    if (afficher) CmdAffiche_Click();
}

// Rebuilds GridG for the selected view. Columns are race code, society, breeder, animal, the K_
// criteria, then one per award; the Cumul view has just four, with the points in the last. With
// three criteria and two awards that makes 9 columns: criteria in 4 to 6, awards in 7 and 8.
void Voly_GPE::CmdAffiche_Click() {
    ModVOLYRA::EnProgression occupe(this, occupation());
    ModVOLYRA::Garde(Titre + QStringLiteral("CmdAffiche_Click"), [&] {
        const Vue vue = VueCourante();
        const std::vector<int> crit = criteres();
        // Kept as a member because detail() and CmdAnn3_Click must later find the criterion
        // columns of this very display.
        K_ = static_cast<int>(crit.size());
        Stb->SetTexte(2, QStringLiteral("Création Requete SQL"));
        const auto codes = CodesRecompenses(ModVOLYRA::Db);
        const bool cumul = vue == Vue::Cumul;
        const int colonnes = cumul ? 4 : K_ + 4 + static_cast<int>(codes.size());
        // The heading is written as an ordinary row 0 and is made a fixed row further down, once
        // there are lines under it.
        GridG->SetFixedRows(0);
        GridG->SetFixedCols(0);
        GridG->SetRows(1);
        GridG->SetCols(colonnes);
        // The grid is reused between displays and column 0 gets no title here, so a heading such
        // as the one set by CmdLstRec_Click must be wiped.
        for (int c = 0; c < colonnes; ++c) GridG->SetTextMatrix(0, c, QString());
        GridG->SetTextMatrix(0, ResSociete, QStringLiteral("Société"));
        GridG->SetTextMatrix(0, ResEleveur, QStringLiteral("Eleveur"));
        // Reduced to a sliver rather than removed: detail() reads the race code from this column.
        // The society column is treated alike when unticked, which keeps the column numbers the
        // same in both cases.
        GridG->SetColWidth(ResRace, 1);
        GridG->SetColWidth(ResEleveur, LargeurIni(QStringLiteral("GPE_Largeur0"), 3000, false));
        GridG->SetColWidth(
            ResSociete, ChkSoc->isChecked() ? LargeurIni(QStringLiteral("GPE_LargeurSoc"), 3000, false) : 1);
        GridG->SetColAlignment(ResEleveur, flexAlignLeftCenter);
        // The Cumul view has no criterion columns, so its widths must not be stored as theirs when
        // the results are closed.
        SauveLargeur = !cumul;
        // Indexed by position, not by criterion code. Criteria 2 then 4 with the slider on 3 give
        // 0, 3, 0, 0, 0: only codes 4, 6 and 7 follow the slider.
        std::vector<int> decimales(5, 0);
        for (int i = 0; i < K_; ++i)
            if (crit[i] == 4 || crit[i] == 6 || crit[i] == 7) decimales[i] = SldDecim->value();
        if (cumul) {
            GridG->SetTextMatrix(0, 3, QStringLiteral("Nbr Point"));
            GridG->SetColAlignment(3, flexAlignRightCenter);
            GridG->SetColWidth(3, 1000);
        } else {
            GridG->SetTextMatrix(0, ResAnimal, QStringLiteral("Animal"));
            GridG->SetColWidth(ResAnimal, LargeurIni(QStringLiteral("GPE_Largeur1"), 3000, true));
            GridG->SetColAlignment(ResAnimal, flexAlignLeftCenter);
            for (int k = 0; k < K_; ++k) {
                GridG->SetTextMatrix(0, ResPremierCritere + k, QString::number(crit[k]));
                // The key numbers start at 2 for the criteria, as 0 and 1 serve the breeder and
                // the animal: the first criterion reads GPE_Largeur2, the second GPE_Largeur3.
                GridG->SetColWidth(
                    ResPremierCritere + k,
                    LargeurIni(QStringLiteral("GPE_Largeur") + QString::number(k + 2), 500, true));
                GridG->SetColAlignment(ResPremierCritere + k, flexAlignRightCenter);
            }
            // The index in codes fixes the column of an award; the filling loop below relies on
            // the same K_ + 4 + i.
            for (size_t i = 0; i < codes.size(); ++i) {
                const int c = K_ + 4 + static_cast<int>(i);
                GridG->SetTextMatrix(0, c, codes[i].second);
                GridG->SetColWidth(c, 500);
                GridG->SetColAlignment(c, flexAlignRightCenter);
            }
        }
        Stb->SetTexte(2, QStringLiteral("Chargement Grille Résultat"));
        barreAZero();
        const auto lignes = LitResultats(ModVOLYRA::Db, vue, ChkFirst->isChecked() && ChkFirst->isVisible(),
                                         [&](int f, int t) { occupe.Avance(f, t); });
        // The award counts of every line, read at once rather than a query per line.
        const std::optional<ComptesRecompenses> comptesLignes =
            cumul ? std::nullopt
                  : std::make_optional<ComptesRecompenses>(ModVOLYRA::Db, ChkOnlyGPE->isChecked());
        // Each distinct value of a criterion column is formatted once: a grid of thousands of lines
        // holds a few hundred values.
        std::array<std::map<double, QString>, 5> textes;
        // Null, zero and negative values give an empty cell. Writing the test as !(d > 0) also
        // turns away NaN, which would break the ordering of the map. The cache is per position
        // because the number of decimals is.
        const auto texteCritere = [&](int i, const QVariant& v) {
            const double d = v.isNull() ? 0 : v.toDouble();
            if (!(d > 0)) return QString();
            const auto [t, neuf] = textes[i].try_emplace(d);
            if (neuf) t->second = TexteCritere(v, decimales[i], DivisePar10);
            return t->second;
        };
        // The counts' texts: a few small numbers for thousands of cells.
        std::vector<QString> textesComptes;
        // The index in the vector is the number itself, so gaps are filled on the way: a first
        // request for 3 creates the texts 0, 1, 2 and 3. The bound of 999 keeps the cache to a
        // thousand entries.
        const auto texteCompte = [&](int n) {
            if (n < 0 || n > 999) return QString::number(n);
            while (static_cast<int>(textesComptes.size()) <= n)
                textesComptes.push_back(QString::number(textesComptes.size()));
            return textesComptes[static_cast<size_t>(n)];
        };
        // Repainting is suspended while the lines are added and comes back after the loop.
        GridG->SetRedraw(false);
        // Column 0 carries the race code only in the views per race; a race group stays out of it.
        const bool parRace = !cumul && vue != Vue::TypeRace;
        const bool societe = ChkSoc->isChecked();
        // One list for every line: its texts go into the grid's row, the list keeps its room.
        QStringList cellules;
        cellules.reserve(colonnes);
        std::vector<CompteRecompense> groupe;
        for (const LigneResultat& l : lignes) {
            cellules.clear();
            cellules << (parRace ? l.CodeAni : QString()) << (societe ? l.Societe : QString()) << l.Eleveur;
            if (cumul) {
                cellules << TextePoints(l.NbrPoint, DivisePar10);
                AjouteLigne(GridG, cellules);
                continue;
            }
            cellules << l.TexteRace;
            // The second test keeps the row within the grid. With two criteria and one award there
            // are 7 columns, so three values follow the four leading cells instead of five.
            for (int i = 0; i < 5 && cellules.size() < colonnes; ++i) cellules << texteCritere(i, l.Nbr[i]);
            // The cells of positions after K fall on the first award columns; the counts overwrite them.
            std::span<const CompteRecompense> comptes;
            // A line of this view stands for a race group, so its counts are asked for by group
            // and copied into groupe. comptes is only a view on that vector, which must therefore
            // stay unchanged until the award loop is over. Dereferencing comptesLignes is valid
            // here because the Cumul view, which leaves it empty, has already moved on to the next
            // line.
            if (vue == Vue::TypeRace) {
                groupe.clear();
                for (const auto& [nrec, n] : comptesLignes->Pour(l.CodeEle, l.CodeAni, true))
                    groupe.push_back({nrec, n});
                comptes = groupe;
            } else {
                comptes = comptesLignes->DeLaRace(l.CodeEle, l.CodeAni);
            }
            for (size_t i = 0; i < codes.size(); ++i) {
                const auto c = std::find_if(comptes.begin(), comptes.end(), [&](const CompteRecompense& r) {
                    return r.NRec == codes[i].first;
                });
                // No count for this award: the cell is left as it stands rather than given a 0.
                if (c == comptes.end()) continue;
                const int colonne = K_ + 4 + static_cast<int>(i);
                while (cellules.size() <= colonne) cellules << QString();
                cellules[colonne] = texteCompte(c->Cages);
            }
            AjouteLigne(GridG, cellules);
        }
        GridG->SetRedraw(true);
        const int lignesGrille = static_cast<int>(lignes.size());
        // Row 1 exists only when at least one line was added, so an empty result keeps its heading
        // as a plain row and the cursor is not moved.
        if (lignesGrille > 0) {
            GridG->SetFixedRows(1);
            GridG->SetRow(1);
            GridG->SetCol(1);
        }
        montreResultat(
            QStringLiteral("Résultat ") + QString::number(lignesGrille) + QStringLiteral(" lignes"), {});
        // The award columns are coloured, and only where there are some (every column of view 3); their
        // text in the window's text colour, not the greyed one of the window disabled meanwhile.
        const int premiereColoree = cumul ? 0 : K_ + 4;
        // Without awards the first coloured column equals the number of columns, an empty range,
        // so the colouring is skipped.
        if (lignesGrille > 0 && premiereColoree < colonnes) {
            ModVOLYRA::ColoreCellules(GridG, 1, lignesGrille, premiereColoree, colonnes - 1, JauneClair,
                                      palette().color(QPalette::Active, QPalette::WindowText));
            GridG->SetRow(1);
            GridG->SetCol(1);
        }
    });
}

// Common end of both displays. Disabling Frame0 freezes the view buttons and the criteria list,
// which the handlers of the results read again. The tag tells GridG_DblClick which kind of result
// it is dealing with: RE for awards per breeder, empty for a ranking.
void Voly_GPE::montreResultat(const QString& titre, const QString& tag) {
    Frame3->setTitle(titre);
    Frame3->setProperty("Tag", tag);
    Frame3->show();
    Frame3->raise();
    Frame0->setEnabled(false);
    Gag1->hide();
    Stb->SetTexte(1, QString());
    Stb->SetTexte(2, QString());
}

void Voly_GPE::CmdLstRec_Click() {
    ModVOLYRA::Garde(Titre + QStringLiteral("CmdLstRec_Click"), [this] {
        // GridG is about to receive a different column layout, so its widths must not be saved as
        // those of the ranking on closing.
        SauveLargeur = false;
        const auto eleveurs = RecompensesParEleveur(ModVOLYRA::Db, ChkOnlyGPE->isChecked());
        // Nothing is shown in this case and the choice frame stays active; the user is told so
        // only when the filter on participating cages is on.
        if (eleveurs.empty()) {
            if (ChkOnlyGPE->isChecked())
                ModVOLYRA::Message(QStringLiteral("Aucune récompense particpant au GPE"));
            return;
        }
        const auto codes = CodesRecompenses(ModVOLYRA::Db);
        GridG->SetFixedRows(0);
        GridG->SetFixedCols(0);
        GridG->SetRows(1);
        GridG->SetCols(1 + static_cast<int>(codes.size()));
        GridG->SetTextMatrix(0, 0, QStringLiteral("Eleveur"));
        GridG->SetColWidth(0, 2500);
        GridG->SetColAlignment(0, flexAlignLeftCenter);
        for (size_t i = 0; i < codes.size(); ++i) {
            GridG->SetTextMatrix(0, 1 + int(i), codes[i].second);
            GridG->SetColWidth(1 + int(i), 500);
            GridG->SetColAlignment(1 + int(i), flexAlignRightCenter);
        }
        for (const RecompensesEleveur& e : eleveurs) {
            // The returned row number is used to fill in the counts, and an award the breeder does
            // not have stays an empty cell.
            const int r = AjouteLigne(GridG, {e.Nom});
            for (size_t i = 0; i < codes.size(); ++i)
                if (auto c = e.Comptes.find(codes[i].first); c != e.Comptes.end())
                    GridG->SetTextMatrix(r, 1 + int(i), QString::number(c->second));
        }
        GridG->SetFixedRows(1);
        GridG->SetFixedCols(1);
        GridG->SetRow(1);
        GridG->SetCol(1);
        montreResultat(QStringLiteral("Récompense par Eleveur"), QStringLiteral("RE"));
    });
}

void Voly_GPE::CmdCalcul_Click() {
    ModVOLYRA::EnProgression occupe(this, {.progression = false, .sablier = true});
    ModVOLYRA::Garde(Titre + QStringLiteral("CmdCalcul_Click"),
                     [this] { CalculeCollections(ModVOLYRA::Db, ChkEM->isChecked(), DivisePar10); });
}

// Closes the results and gives the choices back. The widths are read from the grid as the user
// left them, in criterion order, and are stored only after a display that set SauveLargeur.
void Voly_GPE::CmdAnn3_Click() {
    if (SauveLargeur) {
        std::vector<int> l;
        for (int k = 0; k < K_; ++k) l.push_back(GridG->ColWidth(ResPremierCritere + k));
        ModVOLYRA::Garde(Titre + QStringLiteral("LargeurColonnes"), [&] {
            SauveLargeurs(GridG->ColWidth(ResEleveur), l, VueCourante() == Vue::Cumul, ChkSoc->isChecked());
        });
    }
    Frame3->hide();
    Frame0->setEnabled(true);
}

// Copies the whole grid, heading row and narrowed columns included, whatever cells are selected.
void Voly_GPE::copie(const GrilleFlex* g, const QString& titre) {
    std::vector<QStringList> lignes;
    for (int r = 0; r < g->Rows(); ++r) {
        QStringList l;
        for (int c = 0; c < g->Cols(); ++c) l << g->TextMatrix(r, c);
        lignes.push_back(l);
    }
    QApplication::clipboard()->setText(TexteCopie(lignes, titre));
    ModVOLYRA::Message(QStringLiteral("Sélection copier dans le presse papier"));
}

void Voly_GPE::CmdSelec_Click() {
    copie(GridG, QString());
}

// The title of the panel is the breeder's name set by detail(), so the copied text says whose
// cages these are.
void Voly_GPE::Cmd5Selec_Click() {
    copie(GridE, Frame5->title());
}

// What a double-click does depends on the state of the grid: open the breeder's cage list in the
// awards display, sort when several rows are selected, otherwise open the detail of the line. Row
// 0 is the heading and is ignored.
void Voly_GPE::GridG_DblClick() {
    if (GridG->Row() <= 0) return;
    // Tested before anything else because this display has the breeder in column 0, unlike the
    // ranking.
    if (Frame3->property("Tag").toString() == QLatin1String("RE")) {
        const QString nom = GridG->TextMatrix(GridG->Row(), 0);
        // The link is a callable that may be unset, in which case the user is told that the window
        // is not available.
        if (const auto& liste = ModVOLYRA::LiensListe().CagesParEleveur)
            liste(nom);
        else
            ModVOLYRA::Message(
                QStringLiteral("La fenêtre « Liste cage : %1 » n'est pas disponible").arg(nom));
        return;
    }
    if (GridG->RowSel() != GridG->Row()) {
        const int c = GridG->Col();
        const bool texte = VueCourante() == Vue::Cumul ? c == 0 : c <= 1;
        GridG->TrieColonne(c, texte ? flexSortStringNoCaseAscending : flexSortNumericDescending);
        return;
    }
    ModVOLYRA::Garde(Titre + QStringLiteral("GridG_DblClick"), [this] { detail(); });
}

// Finds the breeder by the name displayed, derives the race filter from the view, and fills the
// panel. When the breeder or the race is not found it beeps and returns before Frame5 is shown,
// leaving the reason in the status bar.
void Voly_GPE::detail() {
    const int r = GridG->Row();
    const QString nom = GridG->TextMatrix(r, ResEleveur);
    Frame5->setTitle(nom);
    const auto code = CodeEleveurParNom(ModVOLYRA::Db, nom);
    if (!code) {
        Stb->SetTexte(2, QStringLiteral(" Eleveur non trouvé"));
        QApplication::beep();
        return;
    }
    LblRes[0]->clear();
    const Vue vue = VueCourante();
    // Stays empty in the Cumul view, where the detail is not tied to a race.
    QString race;
    for (int i = 1; i <= 5; ++i) LblRes[i]->hide();
    LblRes[0]->show();
    if (vue == Vue::TypeRace) {
        // In this view the first two characters of the animal column identify the group, since
        // column 0 is left empty for race groups.
        race = GridG->TextMatrix(r, ResAnimal).left(2);
    } else if (vue != Vue::Cumul) {
        race = GridG->Cols() >= 7 ? GridG->TextMatrix(r, ResRace) : QString();
        if (!RaceExiste(ModVOLYRA::Db, race)) {
            Stb->SetTexte(2, QStringLiteral(" Animal non trouvé"));
            QApplication::beep();
            return;
        }
        // The first digit of the race code is the index into the limits: a code starting with 3
        // reads race[3], adulte[3] and jeune[3]. The part on adults and young is added only when
        // the adult limit is above zero.
        const int c = race.left(1).toInt();
        QString t = QStringLiteral("Nombre Maxi race ") + race.left(1) + QStringLiteral(" = ") +
                    QString::number(Limites.race[c]);
        if (Limites.adulte[c] > 0)
            t += QStringLiteral(" ou ") + QString::number(Limites.adulte[c]) +
                 QStringLiteral(" adultes et ") + QString::number(Limites.jeune[c]) +
                 QStringLiteral(" jeunes");
        LblRes[0]->setText(t);
        // Label i pairs the chosen criterion i - 1 with grid column i + 3, so label 1 reads column
        // 4, the first one after the animal.
        for (int i = 1; i <= K_ && i <= 5; ++i) {
            LblRes[i]->setText(List2->item(i - 1)->text() + QStringLiteral(" = ") +
                               GridG->TextMatrix(r, i + 3));
            LblRes[i]->show();
        }
    }
    Stb->SetTexte(2, QStringLiteral("Création Requete SQL"));
    EnteteGrille(GridE, ColonnesDetail);
    const auto cages = DetailEleveur(ModVOLYRA::Db, *code, vue, race);
    Stb->SetTexte(2, QStringLiteral("Chargement Grille Résultat Eleveur"));
    double total = 0;
    for (const CageDetail& c : cages) {
        // Points are scaled here, before being summed, so the total is already in the unit
        // displayed: 85 counts as 8.5 when DivisePar10 is set.
        const double points = DivisePar10 ? c.NbrPoint / 10.0 : c.NbrPoint;
        total += points;
        const int l = AjouteLigne(GridE, {QString::number(c.NCage), c.Animal, c.CodeRec, c.TypeCage,
                                          c.PrtGpe ? QStringLiteral("Oui") : QStringLiteral("Non"),
                                          QLocale().toString(points, 'g', 12),
                                          c.Jeune ? QStringLiteral("Oui") : QStringLiteral("Non")});
        // The row is coloured first, as it would otherwise cover the yellow cell set next for
        // adults. That cell repeats the red text so that a participating cage stays red across the
        // row.
        if (c.PrtGpe) ColoreLigne(GridE, l, Qt::white, Qt::red);
        if (!c.Jeune)
            ModVOLYRA::ColoreCellules(GridE, l, l, DetJeune, DetJeune, Qt::yellow,
                                      c.PrtGpe ? Qt::red : Qt::black);
    }
    // The average gets false for the division by ten because the total was already scaled: 85 and
    // 90 add up to 17.5 and give 8.75. With no cage the text is a plain 0, which avoids dividing
    // by zero.
    if (vue == Vue::Cumul) {
        const int n = static_cast<int>(cages.size());
        LblRes[0]->setText(QString::number(n) + QStringLiteral(" cages ") +
                           (n ? TexteCritere(total / n, SldDecim->value(), false) : QStringLiteral("0")) +
                           QStringLiteral(" de moyenne"));
    }
    Frame5->show();
    Frame5->raise();
    // The results stay disabled until the panel's close button is used, so the line being detailed
    // cannot change underneath it.
    Frame3->setEnabled(false);
    Stb->SetTexte(1, QString());
    Stb->SetTexte(2, QString());
}

// The copy shortcut is consumed by returning true. The mouse events of the panel are acted on and
// then passed to the base class as usual.
bool Voly_GPE::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->matches(QKeySequence::Copy)) {
        if (o == GridG) {
            CmdSelec_Click();
            return true;
        }
        if (o == GridE) {
            // Here the shortcut takes just the selected cells, whereas the button of the same
            // panel copies the entire grid.
            QApplication::clipboard()->setText(TexteSelection(GridE));
            ModVOLYRA::Message(QStringLiteral("Selection copier dans le presse papier"));
            return true;
        }
    }
    if (o == Frame5) {
        if (e->type() == QEvent::MouseButtonPress) {
            deplacement_ = true;
            // Relative to the panel itself. While dragging, the panel is shifted by the distance
            // between the pointer and this point: at x 100, pressed at 20 and now at 35, it goes
            // to 115.
            depart_ = static_cast<QMouseEvent*>(e)->position().toPoint();
            Frame5->setCursor(Qt::SizeAllCursor);
        } else if (e->type() == QEvent::MouseMove && deplacement_) {
            const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
            int x = Frame5->x() - (depart_.x() - p.x()), y = Frame5->y() - (depart_.y() - p.y());
            // Limits the panel to the right and bottom edges first, then to at least 1. In that
            // order a panel larger than the window still keeps its top left corner, and so its
            // title, in view.
            x = std::max(std::min(x, width() - Frame5->width()), 1);
            y = std::max(std::min(y, height() - Frame5->height()), 1);
            Frame5->move(x, y);
        } else if (e->type() == QEvent::MouseButtonRelease) {
            deplacement_ = false;
            Frame5->unsetCursor();
        }
    }
    return QWidget::eventFilter(o, e);
}

void Voly_GPE::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The status bar is created late in the constructor and its height is needed below, so a
    // resize arriving earlier is ignored, as are the sizes of a minimized window.
    if (isMinimized() || !Stb) return;
    const int h = Twips(height()), l = Twips(width()), hs = Twips(Stb->height());
    // Below 6000 twips the last layout is kept, as the subtractions would leave too little for the
    // grid. The width has its own test.
    if (h > 6000) {
        // With a height of 8000, Frame3 at 0, a status bar of 300 and buttons of 495, the frame
        // gets 7005 and its grid 7005 - 780 - 100 = 6125. The buttons go to 7100, just under the
        // frame.
        const int f3 = h - Twips(Frame3->y()) - hs - Twips(CmdFermer->height()) - 200;
        Frame3->resize(Frame3->width(), Pixels(f3));
        GridG->resize(GridG->width(), Pixels(f3 - Twips(GridG->y()) - 100));
        CmdFermer->move(CmdFermer->x(), Pixels(h - hs - 600));
        CmdQuit->move(CmdQuit->x(), Pixels(h - hs - 600));
        Gag1->move(Gag1->x(), Pixels(h - hs - Twips(Gag1->height())));
    }
    if (l > 6000) {
        // Leaves the same margin on the right as on the left. The grid is sized from the new width
        // of the frame, so it has to come second.
        Frame3->resize(Pixels(l - 2 * Twips(Frame3->x())), Frame3->height());
        GridG->resize(Frame3->width() - 2 * GridG->x(), GridG->height());
        // Anchored to the right edge first, because the close button is then placed from it. A
        // width of 11000 puts this one at 9485 and the other at 7970.
        CmdQuit->move(Pixels(l - Twips(CmdQuit->width()) - 300), CmdQuit->y());
        CmdFermer->move(CmdQuit->x() - CmdFermer->width() - Pixels(300), CmdFermer->y());
        Gag1->resize(width(), Gag1->height());
    }
}
