/*
 * Runs the handlers of data windows under the error driver and drives the record frame that opens
 * over a grid. In the editor, montre opens the frame and sets mode_ and ligne_, the window's
 * callbacks fill or save it, and Ferme hides it and resets both. Those filling, saving and
 * deleting callbacks run through Garde, so an error in one reaches a dialog and the step counts as
 * failed. A change in a tracked control sets modifie_, except while remplissage_ is up.
 */
#include "core/app/fenetre.h"

#include "core/app/etat.h"
#include "core/app/message.h"
#include "core/common/globals.h"
#include "platform/ui/controles.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grilleflex.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

namespace ModVOLYRA {

bool GardeEtape(const QString& titre, const std::function<void()>& f, Reprise reprise,
                const ModGestionErr::Demande& demande) {
    const ModGestionErr::Demande ask = demande ? demande : ModGestionErr::DemandeGestionErreur(titre);
    bool erreur = false;
    int reponse = 0;
    const bool suite = ModGestionErr::Etapes(titre, {f}, [&](const ModGestionErr::InfoErreur& e) {
        // Not lowered again if a retry succeeds, so Reponse then still receives the Retry answer
        // and the pointer is still reset.
        erreur = true;
        reponse = ask(e);
        // Not safe to run twice: whatever the answer, the driver stops.
        return reprise == Reprise::Aucune ? ui::vbAbort : reponse;
    });
    if (erreur) {
        // This is the user's own answer, even under Reprise::Aucune, where the driver was given
        // vbAbort instead.
        Reponse = reponse;
        ui::PointeurNormal();
    }
    return suite;
}

ModGestionErr::Demande DemandeMessage(const QString& titre) {
    // The title is captured by copy because the returned function outlives this call.
    return [titre](const ModGestionErr::InfoErreur& e) {
        return RepMsg(QStringLiteral("Erreur N° ") + QString::number(e.Number) + QStringLiteral("\r\n") +
                          e.Description + QStringLiteral("\r\n") + e.Source,
                      titre, ui::MessageAbandonnerReessayer);
    };
}

int Message(const QString& texte, int style, const QString& titre) {
    return Reponse = ui::dialogs().MsgBox(texte, style, titre.isEmpty() ? TitreApplication() : titre);
}

bool Recharge(QWidget* fenetre) {
    // The cast crosses from QWidget to an unrelated interface, so it depends on the object's real
    // type; a null window also ends in false.
    auto* c = dynamic_cast<ChargeAChaqueOuverture*>(fenetre);
    if (!c) return false;
    c->Charge();
    return true;
}

namespace {
constexpr const char* ProprieteGardee = "GardeeALaFermeture";
}

void GardeeALaFermeture(QWidget* fenetre) {
    // Without this attribute Qt hides the window on close instead of deleting it. Setting the
    // attribute again later would undo that, while the property would still say the window is
    // kept.
    fenetre->setAttribute(Qt::WA_DeleteOnClose, false);
    fenetre->setProperty(ProprieteGardee, true);
}

bool EstGardeeALaFermeture(const QWidget* fenetre) {
    // A property that was never set reads as an invalid QVariant, which converts to false.
    return fenetre->property(ProprieteGardee).toBool();
}

// ---- detail editor

namespace {
// The guard's title of a step: the window's, then the handler's name as the designs write it
// ("Voly_Tab.CmdRaceOK_Click").
QString procedure(const QString& titre, const QObject* controle, const char* evenement, const char* repli) {
    // The fallback serves a control that is null or has no object name: title "Voly_Tab" with
    // fallback "Ok" gives "Voly_Tab.Ok".
    const QString nom = controle && !controle->objectName().isEmpty()
                            ? controle->objectName() + QLatin1String(evenement)
                            : QLatin1String(repli);
    return titre + QLatin1Char('.') + nom;
}
} // namespace

// The window is the QObject parent, so it deletes the editor with itself. The detail frame must be
// given, since it is used without a test; the other controls may be null.
EditeurDetail::EditeurDetail(QWidget* fenetre, const QString& titre, const Controles& c)
    : QObject(fenetre), fenetre_(fenetre), titre_(titre), c_(c) {
    if (c_.nouveau) connect(c_.nouveau, &QPushButton::clicked, this, &EditeurDetail::Nouveau);
    if (c_.ok) connect(c_.ok, &QPushButton::clicked, this, [this] { Ok(); });
    if (c_.annuler) connect(c_.annuler, &QPushButton::clicked, this, &EditeurDetail::Annule);
    if (c_.supprimer) connect(c_.supprimer, &QPushButton::clicked, this, &EditeurDetail::SupprimeCourant);
    if (c_.aSupprimer) Suit(c_.aSupprimer);
    if (c_.grille) {
        if (c_.ouverture == Ouverture::DoubleClic)
            connect(c_.grille, &ui::GrilleFlex::DblClick, this, [this] { OuvreCourante(); });
        if (c_.ouverture == Ouverture::Clic)
            connect(c_.grille, &ui::GrilleFlex::Click, this, [this] {
                // A click on a caption opens nothing.
                const int souris = c_.grille->MouseRow();
                // With one fixed row, a click on row 0 is ignored and one on row 1 opens the
                // current row. A negative MouseRow passes the test as well.
                if (souris < 0 || souris >= c_.grille->FixedRows()) OuvreCourante();
            });
        if (c_.entree)
            connect(c_.grille, &ui::GrilleFlex::KeyDown, this, [this](int touche) {
                if (touche == 13) OuvreCourante();
            });
    }
}

namespace {
// What the window writes while it fills the frame is no change of the user's.
struct Remplissage {
    bool& r;
    // The destructor lowers the flag even when the fill throws, so later changes by the user are
    // still marked. It sets false rather than the former value, so fills must not be nested.
    explicit Remplissage(bool& b) : r(b) { r = true; }
    ~Remplissage() { r = false; }
    Remplissage(const Remplissage&) = delete;
    Remplissage& operator=(const Remplissage&) = delete;
};
} // namespace

QString EditeurDetail::RefusMontre() {
    // A non-empty marker is needed because Ok takes an empty string as saved.
    return QStringLiteral("\x01");
}

void EditeurDetail::SuitTout() {
    // Finds only the boxes that exist at this moment, at any depth in the frame; combos and text
    // areas need their own Suit.
    for (QLineEdit* z : c_.detail->findChildren<QLineEdit*>()) Suit(z);
    for (QCheckBox* b : c_.detail->findChildren<QCheckBox*>()) Suit(b);
}

void EditeurDetail::Suit(QLineEdit* z) {
    connect(z, &QLineEdit::textChanged, this, &EditeurDetail::Marque);
}
void EditeurDetail::Suit(QCheckBox* b) {
    // Unlike toggled, clicked is not emitted by setChecked, so Nouveau can uncheck the box without
    // marking the frame.
    connect(b, &QCheckBox::clicked, this, &EditeurDetail::Marque);
}
void EditeurDetail::Suit(QComboBox* c) {
    connect(c, &QComboBox::currentTextChanged, this, &EditeurDetail::Marque);
}
void EditeurDetail::Suit(QPlainTextEdit* t) {
    connect(t, &QPlainTextEdit::textChanged, this, &EditeurDetail::Marque);
}

void EditeurDetail::Marque() {
    if (remplissage_) return;
    modifie_ = true;
    if (SurModification) SurModification();
}

void EditeurDetail::montre(Mode mode, int ligne) {
    mode_ = mode;
    ligne_ = ligne;
    const QString& legende = mode == Mode::Creation ? c_.legendeCreation : c_.legendeModification;
    if (!legende.isEmpty()) c_.detail->setTitle(legende);
    if (c_.supprimer) c_.supprimer->setEnabled(mode == Mode::Modification);
    c_.detail->show();
    c_.detail->raise();
    // Keeps the user from moving to another row while ligne_ refers to this one.
    if (c_.liste) c_.liste->setEnabled(false);
    // Escape belongs to the button only while the frame is open; Ferme takes it back.
    if (c_.annuler) c_.annuler->setShortcut(QKeySequence(Qt::Key_Escape));
    modifie_ = false;
}

void EditeurDetail::Nouveau() {
    // The frame shows first, so that Vide can put the focus in it; what Vide writes marks nothing.
    if (c_.aSupprimer) {
        // A new record is used by nothing.
        c_.aSupprimer->setChecked(false);
        c_.aSupprimer->setEnabled(false);
    }
    montre(Mode::Creation, -1);
    const bool ouvert = Garde(procedure(titre_, c_.nouveau, "_Click", "Nouveau"), [this] {
        const Remplissage r(remplissage_);
        if (Vide) Vide();
    });
    // Vide may have closed the frame itself; the test keeps SurFermeture from running a second
    // time.
    if (!ouvert && Ouvert()) Ferme();
    modifie_ = false;
}
bool EditeurDetail::OuvreCourante() {
    const int r = c_.grille ? ui::LigneCourante(c_.grille) : -1;
    return r >= 0 && Ouvre(r);
}

bool EditeurDetail::Ouvre(int ligne) {
    // An earlier Nouveau may have left the box greyed.
    if (c_.aSupprimer) c_.aSupprimer->setEnabled(true);
    montre(Mode::Modification, ligne);
    const bool ouvert = Garde(
        procedure(titre_, c_.grille, c_.ouverture == Ouverture::Clic ? "_Click" : "_DblClick", "Ouvre"), [&] {
            const Remplissage r(remplissage_);
            // Without a Charge callback the row still opens, with the frame's contents as they
            // were.
            return !Charge || Charge(ligne);
        });
    if (!ouvert) {
        if (Ouvert()) Ferme();
        return false;
    }
    modifie_ = false;
    // Charge can return true after closing the frame, so the state is read again.
    return Ouvert();
}

bool EditeurDetail::Ok() {
    if (!Ouvert()) return true;
    // Copied before the callbacks, because a Ferme called from one of them would change mode_
    // before Apres receives it.
    const Mode mode = mode_;
    return Garde(procedure(titre_, c_.ok, "_Click", "Ok"), [&] {
        const QString refus = Enregistre ? Enregistre(mode) : QString();
        if (!refus.isEmpty()) {
            if (refus != RefusMontre()) Message(refus);
            return false;
        }
        int ligne = ligne_;
        if (Apres) Apres(mode, ligne);
        // The row count is checked after Apres, which may have rebuilt the grid: row 7 is not
        // coloured if only 5 rows remain.
        if (c_.grille && c_.aSupprimer && mode == Mode::Modification && ligne >= 0 &&
            ligne < c_.grille->Rows())
            ui::ColoreSuppression(c_.grille, ligne, c_.aSupprimer->isChecked());
        Ferme();
        return true;
    });
}

void EditeurDetail::Annule() {
    Ferme();
}

void EditeurDetail::SupprimeCourant() {
    if (!Ouvert() || !Supprime) return;
    const int ligne = ligne_;
    // A refusal or an error, even one the user ignored, gives false and leaves the frame open.
    if (Garde(procedure(titre_, c_.supprimer, "_Click", "Supprime"), [&] { return Supprime(ligne); }))
        Ferme();
}

void EditeurDetail::Ferme() {
    if (c_.liste) c_.liste->setEnabled(true);
    c_.detail->hide();
    if (c_.annuler) c_.annuler->setShortcut(QKeySequence());
    mode_ = Mode::Ferme;
    ligne_ = -1;
    modifie_ = false;
    // Runs last, so the callback already sees the frame closed and may open it again. It runs at
    // each call, even if the frame was closed before.
    if (SurFermeture) SurFermeture();
}

} // namespace ModVOLYRA
