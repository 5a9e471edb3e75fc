#pragma once

#include <QElapsedTimer>

namespace ui {

// The pace of a progress display: due on the first and the last item, and at most every 50 ms
// between, since each change repaints at once and a run of thousands of items would mostly paint.
class Cadence {
public:
    bool due(long fait, long total) {
        constexpr qint64 kPeriodeMs = 50;
        if (dernier_.isValid() && fait < total && dernier_.elapsed() < kPeriodeMs) return false;
        dernier_.start();
        return true;
    }

private:
    QElapsedTimer dernier_;
};

} // namespace ui
