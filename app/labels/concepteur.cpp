/*
 * Lets the user lay out the fields of one label by dragging captions on a life-size preview,
 * ticking them and typing their constants. Charge spreads a layout over arrays indexed by Seq, the
 * handlers change those arrays and the widgets, and Champs gathers both back into a layout.
 * Positions are held in whole millimetres, from which place derives twips and pixels. Dimensionne
 * must run before Charge, which tests positions against the preview's current size. Mouse events
 * reach the handlers through eventFilter.
 */
#include "app/labels/concepteur.h"

#include "app/labels/disposition.h"
#include "app/labels/frmdetailetiqu.h"
#include "app/labels/impression.h"
#include "app/labels/planche.h"
#include "core/app/monnaie.h"
#include "core/app/saisie.h"
#include "platform/print/printer.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/controles.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>

namespace Voly_Eti {

namespace {

const QString TypeCheque = QStringLiteral("6");
// On the cheque only the place ("Lieu") shows its constant box.
constexpr int ChampLieu = 4;
// The field list's rows, twips inside its frame.
constexpr int HautPremiere = 300, Pas = 360;

size_t n(int i) {
    return static_cast<size_t>(i);
}

// A measure in twips placed in whole screen pixels, as every control is.
int pixels(double twips) {
    // The clamp keeps the conversion to int defined for a huge position.
    return ui::Pixels(static_cast<int>(std::clamp(twips, -1e8, 1e8)));
}

QString affichage(const QVariant& v) {
    QString t = v.toString();
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

} // namespace

Concepteur::Concepteur(QWidget* parent, ui::BarreEtat* barre) : QObject(parent), barre_(barre) {
    Frame2 = ui::Cadre(parent, "Frame2", QStringLiteral("Choix Champ à Imprimer"), 0, 480, 3255,
                       HautPremiere + Pas * NbrChamps + 135);
    Frame2->setMouseTracking(true);
    Frame2->installEventFilter(this);
    // The widgets of all eleven slots are made once and hidden; Charge shows those the layout
    // uses.
    for (int i = 0; i < NbrChamps; ++i) {
        // Row 10 starts at 300 + 360 x 10 = 3900 twips, inside the frame's height of 300 + 360 x
        // 11 + 135 = 4395.
        const int haut = HautPremiere + Pas * i;
        ChkAff[n(i)] = ui::Case(Frame2, QStringLiteral("ChkAff%1").arg(i), QString(), 120, haut, 1455, 255);
        TxtCnt[n(i)] = ui::Zone(Frame2, QStringLiteral("TxtCnt%1").arg(i), 1680, haut - 15, 1455, 285, 20);
        TxtCnt[n(i)]->setMouseTracking(true);
        TxtCnt[n(i)]->installEventFilter(this);
        ChkAff[n(i)]->hide();
        TxtCnt[n(i)]->hide();
        connect(ChkAff[n(i)], &QCheckBox::toggled, this, [this, i] { ChkAff_Click(i); });
        connect(TxtCnt[n(i)], &QLineEdit::textChanged, this, [this, i] { TxtCnt_Change(i); });
    }
    liste_ = Frame2;

    Pic = new QWidget(parent);
    ui::Forme(parent).Place(Pic, "Pic", 3360, 480, 5000, 3000);
    ui::FondBlanc(Pic);
    Pic->setMouseTracking(true);
    Pic->installEventFilter(this);
    largeurPic_ = 5000;
    hauteurPic_ = 3000;
    for (int i = 0; i < NbrChamps; ++i) {
        QLabel* l = ui::Forme(Pic).Ajoute<QLabel>(QStringLiteral("Lbl1%1").arg(i), 0, 0, 300, 255);
        l->setAttribute(Qt::WA_TranslucentBackground);
        l->setMouseTracking(true);
        l->setCursor(Qt::UpArrowCursor);
        // The border of a drag must not push the caption off its place (a framed label indents).
        l->setIndent(0);
        l->installEventFilter(this);
        l->hide();
        Lbl1[n(i)] = l;
    }
    apercu_ = Pic;
}

void Concepteur::Charge(const QString& typeEtiquette, const std::vector<Champ>& champs,
                        const std::vector<QVariant>& exemples) {
    type_ = typeEtiquette;
    if (champs.empty()) {
        // An empty layout: the designer keeps what it shows.
        dernier_ = 0;
        modifie_ = false;
        return;
    }
    // setChecked, setText and clear below fire ChkAff_Click and TxtCnt_Change. The flag keeps them
    // from emitting Coche or marking the layout as changed while it is only being loaded.
    chargement_ = true;
    for (int i = 0; i < NbrChamps; ++i) {
        ChkAff[n(i)]->hide();
        TxtCnt[n(i)]->hide();
        TxtCnt[n(i)]->clear();
        Lbl1[n(i)]->hide();
        Lbl1[n(i)]->setWordWrap(false);
        charge_[n(i)] = false;
        ValeurChamp[n(i)] = n(i) < exemples.size() ? exemples[n(i)] : QVariant(QString());
    }
    champs_.clear();
    for (const Champ& c : champs) {
        // A row beyond the window's eleven fields has no place in the preview.
        if (c.Seq < 0 || c.Seq >= NbrChamps) continue;
        const int i = c.Seq;
        champs_.push_back(c);
        charge_[n(i)] = true;
        ChkAff[n(i)]->setText(c.Titre);
        ChkAff[n(i)]->setChecked(c.Aff);
        ChkAff[n(i)]->show();
        TxtCnt[n(i)]->setText(c.Constante);
        // A hidden box still holds its constant, and Champs reads it back from there.
        TxtCnt[n(i)]->setVisible(type_ != TypeCheque || i == ChampLieu);
        QLabel* l = Lbl1[n(i)];
        QFont f(c.Police);
        f.setPointSizeF(std::max(1, c.Size));
        f.setBold(c.Bold);
        f.setItalic(c.Italic);
        f.setUnderline(c.Under);
        f.setStrikeOut(c.Strike);
        police_[n(i)] = f;
        couleur_[n(i)] = c.Color;
        // police_ and couleur_ must be set first. This call also sizes the caption, which the
        // position tests below measure through hauteurChamp and largeurChamp.
        appliquePolice(i);
        l->setVisible(c.Aff);
        l->setToolTip(AideChamp(c.Titre));
        PosBChamp[n(i)] = c.PosB;
        // A place on the label stays as stored, whatever room its sample caption takes on
        // screen: the print keeps each field in its own room. Only a place off the label is
        // brought onto it.
        PosHChamp[n(i)] =
            SurLApercu(c.PosH, hauteurPic_) ? c.PosH : DansApercu(c.PosH, hauteurPic_, hauteurChamp(i));
        PosLChamp[n(i)] =
            SurLApercu(c.PosL, largeurPic_) ? c.PosL : DansApercu(c.PosL, largeurPic_, largeurChamp(i));
        place(i);
        dernier_ = i;
    }
    // Done after the loop, since it needs the field's font and maximum width, and it replaces the
    // caption legende gave.
    if (type_ == TypeCheque && charge_[ChampMontantLettres]) montantEnLettres();
    exemples_ = exemples;
    chargement_ = false;
    modifie_ = false;
}

void Concepteur::Dimensionne(double largeurMm, double hauteurMm) {
    largeurPic_ = ArrondiPair(largeurMm) * TwipsParMm;
    hauteurPic_ = ArrondiPair(hauteurMm) * TwipsParMm;
    Pic->resize(pixels(largeurPic_), pixels(hauteurPic_));
    Pic->show();
    Frame2->setEnabled(true);
}

std::vector<Champ> Concepteur::Champs() const {
    std::vector<Champ> out;
    // Starts from the rows Charge kept, so Seq is in range and anything not overwritten below
    // passes through unchanged. A row Charge skipped is not returned.
    for (Champ c : champs_) {
        const size_t i = n(c.Seq);
        c.Titre = ChkAff[i]->text();
        c.Aff = ChkAff[i]->isChecked();
        c.Constante = TxtCnt[i]->text();
        c.PosH = PosHChamp[i];
        c.PosL = PosLChamp[i];
        c.PosB = PosBChamp[i];
        const QFont& f = police_[i];
        c.Police = f.family();
        c.Bold = f.bold();
        c.Italic = f.italic();
        c.Under = f.underline();
        c.Strike = f.strikeOut();
        // The font dialog may give a fractional size; the layout holds whole points.
        c.Size = static_cast<int>(ArrondiPair(f.pointSizeF()));
        c.Color = couleur_[i];
        out.push_back(c);
    }
    return out;
}

// The sample is no part of the layout, so this does not mark it as changed.
void Concepteur::Exemple(int seq, const QVariant& valeur) {
    if (seq < 0 || seq >= NbrChamps) return;
    ValeurChamp[n(seq)] = valeur;
    legende(seq);
}

void Concepteur::RetourLigne(int seq, bool oui) {
    if (seq < 0 || seq >= NbrChamps) return;
    Lbl1[n(seq)]->setWordWrap(oui);
    Lbl1[n(seq)]->adjustSize();
}

void Concepteur::Lbl1_MouseDown(int i, int bouton, double x, double y) {
    if (bouton != Qt::LeftButton) {
        detail(i);
        return;
    }
    DepartX = static_cast<float>(x);
    DepartY = static_cast<float>(y);
    // Override cursors stack in Qt: a second press during a drag must not push another, as the
    // release pops just one.
    if (!glisse_) QApplication::setOverrideCursor(Qt::SizeAllCursor);
    glisse_ = true;
    Lbl1[n(i)]->setFrameShape(QFrame::Box);
    statut(TexteStatut(MmDeTwips(gauche_[n(i)]), MmDeTwips(haut_[n(i)])));
}

void Concepteur::Lbl1_MouseMove(int i, int boutons, double x, double y) {
    // BipChamp is armed by Pic_MouseMove, so Bip is called once on passing from the bare preview
    // to a field, not at every move.
    if (BipChamp) {
        BipChamp = false;
        ModVOLYRA::Bip();
    }
    // Only the left button on its own drags; with another held as well, the field stays put and
    // its help text is shown.
    if (boutons != Qt::LeftButton) {
        statut(AideChamp(ChkAff[n(i)]->text()));
        return;
    }
    // The caption follows the pointer by the distance from the grab point: at 1000 twips, grabbed
    // at 50 with the pointer now at 120, it is asked to go to 1070, then the bounds apply. What
    // rounding to millimetres leaves out comes back in the next move, since x is counted from the
    // caption's new corner.
    const QPointF p = BorneDeplacement({gauche_[n(i)] + x - DepartX, haut_[n(i)] + y - DepartY}, largeurPic_,
                                       hauteurPic_, largeurChamp(i), hauteurChamp(i));
    Lbl1[n(i)]->raise();
    // The field stands where it prints: at its whole millimetres.
    PosLChamp[n(i)] = MmDeTwips(p.x());
    PosHChamp[n(i)] = MmDeTwips(p.y());
    place(i);
    statut(TexteStatut(PosLChamp[n(i)], PosHChamp[n(i)]));
    marque();
}

void Concepteur::Lbl1_MouseUp(int i, int bouton) {
    if (bouton != Qt::LeftButton) return;
    // A release can come without a drag: the second press of a double click is swallowed in
    // eventFilter, its release is not. Restoring then would pop a cursor that was not pushed here.
    if (glisse_) QApplication::restoreOverrideCursor();
    glisse_ = false;
    Lbl1[n(i)]->setFrameShape(QFrame::NoFrame);
}

void Concepteur::Pic_MouseMove() {
    statut(QString());
    BipChamp = true;
}

void Concepteur::ChkAff_Click(int i) {
    // An unloaded slot keeps its caption hidden whatever its box says.
    Lbl1[n(i)]->setVisible(charge_[n(i)] && ChkAff[n(i)]->isChecked());
    if (!chargement_ && charge_[n(i)] && ChkAff[n(i)]->isChecked()) emit Coche(i);
}

void Concepteur::TxtCnt_Change(int i) {
    legende(i);
    if (!chargement_) marque();
}

void Concepteur::Choix_Police(int i) {
    QFont f = police_[n(i)];
    if (!ui::dialogs().ChooseFont(f)) return;
    police_[n(i)] = f;
    // The font dialog has no colour: the colour dialog follows; cancelling it keeps the colour.
    const Rvb rvb = CouleurDeValeur(couleur_[n(i)]);
    QColor couleur(rvb.rouge, rvb.vert, rvb.bleu);
    if (ui::dialogs().ChooseColor(couleur))
        couleur_[n(i)] = ValeurCouleur(couleur.red(), couleur.green(), couleur.blue());
    appliquePolice(i);
}

void Concepteur::detail(int i) {
    frmDetailEtiqu d(Pic->window());
    // The dialog's PosH carries the top and its PosV the left, both here and on the way back.
    d.PosH = PosHChamp[n(i)];
    d.PosV = PosLChamp[n(i)];
    d.Max = PosBChamp[n(i)];
    d.Police = false;
    d.Form_Load(type_ == TypeCheque && i == ChampMontantLettres);
    if (MontreDetail)
        MontreDetail(d);
    else
        d.exec();
    PosHChamp[n(i)] = d.PosH;
    PosLChamp[n(i)] = d.PosV;
    PosBChamp[n(i)] = d.Max;
    // Placed as typed, even outside the preview.
    place(i);
    // The font is chosen before the amount in words is refitted, because the fit depends on it.
    if (d.Police) Choix_Police(i);
    if (type_ == TypeCheque && i == ChampMontantLettres) montantEnLettres();
    marque();
}

void Concepteur::montantEnLettres() {
    // Fitted in the font the cheque prints it with.
    for (const Champ& c : Champs())
        if (c.Seq == ChampMontantLettres) PoliceChamp(c);
    const QString v =
        PrintLigne(ModVOLYRA::MontantEnLettres(MontantExemple), Twips(PosBChamp[ChampMontantLettres]));
    // Kept as the field's sample, so a later legende shows the fitted text too.
    ValeurChamp[ChampMontantLettres] = v;
    QLabel* l = Lbl1[ChampMontantLettres];
    l->setText(affichage(v));
    l->adjustSize();
}

void Concepteur::marque() {
    modifie_ = true;
    emit Change();
}

void Concepteur::statut(const QString& texte) {
    if (barre_) barre_->SetTexte(1, texte);
}

// The millimetres are the source: gauche_ and haut_ are rebuilt from them each time, and a change
// to PosLChamp or PosHChamp shows only after this call.
void Concepteur::place(int i) {
    gauche_[n(i)] = static_cast<double>(Twips(PosLChamp[n(i)]));
    haut_[n(i)] = static_cast<double>(Twips(PosHChamp[n(i)]));
    Lbl1[n(i)]->move(pixels(gauche_[n(i)]), pixels(haut_[n(i)]));
}

void Concepteur::appliquePolice(int i) {
    QLabel* l = Lbl1[n(i)];
    // Life size: the preview counts 15 twips a pixel, so the font is sized on that same basis
    // whatever the screen's own resolution.
    QFont ecran = police_[n(i)];
    const double dpi = l->logicalDpiY() > 0 ? l->logicalDpiY() : 96.0;
    // 12 points at 120 dpi become 9.6, which is 16 pixels, the same as 12 points at 96 dpi.
    ecran.setPointSizeF(police_[n(i)].pointSizeF() * 96.0 / dpi);
    l->setFont(ecran);
    // An italic caption leans past its advance: room for it, or its last letter is cut.
    l->setContentsMargins(0, 0, ecran.italic() ? QFontMetrics(ecran).height() / 5 : 0, 0);
    const Rvb rvb = CouleurDeValeur(couleur_[n(i)]);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor(rvb.rouge, rvb.vert, rvb.bleu));
    l->setPalette(pal);
    // Last, because the caption is sized with the font and margins just set.
    legende(i);
}

void Concepteur::legende(int i) {
    QLabel* l = Lbl1[n(i)];
    l->setText(affichage(LegendeChamp(TxtCnt[n(i)]->text(), ValeurChamp[n(i)].toString())));
    l->adjustSize();
}

int Concepteur::champDe(const QObject* o) const {
    for (int i = 0; i < NbrChamps; ++i)
        if (Lbl1[n(i)] == o) return i;
    return -1;
}

// Taken from the caption's real size, so a new text or word wrap changes the room a drag is
// bounded to.
double Concepteur::largeurChamp(int i) const {
    return ui::Twips(Lbl1[n(i)]->width());
}

double Concepteur::hauteurChamp(int i) const {
    return ui::Twips(Lbl1[n(i)]->height());
}

bool Concepteur::eventFilter(QObject* o, QEvent* e) {
    const int i = champDe(o);
    // Returning true stops the event here, so a move over a caption does not also reach Pic and
    // arm BipChamp again.
    if (i >= 0) {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(e);
            // Scaling in floating point keeps fractions of a pixel; the handlers work in twips.
            Lbl1_MouseDown(i, m->button(), ui::Twips(1) * m->position().x(),
                           ui::Twips(1) * m->position().y());
            return true;
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            Lbl1_MouseMove(i, static_cast<int>(m->buttons()), ui::Twips(1) * m->position().x(),
                           ui::Twips(1) * m->position().y());
            return true;
        }
        case QEvent::MouseButtonRelease:
            Lbl1_MouseUp(i, static_cast<QMouseEvent*>(e)->button());
            return true;
        case QEvent::MouseButtonDblClick:
            // The second press of a double click is no new drag nor a second dialog.
            return true;
        default:
            return QObject::eventFilter(o, e);
        }
    }
    // These moves are only observed; the widgets still get them.
    if (e->type() == QEvent::MouseMove) {
        if (o == Pic) Pic_MouseMove();
        if (o == Frame2) statut(QString());
        for (QLineEdit* z : TxtCnt)
            if (o == z) statut(QStringLiteral("Constante avant la variable"));
    }
    return QObject::eventFilter(o, e);
}

} // namespace Voly_Eti
