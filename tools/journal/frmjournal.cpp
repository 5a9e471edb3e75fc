/*
 * Shows the window that turns the journal rows of the open database into a spreadsheet. The export
 * button first reads the rows through Module1, then fills a new workbook while the gauge and
 * status panels follow, and at last hands the workbook over. It relies on Module1::Demarre having
 * opened Db and set the Valeur globals. Success closes the window and with it the program; a
 * failure or an empty journal leaves it open.
 */
#include "tools/journal/frmjournal.h"

#include "core/common/boiteoutil.h"
#include "core/common/defregistre.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/cadence.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"
#include "tools/journal/module1.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <memory>

namespace journal {

Journal::Journal(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    // A tool window takes no part in Qt's quit on the last window closed: the program would end
    // when a dialog closes and stay when this window does. It is the program's main window.
    setAttribute(Qt::WA_QuitOnClose);
    ui::Forme f(this);
    f.Fenetre("Journal", QStringLiteral("Gestion EXCEL"), 4815, 1500);
    setFixedSize(size());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x00, 0xC0, 0xC0)); // &H00C0C000& (BGR)
    setPalette(pal);

    CmdExel =
        f.Ajoute<QPushButton>("CmdExel", 120, 120, 3135, 495, QStringLiteral("&Charger Journal dans Excel"));
    CmdFermer = f.Ajoute<QPushButton>("CmdFermer", 3360, 120, 1335, 495, QStringLiteral("&Fermer"));
    Gag = f.Ajoute<QProgressBar>("Gag", 120, 720, 4575, 255);
    Gag->setRange(0, 100);
    Gag->hide();
    // The bar takes the bottom strip of the window: 1500 - 300 = 1200 for its top, and the full
    // width of 4815.
    Stb = ui::Forme(this).Ajoute<ui::BarreEtat>("Stb", 0, 1500 - 300, 4815, 300);
    StbPanel1 = Stb->AjoutePanneau("StbPanel1", 0, 1);
    StbPanel2 = Stb->AjoutePanneau("StbPanel2", 0, 3);

    connect(CmdExel, &QPushButton::clicked, this, &Journal::CmdExel_Click);
    connect(CmdFermer, &QPushButton::clicked, this, &Journal::CmdFermer_Click);
}

void Journal::Form_Load() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        move((s.width() - width()) / 2, (s.height() - height()) / 2);
    }
}

void Journal::CmdFermer_Click() {
    close();
}

// Reading is a step group of its own, so a failed read or an empty list returns before a workbook
// exists or the button is disabled.
void Journal::CmdExel_Click() {
    std::vector<Module1::Ligne> lignes;
    const QString titre = QStringLiteral("Cmd1_Click");
    if (!ModGestionErr::Etapes(
            titre, {[&] { lignes = Module1::LitInscriptions(Module1::Db, Module1::ValeurAjoute); }},
            ModGestionErr::DemandeOutil(titre)))
        return;
    if (lignes.empty()) {
        ui::dialogs().MsgBox(QStringLiteral("Pas d'inscription"), ui::vbOKOnly,
                             QCoreApplication::applicationName());
        return;
    }
    // One export at a time: the window keeps processing its events while the rows are written.
    CmdExel->setEnabled(false);
    // Declared outside the steps because the first one creates the workbook and the second one
    // shows it.
    std::unique_ptr<sheet::Workbook> classeur;
    QString remis;
    bool fini = false;
    {
        ui::Sablier sablier;
        Gag->setValue(0);
        Gag->show();
        // Two steps in a fixed order: fill, then show. Each time the first one runs it starts with
        // a new workbook, so no half-filled sheet is carried over.
        fini = ModGestionErr::Etapes(
            titre,
            {[&] {
                 classeur = std::make_unique<sheet::Workbook>();
                 Module1::RemplitJournal(
                     classeur->ActiveSheet(), Module1::ValeurTexte, lignes,
                     [this, cadence = ui::Cadence()](int n, int total, const QString& nom) mutable {
                         // Cadence keeps its state between calls inside the mutable lambda. Rows
                         // for which no refresh is due return here, which spares the repainting
                         // and event processing below.
                         if (!cadence.due(n, total)) return;
                         // The division is done in float, since n / total in integers would stay 0
                         // until the last row. Row 3 of 8 gives 37.5, shown as 37.
                         Gag->setValue(static_cast<int>(static_cast<float>(n) / total * 100));
                         StbPanel1->setText(QString::number(n));
                         StbPanel2->setText(nom);
                         QApplication::processEvents();
                     });
                 StbPanel1->clear();
                 StbPanel2->setText(QStringLiteral("Mise en forme finale"));
                 QApplication::processEvents();
             },
             [&] { remis = classeur->Show(QStringLiteral("Journal"), ModDefRegistre::DossierDocuments()); }},
            ModGestionErr::DemandeOutil(titre));
    }
    // Reached after success and failure alike, so a failed export can be started again.
    CmdExel->setEnabled(true);
    if (!fini) return;
    ui::Beep();
    StbPanel2->clear();
    // The program ends here: the user must know where the journal is, whether or not the
    // spreadsheet program shows it.
    if (!remis.isEmpty())
        ui::dialogs().MsgBox(sheet::TexteClasseurRemis(remis), ui::vbOKOnly + ui::vbInformation,
                             QCoreApplication::applicationName());
    CmdFermer_Click();
}

} // namespace journal
