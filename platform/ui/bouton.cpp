#include "platform/ui/bouton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace ui {

namespace {

// A caption wrapped at words, its shortcut letter underlined when the style shows shortcuts.
int drapeauxLegende(const QWidget* w, int alignement) {
    QStyleOption option;
    option.initFrom(w);
    const bool souligne = w->style()->styleHint(QStyle::SH_UnderlineShortcut, &option, w);
    return alignement | Qt::TextWordWrap | (souligne ? Qt::TextShowMnemonic : Qt::TextHideMnemonic);
}

bool tient(const QWidget* w, const QRect& zone, int drapeaux, const QString& texte) {
    return zone.contains(w->fontMetrics().boundingRect(zone, drapeaux, texte));
}

// A check box or option button: its square or circle as the style draws it, the caption wrapped
// beside it, the focus around the caption.
void peintCase(QAbstractButton* b, QStyleOptionButton& option, QStyle::SubElement indicateur,
               QStyle::PrimitiveElement primitive, const QRect& zone, int drapeaux) {
    QStylePainter p(b);
    option.rect = b->style()->subElementRect(indicateur, &option, b);
    p.drawPrimitive(primitive, option);
    p.drawItemText(zone, drapeaux, b->palette(), b->isEnabled(), b->text(), QPalette::WindowText);
    if (b->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(b);
        focus.rect =
            b->fontMetrics().boundingRect(zone, drapeaux, b->text()).adjusted(-1, 0, 1, 0) & b->rect();
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace

int BoutonCommande::drapeaux() const {
    return drapeauxLegende(this, Qt::AlignCenter);
}

QRect BoutonCommande::ZoneLegende() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
}

bool BoutonCommande::LegendeTient() const {
    return tient(this, ZoneLegende(), drapeaux(), text());
}

void BoutonCommande::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The frame and the focus as the style draws them; the caption wrapped over them.
    const QString legende = option.text;
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);
    p.drawItemText(ZoneLegende(), drapeaux(), palette(), isEnabled(), legende, QPalette::ButtonText);
}

int CaseACocher::drapeaux() const {
    return drapeauxLegende(this, Qt::AlignLeft | Qt::AlignVCenter);
}

QRect CaseACocher::ZoneLegende() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
}

bool CaseACocher::LegendeTient() const {
    return tient(this, ZoneLegende(), drapeaux(), text());
}

bool CaseACocher::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

void CaseACocher::paintEvent(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    peintCase(this, option, QStyle::SE_CheckBoxIndicator, QStyle::PE_IndicatorCheckBox, ZoneLegende(),
              drapeaux());
}

int BoutonOption::drapeaux() const {
    return drapeauxLegende(this, Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextWrapAnywhere;
}

QRect BoutonOption::ZoneLegende() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
}

bool BoutonOption::LegendeTient() const {
    return tient(this, ZoneLegende(), drapeaux(), text());
}

bool BoutonOption::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

void BoutonOption::paintEvent(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    peintCase(this, option, QStyle::SE_RadioButtonIndicator, QStyle::PE_IndicatorRadioButton, ZoneLegende(),
              drapeaux());
}

} // namespace ui
