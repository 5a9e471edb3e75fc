/*
 * Edits the points each award is worth, in eleven grids: tabs 0 to 9 for the race categories and
 * tab 10 for all races. Rows are awards and columns cage types, laid out alike in every grid by
 * InitGrid, so one (row, column) pair names the same cell everywhere; ChargeGrids then fills and
 * colours them. A double-click records the cell in onglet_, ligne_, colonne_, nrec_, type_ and
 * tous_ and opens Frame1; CmdOK_Click and CmdDel_Click act on that record, database first and grid
 * after. tous_cases_ marks cells that only display a value of tab 10.
 */
#include "app/awards/frmpoint.h"

#include "app/awards/selection.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/geometrie.h"
#include "core/app/impression.h"
#include "core/app/saisie.h"
#include "platform/ui/controles.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"
#include "platform/ui/grilleflex.h"
#include "platform/ui/largeurs.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

using namespace ui;
using namespace VolyraAwards;

const QColor frmPoint::CouleurEgal(255, 192, 192);
const QColor frmPoint::CouleurDifferent(255, 255, 192);
const QColor frmPoint::CouleurTous(192, 192, 255);

namespace {
const QString Titre = QStringLiteral("frmPoint");
const QString TitreQuestion = QStringLiteral("Gestion Point GPE");

bool Confirme(const QString& question) {
    return ModVOLYRA::Message(question, vbYesNo | vbQuestion, TitreQuestion) == vbYes;
}
} // namespace

frmPoint::frmPoint(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint);
    Forme(this).Fenetre("frmPoint", QStringLiteral("Gestion des points par récompense"), 11010, 7995);
    // Kept as the background ColoreCase gives to a cell that is neither equal to nor different
    // from tab 10.
    CouleurNormale = palette().color(QPalette::Base);
    CmdClear = Bouton(this, "CmdClear", QStringLiteral("Effacer toutes les références"), 120, 120, 3375, 375);
    CmdClearEC = Bouton(this, "CmdClearEC", QStringLiteral("Effacer Grille en cours"), 3600, 120, 1935, 375);
    CmdAdd = Bouton(this, "CmdAdd", QStringLiteral("Afficher Points Tous"), 5640, 120, 1935, 375);
    CmdAdd->setToolTip(QStringLiteral("Afficher dans les grilles de détail, les points de la grille Tous"));
    const QString legendes[] = {QStringLiteral("Différent de (Tous)"), QStringLiteral("Egal à (Tous)"),
                                QStringLiteral("Aucun la valeur vient de (Tous)")};
    // Same order as the legends above, as both arrays are read with one index.
    const QColor couleurs[] = {CouleurDifferent, CouleurEgal, CouleurTous};
    for (int i = 0; i < 3; ++i) {
        LblExemple[i] = Etiquette(this, legendes[i], 7680, 15 + 225 * i, 2775, 225,
                                  QStringLiteral("LblExemple_%1").arg(i));
        LblExemple[i]->setAutoFillBackground(true);
        QPalette p = LblExemple[i]->palette();
        p.setColor(QPalette::Window, couleurs[i]);
        LblExemple[i]->setPalette(p);
    }
    Tab1 = Forme(this).Ajoute<QTabWidget>("Tab1", 120, 840, 10575, 6900);
    // The page index is the category digit, and 10 is the page for all races; the other methods
    // rely on this numbering.
    for (int i = 0; i < 11; ++i) {
        auto* page = new QWidget;
        Tab1->addTab(page, i == 10 ? QStringLiteral("Tous") : QString::number(i));
        LblCat[i] = Etiquette(page, i == 10 ? QStringLiteral("Toutes les Races") : QString(), 120, 120, 9975,
                              495, QStringLiteral("LblCat_%1").arg(i));
        LblCat[i]->setFrameShape(QFrame::Box);
        LblCat[i]->setAlignment(Qt::AlignCenter);
        Forme::AppliquePolice(LblCat[i], {QString(), 13.5});
        Grid[i] = Grille(page, QStringLiteral("Grid_%1").arg(i), 120, 840, 10175, 5900);
        Grid[i]->SetSelectionMode(0);
        Grid[i]->installEventFilter(this);
        connect(Grid[i], &GrilleFlex::DblClick, this, [this, i] { Grid_DblClick(i); });
    }
    Frame1 = Cadre(this, "Frame1", QString(), 1200, 2160, 6255, 2775);
    const char* noms[] = {"Récompense", "Type de Cage", "Race", "Nbr de Points"};
    for (int i = 0; i < 4; ++i) Etiquette(Frame1, QString::fromUtf8(noms[i]), 120, 360 + 420 * i, 1575, 285);
    LblRec = Etiquette(Frame1, QString(), 1800, 360, 4300, 285, "LblRec");
    LblType = Etiquette(Frame1, QString(), 1800, 780, 4300, 285, "LblType");
    LblRace = Etiquette(Frame1, QString(), 1800, 1200, 4300, 285, "LblRace");
    TxtNbr = Zone(Frame1, "TxtNbr", 1800, 1620, 800, 315, 3);
    CmdAnn = Bouton(Frame1, "CmdAnn", QStringLiteral("&Annuler"), 240, 2160, 1335, 435);
    CmdOK = Bouton(Frame1, "CmdOK", QStringLiteral("&OK"), 1800, 2160, 1335, 435);
    CmdDel = Bouton(Frame1, "CmdDel", QStringLiteral("&Supprimer"), 3360, 2160, 1335, 435);
    Frame1->hide();
    // Enter (13) passes unfiltered, as returnPressed on this field runs CmdOK_Click; other keys go
    // through the digit filter.
    FiltreTouches(TxtNbr, [](int& t) { return t == 13 ? t : ModVOLYRA::FiltreChiffre(t); });
    connect(TxtNbr, &QLineEdit::returnPressed, this, &frmPoint::CmdOK_Click);
    connect(CmdOK, &QPushButton::clicked, this, &frmPoint::CmdOK_Click);
    connect(CmdDel, &QPushButton::clicked, this, &frmPoint::CmdDel_Click);
    connect(CmdAnn, &QPushButton::clicked, this, &frmPoint::CmdAnn_Click);
    connect(CmdClear, &QPushButton::clicked, this, &frmPoint::CmdClear_Click);
    connect(CmdClearEC, &QPushButton::clicked, this, &frmPoint::CmdClearEC_Click);
    connect(CmdAdd, &QPushButton::clicked, this, &frmPoint::CmdAdd_Click);
    // Connected after the pages are added, because adding the first page already sends
    // currentChanged.
    connect(Tab1, &QTabWidget::currentChanged, this, &frmPoint::Tab1_Click);

    ModVOLYRA::Garde(Titre + QStringLiteral("Form_Load"), [this] {
        ModSizeFrm::RestaureTaille(this, false);
        InitGrid();
        ChargeGrids();
        Tab1->setCurrentIndex(10);
        // The signal comes only when the tab changes, so the direct call makes sure onglet_ and
        // the two buttons are set.
        Tab1_Click(10);
    });
}

// Rebuilds the eleven grids with only their headings and awards, and drops the marks of displayed
// values. ChargeGrids must follow, as the points in the cells are lost here.
void frmPoint::InitGrid() {
    ModVOLYRA::Garde(Titre + QStringLiteral("InitGrid"), [this] {
        recompenses_ = RecompensesDuTableau(ModVOLYRA::Db);
        const auto types = TypesDeCage(ModVOLYRA::Db);
        const auto categories = NomsDesCategories(ModVOLYRA::Db);
        for (int i = 0; i < 11; ++i) {
            tous_cases_[i].clear();
            GrilleFlex* g = Grid[i];
            // Nothing is fixed while the grid is cut down and refilled. Headings are fixed again
            // below only when there is a type column beside them and, for the heading row, an
            // award under it.
            g->SetFixedRows(0);
            g->SetFixedCols(0);
            g->SetRows(1);
            g->SetCols(2 + static_cast<int>(types.size()));
            g->SetTextMatrix(0, 0, QString());
            g->SetTextMatrix(0, 1, QString());
            // Column 0 holds the award number for ligneDe and Grid_DblClick; a width of 1 leaves
            // it practically out of sight.
            g->SetColWidth(0, 1);
            g->SetColAlignment(1, flexAlignCenterCenter);
            if (i < 10) {
                LblCat[i]->setText(categories[i]);
                g->setVisible(!categories[i].isEmpty());
            }
            for (const RecompensePoint& r : recompenses_)
                AjouteLigne(g, {QString::number(r.NRec), r.CodeRec});
            for (size_t t = 0; t < types.size(); ++t) {
                // The type code must come first in the heading: colonneDe matches on it, and the
                // edits take the heading's first character as the type.
                g->SetTextMatrix(0, 2 + int(t), types[t].first + QStringLiteral(" - ") + types[t].second);
                g->SetColWidth(2 + int(t), 1000);
                g->SetColAlignment(2 + int(t), flexAlignCenterCenter);
            }
            if (!types.empty()) {
                g->SetFixedCols(2);
                if (g->Rows() > 1) g->SetFixedRows(1);
            }
            // A type's heading ("1 - Individuelle") is shown whole, its column wider if need be.
            for (size_t t = 0; t < types.size(); ++t) ElargitAuxTextes(g, 2 + int(t), 1000);
        }
        if (recompenses_.empty()) ModVOLYRA::Message(QStringLiteral("Il n'existe pas de récompense"));
    });
}

int frmPoint::ligneDe(int onglet, int nrec) const {
    for (int r = 1; r < Grid[onglet]->Rows(); ++r)
        if (Grid[onglet]->TextMatrix(r, 0).trimmed() == QString::number(nrec)) return r;
    return -1;
}

// Matches the start of the heading without regard to case, so type "1" finds "1 - Individuelle";
// -1 when no column fits.
int frmPoint::colonneDe(int onglet, const QString& type) const {
    for (int c = 2; c < Grid[onglet]->Cols(); ++c)
        if (Grid[onglet]->TextMatrix(0, c).startsWith(type, Qt::CaseInsensitive)) return c;
    return -1;
}

// Puts each stored line in its cell; lines whose award or cage type has no place in the grid are
// gathered in one message at the end rather than stopping the load.
void frmPoint::ChargeGrids() {
    ModVOLYRA::Garde(Titre + QStringLiteral("ChargeGrids"), [this] {
        QString rapport;
        for (const LignePoint& l : LitParamPoint(ModVOLYRA::Db)) {
            bool ok = false;
            const int d = l.Cat.toInt(&ok);
            // Cat "3" goes to tab 3; a Cat that is not a number from 0 to 9 goes to tab 10.
            const int onglet = ok && d >= 0 && d <= 9 ? d : 10;
            const int r = ligneDe(onglet, l.NRec), c = r < 0 ? -1 : colonneDe(onglet, l.TypeCage);
            if (c < 0)
                rapport += LigneNonTrouvee(l) + QLatin1Char('\n');
            else
                Grid[onglet]->SetTextMatrix(r, c, QString::number(l.Nbr));
        }
        // Colouring waits until the lines are all in, since a cell of tabs 0 to 9 is compared with
        // tab 10, whose lines may be read later.
        for (int i = 0; i < 10; ++i)
            for (int r = 1; r < Grid[i]->Rows(); ++r)
                for (int c = 2; c < Grid[i]->Cols(); ++c) ColoreCase(i, r, c);
        for (int i = 0; i < 11; ++i) CompteCase(i);
        if (!rapport.isEmpty()) ModVOLYRA::Message(rapport);
    });
}

void frmPoint::ColoreCase(int onglet, int ligne, int colonne) {
    // A cell coloured here holds its own value or none, so it no longer counts as a value
    // displayed from tab 10.
    tous_cases_[onglet].erase({ligne, colonne});
    const CouleurCase k =
        CouleurDe(Grid[onglet]->TextMatrix(ligne, colonne), Grid[10]->TextMatrix(ligne, colonne));
    const QColor fond = k == CouleurCase::Egal        ? CouleurEgal
                        : k == CouleurCase::Different ? CouleurDifferent
                                                      : CouleurNormale;
    ModVOLYRA::ColoreCellules(Grid[onglet], ligne, ligne, colonne, colonne, fond,
                              palette().color(QPalette::Text));
}

// Cells filled by CmdAdd_Click are not counted: with 12 cells filled, 5 of them from tab 10, n is
// 7.
void frmPoint::CompteCase(int onglet) {
    int n = 0;
    for (int r = 1; r < Grid[onglet]->Rows(); ++r)
        for (int c = 2; c < Grid[onglet]->Cols(); ++c)
            if (!Grid[onglet]->TextMatrix(r, c).isEmpty() && !tous_cases_[onglet].count({r, c})) ++n;
    Tab1->setTabText(onglet, LegendeOnglet(onglet, n));
}

void frmPoint::Tab1_Click(int onglet) {
    onglet_ = onglet;
    CmdClearEC->setEnabled(onglet != 10);
    CmdAdd->setEnabled(onglet != 10);
}

void frmPoint::Grid_DblClick(int onglet) {
    GrilleFlex* g = Grid[onglet];
    // Row 0 and columns 0 and 1 are headings, with no points to edit.
    if (g->Row() <= 0 || g->Col() < 2) return;
    ModVOLYRA::Garde(Titre + QStringLiteral("Grid_DblClick"), [&] {
        onglet_ = onglet;
        ligne_ = g->Row();
        colonne_ = g->Col();
        nrec_ = g->TextMatrix(ligne_, 0).toInt();
        type_ = g->TextMatrix(0, colonne_).left(1);
        const auto r = std::find_if(recompenses_.begin(), recompenses_.end(),
                                    [&](const RecompensePoint& p) { return p.NRec == nrec_; });
        LblRec->setText(r == recompenses_.end() ? QString::number(nrec_) : r->NomRec);
        LblType->setText(g->TextMatrix(0, colonne_));
        LblRace->setText(LblCat[onglet]->text());
        // The database decides between change and creation, not the cell's text: a value displayed
        // by CmdAdd_Click has no line of its own and opens as a creation with 0.
        const TablePoints t = TableDePoints(LitParamPoint(ModVOLYRA::Db));
        const auto existe = t.find({nrec_, type_.toUpper(), catDe(onglet)});
        if (existe != t.end()) {
            Frame1->setTitle(QStringLiteral("Modification"));
            TxtNbr->setText(QString::number(existe->second));
            CmdDel->setEnabled(true);
        } else {
            Frame1->setTitle(QStringLiteral("Création"));
            TxtNbr->setText(QStringLiteral("0"));
            CmdDel->setEnabled(false);
        }
        Frame1->show();
        Frame1->raise();
        // Asked only when the selection spans more than one column.
        tous_ = g->ColSel() != g->Col() &&
                ModVOLYRA::Message(
                    QStringLiteral("Voulez vous saisir pour tous les types de cage de cette récompense"),
                    vbYesNo | vbQuestion) == vbYes;
        // With the tabs off, the recorded cell cannot change under the open frame; CmdAnn_Click
        // turns them on again.
        Tab1->setEnabled(false);
        TxtNbr->setFocus();
        TxtNbr->selectAll();
    });
}

std::vector<int> frmPoint::colonnesEditees() const {
    // Every cage-type column with "all cage types", whatever the selection; else the cell's.
    std::vector<int> colonnes;
    if (tous_)
        for (int c = 2; c < Grid[onglet_]->Cols(); ++c) colonnes.push_back(c);
    else
        colonnes.push_back(colonne_);
    return colonnes;
}

// Saves one number for the recorded cell, or for each type column when tous_ is set. A refused
// number or a failed write leaves the frame open and the grid as it was.
void frmPoint::CmdOK_Click() {
    if (!Frame1->isVisible()) return;
    bool ok = false;
    const int n = TxtNbr->text().toInt(&ok);
    if (!ok) {
        ModVOLYRA::Message(QStringLiteral("Nombre de point doit être numérique"));
        QApplication::beep();
        return;
    }
    // The 0 offered for a creation is refused here, so another number must be typed.
    if (n < 1) {
        ModVOLYRA::Message(QStringLiteral("Nombre de point doit être > 0"));
        QApplication::beep();
        return;
    }
    GrilleFlex* g = Grid[onglet_];
    const std::vector<int> colonnes = colonnesEditees();
    std::vector<QString> types;
    for (int c : colonnes) types.push_back(g->TextMatrix(0, c).left(1));
    if (!ModVOLYRA::Garde(Titre + QStringLiteral("CmdOk_Click"),
                          [&] { EcritPoints(ModVOLYRA::Db, nrec_, types, catDe(onglet_), n); }))
        return;
    for (int c : colonnes) {
        g->SetTextMatrix(ligne_, c, QString::number(n));
        if (onglet_ < 10) ColoreCase(onglet_, ligne_, c);
    }
    CmdAnn_Click();
}

// Same order as CmdOK_Click: the lines are removed from the database first, and the cells are
// emptied only if that worked.
void frmPoint::CmdDel_Click() {
    if (!Frame1->isVisible() || !Confirme(QStringLiteral("Etes vous sûr de vouloir supprimer ces points")))
        return;
    GrilleFlex* g = Grid[onglet_];
    const std::vector<int> colonnes = colonnesEditees();
    std::vector<QString> types;
    for (int c : colonnes) types.push_back(g->TextMatrix(0, c).left(1));
    if (!ModVOLYRA::Garde(Titre + QStringLiteral("CmdDel_Click"),
                          [&] { SupprimePoints(ModVOLYRA::Db, nrec_, types, catDe(onglet_)); }))
        return;
    for (int c : colonnes) {
        g->SetTextMatrix(ligne_, c, QString());
        if (onglet_ < 10) ColoreCase(onglet_, ligne_, c);
    }
    CmdAnn_Click();
}

// Also the common end of CmdOK_Click and CmdDel_Click, which is why it recounts the tab although a
// plain cancel changes nothing.
void frmPoint::CmdAnn_Click() {
    Frame1->hide();
    CompteCase(onglet_);
    Tab1->setEnabled(true);
}

void frmPoint::CmdClear_Click() {
    if (!Confirme(QStringLiteral("Etes vous sûr de vouloir effacer TOUS"))) return;
    if (!ModVOLYRA::Garde(Titre + QStringLiteral("CmdClear_Click"), [] { EffacePoints(ModVOLYRA::Db); }))
        return;
    InitGrid();
    ChargeGrids();
}

// Clears the lines of the current category only; tab 10 is refused here as well as by the disabled
// button.
void frmPoint::CmdClearEC_Click() {
    if (onglet_ == 10) return;
    if (!Confirme(QStringLiteral("Etes vous sûr de vouloir effacer la grille en cours\n") +
                  QString::number(onglet_) + QStringLiteral(" - ") + LblCat[onglet_]->text()))
        return;
    if (!ModVOLYRA::Garde(Titre + QStringLiteral("CmdClearEC_Click"),
                          [this] { EffacePointsCategorie(ModVOLYRA::Db, catDe(onglet_)); }))
        return;
    InitGrid();
    ChargeGrids();
}

// Displays the points of tab 10 in the empty cells of the current tab; nothing is written to the
// database. A second click adds nothing, as those cells are then filled.
void frmPoint::CmdAdd_Click() {
    if (onglet_ == 10) return;
    QString rapport;
    for (const LignePoint& l : LitParamPoint(ModVOLYRA::Db)) {
        if (l.Cat != TousLesRaces) continue;
        const int r = ligneDe(onglet_, l.NRec), c = r < 0 ? -1 : colonneDe(onglet_, l.TypeCage);
        if (c < 0) {
            rapport += LigneNonTrouvee(l) + QLatin1Char('\n');
            continue;
        }
        // A category's own value takes precedence over that of tab 10.
        if (!Grid[onglet_]->TextMatrix(r, c).isEmpty()) continue;
        Grid[onglet_]->SetTextMatrix(r, c, QString::number(l.Nbr));
        ModVOLYRA::ColoreCellules(Grid[onglet_], r, r, c, c, CouleurTous, palette().color(QPalette::Text));
        // The mark keeps CompteCase from counting the cell, until ColoreCase or InitGrid removes
        // it.
        tous_cases_[onglet_].insert({r, c});
    }
    if (!rapport.isEmpty()) ModVOLYRA::Message(rapport);
}

bool frmPoint::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->matches(QKeySequence::Copy))
        for (GrilleFlex* g : Grid)
            if (o == g) {
                QApplication::clipboard()->setText(TexteSelection(g));
                ModVOLYRA::Message(QStringLiteral("Selection copier dans le presse papier"));
                return true;
            }
    return QDialog::eventFilter(o, e);
}

void frmPoint::closeEvent(QCloseEvent* e) {
    ModVOLYRA::GardeEtape(Titre + QStringLiteral("Form_Unload"), [this] { ModSizeFrm::SauveTaille(this); });
    e->accept();
}

void frmPoint::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // A resize can come before the constructor has made the tabs.
    if (!Tab1) return;
    // Below the design size the layout stops shrinking: at 11010 by 7995 the tabs take 10690 by
    // 6955 and the grids are 10290 wide.
    const int h = std::max(Twips(height()), 7995), l = std::max(Twips(width()), 11010);
    Forme::Deplace(Tab1, 120, 840, l - 120 - 200, h - 840 - 200);
    // The pages start below the tab row, which the heights of the design count in.
    const int rangee = Twips(Tab1->tabBar()->sizeHint().height() + 4);
    for (GrilleFlex* g : Grid) Forme::Deplace(g, 120, 840, l - 320 - 400, h - 1040 - 1000 - rangee);
}
