#pragma once

#include <QLabel>

namespace orv::qb::ui {

// The canvas's hint: a small tool-tip window at most 200 pixels wide.
class TQBHintWindow : public QLabel {
    Q_OBJECT
public:
    explicit TQBHintWindow(QWidget* parent);
    // Shows text with its top-left at a global position.
    void ShowAt(const QString& text, QPoint globalTopLeft);
};

} // namespace orv::qb::ui
