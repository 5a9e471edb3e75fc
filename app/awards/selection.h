#pragma once
// The selected cells of a grid as its clip text (cells separated by tabs, rows by carriage
// returns), for Ctrl+C in the points table and the competition's detail grid.
#include <QString>

namespace ui {
class GrilleFlex;
}

namespace VolyraAwards {
QString TexteSelection(const ui::GrilleFlex* g);
}
