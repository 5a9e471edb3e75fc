#pragma once
// For the window tests: the events of the window system handled until a condition holds (a
// window activated, a focus given back), at most two seconds.
#include <QApplication>
#include <QElapsedTimer>
#include <functional>

namespace ui::test {

inline bool Attend(const std::function<bool()>& fait) {
    QElapsedTimer t;
    t.start();
    while (!fait() && t.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return fait();
}

} // namespace ui::test
