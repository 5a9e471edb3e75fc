#pragma once
// A command button whose caption wraps at word boundaries over as many lines as its height
// allows, as the command buttons of the windows were designed for: "Contrôle Affectation" on a
// button narrower than the words side by side stands on two lines instead of being cut.
#include <QPushButton>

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

} // namespace ui
