/*
 * A table view over a configuration cursor, built from a TConfigCursorModel behind a collating
 * sort proxy. The view's current row and the cursor's current row are kept in step in both
 * directions. The cursor's moves become FollowCursor calls, and the user's moves become MoveTo,
 * which may post the row being left. The syncing_ counter stops each side from echoing the other,
 * including while the model resets or gains and loses rows. Failures from the cursor are shown in
 * a message box once the view has settled, and CursorStateChanged tells listeners such as a
 * navigator to re-read the cursor state.
 */
#include "config/ui/TConfigGrid.h"

#include "config/ui/ConfigUiCommon.h"

#include <QApplication>
#include <QCollator>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QSortFilterProxyModel>

namespace orv::config::ui {

namespace {

// The row indicator column: a mark on the current row that also tells the row's state
// (browsing, editing, inserting).
class TRowIndicatorHeader : public QHeaderView {
public:
    TRowIndicatorHeader(TConfigGrid& grid) : QHeaderView(Qt::Vertical, &grid), grid_(grid) {
        setSectionResizeMode(QHeaderView::Fixed);
        setDefaultSectionSize(fontMetrics().height() + 4);
        setFixedWidth(12);
    }

protected:
    // The plain header background is drawn first. Only the current view row then gets a mark: a
    // triangle while browsing, "*" while inserting and "I" in any other state.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logicalIndex;
        option.orientation = Qt::Vertical;
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
        if (!grid_.currentIndex().isValid() || grid_.currentIndex().row() != logicalIndex)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().color(QPalette::WindowText));
        const QPoint c = rect.center();
        const TCursorState state = grid_.Cursor().State();
        if (state == TCursorState::csBrowse) {
            const QPointF points[] = {
                {c.x() - 2.5, c.y() - 4.0}, {c.x() + 2.5, c.y() + 0.5}, {c.x() - 2.5, c.y() + 5.0}};
            painter->drawPolygon(points, 3);
        } else {
            painter->setPen(palette().color(QPalette::WindowText));
            painter->drawText(rect, Qt::AlignCenter,
                              state == TCursorState::csInsert ? QStringLiteral("*")
                                                              : QStringLiteral("I"));
        }
        painter->restore();
    }

private:
    TConfigGrid& grid_;
};

// Sorts texts as the user's language does, without regard to letter case.
class TCollatingProxy : public QSortFilterProxyModel {
public:
    explicit TCollatingProxy(QObject* parent) : QSortFilterProxyModel(parent) {
        collator_.setCaseSensitivity(Qt::CaseInsensitive);
        collator_.setNumericMode(true);
    }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        // Display text is compared, with numbers taken by value, so "item2" sorts before "item10".
        // Boolean cells have no display text and sort as equal, and masked cells sort by the
        // length of their stars.
        return collator_.compare(left.data().toString(), right.data().toString()) < 0;
    }

private:
    QCollator collator_;
};

// Only the model part of each column is passed on; widths stay with the grid.
std::vector<TConfigCursorModel::TColumn> ModelColumns(const std::vector<TConfigGrid::TColumn>& c) {
    std::vector<TConfigCursorModel::TColumn> out;
    for (const auto& column : c)
        out.push_back(column.model);
    return out;
}

} // namespace

TConfigGrid::TConfigGrid(TConfigCursor& cursor, const std::vector<TColumn>& columns,
                         QWidget* parent)
    : QTableView(parent), cursor_(cursor),
      model_(new TConfigCursorModel(cursor, ModelColumns(columns), this)),
      proxy_(new TCollatingProxy(this)) {
    proxy_->setSourceModel(model_);
    // Keeps an edited row where it is until the user sorts again.
    proxy_->setDynamicSortFilter(false);
    setModel(proxy_);

    QPalette rows = palette();
    rows.setColor(QPalette::Base, Qt::white);
    rows.setColor(QPalette::AlternateBase, kAlternateRowColor);
    setPalette(rows);
    setAlternatingRowColors(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed starts editing as soon as the user types in a cell.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setVerticalHeader(new TRowIndicatorHeader(*this));
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);

    for (std::size_t i = 0; i < columns.size(); ++i) {
        // The starting widths are kept as the proportions ApplyAutoWidths shares the viewport by.
        startWidths_.push_back(columns[i].width);
        setColumnWidth(static_cast<int>(i), columns[i].width);
    }

    connect(model_, &TConfigCursorModel::currentRowChanged, this, &TConfigGrid::FollowCursor);
    // Reported once the editor that committed the value has gone.
    connect(model_, &TConfigCursorModel::postFailed, this, &TConfigGrid::ShowError,
            Qt::QueuedConnection);
    // While rows come and go the view moves its current row by itself; the cursor says
    // where it is once the change is over.
    auto hold = [this] { ++syncing_; };
    auto release = [this] {
        --syncing_;
        FollowCursor(cursor_.CurrentRow());
    };
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, hold);
    connect(model_, &QAbstractItemModel::modelReset, this, release);
    connect(model_, &QAbstractItemModel::rowsAboutToBeInserted, this, hold);
    connect(model_, &QAbstractItemModel::rowsInserted, this, release);
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, hold);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, release);
    // A changed row may mean a changed cursor state (edit or insert), so the indicator is
    // repainted and listeners are told.
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] {
        verticalHeader()->viewport()->update();
        Q_EMIT CursorStateChanged();
    });
    // After the proxy re-sorts, the cursor's row sits at a new view position and is found again.
    connect(proxy_, &QAbstractItemModel::layoutChanged, this,
            [this] { FollowCursor(cursor_.CurrentRow()); });
    // Places the view on the cursor's row as it is at construction.
    FollowCursor(cursor_.CurrentRow());
}

void TConfigGrid::SetRowEditing(bool rowEditing) {
    model_->SetPostEachEdit(!rowEditing);
}

void TConfigGrid::SetAutoWidths(bool autoWidths) {
    autoWidths_ = autoWidths;
    // Without auto widths, the last column takes up whatever space is left.
    horizontalHeader()->setStretchLastSection(!autoWidths);
    ApplyAutoWidths();
}

void TConfigGrid::SetUserSorting(bool sorting) {
    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(sorting);
    header->setSortIndicatorShown(sorting);
    if (!sorting)
        return;
    // Section -1 means no sort column, so the proxy keeps source order. The lambda toggles the
    // order: the first click on a column sorts ascending, a second click on it sorts descending,
    // and a click on another column starts ascending again.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // Until the user clicks a header the grid shows the cursor's order; each click on the
    // same header turns the order round.
    connect(header, &QHeaderView::sectionClicked, this, [this, header](int section) {
        const Qt::SortOrder order =
            proxy_->sortColumn() == section && proxy_->sortOrder() == Qt::AscendingOrder
                ? Qt::DescendingOrder
                : Qt::AscendingOrder;
        header->setSortIndicator(section, order);
        proxy_->sort(section, order);
    });
}

int TConfigGrid::ViewRow(int cursorRow) const {
    // Both mappings return -1 for out-of-range rows and go through column 0, since a whole row
    // maps together.
    if (cursorRow < 0 || cursorRow >= model_->rowCount())
        return -1;
    return proxy_->mapFromSource(model_->index(cursorRow, 0)).row();
}

int TConfigGrid::CursorRow(int viewRow) const {
    if (viewRow < 0 || viewRow >= proxy_->rowCount())
        return -1;
    return proxy_->mapToSource(proxy_->index(viewRow, 0)).row();
}

int TConfigGrid::PageRows() const {
    // Counts the default-height rows that fit, at least one. A 200-pixel viewport with 20-pixel
    // rows gives 10.
    const int rowHeight = std::max(verticalHeader()->defaultSectionSize(), 1);
    return std::max(viewport()->height() / rowHeight, 1);
}

void TConfigGrid::FollowCursor(int cursorRow) {
    // While rows are changing the move is skipped; the release handler calls again afterwards.
    if (syncing_ > 0)
        return;
    const int viewRow = ViewRow(cursorRow);
    // Raising the counter around setCurrentIndex keeps currentChanged from moving the cursor back.
    ++syncing_;
    if (viewRow < 0) {
        setCurrentIndex({});
    } else {
        // The current column is kept so a cursor move does not throw the user back to the first
        // column.
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        const QModelIndex target = proxy_->index(viewRow, column);
        if (currentIndex() != target)
            setCurrentIndex(target);
        scrollTo(target);
    }
    --syncing_;
    verticalHeader()->viewport()->update();
    Q_EMIT CursorStateChanged();
}

void TConfigGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    verticalHeader()->viewport()->update();
    // Moves within the same row, and moves made by FollowCursor, never touch the cursor.
    if (syncing_ > 0 || !current.isValid() || current.row() == previous.row())
        return;
    const int row = CursorRow(current.row());
    if (row < 0 || row == cursor_.CurrentRow())
        return;
    // Leaving a row posts it; a refused post keeps the user on that row. The box waits until
    // the view has finished moving.
    try {
        cursor_.MoveTo(row);
    } catch (const std::exception& error) {
        const QString message = QString::fromStdString(error.what());
        // The queued call runs after the view has finished its own move. It then puts the view
        // back on the cursor's row before showing the box.
        QMetaObject::invokeMethod(
            this,
            [this, message] {
                FollowCursor(cursor_.CurrentRow());
                ShowError(message);
            },
            Qt::QueuedConnection);
    }
    Q_EMIT CursorStateChanged();
}

void TConfigGrid::keyboardSearch(const QString& search) {
    if (!incrementalSearch_)
        return;
    // Keystrokes within the platform's input interval add to the search text. A longer pause
    // starts a new search.
    if (!searchClock_.isValid() || searchClock_.elapsed() > QApplication::keyboardInputInterval())
        searchText_.clear();
    searchClock_.start();
    searchText_ += search;
    // Searches the first column in view order for a case-insensitive prefix. Setting the index
    // goes through currentChanged, so the cursor follows.
    for (int row = 0; row < proxy_->rowCount(); ++row) {
        const QString text = proxy_->index(row, 0).data().toString();
        if (text.startsWith(searchText_, Qt::CaseInsensitive)) {
            setCurrentIndex(proxy_->index(row, 0));
            return;
        }
    }
}

void TConfigGrid::keyPressEvent(QKeyEvent* event) {
    // Escape outside a cell editor drops the row's pending changes, as in a data grid; with
    // nothing pending it goes on to the dialog.
    const bool editingRow =
        cursor_.State() == TCursorState::csEdit || cursor_.State() == TCursorState::csInsert;
    // An open cell editor handles Escape itself by closing the editor, so the row is cancelled
    // only when no editor is open.
    if (event->key() == Qt::Key_Escape && state() != QAbstractItemView::EditingState &&
        editingRow) {
        CancelRow();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TConfigGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    ApplyAutoWidths();
}

void TConfigGrid::ApplyAutoWidths() {
    if (!autoWidths_ || startWidths_.empty())
        return;
    int total = 0;
    for (int w : startWidths_)
        total += w;
    const int available = viewport()->width();
    int used = 0;
    for (std::size_t i = 0; i < startWidths_.size(); ++i) {
        const bool last = i + 1 == startWidths_.size();
        // Each column gets its share of the viewport, and the last takes the remainder so rounding
        // leaves no gap. With 140 and 77 over 300 pixels, the first gets 300*140/217 = 193 and the
        // last 107. The 16-pixel minimum is applied after used is counted.
        const int width = last ? available - used : available * startWidths_[i] / total;
        setColumnWidth(static_cast<int>(i), std::max(width, 16));
        used += width;
    }
}

void TConfigGrid::CommitEdit() {
    if (state() != QAbstractItemView::EditingState)
        return;
    // Delegate editors are usually not index widgets, so the focus widget is used instead.
    // isAncestorOf keeps an editor in another widget from being committed here.
    QWidget* editor = indexWidget(currentIndex());
    if (!editor)
        editor = QApplication::focusWidget();
    if (editor && isAncestorOf(editor)) {
        // commitData sends the value through the model's setData before the editor closes.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TConfigGrid::DiscardEdit() {
    if (state() != QAbstractItemView::EditingState)
        return;
    QWidget* editor = QApplication::focusWidget();
    // RevertModelCache closes the editor without writing its text to the model.
    if (editor && isAncestorOf(editor))
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

bool TConfigGrid::PostRow() {
    // The open editor is committed first so the value being typed is part of the post.
    CommitEdit();
    return Guarded([this] { cursor_.Post(); });
}

void TConfigGrid::CancelRow() {
    DiscardEdit();
    cursor_.Cancel();
    // Repaints the cells so they show the row as it was before the edit.
    viewport()->update();
    Q_EMIT CursorStateChanged();
}

// Runs a cursor operation and shows any failure. CursorStateChanged is emitted either way so
// listeners re-read the state, and the result tells the caller whether the operation succeeded.
bool TConfigGrid::Guarded(const std::function<void()>& operation) {
    try {
        operation();
        verticalHeader()->viewport()->update();
        Q_EMIT CursorStateChanged();
        return true;
    } catch (const std::exception& error) {
        ShowError(QString::fromStdString(error.what()));
        Q_EMIT CursorStateChanged();
        return false;
    }
}

void TConfigGrid::EditCurrentRow() {
    const int row = currentIndex().isValid() ? currentIndex().row() : ViewRow(cursor_.CurrentRow());
    if (row < 0)
        return;
    // Opens the editor on the first editable column of the current row. Checkbox-only columns have
    // no text editor and are skipped.
    for (int column = 0; column < proxy_->columnCount(); ++column) {
        const QModelIndex index = proxy_->index(row, column);
        if (index.flags() & Qt::ItemIsEditable) {
            setFocus();
            setCurrentIndex(index);
            edit(index);
            return;
        }
    }
}

void TConfigGrid::ShowError(const QString& message) {
    ShowConfigError(this, message);
}

} // namespace orv::config::ui
