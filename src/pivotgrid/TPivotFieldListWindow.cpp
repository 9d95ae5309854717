/*
 * Provides a tool window listing the definition's fields that are not shown on the grid, so they
 * can be dragged onto it. Its list box keeps Qt's own dragging off and instead watches for a left
 * press on an item that moves past the drag distance, then hands the drag to the grid and forwards
 * later moves, the left release and Escape to it while the grid reports a drag in progress. Each
 * item carries its field index and column name in user roles; Refresh rebuilds the items from a
 * definition and keeps the current item by column name, and FieldItemRect finds an item's
 * rectangle from that name.
 */
#include "pivotgrid/TPivotFieldListWindow.h"

#include "pivotgrid/TPivotGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace orv::pivotgrid {

namespace {

constexpr int FieldRole = Qt::UserRole + 1;      // index into the definition's fields
constexpr int ColumnNameRole = Qt::UserRole + 2; // the bound column

// The list hands a drag of one of its fields to the grid, which knows where fields can go.
class TFieldListBox : public QListWidget {
public:
    TFieldListBox(TPivotGrid* grid, QWidget* parent) : QListWidget(parent), grid_(grid) {
        setSelectionMode(QAbstractItemView::SingleSelection);
        // Qt's built-in drag is switched off so that the grid's own field drag is the only one.
        setDragEnabled(false);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // The base class runs first so the press still selects; the pressed field is cleared so
        // that a press off the items or with another button never starts a drag.
        QListWidget::mousePressEvent(event);
        pressedField_ = -1;
        if (event->button() != Qt::LeftButton)
            return;
        if (const QListWidgetItem* item = itemAt(event->position().toPoint())) {
            pressedField_ = item->data(FieldRole).toInt();
            pressGlobal_ = event->globalPosition().toPoint();
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        const QPoint global = event->globalPosition().toPoint();
        // Once the grid runs a drag, moves go to it and the list's own handling is skipped.
        if (grid_->IsDraggingField()) {
            grid_->MoveFieldDrag(global);
            return;
        }
        // A drag begins only from a press on an item, with the left button still held and the
        // pointer past the platform's drag distance.
        if (pressedField_ >= 0 && (event->buttons() & Qt::LeftButton) &&
            (global - pressGlobal_).manhattanLength() >= QApplication::startDragDistance()) {
            grid_->BeginFieldDrag(pressedField_, global);
            return;
        }
        QListWidget::mouseMoveEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        pressedField_ = -1;
        // A left release during a drag drops the field at the release point; any other release is
        // handled by the list.
        if (grid_->IsDraggingField() && event->button() == Qt::LeftButton) {
            grid_->FinishFieldDrag(event->globalPosition().toPoint());
            return;
        }
        QListWidget::mouseReleaseEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        // Escape cancels only a running drag; otherwise it keeps the list's usual key handling.
        if (event->key() == Qt::Key_Escape && grid_->IsDraggingField()) {
            grid_->CancelFieldDrag();
            return;
        }
        QListWidget::keyPressEvent(event);
    }

private:
    TPivotGrid* grid_;
    int pressedField_ = -1;
    QPoint pressGlobal_;
};

} // namespace

TPivotFieldListWindow::TPivotFieldListWindow(TPivotGrid* grid)
    : QWidget(grid, Qt::Tool), list_(new TFieldListBox(grid, this)) {
    setWindowTitle(tr("Field List"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(list_);
    resize(180, 300);
}

void TPivotFieldListWindow::Refresh(const pivot::TPivotDefinition& definition) {
    // The current item is remembered by column name because clear() deletes every item and field
    // indices can differ in the new definition.
    const QString current =
        list_->currentItem() ? list_->currentItem()->data(ColumnNameRole).toString() : QString();
    list_->clear();
    for (std::size_t i = 0; i < definition.fields.size(); ++i) {
        const auto& field = definition.fields[i];
        // Fields already visible on the grid are left out of the list.
        if (field.visible)
            continue;
        auto* item = new QListWidgetItem(QString::fromStdString(field.DisplayCaption()), list_);
        item->setData(FieldRole, static_cast<int>(i));
        item->setData(ColumnNameRole, QString::fromStdString(field.columnName));
        if (item->data(ColumnNameRole).toString() == current)
            list_->setCurrentItem(item);
    }
}

QRect TPivotFieldListWindow::FieldItemRect(std::string_view columnName) const {
    // The string_view is converted with its explicit length since it need not end with a
    // terminator.
    const QString name = QString::fromUtf8(columnName.data(), static_cast<int>(columnName.size()));
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        if (item->data(ColumnNameRole).toString() == name)
            return list_->visualItemRect(item);
    }
    // An empty rectangle means the column is not in the list, for instance because its field is
    // visible.
    return {};
}

} // namespace orv::pivotgrid
