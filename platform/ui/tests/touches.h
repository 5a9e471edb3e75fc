#pragma once
// For the window tests: a text typed at a control key by key as the user types it (the key of
// each character, upper case for letters), then a last key such as Enter.
#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>
#include <optional>

namespace ui::test {

inline void Touches(QWidget* cible, const QString& texte, std::optional<Qt::Key> fin = std::nullopt) {
    for (const QChar c : texte) {
        QKeyEvent e(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(cible, &e);
    }
    if (!fin) return;
    QKeyEvent e(QEvent::KeyPress, *fin, Qt::NoModifier);
    QApplication::sendEvent(cible, &e);
}

} // namespace ui::test
