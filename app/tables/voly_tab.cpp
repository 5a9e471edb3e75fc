/*
 * Runs the table maintenance window: twelve tabs, each drawn once by its own method and loaded
 * again whenever it is entered. Loading fills the controls with enChargement_ raised; afterwards a
 * change by the user reaches marque, which sets ModifEnCours to -1. Leaving a tab or closing the
 * window with that flag set asks whether to save, and a refused save brings the user back to the
 * tab. The fees, texts and options also keep the values as loaded, which their saves pass along so
 * that another station's changes can be noticed. Several options act on ModVOLYRA's shared
 * settings at the click, before any save.
 */
#include "app/tables/voly_tab.h"

#include "app/tables/divers.h"
#include "app/tables/frais.h"
#include "app/tables/nombres.h"
#include "app/tables/textes.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/fin.h"
#include "core/app/formats.h"
#include "core/app/saisie.h"
#include "core/common/apiini.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/ui/controles.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>

using namespace VolyraTables;
using namespace ui;

namespace {
// The position is the tab number: Dessine pairs entry i with the i-th drawing method, and
// Verif_Modif uses the same entry as the title of its question. A tab added or moved here has to
// move in both lists.
const QStringList LegendesOnglets{
    "Frais", "Race",   "Type Cage",      "Taille", "Récompense",   "Mode Expedition",
    "Texte", "Devise", "Ventes annexes", "Divers", "Prix Honneur", "Catégorie/Type"};
// Entry i belongs to OptMasque[i]. A mask that is not in this list is shown on the fourth button
// by Affiche_MasqueTel.
const char* const Masques[] = {"0 ### ### ###", "0# ## ## ## ##", "0#########"};
const QString Echantillon = QStringLiteral("123456789");
} // namespace

Voly_Tab::Voly_Tab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Voly_Tab"));
    setWindowTitle(QStringLiteral("Maintenance Tables"));
    Dessine();
    // Raised because setText below emits textChanged, which leads to marque: the starting zeros
    // would otherwise count as a change by the user.
    enChargement_ = true;
    // The number of the cage-size detail frame is hidden unless the INI says otherwise.
    const bool masque =
        APIINI::GetINIString(QStringLiteral("MasquerTailleNbr"), QStringLiteral("Oui")) == "Oui";
    LblTaiNum->setVisible(!masque);
    TxtTaiNum->setVisible(!masque);
    for (QLineEdit* z : {TxtFraisFixe, TxtFraisMarge[0], TxtFraisMarge[1], TxtFraisReduc, TxtFraisReduc2})
        z->setText(QStringLiteral("0"));
    enChargement_ = false;
    OngletCourant = Frais;
    // The first page became current while Dessine was adding the pages, before SSTab1_Click was
    // connected, so no signal loads it and it has to be loaded here.
    ModVOLYRA::Garde(QStringLiteral("Voly_Tab.Form_Load"), [this] {
        chargeOnglet(Frais);
        return true;
    });
    Affiche_Collection();
    ModifEnCours = 0;
}

Voly_Tab::~Voly_Tab() = default;

void Voly_Tab::Charge() {
    // Opened again from the menu: the tab shows what other windows and stations wrote since,
    // unless the user is in the middle of a change (it stays as typed).
    const ModVOLYRA::EditeurDetail* d = detailDe(OngletCourant);
    // An open detail frame counts as work in progress even when nothing has been typed in it yet,
    // since the reload below would close it.
    if (ModifEnCours == -1 || (d && d->Ouvert())) return;
    ModVOLYRA::Garde(QStringLiteral("Voly_Tab.Form_Load"), [this] {
        fermeDetail(OngletCourant);
        chargeOnglet(OngletCourant);
    });
    Affiche_Collection();
    ModifEnCours = 0;
}

void Voly_Tab::Dessine() {
    resize(ui::Pixels(12690), ui::Pixels(9840));
    // The design's size of text, so that the captions fit the places given in twips.
    QFont police = font();
    police.setPointSizeF(8.25);
    setFont(police);
    SSTab1 = ui::Forme(this).Ajoute<QTabWidget>("SSTab1", 120, 120, 12375, 8775);
    using Dessin = void (Voly_Tab::*)(QWidget*);
    // Must stay in the order of LegendesOnglets and of the tab numbers used in chargeOnglet; the
    // loop below takes both lists with the same index.
    const Dessin dessins[] = {
        &Voly_Tab::dessineFrais,  &Voly_Tab::dessineRace,       &Voly_Tab::dessineTypeCage,
        &Voly_Tab::dessineTaille, &Voly_Tab::dessineRecompense, &Voly_Tab::dessineMode,
        &Voly_Tab::dessineTexte,  &Voly_Tab::dessineDevise,     &Voly_Tab::dessineAnnexe,
        &Voly_Tab::dessineDivers, &Voly_Tab::dessinePrixH,      &Voly_Tab::dessineCatType};
    for (int i = 0; i < 12; ++i) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("SSTab1_%1").arg(i));
        (this->*dessins[i])(page);
        SSTab1->addTab(page, LegendesOnglets[i]);
    }
    // Connected after the loop because adding the first page already changes the current index,
    // which would start a load while the other pages do not exist yet.
    connect(SSTab1, &QTabWidget::currentChanged, this, &Voly_Tab::SSTab1_Click);
    CmdFermer = Bouton(this, "CmdFermer", QStringLiteral("&Fermer"), 9600, 9120, 1335, 615);
    CmdQuit = Bouton(this, "CmdQuit", QStringLiteral("&Quitter"), 11040, 9120, 1335, 615);
    connect(CmdFermer, &QPushButton::clicked, this, &QWidget::close);
    connect(CmdQuit, &QPushButton::clicked, this, [] { ModVOLYRA::FinProgramme(); });
}

// ---- the frame

void Voly_Tab::marque() {
    // -1 stands for a change not yet saved and 0 for none. Values set by the program during a load
    // come through here too, hence the test.
    if (!enChargement_) ModifEnCours = -1;
}

void Voly_Tab::marqueSur(QLineEdit* zone) {
    // textChanged is emitted for setText as well as for typing, so code that fills a field without
    // meaning a change must raise enChargement_ first.
    connect(zone, &QLineEdit::textChanged, this, &Voly_Tab::marque);
}

void Voly_Tab::marqueSur(QCheckBox* boite) {
    // clicked comes from the user and not from setChecked, so loading a box does not mark the tab,
    // even without enChargement_.
    connect(boite, &QCheckBox::clicked, this, &Voly_Tab::marque);
}

void Voly_Tab::SSTab1_Click(int nouveau) {
    // The tab widget has already moved when this runs; OngletCourant still names the tab being
    // left, which is the one to save or close.
    const int precedent = OngletCourant;
    if (nouveau == precedent) return;
    bool reste = false;
    if (precedent == Texte) {
        // The texts have their own question because the save concerns one sub-tab, not the whole
        // tab.
        if (ModifEnCours == -1) reste = !Verif_ModifTexte(sousOngletCourant_);
    } else if (ModifEnCours == -1) {
        reste = !Verif_Modif(precedent);
    } else if (precedent == CatType) {
        detailTypeCat_->Ferme();
    }
    if (reste) {
        // A refused save keeps the user on the tab with what was typed.
        const QSignalBlocker b(SSTab1);
        // OngletCourant has not been changed yet, so moving the widget back puts the two in step
        // again.
        SSTab1->setCurrentIndex(precedent);
        // Verif_Modif and Verif_ModifTexte clear the flag even when the save was refused. It is
        // raised again because the typed values are still unsaved, and the next attempt to leave
        // must ask once more.
        ModifEnCours = -1;
        return;
    }
    fermeDetail(precedent);
    // Set before Ajuste_Grille, which sizes the list of the tab that OngletCourant names.
    OngletCourant = nouveau;
    ModVOLYRA::Garde(QStringLiteral("Voly_Tab.SSTab1_Click"), [&] {
        chargeOnglet(nouveau);
        return true;
    });
    Ajuste_Grille();
}

void Voly_Tab::chargeOnglet(int onglet) {
    switch (onglet) {
    case Frais:
        TabFrais_ON();
        break;
    case Race:
        TabRace_ON();
        break;
    case TypeCage:
        TabTypeCage_ON();
        break;
    case Taille:
        TabTaille_ON();
        break;
    case Recompense:
        TabRecompense_ON();
        break;
    case Mode:
        TabMode_ON();
        break;
    case Texte:
        SSTab2->show();
        // setCurrentIndex emits nothing when the index does not change, so sub-tab 0 is loaded
        // directly if it is already in front. Otherwise the change of index reaches TabTexte_ON
        // through SSTab2_Click, and calling it here too would load twice.
        if (SSTab2->currentIndex() == 0)
            TabTexte_ON(0);
        else
            SSTab2->setCurrentIndex(0);
        break;
    case Devise:
        TabDevise_ON();
        break;
    case Annexe:
        TabEmballage_ON();
        break;
    case Divers:
        TabDivers_ON();
        break;
    case PrixH:
        Charge_PrixHonneur();
        break;
    case CatType:
        Charge_TypeCageCat();
        break;
    default:
        break;
    }
}

// Gives the detail editor of a list tab. Fees, texts and options are edited directly on their page
// and give a null pointer, which callers have to test.
ModVOLYRA::EditeurDetail* Voly_Tab::detailDe(int onglet) const {
    switch (onglet) {
    case Race:
        return detailRace_;
    case TypeCage:
        return detailTA_;
    case Taille:
        return detailTaille_;
    case Recompense:
        return detailRC_;
    case Mode:
        return detailMode_;
    case Devise:
        return detailDevise_;
    case Annexe:
        return detailEmb_;
    case PrixH:
        return detailPH_;
    case CatType:
        return detailTypeCat_;
    default:
        return nullptr;
    }
}

void Voly_Tab::fermeDetail(int onglet) {
    if (ModVOLYRA::EditeurDetail* d = detailDe(onglet)) d->Ferme();
    // The honour prizes have a second editor that detailDe does not return, so it is closed
    // separately.
    if (onglet == PrixH) detailSeriePH_->Ferme();
}

// Builds a detail editor wired to the window's change flag: a change in its frame goes through
// marque, and closing the frame clears the flag. That is how the list tabs share the question
// asked by SSTab1_Click and closeEvent with the tabs that have no frame.
ModVOLYRA::EditeurDetail* Voly_Tab::editeur(const ModVOLYRA::EditeurDetail::Controles& c) {
    auto* d = new ModVOLYRA::EditeurDetail(this, objectName(), c);
    d->SuitTout();
    d->SurModification = [this] { marque(); };
    d->SurFermeture = [this] { ModifEnCours = 0; };
    return d;
}

bool Voly_Tab::Verif_Modif(int onglet) {
    Reponse = ui::dialogs().MsgBox(
        QStringLiteral(
            "ATTENTION Modification non enregistrés\r\nCliquez sur le bouton Oui pour le faire maintenant"),
        ui::vbYesNo + ui::vbQuestion, LegendesOnglets[onglet]);
    // Stays true when the user answers No, or when a list tab has no editor to save. A false
    // result therefore means that a save was asked for and did not go through.
    bool ok = true;
    if (Reponse == ui::vbYes) {
        switch (onglet) {
        case Frais:
            ok = CmdFraisOK_Click();
            break;
        case Divers:
            ok = CmdDiversOk_Click();
            break;
        default:
            // A list tab: the record open in its frame, if any.
            if (ModVOLYRA::EditeurDetail* d = detailDe(onglet)) ok = d->Ok();
            break;
        }
    } else {
        // The buttons of this tab write the mask, the decimals and the letter case into ModVOLYRA
        // as soon as they are clicked. Answering No therefore takes this step too, beyond closing
        // a frame.
        if (onglet == Divers) RestaureOptionsGlobales();
        fermeDetail(onglet);
    }
    // Cleared whatever the outcome; SSTab1_Click raises it again when it keeps the user on the
    // tab.
    ModifEnCours = 0;
    return ok;
}

bool Voly_Tab::Verif_ModifTexte(int sousOnglet) {
    Reponse = ui::dialogs().MsgBox(
        QStringLiteral(
            "ATTENTION Modification non enregistrés\r\nCliquez sur le bouton Oui pour le faire maintenant"),
        ui::vbYesNo + ui::vbQuestion, GroupeTexte(sousOnglet).Legende);
    bool ok = true;
    // On No nothing is written, and the typed text stays in the boxes until TabTexte_ON next fills
    // them.
    if (Reponse == ui::vbYes) ok = CmdTexteOK_Click(sousOnglet);
    ModifEnCours = 0;
    return ok;
}

void Voly_Tab::closeEvent(QCloseEvent* event) {
    if (ModifEnCours == -1) {
        if (OngletCourant == Texte)
            Verif_ModifTexte(sousOngletCourant_);
        else
            Verif_Modif(OngletCourant);
    }
    event->accept();
}

void Voly_Tab::changeEvent(QEvent* event) {
    // The main window set the hourglass before showing the window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) ui::PointeurNormal();
    QWidget::changeEvent(event);
}

void Voly_Tab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isMinimized()) return;
    const int w = ui::Twips(width()), h = ui::Twips(height());
    // Places are worked out in twips, as in the design. At w = 12690 the tabs become 12290 wide,
    // the sub-tabs 11490, and the buttons move to 9885 and 11325. Below 11685 the controls keep
    // their last width and place.
    if (w >= 11685) {
        SSTab1->resize(ui::Pixels(w - 400), SSTab1->height());
        SSTab2->resize(ui::Pixels(w - 400 - 800), SSTab2->height());
        // The race frame stops growing at 14580, which it reaches when the window is 15460 wide.
        FrameCR->resize(ui::Pixels(std::min(w - 400 - 480, 14580)), FrameCR->height());
        GridRace->resize(FrameCR->width() - ui::Pixels(2000), GridRace->height());
        CmdFermer->move(ui::Pixels(w - 2805), CmdFermer->y());
        CmdQuit->move(ui::Pixels(w - 1365), CmdQuit->y());
    }
    // At h = 9840 the tabs become 8925 high, the sub-tabs 6525, and both buttons sit at 9150.
    // Below 8730 the last heights are kept.
    if (h >= 8730) {
        SSTab1->resize(SSTab1->width(), ui::Pixels(h - 915));
        SSTab2->resize(SSTab2->width(), ui::Pixels(h - 915 - 2400));
        CmdFermer->move(CmdFermer->x(), ui::Pixels(h - 690));
        CmdQuit->move(CmdQuit->x(), CmdFermer->y());
    }
    Ajuste_Grille();
}

void Voly_Tab::Ajuste_Grille() {
    const int h = ui::Twips(height());
    if (h <= 2830) return; // the frames cannot take a height of zero or less
    struct Cas {
        int onglet;
        QGroupBox* cadre;
        ui::GrilleFlex* grille;
        int reduction;
    };
    // The tabs' pages start below the tab row, which the heights of the design count in.
    const int rangee = ui::Twips(SSTab1->tabBar()->sizeHint().height() + 4);
    // The last number is what the grid gives up from the window's height, against 1875 for its
    // frame. The race and honour grids thus end up 480 shorter than their frame (2355 - 1875) and
    // the reward grid 955 shorter (2830 - 1875). The other two tabs are left alone and get their
    // size when they are opened, as SSTab1_Click ends here.
    for (const Cas& c : {Cas{Race, FrameCR, GridRace, 2355}, Cas{Recompense, FrameRC, GridRC, 2830},
                         Cas{PrixH, FramePH1, GridPH, 2355}})
        if (OngletCourant == c.onglet) {
            c.cadre->resize(c.cadre->width(), ui::Pixels(h - 1875 - rangee));
            c.grille->resize(c.grille->width(), ui::Pixels(h - c.reduction - rangee));
        }
}

void Voly_Tab::Affiche_Collection() {
    const bool c = ModVOLYRA::CtrlCollec;
    for (QWidget* w : std::initializer_list<QWidget*>{ChkCrNCol, LblCatMini, LblCatNbrMini, LblCatPointMini,
                                                      TxtCrNum[3], TxtCrNum[4], TxtCrNum[5]})
        w->setVisible(c);
    FrameCR2->resize(FrameCR2->width(), ui::Pixels(c ? 4695 : 3015));
    // The columns are narrowed to 1 instead of being removed, so that the column numbers used
    // elsewhere keep their meaning. A grid that does not have these columns yet is skipped.
    if (GridRace->Cols() > RaceNCol)
        for (int col = RaceNCol; col <= RacePointMini; ++col)
            GridRace->SetColWidth(col, c ? ColonnesRace[static_cast<size_t>(col)].largeur : 1);
    // These two frames exclude each other: the first is for the collections, the other for when
    // they are off.
    FrameTypeCat1->setVisible(c);
    FrameTypeCat3->setVisible(!c);
}

// ---- fees

void Voly_Tab::dessineFrais(QWidget* o) {
    QGroupBox* f = Cadre(o, "FrameFR", QStringLiteral("Frais"), 120, 840, 11000, 6000);
    // Builds one row: caption, field, optional help text, key filter and change tracking. All five
    // fee fields are made here, so a change in behaviour applies to all of them.
    auto ligne = [&](const char* nom, const QString& legende, const QString& aide, int haut) {
        Etiquette(f, legende, 240, haut, 2000, 300);
        QLineEdit* z = Zone(f, nom, 2400, haut, 1200, 315);
        z->setAlignment(Qt::AlignRight);
        if (!aide.isEmpty()) Etiquette(f, aide, 3840, haut, 6900, 500);
        FiltreTouches(z, ModVOLYRA::FiltreNumDecimal);
        marqueSur(z);
        // Runs when the field is left or Enter is pressed. If ControleNumerique gives back another
        // text, setting it emits textChanged and so marks the tab as changed.
        connect(z, &QLineEdit::editingFinished, this, [z] {
            const QString t = ModVOLYRA::ControleNumerique(z->text());
            if (t != z->text()) z->setText(t);
        });
        return z;
    };
    TxtFraisFixe = ligne("TxtFraisFixe", QStringLiteral("Fixe"),
                         QStringLiteral("Frais fixe d'inscription, ajouté automatiquement"), 480);
    TxtFraisMarge[0] =
        ligne("TxtFraisMarge_0", QStringLiteral("Marge"),
              QStringLiteral("Calcul du prix de vente des cages Prix vente = Prix eleveur * Marge"), 1080);
    ChkMrgMembre = Case(f, "ChkMrgMembre", QStringLiteral("Marge de vente différente pour les membres"), 240,
                        1680, 6000, 300);
    // No caption is passed, because the two labels of this row have to be kept in members: the
    // check box hides them together with the field.
    TxtFraisMarge[1] = ligne("TxtFraisMarge_1", QString(), QString(), 2160);
    TxtFraisMarge[1]->setAlignment(Qt::AlignLeft);
    LblMembre1 = Etiquette(f, QStringLiteral("Marge Membre"), 240, 2160, 2000, 300, "LblMembre1");
    LblMembre2 = Etiquette(f, QStringLiteral("Marge pour les membres"), 3840, 2160, 6000, 300, "LblMembre2");
    Etiquette(f, QStringLiteral("Réduction au membre (Eleveur marqué comme membre)"), 240, 2760, 9000, 300);
    TxtFraisReduc = ligne("TxtFraisReduc", QStringLiteral("Réduction en %"), QString(), 3240);
    TxtFraisReduc2 = ligne("TxtFraisReduc2", QStringLiteral("Réduction Fixe"), QString(), 3720);
    Etiquette(f,
              QStringLiteral(
                  "Montant inscription = Frais cage - (Frais  cage * Reduction en %)\n- Reduction fixe + "
                  "Frais fixe"),
              3840, 3240, 6900, 800);
    CmdFraisOK = Bouton(f, "CmdFraisOK", QStringLiteral("&OK"), 2400, 4440, 1335, 495);
    // toggled also follows setChecked, so the member fields appear or vanish when the program
    // changes the box, not just when the user does.
    connect(ChkMrgMembre, &QCheckBox::toggled, this, [this](bool c) {
        for (QWidget* w : std::initializer_list<QWidget*>{TxtFraisMarge[1], LblMembre1, LblMembre2})
            w->setVisible(c);
    });
    connect(CmdFraisOK, &QPushButton::clicked, this, [this] { CmdFraisOK_Click(); });
}

void Voly_Tab::TabFrais_ON() {
    enChargement_ = true;
    const FraisLus f = LitFrais();
    // Kept as the point of comparison for CmdFraisOK_Click.
    fraisCharges_ = f;
    auto montre = [](QLineEdit* z, const std::optional<double>& v) {
        // A fee with no stored value leaves its box as it was; on the first load that is the "0"
        // set by the constructor.
        if (v) z->setText(TexteNombre(*v));
    };
    montre(TxtFraisFixe, f.Fixe);
    montre(TxtFraisMarge[0], f.Marge);
    montre(TxtFraisMarge[1], f.Marge2);
    // Whether members have their own margin is not read from a setting here but deduced: the box
    // is ticked when the two margins, as displayed, differ. Both texts must be filled in before
    // this line.
    ChkMrgMembre->setChecked(TxtFraisMarge[0]->text() != TxtFraisMarge[1]->text());
    const bool c = ChkMrgMembre->isChecked();
    // Repeated here because setChecked emits no toggled signal when the box already had that
    // state, as on a first load with equal margins.
    for (QWidget* w : std::initializer_list<QWidget*>{TxtFraisMarge[1], LblMembre1, LblMembre2})
        w->setVisible(c);
    montre(TxtFraisReduc, f.Reduc);
    montre(TxtFraisReduc2, f.Reduc2);
    TxtFraisFixe->setFocus();
    enChargement_ = false;
    ModifEnCours = 0;
}

bool Voly_Tab::CmdFraisOK_Click() {
    return ModVOLYRA::Garde(QStringLiteral("Voly_Tab.CmdFraisOK_Click"), [this] {
        VolyraTables::Frais f;
        std::pair<QLineEdit*, double*> zones[] = {{TxtFraisFixe, &f.Fixe},
                                                  {TxtFraisMarge[0], &f.Marge},
                                                  {TxtFraisMarge[1], &f.Marge2},
                                                  {TxtFraisReduc, &f.Reduc},
                                                  {TxtFraisReduc2, &f.Reduc2}};
        for (auto& [z, v] : zones) {
            // With the box off the hidden member margin is neither checked nor read, so a wrong
            // text left in it cannot block the save.
            if (z == TxtFraisMarge[1] && !ChkMrgMembre->isChecked()) continue;
            if (z->text().isEmpty()) z->setText(QStringLiteral("0"));
            const std::optional<double> n = LitNombre(z->text());
            if (!n) {
                ModVOLYRA::Message(QStringLiteral("Le champs n'est pas numérique"));
                z->setFocus();
                // The loop ends before EcritFrais, so one bad field means that nothing is written.
                // Through Verif_Modif, false keeps the user on the tab.
                return false;
            }
            *v = *n;
        }
        QString avis;
        EcritFrais(f, ChkMrgMembre->isChecked(), chargee(fraisCharges_), &avis);
        if (!avis.isEmpty()) {
            // The boxes show what is stored now, another station's values included.
            ModVOLYRA::Message(avis);
            TabFrais_ON();
            return true;
        }
        // Read again after the write so that the next OK is compared with what is stored now, not
        // with the first load.
        fraisCharges_ = LitFrais();
        // The member margin may not have been read from its box, so both margin boxes are refilled
        // from the values that FraisAEcrire gives for this choice.
        const VolyraTables::Frais ecrit = FraisAEcrire(f, ChkMrgMembre->isChecked());
        enChargement_ = true;
        TxtFraisMarge[0]->setText(TexteNombre(static_cast<float>(ecrit.Marge)));
        TxtFraisMarge[1]->setText(TexteNombre(static_cast<float>(ecrit.Marge2)));
        enChargement_ = false;
        ModifEnCours = 0;
        return true;
    });
}

// ---- printed texts

void Voly_Tab::dessineTexte(QWidget* o) {
    SSTab2 = ui::Forme(o).Ajoute<QTabWidget>("SSTab2", 120, 1020, 9885, 7455);
    for (int i = 0; i < NbrGroupesTextes; ++i) {
        const GroupeTextes& g = GroupeTexte(i);
        auto* page = new QWidget;
        // The page at index 4 has taller boxes, so its frame, its second text and its button are
        // placed lower or made larger.
        const bool veto = i == 4;
        QGroupBox* f = Cadre(page, QStringLiteral("FrameTexte_%1").arg(i), QString(), 120, 120, 9375,
                             veto ? 6255 : 5415);
        ui::Forme forme(f);
        LblTexte1[i] = Etiquette(f, g.Libelle1, 120, 240, 8415, 240);
        TxtTexte1[i] = forme.Ajoute<QPlainTextEdit>(QStringLiteral("TxtTexte1_%1").arg(i), 120, 480, 8415,
                                                    veto ? 2175 : 1935);
        LblTexte2[i] = Etiquette(f, g.Libelle2, 120, veto ? 2760 : 2520, 8415, 240);
        TxtTexte2[i] = forme.Ajoute<QPlainTextEdit>(QStringLiteral("TxtTexte2_%1").arg(i), 120,
                                                    veto ? 3000 : 2760, 8415, veto ? 2295 : 1935);
        // The second box exists even for a group with a single text, just hidden. TabTexte_ON and
        // the save can then treat all groups alike, without testing for a missing control.
        LblTexte2[i]->setVisible(g.aDeuxTextes());
        TxtTexte2[i]->setVisible(g.aDeuxTextes());
        CmdTexteOK[i] = Bouton(f, QStringLiteral("CmdTexteOK_%1").arg(i), QStringLiteral("&OK"),
                               veto ? 7080 : 6960, veto ? 5520 : 4800, 1335, 495);
        for (QPlainTextEdit* t : {TxtTexte1[i], TxtTexte2[i]})
            connect(t, &QPlainTextEdit::textChanged, this, &Voly_Tab::marque);
        connect(CmdTexteOK[i], &QPushButton::clicked, this, [this, i] { CmdTexteOK_Click(i); });
        SSTab2->addTab(page, g.Legende);
    }
    // Leaving index 1 in front before the signal is connected makes the first visit to the tab a
    // real change to index 0, which loads it through SSTab2_Click.
    SSTab2->setCurrentIndex(1);
    connect(SSTab2, &QTabWidget::currentChanged, this, &Voly_Tab::SSTab2_Click);
}

void Voly_Tab::SSTab2_Click(int nouveau) {
    if (ModifEnCours == -1 && !Verif_ModifTexte(sousOngletCourant_)) {
        const QSignalBlocker b(SSTab2);
        // The blocker is essential here: Verif_ModifTexte has already cleared the flag, so the
        // signal would run SSTab2_Click again, go straight to TabTexte_ON and replace the typed
        // text with the stored one.
        SSTab2->setCurrentIndex(sousOngletCourant_);
        ModifEnCours = -1;
        return;
    }
    TabTexte_ON(nouveau);
}

void Voly_Tab::TabTexte_ON(int i) {
    sousOngletCourant_ = i;
    enChargement_ = true;
    // The reference points at the kept copy, so the two Boite assignments below change what the
    // next save compares with, not a temporary.
    TextesCharges& c = *(textesCharges_[static_cast<size_t>(i)] = ChargeTextes(i));
    TxtTexte1[i]->setPlainText(c.Texte1.Boite);
    TxtTexte2[i]->setPlainText(c.Texte2.Boite);
    // Read back from the box because QPlainTextEdit normalises line ends: "a\r\nb" comes back as
    // "a\nb". Compared with the stored form, an untouched text would look as if it had been typed
    // over.
    c.Texte1.Boite = TxtTexte1[i]->toPlainText();
    c.Texte2.Boite = TxtTexte2[i]->toPlainText();
    QFont police = TxtTexte1[i]->font();
    police.setFamily(ModVOLYRA::NomPolice); // the texts show in the font they are printed in
    TxtTexte1[i]->setFont(police);
    TxtTexte2[i]->setFont(police);
    TxtTexte1[i]->setFocus();
    enChargement_ = false;
    ModifEnCours = 0;
}

bool Voly_Tab::CmdTexteOK_Click(int i) {
    return ModVOLYRA::Garde(QStringLiteral("Voly_Tab.CmdTexteOK_Click"), [&] {
        QString avis;
        auto& charges = textesCharges_[static_cast<size_t>(i)];
        const QString m =
            EcritTextes(i, TxtTexte1[i]->toPlainText(), TxtTexte2[i]->toPlainText(), chargee(charges), &avis);
        if (!avis.isEmpty()) {
            // The boxes show what is stored now, another station's texts included.
            ModVOLYRA::Message(avis);
            // Loads both the boxes and the comparison copy again and clears the flag. The message
            // in m is still tested afterwards.
            TabTexte_ON(i);
        } else {
            // A box left as loaded shows what is stored now: another station's text, kept by the
            // save, would otherwise be written back over at the next OK as if typed here.
            const std::optional<TextesCharges> avant = charges;
            // The former load is copied just above because this line replaces it, and suit needs
            // both states.
            charges = ChargeTextes(i);
            // The box's text, typed or not, is what the next OK is compared with.
            const auto suit = [](QPlainTextEdit* boite, const ModVOLYRA::TexteCharge* avant,
                                 ModVOLYRA::TexteCharge& maintenant) {
                // True for a box untouched since the load while the stored text has changed.
                // Loaded as "A" and still "A" with "B" now stored, the box takes "B"; if the user
                // typed "C", it keeps "C". Without a former load there is nothing to compare and
                // the box stays as it is.
                if (avant && boite->toPlainText() == avant->Boite &&
                    maintenant.Stocke.Txt != avant->Stocke.Txt)
                    boite->setPlainText(maintenant.Stocke.Txt.toString());
                maintenant.Boite = boite->toPlainText();
            };
            enChargement_ = true;
            suit(TxtTexte1[i], avant ? &avant->Texte1 : nullptr, charges->Texte1);
            suit(TxtTexte2[i], avant ? &avant->Texte2 : nullptr, charges->Texte2);
            enChargement_ = false;
        }
        if (!m.isEmpty()) {
            ModVOLYRA::Message(m);
            return false;
        }
        ModifEnCours = 0;
        return true;
    });
}

// ---- miscellaneous options

void Voly_Tab::dessineDivers(QWidget* o) {
    QGroupBox* tel = Cadre(o, "SSFrame1", QStringLiteral("Masque N° Téléphone"), 120, 840, 3800, 1900);
    ChkTelephone = Case(tel, "ChkTelephone", QStringLiteral("Gestion Masque Téléphone"), 120, 300, 3500, 300);
    auto* groupeMasque = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        OptMasque[i] = ui::Forme(tel).Ajoute<QRadioButton>(
            QStringLiteral("OptMasque_%1").arg(i), 240, 660 + i * 300, 3400, 300,
            i < 3 ? ModVOLYRA::FormatTelephone(Echantillon, QString()) : QStringLiteral("Autres"));
        // The button carries its own mask, which the click copies into ModVOLYRA::MasqueTel. The
        // fourth has none yet: Affiche_MasqueTel gives it one when the mask in force is not in
        // Masques.
        OptMasque[i]->setProperty("Tag", i < 3 ? QString::fromLatin1(Masques[i]) : QString());
        groupeMasque->addButton(OptMasque[i], i);
        OptMasque[i]->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(OptMasque[i], &QWidget::customContextMenuRequested, this,
                [this, i] { OptMasque_MouseUp(i); });
        // The mask takes effect at the click, not at Ok. CmdDiversOk_Click later reads it from
        // ModVOLYRA and not from the buttons.
        connect(OptMasque[i], &QRadioButton::clicked, this, [this, i] {
            ModVOLYRA::MasqueTel = OptMasque[i]->property("Tag").toString();
            marque();
        });
    }
    connect(ChkTelephone, &QCheckBox::clicked, this, [this](bool c) {
        ModVOLYRA::MasqueTelActif = c;
        Active_MasqueTel();
        marque();
    });

    QGroupBox* ne = Cadre(o, "SSFrame3", QStringLiteral("Découpage N° éléveur"), 120, 2800, 3800, 2600);
    ChkNGestion = Case(ne, "ChkNGestion", QStringLiteral("Gestion du N° d'éleveur"), 120, 300, 3500, 300);
    Label13 = Etiquette(ne, QStringLiteral("Lg"), 1500, 600, 400, 240, "Label13");
    Label12 = Etiquette(ne, QStringLiteral("Nom"), 2000, 600, 1000, 240, "Label12");
    for (int i = 0; i < 5; ++i) {
        ChkNEleveur[i] = Case(ne, QStringLiteral("ChkNEleveur_%1").arg(i),
                              QStringLiteral("Champs %1").arg(i + 1), 120, 840 + i * 330, 1300, 300);
        TxtLen[i] = Zone(ne, QStringLiteral("TxtLen_%1").arg(i), 1500, 840 + i * 330, 450, 300, 2);
        TxtNEleveur[i] =
            Zone(ne, QStringLiteral("TxtNEleveur_%1").arg(i), 2000, 840 + i * 330, 1700, 300, 15);
        FiltreTouches(TxtLen[i], ModVOLYRA::FiltreNumDecimal);
        marqueSur(ChkNEleveur[i]);
        marqueSur(TxtLen[i]);
        marqueSur(TxtNEleveur[i]);
    }
    // Shows or hides the five rows together with their two headings. TabDivers_ON depends on this
    // handler and emits the signal itself to run it.
    connect(ChkNGestion, &QCheckBox::toggled, this, [this](bool c) {
        for (int i = 0; i < 5; ++i)
            for (QWidget* w : std::initializer_list<QWidget*>{ChkNEleveur[i], TxtLen[i], TxtNEleveur[i]})
                w->setVisible(c);
        Label12->setVisible(c);
        Label13->setVisible(c);
    });
    marqueSur(ChkNGestion);

    FrameProtect = Cadre(o, "FrameProtect", QStringLiteral("Permettre Accés géneration N° de Cage"), 120,
                         5460, 3800, 700);
    auto* groupeProtect = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        OptProtect[i] =
            ui::Forme(FrameProtect)
                .Ajoute<QRadioButton>(QStringLiteral("OptProtect_%1").arg(i), 240 + i * 1200, 300, 1000, 300,
                                      i == 0 ? QStringLiteral("Oui") : QStringLiteral("Non"));
        groupeProtect->addButton(OptProtect[i], i);
        // Calls AccesNumerotation straight away and does not mark the tab; these buttons are not
        // among the options that CmdDiversOk_Click gathers.
        connect(OptProtect[i], &QRadioButton::clicked, this, [i] { AccesNumerotation(i == 0); });
    }
    FrameWord =
        Cadre(o, "FrameWord", QStringLiteral("Nbr ligne avant sauvegarde Word"), 120, 6220, 3800, 700);
    SltWord = ui::Forme(FrameWord).Ajoute<QSlider>("SltWord", 120, 300, 3500, 300);
    SltWord->setOrientation(Qt::Horizontal);
    // Set before the connection: the new minimum of 5 moves the slider from 0, and that would
    // already call marque.
    SltWord->setRange(5, 200);
    connect(SltWord, &QSlider::valueChanged, this, [this](int v) {
        FrameWord->setTitle(QStringLiteral("Nbr ligne avant sauvegarde Word (%1)").arg(v));
        marque();
    });

    QGroupBox* div = Cadre(o, "SSFrame4", QStringLiteral("Divers"), 4080, 840, 4000, 4300);
    Etiquette(div, QStringLiteral("Marge Gauche"), 120, 300, 3700, 240);
    TxtMarge = Zone(div, "TxtMarge", 120, 560, 700, 300);
    Etiquette(div, QStringLiteral("Entrez une valeur entre 0 et 20 mm"), 900, 560, 3000, 360);
    FiltreTouches(TxtMarge, ModVOLYRA::FiltreNumDecimal);
    marqueSur(TxtMarge);
    Etiquette(div, QStringLiteral("Champ Valeur"), 120, 1000, 3700, 240);
    Etiquette(div, QStringLiteral("Nom de la valeur :"), 120, 1260, 1650, 300);
    TxtValeur = Zone(div, "TxtValeur", 1800, 1260, 2000, 300, 15);
    marqueSur(TxtValeur);
    auto* groupeValeur = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        OptValeur[i] = ui::Forme(div).Ajoute<QRadioButton>(
            QStringLiteral("OptValeur_%1").arg(i), 120, 1620 + i * 300, 3700, 300,
            i == 0 ? QStringLiteral("Montant à ajouter à l'inscription")
                   : QStringLiteral("Montant à déduire"));
        groupeValeur->addButton(OptValeur[i], i);
        connect(OptValeur[i], &QRadioButton::clicked, this, &Voly_Tab::marque);
    }
    Etiquette(div, QStringLiteral("Impression Facture"), 120, 2340, 3700, 240);
    ChkNomVendeur =
        Case(div, "ChkNomVendeur", QStringLiteral("Nom vendeur sur facture"), 120, 2600, 2600, 300);
    TxtVendeur = Zone(div, "TxtVendeur", 2760, 2600, 1120, 300, 15);
    ChkAdresVendeur =
        Case(div, "ChkAdresVendeur", QStringLiteral("avec adresse complète"), 360, 2940, 3400, 300);
    ChkMailVendeur = Case(div, "ChkMailVendeur", QStringLiteral("avec adresse mail"), 360, 3260, 3400, 300);
    ChkNTelVendeur =
        Case(div, "ChkNTelVendeur", QStringLiteral("avec numèro de téléphone"), 360, 3580, 3400, 300);
    marqueSur(TxtVendeur);
    marqueSur(ChkNomVendeur);
    // Hiding the seller's details also unticks them, so that a box the user can no longer see is
    // not saved as set.
    connect(ChkNomVendeur, &QCheckBox::toggled, this, [this](bool c) {
        TxtVendeur->setVisible(c);
        for (QCheckBox* b : {ChkAdresVendeur, ChkMailVendeur, ChkNTelVendeur}) {
            b->setVisible(c);
            if (!c) b->setChecked(false);
        }
    });
    // The seller's details mark the tab changed like every other box of the tab.
    for (QCheckBox* b : {ChkAdresVendeur, ChkMailVendeur, ChkNTelVendeur}) marqueSur(b);

    QGroupBox* paie = Cadre(o, "SSFrame5", QStringLiteral("Mode de Paiment"), 4080, 5200, 4000, 700);
    ChkRetenue = Case(paie, "ChkRetenue", QStringLiteral("Autoriser Retenue"), 120, 300, 3700, 300);
    ChkRetenue->setToolTip(
        QStringLiteral("Pour les ventes autorise la retenue sur solde pour les éleveur participant"));
    QGroupBox* reseau =
        Cadre(o, "SSFrame6", QStringLiteral("Utilisation en mode réseau"), 4080, 5960, 4000, 700);
    ChkMulti_User = Case(reseau, "ChkMulti_User", QStringLiteral("Activer la protection des ventes"), 120,
                         300, 3700, 300);
    marqueSur(ChkRetenue);
    marqueSur(ChkMulti_User);

    QGroupBox* ele = Cadre(o, "SSFrame7", QStringLiteral("Fenetre Eleveur"), 8240, 840, 3900, 1400);
    // TxtTag is indexed from 1, like the button numbers shown in the captions.
    for (int i = 1; i <= 2; ++i) {
        Etiquette(ele, QStringLiteral("Bouton %1 :").arg(i), 120, 300 + (i - 1) * 360, 1100, 300);
        TxtTag[i] = Zone(ele, QStringLiteral("TxtTag_%1").arg(i), 1300, 300 + (i - 1) * 360, 2400, 300, 10);
        marqueSur(TxtTag[i]);
    }
    ChkEleSelec = Case(ele, "ChkEleSelec", QStringLiteral("Afficher ecran selection"), 120, 1020, 3600, 300);
    marqueSur(ChkEleSelec);

    QGroupBox* arrondi = Cadre(o, "SSFrame8", QStringLiteral("Arrondi Prix"), 8240, 2300, 1900, 1200);
    auto* groupeArrondi = new QButtonGroup(this);
    // The index is the number of decimals, while the rows run the other way: 2 decimals at height
    // 300, then 1 at 580 and 0 at 860.
    for (int i = 2; i >= 0; --i) {
        OptArrondi[i] = ui::Forme(arrondi).Ajoute<QRadioButton>(QStringLiteral("OptArrondi_%1").arg(i), 120,
                                                                300 + (2 - i) * 280, 1700, 280,
                                                                i == 2   ? QStringLiteral("2 Décimales")
                                                                : i == 1 ? QStringLiteral("1 Décimale")
                                                                         : QStringLiteral("0 Décimale"));
        groupeArrondi->addButton(OptArrondi[i], i);
        connect(OptArrondi[i], &QRadioButton::clicked, this, [this, i] {
            ModVOLYRA::NbrDecimal = i;
            marque();
        });
    }
    QGroupBox* casse = Cadre(o, "FrameNomEleveur", QStringLiteral("Casse Nom"), 10200, 2300, 1940, 1440);
    auto* groupeCasse = new QButtonGroup(this);
    const QString casses[] = {QStringLiteral("MAJUSCULES"), QStringLiteral("minuscule"),
                              QStringLiteral("Normal"), QStringLiteral("LiBrE")};
    for (int i = 0; i < 4; ++i) {
        OptCasse[i] = ui::Forme(casse).Ajoute<QRadioButton>(QStringLiteral("OptCasse_%1").arg(i), 120,
                                                            300 + i * 270, 1700, 270, casses[i]);
        // ModeCasse(i) gives the mode for row i, and IndexCasse makes the way back when the
        // options are saved. ModVOLYRA::ModeCasse is a separate thing, the setting in force.
        OptCasse[i]->setProperty("Tag", ModeCasse(i));
        groupeCasse->addButton(OptCasse[i], i);
        connect(OptCasse[i], &QRadioButton::clicked, this, [this, i] {
            ModVOLYRA::ModeCasse = ModeCasse(i);
            marque();
        });
    }
    QGroupBox* gpe = Cadre(o, "SSFrame9", QStringLiteral("G.P.E"), 8240, 3800, 3900, 1200);
    ChkCtrlGPE = Case(gpe, "ChkCtrlGPE", QStringLiteral("Force controle"), 120, 300, 3600, 280);
    ChkGPEDiv10 = Case(gpe, "ChkGPEDiv10", QStringLiteral("/ 10 Points"), 120, 580, 3600, 280);
    ChkCtrlCollec = Case(gpe, "ChkCtrlCollec", QStringLiteral("Collections"), 120, 860, 3600, 280);
    for (QCheckBox* b : {ChkCtrlGPE, ChkGPEDiv10, ChkCtrlCollec}) marqueSur(b);
    Frame2LenBague =
        Cadre(o, "Frame2LenBague", QStringLiteral("Longueur N° de Bague"), 8240, 5060, 3900, 700);
    SldLenBague = ui::Forme(Frame2LenBague).Ajoute<QSlider>("SldLenBague", 120, 300, 3600, 300);
    SldLenBague->setOrientation(Qt::Horizontal);
    SldLenBague->setRange(5, 20);
    connect(SldLenBague, &QSlider::valueChanged, this,
            [this](int v) { Frame2LenBague->setTitle(QStringLiteral("Longueur N° de Bague (%1)").arg(v)); });
    CmdDiversOk = Bouton(o, "CmdDiversOk", QStringLiteral("Ok"), 10800, 5900, 1335, 495);
    connect(CmdDiversOk, &QPushButton::clicked, this, [this] { CmdDiversOk_Click(); });
}

void Voly_Tab::Active_MasqueTel() {
    for (QRadioButton* o : OptMasque) o->setEnabled(ModVOLYRA::MasqueTelActif);
}

void Voly_Tab::Affiche_MasqueTel() {
    const QString m = ModVOLYRA::MasqueTel;
    // Hidden first and shown again further down just for a mask outside the list, so a choice left
    // over from an earlier mask does not remain on screen.
    OptMasque[3]->hide();
    bool trouve = false;
    for (int i = 0; i < 3; ++i)
        if (m == QLatin1String(Masques[i])) {
            OptMasque[i]->setChecked(true);
            trouve = true;
        }
    if (!trouve) {
        const bool actif = ModVOLYRA::MasqueTelActif;
        // Switched on for the length of the call so that the sample is shown through the mask even
        // while the user has masks turned off, then put back as it was.
        ModVOLYRA::MasqueTelActif = true;
        OptMasque[3]->setText(ModVOLYRA::FormatTelephone(Echantillon, m));
        ModVOLYRA::MasqueTelActif = actif;
        // Lets a later click on this button choose the same mask again, after the user has tried
        // one of the first three.
        OptMasque[3]->setProperty("Tag", m);
        OptMasque[3]->setChecked(true);
        OptMasque[3]->show();
    }
    Active_MasqueTel();
}

// Asks for a free mask, whichever of the buttons was right-clicked. Nothing happens while masks
// are off.
void Voly_Tab::OptMasque_MouseUp(int) {
    if (!ModVOLYRA::MasqueTelActif) return;
    QString masque;
    // Cancel keeps the mask in force.
    if (!ui::dialogs().InputBox(QStringLiteral("Masque N° de téléphone"), ModVOLYRA::TitreApplication(),
                                ModVOLYRA::MasqueTel, masque))
        return;
    // Compared before the assignment below; confirming the same mask does not count as a change.
    if (masque != ModVOLYRA::MasqueTel) marque();
    ModVOLYRA::MasqueTel = masque;
    // Moves the selection to the button of the new mask, or to the fourth one with the mask as its
    // sample.
    Affiche_MasqueTel();
}

// Fills the whole tab from LitOptions. Several controls depend on signals that Qt does not emit
// when a value stays the same, so the matching titles and visibility are also set by hand.
void Voly_Tab::TabDivers_ON() {
    enChargement_ = true;
    const Options o = LitOptions();
    // Kept for CmdDiversOk_Click, which passes it to the save as the state the user started from.
    optionsChargees_ = o;
    FrameProtect->setVisible(o.AccesVisible);
    // Showing the tab changes nothing: the option shows the access as it stands.
    OptProtect[o.AccesOui ? 0 : 1]->setChecked(true);
    TxtTag[1]->setText(o.Tag1);
    // This value has no control of its own: it travels as a property of the field and is read back
    // from there at the save.
    TxtTag[1]->setProperty("Tag", o.Tag1Nbr);
    TxtTag[2]->setText(o.Tag2);
    TxtTag[2]->setProperty("Tag", o.Tag2Nbr);
    ChkTelephone->setChecked(o.MasqueActif);
    for (int i = 0; i < 3; ++i) OptMasque[i]->setText(ModVOLYRA::FormatTelephone(Echantillon, QString()));
    {
        const bool actif = ModVOLYRA::MasqueTelActif;
        ModVOLYRA::MasqueTelActif = true;
        for (int i = 0; i < 3; ++i)
            OptMasque[i]->setText(ModVOLYRA::FormatTelephone(Echantillon, QLatin1String(Masques[i])));
        ModVOLYRA::MasqueTelActif = actif;
    }
    Affiche_MasqueTel();
    TxtMarge->setText(o.Marge);
    ChkEleSelec->setChecked(o.EleSelec);
    ChkCtrlGPE->setChecked(o.CtrlGPE);
    ChkCtrlCollec->setChecked(o.CtrlCol);
    ChkGPEDiv10->setChecked(o.GPEDiv10);
    SldLenBague->setValue(o.LenBague);
    // valueChanged is not emitted if the slider already stood at this value, so the title is
    // written here as well.
    Frame2LenBague->setTitle(QStringLiteral("Longueur N° de Bague (%1)").arg(SldLenBague->value()));
    OptValeur[o.ValeurAjoute ? 0 : 1]->setChecked(true);
    TxtValeur->setText(o.Valeur);
    // Set before the three detail boxes: when this one goes from on to off, its handler unticks
    // them, which would undo values already loaded into them.
    ChkNomVendeur->setChecked(o.NomVendeur);
    TxtVendeur->setText(o.Vendeur);
    ChkAdresVendeur->setChecked(o.AdresVendeur);
    ChkMailVendeur->setChecked(o.MailVendeur);
    ChkNTelVendeur->setChecked(o.TelVendeur);
    for (QWidget* w :
         std::initializer_list<QWidget*>{TxtVendeur, ChkAdresVendeur, ChkMailVendeur, ChkNTelVendeur})
        w->setVisible(o.NomVendeur);
    ChkRetenue->setChecked(o.Retenue);
    for (int i = 0; i < 5; ++i) {
        ChkNEleveur[i]->setChecked(o.Parties[static_cast<size_t>(i)].Utilisee);
        TxtLen[i]->setText(o.Parties[static_cast<size_t>(i)].Longueur);
        TxtNEleveur[i]->setText(o.Parties[static_cast<size_t>(i)].Nom);
    }
    ChkNGestion->setChecked(o.GestionNEleveur);
    // Emitted by hand because setChecked is silent when the state does not change; the five rows
    // would then keep a visibility that does not match the option.
    emit ChkNGestion->toggled(o.GestionNEleveur);
    ChkMulti_User->setChecked(o.MultiUtilisateur);
    OptCasse[o.Casse]->setChecked(true);
    ModVOLYRA::ModeCasse = ModeCasse(o.Casse);
    // There are three buttons, so a stored 4 selects the one for 2 decimals and a negative number
    // the one for none.
    OptArrondi[std::clamp(o.NbrDecimal, 0, 2)]->setChecked(true);
    // Kept within the slider's range: a stored 0 shows as 5, and 500 as 200.
    SltWord->setValue(std::clamp(o.NbrLWord, 5, 200));
    FrameWord->setTitle(QStringLiteral("Nbr ligne avant sauvegarde Word (%1)").arg(SltWord->value()));
    enChargement_ = false;
    ModifEnCours = 0;
}

bool Voly_Tab::CmdDiversOk_Click() {
    Options o;
    o.Tag1 = TxtTag[1]->text();
    o.Tag1Nbr = TxtTag[1]->property("Tag");
    o.Tag2 = TxtTag[2]->text();
    o.Tag2Nbr = TxtTag[2]->property("Tag");
    o.MasqueActif = ChkTelephone->isChecked();
    // Mask, letter case and decimals come from ModVOLYRA because their buttons write there at the
    // click. This also covers a free mask typed through OptMasque_MouseUp.
    o.Masque = ModVOLYRA::MasqueTel;
    o.Marge = TxtMarge->text();
    o.EleSelec = ChkEleSelec->isChecked();
    o.CtrlGPE = ChkCtrlGPE->isChecked();
    o.CtrlCol = ChkCtrlCollec->isChecked();
    o.GPEDiv10 = ChkGPEDiv10->isChecked();
    o.LenBague = SldLenBague->value();
    o.Valeur = TxtValeur->text();
    o.ValeurAjoute = OptValeur[0]->isChecked();
    o.NomVendeur = ChkNomVendeur->isChecked();
    o.Vendeur = TxtVendeur->text();
    o.AdresVendeur = ChkAdresVendeur->isChecked();
    o.MailVendeur = ChkMailVendeur->isChecked();
    o.TelVendeur = ChkNTelVendeur->isChecked();
    o.Retenue = ChkRetenue->isChecked();
    for (int i = 0; i < 5; ++i)
        o.Parties[static_cast<size_t>(i)] = {ChkNEleveur[i]->isChecked(), TxtLen[i]->text(),
                                             TxtNEleveur[i]->text()};
    o.GestionNEleveur = ChkNGestion->isChecked();
    o.Casse = IndexCasse(ModVOLYRA::ModeCasse);
    o.NbrDecimal = ModVOLYRA::NbrDecimal;
    o.MultiUtilisateur = ChkMulti_User->isChecked();
    o.NbrLWord = SltWord->value();
    // Checked before anything is written. On false the flag stays up, so what was typed still
    // counts as unsaved.
    if (const QString m = ControlePartiesNEleveur(o.Parties); !m.isEmpty()) {
        ModVOLYRA::Message(m);
        return false;
    }
    QString avis;
    if (!EcritOptions(o, chargee(optionsChargees_), &avis)) {
        // Stopped part way: what it wrote is the next save's load.
        optionsChargees_ = LitOptions();
        if (!avis.isEmpty()) ModVOLYRA::Message(avis);
        ui::PointeurNormal();
        return false;
    }
    enChargement_ = true;
    // The lengths are shown as they stand in the options after the check and the save, with
    // marking off so that the refill is not taken for typing.
    for (int i = 0; i < 5; ++i) TxtLen[i]->setText(o.Parties[static_cast<size_t>(i)].Longueur);
    enChargement_ = false;
    if (!avis.isEmpty()) {
        // The tab shows what is stored now, another station's options included.
        ModVOLYRA::Message(avis);
        TabDivers_ON();
    } else {
        // Becomes the new point of comparison; without it a second Ok would be judged against
        // options from before this save.
        optionsChargees_ = LitOptions();
    }
    // Affiche_Collection follows ModVOLYRA::CtrlCollec, so the race and category tabs are brought
    // up to date after a save of these options, without the window being opened again.
    Affiche_Collection();
    ModifEnCours = 0;
    return true;
}

// ---- navigation

void VolyraTables::EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre) {
    // Registered under the name that the constructor also gives as objectName. The function makes
    // a new window at each call and hands the pointer to its caller.
    enregistre(QStringLiteral("Voly_Tab"), [] { return new Voly_Tab; });
}
