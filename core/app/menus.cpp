/*
 * Finds the main window's controls by object name and reads or sets their visible and enabled
 * state. The setters pass a function to pourChaque, which runs it on each match; the readers go
 * through lit, which keeps one result. Both yield false without a main window. ActiveMenus sets a
 * base state first and then overrides part of it from the numbering state, so the order of its
 * steps matters.
 */
#include "core/app/menus.h"

#include "core/app/etat.h"
#include "core/app/sanserreur.h"
#include "core/app/tables.h"
#include "core/common/apiini.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QWidget>

namespace ModVOLYRA {

namespace {

template <typename Fn> bool pourChaque(const QString& nom, Fn fn) {
    QObject* racine = RacineControles();
    if (!racine) return false;
    bool trouve = false;
    const QList<QObject*> objets = racine->findChildren<QObject*>(nom);
    for (QObject* o : objets) {
        // A QMenu is itself a QWidget, so it is tested first and handled through its menu entry.
        // `fn` must accept both QAction* and QWidget*; other objects of that name are skipped and
        // do not count as found.
        if (auto* menu = qobject_cast<QMenu*>(o)) {
            fn(menu->menuAction());
        } else if (auto* action = qobject_cast<QAction*>(o)) {
            fn(action);
        } else if (auto* widget = qobject_cast<QWidget*>(o)) {
            fn(widget);
        } else {
            continue;
        }
        trouve = true;
    }
    return trouve;
}

// When several controls share the name, the last one visited gives the answer.
template <typename Fn> bool lit(const QString& nom, Fn fn) {
    bool valeur = false;
    pourChaque(nom, [&](auto* o) { valeur = fn(o); });
    return valeur;
}

} // namespace

QObject* RacineControles() {
    return dynamic_cast<QObject*>(Principale);
}

bool ChangeVisible(const QString& nom, bool visible) {
    return pourChaque(nom, [visible](auto* o) { o->setVisible(visible); });
}

bool ChangeActif(const QString& nom, bool actif) {
    // A menu carries its state itself, not only its entry: Qt gives a menu's entry the state of
    // the menu, so enabling the window again after a run that disabled it would otherwise
    // enable every menu.
    if (QObject* racine = RacineControles())
        for (QMenu* menu : racine->findChildren<QMenu*>(nom)) menu->setEnabled(actif);
    return pourChaque(nom, [actif](auto* o) { o->setEnabled(actif); });
}

bool EstVisible(const QString& nom) {
    return lit(nom, [](auto* o) {
        // isVisible() is false for a child of a window not yet shown, so a widget is asked whether
        // it was itself hidden.
        if constexpr (std::is_same_v<decltype(o), QWidget*>)
            return !o->isHidden();
        else
            return o->isVisible();
    });
}

bool EstActif(const QString& nom) {
    return lit(nom, [](auto* o) {
        if constexpr (std::is_same_v<decltype(o), QWidget*>)
            return !o->testAttribute(Qt::WA_Disabled);
        else
            return o->isEnabled();
    });
}

bool ChangeVisiblePage(const QString& nom, int index, bool visible) {
    QObject* racine = RacineControles();
    auto* pages = racine ? racine->findChild<QTabWidget*>(nom) : nullptr;
    if (!pages || index >= pages->count()) return false;
    pages->setTabVisible(index, visible);
    return true;
}

void ActiveMenus(bool actif) {
    // Every step runs with errors ignored: an item the window lacks is skipped.
    for (const char* nom : {"MnuFicFermer", "MnuFicInit", "MnuFicSec", "MnuMain", "MnuGen", "MnuVen",
                            "MnuFicPrm", "MnuFicExcel", "MnuFicExp", "MnuFicCompact", "MnuSndBase"})
        ChangeActif(QString::fromLatin1(nom), actif);
    if (!actif) return;

    // MnuVen was enabled just above with the others; here it is turned off again until the
    // numbering is done.
    for (const char* nom : {"MnuVen", "CmdVenListe", "CmdGenVen"})
        ChangeActif(QString::fromLatin1(nom), NumerotationFaite);
    QString acheteur = QStringLiteral("Non");
    try {
        acheteur = APIINI::GetINIString(QStringLiteral("GestionAcheteur"), QStringLiteral("Non"));
    } catch (...) {}
    // This can only turn CmdGenVen on, so it must follow the loop that set it: with "Oui" it is
    // enabled even before the numbering.
    if (acheteur == QLatin1String("Oui")) ChangeActif(QStringLiteral("CmdGenVen"), true);
    for (const char* nom :
         {"CmdVenLettre",   "CmdVenAffichage", "CmdCheque", "CmdEtiCaisse",  "MnuGenAfe",
          "MnuGenControle", "MnuGenCatalog",   "MnuGenLet", "MnuGenEtiCage", "MnuGenRecompense",
          "MnuGenRec2",     "MnuGenGPE",       "CmdAfe",    "CmdControle",   "CmdCatalog",
          "CmdEtiCage",     "CmdRecompense",   "CmdBague",  "MnuGenBague",   "CmdGPE"})
        ChangeActif(QString::fromLatin1(nom), NumerotationFaite);
    bool numerotation = NumerotationOfferte();
    // If the table read throws, the assignment is not reached and `numerotation` stays false.
    if (!numerotation)
        SansErreur(QStringLiteral("ActiveMenus"), [&numerotation] { numerotation = CollectionsSeules(); });
    ChangeActif(QStringLiteral("MnuGenNum"), numerotation);
    ChangeActif(QStringLiteral("CmdNum"), numerotation);
}

bool NumerotationOfferte() {
    // True when exactly one of the two flags is set.
    return ProtectionGeneration ? !NumerotationFaite : NumerotationFaite;
}

bool CollectionsSeules() {
    // The table is read last, only once the three flags hold.
    return ProtectionGeneration && NumerotationFaite && CtrlCollec &&
           !LitTables(QStringLiteral("AV"), QStringLiteral("NCOLLEC"), 2, false).toBool();
}

} // namespace ModVOLYRA
