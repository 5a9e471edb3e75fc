#include "volyra.h"

#include "apiini.h"
#include "baseregistre.h"
#include "choixbase.h"
#include "fin.h"
#include "fonction.h"
#include "globals.h"
#include "ouverture.h"
#include "recents.h"
#include "shell.h"
#include "testlook.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace ModVOLYRA;

VOLYRA::VOLYRA(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("VOLYRA"));
    setWindowTitle(QStringLiteral("VOLYRA"));
    resize(647, 465);

    MnuFic = menuBar()->addMenu(QStringLiteral("&Fichier"));
    MnuFicOuvre =
        MnuFic->addAction(QStringLiteral("Ouvrir Base de Donnée"), this, &VOLYRA::MnuFicOuvre_Click);
    MnuFicFermer =
        MnuFic->addAction(QStringLiteral("Fermer Base de Donnée"), this, &VOLYRA::MnuFicFermer_Click);
    MnuFicInit = MnuFic->addAction(QStringLiteral("Initialisation Nouvelle Expo"));
    MnuFicSec = MnuFic->addAction(QStringLiteral("Activer Sécurité"));
    MnuFicSec->setCheckable(true);
    MnuFicInit->setEnabled(false);
    MnuFicSec->setEnabled(false);
    MnuFic->addSeparator();
    MnuFicQuitter = MnuFic->addAction(QStringLiteral("Quitter"), this, [this] { FinProgramme(); });
    SeparateurFichiers = MnuFic->addSeparator();
    SeparateurFichiers->setVisible(false);

    FrameMenu = new QWidget(this);
    FrameMenu->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 192);"));
    LblTitre = new QLabel(FrameMenu);
    LblTitre->setAlignment(Qt::AlignCenter);
    LblTitre->setFrameShape(QFrame::Box);
    LblTitre->setStyleSheet(QStringLiteral("color: rgb(0, 128, 0);"));
    LblTitre->setMinimumWidth(270);
    OngMnu = new QTabWidget(FrameMenu);
    for (const char* page : {"Maintenance", "Génération", "Ventes", "Copie Fich."})
        OngMnu->addTab(new QWidget(OngMnu), QString::fromUtf8(page));
    auto* cmdQuit = new QPushButton(QStringLiteral("&Quitter"), FrameMenu);
    connect(cmdQuit, &QPushButton::clicked, this, [] { FinProgramme(); });
    auto* haut = new QHBoxLayout;
    haut->addWidget(LblTitre);
    haut->addWidget(OngMnu, 1);
    auto* bas = new QHBoxLayout;
    bas->addStretch(1);
    bas->addWidget(cmdQuit);
    auto* colonne = new QVBoxLayout(FrameMenu);
    colonne->addLayout(haut, 1);
    colonne->addLayout(bas);
    setCentralWidget(FrameMenu);

    Panel1 = new QLabel(statusBar());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    statusBar()->addWidget(Panel1, 1);

    Principale = this;
    ui::dialogs().SetOwner(this);
    ModFonction::FenetreChargee(this);
}

VOLYRA::~VOLYRA() {
    if (Principale == this) Principale = nullptr;
    if (ui::dialogs().Owner() == this) ui::dialogs().SetOwner(nullptr);
}

void VOLYRA::Form_Load(const QStringList& arguments) {
    Panel1->clear();
    BaseOuverte = false;
    const int page = APIINI::GetINIString(QStringLiteral("MnuAff"), QStringLiteral("0")).toInt();
    OngMnu->setCurrentIndex(page >= 0 && page < 3 ? page : 0);
    QFont police(APIINI::GetINIString(QStringLiteral("Police"), QStringLiteral("Arial")));
    police.setPointSize(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleRegistre,
                                                    QStringLiteral("TailleTitre"), QStringLiteral("14"))
                            .toInt());
    LblTitre->setFont(police);

    const QString base = VolyraMain::ChoisitBase(arguments);
    if (base.isEmpty()) {
        CmDial.initDir = ModFonction::DossierExiste(MonDossierVoly) ? MonDossierVoly : MesDocumentsPerso;
        Ouvre();
    } else {
        FichiersRecents[0] = NomBase;
        AjouteFichierRecent(FichiersRecents[0]);
        for (int i = 1; i < 3; ++i)
            if (FichiersRecents[i] != QLatin1String("NON")) AjouteFichierRecent(FichiersRecents[i]);
        CmDial.initDir = ModFonction::ExtraireChemin(NomBase);
        Init_Files();
    }
    Etat(BaseOuverte);
}

void VOLYRA::Etat(bool ouverte) {
    if (ouverte)
        EtatAvecFichier();
    else
        EtatSansFichier();
}

void VOLYRA::EtatAvecFichier() {
    const shell::Version v = shell::ProgramVersion();
    setWindowTitle(QStringLiteral("VolyRa V%1.%2.%3").arg(v.Major).arg(v.Minor).arg(v.Revision));
    AfficheStatut(NomBase);
    FrameMenu->setVisible(true);
    MnuFicFermer->setEnabled(true);
    MajFichiersRecents();
    APIINI::WriteINIString(SectionIni, QStringLiteral("Fichier"), FichiersRecents[0], FichierIni);
    for (const QString& f : FichiersRecents)
        if (f != QLatin1String("NON")) AjouteFichierRecent(f);
    AfficheTitre();
}

void VOLYRA::EtatSansFichier() {
    FrameMenu->setVisible(false);
    MnuFicFermer->setEnabled(false);
    MnuFicInit->setEnabled(false);
    AfficheStatut(QStringLiteral("Aucun Fichier Ouvert"));
}

void VOLYRA::AfficheTitreBloc(const QString& texte) {
    LblTitre->setText(texte);
}
void VOLYRA::AfficheStatut(const QString& texte) {
    Panel1->setText(texte);
}
void VOLYRA::AfficheSeparateurFichiers() {
    SeparateurFichiers->setVisible(true);
}

void VOLYRA::AjouteMenuFichier(const QString& chemin) {
    QAction* a = MnuFic->addAction(chemin);
    connect(a, &QAction::triggered, this, [this, a] { MnuFiles_Click(a->text()); });
    MnuFiles.append(a);
}

void VOLYRA::CocheSecurite(bool coche) {
    MnuFicSec->setChecked(coche);
}
bool VOLYRA::SecuriteCochee() const {
    return MnuFicSec->isChecked();
}
int VOLYRA::PageBoutons() const {
    return OngMnu->currentIndex();
}

QString VOLYRA::TexteTitre() const {
    return LblTitre->text();
}
QString VOLYRA::TexteStatut() const {
    return Panel1->text();
}
bool VOLYRA::FermerActif() const {
    return MnuFicFermer->isEnabled();
}

QStringList VOLYRA::MenusFichiers() const {
    QStringList out;
    for (const QAction* a : MnuFiles) out << a->text();
    return out;
}

void VOLYRA::MnuFicOuvre_Click() {
    if (MultiUtilisateur && DbLook.isOpen()) {
        RsLook.Close();
        DbLook.Close();
    }
    CmDial.initDir = ModFonction::DossierExiste(MonDossierVoly) ? MonDossierVoly : MesDocumentsPerso;
    Ouvre();
    Etat(BaseOuverte);
}

void VOLYRA::MnuFicFermer_Click() {
    if (MultiUtilisateur && DbLook.isOpen()) {
        RsLook.Close();
        DbLook.Close();
    }
    FermeBase();
    BaseOuverte = false;
    EtatSansFichier();
}

void VOLYRA::MnuFiles_Click(const QString& chemin) {
    MnuFicFermer_Click();
    NomBase = chemin;
    Init_Files();
    Etat(BaseOuverte);
}

void VOLYRA::closeEvent(QCloseEvent* event) {
    FinProgramme();
    event->accept();
}

void VOLYRA::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && BaseOuverte) AfficheTitre();
    QMainWindow::changeEvent(event);
}
