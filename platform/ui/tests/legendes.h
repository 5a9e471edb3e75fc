#pragma once
// The captions a window cuts on screen: labels, buttons, boxes and frame titles whose text does
// not fit the place the window gives it, in the font the window draws it with; controls drawn
// over a neighbour; grid headings cut by their column and grids cut by their parent; apart, the
// controls that a frame's top line runs through. For the
// window tests: each window shows its captions whole and its controls apart.
#include "platform/ui/bouton.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <optional>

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

inline QString Designe(const QWidget* c, const QString& texte) {
    return c->objectName() + QStringLiteral(" « ") + TexteAffiche(texte) + QStringLiteral(" »");
}

// Names (with their captions) of the controls whose caption is cut.
inline QStringList CaptionsCoupees(const QWidget* fenetre, const QList<const QWidget*>& donnees) {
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
        } else if (const auto* o = dynamic_cast<const BoutonOption*>(c)) {
            if (o->text().isEmpty() || o->LegendeTient()) continue;
            texte = o->text();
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
            if (l->text().isEmpty() || Qt::mightBeRichText(l->text())) continue;
            texte = l->text();
            place = l->contentsRect().width() - 2 * l->margin() - 2 * std::max(0, l->indent());
            if (l->wordWrap()) {
                // A wrapped label is cut when its lines need more height than it has, or when
                // a line cannot break within its width (a word wider than the label).
                QString affiche = TexteAffiche(texte);
                affiche.replace(QLatin1Char('\n'), QChar::LineSeparator);
                QTextLayout mise(affiche, l->font());
                QTextOption option(l->alignment());
                option.setWrapMode(QTextOption::WordWrap);
                mise.setTextOption(option);
                mise.beginLayout();
                bool deborde = false;
                for (QTextLine ligne = mise.createLine(); ligne.isValid(); ligne = mise.createLine()) {
                    ligne.setLineWidth(place);
                    deborde = deborde || ligne.naturalTextWidth() > place;
                }
                mise.endLayout();
                if (deborde || l->heightForWidth(l->width()) > l->height()) coupees << Designe(c, texte);
                continue;
            }
        } else if (const auto* g = qobject_cast<const QGroupBox*>(c)) {
            if (g->title().isEmpty()) continue;
            texte = g->title();
            place = g->width() - 2 * g->fontMetrics().horizontalAdvance(QLatin1Char(' ')) - 4;
        } else {
            continue;
        }
        if (dynamic_cast<const BoutonCommande*>(c) || LargeurTexte(c, texte) > place)
            coupees << Designe(c, texte);
    }
    return coupees;
}

// A control of the window's own (Forme names them all), not a part of a composite control such
// as a combo's box or a grid's heading.
inline bool ControleDeFenetre(const QWidget* c, const QWidget* fenetre) {
    if (c->objectName().isEmpty() || c->objectName().startsWith(QLatin1String("qt_"))) return false;
    for (const QWidget* p = c->parentWidget(); p && p != fenetre; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QLineEdit*>(p) ||
            qobject_cast<const QTabBar*>(p))
            return false;
    return true;
}

inline bool EstCadre(const QWidget* c) {
    if (qobject_cast<const QGroupBox*>(c)) return true;
    const auto* f = qobject_cast<const QFrame*>(c);
    return f && !qobject_cast<const QLabel*>(f) && !qobject_cast<const QAbstractScrollArea*>(f) &&
           f->frameShape() != QFrame::NoFrame;
}

// The part of a control that is drawn, in its parent's coordinates: a label or a box without
// background draws only its text (and square), so the rest of its place may lie under a
// neighbour; empty when the control draws nothing or is not one of the controls compared.
inline std::optional<QRect> PartieDessinee(const QWidget* c) {
    QRect r;
    if (const auto* l = qobject_cast<const QLabel*>(c)) {
        if (l->frameShape() != QFrame::NoFrame || l->autoFillBackground() || !l->pixmap().isNull()) {
            r = l->geometry();
        } else {
            if (l->text().isEmpty()) return std::nullopt;
            const int drapeaux = int(l->alignment()) | (l->wordWrap() ? int(Qt::TextWordWrap) : 0);
            const QString texte = Qt::mightBeRichText(l->text()) ? l->text() : TexteAffiche(l->text());
            r = l->fontMetrics()
                    .boundingRect(l->contentsRect(), drapeaux, texte)
                    .intersected(l->contentsRect());
            r.translate(l->pos());
        }
    } else if (qobject_cast<const QCheckBox*>(c) || qobject_cast<const QRadioButton*>(c)) {
        const auto* b = static_cast<const QAbstractButton*>(c);
        const bool radio = qobject_cast<const QRadioButton*>(c);
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        const QRect carre = b->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, b);
        QRect contenu = b->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, b);
        // A caption that fits keeps a few pixels to its right: a screen that draws it a little
        // wider must not run it into the next control.
        const int texte = LargeurTexte(b, b->text());
        if (b->text().isEmpty())
            contenu = QRect();
        else if (texte <= contenu.width())
            contenu.setWidth(texte + 4);
        r = carre.united(contenu).translated(b->pos());
    } else if (qobject_cast<const QAbstractButton*>(c) || qobject_cast<const QLineEdit*>(c) ||
               qobject_cast<const QComboBox*>(c) || qobject_cast<const QAbstractSpinBox*>(c) ||
               qobject_cast<const QPlainTextEdit*>(c) || qobject_cast<const QTextEdit*>(c) || EstCadre(c)) {
        r = c->geometry();
    } else {
        return std::nullopt;
    }
    if (const QWidget* p = c->parentWidget()) r = r.intersected(p->rect());
    if (r.isEmpty()) return std::nullopt;
    return r;
}

// Pairs of neighbours (controls of one parent) drawn over each other. A frame holds its own
// controls as children, so they are never its neighbours. A frame laid over a third or more of a
// neighbour covers it on purpose (an editing frame shown over a list, a choice over the commands
// it replaces); one whose edge runs over a neighbour's edge overlaps it.
inline QStringList Chevauchements(const QWidget* fenetre) {
    struct Place {
        const QWidget* controle;
        QRect rect;
    };
    std::vector<Place> places;
    for (const QWidget* c : fenetre->findChildren<QWidget*>()) {
        if (!c->isVisibleTo(fenetre) || !ControleDeFenetre(c, fenetre)) continue;
        if (const std::optional<QRect> r = PartieDessinee(c)) places.push_back({c, *r});
    }
    QStringList chevauchements;
    for (std::size_t i = 0; i < places.size(); ++i)
        for (std::size_t j = i + 1; j < places.size(); ++j) {
            const Place& a = places[i];
            const Place& b = places[j];
            if (a.controle->parentWidget() != b.controle->parentWidget() || !a.rect.intersects(b.rect))
                continue;
            // The designs' twips round to pixels: controls laid edge to edge may share one row or
            // column of pixels, which hides nothing.
            const QRect commun = a.rect.intersected(b.rect);
            if (commun.width() <= 1 || commun.height() <= 1) continue;
            const bool cadreA = EstCadre(a.controle), cadreB = EstCadre(b.controle);
            const auto aire = [](const QRect& r) { return qint64(r.width()) * r.height(); };
            if ((cadreA || cadreB) && 3 * aire(commun) >= std::min(aire(a.rect), aire(b.rect))) continue;
            chevauchements << a.controle->objectName() + QStringLiteral(" sur ") + b.controle->objectName();
        }
    return chevauchements;
}

// Grid headings cut by their column, and grids reaching past the right or bottom edge of their
// parent or of a frame above it, where their scroll bars stand; a grid set wholly outside (kept
// out of sight until its frame widens) is not cut.
inline QStringList GrillesCoupees(const QWidget* fenetre, const QList<const QWidget*>& donnees) {
    QStringList coupees;
    for (const QAbstractItemView* g : fenetre->findChildren<QAbstractItemView*>()) {
        if (donnees.contains(g) || !g->isVisibleTo(fenetre) || !ControleDeFenetre(g, fenetre)) continue;
        for (const QWidget* p = g->parentWidget(); p; p = p == fenetre ? nullptr : p->parentWidget()) {
            const QRect r(g->mapTo(p, QPoint(0, 0)), g->size());
            if (!r.intersects(p->rect())) break;
            if (r.right() > p->rect().right() || r.bottom() > p->rect().bottom()) {
                coupees << g->objectName() + QStringLiteral(" coupée par ") + p->objectName();
                break;
            }
        }
        const auto* t = qobject_cast<const QTableView*>(g);
        if (!t || !t->model() || t->horizontalHeader()->isHidden()) continue;
        const QHeaderView* h = t->horizontalHeader();
        const int marges = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        for (int col = 0; col < t->model()->columnCount(); ++col) {
            if (h->isSectionHidden(col) || h->sectionSize(col) <= 0) continue;
            const QString texte = t->model()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
            if (texte.isEmpty()) continue;
            int largeur = 0;
            for (const QString& ligne : texte.split(QLatin1Char('\n')))
                largeur = std::max(largeur, h->fontMetrics().horizontalAdvance(ligne.trimmed()));
            if (largeur + marges > h->sectionSize(col))
                coupees << g->objectName() + QStringLiteral(" colonne ") + QString::number(col) +
                               QStringLiteral(" « ") + texte.simplified() + QStringLiteral(" »");
        }
    }
    return coupees;
}

// Controls that a frame's top line runs through: set too high in a titled frame, under its title,
// where the line is drawn over them.
inline QStringList CoupesParLeurCadre(const QWidget* fenetre) {
    QStringList coupees;
    for (const QWidget* c : fenetre->findChildren<QWidget*>()) {
        const auto* g = qobject_cast<const QGroupBox*>(c->parentWidget());
        if (!g || g->title().isEmpty() || !c->isVisibleTo(fenetre) || !ControleDeFenetre(c, fenetre))
            continue;
        // The frame drawn alone, read down its right part (past its title): the first row unlike
        // the background is its line, wherever the style draws it.
        QImage image(g->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        const_cast<QGroupBox*>(g)->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        const int x = std::max(0, g->width() - 6);
        int ligne = 0;
        while (ligne < image.height() && image.pixel(x, ligne) == image.pixel(x, 0)) ++ligne;
        if (const std::optional<QRect> r = PartieDessinee(c); r && r->top() <= ligne)
            coupees << c->objectName() + QStringLiteral(" coupée par ") + g->objectName();
    }
    return coupees;
}

// What a window shows badly: captions cut, controls over each other, grid headings cut, grids cut
// by their parent. `donnees` are controls that show data rather than a caption (a path, a count),
// which may be longer than their place: only their place counts.
// With VOLYRA_CAPTURES naming a folder, each window checked is also saved there as a picture
// (<object name>-<n>.png), to be looked at.
inline void Capture(const QWidget* fenetre) {
    const QString dossier = qEnvironmentVariable("VOLYRA_CAPTURES");
    if (dossier.isEmpty()) return;
    static int n = 0;
    const_cast<QWidget*>(fenetre)->grab().save(
        QDir(dossier).filePath(fenetre->objectName() + QLatin1Char('-') + QString::number(++n) + ".png"));
}

inline QStringList LegendesCoupees(const QWidget* fenetre, const QList<const QWidget*>& donnees = {}) {
    Capture(fenetre);
    return CaptionsCoupees(fenetre, donnees) + Chevauchements(fenetre) + GrillesCoupees(fenetre, donnees);
}

} // namespace ui::test
