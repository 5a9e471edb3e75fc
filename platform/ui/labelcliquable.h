#pragma once
// A label that reports its clicks, as the labels of the designs that open a file dialog.
#include <QLabel>

namespace ui {

class LabelCliquable : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace ui
