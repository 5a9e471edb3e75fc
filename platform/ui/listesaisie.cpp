#include "platform/ui/listesaisie.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace ui {

ListeSaisie::ListeSaisie(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The keys reach the box (its field's focus proxy); a key sent to the field itself is seen here.
    lineEdit()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, [this] {
        if (!perteFocus_) Choisit();
    });
}

void ListeSaisie::Choisit() {
    if (enCours_ || !Choix) return;
    const QScopedValueRollback garde(enCours_, true);
    Choix();
}

void ListeSaisie::showPopup() {
    if (DropDown) DropDown();
    QComboBox::showPopup();
}

bool ListeSaisie::entree(QKeyEvent* e) {
    if (!EntreeChoisit || (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)) return false;
    // Taken here: the field's own Enter would report the item it names as a pick as well.
    e->accept();
    Choisit();
    return true;
}

bool ListeSaisie::eventFilter(QObject* objet, QEvent* e) {
    if (objet == lineEdit() && e->type() == QEvent::KeyPress && entree(static_cast<QKeyEvent*>(e)))
        return true;
    return QComboBox::eventFilter(objet, e);
}

void ListeSaisie::keyPressEvent(QKeyEvent* e) {
    if (!entree(e)) QComboBox::keyPressEvent(e);
}

void ListeSaisie::focusOutEvent(QFocusEvent* e) {
    const QScopedValueRollback perte(perteFocus_, true);
    QComboBox::focusOutEvent(e);
}

} // namespace ui
