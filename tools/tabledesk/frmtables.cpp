/*
 * Lets a user pick a Pos in a combo box, lists its stored rows in a grid, and opens a modal dialog
 * to add, change or delete one row. The two windows share one state object: the list window stores
 * the open database, the chosen Pos, the chosen Arg and the creation flag there, and the dialog
 * reads them back. The list window's Form_Load has to run first, because it opens the database and
 * the recordset the dialog works on. When the dialog closes, the list rereads the database instead
 * of patching the grid.
 */
#include "tools/tabledesk/frmtables.h"

#include "core/common/apiini.h"
#include "core/common/avisreglages.h"
#include "core/common/defregistre.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/ui/controles.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"
#include "platform/ui/grilleflex.h"
#include "tools/tabledesk/tabledesk.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tabledesk {

namespace {
ModGestionErr::Demande boite(const char* titre) {
    return ModGestionErr::DemandeBoite(QString::fromLatin1(titre), QString());
}
} // namespace

// The single instance is built on the first call and lives until the program ends. Callers get a
// reference to it, so what the list window sets is what the dialog sees.
Etat& etat() {
    static Etat e;
    return e;
}

// --- frmDetail ---

frmDetail::frmDetail(QWidget* parent) : QDialog(parent) {
    ui::Forme f(this);
    f.Fenetre("frmDetail", QStringLiteral("Detail Poste"), 5400, 4200);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    // Locks the window at its current size, so it has to follow Fenetre, which receives the
    // dimensions.
    setFixedSize(size());
    const char* labels[] = {"Poste", "Arg", "Texte", "Nombre"};
    const int tops[] = {120, 540, 960, 2400};
    for (int i = 0; i < 4; ++i)
        f.Ajoute<QLabel>(QStringLiteral("Label1_%1").arg(i), 120, tops[i], 1000, 315,
                         QString::fromLatin1(labels[i]));
    Text1_0 = f.Ajoute<QLineEdit>("Text1_0", 1200, 120, 1000, 315);
    Text1_0->setReadOnly(true);
    Text1_1 = f.Ajoute<QLineEdit>("Text1_1", 1200, 540, 2000, 315);
    Text1_1->setMaxLength(10);
    Text1_2 = f.Ajoute<QPlainTextEdit>("Text1_2", 1200, 960, 4000, 1335);
    Text1_3 = f.Ajoute<QLineEdit>("Text1_3", 1200, 2400, 1500, 315);
    for (QLineEdit* e : {Text1_0, Text1_1, Text1_3}) ui::SelectionAuFocus(e);
    // The number: digits and one decimal comma ("." is typed as ",").
    ui::FiltreTouches(Text1_3, [](int& k) {
        if (k == '.') return static_cast<int>(',');
        // Code 8 is Backspace, let through so that typing can be corrected. Other keys beep and
        // give 0 instead of a character.
        if ((k >= '0' && k <= '9') || k == ',' || k == 8) return k;
        ui::Beep();
        return 0;
    });
    auto* frame = f.Ajoute<QGroupBox>("Frame1", 1200, 2820, 2000, 435);
    // Positions given through this second Forme are relative to the frame: Opt0 at 60, 60 sits in
    // its top left corner.
    ui::Forme fr(frame);
    Opt0 = fr.Ajoute<QRadioButton>("Opt0", 60, 60, 900, 315, QStringLiteral("Non"));
    Opt1 = fr.Ajoute<QRadioButton>("Opt1", 1000, 60, 900, 315, QStringLiteral("Oui"));
    OKButton = f.Ajoute<QPushButton>("OKButton", 120, 3480, 1500, 435, QStringLiteral("OK"));
    CmdDelete = f.Ajoute<QPushButton>("CmdDelete", 1800, 3480, 1500, 435, QStringLiteral("Supprimer"));
    CancelButton = f.Ajoute<QPushButton>("CancelButton", 3480, 3480, 1500, 435, QStringLiteral("Annuler"));
    OKButton->setDefault(true);
    // Escape cancels (QDialog's reject), it never deletes.
    connect(OKButton, &QPushButton::clicked, this, &frmDetail::OKButton_Click);
    connect(CmdDelete, &QPushButton::clicked, this, &frmDetail::CmdDelete_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmDetail::CancelButton_Click);
}

// Fills the boxes from the shared state. False means the row could not be read or no longer
// exists, and the caller then does not show the dialog. For a new row charge_ is not filled, which
// is why OKButton_Click passes a null pointer in that case.
bool frmDetail::Form_Load() {
    Etat& e = etat();
    Text1_0->setText(e.PosteChoisi);
    if (e.Creation) {
        Text1_1->clear();
        Text1_2->clear();
        Text1_3->setText(QStringLiteral("0"));
        Opt0->setChecked(true);
        CmdDelete->setEnabled(false); // no stored row to delete yet
        return true;
    }
    ModTableDesk::Detail d;
    // Trouve is looked at only when the read itself succeeded.
    if (!ModGestionErr::Etapes(QStringLiteral("Form_Load"), {[&] {
                                   d = ModTableDesk::ChargeDetail(e.RsTables, e.PosteChoisi, e.ArgChoisi);
                               }},
                               boite("Form_Load")) ||
        !d.Trouve)
        return false;
    Text1_1->setText(d.Arg);
    Text1_1->setReadOnly(true); // the key of a stored row is not changed here
    Text1_2->setPlainText(d.Txt);
    Text1_3->setText(d.Nbr);
    (d.On ? Opt1 : Opt0)->setChecked(true);
    // The boxes' own form of the row: what OK writes back when the user changed nothing.
    charge_ = d;
    // The text is read back from the box because QPlainTextEdit returns line breaks as "\n". A
    // stored "a\r\nb" comes back as "a\nb", and comparing that with the raw value would look like
    // a change by the user.
    charge_.Txt = Text1_2->toPlainText();
    charge_.Nbr = Text1_3->text();
    charge_.On = Opt1->isChecked();
    return true;
}

void frmDetail::OKButton_Click() {
    Etat& e = etat();
    // For a stored row the key comes from the shared state, not from the box, whose text is
    // limited to 10 characters.
    const QString arg = e.Creation ? Text1_1->text() : e.ArgChoisi;
    QString avis;
    // On failure the dialog stays open, so what the user typed is still there for another try.
    if (!ModGestionErr::Etapes(QStringLiteral("OKButton_Click"), {[&] {
                                   avis = ModTableDesk::EnregistreDetail(
                                       e.Db, e.RsTables, e.PosteChoisi, arg, e.Creation ? nullptr : &charge_,
                                       Text1_2->toPlainText(), Text1_3->text(), Opt1->isChecked());
                               }},
                               boite("OKButton_Click")))
        return;
    // Another station's change kept, or the row it deleted: the user is told; the list shows the row
    // as stored once the window closes.
    if (!avis.isEmpty())
        ui::dialogs().MsgBox(avis, ui::vbOKOnly + ui::vbExclamation, QCoreApplication::applicationName());
    accept();
}

void frmDetail::CmdDelete_Click() {
    Etat& e = etat();
    // Form_Load already disables the button for a new row; this keeps the handler harmless if it
    // is called another way.
    if (e.Creation) return;
    if (ui::dialogs().MsgBox(QStringLiteral("Etes vous sur de vouloir supprimer cette ligne"),
                             ui::vbQuestion + ui::vbYesNo, QCoreApplication::applicationName()) != ui::vbYes)
        return;
    // The row is found by Pos and Arg alone, whatever the boxes now hold. The dialog closes only
    // if the deletion succeeded.
    if (ModGestionErr::Etapes(QStringLiteral("CmdDelete_Click"),
                              {[&] { ModTableDesk::SupprimeDetail(e.RsTables, e.PosteChoisi, e.ArgChoisi); }},
                              boite("CmdDelete_Click")))
        accept();
}

void frmDetail::CancelButton_Click() {
    reject();
}

// --- frmTables ---

frmTables::frmTables(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    ui::Forme f(this);
    f.Fenetre("frmTables", QStringLiteral("Gestion des tables"), 6900, 6000);
    setFixedSize(size());
    LblBase = f.Ajoute<QLabel>("LblBase", 120, 120, 6600, 315);
    Label1 = f.Ajoute<QLabel>("Label1", 120, 600, 800, 315, QStringLiteral("Poste :"));
    CmbPoste = f.Ajoute<QComboBox>("CmbPoste", 960, 600, 1500, 315);
    CmdNew = f.Ajoute<QPushButton>("CmdNew", 2700, 540, 1800, 435, QStringLiteral("Nouvelle ligne"));
    Grid = f.Ajoute<ui::GrilleFlex>("Grid", 120, 1080, 6600, 4800);
    Grid->SetFixedCols(0);
    Grid->SetCols(4);
    Grid->SetSelectionMode(ui::flexSelectionByRow);
    Grid->hide();
    // activated fires on a user's choice only, so filling the combo in Form_Load does not start a
    // read. Choosing the same Pos again does fire it and reloads the rows.
    connect(CmbPoste, &QComboBox::activated, this, [this] { CmbPoste_Click(); });
    connect(CmdNew, &QPushButton::clicked, this, &frmTables::CmdNew_Click);
    connect(Grid, &ui::GrilleFlex::Click, this, [this] { Grid_Click(Grid->MouseRow()); });
}

bool frmTables::Form_Load(const QStringList& arguments) {
    // GetINIString below is given neither file nor section, so both are set before it is called.
    // The name is appended without a separator, so DossierIni has to end with one.
    FichierIni = ModTableDesk::DossierIni(arguments) + QStringLiteral("VOLYRA.INI");
    SectionIni = QStringLiteral("VOLYRA");
    const QString base = APIINI::GetINIString(QStringLiteral("Fichier"), QStringLiteral("AUCUN"));
    LblBase->setText(base);
    // AUCUN is the default for a missing entry, so an INI that holds this very word is treated the
    // same way.
    if (base == QLatin1String("AUCUN")) {
        // Said as it is: Volyra never set up, settings that cannot be read (told before), no INI
        // file at all, or an INI naming no show.
        ui::dialogs().MsgBox(
            !ModDefRegistre::Parametre() ? ModDefRegistre::TexteNonParametre(QStringLiteral("TableDesk"))
            : ModAvisReglages::NonLus()  ? ModAvisReglages::TexteNonLus(QStringLiteral("TableDesk"))
            : !ModFonction::FichierExiste(FichierIni)
                ? QStringLiteral("Le fichier INI n'existe pas\n") + FichierIni
                : QStringLiteral("Pas de nom de base de document dans le fichier INI\n") + FichierIni,
            ui::vbOKOnly, QCoreApplication::applicationName());
        return false;
    }
    Etat& e = etat();
    QStringList postes;
    // The result is not tested: after a failed step the window still opens, with an empty combo if
    // the Pos list was not read. CmbPoste_Click and CmdNew_Click check that the database is open
    // before they use it.
    ModGestionErr::Etapes(QStringLiteral("Form_Load"),
                          {[&] { e.Db = dao::DBEngine::OpenDatabase(base); },
                           [&] { e.RsTables = ModTableDesk::OuvreTables(e.Db); },
                           [&] { postes = ModTableDesk::ListePostes(e.Db); }},
                          boite("Form_Load"));
    CmbPoste->clear();
    CmbPoste->addItems(postes);
    // Qt selects the first item added to an empty combo. Undoing that keeps the display in step
    // with the state, where no Pos has been chosen yet.
    CmbPoste->setCurrentIndex(-1);
    return true;
}

// Runs on a user's choice and again after each dialog, so it must give a correct grid from any
// earlier state.
void frmTables::CmbPoste_Click() {
    const QString pos = CmbPoste->currentText();
    if (ModTableDesk::PosteInterdit(pos)) {
        // The rows of the Pos chosen before go too, so no SC row is ever reached from here.
        Grid->hide();
        // With no Pos in the state, CmdNew_Click returns at once.
        etat().PosteChoisi.clear();
        ui::dialogs().MsgBox(QStringLiteral("Poste Interdit"), ui::vbOKOnly,
                             QCoreApplication::applicationName());
        return;
    }
    Etat& e = etat();
    // Stored before the read, so a Pos that has no rows yet can still receive its first one
    // through CmdNew_Click.
    e.PosteChoisi = pos;
    // Hidden first, so that an early return below leaves no rows of another Pos on screen.
    Grid->hide();
    std::vector<ModTableDesk::Ligne> lignes;
    if (!e.Db.isOpen() ||
        !ModGestionErr::Etapes(QStringLiteral("CmbPoste_Click"),
                               {[&] { lignes = ModTableDesk::LignesPoste(e.Db, pos); }},
                               boite("CmbPoste_Click")) ||
        lignes.empty())
        return;
    ui::Sablier sablier;
    // Row 0 holds the (empty) captions, one row per stored row under it.
    Grid->SetRedraw(false);
    Grid->SetRows(static_cast<int>(lignes.size()) + 1);
    Grid->Clear();
    const int widths[] = {1500, 3000, 1000, 800};
    for (int c = 0; c < 4; ++c) {
        Grid->SetColWidth(c, widths[c]);
        Grid->SetColAlignment(c, ui::flexAlignLeftCenter);
    }
    for (int r = 0; r < static_cast<int>(lignes.size()); ++r) {
        const auto& l = lignes[r];
        // Arg has to stay in column 0: Grid_Click reads that cell back as the key of the row.
        const QString cells[] = {l.Arg, ModTableDesk::Texte(l.Txt), ModTableDesk::Texte(l.Nbr),
                                 ModTableDesk::Texte(l.On)};
        // The caption row shifts everything by one: with 3 stored rows the grid has 4, and
        // lignes[0] goes to grid row 1.
        for (int c = 0; c < 4; ++c) Grid->SetTextMatrix(r + 1, c, cells[c]);
    }
    Grid->SetRedraw(true);
    Grid->show();
}

// ArgChoisi and Creation must be set before this call. The grid is reloaded even when the dialog
// was cancelled or could not load, so a row deleted elsewhere disappears from it.
void frmTables::Detail() {
    frmDetail d(this);
    if (d.Form_Load()) Montre(d);
    CmbPoste_Click();
}

void frmTables::CmdNew_Click() {
    Etat& e = etat();
    // No Pos chosen (none yet, or the last one was refused): there is nowhere to add a row.
    if (!e.Db.isOpen() || e.PosteChoisi.isEmpty() || ModTableDesk::PosteInterdit(e.PosteChoisi)) return;
    e.ArgChoisi.clear();
    e.Creation = true;
    Detail();
}

void frmTables::Grid_Click(int row) {
    Etat& e = etat();
    if (row < Grid->FixedRows() || row >= Grid->Rows()) return; // the caption row or outside
    e.ArgChoisi = Grid->TextMatrix(row, 0);
    e.Creation = false;
    Detail();
}

} // namespace tabledesk
