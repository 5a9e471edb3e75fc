/*
 * Draws push buttons, check boxes and radio buttons with wrapped captions. Painting and the fit
 * test take the same rectangle from the style and the same text flags, so LegendeTient answers for
 * the text as paintEvent lays it out. A change to either must go through ZoneLegende or drapeaux
 * to keep the two in step.
 */
#include "platform/ui/bouton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <type_traits>

namespace ui {

namespace {

// A caption wrapped at words, its shortcut letter underlined when the style shows shortcuts.
int drapeauxLegende(const QWidget* w, int alignement) {
    QStyleOption option;
    option.initFrom(w);
    const bool souligne = w->style()->styleHint(QStyle::SH_UnderlineShortcut, &option, w);
    return alignement | Qt::TextWordWrap | (souligne ? Qt::TextShowMnemonic : Qt::TextHideMnemonic);
}

// boundingRect lays the text out in the zone's width but may return a rectangle larger than the
// zone. Three lines of 15 pixels need 45, so a zone 40 high does not contain them and the answer
// is false.
bool tient(const QWidget* w, const QRect& zone, int drapeaux, const QString& texte) {
    return zone.contains(w->fontMetrics().boundingRect(zone, drapeaux, texte));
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
    // The caption is copied first, then cleared from the option, or the style would draw it a
    // second time under the wrapped one.
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);
    p.drawItemText(ZoneLegende(), drapeaux(), palette(), isEnabled(), legende, QPalette::ButtonText);
}

template <class Base> int LegendeEnLignes<Base>::drapeaux() const {
    constexpr bool option = std::is_same_v<Base, QRadioButton>;
    return drapeauxLegende(this, Qt::AlignLeft | Qt::AlignVCenter) | (option ? Qt::TextWrapAnywhere : 0);
}

template <class Base> QRect LegendeEnLignes<Base>::ZoneLegende() const {
    QStyleOptionButton option;
    this->initStyleOption(&option);
    return this->style()->subElementRect(std::is_same_v<Base, QRadioButton> ? QStyle::SE_RadioButtonContents
                                                                            : QStyle::SE_CheckBoxContents,
                                         &option, this);
}

template <class Base> bool LegendeEnLignes<Base>::LegendeTient() const {
    return tient(this, ZoneLegende(), drapeaux(), this->text());
}

template <class Base> bool LegendeEnLignes<Base>::hitButton(const QPoint& pos) const {
    return this->rect().contains(pos);
}

template <class Base> void LegendeEnLignes<Base>::paintEvent(QPaintEvent*) {
    constexpr bool option = std::is_same_v<Base, QRadioButton>;
    QStylePainter p(this);
    QStyleOptionButton o;
    this->initStyleOption(&o);
    // The full option is needed to find the indicator; its rect is then narrowed to that place,
    // because drawPrimitive fills the rect it is given.
    o.rect = this->style()->subElementRect(
        option ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &o, this);
    p.drawPrimitive(option ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, o);
    const QRect zone = ZoneLegende();
    p.drawItemText(zone, drapeaux(), this->palette(), this->isEnabled(), this->text(), QPalette::WindowText);
    if (this->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame follows the wrapped text, one pixel wider on each side: a text at x 20,
        // 60 wide, gets a frame at x 19, 62 wide. The intersection keeps it inside the control
        // when the caption overflows.
        focus.rect = this->fontMetrics().boundingRect(zone, drapeaux(), this->text()).adjusted(-1, 0, 1, 0) &
                     this->rect();
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

// The header declares these two instantiations extern, so they must be made here, where the member
// bodies are visible; another Base would need its own pair of lines.
template class LegendeEnLignes<QCheckBox>;
template class LegendeEnLignes<QRadioButton>;

} // namespace ui
