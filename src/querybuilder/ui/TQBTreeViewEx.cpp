/*
 * A pop-up tree that turns Enter and double clicks into Chosen, Escape into Cancelled, and any
 * hiding into Closed; the owner then reads the choice through SelectedField.
 */
#include "querybuilder/ui/TQBTreeViewEx.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace orv::qb::ui {

TQBTreeViewEx::TQBTreeViewEx(QWidget* parent) : QTreeWidget(parent) {
    // As a Qt::Popup it closes on a click outside it, and that hide reaches hideEvent and so emits
    // Closed.
    setWindowFlags(Qt::Popup);
    setFrameShape(QFrame::NoFrame);
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
    setRootIsDecorated(true);
    hide();
}

bool TQBTreeViewEx::SelectedField(QString& key, QString& field) const {
    const QTreeWidgetItem* item = currentItem();
    // Only an item with a parent, a field under a window node, counts; the parent's text is
    // returned as the key.
    if (!item || !item->parent() || !item->isSelected())
        return false;
    key = item->parent()->text(0);
    field = item->text(0);
    return true;
}

void TQBTreeViewEx::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter emits Chosen whatever is current; the receiver learns through SelectedField
        // whether a field is chosen.
        Q_EMIT Chosen();
        return;
    case Qt::Key_Escape:
        Q_EMIT Cancelled();
        return;
    default:
        QTreeWidget::keyPressEvent(event);
    }
}

void TQBTreeViewEx::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    // Only a double click on an item emits Chosen, after the base class has handled it; a click on
    // empty space does nothing.
    if (itemAt(event->position().toPoint()))
        Q_EMIT Chosen();
}

void TQBTreeViewEx::hideEvent(QHideEvent* event) {
    QTreeWidget::hideEvent(event);
    // Closed is emitted on every hide, including one that follows Chosen or Cancelled.
    Q_EMIT Closed();
}

} // namespace orv::qb::ui
