#pragma once
// The data-window kit of the main program: the error guard of a handler, the message call, the
// load run at each opening and the detail editor (grid + record frame + New/OK/Cancel). With the
// busy state (EnProgression, progression.h) and, in platform/ui, the control factories and column
// tables (controles.h), the status bar (barreetat.h) and the binding of controls to a record
// (liaison.h), it is what every window takes instead of a copy of its own. core/app/README.md
// shows a window written with it.
#include "core/common/gestionerr.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <type_traits>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace ui {
class GrilleFlex;
}

namespace ModVOLYRA {

// ---- error guard

// Whether a handler that failed may run again: Permise, the error dialog's Retry runs it again
// and Ignore goes on after it; Aucune, for steps that are not safe to run twice, any answer stops.
enum class Reprise { Permise, Aucune };

// Runs the handler under the error driver (ModGestionErr::Etapes): an error goes to `demande`
// (by default the central error dialog under `titre`, asking), its answer is left in Reponse and
// the pointer is set back to normal. True when the caller goes on: the handler ran to its end,
// or (Reprise::Permise) the user chose Ignore.
bool GardeEtape(const QString& titre, const std::function<void()>& f, Reprise reprise = Reprise::Permise,
                const ModGestionErr::Demande& demande = {});
// A handler returning bool tells its own success: true only when it ran to its end and said
// true (a refused save says false; an ignored error is no success). A handler returning nothing
// goes by GardeEtape.
template <class F>
bool Garde(const QString& titre, F&& f, Reprise reprise = Reprise::Permise,
           const ModGestionErr::Demande& demande = {}) {
    if constexpr (std::is_same_v<std::invoke_result_t<F&>, bool>) {
        bool resultat = false;
        return GardeEtape(
                   titre, [&] { resultat = f(); }, reprise, demande) &&
               resultat;
    } else {
        return GardeEtape(titre, std::function<void()>(std::forward<F>(f)), reprise, demande);
    }
}
// The program's own message box (Abandonner / Réessayer / Ignorer) under `titre` for an error:
// "Erreur N° n", the text and the source on three lines.
ModGestionErr::Demande DemandeMessage(const QString& titre);

// ---- message

// A message box of the window (MsgBox style, by default OK only) under `titre`, by default the
// application's title; the answer is returned and left in Reponse.
int Message(const QString& texte, int style = 0, const QString& titre = QString());

// ---- load at each opening

// A window whose load (what its design does when it is loaded) must run at each opening: the
// navigation keeps one instance per window and calls Charge each time it shows an instance that
// is already open, so its lists and combos are read again. The constructor runs it the first
// time (a window built by a test is loaded too).
class ChargeAChaqueOuverture {
public:
    virtual ~ChargeAChaqueOuverture() = default;
    virtual void Charge() = 0;
};
// Runs the window's load if it has one; true if it had.
bool Recharge(QWidget* fenetre);

// ---- closing

// A window the navigation opens is unloaded when it closes (deleted, built again at the next
// opening), unless its design keeps it loaded: such a window says so once, in its constructor,
// and its closing then only hides it, with what it shows.
void GardeeALaFermeture(QWidget* fenetre);
bool EstGardeeALaFermeture(const QWidget* fenetre);

// ---- detail editor

// The record frame of a data window over its grid: "&Nouveau" opens it empty (creation), a
// double-click or Enter on a row, or a click where the window says so, opens it on that row
// (modification); OK reads it and calls the save, which returns the refusal text (shown, the
// frame stays open with what was typed) or nothing (the frame closes); Annuler (also Escape)
// closes it; a click on a caption opens nothing. While it is open the list frame is disabled. Changes the
// user makes in the tracked controls mark it modified. The "A Supprimer" box, where the window has one, is
// unchecked and greyed for a new record and colours the row red once saved.
class EditeurDetail : public QObject {
    Q_OBJECT
public:
    enum class Mode { Ferme, Creation, Modification };
    enum class Ouverture { DoubleClic, Clic, Aucune };
    struct Controles {
        QWidget* liste = nullptr;    // disabled while the frame is open (the list frame, or the grid)
        QGroupBox* detail = nullptr; // the record frame
        ui::GrilleFlex* grille = nullptr;
        QPushButton* nouveau = nullptr;
        QPushButton* ok = nullptr;
        QPushButton* annuler = nullptr;
        QPushButton* supprimer = nullptr; // enabled in modification only
        QCheckBox* aSupprimer = nullptr;
        Ouverture ouverture = Ouverture::DoubleClic;
        bool entree = false; // Enter on the grid opens the row too
        // Titles of the record frame in each mode; empty keeps its title.
        QString legendeCreation{}, legendeModification{};
    };

    EditeurDetail(QWidget* fenetre, const QString& titre, const Controles& c);

    // What the window does at each step, the frame shown already (the focus may go into it):
    // Vide fills it for a new record (it may close it with Ferme when nothing can be created);
    // Charge fills it from the row (false: not opened); Enregistre reads the frame and calls the
    // rule (the refusal text, RefusMontre() when the window told the user itself, or "" once
    // saved); Apres runs once saved (the window updates its grid), before the frame closes;
    // Supprime asks and deletes (true once deleted: the frame closes).
    std::function<void()> Vide;
    std::function<bool(int ligne)> Charge;
    std::function<QString(Mode mode)> Enregistre;
    std::function<void(Mode mode, int ligne)> Apres;
    std::function<bool(int ligne)> Supprime;
    // Runs when the user changes a tracked control (the window's own "modified" mark), and when
    // the frame closes (saved, cancelled or left).
    std::function<void()> SurModification;
    std::function<void()> SurFermeture;

    Mode ModeCourant() const { return mode_; }
    bool Ouvert() const { return mode_ != Mode::Ferme; }
    bool Modifie() const { return modifie_; }
    // The row the frame was opened on (-1 in creation).
    int Ligne() const { return ligne_; }

    // Changes in these controls mark the frame modified (not those the window makes itself while
    // it fills the frame).
    void Suit(QLineEdit* z);
    void Suit(QCheckBox* b);
    void Suit(QComboBox* c);
    void Suit(QPlainTextEdit* t);
    // Every box and check box of the record frame.
    void SuitTout();
    // The refusal the window has shown itself (a question answered No, a message of its own).
    static QString RefusMontre();
    void Marque();
    void EffaceMarque() { modifie_ = false; }

    // The steps, as the buttons run them; each under the guard of `titre` and the handler's name
    // ("Voly_Tab.CmdRaceOK_Click", from the control's name).
    void Nouveau();
    bool Ouvre(int ligne);
    bool OuvreCourante();
    // True once saved (or when closed already).
    bool Ok();
    void Annule();
    void SupprimeCourant();
    // Closes the frame without saving (the window leaves the tab, reloads the list…).
    void Ferme();

private:
    void montre(Mode mode, int ligne);
    QWidget* fenetre_;
    QString titre_;
    Controles c_;
    Mode mode_ = Mode::Ferme;
    bool modifie_ = false;
    bool remplissage_ = false;
    int ligne_ = -1;
};

} // namespace ModVOLYRA
