/*
 * Window that sets up and launches the confirmation or cage-return letters. The constructor builds
 * the controls, then Charge reads the stored settings into charge_ and shows them; from there
 * Reglages rebuilds the settings from the controls whenever they are needed. Both print buttons
 * check the numbering, the printer and, for returns, the table width before going through tournee,
 * which owns the progress window and the print series. Closing the window, or loading it again,
 * stores the settings against charge_. Much of the code relies on Qt signals, so the order in
 * which controls are set matters.
 */
#include "app/letters/voly_let.h"

#include "app/letters/frmsenddoc.h"
#include "core/app/etat.h"
#include "core/app/fin.h"
#include "core/app/impression.h"
#include "core/app/pdf.h"
#include "core/app/progression.h"
#include "core/app/saisie.h"
#include "platform/print/printer.h"
#include "platform/ui/controles.h"
#include "platform/ui/forme.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSlider>

#include <algorithm>
#include <optional>

using namespace VolyraLetters;

namespace {
// In twips, as are the control positions below; they are converted to pixels only when the window
// is resized.
constexpr int Largeur = 11500, Hauteur = 8300;
const QString Titre = QStringLiteral("Voly_Let");
const QString CRLF = QStringLiteral("\r\n");

} // namespace

// The controls must exist before Charge, which writes the settings into them. EnvoiDocuments is
// set to the mail window by default and is what remise calls.
Voly_Let::Voly_Let(QWidget* parent) : QWidget(parent) {
    dessine();
    EnvoiDocuments = [](QWidget* w, const QString& document) { frmSendDoc::Ouvre(w, document); };
    Charge();
}

// Creates the controls, gives them their design state, and only then connects the handlers, so
// that the design values set off none of them. Code that sets controls later does raise the
// handlers.
void Voly_Let::dessine() {
    ui::Forme f(this);
    f.Fenetre(Titre, QStringLiteral("Impression Lettre"), Largeur, Hauteur);

    Frame1 = ui::Cadre(this, "Frame1", QString(), 120, 60, 6000, 1380);
    CmdToute = ui::Bouton(Frame1, "CmdToute", QStringLiteral("Toutes les Lettres"), 120, 240, 2400, 615);
    CmdSelect = ui::Bouton(Frame1, "CmdSelect", QStringLiteral("Selection Lettres par Eleveur"), 2640, 240,
                           3240, 615);
    ChkRetour = ui::Case(Frame1, "ChkRetour", QStringLiteral("Marque Fiche Retour"), 120, 1000, 2400, 255);
    ChkPrintRetour =
        ui::Case(Frame1, "ChkPrintRetour", QStringLiteral("Pas les lettres marquées"), 2640, 1000, 3240, 255);

    Frame3 = ui::Cadre(this, "Frame3", QString(), 120, 1560, 9560, 5600);
    // Ten rows are created whatever the mode; ecritControles fills those the mode uses and hides
    // the others.
    for (int i = 0; i < 10; ++i) {
        const size_t k = static_cast<size_t>(i);
        ChkImpr[k] =
            ui::Case(Frame3, "ChkImpr" + QString::number(i), QString(), 120, 300 + 330 * i, 2300, 255);
        TxtLargeur[k] = ui::Zone(Frame3, "TxtLargeur" + QString::number(i), 2480, 285 + 330 * i, 600, 285, 6);
        TxtLargeur[k]->setAlignment(Qt::AlignRight);
    }
    ui::Etiquette(Frame3, QStringLiteral("Total (mm)"), 1200, 3330, 1200, 255, "LblTotal")
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblLargeur = ui::Etiquette(Frame3, QStringLiteral("000"), 2480, 3300, 600, 285, "LblLargeur");
    LblLargeur->setFrameShape(QFrame::Box);
    LblLargeur->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblLargeur->setAutoFillBackground(true);

    ChkNEleveur = ui::Case(Frame3, "ChkNEleveur", QStringLiteral("N° Eleveur"), 3300, 300, 2300, 255);
    ChkLigne = ui::Case(Frame3, "ChkLigne", QStringLiteral("Ligne horizontal"), 3300, 630, 2300, 255);
    ChkLigne->setToolTip(QStringLiteral("Cochez cette case pour séparer les lignes de cages par un trait"));
    // The index is also the extra height in millimetres, and the handlers and Reglages rely on it.
    for (int i = 1; i <= 2; ++i) {
        ChkHauteur[static_cast<size_t>(i)] =
            ui::Case(Frame3, "ChkHauteur" + QString::number(i), QStringLiteral("+%1mn Hauteur").arg(i),
                     5700 + 1900 * (i - 1), 630, 1800, 255);
        ChkHauteur[static_cast<size_t>(i)]->setToolTip(
            QStringLiteral(
                "Cochez cette case pour pour augmenter l'espace entres les lignes de cages de %1 Mm")
                .arg(i));
        // Shown only while the horizontal line is ticked.
        ChkHauteur[static_cast<size_t>(i)]->hide();
    }
    ui::Etiquette(Frame3, QStringLiteral("Marge de sécurité (Hauteur)"), 3300, 1005, 2300, 255, "LblMarge");
    Sld = ui::Forme(Frame3).Ajoute<QSlider>("Sld", 5700, 960, 2900, 315);
    Sld->setOrientation(Qt::Horizontal);
    // Stored margins outside this range are brought back to its nearest end by the slider.
    Sld->setRange(0, 20);
    LblSld = ui::Etiquette(Frame3, QStringLiteral("8 mm"), 8700, 1005, 700, 255, "LblSld");
    ChkMode = ui::Case(Frame3, "ChkMode", QStringLiteral("Mode Retour en 1er"), 3300, 1380, 2300, 255);
    ChkSeparateur =
        ui::Case(Frame3, "ChkSeparateur", QStringLiteral("Séparer Catégories"), 5700, 1380, 2300, 255);
    ChkSeparateur->setToolTip(
        QStringLiteral("Cochez cette case pour imprimer séparement les catégorie d'animaux"));
    ChkSautNbrA =
        ui::Case(Frame3, "ChkSautNbrA", QStringLiteral("Saut ligne Nbr Ani."), 3300, 1710, 2300, 255);

    FrameTri = ui::Cadre(Frame3, "FrameTri", QStringLiteral("Trie Lettres"), 3300, 2100, 2900, 1560);
    const char* tris[] = {"Nom Eleveur", "C.Postal Eleveur", "Nom Groupage", "C.Postal Groupage"};
    for (int i = 0; i < 4; ++i)
        OptTri[static_cast<size_t>(i)] = ui::Option(FrameTri, "OptTri" + QString::number(i),
                                                    QString::fromUtf8(tris[i]), 120, 300 + 300 * i, 2600);
    FrameCageTri = ui::Cadre(Frame3, "FrameCageTri", QStringLiteral("Trie Cages"), 6300, 2100, 3100, 1560);
    OptCageTri[0] = ui::Option(FrameCageTri, "OptCageTri0", QStringLiteral("N° de Cage"), 120, 300, 2800);
    OptCageTri[1] = ui::Option(FrameCageTri, "OptCageTri1", QStringLiteral("Idem Saisie"), 120, 600, 2800);
    ChkTriVente =
        ui::Case(FrameCageTri, "ChkTriVente", QStringLiteral("Séparer vendue"), 120, 1000, 2800, 255);

    FrameMemo = ui::Cadre(Frame3, "FrameMemo", QStringLiteral("Imprime Mémo"), 3300, 3780, 2900, 1260);
    const char* memos[] = {"Non", "Haut de page", "Bas de page"};
    for (int i = 0; i < 3; ++i)
        OptPrintMemo[static_cast<size_t>(i)] =
            ui::Option(FrameMemo, "OptPrintMemo" + QString::number(i), QString::fromUtf8(memos[i]), 120,
                       300 + 300 * i, 2600);
    FrameNom = ui::Cadre(Frame3, "FrameNom", QStringLiteral("Nom Race"), 6300, 3780, 3100, 1260);
    // Indexes 1 and 3 follow the number of the first race name in each pair; only these two are
    // used here.
    OptNom[1] = ui::Option(FrameNom, "OptNom1", QStringLiteral("Nom 1 et Nom 2"), 120, 300, 2800);
    OptNom[3] = ui::Option(FrameNom, "OptNom3", QStringLiteral("Nom 3 et Nom 4"), 120, 600, 2800);
    ChkPdf = ui::Case(Frame3, "ChkPdf", QStringLiteral("Convertir en PDF et envoyer par Mail"), 120, 5160,
                      5000, 255);

    Frame2 = ui::Cadre(this, "Frame2", QStringLiteral("Sélection"), 6240, 60, 3460, Hauteur - 1785);
    // Shown over the options, which must not show through.
    Frame2->setAutoFillBackground(true);
    List = ui::Forme(Frame2).Ajoute<QListWidget>("List", 120, 300, 3220, Hauteur - 3255);
    // Several breeders can be selected at once, with Ctrl or Shift.
    List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ChkNoRetour =
        ui::Case(Frame2, "ChkNoRetour", QStringLiteral("Uniquement fiche non imprimée"), 120, 0, 3220, 255);
    // The zero heights here are placeholders: placeSelection gives the box and the buttons their
    // real place.
    CmdOK = ui::Bouton(Frame2, "CmdOK", QStringLiteral("&OK"), 120, 0, 1500, 495);
    CmdAnn = ui::Bouton(Frame2, "CmdAnn", QStringLiteral("&Annuler"), 1840, 0, 1500, 495);
    placeSelection(Hauteur);
    Frame2->hide();

    CmdFermer =
        ui::Bouton(this, "CmdFermer", QStringLiteral("&Fermer"), Largeur - 1680, Hauteur - 1890, 1500, 495);
    CmdQuit =
        ui::Bouton(this, "CmdQuit", QStringLiteral("&Quitter"), Largeur - 1680, Hauteur - 1290, 1500, 495);

    // The design state, which loading then changes.
    for (QCheckBox* c : ChkImpr) c->setChecked(true);
    for (QLineEdit* z : TxtLargeur) z->setText(QStringLiteral("000"));
    for (QCheckBox* c : {ChkPrintRetour, ChkRetour, ChkNoRetour, ChkTriVente}) c->setChecked(true);
    ChkRetour->hide();
    OptTri[0]->setChecked(true);
    OptCageTri[0]->setChecked(true);
    OptPrintMemo[0]->setChecked(true);
    OptNom[1]->setChecked(true);

    for (int i = 0; i < 10; ++i) {
        connect(ChkImpr[static_cast<size_t>(i)], &QCheckBox::toggled, this, [this] { Calcul_Largeur(); });
        QLineEdit* z = TxtLargeur[static_cast<size_t>(i)];
        ui::FiltreTouches(z, [](int& k) { return ModVOLYRA::FiltreNumDecimal(k); });
        // Fires when the field is left or Enter is pressed, not on each key, and not when code
        // calls setText; code that changes a width must recompute the total itself.
        connect(z, &QLineEdit::editingFinished, this, [this] { Calcul_Largeur(); });
    }
    // Ticking the line shows both height boxes and selects 2 mm, whose own handler then clears 1
    // mm. Anything that restores a stored height has to do so after setting this box.
    connect(ChkLigne, &QCheckBox::toggled, this, [this](bool c) {
        ChkHauteur[1]->setVisible(c);
        ChkHauteur[2]->setVisible(c);
        ChkHauteur[2]->setChecked(c);
    });
    for (int i = 1; i <= 2; ++i)
        connect(ChkHauteur[static_cast<size_t>(i)], &QCheckBox::toggled, this, [this, i](bool c) {
            // Ticking one height clears the other (3 - 1 = 2, 3 - 2 = 1). Clearing one does
            // nothing more, so having neither is allowed, which radio buttons would not offer.
            if (c) ChkHauteur[static_cast<size_t>(3 - i)]->setChecked(false);
        });
    // Written at once on every change, not at closing like the other settings.
    connect(ChkNEleveur, &QCheckBox::toggled, this, [](bool c) {
        ModVOLYRA::Garde(Titre + QStringLiteral(".ChkNEleveur_Click"), [c] { EcritNEleveur(c); });
    });
    // Connected to clicked, not toggled, so that setChecked in code never starts the PDF
    // preparation.
    connect(ChkPdf, &QCheckBox::clicked, this, [this] { ChkPdf_Click(); });
    connect(Sld, &QSlider::valueChanged, this, [this](int v) {
        MrgSecu = v;
        LblSld->setText(QString::number(v) + QStringLiteral(" mm"));
    });
    for (int i : {1, 3})
        connect(OptNom[static_cast<size_t>(i)], &QRadioButton::toggled, this, [this, i](bool c) {
            // Both buttons of the pair signal a change; only the one being switched on counts.
            if (c) NomRace12 = i == 1;
        });
    for (QRadioButton* o : OptTri)
        connect(o, &QRadioButton::toggled, this, [this](bool c) {
            // The list was read and worded for the former order, so it is closed and must be
            // opened again.
            if (c) CmdAnn_Click();
        });
    // ChkNoRetour and ChkPrintRetour show the same filter, and whether the list is open decides
    // which one leads. With the list open, this box rereads it and copies its state to the other,
    // whose handler then does nothing. With the list closed, the other box leads and this handler
    // returns at once. These opposite tests keep the two from calling each other in a loop.
    connect(ChkNoRetour, &QCheckBox::toggled, this, [this](bool c) {
        // isHidden looks at the frame's own flag; isVisible would also be false while the whole
        // window is not yet shown.
        if (Frame2->isHidden()) return;
        CmdSelect_Click();
        ChkPrintRetour->setChecked(c);
    });
    connect(ChkPrintRetour, &QCheckBox::toggled, this, [this](bool c) {
        if (Frame2->isHidden()) ChkNoRetour->setChecked(c);
    });
    connect(CmdToute, &QPushButton::clicked, this, [this] { CmdToute_Click(); });
    connect(CmdSelect, &QPushButton::clicked, this, [this] { CmdSelect_Click(); });
    connect(CmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    connect(CmdAnn, &QPushButton::clicked, this, [this] { CmdAnn_Click(); });
    connect(CmdFermer, &QPushButton::clicked, this, [this] { close(); });
    connect(CmdQuit, &QPushButton::clicked, this, [] { ModVOLYRA::FinProgramme(); });
    resize(ui::Pixels(Largeur), ui::Pixels(Hauteur));
}

QString Voly_Let::legende() const {
    return Mode == 1 ? QStringLiteral("Lettre Confirmation Inscription")
                     : QStringLiteral("Lettre Retour Cage => Eleveur");
}

void Voly_Let::Charge_Langue() {
    // The string table holds no title for this window: it keeps its mode's caption.
    setWindowTitle(legende());
}

void Voly_Let::Charge() {
    // While a run pumps events, a new load would change Mode and the controls under it.
    if (enCours_) return;
    // Open already: what it shows is stored first, so that reading again loses nothing.
    if (dejaCharge_) enregistre();
    ModVOLYRA::Garde(Titre + QStringLiteral(".Form_Load"), [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the pointer on every way out of the block, including an exception thrown while
        // loading.
        struct Pointeur {
            ~Pointeur() { QApplication::restoreOverrideCursor(); }
        } pointeur;
        const bool pdf = ModPdfCreator::IsPdfMail();
        // Without PDF mail support the box is greyed, and it starts unticked at every load.
        ChkPdf->setEnabled(pdf);
        ChkPdf->setChecked(false);
        // Set after the earlier settings were stored above, because enregistre uses Mode to know
        // which letter they belong to. Any type other than 2 is taken as the confirmation.
        Mode = ModVOLYRA::TypeLettre == 2 ? 2 : 1;
        charge_ = ChargeReglages(Mode);
        // Set only once the settings were read: if the first load fails, enregistre has nothing
        // valid to compare with and must not write.
        dejaCharge_ = true;
        ecritControles(charge_);
    });
}

// Shows `r` in the controls. Because setting a control runs its handler, some values are put in a
// fixed order, and others are also copied straight into their fields, since a control that already
// holds the value sends no signal.
void Voly_Let::ecritControles(const ReglagesLettre& r) {
    TypeDocument = r.typeDocument;
    TexteLT = r.texteLT;
    Texte1 = r.texte1;
    Texte2 = r.texte2;
    // In the loading's order: each setting raises its handler, as a click would.
    ChkNEleveur->setChecked(r.nEleveur);
    Sld->setValue(r.mrgSecu);
    // Read back from the slider, which limits the value: a stored 25 becomes 20. It also covers
    // the case where the value does not change and valueChanged is not sent.
    MrgSecu = Sld->value();
    // Before the two heights, because ticking it selects 2 mm. With a stored 50, the line first
    // ticks 2 mm, then the 1 mm box clears it again.
    ChkLigne->setChecked(r.ligne);
    OptNom[r.nomRace12 ? 1 : 3]->setChecked(true);
    // Set directly as well: when the button was already checked, its handler does not run.
    NomRace12 = r.nomRace12;
    ChkHauteur[1]->setChecked(r.plusHauteur == 50);
    ChkHauteur[2]->setChecked(r.plusHauteur == 100);
    OptCageTri[r.idemSaisie ? 1 : 0]->setChecked(true);
    ChkTriVente->setChecked(r.separerVendue);
    ChkSeparateur->setChecked(r.separerCategories);
    // The memo position is used as the button index, so its values must stay in the order none,
    // top, bottom.
    OptPrintMemo[static_cast<size_t>(r.memo)]->setChecked(true);
    // The order and the return marks start from the design at every opening.
    CmdAnn_Click();
    // The list was closed just before, so neither this nor the filter boxes below reread the
    // registrations.
    OptTri[static_cast<size_t>(r.ordre.tri)]->setChecked(true);
    ChkMode->setChecked(r.ordre.modeRetourPremier);
    ChkRetour->setChecked(r.marqueRetour);
    ChkPrintRetour->setChecked(r.ordre.nonImprimees);
    // Set as well as ChkPrintRetour, since Reglages takes the filter from this box alone.
    ChkNoRetour->setChecked(r.ordre.nonImprimees);
    setWindowTitle(legende());
    ChkTriVente->setVisible(Mode == 2);
    // The number of table columns depends on the mode; rows past it keep their contents but are
    // hidden.
    const int n = NombreColonnes(Mode);
    for (int i = 0; i < 10; ++i) {
        const size_t k = static_cast<size_t>(i);
        const bool montre = i < n;
        if (montre) {
            ChkImpr[k]->setText(r.colonnes[k].titre);
            ChkImpr[k]->setChecked(r.colonnes[k].imprime);
            TxtLargeur[k]->setText(r.colonnes[k].largeur);
        }
        ChkImpr[k]->setVisible(montre);
        TxtLargeur[k]->setVisible(montre);
    }
    // setText does not send editingFinished, so the total is brought up to date here.
    Calcul_Largeur();
    for (QCheckBox* c : {ChkRetour, ChkNoRetour, ChkPrintRetour}) c->setVisible(Mode == 2);
    ChkSautNbrA->setVisible(Mode == 1);
    if (Mode == 1) ChkSautNbrA->setChecked(r.sautNbrA);
}

// Starts from the loaded settings so that whatever has no control, such as the column titles,
// passes through unchanged. It can be called at any time after loading and changes nothing in the
// window.
ReglagesLettre Voly_Let::Reglages() const {
    ReglagesLettre r = charge_;
    r.typeLettre = Mode;
    r.typeDocument = TypeDocument;
    r.texteLT = TexteLT;
    r.texte1 = Texte1;
    r.texte2 = Texte2;
    // Covers hidden rows too, and needs a box and a width field for every column in the settings.
    for (size_t i = 0; i < r.colonnes.size(); ++i) {
        r.colonnes[i].imprime = ChkImpr[i]->isChecked();
        r.colonnes[i].largeur = TxtLargeur[i]->text();
    }
    r.nEleveur = ChkNEleveur->isChecked();
    r.ligne = ChkLigne->isChecked();
    // The stored height is 50 for 1 mm, 100 for 2 mm and 0 for neither; ecritControles compares
    // with the same figures.
    r.plusHauteur = ChkHauteur[1]->isChecked() ? 50 : ChkHauteur[2]->isChecked() ? 100 : 0;
    r.mrgSecu = MrgSecu;
    r.nomRace12 = NomRace12;
    r.idemSaisie = OptCageTri[1]->isChecked();
    r.separerVendue = ChkTriVente->isChecked();
    r.memo = OptPrintMemo[1]->isChecked()   ? PositionMemo::Haut
             : OptPrintMemo[2]->isChecked() ? PositionMemo::Bas
                                            : PositionMemo::Non;
    // The box is hidden for return letters, so its state counts only for the confirmation.
    r.sautNbrA = Mode == 1 && ChkSautNbrA->isChecked();
    r.separerCategories = ChkSeparateur->isChecked();
    r.ordre.typeLettre = Mode;
    // The button index is the value of Tri, so buttons and enumerators must keep the same order.
    for (size_t i = 0; i < OptTri.size(); ++i)
        if (OptTri[i]->isChecked()) r.ordre.tri = static_cast<Tri>(i);
    r.ordre.modeRetourPremier = ChkMode->isChecked();
    r.ordre.nonImprimees = ChkNoRetour->isChecked();
    r.marqueRetour = ChkRetour->isChecked();
    r.pdf = ChkPdf->isChecked();
    return r;
}

// Shows the total width and turns the label red when the table is too wide for the current printer
// page. The colour is set both ways, so that a corrected width clears the warning.
void Voly_Let::Calcul_Largeur() {
    const LargeurTable l =
        VolyraLetters::Calcul_Largeur(Reglages(), print::printer().ScaleWidth(), ModVOLYRA::MargeGauche);
    LblLargeur->setText(QString::number(l.total));
    QPalette p = LblLargeur->palette();
    p.setColor(QPalette::Window, l.tropLarge ? QColor(0xFF, 0x80, 0x80) : palette().color(QPalette::Button));
    LblLargeur->setPalette(p);
}

// Works on a copy of the settings and returns whether the table fits the page.
bool Voly_Let::Ajuste_Largeur() {
    ReglagesLettre r = Reglages();
    const bool tient =
        VolyraLetters::Ajuste_Largeur(r, print::printer().ScaleWidth(), ModVOLYRA::MargeGauche);
    // What was taken off stays in the boxes, and is stored at closing.
    for (size_t i : {size_t(3), size_t(5)}) TxtLargeur[i]->setText(r.colonnes[i].largeur);
    Calcul_Largeur();
    return tient;
}

bool Voly_Let::Controle_NCage() {
    return VolyraLetters::Controle_NCage(Reglages(), ModVOLYRA::NumerotationFaite);
}

// Prepares the PDF printer when the box is ticked by the user. On failure the user is told and the
// box is unticked, so that no run starts in PDF mode without its printer.
void Voly_Let::ChkPdf_Click() {
    if (!ChkPdf->isChecked()) return;
    if (ModPdfCreator::PreparePdf(TypeDocument)) return;
    ModVOLYRA::Message(QStringLiteral("Parametrage impossible de PdfCreator") + CRLF +
                       QStringLiteral("Votre version de PdfCreator est ") + ModPdfCreator::VersionPdfCreator +
                       CRLF + QStringLiteral("Volyra est compatible jusqu'a la version ") +
                       QString::number(15));
    ChkPdf->setChecked(false);
}

// Returns false when the run must not start. In PDF mode no printer has to be chosen; otherwise
// portrait is set before the dialog opens, so that the dialog starts from it.
bool Voly_Let::imprimanteChoisie() {
    if (ChkPdf->isChecked()) return true;
    print::printer().SetOrientation(print::OrientationPortrait);
    return ModVOLYRA::LancePrint(false);
}

// Outside PDF mode, or with no letter begun, nothing opens. With an empty EnvoiDocuments no window
// opens either, but the count still returns to 0.
void Voly_Let::remise() {
    RemiseDocuments(Reglages(), Etat, [this](const QString& document) {
        if (EnvoiDocuments) EnvoiDocuments(this, document);
    });
}

// Common frame of both runs: `corps` prints the letters, and this method sets up and takes down
// everything around them. The objects are destroyed in reverse order, so the print series ends
// before the PDF printer is given back, and both go before the progress window.
void Voly_Let::tournee(const QString& titre, const QString& legende,
                       const std::function<void(ModVOLYRA::EnProgression&, TourneeLettres&)>& corps) {
    // Makes Charge return at once until the run is over.
    enCours_ = true;
    // The letters are steps of their own: what fails out of them stops the run, whatever the answer.
    ModVOLYRA::Garde(
        titre,
        [&] {
            ModVOLYRA::Occupation o;
            o.titre = legende;
            o.sablier = true;
            ModVOLYRA::EnProgression p(this, o);
            // One copy of the settings for the whole run. It must be declared before the
            // TourneeLettres, which keeps a reference to it.
            const ReglagesLettre r = Reglages();
            // The printers tell which letter is being drawn on the progress window's status line.
            Etat.statut = [&p](const QString& texte) { p.Statut(texte); };
            // The callback refers to the progress window and Etat outlives it, so it is cleared on
            // every exit, before that window is destroyed.
            const auto fin = qScopeGuard([this] { Etat.statut = nullptr; });
            TourneeLettres t(ModVOLYRA::Db, r, Etat, Imprimeur);
            // Each letter is a job of its own: to the mail folder in PDF mode (the printer given
            // back afterwards), all of them kept in a file chosen in the printer dialog.
            std::optional<ModPdfCreator::ExecutionPdf> execution;
            if (ChkPdf->isChecked()) execution.emplace(TypeDocument);
            ModVOLYRA::SerieImpression serie;
            corps(p, t);
            // Reached also when the user stopped or abandoned the letters, since `corps` then
            // returns normally; an exception skips it.
            serie.Termine();
        },
        ModVOLYRA::Reprise::Aucune, ModVOLYRA::DemandeMessage(titre));
    enCours_ = false;
    raise();
    activateWindow();
    // Called however the run ended, so that PDF letters already begun are still offered for
    // sending.
    remise();
}

// Prints a letter for every registration that the current order and filter let through. Each check
// that fails leaves without starting a run.
void Voly_Let::CmdToute_Click() {
    const QString titre = Titre + QStringLiteral(".CmdToute_Click");
    if (!Controle_NCage()) return;
    if (!imprimanteChoisie()) return;
    // After the printer dialog, which may have changed the page.
    if (Mode == 2 && !Ajuste_Largeur()) return;
    tournee(titre,
            Mode == 1 ? QStringLiteral("Impression Lettre Confirmation")
                      : QStringLiteral("Impression Lettre Retour"),
            [&](ModVOLYRA::EnProgression& p, TourneeLettres& t) {
                p.Ann().ActiveTempo(true);
                QApplication::processEvents();
                // Of every registration, whatever the filter leaves out.
                const long total = NombreInscriptions(ModVOLYRA::Db);
                // The bar counts registrations handled against all those recorded: with 100
                // registered and 60 left by the filter, it ends at 60 of 100.
                t.Toutes(titre, LitLettres(ModVOLYRA::Db, Reglages().ordre), [&](int n) {
                    p.Barre(n, total);
                    if (p.Ann().HSTempo->value() > 0) p.Ann().Attente();
                    // Lets the progress window handle clicks, so that a cancellation made during a
                    // letter is seen by the test that follows.
                    QApplication::processEvents();
                    return !AnnuleTraitement;
                });
            });
}

// Fills the list with the current order and filter, then shows it over the options. Also called to
// refresh an open list, in which case the selection made so far is lost.
void Voly_Let::CmdSelect_Click() {
    ModVOLYRA::Garde(Titre + QStringLiteral(".CmdSelect_Click"), [this] {
        List->clear();
        const ReglagesLettre r = Reglages();
        for (const LigneLettre& l : LitLettres(ModVOLYRA::Db, r.ordre)) {
            // Giving the list as parent adds the item to it, and the list deletes it.
            auto* item = new QListWidgetItem(LigneSelection(l, r.ordre.tri), List);
            // The breeder code travels with the item; CmdOK_Click reads it back instead of parsing
            // the text.
            item->setData(Qt::UserRole, l.codeEle);
        }
        Frame2->show();
        Frame2->raise();
        // Keeps the all-letters run and a second opening out of reach until CmdAnn_Click enables
        // the frame again.
        Frame1->setEnabled(false);
        List->setFocus();
    });
}

// Prints the letters of the selected breeders. A check that fails leaves the list open with its
// selection, so the user can correct and try again.
void Voly_Let::CmdOK_Click() {
    const QString titre = Titre + QStringLiteral(".CmdOk_Click");
    if (!Controle_NCage()) return;
    if (Mode == 2 && !Ajuste_Largeur()) return;
    if (!imprimanteChoisie()) return;
    // Copied before the run, so that nothing done to the list while events are processed changes
    // what is printed. Unselected lines are included, because the run also tests for cancellation
    // after them.
    std::vector<std::pair<int, bool>> lignes;
    for (int i = 0; i < List->count(); ++i)
        lignes.emplace_back(List->item(i)->data(Qt::UserRole).toInt(), List->item(i)->isSelected());
    tournee(titre, QStringLiteral("Edition Lettre"), [&](ModVOLYRA::EnProgression& p, TourneeLettres& t) {
        // This run does not feed the progress bar, so it is hidden.
        p.Ann().Gag->hide();
        t.Selection(titre, lignes, [] {
            QApplication::processEvents();
            return !AnnuleTraitement;
        });
    });
    CmdAnn_Click();
}

// Closes the list and gives the print buttons back. Loading and a change of sort order use it too,
// and the filter handlers rely on the hidden frame to know that no list is open.
void Voly_Let::CmdAnn_Click() {
    Frame2->hide();
    Frame1->setEnabled(true);
}

// Stores the settings if a load ever succeeded. charge_ is handed over as the state to compare
// with, so it must stay what was last loaded and not be updated from the controls elsewhere.
void Voly_Let::enregistre() {
    if (!dejaCharge_) return;
    // Against the settings as loaded: another station's change since is kept and told.
    QString avis;
    ModVOLYRA::Garde(Titre + QStringLiteral(".Form_Unload"),
                     [&] { avis = EnregistreReglages(Reglages(), &charge_); });
    // Shown after the guarded step; if storing failed, the text is still empty and nothing more is
    // said.
    if (!avis.isEmpty()) ModVOLYRA::Message(avis);
}

void Voly_Let::closeEvent(QCloseEvent* e) {
    // A run in progress ends first: the window is disabled meanwhile, so only the program's end
    // comes here then.
    enregistre();
    // The window closes even if storing failed, as the error was already reported by the guard.
    e->accept();
}

void Voly_Let::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A minimised window has no useful size to lay the controls out in.
    if (isMinimized()) return;
    // Below the design size the layout stops shrinking: at a height of 7000 the controls stay
    // where 8300 puts them.
    const int h = std::max(ui::Twips(height()), Hauteur), l = std::max(ui::Twips(width()), Largeur);
    placeSelection(h);
    ui::Forme::Deplace(CmdFermer, l - 1680, h - 1890, 1500, 495);
    ui::Forme::Deplace(CmdQuit, l - 1680, h - 1290, 1500, 495);
}

// Fits the selection frame to a window height `h` in twips. At 8300 the list is 5045 high and ends
// at 5345, the box sits at 5420 and the buttons at 5765, inside a frame of 6515. The offsets
// depend on each other, so a change to the list's height must be carried to all of them.
void Voly_Let::placeSelection(int h) {
    ui::Forme::Deplace(Frame2, 6240, 60, 3460, h - 1785);
    ui::Forme::Deplace(List, 120, 300, 3220, h - 3255);
    // The box and the buttons follow the foot of the list.
    ui::Forme::Deplace(ChkNoRetour, 120, h - 3255 + 375, 3220, 255);
    ui::Forme::Deplace(CmdOK, 120, h - 3255 + 720, 1500, 495);
    ui::Forme::Deplace(CmdAnn, 1840, h - 3255 + 720, 1500, 495);
}
