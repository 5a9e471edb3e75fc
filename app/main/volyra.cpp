/*
 * Builds the main window and keeps it in step with the show database. The constructor creates
 * menus, button pages and status bar with everything that needs a database switched off; Form_Load
 * then runs the start-up steps, which choose a base and end in Etat. The File menu handlers follow
 * one pattern: close what is open, set NomBase or ask for a file, load it, then call Etat with
 * BaseOuverte so that titles, menus and recent files match. Much of the state lives in globals
 * shared with other modules (BaseOuverte, NomBase, FichiersRecents, DbLook), and settings go to
 * the INI file and the registry. Form_Load needs a fully constructed window.
 */
#include "app/main/volyra.h"

#include "app/main/choixbase.h"
#include "app/main/frmparametrage.h"
#include "app/main/frmshortcut.h"
#include "app/main/frmsociete.h"
#include "app/main/listecage.h"
#include "app/main/navigation.h"
#include "core/app/ecarts.h"
#include "core/app/fenetre.h"
#include "core/app/fin.h"
#include "core/app/geometrie.h"
#include "core/app/impression.h"
#include "core/app/liens.h"
#include "core/app/menus.h"
#include "core/app/monnaie.h"
#include "core/app/ouverture.h"
#include "core/app/recents.h"
#include "core/app/sanserreur.h"
#include "core/app/tables.h"
#include "core/app/testlook.h"
#include "core/common/apiini.h"
#include "core/common/baseregistre.h"
#include "core/common/chaines.h"
#include "core/common/defregistre.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "core/common/postrunner.h"
#include "core/common/shelldoc.h"
#include "platform/shell/shell.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/bouton.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"
#include "platform/ui/traductions.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <cmath>

using namespace ModVOLYRA;

namespace {

// Stands for "none" in two places: the default when the INI file names no base, and the value of
// PgmTeamViewer that hides its menu entry.
const QString kAucun = QStringLiteral("AUCUN");
const QString kFormLoad = QStringLiteral("VOLYRA.Form_Load");

QFont policeBoutons() {
    QFont f(QStringLiteral("MS Sans Serif"), 12);
    f.setBold(true);
    return f;
}

// The captions of the main window loaded from the string table, by item.
struct Legende {
    // The number given to ModChaines::Chaine to fetch the text.
    int item;
    // The object name that Charge_Langue searches for, so it must equal the name given when the
    // menu entry or button was created.
    const char* nom;
};
// The numbers have gaps and the order of the rows does not matter, since each row is handled by
// itself. A row whose name matches no object changes nothing; an object without a row keeps the
// caption it was built with.
constexpr Legende Legendes[] = {
    {1, "MnuFic"},          {2, "MnuFicOuvre"},    {3, "MnuFicFermer"},   {4, "MnuFicSec"},
    {6, "MnuLangue"},       {7, "MnuLan0"},        {8, "MnuLan1"},        {9, "MnuLan2"},
    {10, "MnuFicPolice"},   {11, "MnuFicPrinter"}, {12, "MnuFicMarge"},   {13, "MnuFicInit"},
    {14, "MnuFicCompact"},  {16, "MnuFicExp"},     {17, "MnuFicExcel"},   {18, "MnuFicQuitter"},
    {19, "MnuMain"},        {20, "MnuMainTab"},    {21, "MnuMainAni"},    {22, "MnuMaiJuge"},
    {23, "MnuMaiEle"},      {24, "MnuMaiIns"},     {25, "MnuMaiCom"},     {26, "MnuMainEtiEle"},
    {27, "MnuMainEtiJuge"}, {28, "MnuGen"},        {29, "MnuGenNum"},     {30, "MnuGenAfe"},
    {31, "MnuGenControle"}, {32, "MnuGenCatalog"}, {33, "MnuGenLet"},     {34, "MnuGenVet"},
    {35, "MnuGenEtiCage"},  {36, "MnuGenLst"},     {37, "MnuInfo"},       {38, "MnuGenRecompense"},
    {39, "MnuGenRec2"},     {40, "MnuGenGPE"},     {41, "MnuVen"},        {42, "MnuVenListe"},
    {43, "MnuVenGen"},      {44, "MnuVenLettre"},  {45, "MnuVenEti"},     {46, "MnuVenEtiCaisse"},
    {47, "MnuHelpIndex"},   {48, "ChkAch"},        {49, "ChkAni"},        {50, "ChkEle"},
    {51, "ChkJug"},         {52, "CmdAfe"},        {53, "CmdAni"},        {54, "CmdAnn"},
    {55, "CmdCatalog"},     {56, "CmdCompte"},     {57, "CmdControle"},   {58, "CmdEle"},
    {60, "CmdEtiCage"},     {61, "CmdEtiCaisse"},  {62, "CmdEtiEle"},     {63, "CmdEtiJuge"},
    {64, "CmdGenVen"},      {65, "CmdGPE"},        {66, "CmdIns"},        {67, "CmdJuge"},
    {68, "CmdLancer"},      {69, "CmdLet"},        {70, "CmdMemo"},       {71, "CmdNum"},
    {74, "CmdQuit"},        {75, "CmdBague"},      {76, "CmdRecompense"}, {77, "CmdSecAnn"},
    {78, "CmdSecChange"},   {79, "CmdSecDel"},     {80, "CmdTable"},      {81, "CmdVenEti"},
    {82, "CmdVenLettre"},   {83, "CmdVenListe"},   {84, "CmdVet"},        {85, "FrameInit"},
    {86, "FrameSec"},       {90, "Label4"},        {91, "Label5"},        {92, "LblInit"},
    {94, "LblSec1"},        {95, "LblSec2"},       {96, "LblSec3"},
};

// Tab margins a little narrower than the style's, so that the four captions stand side by side
// in the width the tab control was designed with.
class StyleOnglets : public QProxyStyle {
public:
    // Takes 8 off the style's tab margin but keeps at least 4: 24 becomes 16, 10 becomes 4. Other
    // metrics pass through unchanged.
    int pixelMetric(PixelMetric m, const QStyleOption* option, const QWidget* widget) const override {
        const int v = QProxyStyle::pixelMetric(m, option, widget);
        return m == PM_TabBarTabHSpace ? std::max(4, v - 8) : v;
    }
};

} // namespace

VOLYRA::VOLYRA(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("VOLYRA"));
    setWindowTitle(QStringLiteral("VOLYRA"));
    // CustomizeWindowHint drops the default buttons, so only the title and the close button come
    // back: the window has no minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setStyleSheet(QStringLiteral("VOLYRA { background-color: white; }"));
    QFont police(QStringLiteral("MS Sans Serif"));
    police.setPointSizeF(8.25);
    police.setBold(true);
    setFont(police);
    // A fixed border: the window keeps its design size.
    setFixedSize(ui::Pixels(9705), ui::Pixels(6975));

    // The menus must exist before ActiveMenus is called at the end of the constructor, and before
    // Form_Load, which writes to members such as MnuFicParam3 and MnuLan.
    construitMenus();
    construitPages();

    Stb = new ui::BarreEtat(this);
    ui::Forme::Nomme(Stb, "Stb");
    setStatusBar(Stb);
    // AfficheStatut and the start-up write into this panel, so it has to exist before either runs.
    Panel1 = Stb->AjoutePanneau("Panel1");

    // Other modules reach the window through this global; the destructor takes it back.
    Principale = this;
    ui::dialogs().SetOwner(this);
    // The club dialog, which the breeders window opens.
    MaintenanceSociete() = [](QWidget* parent, bool creation, long nsoc, const QString& nom) {
        frmSociete dialogue(parent);
        return dialogue.Montre(creation, nsoc, nom);
    };
    ModFonction::FenetreChargee(this);
    // Until the start-up knows whether a database is open, nothing that needs one can be used,
    // also while its messages are shown.
    FrameMenu->setVisible(false);
    ActiveMenus(false);
}

// Each global is cleared only if it still points to this window, so that a window which has since
// registered itself keeps its place.
VOLYRA::~VOLYRA() {
    if (Principale == this) Principale = nullptr;
    if (ui::dialogs().Owner() == this) ui::dialogs().SetOwner(nullptr);
}

// Creates an entry at the end of the menu, so the order of the calls is the order on screen. An
// empty clic leaves the entry unconnected, as for MnuFicSec, which makes its own connection. The
// object name is what Charge_Langue uses to find the entry again.
QAction* VOLYRA::entree(QMenu* menu, const char* nom, const QString& legende,
                        const std::function<void()>& clic) {
    QAction* a = menu->addAction(legende);
    a->setObjectName(QString::fromLatin1(nom));
    if (clic) connect(a, &QAction::triggered, this, clic);
    return a;
}

void VOLYRA::nonDisponible(const QString& legende) {
    ModVOLYRA::Message(VolyraMain::TexteNonDisponible(legende), ui::vbOKOnly | ui::vbInformation);
}

void VOLYRA::construitMenus() {
    // Returns a handler that holds its own copy of the entry's name, so it stays valid after
    // construitMenus has returned. VolyraMain::Ouvre then picks the window from that name.
    auto ouvre = [this](const char* nom) {
        const QString n = QString::fromLatin1(nom);
        return [this, n] { VolyraMain::Ouvre(n, this); };
    };
    auto sousMenu = [this](QMenu* parent, const char* nom, const QString& titre) {
        QMenu* m = parent ? parent->addMenu(titre) : menuBar()->addMenu(titre);
        m->setObjectName(QString::fromLatin1(nom));
        return m;
    };
    auto separateur = [](QMenu* m, const char* nom) {
        QAction* s = m->addSeparator();
        if (nom) s->setObjectName(QString::fromLatin1(nom));
        return s;
    };

    MnuFic = sousMenu(nullptr, "MnuFic", QStringLiteral("&Fichier"));
    entree(MnuFic, "MnuFicOuvre", QStringLiteral("Ouvrir Base de Donnée"), [this] { MnuFicOuvre_Click(); });
    // Kept as a member because its enabled state is read later: MnuFiles_Click takes it as the
    // sign that a base has to be closed first.
    MnuFicFermer = entree(MnuFic, "MnuFicFermer", QStringLiteral("Fermer Base de Donnée"),
                          [this] { MnuFicFermer_Click(); });
    entree(MnuFic, "MnuSaveRest", QStringLiteral("Assistant Sauvegarde/Restauration"),
           [this] { MnuSaveRest_Click(); });
    entree(MnuFic, "MnuSndBase", QStringLiteral("Envoyer base par mail"), [this] { MnuSndBase_Click(); });
    MnuFicSec = entree(MnuFic, "MnuFicSec", QStringLiteral("Activer Sécurité"), {});
    MnuFicSec->setCheckable(true);
    // The tick follows the stored protection only; the security frame changes it.
    connect(MnuFicSec, &QAction::triggered, this, [this](bool) {
        // Qt has already flipped the tick of a checkable entry when triggered arrives. Flipping it
        // again restores the old state: unticked, ticked by the click, unticked here.
        // CocheSecurite sets the real value.
        MnuFicSec->setChecked(!MnuFicSec->isChecked());
        MnuFicSec_Click();
    });
    QMenu* langue = sousMenu(MnuFic, "MnuLangue", QStringLiteral("Choix Langue"));
    const char* langues[] = {"Francais", "Anglais", "Espagnol"};
    for (int i = 0; i < 3; ++i) {
        // The three entries share one object name, so they are told apart by their place in
        // MnuLan; i is captured by value because the loop variable is gone when the click comes.
        MnuLan[i] = entree(langue, "MnuLan", QString::fromLatin1(langues[i]), [this, i] { MnuLan_Click(i); });
        MnuLan[i]->setCheckable(true);
    }
    separateur(MnuFic, "MnuB0");
    entree(MnuFic, "MnuFicPolice", QStringLiteral("Police "), [this] { MnuFicPolice_Click(); });
    entree(MnuFic, "MnuFicPrinter", QStringLiteral("Configuration Imprimante"),
           [this] { MnuFicPrinter_Click(); });
    entree(MnuFic, "MnuFicMarge", QStringLiteral("Marge Gauche"), [this] { MnuFicMarge_Click(); });
    entree(MnuFic, "MnuFicPrm", QStringLiteral("Nom de l'Association"), [this] { MnuFicPrm_Click(); });
    QMenu* param = sousMenu(MnuFic, "MnuFicParam", QStringLiteral("Paramètrage Voly dans Windows"));
    entree(param, "MnuFicParam1", QStringLiteral("Dossiers"), [this] { MnuFicParam1_Click(); });
    entree(param, "MnuFicParam2", QStringLiteral("Raccourçis"), [this] { MnuFicParam2_Click(); });
    MnuFicParam3 =
        entree(param, "MnuFicParam3", QStringLiteral("Registre"), [this] { MnuFicParam3_Click(); });
    MnuFicParam3->setCheckable(true);
    separateur(MnuFic, "MnuB6");
    MnuFicInit = entree(MnuFic, "MnuFicInit", QStringLiteral("Initialisation Nouvelle Expo"),
                        [this] { MnuFicInit_Click(); });
    entree(MnuFic, "MnuFicCompact", QStringLiteral("Compacter Base de Donnée"),
           [this] { MnuFicCompact_Click(); });
    separateur(MnuFic, "MnuB2");
    entree(MnuFic, "MnuFicExp", QStringLiteral("Exporter vers Word"), ouvre("MnuFicExp"));
    entree(MnuFic, "MnuFicExcel", QStringLiteral("Exporter journal vers Excel"),
           [this] { MnuFicExcel_Click(); });
    entree(MnuFic, "MnuFicQuitter", QStringLiteral("Quitter"), [] { FinProgramme(); });
    // This must remain the last item created in the File menu: recent files are added at the end
    // of the menu and so land below it. It stays hidden until AfficheSeparateurFichiers is called.
    SeparateurFichiers = separateur(MnuFic, "MnuFiles");
    SeparateurFichiers->setVisible(false);

    QMenu* main = sousMenu(nullptr, "MnuMain", QStringLiteral("&Maintenance"));
    // An empty third field means no shortcut; setShortcut with an empty sequence leaves the entry
    // without one.
    const struct {
        const char* nom;
        const char* legende;
        QKeySequence raccourci;
    } maintenance[] = {
        {"MnuMainTab", "&Tables", QKeySequence(Qt::CTRL | Qt::Key_T)},
        {"MnuMainAni", "&Animaux", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"MnuMaiJuge", "&Juges", QKeySequence(Qt::CTRL | Qt::Key_J)},
        {"MnuMaiEle", "&Eleveur", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"MnuMaiIns", "&Inscription", QKeySequence(Qt::CTRL | Qt::Key_I)},
        {"MnuMaiCom", "&Comptage", {}},
        {"MnuMainEtiEle", "Eti&quettes Eleveurs", {}},
        {"MnuMainEtiJuge", "Etiquettes Juges", {}},
    };
    for (const auto& m : maintenance) {
        if (QLatin1String(m.nom) == QLatin1String("MnuMaiCom")) main->addSeparator();
        entree(main, m.nom, QString::fromUtf8(m.legende), ouvre(m.nom))->setShortcut(m.raccourci);
    }

    QMenu* gen = sousMenu(nullptr, "MnuGen", QStringLiteral("&Génération"));
    // A row with null pointers stands for a separator, and the loop below must test for it before
    // it uses the name.
    const struct {
        const char* nom;
        const char* legende;
    } generation[] = {
        {"MnuGenNum", "&N°/Prix"},
        {"MnuGenAfe", "&Affectation juge"},
        {"MnuGenControle", "C&ontrole Affectation Juge"},
        {nullptr, nullptr},
        {"MnuGenCatalog", "&Catalogue"},
        {"MnuGenLet", "Lettre confirmation"},
        {"MnuGenVet", "Direction service vétérinaire"},
        {"MnuGenEtiCage", "Etiquette Cage"},
        {"MnuGenLst", "Liste cage pour montage"},
        {"MnuInfo", "Information cage"},
        {nullptr, nullptr},
        {"MnuGenRecompense", "&Récompense Toutes Cages"},
        {"MnuGenRec2", "Récom&pense Non Saisie"},
        {"MnuGenBague", "Saisie N° Bague"},
        {"MnuGenGPE", "&G.P.E"},
    };
    for (const auto& g : generation) {
        if (!g.nom) {
            gen->addSeparator();
        } else if (QLatin1String(g.nom) == QLatin1String("MnuGenLst")) {
            // The cage list has a function of its own instead of going through VolyraMain::Ouvre;
            // the buttons make the same exception in bouton.
            entree(gen, g.nom, QString::fromUtf8(g.legende), [this] { VolyraMain::MnuGenLst_Click(this); });
        } else {
            entree(gen, g.nom, QString::fromUtf8(g.legende), ouvre(g.nom));
        }
    }

    QMenu* ven = sousMenu(nullptr, "MnuVen", QStringLiteral("Ventes"));
    const struct {
        const char* nom;
        const char* legende;
    } ventes[] = {
        {"MnuVenListe", "Liste cage à vendre"},  {"MnuVenGen", "&Génération ventes"},
        {"MnuVenLettre", "&Lettre retour cage"}, {"MnuVenCheque", "Chèques retour"},
        {"MnuVenEti", "&Etiquette Acheteur"},    {"MnuVenEtiCaisse", "Etiquette Ré-expédition caisse"},
    };
    for (const auto& v : ventes) entree(ven, v.nom, QString::fromUtf8(v.legende), ouvre(v.nom));

    QMenu* modules = sousMenu(nullptr, "MnuModuleS", QStringLiteral("Modules"));
    // The position in this array is the number passed to MnuModule_Click. Inserting or moving a
    // caption shifts the numbers after it, so that method has to change along with it.
    const char* outils[] = {"Changement Casse",
                            "Outils Gestion tables",
                            "Mise à niveau base de donnée",
                            "Outils SQL",
                            "Renumérotation Race animaux",
                            "Test base de donnée",
                            "Gestion Collection bases de données",
                            "Outils Base de donnée",
                            "Exportation-Importation de donnée",
                            "Mise à jour Volyra par Internet",
                            "Mise à jour PostRunner par Internet"};
    for (int i = 0; i < static_cast<int>(std::size(outils)); ++i)
        entree(modules, "MnuModule", QString::fromUtf8(outils[i]), [this, i] { MnuModule_Click(i); });
    // The remote-support vendors' pages: settings of the INI file, with these defaults.
    const auto page = [](const char* cle, const char* defaut) {
        return [cle, defaut] {
            ModShellDoc::OuvreDocument(
                APIINI::GetINIString(QString::fromLatin1(cle), QString::fromLatin1(defaut)),
                QStringLiteral("open"));
        };
    };
    entree(modules, "MnuSite", QStringLiteral("Exportation-Importation Sites"), [this] { MnuSite_Click(); });
    entree(modules, "MnuSparkAngels", QStringLiteral("Acces au site TeamViewer"),
           page("SiteTeamViewer", "https://www.teamviewer.com/"));
    entree(modules, "MnuAnyDesk", QStringLiteral("Acces au site AnyDesk"),
           page("SiteAnyDesk", "https://anydesk.com/"));
    entree(modules, "MnuTeamViewer", QStringLiteral("Lancer TeamViewer"), [this] { MnuTeamViewer_Click(); });
    entree(modules, "MnuModulePostRunner", QStringLiteral("Parametrage PostRunner3"),
           [this] { MnuModulePostRunner_Click(); });
    entree(modules, "MnuModuleErrPostRunner", QStringLiteral("Fichier de travail"),
           [this] { MnuModuleErrPostRunner_Click(); });
    entree(modules, "MnuModuleMailWait", QStringLiteral("Envoi mail en attente"), ouvre("MnuModuleMailWait"));
    entree(modules, "MnuRegEdit", QStringLiteral("Editeur base de registre"), [this] { MnuRegEdit_Click(); });

    QMenu* aide = sousMenu(nullptr, "MnuHelp", QStringLiteral("?"));
    entree(aide, "MnuHelpIndex", QStringLiteral("Index d'Aide Volyra"), [this] { MnuHelpIndex_Click(); });
    entree(aide, "MnuAbout", QStringLiteral("A propos de Volyra"), [this] { MnuAbout_Click(); });
}

// Creates a button, places it in the page's design units and connects it to the menu entry that
// MenuDuBouton gives for its name. When there is none, the click is left to the caller, as
// construitPages does for CmdAssCopie and CmdQuit. Connections add up, so a button that has a menu
// entry must not get a second handler for the same action.
QPushButton* VOLYRA::bouton(QWidget* page, const char* nom, const char* legende, int x, int y, int l, int h) {
    auto* b = new ui::BoutonCommande(QString::fromUtf8(legende), page);
    ui::Forme(page).Place(b, nom, x, y, l, h);
    b->setFont(policeBoutons());
    // The search goes by object name, which Place has set from nom; it would find nothing if it
    // came before the placing.
    const QString menu = VolyraMain::MenuDuBouton(b->objectName());
    if (!menu.isEmpty())
        connect(b, &QPushButton::clicked, this, [this, menu] {
            // A button runs the code of its menu entry, whatever the entry's own state.
            if (menu == QLatin1String("MnuGenLst"))
                VolyraMain::MnuGenLst_Click(this);
            else
                VolyraMain::Ouvre(menu, this);
        });
    return b;
}

void VOLYRA::construitPages() {
    Fond = new QWidget(this);
    setCentralWidget(Fond);
    FrameMenu = new QWidget(Fond);
    FrameMenu->setObjectName(QStringLiteral("FrameMenu"));
    // A plain QWidget does not paint its palette's background unless this is set, so the yellow
    // below would not show.
    FrameMenu->setAutoFillBackground(true);
    QPalette jaune = FrameMenu->palette();
    jaune.setColor(QPalette::Window, QColor(255, 255, 192));
    FrameMenu->setPalette(jaune);

    ui::Forme menu(FrameMenu);
    LblTitre = menu.Ajoute<QLabel>("LblTitre", 120, 240, 4095, 4335);
    LblTitre->setAlignment(Qt::AlignCenter);
    LblTitre->setWordWrap(true);
    LblTitre->setFrameShape(QFrame::Box);
    LblTitre->setAutoFillBackground(true);
    QPalette titre = LblTitre->palette();
    titre.setColor(QPalette::WindowText, QColor(0, 128, 0));
    LblTitre->setPalette(titre);
    // QLabel has no click signal: the release of the mouse is picked up in eventFilter instead.
    LblTitre->installEventFilter(this);

    OngMnu = menu.Ajoute<QTabWidget>("OngMnu", 4320, 240, 5200, 4335);
    auto* style = new StyleOnglets;
    // setStyle does not take ownership of the style. As a child of the tab bar it lives as long as
    // its user and is deleted with it.
    style->setParent(OngMnu->tabBar());
    OngMnu->tabBar()->setStyle(style);
    // The order here fixes the page numbers 0 to 3 used by OngMnu_Click, by pageCourante and by
    // the MnuAff setting.
    const char* onglets[] = {"Maintenance", "Génération", "Ventes", "Copie Fich."};
    for (int i = 0; i < 4; ++i) {
        PicMnu[i] = new QWidget;
        PicMnu[i]->setObjectName(QStringLiteral("PicMnu"));
        PicMnu[i]->setAutoFillBackground(true);
        QPalette bleu = PicMnu[i]->palette();
        bleu.setColor(QPalette::Window, QColor(128, 128, 255));
        PicMnu[i]->setPalette(bleu);
        OngMnu->addTab(PicMnu[i], QString::fromUtf8(onglets[i]));
    }
    const int l = 2295, h = 615;
    QWidget* p0 = PicMnu[0];
    bouton(p0, "CmdTable", "&Tables", 120, 360, l, h);
    bouton(p0, "CmdAni", "&Animaux", 2520, 360, l, h);
    bouton(p0, "CmdJuge", "&Juges", 120, 1200, l, h);
    bouton(p0, "CmdEle", "&Eleveurs", 2520, 1200, l, h);
    bouton(p0, "CmdIns", "&Inscription", 120, 2040, l, h);
    bouton(p0, "CmdCompte", "&Comptage", 2520, 2040, l, h);
    bouton(p0, "CmdEtiEle", "Etiquette Eleveur", 120, 2880, l, h);
    bouton(p0, "CmdEtiJuge", "Etiquette Juge", 2520, 2880, l, h);
    QWidget* p1 = PicMnu[1];
    bouton(p1, "CmdNum", "&N°", 75, 240, l, h);
    bouton(p1, "CmdAfe", "&Affectation Juge", 2475, 240, l, h);
    bouton(p1, "CmdControle", "C&ontrole Affectation", 75, 960, l, h);
    bouton(p1, "CmdCatalog", "&Catalogue", 2475, 960, l, h);
    bouton(p1, "CmdLet", "Lettre Confirmation", 75, 1680, l, h);
    bouton(p1, "CmdVet", "Service Vétérinaire", 2475, 1680, l, h);
    bouton(p1, "CmdEtiCage", "Etiquette Cage", 75, 2400, l, h);
    bouton(p1, "CmdRecompense", "Saisie &Récompenses", 2475, 2400, l, h);
    bouton(p1, "CmdBague", "Saisie N° Bague", 75, 3120, l, h);
    bouton(p1, "CmdGPE", "&G.P.E", 2475, 3120, l, h);
    QWidget* p2 = PicMnu[2];
    bouton(p2, "CmdVenListe", "Liste à Vendre", 240, 240, 2055, h);
    bouton(p2, "CmdVenAffichage", "Tableau Affichage", 2520, 240, 2055, h);
    bouton(p2, "CmdGenVen", "Génération", 1080, 960, 2775, h);
    bouton(p2, "CmdVenLettre", "Lettre Retour", 240, 1680, 2055, h);
    bouton(p2, "CmdCheque", "Chèques Retour", 2400, 1680, l, h);
    // The button is built but hidden, and nothing in the page code shows it again.
    bouton(p2, "CmdVenEti", "Etiquette Acheteur", 1080, 2400, 2775, h)->setVisible(false);
    bouton(p2, "CmdEtiCaisse", "Etiquette Caisse", 1080, 3120, 2775, h);
    QPushButton* copie = bouton(PicMnu[3], "CmdAssCopie", "Assistant", 3240, 120, 1575, 375);
    connect(copie, &QPushButton::clicked, this, [this] { CmdAssCopie_Click(); });
    construitPageCopie();
    // The three menu pages start disabled; Form_Load enables the one it selects, and OngMnu_Click
    // moves the enabled state along with the current tab.
    for (int i = 0; i < 3; ++i) PicMnu[i]->setEnabled(false);
    // Connected after the tabs are added, because the first addTab already emits currentChanged.
    // The signal carries the new page only, so pageCourante, not yet updated at that moment,
    // supplies the page being left.
    connect(OngMnu, &QTabWidget::currentChanged, this, [this](int) { OngMnu_Click(pageCourante); });

    bouton(FrameMenu, "CmdMemo", "Mémo Eleveurs Inscrits", 120, 4680, 4215, 615);
    QPushButton* quitter = bouton(FrameMenu, "CmdQuit", "&Quitter", 6960, 4680, 2415, 735);
    connect(quitter, &QPushButton::clicked, this, [] { FinProgramme(); });

    construitCadreInit();
    construitCadreSecurite();
}

// --- start-up ----------------------------------------------------------------------------------

void VOLYRA::Form_Load(const QStringList& arguments) {
    const shell::Version v = shell::ProgramVersion();
    // The start-up as a list of steps handed to ModGestionErr::Etapes. Their order counts:
    // BaseOuverte is cleared before a base is chosen, Etat comes after the choice, and the import
    // question comes last because it reads the open base. A return inside a step leaves that step,
    // not Form_Load.
    const std::vector<ModGestionErr::Etape> etapes = {
        [this, v] {
            MnuFicParam3->setText(QStringLiteral("Registre V%1.%2").arg(v.Major).arg(v.Minor));
            // Any registry key other than the plain Volyra4 one counts as versioned: the entry is
            // then ticked and disabled, so the switch cannot be made twice.
            const bool versionnee = CleRegistre != QLatin1String("SOFTWARE\\Volyra4");
            MnuFicParam3->setChecked(versionnee);
            MnuFicParam3->setEnabled(!versionnee);
        },
        [] {
            // Without a mail program the two entries that would need it are hidden, and the log
            // records which path was tried.
            if (!ModPostRunner2::InitPgmMail(false)) {
                ChangeVisible(QStringLiteral("MnuModuleMailWait"), false);
                ChangeVisible(QStringLiteral("MnuSndBase"), false);
                ModGestionErr::EcritLog(QStringLiteral("InitPgmMail=False PgmPostRunner=") +
                                        ModPostRunner2::PgmPostRunner);
            } else {
                ModGestionErr::EcritLog(QStringLiteral("PgmPostRunner=") + ModPostRunner2::PgmPostRunner);
            }
        },
        [this] {
            const bool menu = APIINI::GetINIString(QStringLiteral("MenuLangue"), QStringLiteral("Non")) ==
                              QLatin1String("Oui");
            ChangeVisible(QStringLiteral("MnuLangue"), menu);
            // With the language menu hidden the stored language is not read and French, 0,
            // applies. MnuLan_Click also saves what it is given, so a stored language above 1 is
            // replaced by 0 in the INI file at the next start.
            int langue = 0;
            if (menu)
                langue = ModChaines::LangueDeTexte(
                    APIINI::GetINIString(QStringLiteral("Langue"), QStringLiteral("0")));
            // Spanish is chosen during a run only, never restored at start.
            MnuLan_Click(langue > 1 ? 0 : langue);
        },
        [] { ChargeChiffresBase36(); },
        [this] {
            ModSizeFrm::CleTaille = QStringLiteral("SOFTWARE\\Varko\\Volyra");
            resize(ui::Pixels(9705), ui::Pixels(6975));
            ModSizeFrm::RestaureTaille(this, true);
        },
        [this] {
            Panel1->clear();
            BaseOuverte = false;
        },
        [this] {
            const int page = APIINI::GetINIString(QStringLiteral("MnuAff"), QStringLiteral("0")).toInt();
            // Text that is not a number reads as 0 and a page outside 0 to 3 falls back to 0: "7"
            // opens the first tab.
            pageCourante = page >= 0 && page < 4 ? page : 0;
            OngMnu->setCurrentIndex(pageCourante);
            // Needed for page 0: it is already current, so setCurrentIndex sends no signal and
            // OngMnu_Click does not run to enable it.
            PicMnu[pageCourante]->setEnabled(true);
        },
        [this] {
            NomPolice = APIINI::GetINIString(QStringLiteral("Police"), QStringLiteral("Arial"));
            TaillePolice = APIINI::GetINIString(QStringLiteral("PoliceSize"), QStringLiteral("12")).toInt();
            QFont f = LblTitre->font();
            f.setFamily(NomPolice);
            // The family comes from the INI file with the printing font, but the title's size has
            // its own registry value, the one LblTitre_MouseUp writes.
            f.setPointSize(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleRegistre,
                                                       QStringLiteral("TailleTitre"), QStringLiteral("14"))
                               .toInt());
            LblTitre->setFont(f);
        },
        [] { ChangeVisible(QStringLiteral("MnuTeamViewer"), PgmTeamViewer != kAucun); },
        [this, &arguments] {
            const QString base = VolyraMain::ChoisitBase(arguments);
            // With no base from the arguments or the settings the user is asked for one. Ouvre may
            // end without an open base; the Etat step that follows handles both outcomes.
            if (base.isEmpty()) {
                CmDial.initDir =
                    ModFonction::DossierExiste(MonDossierVoly) ? MonDossierVoly : MesDocumentsPerso;
                Ouvre();
                return;
            }
            // Slot 0 stands for the current base. "NON" marks an empty slot and is skipped
            // wherever the slots are read.
            FichiersRecents[0] = NomBase;
            for (const QString& f : FichiersRecents)
                if (f != QLatin1String("NON")) AjouteFichierRecent(f);
            CmDial.initDir = ModFonction::ExtraireChemin(NomBase);
            Init_Files();
        },
        [this] { Etat(BaseOuverte); },
        [] {
            // Formats an amount of zero with the regional decimals and looks at its last letter: a
            // result such as "0,00 F" means the system currency is still the franc.
            const QString zero = ModVOLYRA::TexteMonnaie(dao::Currency{}, ModVOLYRA::DecimalesRegionales);
            if (!zero.endsWith(QLatin1Char('F'))) return;
            ModVOLYRA::Message(QStringLiteral("ATTENTION votre systeme Windows est encore en Francs"));
            ModGestionErr::EcritLog(QStringLiteral("Systeme encore en Francs ") + zero);
        },
        [this] {
            if (BaseOuverte) ImportAnimauxProposee();
        },
    };
    // The program ends only when a step failed and the answer to its message was Abort; after any
    // other answer the window stays up.
    if (!ModGestionErr::Etapes(kFormLoad, etapes) && Reponse == ui::vbAbort) FinProgramme();
}

// Asks about the animals' table when ImportAnimaux.EXP is newer than the date kept in the Tables
// record PM/ImpAnimaux. A missing file ends it silently, and a missing record counts as 1 November
// 2018. Answering No stores the file's date, so the question returns only for a later file.
void VOLYRA::ImportAnimauxProposee() {
    const QString fichier = MonDossierVoly + QStringLiteral("ImportAnimaux.EXP");
    if (!ModFonction::FichierExiste(fichier)) return;
    const QString format = QStringLiteral("dd/MM/yyyy HH:mm:ss");
    const QString stocke = LitTables(QStringLiteral("PM"), QStringLiteral("ImpAnimaux"), 0,
                                     QStringLiteral("01/11/2018 00:00:00"))
                               .toString();
    const QDateTime derniere = QDateTime::fromString(stocke, format);
    // A stored text that does not fit the format is raised as error 13, to be handled like any
    // other failure of a start-up step.
    if (!derniere.isValid()) throw ModGestionErr::Erreur(13, QStringLiteral("Type incompatible"));
    QDateTime date = QFileInfo(fichier).lastModified();
    // The stored text has whole seconds. Without this cut a file saved at 10:15:30.400 would stay
    // later than its own stored date, 10:15:30, and the question would come back at each start.
    date.setTime(QTime(date.time().hour(), date.time().minute(), date.time().second()));
    if (date <= derniere) return;
    const QString texte = date.toString(format);
    Reponse = ModVOLYRA::Message(QStringLiteral("Voulez-vous importer la table des animaux du \n") + texte,
                                 ui::vbYesNo | ui::vbQuestion);
    if (Reponse == ui::vbYes)
        nonDisponible(QStringLiteral("Exportation-Importation de donnée"));
    else
        EcritTables(QStringLiteral("PM"), QStringLiteral("ImpAnimaux"), texte, 0, true);
}

// --- states -------------------------------------------------------------------------------------

void VOLYRA::Etat(bool ouverte) {
    // Called after each operation that may open or close a base, with the value of BaseOuverte at
    // that moment, so the window shows what really happened and not what was asked.
    if (ouverte)
        EtatAvecFichier();
    else
        EtatSansFichier();
}

void VOLYRA::EtatAvecFichier() {
    // The steps are guarded one by one rather than as a block, here and in EtatSansFichier, so
    // each has its own SansErreur call.
    SansErreur(QStringLiteral("VOLYRA.EtatAvecFichier"), [this] {
        const shell::Version v = shell::ProgramVersion();
        setWindowTitle(QStringLiteral("VolyRa V%1.%2.%3").arg(v.Major).arg(v.Minor).arg(v.Revision));
    });
    SansErreur(QStringLiteral("VOLYRA.EtatAvecFichier"), [this] { AfficheStatut(NomBase); });
    SansErreur(QStringLiteral("VOLYRA.EtatAvecFichier"), [this] { FrameMenu->setVisible(true); });
    SansErreur(QStringLiteral("VOLYRA.EtatAvecFichier"), [] { ActiveMenus(true); });
    SansErreur(QStringLiteral("VOLYRA.EtatAvecFichier"), [this] { MnuFic->setEnabled(true); });
    // The slots are updated before slot 0 is written to the INI file, since that line records the
    // base MnuFicParam1_Click reads back.
    SansErreur(QStringLiteral("VOLYRA.EtatAvecFichier"), [] { MajFichiersRecents(); });
    SansErreur(QStringLiteral("VOLYRA.EtatAvecFichier"), [] {
        APIINI::WriteINIString(SectionIni, QStringLiteral("Fichier"), FichiersRecents[0], FichierIni);
    });
    SansErreur(QStringLiteral("VOLYRA.EtatAvecFichier"), [] {
        for (const QString& f : FichiersRecents)
            if (f != QLatin1String("NON")) AjouteFichierRecent(f);
    });
    // The recent items show slots 1 to 3 in this order, and nothing else: a path that dropped
    // out of the slots loses its item.
    SansErreur(QStringLiteral("VOLYRA.EtatAvecFichier"), [this] {
        // The paths of the used slots, in slot order: the menu is made to match this list.
        QStringList ordre;
        for (const QString& f : FichiersRecents)
            if (f != QLatin1String("NON")) ordre << f;
        // A menu offers no way to reorder its entries, so they are all taken out here and put back
        // in order at the end. removeAction does not delete them.
        for (QAction* a : std::as_const(MnuFiles)) MnuFic->removeAction(a);
        MnuFiles.removeIf([&ordre](QAction* a) {
            if (ordre.contains(a->text())) return false;
            OublieFichierRecent(a->text());
            // deleteLater and not delete: this may run inside the click of that very entry,
            // through MnuFiles_Click and Etat, and the action must outlive its own signal.
            a->deleteLater();
            return true;
        });
        // Sorts by place in the slots. With slots C, A, B the entries A, B, C get ranks 1, 2, 0
        // and come out as C, A, B. A text not in the list would rank last.
        std::stable_sort(MnuFiles.begin(), MnuFiles.end(), [&ordre](QAction* a, QAction* b) {
            const auto rang = [&ordre](QAction* x) {
                const int i = ordre.indexOf(x->text());
                return i < 0 ? ordre.size() : i;
            };
            return rang(a) < rang(b);
        });
        for (QAction* a : std::as_const(MnuFiles)) MnuFic->addAction(a);
    });
}

void VOLYRA::EtatSansFichier() {
    SansErreur(QStringLiteral("VOLYRA.EtatSansFichier"), [this] { FrameMenu->setVisible(false); });
    SansErreur(QStringLiteral("VOLYRA.EtatSansFichier"), [this] {
        // A disabled Close entry also tells MnuFiles_Click that there is nothing to close.
        MnuFicFermer->setEnabled(false);
        MnuFicInit->setEnabled(false);
    });
    SansErreur(QStringLiteral("VOLYRA.EtatSansFichier"), [] { ActiveMenus(false); });
    SansErreur(QStringLiteral("VOLYRA.EtatSansFichier"),
               [this] { AfficheStatut(QStringLiteral("Aucun Fichier Ouvert")); });
}

// --- language -----------------------------------------------------------------------------------

void VOLYRA::MnuLan_Click(int index) {
    // The index must be 0, 1 or 2, since it also selects an entry of MnuLan; BaseLangue becomes 0,
    // 3000 or 6000. It is set before the captions are reloaded at the end.
    BaseLangue = index * 3000;
    APIINI::WriteINIString(SectionIni, QStringLiteral("Langue"), QString::number(index), FichierIni);
    // All ticks are cleared and one is set, because the entries are not an exclusive group. It
    // also restores the tick when the current language is clicked, which Qt has just removed.
    for (QAction* a : MnuLan) a->setChecked(false);
    MnuLan[index]->setChecked(true);
    // The standard dialogs speak the same language.
    if (!ui::ChargeTraductionsQt(index))
        ModGestionErr::EcritLog(QStringLiteral("Traduction des dialogues standard absente, langue ") +
                                QString::number(index));
    RechargeLangue();
}

void VOLYRA::RechargeLangue() {
    const QWidgetList fenetres = QApplication::topLevelWidgets();
    for (auto it = fenetres.crbegin(); it != fenetres.crend(); ++it) {
        QWidget* w = *it;
        // Windows are found by what they offer, not by type: one with a Charge_Langue() known to
        // Qt's meta-object system, as a slot or an invokable method, is reloaded. An ordinary
        // method of that name is passed over without a message.
        const int i = w->metaObject()->indexOfMethod("Charge_Langue()");
        if (i < 0) continue;
        try {
            // A direct call runs the method before invoke returns, so an exception from it lands
            // in the catch below; a queued call would run outside it.
            w->metaObject()->method(i).invoke(w, Qt::DirectConnection);
        } catch (...) {
            // A window whose captions fail keeps its own; the others are still reloaded.
        }
    }
}

void VOLYRA::Charge_Langue() {
    for (const Legende& l : Legendes) {
        const QString nom = QString::fromLatin1(l.nom);
        const QString texte = ModChaines::Chaine(l.item);
        // Seven characters single out "MnuLan0" to "MnuLan2", whose last digit is the index;
        // "MnuLangue" has nine and takes the normal path. The entries themselves are all named
        // "MnuLan", so a search by name could not tell them apart.
        if (nom.startsWith(QLatin1String("MnuLan")) && nom.size() == 7) {
            MnuLan[nom.back().digitValue()]->setText(texte);
            continue;
        }
        if (objectName() == nom) continue;
        // Several objects may carry the same name, so the text goes to all of them and not just to
        // the first.
        for (QObject* o : findChildren<QObject*>(nom)) ui::Forme::Legende(o, texte);
    }
}

// --- title block, pages, layout -----------------------------------------------------------------

void VOLYRA::AfficheTitreBloc(const QString& texte) {
    LblTitre->setText(texte);
}
void VOLYRA::AfficheStatut(const QString& texte) {
    Panel1->setText(texte);
}
void VOLYRA::AfficheSeparateurFichiers() {
    SeparateurFichiers->setVisible(true);
}

// The caption is the path itself, and it is also the key: the click opens it and EtatAvecFichier
// compares it with the slots. Changing the text for display would break both. Nothing here looks
// for an entry with the same path.
void VOLYRA::AjouteMenuFichier(const QString& chemin) {
    QAction* a = MnuFic->addAction(chemin);
    a->setObjectName(QStringLiteral("MnuFiles"));
    // The text is read at the click and passed as a separate string, so the path stays valid
    // during MnuFiles_Click even if the entry is dropped from the menu.
    connect(a, &QAction::triggered, this, [this, a] { MnuFiles_Click(a->text()); });
    MnuFiles.append(a);
}

void VOLYRA::CocheSecurite(bool coche) {
    // setChecked does not emit triggered, so setting the tick from code does not start
    // MnuFicSec_Click.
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
int VOLYRA::TailleTitre() const {
    return LblTitre->font().pointSize();
}
QStringList VOLYRA::MenusFichiers() const {
    QStringList out;
    for (const QAction* a : MnuFiles) out << a->text();
    return out;
}

void VOLYRA::OngMnu_Click(int pageQuittee) {
    const int page = OngMnu->currentIndex();
    // Disabling comes before enabling because both pages can be the same: at start-up pageCourante
    // already holds the new page, and the reverse order would leave it disabled.
    if (pageQuittee >= 0 && pageQuittee < 4) PicMnu[pageQuittee]->setEnabled(false);
    PicMnu[page]->setEnabled(true);
    pageCourante = page;
    SansErreur(QStringLiteral("VOLYRA.OngMnu_Click"), [this, page] {
        auto focus = [this](const char* nom) {
            auto* b = findChild<QPushButton*>(QString::fromLatin1(nom));
            // isEnabled also depends on the page around the button, which is why the page is
            // enabled before the focus is set. The answer false lets page 1 fall back from CmdNum
            // to CmdAfe.
            if (!b || !b->isEnabled()) return false;
            b->setFocus();
            return true;
        };
        if (page == 0) focus("CmdTable");
        if (page == 1 && !focus("CmdNum")) focus("CmdAfe");
        if (page == 2) focus("CmdVenListe");
    });
}

void VOLYRA::LblTitre_MouseUp(Qt::MouseButton bouton) {
    // The left button enlarges the title by 2 points while it is under 51, any other button
    // shrinks it by 2 while it is over 8. So 14 becomes 16, 50 becomes 52 and stays there, 9
    // becomes 7 and stays there. The size is written at each click and read back by Form_Load.
    SansErreur(QStringLiteral("VOLYRA.LblTitre_MouseUp"), [this, bouton] {
        QFont f = LblTitre->font();
        int taille = f.pointSize();
        if (bouton == Qt::LeftButton) {
            if (taille < 51) taille += 2;
        } else if (taille > 8) {
            taille -= 2;
        }
        f.setPointSize(taille);
        LblTitre->setFont(f);
        BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, CleRegistre, QStringLiteral("TailleTitre"),
                                           QString::number(taille));
    });
}

bool VOLYRA::eventFilter(QObject* objet, QEvent* event) {
    if (objet == LblTitre && event->type() == QEvent::MouseButtonRelease)
        LblTitre_MouseUp(static_cast<QMouseEvent*>(event)->button());
    // The event is passed on rather than swallowed, so the label still gets its own mouse release.
    return QMainWindow::eventFilter(objet, event);
}

void VOLYRA::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (isMinimized()) return;
    // FrameMenu belongs to no layout, so its size has to follow Fond by hand.
    FrameMenu->setGeometry(0, 0, Fond->width(), Fond->height());
}

// --- File menu ----------------------------------------------------------------------------------

void VOLYRA::MnuFicOuvre_Click() {
    // The windows are closed first: if one refuses, the method ends before the lock or the current
    // base has been touched.
    if (BaseOuverte && !fermeFenetres(QStringLiteral("l'ouverture d'une autre base"))) return;
    // Remembers whether the lock database was open on entry. After Ouvre this tells a lock opened
    // by this very attempt, which is released again if no base came with it, from one that was
    // there before.
    const bool verrou = DbLook.isOpen();
    if (MultiUtilisateur && verrou) {
        // The recordset is closed before the database it belongs to, here and in the two other
        // places.
        SansErreur(QStringLiteral("VOLYRA.MnuFicOuvre_Click"), [] { RsLook.Close(); });
        SansErreur(QStringLiteral("VOLYRA.MnuFicOuvre_Click"), [] { DbLook.Close(); });
    }
    CmDial.initDir = ModFonction::DossierExiste(MonDossierVoly) ? MonDossierVoly : MesDocumentsPerso;
    Ouvre();
    // Without a show database there is nothing to lock.
    if (!verrou && !BaseOuverte && DbLook.isOpen()) {
        SansErreur(QStringLiteral("VOLYRA.MnuFicOuvre_Click"), [] { RsLook.Close(); });
        SansErreur(QStringLiteral("VOLYRA.MnuFicOuvre_Click"), [] { DbLook.Close(); });
    }
    Etat(BaseOuverte);
}

// Leaves BaseOuverte true when a window refuses to close. Callers such as MnuFiles_Click and
// MnuFicParam1_Click must test it afterwards, since nothing is returned.
void VOLYRA::MnuFicFermer_Click() {
    if (!BaseOuverte) return;
    // No window may keep recordsets of a closed database.
    if (!fermeFenetres(QStringLiteral("la fermeture de la base"))) return;
    SansErreur(QStringLiteral("VOLYRA.MnuFicFermer_Click"), [] { FermeBase(); });
    if (MultiUtilisateur) {
        SansErreur(QStringLiteral("VOLYRA.MnuFicFermer_Click"), [] {
            if (RsLook.isOpen()) RsLook.Close();
        });
        SansErreur(QStringLiteral("VOLYRA.MnuFicFermer_Click"), [] {
            if (DbLook.isOpen()) DbLook.Close();
        });
    }
    // Set here whatever became of the closing steps above, so the rest of the program stops using
    // the base before the window changes its state.
    BaseOuverte = false;
    EtatSansFichier();
}

void VOLYRA::MnuFiles_Click(const QString& chemin) {
    if (MnuFicFermer->isEnabled()) MnuFicFermer_Click();
    if (BaseOuverte) return; // a window kept the database open
    // Init_Files takes no argument: the base to load is passed through this global, which must be
    // set first. Etat then shows whether it opened.
    NomBase = chemin;
    Init_Files();
    Etat(BaseOuverte);
}

void VOLYRA::MnuFicParam1_Click() {
    // The base is closed before the folders can be changed, and opened again afterwards under the
    // name the INI file then holds.
    MnuFicFermer_Click();
    if (BaseOuverte) return; // a window kept the database open
    frmParametrage(this).exec();
    NomBase = APIINI::GetINIString(QStringLiteral("Fichier"), kAucun);
    Init_Files();
    Etat(BaseOuverte);
}

void VOLYRA::MnuFicParam2_Click() {
    frmShortCut(this).exec();
}

void VOLYRA::MnuFicParam3_Click() {
    ModDefRegistre::DefRegistre(true);
    // Goes on to the folders dialog, which also closes and reopens the base, so that it is loaded
    // again under the settings now in force.
    MnuFicParam1_Click();
}

void VOLYRA::MnuFicPolice_Click() {
    try {
        // The dialog starts from the printing font in use. On cancel the method returns before any
        // global, title or setting has changed.
        QFont f(NomPolice);
        f.setPointSize(TaillePolice);
        if (!ui::dialogs().ChooseFont(f)) return;
        NomPolice = f.family();
        // Halves go to the even neighbour.
        TaillePolice = static_cast<int>(std::nearbyint(f.pointSizeF()));
        QFont titre = LblTitre->font();
        // Only the family goes to the title; its size belongs to the mouse clicks on it.
        titre.setFamily(NomPolice);
        LblTitre->setFont(titre);
        APIINI::WriteINIString(SectionIni, QStringLiteral("Police"), NomPolice, FichierIni);
        APIINI::WriteINIString(SectionIni, QStringLiteral("PoliceSize"), QString::number(TaillePolice),
                               FichierIni);
    } catch (...) {
        // ErreurCourante has to be asked from within the catch block, while the exception is still
        // being handled.
        const ModGestionErr::InfoErreur e = ModGestionErr::ErreurCourante();
        ModVOLYRA::Message(QStringLiteral("MnuFicPolice Erreur N° ") + QString::number(e.Number) +
                           QLatin1Char('\n') + e.Description);
    }
}

void VOLYRA::MnuFicPrinter_Click() {
    SansErreur(QStringLiteral("VOLYRA.MnuFicPrinter_Click"), [] { LancePrint(true); });
}

void VOLYRA::MnuFicMarge_Click() {
    QString saisie;
    if (!ui::dialogs().InputBox(QStringLiteral("Entrer une valeur de 0mm à 20mm"),
                                QStringLiteral("Marge Gauche pour les Impressions"),
                                QString::number(MargeGauche), saisie) ||
        saisie.isEmpty())
        return;
    // The margin is a setting of the show database: without one it has nowhere to be kept.
    if (!BaseOuverte) {
        ModVOLYRA::Message(
            QStringLiteral("Ouvrez d'abord une base de donnée : la marge est enregistrée avec elle."),
            ui::vbOKOnly | ui::vbExclamation);
        return;
    }
    SaisieMarge(saisie);
}

void VOLYRA::MnuFicPrm_Click() {
    if (!BaseOuverte) return;
    QString nom;
    if (!ui::dialogs().InputBox(QStringLiteral("Nom de l'association organisatrice de l'exposition"),
                                QStringLiteral("Nom de l'Association"), NomAssociation, nom))
        return;
    nom = nom.trimmed();
    // Only a name typed here, over the name the opening loaded (the box's default): another
    // station's name is kept, and told when this one typed one too. Nbr and On (several stations)
    // are never written back.
    const ValeursTables stocke = LitValeursTables(QStringLiteral("MP"), QStringLiteral("VOLYRA"));
    // The name as this station loaded it, with Nbr and On as they were read a moment ago. Those
    // two therefore match the record and only the name can count as changed.
    const ValeursTables chargee{NomAssociation, stocke.Nbr, stocke.On};
    // The same record as it is shown, with plain types: a null On is replaced by MultiUtilisateur.
    // The values written are taken from here.
    const ValeursTables montree{NomAssociation, stocke.Nbr.toDouble(),
                                stocke.On.isNull() ? MultiUtilisateur : stocke.On.toBool()};
    const QString avis =
        AvisEcarts(LignesEcarts(QStringLiteral("Nom de l'Association"),
                                EcritTablesDepuis(chargee, QStringLiteral("MP"), QStringLiteral("VOLYRA"),
                                                  nom, montree.Nbr.toDouble(), montree.On.toBool(), &montree),
                                {{QStringLiteral("Txt"), QStringLiteral("Nom")}}));
    // Read back rather than taken from the typed text: if another station's name was kept, the
    // title has to show that one. The message follows once the title is right.
    NomAssociation = LitTables(QStringLiteral("MP"), QStringLiteral("VOLYRA"), 0, nom).toString();
    AfficheTitre();
    if (!avis.isEmpty()) ModVOLYRA::Message(avis);
}

void VOLYRA::MnuHelpIndex_Click() {
    QString chemin =
        ModFonction::AjouteBackslash(qEnvironmentVariable("WinDir")) + QStringLiteral("Help/VOLYRA.Chm");
    // Without WinDir the first path would point to nowhere useful, so the copy in the program
    // folder is used; it is also the fallback when the first file does not exist.
    if (qEnvironmentVariable("WinDir").isEmpty() || !ModFonction::FichierExiste(chemin))
        chemin = ModFonction::AjouteBackslash(DossierPgm) + QStringLiteral("VOLYRA.Chm");
    if (!ModShellDoc::OuvreDocument(chemin, QStringLiteral("open")))
        ModVOLYRA::Message(QStringLiteral("Erreur"));
}

// --- end ----------------------------------------------------------------------------------------

void VOLYRA::closeEvent(QCloseEvent* event) {
    // The close button ends the whole program, just as the Quit entry and the Quit button do.
    FinProgramme();
    event->accept();
}

void VOLYRA::changeEvent(QEvent* event) {
    // ActivationChange arrives both when the window gains and when it loses the focus;
    // isActiveWindow keeps the first case. The title is then refreshed on return from another
    // window, which may have changed what it shows.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && BaseOuverte) AfficheTitre();
    QMainWindow::changeEvent(event);
}
