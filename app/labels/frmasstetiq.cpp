/*
 * Lets the user create, copy or change a label model, with a sketch of the sheet that follows the
 * boxes. EditeModele, NouveauModele and CreeModele build the dialog, fill its boxes, then run it
 * through montre, which returns the code saved, if any. The boxes are the only copy of the figures
 * being typed: captions, sketch and saving all read them again. `charge_` holds the model as last
 * loaded or stored, and a save is compared with it. The constructor must build the controls before
 * Form_Load, which sizes and fills them.
 */
#include "app/labels/frmasstetiq.h"

#include "app/labels/gestion_modele.h"
#include "core/app/fenetre.h"
#include "core/app/saisie.h"
#include "platform/print/printer.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/controles.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

using namespace Voly_Eti;

namespace {

const QString Legende = QStringLiteral("Gestion modèle Etiquette");
// The designed window, and the place of the sketch beside or under the boxes.
constexpr int Largeur = 8760, Hauteur = 4440;
// The widest boxes end at 5520 twips (120 + 5400), so 5640 puts the sketch just to their right;
// 4440 is the designed height, so it puts the sketch just below.
constexpr int EsquisseDroite = 5640, EsquisseDessous = 4440;

// The sketch: the lines of the sheet in the box's twips.
class BoiteEsquisse : public QWidget {
public:
    // As a child of the dialog the sketch is deleted with it, so the plain pointer back to the
    // dialog needs no clean-up.
    explicit BoiteEsquisse(frmAsstEtiq* f) : QWidget(f), f_(f) { ui::FondBlanc(this); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(Qt::black);
        // Drawn before the scaling, in pixels. The rectangle is one pixel short each way because
        // drawRect puts its right and bottom lines one pixel beyond the given size.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.scale(1.0 / ui::TwipsParPixel, 1.0 / ui::TwipsParPixel);
        QPen trait(Qt::black);
        // A cosmetic pen ignores the scale set above; otherwise the lines would be thinned along
        // with the coordinates.
        trait.setCosmetic(true);
        p.setPen(trait);
        // The figures are read from the boxes at each paint, so nothing has to be passed to the
        // sketch when they change.
        for (const QLineF& l : Voly_Eti::Esquisse(f_->Figure(), f_->Echelle)) p.drawLine(l);
    }

private:
    frmAsstEtiq* f_;
};

} // namespace

frmAsstEtiq::frmAsstEtiq(QWidget* parent, dao::Database& db, const QString& codeEti, double largeurPage,
                         double hauteurPage)
    : QDialog(parent), db_(db), largeurPage_(largeurPage), hauteurPage_(hauteurPage) {
    // Must come first: Form_Load moves the sketch, measures the status bar and writes in the
    // captions.
    dessine();
    Form_Load(codeEti, largeurPage, hauteurPage);
}

void frmAsstEtiq::dessine() {
    ui::Forme f(this);
    f.Fenetre("frmAsstEtiq", Legende, Largeur, Hauteur);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    LblPrint = ui::Etiquette(this, QString(), 120, 120, 5400, 315, "LblPrint");
    LblPrint->setFrameShape(QFrame::Box);
    LblPrint->setAlignment(Qt::AlignCenter);
    ui::Etiquette(this, QStringLiteral("Code"), 120, 630, 1095, 255, "Label1");
    TxtCode = ui::Zone(this, "TxtCode", 1320, 600, 975, 285, 6);
    ui::Etiquette(this, QStringLiteral("Nom"), 120, 990, 1095, 255, "Label2");
    TxtNom = ui::Zone(this, "TxtNom", 1320, 960, 4200, 285, 30);
    ui::Etiquette(this, QStringLiteral("Hauteur mm"), 120, 1350, 1095, 255, "Label3");
    TxtHaut = ui::Zone(this, "TxtHaut", 1320, 1320, 855, 285);
    LblHauteur = ui::Etiquette(this, QString(), 2280, 1350, 3240, 255, "LblHauteur");
    ui::Etiquette(this, QStringLiteral("Largeur mm"), 120, 1710, 1095, 255, "Label4");
    TxtLar = ui::Zone(this, "TxtLar", 1320, 1680, 855, 285);
    LblLargeur = ui::Etiquette(this, QString(), 2280, 1710, 3240, 255, "LblLargeur");
    ui::Etiquette(this, QStringLiteral("Nbr en Largeur/Hauteur"), 120, 2190, 2295, 255, "Label5");
    TxtNbrLar = ui::Zone(this, "TxtNbrLar", 2520, 2160, 855, 285, 2);
    TxtNbrHaut = ui::Zone(this, "TxtNbrHaut", 3480, 2160, 855, 285, 2);
    ui::Etiquette(this, QStringLiteral("Espacement Larg./Haut."), 120, 2550, 2295, 255, "Label6");
    TxtEspLar = ui::Zone(this, "TxtEspLar", 2520, 2520, 855, 285);
    TxtEspHaut = ui::Zone(this, "TxtEspHaut", 3480, 2520, 855, 285);
    ui::Etiquette(this, QStringLiteral("Marge Gauche/Haut"), 120, 2910, 2295, 255, "Label7");
    TxtMarGauche = ui::Zone(this, "TxtMarGauche", 2520, 2880, 855, 285);
    TxtMarHaut = ui::Zone(this, "TxtMarHaut", 3480, 2880, 855, 285);
    // Measurements accept a decimal separator, while the two counts below take digits only. These
    // filters act on keys, so LitSaisie still has the last word on the texts when saving.
    for (QLineEdit* z : {TxtHaut, TxtLar, TxtEspLar, TxtEspHaut, TxtMarGauche, TxtMarHaut})
        ui::FiltreTouches(z, [](int& k) { return ModVOLYRA::FiltreNumDecimal(k); });
    for (QLineEdit* z : {TxtNbrLar, TxtNbrHaut})
        ui::FiltreTouches(z, [](int& k) { return ModVOLYRA::FiltreChiffre(k); });
    // Watched by eventFilter, which recalculates when one of them loses the focus. The code and
    // name boxes are not in the list, so leaving them recalculates nothing.
    for (QLineEdit* z :
         {TxtHaut, TxtLar, TxtNbrLar, TxtNbrHaut, TxtEspLar, TxtEspHaut, TxtMarGauche, TxtMarHaut})
        z->installEventFilter(this);

    CmdOK1 = ui::Bouton(this, "CmdOK1", QStringLiteral("&OK"), 120, 3480, 1215, 375);
    CmdApplic = ui::Bouton(this, "CmdApplic", QStringLiteral("Appliquer"), 1440, 3480, 1215, 375);
    CmdAnn1 = ui::Bouton(this, "CmdAnn1", QStringLiteral("Annuler"), 2760, 3480, 1215, 375);
    CmdOK1->setDefault(true);
    connect(CmdOK1, &QPushButton::clicked, this, &frmAsstEtiq::CmdOK1_Click);
    connect(CmdApplic, &QPushButton::clicked, this, &frmAsstEtiq::CmdApplic_Click);
    connect(CmdAnn1, &QPushButton::clicked, this, &frmAsstEtiq::CmdAnn1_Click);

    Pic1 = new BoiteEsquisse(this);
    // The place kept when the page size is unknown; otherwise Form_Load moves and resizes the
    // sketch.
    ui::Forme(this).Place(Pic1, "Pic1", EsquisseDroite, 120, 2880, 3720);

    Stb = new ui::BarreEtat(this);
    ui::Forme::Nomme(Stb, "Stb");
    Stb->AjoutePanneau("Panel1");
    Stb->EnBas();
}

void frmAsstEtiq::Form_Load(const QString& codeEti, double largeurPage, double hauteurPage) {
    // The cheque form is a single one per page, so its counts and spacings cannot be edited.
    Active_Grille(!EstCheque(codeEti));
    PageHaut = PageMm(hauteurPage);
    PageLarg = PageMm(largeurPage);
    // Without a page size no scale can be worked out, so a default is used and the window keeps
    // its designed size.
    if (PageLarg <= 0 || PageHaut <= 0) {
        Echelle = EchelleDefaut;
        Stb->SetTexte(1, QStringLiteral("Il manque la hauteur ou la largeur"));
    } else {
        // A landscape page goes under the boxes, where the full width is free, and a portrait one
        // beside them. A square page counts as portrait.
        const bool paysage = PageLarg > PageHaut;
        const int gauche = paysage ? 0 : EsquisseDroite, haut = paysage ? EsquisseDessous : 0;
        const QRect ecran = QGuiApplication::primaryScreen()
                                ? QGuiApplication::primaryScreen()->availableGeometry()
                                : QRect(0, 0, 1024, 768);
        const int barre = ui::Twips(Stb->sizeHint().height());
        // The room left for the sketch, in twips. With a screen 15000 high and a bar of 300, a
        // portrait page gets 15000 - 0 - 300 - 1800 = 12900 and a landscape one 15000 - 4440 - 300
        // - 1800 = 8460.
        const double placeHaut = std::nearbyint(ui::Twips(ecran.height()) - haut - barre - 1800);
        const double placeLarg = std::nearbyint(ui::Twips(ecran.width()) - gauche - 800);
        // The qualifier is needed: inside the class, plain Echelle is the member being assigned,
        // which hides the function.
        Echelle = Voly_Eti::Echelle(placeHaut, placeLarg, PageHaut, PageLarg);
        const int hEsq = PageHaut * Echelle, lEsq = PageLarg * Echelle;
        ui::Forme::Deplace(Pic1, gauche, haut, lEsq, hEsq);
        // The room was computed from the whole available area, so the window has to start at its
        // corner to fit.
        move(ecran.topLeft());
        resize(ui::Pixels(gauche + lEsq + 100), ui::Pixels(barre + haut + hEsq + 500));
    }
    // Freezes whichever size the branches above left, so it must stay after the resize.
    setFixedSize(size());
    // Repeated from dessine, as the window may have changed size since.
    Stb->EnBas();
    LblPrint->setText(TextePage(PageLarg, PageHaut));
}

void frmAsstEtiq::Active_Grille(bool actif) {
    for (QLineEdit* z : {TxtNbrLar, TxtNbrHaut, TxtEspLar, TxtEspHaut}) z->setEnabled(actif);
}

void frmAsstEtiq::InitNouveauModele(const QString& codeModele) {
    // The state of this box is more than display: Enregistre_Modele passes it to EnregistreModele,
    // so enabled stands for a new model and disabled for an existing one.
    TxtCode->setEnabled(true);
    TxtCode->setText(codeModele);
    TxtNom->clear();
    for (QLineEdit* z :
         {TxtHaut, TxtLar, TxtNbrLar, TxtNbrHaut, TxtEspLar, TxtEspHaut, TxtMarGauche, TxtMarHaut})
        z->setText(QStringLiteral("0"));
    LblHauteur->clear();
    LblLargeur->clear();
}

// Fills the boxes only and leaves `charge_` and the state of the code box alone, which is what
// lets CreeModele use it for a copy. Without a model the boxes keep their contents.
void frmAsstEtiq::Charge_Etiquette(const std::optional<Modele>& m) {
    if (!m) return;
    const SaisieModele s = SaisieDe(*m);
    TxtCode->setText(s.Code);
    TxtNom->setText(s.Nom);
    TxtHaut->setText(s.Hauteur);
    TxtLar->setText(s.Largeur);
    TxtNbrLar->setText(s.NbrLar);
    TxtNbrHaut->setText(s.NbrHaut);
    TxtEspLar->setText(s.EspLar);
    TxtEspHaut->setText(s.EspHaut);
    TxtMarGauche->setText(s.MarGauche);
    TxtMarHaut->setText(s.MarHaut);
}

// Puts the dialog in the state of editing a stored model: boxes filled, code locked, comparison
// base set. It also runs after a successful save, so a model created with "Appliquer" is an
// existing one at the next save. Without a model nothing changes.
void frmAsstEtiq::Modification(const std::optional<ModeleCharge>& c) {
    if (!c) return;
    Charge_Etiquette(c->modele);
    TxtCode->setEnabled(false);
    charge_ = c;
}

Modele frmAsstEtiq::Figure() const {
    // The texts go by position, height before width. All are strings, so a swapped pair would
    // compile and only show in the figures; Enregistre_Modele lists them in the same order.
    return SaisieApproximative({TxtCode->text(), TxtNom->text(), TxtHaut->text(), TxtLar->text(),
                                TxtNbrLar->text(), TxtNbrHaut->text(), TxtEspLar->text(), TxtEspHaut->text(),
                                TxtMarGauche->text(), TxtMarHaut->text()});
}

void frmAsstEtiq::Calcul_Marges() {
    const Modele m = Figure();
    LblHauteur->setText(TexteHauteur(m, PageHaut));
    LblLargeur->setText(TexteLargeur(m, PageLarg));
    DesinePage();
}

void frmAsstEtiq::DesinePage() {
    // Only asks for a repaint; the drawing happens in the sketch's paintEvent once control is back
    // in the event loop.
    Pic1->update();
}

// The tests run from the texts to the figures, then the page, then the database. The first refusal
// ends the save with false, leaving the dialog and its boxes as they are for correction.
bool frmAsstEtiq::Enregistre_Modele() {
    if (TxtCode->text().isEmpty()) {
        ModVOLYRA::Message(QStringLiteral("Code Obligatoire"));
        return false;
    }
    if (TxtNom->text().size() < 5) {
        ModVOLYRA::Message(QStringLiteral("Nom Obligatoire (au moins 5 caractères)"));
        return false;
    }
    const LectureModele l = LitSaisie({TxtCode->text(), TxtNom->text(), TxtHaut->text(), TxtLar->text(),
                                       TxtNbrLar->text(), TxtNbrHaut->text(), TxtEspLar->text(),
                                       TxtEspHaut->text(), TxtMarGauche->text(), TxtMarHaut->text()});
    if (!l.modele) {
        ModVOLYRA::Message(l.refus, ui::vbOKOnly | ui::vbExclamation, Legende);
        return false;
    }
    // Clears a refusal left by an earlier attempt, which would otherwise stay beside a save that
    // succeeds.
    Stb->SetTexte(1, QString());
    // Checked against the page size as the printer gave it, not against PageLarg and PageHaut,
    // which have been through PageMm for display.
    const QString page = RefusPage(*l.modele, largeurPage_, hauteurPage_);
    if (!page.isEmpty()) {
        Stb->SetTexte(1, page);
        ModVOLYRA::Bip();
        return false;
    }
    EnregistrementModele e;
    // `e` is filled inside the guarded call, so it may be read only once Garde has returned true.
    if (!ModVOLYRA::Garde(
            QStringLiteral("frmAsstEtiq.Enregistre_Modele"),
            [&] { e = EnregistreModele(db_, *l.modele, TxtCode->isEnabled(), charge_); },
            ModVOLYRA::Reprise::Aucune))
        return false;
    if (!e.refus.isEmpty()) {
        Stb->SetTexte(1, e.refus);
        ModVOLYRA::Bip();
        return false;
    }
    // The boxes show the model as stored, another station's values kept included: the next save
    // is compared with it.
    Modification(e.charge);
    Calcul_Marges();
    if (!e.avis.isEmpty()) ModVOLYRA::Message(e.avis);
    enregistre_ = CodeModele(TxtCode->text());
    return true;
}

void frmAsstEtiq::CmdOK1_Click() {
    // The dialog closes only after a successful save; a refused one keeps it open.
    if (Enregistre_Modele()) accept();
}

void frmAsstEtiq::CmdApplic_Click() {
    // The result is not needed, since the dialog stays open either way.
    Enregistre_Modele();
}

void frmAsstEtiq::CmdAnn1_Click() {
    reject();
}

bool frmAsstEtiq::eventFilter(QObject* o, QEvent* e) {
    // Recalculates when a box is left rather than at each key. The event is then passed on, as the
    // box must still handle its loss of focus.
    if (e->type() == QEvent::FocusOut && qobject_cast<QLineEdit*>(o)) Calcul_Marges();
    return QDialog::eventFilter(o, e);
}

void frmAsstEtiq::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    // The event comes both when the window gains and when it loses activation; only the gain
    // recalculates.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Calcul_Marges();
}

namespace Voly_Eti {

namespace {
std::optional<QString> montre(frmAsstEtiq& f) {
    f.Calcul_Marges();
    // The result of exec is ignored on purpose: a model saved with "Appliquer" is reported even if
    // the dialog is then closed with "Annuler".
    f.exec();
    return f.CodeEnregistre();
}
} // namespace

std::optional<QString> EditeModele(QWidget* parent, dao::Database& db, const QString& code) {
    const print::Printer& p = print::printer();
    frmAsstEtiq f(parent, db, code, p.Width(), p.Height());
    if (CodeModele(code).trimmed().isEmpty()) {
        f.InitNouveauModele(QString());
    } else {
        f.Modification(ChargeModele(db, code));
        // Modification returns early when the model is not found, so the code is locked here for
        // that case too.
        f.TxtCode->setEnabled(false);
    }
    return montre(f);
}

std::optional<QString> NouveauModele(QWidget* parent, dao::Database& db, const QString& code) {
    const print::Printer& p = print::printer();
    // The empty code is for Form_Load alone; the proposed one is put in its box below and can
    // still be changed.
    frmAsstEtiq f(parent, db, QString(), p.Width(), p.Height());
    f.InitNouveauModele(CodeModele(code).trimmed());
    return montre(f);
}

std::optional<QString> CreeModele(QWidget* parent, dao::Database& db, const QString& depuis) {
    const print::Printer& p = print::printer();
    frmAsstEtiq f(parent, db, depuis, p.Width(), p.Height());
    // Must precede the copy, as it empties every box. `charge_` is never set on this path, so the
    // save is not compared with the source model.
    f.InitNouveauModele(QString());
    f.Charge_Etiquette(LitModele(db, depuis));
    f.TxtCode->setEnabled(true);
    return montre(f);
}

} // namespace Voly_Eti
