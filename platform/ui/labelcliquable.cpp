/*
 * Reports any mouse button's release as a click, after QLabel's own handling.
 */
#include "platform/ui/labelcliquable.h"

namespace ui {

void LabelCliquable::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    emit clicked();
}

} // namespace ui
