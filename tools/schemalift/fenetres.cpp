#include "tools/schemalift/fenetres.h"

#include "core/common/globals.h"
#include "platform/dao/dao.h"
#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"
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
#include <QStatusBar>

namespace schemalift {

namespace {

int px(int twips) {
    return twips / 15; // twips per pixel at 96 dpi
}

void Place(QWidget* w, int left, int top, int width, int height, const char* name) {
    w->setGeometry(px(left), px(top), px(width), px(height));
    w->setObjectName(QString::fromLatin1(name));
}

QString TexteErreur(const ModGestionErr::InfoErreur& e) {
    return QStringLiteral("%1\r\n%2\r\n%3").arg(e.Number).arg(e.Description, e.Source);
}

} // namespace

// ---- FrmListe ---------------------------------------------------------------------

FrmListe::FrmListe(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Actions effectuées"));
    resize(px(8265), px(7110));
    CmdClose = new QPushButton(QStringLiteral("Fermer liste"), this);
    CmdClose->setObjectName(QStringLiteral("CmdClose"));
    CmdLog = new QPushButton(QStringLiteral("Ouvrir fichier Log"), this);
    CmdLog->setObjectName(QStringLiteral("CmdLog"));
    CmdLog->hide();
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    Stb = new QStatusBar(this);
    Stb->setObjectName(QStringLiteral("Stb"));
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
    const int h = px(615);
    CmdClose->setGeometry(0, 0, width(), h);
    CmdLog->setGeometry(0, h, width(), h);
    const int stb = Stb->sizeHint().height();
    Stb->setGeometry(0, height() - stb, width(), stb);
    List1->setGeometry(0, 2 * h, width(), std::max(0, height() - stb - 2 * h));
}

// ---- Modif_Copie ------------------------------------------------------------------

Modif_Copie::Modif_Copie(const QString& source, int version, Journal& journal,
                         std::function<void(const QString&)> copie, QWidget* parent)
    : QDialog(parent), journal_(journal), copie_(std::move(copie)) {
    setWindowTitle(QStringLiteral("Copie de Sauvegarde"));
    setFixedSize(px(8235), px(2685));
    auto* label1 = new QLabel(QStringLiteral("Nom de la base de donnée à convertir"), this);
    Place(label1, 0, 120, 3015, 255, "Label1");
    LblSource = new QLabel(source, this);
    LblSource->setFrameShape(QFrame::Box);
    Place(LblSource, 0, 480, 8175, 255, "LblSource");
    auto* label2 = new QLabel(QStringLiteral("Nom de la base de sauvegarde"), this);
    Place(label2, 0, 1080, 3015, 255, "Label2");
    TxtCible = new QLineEdit(NomSauvegarde(source, version), this);
    Place(TxtCible, 0, 1440, 8175, 285, "TxtCible");
    CmdCopie = new QPushButton(QStringLiteral("Lancer la copie"), this);
    CmdCopie->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 128)"));
    Place(CmdCopie, 0, 2040, 5895, 495, "CmdCopie");
    CmbAnn = new QPushButton(QStringLiteral("Abandon conversion"), this);
    CmbAnn->setStyleSheet(QStringLiteral("background-color: rgb(255, 128, 128)"));
    Place(CmbAnn, 6000, 2040, 2175, 495, "CmbAnn");
    connect(CmdCopie, &QPushButton::clicked, this, &Modif_Copie::CmdCopie_Click);
    connect(CmbAnn, &QPushButton::clicked, this, &Modif_Copie::CmbAnn_Click);
}

void Modif_Copie::CmdCopie_Click() {
    const QString cible = TxtCible->text();
    if (QFileInfo(cible).size() > 1) {
        if (ui::dialogs().MsgBox(
                QStringLiteral("Fichier de destination existe déja, voulez vous le remplacer"),
                ui::vbYesNo + ui::vbQuestion, QStringLiteral("Copie de sauvegarde")) != ui::vbYes)
            return;
        journal_.Message(QStringLiteral("Fichier de destination existe déja"));
    }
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
    abandon_ = true;
    journal_.Message(QStringLiteral("Abandon copie de sauvegarde"));
    reject();
}

// ---- SchemaLift -------------------------------------------------------------------

SchemaLift::SchemaLift(QWidget* parent) : QWidget(parent) {
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    QFont f(QStringLiteral("MS Sans Serif"), 8);
    f.setBold(true);
    setFont(f);
    setFixedSize(px(6600), px(7200));
    Label1 = new QLabel(QStringLiteral("Appuyer sur F1 pour avoir de l'Aide"), this);
    Label1->setStyleSheet(QStringLiteral("color: white; background-color: red; font-size: 12pt"));
    Label1->setAlignment(Qt::AlignCenter);
    Place(Label1, 0, 0, 6600, 375, "Label1");
    Frame1 = new QGroupBox(QStringLiteral("Version"), this);
    Place(Frame1, 120, 480, 2640, 6120, "Frame1");
    for (int i = 0; i <= NbrVersion; ++i) {
        ChkVersion[i] = new QCheckBox(LibelleCase(i), Frame1);
        Place(ChkVersion[i], 120, 240 + i * 255, 2400, 255, "ChkVersion");
        ChkVersion[i]->setObjectName(QStringLiteral("ChkVersion(%1)").arg(i));
        connect(ChkVersion[i], &QCheckBox::stateChanged, this, &SchemaLift::ChkVersion_Click);
    }
    CmdTest = new QPushButton(QStringLiteral("Test Version"), Frame1);
    Place(CmdTest, 120, 5640, 2400, 375, "CmdTest");
    CmdLancer = new QPushButton(QStringLiteral("Lancer"), this);
    Place(CmdLancer, 2880, 5640, 1455, 495, "CmdLancer");
    CmdLancer->setEnabled(false);
    CmdQuit = new QPushButton(QStringLiteral("Quitter"), this);
    Place(CmdQuit, 4560, 5640, 1455, 495, "CmdQuit");
    Frame2 = new QGroupBox(QStringLiteral("Base de donnée"), this);
    Place(Frame2, 2880, 480, 3600, 2040, "Frame2");
    OptBD[1] = new QRadioButton(QStringLiteral("Base par défaut"), Frame2);
    Place(OptBD[1], 120, 240, 3360, 855, "OptBD(1)");
    OptBD[0] = new QRadioButton(QStringLiteral("Autre base de donnée"), Frame2);
    Place(OptBD[0], 120, 1200, 3360, 375, "OptBD(0)");
    OptBD[1]->setChecked(true);
    LblVersion = new QLabel(QStringLiteral("LblVersion"), this);
    LblVersion->setFrameShape(QFrame::Box);
    Place(LblVersion, 2880, 2640, 1935, 375, "LblVersion");
    LblVersion->hide();
    CdmRec2 = new QPushButton(QStringLiteral("Suppression RecompenseV2"), this);
    Place(CdmRec2, 2880, 3840, 1455, 615, "CdmRec2");
    CdmRec2->hide();
    CmdEtiq2 = new QPushButton(QStringLiteral("Verifier Etiquettes"), this);
    Place(CmdEtiq2, 4440, 3840, 1455, 615, "CmdEtiq2");
    CmdEtiq2->hide();
    ASupprimer2015_10_08 = new QPushButton(QStringLiteral("ASupprimer2015_10_08"), this);
    Place(ASupprimer2015_10_08, 2520, 4800, 2175, 1455, "ASupprimer2015_10_08");
    ASupprimer2015_10_08->hide();
    Gag = new QProgressBar(this);
    Gag->setOrientation(Qt::Vertical);
    Place(Gag, 6240, 480, 255, 4000, "Gag");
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
    journal.affiche = [this](const QString& ligne) {
        ListeActions().Ajoute(ligne);
        QCoreApplication::processEvents();
    };
    journal.bip = [] { ui::Beep(); };
    montreCopie = [](Modif_Copie& w) {
        w.exec();
        return !w.Abandon();
    };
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
    delete Liste;
}

FrmListe& SchemaLift::ListeActions() {
    if (!Liste) {
        Liste = new FrmListe;
        connect(Liste, &QObject::destroyed, this, [this] { Liste = nullptr; });
    }
    return *Liste;
}

void SchemaLift::Form_Load(const QStringList& arguments) {
    InitDossiers();
    setWindowTitle(TitreFenetre());
    move(0, y());
    const Depart d = AnalyseLigne(arguments);
    Rappel = d.rappel;
    OptBD[1]->setText(d.base);
    if (d.testImmediat) CmdTest_Click();
}

void SchemaLift::ChkVersion_Click() {
    bool any = false;
    for (QCheckBox* c : ChkVersion) any = any || c->isChecked();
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
    if (OptBD[0]->isChecked()) {
        if (!ChoixBase()) return;
        OptBD[1]->setText(NomBase);
        OptBD[1]->setChecked(true);
    }
    NomBase = OptBD[1]->text();
    try {
        dao::Database db = dao::DBEngine::OpenDatabase(NomBase);
        const Detection d = Detecte(db);
        VersionBase = d.version;
        for (int i = 0; i <= NbrVersion; ++i) ChkVersion[i]->setChecked(d.cases[i]);
        LblVersion->setText(QStringLiteral(" Version ") + AfficheVersion(VersionBase) +
                            QStringLiteral("   "));
        LblVersion->setVisible(VersionBase != 0);
        CdmRec2->setVisible(d.afficheRec2);
    } catch (...) {
        const ModGestionErr::InfoErreur e = ModGestionErr::ErreurCourante();
        ui::PointeurNormal();
        if (OptBD[1]->isChecked()) OptBD[0]->setChecked(true);
        ui::dialogs().MsgBox(QStringLiteral("CmdTest_Click Erreur N° :") + TexteErreur(e), ui::vbOKOnly,
                             windowTitle());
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
    for (int i = 0; i <= NbrVersion; ++i) cases[i] = ChkVersion[i]->isChecked();
    Occupe(true);
    ListeActions().List1->clear();
    ListeActions().show();
    QCoreApplication::processEvents();
    Lancement run(journal);
    bool reussi = false;
    try {
        const QString log = MonDossierJob + NomFichierJournal(QDateTime::currentDateTime());
        QString erreur;
        if (!journal.OuvreFichier(log, &erreur)) throw ModGestionErr::Erreur(75, erreur);
        // Held for this program alone from here on: the backup is taken under that lock.
        run.Verrouille(NomBase);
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
        reussi = run.Execute(cases, VersionBase, VersionProgramme());
        run.Libere();
        journal.FermeFichier();
    } catch (...) {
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
    if (reussi) {
        QString erreur;
        if (!RemetABaseProbe(NomBase, &erreur))
            ui::dialogs().MsgBox(QStringLiteral("Erreur exécution ") + erreur, ui::vbOKOnly, windowTitle());
    } else {
        ui::dialogs().MsgBox(QStringLiteral("La mise à niveau n'a pas été faite : ") + run.Raison() +
                                 QStringLiteral("\r\nLa base de donnée d'origine n'a pas été modifiée."),
                             ui::vbExclamation, windowTitle());
    }
    Occupe(false);
    FrmListe& liste = ListeActions();
    liste.hide();
    liste.FileLog = journal.CheminFichier();
    liste.CmdLog->show();
    montreListe(liste);
}

void SchemaLift::CdmRec2_Click() {
    if (enCours_) return;
    Journal vide;
    vide.OuvreFichier(MonDossierJob + NomFichierJournal(QDateTime::currentDateTime()));
    CdmRec2->setVisible(
        SupprimeRecompenseV2(NomBase, VersionBase, DemandeReparation(QStringLiteral("CdmRec2_Click"))));
    vide.FermeFichier();
}

void SchemaLift::CmdEtiq2_Click() {
    if (enCours_) return;
    VerifieEtiquettes(
        NomBase, MonDossierJob + NomFichierJournal(QDateTime::currentDateTime()), journal,
        DemandeReparation(QStringLiteral("CmdEtiq2_Click")),
        [this] { ui::dialogs().MsgBox(QStringLiteral("Fin verification"), ui::vbOKOnly, windowTitle()); });
}

void SchemaLift::closeEvent(QCloseEvent* event) {
    if (enCours_) {
        event->ignore();
        return;
    }
    if (Rappel) RelanceVolyra();
    if (Liste) Liste->close();
    event->accept();
}

} // namespace schemalift
