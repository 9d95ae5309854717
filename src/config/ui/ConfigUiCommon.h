#pragma once
// Small pieces the configuration dialogs share.

#include <QString>

class QWidget;

namespace orv::config::ui {

// The standard error box (error icon, the message, OK) over the given window.
void ShowConfigError(QWidget* parent, const QString& message);

} // namespace orv::config::ui
