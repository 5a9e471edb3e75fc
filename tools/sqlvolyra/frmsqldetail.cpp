#include "tools/sqlvolyra/frmsqldetail.h"

#include "core/common/gestionerr.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QProgressBar>
#include <QResizeEvent>
#include <QTableWidget>

namespace sqlvolyra {

namespace {
const QString Titre = QStringLiteral("SQLVolyra");
const QString CRLF = QStringLiteral("\r\n");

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

frmSqlDetail::frmSqlDetail(dao::Database& db, const QString& instruction, QWidget* parent)
    : QDialog(parent), db_(db), instruction_(instruction) {
    setObjectName(QStringLiteral("frmSqlDetail"));
    setWindowTitle(QStringLiteral("Detail"));
    resize(ui::Pixels(9510), ui::Pixels(6495));
    Menus = new QMenuBar(this);
    Menus->setObjectName(QStringLiteral("Mnu"));
    QMenu* mnu = Menus->addMenu(QStringLiteral("Menu"));
    MnuExport = mnu->addAction(QStringLiteral("Export vers Excel"));
    MnuExport->setObjectName(QStringLiteral("MnuExport"));
    Gag = new QProgressBar(this);
    Gag->setObjectName(QStringLiteral("Gag"));
    Gag->setRange(0, 100);
    Gag->hide();
    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    connect(MnuExport, &QAction::triggered, this, &frmSqlDetail::MnuExport_Click);
}

void frmSqlDetail::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (isMinimized()) return;
    const int haut = Menus->sizeHint().height();
    Menus->setGeometry(0, 0, width(), haut);
    Gag->setGeometry(0, haut, width(), ui::Pixels(240));
    Grid->setGeometry(0, haut + ui::Pixels(240), width(), std::max(0, height() - haut - ui::Pixels(240)));
}

void frmSqlDetail::Form_Load() {
    const ModGestionErr::Demande demande = [](const ModGestionErr::InfoErreur& e) {
        return ui::dialogs().MsgBox(QString::number(e.Number) + CRLF + e.Description,
                                    ui::vbAbortRetryIgnore + ui::vbQuestion, QStringLiteral("Form_Load"));
    };
    bool vide = false;
    ModGestionErr::Etapes(QStringLiteral("Form_Load"),
                          {[&] { Donnees = LitResultat(db_, instruction_); },
                           [&] {
                               if (!Donnees.lignes.empty()) return;
                               vide = true;
                               ui::dialogs().MsgBox(QStringLiteral("Requete vide"), ui::vbOKOnly, Titre);
                               Grid->hide();
                           },
                           [&] {
                               if (vide) return;
                               ui::Sablier sablier;
                               const int colonnes = static_cast<int>(Donnees.noms.size());
                               Grid->setColumnCount(colonnes);
                               Grid->setHorizontalHeaderLabels(Donnees.noms);
                               Grid->setRowCount(static_cast<int>(Donnees.lignes.size()));
                               for (int r = 0; r < static_cast<int>(Donnees.lignes.size()); ++r) {
                                   const QVariantList& ligne = Donnees.lignes[r];
                                   for (int c = 0; c < colonnes; ++c) {
                                       auto* item = new QTableWidgetItem(TexteCellule(ligne[c]));
                                       // Text fields to the left, the others as the grid aligns
                                       // them: numbers to the right.
                                       if (Donnees.types[c] == dao::dbText)
                                           item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                                       else if (EstNombre(ligne[c]))
                                           item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                                       Grid->setItem(r, c, item);
                                   }
                               }
                           }},
                          demande);
    ui::PointeurNormal();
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
    const int lignes = Grid->isHidden() ? 0 : Grid->rowCount();
    const int colonnes = Grid->isHidden() ? 0 : Grid->columnCount();
    ui::Sablier sablier;
    Gag->setValue(0);
    Gag->show();
    std::vector<ModGestionErr::Etape> etapes;
    // The header row, then each record, cell for cell as the grid shows it; numbers stay numbers.
    etapes.push_back([&] {
        for (int c = 0; c < colonnes; ++c) feuille.SetText(1, c + 1, Donnees.noms.value(c));
    });
    for (int r = 0; r < lignes; ++r)
        etapes.push_back([&, r] {
            Gag->setValue(lignes > 0 ? (r + 1) * 100 / lignes : 100);
            QApplication::processEvents();
            const QVariantList& ligne = Donnees.lignes[r];
            for (int c = 0; c < colonnes; ++c) {
                if (EstNombre(ligne[c]))
                    feuille.SetValue(r + 2, c + 1, ligne[c]);
                else
                    feuille.SetText(r + 2, c + 1, Grid->item(r, c) ? Grid->item(r, c)->text() : QString());
            }
        });
    etapes.push_back([&] { classeur.Show(QStringLiteral("SQLVolyra")); });
    // After Abort the bar keeps what it showed.
    if (ModGestionErr::Etapes(titre, etapes, demande)) Gag->hide();
    ui::PointeurNormal();
}

} // namespace sqlvolyra
