/*
 * Runs the preview window in which a batch of labels or cheques is checked before printing. A
 * caller sets Appel and the callbacks, then fills the grid through Entete and Ajoute, or through
 * ChargeCheques for cheques; row 0 is the header and the lines start at row 1. Changes to the
 * lines end in compte, which recounts the labels, rewrites the count line and refreshes the
 * buttons. For cheques, cheques_ holds the records that are printed, so grid row r and cheques_[r
 * - 1] must stay paired. Label lists are printed from the grid's own text.
 */
#include "app/labels/liste_etiq.h"

#include "app/labels/impression.h"
#include "core/app/fenetre.h"
#include "core/app/progression.h"
#include "platform/ui/controles.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"
#include "platform/ui/grilleflex.h"

#include <QDate>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>

namespace Liste_Etiq {

namespace {
const QString Nom = QStringLiteral("Liste_Etiq");
// Top of the grid in form units, below the button row and the count line; resizeEvent converts it
// with ui::Pixels, so both places must use this one value.
constexpr int HautGrille = 960;
} // namespace

Fenetre::Fenetre(QWidget* parent) : QDialog(parent) {
    ui::Forme f(this);
    f.Fenetre(Nom, QStringLiteral("Liste etiquettes"), 11490, 5865);
    CmdDel = ui::Bouton(this, "CmdDel", QStringLiteral("Supprimer ligne"), 120, 120, 1455, 375);
    CmdPrint = ui::Bouton(this, "CmdPrint", QStringLiteral("Imprimer Etiquette"), 1680, 120, 1575, 375);
    CmdUne = ui::Bouton(this, "CmdUne", QStringLiteral("Imprimer selection"), 3360, 120, 1695, 375);
    CmdClose = ui::Bouton(this, "CmdClose", QStringLiteral("Fermer"), 5160, 120, 1455, 375);
    // Enter presses "Imprimer selection"; Escape closes the dialog.
    CmdUne->setDefault(true);
    Label1 = ui::Etiquette(this, QStringLiteral("Aucune etiquette avec cette sélection"), 120, 600, 11295,
                           255, "Label1");
    Grid = ui::Grille(this, "Grid", 0, HautGrille, 11415, 4815);
    // No line until the filling routine adds one: an empty list has nothing to print or remove.
    Grid->SetFixedRows(0);
    Grid->SetRows(1);
    Grid->hide();
    connect(CmdDel, &QPushButton::clicked, this, [this] { CmdDel_Click(); });
    connect(CmdPrint, &QPushButton::clicked, this, [this] { CmdPrint_Click(); });
    connect(CmdUne, &QPushButton::clicked, this, [this] { CmdUne_Click(); });
    connect(CmdClose, &QPushButton::clicked, this, [this] { reject(); });
    connect(Grid, &ui::GrilleFlex::DblClick, this, [this] { Grid_DblClick(); });
    // Appel is still empty here, so "Imprimer selection" starts disabled whatever the grid holds.
    etatBoutons();
}

// Run after Appel is set, because the button state worked out in the constructor could not know
// the kind. The window then takes the full available width of the primary screen and keeps its top
// and height.
void Fenetre::Form_Load() {
    CmdUne->setEnabled(Appel == QLatin1String("Cheque") && Grid->Rows() > 1);
    if (const QScreen* ecran = QGuiApplication::primaryScreen()) {
        const QRect r = ecran->availableGeometry();
        setGeometry(r.left(), geometry().top(), r.width(), height());
    }
}

// Tells whether Entete has yet to run. Emptying the list through Ajoute does not turn this back to
// true, since the header row survives.
bool Fenetre::GrilleNeuve() const {
    return !entete_;
}

void Fenetre::Entete(const QStringList& titres, const std::vector<int>& largeurs,
                     const std::vector<int>& alignements) {
    ui::EnteteGrille(Grid, titres, largeurs);
    entete_ = true;
    // The alignments may be fewer than the columns, even none as for the cheques; the columns
    // beyond them are not touched.
    for (size_t c = 0; c < alignements.size(); ++c)
        Grid->SetColAlignment(static_cast<int>(c), alignements[c]);
}

void Fenetre::Ajoute(const std::vector<QStringList>& lignes, bool vider) {
    if (vider) {
        // The header is unfixed before the cut to one row, so that the grid is not left with
        // nothing but a fixed row. The cheques go at the same time, as their lines no longer
        // exist.
        Grid->SetFixedRows(0);
        Grid->SetRows(1);
        cheques_.clear();
    }
    // Redrawing is held back while the lines go in and must be turned on again before the grid is
    // shown.
    Grid->SetRedraw(false);
    for (const QStringList& l : lignes) ui::AjouteLigne(Grid, l);
    Grid->SetRedraw(true);
    if (Grid->Rows() > 1) {
        // The header can be fixed only once a line stands below it; with no lines the grid stays
        // in the one-row state set up by the constructor.
        Grid->SetFixedRows(1);
        Grid->show();
    }
    compte();
}

void Fenetre::ChargeCheques(const std::vector<LigneCheque>& cheques) {
    Entete({QStringLiteral("Nom"), QStringLiteral("Montant")}, {2000, 800}, {});
    std::vector<QStringList> lignes;
    for (const LigneCheque& c : cheques) lignes.push_back({c.Nom, TexteMontant(c.Montant)});
    Ajoute(lignes, true);
    // Stored after Ajoute, which clears cheques_ when it empties the list; assigned earlier, the
    // records would be lost while their lines stayed on screen.
    cheques_ = cheques;
}

std::vector<QStringList> Fenetre::Lignes() const {
    std::vector<QStringList> out;
    for (int r = 1; r < Grid->Rows(); ++r) {
        QStringList l;
        for (int c = 0; c < Grid->Cols(); ++c) l << Grid->TextMatrix(r, c);
        out.push_back(l);
    }
    return out;
}

// Counts afresh from the grid instead of adjusting the old total, so it is right after an
// addition, a removal or an edit. Without EtiquettesLigne each line counts as 1; with it, lines
// giving 4, 1 and 2 make 7 labels.
void Fenetre::compte() {
    NbrEtiquettes = 0;
    for (const QStringList& l : Lignes()) NbrEtiquettes += EtiquettesLigne ? EtiquettesLigne(l) : 1;
    Affiche_Compte();
    etatBoutons();
}

void Fenetre::Affiche_Compte() {
    Label1->setText(TexteCompte(NbrEtiquettes, NbrByPage));
}

void Fenetre::etatBoutons() {
    const bool lignes = Grid->Rows() > 1;
    CmdDel->setEnabled(lignes);
    CmdPrint->setEnabled(lignes);
    CmdUne->setEnabled(lignes && Appel == QLatin1String("Cheque"));
}

// Removes grid lines only; the caller looks after cheques_. The block is first clamped to the
// existing lines, and one that falls wholly outside them changes nothing.
void Fenetre::retire(Bloc bloc) {
    const int avant = Grid->Rows() - 1;
    bloc.premiere = std::max(bloc.premiere, 1);
    bloc.derniere = std::min(bloc.derniere, avant);
    if (bloc.premiere > bloc.derniere) return;
    // Goes from the bottom up so that the row numbers still to be removed do not shift. Before the
    // last line goes, the header is unfixed, which brings back the empty state of one ordinary
    // row.
    for (int r = bloc.derniere; r >= bloc.premiere; --r) {
        if (Grid->Rows() == 2) Grid->SetFixedRows(0);
        Grid->RemoveItem(r);
    }
    const int ligne = LigneApresRetrait(bloc, avant);
    if (ligne > 0) {
        Grid->SetRow(ligne);
        Grid->SetRowSel(ligne);
    }
    compte();
}

void Fenetre::CmdDel_Click() {
    ModVOLYRA::Garde(Nom + QStringLiteral(".CmdDel_Click"), [this] {
        if (Grid->Rows() <= 1) return;
        const Bloc bloc = BlocSelection(Grid->Row(), Grid->RowSel());
        // The records are cut with the same block as the grid rows, which keeps the two paired.
        // Label lists have no records and skip this.
        if (!cheques_.empty()) RetireBloc(cheques_, bloc);
        retire(bloc);
    });
}

void Fenetre::CmdPrint_Click() {
    ModVOLYRA::Garde(
        Nom + QStringLiteral(".CmdPrint_Click"),
        [this] {
            hide();
            if (Appel == QLatin1String("Cheque")) {
                if (LayoutCheque) {
                    const auto [m, champs] = LayoutCheque();
                    ModVOLYRA::EnProgression p(this, QStringLiteral("Impression Cheque en Cours"), QString(),
                                               ModVOLYRA::Annulation::Aucune);
                    Imprime_Cheques(cheques_, 1, static_cast<int>(cheques_.size()), m, champs,
                                    QDate::currentDate());
                }
            } else if (Imprime) {
                Imprime(Lignes());
            }
        },
        ModVOLYRA::Reprise::Aucune);
    accept();
}

void Fenetre::CmdUne_Click() {
    if (SelectionEnCours || Grid->Rows() <= 1 || Appel != QLatin1String("Cheque") || !LayoutCheque) return;
    // Held for the whole print, so a second click that arrives while a dialog is open returns at
    // the first test.
    SelectionEnCours = true;
    ModVOLYRA::Garde(
        Nom + QStringLiteral(".CmdUne_Click"),
        [this] {
            const Bloc bloc = BlocSelection(Grid->Row(), Grid->RowSel());
            const auto [m, champs] = LayoutCheque();
            ModVOLYRA::EnProgression p(this, QStringLiteral("Impression Cheque en Cours"), QString(),
                                       ModVOLYRA::Annulation::Aucune);
            // Only what was printed leaves the list: a cancelled printer dialog loses no cheque.
            if (ImprimeSelection(cheques_, bloc, m, champs, QDate::currentDate()) > 0) retire(bloc);
        },
        ModVOLYRA::Reprise::Aucune);
    SelectionEnCours = false;
}

void Fenetre::Grid_DblClick() {
    ModifieCellule(Grid->MouseRow(), Grid->MouseCol());
}

void Fenetre::ModifieCellule(int ligne, int colonne) {
    // Cheques are refused because they print from cheques_, which an edit of the grid's text would
    // not reach. Row 0 is refused as the header, whose text serves as the prompt.
    if (Appel == QLatin1String("Cheque") || ligne < 1 || ligne >= Grid->Rows() || colonne < 0 ||
        colonne >= Grid->Cols())
        return;
    QString texte;
    if (!ui::dialogs().InputBox(Grid->TextMatrix(0, colonne), windowTitle(), Grid->TextMatrix(ligne, colonne),
                                texte))
        return;
    Grid->SetTextMatrix(ligne, colonne, texte);
    // The edited cell may be the one EtiquettesLigne reads its number from, so the total is worked
    // out again.
    compte();
}

void Fenetre::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (isMinimized()) return;
    // A window shorter than the grid's top would give a negative height; it is held at 0.
    Grid->setGeometry(0, ui::Pixels(HautGrille), width(), std::max(0, height() - ui::Pixels(HautGrille)));
}

} // namespace Liste_Etiq
