#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace orv::qb {
class TQBSelectParser;
}

namespace orv::qb::ui {

// The "Sorting" tab: the fields the query may be sorted by on the left, the ORDER BY list
// with each entry's direction on the right, buttons between and above them. Every command
// writes ORDER BY at once.
//
// ORDER BY entries that are no available field (an expression, a column number) are shown
// and kept as they are, so that editing the list never drops them.
class TQBOrderPanel : public QWidget {
    Q_OBJECT
public:
    // Raises "Invalid parent for OrderPanel" without a parent widget.
    explicit TQBOrderPanel(QWidget* parent);

    void SetParser(TQBSelectParser* parser) { FParser = parser; }
    // Empties both lists.
    void Clear();
    // Available fields through OnGetFields, sorted fields from ORDER BY.
    void RefreshFromModel();

    // The commands of the buttons and of double-clicks and drags in the lists.
    void Add();
    void AddAll();
    void Remove();
    void RemoveAll();
    void ToggleOrder();
    void MoveUp();
    void MoveDown();

    QListWidget& AvailableList() const { return *FAvailable; }
    QTreeWidget& SortedList() const { return *FSorted; }
    QToolButton& AddButton() const { return *FAdd; }
    QToolButton& AddAllButton() const { return *FAddAll; }
    QToolButton& RemoveButton() const { return *FRemove; }
    QToolButton& RemoveAllButton() const { return *FRemoveAll; }
    QPushButton& UpButton() const { return *FUp; }
    QPushButton& DownButton() const { return *FDown; }
    QPushButton& OrderButton() const { return *FOrder; }

    // Fills the list with the names the query may be sorted by (the builder's
    // SortableFields).
    std::function<void(std::vector<std::string>& fields)> OnGetFields;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A sorted entry's caption and whether it is descending.
    void AppendSorted(const QString& caption, bool descending);
    void WriteOrderBy();
    void UpdateButtons();
    void MoveSorted(int delta);

    TQBSelectParser* FParser = nullptr;
    QLabel* FLabel = nullptr;
    QListWidget* FAvailable = nullptr;
    QTreeWidget* FSorted = nullptr;
    QToolButton* FAdd = nullptr;
    QToolButton* FAddAll = nullptr;
    QToolButton* FRemove = nullptr;
    QToolButton* FRemoveAll = nullptr;
    QPushButton* FUp = nullptr;
    QPushButton* FDown = nullptr;
    QPushButton* FOrder = nullptr;
    // Dragging an entry from one list onto the other.
    QWidget* FDragSource = nullptr;
    QPoint FPressPoint;
    bool FDragging = false;
};

} // namespace orv::qb::ui
