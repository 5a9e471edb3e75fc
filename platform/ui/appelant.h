#pragma once
// The window a box or dialog is shown from, for the dialogs of the program.
#include <QPointer>

class QString;
class QWidget;

namespace ui {

// The width in pixels that a window needs to show this title whole in its title bar.
int LargeurTitre(const QString& titre);

// The property that marks a window showing a job's progress: no box belongs to it.
inline constexpr char ProprieteProgression[] = "volyra_progression";

// The window the user works in for `w`: its window, or, when that is hidden (a list that made way
// for its printing) or shows a job's progress, the window it was opened from; none when no such
// window is shown.
QWidget* FenetreDeTravail(QWidget* w);

// The window a box or dialog is shown from (the active window, else `owner`) and the control that
// has the focus there. The box belongs to that window rather than to the main window: when it
// closes (this going out of scope), the window the user works in is in front again with its focus
// back, instead of the main window coming over it and taking the next click. A window hidden or
// showing a job's progress hands the box to the window it was opened from; with no window active
// (the one in use has just hidden itself), the last one the user worked in takes it. While a job
// runs (FenetreDuTravail), its boxes belong to the job's window, or to a dialog open over it.
class Appelant {
public:
    explicit Appelant(QWidget* owner);
    ~Appelant();
    Appelant(const Appelant&) = delete;
    Appelant& operator=(const Appelant&) = delete;
    QWidget* Fenetre() const;
    // Follows the activated windows from now on (the dialogs in use start it).
    static void SuitLesFenetres();
    static QWidget* Travail(QWidget* w) { return travail(w); }

private:
    friend class FenetreDuTravail;
    static bool utilisable(const QWidget* w);
    static QWidget* travail(QWidget* w);
    QPointer<QWidget> fenetre_;
    QPointer<QWidget> focus_;
};

// The window a job runs for, for the length of the job (a scope): every box the job shows
// meanwhile comes over it, whichever window the window manager gave the focus to in between (a
// disabled window refuses it, a box that closes hands it on, and the main window may take it).
// Scopes nest: the innermost job's window holds.
class FenetreDuTravail {
public:
    explicit FenetreDuTravail(QWidget* fenetre);
    ~FenetreDuTravail();
    FenetreDuTravail(const FenetreDuTravail&) = delete;
    FenetreDuTravail& operator=(const FenetreDuTravail&) = delete;
    // The innermost job's window still shown (or the one it was opened from), if any.
    static QWidget* Courante();

private:
    QPointer<QWidget> fenetre_;
};

} // namespace ui
