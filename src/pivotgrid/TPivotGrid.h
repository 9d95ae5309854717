#pragma once

#include "pivot/TPivotDefinition.h"
#include "pivot/TPivotEngine.h"
#include "pivot/TPivotResult.h"
#include "pivotgrid/PivotGridTypes.h"
#include "pivotgrid/TPivotFieldDrag.h"
#include "pivotgrid/TPivotFilterPopup.h"
#include "pivotgrid/TPivotGridGeometry.h"
#include "pivotgrid/TPivotGridSelection.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QAction;

namespace orv::pivotgrid {

class TPivotFieldListWindow;

// The pivot grid: draws the engine's laid-out result (filter area, field areas, header
// trees, cells) and lets the user arrange it. Custom-painted; only the visible part is laid
// out and drawn, so a result of millions of cells scrolls like a small one.
//
// The grid shows the results of an engine it does not own (see "the engine" below) and
// holds the definition (fields, areas, options, widths) it hands to that engine. Changes
// made through the methods below are "made by code": they recompute at once (or once at the
// end of an update lock) and never raise FieldPosChanged. Changes made by the user (dragging
// fields, clicking, the filter popup, resizing) raise FieldPosChanged when a field moved to
// another area or position; every change of the definition raises DefinitionChanged.
//
// The application attaches its pop-up menus through the ordinary Qt hook: set the context
// menu policy to Qt::CustomContextMenu and handle customContextMenuRequested (positions in
// viewport coordinates; HitTest tells what was clicked). Over the field areas and the header
// trees the grid raises HeaderContextMenuRequested instead when something receives it.
// Without either, the grid shows a small menu of its own with "Expand All" and "Collapse
// All".
class TPivotGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TPivotGrid(QWidget* parent = nullptr);
    ~TPivotGrid() override;

    // --- the engine ---------------------------------------------------------------------
    // The engine whose results the grid shows; null shows the field areas without headers or
    // cells. The owner (the cube document, the demo) keeps the table and the engine over it
    // and must hand the grid another engine or null before destroying this one. The fields
    // stay as they are; call ResetFields for a table with other columns.
    void SetEngine(pivot::TPivotEngine* engine);
    pivot::TPivotEngine* Engine() const { return engine_; }
    bool HasEngine() const { return engine_ != nullptr; }

    // Changing the table under the engine. A result keeps reading the table it was computed
    // from (group labels come from the table's dictionaries), so the owner brackets every
    // change of the table, a load or refresh as much as a replaced table:
    //     grid.BeginDataChange();  // the grid drops its result and stops reading the table
    //     ... change the table; engine->SetSource(MakePivotSource(table)); ResetFields ...
    //     grid.EndDataChange();    // the grid computes and lays out again
    // In between, the event loop may run (a load that keeps the window alive): the grid shows
    // its field areas only, and neither calls the engine nor reads a result; edits of the
    // arrangement are taken and computed at the end. The calls nest (the last End computes);
    // TPivotGridDataChange pairs them. EndDataChange throws like SetDefinition, the grid then
    // shows no result. A change that runs to its end without returning to the event loop or
    // calling the grid may instead call DataChanged once, after it.
    void BeginDataChange();
    void EndDataChange();
    void DataChanged();
    bool IsDataChanging() const { return dataChanges_ > 0; }

    // --- the arrangement (changes by code) -----------------------------------------------
    const pivot::TPivotDefinition& Definition() const { return definition_; }
    // Replaces fields and options. On an engine failure the previous definition stays and
    // the error is thrown.
    void SetDefinition(pivot::TPivotDefinition definition);
    // Edits a copy of the definition and applies it like SetDefinition.
    void EditDefinition(const std::function<void(pivot::TPivotDefinition&)>& edit);
    // One hidden filter-area field per column of the table, with the default formats; the
    // view options are kept.
    void ResetFields();
    // No fields at all; the view options are kept.
    void ClearFields();
    void SetOptions(const pivot::TPivotOptions& options);
    const pivot::TPivotOptions& Options() const { return definition_.options; }
    // A field that enters the row, column or data area this way (or by the user's drag)
    // takes the width of the widest value it shows (see TPivotGridColumnFit); widths set
    // through SetDefinition (a layout) are kept as they are.
    void MoveField(std::string_view columnName, pivot::TPivotArea area, int index);
    // Sets the field's width so that everything it shows fits, as a double-click on the
    // right edge of its header does. Under an update lock or a data change it is done with
    // the next result.
    void FitFieldWidth(std::string_view columnName);
    void HideField(std::string_view columnName);
    void ExpandAll();
    void CollapseAll();

    // Recomputation is held back while any lock is taken (see TPivotGridUpdateLock); the
    // result shown meanwhile stays on screen.
    void BeginUpdate();
    // Recomputes once when the last lock ends; throws like SetDefinition.
    void EndUpdate();
    bool IsUpdating() const { return updateLocks_ > 0; }

    std::shared_ptr<const pivot::TPivotResult> Result() const { return result_; }
    // Time the engine took for the result shown (for status texts and measurements).
    double LastComputeMilliseconds() const { return lastComputeMilliseconds_; }

    // --- look ---------------------------------------------------------------------------
    // Asked for the style of every column and row header item drawn.
    void SetHeaderStyleHook(TPivotHeaderStyleHook hook);

    // --- the field list window ----------------------------------------------------------
    // A tool window owned by the grid, captioned "Field List", listing the hidden fields.
    TPivotFieldListWindow* FieldListWindow() const { return fieldList_; }

    // --- geometry and hit-testing (viewport coordinates) ---------------------------------
    const TPivotGridGeometry& Geometry() const { return geometry_; }
    TPivotGridHit HitTest(QPoint point) const;
    // The button of a field in its area; empty when the field has none.
    QRect FieldButtonRect(std::string_view columnName) const;

    // --- selection ----------------------------------------------------------------------
    std::optional<TPivotCellRange> Selection() const { return selection_.Range(); }
    std::optional<TPivotGridSelection::TCell> CurrentCell() const { return selection_.Current(); }
    void SetCurrentCell(std::size_t row, std::size_t cellColumn, bool extend = false);
    void SelectCells(const TPivotCellRange& range);
    // The selection as tab-separated text with its headers; empty without a selection.
    QString SelectionText() const;
    void CopySelection() const;
    // The current cell in words, for assistive tools (also the grid's accessible
    // description): its row headers, its column headers and its text, as in
    // "North, Sweden; 2024, Amount: 200.00".
    QString CurrentCellDescription() const;
    // Scrolls so that the cell is fully in view (as far as the viewport allows).
    void EnsureCellVisible(std::size_t row, std::size_t cellColumn);

    // The popup of the value filter while it is open.
    TPivotFilterPopup* ActiveFilterPopup() const {
        return filterPopup_ && filterPopup_->isVisible() ? filterPopup_.data() : nullptr;
    }
    // Opens the value filter of a field as its drop-down mark does.
    void ShowFilterPopup(int field);

    QAction* ExpandAllAction() const { return expandAllAction_; }
    QAction* CollapseAllAction() const { return collapseAllAction_; }

    // --- dragging fields (also driven by the field list window) ----------------------------
    void BeginFieldDrag(int field, QPoint globalPos);
    void MoveFieldDrag(QPoint globalPos);
    void FinishFieldDrag(QPoint globalPos);
    void CancelFieldDrag();
    bool IsDraggingField() const { return drag_ && drag_->Started(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user moved a field to another area or position, also to or from the field list.
    void FieldPosChanged(const QString& columnName);
    // A new result is shown (after every recomputation).
    void ResultChanged();
    // A change made by the user failed; the grid kept its previous state. Without a
    // receiver the grid shows the message in a message box.
    void UserActionFailed(const QString& message);
    // The definition changed, by code or by the user (also a column width).
    void DefinitionChanged();
    // The context menu was asked for over a field area or a header tree: `columnName` is the
    // field under the pointer (its button, or the header line or column it heads), empty
    // when there is none. While something receives this, the grid shows no menu of its own
    // there and raises no customContextMenuRequested for those parts.
    void HeaderContextMenuRequested(const QString& columnName, const QPoint& globalPos);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class TPivotGridUpdateLock; // report a failure at the end of a lock
    friend class TPivotGridDataChange;

    struct TResize {
        int field = -1;
        int pressX = 0;
        int startWidth = 0;
    };
    enum class TMouseMode { mmNone, mmButton, mmResize, mmSelect };

    void Recompute();
    // Width fits wait for a result computed from the definition they measure.
    struct TPendingFit {
        std::string columnName;
        bool growOnly = false; // a data field whose columns got new headers above them
    };
    void FitEnteredFields(const pivot::TPivotDefinition& before);
    void ApplyPendingFits();
    // Computes what an update lock or a data change held back, once both have ended.
    void ComputeHeldBack();
    // Lets go of the result and of everything that reads it (a drag, the filter popup).
    void DropResult();
    // Applies an edit made by the user; on failure restores the definition and reports.
    bool ApplyUserEdit(const std::function<void(pivot::TPivotDefinition&)>& edit);
    void ReportUserError(const QString& message);
    void Relayout();
    void UpdateScrollBars();
    void RefreshFieldList();
    void ToggleGroup(pivot::TPivotAxisKind axis, std::size_t item,
                     const pivot::TPivotHeaderCell& cell);
    void ToggleCurrentRowGroup(bool expand);
    void ReverseSortOrder(int field);
    void SelectHeader(const TPivotGridHit& hit, bool extend);
    // Repaints and tells assistive tools about the new current cell.
    void SelectionChanged();
    void StartDrag(QPoint globalPos);
    void UpdateDragTarget(QPoint globalPos);
    void EndDrag();
    void UpdateHoverCursor(QPoint point);
    bool ShowToolTip(QPoint point, QPoint globalPos);
    // Raises HeaderContextMenuRequested when the point lies on a field area or header tree
    // and something receives it.
    bool RequestHeaderContextMenu(QPoint point, QPoint globalPos);
    int PageRows() const;

    pivot::TPivotEngine* engine_ = nullptr; // not owned
    pivot::TPivotDefinition definition_;
    std::shared_ptr<const pivot::TPivotResult> result_;
    TPivotGridGeometry geometry_;
    TPivotGridSelection selection_;
    std::optional<TPivotGridSelection> heldSelection_; // while no result is shown
    TPivotHeaderStyleHook headerStyle_;
    double lastComputeMilliseconds_ = 0;
    std::vector<TPendingFit> pendingFits_;
    int updateLocks_ = 0;
    int dataChanges_ = 0;
    bool recomputePending_ = false;

    TMouseMode mouseMode_ = TMouseMode::mmNone;
    TPivotGridHit pressHit_;
    std::unique_ptr<TPivotFieldDrag> drag_; // a pressed field button or a drag under way
    TResize resize_;

    TPivotFieldListWindow* fieldList_ = nullptr; // child (a tool window)
    QPointer<TPivotFilterPopup> filterPopup_;
    QAction* expandAllAction_ = nullptr;   // child
    QAction* collapseAllAction_ = nullptr; // child
};

// Holds back the grid's recomputation while it lives: changes made under it cost one
// recomputation at the end. An engine failure at the end is reported like a user's failed
// change; call Release to end early and get the error thrown instead.
class TPivotGridUpdateLock {
public:
    explicit TPivotGridUpdateLock(TPivotGrid& grid) : grid_(&grid) { grid_->BeginUpdate(); }
    ~TPivotGridUpdateLock();
    TPivotGridUpdateLock(const TPivotGridUpdateLock&) = delete;
    TPivotGridUpdateLock& operator=(const TPivotGridUpdateLock&) = delete;

    void Release();

private:
    TPivotGrid* grid_;
};

// Brackets a change of the engine's table (TPivotGrid::BeginDataChange and EndDataChange).
// A failure of the computation at the end is reported like a user's failed change; call
// Release to end early and get the error thrown instead.
class TPivotGridDataChange {
public:
    explicit TPivotGridDataChange(TPivotGrid& grid) : grid_(&grid) { grid_->BeginDataChange(); }
    ~TPivotGridDataChange();
    TPivotGridDataChange(const TPivotGridDataChange&) = delete;
    TPivotGridDataChange& operator=(const TPivotGridDataChange&) = delete;

    void Release();

private:
    TPivotGrid* grid_;
};

} // namespace orv::pivotgrid
