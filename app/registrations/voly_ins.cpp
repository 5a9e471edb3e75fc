/*
 * Lets the user pick a breeder, edit that breeder's registration, and save, delete or print it.
 * Choosing a name loads the registration into work tables, which Charge_Inscription2 then
 * displays. The line editor writes the work rows and the grid together, and CmdValide_Click
 * carries the whole to the main base. Comptes holds the line counts per cage type from which the
 * fees come, so a line added, changed or removed must adjust it before Calcul_Montant_Total runs.
 * FicheModifiee marks work not yet saved. CmdAnn_Click empties the work tables and brings the
 * breeder selection back.
 */
#include "app/registrations/voly_ins.h"

#include "app/registrations/impression.h"
#include "app/registrations/sauvegarde.h"
#include "core/app/impression.h"
#include "core/app/progression.h"
#include "platform/print/printer.h"

#include "core/app/etat.h"
#include "core/app/fin.h"
#include "core/app/formats.h"
#include "core/app/liens.h"
#include "core/app/message.h"
#include "core/app/saisie.h"
#include "core/app/sanserreur.h"
#include "core/app/tables.h"
#include "core/common/apiini.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QAction>
#include <QCloseEvent>
#include <QDate>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

using namespace VolyraRegistrations;
using ModGestionErr::EcritLog;
using ModVOLYRA::Db;
using ModVOLYRA::DbTravail;
using ui::Etiquette;
using ui::FiltreTouches;
using ui::Zone;

namespace {

// Also the prefix of the procedure titles given to the log and the error dialogs, so a failure
// reads for example Voly_Ins.CmbEle_Click.
const QString kNom = QStringLiteral("Voly_Ins");
using ModVOLYRA::Message;

// The steps of these handlers are not safe to run twice: any answer of the error dialog stops the
// handler.
bool garde(const QString& titre, const std::function<void()>& f) {
    // The result tells whether f ran to its end; enregistreLigne uses it to tell a step that threw
    // from a line that was refused.
    return ModVOLYRA::Garde(titre, f, ModVOLYRA::Reprise::Aucune);
}
// Background and text colours of a grid line whose second animal name is "ERREUR".
const QColor kRouge(255, 0, 0), kBlanc(255, 255, 255);

// A pair of options "Oui" (index 1) and "Non" (index 0) in their own frame.
QGroupBox* OuiNon(QWidget* parent, QAnyStringView nom, const QString& legende,
                  std::array<QRadioButton*, 2>& opt, int g, int h, const char* prefixe) {
    // The frame is what makes the pair exclusive: Qt radio buttons exclude each other among the
    // children of one parent, so two pairs placed directly in the editor would clear one another.
    QGroupBox* cadre = ui::Cadre(parent, nom, legende, g, h, 2100, 700);
    opt[1] = ui::Option(cadre, QString::fromLatin1(prefixe) + QStringLiteral("1"), QStringLiteral("Oui"), 120,
                        300, 800);
    opt[0] = ui::Option(cadre, QString::fromLatin1(prefixe) + QStringLiteral("0"), QStringLiteral("Non"),
                        1000, 300, 800);
    return cadre;
}

// Reads an amount from a box or a grid cell, with three results to keep apart: zero for an empty
// text, no value for a text that does not parse, the amount otherwise. The blanks used between
// thousands (ordinary, U+202F and U+00A0) are dropped first, so "1 250" is parsed as "1250".
std::optional<dao::Currency> Montant(const QString& texte) {
    QString t = texte;
    t.remove(QLatin1Char(' ')).remove(QChar(0x202F)).remove(QChar(0xA0));
    dao::Currency c;
    // Tested after the blanks are removed, so a box holding nothing but spaces counts as zero too.
    if (t.isEmpty()) return dao::Currency();
    if (!dao::Currency::parse(t, c)) return std::nullopt;
    return c;
}

// Display text of a database value, with a decimal comma for the numeric types handled below. Null
// gives an empty text, not "0", so a missing value stays blank in the grid.
QString Texte(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == qMetaTypeId<dao::Currency>())
        return v.value<dao::Currency>().toString().replace(QLatin1Char('.'), QLatin1Char(','));
    // A single-precision value has its own branch because, widened to double and printed with 15
    // digits as below, 0.1f would read 0,100000001490116.
    if (v.typeId() == QMetaType::Float)
        return ModFonction::TexteSimple(v.toFloat(), QLocale::c())
            .replace(QLatin1Char('.'), QLatin1Char(','));
    // Fifteen significant digits hide the binary tail of a double: the sum of 0.1 and 0.2 shows as
    // 0,3.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    return v.toString();
}

QString TexteMonnaie(const dao::Currency& c) {
    return c.toString().replace(QLatin1Char('.'), QLatin1Char(','));
}

// Runs `entree` at each focus entry and `sortie` when the focus leaves.
class Focus : public QObject {
public:
    // The watched widget is also the parent, so the filter is destroyed with it and the window has
    // nothing to release.
    Focus(QWidget* w, std::function<void()> entree, std::function<void()> sortie)
        : QObject(w), entree_(std::move(entree)), sortie_(std::move(sortie)) {}
    // An event filter runs before the widget handles the event itself. Returning false passes the
    // focus event on, so the widget's own focus behaviour is kept.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusIn && entree_) entree_();
        if (e->type() == QEvent::FocusOut && sortie_) sortie_();
        return false;
    }

private:
    // Either may be left empty: a std::function without a target tests false and is skipped.
    std::function<void()> entree_, sortie_;
};

// A label's text colour, through its palette: a style sheet would put every control of the window
// under the style-sheet style, slower to polish and to paint.
void Encre(QLabel* l, const QColor& c) {
    // Starts from the label's current palette, so the other colours stay as they were.
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

// Each call adds one more filter to the widget; a second call for the same widget would run both
// sets of callbacks rather than replace the first.
void AuFocus(QWidget* w, std::function<void()> entree, std::function<void()> sortie = {}) {
    w->installEventFilter(new Focus(w, std::move(entree), std::move(sortie)));
}

} // namespace

// The order matters: lieEditeur binds widgets that Dessine creates, and Form_Load fills them.
// charge_ is set last, so Charge does nothing until the first load is over.
Voly_Ins::Voly_Ins(QWidget* parent) : QWidget(parent) {
    Dessine();
    lieEditeur();
    Form_Load(true);
    charge_ = true;
}

// Repeats Form_Load without the steps reserved for the first opening. isVisibleTo looks at the
// frame's own state and not at whether the window is on screen, so a registration on display is
// protected even while the window is hidden.
void Voly_Ins::Charge() {
    // The constructor made the first load; a registration being edited keeps what it shows.
    if (!charge_ || Frame1->isVisibleTo(this) || !FrameCharge->isEnabled()) return;
    Form_Load(false);
}

Voly_Ins::~Voly_Ins() = default;

// Called when a function of Liens() is empty. It returns void, which lets a handler end with
// "return nonDisponible(...)" in one statement.
void Voly_Ins::nonDisponible(const QString& fenetre) {
    Message(QStringLiteral("La fenêtre ") + fenetre + QStringLiteral(" n'est pas disponible"),
            ui::vbExclamation);
}

// ---- Layout ------------------------------------------------------------------------------------

void Voly_Ins::Dessine() {
    // Positions given to ui::Forme are in twips, not pixels; positions read back from a widget
    // must go through ui::Twips before they are used with Deplace.
    ui::Forme(this).Fenetre(kNom, QStringLiteral("Gestion Inscription"), 13605, 14565);
    setFont(ui::PoliceQt({QStringLiteral("MS Sans Serif"), 8.25, true}, font()));
    // As the window toolkit draws a form's menu, the bar stands above the designed client area.
    Barre = new QMenuBar(this);
    ui::Forme::Nomme(Barre, "Barre");
    Client = new QWidget(this);
    ui::Forme::Nomme(Client, "Client");
    // Here the unit is the pixel. The designed controls are placed inside Client, so their
    // coordinates count from below the menu bar; resizeEvent keeps the same split.
    Client->setGeometry(0, Barre->sizeHint().height(), width(), height() - Barre->sizeHint().height());
    ui::Forme f(Client);
    Label1 = Etiquette(Client, QStringLiteral("Eleveur"), 120, 120, 975, 255, u"Label1");
    CmbEle = new ui::ListeSaisie(Client);
    f.Place(CmbEle, u"CmbEle", 1200, 120, 3615, 315);
    // Shares its place with CmbEle and Label1: AfficheEtat shows either the selection box or this
    // text.
    LblEleveur = Etiquette(Client, {}, 0, 0, 5775, 495, u"LblEleveur");
    Encre(LblEleveur, Qt::white);
    LblEleveur->hide();
    CmdAnimaux =
        f.Ajoute<QPushButton>(u"CmdAnimaux", 6000, 0, 3255, 345, QStringLiteral("&Maintenance Animaux"));
    CmdAnimaux->hide();
    FrameCharge = f.Ajoute<QGroupBox>(u"FrameCharge", 5040, 0, 4455, 2895,
                                      QStringLiteral("Gestion Liste Eleveur/Animaux"));
    {
        ui::Forme c(FrameCharge);
        // The index of an option is the load mode itself: 0 loads the whole lists, 1 searches from
        // the letters typed, 2 lists the registered breeders. That number is written to the INI
        // file, so changing the order would change the meaning of a stored choice.
        const QString legendes[] = {QStringLiteral("Chargement Tous au Démarage"),
                                    QStringLiteral("Chargement au Coup par Coup"),
                                    QStringLiteral("Uniquement Eleveur Inscris")};
        for (int i = 0; i < 3; ++i)
            OptCharge[i] = c.Ajoute<QRadioButton>(QStringLiteral("OptCharge%1").arg(i), 240, 600 + 480 * i,
                                                  3015, 195 + 60, legendes[i]);
        CmdListe = c.Ajoute<QPushButton>(u"CmdListe", 120, 2280, 3495, 495,
                                         QStringLiteral("Imprimer toutes les Inscriptions"));
    }
    Frame1 = f.Ajoute<QGroupBox>(u"Frame1", 120, 480, 11325, 5895);
    Frame1->hide();
    {
        ui::Forme c(Frame1);
        LblTitre = c.Ajoute<QLabel>(u"LblTitre", 120, 240, 3135, 375, {},
                                    ui::Police{QStringLiteral("Arial"), 15, true, false, true});
        Encre(LblTitre, QColor(0xC0, 0x00, 0xC0));
        CmdAnn = c.Ajoute<QPushButton>(u"CmdAnn", 4320, 360, 900, 435 - 200, QStringLiteral("&Annuler"));
        CmdPrint = c.Ajoute<QPushButton>(u"CmdPrint", 5280, 360, 900, 235, QStringLiteral("&Imprimer"));
        CmdPrint->hide();
        CmdDelete = c.Ajoute<QPushButton>(u"CmdDelete", 6240, 360, 1000, 235, QStringLiteral("&Supprimer"));
        CmdNew = c.Ajoute<QPushButton>(u"CmdNew", 7320, 360, 1000, 235, QStringLiteral("&Nouveau"));
        CmdCopie = c.Ajoute<QPushButton>(u"CmdCopie", 8400, 360, 900, 235, QStringLiteral("&Copie"));
        CmdValide = c.Ajoute<QPushButton>(u"CmdValide", 9360, 360, 900, 235, QStringLiteral("&Valider"));
        // Summary per cage type with a last row for the total. Calcul_Montant_Total fills it from
        // Comptes; nothing is read back from it as an amount.
        GridType = new ui::GrilleFlex(Frame1);
        c.Place(GridType, u"GridType", 120, 600, 4000, 2655);
        CmdEle = c.Ajoute<QPushButton>(u"CmdEle", 4320, 840, 1900, 375, QStringLiteral("Fiche Eleveur"));
        CmdMemoEleveur =
            c.Ajoute<QPushButton>(u"CmdMemoEleveur", 6360, 840, 1900, 375, QStringLiteral("Mémo éleveur"));
        Tab1 = c.Ajoute<QTabWidget>(u"Tab1", 4440, 1320, 5535, 2055);
        // Row 0 holds the captions and each further row one registration line. The row carries the
        // id of its work row in the column given by ColonneCageID(), which is how the handlers get
        // from the grid to the work table.
        Grid = new ui::GrilleFlex(Frame1);
        c.Place(Grid, u"Grid", 0, 3360, 9945, 2055);
        Grid->setToolTip(QStringLiteral(
            "Pour supprimer une ligne utilisez le menu grille, ou le raccourçi clavier Ctrl+S"));
    }
    // The pages are created without a parent; addTab hands them to Tab1, which then owns them.
    auto* p0 = new QWidget;
    auto* p1 = new QWidget;
    auto* p2 = new QWidget;
    // Tab1_DblClick picks the box to focus by tab index, so its array must follow this order.
    Tab1->addTab(p0, QStringLiteral("Prix/Paiement"));
    Tab1->addTab(p1, QStringLiteral("Texte/Expedition"));
    Tab1->addTab(p2, QStringLiteral("Nbr de Caisse"));
    Etiquette(p0, QStringLiteral("Prix Perçu"), 120, 120, 1400, 255);
    TxtPrP = Zone(p0, u"TxtPrP", 1600, 120, 1200, 315);
    Etiquette(p0, QStringLiteral("Don/Inscr."), 120, 480, 1400, 255);
    TxtDon = Zone(p0, u"TxtDon", 1600, 480, 1200, 315);
    LblValeur = Etiquette(p0, QStringLiteral("Valeur"), 120, 840, 1400, 255, u"LblValeur");
    TxtValeur = Zone(p0, u"TxtValeur", 1600, 840, 1200, 315);
    Etiquette(p0, QStringLiteral("Code Devise"), 120, 1200, 1400, 255);
    CmbDevise[0] = ui::Forme(p0).Ajoute<QComboBox>(u"CmbDevise0", 1600, 1200, 2500, 315);
    Etiquette(p0, QStringLiteral("Prix Du :"), 3000, 120, 1100, 255);
    LblPrD = Etiquette(p0, QStringLiteral("0"), 4100, 120, 1300, 255, u"LblPrD");
    Etiquette(p0, QStringLiteral("Prix Total :"), 3000, 480, 1100, 255);
    LblPrT = Etiquette(p0, QStringLiteral("0"), 4100, 480, 1300, 255, u"LblPrT");
    Etiquette(p1, QStringLiteral("Texte Libre"), 120, 120, 1400, 255);
    TxtTxt = Zone(p1, u"TxtTxt", 1600, 120, 3000, 315, 30);
    Etiquette(p1, QStringLiteral("Groupage"), 120, 480, 1400, 255);
    CmbGrp = new ui::ListeSaisie(p1);
    ui::Forme(p1).Place(CmbGrp, u"CmbGrp", 1600, 480, 3000, 315);
    Etiquette(p1, QStringLiteral("Mode Envoi"), 120, 840, 1400, 255);
    CmbMode[0] = ui::Forme(p1).Ajoute<QComboBox>(u"CmbMode0", 1600, 840, 3000, 315);
    Etiquette(p1, QStringLiteral("Mode Retour"), 120, 1200, 1400, 255);
    CmbMode[1] = ui::Forme(p1).Ajoute<QComboBox>(u"CmbMode1", 1600, 1200, 3000, 315);
    Etiquette(p2, QStringLiteral("Nbr Caisse"), 120, 120, 1400, 255);
    TxtNbCaisse = Zone(p2, u"TxtNbCaisse", 1600, 120, 1200, 315);
    Etiquette(p2, QStringLiteral("Nbr Cage"), 120, 480, 1400, 255);
    LblNbCage = Etiquette(p2, QStringLiteral("0"), 1600, 480, 1200, 255, u"LblNbCage");
    LblIns = Etiquette(p2, {}, 120, 840, 5000, 255, u"LblIns");

    // The line editor, laid over the registration. It is a child of Client like Frame1 and is
    // created later, so Qt stacks it above; the filled background keeps Frame1 from showing
    // through.
    Frame3 = f.Ajoute<QGroupBox>(u"Frame3", 3700, 350, 7095, 7095, QStringLiteral("Gratuit"));
    Frame3->setAutoFillBackground(true);
    Frame3->hide();
    {
        QWidget* p = Frame3;
        ui::Forme c(p);
        Etiquette(p, QStringLiteral("Animal"), 120, 360, 1000, 255);
        CmbAni = new ui::ListeSaisie(p);
        c.Place(CmbAni, u"CmbAni", 1200, 300, 5700, 315);
        Etiquette(p, QStringLiteral("ou Code"), 120, 760, 1000, 255);
        TxtCode = Zone(p, u"TxtCode", 1200, 720, 1000, 315, 6);
        CmdRecherche =
            c.Ajoute<QPushButton>(u"CmdRecherche", 2300, 690, 1200, 375, QStringLiteral("Recherche"));
        LblRace = Etiquette(p, {}, 3600, 760, 3300, 255, u"LblRace");
        LblNom = Etiquette(p, {}, 1200, 1100, 5700, 495, u"LblNom");
        Etiquette(p, QStringLiteral("Taille Cage"), 120, 1720, 1000, 255);
        CmbTaille = c.Ajoute<QComboBox>(u"CmbTaille", 1200, 1680, 2500, 315);
        // Free text is needed because SelectTaille writes a size code that is absent from the
        // list. NoInsert keeps Enter from adding such a text to the entries.
        CmbTaille->setEditable(true);
        CmbTaille->setInsertPolicy(QComboBox::NoInsert);
        Etiquette(p, QStringLiteral("Prix Vente"), 3800, 1720, 1100, 255);
        TxtPrv = Zone(p, u"TxtPrv", 5000, 1680, 1200, 315);
        LblNCage[0] = Etiquette(p, QStringLiteral("Numero de Cage = "), 120, 2120, 1700, 255, u"LblNCage0");
        LblNCage[1] = Etiquette(p, {}, 1850, 2120, 1000, 255, u"LblNCage1");
        // Shown by Charge_Inscription2 once the cages have been numbered; before that a line has
        // no number to display.
        LblNCage[0]->hide();
        LblNCage[1]->hide();
        Etiquette(p, QStringLiteral("Type Cage"), 120, 2520, 1000, 255);
        CmbType = c.Ajoute<QComboBox>(u"CmbType", 1200, 2480, 2500, 315);
        Etiquette(p, QStringLiteral("Code Devise"), 3800, 2520, 1100, 255)->hide();
        // Follows CmbDevise[0] and is not a choice of its own: the currency belongs to the whole
        // registration, so this box and its caption stay hidden.
        CmbDevise[1] = c.Ajoute<QComboBox>(u"CmbDevise1", 5000, 2480, 1900, 315);
        CmbDevise[1]->hide();
        CmbDevise[1]->setEnabled(false);
        LblCollec = Etiquette(p, QStringLiteral("N° Collection :"), 120, 2920, 1500, 255, u"LblCollec");
        TxtNCollec = Zone(p, u"TxtNCollec", 1700, 2880, 800, 315);
        CmdDefaut = c.Ajoute<QPushButton>(u"CmdDefaut", 3800, 2880, 1500, 375, QStringLiteral("par Defaut"));
        OuiNon(p, u"FrameGrt", QStringLiteral("Gratuit"), OptGrt, 120, 3400, "OptGrt");
        OuiNon(p, u"FrameJeune", QStringLiteral("Jeune"), OptJeune, 2400, 3400, "OptJeune");
        OuiNon(p, u"FrameGPE", QStringLiteral("G.P.E"), OptGPE, 4680, 3400, "OptGPE");
        FrameLier =
            OuiNon(p, u"FrameLier", QStringLiteral("Retour aprés Validation"), OptLier, 120, 4300, "OptLier");
        ui::Forme::Deplace(FrameLier, 120, 4300, 3000, 700);
        // By default a validated new line closes the editor; at Non the editor goes on with
        // another new line.
        OptLier[1]->setChecked(true);
        CmdBague = c.Ajoute<QPushButton>(u"CmdBague", 120, 5300, 1200, 435, QStringLiteral("Bague"));
        CmdAnn2 = c.Ajoute<QPushButton>(u"CmdAnn2", 3000, 5300, 1500, 435, QStringLiteral("&Annuler"));
        CmdValide2 = c.Ajoute<QPushButton>(u"CmdValide2", 4700, 5300, 1500, 435, QStringLiteral("&Valider"));
        CmdValide2->setDefault(true);
        // Gives the window the mouse events of the frame's bare surface, by which the user drags
        // the editor.
        Frame3->installEventFilter(this);
    }
    CmdFermer = f.Ajoute<QPushButton>(u"CmdFermer", 6600, 6120, 1335, 615, QStringLiteral("&Fermer"));
    CmdQuit = f.Ajoute<QPushButton>(u"CmdQuit", 8280, 6120, 1335, 615, QStringLiteral("&Quitter"));

    // The same menu serves twice: in the bar and as the context menu of the grid.
    MnuGrille = new QMenu(QStringLiteral("Grille"), this);
    MnuGrille->setObjectName(QStringLiteral("MnuGrille"));
    MnuGriAdd = MnuGrille->addAction(QStringLiteral("Ajout Ligne"));
    MnuGriAdd->setObjectName(QStringLiteral("MnuGriAdd"));
    MnuGriAdd->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    MnuGriDel = MnuGrille->addAction(QStringLiteral("Suppression Ligne"));
    MnuGriDel->setObjectName(QStringLiteral("MnuGriDel"));
    MnuGriDel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // The actions are added to the window as well as to the menu, so Ctrl+A and Ctrl+S work while
    // the menu is closed. For the same reason greying the menu is not enough, and the actions have
    // to be disabled one by one.
    for (QAction* a : {MnuGriAdd, MnuGriDel}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    Barre->addMenu(MnuGrille);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in the coordinates of its viewport, hence the mapping
    // through viewport() and not through Grid itself.
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { MnuGrille->popup(Grid->viewport()->mapToGlobal(p)); });

    // Events.
    for (int i = 0; i < 3; ++i)
        connect(OptCharge[i], &QRadioButton::clicked, this, [this, i] { OptCharge_Click(i); });
    // A choice from the list or Enter, once: the load hides the box, which then loses the focus.
    CmbEle->Choix = [this] { CmbEle_Click(); };
    CmbEle->EntreeChoisit = true;
    CmbEle->DropDown = [this] { CmbEle_DropDown(); };
    CmbGrp->DropDown = [this] { CmbGrp_DropDown(); };
    CmbAni->DropDown = [this] { CmbAni_DropDown(); };
    // activated is sent for a choice made by the user, not for setCurrentIndex. TxtCode_DblClick
    // can therefore select the race in this box without the two handlers calling each other in a
    // loop.
    connect(CmbAni, &QComboBox::activated, this, [this] { CmbAni_Click(); });
    // On entry the race already chosen is noted in CodeAniCourant; CmbAni_LostFocus compares with
    // it, so passing through the box without a new choice causes no lookup.
    AuFocus(
        CmbAni,
        [this] {
            if (CmbAni->lineEdit()) CmbAni->lineEdit()->selectAll();
            if (CmbAni->currentIndex() >= 0)
                CodeAniCourant = QString::number(CmbAni->currentData().toLongLong());
        },
        [this] { CmbAni_LostFocus(); });
    // Enter, Escape and the double click in this box are treated in eventFilter.
    TxtCode->installEventFilter(this);
    // textChanged is also sent for setText, so a six-character code is looked up whether it is
    // typed, pasted or written by CmbAni_Click, CmdRecherche_Click or the editor's bindings.
    connect(TxtCode, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.size() == 6) TxtCode_DblClick();
    });
    FiltreTouches(TxtCode, [](int& k) { return ModVOLYRA::FiltreChiffre(k); });
    // The kit's boxes select their text on focus; leaving the code box looks the race up.
    AuFocus(TxtCode, {}, [this] {
        if (TxtCode->text().size() == 6) TxtCode_DblClick();
    });
    // Builds the focus-out handler of one amount box. The text is rewritten when ControleNumerique
    // changes it, and affiche tells whether the box enters the total. Nothing is done during
    // closing or for a hidden box, which can also lose the focus.
    const auto montantQuitte = [this](QLineEdit* z, bool affiche) {
        return [this, z, affiche] {
            if (fermeture_ || !z->isVisible()) return;
            const QString t = ModVOLYRA::ControleNumerique(z->text());
            if (t != z->text()) z->setText(t);
            if (affiche) AfficheMontant(PrixDu);
        };
    };
    for (QLineEdit* z : {TxtDon, TxtValeur, TxtPrP, TxtNbCaisse, TxtPrv, TxtNCollec}) {
        FiltreTouches(z, [](int& k) { return ModVOLYRA::FiltreNumDecimal(k); });
        // The donation and the value are the two boxes that AfficheMontant adds to the price due,
        // so leaving one of them refreshes the total.
        const bool affiche = z == TxtDon || z == TxtValeur;
        // The collection number gets the key filter alone; its range is checked in
        // enregistreLigne.
        if (z != TxtNCollec) AuFocus(z, {}, montantQuitte(z, affiche));
    }
    for (int i = 0; i < 2; ++i)
        connect(CmbDevise[i], &QComboBox::activated, this, [this, i] { CmbDevise_Click(i); });
    Tab1->tabBar()->installEventFilter(this);
    connect(MnuGriAdd, &QAction::triggered, this, [this] { MnuGriAdd_Click(); });
    connect(MnuGriDel, &QAction::triggered, this, [this] { MnuGriDel_Click(); });
    connect(CmdCopie, &QPushButton::clicked, this, [this] { CmdCopie_Click(); });
    connect(CmdDefaut, &QPushButton::clicked, this, [this] { CmdDefaut_Click(); });
    connect(CmdBague, &QPushButton::clicked, this, [this] { CmdBague_Click(); });
    connect(CmdEle, &QPushButton::clicked, this, [this] { CmdEle_Click(); });
    connect(CmdMemoEleveur, &QPushButton::clicked, this, [this] { CmdMemoEleveur_Click(); });
    connect(CmdAnimaux, &QPushButton::clicked, this, [this] { CmdAnimaux_Click(); });
    connect(CmdRecherche, &QPushButton::clicked, this, [this] { CmdRecherche_Click(); });
    connect(CmdValide, &QPushButton::clicked, this, [this] { CmdValide_Click(); });
    connect(CmdAnn, &QPushButton::clicked, this, [this] { CmdAnn_Click(); });
    connect(CmdDelete, &QPushButton::clicked, this, [this] { CmdDelete_Click(); });
    // Goes through closeEvent, where the user is asked about unsaved work.
    connect(CmdFermer, &QPushButton::clicked, this, [this] { close(); });
    connect(CmdQuit, &QPushButton::clicked, this, [] { ModVOLYRA::FinProgramme(); });

    connect(CmdPrint, &QPushButton::clicked, this, [this] { CmdPrint_Click(); });
    connect(CmdListe, &QPushButton::clicked, this, [this] { CmdListe_Click(); });
}

// ---- Set-up ------------------------------------------------------------------------------------

void Voly_Ins::Form_Load(bool premiere) {
    // Loads the window as a list of steps run in order: the parameters come before the lists and
    // the fee grid built from them, and the work base before the recovery that reads it. premiere
    // reserves the editor's position, the stored load mode, the opening of the work base and the
    // recovery for the first call. arret, set when the parameters cannot be used, turns the
    // remaining steps into no-ops.
    bool arret = false;
    const std::vector<ModGestionErr::Etape> etapes = {
        [this] {
            TxtCode->clear();
            // Released near the end of the steps, so the box stays locked if the parameters cannot
            // be used.
            CmbEle->setEnabled(false);
        },
        [this, premiere] {
            if (!premiere) return; // the editor stays where the user put it
            bool okG = false, okH = false;
            const int g =
                APIINI::GetINIString(QStringLiteral("InscriptionFrame3Left"), QStringLiteral("3700"))
                    .toInt(&okG);
            const int h = APIINI::GetINIString(QStringLiteral("InscriptionFrame3Top"), QStringLiteral("350"))
                              .toInt(&okH);
            // A failed toInt returns 0; without this test a damaged INI value would quietly put
            // the editor in the top left corner.
            if (!okG || !okH) throw ModGestionErr::Erreur(13, QStringLiteral("Type incompatible"));
            ui::Forme::Deplace(Frame3, g, h, 7095, 7095);
        },
        [this, &arret] {
            const QString m = LitParametres(Db, Param);
            // A non-empty text is the reason for the refusal. It is shown, and the steps that
            // would read Param are skipped.
            if (!m.isEmpty()) {
                Message(m, ui::vbOKOnly);
                arret = true;
            }
        },
        [this] {
            ui::Forme::Deplace(FrameCharge, 5040, 0, 4455, 2895);
            MnuGrille->setEnabled(false);
            for (QAction* a : {MnuGriAdd, MnuGriDel}) a->setEnabled(false);
            LblNom->clear();
            LblCollec->setVisible(ModVOLYRA::CtrlCollec);
            TxtNCollec->setVisible(ModVOLYRA::CtrlCollec);
        },
        [this, premiere] {
            // The load mode chosen in the open window is written to the INI file when it closes.
            if (premiere) {
                bool ok = false;
                ModeChargement =
                    APIINI::GetINIString(QStringLiteral("ChargeEleveur"), QStringLiteral("2")).toInt(&ok);
                if (!ok) throw ModGestionErr::Erreur(13, QStringLiteral("Type incompatible"));
                // Keeps the index inside the three options: a stored 7 becomes mode 0 instead of
                // reading past OptCharge on the next statement.
                if (ModeChargement < 0 || ModeChargement > 2) ModeChargement = 0;
            }
            // setChecked does not send clicked, so the handler is called by hand to load the lists
            // of this mode.
            OptCharge[ModeChargement]->setChecked(true);
            OptCharge_Click(ModeChargement);
        },
        [this] {
            for (QComboBox* c : CmbDevise) {
                c->clear();
                c->addItems(Param.devises);
                // Qt selects the first entry when items are added to an empty combo box; -1 puts
                // it back to no choice.
                c->setCurrentIndex(-1);
            }
            CmbTaille->clear();
            CmbTaille->addItems(Param.tailles);
            CmbTaille->setCurrentIndex(-1);
            for (QComboBox* c : CmbMode) {
                c->clear();
                // The mode number travels as item data: Charge_Inscription2 finds the entry by it
                // and Saisie reads it back, so the displayed name plays no part.
                for (const auto& m : Param.modes) c->addItem(m.nom, m.numero);
                c->setCurrentIndex(-1);
            }
        },
        [this] {
            // The grid has a caption row, one row per type and a total row: with 3 types, row 0,
            // rows 1 to 3 and row 4. CmbType is filled in the same order, so its index is the
            // 0-based slot used by Comptes and Param.tarif.types, while the grid row is that slot
            // plus 1.
            const int n = static_cast<int>(Param.tarif.types.size());
            ui::EnteteGrille(GridType, ColonnesType);
            GridType->SetRows(n + 2);
            CmbType->clear();
            for (int k = 1; k <= n; ++k) {
                GridType->SetTextMatrix(k, TypeNom, Param.tarif.types[static_cast<size_t>(k - 1)].nom);
                CmbType->addItem(GridType->TextMatrix(k, TypeNom));
            }
            GridType->SetTextMatrix(n + 1, TypeNom, QStringLiteral("Total"));
            for (int c = 0; c < 3; ++c) {
                auto& cel = GridType->Modele()->CelluleModifiable(n + 1, c);
                cel.fond = QColor(0xFF, 0xFF, 0xC0);
            }
            // The cells were altered in place just above, so the range concerned is announced: row
            // n + 1, columns 0 to 2.
            GridType->Modele()->Change(n + 1, 0, n + 1, 2);
            GridType->SetFixedCols(1);
            // One entry per cage type, indexed by slot. ChangeCompte ignores a slot outside this
            // size.
            Comptes.assign(static_cast<size_t>(n), {});
            TotalType.assign(static_cast<size_t>(n), {});
        },
        [this] {
            CmbEle->setCurrentText(QString());
            CmbEle->setEnabled(true);
            ChargementComplet = true;
            LblValeur->setText(ModVOLYRA::ValeurTexte);
            LblValeur->setVisible(ModVOLYRA::ValeurActive);
            TxtValeur->setVisible(ModVOLYRA::ValeurActive);
        },
        [premiere] {
            // Must precede the recovery step, which queries DbTravail.
            if (premiere && !PrepareTravail())
                throw ModGestionErr::Erreur(3024, QStringLiteral("Base de travail non ouverte"));
        },
        [this, premiere] {
            if (!premiere) return;
            // A registration left in the work tables by an edit that never ended comes back as it was.
            const std::optional<int32_t> code = InscriptionEnCours(DbTravail);
            // Nothing pending is the ordinary case: the window then opens on the breeder
            // selection.
            if (!code) return;
            const std::optional<Eleveur> e = EleveurParCode(Db, *code);
            if (!e) throw ModGestionErr::Erreur(3021, QStringLiteral("Aucun enregistrement en cours."));
            // Both are set before the display: the code selects the rows to show, and the
            // membership decides which lines count as reduced.
            EleveurMembre = e->membre;
            CodeEleCourant = e->code;
            CmbEle->setCurrentText(e->nom);
            // Charge_Inscription1 is left out on purpose: it fills the work tables from the main
            // base, whereas here they already hold the typed work to bring back.
            Charge_Inscription2();
            // What came back is saved nowhere yet: closing asks again before the work tables are emptied.
            FicheModifiee = true;
        },
    };
    // The flag is raised by one of the steps themselves, so it has to be tested when each step
    // runs and not while this list is built. The step is captured by copy, as the loop variable is
    // gone by then.
    std::vector<ModGestionErr::Etape> avecArret;
    for (const auto& e : etapes)
        avecArret.push_back([&arret, e] {
            if (!arret) e();
        });
    if (!ModGestionErr::Etapes(kNom + QStringLiteral(".Form_Load"), avecArret)) ui::PointeurNormal();
    if (premiere) setWindowState(windowState() | Qt::WindowMaximized);
}

void Voly_Ins::paintEvent(QPaintEvent*) {
    // The window's green ground, under the client area and its controls.
    QPainter(this).fillRect(rect(), QColor(0x00, 0x80, 0x00));
}

void Voly_Ins::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ui::PointeurNormal();
}

// Three separately guarded parts follow: the question and the save, the fate of the work tables,
// then the INI file. An error in one does not prevent the next. The event is accepted at the end
// in each case, so closing cannot be called off from here.
void Voly_Ins::closeEvent(QCloseEvent* event) {
    // Read by the focus-out handlers of the amount boxes, which then leave the texts alone while
    // the window goes away.
    fermeture_ = true;
    // A save asked for here and refused by its checks (or failed) keeps the work tables: the next
    // opening of the window on this station brings the registration back with all that was typed.
    bool garder = false;
    ModVOLYRA::SansErreur(kNom + QStringLiteral(".Form_Unload"), [this, &garder] {
        if (FicheModifiee) {
            const int r =
                Message(QStringLiteral("Cette fiche n'est pas sauvegardée\r\nVoulez-vous le Faire ?"),
                        ui::vbQuestion | ui::vbYesNo);
            // CmdValide_Click returns false for a refused check as well as for a failed save, and
            // both keep the work. Answering No leaves garder false, so the work tables are emptied
            // below.
            if (r == ui::vbYes && !CmdValide_Click()) {
                garder = true;
                Message(QStringLiteral("L'inscription n'est pas sauvegardée : elle sera reprise à la "
                                       "prochaine ouverture de la Gestion Inscription sur ce poste"),
                        ui::vbExclamation);
            }
        }
        FicheModifiee = false;
    });
    ModVOLYRA::SansErreur(kNom + QStringLiteral(".Form_Unload"), [this, garder] {
        // If the work base was not opened there is nothing to empty or to keep.
        if (!ModVOLYRA::TravailOuvert) return;
        if (!garder) {
            VideTravail(DbTravail);
            return;
        }
        // The header as typed stays with the lines, for the next opening.
        GardeEntete(Db, DbTravail, Saisie());
    });
    ModVOLYRA::SansErreur(kNom + QStringLiteral(".Form_Unload"), [this] {
        APIINI::WriteINIString(SectionIni, QStringLiteral("ChargeEleveur"), QString::number(ModeChargement),
                               FichierIni);
        // Converted from pixels to twips, the unit in which Form_Load hands the position back to
        // Deplace.
        const QRect r = Frame3->geometry();
        APIINI::WriteINIString(SectionIni, QStringLiteral("InscriptionFrame3Left"),
                               QString::number(ui::Twips(r.x())), FichierIni);
        APIINI::WriteINIString(SectionIni, QStringLiteral("InscriptionFrame3Top"),
                               QString::number(ui::Twips(r.y())), FichierIni);
    });
    event->accept();
}

void Voly_Ins::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A minimized window has no useful size to lay the controls out in.
    if (isMinimized()) return;
    const int barre = Barre->sizeHint().height();
    Barre->setGeometry(0, 0, width(), barre);
    Client->setGeometry(0, barre, width(), std::max(height() - barre, 1));
    // The layout stops shrinking at 9780 by 7245 twips: in a smaller window the controls are cut
    // off at the edge instead of sliding over one another.
    const int H = std::max(ui::Twips(Client->height()), 7245);
    const int W = std::max(ui::Twips(Client->width()), 9780);
    const auto t = [](QWidget* w) { return ui::Twips(w->y()); };
    const int hautBouton = ui::Twips(CmdFermer->height());
    const int haut = H - hautBouton - 100;
    // Leaves room under the frame for the two bottom buttons. With H at 7245 and a button height
    // of 615, the buttons start at 6530; the frame, starting at 480, is 5765 high and ends at
    // 6245.
    const int hFrame1 = H - t(Frame1) - 1000;
    ui::Forme::Deplace(Frame1, ui::Twips(Frame1->x()), t(Frame1), W, hFrame1);
    // The floor of 1 keeps the grid's height positive if the frame leaves it no room.
    ui::Forme::Deplace(Grid, ui::Twips(Grid->x()), t(Grid), W - 200, std::max(hFrame1 - t(Grid), 1));
    // The buttons are placed from the right edge. With W at 9780, Quitter starts at 8345 and
    // Fermer at 6810, which leaves 200 between them.
    const int gQuit = W - 1335 - 100;
    ui::Forme::Deplace(CmdQuit, gQuit, haut, 1335, 615);
    ui::Forme::Deplace(CmdFermer, gQuit - 1335 - 200, haut, 1335, 615);
}

// Handles the objects on which Dessine installed the window as filter: the editor frame, the code
// box and the tab bar. Returning true keeps the event from the object, false lets it through.
bool Voly_Ins::eventFilter(QObject* objet, QEvent* event) {
    if (objet == Frame3) {
        // Only the mouse cases are mouse events.
        const auto souris = [event] { return static_cast<QMouseEvent*>(event)->position().toPoint(); };
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            deplaceCadre_ = true;
            Frame3->setCursor(Qt::SizeAllCursor);
            // The point where the frame was grabbed, in the frame's own coordinates. As the frame
            // follows the pointer, this stays the reference during the whole drag.
            depart_ = souris();
            return true;
        case QEvent::MouseMove:
            if (deplaceCadre_) {
                const QPoint p = souris();
                // The frame moves by the distance between the pointer and the grab point. Grabbed
                // at (20, 10) with the pointer now at (35, 14), a frame at (100, 50) goes to (115,
                // 54).
                int g = Frame3->x() - (depart_.x() - p.x());
                int h = Frame3->y() - (depart_.y() - p.y());
                // The right and bottom edges are held inside Client first. The minimum of 1 for
                // left and top is applied last, so it wins when the frame is larger than Client
                // and the top left corner stays reachable.
                if (Frame3->width() + g > Client->width()) g = Client->width() - Frame3->width();
                if (Frame3->height() + h > Client->height()) h = Client->height() - Frame3->height();
                Frame3->move(std::max(g, 1), std::max(h, 1));
            }
            return true;
        case QEvent::MouseButtonRelease:
            deplaceCadre_ = false;
            Frame3->unsetCursor();
            return true;
        default:
            return false;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        const bool entree = k == Qt::Key_Return || k == Qt::Key_Enter;
        // Consumed here, so Enter starts the search and goes no further.
        if (objet == TxtCode && entree) {
            TxtCode_DblClick();
            return true;
        }
        // Escape in a filtered box of the editor, such as TxtCode, cancels the line just as the
        // Annuler button does.
        if (k == Qt::Key_Escape && Frame3->isVisible() &&
            Frame3->isAncestorOf(qobject_cast<QWidget*>(objet))) {
            CmdAnn2_Click();
            return true;
        }
    }
    // The double click is not consumed: the box and the tab bar still give it their usual
    // treatment.
    if (objet == TxtCode && event->type() == QEvent::MouseButtonDblClick) TxtCode_DblClick();
    if (objet == Tab1->tabBar() && event->type() == QEvent::MouseButtonDblClick) Tab1_DblClick();
    return false;
}

void Voly_Ins::Tab1_DblClick() {
    // One box per tab, in tab order. The clamp turns the -1 of a tab widget without a current page
    // into 0, which keeps the index inside the array.
    QLineEdit* premiers[] = {TxtPrP, TxtTxt, TxtNbCaisse};
    premiers[std::clamp(Tab1->currentIndex(), 0, 2)]->setFocus();
}

// ---- Load modes and lists ----------------------------------------------------------------------

void Voly_Ins::OptCharge_Click(int index) {
    ModVOLYRA::SansErreur(kNom + QStringLiteral(".OptCharge_Click"), [this, index] {
        EcritLog(QStringLiteral("OptCharge_Click Index=%1").arg(index));
        // Charge_Inscription2 disables the frame while a registration is on display. A call made
        // then puts the button of the current mode back and leaves the lists alone.
        if (!FrameCharge->isEnabled()) {
            if (index == ModeChargement) return;
            EcritLog(QStringLiteral("OptCharge_Click : Rétablissement Index à %1").arg(ModeChargement));
            OptCharge[ModeChargement]->setChecked(true);
            return;
        }
        // Stored before the lists are loaded, and kept even if the load finds nothing: the
        // drop-down handlers choose their behaviour by it and closeEvent writes it to the INI
        // file.
        ModeChargement = index;
        if (index == 0) Charge_Liste();
        // Mode 1 has no branch here: its names are searched by CmbEle_DropDown from the letters
        // typed.
        if (index == 2) {
            EcritLog(QStringLiteral("Charge liste éleveurs inscrits"));
            ui::Sablier s;
            const QStringList noms = ListeInscrits(Db);
            if (noms.isEmpty()) {
                // The hourglass object s lives until the end of the block, so the pointer is
                // restored by hand before the message waits for the user. The box keeps its former
                // entries.
                ui::PointeurNormal();
                Message(QStringLiteral("Aucun Eleveur inscrit"));
                return;
            }
            CmbEle->clear();
            CmbEle->addItems(noms);
            CmbEle->setCurrentIndex(-1);
        }
        CmbEle->setFocus();
    });
}

void Voly_Ins::Charge_Liste() {
    garde(kNom + QStringLiteral(".Charge_Liste"), [this] {
        EcritLog(QStringLiteral("Charge listes éleveurs et animaux (complete)"));
        ui::Sablier s;
        const QStringList noms = ListeEleveurs(Db);
        // In this mode the group box gets the same names as the breeder box; in the other modes
        // CmbGrp_DropDown fills it on demand.
        for (QComboBox* c : {static_cast<QComboBox*>(CmbEle), static_cast<QComboBox*>(CmbGrp)}) {
            c->clear();
            c->addItems(noms);
            c->setCurrentIndex(-1);
        }
        CmbAni->clear();
        // The race code is attached as item data. IndexAnimal, CmbAni_Click and enregistreLigne
        // work from it and not from the visible label.
        for (const ItemRace& r : ListeRaces(Db)) CmbAni->addItem(r.libelle, static_cast<qlonglong>(r.code));
        CmbAni->setCurrentIndex(-1);
    });
}

void Voly_Ins::CmbEle_DropDown() {
    // Modes 0 and 2 have filled the box beforehand, so dropping it down there needs no query.
    if (ModeChargement == 1) chercheNoms(CmbEle, true, QStringLiteral(".CmbEle_DropDown"));
}

void Voly_Ins::CmbGrp_DropDown() {
    // Every Eleveur row may lead a group, breeder or not.
    if (ModeChargement != 0) chercheNoms(CmbGrp, false, QStringLiteral(".CmbGrp_DropDown"));
}

void Voly_Ins::chercheNoms(QComboBox* liste, bool eleveursSeulement, const QString& procedure) {
    // An empty box is refused before any query is made.
    if (liste->currentText().isEmpty()) {
        Message(QStringLiteral("Donnez le début du nom"));
        return;
    }
    ModVOLYRA::SansErreur(kNom + procedure, [this, liste, eleveursSeulement] {
        // Saved first because clear() and setCurrentIndex(-1) also empty the edit text; it is put
        // back at the end so the user can go on typing from where they were.
        const QString texte = liste->currentText();
        ui::Sablier s;
        const QStringList noms = ChercheEleveurs(Db, texte.trimmed(), eleveursSeulement);
        liste->clear();
        liste->addItems(noms);
        liste->setCurrentIndex(-1);
        liste->setCurrentText(texte);
    });
}

void Voly_Ins::CmbAni_DropDown() {
    // Charge_Liste has put the whole race list in the box, so there is nothing to search.
    if (ModeChargement == 0) return;
    const QString texte = CmbAni->currentText();
    if (texte.isEmpty()) {
        Message(QStringLiteral("Donnez le début du nom"));
        return;
    }
    garde(kNom + QStringLiteral(".CmbAni_DropDown"), [this, texte] {
        // A chosen entry reads as a name followed by " -/-" and more. The search takes the part
        // before that mark, or the whole text when the mark is absent.
        const int coupe = texte.indexOf(QStringLiteral(" -/-"));
        const QString nom = (coupe >= 0 ? texte.left(coupe) : texte).trimmed();
        // A text that merely lengthens the last one searched adds no races to the list: after
        // "Pi", "Pig" needs no new query. The test respects case, so "pig" does search again.
        if (!DebutNomAni.isEmpty() && nom.startsWith(DebutNomAni, Qt::CaseSensitive)) return;
        DebutNomAni = nom;
        ui::Sablier s;
        const std::vector<ItemRace> races = ChercheRaces(Db, nom);
        // When nothing matches, the entries already in the box are left in place.
        if (races.empty()) {
            ui::PointeurNormal();
            Message(QStringLiteral("Aucun nom ne correspond"));
            return;
        }
        CmbAni->clear();
        for (const ItemRace& r : races) CmbAni->addItem(r.libelle, static_cast<qlonglong>(r.code));
        CmbAni->setCurrentIndex(-1);
        CmbAni->setCurrentText(texte);
    });
}

void Voly_Ins::CmbAni_Click() {
    if (CmbAni->currentIndex() < 0) return;
    // IndexAnimal and LigneGrilleTexte format codes with the same call, which is what lets them be
    // compared as text. A float holds whole numbers exactly up to 16,777,216, so a six-digit code
    // loses nothing in the cast.
    const QString code =
        ModVOLYRA::FormatNumero(static_cast<float>(CmbAni->currentData().toLongLong()), 6, 0);
    // Writing a different six-character code here triggers the lookup through textChanged; an
    // equal one is left alone to spare it.
    if (TxtCode->text() != code) TxtCode->setText(code);
}

void Voly_Ins::CmbAni_LostFocus() {
    ModVOLYRA::SansErreur(kNom + QStringLiteral(".CmbAni_LostFocus"), [this] {
        // Free text without a chosen entry carries no code to look up.
        if (CmbAni->currentIndex() < 0) return;
        const qlonglong n = CmbAni->currentData().toLongLong();
        if (QString::number(n) == CodeAniCourant) return;
        const std::optional<Race> r = ChercheRace(Db, ModVOLYRA::FormatNumero(static_cast<float>(n), 6, 0));
        if (!r) return;
        // A new or copied line takes the cage size of its race. For an existing line AjoutLigne is
        // false, so the size recorded with it is kept.
        if (AjoutLigne) SelectTaille(r->taille);
        TxtCode->setText(r->code);
        CodeAniCourant = r->code;
    });
}

void Voly_Ins::TxtCode_DblClick() {
    garde(kNom + QStringLiteral(".TxtCode_DblClick"), [this] {
        // Common point of the code lookups: the sixth character, Enter, a double click, leaving
        // the box and the search dialog lead here. It fills the race, its name and its category.
        // An incomplete code just clears LblRace and ends without a message, since the user is
        // still typing.
        LblRace->clear();
        const QString code = TxtCode->text();
        if (code.size() != 6) return;
        const std::optional<Race> r = ChercheRace(Db, code);
        if (!r) {
            Message(QStringLiteral("Animaux Invalide"));
            LblNom->clear();
        } else {
            if (AjoutLigne) SelectTaille(r->taille);
            const int i = IndexAnimal(r->code);
            CmbAni->setCurrentIndex(i);
            // In modes 1 and 2 the box holds the last search and may lack this race; its name is
            // then shown as free text with no entry selected.
            if (i < 0) CmbAni->setCurrentText(r->nom);
            LblNom->setText(r->nom + QStringLiteral("\r\n") + r->nom2);
        }
        bool trouvee = true;
        // Looked up even when the race is unknown, because the category comes from the code
        // itself; a category that is not found is signalled by a beep.
        LblRace->setText(NomsCategorie(Db, code, &trouvee));
        if (!trouvee) ui::Beep();
    });
}

void Voly_Ins::CmbEle_Click() {
    ModVOLYRA::SansErreur(kNom + QStringLiteral(".CmbEle_Click"), [this] {
        // The start of a name is enough when one breeder's name begins with it.
        const ChoixEleveur choix = ChoisitEleveur(Db, CmbEle->currentText());
        // Several names fit the text: they are offered in the opened list and nothing is loaded
        // until the user chooses one.
        if (choix.candidats.size() > 1) {
            const QString texte = CmbEle->currentText();
            CmbEle->clear();
            CmbEle->addItems(choix.candidats);
            CmbEle->setCurrentIndex(-1);
            CmbEle->setCurrentText(texte);
            // The qualified call bypasses any override in ui::ListeSaisie, so the candidates just
            // listed are what opens, without a new search replacing them.
            CmbEle->QComboBox::showPopup();
            return;
        }
        const std::optional<Eleveur>& e = choix.eleveur;
        if (e) CmbEle->setCurrentText(e->nom);
        if (!e) {
            Message(QStringLiteral("Eleveur n'existe pas"));
            return;
        }
        // A warning and no more: the registration is still opened, under code 0.
        if (e->code == 0)
            Message(QStringLiteral(
                "ATTENTION cet éleveur est mal enregistré (Code = 0)\r\n"
                "si sa fiche d'inscription n'existe pas encore, ouvrez sa fiche (Maintenance "
                "Eleveur)\r\npuis validez\r\n\r\nsinon supprimez son inscription, puis ouvrez sa "
                "fiche (Maintenance Eleveur) puis validez"));
        // Set before the two loading calls, which take the breeder's code and membership from
        // these members and not from the box.
        EleveurMembre = e->membre;
        CodeEleCourant = e->code;
        // The first call fills the work tables and the second displays what they hold.
        // Charge_Inscription2 raises an error if it finds no header there for this code, so the
        // order cannot be changed.
        Charge_Inscription1();
        Charge_Inscription2();
    });
}

void Voly_Ins::Charge_Inscription1() {
    garde(kNom + QStringLiteral(".Charge_Inscription1"), [this] {
        EcritLog(QStringLiteral("Charge_Inscription1 ") + CmbEle->currentText());
        // Cleared before the load, so that a load that fails does not leave the mark of the
        // previous registration. Charge_Inscription2 locks the commands according to it.
        RaceInconnue = false;
        const Chargement c = ChargeInscription(Db, DbTravail, CodeEleCourant, Param.tarif);
        RaceInconnue = c.raceInconnue;
        for (int i = 0; i < c.typesInconnus; ++i)
            Message(QStringLiteral("Attention pas assez de type de cage"));
    });
}

// ---- Display -----------------------------------------------------------------------------------

QString Voly_Ins::LigneGrilleTexte(const LigneTravail& l) const {
    // Builds one grid row as cells joined by tabs, in the column order of the layout in use; a
    // column added to that layout needs its cell at the same place here. The slot is written from
    // 1, and the handlers that read the column back subtract 1.
    const int slot = Param.tarif.Slot(l.type) + 1;
    // Index 0 is treated as no currency, as in CmbDevise_Click, hence the test for more than 0.
    const QString devise = CmbDevise[0]->currentIndex() > 0 ? CmbDevise[0]->currentText() : QString();
    QStringList c = {l.typeNom,
                     ModFonction::TexteOuiNon(l.gratuit),
                     ModFonction::TexteOuiNon(l.jeune),
                     ModVOLYRA::FormatNumero(l.codeAni.toFloat(), 6, 0) + QLatin1Char('-') +
                         NomComplet(l.nomAni1, l.nomAni2),
                     TexteMonnaie(l.prv),
                     devise,
                     ModFonction::TexteOuiNon(l.prtGPE),
                     QString::number(slot),
                     l.taille};
    // Numbered cages add eight cells between the size and the id, which moves the id from column 9
    // to column 17. Code that needs the last two columns must therefore go through ColonneCageID()
    // and DerniereColonne.
    if (CagesNumerotees)
        c << Texte(l.ncage) << Texte(l.ale) << Texte(l.nrec) << TexteMonnaie(l.pve)
          << ModFonction::TexteOuiNon(l.vendu) << Texte(PointsAffiches(l.nbrPoint, Param.gpeDiv10))
          << QString() << Texte(l.codeJuge);
    c << QString::number(l.detailId) << Texte(l.ncollec);
    return c.join(QLatin1Char('\t'));
}

// Switches between breeder selection (false) and registration on display (true). FrameCharge,
// CmdAnimaux and CmdPrint are not covered: Charge_Inscription2 and CmdAnn_Click set them.
void Voly_Ins::AfficheEtat(bool inscription) {
    LblEleveur->setVisible(inscription);
    CmbEle->setVisible(!inscription);
    Label1->setVisible(!inscription);
    Frame1->setVisible(inscription);
    CmbEle->setEnabled(!inscription);
    MnuGrille->setEnabled(inscription);
    // The actions also belong to the window, so their shortcuts would still fire if just the menu
    // were disabled.
    for (QAction* a : {MnuGriAdd, MnuGriDel}) a->setEnabled(inscription);
}

// CmdAnn is absent from the list, so a registration locked because of an unknown race can still be
// left.
void Voly_Ins::ActiveCommandes(bool actif) {
    for (QWidget* w : std::initializer_list<QWidget*>{CmdValide, CmdPrint, CmdNew, CmdCopie, CmdEle,
                                                      CmdMemoEleveur, CmdDelete, Grid})
        w->setEnabled(actif);
}

// Displays what the work tables hold for CodeEleCourant. The order of the steps carries
// dependencies: the cage numbering decides the grid layout, the counts are zeroed before the lines
// are added to them, and the totals come once the lines are counted.
void Voly_Ins::Charge_Inscription2() {
    // The steps of the display are safe to repeat: the error dialog's Réessayer runs the failing one again.
    std::optional<Eleveur> eleveur;
    // Declared outside the steps because several share them: the header step reads the breeder's
    // group, and the last step reads whether the registration is a new one.
    std::optional<Entete> entete;
    const std::vector<ModGestionErr::Etape> etapes = {
        [&] {
            Tab1->setCurrentIndex(0);
            eleveur = EleveurParCode(Db, CodeEleCourant);
            if (!eleveur) throw ModGestionErr::Erreur(3021, QStringLiteral("Aucun enregistrement en cours."));
            const Eleveur& e = *eleveur;
            LblEleveur->setText(e.pol + QLatin1Char(' ') + e.nom + QLatin1Char(' ') + e.adr1 +
                                QLatin1Char(' ') + e.adr2 + QStringLiteral("\r\n") + e.cdp +
                                QLatin1Char(' ') + e.ville);
            LblEleveur->setToolTip(e.pol + QLatin1Char(' ') + e.nom.trimmed() + QLatin1Char(' ') +
                                   e.adr1.trimmed() + QLatin1Char(' ') + e.adr2.trimmed() + QLatin1Char(' ') +
                                   e.cdp + QLatin1Char(' ') + e.ville.trimmed());
            QString date = QStringLiteral("Date Inscription : ");
            // Without the prt mark the date shown is today's; with it, the date stored in derPrt,
            // or no date at all if that is null.
            if (!e.prt)
                date += QLocale().toString(QDate::currentDate(), QLocale::LongFormat);
            else if (!e.derPrt.isNull())
                date += QLocale().toString(e.derPrt.toDateTime().date(), QLocale::LongFormat);
            LblIns->setText(date);
        },
        [this] {
            const Numerotation n = LitNumerotation(Db);
            CagesNumerotees = n.faite;
            // Last number in use: a new line takes DerniereCage + 1. Without numbering,
            // AjoutwDetail passes 0 instead and this value is not used for the row.
            if (n.faite) DerniereCage = n.derniere;
            // Once the cages are numbered, the collection number can no longer be changed in the
            // editor.
            TxtNCollec->setEnabled(!CagesNumerotees);
            EcritLog(QStringLiteral("Charge_Inscription2 init DerniereCage=%1").arg(DerniereCage));
            LblNCage[0]->setVisible(CagesNumerotees);
            LblNCage[1]->setVisible(CagesNumerotees);
            AfficheEtat(true);
        },
        [this] {
            if (CagesNumerotees)
                ui::EnteteGrille(Grid, ColonnesNumerotees);
            else
                ui::EnteteGrille(Grid, Colonnes);
            // The caption row stays a plain row until the first line (the deletion of the last
            // line makes it so again).
            Grid->SetFixedRows(0);
            Grid->SetRow(0);
            // The collection number is the last column of both layouts, at a different index in
            // each.
            DerniereColonne = CagesNumerotees ? int(ColCollecNumerote) : int(ColCollec);
            // The column is narrowed and not removed, so the column numbers stay valid whether or
            // not collection numbers are in use.
            if (!ModVOLYRA::CtrlCollec) Grid->SetColWidth(DerniereColonne, 1);
            Grid->SetRowHeight(0, 500);
        },
        [this] {
            for (QLineEdit* z : {TxtPrP, TxtDon, TxtValeur, TxtNbCaisse}) z->setText(QStringLiteral("0"));
            for (QLabel* l : {LblPrD, LblPrT, LblNbCage}) l->setText(QStringLiteral("0"));
            PrixDu = {};
            TxtTxt->clear();
            // The lines read further down are added to these counts one by one, so each display
            // has to start from zero or the fees would include the previous registration.
            Comptes.assign(Param.tarif.types.size(), {});
            TotalType.assign(Param.tarif.types.size(), {});
            NbrLigne = 0;
            // Up to the step that looks up the leader, this box holds a group number; 0 stands for
            // no group.
            CmbGrp->setCurrentText(QStringLiteral("0"));
            for (QComboBox* c : CmbMode) c->setCurrentIndex(-1);
            CmbDevise[0]->setCurrentIndex(-1);
            CmbDevise[1]->setCurrentIndex(-1);
        },
        [&] {
            entete = LitEntete(DbTravail, CodeEleCourant);
            if (!entete) throw ModGestionErr::Erreur(3021, QStringLiteral("Aucun enregistrement en cours."));
            // A new registration shows what its work tables hold too: nothing just after its
            // loading, everything typed when an edit left it there (a save refused at closing).
            LblTitre->setText(entete->creation ? QStringLiteral("Création") : QStringLiteral("Modification"));
            // A new registration without a group of its own starts with the group recorded for the
            // breeder.
            if (entete->creation && entete->grp.toInt() == 0)
                CmbGrp->setCurrentText(QString::number(eleveur ? eleveur->grp : 0));
            // Selects an entry by the number attached to it. Null reads as 0; zero, a negative
            // number or a mode that is no longer listed leaves the box without a choice.
            const auto mode = [this](QComboBox* c, const QVariant& numero) {
                if (numero.toInt() <= 0) return;
                const int i = c->findData(numero.toInt());
                if (i >= 0) c->setCurrentIndex(i);
            };
            mode(CmbMode[0], entete->modeExp);
            mode(CmbMode[1], entete->modeRet);
            const QString cdv = entete->cdv.toString();
            if (!entete->cdv.isNull()) {
                int trouve = -1;
                // Entries are recognised by their first two characters, the same part that Saisie
                // takes as the currency code.
                for (int i = 0; i < CmbDevise[0]->count() && trouve < 0; ++i)
                    if (CmbDevise[0]->itemText(i).left(2) == cdv) trouve = i;
                if (trouve >= 0) {
                    CmbDevise[0]->setCurrentIndex(trouve);
                    CmbDevise[1]->setCurrentIndex(trouve);
                } else if (!cdv.isEmpty()) {
                    Message(QStringLiteral("Attention cette devise est en cours de suppression : ") + cdv);
                }
            }
            // Leaves out the case treated above, so the 0 of a new registration does not wipe the
            // breeder's group just proposed.
            if (!entete->grp.isNull() && !(entete->creation && entete->grp.toInt() == 0))
                CmbGrp->setCurrentText(Texte(entete->grp));
            CmdDelete->setEnabled(!entete->creation);
            TxtPrP->setText(Texte(entete->prp));
            PrixDu = entete->prd.value<dao::Currency>();
            TxtDon->setText(Texte(entete->don));
            TxtValeur->setText(Texte(entete->valeur));
            TxtNbCaisse->setText(Texte(entete->nbc));
            if (!entete->txt.isNull()) TxtTxt->setText(entete->txt.toString());
            for (const LigneTravail& l : LitLignes(DbTravail, CodeEleCourant)) {
                const int slot = Param.tarif.Slot(l.type);
                if (slot >= 0) ChangeCompte(slot, l.gratuit, l.codeAni, 1);
                ++NbrLigne;
                // NbrLigne was raised just before: row 0 holds the captions, so the first line
                // goes to row 1.
                Grid->AddItem(LigneGrilleTexte(l), NbrLigne);
                if (l.nomAni2 == QLatin1String("ERREUR")) {
                    for (int c = 0; c < Grid->Cols(); ++c) {
                        auto& cel = Grid->Modele()->CelluleModifiable(NbrLigne, c);
                        cel.fond = kRouge;
                        cel.encre = kBlanc;
                    }
                    Grid->Modele()->Change(NbrLigne, 0, NbrLigne, Grid->Cols() - 1);
                }
                CmdPrint->show();
            }
        },
        [this] {
            // Exactly the caption row and one row per line, whatever rows the layout step had
            // left. Saisie walks these rows to list the lines to save.
            Grid->SetRows(NbrLigne + 1);
            NbrLigneInitial = NbrLigne;
        },
        [this] {
            // Replaces the group number by its leader's name, the form in which Saisie and the
            // checks take it. A 0 empties the box, and a number without a breeder is reported as a
            // missing record.
            const QString grp = CmbGrp->currentText();
            if (grp.toInt() == 0) {
                CmbGrp->setCurrentText(QString());
                return;
            }
            const std::optional<Eleveur> chef = EleveurParCode(Db, grp.toInt());
            if (!chef) throw ModGestionErr::Erreur(3021, QStringLiteral("Aucun enregistrement en cours."));
            CmbGrp->setCurrentText(chef->nom);
        },
        [&] {
            if (NbrLigne != 0) {
                Grid->SetFixedRows(1);
                Grid->SetRow(1);
                Grid->SetCol(1);
            }
            // Comes after the last ChangeCompte of the display, since the fees are computed from
            // the counts.
            Calcul_Montant_Total();
            // What has just been displayed needs no saving. For a recovered registration Form_Load
            // raises the flag again after this call.
            FicheModifiee = false;
            CmdAnimaux->show();
            FrameCharge->hide();
            // Disabled as well as hidden, because Charge and OptCharge_Click use isEnabled to know
            // that a registration is open.
            FrameCharge->setEnabled(false);
            // Set at every display, so that one registration with an unknown race does not lock the next.
            ActiveCommandes(!RaceInconnue);
            // ActiveCommandes may just have enabled CmdDelete, so the rule that a registration
            // still being created cannot be deleted is applied once more.
            if (entete && entete->creation) CmdDelete->setEnabled(false);
            if (RaceInconnue)
                Message(QStringLiteral("ANOMALIE, il existe des races inconnu dans cette inscription"));
            ui::PointeurNormal();
        },
    };
    ui::Sablier s;
    if (!ModGestionErr::Etapes(kNom + QStringLiteral(".Charge_Inscription2"), etapes)) ui::PointeurNormal();
}

// ---- Fees --------------------------------------------------------------------------------------

bool Voly_Ins::ReductionMembre(const QString& categorie) {
    // The category is looked up for members alone: the && spares the query for the other breeders,
    // who get no reduction.
    return EleveurMembre && CategorieReduite(Db, categorie);
}

// Adds n lines to the counts of a slot: 1 to count a line, -1 to take it back. The class is worked
// out again from the free flag, the membership and the first character of the code, so taking a
// line back needs the flag and code it was counted with, or another counter would drop. The grid's
// animal cell can serve as the code, since it begins with it.
void Voly_Ins::ChangeCompte(int slot, bool gratuit, const QString& codeAni, int n) {
    if (slot < 0 || slot >= static_cast<int>(Comptes.size())) return;
    Comptes[static_cast<size_t>(slot)].Ajoute(ClasseLigne(gratuit, ReductionMembre(codeAni.left(1)), true),
                                              n);
}

void Voly_Ins::Calcul_Montant_Total() {
    garde(kNom + QStringLiteral(".Calcul_Montant_Total"), [this] {
        // The fees come from the counts and the membership, not from the grid lines, which is why
        // a handler has to bring Comptes up to date first.
        const Frais f = CalculFrais(Param.tarif, Comptes, EleveurMembre);
        TotalType = f.parType;
        const int n = static_cast<int>(Param.tarif.types.size());
        // The second condition stops before the last row, which belongs to the totals.
        for (int s = 0; s < n && s + 1 < GridType->Rows() - 1; ++s) {
            const Compte& c = Comptes[static_cast<size_t>(s)];
            GridType->SetTextMatrix(s + 1, TypePrix, FormatMontant(f.parType[static_cast<size_t>(s)]));
            GridType->SetTextMatrix(s + 1, TypeNbrP, QString::number(c.payantes));
            GridType->SetTextMatrix(s + 1, TypeNbrG, QString::number(c.gratuites));
            GridType->SetTextMatrix(s + 1, TypeNbrR, QString::number(c.reduites));
        }
        NbrCage = f.nbrCage;
        GridType->SetTextMatrix(GridType->Rows() - 1, TypeNbrP, QString::number(NbrCage));
        GridType->SetTextMatrix(GridType->Rows() - 1, TypePrix, FormatMontant(f.totalTypes));
        LblNbCage->setText(QString::number(NbrCage));
        // Kept so that leaving the donation or value box can redo the total without computing the
        // fees again.
        PrixDu = f.prixDu;
        AfficheMontant(PrixDu);
    });
}

void Voly_Ins::AfficheMontant(const dao::Currency& montant) {
    LblPrD->setText(FormatMontant(montant));
    const std::optional<dao::Currency> don = Montant(TxtDon->text());
    const std::optional<dao::Currency> valeur = Montant(TxtValeur->text());
    // If either box holds no valid amount, the former total stays on screen while the price due is
    // still refreshed.
    if (don && valeur)
        LblPrT->setText(FormatMontant(PrixTotal(montant, *don, *valeur, ModVOLYRA::ValeurAjoute)));
}

void Voly_Ins::CmbDevise_Click(int index) {
    // CmbDevise[1] merely follows the first box, so a choice there has no effect of its own.
    if (index != 0) return;
    // The first entry of the list means no currency and is turned into an empty choice, so that
    // Saisie, which tests for -1, stores no code.
    if (CmbDevise[0]->currentIndex() == 0) CmbDevise[0]->setCurrentIndex(-1);
    CmbDevise[1]->setCurrentIndex(CmbDevise[0]->currentIndex());
    const QString texte = CmbDevise[0]->currentIndex() >= 0 ? CmbDevise[0]->currentText() : QString();
    // One currency serves the whole registration, so the lines already in the grid are rewritten
    // with it.
    if (Grid->Rows() >= 2)
        for (int r = 1; r < Grid->Rows(); ++r) Grid->SetTextMatrix(r, ColDevise, texte);
}

// ---- Line editor -------------------------------------------------------------------------------

void Voly_Ins::lieEditeur() {
    // Ties the simple controls of the editor to the fields of LigneEditee, so one Ecrit call fills
    // them together. The pairs are passed Non first, then Oui, following the indexes of their
    // arrays. The animal, the cage type and the size are not bound and must be set separately.
    liaisonLigne_.OuiNon(OptGrt[0], OptGrt[1], &LigneEditee::gratuit)
        .OuiNon(OptJeune[0], OptJeune[1], &LigneEditee::jeune)
        .Texte(TxtCode, &LigneEditee::code)
        .Texte(TxtPrv, &LigneEditee::prix)
        .OuiNon(OptGPE[0], OptGPE[1], &LigneEditee::gpe)
        .Texte(TxtNCollec, &LigneEditee::collec);
    using Editeur = ModVOLYRA::EditeurDetail;
    // CmdNew, CmdValide2 and CmdAnn2 have no connection in Dessine because the editor receives
    // them here.
    editeur_ = new Editeur(this, kNom,
                           {.liste = Frame1,
                            .detail = Frame3,
                            .grille = Grid,
                            .nouveau = CmdNew,
                            .ok = CmdValide2,
                            .annuler = CmdAnn2,
                            .ouverture = Editeur::Ouverture::DoubleClic,
                            .entree = true,
                            .legendeCreation = QStringLiteral("Ajout"),
                            .legendeModification = QStringLiteral("Modification")});
    // Without a work row there is nothing for the editor to write to, so it closes again when
    // videEditeur fails.
    editeur_->Vide = [this] {
        if (!videEditeur()) editeur_->Ferme();
    };
    editeur_->Charge = [this](int ligne) { return chargeEditeur(ligne); };
    editeur_->Enregistre = [this](Editeur::Mode) { return enregistreLigne(); };
    // Cancelled, or closed once the line is written: a new line never written leaves its work row.
    editeur_->SurFermeture = [this] {
        ModVOLYRA::SansErreur(kNom + QStringLiteral(".CmdAnn2_Click"), [this] {
            // NouvelleLigne is true from the creation of the row in AjoutwDetail until
            // enregistreLigne has written it. Only an unwritten row is therefore deleted,
            // including the one prepared for the next line of a series.
            if (AjoutLigne && NouvelleLigne) SupprimeLigne(DbTravail, CodeEleCourant, DetailCourant);
            NouvelleLigne = false;
        });
        Grid->setFocus();
    };
}

Voly_Ins::LigneEditee Voly_Ins::ligneDeGrille(int r) const {
    LigneEditee l;
    l.gratuit = Grid->TextMatrix(r, ColGratuit) == QLatin1String("Oui");
    l.jeune = Grid->TextMatrix(r, ColJeune) == QLatin1String("Oui");
    l.gpe = Grid->TextMatrix(r, ColGPE) == QLatin1String("Oui");
    // The animal cell is the six-character code, a hyphen and the name.
    l.code = Grid->TextMatrix(r, ColAnimal).left(6);
    l.prix = Grid->TextMatrix(r, ColPrix);
    l.collec = Grid->TextMatrix(r, DerniereColonne);
    return l;
}

// Creates the work row of a new line and makes it the current one. It returns false if the
// creation threw, and DetailCourant then still points to the previous row.
bool Voly_Ins::AjoutwDetail() {
    bool fait = false;
    garde(kNom + QStringLiteral(".AjoutwDetail"), [this, &fait] {
        if (CagesNumerotees) EcritLog(QStringLiteral("AjoutwDetail Use DerniereCage+1=%1").arg(DerniereCage));
        // DerniereCage is not raised here but when the line is written, so a cancelled line does
        // not use up a cage number.
        DetailCourant = AjouteLigne(DbTravail, CodeEleCourant, CagesNumerotees ? DerniereCage + 1 : 0);
        NouvelleLigne = true;
        fait = true;
    });
    return fait;
}

// A new line, or a copy of the grid line copie_: the editor opens only with its work row.
bool Voly_Ins::videEditeur() {
    // copie_ is set by CmdCopie_Click for the length of its call; a value of 0 or less asks for an
    // empty line.
    const int r = copie_;
    bool ouvert = false;
    garde(kNom + (r > 0 ? QStringLiteral(".CmdCopie_Click") : QStringLiteral(".MnuGriAdd_Click")), [&] {
        // Set before the controls are filled: writing the code below starts the race lookup, which
        // proposes the size of the race only if this flag is true.
        AjoutLigne = true;
        FrameLier->show();
        if (r > 0) {
            Frame3->setTitle(QStringLiteral("Copie"));
            const QString animal = Grid->TextMatrix(r, ColAnimal);
            SelectAnimal(animal);
            LigneEditee l = ligneDeGrille(r);
            // The collection box is disabled once the cages are numbered, so a number taken from
            // the copied line could not be corrected by the user; the copy starts from 0.
            if (CagesNumerotees) l.collec = QStringLiteral("0");
            liaisonLigne_.Ecrit(l);
            CmbType->setCurrentIndex(Grid->TextMatrix(r, ColTypeSlot).toInt() - 1);
            // Comes after Ecrit, whose code lookup may have put the size of the race in the box;
            // the size of the copied line then replaces it.
            SelectTailleListe(Grid->TextMatrix(r, ColTaille));
        } else {
            CmbAni->setCurrentIndex(-1);
            CmbAni->setCurrentText(QString());
            LblRace->clear();
            LblNom->clear();
            // The answers last stored by CmdDefaut_Click. The other fields of l stay at their
            // initial values, which empties the bound texts.
            const Defauts d = LitDefauts();
            LigneEditee l;
            l.gratuit = d.gratuit;
            l.jeune = d.jeune;
            l.gpe = d.gpe;
            liaisonLigne_.Ecrit(l);
            CmbTaille->setCurrentIndex(-1);
            CmbTaille->setCurrentText(QString());
        }
        // The copy gets a work row of its own (a new cage identity, so no rings), or nothing opens.
        if (!AjoutwDetail()) return;
        LblNCage[1]->setText(QString::number(DerniereCage + 1));
        // chargeEditeur may have locked the price for the line opened before this one.
        TxtPrv->setEnabled(true);
        EcritLog((r > 0 ? QStringLiteral("CmdCopie_Click") : QStringLiteral("MnuGriAdd_Click")) +
                 QStringLiteral(" Use DerniereCage+1=%1").arg(DerniereCage));
        CmbAni->setFocus();
        ouvert = true;
    });
    return ouvert;
}

void Voly_Ins::MnuGriAdd_Click() {
    // One pending new line at a time: its row would otherwise stay in the work table unseen.
    if (Frame3->isVisible() || !Frame1->isVisible()) return;
    editeur_->Nouveau();
}

bool Voly_Ins::chargeEditeur(int r) {
    bool ouvert = false;
    ModVOLYRA::SansErreur(kNom + QStringLiteral(".Grid_DblClick"), [&] {
        // Set before the controls are filled, so the lookup started by writing the code does not
        // replace the line's recorded size with that of its race.
        AjoutLigne = false;
        FrameLier->hide();
        if (r <= 0) return;
        // The line is identified by the id in its row and must still exist in the work table;
        // otherwise the user is told and false is returned.
        const int32_t id = Grid->TextMatrix(r, ColonneCageID()).toInt();
        if (!LitLigne(DbTravail, CodeEleCourant, id)) {
            Message(QStringLiteral("Erreur, detail introuvable dans Detail fichier de travail"));
            return;
        }
        DetailCourant = id;
        Grid->SetCol(1);
        SelectAnimal(Grid->TextMatrix(r, ColAnimal));
        const LigneEditee l = ligneDeGrille(r);
        liaisonLigne_.Ecrit(l);
        // LigneGratuite and LigneGrille keep the free flag and slot under which the line was
        // counted. enregistreLigne needs them to take the old version out of Comptes once the user
        // has changed the controls.
        LigneGratuite = l.gratuit;
        SelectTailleListe(Grid->TextMatrix(r, ColTaille));
        LigneGrille = Grid->TextMatrix(r, ColTypeSlot).toInt();
        // The type by its slot: two types may bear the same name.
        CmbType->setCurrentIndex(LigneGrille - 1);
        if (CagesNumerotees) {
            LblNCage[1]->setText(Grid->TextMatrix(r, ColNCage));
            // The price can be changed while the ColPve cell is empty or zero. A text there that
            // does not read as an amount is taken as zero.
            TxtPrv->setEnabled(Grid->TextMatrix(r, ColPve).isEmpty() ||
                               Montant(Grid->TextMatrix(r, ColPve)).value_or(dao::Currency()) ==
                                   dao::Currency());
        } else {
            TxtPrv->setEnabled(true);
        }
        CmbAni->setFocus();
        ouvert = true;
    });
    return ouvert;
}

void Voly_Ins::Grid_DblClick() {
    // DetailCourant belongs to the line open in the editor; opening another would make the pending
    // input go to the wrong row.
    if (Frame3->isVisible()) return;
    editeur_->Ouvre(Grid->Row());
}

// The checks, then the line written and shown; the refusal, or "" to close the editor. With
// "Retour aprés Validation" at Non a new line stays open on the next work row.
QString Voly_Ins::enregistreLigne() {
    QString refus;
    const bool fait = garde(kNom + QStringLiteral(".CmdValide2_Click"), [&] {
        SaisieLigne s;
        // Left unset for free text, so the check can tell a race picked from the list from a mere
        // code.
        if (CmbAni->currentIndex() >= 0) s.raceChoisie = CmbAni->currentData().toLongLong();
        s.code = TxtCode->text();
        s.taille = CmbTaille->currentText();
        s.type = CmbType->currentIndex() >= 0 ? CmbType->currentText() : QString();
        // Gives either a message for the user or the race found. The code, names and champion flag
        // written below come from that race and not from the texts on screen.
        const Verification v = VerifieLigne(Db, s);
        if (!v.message.isEmpty()) {
            refus = v.message;
            return;
        }
        // The amounts are checked before anything moves, so a refused value changes nothing.
        if (TxtPrv->text().isEmpty()) TxtPrv->setText(QStringLiteral("0"));
        const std::optional<dao::Currency> prix = Montant(TxtPrv->text());
        bool okCollec = false;
        const int collec = TxtNCollec->text().isEmpty() ? 0 : TxtNCollec->text().toInt(&okCollec);
        // An empty collection box counts as 0, otherwise the number must fit in 16 bits: 32767 is
        // accepted and 32768 refused.
        if (!prix || (!TxtNCollec->text().isEmpty() && (!okCollec || collec < -32768 || collec > 32767)))
            throw ModGestionErr::Erreur(13, QStringLiteral("Type incompatible"));
        const int slot = CmbType->currentIndex(); // 0-based
        const Race& race = v.race;
        ValeursLigne l;
        l.codeAni = race.code;
        l.typeNom = CmbType->currentText();
        l.jeune = OptJeune[1]->isChecked();
        l.nomAni1 = race.nom;
        l.nomAni2 = race.nom2;
        l.prv = *prix;
        // The first character is the key of a size; SelectTaille and SelectTailleListe find the
        // entry again by it.
        l.taille = CmbTaille->currentText().left(1);
        // at() is used for its bounds check: with no type selected, -1 becomes a huge index and
        // throws instead of reading outside the tariff.
        l.type = Param.tarif.types.at(static_cast<size_t>(slot)).code;
        l.prtGPE = OptGPE[1]->isChecked();
        l.gratuit = OptGrt[1]->isChecked();
        l.champion = race.champion;
        l.ncollec = collec;
        // The work row is written before the grid and the counts move, so a missing row stops here
        // with the screen still as it was.
        if (!EcritLigne(DbTravail, CodeEleCourant, DetailCourant, l))
            throw ModGestionErr::Erreur(3021, QStringLiteral("Aucun enregistrement en cours."),
                                        QStringLiteral("Detail"));
        int r = Grid->Row();
        if (AjoutLigne) {
            ++NbrLigne;
            Grid->AddItem(QString(), NbrLigne);
            Grid->SetRow(NbrLigne);
            r = NbrLigne;
            // The caption row can be fixed from the moment a first line stands below it.
            if (NbrLigne == 1) Grid->SetFixedRows(1);
            // Raised once the row is written, so the next call to AjoutwDetail asks for the
            // following number.
            ++DerniereCage;
            EcritLog(QStringLiteral("CmdValide2_Click-1 Init DerniereCage=%1").arg(DerniereCage));
            CmdPrint->show();
        } else {
            // Takes the old version of the line out of the counts. It must run before the cells
            // are overwritten, because the former animal code is still read from the grid. A
            // paying line of slot 1 made free in slot 2 thus lowers one counter here and raises
            // another below.
            ChangeCompte(LigneGrille - 1, LigneGratuite, Grid->TextMatrix(r, ColAnimal), -1);
        }
        Grid->SetTextMatrix(r, ColTypeNom, l.typeNom);
        Grid->SetTextMatrix(r, ColTypeSlot, QString::number(slot + 1));
        ChangeCompte(slot, l.gratuit, race.code, 1);
        Calcul_Montant_Total();
        Grid->SetTextMatrix(r, ColGratuit, ModFonction::TexteOuiNon(l.gratuit));
        Grid->SetTextMatrix(r, ColJeune, ModFonction::TexteOuiNon(l.jeune));
        Grid->SetTextMatrix(r, ColAnimal, race.code + QLatin1Char('-') + NomComplet(race.nom, race.nom2));
        Grid->SetTextMatrix(r, ColPrix, TxtPrv->text());
        Grid->SetTextMatrix(r, ColDevise,
                            CmbDevise[0]->currentIndex() >= 0 ? CmbDevise[0]->currentText() : QString());
        Grid->SetTextMatrix(r, ColGPE, ModFonction::TexteOuiNon(l.prtGPE));
        Grid->SetTextMatrix(r, ColTaille, l.taille);
        Grid->SetTextMatrix(r, DerniereColonne, TxtNCollec->text());
        if (AjoutLigne && CagesNumerotees) {
            // The label still shows the number this line was created with, while DerniereCage has
            // already moved on. Starting from 40, the line gets 41 and the label goes to 42, the
            // number of the next line.
            Grid->SetTextMatrix(r, ColNCage, LblNCage[1]->text());
            LblNCage[1]->setText(QString::number(DerniereCage + 1));
            EcritLog(QStringLiteral("CmdValide2_Click-2 Use DerniereCage+1=%1").arg(DerniereCage));
        }
        if (AjoutLigne) Grid->SetTextMatrix(r, ColonneCageID(), QString::number(DetailCourant));
        NouvelleLigne = false;
        FicheModifiee = true;
        // Scrolls so that the new last line is in view: with 30 rows and room for 8, the top row
        // becomes 22. An edited line does not move the grid.
        if (AjoutLigne && Grid->Rows() - NbrLignesVisibles() > 1)
            Grid->SetTopRow(Grid->Rows() - NbrLignesVisibles());
    });
    if (!fait) return ModVOLYRA::EditeurDetail::RefusMontre(); // the error dialog has spoken
    if (!refus.isEmpty()) return refus;
    // A modified line closes the editor whatever the option says; staying open makes sense for a
    // series of new lines alone.
    if (OptLier[1]->isChecked() || !AjoutLigne) return QString();
    AjoutwDetail();
    return ModVOLYRA::EditeurDetail::RefusMontre(); // not refused: the editor stays for the next line
}

void Voly_Ins::CmdValide2_Click() {
    editeur_->Ok();
}

void Voly_Ins::CmdAnn2_Click() {
    // Goes through the editor, so that SurFermeture runs and removes a new row that was never
    // written.
    editeur_->Annule();
}

// ---- Save, cancel and deletion -------------------------------------------------------------------

SaisieInscription Voly_Ins::Saisie() {
    // The money boxes are read before anything is written: a text that is no number stops the save.
    for (QLineEdit* z : {TxtPrP, TxtDon, TxtValeur, TxtNbCaisse})
        if (z->text().isEmpty()) z->setText(QStringLiteral("0"));
    // Gathers the header from the controls; the lines themselves are already in the work tables.
    // closeEvent uses the same function to keep the header of a registration that could not be
    // saved.
    SaisieInscription si;
    const std::array<std::pair<QLineEdit*, dao::Currency*>, 3> montants = {
        {{TxtPrP, &si.prp}, {TxtDon, &si.don}, {TxtValeur, &si.valeur}}};
    // Each box is paired with its field, so the error can name the control whose text is not an
    // amount.
    for (const auto& [zone, cible] : montants) {
        const std::optional<dao::Currency> m = Montant(zone->text());
        if (!m) throw ModGestionErr::Erreur(13, QStringLiteral("Type incompatible"), zone->objectName());
        *cible = *m;
    }
    bool ok = false;
    si.nbc = TxtNbCaisse->text().trimmed().toInt(&ok);
    // The number of boxes has to fit in 16 bits: 32767 passes and 32768 stops the save.
    if (!ok || si.nbc < -32768 || si.nbc > 32767)
        throw ModGestionErr::Erreur(13, QStringLiteral("Type incompatible"), TxtNbCaisse->objectName());
    si.codeEle = CodeEleCourant;
    si.tarif = Param.tarif;
    si.devise = CmbDevise[0]->currentIndex() > -1 ? CmbDevise[0]->currentText().left(2) : QString();
    si.txt = TxtTxt->text();
    si.groupe = CmbGrp->currentText();
    // An empty box is stored as 0, the value that Charge_Inscription2 shows as no choice.
    si.modeExp = CmbMode[0]->currentText().isEmpty() ? 0 : CmbMode[0]->currentData().toInt();
    si.modeRet = CmbMode[1]->currentText().isEmpty() ? 0 : CmbMode[1]->currentData().toInt();
    // The lines are passed by the id of their work row, in grid order. A row that is not in the
    // grid is therefore not listed.
    for (int r = 1; r < Grid->Rows(); ++r) si.lignes.push_back(Grid->TextMatrix(r, ColonneCageID()).toInt());
    return si;
}

// Returns true once the registration is saved, after which the window is back on the breeder
// selection. False covers a refused check and an error alike; closeEvent relies on it to decide
// whether to keep the work tables.
bool Voly_Ins::CmdValide_Click() {
    const QString titre = kNom + QStringLiteral(".CmdValide_Click");
    bool fait = false;
    ModVOLYRA::Garde(titre, [&] {
        ControleInscription c;
        c.codeEle = CodeEleCourant;
        if (CmbDevise[0]->currentIndex() > -1) c.devise = CmbDevise[0]->currentText();
        c.groupe = CmbGrp->currentText();
        c.ctrlGPE = Param.ctrlGPE;
        c.ctrlCollec = ModVOLYRA::CtrlCollec;
        // The lines are checked in the work tables, while the currency and the group come from the
        // screen through c.
        if (const std::optional<Refus> r = VerifieInscription(Db, DbTravail, c)) {
            Message(r->texte, ui::vbOKOnly, r->aide ? QStringLiteral("Validation inscription") : QString());
            return;
        }
        const SaisieInscription si = Saisie();
        ui::Sablier sablier;
        const BilanSauvegarde b = SauveInscription(Db, DbTravail, si);
        // In mode 2 the box lists the registered breeders, so one who has just been registered is
        // added without loading the list again.
        if (b.nouvelle && OptCharge[2]->isChecked()) CmbEle->addItem(b.nom);
        // Set right after the save, so that an error while preparing the notice below does not
        // make a saved registration pass for an unsaved one.
        fait = true;
        if (const QString avis = AvisAutrePoste(b); !avis.isEmpty()) Message(avis);
    });
    if (!fait) return false;
    // Cleared before CmdAnn_Click, which would otherwise ask whether to save what has just been
    // saved.
    FicheModifiee = false;
    CmdAnn_Click();
    return true;
}

void Voly_Ins::CmdAnn_Click() {
    if (FicheModifiee) {
        // Yes does not save: it returns to the registration, where the user can validate it. No
        // gives up the changes.
        if (Message(QStringLiteral("Cette fiche n'est pas sauvegardée\r\nVoulez-vous le Faire ?"),
                    ui::vbQuestion | ui::vbYesNo) == ui::vbYes)
            return;
        FicheModifiee = false;
    }
    // Guarded on its own, so the window goes back to the breeder selection even if emptying the
    // tables fails.
    ModVOLYRA::SansErreur(kNom + QStringLiteral(".CmdAnn_Click"), [] { VideTravail(DbTravail); });
    AfficheEtat(false);
    // Also tells Charge and OptCharge_Click that no registration is open any more.
    FrameCharge->setEnabled(true);
    FrameCharge->show();
    CmdAnimaux->hide();
    // Has to follow AfficheEtat(false): a hidden or disabled box does not take the focus.
    CmbEle->setFocus();
    CmdPrint->hide();
}

void Voly_Ins::CmdDelete_Click() {
    const QString titre = QStringLiteral("   Suppression Inscription");
    const QString texte = QStringLiteral("Attention si vous répondez OUI, toute cette FICHE D'INSCRIPTION "
                                         "sera supprimée\r\n\r\nEtes vous sûr");
    // The second button, No, is the default, so pressing Enter by reflex does not delete the
    // registration.
    const int style = ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2;
    if (Message(texte, style, titre) != ui::vbYes) return;
    if (CagesNumerotees &&
        Message(QStringLiteral("ATTENTION la numérotation des cages a eu lieu, supprimer cette "
                               "fiche entrainera des problèmes dans le catalogue\r\n\r\n") +
                    texte,
                style, titre) != ui::vbYes)
        return;
    const QString procedure = kNom + QStringLiteral(".CmdDelete_Click");
    // The date is asked before the deletion, which then runs as one transaction without waiting on the user.
    QDate date(1901, 1, 1);
    bool fait = false;
    const bool fini = ModGestionErr::Etapes(
        procedure,
        {[&] {
             // Leaving here ends this step and not the deletion: for a breeder who is not found
             // the next step still runs, with the initial date.
             if (!EleveurParCode(Db, CodeEleCourant)) return;
             QString saisie;
             // If the box is cancelled or the text is not a date, 1 January 1901 is what goes to
             // the deletion.
             if (ui::dialogs().InputBox(
                     QStringLiteral("Donner la date de la participation précedante pour cet éleveur"),
                     QStringLiteral("Supression Inscription"), QStringLiteral("01/01/1990"), saisie))
                 date = DateSaisie(saisie).value_or(QDate(1901, 1, 1));
         },
         [&] {
             SupprimeInscription(Db, CodeEleCourant, date);
             fait = true;
         }});
    if (!fini) ui::PointeurNormal();
    // Without a completed deletion the registration stays on display, with its unsaved changes
    // still marked.
    if (!fait) return;
    FicheModifiee = false;
    CmdAnn_Click();
}

// ---- Line operations ---------------------------------------------------------------------------

void Voly_Ins::CmdCopie_Click() {
    if (Frame3->isVisible()) return;
    const int r = Grid->Row();
    if (r <= 0) {
        Message(QStringLiteral("Pas de Ligne Selectionnée"));
        return;
    }
    // copie_ hands the row to videEditeur, which the editor calls during Nouveau. It is put back
    // to -1 so that the next new line starts empty.
    copie_ = r;
    editeur_->Nouveau();
    copie_ = -1;
}

void Voly_Ins::MnuGriDel_Click() {
    // The line being edited stays: its row is the editor's.
    if (Frame3->isVisible()) return;
    garde(kNom + QStringLiteral(".MnuGriDel_Click"), [this] {
        // Noted before the removal, to put the view back where it was.
        const int haut = Grid->TopRow();
        int r = Grid->Row();
        if (r <= 0) return;
        if (CagesNumerotees && Grid->TextMatrix(r, ColVendu) == QLatin1String("Oui") &&
            Message(QStringLiteral("ATTENTION cette cage est vendue, êtes vous sur de vouloir la supprimer"),
                    ui::vbQuestion | ui::vbYesNo) != ui::vbYes)
            return;
        if (CagesNumerotees)
            EcritLog(QStringLiteral(
                         "MnuGriDel_Click-1 Supprime Ligne inscription Grid.TextMatrix(SvRow, 9)=N° Cage=") +
                     Grid->TextMatrix(r, ColNCage));
        else
            EcritLog(QStringLiteral(
                         "MnuGriDel_Click-2 Supprime Ligne inscription Grid.TextMatrix(SvRow, 9)=CageID=") +
                     Grid->TextMatrix(r, ColCageID));
        // The work row and its rings go with the grid line, so the save and its checks see live lines only.
        SupprimeLigne(DbTravail, CodeEleCourant, Grid->TextMatrix(r, ColonneCageID()).toInt());
        // The slot, the free flag and the code are read from the row that is about to go, so this
        // has to come before RemoveItem.
        ChangeCompte(Grid->TextMatrix(r, ColTypeSlot).toInt() - 1,
                     Grid->TextMatrix(r, ColGratuit) == QLatin1String("Oui"), Grid->TextMatrix(r, ColAnimal),
                     -1);
        --NbrLigne;
        FicheModifiee = true;
        Calcul_Montant_Total();
        // The caption row is released before the last line leaves, so the grid is not left with
        // nothing but a fixed row.
        if (NbrLigne == 0) Grid->SetFixedRows(0);
        Grid->RemoveItem(r);
        const int v = NbrLignesVisibles();
        const int R = Grid->Rows();
        // Keeps the former top row if the page still fills from there, otherwise shows the last
        // page. With 10 rows left and 4 visible, a top row of 5 is kept, while 8 becomes 6.
        if (haut < R - v)
            Grid->SetTopRow(haut);
        else if (R > 1)
            Grid->SetTopRow(R - v > 0 ? R - v : 1);
        // Selects the line above the deleted one, and never the caption row: after deleting row 5
        // the selection is on row 4, after row 1 or 2 it is on row 1.
        if (r <= 2) r = 2;
        if (R > 1) Grid->SetRow(r - 1);
        Grid->SetCol(3);
        Grid->SetCol(0);
    });
}

void Voly_Ins::CmdDefaut_Click() {
    garde(kNom + QStringLiteral(".CmdDefaut_Click"), [this] {
        if (Message(QStringLiteral("Voulez vous garder les informations Gratuit/Jeune et GPE par Defaut"),
                    ui::vbYesNo, QStringLiteral("Inscription")) != ui::vbYes)
            return;
        // Stored for later new lines: videEditeur reads these three answers back through
        // LitDefauts.
        EcritDefauts({OptGrt[1]->isChecked(), OptJeune[1]->isChecked(), OptGPE[1]->isChecked()});
    });
}

void Voly_Ins::CmdBague_Click() {
    if (CagesNumerotees) {
        Message(QStringLiteral("Acces au bague Interdit ICI aprés la génération des N° de cage\r\n"
                               "Utilisez la Saisie des bagues par N° de cage (Onglet Génération)"));
        return;
    }
    const auto& bagues = ModVOLYRA::Liens().BaguesInscription;
    // An empty link means that the window it opens is not available; the user is told so and
    // nothing else happens.
    if (!bagues) return nonDisponible(QStringLiteral("Saisie N° Bague"));
    ModVOLYRA::SansErreur(kNom + QStringLiteral(".CmdBague_Click"), [this, &bagues] {
        // The rings belong to the cage of the line open in the editor, so its work row is read
        // again for the cage id. If the row is gone, nothing opens.
        const std::optional<LigneTravail> l = LitLigne(DbTravail, CodeEleCourant, DetailCourant);
        if (!l) return;
        // The position passed on is in twips: the window's corner plus that of the editor frame,
        // and 1500 lower.
        const int haut = ui::Twips(geometry().y()) + ui::Twips(Frame3->y()) + 1500;
        const int gauche = ui::Twips(geometry().x()) + ui::Twips(Frame3->x());
        ModVOLYRA::SaisieInscription = true;
        bagues(this, l->cageID.toInt(), LblNCage[1]->text(), haut, gauche, 0);
    });
}

// ---- Links -------------------------------------------------------------------------------------

void Voly_Ins::CmdEle_Click() {
    // Other windows are reached through the functions held by Liens(), so this code does not name
    // their classes. An empty function has to be tested for, since calling it would throw.
    const auto& fiche = ModVOLYRA::Liens().FicheEleveur;
    if (!fiche) return nonDisponible(QStringLiteral("Maintenance Eleveurs"));
    garde(kNom + QStringLiteral(".CmdEle_Click"), [this, &fiche] { fiche(this, CodeEleCourant); });
}

void Voly_Ins::CmdMemoEleveur_Click() {
    const auto& memo = ModVOLYRA::Liens().MemoInscription;
    if (!memo) return nonDisponible(QStringLiteral("Mémo Eleveur Inscrit"));
    garde(kNom + QStringLiteral(".CmdMemoEleveur_Click"), [this, &memo] {
        ui::Sablier s;
        memo(this);
    });
}

void Voly_Ins::CmdAnimaux_Click() {
    const auto& races = ModVOLYRA::Liens().FichierRaces;
    if (!races) return nonDisponible(QStringLiteral("Maintenance Animaux"));
    ModVOLYRA::SansErreur(kNom + QStringLiteral(".CmdAnimaux_Click"), [this, &races] {
        ModVOLYRA::AnimauxDepuisMenu = false;
        races(this);
    });
}

void Voly_Ins::CmdRecherche_Click() {
    const auto& recherche = ModVOLYRA::Liens().RechercheRace;
    if (!recherche) return nonDisponible(QStringLiteral("Recherche Animaux"));
    garde(kNom + QStringLiteral(".CmdRecherche_Click"), [this, &recherche] {
        // The chosen code comes back as the dialog's result, never through the clipboard.
        const QString code = recherche(this);
        // A result that is not six characters long, an empty one for instance, leaves the line as
        // it was.
        if (code.size() != 6) return;
        // setText sends textChanged for a different text and not for an equal one, so an unchanged
        // code has to be looked up by an explicit call.
        const bool change = TxtCode->text() != code;
        TxtCode->setText(code);
        if (!change) TxtCode_DblClick();
    });
}

// ---- Printouts ----------------------------------------------------------------------------------

namespace {

// The progress window over the disabled registration window while a printout runs (a printout
// runs to its end: Annuler is greyed); the registration window comes back to the front afterwards.
void EnImpression(QWidget* fenetre, const std::function<void(ModVOLYRA::EnProgression&)>& tache) {
    {
        // The inner block ends the life of the progress object before the registration window is
        // raised and activated again.
        ModVOLYRA::EnProgression progression(fenetre, {.statut = QStringLiteral("Edition Inscription "),
                                                       .annulation = ModVOLYRA::Annulation::Aucune,
                                                       .sablier = true});
        tache(progression);
    }
    fenetre->raise();
    fenetre->activateWindow();
}

} // namespace

void Voly_Ins::CmdPrint_Click() {
    const QString titre = kNom + QStringLiteral(".CmdPrint_Click");
    // Unlike the garde helper above, these steps allow a new attempt after an error; the same
    // wrapper is handed to ImprimeInscription for its own steps.
    const EtapeImpression etape = [&](const std::function<void()>& f) {
        return ModVOLYRA::Garde(titre, f, ModVOLYRA::Reprise::Permise, ModVOLYRA::DemandeMessage(titre));
    };
    // The lines as they stand on screen, saved or not.
    TextesGrille grille;
    QString adresse, memo;
    const bool lu = etape([&] {
        // assign replaces the whole content, so a second attempt after an error starts from empty
        // rows and does not append the cells twice.
        grille.assign(static_cast<size_t>(Grid->Rows()), {});
        for (int r = 0; r < Grid->Rows(); ++r)
            for (int c = 0; c < Grid->Cols(); ++c) grille[static_cast<size_t>(r)] << Grid->TextMatrix(r, c);
        // A breeder without an address is printed with an empty one instead of stopping the
        // printout.
        adresse = TexteAdresse(LitAdresse(Db, CodeEleCourant).value_or(Adresse{}));
        memo = LitMemoTravail(DbTravail, CodeEleCourant);
    });
    if (!lu || !ModVOLYRA::LancePrint(false)) return;
    // The caption row is not counted as a line of the progress.
    const int lignes = Grid->Rows() - 1;
    EnImpression(this, [&](ModVOLYRA::EnProgression& progression) {
        ImprimeInscription(grille, adresse, memo, etape,
                           [&](int ligne) { progression.Avance(ligne, lignes); });
    });
    ui::PointeurNormal();
}

void Voly_Ins::CmdListe_Click() {
    const QString titre = kNom + QStringLiteral(".CmdListe_Click");
    std::vector<Participant> participants;
    garde(titre, [&] { participants = LitParticipants(Db); });
    // The list stays empty when its reading failed as well as when nobody is registered, so one
    // test covers both.
    if (participants.empty() || !ModVOLYRA::LancePrint(false)) return;
    // The error is carried out of the task, so that the progress window is gone before the error
    // dialog opens.
    std::optional<ModGestionErr::InfoErreur> erreur;
    EnImpression(this, [&](ModVOLYRA::EnProgression& progression) {
        const int total = static_cast<int>(participants.size());
        try {
            ImprimeListeInscriptions(Db, participants, ModVOLYRA::MargeGauche,
                                     [&](int rang) { progression.Avance(rang, total); });
        } catch (...) {
            erreur = ModGestionErr::ErreurCourante();
        }
    });
    if (erreur) {
        // A list stopped by a printer fault is not sent half-printed.
        print::printer().KillDoc();
        ModGestionErr::GestionErreur(*erreur, titre, QString(), false);
    }
    ui::PointeurNormal();
}

// ---- Helpers -----------------------------------------------------------------------------------

int Voly_Ins::IndexAnimal(const QString& texte) const {
    // Index of the entry whose code, formatted like those of the grid, equals texte; -1 if there
    // is none. The loop runs to the end, so the last of two equal codes is the one returned.
    int trouve = -1;
    for (int i = 0; i < CmbAni->count(); ++i)
        if (ModVOLYRA::FormatNumero(static_cast<float>(CmbAni->itemData(i).toLongLong()), 6, 0) == texte)
            trouve = i;
    return trouve;
}

void Voly_Ins::SelectAnimal(const QString& texte) {
    CmbAni->setCurrentIndex(IndexAnimal(texte.left(6)));
    if (CmbAni->currentIndex() >= 0) return;
    // The race is not in the list: up to ten characters of the name, found after the code and its
    // hyphen, serve as the text to search, and the index is looked up again in the new entries. In
    // mode 0 the search returns at once, as the list is already complete.
    CmbAni->setCurrentText(texte.mid(7, 10));
    CmbAni_DropDown();
    CmbAni->setCurrentIndex(IndexAnimal(texte.left(6)));
}

void Voly_Ins::SelectTaille(const QString& code) {
    // Nothing to do when the box already shows exactly this code.
    if (!CmbTaille->currentText().isEmpty() && CmbTaille->currentText() == code) return;
    for (int i = 0; i < CmbTaille->count(); ++i)
        if (CmbTaille->itemText(i).left(1) == code) {
            CmbTaille->setCurrentIndex(i);
            return;
        }
    // A code that no entry begins with is kept as free text, so it is not lost.
    CmbTaille->setCurrentText(code);
}

void Voly_Ins::SelectTailleListe(const QString& code) {
    // Unlike SelectTaille, this leaves the box as it is when no entry matches.
    for (int i = 0; i < CmbTaille->count(); ++i)
        if (CmbTaille->itemText(i).left(1) == code) CmbTaille->setCurrentIndex(i);
}

int Voly_Ins::NbrLignesVisibles() const {
    if (Grid->Rows() < 2) return 0;
    // Counts 500 twips for the caption row, the height set by Charge_Inscription2, and 255 for a
    // line. A grid 2055 high gives 1555 / 255, about 6.1, hence 6 lines.
    return static_cast<int>(std::lround((ui::Twips(Grid->height()) - 500) / 255.0));
}

namespace VolyraRegistrations {
// Registers a way to create the window under its name; nothing is built until the function is
// called. The window comes without a parent, so its release is up to the code that asked for it.
void EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre) {
    enregistre(QStringLiteral("Voly_Ins"), [] { return new Voly_Ins; });
}
} // namespace VolyraRegistrations
