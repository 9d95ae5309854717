#pragma once

#include <QTreeWidget>

namespace orv::qb::ui {

// The field tree of the criteria panels: one node per table window with its fields below,
// read-only and sorted, shown as a pop-up under the in-place editor.
class TQBTreeViewEx : public QTreeWidget {
    Q_OBJECT
public:
    explicit TQBTreeViewEx(QWidget* parent);
    // The selected field as "window key" and "field", or false when a table node or
    // nothing is selected.
    bool SelectedField(QString& key, QString& field) const;

Q_SIGNALS:
    // Enter or a double click on a node.
    void Chosen();
    void Cancelled();
    // The tree was closed some other way (a click outside it).
    void Closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

} // namespace orv::qb::ui
