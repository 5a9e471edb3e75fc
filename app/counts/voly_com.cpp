/*
 * Fills one grid with counts read from the database, then prints or copies what the grid holds.
 * The count buttons hand a caption, a column set and a query to remplit, which rebuilds the grid.
 * The journal is filled separately in CmdJrnOK_Click, because it has a filter, an optional amount
 * column and total rows. Printing and copying read the grid back instead of querying again, so
 * they follow the last fill. That fill also leaves NbrLigne, ListeParCode and the Tag of CmdPrint,
 * which the later clicks depend on.
 */
#include "app/counts/voly_com.h"

#include "app/counts/journal.h"
#include "app/counts/sortie.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/fin.h"
#include "core/app/impression.h"
#include "core/app/liens.h"
#include "core/app/progression.h"
#include "core/app/sanserreur.h"
#include "platform/print/printer.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>

using namespace VolyraCounts;

namespace {
// In twips, 1440 to the inch: at 96 dpi a pixel is 15 twips, so the window opens at 809 by 504
// pixels.
constexpr int Largeur = 12135, Hauteur = 7560;
const QString Titre = QStringLiteral("Voly_Com");

// Aucune leaves the switch and yields an invalid QColor; remplit tests for Aucune first and does
// not ask for its colour.
QColor couleur(Couleur c) {
    switch (c) {
    case Couleur::Rouge:
        return QColor(255, 0, 0);
    case Couleur::Bleu:
        return QColor(0, 0, 255);
    case Couleur::Cyan:
        return QColor(0, 128, 128);
    case Couleur::Aucune:
        break;
    }
    return {};
}
} // namespace

Voly_Com::Voly_Com(QWidget* parent) : QWidget(parent) {
    dessine();
}

// Covers a window destroyed without a close event. After an ordinary close the list is closed a
// second time here, so the FermeListe callback must bear repeated calls.
Voly_Com::~Voly_Com() {
    fermeListe();
}

// Builds every control once, at positions in twips relative to the parent, so buttons inside a
// frame count from that frame's corner. The slots use these pointers unchecked, so this has to run
// before any of them.
void Voly_Com::dessine() {
    ui::Forme f(this);
    f.Fenetre(Titre, QStringLiteral("Comptage"), Largeur, Hauteur);
    setFont(ui::PoliceQt({QStringLiteral("MS Sans Serif"), 8.25, true}, font()));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);

    Menus = new QMenuBar(this);
    ui::Forme::Nomme(Menus, "Menus");
    MnuEdi = Menus->addMenu(QStringLiteral("Edition"));
    ui::Forme::Nomme(MnuEdi, "MnuEdi");
    MnuEdiSel = MnuEdi->addAction(QStringLiteral("Tout Selectionner"), this, [this] { MnuEdiSel_Click(); });
    MnuEdiSel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    MnuEdiCopier = MnuEdi->addAction(QStringLiteral("Copier"), this, [this] { MnuEdiCopier_Click(); });
    MnuEdiCopier->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    // Stays disabled until a fill shows the grid; remplit and CmdJrnOK_Click enable it.
    MnuEdi->menuAction()->setEnabled(false);
    const int haut = 300; // under the menu bar
    // The club buttons are 240 twips wider than designed: "Eleveur Société" is cut at 1215.

    Frame2 = ui::Cadre(this, "Frame2", QStringLiteral("Comptage"), 0, haut, 4335, 1575);
    CmdType = ui::Bouton(Frame2, "CmdType", QStringLiteral("par &Type"), 120, 360, 1215, 495);
    CmdTaille = ui::Bouton(Frame2, "CmdTaille", QStringLiteral("par T&aille"), 1440, 360, 1215, 495);
    CmdSoc = ui::Bouton(Frame2, "CmdSoc", QStringLiteral("Cage Société"), 2760, 360, 1455, 495);
    CmdAJ = ui::Bouton(Frame2, "CmdAJ", QStringLiteral("Adulte/Jeu"), 120, 840, 1215, 495);
    CmdEleveur = ui::Bouton(Frame2, "CmdEleveur", QStringLiteral("Eleveur"), 1440, 840, 1215, 495);
    CmdSocEle = ui::Bouton(Frame2, "CmdSocEle", QStringLiteral("Eleveur Société"), 2760, 840, 1455, 495);
    Frame3 = ui::Cadre(this, "Frame3", QStringLiteral("Liste"), 4320, haut, 6375, 1575);
    CmdCode = ui::Bouton(Frame3, "CmdCode", QStringLiteral("par &Code"), 120, 360, 1095, 495);
    CmdCat = ui::Bouton(Frame3, "CmdCat", QStringLiteral("Catégorie"), 1200, 360, 1095, 495);
    // The array index is the mode handed to CmdMode_Click: 0 for "Envoi", 1 for "Retour".
    CmdMode[0] = ui::Bouton(Frame3, "CmdMode_0", QStringLiteral("Mode &Envoi"), 2280, 360, 1335, 495);
    CmdMode[1] = ui::Bouton(Frame3, "CmdMode_1", QStringLiteral("Mode &Retour"), 3600, 360, 1335, 495);
    CmdJournal = ui::Bouton(Frame3, "CmdJournal", QStringLiteral("&Journal"), 4920, 360, 1095, 495);
    CmdPrint = ui::Bouton(this, "CmdPrint", QStringLiteral("&Imprimer"), 10800, haut + 240, 1215, 495);
    CmdCopier = ui::Bouton(this, "CmdCopier", QStringLiteral("Copier"), 10800, haut + 840, 1215, 495);
    // Nothing to print or copy before the first count, so both buttons wait hidden until a fill
    // shows them.
    CmdPrint->hide();
    CmdCopier->hide();
    Grid = ui::Grille(this, "Grid", 0, haut + 1560, 9375, 4695);
    Grid->hide();
    // Lies over the grid's area: the grid starts at 300 + 1560 = 1860 and this frame at 1980,
    // within the grid's width. That is why CmdJournal_Click raises it as well as showing it.
    Frame1 = ui::Cadre(this, "Frame1", QStringLiteral("Journal"), 4320, haut + 1680, 2895, 2775);
    OptJrn[0] = ui::Option(Frame1, "OptJrn_0", QStringLiteral("Tous"), 120, 360, 1455);
    OptJrn[1] = ui::Option(Frame1, "OptJrn_1", QStringLiteral("Avoir"), 120, 720, 1455);
    OptJrn[2] = ui::Option(Frame1, "OptJrn_2", QStringLiteral("Reste du"), 120, 1080, 1215);
    // Default filter. The choice is not reset later, so reopening the frame shows the last one
    // used.
    OptJrn[0]->setChecked(true);
    CmdJrnAnn = ui::Bouton(Frame1, "CmdJrnAnn", QStringLiteral("&Annuler"), 120, 1800, 1215, 495);
    CmdJrnOK = ui::Bouton(Frame1, "CmdJrnOK", QStringLiteral("&Ok"), 1440, 1800, 1215, 495);
    Frame1->hide();
    CmdFermer = ui::Bouton(this, "CmdFermer", QStringLiteral("&Fermer"), 8520, 6960, 1215, 495);
    CmdQuit = ui::Bouton(this, "CmdQuit", QStringLiteral("&Quitter"), 9840, 6960, 1215, 495);

    connect(CmdType, &QPushButton::clicked, this, [this] { CmdType_Click(); });
    connect(CmdTaille, &QPushButton::clicked, this, [this] { CmdTaille_Click(); });
    connect(CmdAJ, &QPushButton::clicked, this, [this] { CmdAJ_Click(); });
    connect(CmdCode, &QPushButton::clicked, this, [this] { CmdCode_Click(); });
    connect(CmdCat, &QPushButton::clicked, this, [this] { CmdCat_Click(); });
    connect(CmdEleveur, &QPushButton::clicked, this, [this] { CmdEleveur_Click(); });
    connect(CmdSoc, &QPushButton::clicked, this, [this] { CmdSoc_Click(); });
    connect(CmdSocEle, &QPushButton::clicked, this, [this] { CmdSocEle_Click(); });
    // The index is captured by value, since the loop variable is gone by the time a button is
    // clicked.
    for (int i = 0; i < 2; ++i)
        connect(CmdMode[static_cast<size_t>(i)], &QPushButton::clicked, this,
                [this, i] { CmdMode_Click(i); });
    connect(CmdJournal, &QPushButton::clicked, this, [this] { CmdJournal_Click(); });
    connect(CmdJrnAnn, &QPushButton::clicked, this, [this] { CmdJrnAnn_Click(); });
    connect(CmdJrnOK, &QPushButton::clicked, this, [this] { CmdJrnOK_Click(); });
    connect(CmdPrint, &QPushButton::clicked, this, [this] { CmdPrint_Click(); });
    connect(CmdCopier, &QPushButton::clicked, this, [this] { CmdCopier_Click(); });
    connect(Grid, &ui::GrilleFlex::DblClick, this, [this] { Grid_DblClick(); });
    // "&Fermer" keeps the window loaded with its count; its close box unloads it.
    connect(CmdFermer, &QPushButton::clicked, this, [this] {
        // hide() sends no close event, so the pop-up list has to be closed explicitly.
        hide();
        fermeListe();
    });
    connect(CmdQuit, &QPushButton::clicked, this, [] { ModVOLYRA::FinProgramme(); });
}

// The query comes in as a callback so that it runs inside Garde and under the busy state, after
// the caption and header have been changed. parCode tells Grid_DblClick whether column 0 holds
// race codes.
void Voly_Com::remplit(const char* procedure, const QString& titre, std::span<const ui::Colonne> colonnes,
                       const std::function<Lignes()>& compte, bool parCode) {
    ModVOLYRA::Garde(Titre + QString::fromLatin1(procedure), [&] {
        // Removes the "J" a journal may have left, so that CmdPrint_Click prints a plain table.
        CmdPrint->setProperty("Tag", QString());
        setWindowTitle(titre);
        CmdPrint->show();
        CmdCopier->show();
        ListeParCode = parCode;
        // No progress bar, only the hourglass. The EnProgression object lives to the end of the
        // lambda, so the busy state covers both the query and the fill and also ends on the early
        // return of an empty count.
        ModVOLYRA::Occupation o;
        o.progression = false;
        o.sablier = true;
        o.controles = {Frame2, Frame3};
        ModVOLYRA::EnProgression p(this, o);
        // The header is an ordinary row while the grid is rebuilt; it becomes a fixed row again
        // only when there are data rows under it.
        Grid->SetFixedRows(0);
        Grid->SetFixedCols(0);
        ui::EnteteGrille(Grid, colonnes);
        Grid->SetFixedRows(0);
        Grid->SetFixedCols(0);
        // Reset before the query, so an empty or failed count leaves 0; CmdMode_Click relies on
        // this to know whether rows arrived.
        NbrLigne = 0;
        const Lignes lignes = compte();
        if (lignes.empty()) return; // the header alone; the grid as it was
        Grid->SetRedraw(false);
        for (const LigneCompte& l : lignes) {
            // AjouteLigne gives back the index of the new row. The header is row 0, so after the
            // loop NbrLigne is both the last row's index and the number of data rows.
            NbrLigne = ui::AjouteLigne(Grid, l.cellules);
            if (l.couleur != Couleur::Aucune) {
                // The category and race-group rows colour their first four columns, the others the row.
                const int derniere = l.couleur == Couleur::Rouge ? Grid->Cols() - 1 : 3;
                // A red row is coloured up to the last column, so columns 0 to 2 in the
                // three-column race-code list; blue and cyan rows stop at column 3.
                ModVOLYRA::ColoreCellules(Grid, NbrLigne, NbrLigne, 0, derniere, couleur(l.couleur),
                                          Qt::white);
            }
        }
        Grid->SetRedraw(true);
        Grid->SetFixedRows(1);
        Grid->SetRow(1);
        // The column sets used here have at least two columns, so this selects column 1; the min
        // keeps the index valid for a set with a single column.
        Grid->SetCol(std::min(1, Grid->Cols() - 1));
        Grid->show();
        MnuEdi->menuAction()->setEnabled(true);
        Grid->setFocus();
    });
}

void Voly_Com::CmdType_Click() {
    remplit("CmdType_Click", QStringLiteral("Comptage par Type"), ColonnesType,
            [] { return CompteParType(ModVOLYRA::Db); });
}

void Voly_Com::CmdTaille_Click() {
    remplit("CmdTaille_Click", QStringLiteral("Comptage par Taille"), ColonnesTaille,
            [] { return CompteParTaille(ModVOLYRA::Db); });
}

void Voly_Com::CmdAJ_Click() {
    remplit("CmdAJ_Click", QStringLiteral("Comptage par Adulte/Jeune"), ColonnesAge,
            [] { return CompteAdulteJeune(ModVOLYRA::Db); });
}

// The query writes the number of unknown races into inconnues through the captured reference, so
// it can be read once remplit has returned. The call is qualified because the plain name would
// find the bool member ListeParCode. The final true makes double-click open the breeders of the
// race.
void Voly_Com::CmdCode_Click() {
    long inconnues = 0;
    remplit(
        "CmdCode_Click", QStringLiteral("Liste par Code Animaux"), ColonnesCode,
        [&] { return VolyraCounts::ListeParCode(ModVOLYRA::Db, inconnues); }, true);
    // Asked after remplit, so the message appears with the red rows already in the grid and the
    // hourglass gone.
    if (inconnues >= 1)
        ModVOLYRA::Message(
            QStringLiteral("ATTENTION %1 races(s) n'existe pas dans la table animaux, voir ligne en rouge")
                .arg(inconnues));
}

void Voly_Com::CmdCat_Click() {
    remplit("CmdCat_Click", QStringLiteral("Liste par Catégorie Animaux"), ColonnesCategorie,
            [] { return ListeParCategorie(ModVOLYRA::Db); });
}

void Voly_Com::CmdEleveur_Click() {
    remplit("CmdEleveur_Click", QStringLiteral("Comptage par Eleveur"), ColonnesEleveur,
            [] { return CompteParEleveur(ModVOLYRA::Db); });
}

void Voly_Com::CmdSoc_Click() {
    remplit("CmdSoc_Click", QStringLiteral("Comptage par Société"), ColonnesSociete,
            [] { return CompteParSociete(ModVOLYRA::Db); });
}

// Shares the society columns: the rows have the same shape, a text and a number.
void Voly_Com::CmdSocEle_Click() {
    remplit("CmdSocEle_Click", QStringLiteral("Comptage par Eleveur/Société"), ColonnesSociete,
            [] { return CompteEleveurSociete(ModVOLYRA::Db); });
}

// Any index other than 0 asks for the return list, both in the caption and in the query.
void Voly_Com::CmdMode_Click(int index) {
    remplit("CmdMode_Click",
            index == 0 ? QStringLiteral("Liste par Mode Envoi") : QStringLiteral("Liste par Mode Retour"),
            ColonnesMode, [index] { return ListeParMode(ModVOLYRA::Db, index != 0); });
    // Only a count that gave rows gets the taller header; remplit has just reset NbrLigne, so a
    // value above 0 belongs to this run.
    if (NbrLigne > 0) Grid->SetRowHeight(0, 550);
}

// Only opens the options; the journal is read by CmdJrnOK_Click. The three buttons disabled here
// come back through CmdJrnAnn_Click, which both ways out of the frame go through.
void Voly_Com::CmdJournal_Click() {
    Frame1->show();
    Frame1->raise();
    for (QPushButton* b : {CmdCode, CmdType, CmdJournal}) b->setEnabled(false);
    setWindowTitle(QStringLiteral("Journal"));
}

// Also the first step of CmdJrnOK_Click, so confirming and cancelling restore the caption and the
// buttons in the same way.
void Voly_Com::CmdJrnAnn_Click() {
    setWindowTitle(QStringLiteral("Comptage"));
    Frame1->hide();
    for (QPushButton* b : {CmdCode, CmdType, CmdJournal}) b->setEnabled(true);
}

// Follows the order of remplit with differences: the header is adjusted cell by cell, total rows
// are tinted, and the grid is shown even when the journal is empty.
void Voly_Com::CmdJrnOK_Click() {
    CmdJrnAnn_Click();
    ModVOLYRA::Garde(Titre + QStringLiteral("CmdJrnOk_Click"), [&] {
        // Tells CmdPrint_Click that the grid now holds the journal; the next plain count clears
        // it.
        CmdPrint->setProperty("Tag", QStringLiteral("J"));
        CmdPrint->show();
        CmdCopier->show();
        // Column 0 holds breeders here, not race codes, so double-click must do nothing.
        ListeParCode = false;
        ModVOLYRA::Occupation o;
        o.progression = false;
        o.sablier = true;
        o.controles = {Frame2, Frame3};
        ModVOLYRA::EnProgression p(this, o);
        ui::EnteteGrille(Grid, ColonnesJournal);
        Grid->SetFixedRows(0);
        Grid->SetFixedCols(0);
        Grid->SetTextMatrix(0, JrnValeur, ModVOLYRA::ValeurTexte.trimmed());
        // The unused column is narrowed, not removed, so the columns after it keep their enum
        // positions: JrnVentes stays 5 and JrnSolde 8.
        if (!ModVOLYRA::ValeurActive) Grid->SetColWidth(JrnValeur, 5);
        // The amounts' captions are centred over their right-aligned columns.
        // (cell by cell: the grid selects whole rows, so a selection would take the row)
        for (int c = JrnPaye; c <= JrnSolde; ++c)
            Grid->Modele()->CelluleModifiable(0, c).alignement = ui::flexAlignCenterCenter;
        // The alignments were written straight into the model, so the changed range, columns 1 to
        // 8 of the header, is announced once after the loop.
        Grid->Modele()->Change(0, JrnPaye, 0, JrnSolde);
        // "Tous" is the fallback when neither of the other two options is checked.
        const FiltreJournal filtre = OptJrn[1]->isChecked()   ? FiltreJournal::Avoir
                                     : OptJrn[2]->isChecked() ? FiltreJournal::ResteDu
                                                              : FiltreJournal::Tous;
        const auto lignes =
            Journal(ModVOLYRA::Db, filtre, {ModVOLYRA::ValeurActive, ModVOLYRA::ValeurAjoute});
        NbrLigne = 0;
        Grid->SetRedraw(false);
        for (const LigneJournal& l : lignes) {
            NbrLigne = ui::AjouteLigne(Grid, l.cellules);
            if (l.total) {
                // A total row is tinted over its whole width, unlike the blue and cyan rows of the
                // counts.
                ModVOLYRA::ColoreCellules(Grid, NbrLigne, NbrLigne, 0, Grid->Cols() - 1,
                                          QColor(255, 224, 192), Qt::black);
            }
        }
        Grid->SetRedraw(true);
        if (NbrLigne > 0) {
            // The TOTAL row, last, taller (once the grid shows its rows again).
            Grid->SetRowHeight(NbrLigne, 800);
            // Done only with at least one data row; an empty journal keeps its header as an
            // ordinary row, with no selection made.
            Grid->SetFixedRows(1);
            Grid->SetRow(1);
            Grid->SetCol(1);
        }
        Grid->show();
        MnuEdi->menuAction()->setEnabled(true);
        Grid->setFocus();
    });
}

// Starts at row 1, so the header is left out whether or not it is fixed at that moment. With the
// header alone the result is empty. All columns are taken, the narrowed journal column too.
std::vector<QStringList> Voly_Com::lignesGrille() const {
    std::vector<QStringList> lignes;
    for (int r = 1; r < Grid->Rows(); ++r) {
        QStringList l;
        for (int c = 0; c < Grid->Cols(); ++c) l << Grid->TextMatrix(r, c);
        lignes.push_back(l);
    }
    return lignes;
}

// The Tag left by the last fill decides between the journal and the plain table. The orientation
// is chosen before LancePrint, so it is in place when printing starts.
void Voly_Com::CmdPrint_Click() {
    const bool journal = CmdPrint->property("Tag").toString() == QLatin1String("J");
    // The journal with its extra amount needs the width of a landscape page.
    if (journal && ModVOLYRA::ValeurActive) print::printer().SetOrientation(print::OrientationLandscape);
    // On false nothing has been read from the grid, and the window stays as it was.
    if (!ModVOLYRA::LancePrint(false)) return;
    ModVOLYRA::Garde(Titre + QStringLiteral("CmdPrint_Click"), [&] {
        ModVOLYRA::Occupation o;
        o.progression = false;
        o.sablier = true;
        ModVOLYRA::EnProgression p(this, o);
        // Captions come from row 0 and widths from the columns as they now stand, so the page
        // follows the grid, including the 5-twip journal column.
        Tableau t;
        for (int c = 0; c < Grid->Cols(); ++c) {
            t.legendes << Grid->TextMatrix(0, c);
            t.largeurs.push_back(Grid->ColWidth(c));
        }
        t.lignes = lignesGrille();
        // The page title is the window caption, which remplit set to the name of the count, such
        // as "Comptage par Type".
        const EnTete e{windowTitle(), ModVOLYRA::NomAssociation, ModVOLYRA::NomPolice, ModVOLYRA::MargeGauche,
                       QDate::currentDate()};
        if (journal)
            ImprimeJournal(print::printer(), t, e, ModVOLYRA::ValeurActive);
        else
            ImprimeTableau(print::printer(), t, e);
    });
}

// Takes all data rows whatever is selected; the menu's copy takes only the selection.
void Voly_Com::CmdCopier_Click() {
    QApplication::clipboard()->setText(TexteCopie(lignesGrille()));
}

// Fewer than two rows means there is only a header. Row and Col set the anchor first, then RowSel
// and ColSel stretch the selection to the last cell.
void Voly_Com::MnuEdiSel_Click() {
    if (Grid->Rows() < 2) return;
    Grid->SetRow(1);
    Grid->SetCol(0);
    Grid->SetRowSel(Grid->Rows() - 1);
    Grid->SetColSel(Grid->Cols() - 1);
}

void Voly_Com::MnuEdiCopier_Click() {
    // The grid's clip: cells separated by TAB, rows by CR, nothing after the last.
    QStringList lignes;
    // A selection can be made upwards or leftwards, so the ends are put in order: from row 5 up to
    // row 2 gives r1 = 2 and r2 = 5.
    const int r1 = std::min(Grid->Row(), Grid->RowSel()), r2 = std::max(Grid->Row(), Grid->RowSel());
    const int c1 = std::min(Grid->Col(), Grid->ColSel()), c2 = std::max(Grid->Col(), Grid->ColSel());
    for (int r = r1; r <= r2; ++r) {
        QStringList cellules;
        for (int c = c1; c <= c2; ++c) cellules << Grid->TextMatrix(r, c);
        lignes << cellules.join(QLatin1Char('\t'));
    }
    QApplication::clipboard()->setText(lignes.join(QLatin1Char('\r')));
    ModVOLYRA::Message(QStringLiteral("Selection copié dans le presse papier"), ui::vbOKOnly);
}

// Acts only on the race-code list and below the header. The link is a callback that may not be
// set, hence the test before calling it with the code from column 0.
void Voly_Com::Grid_DblClick() {
    if (!ListeParCode || Grid->Row() < 1) return;
    const auto& liste = ModVOLYRA::LiensListe().EleveursParRace;
    if (!liste) {
        ModVOLYRA::Message(QStringLiteral("La liste des éleveurs par race n'est pas disponible"));
        return;
    }
    ModVOLYRA::Garde(Titre + QStringLiteral("Grid_DblClick"),
                     [&] { liste(Grid->TextMatrix(Grid->Row(), CodCode)); });
}

// Reached from the Fermer button, the close event and the destructor; does nothing while no
// callback is set.
void Voly_Com::fermeListe() {
    // The pop-up list goes with the counts; an error while it unloads stops nothing, it is logged.
    if (const auto& f = ModVOLYRA::LiensListe().FermeListe)
        ModVOLYRA::SansErreur(Titre + QStringLiteral("FermeListe"), f);
}

void Voly_Com::closeEvent(QCloseEvent* e) {
    fermeListe();
    QWidget::closeEvent(e);
}

// Works in twips from the current geometry: the grid takes the free space and the two buttons stay
// at the bottom right. The starting values are the present ones, so a direction whose test fails
// keeps its place and size.
void Voly_Com::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (isMinimized()) return;
    const int l = ui::Twips(width()), h = ui::Twips(height());
    const QRect g = Grid->geometry(), q = CmdQuit->geometry(), fe = CmdFermer->geometry();
    int quitG = ui::Twips(q.x()), fermerG = ui::Twips(fe.x()), haut = ui::Twips(q.y());
    int grilleL = ui::Twips(g.width()), grilleH = ui::Twips(g.height());
    // With a window 12135 wide and the grid at 0, the grid gets 12135, Quitter goes to 12135 -
    // 1215 - 200 = 10720 and Fermer to 10720 - 1215 - 200 = 9305.
    if (grilleL > 4000) {
        grilleL = l - 2 * ui::Twips(g.x());
        quitG = l - ui::Twips(q.width()) - 200;
        fermerG = quitG - ui::Twips(fe.width()) - 200;
    }
    // With a height of 7560 the grid gets 7560 - 1860 - 495 - 400 = 4805 and ends at 6665, 200
    // above the buttons at 6865. The floor of 500 matters only just above the limit: 3100 would
    // leave 345.
    if (h > 3000) {
        grilleH = std::max(500, h - ui::Twips(g.y()) - ui::Twips(q.height()) - 400);
        haut = h - ui::Twips(fe.height()) - 200;
    }
    ui::Forme::Deplace(Grid, ui::Twips(g.x()), ui::Twips(g.y()), grilleL, grilleH);
    ui::Forme::Deplace(CmdQuit, quitG, haut, ui::Twips(q.width()), ui::Twips(q.height()));
    ui::Forme::Deplace(CmdFermer, fermerG, haut, ui::Twips(fe.width()), ui::Twips(fe.height()));
}

namespace VolyraCounts {

// Hands over a name and a factory; no window is built until the factory is called, and the new
// window has no parent, so the caller receives its ownership.
void EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre) {
    enregistre(QStringLiteral("Voly_Com"), [] { return new Voly_Com; });
}

} // namespace VolyraCounts
