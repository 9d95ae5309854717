/*
 * Shows configuration errors as a critical message box, titled with the application name, over the
 * parent's top-level window or the active window.
 */
#include "config/ui/ConfigUiCommon.h"

#include <QApplication>
#include <QMessageBox>

namespace orv::config::ui {

void ShowConfigError(QWidget* parent, const QString& message) {
    QMessageBox::critical(parent ? parent->window() : QApplication::activeWindow(),
                          QApplication::applicationName(), message, QMessageBox::Ok);
}

} // namespace orv::config::ui
