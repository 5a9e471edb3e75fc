#pragma once
// The window a box or dialog is shown from, for the dialogs of the program.
#include <QPointer>

class QWidget;

namespace ui {

// The window a box or dialog is shown from (the active window, else `owner`) and the control that
// has the focus there. The box belongs to that window rather than to the main window: when it
// closes (this going out of scope), the window the user works in is in front again with its focus
// back, instead of the main window coming over it and taking the next click.
class Appelant {
public:
    explicit Appelant(QWidget* owner);
    ~Appelant();
    Appelant(const Appelant&) = delete;
    Appelant& operator=(const Appelant&) = delete;
    QWidget* Fenetre() const;

private:
    static bool utilisable(const QWidget* w);
    QPointer<QWidget> fenetre_;
    QPointer<QWidget> focus_;
};

} // namespace ui
