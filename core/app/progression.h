#pragma once
// The shared progress and wait window of every long job: a progress bar, a status line, a cancel
// button that sets AnnuleTraitement once the user confirms, and an adjustable pause between two
// documents (0 to 180 seconds, remembered in the INI key "TemporisationAttente").
#include "platform/ui/cadence.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QStatusBar;
namespace shell {
class Waiting;
class WaitingScope;
} // namespace shell
namespace ui {
class FenetreDuTravail;
} // namespace ui

// True once the user confirmed the cancel question; the jobs test it after each item.
extern bool AnnuleTraitement;

namespace ModVOLYRA {
// The pause of the INI key "TemporisationAttente" in whole seconds: a value that is not a
// number reads as 0, and the result is kept within 0 to 180.
int TemporisationLue();
// The status line of a wait: "Attente : 14:05:30 il est 14:05:12".
QString TexteAttente(const QDateTime& fin, const QDateTime& maintenant);
// The bar's value for `fait` items of `total`: the nearest percent (halves to even), within 0 to
// 100; a job with nothing to do (total 0) is done.
int Pourcentage(long fait, long total);
} // namespace ModVOLYRA

class Voly_Ann : public QDialog {
    Q_OBJECT
public:
    explicit Voly_Ann(QWidget* parent = nullptr);

    void ActiveTempo(bool active);
    // Waits as many seconds as the scroll bar shows, keeping the program responsive; ends early
    // when AnnuleTraitement becomes true. `maintenant` lets tests drive the clock.
    void Attente();
    void Affichage(bool devant);

    // What the jobs set directly.
    QProgressBar* Gag;
    QStatusBar* Stb;
    void SetStatus(const QString& text);
    QString Status() const;

    QPushButton* CmdAnn;
    QLabel* LblAide;
    QLabel* LblTempo;
    QScrollBar* HSTempo;

    void CmdAnn_Click();

    // The clock of the waits (replaceable in tests).
    std::function<QDateTime()> Maintenant = [] { return QDateTime::currentDateTime(); };

protected:
    // While any modal window of the program is shown (a printer dialog, a message, a file
    // dialog, whoever asks for it) this window gives up its place in front, so that the dialog
    // can be seen and clicked; it takes it back once the last one is gone.
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void HSTempo_Change(int value);
    void suitDialogue(QWidget* dialogue, bool montre);
    bool chargement_ = false;
    bool devant_ = false;                    // in front when no dialog is shown
    std::vector<QPointer<QWidget>> modales_; // the modal windows shown meanwhile
};

namespace ModVOLYRA {

// Whether the progress window's Annuler reaches the job (it tests AnnuleTraitement) or is shown
// greyed because the job runs to its end.
enum class Annulation { Possible, Aucune };

// What a window shows while a job runs.
struct Occupation {
    QString titre{};  // of the progress window; empty keeps "Patience !!!"
    QString statut{}; // its status line
    Annulation annulation = Annulation::Possible;
    bool progression = true; // the shared progress window is shown
    bool sablier = false;    // the wait pointer
    // Disabled for the length of the job, instead of the whole window when given. Each gets back
    // the state it had.
    std::vector<QWidget*> controles{};
    // Runs once all of it is put back, however the job ended (the window gives its commands the
    // states that follow the job).
    std::function<void()> ensuite{};
    // The window's own bar, for a window that shows its progress in itself: moved as the shared
    // window's is, and `pourcent` told each value shown (the window's status text).
    QProgressBar* barre = nullptr;
    std::function<void(int)> pourcent{};
};

// The busy state of a window, for the length of a job (a scope): the window, or the controls
// given, disabled; the wait pointer if asked; the shared progress window over it with its bar,
// title and status line, if asked; every box of the job over that window. Leaving the scope, by any way out
// (an exception too), puts every one of them back as it was. A program the job waits for meanwhile
// (shell::RunAndWait) runs with the windows repainting and answering, the bar showing that it runs, and
// Annuler (when the job can stop) stops it.
class EnProgression {
public:
    explicit EnProgression(QWidget* fenetre, const QString& titre = QString(),
                           const QString& statut = QString(), Annulation annulation = Annulation::Possible);
    EnProgression(QWidget* fenetre, const Occupation& occupation);
    ~EnProgression();
    EnProgression(const EnProgression&) = delete;
    EnProgression& operator=(const EnProgression&) = delete;

    // The progress window; none when the job shows none.
    Voly_Ann* Progression() const { return ann_; }
    Voly_Ann& Ann() const { return *ann_; }
    // The bar to `fait` of `total`, without letting events run (for jobs that choose when).
    void Barre(long fait, long total);
    // The bar to `fait` of `total`, then the pending events run: the bar shows and a click on
    // Annuler is taken. Both act on the first and the last item and at most every 50 ms between.
    void Avance(long fait, long total);
    // The status line of the progress window.
    void Statut(const QString& texte);
    // True once Annuler stopped a program the job waited for, or kept one from starting.
    bool ProgrammeArrete() const;

private:
    void montreFenetre(QWidget* fenetre, const Occupation& occupation);
    // True when the bar is due (`ui::Cadence`).
    bool aMontrer(long fait, long total);
    // Whether any bar or text shows the progress.
    bool montre() const { return ann_ || barre_ || pourcent_; }
    void montre(long fait, long total);
    QPointer<QWidget> fenetre_;
    QPointer<Voly_Ann> ann_;
    std::vector<std::pair<QPointer<QWidget>, bool>> etats_; // each disabled control and its state before
    bool fenetreDesactivee_ = false;
    bool sablier_ = false;
    ui::Cadence cadence_;
    std::function<void()> ensuite_;
    QPointer<QWidget> barre_; // the window's own QProgressBar
    std::function<void(int)> pourcent_;
    std::unique_ptr<shell::Waiting> attente_;
    std::unique_ptr<shell::WaitingScope> portee_;
    std::unique_ptr<ui::FenetreDuTravail> travail_; // the job's boxes come over its window
};

} // namespace ModVOLYRA
