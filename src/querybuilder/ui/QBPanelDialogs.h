#pragma once

#include <QString>

class QWidget;

// The question and error boxes of the builder's panels.
namespace orv::qb::ui {

// Asks a Yes/No question titled "Confirmation"; only Yes confirms (Escape and closing the box
// keep what was to be deleted).
bool ConfirmDeletion(QWidget* parent, const QString& question);
// Shows an error the way the application shows errors.
void ShowPanelError(QWidget* parent, const QString& message);

} // namespace orv::qb::ui
