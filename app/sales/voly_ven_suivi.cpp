// The follow-up tabs of Voly_Ven: the correction by counter-entries and the asking-price change.
// The rules are annulation.h's; the grid row of a cancelled line says "VA" only once the
// cancellation is written.
#include "app/sales/frmdetailvente.h"
#include "app/sales/listes.h"
#include "app/sales/recap.h"
#include "app/sales/verrou.h"
#include "app/sales/voly_ven.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/impression.h"
#include "core/app/progression.h"
#include "core/app/saisie.h"
#include "core/common/gestionerr.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/controles.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>

#include <array>
#include <limits>

using namespace VolyraSales;
using ModGestionErr::EcritLog;
using ModVOLYRA::Db;

namespace {

// The order is shared with the four OptCorP options of FrameCor2: index 0 is the cheque option and
// "C", 1 cash and "E", 2 others and "A", 3 Retenue and "R". GridC_Click goes from tag to option
// and CmdCor2Ok_Click from option to tag, so a tag moved here must be moved in legendes too.
const char* const TagsRemboursement[] = {"C", "E", "A", "R"};

QLabel* Texte(QWidget* parent, const QString& t, int g, int h, int l, int ht, QAnyStringView nom = {}) {
    return ui::Etiquette(parent, t, g, h, l, ht, nom);
}

// Tab changes skip a failing statement, as the window's other focus and tab handlers do.
template <typename F> void Silencieux(F&& f) {
    // A throw ends f where it happens: the steps already done stay done, the ones after it are not
    // tried, and the caller goes on as if nothing had failed. Only exceptions derived from
    // std::exception are caught.
    try {
        f();
    } catch (const std::exception& e) {
        EcritLog(QStringLiteral("Tab1_Click ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

// ---- drawing

void Voly_Ven::dessineCorrection(QWidget* p) {
    // Two frames make up the page: FrameCorrec holds the search by cage number or by invoice and
    // the list it finds, FrameCor2 the cancellation of one line of that list. A search ends in
    // Charge_GridCorrection, a click on the list opens FrameCor2, and CmdCor2Ann_Click closes it
    // again.
    FrameCorrec = ui::Cadre(p, "FrameCorrec", QStringLiteral("Correction des Ventes"), 120, 120, 11300, 6900);
    QGroupBox* c = FrameCorrec;
    Texte(c, QStringLiteral("N° de Cage"), 240, 390, 1100, 255);
    TxtNum = ui::Zone(c, "TxtNum", 1400, 360, 1000, 315);
    ui::FiltreTouches(TxtNum, ModVOLYRA::FiltreChiffre);
    ui::SelectionAuFocus(TxtNum);
    connect(TxtNum, &QLineEdit::returnPressed, this, &Voly_Ven::TxtNum_DblClick);
    Texte(c, QStringLiteral("Facture :"), 2800, 390, 900, 255);
    CmbFact[1] = ui::Forme(c).Ajoute<QComboBox>("CmbFact1", 3750, 360, 3400, 315);
    // activated is sent only for a choice made by the user, so the setCurrentIndex(-1) of
    // CmdCorrecAnn_Click does not start a reading.
    connect(CmbFact[1], &QComboBox::activated, this, [this] { CmbFactCorrection_Click(); });

    FrameCorrec2 = ui::Cadre(c, "FrameCorrec2", QString(), 120, 840, 11050, 5900);
    QGroupBox* l = FrameCorrec2;
    LblAni2 = Texte(l, QString(), 240, 300, 5000, 255, "LblAni2");
    LblEle2 = Texte(l, QString(), 5400, 300, 5000, 255, "LblEle2");
    GridC = ui::Grille(l, "GridC", 240, 660, 10600, 4500);
    ui::EnteteGrille(GridC, ColonnesCorrection);
    connect(GridC, &ui::GrilleFlex::Click, this, &Voly_Ven::GridC_Click);
    CmdCorrecAnn = ui::Bouton(l, "CmdCorrecAnn", QStringLiteral("&Annuler"), 9600, 5300, 1215, 420);
    connect(CmdCorrecAnn, &QPushButton::clicked, this, &Voly_Ven::CmdCorrecAnn_Click);
    FrameCorrec2->hide();

    // In front of the list, on the page itself: the list is disabled while it is open.
    FrameCor2 = ui::Cadre(p, "FrameCor2", QStringLiteral("Annulation Vente "), 1500, 2400, 8600, 2900);
    FrameCor2->setStyleSheet(QStringLiteral("QGroupBox#FrameCor2 { background: rgb(255, 128, 128); color: "
                                            "rgb(255, 0, 0); }"));
    // The five labels take, from left to right, the name, number, buyer, payment and price of the
    // chosen line. GridC_Click fills them in that order, and its test for a withheld payment reads
    // LblCor[3], so a label inserted here shifts both.
    const int gauches[] = {240, 2400, 3600, 5800, 6700};
    const int largeurs[] = {2100, 1100, 2100, 800, 1600};
    for (int i = 0; i < 5; ++i)
        LblCor[i] =
            Texte(FrameCor2, QString(), gauches[i], 420, largeurs[i], 255, QStringLiteral("LblCor%1").arg(i));
    LblCor[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblCor[3]->setAlignment(Qt::AlignCenter);
    LblCor[4]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Same order as TagsRemboursement. The four options have one parent, which makes them
    // exclusive: ticking one clears the others.
    const char* legendes[] = {"&Chéque", "&Espèce", "A&utres", "&Retenue"};
    for (int i = 0; i < 4; ++i)
        OptCorP[i] = ui::Option(FrameCor2, QStringLiteral("OptCorP%1").arg(i), QString::fromUtf8(legendes[i]),
                                240 + i * 1500, 1000, 1400, 300);
    CmdCor2Ok = ui::Bouton(FrameCor2, "CmdCor2Ok", QStringLiteral("&OK"), 5800, 2200, 1215, 420);
    CmdCor2Ann = ui::Bouton(FrameCor2, "CmdCor2Ann", QStringLiteral("&Annuler"), 7150, 2200, 1215, 420);
    connect(CmdCor2Ok, &QPushButton::clicked, this, &Voly_Ven::CmdCor2Ok_Click);
    connect(CmdCor2Ann, &QPushButton::clicked, this, &Voly_Ven::CmdCor2Ann_Click);
    // Hidden and disabled go together for this frame: GridC_Click lifts both and CmdCor2Ann_Click
    // puts both back.
    FrameCor2->hide();
    FrameCor2->setEnabled(false);
}

// A cage number validated in TxtChgCage is read by TxtChgCage_DblClick, which fills and shows
// FrameChgPrix2. TxtChgPrV_LostFocus then keeps the asking price in step with the exhibitor's
// price, and CmdChgOk_Click writes or CmdChgAnn_Click gives up; both end with the inner frame
// hidden.
void Voly_Ven::dessineChgPrix(QWidget* p) {
    FrameChgPrix = ui::Cadre(p, "FrameChgPrix", QStringLiteral("Ventes"), 120, 120, 11000, 6300);
    QGroupBox* c = FrameChgPrix;
    Texte(c, QStringLiteral("N° de Cage :"), 240, 390, 1200, 255);
    TxtChgCage = ui::Zone(c, "TxtChgCage", 1500, 360, 1000, 315);
    ui::FiltreTouches(TxtChgCage, ModVOLYRA::FiltreChiffre);
    ui::SelectionAuFocus(TxtChgCage);
    connect(TxtChgCage, &QLineEdit::returnPressed, this, &Voly_Ven::TxtChgCage_DblClick);

    FrameChgPrix2 = ui::Cadre(c, "FrameChgPrix2", QStringLiteral("Cage N° "), 120, 840, 10700, 3400);
    QGroupBox* k = FrameChgPrix2;
    LblChgAni = Texte(k, QStringLiteral("Animal "), 240, 300, 6800, 255, "LblChgAni");
    LblChgRec = Texte(k, QStringLiteral("Récompense : "), 240, 600, 6800, 255, "LblChgRec");
    LblChgEle = Texte(k, QStringLiteral("Eleveur "), 240, 900, 6800, 255, "LblChgEle");
    Texte(k, QStringLiteral("Prix de Vente Eleveur"), 240, 1320, 2000, 255);
    LblChgNom1 = Texte(k, QStringLiteral("Euros"), 2300, 1320, 1300, 255, "LblChgNom1");
    TxtChgPrV = ui::Zone(k, "TxtChgPrV", 2300, 1620, 1300, 315);
    ui::FiltreTouches(TxtChgPrV, ModVOLYRA::FiltreNumDecimal);
    ui::SelectionAuFocus(TxtChgPrV);
    // editingFinished comes on Return as well as when the field loses the focus, so the handler
    // can run twice for one entry. It works from the field's text alone and shows the same price
    // each time.
    connect(TxtChgPrV, &QLineEdit::editingFinished, this, &Voly_Ven::TxtChgPrV_LostFocus);
    connect(TxtChgPrV, &QLineEdit::returnPressed, this, [this] { CmdChgOk->setFocus(); });
    Texte(k, QStringLiteral("Prix de Vente"), 3800, 1320, 1600, 255);
    LblChgPve = Texte(k, QString(), 3800, 1650, 1600, 255, "LblChgPve");
    LblChgVente = Texte(k, QString(), 5600, 1650, 3600, 255, "LblChgVente");
    LblChgVente->setStyleSheet(QStringLiteral("color: white; background: red"));
    LblChgVente->hide();
    CmdChgOk = ui::Bouton(k, "CmdChgOk", QStringLiteral("&OK"), 7200, 2700, 1215, 420);
    CmdChgAnn = ui::Bouton(k, "CmdChgAnn", QStringLiteral("&Annuler"), 8520, 2700, 1215, 420);
    connect(CmdChgOk, &QPushButton::clicked, this, &Voly_Ven::CmdChgOk_Click);
    connect(CmdChgAnn, &QPushButton::clicked, this, &Voly_Ven::CmdChgAnn_Click);
    FrameChgPrix2->hide();
}

// Only the controls are laid here, with "0" in the amounts; Charge_Recap fills them, and
// CmdRecapCopie_Click later reads the same labels back for the clipboard.
void Voly_Ven::dessineRecap(QWidget* p) {
    ChkRecapAnnulation = ui::Case(p, "ChkRecapAnnulation", QStringLiteral("Tenir compte des annulations"),
                                  240, 180, 3600, 300);
    connect(ChkRecapAnnulation, &QCheckBox::clicked, this, &Voly_Ven::Charge_Recap);
    FrameRecap = ui::Cadre(p, "FrameRecap", QStringLiteral("Recap des Ventes"), 120, 600, 8400, 2400);
    const char* lignes[] = {"Cumul Prix Eleveur", "Cumul Prix Acheteur", "Cumul Prix annexe",
                            "Total des Ventes"};
    const char* colonnes[] = {"Especes", "Cheques", "Autres", "Retenue"};
    for (int i = 0; i < 4; ++i) {
        Texte(FrameRecap, QString::fromUtf8(lignes[i]), 120, 660 + i * 400, 1900, 255);
        Texte(FrameRecap, QString::fromUtf8(colonnes[i]), 3400 + i * 1250, 300, 1200, 255)
            ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    const auto montant = [&](int g, int h, const QString& nom) {
        QLabel* l = Texte(FrameRecap, QStringLiteral("0"), g, h, 1200, 255, nom);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    LblCUV = montant(2100, 660, QStringLiteral("LblCUV"));
    for (int c = 0; c < 5; ++c) {
        // The extra 50 puts columns 1 to 4 under their headings: column 1 falls at 2100 + 1250 +
        // 50 = 3400, where "Especes" starts, and column 2 at 4650 under "Cheques". Column 0 stands
        // at 2100 without a heading. The index is therefore one more than that of the heading in
        // colonnes.
        const int g = 2100 + c * 1250 + (c > 0 ? 50 : 0);
        LblCuAch[c] = montant(g, 1060, QStringLiteral("LblCuAch%1").arg(c));
        LblCuEmb[c] = montant(g, 1460, QStringLiteral("LblCuEmb%1").arg(c));
        LblCuTot[c] = montant(g, 1900, QStringLiteral("LblCuTot%1").arg(c));
    }
    QFrame* regle = ui::Forme(FrameRecap).Ajoute<QFrame>("LineRecap", 120, 1800, 8100, 30);
    regle->setStyleSheet(QStringLiteral("background: blue"));
    Frame2 = ui::Cadre(p, "Frame2", QStringLiteral("A Vendre"), 8700, 600, 2600, 1300);
    Texte(Frame2, QStringLiteral("Nombre"), 120, 360, 1000, 255);
    Texte(Frame2, QStringLiteral("Montant"), 120, 780, 1000, 255);
    LblCuNbr2 = Texte(Frame2, QStringLiteral("0"), 1150, 360, 1300, 255, "LblCuNbr2");
    LblCuPrix2 = Texte(Frame2, QStringLiteral("0"), 1150, 780, 1300, 255, "LblCuPrix2");
    GridTotFac = ui::Grille(p, "GridTotFac", 120, 3150, 6300, 3600);
    ui::EnteteGrille(GridTotFac, ColonnesTotFac);
    GridTotFac->hide();
    CmdRecapCopie = ui::Bouton(p, "CmdRecapCopie", QStringLiteral("Copier"), 8700, 3150, 1400, 420);
    CmdRecapDetail = ui::Bouton(p, "CmdRecapDetail", QStringLiteral("Detail vente"), 8700, 3700, 1400, 420);
    connect(CmdRecapCopie, &QPushButton::clicked, this, &Voly_Ven::CmdRecapCopie_Click);
    connect(CmdRecapDetail, &QPushButton::clicked, this, &Voly_Ven::CmdRecapDetail_Click);
}

// FrameListe, with the bounds, the selection and the sort, and FrameVendue, with the resulting
// list, lie at the same place on the page. One is shown at a time: CmdListeOk_Click goes from the
// first to the second and CmdAnnV_Click comes back.
void Voly_Ven::dessineListe(QWidget* p) {
    FrameListe =
        ui::Cadre(p, "FrameListe", QStringLiteral("Parametre liste cages vendues"), 120, 120, 8400, 3300);
    QGroupBox* f = FrameListe;
    const char* lignes[] = {"Début", "Fin"};
    for (int i = 0; i < 2; ++i) {
        Texte(f, QString::fromUtf8(lignes[i]), 240, 420 + i * 450, 700, 255);
        TxtDt[i] = ui::Zone(f, QStringLiteral("TxtDt%1").arg(i), 1000, 390 + i * 450, 1400, 315);
        TxtTime[i] = ui::Zone(f, QStringLiteral("TxtTime%1").arg(i), 2500, 390 + i * 450, 900, 315);
        // The dates and times are ordinary text fields; nothing checks them while they are typed.
        // CmdListeOk_Click hands the four texts to LitBornes, whose refusal is what the user sees.
        for (QLineEdit* z : {TxtDt[i], TxtTime[i]}) {
            z->installEventFilter(this); // a double-click writes today's date or the time
            ui::SelectionAuFocus(z);
            connect(z, &QLineEdit::returnPressed, this, &Voly_Ven::CmdListeOk_Click);
        }
    }
    // The selection and the sort each need a frame of their own, because radio buttons are
    // exclusive among the children of one parent. In a single frame, choosing a sort would clear
    // the selection.
    QGroupBox* sel = ui::Cadre(f, "FrameSelection", QStringLiteral("Sélection"), 3700, 300, 4500, 1300);
    const char* choix[] = {"&Toutes les lignes", "&Uniquement les ventes", "&Uniquement les annulations"};
    for (int i = 0; i < 3; ++i) {
        OptListe[i] = ui::Option(sel, QStringLiteral("OptListe%1").arg(i), QString::fromUtf8(choix[i]), 120,
                                 300 + i * 320, 4200, 300);
        connect(OptListe[i], &QRadioButton::clicked, this, [this, i] { OptListe_Click(i); });
    }
    QGroupBox* tri = ui::Cadre(f, "FrameTri", QStringLiteral("Tri Liste"), 240, 1750, 7950, 700);
    const char* tris[] = {"par Nom Acheteur", "par N° Cage", "par Date d'Achat", "par N° Facture"};
    for (int i = 0; i < 4; ++i)
        OptTri[i] = ui::Option(tri, QStringLiteral("OptTri%1").arg(i), QString::fromUtf8(tris[i]),
                               120 + i * 1950, 300, 1900, 300);
    CmdListeOk = ui::Bouton(f, "CmdListeOk", QStringLiteral("&Ok"), 6900, 2650, 1215, 420);
    connect(CmdListeOk, &QPushButton::clicked, this, &Voly_Ven::CmdListeOk_Click);
    // The proposed period runs from 1 January of the year of ouverture_ at 00:00 to that day at
    // 23:59. For an ouverture_ in mid-March this is the first ten weeks or so of the year, the
    // last day included.
    const QDate aujourdhui = ouverture_;
    TxtDt[0]->setText(QLocale().toString(QDate(aujourdhui.year(), 1, 1), QLocale::ShortFormat));
    TxtDt[1]->setText(QLocale().toString(aujourdhui, QLocale::ShortFormat));
    TxtTime[0]->setText(QStringLiteral("00:00"));
    TxtTime[1]->setText(QStringLiteral("23:59"));
    // setChecked does not send clicked, so OptListe_Click is not run here, where the LblNote
    // labels it touches are not yet made. They start all visible, which is what choice 0 asks for.
    OptListe[0]->setChecked(true);
    OptTri[0]->setChecked(true);

    FrameVendue = ui::Cadre(p, "FrameVendue", QString(), 120, 120, 11300, 6900);
    QGroupBox* v = FrameVendue;
    GridV = ui::Grille(v, "GridV", 120, 300, 11050, 5700);
    ui::EnteteGrille(GridV, ColonnesListeVendue);
    connect(GridV, &ui::GrilleFlex::DblClick, this, &Voly_Ven::GridV_DblClick);
    CmdAnnV = ui::Bouton(v, "CmdAnnV", QStringLiteral("&Annuler"), 120, 6200, 1215, 420);
    CmdLstPrint = ui::Bouton(v, "CmdLstPrint", QStringLiteral("&Imprimer"), 1440, 6200, 1215, 420);
    CmdVenduClipBoard = ui::Bouton(v, "CmdVenduClipBoard", QStringLiteral("Copier"), 2760, 6200, 1215, 420);
    connect(CmdAnnV, &QPushButton::clicked, this, &Voly_Ven::CmdAnnV_Click);
    connect(CmdLstPrint, &QPushButton::clicked, this, &Voly_Ven::CmdLstPrint_Click);
    connect(CmdVenduClipBoard, &QPushButton::clicked, this, &Voly_Ven::CmdVenduClipBoard_Click);
    const char* notes[] = {"Ve = Vente cage", "VA = Vente Annulé", "AV = Annulation Vente",
                           "Ve = Vente Emballage"};
    // One style for each note, in the same order. The red and dark red of "VA" and "AV" are the
    // ones CmdListeOk_Click and Charge_GridCorrection give to such rows, so a colour changed in
    // one place has to follow in the others.
    const char* styles[] = {"background: white", "background: rgb(255, 0, 0); color: white",
                            "background: rgb(128, 0, 0); color: white", "background: rgb(255, 255, 192)"};
    for (int i = 0; i < 4; ++i) {
        // As high as the buttons beside them: a legend wider than its place wraps to a second line.
        LblNote[i] = Texte(v, QString::fromUtf8(notes[i]), 4200 + i * 1750, 6200, 1700, 420,
                           QStringLiteral("LblNote%1").arg(i));
        LblNote[i]->setStyleSheet(QString::fromLatin1(styles[i]));
        LblNote[i]->setAlignment(Qt::AlignCenter);
    }
    FrameVendue->hide();
}

// The box is empty when the page is made; Tab1_Click fills it each time the tab is entered. The
// frame below stays hidden until CmbPrt_Click has found cages for the chosen exhibitor.
void Voly_Ven::dessineVenteEleveur(QWidget* p) {
    Texte(p, QStringLiteral("Eleveur"), 240, 240, 900, 255);
    CmbPrt = ui::Forme(p).Ajoute<QComboBox>("CmbPrt", 1200, 210, 4000, 315);
    connect(CmbPrt, &QComboBox::activated, this, [this] { CmbPrt_Click(); });
    FrameVenteEleveur = ui::Cadre(p, "FrameVenteEleveur", QStringLiteral("Vente : "), 120, 700, 9000, 6200);
    LblVenteEleveurCUV = Texte(FrameVenteEleveur, QString(), 240, 300, 6000, 255, "LblVenteEleveurCUV");
    GridVenteEle = ui::Grille(FrameVenteEleveur, "GridVenteEle", 240, 660, 8500, 5300);
    ui::EnteteGrille(GridVenteEle, ColonnesVenteEle);
    connect(GridVenteEle, &ui::GrilleFlex::DblClick, this, &Voly_Ven::GridVenteEle_DblClick);
    FrameVenteEleveur->hide();
}

// Both options reload the register through Charge_RegistreVente, which looks only at OptRV[0]:
// ticked means by buyer, anything else by seller. The bar gives the font size passed to the
// printing and changes nothing in the grid.
void Voly_Ven::dessineRegistre(QWidget* p) {
    OptRV[0] = ui::Option(p, "OptRV0", QStringLiteral("Trie par Acheteur"), 240, 240, 2200, 300);
    OptRV[1] = ui::Option(p, "OptRV1", QStringLiteral("Trie par Vendeur"), 2600, 240, 2200, 300);
    OptRV[1]->setChecked(true);
    for (QRadioButton* o : OptRV) connect(o, &QRadioButton::clicked, this, &Voly_Ven::Charge_RegistreVente);
    SSFrame1 = ui::Cadre(p, "SSFrame1", QString(), 4800, 60, 6600, 900);
    CmdRVPrint = ui::Bouton(SSFrame1, "CmdRVPrint", QStringLiteral("Imprimer"), 120, 300, 1215, 420);
    connect(CmdRVPrint, &QPushButton::clicked, this, &Voly_Ven::CmdRVPrint_Click);
    TxtRVTitre = ui::Zone(SSFrame1, "TxtRVTitre", 1440, 300, 3500, 315);
    TxtRVTitre->setText(QStringLiteral("Registre de Vente"));
    HSRV = ui::Forme(SSFrame1).Ajoute<QScrollBar>("HSRV", 5040, 300, 1400, 255);
    HSRV->setOrientation(Qt::Horizontal);
    // The range is set before the signal is connected: it lifts the bar's value from 0 to 6, and
    // HSRV_Change would otherwise write to LblRVSize before that label exists. For the same reason
    // the first setValue waits until the label has been made.
    HSRV->setRange(6, 12);
    HSRV->setPageStep(2);
    connect(HSRV, &QScrollBar::valueChanged, this, &Voly_Ven::HSRV_Change);
    LblRVSize = Texte(SSFrame1, QString(), 5040, 600, 1500, 255, "LblRVSize");
    HSRV->setValue(10);
    HSRV_Change();
    GridRV = ui::Grille(p, "GridRV", 120, 1100, 11300, 5900);
    ui::EnteteGrille(GridRV, ColonnesRegistre);
    GridRV->hide();
}

// ---- tab changes

void Voly_Ven::Tab1_Click(int onglet) {
    // The tab being left is closed first, then the one entered is prepared. Closing and focus go
    // through Silencieux, so a failure there does not keep tabs 3, 5 and 6 from loading their data
    // below.
    FaitPage(onglet);
    const int quitte = ongletPrecedent_;
    // Written before anything is closed, so that a failure further on does not leave the former
    // tab on record and have it closed again at the next change.
    ongletPrecedent_ = onglet;
    Silencieux([&] {
        if (quitte == 1) {
            // isHidden tells whether the frame itself was hidden. isVisible would also be false
            // for an open frame whose page is no longer in front, and nothing would be closed. The
            // cancellation goes before the list, the reverse of the order they were opened in: it
            // enables FrameCorrec again, without which CmdCorrecAnn_Click could not give the focus
            // to TxtNum.
            if (!FrameCor2->isHidden()) CmdCor2Ann_Click();
            if (!FrameCorrec2->isHidden()) CmdCorrecAnn_Click();
        }
        if (quitte == 4 && !FrameChgPrix2->isHidden()) CmdChgAnn_Click();
        if (onglet == 1) {
            Raz_TxtNum();
            Charge_NumFacture(1);
            TxtNum->setFocus();
        }
        if (onglet == 4) TxtChgCage->setFocus();
        if (onglet == 2) TxtDt[0]->setFocus();
    });
    if (onglet == 3) Charge_Recap(); // an error stops it where it occurs
    if (onglet == 5) {
        // The exhibitor is remembered by name across the refill, since the indexes may have moved
        // if the list has changed.
        const QString choisi = CmbPrt->currentText();
        CmbPrt->clear();
        ModVOLYRA::Garde("Voly_Ven.Tab1_Click", [&] {
            for (const Participant& e : ListeParticipants(Db)) CmbPrt->addItem(e.nom, e.code);
        });
        // Needed even when nothing was chosen, because a combo box selects its first item as soon
        // as it stops being empty. A name no longer in the list gives -1, no selection. The index
        // set by program does not send activated, so the sales shown are not read again.
        CmbPrt->setCurrentIndex(CmbPrt->findText(choisi));
    }
    if (onglet == 6) Charge_RegistreVente();
    unsetCursor();
}

// ---- correction

void Voly_Ven::Raz_TxtNum() {
    FaitPage(PageCorrection);
    TxtNum->setText(QStringLiteral("0"));
    TxtNum->setFocus();
}

// Grid and lignesCorr_ are emptied together because they are paired by position: grid row r is
// lignesCorr_[r - 1], row 0 being the captions. Whatever adds a row to GridC must add an element
// to the vector in the same order.
void Voly_Ven::Entete_GridCorrection() {
    FaitPage(PageCorrection);
    ui::EnteteGrille(GridC, ColonnesCorrection);
    GridC->SetFixedRows(0);
    GridC->SetRowHeight(0, 500);
    lignesCorr_.clear();
}

// Expects Entete_GridCorrection to have been called just before, as it appends to whatever the
// grid and the vector hold. It ends by opening the list and closing the two search fields.
void Voly_Ven::Charge_GridCorrection(const LignesCorrection& l) {
    FaitPage(PageCorrection);
    // The last three cells depend on the kind of line. A cage sale on invoice 12 gives "Cage", an
    // empty cell, then "12"; an annex sale with code 3 on the same invoice gives "3", "12", then
    // an empty cell.
    for (const LigneCorrection& x : l.lignes) {
        const QString numero = QString::number(x.numero), facture = QString::number(x.nfacture);
        const int r = ui::AjouteLigne(GridC, {x.nom, numero, x.acheteur, x.type, x.paiement,
                                              TexteMonnaie(x.montant), TexteDateHeure(x.date),
                                              x.cage ? QStringLiteral("Cage") : QString::number(x.codeEmb),
                                              x.cage ? QString() : facture, x.cage ? facture : QString()});
        if (x.type == QLatin1String("VA")) ui::ColoreLigne(GridC, r, QColor(255, 0, 0), Qt::white);
        if (x.type == QLatin1String("AV")) ui::ColoreLigne(GridC, r, QColor(128, 0, 0), Qt::white);
        lignesCorr_.push_back(x);
    }
    GridC->SetFixedRows(1);
    GridC->SetRow(0);
    GridC->SetCol(0);
    LblAni2->setText(l.animal);
    LblEle2->setText(l.eleveur);
    FrameCorrec2->show();
    // The searches stay closed as long as the list is open, so the list always belongs to the
    // number or invoice shown above it. CmdCorrecAnn_Click opens them again.
    TxtNum->setEnabled(false);
    CmbFact[1]->setEnabled(false);
}

// An empty field, or a number too large for an int, is read as cage 0; LignesCage then decides
// what to answer.
void Voly_Ven::TxtNum_DblClick() {
    MontreLignesCorrection("Voly_Ven.TxtNum_DblClick",
                           [this] { return LignesCage(Db, TxtNum->text().toInt()); });
}

void Voly_Ven::CmbFactCorrection_Click() {
    // Index -1 means that no invoice is selected, and currentData would then hold no invoice
    // number.
    if (CmbFact[1]->currentIndex() < 0) return;
    MontreLignesCorrection("Voly_Ven.CmbFact_Click",
                           [this] { return LignesFacture(Db, CmbFact[1]->currentData().toInt()); });
}

// Common path of the two searches. The reading is passed as a function so that it runs inside
// Garde, under the title of the search that asked for it, and its database errors are handled
// there.
void Voly_Ven::MontreLignesCorrection(const char* titre, const std::function<LignesCorrection()>& lecture) {
    Message_Stb(QString());
    ModVOLYRA::Garde(QString::fromLatin1(titre), [&] {
        // Read in full before the grid is touched: after a refusal or an error the page is as it
        // was, with the search fields still open. A refusal goes to the status bar and the number
        // is selected, ready to be typed over.
        const LignesCorrection l = lecture();
        if (!l.refus.isEmpty()) {
            Message_Stb(l.refus);
            TxtNum->selectAll();
            return;
        }
        Entete_GridCorrection();
        Charge_GridCorrection(l);
    });
}

// Opens the cancellation of one line after three checks, from the cheapest to the dearest: a
// single row that is a line, then RefusChoix on the line as it was read, then LigneDebout in the
// database. Nothing is written here; CmdCor2Ok_Click does that.
void Voly_Ven::GridC_Click() {
    const int r = GridC->Row();
    // Refuses a selection over several rows, the caption row, and a row without an element in
    // lignesCorr_. With 4 lines, rows 1 to 4 pass and give indexes 0 to 3.
    if (GridC->RowSel() != r || r < 1 || r > static_cast<int>(lignesCorr_.size())) {
        ModVOLYRA::Message(QStringLiteral("Choisir une vente"));
        return;
    }
    const LigneCorrection& l = lignesCorr_[static_cast<size_t>(r - 1)];
    if (const QString refus = RefusChoix(l); !refus.isEmpty()) {
        ModVOLYRA::Message(refus);
        return;
    }
    bool debout = false;
    // A failed reading leaves here, apart from the case where the reading worked and the line was
    // not found; otherwise an error in the database would be reported as a missing sale.
    if (!ModVOLYRA::Garde("Voly_Ven.GridC_Click", [&] { debout = LigneDebout(Db, l); })) return;
    if (!debout) {
        const QString texte = QStringLiteral("ERREUR Vente ") + TexteDateHeure(l.date) +
                              QStringLiteral(" non trouvé donc non annulée ?");
        EcritLog(QStringLiteral("GridC_Click ") + texte);
        ModVOLYRA::Message(texte);
        return;
    }
    EcritLog(
        l.cage ? QStringLiteral("GridC_Click Choix Annulation Vente cage N°=") + QString::number(l.numero)
               : QStringLiteral("GridC_Click Choix Annulation Vente annexe=") + QString::number(l.nfacture) +
                     QStringLiteral(" CodeEmb=") + QString::number(l.codeEmb));
    // A copy, not a reference: CmdCor2Ok_Click appends to lignesCorr_, which may move its
    // elements. choisie_ also serves as the sign that a cancellation is open, and ligneChoisie_
    // means something only while it is set.
    choisie_ = l;
    ligneChoisie_ = r;
    // Proposes the refund in the same form as the payment: a sale paid "E" opens with the cash
    // option ticked.
    for (int i = 0; i < 4; ++i)
        if (l.paiement == QLatin1String(TagsRemboursement[i])) OptCorP[i]->setChecked(true);
    FrameCor2->setTitle(QStringLiteral("Annulation Vente ") + TexteDateHeure(l.date));
    const int colonnes[] = {CorNom, CorNumero, CorAcheteur, CorPaiement, CorPrix};
    for (int i = 0; i < 5; ++i) LblCor[i]->setText(GridC->TextMatrix(r, colonnes[i]));
    // A withheld payment can only be given back as withheld: for "R" the fourth option appears and
    // the other three are disabled. For other payments it is hidden and the three can be chosen.
    const bool retenue = LblCor[3]->text() == QLatin1String("R");
    OptCorP[3]->setVisible(retenue);
    for (int i = 0; i < 3; ++i) OptCorP[i]->setEnabled(!retenue);
    FrameCor2->show();
    FrameCor2->setEnabled(true);
    FrameCor2->raise();
    // Keeps the list from being clicked while the frame is open, so ligneChoisie_ still names the
    // right row when the cancellation is written.
    FrameCorrec->setEnabled(false);
}

void Voly_Ven::CmdCor2Ok_Click() {
    if (!choisie_) return;
    // The cancellation owns the line's Ventes.TypeVente (or VenteEmballage's) and its "AV" line, and
    // for a cage InsEnt.CuV and CuVDev, InsDet.NbrVente and Vendu, and the rings' Bague.CodeAch and
    // NFacture, all read again inside its transaction; the line's payment, which a payment change
    // at the desk writes, is compared with the one shown, and the credit with the one accepted.
    DemandeAnnulation d;
    d.cage = choisie_->cage;
    d.ncage = choisie_->numero;
    d.nfacture = choisie_->nfacture;
    d.codeEmb = choisie_->codeEmb;
    d.date = choisie_->date;
    // Ticked is not enough, since a hidden or disabled option keeps its tick. If Retenue is still
    // ticked from an earlier line but hidden for this one, it is passed over. With no usable
    // option ticked, remboursement stays empty and AnnuleVente has to answer for it.
    for (int i = 0; i < 4 && d.remboursement.isEmpty(); ++i)
        if (OptCorP[i]->isChecked() && OptCorP[i]->isVisible() && OptCorP[i]->isEnabled())
            d.remboursement = QString::fromLatin1(TagsRemboursement[i]);
    d.marges = Marges;
    d.paiementAffiche = choisie_->paiement;
    d.afficheLe = choisie_->lu;
    // The lock database and the station's name are given only when several users work and DbLook
    // is open; otherwise the request leaves without them.
    if (ModVOLYRA::MultiUtilisateur && ModVOLYRA::DbLook.isOpen()) {
        d.verrous = &ModVOLYRA::DbLook;
        d.poste = NomPoste();
    }
    BilanAnnulation b;
    if (!ModVOLYRA::Garde("Voly_Ven.CmdCor2Ok_Click", [&] {
            b = AnnuleVente(Db, d);
            // A lock this station left behind (a sale desk stopped while it held the cage) is taken
            // over once the user has seen its time; a live program's or another station's never.
            if (b.refus == RefusAnnulation::Verrou && b.verrou.abandonne && CageVerrouillee != d.ncage &&
                ModVOLYRA::Message(QuestionReprise(d.ncage, b.verrou), ui::vbYesNo + ui::vbQuestion) ==
                    ui::vbYes) {
                // Tried once: if the second call still meets a lock, the refusal goes on to the
                // switch below like any other. The cage held in CageVerrouillee is left out of the
                // offer by the test above.
                d.reprise = true;
                b = AnnuleVente(Db, d);
            }
            // Asked again when the price changed once more before the write.
            while (b.refus == RefusAnnulation::Ecart &&
                   ModVOLYRA::Message(b.message, 4 + 48) == 6) { // Yes / No, warning: Yes
                // The user agrees to an amount, not to any difference. If 40 is shown and accepted
                // but the credit has become 45 by the time of the write, the call refuses again
                // and 45 is put to the user. The loop ends when the accepted amount still holds,
                // another refusal comes back, or the answer is not Yes.
                d.creditAccepte = b.credit;
                b = AnnuleVente(Db, d);
            }
        }))
        return;
    switch (b.refus) {
    case RefusAnnulation::Aucun:
        break;
    case RefusAnnulation::CageInconnue:
        Message_Stb(b.message);
        return;
    case RefusAnnulation::Ecart:
        return; // the user kept the sale
    case RefusAnnulation::Introuvable:
    case RefusAnnulation::Paiement:
    case RefusAnnulation::Verrou:
    case RefusAnnulation::Remboursement:
        ModVOLYRA::Message(b.message);
        // A refused refund leaves the frame open, as another option may do. After the other three
        // refusals of this group the line shown can no longer be relied on, so the frame is closed
        // and the line must be chosen again.
        if (b.refus != RefusAnnulation::Remboursement) CmdCor2Ann_Click();
        return;
    }
    // Written: the grid says so, and shows the counter-line below.
    GridC->SetTextMatrix(ligneChoisie_, CorType, QStringLiteral("VA"));
    // The copy in memory follows the grid because RefusChoix judges a later click from it, not
    // from the cell.
    lignesCorr_[static_cast<size_t>(ligneChoisie_ - 1)].type = QStringLiteral("VA");
    const int r = ligneChoisie_;
    ui::AjouteLigne(GridC, {GridC->TextMatrix(r, CorNom), GridC->TextMatrix(r, CorNumero),
                            GridC->TextMatrix(r, CorAcheteur), QStringLiteral("AV"), d.remboursement,
                            GridC->TextMatrix(r, CorPrix), GridC->TextMatrix(r, CorDate),
                            GridC->TextMatrix(r, CorEmbCage), GridC->TextMatrix(r, CorCodeEmb)});
    // The new row needs its element in lignesCorr_, or a click on it would fall outside the
    // vector. It is the cancelled line with the type, the refund, the date of the counter-line and
    // the opposite amount: a sale of 30 gives -30. It is made before CmdCor2Ann_Click, which
    // empties choisie_.
    LigneCorrection av = *choisie_;
    av.type = QStringLiteral("AV");
    av.paiement = d.remboursement;
    av.montant = -choisie_->montant;
    av.date = b.dateAV;
    lignesCorr_.push_back(av);
    CmdCor2Ann_Click();
}

// Closes the cancellation for the Annuler button, for a change of tab, after some refusals and
// after a successful write alike, so nothing here may depend on whether the sale was cancelled.
// Emptying choisie_ makes a further CmdCor2Ok_Click return at once.
void Voly_Ven::CmdCor2Ann_Click() {
    FrameCor2->hide();
    FrameCor2->setEnabled(false);
    FrameCorrec->setEnabled(true);
    choisie_.reset();
    EcritLog(QStringLiteral("CmdCor2Ann_Click CmdCor2Ann_Click Ferme correction vente"));
}

// Undoes the end of Charge_GridCorrection. The fields are enabled before setFocus, as a disabled
// field does not take the focus. The grid keeps its lines, hidden, until the next search empties
// it.
void Voly_Ven::CmdCorrecAnn_Click() {
    FrameCorrec2->hide();
    TxtNum->setEnabled(true);
    CmbFact[1]->setEnabled(true);
    TxtNum->clear();
    CmbFact[1]->setCurrentIndex(-1);
    TxtNum->setFocus();
    EcritLog(QStringLiteral("CmdCorrecAnn_Click ferme liste correction vente"));
}

// ---- price change

void Voly_Ven::TxtChgCage_DblClick() {
    Message_Stb(QString());
    // Undoes the disabling left by an earlier cage whose sale was blocked; otherwise the button
    // would stay dead for the cages after it.
    CmdChgOk->setEnabled(true);
    CagePrix p;
    if (!ModVOLYRA::Garde("Voly_Ven.TxtChgCage_DblClick",
                          [&] { p = LitCagePrix(Db, TxtChgCage->text().toInt()); }))
        return;
    if (!p.refus.isEmpty()) {
        Message_Stb(p.refus);
        // The beep hangs on the first words of the refusal, so rewording that message where it is
        // composed silences it without any error.
        if (p.refus.startsWith(QStringLiteral("Type de cage"))) ModVOLYRA::Bip();
        TxtChgCage->selectAll();
        return;
    }
    // Not a refusal: the cage is still shown with its prices, and only OK is closed. The real
    // refusals have returned just above with the frame untouched.
    if (p.venteBloquee) {
        Message_Stb(QStringLiteral("Cage déja vendue"));
        TxtChgCage->selectAll();
        CmdChgOk->setEnabled(false);
    }
    LblChgVente->setText(p.dejaVendu);
    LblChgVente->setVisible(!p.dejaVendu.isEmpty());
    // Kept for TxtChgPrV_LostFocus, which converts with it each time the price is edited. It
    // belongs to the cage just read and has to be set before the price field can be left.
    Taux = p.taux;
    LblChgNom1->setText(p.devise);
    FrameChgPrix2->setTitle(QStringLiteral("Cage N° ") + TxtChgCage->text());
    LblChgAni->setText(p.animal);
    LblChgRec->setText(p.recompense);
    LblChgEle->setText(p.eleveur);
    TxtChgPrV->setText(TextePrix(p.prv));
    LblChgPve->setText(TexteMonnaie(p.pve));
    FrameChgPrix2->show();
    // CmdChgOk_Click takes the cage number from this field again, so it must not change while the
    // prices of that cage are shown.
    TxtChgCage->setEnabled(false);
    // Holds the price as it was read, and the lu that came with it, for the comparison
    // CmdChgOk_Click asks for. It lasts until CmdChgAnn_Click.
    cagePrix_ = p;
    EcritLog(QStringLiteral("TxtChgCage_DblClick Choix cage pour change prix vente cage N° ") +
             QString::number(p.ncage) + QStringLiteral(" Prix avant=") + TxtChgPrV->text());
    TxtChgPrV->setFocus();
}

void Voly_Ven::TxtChgPrV_LostFocus() {
    // Text that is not an amount, an empty field included, becomes 0 in the field and in the
    // calculation, so the two prices shown always agree. The asking price comes from the margin
    // and from the Taux of the cage read last.
    const std::optional<dao::Currency> v = LitMontant(TxtChgPrV->text());
    if (!v) TxtChgPrV->setText(QStringLiteral("0"));
    LblChgPve->setText(TexteMonnaie(PrixDemande(v.value_or(dao::Currency()), Marges.marge, Taux)));
    EcritLog(QStringLiteral("TxtChgPrV_LostFocus LblChgPve=") + LblChgPve->text());
}

void Voly_Ven::CmdChgOk_Click() {
    // The price change owns InsDet.PrV and PVe; PrV, which the sale desk, "Eliminer" and the
    // registrations write too, is compared with the one shown.
    const dao::Currency prv = LitMontant(TxtChgPrV->text()).value_or(dao::Currency());
    // Carries the answer out of Garde, because the page has to be closed before the cage can be
    // shown again. It stays false when the write throws.
    bool change = false;
    ModVOLYRA::Garde("Voly_Ven.CmdChgOk_Click", [&] {
        // The label LblChgPve is not passed: the price typed and the margin are, so what is
        // written does not depend on the text shown. Without cagePrix_ there is no price to
        // compare with and the comparison is given nothing.
        const BilanPrix b =
            ChangePrixCage(Db, TxtChgCage->text().toInt(), prv, Marges.marge,
                           cagePrix_ ? std::optional<dao::Currency>(cagePrix_->prv) : std::nullopt,
                           cagePrix_ ? cagePrix_->lu : 0);
        // A price changed elsewhere is told in a message box, since the new reading at the end of
        // the method begins by clearing the status bar. The other refusals have no such reading
        // after them and stay in the bar.
        change = b.change;
        if (change)
            ModVOLYRA::Message(b.refus);
        else if (!b.refus.isEmpty())
            Message_Stb(b.refus);
    });
    // Closes the frame whether or not the price was written. It comes after the write because it
    // empties cagePrix_, and it leaves the cage number in TxtChgCage, which is what allows the
    // same cage to be read again below.
    CmdChgAnn_Click();
    // Changed elsewhere since it was shown: shown again as it stands, for a new price.
    if (change) TxtChgCage_DblClick();
}

void Voly_Ven::CmdChgAnn_Click() {
    FrameChgPrix2->hide();
    TxtChgCage->setEnabled(true);
    TxtChgCage->setFocus();
    cagePrix_.reset();
    EcritLog(QStringLiteral("CmdChgAnn_Click ferme change prix"));
}

// ---- recap

void Voly_Ven::Charge_Recap() {
    // Also reached from the check box, so it does not count on Tab1_Click. The figures are read
    // first and shown afterwards: an error in the reading leaves the former ones on the page.
    FaitPage(PageRecap);
    Recap r;
    if (!ModVOLYRA::Garde("Voly_Ven.Charge_Recap", [&] {
            // Lives only inside the lambda, so the hourglass ends with the reading, by an
            // exception too, and before the results are put in the labels.
            ModVOLYRA::EnProgression occupe(this, {.annulation = ModVOLYRA::Annulation::Aucune,
                                                   .progression = false,
                                                   .sablier = true,
                                                   .controles = {ChkRecapAnnulation}});
            r = LitRecap(Db, ChkRecapAnnulation->isChecked());
        }))
        return;
    const CellulesRecap c = Cellules(r);
    LblCuNbr2->setText(c.nbr);
    LblCuPrix2->setText(c.montant);
    LblCUV->setText(c.cuv);
    for (int i = 0; i < 5; ++i) {
        LblCuAch[i]->setText(c.acheteur[i]);
        LblCuEmb[i]->setText(c.annexe[i]);
    }
    // Without registrations the totals row and the invoice table stay as they were.
    if (!r.inscriptions) return;
    if (r.ecart) Message_Stb(QStringLiteral("Attention différence entre Ventes et InsDet"));
    for (int i = 0; i < 5; ++i) LblCuTot[i]->setText(c.total[i]);
    ui::EnteteGrille(GridTotFac, ColonnesTotFac);
    for (const FactureRecap& f : r.factures) {
        const auto cellules = CellulesFacture(f);
        ui::AjouteLigne(GridTotFac, QStringList(cellules.begin(), cellules.end()));
    }
    // The table is shown only when it has at least one invoice; CmdRecapCopie_Click relies on this
    // to know whether there are invoices to copy.
    GridTotFac->setVisible(!r.factures.empty());
}

// Copies what the page shows, taken back from the labels and the grid, without reading the
// database again. The clipboard therefore matches the screen even if sales have been written
// since.
void Voly_Ven::CmdRecapCopie_Click() {
    ModVOLYRA::Garde("Voly_Ven.CmdRecapCopie_Click", [&] {
        CellulesRecap c;
        c.cuv = LblCUV->text();
        c.nbr = LblCuNbr2->text();
        c.montant = LblCuPrix2->text();
        for (int i = 0; i < 5; ++i) {
            c.acheteur[i] = LblCuAch[i]->text();
            c.annexe[i] = LblCuEmb[i]->text();
            c.total[i] = LblCuTot[i]->text();
        }
        std::vector<std::array<QString, 4>> factures;
        // Asks whether the table would be seen with the window shown, that is, whether
        // Charge_Recap left it hidden. Row 0, the captions, is not copied.
        if (GridTotFac->isVisibleTo(this))
            for (int r = 1; r < GridTotFac->Rows(); ++r)
                factures.push_back({GridTotFac->TextMatrix(r, 0), GridTotFac->TextMatrix(r, 1),
                                    GridTotFac->TextMatrix(r, 2), GridTotFac->TextMatrix(r, 3)});
        QApplication::clipboard()->clear();
        QApplication::clipboard()->setText(TexteRecap(c, factures));
    });
    ModVOLYRA::Message(QStringLiteral("Informations copié dans le presse-papier"));
}

void Voly_Ven::CmdRecapDetail_Click() {
    frmDetailVente f(this);
    f.Charge();
    f.exec();
}

// ---- sales per exhibitor

void Voly_Ven::CmbPrt_Click() {
    // Reads and shows the cages of one exhibitor, whose code travels as the data of the combo item
    // while the name is only its text.
    if (CmbPrt->currentIndex() < 0) return;
    FrameVenteEleveur->setTitle(QStringLiteral("Vente : ") + CmbPrt->currentText().trimmed());
    VentesEleveur v;
    if (!ModVOLYRA::Garde("Voly_Ven.CmbPrt_Click",
                          [&] { v = LitVentesEleveur(Db, CmbPrt->currentData().toInt()); }))
        return;
    if (v.cages.empty()) {
        ModVOLYRA::Message(QStringLiteral("Liste Vide"));
        return;
    }
    LblVenteEleveurCUV->setText(TexteCumulVente(v.cuv));
    ui::EnteteGrille(GridVenteEle, ColonnesVenteEle);
    GridVenteEle->SetRowHeight(0, 500);
    // The caption of the price column is the currency that came with the sales, so it is written
    // after EnteteGrille has put the standard captions back.
    GridVenteEle->SetTextMatrix(0, 2, v.devise);
    for (const CageEleveur& c : v.cages) {
        const int r = ui::AjouteLigne(
            GridVenteEle, {QString::number(c.ncage), c.vendu ? QStringLiteral("Oui") : QStringLiteral("Non"),
                           TextePrix(c.prv), QString::number(c.nbrVente), c.race, c.lot, c.recompense});
        if (c.vendu) ui::ColoreLigne(GridVenteEle, r, QColor(0, 255, 255), Qt::black);
    }
    // The total must stay the last row: GridVenteEle_DblClick recognises it by its place alone.
    // Only the first three cells are given.
    const int r = ui::AjouteLigne(GridVenteEle, {QStringLiteral("Total"), QString(), TextePrix(v.total)});
    GridVenteEle->SetRowHeight(r, 500);
    ui::ColoreLigne(GridVenteEle, r, QColor(128, 128, 128), Qt::white);
    FrameVenteEleveur->show();
}

// ---- register

void Voly_Ven::Charge_RegistreVente() {
    // Called on entering the tab and by either sort option. Without lines the grid is hidden and
    // printing closed, so CmdRVPrint_Click has no stale register to print.
    FaitPage(PageRegistre);
    std::vector<LigneRegistre> v;
    if (!ModVOLYRA::Garde("Voly_Ven.Charge_RegistreVente", [&] {
            ModVOLYRA::EnProgression occupe(this, {.annulation = ModVOLYRA::Annulation::Aucune,
                                                   .progression = false,
                                                   .sablier = true,
                                                   .controles = {OptRV[0], OptRV[1]}});
            v = LitRegistre(Db, OptRV[0]->isChecked());
        }))
        return;
    if (v.empty()) {
        GridRV->hide();
        CmdRVPrint->setEnabled(false);
        return;
    }
    // Puts the standard title back at each load that has lines, so a title typed by hand lasts
    // until the next sort or the next visit to the tab.
    TxtRVTitre->setText(TitreRegistre());
    // Emptied and filled with the view told once, then each line given its height.
    GridRV->SetRedraw(false);
    ui::EnteteGrille(GridRV, ColonnesRegistre);
    // Taken after the captions and before the lines, so that only the lines get the tall rows.
    // With the captions in row 0 and 40 lines, it is 1 and the heights go to rows 1 to 40.
    const int premiere = GridRV->Rows();
    for (const LigneRegistre& l : v) ui::AjouteLigne(GridRV, QStringList(l.begin(), l.end()));
    GridRV->SetRedraw(true);
    for (int r = premiere; r < GridRV->Rows(); ++r) GridRV->SetRowHeight(r, 1000);
    GridRV->show();
    CmdRVPrint->setEnabled(true);
}

void Voly_Ven::HSRV_Change() {
    LblRVSize->setText(QStringLiteral("Taille Police =  ") + QString::number(HSRV->value()));
}

// Prints the register as it stands in the grid, in its present order, with the title and font size
// chosen on the page. The loop starts at row 0, so the captions are handed over as the first row.
// When LancePrint answers false, nothing is done.
void Voly_Ven::CmdRVPrint_Click() {
    if (!ModVOLYRA::LancePrint(false)) return;
    Stb->SetTexte(1, QStringLiteral("Edition Registre des Ventes"));
    std::vector<LigneRegistre> grille;
    for (int r = 0; r < GridRV->Rows(); ++r)
        grille.push_back({GridRV->TextMatrix(r, 0), GridRV->TextMatrix(r, 1), GridRV->TextMatrix(r, 2),
                          GridRV->TextMatrix(r, 3)});
    ModVOLYRA::Garde("Voly_Ven.CmdRVPrint_Click", [&] {
        ModVOLYRA::EnProgression occupe(
            this, {.annulation = ModVOLYRA::Annulation::Aucune, .progression = false, .sablier = true});
        ImprimeRegistre(grille, TxtRVTitre->text(), HSRV->value(), TexteLT);
    });
    Message_Stb(QString());
    ModVOLYRA::Bip();
}

// ---- sold list

void Voly_Ven::CmdListeOk_Click() {
    // Checks the bounds, reads the sold lines, widens two columns, then fills the grid and swaps
    // the frames. Refused bounds or a failed reading leave the settings on screen to be corrected
    // or tried again.
    FaitPage(PageListe);
    const BornesListe b =
        LitBornes(TxtDt[0]->text(), TxtTime[0]->text(), TxtDt[1]->text(), TxtTime[1]->text());
    if (!b.refus.isEmpty()) {
        ModVOLYRA::Message(b.refus);
        return;
    }
    const FiltreListe filtre = OptListe[1]->isChecked()   ? FiltreListe::Ventes
                               : OptListe[2]->isChecked() ? FiltreListe::Annulations
                                                          : FiltreListe::Toutes;
    TriListe tri = TriListe::Acheteur;
    // Same order as the OptTri captions: buyer, cage number, date, invoice. An option added there
    // needs its place here, and the loop its new count.
    const TriListe tris[] = {TriListe::Acheteur, TriListe::Cage, TriListe::Date, TriListe::Facture};
    for (int i = 0; i < 4; ++i)
        if (OptTri[i]->isChecked()) tri = tris[i];
    // Emptied before the list is read, as the build starts, so that the reading reuses the memory
    // the previous lines gave back; filled with the view told once, the total lines given their
    // height once it knows them.
    GridV->SetRedraw(false);
    ui::EnteteGrille(GridV, ColonnesListeVendue);
    GridV->SetRowHeight(0, 550);
    ListeVendue l;
    std::array<long, 8> largeurs{};
    if (!ModVOLYRA::Garde("Voly_Ven.CmdListe_Click", [&] {
            ModVOLYRA::EnProgression occupe(
                this, {.annulation = ModVOLYRA::Annulation::Aucune, .progression = false, .sablier = true});
            largeurs = LargeursListe();
            // Keeps the widths as they were read, before the names widen them. CmdLstPrint_Click
            // gives them to EcritLargeursListe together with those of the grid.
            largeursListe_.Retient(LignesLargeursListe(largeurs));
            l = LitListeVendue(Db, b.debut, b.fin, filtre, tri);
        })) {
        // The redraw was stopped above; leaving without this line would keep the grid from being
        // drawn again.
        GridV->SetRedraw(true);
        return;
    }
    // Only a notice: the list is still filled and shown with whatever lines it has.
    if (l.aucuneCage) ModVOLYRA::Message(QStringLiteral("Pas de vente enregistrée"));
    // Columns 1 and 2 grow to the longest buyer and race of the cage lines, never narrow. Shaping
    // a name costs far more than adding its characters' advances, and that sum (with room for
    // kerning) bounds its width from above: only a name whose bound passes the column is
    // measured, once however many lines repeat it.
    const QFontMetrics mesure(GridV->font());
    // Column widths are in twips, 1440 to the inch, and font measures in pixels. At 96 dots per
    // inch one pixel is 15 twips.
    const double twipsPixel = 1440.0 / GridV->logicalDpiX();
    std::array<int, 256> avances;
    // -1 marks a character not yet measured, since 0 can be a true advance. Each of the 256 is
    // measured at most once for the whole list.
    avances.fill(-1);
    const auto borne = [&](const QString& t) {
        long somme = 0;
        for (const QChar ch : t) {
            // Beyond Latin-1 (other scripts, marks shaped in context) the name is measured.
            if (ch.unicode() >= avances.size()) return std::numeric_limits<double>::infinity();
            int& a = avances[ch.unicode()];
            if (a < 0) a = mesure.horizontalAdvance(ch);
            somme += a;
        }
        // Ten characters of 7 pixels at 15 twips a pixel give (70 * 1.1 + 2) * 15 = 1185. A column
        // of 1200 is wide enough without measuring; one of 1100 has the name measured, and if that
        // gives 70 pixels, or 1050 twips, the column stays as it is.
        return (static_cast<double>(somme) * 1.1 + 2.0) * twipsPixel;
    };
    for (const int c : {1, 2}) {
        QSet<QString> mesures;
        for (const LigneVendue& x : l.lignes) {
            const QString& t = x.cellules[c];
            if (x.sorte != LigneVendue::Cage || borne(t) <= static_cast<double>(largeurs[c])) continue;
            if (mesures.contains(t)) continue;
            mesures.insert(t);
            // The column grows during the loop, so the names after this one are compared with the
            // new width and fewer of them need measuring.
            largeurs[c] = std::max<long>(largeurs[c], std::lround(mesure.horizontalAdvance(t) * twipsPixel));
        }
    }
    for (int c = 0; c < 8; ++c) GridV->SetColWidth(c, static_cast<int>(largeurs[c]));
    // Each row is made whole with its colours, its texts moved in rather than copied.
    const QColor boutons = palette().color(QPalette::Button);
    std::vector<int> totaux;
    // The texts are moved out of l.lignes, whose cells must not be read after this loop. The
    // widths, which need them, are therefore worked out above. An ordinary cage sale matches none
    // of the cases and keeps the two colours unset.
    for (LigneVendue& x : l.lignes) {
        QColor fond, encre;
        // The order decides: the type is tested before the annex kind, so a cancelled annex sale
        // is red like a cancelled cage, and only the annex lines that are neither "VA" nor "AV"
        // are yellow.
        if (x.sorte == LigneVendue::Total) {
            fond = boutons;
            encre = Qt::black;
        } else if (QStringView(x.type) == u"VA") {
            fond = QColor(255, 0, 0);
            encre = Qt::white;
        } else if (QStringView(x.type) == u"AV") {
            fond = QColor(128, 0, 0);
            encre = Qt::white;
        } else if (x.sorte == LigneVendue::Annexe) {
            fond = QColor(255, 255, 128);
            encre = Qt::black;
        }
        ui::ModeleGrille::Ligne ligne;
        ligne.cellules.reserve(x.cellules.size());
        for (QString& texte : x.cellules) ligne.cellules.push_back({std::move(texte), fond, encre});
        const int r = ui::AjouteLigne(GridV, std::move(ligne));
        if (x.sorte == LigneVendue::Total) totaux.push_back(r);
    }
    GridV->SetRedraw(true);
    for (const int r : totaux) GridV->SetRowHeight(r, 500);
    GridV->SetRow(1);
    GridV->SetCol(1);
    FrameListe->hide();
    FrameVendue->show();
}

void Voly_Ven::OptListe_Click(int index) {
    // Shows only the notes the list can contain. Choice 0 keeps all four, choice 1 the two "Ve"
    // notes, choice 2 "VA" and "AV".
    const bool ventes = index != 2, annulations = index != 1;
    LblNote[0]->setVisible(ventes);
    LblNote[3]->setVisible(ventes);
    LblNote[1]->setVisible(annulations);
    LblNote[2]->setVisible(annulations);
}

// Prints the rows of the grid, captions included, with the column widths it has at that moment, so
// the paper follows the screen and not a new reading.
void Voly_Ven::CmdLstPrint_Click() {
    if (!ModVOLYRA::LancePrint(false)) return;
    QString avis;
    ModVOLYRA::Garde("Voly_Ven.CmdLstPrint_Click", [&] {
        ModVOLYRA::EnProgression occupe(
            this, {.annulation = ModVOLYRA::Annulation::Aucune, .progression = false, .sablier = true});
        std::array<long, 8> largeurs{};
        for (int c = 0; c < 8; ++c) largeurs[c] = GridV->ColWidth(c);
        // Done before the printing, but the notice it may return is kept and shown only once the
        // printing is over and the hourglass gone.
        avis = EcritLargeursListe(largeursListe_, largeurs);
        std::vector<std::array<QString, 8>> grille;
        for (int r = 0; r < GridV->Rows(); ++r) {
            std::array<QString, 8> ligne;
            for (int c = 0; c < 8; ++c) ligne[c] = GridV->TextMatrix(r, c);
            grille.push_back(ligne);
        }
        ImprimeListeVendue(grille, largeurs);
    });
    ModVOLYRA::Bip();
    if (!avis.isEmpty()) ModVOLYRA::Message(avis);
}

void Voly_Ven::CmdAnnV_Click() {
    // The settings are left as they were entered, so the same list can be asked for again with one
    // of them changed.
    FrameVendue->hide();
    FrameListe->show();
}

void Voly_Ven::CmdVenduClipBoard_Click() {
    std::vector<std::array<QString, 8>> lignes;
    // Starts at row 1: the captions are not among the rows handed to TexteListeVendue, unlike in
    // the printing, which starts at 0.
    for (int r = 1; r < GridV->Rows(); ++r) {
        std::array<QString, 8> ligne;
        for (int c = 0; c < 8; ++c) ligne[c] = GridV->TextMatrix(r, c);
        lignes.push_back(ligne);
    }
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(TexteListeVendue(lignes));
    ModVOLYRA::Bip();
}

// A cage line gives its number, an annex line its code and a total line nothing: the cage window
// shows what it finds for that text, as the sold list's Part says.
void Voly_Ven::GridV_DblClick() {
    const int r = GridV->Row();
    if (r < 1) return;
    GridV->SetCol(0);
    informationCage(GridV->TextMatrix(r, 0));
}

// Neither the caption row nor the total row (the last) open anything.
void Voly_Ven::GridVenteEle_DblClick() {
    const int r = GridVenteEle->Row();
    // With 12 cages the captions are row 0, the cages rows 1 to 12 and the total row 13. Rows() is
    // then 14, so 13 is refused and 12 still opens its cage.
    if (r < 1 || r >= GridVenteEle->Rows() - 1) return;
    informationCage(GridVenteEle->TextMatrix(r, 0));
}
