/*
 * Runs the sales window: an outer set of tabs whose first page holds a five-step wizard, from the
 * choice of a buyer through address, payment and the entry of cages and annexes to the invoice.
 * Dessine builds the window and the first step; FaitPage makes the other pages when they are first
 * needed, so code that uses their controls has to go through it first. The steps share the invoice
 * number, the buyer's code, the payment mode and ModeFacOK, while Etape holds the step last opened
 * by VaEtape. Cages and annexes are stored one by one as they are confirmed, and CmdFin_Click then
 * closes the invoice and resets the window.
 */
#include "app/sales/voly_ven.h"

#include "app/sales/frmavendre.h"
#include "app/sales/impression.h"
#include "app/sales/verrou.h"
#include "core/app/ecritsici.h"
#include "core/app/etat.h"
#include "core/app/fin.h"
#include "core/app/formats.h"
#include "core/app/impression.h"
#include "core/app/liens.h"
#include "core/app/progression.h"
#include "core/app/recherches.h"
#include "core/app/saisie.h"
#include "core/common/apiini.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/print/printer.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"
#include "platform/ui/largeurs.h"

#include <QAbstractListModel>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QTabWidget>
#include <QTreeWidget>

using namespace VolyraSales;
using ModGestionErr::EcritLog;
using ModVOLYRA::Db;

namespace {

const QString Crlf = QStringLiteral("\r\n");
// Indexed by the outer tab number, both for the captions and for the log line of a tab change, so
// the order has to match the numbers tested in dessineSuivi.
const QStringList LegendesTab1 = {QStringLiteral("Ventes"),
                                  QStringLiteral("Correction Vente"),
                                  QStringLiteral("Liste Vendues"),
                                  QStringLiteral("Recapitulatif"),
                                  QStringLiteral("Changement prix vente"),
                                  QStringLiteral("Vente par Eleveur"),
                                  QStringLiteral("Registre des Ventes")};
// Indexed by the step number in Dessine and in the log line of Tab2_Click: a step added or moved
// needs its caption at the same position.
const QStringList LegendesTab2 = {QStringLiteral("Choix acheteur"), QStringLiteral("Adresse"),
                                  QStringLiteral("Paiment/Facture"), QStringLiteral("Vente cages/Annexe"),
                                  QStringLiteral("Facture et Fin")};
// The position is the number of the OptPai button and the text is what ModePaiement holds: button
// 1, "Espèce", gives "E" and button 3, "Retenue sur Retour", gives "R". ChoisitPaiement goes from
// code to button and OptPai_Click from button to code, so this order must stay that of the
// captions in dessinePaiement.
const char* const CodesPaiement[] = {"C", "E", "A", "R"};

// The phone display rule: a stored number above 0 through the mask, otherwise nothing.
QString TelAffiche(const QString& v) {
    // Empty or non-numeric text leaves nombre false, so it shows as an empty box, as a stored "0"
    // does. The mask is given v and not n, because a number would lose its leading zero:
    // "0123456789" converts to 123456789.
    bool nombre = false;
    const double n = v.toDouble(&nombre);
    return nombre && n > 0 ? ModVOLYRA::FormatTelephone(v, ModVOLYRA::MasqueTel) : QString();
}
// The reading half of the phone bindings: the text of the box goes to the record unchanged, mask
// characters included, and the optional is never empty.
std::optional<QString> TelLu(const QString& t) {
    return t;
}

QLabel* Texte(QWidget* parent, const QString& t, int g, int h, int l, int ht, QAnyStringView nom = {}) {
    return ui::Etiquette(parent, t, g, h, l, ht, nom);
}

// The invoices of a list as its combo shows them, "<number> - <buyer>" with the number as the
// item's data, held as plain values: thousands of invoices without an item object each.
class ModeleFactures : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces the whole list. The old rows leave through removeRows so that the combo hears of
    // it, and an empty vector is therefore the way to clear the list, as Charge_NumFacture does
    // before its query.
    void Remplit(std::vector<ItemFacture> factures) {
        if (!factures_.empty()) removeRows(0, rowCount());
        // An insertion needs a last row that is not below the first; with no invoice the call
        // below would announce rows 0 to -1.
        if (factures.empty()) return;
        beginInsertRows({}, 0, static_cast<int>(factures.size()) - 1);
        factures_ = std::move(factures);
        endInsertRows();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(factures_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const ItemFacture& f = factures_[static_cast<size_t>(index.row())];
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return QString::number(f.nfacture) + QStringLiteral(" - ") + f.nom;
        // Given as an int: CmbAch_Click looks an invoice up with findData on this role and
        // CmbFact_Click reads the number back with toInt.
        if (role == Qt::UserRole) return static_cast<int>(f.nfacture);
        return {};
    }
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override {
        // The range must lie wholly inside the list, since erasing past the end of a vector is
        // undefined. With 5 rows, row 3 and count 2 pass (3 + 2 = 5), while row 4 and count 2 are
        // refused. QComboBox also removes its items through this method.
        if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount()) return false;
        // Qt takes the last row as included, hence the -1, whereas erase takes an end one past it.
        // The vector has to change between the begin and end calls so that views never count rows
        // already gone.
        beginRemoveRows({}, row, row + count - 1);
        factures_.erase(factures_.begin() + row, factures_.begin() + row + count);
        endRemoveRows();
        return true;
    }

private:
    std::vector<ItemFacture> factures_;
};

// The combo's invoice model, put in place at its first loading.
ModeleFactures* Factures(QComboBox* c) {
    // A combo starts with a model of Qt's own, so the cast fails the first time and succeeds
    // afterwards. The combo is the parent of the new model and deletes it with itself.
    if (auto* m = dynamic_cast<ModeleFactures*>(c->model())) return m;
    auto* m = new ModeleFactures(c);
    c->setModel(m);
    return m;
}

} // namespace

Voly_Ven::Voly_Ven(QWidget* parent) : QWidget(parent), ouverture_(QDate::currentDate()) {
    // Page 0 is drawn by Dessine itself. It is marked before that because adding the first tab
    // already emits currentChanged, whose handler calls FaitPage(0).
    pagesFaites_[0] = true;
    // Has to come before Charge, which fills the controls made here.
    Dessine();
    Charge();
}

Voly_Ven::~Voly_Ven() = default;

// ---- drawing

void Voly_Ven::Dessine() {
    // Makes the menu, the two tab controls, the first step, the closing buttons and the status
    // bar. The other pages are added as empty widgets, which FaitPage fills later.
    ui::Forme f(this);
    // The 12000 by 9000 are twips, the unit of the coordinates in the drawing methods. Place
    // converts the live size with ui::Twips before it compares it with these same figures.
    f.Fenetre("Voly_Ven", QStringLiteral("Ventes Cages"), 12000, 9000);
    QFont gras = font();
    gras.setBold(true);
    setFont(gras);
    Mnu = new QMenuBar(this);
    ui::Forme::Nomme(Mnu, "Mnu");
    QMenu* menu = Mnu->addMenu(QStringLiteral("&Menu"));
    QAction* info = menu->addAction(QStringLiteral("&Information Cage"));
    info->setObjectName(QStringLiteral("MnuInfo"));
    menu->addSeparator();
    QAction* imprimante = menu->addAction(QStringLiteral("Imprimante"));
    imprimante->setObjectName(QStringLiteral("MnuPrinter"));
    connect(info, &QAction::triggered, this, &Voly_Ven::CmdInfoCage_Click);
    connect(imprimante, &QAction::triggered, this, &Voly_Ven::MnuPrinter_Click);

    // Each page is put in its tab before its controls are made on it, so that they are made with
    // the window's font and style rather than given them all again when the page is placed.
    Tab1 = f.Ajoute<QTabWidget>("Tab1", 0, 330, 11985, 7845);
    // FaitPage runs before Tab1_Click so that the controls of the page exist by the time the click
    // is handled.
    connect(Tab1, &QTabWidget::currentChanged, this, [this](int onglet) {
        FaitPage(onglet);
        EcritLog(QStringLiteral("Tab1_Click Click Onglet Tab1 Tab1.Tab=") + QString::number(onglet) +
                 QLatin1Char('=') + LegendesTab1[onglet]);
        Tab1_Click(onglet);
    });
    for (int i = 0; i < 7; ++i) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("Tab1_%1").arg(i));
        Tab1->addTab(page, LegendesTab1[i]);
        if (i == 0) {
            Tab2 = ui::Forme(page).Ajoute<QTabWidget>("Tab2", 120, 120, 11565, 7000);
            for (int e = 0; e < 5; ++e) {
                auto* p = new QWidget;
                p->setObjectName(QStringLiteral("Tab2_%1").arg(e));
                Tab2->addTab(p, LegendesTab2[e]);
            }
            dessineChoix(Tab2->widget(ChoixAcheteur));
            // Connected after the five pages are added: the first addTab makes its page current
            // and emits currentChanged, and Tab2_Click would then write to Stb, which is made
            // further down.
            connect(Tab2, &QTabWidget::currentChanged, this, [this](int etape) {
                if (etape != ChoixAcheteur) FaitPage(PageEtapes);
                Tab2_Click(etape);
            });
        }
    }
    // CmdOK_Click disables this button and CmdQuit once a sale is stored, and CmdFin_Click enables
    // them again. closeEvent reads the disabled state as the sign of an invoice still open.
    CmdFermer = ui::Bouton(this, "CmdFermer", QStringLiteral("&Fermer"), 9000, 8220, 1215, 420);
    CmdQuit = ui::Bouton(this, "CmdQuit", QStringLiteral("&Quitter"), 10320, 8220, 1215, 420);
    connect(CmdFermer, &QPushButton::clicked, this, &QWidget::close);
    connect(CmdQuit, &QPushButton::clicked, this, [] { ModVOLYRA::FinProgramme(); });
    Stb = f.Ajoute<ui::BarreEtat>("Stb", 0, 8700, 12000, 300);
    Stb->AjoutePanneau("StbPanel1", 6000, 1);
    setMinimumSize(ui::Pixels(12000), ui::Pixels(9000));
    setWindowState(Qt::WindowMaximized);
}

// Fills a page the first time it is needed and does nothing on later calls or for a number out of
// range. Below PageEtapes the number is an outer tab; PageEtapes itself stands for the wizard
// steps after the first, which are made together, so a handler may then use the controls of any
// step.
void Voly_Ven::FaitPage(int page) {
    if (page < 0 || page > PageEtapes || pagesFaites_[static_cast<size_t>(page)]) return;
    // Marked before the drawing, so that a call arriving while the controls are being made returns
    // at once instead of making them twice.
    pagesFaites_[static_cast<size_t>(page)] = true;
    std::vector<QWidget*> pages;
    if (page == PageEtapes) {
        using Dessin = void (Voly_Ven::*)(QWidget*);
        // In the order of the steps from Adresse to FactureFin, since the step minus Adresse is
        // the index: Adresse itself takes entry 0.
        const Dessin dessins[] = {&Voly_Ven::dessineAdresse, &Voly_Ven::dessinePaiement,
                                  &Voly_Ven::dessineVente, &Voly_Ven::dessineFin};
        for (int e = Adresse; e <= FactureFin; ++e) {
            pages.push_back(Tab2->widget(e));
            (this->*dessins[e - Adresse])(pages.back());
        }
        // Ties the boxes to the fields of FicheAcheteur. The box pointers are set by
        // dessineAdresse in the loop above, so the binding cannot come earlier, and liaison_ has
        // nothing to write to or read from until this has run.
        liaison_.Texte(TxtAch[6], &FicheAcheteur::pol)
            .Texte(TxtAch[0], &FicheAcheteur::nom)
            .Texte(TxtAch[1], &FicheAcheteur::adr1)
            .Texte(TxtAch[2], &FicheAcheteur::adr2)
            .Texte(TxtAch[3], &FicheAcheteur::cdp)
            .Texte(TxtAch[4], &FicheAcheteur::ville)
            .Texte(TxtAch[5], &FicheAcheteur::pays)
            .Texte(TxtMail, &FicheAcheteur::mail)
            .Texte(TxtMemo, &FicheAcheteur::memo)
            .Champ<QString>(
                TxtAch[7], &FicheAcheteur::ind,
                [](const QString& v) { return ModVOLYRA::FormatTelephone(v, QStringLiteral("## ##")); },
                TelLu)
            .Champ<QString>(TxtAch[8], &FicheAcheteur::tel, TelAffiche, TelLu)
            .Champ<QString>(TxtAch[9], &FicheAcheteur::fax, TelAffiche, TelLu)
            .Champ<QString>(TxtAch[10], &FicheAcheteur::portable, TelAffiche, TelLu)
            .Champ<QString>(TxtAch[11], &FicheAcheteur::bureau, TelAffiche, TelLu);
    } else {
        pages.push_back(Tab1->widget(page));
        dessineSuivi(pages.back(), page);
    }
    // Made on a page already shown, a control shows with it unless it was hidden on purpose, as
    // it would had it been made before the page was shown.
    for (QWidget* p : pages)
        if (p->isVisible())
            for (QWidget* c : p->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (!c->testAttribute(Qt::WA_WState_ExplicitShowHide)) c->show();
    // The window's buttons stay after every page's controls in the tab order.
    for (QWidget* w = previousInFocusChain(); w != this; w = w->previousInFocusChain())
        if (w != CmdFermer && w != CmdQuit && w->focusPolicy() != Qt::NoFocus) {
            // w is the last widget of the focus chain that accepts the focus, found by walking
            // back from the window. New controls join the chain behind the two buttons, so the
            // buttons are moved to the end again after each page is made.
            setTabOrder(w, CmdFermer);
            setTabOrder(CmdFermer, CmdQuit);
            break;
        }
    // The new controls were drawn at their base size, while the window may already be larger.
    Place();
}

void Voly_Ven::dessineChoix(QWidget* p) {
    FrameChoixAcheteur = ui::Cadre(p, "FrameChoixAcheteur", QString(), 120, 120, 5400, 2400);
    Texte(FrameChoixAcheteur, QStringLiteral("Liste des acheteurs disponibles"), 240, 300, 4000, 255);
    CmbAch = ui::Forme(FrameChoixAcheteur).Ajoute<ui::ListeSaisie>("CmbAch", 240, 600, 3600, 315);
    // The names as a plain list: thousands of buyers without an item object each.
    CmbAch->setModel(new QStringListModel(CmbAch));
    CmdNew = ui::Bouton(FrameChoixAcheteur, "CmdNew", QStringLiteral("&Nouveau"), 3960, 570, 1215, 375);
    Texte(FrameChoixAcheteur, QStringLiteral("Liste des factures disponibles"), 240, 1140, 4000, 255);
    CmbFact[0] = ui::Forme(FrameChoixAcheteur).Ajoute<QComboBox>("CmbFact0", 240, 1440, 3600, 315);
    // Stays hidden until Charge_NumFacture shows it; Charge and Tab2_Click test its visibility to
    // decide whether the invoices have to be loaded.
    CmbFact[0]->hide();
    // The choice disables the box that has the focus: one pick or Enter, one load of the buyer.
    CmbAch->Choix = [this] { CmbAch_Click(); };
    CmbAch->EntreeChoisit = true;
    connect(CmdNew, &QPushButton::clicked, this, &Voly_Ven::CmdNew_Click);
    // QComboBox emits activated for a choice made by the user and not for setCurrentIndex, so the
    // resets to -1 open nothing. For the same reason CmbAch_Click calls CmbFact_Click itself after
    // selecting an invoice by code.
    connect(CmbFact[0], &QComboBox::activated, this, [this] { CmbFact_Click(); });

    Frame1 = ui::Cadre(p, "Frame1", QStringLiteral("Largeur Colonnes Facture"), 5700, 120, 3900, 3000);
    const char* libelles[] = {"N° Cage", "Race", "Lot", "Prix", "Marge Gauche"};
    for (int i = 0; i < 5; ++i) {
        Texte(Frame1, QString::fromUtf8(libelles[i]), 120, 360 + i * 420, 1700, 255);
        // Widths are decimals in the regional format ("12,5"): three characters would not hold them.
        TxtColFac[i] =
            ui::Zone(Frame1, QStringLiteral("TxtColFac%1").arg(i), 1900, 330 + i * 420, 600, 315, 6);
        // textChanged also comes from setText, so the total follows the widths put in by Charge as
        // well as those typed.
        connect(TxtColFac[i], &QLineEdit::textChanged, this, &Voly_Ven::TxtColFac_Change);
        ui::FiltreTouches(TxtColFac[i], ModVOLYRA::FiltreNumDecimal);
    }
    // The left margin is shown and counted in the total but not typed here: Charge fills it from
    // ModVOLYRA::MargeGauche, and CmdColOk_Click passes that same global when it saves.
    TxtColFac[4]->setReadOnly(true);
    Texte(Frame1, QStringLiteral("Total"), 120, 2460, 1700, 255);
    LblColFact = Texte(Frame1, QStringLiteral("210"), 1900, 2460, 600, 255, "LblColFact");
    CmdColOk = ui::Bouton(Frame1, "CmdColOk", QStringLiteral("Sauver"), 2640, 2400, 1095, 375);
    connect(CmdColOk, &QPushButton::clicked, this, &Voly_Ven::CmdColOk_Click);
    CmdInfoCage = ui::Bouton(p, "CmdInfoCage", QStringLiteral("Info Cages"), 120, 2700, 1500, 420);
    connect(CmdInfoCage, &QPushButton::clicked, this, &Voly_Ven::CmdInfoCage_Click);
}

void Voly_Ven::dessineAdresse(QWidget* p) {
    FrameAdresse = ui::Cadre(p, "FrameAdresse", QStringLiteral("Modification"), 120, 120, 11000, 6300);
    QGroupBox* c = FrameAdresse;
    // The boxes of TxtAch (index, left, top, width, length typed) and the captions beside them.
    const struct {
        int i, g, h, l, max;
    } boites[] = {{6, 1300, 360, 600, 3},    {0, 1960, 360, 3000, 30},   {1, 1300, 780, 3660, 30},
                  {2, 1300, 1200, 3660, 30}, {3, 1300, 1620, 900, 5},    {4, 2960, 1620, 2000, 30},
                  {5, 1300, 2040, 3660, 30}, {7, 6500, 360, 700, 5},     {8, 7260, 360, 1900, 14},
                  {11, 6500, 780, 2660, 14}, {10, 6500, 1200, 2660, 14}, {9, 6500, 1620, 2660, 14}};
    // The index in the table, not the position of the row, decides which TxtAch entry a box
    // becomes; the bindings in FaitPage and the phone range 7 to 11 rely on it. The order of the
    // rows is the order of creation and so the tab order: 6, 0, 1, 2, then 3.
    for (const auto& b : boites)
        TxtAch[b.i] = ui::Zone(c, QStringLiteral("TxtAch%1").arg(b.i), b.g, b.h, b.l, 315, b.max);
    const struct {
        const char* texte;
        int g, h, l;
    } legendes[] = {{"Nom", 120, 390, 1100},     {"Adresse", 120, 810, 1100},  {"C.Postal", 120, 1650, 1100},
                    {"Ville", 2300, 1650, 600},  {"Pays", 120, 2070, 1100},    {"Téléphone", 5300, 390, 1100},
                    {"Bureau", 5300, 810, 1100}, {"Porta.", 5300, 1230, 1100}, {"Fax", 5300, 1650, 1100},
                    {"Mail", 5300, 2070, 1100},  {"Code", 120, 2520, 1100}};
    for (const auto& e : legendes) Texte(c, QString::fromUtf8(e.texte), e.g, e.h, e.l, 255);
    TxtMail = ui::Zone(c, "TxtMail", 6500, 2040, 4300, 315, 255);
    LblCode = Texte(c, QStringLiteral("0"), 1300, 2520, 1000, 255, "LblCode");
    TxtMemo = ui::Forme(c).Ajoute<QPlainTextEdit>("TxtMemo", 120, 2880, 10700, 2400);
    CmdValide = ui::Bouton(c, "CmdValide", QStringLiteral("&Valider"), 6900, 5500, 1215, 420);
    CmdAchAnn = ui::Bouton(c, "CmdAchAnn", QStringLiteral("&Annuler"), 8220, 5500, 1215, 420);
    CmdDel = ui::Bouton(c, "CmdDel", QStringLiteral("&Supprimer"), 9540, 5500, 1215, 420);
    connect(CmdValide, &QPushButton::clicked, this, &Voly_Ven::CmdValide_Click);
    connect(CmdAchAnn, &QPushButton::clicked, this, &Voly_Ven::CmdAchAnn_Click);
    connect(CmdDel, &QPushButton::clicked, this, &Voly_Ven::CmdDel_Click);
    // Box 7 is the short dialling code and 8 to 11 are the phone numbers. eventFilter repeats this
    // range and the lengths 4 and 10, so they have to change together.
    for (int i = 7; i <= 11; ++i) {
        ui::FiltreTouches(TxtAch[i], ModVOLYRA::FiltreChiffre);
        // Leaving a phone box: the length warning and the phone mask (dialling code 4, others 10).
        connect(TxtAch[i], &QLineEdit::editingFinished, this, [this, i] {
            // Box 7 is checked whatever it holds; a phone number is checked only when ValeurEnTete
            // returns more than one character, so that a number left blank raises no length
            // warning.
            if (i == 7 || ModVOLYRA::ValeurEnTete(TxtAch[i]->text()).size() > 1)
                ModVOLYRA::ControleLongueur(TxtAch[i], i == 7 ? 4 : 10);
        });
    }
    // Gives these boxes Enter for "&Valider" and Escape for "&Annuler". TxtMemo is not among them,
    // so Enter there still starts a new line.
    for (QLineEdit* z : TxtAch) z->installEventFilter(this);
    connect(TxtAch[0], &QLineEdit::editingFinished, this, [this] {
        TxtAch[0]->setText(ModVOLYRA::AppliqueCasse(TxtAch[0]->text(), ModVOLYRA::ModeCasse));
    });
    // The frames of the later steps start disabled. Handlers enable the frame of the step they
    // open and disable the one they leave, so that a page picked by hand can be looked at without
    // being edited.
    FrameAdresse->setEnabled(false);
    FrameAdresse->hide();
}

void Voly_Ven::dessinePaiement(QWidget* p) {
    FrameFac = ui::Cadre(p, "FrameFac", QStringLiteral("Facture et Paiment"), 120, 120, 6000, 3600);
    Texte(FrameFac, QStringLiteral("Nbr Exemplaire"), 240, 420, 1500, 255);
    TxtNbr = ui::Zone(FrameFac, "TxtNbr", 1800, 390, 400, 315, 1);
    ui::FiltreTouches(TxtNbr, ModVOLYRA::FiltreChiffre);
    FramePaiment = ui::Cadre(FrameFac, "FramePaiment", QStringLiteral("Paiment"), 240, 900, 3300, 2200);
    const char* legendes[] = {"&Chéque", "Espèce", "Autres", "Retenue sur Retour"};
    for (int i = 0; i < 4; ++i) {
        OptPai[i] = ui::Forme(FramePaiment)
                        .Ajoute<QRadioButton>(QStringLiteral("OptPai%1").arg(i), 240, 330 + i * 420, 2900,
                                              315, QString::fromUtf8(legendes[i]));
        // clicked is not emitted by setChecked, which is why ChoisitPaiement calls OptPai_Click
        // itself after checking a button.
        connect(OptPai[i], &QRadioButton::clicked, this, [this, i] { OptPai_Click(i); });
    }
    // Shown by CmbAch_Click and CmbFact_Click when ModVOLYRA::Retenue is on and the buyer's record
    // has prt set.
    OptPai[3]->hide();
    // What the load chose before the step was made.
    if (margesTrouvees_) TxtNbr->setText(QStringLiteral("1"));
    for (int i = 0; i < 4; ++i)
        if (ModePaiement == QLatin1String(CodesPaiement[i])) OptPai[i]->setChecked(true);
    CmdFacOK = ui::Bouton(FrameFac, "CmdFacOK", QStringLiteral("O&K"), 3900, 1100, 1215, 420);
    CmdFactRetour = ui::Bouton(FrameFac, "CmdFactRetour", QStringLiteral("&Retour"), 3900, 1680, 1215, 420);
    connect(CmdFacOK, &QPushButton::clicked, this, &Voly_Ven::CmdFacOK_Click);
    connect(CmdFactRetour, &QPushButton::clicked, this, &Voly_Ven::CmdFactRetour_Click);
    FrameFac->setEnabled(false);
}

// Builds the cage step. Its two inner frames, one for a cage and one for an annex, start at the
// same place; the handler that opens one disables TxtCage, CmbEmb and CmdSuite, so the other
// cannot be opened until it is closed.
void Voly_Ven::dessineVente(QWidget* p) {
    FrameVenteCage = ui::Cadre(p, "FrameVenteCage", QStringLiteral("Ventes"), 120, 120, 11000, 6300);
    QGroupBox* c = FrameVenteCage;
    Texte(c, QStringLiteral("N° de Cage :"), 240, 390, 1200, 255);
    TxtCage = ui::Zone(c, "TxtCage", 1500, 360, 1000, 315);
    TxtCage->setToolTip(QStringLiteral("Appuyer sur ENTREE pour vendre cette cage"));
    ui::FiltreTouches(TxtCage, ModVOLYRA::FiltreChiffre);
    connect(TxtCage, &QLineEdit::returnPressed, this, &Voly_Ven::TxtCage_DblClick);
    LblVteCage = Texte(c, QStringLiteral("Saisir le N° de cage et appuyer sur la touche ENTREE"), 2700, 390,
                       4900, 255, "LblVteCage");
    LblVteCage->setStyleSheet(QStringLiteral("color: red"));
    LblEmbCmb = Texte(c, QStringLiteral("Annexe :"), 7700, 390, 900, 255, "LblEmbCmb");
    CmbEmb = ui::Forme(c).Ajoute<QComboBox>("CmbEmb", 8640, 360, 2200, 315);
    LblEmbCmb->hide();
    CmbEmb->hide();
    // The list of annexes stays hidden until there is an invoice to add to: CmdOK_Click shows it
    // after a cage sale, and CmbFact_Click does so for an invoice picked from the list.
    CmbEmb->setEnabled(false);
    connect(CmbEmb, &QComboBox::activated, this, [this] { CmbEmb_Click(); });
    RemplitAnnexes();
    CmdSuite = ui::Bouton(c, "CmdSuite", QStringLiteral("&Suite"), 9600, 5760, 1215, 420);
    connect(CmdSuite, &QPushButton::clicked, this, &Voly_Ven::CmdSuite_Click);

    FrameVenteCage2 = ui::Cadre(c, "FrameVenteCage2", QStringLiteral("Cage N° "), 120, 840, 10700, 4800);
    QGroupBox* k = FrameVenteCage2;
    LblAni = Texte(k, QStringLiteral("Animal "), 240, 300, 6800, 255, "LblAni");
    LblRec = Texte(k, QStringLiteral("Récompense : "), 240, 600, 6800, 255, "LblRec");
    LblTyp = Texte(k, QString(), 240, 900, 6800, 255, "LblTyp");
    LblEle = Texte(k, QStringLiteral("Eleveur "), 240, 1200, 6800, 255, "LblEle");
    Texte(k, QStringLiteral("Prix de Vente Eleveur"), 240, 1620, 2000, 255);
    LblCageTxt[0] = Texte(k, QStringLiteral("Euros"), 2300, 1620, 1300, 255, "LblCageTxt0");
    TxtPrV = ui::Zone(k, "TxtPrV", 2300, 1920, 1300, 315);
    ui::FiltreTouches(TxtPrV, ModVOLYRA::FiltreNumDecimal);
    connect(TxtPrV, &QLineEdit::editingFinished, this, &Voly_Ven::TxtPrV_LostFocus);
    // Enter prices the cage (editingFinished) and moves to "&OK" without pressing it.
    connect(TxtPrV, &QLineEdit::returnPressed, this, [this] { CmdOK->setFocus(); });
    Texte(k, QStringLiteral("Prix de Vente"), 3800, 1620, 1600, 255);
    Lbl1Pve = Texte(k, QString(), 3800, 1950, 1600, 255, "Lbl1Pve");
    LblVente = Texte(k, QString(), 5600, 1950, 3600, 255, "LblVente");
    LblVente->setStyleSheet(QStringLiteral("color: white; background: red"));
    LblVente->hide();
    LstVVenteCage = ui::Forme(k).Ajoute<QTreeWidget>("LstVVenteCage", 240, 2400, 6600, 2200);
    ModVOLYRA::EnteteLstVBague(LstVVenteCage);
    // Unticking inside the handler emits itemChanged once more, but the state is then Unchecked
    // and the test fails, so it stops there. TxtCage_DblClick blocks these signals while it fills
    // the list; otherwise ticking a sold ring during the load would bring up the message.
    connect(LstVVenteCage, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int colonne) {
        // A ring with a buyer cannot be ticked.
        if (colonne == 0 && item->checkState(0) == Qt::Checked && item->text(2).size() > 1) {
            ModVOLYRA::Message(QStringLiteral("Animal déja vendu"));
            item->setCheckState(0, Qt::Unchecked);
        }
    });
    CmdOK = ui::Bouton(k, "CmdOK", QStringLiteral("&OK"), 7200, 3600, 1215, 420);
    CmdAnn3 = ui::Bouton(k, "CmdAnn3", QStringLiteral("&Annuler"), 8520, 3600, 1215, 420);
    connect(CmdOK, &QPushButton::clicked, this, &Voly_Ven::CmdOK_Click);
    connect(CmdAnn3, &QPushButton::clicked, this, &Voly_Ven::CmdAnn3_Click);
    FrameVenteCage2->hide();

    FrameEmballage = ui::Cadre(c, "FrameEmballage", QString(), 120, 840, 6000, 3000);
    QGroupBox* e = FrameEmballage;
    LblEmbNom = Texte(e, QString(), 240, 300, 5500, 255, "LblEmbNom");
    Texte(e, QStringLiteral("Prix unitaire :"), 240, 720, 1600, 255);
    LblEmbPrix[0] = Texte(e, QString(), 1900, 720, 1200, 255, "LblEmbPrix0");
    LblEmbTxt[0] = Texte(e, QStringLiteral("Euros"), 3200, 720, 1200, 255, "LblEmbTxt0");
    Texte(e, QStringLiteral("Nombre annexe :"), 240, 1140, 1600, 255);
    TxtEmbNbr = ui::Zone(e, "TxtEmbNbr", 1900, 1110, 800, 315, 5);
    // Whole items: the quantity takes digits only.
    ui::FiltreTouches(TxtEmbNbr, ModVOLYRA::FiltreChiffre);
    connect(TxtEmbNbr, &QLineEdit::editingFinished, this, &Voly_Ven::TxtEmbNbr_LostFocus);
    connect(TxtEmbNbr, &QLineEdit::returnPressed, this, [this] { CmdEmbOk->setFocus(); });
    Texte(e, QStringLiteral("Montant Total :"), 240, 1560, 1600, 255);
    LblEmbTotal[0] = Texte(e, QStringLiteral("0"), 1900, 1560, 1200, 255, "LblEmbTotal0");
    CmdEmbOk = ui::Bouton(e, "CmdEmbOk", QStringLiteral("&OK"), 1900, 2280, 1215, 420);
    CmdEmbAnn = ui::Bouton(e, "CmdEmbAnn", QStringLiteral("&Annuler"), 3240, 2280, 1215, 420);
    connect(CmdEmbOk, &QPushButton::clicked, this, &Voly_Ven::CmdEmbOk_Click);
    connect(CmdEmbAnn, &QPushButton::clicked, this, &Voly_Ven::CmdEmbAnn_Click);
    FrameEmballage->hide();
    FrameVenteCage->setEnabled(false);
}

// Builds the last step: the grid of the invoice and the four ways out of it, back to the payment,
// back to the cages, printing followed by closing, or closing alone.
void Voly_Ven::dessineFin(QWidget* p) {
    FrameFactureFin = ui::Cadre(p, "FrameFactureFin", QString(), 120, 120, 9000, 6300);
    QGroupBox* c = FrameFactureFin;
    CmdChgPaiment = ui::Bouton(c, "CmdChgPaiment", QStringLiteral("Change Paiment"), 240, 300, 1800, 420);
    CmdRetourCage = ui::Bouton(c, "CmdRetourCage", QStringLiteral("Retour Cage"), 2160, 300, 1600, 420);
    CmdPrintFin = ui::Bouton(c, "CmdPrintFin", QStringLiteral("F&acture et Fin"), 3880, 300, 1800, 420);
    CmdFin = ui::Bouton(c, "CmdFin", QStringLiteral("&Fin"), 5800, 300, 1215, 420);
    connect(CmdChgPaiment, &QPushButton::clicked, this, &Voly_Ven::CmdChgPaiment_Click);
    connect(CmdRetourCage, &QPushButton::clicked, this, &Voly_Ven::CmdRetourCage_Click);
    connect(CmdPrintFin, &QPushButton::clicked, this, &Voly_Ven::CmdPrintFin_Click);
    connect(CmdFin, &QPushButton::clicked, this, &Voly_Ven::CmdFin_Click);
    GridFact = ui::Grille(c, "GridFact", 240, 900, 8500, 5200);
    ui::EnteteGrille(GridFact, ColonnesFacture);
    FrameFactureFin->setEnabled(false);
}

// Sends an outer tab number to its drawing method. Number 0 matches none, since Dessine has
// already made that page.
void Voly_Ven::dessineSuivi(QWidget* page, int onglet) {
    if (onglet == 1) return dessineCorrection(page);
    if (onglet == 2) return dessineListe(page);
    if (onglet == 3) return dessineRecap(page);
    if (onglet == 4) return dessineChgPrix(page);
    if (onglet == 5) return dessineVenteEleveur(page);
    if (onglet == 6) dessineRegistre(page);
}

// ---- load

void Voly_Ven::Charge() {
    // Puts the window in its starting state, then reads the parameters, the buyers and the
    // annexes. If the parameters cannot be read it stops with chargee_ still false; if there is no
    // margin it also hides the tabs, so that nothing can be sold.
    Message_Stb(QString());
    NFactureEnCours = 0;
    // The boxes of the later steps may not have been made at this point, hence this test and those
    // on TxtNbr and CmbEmb below.
    if (TxtCage) TxtCage->clear();
    Tab1->setCurrentIndex(0);
    VaEtape(ChoixAcheteur);
    if (!CmbFact[0]->isVisible()) Charge_NumFacture(0);
    Parametres p;
    if (!ModVOLYRA::Garde("Voly_Ven.Form_Load", [&] { p = LitParametres(Db); })) return;
    if (!p.marge) {
        ModVOLYRA::Message(QStringLiteral("Marge Non Trouvé"));
        Tab1->hide();
        return;
    }
    // A missing member margin gives only a warning and the load goes on, unlike the missing
    // general margin above.
    if (!p.margeMembreTrouvee)
        ModVOLYRA::Message(QStringLiteral("Marge membre Non Trouvé (Voir Maintenance Table, onglet Frais)"));
    Marges = p.marges;
    margesTrouvees_ = true;
    if (TxtNbr) TxtNbr->setText(QStringLiteral("1"));
    TexteLT = p.texteLT;
    TexteF1 = p.texteF1;
    TexteF2 = p.texteF2;
    // Only "E" is taken over and any other value becomes "C", so an "A" or "R" saved by
    // CmdFacOK_Click is not proposed again at the next opening.
    ChoisitPaiement(APIINI::GetINIString(QStringLiteral("Cheque_ou_Espece"), QStringLiteral("E")) == "E"
                        ? QStringLiteral("E")
                        : QStringLiteral("C"));
    ModVOLYRA::Garde("Voly_Ven.Form_Load", [&] {
        qobject_cast<QStringListModel*>(CmbAch->model())->setStringList(NomsAcheteurs(Db));
        CmbAch->setCurrentIndex(-1);
        CmbAch->setEditText(QString());
        if (CmbAch->count() == 0) {
            Message_Stb(QStringLiteral("Aucun acheteur"));
            return;
        }
        annexes_ = ListeAnnexes(Db);
        if (CmbEmb) RemplitAnnexes();
        for (int i = 0; i < 4; ++i)
            TxtColFac[i]->setText(ModFonction::CStr(QVariant(static_cast<float>(p.colonnes[i]))));
        TxtColFac[4]->setText(QString::number(ModVOLYRA::MargeGauche));
        std::array<QString, 4> c;
        for (size_t i = 0; i < 4; ++i) c[i] = TxtColFac[i]->text();
        // colonnes_ gets the widths as read back from the boxes, the same form in which
        // CmdColOk_Click later hands them to SauveColonnes.
        colonnes_.Retient(LignesColonnes(c));
    });
    // From here on Tab2_Click may load the invoices by itself.
    chargee_ = true;
}

// ---- status bar, wizard

void Voly_Ven::Message_Stb(const QString& texte) {
    // Writes to the first panel and beeps, except for an empty text, which is the silent way to
    // clear the panel.
    Stb->SetTexte(1, texte);
    if (!texte.isEmpty()) ModVOLYRA::Bip();
}

// Etape is set before the tab changes because setCurrentIndex runs Tab2_Click at once; with the
// old value still there, the change would be taken for a tab picked by hand and the question
// asked. When the step is already current no signal comes, so Tab2_Click is called directly to set
// the focus and load again.
void Voly_Ven::VaEtape(int etape) {
    Etape = etape;
    if (Tab2->currentIndex() != etape)
        Tab2->setCurrentIndex(etape);
    else
        Tab2_Click(etape);
}

// Runs on arrival at a step, whether VaEtape led there or the user clicked the tab, and gives the
// step its focus or its data.
void Voly_Ven::Tab2_Click(int onglet) {
    // Repeated here because VaEtape can call this method without passing through the
    // currentChanged handler.
    if (onglet != ChoixAcheteur) FaitPage(PageEtapes);
    EcritLog(QStringLiteral("Tab2_Click Click Onglet Tab2 Tab2.Tab=") + QString::number(onglet) +
             QStringLiteral(" Tab2.Tag=") + QString::number(Etape) + QLatin1Char('=') + LegendesTab2[onglet]);
    Stb->SetTexte(1, QString());
    // A tab picked by hand, for example tab 1 while Etape is 3. Yes goes back to the active step,
    // and that change of tab runs this method again with both numbers equal; any other answer
    // carries on and stays on the page picked.
    if (onglet != Etape) {
        if (ModVOLYRA::Message(QStringLiteral("Onglet non actif") + Crlf +
                                   QStringLiteral("Voulez vous retourner sur l'onglet actif"),
                               ui::vbYesNo + ui::vbQuestion) == ui::vbYes) {
            Tab2->setCurrentIndex(Etape);
            return;
        }
    }
    switch (onglet) {
    case ChoixAcheteur:
        // While Charge runs, chargee_ is false and Charge loads the list itself just after;
        // without this test the invoices would be read twice at opening.
        if (!CmbFact[0]->isVisible() && chargee_) Charge_NumFacture(0);
        CmbAch->setFocus();
        break;
    case Adresse:
        TxtAch[6]->setFocus();
        break;
    case Paiement:
        TxtNbr->setFocus();
        break;
    case VenteCages:
        TxtCage->setFocus();
        break;
    case FactureFin:
        // In "Change" mode the invoice already in the grid is kept. Loading it again would also
        // put the payment mode back to the one read with the invoice, through ChoisitPaiement.
        if (ModeFacOK == QLatin1String("Normal")) Charge_Facture(NFactureEnCours);
        break;
    }
}

void Voly_Ven::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Asked for at each showing, but only with the buyer step in view, so that showing the window
    // again in the middle of a sale does not move the focus.
    if (Tab1->currentIndex() == 0 && Tab2->currentIndex() == 0) CmbAch->setFocus();
}

void Voly_Ven::keyPressEvent(QKeyEvent* e) {
    // Escape is the cancel button of the frame open at the cage step or the price change.
    const auto ouvert = [](const QWidget* cadre) { return cadre && cadre->isVisible(); };
    // ouvert accepts a null frame because these frames belong to pages that may not have been made
    // yet. Returning before the base class leaves the event accepted, so the key goes no further.
    if (e->key() == Qt::Key_Escape && ouvert(FrameVenteCage2)) return CmdAnn3_Click();
    if (e->key() == Qt::Key_Escape && ouvert(FrameEmballage)) return CmdEmbAnn_Click();
    if (e->key() == Qt::Key_Escape && ouvert(FrameChgPrix2)) return CmdChgAnn_Click();
    QWidget::keyPressEvent(e);
}

// Handles three things for the boxes it is installed on: a double click puts in today's date or
// the current time, the focus selects the text of a phone box, and Enter or Escape in a TxtAch box
// acts as the step's own buttons.
bool Voly_Ven::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonDblClick)
        for (int i = 0; i < 2; ++i) {
            if (o == TxtDt[i])
                TxtDt[i]->setText(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
            if (o == TxtTime[i]) TxtTime[i]->setText(QTime::currentTime().toString(QStringLiteral("HH:mm")));
        }
    if (e->type() == QEvent::FocusIn)
        for (int i = 7; i <= 11; ++i)
            if (o == TxtAch[i]) ModVOLYRA::SelectionTexteMasque(TxtAch[i], i == 7 ? 4 : 10);
    if (e->type() == QEvent::KeyPress) {
        const int touche = static_cast<QKeyEvent*>(e)->key();
        const bool entree = touche == Qt::Key_Return || touche == Qt::Key_Enter;
        for (QLineEdit* z : TxtAch)
            if (o == z && (entree || touche == Qt::Key_Escape)) {
                entree ? CmdValide_Click() : CmdAchAnn_Click();
                // The key is consumed, so the box does not emit editingFinished for it after the
                // handler has already stored or cancelled the entry.
                return true;
            }
    }
    return QWidget::eventFilter(o, e);
}

// ---- step 0 and 1: the buyer

void Voly_Ven::Charge_NumFacture(int index) {
    // Box 1 is on the correction page, which has to exist before the box can be shown.
    if (index == 1) FaitPage(PageCorrection);
    CmbFact[index]->show();
    ModeleFactures* modele = Factures(CmbFact[index]);
    // Emptied before the query, so that a read that fails leaves an empty list and not the old
    // invoices.
    modele->Remplit({});
    ModVOLYRA::Garde("Voly_Ven.Charge_NumFacture", [&] {
        ModVOLYRA::EnProgression occupe(this, {.annulation = ModVOLYRA::Annulation::Aucune,
                                               .progression = false,
                                               .sablier = true,
                                               .controles = {CmbFact[index]}});
        // Every invoice put in at once: the list is told of them in one insertion, not one each.
        modele->Remplit(ListeFactures(Db));
    });
    // Nothing is left selected after a load. CmdFin_Click depends on this: it takes -1 to mean
    // that the invoice in hand was begun here and not picked from the list.
    CmbFact[index]->setCurrentIndex(-1);
}

// Opens the buyer named in the box. If he already has an invoice the seller may add to it, and
// CmbFact_Click takes over; if the seller declines, or the number is not in the loaded list, the
// wizard goes on to the address for a new invoice.
void Voly_Ven::CmbAch_Click() {
    FaitPage(PageEtapes);
    ModVOLYRA::Garde("Voly_Ven.CmbAch_Click", [&] {
        const std::optional<FicheAcheteur> f = ChercheAcheteur(Db, CmbAch->currentText());
        if (!f) {
            Message_Stb(QStringLiteral("Acheteur n'existe pas"));
            return;
        }
        if (const std::optional<int16_t> n = PremiereFactureAcheteur(Db, f->code)) {
            if (ModVOLYRA::Message(
                    QStringLiteral("Attention cet acheteur à déja une facture, ajouter une nouvelle vente"),
                    ui::vbYesNo + ui::vbQuestion) == ui::vbYes) {
                const int i = CmbFact[0]->findData(*n);
                if (i >= 0) {
                    CmbFact[0]->setCurrentIndex(i);
                    CmbFact_Click();
                    return;
                }
            }
        }
        acheteur_ = f;
        OptPai[3]->setVisible(ModVOLYRA::Retenue && f->prt);
        LblCode->setText(QString::number(f->code));
        MoveEleveurToForm(*f);
        CmdDel->setEnabled(!f->achat);
        FrameChoixAcheteur->setEnabled(false);
        FrameAdresse->setEnabled(true);
        FrameAdresse->show();
        NouvelleFacture = false;
        // There is nothing to print yet. The button comes back with the first cage sold or with an
        // existing invoice.
        CmdPrintFin->hide();
        VaEtape(Adresse);
    });
}

// Opens an existing invoice directly at the last step, past the address and the payment. It sets
// CodeAcheteur and AcheteurMembre itself because CmdValide_Click, which does so on the other path,
// is not run.
void Voly_Ven::CmbFact_Click() {
    if (CmbFact[0]->currentIndex() < 0) return;
    FaitPage(PageEtapes);
    ModVOLYRA::Garde("Voly_Ven.CmbFact_Click", [&] {
        NFactureEnCours = static_cast<int16_t>(CmbFact[0]->currentData().toInt());
        const std::optional<int16_t> code = AcheteurFacture(Db, NFactureEnCours);
        // An invoice without a buyer code and a code without a record both end as an empty f, and
        // so in the same message.
        const std::optional<FicheAcheteur> f = code ? LitAcheteur(Db, *code) : std::nullopt;
        if (!f) {
            Message_Stb(QStringLiteral("Acheteur n'existe pas"));
            return;
        }
        acheteur_ = f;
        FrameVenteCage->setTitle(QStringLiteral("Acheteur ") + f->nom);
        OptPai[3]->setVisible(ModVOLYRA::Retenue && f->prt);
        LblCode->setText(QString::number(f->code));
        CodeAcheteur = f->code;
        AcheteurMembre = f->mbr;
        // The boxes are filled even though the frame stays disabled, since BlocAcheteur takes the
        // printed address from them.
        MoveEleveurToForm(*f);
        CmdDel->setEnabled(!f->achat);
        FrameChoixAcheteur->setEnabled(false);
        FrameAdresse->show();
        FrameAdresse->setEnabled(false);
        CmdPrintFin->show();
        CmbEmb->show();
        LblEmbCmb->show();
        CmbEmb->setEnabled(true);
        FrameFactureFin->setEnabled(true);
        // Has to be set before VaEtape, because Tab2_Click loads the invoice only in "Normal"
        // mode.
        ModeFacOK = QStringLiteral("Normal");
        VaEtape(FactureFin);
        NouvelleFacture = false;
    });
}

// Writes the record to the boxes, then reads the boxes back into affiche_. CmdValide_Click reads
// them in the same way, so a field nobody touched has the same text on both sides even when a mask
// has reshaped it, for instance a phone number.
void Voly_Ven::montreFiche(const FicheAcheteur& f) {
    liaison_.Ecrit(f);
    affiche_ = f;
    liaison_.Lit(*affiche_);
}

void Voly_Ven::MoveEleveurToForm(const FicheAcheteur& f) {
    // The boxes and their bindings must exist before montreFiche writes through them.
    FaitPage(PageEtapes);
    montreFiche(f);
    // A buyer who never bought (no date stored, or the one he was created with) shows none.
    const std::optional<QDate> achat = DernierAchat(f);
    FrameAdresse->setTitle(achat ? QStringLiteral("Modification Coordonnées Acheteurs ") +
                                       achat->toString(QStringLiteral("dd/MM/yyyy"))
                                 : QStringLiteral("Modification Coordonnées Acheteurs"));
}

void Voly_Ven::CmdNew_Click() {
    FaitPage(PageEtapes);
    LblCode->setText(QStringLiteral("0"));
    FicheAcheteur f;
    f.nom = ModVOLYRA::AppliqueCasse(CmbAch->currentText(), ModVOLYRA::ModeCasse);
    f.pol = QStringLiteral("M.");
    liaison_.Ecrit(f);
    // Both are emptied so that CmdValide_Click starts from a blank record and has no earlier
    // values to compare with; left in place, the code of the last buyer would go with the new
    // name.
    acheteur_.reset();
    affiche_.reset();
    FrameAdresse->setTitle(QStringLiteral("Création Coordonnées Acheteurs"));
    CmdDel->setEnabled(false);
    OptPai[3]->hide();
    FrameChoixAcheteur->setEnabled(false);
    FrameAdresse->setEnabled(true);
    FrameAdresse->show();
    // Marks a buyer being created rather than an invoice: CmdValide_Click then passes no displayed
    // record for comparison and adds the name to CmbAch.
    NouvelleFacture = true;
    VaEtape(Adresse);
    TxtAch[6]->setFocus();
}

// Stores the buyer and moves on to the payment. A refusal, over the mail or anything else, leaves
// the step open; a buyer found deleted sends the seller back to the choice; otherwise the code and
// member flag returned are kept for the sales that follow.
void Voly_Ven::CmdValide_Click() {
    ModVOLYRA::Garde("Voly_Ven.CmdValide_Click", [&] {
        // Starts from the record as read and overwrites just the bound fields, so that those
        // without a box, such as prt, keep their values.
        FicheAcheteur f = acheteur_.value_or(FicheAcheteur{});
        liaison_.Lit(f);
        TxtAch[0]->setText(f.nom.trimmed());
        TxtMail->setText(f.mail.trimmed());
        // The last record shown goes along for comparison. A new buyer has none, so a null pointer
        // is passed for him.
        const BilanAcheteur b = EnregistreAcheteur(Db, f, NouvelleFacture || !affiche_ ? nullptr : &*affiche_,
                                                   ModVOLYRA::MasqueTelActif);
        if (b.refusMail) {
            ModVOLYRA::Message(b.refus);
            return;
        }
        if (!b.refus.isEmpty()) {
            Message_Stb(b.refus);
            // Recognised by its exact wording, which must stay the same as in EnregistreAcheteur.
            // The name is put in the combo so that the existing buyer can be opened from there.
            if (b.refus == QStringLiteral("Ce Nom Existe Déja")) CmbAch->setEditText(TxtAch[0]->text());
            return;
        }
        if (b.supprime) {
            // Nobody to sell to: back to the choice of a buyer, nothing stored.
            ModVOLYRA::Message(b.avis);
            acheteur_.reset();
            affiche_.reset();
            CmdAchAnn_Click();
            return;
        }
        CodeAcheteur = b.code;
        AcheteurMembre = b.membre;
        if (NouvelleFacture) CmbAch->addItem(TxtAch[0]->text());
        // The boxes show the row as stored now (a field another station kept included), so that a
        // second "&Valider" after "&Retour" compares with it.
        acheteur_ = b.fiche;
        if (acheteur_) montreFiche(*acheteur_);
        FrameAdresse->setEnabled(false);
        FrameFac->setEnabled(true);
        FrameVenteCage->setTitle(QStringLiteral("Acheteur ") + TxtAch[0]->text());
        VaEtape(Paiement);
        // Cleared only here because the test that adds the name to CmbAch still needs it. If the
        // seller comes back to this step, the buyer counts as an existing one.
        NouvelleFacture = false;
        ModeFacOK = QStringLiteral("Normal");
        // A choice of "Retenue sur Retour" left over from an earlier buyer is replaced by a cheque
        // when the button is not offered to this one.
        if (OptPai[3]->isChecked() && OptPai[3]->isHidden()) ChoisitPaiement(QStringLiteral("C"));
        if (!b.avis.isEmpty()) ModVOLYRA::Message(b.avis);
    });
}

void Voly_Ven::CmdDel_Click() {
    if (!acheteur_) return;
    if (ModVOLYRA::Message(QStringLiteral("Etes vous sûr"), ui::vbYesNo + ui::vbQuestion,
                           QStringLiteral("   Suppression Acheteur")) != ui::vbYes)
        return;
    QString refus;
    if (!ModVOLYRA::Garde(
            "Voly_Ven.CmdDel_Click", [&] { refus = SupprimeAcheteur(Db, acheteur_->code); },
            ModVOLYRA::Reprise::Aucune))
        return;
    if (!refus.isEmpty()) {
        ModVOLYRA::Message(refus);
        return;
    }
    CmdAchAnn_Click();
}

// The common way back to the choice of a buyer, used by the cancel button, after a deletion, when
// the buyer turns out to be gone, and at the end of an invoice.
void Voly_Ven::CmdAchAnn_Click() {
    VaEtape(ChoixAcheteur);
    FrameChoixAcheteur->setEnabled(true);
    FrameAdresse->setEnabled(false);
    FrameAdresse->hide();
    if (CmbAch->isVisible()) CmbAch->setFocus();
}

// ---- step 2: payment

void Voly_Ven::ChoisitPaiement(const QString& code) {
    // A code that matches none of the four changes nothing. If the payment step has not been made
    // yet, only ModePaiement is set, and dessinePaiement checks the button from it later.
    for (int i = 0; i < 4; ++i)
        if (code == QLatin1String(CodesPaiement[i])) {
            if (OptPai[i]) OptPai[i]->setChecked(true);
            OptPai_Click(i);
        }
}

void Voly_Ven::OptPai_Click(int index) {
    ModePaiement = QString::fromLatin1(CodesPaiement[index]);
}

// The box holds one digit, so the result is 0 to 9. Empty text gives 0, which CmdFacOK_Click
// replaces by 1.
int Voly_Ven::Copies() const {
    return TxtNbr->text().toInt();
}

// Serves two situations told apart by ModeFacOK: "Normal" goes on to the cages of a new invoice,
// any other value means that CmdChgPaiment_Click came here to change the payment of the invoice in
// hand.
void Voly_Ven::CmdFacOK_Click() {
    if (Copies() == 0) TxtNbr->setText(QStringLiteral("1"));
    if (ModeFacOK == QLatin1String("Normal")) {
        APIINI::WriteINIString(::SectionIni, QStringLiteral("Cheque_ou_Espece"), ModePaiement, ::FichierIni);
        // The invoice has no number until its first sale: CmdOK_Click sends 0 and takes the number
        // from the result.
        NFactureEnCours = 0;
        FrameVenteCage->setEnabled(true);
        TxtCage->setEnabled(true);
        TxtCage->setText(QStringLiteral("0"));
        VaEtape(VenteCages);
        TxtCage->setFocus();
    } else {
        // An unchanged mode writes nothing. If the write fails, the return leaves the payment
        // frame enabled, so the seller can try again or go back.
        if (ModePaiementPrecedent != ModePaiement && !ModVOLYRA::Garde("Voly_Ven.ChangeModePaiment", [&] {
                ChangeModePaiement(Db, NFactureEnCours, ModePaiementPrecedent, ModePaiement, CodeAcheteur);
            }))
            return;
        FrameFactureFin->setEnabled(true);
        VaEtape(FactureFin);
        CmdPrintFin->setFocus();
    }
    FrameFac->setEnabled(false);
}

void Voly_Ven::CmdFactRetour_Click() {
    if (ModeFacOK != QLatin1String("Normal")) {
        // OptPai_Click has already put the new choice in ModePaiement, so going back has to
        // restore the mode saved by CmdChgPaiment_Click.
        ModePaiement = ModePaiementPrecedent;
        FrameFactureFin->setEnabled(true);
        VaEtape(FactureFin);
        CmdPrintFin->setFocus();
    } else {
        FrameAdresse->setEnabled(true);
        VaEtape(Adresse);
    }
    FrameFac->setEnabled(false);
}

// ---- step 3: cages

dao::Currency Voly_Ven::PrixCourant() const {
    // Works from the fields of the cage on screen: PrVCage and Taux are set by TxtCage_DblClick,
    // and the factor depends on whether the buyer is a member. It has to be called again after a
    // change to one of them.
    return PrixAcheteur(PrVCage, Marges.Facteur(AcheteurMembre), Taux);
}

// Opens the cage whose number was typed. The cage, its registration and the lock are checked in
// that order, and a refusal gives its reason and selects the number for retyping. cage_ is set
// only after these checks, and CmdOK_Click does nothing without it.
void Voly_Ven::TxtCage_DblClick() {
    Message_Stb(QString());
    ModVOLYRA::Garde("Voly_Ven.TxtCage_DblClick", [&] {
        const int32_t ncage = TxtCage->text().toInt();
        const LectureCage l = ChercheCage(Db, ncage);
        const auto refuse = [&](const QString& raison) {
            Message_Stb(raison);
            TxtCage->selectAll();
        };
        if (!l.cage) {
            refuse(l.refus);
            if (l.bipSupplement) ModVOLYRA::Bip();
            return;
        }
        const FicheCage f = LitFicheCage(Db, *l.cage);
        if (!f.inscription) return refuse(QStringLiteral("InsEnt non trouvé erreur Interne"));
        if (ModVOLYRA::MultiUtilisateur) {
            const QString poste = NomPoste();
            Verrou v = PrendVerrou(ModVOLYRA::DbLook, ncage, poste);
            // A lock this station left behind (its program stopped while showing the cage) is
            // taken over once the seller has seen its time; a live program's never.
            if (!v.pris && v.abandonne &&
                ModVOLYRA::Message(QuestionReprise(ncage, v), ui::vbYesNo + ui::vbQuestion) == ui::vbYes)
                v = PrendVerrou(ModVOLYRA::DbLook, ncage, poste, true);
            if (!v.pris) return refuse(TexteVerrouTenu(v));
            // Noted only once the lock is held, because Libere_Cage frees the cage named here.
            CageVerrouillee = ncage;
        }
        cage_ = l.cage;
        if (f.retour)
            ModVOLYRA::Message(QStringLiteral("ATTENTION cage déja retourné à l'éleveur"), ui::vbOKOnly,
                               QStringLiteral("Vente Cage"));
        LblVente->setVisible(l.cage->vendu);
        LblVente->setText(
            QStringLiteral(" ATTENTION déja ") + QString::number(l.cage->nbrVente) +
            (l.cage->nbrVente == 1 ? QStringLiteral(" animal vendu") : QStringLiteral(" animaux vendus")));
        EcritLog(QStringLiteral("TxtCage_DblClick Vente Choix cage N° ") + QString::number(ncage) +
                 QStringLiteral(" Prix vente Eleveur=") + TextePrix(l.cage->prv));
        Taux = f.taux;
        LblCageTxt[0]->setText(f.devise);
        FrameVenteCage2->setTitle(QStringLiteral("Cage N° ") + QString::number(ncage));
        LblAni->setText(f.animal);
        LblRec->setText(f.recompense);
        LblTyp->setText(f.nomType);
        LblEle->setText(f.eleveur);
        TxtPrV->setText(TextePrix(l.cage->prv));
        // Set before the price label is filled, because PrixCourant reads it together with Taux.
        PrVCage = l.cage->prv;
        // A member sees a price worked out with his own factor; another buyer sees the buyer's
        // price stored with the cage until the breeder's price is edited.
        Lbl1Pve->setText(TexteMonnaie(AcheteurMembre ? PrixCourant() : l.cage->pve));
        const QSignalBlocker b(LstVVenteCage);
        LstVVenteCage->clear();
        for (const BagueVente& r : f.bagues) {
            // Column 3 carries the ring's id, which CmdOK_Click reads back for the ticked rows, so
            // the order of these texts must not change. Column 2, the buyer, is what the
            // itemChanged handler tests.
            auto* item =
                new QTreeWidgetItem(LstVVenteCage, {r.numero.isEmpty() ? QStringLiteral(" ") : r.numero,
                                                    r.poids.isEmpty() ? QStringLiteral(" ") : r.poids,
                                                    r.acheteur, QString::number(r.bagueId)});
            // Without venteMultiple the cage goes as a whole: its rings are ticked and the list is
            // disabled. With it, the seller starts from nothing ticked and marks the rings sold.
            item->setCheckState(0, l.cage->venteMultiple ? Qt::Unchecked : Qt::Checked);
        }
        LstVVenteCage->setEnabled(l.cage->venteMultiple);
        FrameVenteCage2->show();
        LblVteCage->hide();
        TxtCage->setEnabled(false);
        CmbEmb->setEnabled(false);
        CmdSuite->setEnabled(false);
        TxtPrV->setFocus();
    });
}

// Takes the typed breeder's price into PrVCage and shows the buyer's price that follows from it.
// Text that is not a number is replaced by "0", and an amount LitMontant cannot read counts as
// zero.
void Voly_Ven::TxtPrV_LostFocus() {
    if (!ModVOLYRA::EstNumerique(TxtPrV->text())) TxtPrV->setText(QStringLiteral("0"));
    PrVCage = LitMontant(TxtPrV->text()).value_or(dao::Currency());
    ModVOLYRA::Garde("Voly_Ven.TxtPrV_LostFocus", [&] { Lbl1Pve->setText(TexteMonnaie(PrixCourant())); });
    EcritLog(QStringLiteral("TxtPrV_LostFocus nouveau prix eleveur=") + PrVCage.toString() +
             QStringLiteral(" Prix acheteur=") + Lbl1Pve->text());
}

// Stores the sale of the cage on screen and acts on the answer. A price changed elsewhere keeps
// the cage open with the new price, a deleted buyer closes it, and any other refusal leaves the
// frame as it is; without a refusal the window is made ready for the next cage.
void Voly_Ven::CmdOK_Click() {
    if (!cage_) return;
    // Brings PrVCage in line with the box whether or not the box has already emitted
    // editingFinished.
    TxtPrV_LostFocus();
    // The sale owns InsDet.Vendu, NbrVente, PrV and PVe, the exhibitor's InsEnt.CuV and CuVDev and the
    // rings' Bague.CodeAch and NFacture, each read again inside its transaction; PrV, which other
    // windows write too (price change, "Eliminer", registrations), is compared with the one shown.
    SaisieVente s;
    s.ncage = cage_->ncage;
    s.prv = PrVCage;
    // The price read with the cage, not the typed one. If 10 was stored and the seller types 12,
    // prv is 12 and prvAffiche 10, so his own change is not mistaken for one made by another
    // window.
    s.prvAffiche = cage_->prv;
    s.prvAfficheLe = cage_->lu;
    s.facteur = Marges.Facteur(AcheteurMembre);
    s.codeAch = CodeAcheteur;
    s.paiement = ModePaiement;
    s.nfacture = NFactureEnCours;
    if (ModVOLYRA::MultiUtilisateur && CageVerrouillee == s.ncage && ModVOLYRA::DbLook.isOpen()) {
        s.fichierVerrous = ModVOLYRA::DbLook.Name();
        s.poste = NomPoste();
    }
    for (int i = 0; i < LstVVenteCage->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = LstVVenteCage->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked) s.baguesCochees.push_back(item->text(3).toInt());
    }
    BilanVente b;
    if (!ModVOLYRA::Garde(
            "Voly_Ven.CmdOK_Click", [&] { b = EnregistreVente(Db, s); }, ModVOLYRA::Reprise::Aucune))
        return;
    if (!b.raison.isEmpty()) Message_Stb(b.raison);
    if (!b.message.isEmpty()) ModVOLYRA::Message(b.message);
    if (b.refus == RefusVente::PrixChange) {
        // Shown again at its stored prices: the seller sees what the sale would now be.
        cage_->prv = b.prvActuel;
        // The stored prices and the time of reading become the reference, so that pressing "&OK"
        // again is compared with them and not refused over the same change.
        cage_->pve = b.pveActuel;
        cage_->lu = ModVOLYRA::MomentIci();
        TxtPrV->setText(TextePrix(b.prvActuel));
        PrVCage = b.prvActuel;
        Lbl1Pve->setText(TexteMonnaie(AcheteurMembre ? PrixCourant() : b.pveActuel));
        TxtPrV->setFocus();
    }
    if (b.refus == RefusVente::AcheteurSupprime) {
        // The cage goes back to the hall; an invoice not begun ends with its buyer.
        CmdAnn3_Click();
        // At 0 no sale has been stored and there is nothing to keep. With a number, the invoice
        // has earlier sales and stays open for the seller to finish.
        if (NFactureEnCours <= 0) CmdFin_Click();
        return;
    }
    if (b.refus != RefusVente::Aucun) return;
    // The sale has already released the lock, and with 0 here CmdAnn3_Click does not try to
    // release it again. When no lock file was passed, the number stays and CmdAnn3_Click frees it.
    if (!s.fichierVerrous.isEmpty()) CageVerrouillee = 0; // freed with the sale
    Lbl1Pve->setText(TexteMonnaie(b.pve));
    NFactureEnCours = b.nfacture;
    // With a sale stored, the window's own buttons are blocked until CmdFin_Click has closed the
    // invoice.
    CmdFermer->setEnabled(false);
    CmdQuit->setEnabled(false);
    CmbEmb->setEnabled(true);
    CmbEmb->show();
    LblEmbCmb->show();
    FrameFac->setEnabled(false);
    CmdPrintFin->show();
    CmdAnn3_Click();
}

// Closes the cage frame after a cancel and after a completed sale alike: it gives back the
// controls disabled by TxtCage_DblClick, forgets the cage and frees its lock.
void Voly_Ven::CmdAnn3_Click() {
    FrameVenteCage2->hide();
    LblVteCage->show();
    TxtCage->setEnabled(true);
    CmbEmb->setEnabled(true);
    CmdSuite->setEnabled(true);
    TxtCage->setFocus();
    TxtCage->selectAll();
    Message_Stb(QString());
    cage_.reset();
    if (ModVOLYRA::MultiUtilisateur) Libere_Cage();
    EcritLog(QStringLiteral("CmdAnn3_Click ferme Vente annexe"));
}

// Frees the lock on the cage held by this station. A number of 0 means none is held, so the call
// is harmless then; the number is cleared even when the release fails, and no second attempt
// follows.
void Voly_Ven::Libere_Cage() {
    if (CageVerrouillee > 0 && ModVOLYRA::DbLook.isOpen())
        ModVOLYRA::Garde("Voly_Ven.Libere_Cage",
                         [&] { LibereVerrou(ModVOLYRA::DbLook, CageVerrouillee, NomPoste()); });
    CageVerrouillee = 0;
}

void Voly_Ven::CmdSuite_Click() {
    FrameFactureFin->setEnabled(true);
    FrameVenteCage->setEnabled(false);
    // May still be "Change" from an earlier change of payment, in which case Tab2_Click would not
    // load the invoice again and the cages just sold would not appear.
    ModeFacOK = QStringLiteral("Normal");
    VaEtape(FactureFin);
}

// ---- step 3: annexes

void Voly_Ven::RemplitAnnexes() {
    // Called by Charge when the box already exists and by dessineVente when it is made, so the
    // list is filled whichever comes first. Each item carries the annex code as its data, which
    // CmbEmb_Click and CmdEmbOk_Click read back.
    CmbEmb->clear();
    for (const Annexe& a : annexes_) CmbEmb->addItem(TexteAnnexe(a), a.code);
}

// Opens the annex frame for the item picked, reading it again so that its price is the stored one.
// An annex already on this invoice is refused, so its quantity has to be right the first time.
void Voly_Ven::CmbEmb_Click() {
    FrameEmballage->setTitle(QString());
    ModVOLYRA::Garde("Voly_Ven.CmbEmb_Click", [&] {
        const auto code = static_cast<int16_t>(CmbEmb->currentData().toInt());
        const std::optional<Annexe> a = LitAnnexe(Db, code);
        if (!a) {
            ModVOLYRA::Message(QStringLiteral("Annexe non trouvé : "));
            return;
        }
        if (AnnexeVendue(Db, NFactureEnCours, code)) {
            ModVOLYRA::Message(QStringLiteral("Cet Annexe est déja vendu pour cette vente"));
            return;
        }
        LblEmbNom->setText(a->nom);
        LblEmbPrix[0]->setText(TextePrix(a->prix));
        // Kept as an amount, with the time it was read, because CmdEmbOk_Click sends both as the
        // price the seller saw.
        prixAnnexe_ = a->prix;
        prixAnnexeLe_ = a->lu;
        TxtEmbNbr->setText(QStringLiteral("0"));
        LblEmbTotal[0]->setText(QStringLiteral("0"));
        EcritLog(QStringLiteral("CmbEmb_Click Vente Annexe ") + a->nom + QStringLiteral(" Prix=") +
                 LblEmbPrix[0]->text());
        TxtCage->setEnabled(false);
        CmbEmb->setEnabled(false);
        CmdSuite->setEnabled(false);
        FrameEmballage->show();
        FrameEmballage->raise();
        LblVteCage->hide();
        TxtEmbNbr->setFocus();
        TxtEmbNbr->selectAll();
    });
}

// Works out the total from the quantity and the unit price read back from its label, so the label
// must be up to date before this is called. A quantity that is not a number becomes 0.
void Voly_Ven::TxtEmbNbr_LostFocus() {
    if (!ModVOLYRA::EstNumerique(TxtEmbNbr->text())) TxtEmbNbr->setText(QStringLiteral("0"));
    const dao::Currency total =
        TotalAnnexe(TxtEmbNbr->text().toInt(), LitMontant(LblEmbPrix[0]->text()).value_or(dao::Currency()));
    LblEmbTotal[0]->setText(TextePrix(total));
    EcritLog(QStringLiteral("TxtEmbNbr_LostFocus nouveau prix =") + QString::number(total.raw() / 100) +
             QStringLiteral(" LblEmbTotal(0).Caption=") + LblEmbTotal[0]->text());
}

void Voly_Ven::CmdEmbOk_Click() {
    // Corrects an empty quantity to 0 and refreshes the total before the box is read below.
    TxtEmbNbr_LostFocus();
    SaisieAnnexe s;
    s.nfacture = NFactureEnCours;
    s.codeAch = CodeAcheteur;
    s.codeEmb = static_cast<int16_t>(CmbEmb->currentData().toInt());
    s.quantite = TxtEmbNbr->text().toInt();
    s.paiement = ModePaiement;
    // The annex line is the desk's own; the item's unit price, which the reference tables write,
    // is compared with the one shown.
    s.prixAffiche = prixAnnexe_;
    s.prixAfficheLe = prixAnnexeLe_;
    QString refus;
    if (!ModVOLYRA::Garde(
            "Voly_Ven.CmdEmbOk_Click", [&] { refus = EnregistreAnnexe(Db, s); }, ModVOLYRA::Reprise::Aucune))
        return;
    // Told apart by its exact text, which must match the one in EnregistreAnnexe. It goes to the
    // status bar and leaves the frame open, while other refusals get a message and a fresh look at
    // the price.
    if (refus == QStringLiteral("Prix à Zéros")) return Message_Stb(refus);
    if (!refus.isEmpty()) {
        ModVOLYRA::Message(refus);
        // Its price changed elsewhere: shown again at the stored one, with its total.
        ModVOLYRA::Garde("Voly_Ven.CmdEmbOk_Click", [&] {
            // The frame changes only if the stored price really differs, so a refusal for another
            // reason leaves it alone. The price label is set before the total is worked out, since
            // TxtEmbNbr_LostFocus reads it.
            if (const std::optional<Annexe> a = LitAnnexe(Db, s.codeEmb); a && a->prix != prixAnnexe_) {
                prixAnnexe_ = a->prix;
                prixAnnexeLe_ = a->lu;
                LblEmbPrix[0]->setText(TextePrix(a->prix));
                TxtEmbNbr_LostFocus();
            }
        });
        return;
    }
    CmdEmbAnn_Click();
}

// Closes the annex frame after a cancel and after a stored annex, undoing what CmbEmb_Click
// disabled.
void Voly_Ven::CmdEmbAnn_Click() {
    TxtCage->setEnabled(true);
    CmbEmb->setEnabled(true);
    CmdSuite->setEnabled(true);
    FrameEmballage->hide();
    LblVteCage->show();
    EcritLog(QStringLiteral("CmdEmbAnn_Click ferme vente cage"));
    CmbEmb->setFocus();
}

// ---- step 4: the invoice

void Voly_Ven::Charge_Facture(int16_t nfacture) {
    FaitPage(PageEtapes);
    ModVOLYRA::Garde("Voly_Ven.Charge_Facture", [&] {
        ui::Sablier sablier;
        ui::EnteteGrille(GridFact, ColonnesFacture);
        const Facture f = LitFacture(Db, nfacture);
        // With no lines, no total row is added and the payment mode in hand is kept.
        if (f.lignes.empty()) return;
        for (const LigneFacture& l : f.lignes)
            ui::AjouteLigne(GridFact, {l.cage ? QStringLiteral("Cage") : QStringLiteral("Annexe"), l.numero,
                                       l.nom, TexteMonnaie(l.montant), l.nomType});
        // The grid merges no cells: the caption stands once, the cells it would span stay empty.
        const int r = ui::AjouteLigne(GridFact, {QStringLiteral("Total Facture"), QString(), QString(),
                                                 TexteMonnaie(f.total), QString()});
        ui::ColoreLigne(GridFact, r, QColor(212, 208, 200), Qt::black);
        // A cage type's name ("Individuelle") shows whole, its column wider if need be.
        ui::ElargitAuxTextes(GridFact, FacTypeCage, ColonnesFacture[FacTypeCage].largeur);
        GridFact->SetRowHeight(0, 600);
        GridFact->SetRowHeight(r, 600);
        // The payment mode stored with the invoice becomes the current one, so that later sales on
        // it carry the same mode and CmdChgPaiment_Click starts from it.
        ChoisitPaiement(f.paiement);
    });
}

// Goes back to the payment step for the invoice in hand. "Change" tells CmdFacOK_Click to alter
// the stored mode instead of starting an invoice, and the previous mode is kept for that
// comparison and for a return without change.
void Voly_Ven::CmdChgPaiment_Click() {
    FrameFac->setEnabled(true);
    FrameFactureFin->setEnabled(false);
    ModeFacOK = QStringLiteral("Change");
    ModePaiementPrecedent = ModePaiement;
    VaEtape(Paiement);
}

// NFactureEnCours is left as it is, so the cages sold next join the same invoice.
void Voly_Ven::CmdRetourCage_Click() {
    FrameVenteCage->setEnabled(true);
    FrameFactureFin->setEnabled(false);
    VaEtape(VenteCages);
}

// Gives five lines: title and name, the two address lines, postcode and town, country. An empty
// box still takes its line, so the lines that follow keep their place.
QString Voly_Ven::BlocAcheteur() const {
    return TxtAch[6]->text() + QLatin1Char(' ') + TxtAch[0]->text() + Crlf + TxtAch[1]->text() + Crlf +
           TxtAch[2]->text() + Crlf + TxtAch[3]->text() + QLatin1Char(' ') + TxtAch[4]->text() + Crlf +
           TxtAch[5]->text();
}

// Prints the invoice and then closes it. If LancePrint returns false or the printing fails, the
// method stops and the invoice stays open, so it can be tried again; without an invoice number
// there is only the wizard to reset.
void Voly_Ven::CmdPrintFin_Click() {
    if (NFactureEnCours <= 0) return CmdFin_Click();
    if (!ModVOLYRA::LancePrint(false)) return;
    MiseEnPage m;
    for (int i = 0; i < 4; ++i) m.colonnes[static_cast<size_t>(i)] = TxtColFac[i]->text();
    m.acheteur = BlocAcheteur();
    m.texteLT = TexteLT;
    m.texteF1 = TexteF1;
    m.texteF2 = TexteF2;
    int imprimees = 0;
    if (!ModVOLYRA::Garde(
            "Voly_Ven.CmdPrintFin_Click",
            [&] {
                Stb->SetTexte(1, QStringLiteral("Edition Facture"));
                ui::Sablier sablier;
                imprimees = ImprimeCopies(Db, NFactureEnCours, m, Copies());
            },
            ModVOLYRA::Reprise::Aucune))
        return;
    Stb->SetTexte(1, QString());
    // When no copy came out the seller is told so, and the invoice is closed all the same.
    if (imprimees == 0)
        ModVOLYRA::Message(TexteFactureVide(NFactureEnCours));
    else
        ModVOLYRA::Bip();
    CmdFin_Click();
}

// Closes the invoice in hand and brings the wizard back to the choice of a buyer. It is also used
// by printing, by the closing of the window and when a buyer is found deleted before the first
// sale.
void Voly_Ven::CmdFin_Click() {
    FaitPage(PageEtapes);
    FrameVenteCage2->hide();
    LblVteCage->show();
    // An invoice begun here has a number but no selected row in the list. Invoice 12 just created
    // gives true, while invoice 12 opened from the list has a row of 0 or more and gives false.
    const bool nouvelle = NFactureEnCours > 0 && CmbFact[0]->currentIndex() == -1;
    // isHidden tells whether the button itself was hidden. isVisible would not do, since it is
    // also false while another step is in front.
    const bool retenue = ModePaiement == QLatin1String("R") && !OptPai[3]->isHidden();
    // If the closing fails, the return keeps the number and the disabled buttons, so "&Fin" can be
    // pressed again.
    if ((nouvelle || retenue) && !ModVOLYRA::Garde("Voly_Ven.CmdFin_Click", [&] {
            ClotureFacture(Db, CodeAcheteur, nouvelle, retenue);
        }))
        return;
    // Only an invoice begun here adds to the list. nouvelle was worked out earlier because this
    // reload and the next line both set the index to -1.
    if (nouvelle) Charge_NumFacture(0);
    CmbFact[0]->setCurrentIndex(-1);
    CmdAchAnn_Click();
    CmdFermer->setEnabled(true);
    CmdQuit->setEnabled(true);
    FrameFactureFin->setEnabled(false);
    FrameAdresse->hide();
    NFactureEnCours = 0;
    CmbEmb->setEnabled(false);
    CmbEmb->hide();
    LblEmbCmb->hide();
}

// ---- Frame1, menus

void Voly_Ven::TxtColFac_Change() {
    // The boxes are connected while dessineChoix is still making them, before this label exists.
    if (!LblColFact) return;
    std::array<QString, 5> boites;
    for (int i = 0; i < 5; ++i)
        if (TxtColFac[static_cast<size_t>(i)])
            boites[static_cast<size_t>(i)] = TxtColFac[static_cast<size_t>(i)]->text();
    LblColFact->setText(QString::number(TotalColonnes(boites)));
}

void Voly_Ven::CmdColOk_Click() {
    std::array<QString, 4> c;
    for (int i = 0; i < 4; ++i) c[static_cast<size_t>(i)] = TxtColFac[static_cast<size_t>(i)]->text();
    QString refus;
    ModVOLYRA::Garde("Voly_Ven.CmdColOk_Click", [&] {
        refus = SauveColonnes(colonnes_, c, ModVOLYRA::MargeGauche, print::printer().ScaleWidth());
    });
    // The boxes are filled again from c after the call, whether or not the widths were refused, so
    // they show what SauveColonnes left in it.
    for (int i = 0; i < 4; ++i) TxtColFac[static_cast<size_t>(i)]->setText(c[static_cast<size_t>(i)]);
    if (!refus.isEmpty()) ModVOLYRA::Message(refus);
}

void Voly_Ven::CmdInfoCage_Click() {
    informationCage(QString());
}

// The cage window is reached through a function kept in LiensCage, so this class does not depend
// on it. If none has been set, a message is shown instead of calling an empty function.
void Voly_Ven::informationCage(const QString& ncage) {
    const auto& info = ModVOLYRA::LiensCage().InformationCage;
    if (!info) {
        ModVOLYRA::Message(QStringLiteral("La fenêtre « Information Cage » n'est pas disponible."));
        return;
    }
    info(this, ncage);
}

void Voly_Ven::MnuPrinter_Click() {
    ModVOLYRA::LancePrint(true);
}

// ---- closing, layout

void Voly_Ven::closeEvent(QCloseEvent* e) {
    // Closed during an invoice: the invoice is closed as "&Fin" closes it, without printing,
    // so the buyer's purchase and retained purchases are not lost.
    if (NFactureEnCours > 0 && !CmdFermer->isEnabled()) CmdFin_Click();
    // A cage still on screen keeps its lock through CmdFin_Click, so it is freed here; otherwise
    // other stations would find the cage held after the window is gone.
    if (ModVOLYRA::MultiUtilisateur && CageVerrouillee > 0) Libere_Cage();
    QWidget::closeEvent(e);
}

void Voly_Ven::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Place();
}

void Voly_Ven::Place() {
    // A resize can arrive while Dessine is still making the controls; CmdQuit is one of the last
    // it makes.
    if (!Tab1 || !CmdQuit) return;
    // The controls keep the places they are drawn at (the window is never smaller than its
    // drawing); the tab controls, the invoice frame and its grid take the room beyond it.
    const int w = std::max(12000, ui::Twips(width())), h = std::max(9000, ui::Twips(height()));
    // plus is the height beyond the drawing and bas the top of the two buttons, above the status
    // bar. At 9000 they are 0 and 9000 - 300 - 420 - 60 = 8220, the place given in Dessine; at
    // 10000 they are 1000 and 9220.
    const int plus = h - 9000;
    const int bas = h - 300 - 420 - 60;
    ui::Forme::Deplace(Tab1, 0, 330, w - 15, bas - 330 - 60);
    // The offsets give back the drawn sizes at the base size, here 12000 - 435 = 11565, so the
    // layout changes only as the window grows.
    ui::Forme::Deplace(Tab2, 120, 120, w - 435, 7000 + plus);
    // These frames exist only after FaitPage has made their page, which is why it calls Place when
    // it has finished.
    if (PageFaite(PageEtapes)) {
        ui::Forme::Deplace(FrameFactureFin, 120, 120, 9000, 6300 + plus);
        ui::Forme::Deplace(GridFact, 240, 900, 8500, 5200 + plus);
    }
    // The sold list and its grid follow the window.
    if (PageFaite(PageListe)) {
        ui::Forme::Deplace(FrameVendue, 120, 120, w - 700, 6900 + plus);
        ui::Forme::Deplace(GridV, 120, 300, w - 950, 5700 + plus);
        // The buttons under the grid and the legends beside them stay on one line.
        for (QWidget* b : std::initializer_list<QWidget*>{CmdAnnV, CmdLstPrint, CmdVenduClipBoard, LblNote[0],
                                                          LblNote[1], LblNote[2], LblNote[3]})
            b->move(b->x(), ui::Pixels(6200 + plus));
    }
    ui::Forme::Deplace(CmdFermer, w - 3000, bas, 1215, 420);
    ui::Forme::Deplace(CmdQuit, w - 1680, bas, 1215, 420);
    // Given in pixels, since setGeometry is Qt's own call, unlike the twips passed to Deplace.
    Mnu->setGeometry(0, 0, width(), ui::Pixels(330));
}

namespace VolyraSales {
// No window is created here: the registrar receives a name and a function that makes a new window,
// without a parent, each time it is called.
void EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre) {
    enregistre(QStringLiteral("Voly_Ven"), [] { return new Voly_Ven; });
    enregistre(QStringLiteral("frmAVendre"), [] { return new frmAVendre; });
}
} // namespace VolyraSales
