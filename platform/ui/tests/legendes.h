#pragma once
// The captions a window cuts on screen: labels, buttons, boxes and frame titles whose text does
// not fit the place the window gives it, in the font the window draws it with. For the window
// tests: each window shows its captions whole.
#include "platform/ui/bouton.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>

namespace ui::test {

// The text as drawn: "&&" is one "&", a lone "&" marks the shortcut and is not drawn.
inline QString TexteAffiche(const QString& legende) {
    QString out;
    for (qsizetype i = 0; i < legende.size(); ++i) {
        if (legende[i] == QLatin1Char('&') && i + 1 < legende.size()) ++i;
        out += legende[i];
    }
    return out;
}

inline int LargeurTexte(const QWidget* w, const QString& texte) {
    int largeur = 0;
    for (const QString& ligne : TexteAffiche(texte).split(QLatin1Char('\n')))
        largeur = std::max(largeur, w->fontMetrics().horizontalAdvance(ligne));
    return largeur;
}

// Names (with their captions) of the controls whose caption is cut; `donnees` are controls that
// show data rather than a caption (a path, a count), which may be longer than their place.
inline QStringList LegendesCoupees(const QWidget* fenetre, const QList<const QWidget*>& donnees = {}) {
    QStringList coupees;
    for (const QWidget* c : fenetre->findChildren<QWidget*>()) {
        if (donnees.contains(c) || !c->isVisibleTo(fenetre)) continue;
        QString texte;
        int place = 0;
        if (const auto* b = dynamic_cast<const BoutonCommande*>(c)) {
            if (b->text().isEmpty() || b->LegendeTient()) continue;
            texte = b->text();
        } else if (const auto* k = dynamic_cast<const CaseACocher*>(c)) {
            if (k->text().isEmpty() || k->LegendeTient()) continue;
            texte = k->text();
        } else if (const auto* b = qobject_cast<const QAbstractButton*>(c)) {
            if (b->text().isEmpty()) continue;
            QStyleOptionButton option;
            option.initFrom(b);
            option.text = b->text();
            option.icon = b->icon();
            option.iconSize = b->iconSize();
            const QStyle::SubElement contenu =
                qobject_cast<const QRadioButton*>(b)  ? QStyle::SE_RadioButtonContents
                : qobject_cast<const QCheckBox*>(b)   ? QStyle::SE_CheckBoxContents
                : qobject_cast<const QPushButton*>(b) ? QStyle::SE_PushButtonContents
                                                      : QStyle::SE_PushButtonContents;
            texte = b->text();
            place = b->style()->subElementRect(contenu, &option, b).width();
            if (!b->icon().isNull()) place -= b->iconSize().width();
        } else if (const auto* l = qobject_cast<const QLabel*>(c)) {
            if (l->text().isEmpty() || l->wordWrap() || Qt::mightBeRichText(l->text())) continue;
            texte = l->text();
            place = l->contentsRect().width() - 2 * l->margin() - 2 * std::max(0, l->indent());
        } else if (const auto* g = qobject_cast<const QGroupBox*>(c)) {
            if (g->title().isEmpty()) continue;
            texte = g->title();
            place = g->width() - 2 * g->fontMetrics().horizontalAdvance(QLatin1Char(' ')) - 4;
        } else {
            continue;
        }
        if (dynamic_cast<const BoutonCommande*>(c) || LargeurTexte(c, texte) > place)
            coupees << c->objectName() + QStringLiteral(" « ") + TexteAffiche(texte) + QStringLiteral(" »");
    }
    return coupees;
}

} // namespace ui::test
