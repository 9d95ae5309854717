#pragma once
// A grid over one configuration cursor, as the configuration dialogs use it.
//
// The grid's current row and the cursor's current row follow each other both ways. Rows
// are drawn alternately white and light green. A proxy stands between model and view so a
// grid may sort its view without ever reordering the cursor. Errors of the cursor (a refused
// post, a storage failure) are shown in the standard error box; a refused row stays in edit
// mode and current until the user corrects or cancels it.

#include "config/TConfigCursorModel.h"

#include <QColor>
#include <QElapsedTimer>
#include <QTableView>
#include <vector>

class QSortFilterProxyModel;

namespace orv::config::ui {

class TConfigGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr QColor kAlternateRowColor{191, 208, 191};

    struct TColumn {
        TConfigCursorModel::TColumn model;
        int width = 64; // starting width in pixels
    };

    TConfigGrid(TConfigCursor& cursor, const std::vector<TColumn>& columns,
                QWidget* parent = nullptr);

    TConfigCursor& Cursor() const { return cursor_; }
    TConfigCursorModel* CursorModel() const { return model_; }
    QSortFilterProxyModel* Proxy() const { return proxy_; }

    // Edits collect per row and are posted when the row is left or posted (data-grid style)
    // instead of being posted cell by cell.
    void SetRowEditing(bool rowEditing);
    // Columns keep their starting widths in proportion to the grid's width.
    void SetAutoWidths(bool autoWidths);
    // The user may sort the view by clicking a column header (the cursor keeps its order).
    void SetUserSorting(bool sorting);
    // Typing jumps to the first row whose first column begins with the typed letters.
    void SetIncrementalSearch(bool search) { incrementalSearch_ = search; }

    // The view row of a cursor row and back.
    int ViewRow(int cursorRow) const;
    int CursorRow(int viewRow) const;
    int PageRows() const;

    // Closes an open cell editor, committing what it holds.
    void CommitEdit();
    // Closes an open cell editor, dropping what it holds.
    void DiscardEdit();
    // Commits the cell editor and posts the row. False (and the error shown) when refused.
    bool PostRow();
    // Drops the row's pending changes.
    void CancelRow();
    // Runs a cursor operation, showing its error instead of throwing. False on error.
    bool Guarded(const std::function<void()>& operation);

    // Starts editing the first editable cell of the current row.
    void EditCurrentRow();

Q_SIGNALS:
    // The cursor's position or state may have changed (for navigators).
    void CursorStateChanged();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyboardSearch(const QString& search) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FollowCursor(int cursorRow);
    void ApplyAutoWidths();
    void ShowError(const QString& message);

    TConfigCursor& cursor_;
    TConfigCursorModel* model_;    // child
    QSortFilterProxyModel* proxy_; // child
    std::vector<int> startWidths_;
    bool autoWidths_ = false;
    bool incrementalSearch_ = false;
    int syncing_ = 0; // the view moves because the cursor did, or rows change under it
    QString searchText_;
    QElapsedTimer searchClock_;
};

} // namespace orv::config::ui
