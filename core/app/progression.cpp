#include "core/app/progression.h"

#include "core/app/geometrie.h"
#include "core/common/apiini.h"
#include "core/common/globals.h"
#include "platform/shell/shell.h"
#include "platform/ui/appelant.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QThread>

#include <algorithm>
#include <cmath>

bool AnnuleTraitement = false;

namespace {
using ui::Pixels;
const QString kTempo = QStringLiteral("Tempo 0 à 180s");
constexpr int kHauteurCourte = 2265;
constexpr int kHauteurLongue = 3195;
// A program waited for under a busy state: Annuler stops it, the bar shows that it runs.
class AttenteProgramme final : public shell::Waiting {
public:
    explicit AttenteProgramme(Voly_Ann* ann) : ann_(ann) {}
    // Asked a few times a second during the wait; the bar takes its next step at the same time.
    bool KeepGoing() override {
        avance();
        if (!ann_ || !ann_->isEnabled() || !AnnuleTraitement) return true;
        arrete = true;
        return false;
    }
    void Running(bool enCours) override {
        if (!ann_) return;
        // How far a program has gone is not known: the bar steps while it runs, four times a
        // second. The style's endless bar would repaint at every frame of its animation for the
        // whole wait, which may last minutes.
        if (enCours) {
            valeur_ = ann_->Gag->value();
            pas_.start();
        } else {
            pas_.invalidate();
            ann_->Gag->setValue(valeur_);
        }
    }
    bool arrete = false;

private:
    void avance() {
        if (!ann_ || !pas_.isValid() || pas_.elapsed() < 250) return;
        pas_.start();
        QProgressBar* gag = ann_->Gag;
        gag->setValue(gag->value() >= gag->maximum() ? gag->minimum()
                                                     : std::min(gag->maximum(), gag->value() + 5));
    }
    QPointer<Voly_Ann> ann_;
    QElapsedTimer pas_;
    int valeur_ = 0;
};

} // namespace

namespace ModVOLYRA {

int TemporisationLue() {
    bool ok = false;
    double v = APIINI::GetINIString(QStringLiteral("TemporisationAttente"), QStringLiteral("0"))
                   .trimmed()
                   .toDouble(&ok);
    if (!ok) return 0;
    return std::clamp(static_cast<int>(std::nearbyint(v)), 0, 180);
}

QString TexteAttente(const QDateTime& fin, const QDateTime& maintenant) {
    return QStringLiteral("Attente : ") + fin.toString(QStringLiteral("HH:mm:ss")) +
           QStringLiteral(" il est ") + maintenant.toString(QStringLiteral("HH:mm:ss"));
}

int Pourcentage(long fait, long total) {
    if (total <= 0) return 100;
    const double pourcent = std::nearbyint(static_cast<double>(fait) * 100.0 / static_cast<double>(total));
    return static_cast<int>(std::clamp(pourcent, 0.0, 100.0));
}

EnProgression::EnProgression(QWidget* fenetre, const QString& titre, const QString& statut,
                             Annulation annulation)
    : EnProgression(fenetre, [&] {
          Occupation o;
          o.titre = titre;
          o.statut = statut;
          o.annulation = annulation;
          return o;
      }()) {}

EnProgression::EnProgression(QWidget* fenetre, const Occupation& o)
    : fenetre_(fenetre), ensuite_(o.ensuite), barre_(static_cast<QWidget*>(o.barre)), pourcent_(o.pourcent) {
    if (fenetre) travail_ = std::make_unique<ui::FenetreDuTravail>(fenetre);
    if (o.controles.empty()) {
        if (fenetre && fenetre->isEnabled()) {
            fenetre->setEnabled(false);
            fenetreDesactivee_ = true;
        }
    } else {
        for (QWidget* w : o.controles) {
            if (!w) continue;
            etats_.emplace_back(w, w->isEnabled());
            w->setEnabled(false);
        }
    }
    if (o.sablier) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        sablier_ = true;
    }
    if (o.progression) montreFenetre(fenetre, o);
    attente_ = std::make_unique<AttenteProgramme>(ann_);
    portee_ = std::make_unique<shell::WaitingScope>(attente_.get());
}

void EnProgression::montreFenetre(QWidget* fenetre, const Occupation& o) {
    // Over the window the user sees: a list hidden for its printing hands its progress to the
    // window it was opened from, which the manager would otherwise keep above it.
    QWidget* dessus = ui::FenetreDeTravail(fenetre);
    ann_ = new Voly_Ann(dessus ? dessus : fenetre);
    // Its own state set after the owner's: Annuler stays usable over the disabled owner, or is
    // greyed for a job that cannot stop.
    ann_->setEnabled(o.annulation == Annulation::Possible);
    if (!o.titre.isEmpty()) ann_->setWindowTitle(o.titre);
    if (!o.statut.isEmpty()) ann_->SetStatus(o.statut);
    ann_->Gag->setValue(0);
    ann_->Gag->setVisible(true);
    ann_->show();
}

EnProgression::~EnProgression() {
    portee_.reset();
    travail_.reset();
    if (ann_) {
        ann_->close();
        delete ann_.data();
    }
    // Back in the reverse order, so that a control listed twice ends as it was first.
    for (auto it = etats_.rbegin(); it != etats_.rend(); ++it)
        if (it->first) it->first->setEnabled(it->second);
    if (fenetreDesactivee_ && fenetre_) fenetre_->setEnabled(true);
    if (sablier_) QGuiApplication::restoreOverrideCursor();
    if (ensuite_) ensuite_();
}

void EnProgression::Statut(const QString& texte) {
    if (ann_) ann_->SetStatus(texte);
}

bool EnProgression::ProgrammeArrete() const {
    return static_cast<const AttenteProgramme&>(*attente_).arrete;
}

bool EnProgression::aMontrer(long fait, long total) {
    return cadence_.due(fait, total);
}

void EnProgression::montre(long fait, long total) {
    const int p = Pourcentage(fait, total);
    if (ann_) ann_->Gag->setValue(p);
    if (barre_) static_cast<QProgressBar*>(barre_.data())->setValue(p);
    if (pourcent_) pourcent_(p);
}

void EnProgression::Barre(long fait, long total) {
    if (montre() && aMontrer(fait, total)) montre(fait, total);
}

void EnProgression::Avance(long fait, long total) {
    if (!aMontrer(fait, total)) return;
    montre(fait, total);
    QApplication::processEvents();
}

} // namespace ModVOLYRA

Voly_Ann::Voly_Ann(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("Voly_Ann"));
    // A question asked during the job belongs to the window at work, not to its progress.
    setProperty(ui::ProprieteProgression, true);
    setWindowTitle(QStringLiteral("Patience !!!"));
    setModal(false);
    setFixedSize(Pixels(6165), Pixels(kHauteurCourte));
    ui::Forme f(this);
    Gag = f.Ajoute<QProgressBar>("Gag", 120, 360, 4335, 735);
    Gag->setRange(0, 100);
    Gag->setVisible(false);
    CmdAnn = f.Ajoute<QPushButton>("CmdAnn", 4560, 240, 1455, 855, "&Annuler");
    LblAide =
        f.Ajoute<QLabel>("LblAide", 120, 1320, 6015, 255, "Temporisation entre deux lettres (voir l'aide)");
    LblAide->setFrameShape(QFrame::Box);
    LblAide->setAlignment(Qt::AlignCenter);
    LblAide->setVisible(false);
    LblTempo = f.Ajoute<QLabel>("LblTempo", 0, 1680, 1815, 255, kTempo);
    LblTempo->setVisible(false);
    HSTempo = new QScrollBar(Qt::Horizontal);
    f.Place(HSTempo, "HSTempo", 1920, 1680, 4215, 255);
    HSTempo->setRange(0, 180);
    HSTempo->setSingleStep(5);
    HSTempo->setPageStep(30);
    HSTempo->setVisible(false);
    Stb = new QStatusBar(this);
    ui::Forme::Nomme(Stb, "Stb");
    Stb->setSizeGripEnabled(false);
    Stb->setGeometry(0, height() - Pixels(330), width(), Pixels(330));
    connect(CmdAnn, &QPushButton::clicked, this, &Voly_Ann::CmdAnn_Click);
    connect(HSTempo, &QScrollBar::valueChanged, this, &Voly_Ann::HSTempo_Change);
    // Each load starts from the design state.
    Affichage(true);
    qApp->installEventFilter(this);
    AnnuleTraitement = false;
    Gag->setValue(0);
    SetStatus(QString());
}

void Voly_Ann::SetStatus(const QString& text) {
    Stb->showMessage(text);
}
QString Voly_Ann::Status() const {
    return Stb->currentMessage();
}

void Voly_Ann::ActiveTempo(bool active) {
    setFixedSize(width(), Pixels(active ? kHauteurLongue : kHauteurCourte));
    Stb->setGeometry(0, height() - Pixels(330), width(), Pixels(330));
    if (active) HSTempo->setValue(ModVOLYRA::TemporisationLue());
    LblTempo->setVisible(active);
    LblAide->setVisible(active);
    HSTempo->setVisible(active);
}

void Voly_Ann::HSTempo_Change(int value) {
    LblTempo->setText(kTempo + QStringLiteral(" = %1s").arg(value));
    APIINI::WriteINIString(SectionIni, QStringLiteral("TemporisationAttente"), QString::number(value),
                           FichierIni);
}

void Voly_Ann::Attente() {
    const QDateTime debut = Maintenant();
    QDateTime maintenant = debut;
    do {
        maintenant = Maintenant();
        // The end follows the scroll bar at once when the user moves it during the wait.
        const QDateTime fin = debut.addSecs(HSTempo->value());
        SetStatus(ModVOLYRA::TexteAttente(fin, maintenant));
        if (AnnuleTraitement || maintenant >= fin) break;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50); // a gentle pace: the clock and a cancel still show within a second
    } while (true);
}

void Voly_Ann::Affichage(bool devant) {
    devant_ = devant;
    if (modales_.empty()) ModVOLYRA::ToujoursDevant(this, devant);
}

bool Voly_Ann::eventFilter(QObject* objet, QEvent* evenement) {
    const QEvent::Type t = evenement->type();
    if (t == QEvent::Show || t == QEvent::Hide) {
        auto* w = qobject_cast<QWidget*>(objet);
        if (w && w != this && w->isWindow() && w->isModal()) suitDialogue(w, t == QEvent::Show);
    }
    return QDialog::eventFilter(objet, evenement);
}

// Told before the dialog is mapped (its show event comes first): this window is out of the front
// layer by then, and the dialog is put above it.
void Voly_Ann::suitDialogue(QWidget* dialogue, bool montre) {
    std::erase_if(modales_, [dialogue](const QPointer<QWidget>& w) { return !w || w == dialogue; });
    if (montre) modales_.emplace_back(dialogue);
    const bool enAvant = devant_ && modales_.empty();
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != enAvant) ModVOLYRA::ToujoursDevant(this, enAvant);
}

void Voly_Ann::CmdAnn_Click() {
    Reponse = ui::dialogs().MsgBox(QStringLiteral("Voulez vous vraiment Annuler"),
                                   ui::vbYesNo + ui::vbQuestion, windowTitle());
    if (Reponse == ui::vbYes) AnnuleTraitement = true;
}
