/*
 * Builds the windows of the upgrade and leads the user from the choice of a database to the final
 * report. A test goes through Relit, which has Detecte read the database and Propose tick the
 * boxes. CmdLancer_Click reads the database again under a lock, stops if its needs have changed,
 * offers a backup through Modif_Copie, runs the ticked steps and ends on the list of actions.
 * Journal lines reach FrmListe while the steps run, and events are processed with each one, so
 * enCours_ bars a second action meanwhile. Form_Load must follow construction, since it sets the
 * folders used here.
 */
#include "tools/schemalift/fenetres.h"

#include "core/common/globals.h"
#include "platform/dao/dao.h"
#include "platform/shell/shell.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/bouton.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"
#include "tools/schemalift/demarrage.h"
#include "tools/schemalift/fichiers.h"
#include "tools/schemalift/lancement.h"
#include "tools/schemalift/reparations.h"
#include "tools/schemalift/steps/etiquettes.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace schemalift {

namespace {

QString TexteErreur(const ModGestionErr::InfoErreur& e) {
    // Description and Source go in through a single arg call, so a "%3" that happens to stand in
    // the description stays as text.
    return QStringLiteral("%1\r\n%2\r\n%3").arg(e.Number).arg(e.Description, e.Source);
}

// The database is not as the boxes were proposed for (upgraded since its test by another window or
// program, or another database chosen at "Lancer"): the run stops before anything is asked or
// copied, and the window shows what it needs now. `testee` is the database of the test, if any.
QString BaseChangee(const QString& testee, int avant, const QString& base, const Detection& maintenant) {
    // Whether any step is still needed; it only chooses the closing sentence. The opening depends
    // on testee, and when that is empty avant is left out, as it belongs to no tested database.
    bool reste = false;
    for (bool c : maintenant.cases) reste = reste || c;
    QString tete;
    if (testee == base)
        tete = QStringLiteral(
                   "La base de donnée %1 a changé depuis le test : elle était en version %2, elle est "
                   "maintenant en version %3.\r\n")
                   .arg(base, AfficheVersion(avant), AfficheVersion(maintenant.version));
    else if (testee.isEmpty())
        tete = QStringLiteral("La base de donnée %1 n'a pas été testée : elle est en version %2.\r\n")
                   .arg(base, AfficheVersion(maintenant.version));
    else
        tete =
            QStringLiteral("La base de donnée a changé depuis le test : la base testée était %1, en version "
                           "%2 ; la base choisie, %3, est en version %4.\r\n")
                .arg(testee, AfficheVersion(avant), base, AfficheVersion(maintenant.version));
    return tete +
           (reste ? QStringLiteral("Les modifications proposées ont été mises à jour : vérifiez-les avant de "
                                   "relancer.")
                  : QStringLiteral("Aucune modification n'est nécessaire."));
}

} // namespace

// ---- FrmListe ---------------------------------------------------------------------

FrmListe::FrmListe(QWidget* parent) : QWidget(parent, Qt::Window) {
    ui::Forme f(this);
    f.Fenetre("FrmListe", QStringLiteral("Actions effectuées"), 8265, 7110);
    // The controls fill the window; resizeEvent keeps them so.
    CmdClose = f.Ajoute<QPushButton>("CmdClose", 0, 0, 8265, 615, QStringLiteral("Fermer liste"));
    CmdLog = f.Ajoute<QPushButton>("CmdLog", 0, 615, 8265, 615, QStringLiteral("Ouvrir fichier Log"));
    // Hidden until CmdLancer_Click has put the path of a finished run's log into FileLog, which is
    // what the button opens.
    CmdLog->hide();
    List1 = f.Ajoute<QListWidget>("List1", 0, 1230, 8265, 5500);
    Stb = f.Ajoute<ui::BarreEtat>("Stb", 0, 6730, 8265, 380);
    connect(CmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(CmdLog, &QPushButton::clicked, this, &FrmListe::CmdLog_Click);
}

void FrmListe::Ajoute(const QString& ligne) {
    List1->addItem(ligne);
    List1->scrollToBottom();
    Stb->showMessage(ligne);
}

void FrmListe::CmdLog_Click() {
    shell::OpenDocument(FileLog);
}

void FrmListe::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isMinimized()) return;
    // The same 615 as the button heights in the constructor, converted to pixels, so that both
    // buttons keep their height while their width follows the window.
    const int h = ui::Pixels(615);
    CmdClose->setGeometry(0, 0, width(), h);
    CmdLog->setGeometry(0, h, width(), h);
    const int stb = Stb->sizeHint().height();
    Stb->resize(width(), stb);
    Stb->EnBas();
    // The list gets what the two buttons and the status bar leave. With 41-pixel buttons and a
    // 20-pixel bar, a window 90 pixels high would leave -12, which max turns into an empty list.
    List1->setGeometry(0, 2 * h, width(), std::max(0, height() - stb - 2 * h));
}

// ---- Modif_Copie ------------------------------------------------------------------

Modif_Copie::Modif_Copie(const QString& source, int version, Journal& journal,
                         std::function<void(const QString&)> copie, QWidget* parent)
    : QDialog(parent), journal_(journal), copie_(std::move(copie)) {
    ui::Forme f(this);
    f.Fenetre("Modif_Copie", QStringLiteral("Copie de Sauvegarde"), 8235, 2685);
    setFixedSize(size());
    // The captions span the width of the boxes below them: narrower, the first one is cut.
    f.Ajoute<QLabel>("Label1", 0, 120, 8175, 255, QStringLiteral("Nom de la base de donnée à convertir"));
    LblSource = f.Ajoute<QLabel>("LblSource", 0, 480, 8175, 255, source);
    LblSource->setFrameShape(QFrame::Box);
    f.Ajoute<QLabel>("Label2", 0, 1080, 8175, 255, QStringLiteral("Nom de la base de sauvegarde"));
    // Only a proposal, built from the source and its version: the user may edit it, and
    // CmdCopie_Click reads the box afresh at each click.
    TxtCible = f.Ajoute<QLineEdit>("TxtCible", 0, 1440, 8175, 285, NomSauvegarde(source, version));
    CmdCopie = f.Ajoute<QPushButton>("CmdCopie", 0, 2040, 5895, 495, QStringLiteral("Lancer la copie"));
    CmdCopie->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 128)"));
    CmbAnn = f.Ajoute<QPushButton>("CmbAnn", 6000, 2040, 2175, 495, QStringLiteral("Abandon conversion"));
    CmbAnn->setStyleSheet(QStringLiteral("background-color: rgb(255, 128, 128)"));
    connect(CmdCopie, &QPushButton::clicked, this, &Modif_Copie::CmdCopie_Click);
    connect(CmbAnn, &QPushButton::clicked, this, &Modif_Copie::CmbAnn_Click);
}

void Modif_Copie::CmdCopie_Click() {
    const QString cible = TxtCible->text();
    // QFileInfo gives size 0 for a file that does not exist, so one test covers both cases: a
    // missing or empty target raises no question.
    if (QFileInfo(cible).size() > 1) {
        if (ui::dialogs().MsgBox(
                QStringLiteral("Fichier de destination existe déja, voulez vous le remplacer"),
                ui::vbYesNo + ui::vbQuestion, QStringLiteral("Copie de sauvegarde")) != ui::vbYes)
            return;
        journal_.Message(QStringLiteral("Fichier de destination existe déja"));
    }
    // The message, the copy and the closing message are separate actions, and the user's answer to
    // an error goes back to Etapes. The dialog is accepted only on a true result; otherwise it
    // stays open, so another name can be tried.
    const bool fini = ModGestionErr::Etapes(
        QStringLiteral("CmdCopie_Click"),
        {[&] { journal_.Message(QStringLiteral("Copie vers ") + cible); }, [&] { copie_(cible); },
         [&] { journal_.Message(QStringLiteral("Fin de la copie de sauvegarde")); }},
        [](const ModGestionErr::InfoErreur& e) {
            return ui::dialogs().MsgBox(QStringLiteral("Erreur N° %1\r\n%2").arg(e.Number).arg(e.Description),
                                        ui::vbAbortRetryIgnore + ui::vbQuestion,
                                        QStringLiteral("CmdCopie_Click"));
        });
    if (fini) accept();
}

void Modif_Copie::CmbAnn_Click() {
    // montreCopie answers with Abandon(), so this flag is what makes CmdLancer_Click release the
    // database and give up the run.
    abandon_ = true;
    journal_.Message(QStringLiteral("Abandon copie de sauvegarde"));
    reject();
}

// ---- SchemaLift -------------------------------------------------------------------

SchemaLift::SchemaLift(QWidget* parent) : QWidget(parent) {
    // With CustomizeWindowHint and only the title asked for, the window has no close button and
    // CmdQuit is the way out. A close asked for by other means still passes through closeEvent.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    ui::Forme f(this);
    // The caption is the program's title, set once the folders are known.
    f.Fenetre("SchemaLift", QString(), 6600, 7200);
    setFixedSize(size());
    ui::Forme::AppliquePolice(this, ui::Police{QStringLiteral("MS Sans Serif"), 8, true});
    Label1 =
        f.Ajoute<QLabel>("Label1", 0, 0, 6600, 375, QStringLiteral("Appuyer sur F1 pour avoir de l'Aide"),
                         ui::Police{QString(), 12, true});
    Label1->setStyleSheet(QStringLiteral("color: white; background-color: red"));
    Label1->setAlignment(Qt::AlignCenter);
    Frame1 = f.Ajoute<QGroupBox>("Frame1", 120, 480, 2640, 6120, QStringLiteral("Version"));
    ui::Forme cadre1(Frame1);
    for (int i = 0; i <= NbrVersion; ++i) {
        // The boxes are stacked 255 apart: the last one, index 20, starts at 300 + 5100 = 5400 and
        // ends at 5655, just above CmdTest at 5700. One more step would need the button and the
        // frame moved.
        ChkVersion[i] = cadre1.Ajoute<QCheckBox>(QStringLiteral("ChkVersion(%1)").arg(i), 120, 300 + i * 255,
                                                 2400, 255, LibelleCase(i));
        connect(ChkVersion[i], &QCheckBox::stateChanged, this, &SchemaLift::ChkVersion_Click);
    }
    CmdTest = cadre1.Ajoute<QPushButton>("CmdTest", 120, 5700, 2400, 375, QStringLiteral("Test Version"));
    CmdLancer = f.Ajoute<QPushButton>("CmdLancer", 2880, 5640, 1455, 495, QStringLiteral("Lancer"));
    CmdLancer->setEnabled(false);
    CmdQuit = f.Ajoute<QPushButton>("CmdQuit", 4560, 5640, 1455, 495, QStringLiteral("Quitter"));
    Frame2 = f.Ajoute<QGroupBox>("Frame2", 2880, 480, 3600, 2040, QStringLiteral("Base de donnée"));
    ui::Forme cadre2(Frame2);
    // The caption of this option is also data: it holds the path of the default database, and
    // CmdTest_Click and CmdLancer_Click read it back as the name to open. Text added to it for
    // display would break both.
    OptBD[1] =
        cadre2.Ajoute<ui::BoutonOption>("OptBD(1)", 120, 240, 3360, 855, QStringLiteral("Base par défaut"));
    OptBD[0] =
        cadre2.Ajoute<QRadioButton>("OptBD(0)", 120, 1200, 3360, 375, QStringLiteral("Autre base de donnée"));
    OptBD[1]->setChecked(true);
    LblVersion = f.Ajoute<QLabel>("LblVersion", 2880, 2640, 1935, 375, QStringLiteral("LblVersion"));
    LblVersion->setFrameShape(QFrame::Box);
    LblVersion->hide();
    // Two lines high: their captions wrap, as these buttons were designed for.
    CdmRec2 = f.Ajoute<ui::BoutonCommande>("CdmRec2", 2880, 3840, 1455, 615,
                                           QStringLiteral("Suppression RecompenseV2"));
    CdmRec2->hide();
    CmdEtiq2 = f.Ajoute<ui::BoutonCommande>("CmdEtiq2", 4440, 3840, 1455, 615,
                                            QStringLiteral("Verifier Etiquettes"));
    CmdEtiq2->hide();
    ASupprimer2015_10_08 = f.Ajoute<QPushButton>("ASupprimer2015_10_08", 2520, 4800, 2175, 1455,
                                                 QStringLiteral("ASupprimer2015_10_08"));
    ASupprimer2015_10_08->hide();
    Gag = f.Ajoute<QProgressBar>("Gag", 6240, 480, 255, 4000);
    Gag->setOrientation(Qt::Vertical);
    Gag->hide();
    connect(CmdTest, &QPushButton::clicked, this, &SchemaLift::CmdTest_Click);
    connect(CmdLancer, &QPushButton::clicked, this, &SchemaLift::CmdLancer_Click);
    connect(CmdQuit, &QPushButton::clicked, this, &QWidget::close);
    connect(CdmRec2, &QPushButton::clicked, this, &SchemaLift::CdmRec2_Click);
    connect(CmdEtiq2, &QPushButton::clicked, this, &SchemaLift::CmdEtiq2_Click);
    connect(ASupprimer2015_10_08, &QPushButton::clicked, this, [this] {
        if (!enCours_)
            AjouteRelations(NomBase, journal, DemandeReparation(QStringLiteral("ASupprimer2015_10_08")));
    });
    // A run works on the window's own thread, so without processEvents the list would not repaint
    // before the end. The same call also delivers clicks in the middle of a run, which is why the
    // handlers test enCours_.
    journal.affiche = [this](const QString& ligne) {
        ListeActions().Ajoute(ligne);
        QCoreApplication::processEvents();
    };
    journal.bip = [] { ui::Beep(); };
    montreCopie = [](Modif_Copie& w) {
        w.exec();
        return !w.Abandon();
    };
    // Waits until the list is closed. The loop ends on destroyed, so WA_DeleteOnClose is required:
    // a list that was merely hidden by its closing would leave the loop running. Afterwards the
    // reference passed in is dead.
    montreListe = [](FrmListe& l) {
        l.setWindowModality(Qt::ApplicationModal);
        l.showMaximized();
        QEventLoop loop;
        connect(&l, &QObject::destroyed, &loop, &QEventLoop::quit);
        l.setAttribute(Qt::WA_DeleteOnClose);
        loop.exec();
    };
}

SchemaLift::~SchemaLift() {
    // The list is created without a parent, so Qt does not delete it along with this window. Liste
    // is null when the user has closed and thereby destroyed it, and delete accepts that.
    delete Liste;
}

FrmListe& SchemaLift::ListeActions() {
    if (!Liste) {
        Liste = new FrmListe;
        // Once the list destroys itself on closing, the pointer goes back to null and the next
        // call builds a new window instead of using a dead one.
        connect(Liste, &QObject::destroyed, this, [this] { Liste = nullptr; });
    }
    return *Liste;
}

void SchemaLift::Form_Load(const QStringList& arguments) {
    // Has to come before AnalyseLigne, which may take the database from the INI file whose path
    // and section are set here.
    InitDossiers();
    setWindowTitle(TitreFenetre());
    move(0, y());
    const Depart d = AnalyseLigne(arguments);
    // What killed runs left beside the database: working copies, backups and compactions half-made.
    if (!d.base.isEmpty()) dao::RemoveLeftovers(QFileInfo(d.base).absolutePath());
    Rappel = d.rappel;
    // The caption must be filled before the immediate test below, because CmdTest_Click takes its
    // database name from there.
    OptBD[1]->setText(d.base);
    if (d.testImmediat) CmdTest_Click();
}

void SchemaLift::ChkVersion_Click() {
    bool any = false;
    for (QCheckBox* c : ChkVersion) any = any || c->isChecked();
    // Occupe calls this too, after changing enCours_, so the button follows one rule: at least one
    // box ticked and no run under way. Ticking a box during a run cannot enable it.
    CmdLancer->setEnabled(any && !enCours_);
}

bool SchemaLift::ChoixBase() {
    ui::FileRequest r;
    r.filter = QStringLiteral("Base de Donnée (*.MDB)|*.MDB|Tous fichiers (*.*)|*.*");
    r.defaultExt = QStringLiteral("*.MDB");
    r.title = QStringLiteral("Ouvre Base de Donnée");
    r.initDir = MonDossierVoly;
    r.flags = 6144;
    QString chosen;
    if (!ui::dialogs().OpenFile(r, chosen)) return false;
    // Reached only when a file was chosen; a cancelled dialog leaves NomBase as it was. The path
    // is made absolute with native separators because CmdLancer_Click compares database names as
    // plain text.
    NomBase = QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath());
    return true;
}

void SchemaLift::Occupe(bool occupe) {
    // While a run holds the database nothing else may start on it.
    enCours_ = occupe;
    CmdTest->setEnabled(!occupe);
    CmdQuit->setEnabled(!occupe);
    CdmRec2->setEnabled(!occupe);
    ChkVersion_Click();
}

void SchemaLift::CmdTest_Click() {
    if (enCours_) return;
    CdmRec2->show();
    for (QCheckBox* c : ChkVersion) c->setChecked(false);
    // Until Relit succeeds no database has a proposal. If the choice is cancelled or the opening
    // fails, a later "Lancer" is therefore measured against the ticked boxes and not against the
    // previous test.
    baseProposee_.clear();
    if (OptBD[0]->isChecked()) {
        if (!ChoixBase()) return;
        OptBD[1]->setText(NomBase);
        OptBD[1]->setChecked(true);
    }
    // Serves both routes: a database just chosen has been copied into the caption above, so the
    // caption names the one to test either way.
    NomBase = OptBD[1]->text();
    Relit();
}

void SchemaLift::Propose(const Detection& d) {
    // The boxes show one database's needs, under its name.
    OptBD[1]->setText(NomBase);
    OptBD[1]->setChecked(true);
    // Kept whole, apart from the boxes, which the user may change afterwards. CmdLancer_Click
    // compares the database with this copy, so unticking a step does not pass for a change in the
    // database.
    proposee_ = d;
    VersionBase = d.version;
    for (int i = 0; i <= NbrVersion; ++i) ChkVersion[i]->setChecked(d.cases[i]);
    LblVersion->setText(QStringLiteral(" Version ") + AfficheVersion(VersionBase) + QStringLiteral("   "));
    LblVersion->setVisible(VersionBase != 0);
    CdmRec2->setVisible(d.afficheRec2);
    baseProposee_ = NomBase;
}

bool SchemaLift::Relit() {
    try {
        dao::Database db = dao::DBEngine::OpenDatabase(NomBase);
        Propose(Detecte(db));
        return true;
    } catch (...) {
        const ModGestionErr::InfoErreur e = ModGestionErr::ErreurCourante();
        ui::PointeurNormal();
        // After a failed opening the selection moves to the other option, so the next "Test
        // Version" asks for a file instead of trying the same path again.
        if (OptBD[1]->isChecked()) OptBD[0]->setChecked(true);
        ui::dialogs().MsgBox(QStringLiteral("CmdTest_Click Erreur N° :") + TexteErreur(e), ui::vbOKOnly,
                             windowTitle());
        return false;
    }
}

void SchemaLift::CmdLancer_Click() {
    if (enCours_) return;
    if (OptBD[1]->isChecked()) {
        NomBase = OptBD[1]->text();
    } else if (!ChoixBase()) {
        return;
    }
    Cases cases{};
    // The user's choice is copied before any event is processed and before Propose can tick the
    // boxes anew.
    for (int i = 0; i <= NbrVersion; ++i) cases[i] = ChkVersion[i]->isChecked();
    // Set before the processEvents call below, so that a click delivered there already finds the
    // run begun.
    Occupe(true);
    ListeActions().List1->clear();
    ListeActions().show();
    QCoreApplication::processEvents();
    Lancement run(journal);
    bool reussi = false;
    try {
        // Held for this program alone from here on: the backup is taken under that lock.
        run.Verrouille(NomBase);
        // The version as it stands under the lock, not as the test found it: another window, or
        // this one's last run, may have upgraded the database since, and a backup named for a
        // version must hold that version.
        Detection maintenant;
        {
            // The inner block closes this handle as soon as the detection is done, before the
            // backup and the steps start.
            dao::Database db = dao::DBEngine::OpenDatabase(NomBase);
            maintenant = Detecte(db);
        }
        // The database the boxes were proposed for is held to that proposal; any other one, chosen
        // at "Lancer" or never tested, to the boxes as they are ticked.
        const bool testee = baseProposee_ == NomBase;
        // Example for a database at 4.04, which needs boxes 18 to 20. If it was tested, unticking
        // box 20 is accepted, since the database still matches its proposal. If it was not tested
        // and only 18 and 19 are ticked, the sets differ and the run stops with the right boxes
        // proposed.
        if (testee ? maintenant.version != proposee_.version || maintenant.cases != proposee_.cases
                   : maintenant.cases != cases) {
            // Both values are saved first because Propose overwrites baseProposee_ and
            // VersionBase, and the message needs the name and version of the earlier test.
            const QString base = baseProposee_;
            const int avant = VersionBase;
            run.Libere();
            Propose(maintenant);
            Occupe(false);
            ListeActions().hide();
            ui::dialogs().MsgBox(BaseChangee(base, avant, NomBase, maintenant),
                                 ui::vbOKOnly + ui::vbExclamation, windowTitle());
            return;
        }
        VersionBase = maintenant.version;
        const QString log = MonDossierJob + NomFichierJournal(QDateTime::currentDateTime());
        QString erreur;
        // Thrown so that the catch below does the clean-up: without a log file no step is started.
        if (!journal.OuvreFichier(log, &erreur)) throw ModGestionErr::Erreur(75, erreur);
        if (ui::dialogs().MsgBox(
                QStringLiteral("Avant de faire cette opération voulez vous faire une copie de "
                               "sauvegarde de votre base de donnée"),
                ui::vbYesNo + ui::vbQuestion, QStringLiteral("Conversion base de donnée")) == ui::vbYes) {
            journal.Message(QStringLiteral("Affiche fenetre copie de sauvegarde"));
            Modif_Copie copie(
                NomBase, VersionBase, journal, [&](const QString& cible) { run.Sauvegarde(cible); }, this);
            if (!montreCopie(copie)) {
                run.Libere();
                journal.FermeFichier();
                Occupe(false);
                return;
            }
        }
        ui::Sablier sablier;
        reussi = run.Execute(cases);
        run.Libere();
        journal.FermeFichier();
    } catch (...) {
        // The error is read before the clean-up calls and shown after them, so the database and
        // the log are not held while the message box waits for an answer.
        const ModGestionErr::InfoErreur e = ModGestionErr::ErreurCourante();
        run.Libere();
        journal.FermeFichier();
        ui::PointeurNormal();
        QString texte;
        if (e.Number == 3356)
            texte = QStringLiteral(
                "ATTENTION un autre programme utilise la base de donnée, fermer les autres programmes "
                "utilisant cette base de donnée et refaite un essai ensuite\r\n\r\n");
        ui::dialogs().MsgBox(texte + QStringLiteral("CmdLancer_Click Erreur N° :") + TexteErreur(e),
                             ui::vbOKOnly, windowTitle());
        Occupe(false);
        return;
    }
    ui::PointeurNormal();
    Occupe(false);
    // What the database now needs: after an upgrade, nothing, and a backup proposed from here on
    // is named for the version it holds.
    Relit();
    // The steps can succeed and still fall short. By the rule of VersionAtteinte, a database at
    // 4.04 run with 4.05 and 4.07 but not 4.06 reaches 4.05, with 4.06 missing. It is then not
    // handed to BaseProbe.
    if (reussi && run.Arrivee().manquante != 0) {
        // Done as far as it went, short of the current version: nothing to check against it yet.
        bool coche = false;
        // Looks at the boxes as Relit has just left them, so the sentence about ticked steps
        // appears only when some are ticked.
        for (QCheckBox* c : ChkVersion) coche = coche || c->isChecked();
        ui::dialogs().MsgBox(
            TexteIncomplet(run.Arrivee()) +
                (coche ? QStringLiteral("\r\nLes modifications qui restent à faire sont cochées.")
                       : QString()),
            ui::vbExclamation, windowTitle());
    } else if (reussi) {
        QString erreur;
        if (!RemetABaseProbe(NomBase, &erreur))
            ui::dialogs().MsgBox(QStringLiteral("Erreur exécution ") + erreur, ui::vbOKOnly, windowTitle());
    } else {
        ui::dialogs().MsgBox(QStringLiteral("La mise à niveau n'a pas été faite : ") + run.Raison() +
                                 QStringLiteral("\r\nLa base de donnée d'origine n'a pas été modifiée."),
                             ui::vbExclamation, windowTitle());
    }
    FrmListe& liste = ListeActions();
    // The list was shown at the start of the run, and Qt applies a new window modality only when a
    // window is shown again; hence it is hidden before montreListe makes it modal.
    liste.hide();
    liste.FileLog = journal.CheminFichier();
    liste.CmdLog->show();
    montreListe(liste);
}

void SchemaLift::CdmRec2_Click() {
    if (enCours_) return;
    Journal vide;
    vide.OuvreFichier(MonDossierJob + NomFichierJournal(QDateTime::currentDateTime()));
    // The result of the repair decides whether the button stays on offer. VersionBase is the
    // version found by the last test or run.
    CdmRec2->setVisible(
        SupprimeRecompenseV2(NomBase, VersionBase, DemandeReparation(QStringLiteral("CdmRec2_Click"))));
    vide.FermeFichier();
}

void SchemaLift::CmdEtiq2_Click() {
    // Occupe does not disable this button, so this test alone keeps the check away from a database
    // that a run is holding.
    if (enCours_) return;
    VerifieEtiquettes(
        NomBase, MonDossierJob + NomFichierJournal(QDateTime::currentDateTime()), journal,
        DemandeReparation(QStringLiteral("CmdEtiq2_Click")),
        [this] { ui::dialogs().MsgBox(QStringLiteral("Fin verification"), ui::vbOKOnly, windowTitle()); });
}

void SchemaLift::closeEvent(QCloseEvent* event) {
    // Events are processed during a run, so a close request can arrive while CmdLancer_Click is
    // still on the stack. It is refused, because that code goes on using this window and its
    // journal.
    if (enCours_) {
        event->ignore();
        return;
    }
    if (Rappel) RelanceVolyra();
    // The list has no parent and would not close with this window; left visible, it would keep the
    // application running.
    if (Liste) Liste->close();
    event->accept();
}

} // namespace schemalift
