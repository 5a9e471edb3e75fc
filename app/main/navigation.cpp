/*
 * Opens the data windows from menu entry names. A fixed table built once tells, for an entry,
 * which window it opens and how, and a second map, keyed by window name, holds that window's
 * builder and its one live instance. Ouvre joins the two: it writes the entry's mode global, then
 * builds the window, reloads it, or replaces it when it was loaded in another mode, and shows it.
 * Builders have to be registered before Ouvre is called for their window, otherwise the user gets
 * the notice of TexteNonDisponible.
 */
#include "app/main/navigation.h"

#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/recents.h"
#include "core/app/sanserreur.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QMap>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <memory>

namespace VolyraMain {

namespace {

using namespace ModVOLYRA;
using E = EtatFenetre;

// Dynamic property stamped on a window when it is built: the mode text it was loaded with, which
// Ouvre compares with the mode now asked.
const char* const ProprieteMode = "volyraMode";

// Names are plain ASCII, captions carry accents and so are read as UTF-8. The hourglass and
// minimisePrincipale keep the defaults of Entree; sansSablier and the end of construit change
// them.
Entree entree(const char* nom, const char* fenetre, const char* legende, E etat = E::Tel, bool modal = false,
              std::function<void()> ecrit = {}, std::function<QString()> mode = {}) {
    Entree e;
    e.nom = QString::fromLatin1(nom);
    e.fenetre = QString::fromLatin1(fenetre);
    e.legende = QString::fromUtf8(legende);
    e.etat = etat;
    e.modal = modal;
    e.ecritMode = std::move(ecrit);
    e.mode = std::move(mode);
    return e;
}

// Several entries share the window Voly_Eti and differ only by this code. The writer holds its own
// copy of the text, as it runs long after this call; the reader takes the global back, so "6"
// asked while "1" is loaded makes Ouvre load the window again.
Entree etiquette(const char* nom, const char* type) {
    const QString t = QString::fromLatin1(type);
    return entree(
        nom, "Voly_Eti", "Etiquette", E::Tel, false, [t] { TypeEtiquette = t; },
        [] { return TypeEtiquette; });
}

// Same scheme with a number: type 2 is compared as the text "2".
Entree lettre(const char* nom, int type) {
    return entree(
        nom, "Voly_Let", "Impression Lettre", E::Tel, false, [type] { TypeLettre = type; },
        [] { return QString::number(TypeLettre); });
}

// The flag becomes the text "0" or "1", so passing from one of the two entries to the other loads
// the window again.
Entree affectation(const char* nom, bool controle) {
    return entree(
        nom, "Affectation", "Affectation Juge", E::Maximise, false,
        [controle] { ControleAffectation = controle; }, [] { return QString::number(ControleAffectation); });
}

// Unlike the other shared windows, the state asked for depends on the entry too.
Entree recompense(const char* nom, bool nonSaisie, E etat) {
    return entree(
        nom, "Voly_Rec", "Récompense", etat, false, [nonSaisie] { RecompenseNonSaisie = nonSaisie; },
        [] { return QString::number(RecompenseNonSaisie); });
}

// Works on its own copy of the entry and hands it back, so that it can wrap a call inside the
// table.
Entree sansSablier(Entree e) {
    e.sablier = false;
    return e;
}

// Builds the table in the order Entrees gives it out. An entry with a writer but no reader, as
// MnuMainAni and MnuGenBague, sets its flag at each opening but never has an open window replaced,
// since Ouvre compares modes only where a reader is given.
std::vector<Entree> construit() {
    std::vector<Entree> v = {
        entree("MnuMainTab", "Voly_Tab", "Maintenance Tables", E::Maximise),
        // The race window reads the flag when it is activated, after its state is set.
        entree("MnuMainAni", "Voly_Ani", "Maintenance Animaux", E::Maximise, false,
               [] { AnimauxDepuisMenu = true; }),
        entree("MnuMaiJuge", "Voly_Jug", "Maintenance Juges", E::Maximise),
        entree("MnuMaiEle", "Voly_Ele", "Maintenance Eleveurs"),
        entree("MnuMaiIns", "Voly_Ins", "Gestion Inscription"),
        entree("MnuMaiCom", "Voly_Com", "Comptage", E::Maximise),
        etiquette("MnuMainEtiEle", "2"),
        etiquette("MnuMainEtiJuge", "5"),
        entree("MnuGenNum", "Voly_Gen", "Génération", E::Tel, true),
        affectation("MnuGenAfe", false),
        affectation("MnuGenControle", true),
        entree("MnuGenCatalog", "Voly_Cat", "Catalogue"),
        lettre("MnuGenLet", 1),
        entree("MnuGenVet", "Voly_Vet", "Service Vétérinaire", E::Normal),
        // The PDF mail queue of the confirmations; its builder gives none when the mail program
        // is not there, and nothing is shown.
        entree("MnuModuleMailWait", "frmSendDoc", "Envoi Document par Mail", E::Tel, true),
        etiquette("MnuGenEtiCage", "1"),
        sansSablier(entree("MnuInfo", "Voly_Cage", "Information Cage")),
        recompense("MnuGenRecompense", false, E::Normal),
        recompense("MnuGenRec2", true, E::Maximise),
        // Its builder also runs ChargeBague, which fills the lists for the main-menu mode.
        sansSablier(entree("MnuGenBague", "Voly_Bague", "Saisie N° Bague", E::Tel, false,
                           [] { SaisieInscription = false; })),
        entree("MnuGenGPE", "Voly_GPE", "G.P.E", E::Maximise),
        entree("MnuVenListe", "Voly_Lvt", "Liste Cages à Vendre", E::Maximise),
        entree("MnuFicExp", "Voly_Exp", "Exportation vers Word"),
        entree("MnuVenGen", "Voly_Ven", "Ventes Cages", E::Tel, true),
        lettre("MnuVenLettre", 2),
        etiquette("MnuVenCheque", "6"),
        etiquette("MnuVenEti", "3"),
        etiquette("MnuVenEtiCaisse", "4"),
        sansSablier(entree("CmdVenAffichage", "frmAVendre", "Liste des cages à vendre", E::Tel, true)),
        entree("CmdMemo", "Voly_Mem", "Mémo Eleveur Inscrit", E::Tel, true),
    };
    for (Entree& e : v) e.minimisePrincipale = e.nom == QLatin1String("MnuGenNum");
    return v;
}

// The QPointer empties itself when the window is deleted, so a closed window needs no clearing
// here and the next Ouvre builds a new one.
struct Defaut {
    Fabrique fabrique;
    QPointer<QWidget> instance;
};

// A local static is built at its first use, so a builder can be registered without depending on
// the order in which globals are initialised.
QMap<QString, Defaut>& fenetres() {
    // The subsystems' windows join this list through EnregistreSousSystemes.
    static QMap<QString, Defaut> m;
    return m;
}

// The counts of the main window's title block follow what a data window changed as soon as it
// is closed or hidden, not at the main window's next activation.
class CompteursAuRetour : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Hide && BaseOuverte && !FermetureEnCours)
            SansErreur(QStringLiteral("AfficheTitre"), [] { AfficheTitre(); });
        // The base class answers false, so the window still receives the event.
        return QObject::eventFilter(o, e);
    }
};

// Shows w modally and returns when it is closed or hidden.
void montreModal(QWidget* w) {
    // A QDialog brings its own modal loop; any other widget gets one below.
    if (auto* d = qobject_cast<QDialog*>(w)) {
        d->exec();
        return;
    }
    // Set before show(), as Qt does not apply a change of modality to a window already visible.
    w->setWindowModality(Qt::ApplicationModal);
    // The window may be deleted or merely hidden by its closing, so both are checked after each
    // batch of events: the QPointer for the first, isVisible for the second. The destroyed signal
    // wakes the wait.
    QEventLoop boucle;
    QPointer<QWidget> garde(w);
    QObject::connect(w, &QObject::destroyed, &boucle, &QEventLoop::quit);
    w->show();
    while (garde && garde->isVisible()) boucle.processEvents(QEventLoop::WaitForMoreEvents);
}

// Tel changes nothing. Maximise also lifts a minimised window, which would otherwise stay an icon;
// other state flags are kept.
void etat(QWidget* w, EtatFenetre e) {
    if (e == E::Maximise) w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    if (e == E::Normal) w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}

} // namespace

// Never changed after its first call, so the pointers EntreeDe returns stay valid.
const std::vector<Entree>& Entrees() {
    static const std::vector<Entree> v = construit();
    return v;
}

const Entree* EntreeDe(const QString& nom) {
    for (const Entree& e : Entrees())
        if (e.nom == nom) return &e;
    return nullptr;
}

namespace {
// A button whose name is itself an entry, CmdVenAffichage or CmdMemo, maps to itself.
const QMap<QString, QString>& boutons() {
    static const QMap<QString, QString> m = {
        {"CmdTable", "MnuMainTab"},
        {"CmdAni", "MnuMainAni"},
        {"CmdJuge", "MnuMaiJuge"},
        {"CmdEle", "MnuMaiEle"},
        {"CmdIns", "MnuMaiIns"},
        {"CmdCompte", "MnuMaiCom"},
        {"CmdEtiEle", "MnuMainEtiEle"},
        {"CmdEtiJuge", "MnuMainEtiJuge"},
        {"CmdNum", "MnuGenNum"},
        {"CmdAfe", "MnuGenAfe"},
        {"CmdControle", "MnuGenControle"},
        {"CmdCatalog", "MnuGenCatalog"},
        {"CmdLet", "MnuGenLet"},
        {"CmdVet", "MnuGenVet"},
        {"CmdEtiCage", "MnuGenEtiCage"},
        {"CmdRecompense", "MnuGenRecompense"},
        {"CmdBague", "MnuGenBague"},
        {"CmdGPE", "MnuGenGPE"},
        {"CmdVenListe", "MnuVenListe"},
        {"CmdGenVen", "MnuVenGen"},
        {"CmdVenLettre", "MnuVenLettre"},
        {"CmdCheque", "MnuVenCheque"},
        {"CmdVenEti", "MnuVenEti"},
        {"CmdEtiCaisse", "MnuVenEtiCaisse"},
        {"CmdVenAffichage", "CmdVenAffichage"},
        {"CmdMemo", "CmdMemo"},
    };
    return m;
}
} // namespace

QString MenuDuBouton(const QString& bouton) {
    return boutons().value(bouton);
}

// QMap keeps its keys sorted, so the names come in alphabetical order and not in that of the
// table.
QStringList Boutons() {
    return boutons().keys();
}

Fabrique FabriqueDe(const QString& fenetre) {
    return fenetres().value(fenetre).fabrique;
}

// Removing a builder also forgets the instance but does not close the window. Replacing one keeps
// the live instance: the new builder serves at the next construction.
void EnregistreFenetre(const QString& fenetre, Fabrique fabrique) {
    if (!fabrique) {
        fenetres().remove(fenetre);
        return;
    }
    fenetres()[fenetre].fabrique = std::move(fabrique);
}

// Uses find and not operator[], so that asking for an unknown window adds no empty row to the map.
QWidget* Instance(const QString& fenetre) {
    auto it = fenetres().find(fenetre);
    return it == fenetres().end() ? nullptr : it->instance.data();
}

QString TexteNonDisponible(const QString& legende) {
    return QStringLiteral("La fenêtre « %1 » n'est pas encore disponible dans cette version.").arg(legende);
}

void Ouvre(const QString& nom, QWidget* principale) {
    const Entree* e = EntreeDe(nom);
    if (!e) return;
    const Fabrique fabrique = FabriqueDe(e->fenetre);
    if (!fabrique) {
        ui::dialogs().MsgBox(TexteNonDisponible(e->legende), ui::vbOKOnly | ui::vbInformation,
                             ModVOLYRA::TitreApplication());
        return;
    }
    std::unique_ptr<ui::Sablier> sablier;
    if (e->sablier) sablier = std::make_unique<ui::Sablier>();
    // Comes before the builder and the reload, which may read the global, and before mode() reads
    // it back just below.
    if (e->ecritMode) e->ecritMode();
    Defaut& d = fenetres()[e->fenetre];
    const QString mode = e->mode ? e->mode() : QString();
    // A window reads its mode when it loads: open in another mode, it is loaded again.
    if (d.instance && e->mode && d.instance->property(ProprieteMode).toString() != mode) {
        d.instance->close();
        // With WA_DeleteOnClose the deletion would wait for the event loop, and a window kept
        // loaded is only hidden. Deleting it here empties the QPointer, so that the next test
        // builds a new one; a window still visible after close() is left.
        if (d.instance && !d.instance->isVisible()) delete d.instance.data();
    }
    if (!d.instance) {
        QWidget* w = fabrique();
        // Nothing was recorded, so the next call tries the builder again.
        if (!w) return;
        // The window's own choice holds: kept loaded, its closing only hides it.
        if (!ModVOLYRA::EstGardeeALaFermeture(w)) w->setAttribute(Qt::WA_DeleteOnClose);
        w->setProperty(ProprieteMode, mode);
        // The filter is a child of the window and goes with it.
        w->installEventFilter(new CompteursAuRetour(w));
        d.instance = w;
        ModFonction::FenetreChargee(w);
    } else {
        // Open already: its load runs again, so that it shows what other windows changed since.
        ModVOLYRA::Recharge(d.instance);
    }
    QWidget* w = d.instance;
    etat(w, e->etat);
    // The hourglass ends before the window is shown; a modal one would otherwise keep it until
    // closed.
    sablier.reset();
    if (e->modal) {
        if (e->minimisePrincipale && principale) principale->showMinimized();
        montreModal(w);
        // Only the main window is touched after the modal wait: w may be deleted by then.
        if (e->minimisePrincipale && principale) principale->showNormal();
        return;
    }
    w->show();
    // A window already open behind others comes to the front.
    w->raise();
    w->activateWindow();
}

} // namespace VolyraMain
