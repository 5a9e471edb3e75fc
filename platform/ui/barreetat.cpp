/*
 * Holds labels in a status bar and keeps the bar fitted to its parent. The constructor puts an
 * event filter on the parent, and each resize seen there leads to EnBas.
 */
#include "platform/ui/barreetat.h"

#include "platform/ui/forme.h"

#include <QEvent>
#include <QLabel>
#include <QMainWindow>

namespace ui {

BarreEtat::BarreEtat(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    if (parent) parent->installEventFilter(this);
}

QLabel* BarreEtat::AjoutePanneau(QAnyStringView nom, int largeurMini, int etirement) {
    auto* l = new QLabel(this);
    Forme::Nomme(l, nom);
    if (largeurMini > 0) l->setMinimumWidth(Pixels(largeurMini));
    addWidget(l, etirement);
    panneaux_.push_back(l);
    return l;
}

QLabel* BarreEtat::Panneau(int index) const {
    // Index 1 reads panneaux_[0]; 0 or Panneaux() + 1 gives nullptr, which SetTexte ignores and
    // Texte turns into an empty string.
    return index >= 1 && index <= Panneaux() ? panneaux_[static_cast<size_t>(index - 1)] : nullptr;
}

void BarreEtat::SetTexte(int index, const QString& texte) {
    if (QLabel* l = Panneau(index)) l->setText(texte);
}

QString BarreEtat::Texte(int index) const {
    const QLabel* l = Panneau(index);
    return l ? l->text() : QString();
}

void BarreEtat::EnBas() {
    QWidget* p = parentWidget();
    if (!p) return;
    if (qobject_cast<QMainWindow*>(p)) return; // the main window's layout places its status bar
    setGeometry(0, p->height() - height(), p->width(), height());
}

bool BarreEtat::eventFilter(QObject* o, QEvent* e) {
    if (o == parentWidget() && e->type() == QEvent::Resize) EnBas();
    // The event is passed on after the move, so the parent still handles its own resize.
    return QStatusBar::eventFilter(o, e);
}

} // namespace ui
