#pragma once
// The editable combo box of the data windows (a list with an edit field): its handler runs once
// for each choice of the user, a pick from its list or, when the window asks for it, Enter in its
// field.
//
// Qt's editable box also reports as a pick (`activated`) the item that its typed text names
// whenever it loses the focus: to a message box, to the list it opens, or to the next control
// when the handler hides or disables it while it has the focus. That is no choice, and the box
// never reports it. A choice made while the handler of the last one still runs is dropped.
#include <QComboBox>
#include <functional>

class QFocusEvent;
class QKeyEvent;

namespace ui {

class ListeSaisie : public QComboBox {
public:
    explicit ListeSaisie(QWidget* parent = nullptr);
    std::function<void()> Choix;    // the user's choice
    std::function<void()> DropDown; // run before the list opens (a search on the typed text)
    bool EntreeChoisit = false;     // Enter in the edit field is a choice of the typed text
    // Choix, unless it is running already: the paths of the window to the same choice.
    void Choisit();
    void showPopup() override;

protected:
    bool eventFilter(QObject* objet, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool entree(QKeyEvent* e);
    bool enCours_ = false;
    bool perteFocus_ = false;
};

} // namespace ui
