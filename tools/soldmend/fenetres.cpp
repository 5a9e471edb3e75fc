/*
 * Three windows work on one ModSoldMend::Session owned by the main window and passed by reference
 * to the dialogs. Main loads the settings, opens the base, asks for the password, then finds a
 * cage by number and rewrites its sold flag, or starts the buyer update. From Main a modal list of
 * erroneous credits opens, and a double-click on one of its rows opens the detail of that breeder,
 * where the credit amount can be corrected. Each window is built first and filled by its
 * Form_Load, which must run before the window is used. Failures of the session calls are caught
 * here and shown in a box.
 */
#include "tools/soldmend/fenetres.h"

#include "core/common/apiini.h"
#include "core/common/avisreglages.h"
#include "core/common/defregistre.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/shell/shell.h"
#include "platform/ui/controles.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"
#include "platform/ui/grilleflex.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace soldmend {

namespace {
const QString Titre = QStringLiteral("SoldMend");
const QString CRLF = QStringLiteral("\r\n");

void Message(const QString& texte) {
    ui::dialogs().MsgBox(texte, ui::vbOKOnly, Titre);
}

// A failure of the database, in a box of its own: the program goes on.
void Echec(const QString& action) {
    // Takes no argument because the callers use catch (...), which gives the exception no name:
    // Echec has to be called from inside the handler, while that exception is still the current
    // one.
    const ModGestionErr::InfoErreur e = ModGestionErr::ErreurCourante();
    ui::dialogs().MsgBox(action + CRLF + QStringLiteral("Erreur N° ") + QString::number(e.Number) + CRLF +
                             e.Description,
                         ui::vbOKOnly + ui::vbExclamation, Titre);
}

// A grid as the windows fill it: the captions in row 0, then the rows as given. A width of 0
// keeps the grid's own.
void Remplit(ui::GrilleFlex* grille, const QStringList& entetes, const std::vector<int>& largeurs,
             const std::vector<QStringList>& lignes, int hauteurEntete) {
    // Redrawing stays off until every cell, width and height is set, and must be turned on again
    // at the end, so an early return added between the two would leave the grid frozen.
    grille->SetRedraw(false);
    grille->Clear();
    grille->SetCols(static_cast<int>(entetes.size()));
    // One row more than the data, for the captions: 3 entries give 4 rows, and entry 0 lands in
    // row 1. The column count comes from the captions alone, so cells of a row beyond the last
    // caption are dropped, and a shorter row leaves its last cells unset.
    grille->SetRows(static_cast<int>(lignes.size()) + 1);
    for (int c = 0; c < entetes.size(); ++c) grille->SetTextMatrix(0, c, entetes[c]);
    for (int r = 0; r < static_cast<int>(lignes.size()); ++r)
        for (int c = 0; c < std::min(lignes[r].size(), entetes.size()); ++c)
            grille->SetTextMatrix(r + 1, c, lignes[r][c]);
    // Bounded by both counts: a list of widths shorter than the captions is accepted, and the
    // remaining columns keep the grid's own width, as with a width of 0.
    for (int c = 0; c < std::min(static_cast<int>(largeurs.size()), grille->Cols()); ++c)
        if (largeurs[c] > 0) grille->SetColWidth(c, largeurs[c]);
    if (hauteurEntete > 0) grille->SetRowHeight(0, hauteurEntete);
    grille->SetRedraw(true);
}

// The lists are read a row at a time, from the captions' row down.
ui::GrilleFlex* NouvelleGrille(ui::Forme& forme, QAnyStringView nom, int gauche, int haut, int largeur,
                               int hauteur) {
    auto* g = forme.Ajoute<ui::GrilleFlex>(nom, gauche, haut, largeur, hauteur);
    // Column 0 holds data here, a breeder code or a cage number, so it is not set apart as a fixed
    // column.
    g->SetFixedCols(0);
    g->SetRows(1); // no row until the list is read
    g->SetSelectionMode(ui::flexSelectionByRow);
    return g;
}
} // namespace

// ---- Main ---------------------------------------------------------------------------------------

Main::Main(QWidget* parent) : QWidget(parent) {
    ui::Forme f(this);
    f.Fenetre("Main", QStringLiteral("Correction Vendu"), 4800, 3000);
    // CustomizeWindowHint drops the default title bar hints, leaving just the title and the close
    // button asked for here; with the fixed size below, the window can be neither maximised nor
    // resized.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(ui::Pixels(4800), ui::Pixels(3000));
    Label1 = f.Ajoute<QLabel>("Label1", 240, 240, 1200, 300, QStringLiteral("N° de cage"));
    TxtCage = f.Ajoute<QLineEdit>("TxtCage", 1500, 200, 1200, 345);
    TxtCage->installEventFilter(this);
    ui::SelectionAuFocus(TxtCage);
    CmdErreur = f.Ajoute<QPushButton>("CmdErreur", 3120, 120, 1500, 450, QStringLiteral("Liste Erreurs"));
    CmdAcheteur =
        f.Ajoute<QPushButton>("CmdAcheteur", 3120, 660, 1500, 450, QStringLiteral("Notion Acheteur"));
    CmdClose = f.Ajoute<QPushButton>("CmdClose", 3120, 2400, 1500, 450, QStringLiteral("&Quitter"));
    Frame1 = f.Ajoute<QGroupBox>("Frame1", 240, 720, 2700, 2100, QStringLiteral("Cage Vendue"));
    ui::Forme cadre(Frame1);
    // The index is the value: 0 for not sold, 1 for sold. TxtCage_DblClick picks the button from
    // S.Vendu() and CmdOk_Click reads button 1 back, so the order must not change.
    OptVente[0] = cadre.Ajoute<QRadioButton>("OptVente_0", 240, 300, 1000, 300, QStringLiteral("Non"));
    OptVente[1] = cadre.Ajoute<QRadioButton>("OptVente_1", 1400, 300, 1000, 300, QStringLiteral("Oui"));
    CmdOk = cadre.Ajoute<QPushButton>("CmdOk", 240, 1200, 1000, 450, QStringLiteral("Ok"));
    CmdRetour = cadre.Ajoute<QPushButton>("CmdRetour", 1400, 1200, 1000, 450, QStringLiteral("Fermer"));
    // The frame stays hidden until a search succeeds, and its hidden state also tells
    // keyPressEvent whether a cage is being edited.
    Frame1->hide();

    connect(TxtCage, &QLineEdit::returnPressed, this, &Main::TxtCage_DblClick);
    // Connected to clicked and not to toggled: clicked is not emitted by setChecked, so showing
    // the stored state of a cage does not count as a change by the user.
    for (QRadioButton* o : OptVente) connect(o, &QRadioButton::clicked, this, &Main::OptVente_Click);
    connect(CmdOk, &QPushButton::clicked, this, &Main::CmdOk_Click);
    connect(CmdRetour, &QPushButton::clicked, this, &Main::CmdRetour_Click);
    connect(CmdAcheteur, &QPushButton::clicked, this, &Main::CmdAcheteur_Click);
    connect(CmdErreur, &QPushButton::clicked, this, &Main::CmdErreur_Click);
    connect(CmdClose, &QPushButton::clicked, this, &Main::CmdClose_Click);
}

// QLineEdit has no double-click signal, hence the filter. Returning true stops the event there, so
// the field does not also select the word under the pointer.
bool Main::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TxtCage) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            TxtCage_DblClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Escape and Enter stand for the frame's two buttons while it is shown. With the frame hidden,
// keys go to the default handling.
void Main::keyPressEvent(QKeyEvent* event) {
    if (!Frame1->isHidden()) {
        if (event->key() == Qt::Key_Escape) {
            CmdRetour_Click();
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            CmdOk_Click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

bool Main::Form_Load() {
    ModDefRegistre::DefRegistre(false);
    ModDefRegistre::LitDossierJob(QStringLiteral("AUCUN"));
    // No job folder recorded ("AUCUN"): the INI of the program folder, as the other tools read it.
    FichierIni = ModDefRegistre::FichierIniDuJob(shell::ProgramFolder());
    // The file and section are set before the read below, as GetINIString is given just a key and
    // a default value.
    SectionIni = QStringLiteral("VOLYRA");
    NomBase = APIINI::GetINIString(QStringLiteral("Fichier"), QString());
    // A value made only of spaces counts as missing. The box then names the first cause that
    // applies: tool not configured, settings not read, and only after those two an empty or absent
    // key.
    if (NomBase.trimmed().isEmpty()) {
        ui::dialogs().MsgBox(
            !ModDefRegistre::Parametre() ? ModDefRegistre::TexteNonParametre(Titre)
            : ModAvisReglages::NonLus()
                ? ModAvisReglages::TexteNonLus(Titre)
                : QStringLiteral("Aucune base de donnée n'est indiquée : la clé « Fichier » de ") +
                      FichierIni + QStringLiteral(" est vide ou absente."),
            ui::vbOKOnly + ui::vbCritical, Titre);
        return false;
    }
    try {
        S.Ouvre(NomBase);
    } catch (...) {
        const ModGestionErr::InfoErreur e = ModGestionErr::ErreurCourante();
        ui::dialogs().MsgBox(QStringLiteral("Impossible d'ouvrir la base de donnée ") + NomBase + CRLF +
                                 QStringLiteral("Erreur N° ") + QString::number(e.Number) + CRLF +
                                 e.Description,
                             ui::vbOKOnly + ui::vbCritical, Titre);
        return false;
    }
    return DemandeMotPasse();
}

// An empty password in force means no prompt at all. Otherwise the loop has two ways out:
// cancelling the box gives false, a matching entry gives true. A wrong entry asks again, with a
// fresh empty saisie.
bool Main::DemandeMotPasse() {
    MotPasse = ModSoldMend::MotPasseEnVigueur();
    while (!MotPasse.isEmpty()) {
        QString saisie;
        if (!ui::dialogs().PasswordBox(QStringLiteral("Votre Mot de passe"),
                                       QStringLiteral("Correction Vente"), saisie))
            return false;
        if (ModSoldMend::VerifieMotPasse(saisie, MotPasse)) return true;
    }
    return true;
}

void Main::TxtCage_DblClick() {
    // The field stays disabled while a cage is open in the frame, so this test keeps a new search
    // from changing the session's current cage under the choice being edited.
    if (!TxtCage->isEnabled()) return;
    ModSoldMend::Recherche r = ModSoldMend::Recherche::NonTrouvee;
    try {
        r = S.ChercheCage(TxtCage->text());
    } catch (...) {
        Echec(QStringLiteral("Recherche de la cage impossible"));
        return;
    }
    if (r == ModSoldMend::Recherche::PasUnNombre) {
        Message(QStringLiteral("Le numéro de cage doit être un nombre entier"));
        return;
    }
    if (r == ModSoldMend::Recherche::NonTrouvee) {
        Message(QStringLiteral("Cage non trouvé"));
        return;
    }
    // The session keeps the cage it found: Vendu() reads its state here, and EcritVendu later
    // writes without being given the number again.
    OptVente[S.Vendu() ? 1 : 0]->setChecked(true);
    TxtCage->setEnabled(false);
    Frame1->show();
    // Reset for each cage found, since closing the frame leaves the flag as it was.
    Modifie = false;
    CmdRetour->setFocus();
}

void Main::OptVente_Click() {
    // Records that a button was clicked, not that the value differs: on a sold cage, clicking Non
    // and then Oui still makes CmdOk_Click write Oui.
    Modifie = true;
}

void Main::CmdOk_Click() {
    // With no click since the search, nothing is written and Ok acts like Fermer. If the write
    // fails, the frame stays open with Modifie still true, so Ok tries again.
    if (Modifie) {
        try {
            S.EcritVendu(OptVente[1]->isChecked());
        } catch (...) {
            Echec(QStringLiteral("La cage n'a pas été modifiée"));
            return;
        }
    }
    CmdRetour_Click();
}

void Main::CmdRetour_Click() {
    // Enabled before setFocus, because a disabled field cannot take the focus. Used directly by
    // Fermer or Escape, this drops the choice without writing it.
    TxtCage->setEnabled(true);
    Frame1->hide();
    TxtCage->setFocus();
}

void Main::CmdAcheteur_Click() {
    if (ui::dialogs().MsgBox(QStringLiteral("Voulez vous mettre à jour la notion Acheteur"),
                             ui::vbYesNo + ui::vbQuestion, Titre) != ui::vbYes)
        return;
    try {
        // Its scope is the try block, so it is destroyed before either box appears, also on
        // failure, where unwinding runs before the handler.
        ui::Sablier sablier;
        S.MetAJourAcheteurs();
    } catch (...) {
        Echec(QStringLiteral("La mise à jour n'a pas été faite"));
        return;
    }
    Message(QStringLiteral("Fin mise à jour"));
}

void Main::CmdErreur_Click() {
    Liste liste(S, this);
    // False means the list could not be read or is empty. The user has already been told, so the
    // dialog is never shown.
    if (!liste.Form_Load()) return;
    liste.exec();
}

void Main::CmdClose_Click() {
    close();
    QApplication::quit();
}

// ---- Liste --------------------------------------------------------------------------------------

Liste::Liste(ModSoldMend::Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    ui::Forme f(this);
    f.Fenetre("Liste", QStringLiteral("Liste"), 6600, 4200);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Grid1 = NouvelleGrille(f, "Grid1", 0, 0, 6600, 4200);
    connect(Grid1, &ui::GrilleFlex::DblClick, this, &Liste::Grid1_DblClick);
}

bool Liste::Form_Load() {
    try {
        Lignes = ModSoldMend::ListeErreurs(s_);
    } catch (...) {
        Echec(QStringLiteral("La liste ne peut pas être lue"));
        return false;
    }
    if (Lignes.empty()) {
        Message(QStringLiteral("Liste vide"));
        Grid1->hide();
        return false;
    }
    ui::Sablier sablier;
    std::vector<QStringList> lignes;
    // The cells follow the order of the captions below. The first two matter beyond display:
    // Grid1_DblClick reads the code and the name back from columns 0 and 1.
    for (const ModSoldMend::CreditErrone& c : Lignes)
        lignes.push_back({QString::number(c.CodeEle), c.Nom,
                          ModFonction::CStr(QVariant::fromValue(c.SommeDePrV)), ModFonction::CStr(c.CuV),
                          c.CdV, ModFonction::CStr(c.CuVDev)});
    // The code column has no caption and a width of 5 against 2000 for the name, yet its text
    // remains readable through TextMatrix. The header height of 500 makes room for the two-line
    // caption.
    Remplit(Grid1,
            {QString(), QStringLiteral("Eleveur"), QStringLiteral("Cumul Vente"),
             QStringLiteral("Solde Vente"), QStringLiteral("Devise"), QStringLiteral("Valeur\nDevise")},
            {5, 2000, 1150, 1150, 700, 0}, lignes, 500);
    return true;
}

void Liste::Grid1_DblClick() {
    // Row 0 holds the captions.
    const int r = Grid1->Row();
    if (r < Grid1->FixedRows() || r >= Grid1->Rows()) return;
    // toInt undoes the QString::number of Form_Load, and the name becomes the title of the detail
    // window. Moving columns in the list means changing these indexes too.
    Liste2 detail(s_, Grid1->TextMatrix(r, 0).toInt(), Grid1->TextMatrix(r, 1), this);
    detail.Form_Load();
    detail.exec();
}

// ---- Liste2 -------------------------------------------------------------------------------------

Liste2::Liste2(ModSoldMend::Session& s, int codeEle, const QString& nom, QWidget* parent)
    : QDialog(parent), CodeEle(codeEle), s_(s) {
    ui::Forme f(this);
    f.Fenetre("Liste2", nom, 10500, 5400);
    Label1 =
        f.Ajoute<QLabel>("Label1", 120, 150, 2800, 300, QStringLiteral("Montant Cumul Vente pour Eleveur"));
    TxtCuv = f.Ajoute<QLineEdit>("TxtCuv", 3000, 120, 1400, 345);
    CmdOk = f.Ajoute<QPushButton>("CmdOk", 4560, 90, 1800, 405, QStringLiteral("Valider Montant"));
    CmdOk->setStyleSheet(QStringLiteral("background-color: #ffc0c0;"));
    // The lists and their titles share the window's width: resizeEvent places them.
    LblVente = f.Ajoute<QLabel>("LblVente", 0, 600, 5250, 300, QStringLiteral("Liste des Cages"));
    LblVente->setFrameStyle(QFrame::Box | QFrame::Plain);
    LblVente->setAlignment(Qt::AlignCenter);
    Grid1 = NouvelleGrille(f, "Grid1", 0, 930, 5250, 4470);
    LblHisto = f.Ajoute<QLabel>("LblHisto", 5250, 600, 5250, 300, QStringLiteral("Historique des Ventes"));
    LblHisto->setFrameStyle(QFrame::Box | QFrame::Plain);
    LblHisto->setAlignment(Qt::AlignCenter);
    Grid2 = NouvelleGrille(f, "Grid2", 5250, 930, 5250, 4470);
    connect(CmdOk, &QPushButton::clicked, this, &Liste2::CmdOk_Click);
}

// Splits the width in two halves with 4 pixels between them. At a width of 701, moitie is 350: the
// left side takes 348 pixels, the right one starts at 352 and takes 349, ending exactly at 701.
// The tops, 600 and 930, repeat those of the constructor.
void Liste2::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int haut = ui::Pixels(600);
    const int moitie = width() / 2;
    LblVente->setGeometry(0, haut, moitie - 2, ui::Pixels(300));
    LblHisto->setGeometry(moitie + 2, haut, width() - moitie - 2, ui::Pixels(300));
    const int grilles = haut + ui::Pixels(330);
    // In a window shorter than the top of the grids the height would be negative, so it is held at
    // 0.
    Grid1->setGeometry(0, grilles, moitie - 2, std::max(0, height() - grilles));
    Grid2->setGeometry(moitie + 2, grilles, width() - moitie - 2, std::max(0, height() - grilles));
}

// Returns nothing, unlike the list's Form_Load: the dialog is shown even after a failure or with
// no cages. It is meant to run once per dialog, as the totals are appended to the label texts and
// a second run would add them again.
void Liste2::Form_Load() {
    try {
        Detail = ModSoldMend::LitDetail(s_, CodeEle);
    } catch (...) {
        Echec(QStringLiteral("Les ventes de cet éleveur ne peuvent pas être lues"));
        // Without a Detail that was read there is nothing to validate an amount against, so the
        // button goes.
        CmdOk->hide();
        return;
    }
    // The button and the amount are set before the test for an empty list, so a registered breeder
    // without cages can still have the amount corrected.
    CmdOk->setVisible(Detail.inscrit);
    TxtCuv->setText(Detail.TexteCuV);
    if (Detail.cages.empty()) {
        Message(QStringLiteral("Liste vide"));
        return;
    }
    ui::Sablier sablier;
    std::vector<QStringList> cages, ventes;
    for (const ModSoldMend::CageDetail& c : Detail.cages)
        cages.push_back({ModFonction::CStr(c.NCage), ModFonction::CStr(QVariant::fromValue(c.Montant)),
                         ModFonction::CStr(c.NbrVente),
                         c.Vendu ? QStringLiteral("Oui") : QStringLiteral("Non"), c.Lot});
    for (const ModSoldMend::VenteDetail& v : Detail.ventes)
        ventes.push_back(
            {ModFonction::CStr(v.NCage), ModFonction::CStr(v.Date), v.TypeVente, ModFonction::CStr(v.Pve)});
    LblVente->setText(LblVente->text() + QLatin1Char(' ') +
                      ModFonction::CStr(QVariant::fromValue(Detail.CumulCages)));
    LblHisto->setText(LblHisto->text() + QLatin1Char(' ') +
                      ModFonction::CStr(QVariant::fromValue(Detail.CumulVentes)));
    // Only this grid has a two-line caption and needs the taller header; the 0 passed for the
    // other keeps its own height.
    Remplit(Grid1,
            {QStringLiteral("Cage"), QStringLiteral("Prix"), QStringLiteral("Nbr\nVente"),
             QStringLiteral("Vendue"), QStringLiteral("Lot")},
            {500, 800, 600, 800, 1000}, cages, 600);
    Remplit(Grid2,
            {QStringLiteral("Cage"), QStringLiteral("Date"), QStringLiteral("Type Vente"),
             QStringLiteral("Prix")},
            {500, 2000, 1000, 800}, ventes, 0);
}

void Liste2::CmdOk_Click() {
    ModSoldMend::Ecriture e = ModSoldMend::Ecriture::Inchangee;
    try {
        // Detail goes along with the typed text, so the write is judged against what Form_Load
        // read and not just against the new amount.
        e = ModSoldMend::EcritCredit(s_, CodeEle, Detail, TxtCuv->text());
    } catch (...) {
        Echec(QStringLiteral("Le montant n'a pas été enregistré"));
        return;
    }
    // A refused amount leaves the dialog open with the text still in the field, ready to be
    // corrected. An unchanged amount closes it just like a written one.
    switch (e) {
    case ModSoldMend::Ecriture::PasUnNombre:
        Message(QStringLiteral("Le montant saisi n'est pas un nombre"));
        return;
    case ModSoldMend::Ecriture::MontantInconnu:
        Message(QStringLiteral("Montant Inconnu"));
        return;
    case ModSoldMend::Ecriture::Inchangee:
    case ModSoldMend::Ecriture::Ecrite:
        break;
    }
    accept();
}

} // namespace soldmend
