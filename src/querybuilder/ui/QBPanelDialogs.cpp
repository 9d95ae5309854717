/*
 * Modal Yes/No and error boxes for the panels, built on QMessageBox.
 */
#include "querybuilder/ui/QBPanelDialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace orv::qb::ui {

bool ConfirmDeletion(QWidget* parent, const QString& question) {
    QMessageBox box(QMessageBox::Question, "Confirmation", question,
                    QMessageBox::Yes | QMessageBox::No, parent);
    // Enter confirms and Escape maps to No, so only an explicit Yes returns true.
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void ShowPanelError(QWidget* parent, const QString& message) {
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), message);
}

} // namespace orv::qb::ui
