#pragma once
// A command button whose caption wraps at word boundaries over as many lines as its height
// allows, as the command buttons of the windows were designed for: "Contrôle Affectation" on a
// button narrower than the words side by side stands on two lines instead of being cut.
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

namespace ui {

class BoutonCommande : public QPushButton {
public:
    using QPushButton::QPushButton;

    // Where the caption is drawn, and whether the whole caption fits there.
    QRect ZoneLegende() const;
    bool LegendeTient() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int drapeaux() const;
};

// A check box or option button whose caption wraps over its height beside its square or circle.
// The whole control answers a click, its second line included.
template <class Base> class LegendeEnLignes : public Base {
public:
    using Base::Base;

    QRect ZoneLegende() const;
    bool LegendeTient() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    int drapeaux() const;
};
extern template class LegendeEnLignes<QCheckBox>;
extern template class LegendeEnLignes<QRadioButton>;

// A check box whose caption wraps at words: "Pour Word séparer les noms  des animaux" on a box
// two lines high stands on two lines beside its square.
class CaseACocher : public LegendeEnLignes<QCheckBox> {
public:
    using LegendeEnLignes<QCheckBox>::LegendeEnLignes;
};

// An option button whose caption wraps wherever a line is full, as the option that shows a
// database's path was designed for: a path has no blanks to wrap at.
class BoutonOption : public LegendeEnLignes<QRadioButton> {
public:
    using LegendeEnLignes<QRadioButton>::LegendeEnLignes;
};

} // namespace ui
