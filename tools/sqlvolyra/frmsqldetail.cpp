/*
 * Runs one statement, shows its rows in a grid and copies them on demand to a new workbook.
 * Form_Load reads the result into Donnees, which both halves then share: the grid's texts and
 * alignments are derived from it, and the export takes numbers from it but other texts from the
 * grid. Form_Load therefore has to run before an export. Both methods hand their work as steps to
 * ModGestionErr::Etapes, with a callback that puts an Abort, Retry or Ignore question when a step
 * fails.
 */
#include "tools/sqlvolyra/frmsqldetail.h"

#include "core/common/defregistre.h"
#include "core/common/gestionerr.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/cadence.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"
#include "platform/ui/grilleflex.h"

#include <QApplication>
#include <QMenuBar>
#include <QProgressBar>
#include <QResizeEvent>

namespace sqlvolyra {

namespace {
const QString Titre = QStringLiteral("SQLVolyra");
const QString CRLF = QStringLiteral("\r\n");

// Judges the type of the value itself, so digits held in a text are no number. Currency is tested
// apart because the id of a registered type is no compile-time constant and cannot be a case
// label.
bool EstNombre(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::UChar:
        return true;
    default:
        return v.typeId() == qMetaTypeId<dao::Currency>();
    }
}
} // namespace

// Only builds the widgets; the statement waits for Form_Load. db_ is a reference, so the database
// must outlive the window.
frmSqlDetail::frmSqlDetail(dao::Database& db, const QString& instruction, QWidget* parent)
    : QDialog(parent), db_(db), instruction_(instruction) {
    ui::Forme f(this);
    f.Fenetre("frmSqlDetail", QStringLiteral("Detail"), 9510, 6495);
    Menus = new QMenuBar(this);
    ui::Forme::Nomme(Menus, "Mnu");
    QMenu* mnu = Menus->addMenu(QStringLiteral("Menu"));
    MnuExport = mnu->addAction(QStringLiteral("Export vers Excel"));
    ui::Forme::Nomme(MnuExport, "MnuExport");
    // Placed by resizeEvent, along the window's edges.
    Gag = f.Ajoute<QProgressBar>("Gag", 0, 0, 9510, 240);
    Gag->setRange(0, 100);
    Gag->hide();
    Grid = f.Ajoute<ui::GrilleFlex>("Grid", 0, 240, 9510, 6255);
    Grid->SetFixedCols(0);
    connect(MnuExport, &QAction::triggered, this, &frmSqlDetail::MnuExport_Click);
}

void frmSqlDetail::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (isMinimized()) return;
    const int haut = Menus->sizeHint().height();
    Menus->setGeometry(0, 0, width(), haut);
    Gag->setGeometry(0, haut, width(), ui::Pixels(240));
    // The bar's strip stays reserved even while the bar is hidden. The lower limit of 0 avoids a
    // negative height in a window shorter than menu and bar together.
    Grid->setGeometry(0, haut + ui::Pixels(240), width(), std::max(0, height() - haut - ui::Pixels(240)));
}

bool frmSqlDetail::Form_Load() {
    const ModGestionErr::Demande demande = [](const ModGestionErr::InfoErreur& e) {
        return ui::dialogs().MsgBox(QString::number(e.Number) + CRLF + e.Description,
                                    ui::vbAbortRetryIgnore + ui::vbQuestion, QStringLiteral("Form_Load"));
    };
    // Later steps still run after an ignored error, so these two flags tell them whether there are
    // rows to show.
    bool lu = false;
    bool vide = false;
    const bool fini = ModGestionErr::Etapes(
        QStringLiteral("Form_Load"),
        {[&] {
             // If the read fails, the next line is skipped and lu stays false.
             Donnees = LitResultat(db_, instruction_);
             lu = true;
         },
         [&] {
             // A result that could not be read is no empty result.
             if (!lu || !Donnees.lignes.empty()) return;
             vide = true;
             ui::dialogs().MsgBox(QStringLiteral("Requete vide"), ui::vbOKOnly, Titre);
             Grid->hide();
         },
         [&] {
             if (!lu || vide) return;
             ui::Sablier sablier;
             const int colonnes = static_cast<int>(Donnees.noms.size());
             const int lignes = static_cast<int>(Donnees.lignes.size());
             Grid->SetRedraw(false);
             Grid->SetCols(colonnes);
             Grid->SetRows(lignes + 1);
             for (int c = 0; c < colonnes; ++c) {
                 Grid->SetTextMatrix(0, c, Donnees.noms.value(c));
                 // Text fields to the left, even when they hold digits.
                 if (Donnees.types[c] == dao::dbText) Grid->SetColAlignment(c, ui::flexAlignLeftCenter);
             }
             // Cells are written straight into the model, so the single Change call below
             // announces them all: 2 records of 3 fields give Change(1, 0, 2, 2).
             ui::ModeleGrille* modele = Grid->Modele();
             for (int r = 0; r < lignes; ++r) {
                 const QVariantList& ligne = Donnees.lignes[r];
                 for (int c = 0; c < colonnes; ++c) {
                     ui::ModeleGrille::Cellule& cellule = modele->CelluleModifiable(r + 1, c);
                     cellule.texte = TexteCellule(ligne[c]);
                     // Numbers to the right; other values (dates, yes/no)
                     // to the left.
                     if (Donnees.types[c] != dao::dbText)
                         cellule.alignement =
                             EstNombre(ligne[c]) ? ui::flexAlignRightCenter : ui::flexAlignLeftCenter;
                 }
             }
             if (lignes > 0) modele->Change(1, 0, lignes, colonnes - 1);
             Grid->SetRedraw(true);
         }},
        demande);
    ui::PointeurNormal();
    // Ignored or abandoned, a statement whose rows could not be read was not carried out.
    return fini && lu;
}

void frmSqlDetail::MnuExport_Click() {
    const QString titre = QStringLiteral("MnuExport_Click");
    const ModGestionErr::Demande demande = [titre](const ModGestionErr::InfoErreur& e) {
        return ui::dialogs().MsgBox(QStringLiteral("Erreur N° ") + QString::number(e.Number) + CRLF +
                                        e.Description + CRLF + e.Source,
                                    ui::vbAbortRetryIgnore, titre);
    };
    sheet::Workbook classeur;
    sheet::Worksheet& feuille = classeur.ActiveSheet();
    // Row 0 of the grid holds the captions.
    const int lignes = Grid->isHidden() ? 0 : Grid->Rows() - 1;
    // An empty result hid the grid; both counts are then 0 and the workbook gets no cells.
    const int colonnes = Grid->isHidden() ? 0 : Grid->Cols();
    ui::Sablier sablier;
    Gag->setValue(0);
    Gag->show();
    // Nothing is written while this list is built. Each record is its own step, so an answer to an
    // error concerns one row.
    std::vector<ModGestionErr::Etape> etapes;
    // The header row, then each record, cell for cell as the grid shows it; numbers stay numbers.
    etapes.push_back([&] {
        for (int c = 0; c < colonnes; ++c) feuille.SetText(1, c + 1, Donnees.noms.value(c));
    });
    ui::Cadence cadence;
    for (int r = 0; r < lignes; ++r)
        etapes.push_back([&, r] {
            if (cadence.due(r + 1, lignes)) {
                // Row index 49 of 200 gives 50 * 100 / 200 = 25. With no rows the loop adds no
                // step, so there is no division by zero.
                Gag->setValue((r + 1) * 100 / lignes);
                QApplication::processEvents();
            }
            const QVariantList& ligne = Donnees.lignes[r];
            for (int c = 0; c < colonnes; ++c) {
                // A Null is an empty cell of the sheet: the grid's "NULL" would be taken for data.
                if (ligne[c].isNull() || !ligne[c].isValid()) continue;
                // Numbers come from Donnees because the grid's text follows the locale, as in
                // "12,5". Record 0 is grid row 1 and sheet row 2.
                if (EstNombre(ligne[c]))
                    feuille.SetValue(r + 2, c + 1, ligne[c]);
                else
                    feuille.SetText(r + 2, c + 1, Grid->TextMatrix(r + 1, c));
            }
        });
    // Stays empty unless Show succeeds, and the closing message is then skipped.
    QString remis;
    etapes.push_back(
        [&] { remis = classeur.Show(QStringLiteral("SQLVolyra"), ModDefRegistre::DossierDocuments()); });
    // After Abort the bar keeps what it showed.
    if (ModGestionErr::Etapes(titre, etapes, demande)) Gag->hide();
    ui::PointeurNormal();
    if (!remis.isEmpty())
        ui::dialogs().MsgBox(sheet::TexteClasseurRemis(remis), ui::vbOKOnly + ui::vbInformation, Titre);
}

} // namespace sqlvolyra
