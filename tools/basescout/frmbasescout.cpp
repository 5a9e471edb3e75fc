/*
 * Shows five folder rows and lists the databases, or the log files, of the row that is clicked.
 * The constructor builds the widgets and fills row 0; ChargeForm must follow, since it derives the
 * other rows from the registry, the program folder and row 0, and then loads the first list. A
 * click goes through LblDir_Click to ChargeBD, which fills the grid and records its folder in
 * DossierGrid, and then to AfficheDeplace, which offers the move. Moving and opening files build
 * their paths from DossierGrid and the grid's first column. Whether row 3 is shown is shared
 * state: it says that a documents folder for the databases exists.
 */
#include "tools/basescout/frmbasescout.h"

#include "tools/basescout/frmcollecobj.h"
#include "tools/basescout/scout.h"

#include "core/common/apiini.h"
#include "core/common/baseregistre.h"
#include "core/common/defregistre.h"
#include "core/common/fonction.h"
#include "core/common/globals.h"
#include "core/common/shelldoc.h"
#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStandardPaths>

namespace basescout {

namespace {

// The position is the row number used by LblDir, Legende and Dossier, so a change of order here
// must be followed by every fixed index, such as 3 for the destination of the moves.
const char* const Legendes[5] = {"Dossier Documents", "Dossier Volyra", "Dossier Programmes",
                                 "Dossier BD Volyra", "Dossier Job Volyra"};

QString DateGenerale(const QDateTime& d) {
    return QLocale().toString(d, QLocale::ShortFormat);
}

} // namespace

// Dessine comes first because it creates the labels. An argument that isn't an existing folder is
// ignored and the user's documents folder is used.
FrmBaseScout::FrmBaseScout(const QString& argument) {
    Dessine();
    const QString arg = argument.trimmed();
    LblDir[0]->setText(ModFonction::DossierExiste(arg)
                           ? ModFonction::AjouteBackslash(arg)
                           : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

FrmBaseScout::~FrmBaseScout() = default;

void FrmBaseScout::Dessine() {
    ui::Forme f(this);
    const shell::Version v = shell::ProgramVersion();
    f.Fenetre("frmBaseScout",
              QStringLiteral("Gestion Collection base de donnée Version %1.%2.%3")
                  .arg(v.Major)
                  .arg(v.Minor)
                  .arg(v.Revision),
              11880, 7950);
    Label2 = f.Ajoute<QLabel>(
        "Label2", 120, 60, 8000, 255,
        QStringLiteral("Cliquez sur un nom de dossier pour afficher la liste des bases de données"));
    for (int i = 0; i < 5; ++i) {
        Legende[i] = f.Ajoute<QLabel>(QStringLiteral("Label_%1").arg(i), 120, 360 + i * 360, 2000, 300,
                                      QString::fromUtf8(Legendes[i]));
        LblDir[i] =
            f.Ajoute<ui::LabelCliquable>(QStringLiteral("LblDir_%1").arg(i), 2200, 360 + i * 360, 9500, 300);
        LblDir[i]->setFrameShape(QFrame::Box);
        // i is captured by value, so each label keeps its own row number after the loop ends.
        connect(LblDir[i], &ui::LabelCliquable::clicked, this, [this, i] { LblDir_Click(i); });
    }
    CmdCherche = f.Ajoute<QPushButton>("CmdCherche", 120, 2200, 4000, 375,
                                       QStringLiteral("Chercher Programme ou Base de donnée"));
    CmdCrt = f.Ajoute<QPushButton>("CmdCrt", 120, 2650, 8000, 375);
    // CmdCrt and CmdMove share one place. They don't show together: CmdCrt is offered while row 3
    // is hidden, and AfficheDeplace shows CmdMove only when it isn't.
    CmdMove = f.Ajoute<QPushButton>("CmdMove", 120, 2650, 8000, 375);
    CmdChoix = f.Ajoute<QPushButton>("CmdChoix", 120, 3100, 4000, 375,
                                     QStringLiteral("Choisir un dossier document Volyra"));
    CmbPgm = f.Ajoute<QComboBox>("CmbPgm", 4300, 3100, 5000, 375);
    ChkLog = f.Ajoute<QCheckBox>("ChkLog", 9500, 3100, 2000, 375, QStringLiteral("Fichier Log"));
    LblDirGrid = f.Ajoute<QLabel>("LblDirGrid", 120, 3550, 11500, 300);
    Grid = f.Ajoute<ui::GrilleFlex>("Grid", 0, 3900, 11880, 4050);
    for (QWidget* w : {static_cast<QWidget*>(CmdCrt), static_cast<QWidget*>(CmdMove),
                       static_cast<QWidget*>(LblDirGrid), static_cast<QWidget*>(Grid)})
        w->hide();
    connect(CmdCherche, &QPushButton::clicked, this, [this] {
        // The search window is made on the first click and reused afterwards. It gets a function
        // instead of a path, so a folder created or chosen later in row 3 is picked up at its next
        // activation; an empty string means there is no destination.
        if (!Recherche)
            Recherche = new FrmCollecObj([this] { return LblDir[3]->isVisible() ? Dossier(3) : QString(); });
        Recherche->show();
        Recherche->activateWindow();
        Recherche->Active();
    });
    connect(CmdCrt, &QPushButton::clicked, this, &FrmBaseScout::CmdCrt_Click);
    connect(CmdMove, &QPushButton::clicked, this, &FrmBaseScout::CmdMove_Click);
    connect(CmdChoix, &QPushButton::clicked, this, &FrmBaseScout::CmdChoix_Click);
    // Log files open without a chosen program, so the program list is hidden for them. The same
    // folder is then listed again in the other form.
    connect(ChkLog, &QCheckBox::clicked, this, [this] {
        CmbPgm->setVisible(!ChkLog->isChecked());
        ChargeBD(DossierGrid);
    });
    connect(Grid, &ui::GrilleFlex::Click, this, &FrmBaseScout::Grid_Click);
    connect(Grid, &ui::GrilleFlex::DblClick, this, &FrmBaseScout::Grid_DblClick);
}

// Add file names to this result and not to the label's text: CmdCrt_Click, for one, stores row 3
// without a separator.
QString FrmBaseScout::Dossier(int item) const {
    return ModFonction::AjouteBackslash(LblDir[item]->text());
}

// Needs row 0 from the constructor. Row 3 is the folder saved in the registry if it exists,
// otherwise the Volyra folder under row 0, otherwise hidden.
void FrmBaseScout::ChargeForm() {
    LblDir[2]->setText(BaseDeRegistre::LitRegistre(
        registry::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion"),
        QStringLiteral("ProgramFilesDir"), QString()));
    LblDir[1]->setText(ModFonction::AjouteBackslash(QCoreApplication::applicationDirPath()));
    ModDefRegistre::DefRegistre(false);
    ModDefRegistre::LitDossierJob(QStringLiteral("AUCUN"));
    const QString docs =
        BaseDeRegistre::LitRegistre(registry::HKEY_CURRENT_USER, CleRegistre, "DossierDocuments", "AUCUN");
    bool ligne3;
    if (ModFonction::DossierExiste(docs)) {
        LblDir[3]->setText(ModFonction::AjouteBackslash(docs));
        ligne3 = true;
    } else {
        LblDir[3]->setText(Dossier(0) + QStringLiteral("Volyra"));
        ligne3 = ModFonction::DossierExiste(LblDir[3]->text());
        // The path stays in the hidden label, and the button offers to create it. With row 0 at
        // C:\Docs, that is C:\Docs\Volyra.
        if (!ligne3) {
            CmdCrt->setText(QStringLiteral("Création Dossier Volyra dans le dossier : ") + LblDir[0]->text());
            CmdCrt->show();
        }
    }
    // From here on the row's visibility, not its text, tells the other methods whether there is a
    // destination.
    LblDir[3]->setVisible(ligne3);
    Legende[3]->setVisible(ligne3);
    const QString job = MonDossierJob;
    const bool ligne4 = job != QLatin1String("AUCUN") && ModFonction::DossierExiste(job);
    if (ligne4) LblDir[4]->setText(ModFonction::AjouteBackslash(job));
    LblDir[4]->setVisible(ligne4);
    Legende[4]->setVisible(ligne4);
    const int item = ligne3 ? 3 : 1;
    // The list must be loaded before AfficheDeplace, which counts the grid's rows. Without a
    // documents folder the program's own folder is listed.
    ChargeBD(Dossier(item));
    AfficheDeplace(item);
    // Only programs found in row 1 are offered. If there are none the list stays empty, and a
    // double click on a database does nothing.
    for (const char* pgm : {"Volyra4", "BaseProbe"}) {
        const QString chemin = Dossier(1) + QString::fromLatin1(pgm);
        if (ModFonction::FichierExiste(chemin)) CmbPgm->addItem(chemin);
    }
    // The main program keeps the current database in the job folder's Volyra.INI.
    SectionIni = QStringLiteral("VOLYRA");
    // The job folder's file is used when row 4 is valid, otherwise the one in the program folder.
    // FichierIniScout keeps the path for CmdMove_Click, which hands it to the move.
    FichierIniScout = (ligne4 ? Dossier(4) : Dossier(1)) + QStringLiteral("Volyra.INI");
    FichierIni = FichierIniScout;
    if (CmbPgm->count() > 0) CmbPgm->setCurrentIndex(0);
}

void FrmBaseScout::ChargeBD(const QString& dossier) {
    const bool log = ChkLog->isChecked();
    Grid->Clear();
    // The header is written as an ordinary row 0 and is fixed only at the end, once at least one
    // data row stands below it.
    Grid->SetFixedRows(0);
    Grid->SetRows(1);
    const QStringList titres =
        log ? QStringList{"Nom Fichier", "Date Modif."}
            : QStringList{"Nom Base", "Date Modif.", "Version", "Access", "Nom Association"};
    // The log list has two columns and takes the first two widths; the database list uses all
    // five.
    const int largeurs[5] = {3000, 2000, 800, 1000, 3000};
    Grid->SetCols(static_cast<int>(titres.size()));
    for (int c = 0; c < titres.size(); ++c) {
        Grid->SetTextMatrix(0, c, titres[c]);
        Grid->SetColWidth(c, largeurs[c]);
    }
    // The whole list is gathered before a row is added. Reading databases can take time, so the
    // callback lets the window repaint and respond meanwhile.
    const auto lignes = log ? ModBaseScout::ListeLogs(dossier)
                            : ModBaseScout::ListeBases(dossier, [] { QCoreApplication::processEvents(); });
    for (const ModBaseScout::LigneBase& l : lignes) {
        QStringList cellules{l.Nom, DateGenerale(l.Date)};
        // The cells must follow the order of the titles, because AddItem receives them as one line
        // split by tabs.
        if (!log) cellules << QString::number(l.Version) << l.Access << l.Association;
        Grid->AddItem(cellules.join(QLatin1Char('\t')));
    }
    // Paths are later built as DossierGrid plus the name in column 0, so this must be the folder
    // the rows came from, ending with its separator.
    DossierGrid = dossier;
    LblDirGrid->setText(dossier + QStringLiteral("      ") + QString::number(lignes.size()) +
                        (log ? QStringLiteral(" fichiers Log") : QStringLiteral(" base de donnée(s)")));
    LblDirGrid->show();
    if (!lignes.empty()) Grid->SetFixedRows(1);
    Grid->setVisible(!lignes.empty());
}

// The move needs at least one data row, a visible row 3 and another source than row 3, which is
// the destination itself. isHidden also works while the window isn't on screen yet, where
// isVisible would be false.
void FrmBaseScout::AfficheDeplace(int item) {
    const bool montre = Grid->Rows() > 1 && item != 3 && !LblDir[3]->isHidden();
    if (montre)
        CmdMove->setText(QStringLiteral("Déplacer les bases de données dans le dossier :") +
                         LblDir[3]->text());
    CmdMove->setVisible(montre);
}

void FrmBaseScout::LblDir_Click(int item) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DossierGrid = Dossier(item);
    ChargeBD(DossierGrid);
    AfficheDeplace(item);
    QApplication::restoreOverrideCursor();
}

void FrmBaseScout::CmdMove_Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString destination = Dossier(3);
    QStringList noms;
    // Starts at 1 to leave out the header. The names are taken before ChargeBD replaces the rows.
    for (int r = 1; r < Grid->Rows(); ++r) noms << Grid->TextMatrix(r, 0);
    const ModBaseScout::Deplacement d = ModBaseScout::DeplaceFichiers(
        DossierGrid, destination, noms, FichierIniScout, [&](const QString& nom) {
            // The wait cursor is lifted for the question and set again after it, so that each set
            // has its restore and the last restore below leaves none behind.
            QApplication::restoreOverrideCursor();
            const bool oui = ui::dialogs().MsgBox(ModBaseScout::QuestionRemplace(nom, destination),
                                                  ui::vbYesNo | ui::vbQuestion, QString()) == ui::vbYes;
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return oui;
        });
    CmdMove->hide();
    // Shows the destination, so the user sees what arrived. Names that were refused are reported
    // after the cursor is back to normal.
    ChargeBD(destination);
    AfficheDeplace(3);
    QApplication::restoreOverrideCursor();
    if (!d.Refus.isEmpty())
        ui::dialogs().MsgBox(d.Refus.join(QStringLiteral("\r\n")), ui::vbExclamation, "CmdMove_Click");
}

void FrmBaseScout::CmdCrt_Click() {
    // mkpath also creates missing parents, so without this test a wrong row 0 would be created
    // along with its subfolder.
    if (!ModFonction::DossierExiste(LblDir[0]->text())) {
        ui::dialogs().MsgBox(QStringLiteral("ERREUR ce dossier n'existe pas\r\n") + LblDir[0]->text(),
                             ui::vbOKOnly, QString());
        return;
    }
    const QString dossier = Dossier(0) + QStringLiteral("Volyra");
    // mkpath succeeds as well when the folder is already there, so an existing folder is simply
    // adopted.
    if (!QDir().mkpath(dossier)) {
        ui::dialogs().MsgBox(QStringLiteral("Impossible de créer le dossier\r\n") + dossier,
                             ui::vbExclamation, "CmdCrt_Click");
        return;
    }
    LblDir[3]->setText(dossier);
    LblDir[3]->show();
    Legende[3]->show();
    CmdCrt->hide();
    // Goes to the program folder, where AfficheDeplace can now offer to move its databases, since
    // row 3 has just been shown.
    LblDir_Click(1);
}

void FrmBaseScout::CmdChoix_Click() {
    const QString choix = ModSearchDir::ChoixDossier(this, LblDir[0]->text(),
                                                     QStringLiteral("Cherche Chemin documents Volyra"));
    // Without an existing folder as the answer, the rows, the registry and the list stay as they
    // were.
    if (!ModFonction::DossierExiste(choix)) return;
    LblDir[3]->setText(ModFonction::AjouteBackslash(choix));
    LblDir[3]->show();
    Legende[3]->show();
    CmdCrt->hide();
    // ChargeForm reads this value first, so the choice wins over the default Volyra folder at the
    // next start.
    BaseDeRegistre::EcritRegistreTexte(registry::HKEY_CURRENT_USER, CleRegistre, "DossierDocuments",
                                       LblDir[3]->text());
    LblDir_Click(3);
}

void FrmBaseScout::Grid_Click() {
    // Only a click on the header sorts, and only if there is a data row.
    if (Grid->MouseRow() != 0 || Grid->Rows() < 2) return;
    const int col = Grid->MouseCol();
    // A first click on a column sorts ascending (1), the next on the same column descending (2), a
    // third ascending again. Another column starts at 1.
    const int ordre = (col == ColTri && OrdreTri == 1) ? 2 : 1;
    OrdreTri = ordre;
    ColTri = col;
    Grid->TrieColonne(col, ordre == 1 ? ui::flexSortGenericAscending : ui::flexSortGenericDescending);
}

void FrmBaseScout::Grid_DblClick() {
    const int r = Grid->Row();
    if (r < 1 || r >= Grid->Rows()) return;
    const QString fichier = DossierGrid + Grid->TextMatrix(r, 0);
    // A log goes to the program associated with its type; a database is passed as an argument to
    // the program selected in CmbPgm.
    if (ChkLog->isChecked()) {
        ModShellDoc::OuvreDocument(fichier);
        return;
    }
    if (CmbPgm->currentIndex() < 0) return;
    shell::StartProgram(CmbPgm->currentText(), {fichier});
}

void FrmBaseScout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isMinimized()) return;
    // The grid keeps its top and takes the rest of the window. The lower bound of 0 matters when
    // the window is shorter than the grid's top.
    Grid->setGeometry(0, Grid->y(), width(), std::max(0, height() - Grid->y()));
}

void FrmBaseScout::closeEvent(QCloseEvent* event) {
    if (Recherche) {
        // The search window has no parent and wouldn't close with this one. The flag comes first
        // so that a search still running stops at its next check.
        Recherche->AnnulerSearch = true;
        Recherche->close();
    }
    QWidget::closeEvent(event);
}

} // namespace basescout
