/*
 * Builds the sorting tab's two lists and its buttons, and keeps the parser's ORDER BY in step with
 * the right-hand list. RefreshFromModel fills the available list through OnGetFields, then moves
 * each ORDER BY entry out of it into the sorted list. Every command edits the lists, calls
 * WriteOrderBy to rewrite the whole ORDER BY from the sorted rows, and ends with UpdateButtons,
 * which enables only what applies to the current selection. Drags between the lists are tracked by
 * an event filter on both viewports and end in Add or Remove. A direction is kept only as the text
 * shown in the second column.
 */
#include "querybuilder/ui/TQBOrderPanel.h"

#include "querybuilder/QBStringUtils.h"
#include "querybuilder/TQBSelectParser.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <stdexcept>

namespace orv::qb::ui {

namespace {

// These texts are also the stored state: WriteOrderBy, ToggleOrder and UpdateButtons compare
// against DescendingText, so any other text counts as ascending.
const char* const AscendingText = "Ascending";
const char* const DescendingText = "Descending";
// The gap between the lists that holds the move buttons; resizeEvent halves the rest. For a width
// of 227, half is 100, the buttons stand at x 102 and the sorted list starts at 127.
constexpr int ButtonColumnWidth = 27;

// The images of the four move buttons: one or two arrow heads pointing right or left.
QIcon ArrowIcon(bool right, bool twice) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 128));
    const int heads = twice ? 2 : 1;
    for (int i = 0; i < heads; ++i) {
        // A single head spans x 5 to 11, centred in the 16-pixel image; two heads span 3 to 9 and
        // 8 to 14, overlapping by one pixel.
        const int x = (twice ? 3 : 5) + i * 5;
        const QPolygon head = right ? QPolygon({QPoint(x, 3), QPoint(x + 6, 8), QPoint(x, 13)})
                                    : QPolygon({QPoint(x + 6, 3), QPoint(x, 8), QPoint(x + 6, 13)});
        painter.drawPolygon(head);
    }
    return QIcon(pixmap);
}

// All four move buttons share this fixed 23 by 22 size, which resizeEvent relies on when it stacks
// them 25 pixels apart.
QToolButton* MoveButton(QWidget* parent, const char* name, const QString& hint, const QIcon& icon) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setToolTip(hint);
    button->setFixedSize(23, 22);
    return button;
}

} // namespace

TQBOrderPanel::TQBOrderPanel(QWidget* parent) : QWidget(parent) {
    // The throw comes before any child widget is created, so nothing is left half built.
    if (!parent)
        throw std::runtime_error("Invalid parent for OrderPanel");
    setObjectName("QBOrderPanel");
    FLabel = new QLabel("Output fields", this);
    FAvailable = new QListWidget(this);
    FAvailable->setObjectName("QBAvailableFields");
    FSorted = new QTreeWidget(this);
    FSorted->setObjectName("QBSortedFields");
    FSorted->setHeaderLabels({"Sorted fields", "Sort order"});
    FSorted->setRootIsDecorated(false);
    FSorted->setItemsExpandable(false);
    FSorted->setSelectionMode(QAbstractItemView::SingleSelection);
    FSorted->setSelectionBehavior(QAbstractItemView::SelectRows);
    FSorted->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FSorted->header()->setStretchLastSection(true);
    FAdd = MoveButton(this, "ADD", "Add the field to the sorted fields", ArrowIcon(true, false));
    FAddAll = MoveButton(this, "ADD_ALL", "Add all fields", ArrowIcon(true, true));
    FRemove = MoveButton(this, "REMOVE", "Remove the field from the sorted fields",
                         ArrowIcon(false, false));
    FRemoveAll = MoveButton(this, "REMOVE_ALL", "Remove all sorted fields", ArrowIcon(false, true));
    FUp = new QPushButton("Up", this);
    FUp->setObjectName("QBSortUp");
    FUp->setFixedSize(35, 20);
    FDown = new QPushButton("Down", this);
    FDown->setObjectName("QBSortDown");
    FDown->setFixedSize(35, 20);
    FOrder = new QPushButton("A..Z", this);
    FOrder->setObjectName("QBSortOrder");
    FOrder->setFixedSize(30, 20);
    // These buttons take focus by Tab only, so clicking one leaves keyboard focus on the list
    // whose selection it acts on.
    for (QPushButton* button : {FUp, FDown, FOrder})
        button->setFocusPolicy(Qt::TabFocus);

    connect(FAdd, &QToolButton::clicked, this, &TQBOrderPanel::Add);
    connect(FAddAll, &QToolButton::clicked, this, &TQBOrderPanel::AddAll);
    connect(FRemove, &QToolButton::clicked, this, &TQBOrderPanel::Remove);
    connect(FRemoveAll, &QToolButton::clicked, this, &TQBOrderPanel::RemoveAll);
    connect(FOrder, &QPushButton::clicked, this, &TQBOrderPanel::ToggleOrder);
    connect(FUp, &QPushButton::clicked, this, &TQBOrderPanel::MoveUp);
    connect(FDown, &QPushButton::clicked, this, &TQBOrderPanel::MoveDown);
    // Both commands act on the current item, which the double-click has just made current.
    connect(FAvailable, &QListWidget::itemDoubleClicked, this, [this] { Add(); });
    connect(FSorted, &QTreeWidget::itemDoubleClicked, this, [this] { Remove(); });
    connect(FAvailable, &QListWidget::itemSelectionChanged, this, &TQBOrderPanel::UpdateButtons);
    connect(FSorted, &QTreeWidget::itemSelectionChanged, this, &TQBOrderPanel::UpdateButtons);
    // Mouse events of an item view reach its viewport, not the view, so the filter must watch the
    // viewports.
    for (QWidget* list : {static_cast<QWidget*>(FAvailable), static_cast<QWidget*>(FSorted)})
        static_cast<QAbstractItemView*>(list)->viewport()->installEventFilter(this);
    // Sets the initial state: with both lists empty, every button starts disabled.
    UpdateButtons();
}

// Only the lists are emptied; the parser's ORDER BY is left as it is.
void TQBOrderPanel::Clear() {
    FAvailable->clear();
    FSorted->clear();
    FOrder->setText("A..Z");
    UpdateButtons();
}

// Without a parser, only the available list is filled.
void TQBOrderPanel::RefreshFromModel() {
    FAvailable->clear();
    FSorted->clear();
    std::vector<std::string> fields;
    if (OnGetFields)
        OnGetFields(fields);
    for (const std::string& field : fields)
        FAvailable->addItem(QString::fromStdString(field));
    if (FParser) {
        const TQBOrderByItems& orderBy = FParser->OrderBy();
        for (int i = 0; i < orderBy.Count(); ++i) {
            const QString entry = QString::fromStdString(orderBy[i]);
            // Every available item matching the entry in any case is removed, and the entry is
            // appended to the sorted list even when nothing matched. This is how expressions and
            // column numbers survive, and why an entry listed twice in ORDER BY shows twice.
            const QList<QListWidgetItem*> found =
                FAvailable->findItems(entry, Qt::MatchFixedString); // ignores case
            for (QListWidgetItem* item : found)
                delete FAvailable->takeItem(FAvailable->row(item));
            AppendSorted(entry, orderBy.Direction(i) == qsdDescending);
        }
    }
    UpdateButtons();
}

// Constructing the item with the tree as parent appends it as the last row; the tree owns it.
void TQBOrderPanel::AppendSorted(const QString& caption, bool descending) {
    new QTreeWidgetItem(FSorted, {caption, descending ? DescendingText : AscendingText});
}

// Row order in the sorted list becomes the ORDER BY order; the second column decides each
// direction. Without a parser, nothing is written.
void TQBOrderPanel::WriteOrderBy() {
    if (!FParser)
        return;
    TQBOrderByItems& orderBy = FParser->OrderBy();
    TQBUpdateGuard guard(orderBy);
    orderBy.Clear();
    for (int i = 0; i < FSorted->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = FSorted->topLevelItem(i);
        orderBy.Add(item->text(0).toStdString(),
                    item->text(1) == DescendingText ? qsdDescending : qsdAscending);
    }
}

// --- commands -----------------------------------------------------------------------------------

void TQBOrderPanel::Add() {
    // The row is read before the item is deleted. After deletion the same index names the next
    // item, clamped to the last one: removing row 2 of three leaves two, and row min(2, 1) = 1
    // becomes current.
    const int row = FAvailable->currentRow();
    QListWidgetItem* selected = FAvailable->currentItem();
    // An item can be current without being selected, for example after a Ctrl-click, so both
    // conditions are checked.
    if (!selected || !selected->isSelected()) {
        UpdateButtons();
        return;
    }
    const QString text = selected->text();
    delete FAvailable->takeItem(row);
    // A newly added entry always starts ascending, at the end of the list.
    AppendSorted(text, false);
    if (FAvailable->count() > 0)
        FAvailable->setCurrentRow(std::min(row, FAvailable->count() - 1));
    WriteOrderBy();
    UpdateButtons();
}

// Items are taken from the top, so the sorted list gets them in the available list's order. ORDER
// BY is rewritten after each one.
void TQBOrderPanel::AddAll() {
    while (FAvailable->count() > 0) {
        const QString text = FAvailable->item(0)->text();
        delete FAvailable->takeItem(0);
        AppendSorted(text, false);
        WriteOrderBy();
    }
    UpdateButtons();
}

// The entry goes back to the end of the available list, not to its earlier place. Expressions and
// column numbers go there too.
void TQBOrderPanel::Remove() {
    QTreeWidgetItem* selected = FSorted->currentItem();
    if (!selected || !selected->isSelected()) {
        UpdateButtons();
        return;
    }
    const int row = FSorted->indexOfTopLevelItem(selected);
    FAvailable->addItem(selected->text(0));
    delete FSorted->takeTopLevelItem(row);
    // Selects the entry that took the removed one's place, or the new last one, so repeated clicks
    // keep removing.
    if (FSorted->topLevelItemCount() > 0)
        FSorted->setCurrentItem(
            FSorted->topLevelItem(std::min(row, FSorted->topLevelItemCount() - 1)));
    WriteOrderBy();
    UpdateButtons();
}

void TQBOrderPanel::RemoveAll() {
    while (FSorted->topLevelItemCount() > 0) {
        QTreeWidgetItem* item = FSorted->takeTopLevelItem(0);
        FAvailable->addItem(item->text(0));
        delete item;
        WriteOrderBy();
    }
    UpdateButtons();
}

void TQBOrderPanel::ToggleOrder() {
    QTreeWidgetItem* selected = FSorted->currentItem();
    if (selected && selected->isSelected()) {
        selected->setText(1, selected->text(1) == DescendingText ? AscendingText : DescendingText);
        WriteOrderBy();
    }
    UpdateButtons();
}

void TQBOrderPanel::MoveUp() {
    MoveSorted(-1);
}

void TQBOrderPanel::MoveDown() {
    MoveSorted(1);
}

// A move that would leave the list is ignored: at row 0, a delta of -1 gives -1, and nothing
// changes.
void TQBOrderPanel::MoveSorted(int delta) {
    QTreeWidgetItem* selected = FSorted->currentItem();
    if (selected && selected->isSelected()) {
        const int row = FSorted->indexOfTopLevelItem(selected);
        const int target = row + delta;
        if (target >= 0 && target < FSorted->topLevelItemCount()) {
            // The item is taken out without being deleted and put back at the target. Taking it
            // out drops it as current, so it is made current again.
            FSorted->takeTopLevelItem(row);
            FSorted->insertTopLevelItem(target, selected);
            FSorted->setCurrentItem(selected);
            WriteOrderBy();
        }
    }
    UpdateButtons();
}

// Up is disabled at row 0 and Down at the last row. With no sorted entry selected, Up, Down,
// Remove and the order button are all off.
void TQBOrderPanel::UpdateButtons() {
    const QListWidgetItem* available = FAvailable->currentItem();
    const bool availableSelected = available && available->isSelected();
    QTreeWidgetItem* sorted = FSorted->currentItem();
    const bool sortedSelected = sorted && sorted->isSelected();
    const int sortedRow = sortedSelected ? FSorted->indexOfTopLevelItem(sorted) : -1;
    FAdd->setEnabled(availableSelected);
    FAddAll->setEnabled(FAvailable->count() > 0);
    FRemove->setEnabled(sortedSelected);
    FRemoveAll->setEnabled(FSorted->topLevelItemCount() > 0);
    FOrder->setEnabled(sortedSelected);
    FUp->setEnabled(sortedSelected && sortedRow > 0);
    FDown->setEnabled(sortedSelected && sortedRow < FSorted->topLevelItemCount() - 1);
    // The button shows the order a click would switch to.
    FOrder->setText(sortedSelected && sorted->text(1) != DescendingText ? "Z..A" : "A..Z");
}

// --- layout and dragging ------------------------------------------------------------------------

void TQBOrderPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Clamped at 0 so that a panel narrower than the button column gives no negative sizes.
    const int half = std::max(0, (width() - ButtonColumnWidth) / 2);
    FLabel->setGeometry(0, 0, half, 20);
    FAvailable->setGeometry(0, 22, std::max(0, half - 2), std::max(0, height() - 22));
    const int buttonsLeft = half + 2;
    int top = 30;
    for (QToolButton* button : {FAdd, FAddAll, FRemove, FRemoveAll}) {
        button->move(buttonsLeft, top);
        top += 25;
    }
    const int listLeft = half + ButtonColumnWidth;
    FSorted->setGeometry(listLeft, 22, std::max(0, width() - listLeft), std::max(0, height() - 22));
    FUp->move(listLeft, 1);
    FDown->move(listLeft + FUp->width() + 2, 1);
    FOrder->move(width() - FOrder->width() - 2, 1);
}

// Drag tracking between the two lists. A left press on an item records its list as the source. A
// move past the start-drag distance turns it into a drag and swallows later moves. A release over
// the other list runs Add or Remove on the item the press made current.
bool TQBOrderPanel::eventFilter(QObject* watched, QEvent* event) {
    QWidget* list = nullptr;
    if (watched == FAvailable->viewport())
        list = FAvailable;
    else if (watched == FSorted->viewport())
        list = FSorted;
    if (!list)
        return QWidget::eventFilter(watched, event);
    auto* viewport = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const bool onItem = list == FAvailable
                                ? FAvailable->itemAt(mouse->position().toPoint()) != nullptr
                                : FSorted->itemAt(mouse->position().toPoint()) != nullptr;
        // A press off any item, or with another button, arms no drag.
        FDragSource = mouse->button() == Qt::LeftButton && onItem ? list : nullptr;
        FPressPoint = mouse->position().toPoint();
        FDragging = false;
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (FDragSource == list && (mouse->buttons() & Qt::LeftButton)) {
            if (!FDragging && (mouse->position().toPoint() - FPressPoint).manhattanLength() >=
                                  QApplication::startDragDistance()) {
                FDragging = true;
                viewport->setCursor(Qt::DragMoveCursor);
            }
            if (FDragging)
                return true; // no selection sweep while dragging
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Read before the state is reset; both fields are cleared on every release, whether or not
        // something was dropped.
        const bool dropped = FDragging && FDragSource == list;
        FDragging = false;
        FDragSource = nullptr;
        if (!dropped)
            break;
        viewport->unsetCursor();
        QWidget* other = list == FAvailable ? static_cast<QWidget*>(FSorted) : FAvailable;
        // Mapped into the other list widget, not its viewport, so the tree's header area also
        // counts as a drop target.
        const QPoint point = other->mapFromGlobal(mouse->globalPosition().toPoint());
        if (other->rect().contains(point)) {
            if (list == FAvailable)
                Add();
            else
                Remove();
        }
        // The release is swallowed even when it lands outside the other list, so the view never
        // sees the end of a drag; the drag is then simply dropped.
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orv::qb::ui
