/*
 * Builds the breeder maintenance window by code and runs it: the tree on the left, and on the
 * right the record, the selection or print choices, or the purge. The rules and the SQL are in the
 * functions of VolyraBreeders; the window turns its boxes into a Selection or a Fiche, calls them
 * and shows the answer. Opening, saving and deleting a record go through detail_, whose callbacks
 * are set in lie, while noeuds_, NoeudCourant and chargee_ carry the state from one step to the
 * next. While a frame is open, active(false) locks the tree and the menu. With RetourInscription
 * set, the same window is a record editor for the registration: it loads no tree and closes after
 * the edit.
 */
#include "app/breeders/voly_ele.h"

#include "app/breeders/frmmaileleveur.h"
#include "app/breeders/liste.h"
#include "app/breeders/mailmasse.h"
#include "app/breeders/voly_mem.h"
#include "core/app/documents.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/fin.h"
#include "core/app/formats.h"
#include "core/app/impression.h"
#include "core/app/liens.h"
#include "core/app/message.h"
#include "core/app/progression.h"
#include "core/app/saisie.h"
#include "core/app/tables.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "core/common/postrunner.h"
#include "platform/print/printer.h"
#include "platform/ui/controles.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

using namespace VolyraBreeders;
using ModVOLYRA::EcritTables;
using ModVOLYRA::LitTables;
using ModVOLYRA::Message;

namespace {

const QString Nom = QStringLiteral("Voly_Ele");
// The window's settings are read and written under this one group name, so a change here would
// lose the users' stored choices.
const QString PM = QStringLiteral("PM");

// A handler under the window's guard: an error goes to the central dialog, Retry runs it again.
bool garde(const QString& procedure, const std::function<void()>& f) {
    // The error title is built from the window and the procedure, such as
    // "Voly_Ele.CmdLancer_Click". The result tells whether f ran to its end; several callers
    // ignore it and rely on their variables keeping their starting values.
    return ModVOLYRA::Garde(Nom + QLatin1Char('.') + procedure, f);
}

// The index is the meaning, 0 for no and 1 for yes, although yes is drawn on the left. lie passes
// the two buttons in this order.
std::array<QRadioButton*, 2> ouiNon(QWidget* cadre, const QString& nom, int haut) {
    return {ui::Option(cadre, QString(nom + QStringLiteral("0")), QStringLiteral("Non"), 840, haut, 700),
            ui::Option(cadre, QString(nom + QStringLiteral("1")), QStringLiteral("Oui"), 120, haut, 700)};
}

// The index of a button is also the value put in the Selection and in the stored setting: 0 no, 1
// yes, 2 all. The order of the captions must not change without both.
std::array<QRadioButton*, 3> nonOuiTous(QWidget* cadre, const QString& nom) {
    const QString legendes[] = {QStringLiteral("Non"), QStringLiteral("Oui"), QStringLiteral("Tous")};
    std::array<QRadioButton*, 3> g{};
    for (int i = 0; i < 3; ++i)
        g[i] = ui::Option(cadre, QString(nom + QString::number(i)), legendes[i], 120 + 700 * i, 240, 700);
    return g;
}

int choisi(const std::array<QRadioButton*, 3>& g) {
    for (int i = 0; i < 3; ++i)
        if (g[i]->isChecked()) return i;
    // With no button down there is no filter, which shows too many breeders rather than too few.
    return Tous;
}

void choisis(const std::array<QRadioButton*, 3>& g, const QVariant& v) {
    // A number outside 0 to 2, such as 7, falls back to all. A text that is no number reads as 0
    // and so gives no, which is why the callers pass 2 as the default for a missing row.
    const int i = v.toInt();
    g[i >= 0 && i <= 2 ? i : Tous]->setChecked(true);
}

// Enter moves to the next box, as the record frame's boxes do.
void suivant(QLineEdit* de, QWidget* vers) {
    // The target is also the connection's context, so the link goes away with it and the lambda
    // cannot reach a destroyed widget.
    QObject::connect(de, &QLineEdit::returnPressed, vers, [vers] { vers->setFocus(); });
}

} // namespace

// The order matters: lie binds widgets that Dessine creates, and Charge fills them. The frames are
// placed after Charge because its first run moves them to the left edge, at 120.
Voly_Ele::Voly_Ele(QWidget* parent, bool retourInscription)
    : QWidget(parent), RetourInscription(retourInscription) {
    Dessine();
    lie();
    Charge();
    // Placed as the window opens: the frames stand to the right of the tree.
    ui::Forme::Deplace(Frame1, 5535, 330, 9495, 8775);
    ui::Forme::Deplace(FrameSelect, 5535, 960, 9495, 5415);
    if (!RetourInscription) setWindowState(windowState() | Qt::WindowMaximized);
}

Voly_Ele::~Voly_Ele() = default;

// Positions and sizes are in twips, as ui::Forme takes them; ui::Pixels converts where Qt is
// called directly.
void Voly_Ele::Dessine() {
    ui::Forme f(this);
    f.Fenetre(Nom, QStringLiteral("Maintenance Eleveurs"), 15600, 10300);
    Barre = new QMenuBar(this);
    MnuEle = Barre->addMenu(QStringLiteral("Eleveur"));
    ui::Forme::Nomme(MnuEle, "MnuEle");
    MnuEleImp = MnuEle->addAction(QStringLiteral("&Impression Liste"), this, [this] { MnuEleImp_Click(); });
    MnuRazMenu = MnuEle->addMenu(QStringLiteral("Remise à &zéros"));
    const QString raz[] = {QStringLiteral("Membre"), QStringLiteral("Tag1"), QStringLiteral("Tag2")};
    // The index goes as it is to MnuRaz_Click and on to RemiseAZero, so the order of the three
    // captions is the order of the flags there.
    for (int i = 0; i < 3; ++i)
        MnuRaz[i] = MnuRazMenu->addAction(raz[i], this, [this, i] { MnuRaz_Click(i); });
    MnuEleSelect = MnuEle->addAction(QStringLiteral("&Selection"), this, [this] { MnuEleSelect_Click(); });
    MnuEleRecharge = MnuEle->addAction(QStringLiteral("&Recharger Liste Eleveur"), this,
                                       [this] { MnuEleRecharge_Click(); });
    MnuEleEpur =
        MnuEle->addAction(QStringLiteral("Epurer fichier Eleveur"), this, [this] { MnuEleEpur_Click(); });
    MnuEleMail = MnuEle->addAction(QStringLiteral("Envoi mail avec pièce jointe"), this,
                                   [this] { MnuEleMail_Click(); });
    // The bar is placed by hand, as a plain QWidget has no place of its own for it. At 96 dpi its
    // 22 pixels are 330 twips, where the tree begins.
    Barre->setGeometry(0, 0, ui::Pixels(15600), 22);

    TrV = f.Ajoute<QTreeWidget>("TrV", 0, 330, 5415, 6465);
    TrV->setHeaderHidden(true);
    TrV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TrV->installEventFilter(this);
    connect(TrV, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) { TrV_Click(n); });

    CmdNew = f.Ajoute<QPushButton>("CmdNew", 5600, 9150, 1500, 495, QStringLiteral("&Nouveau"));
    CmdListe = f.Ajoute<QPushButton>("CmdListe", 7200, 9150, 1500, 495, QStringLiteral("&Liste"));
    CmdFermer = f.Ajoute<QPushButton>("CmdFermer", 12000, 9150, 1500, 495, QStringLiteral("&Fermer"));
    CmdQuit = f.Ajoute<QPushButton>("CmdQuit", 13600, 9150, 1500, 495, QStringLiteral("&Quitter"));
    // CmdNew has no connection here: lie hands it to the record editor, together with the buttons
    // to validate, cancel and delete.
    connect(CmdListe, &QPushButton::clicked, this, [this] { MnuEleImp_Click(); });
    connect(CmdFermer, &QPushButton::clicked, this, [this] { CmdFermer_Click(); });
    connect(CmdQuit, &QPushButton::clicked, this, [this] { CmdQuit_Click(); });
    dessineFiche();
    dessineSelection();
    dessineEpuration();
}

void Voly_Ele::dessineFiche() {
    ui::Forme w(this);
    Frame1 = w.Ajoute<QGroupBox>("Frame1", 5535, 330, 9495, 8775, QStringLiteral("Modification"));
    // Whether this frame is hidden is also the window's test for an open record: Charge and
    // TrV_Click both look at it.
    Frame1->hide();
    ui::Forme f(Frame1);
    f.Ajoute<QLabel>("LblCodeTitre", 120, 300, 600, 255, QStringLiteral("Code"));
    LblCode = f.Ajoute<QLabel>("LblCode", 720, 300, 900, 255, QStringLiteral("0"));
    // Makes one text box with its caption 1100 twips to the left. The event filter is set on the
    // frame's parent, which is this window, so that eventFilter sees the focus and the keys of
    // each box.
    auto zone = [&f](QAnyStringView nom, const QString& legende, int g, int h, int l, int max) {
        if (!legende.isEmpty())
            f.Ajoute<QLabel>(QString(QStringLiteral("Lbl") + nom.toString()), g - 1100, h, 1050, 285,
                             legende);
        QLineEdit* z = f.Ajoute<QLineEdit>(nom, g, h, l, 285);
        if (max > 0) z->setMaxLength(max);
        z->installEventFilter(f.Conteneur()->parentWidget());
        return z;
    };
    TxtPol = zone("TxtPol", QStringLiteral("Politesse"), 2900, 300, 700, 3);
    TxtNom = zone("TxtNom", QStringLiteral("Nom"), 4900, 300, 4400, 30);
    TxtAdr1 = zone("TxtAdr1", QStringLiteral("Adresse"), 1300, 700, 4400, 30);
    TxtAdr2 = zone("TxtAdr2", QString(), 1300, 1050, 4400, 30);
    TxtCdP = zone("TxtCdP", QStringLiteral("C.Postal"), 1300, 1400, 800, 5);
    TxtVille = zone("TxtVille", QStringLiteral("Ville"), 3300, 1400, 3400, 30);
    TxtPays = zone("TxtPays", QStringLiteral("Pays"), 1300, 1750, 3400, 30);
    TxtInd = zone("TxtInd", QStringLiteral("Téléphone"), 1300, 2150, 700, 5);
    // The first number has no caption since it stands just after the prefix, under the same
    // "Téléphone".
    const QString phones[] = {QString(), QStringLiteral("Bureau"), QStringLiteral("Portable"),
                              QStringLiteral("Fax")};
    const int gauches[] = {2050, 5100, 1300, 5100};
    const int hauts[] = {2150, 2150, 2500, 2500};
    // Fourteen characters hold a masked number such as "06 12 34 56 78", ten digits and four
    // spaces.
    for (int i = 0; i < 4; ++i)
        TxtNum[i] = zone(QString(QStringLiteral("TxtNum") + QString::number(i)), phones[i], gauches[i],
                         hauts[i], 1900, 14);
    TxtMail = zone("TxtMail", QStringLiteral("Mail"), 1300, 2900, 5600, 255);
    CmdMail = f.Ajoute<QPushButton>("CmdMail", 7000, 2880, 1500, 330, QStringLiteral("Envoi Mail"));
    CmdMail->setEnabled(false);
    f.Ajoute<QLabel>("LblSoc", 200, 3300, 1050, 285, QStringLiteral("Société"));
    CmbSoc = f.Ajoute<QComboBox>("CmbSoc", 1300, 3300, 4400, 315);
    CmdSocAdd = f.Ajoute<QPushButton>("CmdSocAdd", 5800, 3280, 1700, 330, QStringLiteral("Nouvelle Société"));
    CmdSocModif =
        f.Ajoute<QPushButton>("CmdSocModif", 7550, 3280, 1800, 330, QStringLiteral("Modification Société"));
    f.Ajoute<QLabel>("LblGrp", 200, 3700, 1050, 285, QStringLiteral("Groupage"));
    CmbGrp = f.Ajoute<QComboBox>("CmbGrp", 1300, 3700, 4400, 315);
    // The group is chosen by name and may be typed. NoInsert keeps a mistyped name out of the
    // list; a name that is no breeder is refused when the record is saved.
    CmbGrp->setEditable(true);
    CmbGrp->setInsertPolicy(QComboBox::NoInsert);
    auto cadre = [&f](QAnyStringView nom, const QString& legende, int g, int h) {
        return f.Ajoute<QGroupBox>(nom, g, h, 1750, 600, legende);
    };
    FrmMbr = cadre("FrmMbr", QStringLiteral("Membre"), 120, 4100);
    FrmPrt = cadre("FrmPrt", QStringLiteral("Participant"), 1950, 4100);
    FrmTag1 = cadre("FrmTag1", QStringLiteral("Tag1"), 3780, 4100);
    FrmTag2 = cadre("FrmTag2", QStringLiteral("Tag2"), 5610, 4100);
    FrmEle = f.Ajoute<QGroupBox>("Frm6", 120, 4800, 2800, 900, QStringLiteral("Eleveur"));
    FrmAch = f.Ajoute<QGroupBox>("Frm7", 3000, 4800, 2800, 900, QStringLiteral("Acheteur"));
    FrmPrt->setEnabled(false); // participation comes from the registrations
    OptMbr = ouiNon(FrmMbr, QStringLiteral("OptMbr"), 260);
    OptPrt = ouiNon(FrmPrt, QStringLiteral("OptPrt"), 260);
    OptTag1 = ouiNon(FrmTag1, QStringLiteral("OptTag1"), 260);
    OptTag2 = ouiNon(FrmTag2, QStringLiteral("OptTag2"), 260);
    OptEle = ouiNon(FrmEle, QStringLiteral("OptEle"), 240);
    OptAch = ouiNon(FrmAch, QStringLiteral("OptAch"), 240);
    // The two date labels sit inside the frames whose lock governs them: 0 is the last
    // participation and 1 the last purchase. The filter brings their double click, which sets
    // today's date.
    LblPrt[0] = ui::Forme(FrmEle).Ajoute<QLabel>("LblPrt0", 120, 540, 1500, 255);
    LblPrt[1] = ui::Forme(FrmAch).Ajoute<QLabel>("LblPrt1", 120, 540, 1500, 255);
    for (QLabel* l : LblPrt) l->installEventFilter(this);
    ChkJeune = f.Ajoute<QCheckBox>("ChkJeune", 6000, 4900, 1800, 285, QStringLiteral("Jeune Eleveur"));
    LblNumero = f.Ajoute<QLabel>("LblNumero", 120, 5800, 2000, 255, QStringLiteral("Numéro d'éleveur"));
    // Five boxes are always made; Charge shows those the numbering uses and gives them their
    // captions and lengths.
    for (int i = 0; i < 5; ++i) {
        LblNEleveur[i] = f.Ajoute<QLabel>(QString(QStringLiteral("LblNEleveur") + QString::number(i)),
                                          120 + i * 1850, 6100, 1800, 255);
        TxtNEleveur[i] = f.Ajoute<QLineEdit>(QString(QStringLiteral("TxtNEleveur") + QString::number(i)),
                                             120 + i * 1850, 6380, 1700, 285);
        TxtNEleveur[i]->installEventFilter(this);
    }
    f.Ajoute<QLabel>("LblMemo", 120, 6800, 1000, 255, QStringLiteral("Mémo"));
    TxtMemo = f.Ajoute<QPlainTextEdit>("TxtMemo", 1300, 6800, 8000, 1000);
    CmdValide = f.Ajoute<QPushButton>("CmdValide", 1300, 8100, 1500, 450, QStringLiteral("&Valider"));
    CmdAnn = f.Ajoute<QPushButton>("CmdAnn", 3000, 8100, 1500, 450, QStringLiteral("&Annuler"));
    CmdDel = f.Ajoute<QPushButton>("CmdDel", 4700, 8100, 1500, 450, QStringLiteral("&Supprimer"));

    // Enter goes from the title through the address and phones to the group and the memo. The mail
    // box and the club list are not on this path.
    suivant(TxtPol, TxtNom);
    suivant(TxtNom, TxtAdr1);
    suivant(TxtAdr1, TxtAdr2);
    suivant(TxtAdr2, TxtCdP);
    suivant(TxtCdP, TxtVille);
    suivant(TxtVille, TxtPays);
    suivant(TxtPays, TxtInd);
    suivant(TxtInd, TxtNum[0]);
    for (int i = 0; i < 3; ++i) suivant(TxtNum[i], TxtNum[i + 1]);
    suivant(TxtNum[3], CmbGrp);
    connect(CmbGrp->lineEdit(), &QLineEdit::returnPressed, TxtMemo, [this] { TxtMemo->setFocus(); });
    // The case rule is applied when the name is left, not at each key, so the text does not change
    // under the cursor.
    connect(TxtNom, &QLineEdit::editingFinished, this,
            [this] { TxtNom->setText(ModVOLYRA::AppliqueCasse(TxtNom->text(), ModVOLYRA::ModeCasse)); });
    for (QLineEdit* t : TxtNum)
        connect(t, &QLineEdit::editingFinished, this, [t] { ModVOLYRA::ControleLongueur(t, 10); });
    connect(TxtMail, &QLineEdit::textChanged, this,
            [this](const QString& t) { CmdMail->setEnabled(t.size() > 5); });
    connect(CmdMail, &QPushButton::clicked, this, [this] { CmdMail_Click(); });
    connect(CmdSocAdd, &QPushButton::clicked, this, [this] { CmdSocAdd_Click(); });
    connect(CmdSocModif, &QPushButton::clicked, this, [this] { CmdSocModif_Click(); });
}

void Voly_Ele::dessineSelection() {
    ui::Forme w(this);
    FrameSelect = w.Ajoute<QGroupBox>("FrameSelect", 5535, 960, 9495, 5415);
    FrameSelect->hide();
    ui::Forme f(FrameSelect);
    // One row for each filter group, with the addresses of the members to fill, so that the frames
    // and their buttons are made by one loop.
    struct G {
        QGroupBox** cadre;
        std::array<QRadioButton*, 3>* boutons;
        const char* nom;
        QString legende;
        int g, h;
    };
    const G groupes[] = {
        {&FrmLstMbr, &OptLstMbr, "OptLstMbr", QStringLiteral("Membre"), 120, 300},
        {&FrmLstPrt, &OptLstPrt, "OptLstPrt", QStringLiteral("Participant"), 2500, 300},
        {&FrmLstTag1, &OptLstTag1, "OptLstTag1", QStringLiteral("Tag1"), 4880, 300},
        {&FrmLstTag2, &OptLstTag2, "OptLstTag2", QStringLiteral("Tag2"), 7260, 300},
        {&FrmLstEle, &OptLstEle, "OptLstEle", QStringLiteral("Eleveur"), 120, 1000},
        {&FrmLstAch, &OptLstAch, "OptLstAch", QStringLiteral("Acheteur"), 2500, 1000},
        {&FrmLstJoA, &OptLstJoA, "OptLstJoA", QStringLiteral("Jeune Eleveur"), 4880, 1000},
    };
    // All groups start on "Tous". Charge then restores the ones that are stored; breeder and buyer
    // have no stored row and begin without a filter in each new window.
    for (const G& g : groupes) {
        *g.cadre = f.Ajoute<QGroupBox>(QString(QLatin1String(g.nom) + QStringLiteral("Frm")), g.g, g.h, 2300,
                                       620, g.legende);
        *g.boutons = nonOuiTous(*g.cadre, QLatin1String(g.nom));
        (*g.boutons)[Tous]->setChecked(true);
    }
    // The stored groups write their row at each click.
    struct S {
        std::array<QRadioButton*, 3>* boutons;
        const char* arg;
        std::function<QString()> txt;
    };
    // The text is a function because a tag's row holds both its name, as the text, and the choice,
    // as the number. The title is read at the click, after Charge has set it; a fixed "Tag1" would
    // overwrite the user's own name for the tag.
    const S stockes[] = {
        {&OptLstMbr, "EleLstMbr", [] { return QStringLiteral("Eleveur Liste Membre"); }},
        {&OptLstPrt, "EleLstPrt", [] { return QStringLiteral("Eleveur Liste Participant"); }},
        {&OptLstJoA, "EleLstJoA", [] { return QStringLiteral("Eleveur Liste Jeune"); }},
        {&OptLstTag1, "Tag1", [this] { return FrmLstTag1->title(); }},
        {&OptLstTag2, "Tag2", [this] { return FrmLstTag2->title(); }},
    };
    for (const S& s : stockes)
        for (int i = 0; i < 3; ++i) {
            // The name and the function are copied for the lambda, as the table they come from is
            // gone when the click arrives.
            const QString arg = QLatin1String(s.arg);
            const auto txt = s.txt;
            // clicked and not toggled: restoring a choice with setChecked in Charge does not send
            // it, so a load never writes the settings back.
            connect((*s.boutons)[i], &QRadioButton::clicked, this, [arg, txt, i] {
                garde(QStringLiteral("OptLst_Click"), [&] { EcritTables(PM, arg, txt(), i, false); });
            });
        }
    for (int i = 0; i < 3; ++i)
        connect(OptLstEle[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // A change of choice sends toggled twice, once for the button going up and once for
            // the one going down. Only the second is handled.
            if (!on) return;
            const bool actif = i != Non;
            if (!actif) {
                // click and not setChecked, so that the reset to "Tous" is also stored by the
                // handlers above. It must come before the frames are disabled, since click does
                // nothing on a disabled button.
                OptLstMbr[Tous]->click();
                OptLstPrt[Tous]->click();
            }
            FrmLstMbr->setEnabled(actif);
            FrmLstPrt->setEnabled(actif);
        });

    // Lies at the same place as FrameMail below. AfficheSelection shows one of the two, and
    // CmdLstOK_Click looks at which one to know whether to print or to load.
    FramePrint = f.Ajoute<QGroupBox>("FramePrint", 120, 1800, 9200, 1500, QStringLiteral("Impression"));
    {
        ui::Forme p(FramePrint);
        LblMrg = p.Ajoute<QLabel>("LblMrg", 120, 300, 1500, 255, QStringLiteral("Marge Gauche"));
        TxtMrg = p.Ajoute<QLineEdit>("TxtMrg", 1700, 300, 700, 285);
        TxtMrg->setToolTip(QStringLiteral("Marge gauche en millimétres"));
        LblEspace = p.Ajoute<QLabel>("LblEspace", 2600, 300, 1900, 255, QStringLiteral("Espace Tél/Adresse"));
        TxtEspace = p.Ajoute<QLineEdit>("TxtEspace", 4600, 300, 700, 285);
        TxtEspace->setToolTip(QStringLiteral("Espace en millimétres entre le N° de téléphone et l'adresse"));
        ChkBureau = p.Ajoute<QCheckBox>("ChkBureau", 120, 800, 1500, 285, QStringLiteral("Bureau"));
        ChkPortable = p.Ajoute<QCheckBox>("ChkPortable", 1700, 800, 1500, 285, QStringLiteral("Portable"));
        ChkFax = p.Ajoute<QCheckBox>("ChkFax", 3300, 800, 1500, 285, QStringLiteral("Fax"));
    }
    connect(TxtMrg, &QLineEdit::editingFinished, this, [this] {
        garde(QStringLiteral("TxtMrg_LostFocus"), [this] {
            EcritTables(PM, QStringLiteral("ElePrtMrg"), QStringLiteral("Eleveur Impression Marge gauche"),
                        TxtMrg->text().toDouble(), false);
        });
    });
    connect(TxtEspace, &QLineEdit::editingFinished, this, [this] {
        garde(QStringLiteral("TxtEspace_LostFocus"), [this] {
            EcritTables(PM, QStringLiteral("ElePrtEspa"),
                        QStringLiteral("Eleveur Impression espace N° Tel/Adresse"),
                        TxtEspace->text().toDouble(), false);
        });
    });
    FrameMail = f.Ajoute<QGroupBox>("FrameMail", 120, 1800, 9200, 1500);
    {
        ui::Forme m(FrameMail);
        ChkMailTous =
            m.Ajoute<QCheckBox>("ChkMailTous", 120, 300, 2200, 285, QStringLiteral("Envoi Mail à Tous"));
        ChkPJ = m.Ajoute<QCheckBox>("ChkPJ", 2400, 300, 2200, 285, QStringLiteral("avec piéce jointe"));
        const QString tris[] = {QStringLiteral("Tri par Nom"), QStringLiteral("Tri par Département"),
                                QStringLiteral("Tri par Société")};
        for (int i = 0; i < 3; ++i) {
            OptTri[i] = m.Ajoute<QRadioButton>(QString(QStringLiteral("OptTri") + QString::number(i)),
                                               120 + i * 2400, 800, 2300, 285, tris[i]);
            connect(OptTri[i], &QRadioButton::clicked, this, [this, i] {
                // The index is the sort itself, kept for the next load and stored for the next
                // session. It is read back through TriLu, which takes 2 as the club sort.
                TriOption = i;
                garde(QStringLiteral("OptTri_Click"), [i] {
                    EcritTables(PM, QStringLiteral("EleChkSoc"), QStringLiteral("Eleveur Tri par 0/1/2"), i,
                                false);
                });
            });
        }
    }
    // An attachment makes sense only with the mail to all, so the box follows that one.
    ChkPJ->setEnabled(false);
    connect(ChkMailTous, &QCheckBox::toggled, ChkPJ, &QCheckBox::setEnabled);
    CmdLstOK = f.Ajoute<QPushButton>("CmdLstOK", 5800, 4700, 1500, 450, QStringLiteral("OK"));
    CmdLstAnn = f.Ajoute<QPushButton>("CmdLstAnn", 7500, 4700, 1500, 450, QStringLiteral("&Annuler"));
    connect(CmdLstOK, &QPushButton::clicked, this, [this] { CmdLstOK_Click(); });
    connect(CmdLstAnn, &QPushButton::clicked, this, [this] { CmdLstAnn_Click(); });
}

// The frame stays hidden until MnuEleEpur_Click fills the date and shows it. Nothing is deleted
// from here: CmdLancer_Click checks the date and asks first.
void Voly_Ele::dessineEpuration() {
    ui::Forme w(this);
    FrameEpur =
        w.Ajoute<QGroupBox>("FrameEpur", 5915, 1920, 4095, 3135, QStringLiteral("Epuration Fichier Eleveur"));
    FrameEpur->hide();
    ui::Forme f(FrameEpur);
    Label10 = f.Ajoute<QLabel>(
        "Label10", 120, 300, 3855, 1200,
        QStringLiteral("L'épuration consiste à supprimer les éleveurs non participant, et qui "
                       "ne participe pas à l'exposition depuis une date."),
        ui::Police{QString(), 9.75, true});
    Label10->setWordWrap(true);
    Label10->setStyleSheet(QStringLiteral("color: red"));
    Label11 = f.Ajoute<QLabel>("Label11", 120, 1700, 1300, 285, QStringLiteral("Date Limite :"));
    TxtDate = f.Ajoute<QLineEdit>("TxtDate", 1500, 1700, 1500, 285);
    CmdLancer = f.Ajoute<QPushButton>("CmdLancer", 300, 2400, 1500, 450, QStringLiteral("&Lancer"));
    CmdEpAnn = f.Ajoute<QPushButton>("CmdEpAnn", 2200, 2400, 1500, 450, QStringLiteral("&Annuler"));
    connect(CmdLancer, &QPushButton::clicked, this, [this] { CmdLancer_Click(); });
    connect(CmdEpAnn, &QPushButton::clicked, this, [this] { CmdEpAnn_Click(); });
}

void Voly_Ele::Charge() {
    using ModVOLYRA::Db;
    // A frame left open keeps what it shows; only the club list is read again, on its choice.
    if (!Frame1->isHidden() || SelectionOuverte || !FrameEpur->isHidden()) {
        garde(QStringLiteral("Form_Load"), [this] { chargeSocietes(); });
        return;
    }
    // The places of the first load; later the window keeps those its resizing gave.
    const bool premiere = !charge_;
    charge_ = true;
    std::vector<ModGestionErr::Etape> etapes = {
        [this, premiere] {
            if (premiere) ui::Forme::Deplace(TrV, 0, 330, 5415, 6465);
            // The tree is hidden until a list is complete; ChargeListeEleveur, or the first
            // breeder created, shows it again.
            TrV->hide();
            TxtMrg->setText(LitTables(PM, QStringLiteral("ElePrtMrg"), 1, 0).toString());
            TxtEspace->setText(LitTables(PM, QStringLiteral("ElePrtEspa"), 1, 0).toString());
            choisis(OptLstMbr, LitTables(PM, QStringLiteral("EleLstMbr"), 1, 2));
            choisis(OptLstPrt, LitTables(PM, QStringLiteral("EleLstPrt"), 1, 2));
            choisis(OptLstJoA, LitTables(PM, QStringLiteral("EleLstJoA"), 1, 2));
        },
        [this] {
            // A row is read by column: 0 is its text, here the tag's name, and 1 its number, here
            // the filter choice. The name goes to the record, the filter and the reset menu, so
            // the three agree.
            const QString tag1 = LitTables(PM, QStringLiteral("Tag1"), 0, QStringLiteral("Tag1")).toString();
            const QString tag2 = LitTables(PM, QStringLiteral("Tag2"), 0, QStringLiteral("Tag2")).toString();
            FrmTag1->setTitle(tag1);
            FrmLstTag1->setTitle(tag1);
            MnuRaz[1]->setText(tag1);
            FrmTag2->setTitle(tag2);
            FrmLstTag2->setTitle(tag2);
            MnuRaz[2]->setText(tag2);
            choisis(OptLstTag1, LitTables(PM, QStringLiteral("Tag1"), 1, 2));
            choisis(OptLstTag2, LitTables(PM, QStringLiteral("Tag2"), 1, 2));
        },
        [this, premiere] {
            // Mails with attachments are sent by a separate program. Without its file the box and
            // the menu entry are hidden, and ChargeListeEleveur tests the box for that.
            const bool mail = ModFonction::FichierExiste(ModPostRunner2::PgmPostRunner);
            ChkPJ->setVisible(mail);
            MnuEleMail->setVisible(mail);
            ChkPJ->setChecked(false);
            ChkPJ->setEnabled(false);
            LblCode->setText(QStringLiteral("0"));
            if (premiere) {
                ui::Forme::Deplace(Frame1, 120, 240, 9495, 8775);
                ui::Forme::Deplace(FrameSelect, 120, 960, 9495, 5415);
            }
            TriOption = TriLu(LitTables(PM, QStringLiteral("EleChkSoc"), 1, 1));
            // Checking the button does not send clicked, so TriOption has to be set by hand on the
            // line above, and nothing is written back.
            OptTri[TriOption]->setChecked(true);
        },
        [this] {
            // Kept in the window because both the load and the save of a record need the same
            // layout of the number. It must be read before any record is opened.
            PartiesNum = PartiesNumero();
            LblNumero->setVisible(ModVOLYRA::GestionNEleveur);
            for (int i = 0; i < 5; ++i) {
                const bool vu = PartiesNum[i].Utilisee;
                LblNEleveur[i]->setVisible(vu);
                TxtNEleveur[i]->setVisible(vu);
                if (!vu) continue;
                LblNEleveur[i]->setText(PartiesNum[i].Legende);
                // A part without a length gets 32767, the limit a QLineEdit has by default, and so
                // accepts any normal text.
                TxtNEleveur[i]->setMaxLength(PartiesNum[i].Longueur > 0 ? PartiesNum[i].Longueur : 32767);
                TxtNEleveur[i]->clear();
            }
        },
        [this] { chargeSocietes(); },
        [this] {
            // The registration opens the window for a single record, so it needs neither the tree
            // nor the selection. An empty file stops at the next line, without the message about
            // an empty list.
            if (RetourInscription) return;
            if (NombreEleveurs(Db) == 0) return;
            // Read from the third column, as a yes or no, with yes when nothing is stored: the
            // user is then asked for a selection first, and otherwise the stored one is loaded at
            // once.
            if (LitTables(PM, QStringLiteral("EleChrAuto"), 2, true).toBool())
                AfficheSelection(QStringLiteral("Charge Eleveur"), false);
            else
                ChargeListeEleveur();
        },
    };
    ModGestionErr::Etapes(Nom + QStringLiteral(".Form_Load"), etapes);
    ui::PointeurNormal();
}

void Voly_Ele::chargeSocietes() {
    // Taken before the list is cleared, and as the club's number, not its position, since a club
    // added elsewhere may have shifted the lines.
    const QVariant choisie = CmbSoc->currentData();
    CmbSoc->clear();
    for (const Club& c : LitClubs(ModVOLYRA::Db)) CmbSoc->addItem(c.nom, c.nsoc);
    // A club that has gone gives -1 from findData, which max turns into the first line, so the box
    // is not left blank.
    if (choisie.isValid()) CmbSoc->setCurrentIndex(std::max(CmbSoc->findData(choisie), 0));
}

void Voly_Ele::Form_Activate() {
    garde(QStringLiteral("Form_Activate"), [] {
        // Saving the record of a breeder with code 0 gives him a real code, which is why the
        // message only asks to open and validate it.
        if (const std::optional<QString> nom = NomEleveurCodeZero(ModVOLYRA::Db))
            Message(QStringLiteral("L eleveur suivant est mal enregistré (son code = 0)\r\n") + *nom +
                    QStringLiteral("\r\n\r\nOuvrir sa fiche puis validez"));
    });
}

void Voly_Ele::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Qt sends this event when the window loses the focus as well as when it gains it; only the
    // gain runs the check.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

void Voly_Ele::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isMinimized()) return;
    // The top of the tree is kept as it is, and only its height follows the window. The max stops
    // it from going negative in a window smaller than the menu bar.
    const int haut = ui::Twips(TrV->y());
    ui::Forme::Deplace(TrV, 0, haut, 5415, std::max(0, ui::Twips(height()) - haut));
    // The frames keep 500 twips to their right, but stay between 5535, the tree's edge, and 9360.
    // A width of 15600 gives 5605; one of 15000 would give 5005 and is raised to 5535; one of
    // 20000 is held at 9360.
    const int gauche = std::min(9360, ui::Twips(width()) - 9495 - 500);
    for (QGroupBox* g : {Frame1, FrameSelect})
        ui::Forme::Deplace(g, std::max(gauche, 5535), ui::Twips(g->y()), 9495, ui::Twips(g->height()));
}

void Voly_Ele::keyPressEvent(QKeyEvent* event) {
    // Escape does what the cancel button does, and only while a record is shown; otherwise the key
    // goes on to Qt.
    if (event->key() == Qt::Key_Escape && Frame1->isVisible()) {
        CmdAnn_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool Voly_Ele::eventFilter(QObject* objet, QEvent* event) {
    if (objet == TrV && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        // Enter opens the current breeder as a click does. Returning true keeps the tree from
        // handling the key a second time.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            TrV_Click(TrV->currentItem());
            return true;
        }
    }
    for (int i = 0; i < 2; ++i)
        if (objet == LblPrt[i] && event->type() == QEvent::MouseButtonDblClick) LblPrt_DblClick(i);
    // On entry the masked boxes use their own selection, with 4 characters for the prefix and 10
    // for a phone; the other text boxes are selected whole.
    if (event->type() == QEvent::FocusIn) {
        if (objet == TxtInd) {
            ModVOLYRA::SelectionTexteMasque(TxtInd, 4);
        } else if (std::find(TxtNum.begin(), TxtNum.end(), objet) != TxtNum.end()) {
            ModVOLYRA::SelectionTexteMasque(static_cast<QLineEdit*>(objet), 10);
        } else if (auto* z = qobject_cast<QLineEdit*>(objet)) {
            // Queued because, when the box is entered by a click, the mouse press comes after the
            // focus event and would undo a selection made now.
            QMetaObject::invokeMethod(
                z, [z] { ModFonction::SelectionneTexte(z); }, Qt::QueuedConnection);
        }
    }
    if (event->type() == QEvent::KeyPress) {
        // The phones take digits only while the mask is on; without it they are free text. The
        // prefix takes digits in both cases.
        const bool chiffres =
            objet == TxtInd || objet == TxtMrg || objet == TxtEspace ||
            (ModVOLYRA::MasqueTelActif && std::find(TxtNum.begin(), TxtNum.end(), objet) != TxtNum.end());
        const auto* k = static_cast<QKeyEvent*>(event);
        // Only printable characters are filtered, so Backspace, the arrows and Tab still work. A
        // result of 0 from FiltreChiffre means that the key is refused, and true then swallows it.
        if (chiffres && !k->text().isEmpty() && k->text()[0].isPrint()) {
            int touche = k->text()[0].unicode();
            if (ModVOLYRA::FiltreChiffre(touche) == 0) return true;
        }
    }
    return QWidget::eventFilter(objet, event);
}

// Locks the ways to start something else while a frame is open. TrV's enabled state also serves as
// the sign that nothing is open, in TrV_Click and MnuEleRecharge_Click.
void Voly_Ele::active(bool oui) {
    TrV->setEnabled(oui);
    CmdNew->setEnabled(oui);
    CmdListe->setEnabled(oui);
    MnuEle->setEnabled(oui);
    MnuEle->menuAction()->setEnabled(oui);
}

// One frame serves two purposes: printing shows the margin and the phone columns, loading shows
// the mail and the sort. The choice of breeders above is common to both.
void Voly_Ele::AfficheSelection(const QString& legende, bool impression) {
    for (QWidget* w : std::initializer_list<QWidget*>{FramePrint, LblMrg, TxtMrg, LblEspace, TxtEspace})
        w->setVisible(impression);
    FrameMail->setVisible(!impression);
    FrameSelect->setTitle(legende);
    FrameSelect->show();
    FrameSelect->raise();
    ui::Forme::Deplace(FrameSelect, ui::Twips(FrameSelect->x()), ui::Twips(FrameSelect->y()), 9495,
                       impression ? 7095 : 5415);
    active(false);
    // Tells Charge that the user is in the middle of a choice, which a new load must not reset.
    SelectionOuverte = true;
}

void Voly_Ele::CmdLstAnn_Click() {
    // The button has two roles. During a run it only leaves a request and the frame stays; the
    // loop in progress sees the flag and ends by itself. A second call, once the run is over,
    // closes the frame.
    if (TraitementEnCours) {
        AnnuleTraitement = true; // a running load or list stops after the current breeder
        return;
    }
    FrameSelect->hide();
    SelectionOuverte = false;
    active(true);
}

void Voly_Ele::CmdLstOK_Click() {
    // The order differs on purpose. For a print the frame stays open so that its cancel button can
    // be used. For a load it is closed first, because an empty result opens it again, and closing
    // it afterwards would undo that.
    if (!FramePrint->isHidden()) {
        ImprimeListeEleveur();
        CmdLstAnn_Click();
    } else {
        CmdLstAnn_Click();
        ChargeListeEleveur();
    }
}

void Voly_Ele::MnuEleSelect_Click() {
    AfficheSelection(QStringLiteral("Charge Eleveur"), false);
}

void Voly_Ele::MnuEleImp_Click() {
    AfficheSelection(QStringLiteral("Liste Eleveur"), true);
}

void Voly_Ele::MnuEleRecharge_Click() {
    if (!TrV->isEnabled()) return;
    // Stays 0 when the count fails, so an error there also leaves the present tree in place.
    int n = 0;
    garde(QStringLiteral("MnuEleRecharge_Click"), [&] { n = NombreEleveurs(ModVOLYRA::Db); });
    if (n > 0) ChargeListeEleveur();
}

Selection Voly_Ele::SelectionCourante() const {
    // The positions of the buttons are the values of the selection, so nothing has to be
    // translated. The load, the printed list and the mass mail all come through here and so filter
    // alike.
    Selection s;
    s.Membre = choisi(OptLstMbr);
    s.Participant = choisi(OptLstPrt);
    s.Eleveur = choisi(OptLstEle);
    s.Acheteur = choisi(OptLstAch);
    s.Tag1 = choisi(OptLstTag1);
    s.Tag2 = choisi(OptLstTag2);
    s.Jeune = choisi(OptLstJoA);
    return s;
}

void Voly_Ele::ouvreMailMasse() {
    // The recipients are read again with the filter and sort on screen, and do not depend on what
    // the tree holds. "MAIL" is the root of the settings, kept apart from the "JMAI" of the
    // judges.
    frmMailEleveur::Ouvre(this, QStringLiteral("MAIL"),
                          DestinatairesEleveurs(ModVOLYRA::Db, SelectionCourante(), TriOption), QString());
}

void Voly_Ele::MnuEleMail_Click() {
    garde(QStringLiteral("MnuEleMail_Click"), [this] { ouvreMailMasse(); });
}

QTreeWidgetItem* Voly_Ele::noeud(const QString& cle) const {
    // A key that is not in the tree gives nullptr; ajouteNoeud takes that as a node for the top
    // level.
    return noeuds_.value(cle, nullptr);
}

QTreeWidgetItem* Voly_Ele::ajouteNoeud(const Noeud& n) {
    // Made whole before it joins the tree: a change to an item in the tree tells its model and
    // view, two signals per node for thousands of breeders.
    auto* item = new QTreeWidgetItem(QStringList{n.Texte});
    item->setData(0, Qt::UserRole, n.Cle);
    // The parent has to be there already: "LB" before the nodes under it. A child that came first
    // would be put at the top level and never moved.
    if (QTreeWidgetItem* parent = noeud(n.Parent))
        parent->addChild(item);
    else
        TrV->addTopLevelItem(item);
    // The map saves a search through the tree for each parent. It holds plain pointers that the
    // tree owns, so whoever deletes an item must take its key out as well.
    noeuds_.insert(n.Cle, item);
    return item;
}

// Reads the selection, rebuilds the tree and the group list, and, if asked, starts a mail to the
// breeders read. With an attachment the mass mail window does the sending; without one the
// addresses are gathered during the loop for a single mail.
void Voly_Ele::ChargeListeEleveur() {
    using ModVOLYRA::Db;
    const bool mailTous = ChkMailTous->isChecked();
    const bool avecPJ = mailTous && ChkPJ->isChecked() && !ChkPJ->isHidden();
    if (avecPJ) garde(QStringLiteral("ChargeListeEleveur"), [this] { ouvreMailMasse(); });
    std::vector<LigneEleveur> lignes;
    QStringList adresses;
    long lus = 0;
    bool ok = false;
    {
        // The block ends the progress display and the hourglass before any message or mail window
        // comes up below.
        const QString legende = QStringLiteral("Charge Liste Eleveur");
        ModVOLYRA::EnProgression progression(this, {.titre = legende, .statut = legende, .sablier = true});
        ok = ModGestionErr::Etapes(
            Nom + QStringLiteral(".ChargeListeEleveur"),
            {[&] { lignes = LitArbre(Db, SelectionCourante(), TriOption); },
             [&] {
                 TrV->clear();
                 // Clearing the tree destroys its items, so the map and the current node would
                 // point to freed memory if they were not emptied with it.
                 noeuds_.clear();
                 NoeudCourant = nullptr;
                 CmbGrp->clear();
                 NouveauNoeud = true;
                 // The root has no parent and goes to the top. The group nodes name "R" as their
                 // parent, so it must be there before the first of them.
                 ajouteNoeud({QStringLiteral("R"), QString(), QStringLiteral("Eleveurs"), 0, 0})
                     ->setExpanded(true);
             },
             [&] {
                 if (lignes.empty()) return;
                 AnnuleTraitement = false;
                 TraitementEnCours = true;
                 // A new builder for each load, as it remembers the last group: one kept from an
                 // earlier load could leave out the first header.
                 ArbreEleveurs arbre(TriOption);
                 QStringList noms;
                 const long total = long(lignes.size());
                 // Annuler is taken at the bar's pace, from 50 ms on: events run per group, or at
                 // the first and last breeder, painted the half-loaded window and its progress
                 // before the whole one, for a tree built in milliseconds.
                 progression.Barre(0, total);
                 for (const LigneEleveur& l : lignes) {
                     ++lus;
                     for (const Noeud& n : arbre.Ajoute(l)) ajouteNoeud(n);
                     // The name is Null on the row of a club without breeders, which the club sort
                     // gives; such a row makes a node but no choice for the group list.
                     if (!l.Nom.isNull()) noms << l.Nom;
                     if (mailTous && !avecPJ && l.Mail.size() > 5) adresses << l.Mail;
                     if (lus < total) progression.Avance(lus, total);
                     if (AnnuleTraitement) break;
                 }
                 // Sets the bar to what was really read, which is less than the total after a
                 // cancel.
                 progression.Barre(lus, total);
                 // The tree may be in order of country or club, but the group list has to be in
                 // order of name, so it is sorted apart. Adding all the names in one call saves an
                 // update of the box for each.
                 noms.sort(Qt::CaseInsensitive);
                 CmbGrp->addItems(noms);
                 TraitementEnCours = false;
                 setWindowTitle(QStringLiteral("Maintenance Eleveurs (%1 chargés)").arg(lus));
             }});
        // A step that stopped on an error never reached its own reset. Without this one, the call
        // to CmdLstAnn_Click below would take the load as still running and leave the frame open.
        TraitementEnCours = false;
    }
    if (!ok) {
        CmdLstAnn_Click();
        return;
    }
    if (lignes.empty()) {
        // The user is told and brought straight back to the selection. The tree stays hidden if it
        // was, with only its root in it.
        ModVOLYRA::RepMsg(QStringLiteral("Liste éleveurs Vide\nchangez votre sélection"),
                          Nom + QStringLiteral(".Charge Liste Eleveur"), ui::MessageOk);
        MnuEleSelect_Click();
        return;
    }
    // Every address in blind copy: no breeder sees the others'.
    if (!adresses.isEmpty())
        ModVOLYRA::EnvoiMailtoCci(adresses, QStringLiteral("Exposition ") + ModVOLYRA::NomAssociation);
    TrV->show();
    raise();
}

void Voly_Ele::TrV_Click(QTreeWidgetItem* n) {
    if (!n || !TrV->isEnabled()) return;
    const QString cle = n->data(0, Qt::UserRole).toString();
    // Only keys with K are breeders: "K12" opens code 12. A click on a letter, a country or a club
    // does nothing here.
    if (!cle.startsWith(QLatin1Char('K'))) return;
    ChargeFiche(cle.mid(1).toInt());
    // Set only if the frame has opened, so that a later save or deletion does not act on the node
    // of a breeder who could not be read.
    if (!Frame1->isHidden()) NoeudCourant = n;
}

// Declares which widget goes with which field, once for both directions: ecritFiche and lireFiche
// use the same table. The phones, the number's parts, the club, the dates and the code are not in
// it and are copied by hand there.
void Voly_Ele::lie() {
    liaison_.Texte(TxtPol, &Fiche::Pol)
        .Texte(TxtNom, &Fiche::Nom)
        .Texte(TxtAdr1, &Fiche::Adr1)
        .Texte(TxtAdr2, &Fiche::Adr2)
        .Texte(TxtCdP, &Fiche::CdP)
        .Texte(TxtVille, &Fiche::Ville)
        .Texte(TxtPays, &Fiche::Pays)
        .Texte(TxtInd, &Fiche::Ind)
        .Texte(TxtMail, &Fiche::Mail)
        .Texte(TxtMemo, &Fiche::Memo)
        .OuiNon(OptTag1[0], OptTag1[1], &Fiche::Tag1)
        .OuiNon(OptTag2[0], OptTag2[1], &Fiche::Tag2)
        .OuiNon(OptEle[0], OptEle[1], &Fiche::Eleveur)
        .OuiNon(OptAch[0], OptAch[1], &Fiche::Acheteur)
        .OuiNon(OptMbr[0], OptMbr[1], &Fiche::Mbr)
        .OuiNon(OptPrt[0], OptPrt[1], &Fiche::Prt)
        .Case(ChkJeune, &Fiche::Jeune)
        .Texte(CmbGrp, &Fiche::Groupe);

    using Editeur = ModVOLYRA::EditeurDetail;
    // The editor gets no list, since the records are opened from the tree through ChargeFiche, and
    // it opens none by itself. The callbacks below give it what is special to a breeder.
    detail_ = new Editeur(this, Nom,
                          {.liste = nullptr,
                           .detail = Frame1,
                           .nouveau = CmdNew,
                           .ok = CmdValide,
                           .annuler = CmdAnn,
                           .supprimer = CmdDel,
                           .ouverture = Editeur::Ouverture::Aucune,
                           .legendeCreation = QStringLiteral("Création"),
                           .legendeModification = QStringLiteral("Modification")});
    detail_->Vide = [this] {
        DatesModifiees = false;
        LblCode->hide();
        codeCourant_ = 0;
        Fiche vide;
        // A new breeder begins in the first club of the list, or in club 1 when the list is empty,
        // so that his record always names a club.
        vide.NSoc = CmbSoc->count() > 0 ? CmbSoc->itemData(0) : QVariant(1);
        ecritFiche(vide);
        LblCode->setText(QStringLiteral("0"));
        CmbSoc->setCurrentIndex(0);
        FrmEle->setEnabled(true);
        FrmAch->setEnabled(true);
        CmdDel->setEnabled(false);
        // lireFiche copies this into the record, and the save then takes a new code instead of
        // looking for an existing row.
        NouvelleFiche = true;
        active(false);
        TxtPol->setFocus();
    };
    detail_->Charge = [this](int code) {
        std::optional<Fiche> f;
        const QString titre = Nom + QStringLiteral(".ChargeFiche");
        if (!ModVOLYRA::Garde(
                titre, [&] { f = LitFiche(ModVOLYRA::Db, code, PartiesNum); }, ModVOLYRA::Reprise::Permise,
                ModVOLYRA::DemandeMessage(titre))) {
            // The flag lets SurFermeture tell a failed load from a finished edit; in the
            // registration the window must not close on its user in the first case.
            chargeEchouee_ = true;
            CmdLstAnn_Click();
            return false;
        }
        // The reading went well but no breeder has this code any more, for example because he was
        // deleted after the tree was loaded.
        if (!f) {
            chargeEchouee_ = true;
            Message(QStringLiteral("Erreur Indeterminé"));
            return false;
        }
        DatesModifiees = false;
        // The code, the boxes and NouvelleFiche must all be set before the frame is read back
        // below, since lireFiche takes its values from them.
        codeCourant_ = code;
        ecritFiche(*f);
        NouvelleFiche = false;
        // What the frame would write of the breeder as loaded (a club or group it cannot show comes
        // back as it shows it), beside the row as stored: the save compares with both.
        chargee_ = lireFiche();
        // The boxes cannot give the raw row, so it is copied over. Without it the save could not
        // tell a value stored in an unusual form from one changed at another station.
        chargee_->Stocke = f->Stocke;
        active(false);
        TxtPol->setFocus();
        return true;
    };
    detail_->Enregistre = [this](Editeur::Mode) {
        const Fiche f = lireFiche();
        // A new breeder has no earlier state to compare with, and passes no reference. For an
        // existing one the loaded copy lets the save write only what was changed here.
        const Enregistrement r =
            EnregistreFiche(ModVOLYRA::Db, f, PartiesNum, NouvelleFiche || !chargee_ ? nullptr : &*chargee_);
        if (!r.Refus.isEmpty()) return r.Refus;
        // Kept for placeEnregistree, which runs afterwards and needs both the record as typed and
        // the code that was given.
        enregistree_ = {f, r};
        // The copy describes the row before this save. Used for another one, it would make this
        // station's own change look like somebody else's.
        chargee_.reset();
        // The record is saved at this point; the text only tells which values of another station
        // were kept. The empty refusal returned next lets the editor go on.
        if (!r.Avis.isEmpty()) Message(r.Avis);
        return r.Refus;
    };
    detail_->Apres = [this](Editeur::Mode, int) { placeEnregistree(); };
    detail_->Supprime = [this](int) {
        if (Message(QStringLiteral("Etes vous sûr"), ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2,
                    QStringLiteral("   Suppression Eleveur")) != ui::vbYes)
            return false;
        // Asked of the database again although the button was enabled: a sale or a registration
        // may have come in since the record was loaded.
        const QString refus = SupprimeEleveur(ModVOLYRA::Db, codeCourant_);
        if (!refus.isEmpty()) {
            Message(refus);
            return false;
        }
        if (NoeudCourant) {
            // The key is read from the item, so it has to leave the map before the item is
            // deleted. Deleting the item also takes it out of the tree.
            noeuds_.remove(NoeudCourant->data(0, Qt::UserRole).toString());
            delete NoeudCourant;
            NoeudCourant = nullptr;
        }
        return true;
    };
    // The end of the edit: back to the tree, or, as the registration's record editor, the window
    // closes (not when the record could not be read: the window stays as it is).
    detail_->SurFermeture = [this] {
        active(true);
        LblCode->show();
        // Reads the flag and clears it in one go, so that a failed load affects only the closing
        // that follows it.
        const bool echec = std::exchange(chargeEchouee_, false);
        if (RetourInscription) {
            if (!echec) close();
            return;
        }
        TrV->setFocus();
    };
}

void Voly_Ele::ecritFiche(const Fiche& f) {
    liaison_.Ecrit(f);
    LblCode->setText(QString::number(f.Code));
    LblPrt[0]->setText(f.DerPrt);
    LblPrt[1]->setText(f.DerAchat);
    for (int i = 0; i < 4; ++i) TxtNum[i]->setText(f.Num[i]);
    for (int i = 0; i < 5; ++i) TxtNEleveur[i]->setText(f.Parties[i]);
    // A lock from the rules disables the whole group, including the double click on the date
    // inside it.
    FrmEle->setEnabled(!f.VerrouEleveur);
    FrmAch->setEnabled(!f.VerrouAcheteur);
    // A club that is not in the list shows as the first one. The loaded copy is then read from the
    // boxes, so this substitute does not count as a change made by the user.
    int soc = CmbSoc->findData(f.NSoc);
    CmbSoc->setCurrentIndex(soc >= 0 ? soc : 0);
    CmdDel->setEnabled(f.Supprimable);
}

Fiche Voly_Ele::lireFiche() const {
    Fiche f;
    liaison_.Lit(f); // text boxes and options: nothing is refused here, the rules check the record
    f.Code = codeCourant_;
    f.Nouveau = NouvelleFiche;
    for (int i = 0; i < 4; ++i) f.Num[i] = TxtNum[i]->text();
    f.DerPrt = LblPrt[0]->text();
    f.DerAchat = LblPrt[1]->text();
    f.DatesModifiees = DatesModifiees;
    f.NSoc = CmbSoc->currentData();
    // isVisibleTo asks about the box within its frame, so the answer is right even while the frame
    // itself is still hidden, as it may be during the load. isVisible would give false then and
    // empty the number. An unused part always reads as empty.
    for (int i = 0; i < 5; ++i)
        f.Parties[i] = TxtNEleveur[i]->isVisibleTo(Frame1) ? TxtNEleveur[i]->text() : QString();
    return f;
}

void Voly_Ele::ChargeFiche(int code) {
    detail_->Ouvre(code);
}

void Voly_Ele::LblPrt_DblClick(int index) {
    // A locked frame also refuses the date. Otherwise the flag below makes the save take the dates
    // from the labels into account.
    if (!(index == 0 ? FrmEle : FrmAch)->isEnabled()) return;
    LblPrt[index]->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    DatesModifiees = true;
}

void Voly_Ele::CmdNew_Click() {
    detail_->Nouveau();
}

void Voly_Ele::CmdAnn_Click() {
    // Escape and other callers come here as well as the button. If no edit is open, because the
    // load failed, the registration's window still has to be closed by this.
    if (detail_->Ouvert())
        detail_->Annule();
    else if (RetourInscription)
        close();
}

bool Voly_Ele::CmdValide_Click() {
    return detail_->Ok();
}

// The saved breeder in the tree and the group list.
void Voly_Ele::placeEnregistree() {
    const auto& [f, r] = enregistree_;
    LblCode->setText(QString::number(r.Code));
    codeCourant_ = r.Code;
    const QString nom = f.Nom.trimmed();
    // The new breeder can be a group leader at once. His name goes to the end of the list; the
    // next load puts it in order.
    if (f.Nouveau && CmbGrp->findText(nom) < 0) CmbGrp->addItem(nom);
    if (RetourInscription) return;
    if (f.Nouveau) {
        // Breeders created since the last load are gathered under one node "New", made for the
        // first of them, and not sorted into the groups. The next load puts them in their places.
        QTreeWidgetItem* nouveau = noeud(QStringLiteral("New"));
        if (!nouveau) {
            NouveauNoeud = false;
            // After a start with an empty file no load has made the root, so the node goes to the
            // top level, and the tree, still hidden, has to be shown.
            const bool racine = noeud(QStringLiteral("R")) != nullptr;
            nouveau = ajouteNoeud({QStringLiteral("New"), racine ? QStringLiteral("R") : QString(),
                                   QStringLiteral("Nouveau"), 1, 0});
            TrV->show();
        }
        ajouteNoeud({QStringLiteral("K") + QString::number(r.Code), QStringLiteral("New"), nom, 3, r.Code});
        nouveau->setExpanded(true);
    } else if (NoeudCourant) {
        // Only the text follows the save. A breeder whose name or country has changed stays under
        // his old group until the list is loaded again.
        NoeudCourant->setText(0, nom);
        if (r.Recode) {
            const QString cle = QStringLiteral("K") + QString::number(r.Code);
            // The old key is read from the item and so must be taken out before the new one is
            // written. A breeder with code 0 who gets 6 goes from "K0" to "K6"; without this a
            // click would still ask for code 0.
            noeuds_.remove(NoeudCourant->data(0, Qt::UserRole).toString());
            NoeudCourant->setData(0, Qt::UserRole, cle);
            noeuds_.insert(cle, NoeudCourant);
        }
    }
}

void Voly_Ele::CmdDel_Click() {
    detail_->SupprimeCourant();
}

void Voly_Ele::CmdMail_Click() {
    if (ModVOLYRA::ControleMail(TxtMail->text()))
        ModVOLYRA::EnvoiMailto(TxtMail->text(), QStringLiteral("Exposition ") + ModVOLYRA::NomAssociation);
    else
        Message(QStringLiteral("Adresse mail non valide"));
}

// The club dialog belongs to the main window; the club list here follows what it saved.
static void ChangeSociete(QComboBox* liste, QWidget* parent, bool creation) {
    const auto& dialogue = ModVOLYRA::MaintenanceSociete();
    // The dialog is supplied by another part of the program and may not have been registered, so
    // its absence is told and not called.
    if (!dialogue) {
        Message(QStringLiteral("La fenêtre « Maintenance Société » n'est pas disponible"));
        return;
    }
    const long nsoc = creation ? 0 : liste->currentData().toInt();
    const ModVOLYRA::SocieteEnregistree r =
        dialogue(parent, creation, nsoc, creation ? QString() : liste->currentText());
    // A number of 0 means that the dialog saved nothing, and the list and its choice stay as they
    // were.
    if (r.nsoc == 0) return;
    const int n = static_cast<int>(r.nsoc);
    if (liste->findData(n) < 0) {
        liste->addItem(r.nom, n);
        // Sorting moves the lines, so the position is looked up again at the end rather than kept
        // from the insertion.
        liste->model()->sort(0);
    } else {
        liste->setItemText(liste->findData(n), r.nom);
    }
    liste->setCurrentIndex(liste->findData(n));
}

void Voly_Ele::CmdSocAdd_Click() {
    ChangeSociete(CmbSoc, this, true);
}

void Voly_Ele::CmdSocModif_Click() {
    ChangeSociete(CmbSoc, this, false);
}

void Voly_Ele::MnuEleEpur_Click() {
    // Written in the short format of the system's locale, which CmdLancer_Click therefore has to
    // be able to read back.
    TxtDate->setText(QLocale().toString(LimiteProposee(QDate::currentDate()), QLocale::ShortFormat));
    active(false);
    ui::Forme::Deplace(FrameEpur, 5415 + 500, 1920, 4095, 3135);
    FrameEpur->show();
    FrameEpur->raise();
}

void Voly_Ele::CmdLancer_Click() {
    QDate limite = QDate::fromString(TxtDate->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
    // Two readings are tried, the full French form first and then the short form of the locale, in
    // which the proposed date was written.
    if (!limite.isValid()) limite = QLocale().toDate(TxtDate->text().trimmed(), QLocale::ShortFormat);
    if (!limite.isValid()) {
        Message(QStringLiteral("Date Invalide"));
        return;
    }
    // Today is still allowed; only a later date is refused.
    if (limite > QDate::currentDate()) {
        Message(QStringLiteral("la date ne peut être futur"));
        return;
    }
    garde(QStringLiteral("CmdLancer_Click"), [&] {
        // The same list is used for the count in the question and for the purge. Purge compares it
        // with the file and returns a negative number, without deleting, when they no longer
        // agree.
        const std::vector<int> liste = EleveursAPurger(ModVOLYRA::Db, limite);
        if (liste.empty()) {
            Message(QStringLiteral("Aucun Eleveur ne correspond"));
            return;
        }
        if (Message(QStringLiteral("Etes vous sûr de vouloir supprimer %1 Eleveur").arg(liste.size()),
                    ui::vbYesNo + ui::vbQuestion, QStringLiteral("Epuration Eleveur")) != ui::vbYes)
            return;
        // The hourglass comes after the question, so that the user does not answer under a waiting
        // cursor.
        ui::Sablier sablier;
        if (Purge(ModVOLYRA::Db, limite, liste) < 0) {
            Message(QStringLiteral("Le fichier éleveur a changé depuis la question : rien n'a été supprimé, "
                                   "relancez l'épuration"));
            return;
        }
        // An emptied file is handled here, since a load would announce an empty list and ask for
        // another selection, which could not help.
        if (NombreEleveurs(ModVOLYRA::Db) > 0) {
            ChargeListeEleveur();
        } else {
            TrV->clear();
            noeuds_.clear();
            NoeudCourant = nullptr;
        }
        CmdEpAnn_Click();
    });
}

void Voly_Ele::CmdEpAnn_Click() {
    active(true);
    FrameEpur->hide();
}

void Voly_Ele::MnuRaz_Click(int index) {
    // The menu's text is used in the question because a tag may carry the user's own name; the
    // index alone decides which flag is cleared.
    const QString c = MnuRaz[index]->text();
    if (Message(QStringLiteral("Cette option va remettre à NON la notion de ") + c +
                    QStringLiteral("\r\n\r\npour tout les éleveurs de cette base de donnée\r\n\r\n"
                                   "Voulez vous vraiment continuer ?"),
                ui::vbYesNo + ui::vbQuestion, QStringLiteral("Remise à zéros ") + c) != ui::vbYes)
        return;
    ui::Sablier sablier;
    if (ModGestionErr::Etapes(Nom + QStringLiteral(".MnuEleRaz_Click"),
                              {[index] { RemiseAZero(ModVOLYRA::Db, index); },
                               [] { Message(QStringLiteral("Fin remise à Non")); }}))
        return;
}

void Voly_Ele::CmdFermer_Click() {
    // The window is only hidden, so its tree and its open frames are still there when it is shown
    // again. Charge is written for that case.
    hide();
}

void Voly_Ele::CmdQuit_Click() {
    ModVOLYRA::FinProgramme();
}

void Voly_Ele::ImprimeListeEleveur() {
    std::vector<LigneEleveur> lignes;
    garde(QStringLiteral("CmdLstOk_Click"),
          [&] { lignes = LitListe(ModVOLYRA::Db, SelectionCourante(), TriOption); });
    // Covers an empty selection and a failed reading alike, as the rows stay empty when the guard
    // stops the call. No printer is asked for in either case.
    if (lignes.empty()) return;
    ui::Sablier sablier;
    if (!ModVOLYRA::LancePrint(false)) {
        // The flag must be off for CmdLstAnn_Click to close the frame rather than take the call
        // for a request to stop.
        TraitementEnCours = false;
        CmdLstAnn_Click();
        return;
    }
    OptionsListe o{TxtMrg->text(), TxtEspace->text(), ChkBureau->isChecked(), ChkPortable->isChecked(),
                   ChkFax->isChecked()};
    // Cleared first, since a request left from an earlier run would bring up the question at once.
    AnnuleTraitement = false;
    TraitementEnCours = true;
    garde(QStringLiteral("CmdLstOk_Click"), [&] {
        ImprimeListe(lignes, o, [] {
            // The list is printed in this same thread, so the click on the cancel button can
            // arrive only if the events are handled here. The answer tells ImprimeListe whether to
            // go on.
            QApplication::processEvents();
            if (!AnnuleTraitement) return true;
            if (Message(QStringLiteral("Voulez vous vraiment Annuler"),
                        ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2,
                        QStringLiteral("Impression Liste")) == ui::vbYes)
                return false;
            // The user has chosen to go on. If the request were not withdrawn, the next call would
            // ask the same question again.
            AnnuleTraitement = false;
            return true;
        });
    });
    // A list stopped by an error is not left half-sent.
    if (print::printer().JobOpen()) print::printer().KillDoc();
    TraitementEnCours = false;
    AnnuleTraitement = true;
}

namespace VolyraBreeders {

namespace {
// Shows the window modal and returns once it is closed (or hidden).
void modal(QWidget* w) {
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    // Closing the window deletes it, perhaps while the loop is still handling events. The guarded
    // pointer then turns null, where a plain one would be read after its end.
    QPointer<QWidget> garde(w);
    // Each turn waits for an event instead of running idle. Both closing and hiding end the loop,
    // so a window that only hides itself also gives control back to its caller.
    QEventLoop boucle;
    while (garde && garde->isVisible()) boucle.processEvents(QEventLoop::WaitForMoreEvents);
}
} // namespace

// Makes the windows known by name to the program and fills in the links through which the
// registration and the judges open them, so that those parts need not know these classes.
void EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre) {
    enregistre(QStringLiteral("Voly_Ele"), [] { return new Voly_Ele; });
    enregistre(QStringLiteral("Voly_Mem"), [] { return new Voly_Mem; });
    ModVOLYRA::Liens().FicheEleveur = [](QWidget* parent, long code) {
        auto* w = new Voly_Ele(parent, true);
        // A widget with a parent would be drawn inside it; the flag makes it a window of its own.
        w->setWindowFlag(Qt::Window);
        // The record is opened before the window is shown. If it cannot be read, chargeEchouee_
        // keeps the window from closing at once.
        w->ChargeFiche(static_cast<int>(code));
        // A breeder is not to be deleted from within his own registration, so the button is taken
        // away here.
        w->CmdDel->hide();
        w->setWindowState(Qt::WindowNoState);
        // The whole record fits in this size without the tree: 10560 by 9105 twips, which is 704
        // by 607 pixels at 96 dpi.
        w->resize(ui::Pixels(10560), ui::Pixels(9105));
        modal(w);
    };
    ModVOLYRA::LiensJuge().MailJuges = [](QWidget* parent) {
        frmMailEleveur::Ouvre(parent, QStringLiteral("JMAI"), DestinatairesJuges(ModVOLYRA::Db),
                              QStringLiteral("Parametrage mail Juges"));
    };
    ModVOLYRA::Liens().MemoInscription = [](QWidget* parent) {
        auto* w = new Voly_Mem(parent);
        w->setWindowFlag(Qt::Window);
        w->CmdAnn->hide();
        // Set before the window is shown, so that it already knows where it was opened from when
        // its first events arrive.
        w->LoadViaInscription = true;
        modal(w);
    };
}

} // namespace VolyraBreeders
