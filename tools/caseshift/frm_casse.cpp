/*
 * Builds the CaseShift window, finds the database to work on and starts a conversion with the
 * user's choices. The constructor has to place the controls before Form_Load runs, because
 * Form_Load writes the path read from the INI file into Label1. A click on that label can replace
 * the path, and OK then hands NomBase and the result of ChoixCoches to a Conversion. The run talks
 * back through two callbacks, one for error questions and one for progress texts, and the Bilan it
 * returns decides which message ends it.
 */
#include "tools/caseshift/frm_casse.h"

#include "core/common/apiini.h"
#include "core/common/defregistre.h"
#include "core/common/fonction.h"
#include "core/common/globals.h"
#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace caseshift {

namespace {
const QString Titre = QStringLiteral("CaseShift");
} // namespace

Frm_Casse::Frm_Casse(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    // A tool window takes no part in Qt's quit on the last window closed: the program would end
    // when a dialog closes and stay when this window does. It is the program's main window.
    setAttribute(Qt::WA_QuitOnClose);
    ui::Forme f(this);
    f.Fenetre("Frm_Casse", QStringLiteral("Changement Casse Tables Volyra"), 6600, 4500);
    setFixedSize(ui::Pixels(6600), ui::Pixels(4500));
    CmdOk = f.Ajoute<QPushButton>("CmdOk", 240, 360, 1200, 600, QStringLiteral("OK"));
    CmdOk->setStyleSheet(QStringLiteral("background-color: #c0ffc0; font-weight: bold;"));
    CmdQuit = f.Ajoute<QPushButton>("CmdQuit", 240, 1200, 1200, 600, QStringLiteral("&Quitter"));
    CmdQuit->setStyleSheet(QStringLiteral("background-color: #ffc0c0;"));

    Frame1 = f.Ajoute<QGroupBox>("Frame1", 1800, 120, 4560, 1560, QStringLiteral("Choix"));
    // Positions given to this second Forme count from the frame, not the window: the third option
    // sits at 240 + 2 * 300 = 840 and the address box at 1180, inside a frame 1560 high.
    ui::Forme choix(Frame1);
    const char* options[] = {"TOUT EN MAJUSCULE", "tout en minuscule",
                             "Premiere Lettre Majuscule Suivante Minuscule"};
    // The index carries the meaning: ChoixCoches reads Opt[0] as Majuscule and Opt[1] as
    // Minuscule, so the captions cannot be reordered here alone.
    for (int i = 0; i < 3; ++i)
        Opt[i] = choix.Ajoute<QRadioButton>(QStringLiteral("Opt_%1").arg(i), 120, 240 + i * 300, 4300, 285,
                                            QString::fromUtf8(options[i]));
    Opt[2]->setChecked(true);
    ChkAdr = choix.Ajoute<QCheckBox>("ChkAdr", 120, 1180, 2000, 285, QStringLiteral("Adresse"));

    Frame2 = f.Ajoute<QGroupBox>("Frame2", 1800, 1800, 4560, 1200, QStringLiteral("Tables"));
    ui::Forme tables(Frame2);
    ChkAnimaux = tables.Ajoute<QCheckBox>("ChkAnimaux", 120, 240, 2000, 285, QStringLiteral("Animaux"));
    ChKEleveur =
        tables.Ajoute<QCheckBox>("ChKEleveur", 120, 540, 2400, 285, QStringLiteral("Eleveur/Acheteur"));
    ChkCategorie = tables.Ajoute<QCheckBox>("ChkCategorie", 120, 840, 2000, 285, QStringLiteral("Catégorie"));
    ChkAnimaux->setChecked(true);
    ChKEleveur->setChecked(true);

    ui::Police grande;
    grande.taille = 13.5;
    Label1 = f.Ajoute<QLabel>("Label1", 120, 3120, 6360, 1260, {}, grande);
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label1->setWordWrap(true);
    Label1->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter catches its mouse release instead.
    Label1->installEventFilter(this);

    connect(CmdOk, &QPushButton::clicked, this, &Frm_Casse::CmdOk_Click);
    connect(CmdQuit, &QPushButton::clicked, this, &Frm_Casse::CmdQuit_Click);
}

bool Frm_Casse::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease) {
        Label1_Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The steps depend on each other: MonDossierJob goes into FichierIni, so the job folder is read
// first, and GetINIString is given just a key and a default, so the section and file globals are
// set before it. Without a "Fichier" entry the path is the empty default.
void Frm_Casse::Form_Load() {
    const QString dossierPgm = ModFonction::AjouteBackslash(shell::ProgramFolder());
    ModDefRegistre::DefRegistre(false);
    ModDefRegistre::LitDossierJob(dossierPgm);
    SectionIni = QStringLiteral("VOLYRA");
    FichierIni = MonDossierJob + QStringLiteral("Volyra.INI");
    NomBase = APIINI::GetINIString(QStringLiteral("Fichier"), QString());
    Label1->setText(NomBase);
    VersionPgm = caseshift::VersionPgm();
}

// A cancelled or empty choice leaves NomBase and the label as they were. A new path lives in this
// window alone; the INI file is not rewritten here.
void Frm_Casse::Label1_Click() {
    ui::FileRequest r;
    r.fileName = QStringLiteral("*.MDB");
    r.filter = QStringLiteral("Base de Donnée *.MDB|*.MDB|Tous *.*|*.*");
    r.initDir = QDir::currentPath();
    QString chosen;
    if (!ui::dialogs().OpenFile(r, chosen) || chosen.isEmpty()) return;
    NomBase = chosen;
    Label1->setText(NomBase);
}

Choix Frm_Casse::ChoixCoches() const {
    Choix c;
    c.mode = Opt[0]->isChecked()   ? Mode::Majuscule
             : Opt[1]->isChecked() ? Mode::Minuscule
                                   : Mode::PremiereLettre;
    c.eleveur = ChKEleveur->isChecked();
    c.animaux = ChkAnimaux->isChecked();
    c.categorie = ChkCategorie->isChecked();
    c.adresse = ChkAdr->isChecked();
    return c;
}

void Frm_Casse::CmdOk_Click() {
    const Choix choix = ChoixCoches();
    Bilan bilan;
    {
        ui::Sablier sablier;
        // Both buttons go grey before the waiting events are processed, so a second click already
        // in the queue cannot start a run inside this one.
        CmdOk->setEnabled(false);
        CmdQuit->setEnabled(false);
        QApplication::processEvents();
        Conversion run(
            [](const ModGestionErr::InfoErreur& e) {
                // The answer goes back unchanged: the box's Abort, Retry and Ignore are the 3, 4
                // and 5 that Conversion expects.
                return ui::dialogs().MsgBox(QString::number(e.Number) + QStringLiteral("\r\n") +
                                                e.Description + QStringLiteral("\r\n") + e.Source,
                                            ui::vbAbortRetryIgnore + ui::vbQuestion,
                                            QStringLiteral("CmdOk_Click"));
            },
            [this](const QString& texte) { Label1->setText(texte); });
        bilan = run.Execute(NomBase, choix);
        if (bilan.versionRefusee) {
            ui::PointeurNormal();
            ui::dialogs().MsgBox(TexteVersionRefusee(bilan.versionBase), ui::vbOKOnly + ui::vbExclamation,
                                 Titre);
        } else if (!bilan.abandon) {
            // After an abort this is skipped, and the label keeps the last progress text.
            Label1->setText(TexteBilan(bilan, choix));
        }
        CmdOk->setEnabled(true);
        CmdQuit->setEnabled(true);
    }
    if (bilan.versionRefusee || bilan.abandon) return;
    ui::Beep();
    const QString doublons = TexteDoublons(bilan);
    if (!doublons.isEmpty()) ui::dialogs().MsgBox(doublons, ui::vbOKOnly + ui::vbExclamation, Titre);
}

void Frm_Casse::CmdQuit_Click() {
    close();
    QApplication::quit();
}

} // namespace caseshift
