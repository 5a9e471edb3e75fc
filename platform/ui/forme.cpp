/*
 * Turns the twip measures and font descriptions of window designs into Qt geometry and fonts, and
 * applies them to windows and controls. A Forme only keeps a pointer to its container: Fenetre
 * sets up that container, and Place attaches a control to it, then names, positions, captions and
 * styles it through the static helpers, which also work alone on existing objects. The free
 * functions do the conversions and font look-ups those steps rest on. PoliceFenetres changes the
 * font of the whole application, so it has to run before windows are built.
 */
#include "platform/ui/forme.h"

#include "platform/print/printer.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

namespace ui {

// Each measure is cut to whole pixels on its own, so edges can differ by a pixel from the
// converted sum: left 100 and width 100 give 6 + 6 = 12, while 200 twips give 13.
QRect RectPixels(int gauche, int haut, int largeur, int hauteur) {
    return QRect(Pixels(gauche), Pixels(haut), Pixels(largeur), Pixels(hauteur));
}

// An empty name or a size of 0 keeps what base has, but bold, italic and underline are overwritten
// even when false.
QFont PoliceQt(const Police& police, const QFont& base) {
    QFont f = base;
    if (!police.nom.isEmpty()) f.setFamily(police.nom);
    if (police.taille > 0) f.setPointSizeF(police.taille);
    f.setBold(police.gras);
    f.setItalic(police.italique);
    f.setUnderline(police.souligne);
    return f;
}

// The far-edge limits come last and win over the 57 margin: in a preview 1000 wide, a field 980
// wide ends at 20, and one 1200 wide at -200.
QPointF BorneDeplacement(QPointF demande, double largeurApercu, double hauteurApercu, double largeurChamp,
                         double hauteurChamp, double margeBas) {
    constexpr double Bord = 57;
    double gauche = demande.x(), haut = demande.y();
    if (gauche < Bord) gauche = Bord;
    if (gauche > largeurApercu - largeurChamp) gauche = largeurApercu - largeurChamp;
    if (haut < Bord) haut = Bord;
    if (haut > hauteurApercu - hauteurChamp - margeBas) haut = hauteurApercu - hauteurChamp - margeBas;
    return {gauche, haut};
}

// The substitutes must be registered before the look-up. A substitute that is only listed does not
// count: one of them has to be installed.
bool PoliceExiste(const QString& famille) {
    print::InstallFontSubstitutes();
    if (QFontDatabase::hasFamily(famille)) return true;
    const QStringList substituts = QFont::substitutes(famille);
    return std::any_of(substituts.begin(), substituts.end(),
                       [](const QString& f) { return QFontDatabase::hasFamily(f); });
}

void PoliceFenetres() {
    // The fonts the designs name on their controls ("MS Sans Serif", "Arial"...) drawn in their
    // stand-ins, so captions keep the widths they were designed for.
    print::InstallFontSubstitutes();
    QFont police(QStringLiteral("Liberation Sans"));
    // 8.25 points make 11 pixels at 96 dots per inch.
    police.setPointSizeF(8.25);
    QApplication::setFont(police);
}

Forme::Forme(QWidget* conteneur) : conteneur_(conteneur) {}

void Forme::Fenetre(QAnyStringView nom, const QString& legende, int largeur, int hauteur) {
    Nomme(conteneur_, nom);
    conteneur_->setWindowTitle(legende);
    conteneur_->resize(Pixels(largeur), Pixels(hauteur));
}

QWidget* Forme::Place(QWidget* controle, QAnyStringView nom, int gauche, int haut, int largeur, int hauteur,
                      const QString& legende, const std::optional<Police>& police) {
    // The parent is settled before the font, because AppliquePolice builds on the font the control
    // inherits from it.
    if (controle->parentWidget() != conteneur_) controle->setParent(conteneur_);
    Nomme(controle, nom);
    Deplace(controle, gauche, haut, largeur, hauteur);
    // A frame paints its own background, as the designs' frames do: one shown over other controls
    // (a detail frame over its list, a panel over buttons) hides them instead of letting them show.
    if (qobject_cast<QGroupBox*>(controle)) controle->setAutoFillBackground(true);
    if (!legende.isEmpty()) Legende(controle, legende);
    if (police) AppliquePolice(controle, *police);
    return controle;
}

void Forme::Deplace(QWidget* controle, int gauche, int haut, int largeur, int hauteur) {
    controle->setGeometry(RectPixels(gauche, haut, largeur, hauteur));
}

void Forme::Nomme(QObject* objet, QAnyStringView nom) {
    objet->setObjectName(nom.toString());
}

// The first matching type decides. Menus come before the window case because a menu is itself a
// popup window and would get a window title instead. A null object, or a plain child widget of
// another type, is left unchanged.
void Forme::Legende(QObject* objet, const QString& texte) {
    if (auto* m = qobject_cast<QMenu*>(objet))
        m->setTitle(texte);
    else if (auto* a = qobject_cast<QAction*>(objet))
        a->setText(texte);
    else if (auto* b = qobject_cast<QAbstractButton*>(objet))
        b->setText(texte);
    else if (auto* l = qobject_cast<QLabel*>(objet))
        l->setText(texte);
    else if (auto* g = qobject_cast<QGroupBox*>(objet))
        g->setTitle(texte);
    else if (auto* e = qobject_cast<QLineEdit*>(objet))
        e->setText(texte);
    else if (auto* t = qobject_cast<QPlainTextEdit*>(objet))
        t->setPlainText(texte);
    else if (auto* t = qobject_cast<QTextEdit*>(objet))
        t->setPlainText(texte);
    else if (auto* w = qobject_cast<QWidget*>(objet); w && w->isWindow())
        w->setWindowTitle(texte);
}

// Must test the same types in the same order as the setter, so that a caption reads back from
// where it was written; other objects give an empty string.
QString Forme::Legende(const QObject* objet) {
    if (auto* m = qobject_cast<const QMenu*>(objet)) return m->title();
    if (auto* a = qobject_cast<const QAction*>(objet)) return a->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(objet)) return b->text();
    if (auto* l = qobject_cast<const QLabel*>(objet)) return l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(objet)) return g->title();
    if (auto* e = qobject_cast<const QLineEdit*>(objet)) return e->text();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(objet)) return t->toPlainText();
    if (auto* t = qobject_cast<const QTextEdit*>(objet)) return t->toPlainText();
    if (auto* w = qobject_cast<const QWidget*>(objet); w && w->isWindow()) return w->windowTitle();
    return {};
}

void Forme::AppliquePolice(QWidget* controle, const Police& police) {
    controle->setFont(PoliceQt(police, controle->font()));
}

} // namespace ui
