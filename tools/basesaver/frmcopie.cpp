/*
 * Drives the window that saves a dated backup of a show database, on demand or at a chosen
 * interval, while ModBaseSaver::CopieBase does the copying. Charge has to succeed before the
 * window is shown: it fills the labels from the registry and the INI, and those labels are the
 * state a copy reads for its source, folder and file name. The button and Timer1 both end in
 * FrmCopie::CopieBase. Its progress callback runs the event loop, so clicks and ticks can arrive
 * in the middle of a copy and are turned away by CopieEnCours.
 */
#include "tools/basesaver/frmcopie.h"

#include "tools/basesaver/copie.h"

#include "core/common/apiini.h"
#include "core/common/avisreglages.h"
#include "core/common/baseregistre.h"
#include "core/common/fonction.h"
#include "core/common/globals.h"
#include "core/common/shelldoc.h"
#include "libs/keywarden/clskeywarden.h"
#include "platform/dao/dao.h"
#include "platform/shell/shell.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace basesaver {

namespace {

// The position is the option index stored in the registry and passed to MinutesOption, so the
// order must match its table: entry 2, "15mn", is also the default.
const char* const Legendes[6] = {"5mn", "10mn", "15mn", "20mn", "30mn", "1h"};

QString Version() {
    const shell::Version v = shell::ProgramVersion();
    return QString::number(v.Major) + QLatin1Char('.') + QString::number(v.Minor);
}

} // namespace

// The clock and the password request get their defaults here. Both are read at each use, so a
// replacement set after construction is taken into account.
FrmCopie::FrmCopie() {
    Maintenant = [] { return QDateTime::currentDateTime(); };
    DemandeMotPasse = [this](const QString& chemin, bool force) { return MotPasse(chemin, force); };
    Dessine();
}

FrmCopie::~FrmCopie() = default;

void FrmCopie::Dessine() {
    ui::Forme f(this);
    const shell::Version v = shell::ProgramVersion();
    f.Fenetre("frmCopie",
              QStringLiteral("Copie sauvegarde Base de Donnée V") + Version() + QStringLiteral(" Révision ") +
                  QString::number(v.Revision),
              8595, 4965);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    Label1 =
        f.Ajoute<QLabel>("Label1", 120, 120, 3000, 255, QStringLiteral("Nom de Votre Base de donnée Actuel"));
    LblNom = f.Ajoute<ui::LabelCliquable>("LblNom_0", 120, 400, 8235, 495);
    Label2 =
        f.Ajoute<QLabel>("Label2", 120, 1000, 3000, 255, QStringLiteral("Dossier pour copie de sauvegarde"));
    LblChemin = f.Ajoute<ui::LabelCliquable>("LblChemin", 120, 1280, 8235, 495);
    LblName = f.Ajoute<QLabel>("LblName", 120, 1880, 8235, 375);
    for (QLabel* l : {static_cast<QLabel*>(LblNom), static_cast<QLabel*>(LblChemin), LblName}) {
        l->setFrameShape(QFrame::Box);
        l->setWordWrap(true);
    }
    Frame2 = f.Ajoute<QGroupBox>("Frame2", 120, 2400, 3600, 1500, QStringLiteral("Automatique"));
    ui::Forme f2(Frame2);
    ChkAuto = f2.Ajoute<QCheckBox>("ChkAuto", 120, 300, 900, 300, QStringLiteral("Oui"));
    Frame1 = f2.Ajoute<QGroupBox>("Frame1", 1100, 160, 2400, 1250);
    ui::Forme f1(Frame1);
    // Three options per column: i / 3 gives the column and i % 3 the row. Option 4 ("30mn") lands
    // in column 1, row 1, at left 120 + 1100 = 1220 and top 120 + 360 = 480.
    for (int i = 0; i < 6; ++i) {
        OptTime[i] = f1.Ajoute<QRadioButton>(QStringLiteral("OptTime_%1").arg(i), 120 + (i / 3) * 1100,
                                             120 + (i % 3) * 360, 1000, 300, QString::fromUtf8(Legendes[i]));
        // clicked is not emitted by setChecked, so code that checks an option or ChkAuto must call
        // the handler itself, as Charge does.
        connect(OptTime[i], &QRadioButton::clicked, this, [this, i] { OptTime_Click(i); });
    }
    Frame1->hide();
    CmdOK = f.Ajoute<QPushButton>("CmdOK", 4200, 2600, 2000, 495, QStringLiteral("Lancement manuel"));
    CmdQuit = f.Ajoute<QPushButton>("CmdQuit", 6400, 2600, 1900, 495, QStringLiteral("Quitter"));
    Gag1 = f.Ajoute<QProgressBar>("Gag1", 0, 3950, 8595, 200);
    Gag2 = f.Ajoute<QProgressBar>("Gag2", 0, 4170, 8595, 200);
    Gag1->setRange(0, 100);
    Gag2->setRange(0, 18);
    for (QProgressBar* g : {Gag1, Gag2}) g->hide();
    StB = f.Ajoute<ui::BarreEtat>("StB", 0, 4400, 8595, 400);
    const int largeurs[3] = {1000, 1000, 6000};
    for (int i = 0; i < 3; ++i)
        Panneau[i] = StB->AjoutePanneau(QStringLiteral("StBPanel%1").arg(i + 1), largeurs[i], i == 2 ? 1 : 0);
    // The interval is only the polling step, not the delay between copies: a copy that falls due
    // starts at the next tick, up to about 5 seconds later. ChkAuto_Click starts and stops the
    // timer.
    Timer1 = new QTimer(this);
    Timer1->setInterval(5000);

    Mnu1 = new QMenu(this);
    Mnu1->addAction(QStringLiteral("Afficher"), this, [this] {
        showNormal();
        activateWindow();
    });
    Mnu1->addAction(QStringLiteral("Quitter"), this, [this] { close(); });
    Icone = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_DriveHDIcon), this);
    Icone->setToolTip(QStringLiteral("Copie BaseSaver V") + Version() + QLatin1Char('.') +
                      QString::number(v.Revision));
    Icone->setContextMenu(Mnu1);
    // The caption stays the program's: a tray event only offers the menu.
    connect(Icone, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) Mnu1->popup(QCursor::pos());
    });

    connect(ChkAuto, &QCheckBox::clicked, this, &FrmCopie::ChkAuto_Click);
    connect(CmdOK, &QPushButton::clicked, this, &FrmCopie::CmdOK_Click);
    // Leaves the event loop with code 0 without going through closeEvent, unlike the tray menu's
    // "Quitter", which closes the window.
    connect(CmdQuit, &QPushButton::clicked, this, [] { QCoreApplication::exit(0); });
    connect(LblChemin, &ui::LabelCliquable::clicked, this, &FrmCopie::LblChemin_Click);
    connect(LblNom, &ui::LabelCliquable::clicked, this, &FrmCopie::LblNom_Click);
    connect(Timer1, &QTimer::timeout, this, &FrmCopie::Timer1_Timer);
}

// The order matters: the show gives a default backup folder, the stored "Chemin" may replace it,
// and only then is the final folder cleaned. A false return leaves the window unfit for a copy,
// since the labels may still be empty.
bool FrmCopie::Charge() {
    const QString job =
        BaseDeRegistre::LitRegistre(registry::HKEY_CURRENT_USER, CleRegistre, "DossierJob", "AUCUN");
    if (job == QLatin1String("AUCUN")) {
        // Settings that cannot be read were told as such: the folder may well be stored.
        ui::dialogs().MsgBox(
            ModAvisReglages::NonLus()
                ? ModAvisReglages::TexteNonLus(QStringLiteral("BaseSaver"))
                : QStringLiteral("Nom du dossier introuvable dans la base de registre HKEY_CURRENT_USER ") +
                      CleRegistre,
            ui::vbOKOnly, QString());
        return false;
    }
    // Set before the first INI read, because GetINIString is called with neither file nor section.
    FichierIni = ModFonction::AjouteBackslash(job) + QStringLiteral("Volyra.INI");
    SectionIni = QStringLiteral("Volyra");
    const QString fichier = APIINI::GetINIString(QStringLiteral("Fichier"), QString());
    if (fichier.isEmpty() && ModAvisReglages::NonLus()) {
        // The box before said why the INI cannot be read: the show it names is unknown, and a
        // show, a backup folder or a clean-up beside the program would be guesses.
        ui::dialogs().MsgBox(ModAvisReglages::TexteNonLus(QStringLiteral("BaseSaver")), ui::vbOKOnly,
                             QString());
        return false;
    }
    if (fichier.isEmpty()) {
        // With no show named in the INI, the show is looked for one level above the program's
        // folder. The folder is joined directly to the file name, so it must end with its
        // separator.
        const QString parent =
            ModFonction::ExtraireChemin(QDir::cleanPath(QCoreApplication::applicationDirPath()));
        LblChemin->setText(parent);
        LblNom->setText(parent + QStringLiteral("Volyra.mdb"));
    } else {
        LblChemin->setText(ModFonction::ExtraireChemin(fichier));
        LblNom->setText(fichier);
    }
    LblName->setText(ModBaseSaver::NomCopie(Maintenant()));
    Panneau[2]->clear();
    if (BaseDeRegistre::LitRegistre(registry::HKEY_CURRENT_USER, CleRegistre, "Automatique", "") ==
        QLatin1String("Oui")) {
        ChkAuto->setChecked(true);
        // Intervalle is still 0 here, so the due time comes out as now. OptTime_Click below sets
        // the real interval before the event loop can deliver a first tick.
        ChkAuto_Click();
    }
    LblChemin->setText(
        BaseDeRegistre::LitRegistre(registry::HKEY_CURRENT_USER, CleRegistre, "Chemin", LblChemin->text()));
    // Text that is not a number becomes 0 through toInt, hence "5mn", while an out-of-range number
    // such as 9 becomes option 2. OptTime_Click then writes the corrected index back to the
    // registry.
    const int n = ModBaseSaver::OptionValide(
        BaseDeRegistre::LitRegistre(registry::HKEY_CURRENT_USER, CleRegistre, "Index", "2").toInt());
    OptTime[n]->setChecked(true);
    OptTime_Click(n);
    // What killed copies left in the backup folder: snapshots of the show and backups half-made.
    dao::RemoveLeftovers(LblChemin->text());
    return true;
}

// Restarts the countdown from the present moment, so changing the interval or switching the
// automatic mode never keeps part of the old delay. The due time is computed even when the panel
// says "Jamais"; without Timer1 nothing acts on it.
void FrmCopie::CalculeProchaineCopie() {
    const QDateTime maintenant = Maintenant();
    ProchaineCopie = ModBaseSaver::ProchaineCopie(maintenant, Intervalle);
    Panneau[0]->setText(ModBaseSaver::Heure(maintenant));
    Panneau[1]->setText(ChkAuto->isChecked() ? ModBaseSaver::Heure(ProchaineCopie)
                                             : QStringLiteral("Jamais"));
}

void FrmCopie::ChkAuto_Click() {
    const bool oui = ChkAuto->isChecked();
    Frame1->setVisible(oui);
    if (oui)
        Timer1->start();
    else
        Timer1->stop();
    CalculeProchaineCopie();
    BaseDeRegistre::EcritRegistreTexte(registry::HKEY_CURRENT_USER, CleRegistre, "Automatique",
                                       oui ? QStringLiteral("Oui") : QStringLiteral("Non"));
}

void FrmCopie::OptTime_Click(int index) {
    BaseDeRegistre::EcritRegistreLong(registry::HKEY_CURRENT_USER, CleRegistre, "Index", index);
    Intervalle = ModBaseSaver::MinutesOption(index);
    CalculeProchaineCopie();
}

// The copy takes the name already on display; the label is renewed afterwards so that the next
// manual copy does not aim at the file just made.
void FrmCopie::CmdOK_Click() {
    CopieBase();
    LblName->setText(ModBaseSaver::NomCopie(Maintenant()));
}

void FrmCopie::Timer1_Timer() {
    const QDateTime maintenant = Maintenant();
    Panneau[0]->setText(ModBaseSaver::Heure(maintenant));
    Panneau[1]->setText(ModBaseSaver::Heure(ProchaineCopie));
    // The test for a running copy is needed because ticks keep coming while a copy pumps events.
    // Returning here also keeps the displayed name and the due time unchanged.
    if (!ModBaseSaver::CopieDue(maintenant, ProchaineCopie) || ModBaseSaver::CopieEnCours()) return;
    LblName->setText(ModBaseSaver::NomCopie(maintenant));
    CopieBase();
    // Counted from the end of the copy: at 15 minutes, a copy started at 14:00 and finished at
    // 14:02 puts the next one at 14:17, so long copies do not pile up.
    CalculeProchaineCopie();
}

void FrmCopie::LblChemin_Click() {
    const QString choix =
        ModSearchDir::ChoixDossier(this, LblChemin->text(), QStringLiteral("Dossier destination copie"));
    // A cancelled choice or a folder that does not exist leaves the label as it was; the line
    // below then merely stores the folder already shown.
    if (ModFonction::DossierExiste(choix)) LblChemin->setText(ModFonction::AjouteBackslash(choix));
    BaseDeRegistre::EcritRegistreTexte(registry::HKEY_CURRENT_USER, CleRegistre, "Chemin", LblChemin->text());
}

void FrmCopie::LblNom_Click() {
    const QString choix = ShowOpenFile::ShowOpen(this, ModFonction::ExtraireChemin(LblNom->text()), QString(),
                                                 QStringLiteral("Base de Donnée *.MDB|*.MDB"));
    // The choice lasts for this run only: it is not written to the INI, and Charge reads "Fichier"
    // again at the next start.
    if (!choix.isEmpty()) LblNom->setText(choix);
}

// Default password request. SaveDay goes in from the INI and is read back after the call, because
// the user may have changed it there; it is saved only when a password was obtained, so giving up
// does not alter the setting.
QString FrmCopie::MotPasse(const QString& chemin, bool force) {
    PrjKeyWarden::clsKeyWarden kw;
    kw.AfficheSaveKeyWarden = true;
    kw.ChangeKeyWarden = false;
    kw.frmCaption = QStringLiteral("Gestion Volyra");
    kw.Clef = QStringLiteral("BRPwupfyUwg");
    kw.ForcePW = force;
    kw.SaveDay =
        APIINI::GetINIString(QStringLiteral("SaveKeyWarden"), QStringLiteral("Non")) == QLatin1String("Oui");
    const QString motPasse = kw.KeyWarden(chemin);
    if (motPasse != PrjKeyWarden::AucunMotPasse())
        APIINI::WriteINIString(SectionIni, QStringLiteral("SaveKeyWarden"),
                               kw.SaveDay ? QStringLiteral("Oui") : QStringLiteral("Non"), FichierIni);
    return motPasse;
}

void FrmCopie::CopieBase() {
    // Checked before anything is touched: a second call would otherwise reset and hide the
    // progress bars of the copy under way.
    if (ModBaseSaver::CopieEnCours()) return;
    ModBaseSaver::Dialogue d;
    d.MotPasse = DemandeMotPasse;
    d.Remplacer = [] {
        // The second button, No, is the default, so pressing Enter by reflex keeps the existing
        // backup.
        return ui::dialogs().MsgBox(QStringLiteral("Base de donnée existe déja. Voulez vous la remplacer ?"),
                                    ui::vbYesNo | ui::vbCritical | ui::vbDefaultButton2,
                                    QString()) == ui::vbYes;
    };
    d.Statut = [this](const QString& texte) { Panneau[2]->setText(texte); };
    d.Progression = [this](const QString& statut, float pourcent) {
        Panneau[2]->setText(statut);
        Gag1->setValue(static_cast<int>(pourcent));
        // Keeps the window painted during a long copy, at the price of re-entrancy: any handler of
        // this window may run here. The constant true means that the window never asks the engine
        // to stop.
        QCoreApplication::processEvents();
        return true;
    };
    // QProgressBar ignores a value beyond its range, so the count is capped to show a full bar
    // rather than one stuck at its last value.
    d.Tables = [this](int n) { Gag2->setValue(std::min(n, Gag2->maximum())); };
    Gag1->setValue(0);
    Gag2->setValue(0);
    Gag1->show();
    Gag2->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Taken once, so the error box names the file that was really tried even if LblNom is changed
    // while events are processed.
    const QString source = LblNom->text();
    const ModBaseSaver::Resultat r =
        ModBaseSaver::CopieBase(source, ModFonction::AjouteBackslash(LblChemin->text()) + LblName->text(), d);
    QApplication::restoreOverrideCursor();
    Gag1->hide();
    Gag2->hide();
    // The list is walked in pairs, one box per entry, so it has to hold an even number of entries
    // for each to be shown.
    for (int i = 0; i + 1 < r.Avertissements.size(); i += 2) {
        ui::dialogs().MsgBox(r.Avertissements[i], ui::vbOKOnly, QString());
        ui::dialogs().MsgBox(r.Avertissements[i + 1], ui::vbOKOnly, QString());
    }
    switch (r.issue) {
    // Nothing is written for a finished copy: panel 3 keeps the last text the engine sent.
    case ModBaseSaver::Issue::Faite:
    case ModBaseSaver::Issue::EnCours:
        break;
    case ModBaseSaver::Issue::NonRemplacee:
        Panneau[2]->setText(QStringLiteral("Copie annulée a ") + ModBaseSaver::Heure(Maintenant()));
        break;
    case ModBaseSaver::Issue::SansMotPasse:
    case ModBaseSaver::Issue::MotPasseRefuse:
    case ModBaseSaver::Issue::Ouverture:
        Panneau[2]->setText(QStringLiteral("Erreur Ouverture Base a ") + ModBaseSaver::Heure(Maintenant()));
        if (!r.Message.isEmpty())
            ui::dialogs().MsgBox(r.Message, ui::vbOKOnly | ui::vbExclamation, "OuvreBaseDB");
        ui::dialogs().MsgBox(QStringLiteral("Erreur Ouverture Base \r\n") + source, ui::vbOKOnly, QString());
        QApplication::beep();
        break;
    case ModBaseSaver::Issue::Echec:
        Panneau[2]->setText(QStringLiteral("Erreur copie a ") + ModBaseSaver::Heure(Maintenant()));
        ui::dialogs().MsgBox(r.Message, ui::vbOKOnly | ui::vbExclamation, "CopieBase");
        break;
    }
}

void FrmCopie::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    if (isMinimized()) {
        Icone->show();
        // Hiding waits for the next pass of the event loop, once this state change has been fully
        // handled. The icon is shown first, so there is always a way back to the window.
        QTimer::singleShot(0, this, &QWidget::hide);
    } else {
        Icone->hide();
    }
}

void FrmCopie::closeEvent(QCloseEvent* event) {
    Icone->hide();
    QWidget::closeEvent(event);
    // The window hides in the tray, so the program does not end with its last visible window.
    QCoreApplication::quit();
}

} // namespace basesaver
