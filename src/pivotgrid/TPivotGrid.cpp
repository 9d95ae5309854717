/*
 * Runs the pivot grid widget: it keeps the definition, asks the engine for a result and builds
 * geometry_ from both. Painting, selection, field drags and filters all work against that
 * geometry. User edits go through ApplyUserEdit or SetDefinition, which recompute and restore the
 * previous definition when the edit or the computation throws. Update locks and data-change
 * brackets only set recomputePending_, and ComputeHeldBack catches up once both counters are zero;
 * until then layout follows the definition kept in the old result.
 */
#include "pivotgrid/TPivotGrid.h"

#include "pivot/PivotLocale.h"
#include "pivotgrid/PivotGridClipboard.h"
#include "pivotgrid/TPivotFieldListWindow.h"
#include "pivotgrid/TPivotFieldValues.h"
#include "pivotgrid/TPivotFilterPopup.h"
#include "pivotgrid/TPivotGridColumnFit.h"
#include "pivotgrid/TPivotGridPainter.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

namespace orv::pivotgrid {

using pivot::TPivotArea;
using pivot::TPivotAxisKind;
using pivot::TPivotDefinition;
using pivot::TPivotHeaderCell;
using pivot::TPivotItemKind;

// Mouse tracking lets mouseMoveEvent see moves with no button held, which the resize cursor needs.
// The final Relayout gives geometry and scroll ranges before any engine is set.
TPivotGrid::TPivotGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(tr("Pivot grid"));
    fieldList_ = new TPivotFieldListWindow(this);
    expandAllAction_ = new QAction(tr("Expand All"), this);
    collapseAllAction_ = new QAction(tr("Collapse All"), this);
    connect(expandAllAction_, &QAction::triggered, this,
            [this] { ApplyUserEdit([](TPivotDefinition& d) { d.ExpandAll(); }); });
    connect(collapseAllAction_, &QAction::triggered, this,
            [this] { ApplyUserEdit([](TPivotDefinition& d) { d.CollapseAll(); }); });
    Relayout();
}

TPivotGrid::~TPivotGrid() = default;

// --- the table and the arrangement --------------------------------------------------------

void TPivotGrid::SetEngine(pivot::TPivotEngine* engine) {
    // The old result is dropped before the engine pointer changes, so nothing paints from the
    // previous table. With a null engine, Recompute leaves no result.
    DropResult();
    engine_ = engine;
    Recompute();
}

void TPivotGrid::DropResult() {
    // Any field drag and the filter popup were started against the current result, so both end
    // here.
    CancelFieldDrag();
    if (filterPopup_)
        filterPopup_->close();
    // The old result reads the table it came from, which may be changing or gone: never
    // show it again. The selection comes back with the next result, kept inside its size.
    if (!heldSelection_)
        heldSelection_ = selection_;
    // The check above saves the selection only once. After this, Relayout sizes selection_ to 0 by
    // 0, so a second drop before the next Recompute would otherwise save the emptied selection
    // over the real one.
    result_.reset();
    Relayout();
}

void TPivotGrid::BeginDataChange() {
    // Brackets nest: only the outermost Begin drops the result, and inner ones only count.
    if (dataChanges_++ == 0)
        DropResult();
}

void TPivotGrid::EndDataChange() {
    // An End without a Begin is ignored. The last End marks a recompute and hands it to
    // ComputeHeldBack, which still waits while an update lock is held.
    if (dataChanges_ == 0 || --dataChanges_ > 0)
        return;
    recomputePending_ = true;
    ComputeHeldBack();
}

void TPivotGrid::DataChanged() {
    // A bracket of no length: it drops the result and recomputes at once, unless an update lock
    // defers the recompute.
    BeginDataChange();
    EndDataChange();
}

TPivotGridDataChange::~TPivotGridDataChange() {
    if (!grid_)
        return;
    // A destructor must not let the exception out, so a failed recompute is reported to the user
    // instead. Release lets it reach the caller.
    try {
        grid_->EndDataChange();
    } catch (const std::exception& error) {
        grid_->ReportUserError(QString::fromUtf8(error.what()));
    }
}

void TPivotGridDataChange::Release() {
    // Clearing grid_ first leaves the destructor nothing to do, so the bracket ends exactly once.
    TPivotGrid* grid = std::exchange(grid_, nullptr);
    if (grid)
        grid->EndDataChange();
}

void TPivotGrid::SetDefinition(TPivotDefinition definition) {
    // Swaps in the new definition and recomputes. When Recompute throws, the previous definition
    // comes back, layout and field list follow it, and the exception reaches the caller without
    // DefinitionChanged. Under a lock, Recompute only marks itself pending, so errors surface
    // later from ComputeHeldBack.
    TPivotDefinition previous = std::exchange(definition_, std::move(definition));
    try {
        Recompute();
    } catch (...) {
        definition_ = std::move(previous);
        Relayout();
        RefreshFieldList();
        throw;
    }
    Q_EMIT DefinitionChanged();
}

void TPivotGrid::EditDefinition(const std::function<void(TPivotDefinition&)>& edit) {
    // The edit works on a copy, so an edit that throws leaves definition_ untouched.
    TPivotDefinition changed = definition_;
    edit(changed);
    SetDefinition(std::move(changed));
}

void TPivotGrid::ResetFields() {
    // Without an engine this is an empty definition; either way the grid's options are kept.
    TPivotDefinition fresh =
        engine_ ? TPivotDefinition::FromSource(engine_->Source()) : TPivotDefinition{};
    fresh.options = definition_.options;
    SetDefinition(std::move(fresh));
}

void TPivotGrid::ClearFields() {
    TPivotDefinition empty;
    empty.options = definition_.options;
    SetDefinition(std::move(empty));
}

void TPivotGrid::SetOptions(const pivot::TPivotOptions& options) {
    EditDefinition([&](TPivotDefinition& d) { d.options = options; });
}

void TPivotGrid::MoveField(std::string_view columnName, TPivotArea area, int index) {
    // The arrangement before the move tells FitEnteredFields which fields are new to an area.
    const TPivotDefinition before = definition_;
    EditDefinition([&](TPivotDefinition& d) { d.MoveField(columnName, area, index); });
    FitEnteredFields(before);
}

void TPivotGrid::FitFieldWidth(std::string_view columnName) {
    // Measures the width anew rather than only growing it; the fit waits if no current result
    // exists yet.
    pendingFits_.push_back({std::string(columnName), false});
    ApplyPendingFits();
}

void TPivotGrid::FitEnteredFields(const TPivotDefinition& before) {
    // A field has entered when it is now visible in a row, column or data area and before was
    // missing, hidden or elsewhere. Filter fields never get a fit, and row and data fields get
    // their own. Example: with data fields Sales and Qty, moving Region into the columns queues
    // Sales and Qty as grow-only fits and nothing for Region.
    bool columnEntered = false;
    for (const pivot::TPivotField& field : definition_.fields) {
        if (!field.visible || field.area == TPivotArea::pvaFilter)
            continue;
        const pivot::TPivotField* old = before.FindField(field.columnName);
        if (old && old->visible && old->area == field.area)
            continue;
        if (field.area == TPivotArea::pvaColumn)
            columnEntered = true;
        else
            pendingFits_.push_back({field.columnName, false});
    }
    if (columnEntered) {
        // A column field's values stand above the data fields' cells: those grow to show
        // them; without data fields the innermost column field sets the width.
        const auto data = definition_.AreaFields(TPivotArea::pvaData);
        const auto columns = definition_.AreaFields(TPivotArea::pvaColumn);
        if (!data.empty())
            for (const pivot::TPivotField* field : data)
                pendingFits_.push_back({field->columnName, true});
        else if (!columns.empty())
            pendingFits_.push_back({columns.back()->columnName, false});
    }
    ApplyPendingFits();
}

void TPivotGrid::ApplyPendingFits() {
    // Fits need a result that matches definition_. While none exists, or it is pending or held
    // back, the queue is kept, and Recompute or ComputeHeldBack calls this again.
    if (pendingFits_.empty() || !result_ || recomputePending_ || IsUpdating() || IsDataChanging())
        return;
    const TPivotGridMetrics metrics = TPivotGridMetrics::FromFont(fontMetrics());
    const TPivotGridColumnFit fit(*result_, metrics, font(), headerStyle_);
    bool changed = false;
    // Taking the queue empties it at once. Fields removed since they were queued, or that the fit
    // cannot measure, are skipped. Grow-only example: width 80 with a measured 120 gives 120,
    // while a measured 60 keeps 80.
    for (const TPendingFit& pending : std::exchange(pendingFits_, {})) {
        pivot::TPivotField* field = definition_.FindField(pending.columnName);
        const std::optional<int> width = field ? fit.FieldWidth(pending.columnName) : std::nullopt;
        if (!width)
            continue;
        const int wanted = pending.growOnly ? std::max(field->width, *width) : *width;
        changed = changed || wanted != field->width;
        field->width = wanted;
    }
    if (!changed)
        return;
    // Widths are written into definition_ directly; only the layout is rebuilt and
    // DefinitionChanged sent, with no recompute.
    Relayout();
    Q_EMIT DefinitionChanged();
}

void TPivotGrid::HideField(std::string_view columnName) {
    EditDefinition([&](TPivotDefinition& d) { d.HideField(columnName); });
}

void TPivotGrid::ExpandAll() {
    EditDefinition([](TPivotDefinition& d) { d.ExpandAll(); });
}

void TPivotGrid::CollapseAll() {
    EditDefinition([](TPivotDefinition& d) { d.CollapseAll(); });
}

void TPivotGrid::BeginUpdate() {
    ++updateLocks_;
}

void TPivotGrid::EndUpdate() {
    // An unmatched EndUpdate is ignored; the last one runs whatever was held back.
    if (updateLocks_ == 0 || --updateLocks_ > 0)
        return;
    ComputeHeldBack();
}

void TPivotGrid::ComputeHeldBack() {
    if (updateLocks_ > 0 || dataChanges_ > 0)
        return;
    // With no recompute pending, fits queued while locked still have to be applied.
    if (!recomputePending_) {
        ApplyPendingFits();
        return;
    }
    try {
        Recompute();
    } catch (...) {
        // The changes made under the lock cannot be told apart any more; show nothing
        // rather than a result that no longer matches the fields.
        result_.reset();
        Relayout();
        RefreshFieldList();
        throw;
    }
}

TPivotGridUpdateLock::~TPivotGridUpdateLock() {
    if (!grid_)
        return;
    // As with the data-change bracket, an error from the held-back recompute is reported rather
    // than thrown out of a destructor.
    try {
        grid_->EndUpdate();
    } catch (const std::exception& error) {
        grid_->ReportUserError(QString::fromUtf8(error.what()));
    }
}

void TPivotGridUpdateLock::Release() {
    TPivotGrid* grid = std::exchange(grid_, nullptr);
    if (grid)
        grid->EndUpdate();
}

void TPivotGrid::Recompute() {
    // Under a lock or data change only the need is recorded; ComputeHeldBack does the work later.
    if (updateLocks_ > 0 || dataChanges_ > 0) {
        recomputePending_ = true;
        return;
    }
    std::shared_ptr<const pivot::TPivotResult> result;
    QElapsedTimer timer;
    timer.start();
    // Without an engine the result stays null and the grid shows no table. The measured time
    // covers only the engine's computation.
    if (engine_)
        result = engine_->Compute(definition_);
    lastComputeMilliseconds_ = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    // The flag is cleared before the new result is stored, so the Relayout below builds from
    // definition_ and not from the result's own definition. If Compute throws, neither the flag
    // nor the old result has changed yet.
    recomputePending_ = false;
    result_ = std::move(result);
    // A selection saved by DropResult comes back here, and Relayout then fits it to the new row
    // and column counts.
    if (heldSelection_)
        selection_ = *std::exchange(heldSelection_, std::nullopt);
    Relayout();
    RefreshFieldList();
    ApplyPendingFits();
    Q_EMIT ResultChanged();
}

// Applies a user's edit in place and keeps a copy to restore. Any std::exception from the edit or
// the recompute puts the copy back, refreshes layout and field list and reports the message. The
// return value tells callers whether the change took effect.
bool TPivotGrid::ApplyUserEdit(const std::function<void(TPivotDefinition&)>& edit) {
    TPivotDefinition previous = definition_;
    try {
        edit(definition_);
        Recompute();
        Q_EMIT DefinitionChanged();
        return true;
    } catch (const std::exception& error) {
        definition_ = std::move(previous);
        Relayout();
        RefreshFieldList();
        ReportUserError(QString::fromUtf8(error.what()));
        return false;
    }
}

void TPivotGrid::ReportUserError(const QString& message) {
    // A connected UserActionFailed handler takes over reporting; otherwise a modal message box
    // shows the error.
    if (isSignalConnected(QMetaMethod::fromSignal(&TPivotGrid::UserActionFailed)))
        Q_EMIT UserActionFailed(message);
    else
        QMessageBox::critical(this, QApplication::applicationDisplayName(), message);
}

void TPivotGrid::SetHeaderStyleHook(TPivotHeaderStyleHook hook) {
    // Only a repaint follows; widths fitted earlier are not measured again with the new style.
    headerStyle_ = std::move(hook);
    viewport()->update();
}

// --- layout -----------------------------------------------------------------------------

namespace {

// While recomputation is held back the shown result still belongs to the definition it was
// computed from; the geometry must follow that one, not the edited fields.
const TPivotDefinition& ShownDefinition(const TPivotDefinition& current, bool pending,
                                        const pivot::TPivotResult* result) {
    return pending && result ? result->Definition() : current;
}

} // namespace

void TPivotGrid::Relayout() {
    // Geometry follows the definition that matches the shown result, and the viewport's size.
    // selection_ is then sized to the result's rows and cell columns, or 0 by 0 without a result.
    const QFontMetrics metrics = fontMetrics();
    geometry_.Build(ShownDefinition(definition_, recomputePending_, result_.get()), result_.get(),
                    TPivotGridMetrics::FromFont(metrics), metrics, viewport()->size());
    selection_.Resize(result_ ? geometry_.RowItemCount() : 0,
                      result_ ? geometry_.CellColumnCount() : 0);
    UpdateScrollBars();
    SelectionChanged();
}

void TPivotGrid::UpdateScrollBars() {
    QScrollBar* horizontal = horizontalScrollBar();
    QScrollBar* vertical = verticalScrollBar();
    // The scroll position is read before the ranges change, because setRange can clamp and move
    // the bar's value. Setting it back afterwards clamps it to the new range, and geometry_ takes
    // the final values.
    const int x = geometry_.ScrollX();
    const int y = geometry_.ScrollY();
    horizontal->setRange(0, geometry_.MaxScrollX());
    horizontal->setPageStep(std::max(1, geometry_.cellArea.width()));
    horizontal->setSingleStep(std::max(1, geometry_.Metrics().defaultWidth / 4));
    vertical->setRange(0, geometry_.MaxScrollY());
    vertical->setPageStep(std::max(1, geometry_.rowHeaderArea.height()));
    vertical->setSingleStep(geometry_.Metrics().rowHeight);
    horizontal->setValue(x);
    vertical->setValue(y);
    geometry_.SetScroll(horizontal->value(), vertical->value());
}

void TPivotGrid::RefreshFieldList() {
    fieldList_->Refresh(definition_);
}

void TPivotGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    Relayout();
}

void TPivotGrid::scrollContentsBy(int, int) {
    // The deltas go unused: geometry takes the absolute bar values and the whole viewport
    // repaints.
    geometry_.SetScroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    viewport()->update();
}

void TPivotGrid::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // Font and style set the metrics that every size is derived from.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        Relayout();
}

QSize TPivotGrid::sizeHint() const {
    return {640, 420};
}

QSize TPivotGrid::minimumSizeHint() const {
    return {120, 80};
}

TPivotGridHit TPivotGrid::HitTest(QPoint point) const {
    return geometry_.HitTest(point, result_.get());
}

QRect TPivotGrid::FieldButtonRect(std::string_view columnName) const {
    // Geometry numbers its buttons by field position in the definition it was built from, so the
    // index is taken in that same definition.
    const TPivotDefinition& shown = ShownDefinition(definition_, recomputePending_, result_.get());
    const pivot::TPivotField* field = shown.FindField(columnName);
    if (!field)
        return {};
    const auto* button = geometry_.ButtonOfField(static_cast<int>(field - shown.fields.data()));
    return button ? button->rect : QRect();
}

// --- painting ---------------------------------------------------------------------------

void TPivotGrid::paintEvent(QPaintEvent* event) {
    // Painting gets a snapshot of palette, font, hook, selection and focus. A drag shows only
    // after it has started: the dragged button is marked only for drags begun on the grid, and the
    // drop marker only over an area.
    QPainter painter(viewport());
    TPivotGridPaintState state;
    state.palette = palette();
    state.font = font();
    state.headerStyle = headerStyle_;
    state.selection = selection_.Range();
    state.currentCell = selection_.Current();
    state.hasFocus = hasFocus();
    if (drag_ && drag_->Started()) {
        if (drag_->FromGrid())
            state.draggedField = drag_->Field();
        if (drag_->Target() == TPivotFieldDrag::TTarget::dtArea)
            state.dropMarker = drag_->Place().marker;
    }
    TPivotGridPainter(painter, geometry_,
                      ShownDefinition(definition_, recomputePending_, result_.get()), result_.get(),
                      state)
        .Paint(event->rect());
}

void TPivotGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TPivotGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// --- selection --------------------------------------------------------------------------

void TPivotGrid::SetCurrentCell(std::size_t row, std::size_t cellColumn, bool extend) {
    selection_.SetCurrent({row, cellColumn}, extend);
    if (const auto current = selection_.Current())
        EnsureCellVisible(current->first, current->second);
    SelectionChanged();
}

void TPivotGrid::SelectCells(const TPivotCellRange& range) {
    selection_.SelectRange(range);
    SelectionChanged();
}

void TPivotGrid::SelectionChanged() {
    // The viewport always repaints. The accessible description changes only when its text does,
    // and the event goes out only while an accessibility client is active.
    viewport()->update();
    const QString description = CurrentCellDescription();
    if (description == accessibleDescription())
        return;
    setAccessibleDescription(description);
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QString TPivotGrid::CurrentCellDescription() const {
    // Builds "row headers; column headers, data field: value". A cell column packs a column item
    // with a data field slot: with 2 slots, cell column 5 is column item 2 and data field 1.
    const auto current = selection_.Current();
    if (!result_ || !current)
        return {};
    const auto [row, cellColumn] = *current;
    const std::size_t slots = geometry_.DataFieldSlots();
    const std::size_t column = cellColumn / slots;
    // Per level, takes only a header cell whose own level is the level asked for, and skips blank
    // captions. An axis without levels gives its item's own caption.
    auto headers = [](const pivot::TPivotAxis& axis, std::size_t item) {
        QStringList captions;
        for (std::size_t level = 0; level < axis.LevelCount(); ++level) {
            const TPivotHeaderCell cell = axis.HeaderCell(item, level);
            if (cell.level == level && !cell.caption.empty())
                captions << QString::fromStdString(cell.caption);
        }
        if (axis.LevelCount() == 0)
            captions << QString::fromStdString(axis.Caption(item));
        return captions;
    };
    QStringList columnPart = headers(result_->Columns(), column);
    // Without data fields, or for an empty cell, the text stays "no value".
    QString text = tr("no value");
    if (result_->DataFieldCount() > 0) {
        columnPart << QString::fromStdString(
            result_->DataField(cellColumn % slots).DisplayCaption());
        const pivot::TPivotCell cell = result_->Cell(row, column, cellColumn % slots);
        if (!cell.text.empty())
            text = QString::fromStdString(cell.text);
    }
    return QString("%1; %2: %3")
        .arg(headers(result_->Rows(), row).join(", "), columnPart.join(", "), text);
}

QString TPivotGrid::SelectionText() const {
    // Empty without a result or a selected range, and CopySelection then leaves the clipboard
    // alone.
    const auto range = selection_.Range();
    if (!result_ || !range)
        return {};
    return MakeSelectionText(*result_, *range);
}

void TPivotGrid::CopySelection() const {
    const QString text = SelectionText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void TPivotGrid::EnsureCellVisible(std::size_t row, std::size_t cellColumn) {
    if (row >= geometry_.RowItemCount() || cellColumn >= geometry_.CellColumnCount())
        return;
    const int rowHeight = geometry_.Metrics().rowHeight;
    // Every row is rowHeight tall, so a row's top in content pixels is row times rowHeight, kept
    // in 64 bits for big tables. Example: rowHeight 20, visible height 200, row 15 at scroll 0:
    // bottom 320 passes 200, so the bar moves to 120.
    const std::int64_t top = static_cast<std::int64_t>(row) * rowHeight;
    const int height = geometry_.rowHeaderArea.height();
    QScrollBar* vertical = verticalScrollBar();
    if (top < vertical->value())
        vertical->setValue(static_cast<int>(top));
    else if (top + rowHeight > vertical->value() + height)
        vertical->setValue(static_cast<int>(top + rowHeight - height));

    // CellColumnLeft is in viewport coordinates; subtracting the cell area's left and adding the
    // scroll gives a content offset. A column wider than the visible area aligns at its left edge.
    const std::int64_t left = static_cast<std::int64_t>(geometry_.CellColumnLeft(cellColumn)) -
                              geometry_.cellArea.left() + geometry_.ScrollX();
    const int width = geometry_.CellColumnWidth(cellColumn);
    const int visibleWidth = geometry_.cellArea.width();
    QScrollBar* horizontal = horizontalScrollBar();
    if (left < horizontal->value() || width > visibleWidth)
        horizontal->setValue(static_cast<int>(left));
    else if (left + width > horizontal->value() + visibleWidth)
        horizontal->setValue(static_cast<int>(left + width - visibleWidth));
}

int TPivotGrid::PageRows() const {
    return std::max(1, geometry_.rowHeaderArea.height() / geometry_.Metrics().rowHeight);
}

void TPivotGrid::SelectHeader(const TPivotGridHit& hit, bool extend) {
    // A row header selects its items across all cell columns, and a data field header its one cell
    // column. A column header selects every data field slot of its items. Example: firstItem 3,
    // itemCount 2 and 2 slots give cell columns 6 to 9.
    const std::size_t rows = geometry_.RowItemCount();
    const std::size_t columns = geometry_.CellColumnCount();
    if (rows == 0 || columns == 0)
        return;
    TPivotCellRange range;
    if (hit.region == TPivotGridRegion::pgrRowHeader && hit.header) {
        range = {hit.header->firstItem, 0, hit.header->firstItem + hit.header->itemCount - 1,
                 columns - 1};
    } else if (hit.region == TPivotGridRegion::pgrColumnHeader && hit.isDataFieldHeader) {
        range = {0, hit.column, rows - 1, hit.column};
    } else if (hit.region == TPivotGridRegion::pgrColumnHeader && hit.header) {
        const std::size_t slots = geometry_.DataFieldSlots();
        range = {0, hit.header->firstItem * slots, rows - 1,
                 (hit.header->firstItem + hit.header->itemCount) * slots - 1};
    } else {
        return;
    }
    const auto current = selection_.Range();
    // Shift widens the range to the rectangle covering both the old range and the new one.
    if (extend && current) {
        range.top = std::min(range.top, current->top);
        range.left = std::min(range.left, current->left);
        range.bottom = std::max(range.bottom, current->bottom);
        range.right = std::max(range.right, current->right);
    }
    selection_.SelectRange(range);
    SelectionChanged();
}

// --- user changes -----------------------------------------------------------------------

void TPivotGrid::ToggleGroup(TPivotAxisKind axisKind, std::size_t item,
                             const TPivotHeaderCell& cell) {
    if (!result_)
        return;
    const auto& axis = result_->Axis(axisKind);
    if (!cell.expandable || cell.level >= axis.LevelCount())
        return;
    // The group is named by its column and its group path rather than by item index, so the edit
    // can find it in the definition independent of the result's item numbers.
    const std::string column = axis.LevelField(cell.level).columnName;
    const auto path = axis.GroupPath(item, cell.level);
    const bool expand = !cell.expanded;
    ApplyUserEdit([&](TPivotDefinition& d) { d.SetGroupExpanded(column, path, expand); });
}

// Expanding acts only on an expandable value line. Collapsing acts on a total line's own group, or
// else on the nearest expanded level, searched from just above the line's level outward to level
// 0.
void TPivotGrid::ToggleCurrentRowGroup(bool expand) {
    const auto current = selection_.Current();
    if (!current || !result_ || result_->Rows().LevelCount() == 0)
        return;
    const auto& rows = result_->Rows();
    const std::size_t row = current->first;
    const auto& item = rows.Item(row);
    std::optional<TPivotHeaderCell> target;
    if (expand) {
        if (item.kind == TPivotItemKind::pikValue && item.expandable)
            target = rows.HeaderCell(row, item.level);
    } else if (item.kind == TPivotItemKind::pikTotal ||
               item.kind == TPivotItemKind::pikCustomTotal) {
        // A group's total line stands for its group.
        TPivotHeaderCell cell = rows.HeaderCell(row, item.level);
        // Marked expanded so that ToggleGroup turns it into a collapse.
        cell.expandable = true;
        cell.expanded = true;
        target = cell;
    } else {
        // level-- > 0 visits min(item.level, LevelCount) - 1 down to 0 and stops without wrapping
        // the unsigned counter.
        for (std::size_t level = std::min<std::size_t>(item.level, rows.LevelCount());
             level-- > 0;) {
            const TPivotHeaderCell cell = rows.HeaderCell(row, level);
            if (cell.level == level && cell.expanded) {
                target = cell;
                break;
            }
        }
    }
    if (!target)
        return;
    // Level and path are taken before the toggle, which replaces the result and its items.
    const std::size_t level = target->level;
    const auto path = rows.GroupPath(row, level);
    ToggleGroup(TPivotAxisKind::paxRows, row, *target);
    // Keep the current cell on the group's own line, which moved with the change.
    if (!result_)
        return;
    const auto& after = result_->Rows();
    // The group's line is searched near where it was, from four items above its first item to
    // seven below, and matched by level and path. If it is not found, the current cell stays where
    // it was.
    const std::size_t from = target->firstItem > 4 ? target->firstItem - 4 : 0;
    for (std::size_t r = from; r < std::min(after.ItemCount(), target->firstItem + 8); ++r) {
        const auto& candidate = after.Item(r);
        if (candidate.kind == TPivotItemKind::pikValue && candidate.level == level &&
            after.GroupPath(r, level) == path) {
            SetCurrentCell(r, current->second);
            return;
        }
    }
}

void TPivotGrid::ReverseSortOrder(int field) {
    // Any order other than ascending becomes ascending. The index is not checked here, so callers
    // pass a valid field position.
    ApplyUserEdit([field](TPivotDefinition& d) {
        auto& order = d.fields[static_cast<std::size_t>(field)].sortOrder;
        order = order == pivot::TPivotSortOrder::psoAscending
                    ? pivot::TPivotSortOrder::psoDescending
                    : pivot::TPivotSortOrder::psoAscending;
    });
}

void TPivotGrid::ShowFilterPopup(int field) {
    if (!engine_ || IsDataChanging() || field < 0 ||
        field >= static_cast<int>(definition_.fields.size()))
        return;
    const pivot::TPivotField& target = definition_.fields[static_cast<std::size_t>(field)];
    std::vector<TPivotFieldValue> values;
    try {
        // Values are read before an open popup is closed, so a failing read only reports and
        // leaves that popup as it is.
        values = ListFieldValues(*engine_, target);
    } catch (const std::exception& error) {
        ReportUserError(QString::fromUtf8(error.what()));
        return;
    }
    if (filterPopup_)
        filterPopup_->close();
    auto* popup = new TPivotFilterPopup(this);
    popup->setWindowTitle(QString::fromStdString(target.DisplayCaption()));
    popup->SetValues(std::move(values));
    // The handler keeps the column name, not the index, and looks the field up again when OK is
    // pressed; a field gone by then is left alone.
    const std::string column = target.columnName;
    connect(popup, &TPivotFilterPopup::Accepted, this, [this, popup, column] {
        // Read while the popup still exists, since Accepted fires before it closes. Nullopt, sent
        // when every value is checked, clears the field's value filter.
        auto shown = popup->Model().ShownValues();
        ApplyUserEdit([&](TPivotDefinition& d) {
            if (auto* edited = d.FindField(column))
                edited->shownValues = std::move(shown);
        });
    });
    filterPopup_ = popup;
    const auto* button = geometry_.ButtonOfField(field);
    // Without a button, a one-pixel rectangle at the cursor anchors the popup; either way it is
    // then mapped from viewport to global coordinates.
    QRect anchor =
        button ? button->rect : QRect(viewport()->mapFromGlobal(QCursor::pos()), QSize(1, 1));
    anchor.moveTopLeft(viewport()->mapToGlobal(anchor.topLeft()));
    popup->PopupAt(anchor);
}

// --- dragging fields --------------------------------------------------------------------

void TPivotGrid::BeginFieldDrag(int field, QPoint globalPos) {
    // Ignored under an update lock. This drag starts at once, with no move threshold, and is
    // marked as not begun on the grid.
    if (IsUpdating() || field < 0 || field >= static_cast<int>(definition_.fields.size()))
        return;
    CancelFieldDrag();
    drag_ = std::make_unique<TPivotFieldDrag>(field, globalPos, false);
    StartDrag(globalPos);
}

void TPivotGrid::StartDrag(QPoint globalPos) {
    const auto& field = definition_.fields[static_cast<std::size_t>(drag_->Field())];
    // The drag shows the field's caption in the grid's font and palette, and a target is found at
    // once for the start point.
    drag_->Start(globalPos, QString::fromStdString(field.DisplayCaption()), font(), palette());
    UpdateDragTarget(globalPos);
}

void TPivotGrid::MoveFieldDrag(QPoint globalPos) {
    if (!IsDraggingField())
        return;
    drag_->Move(globalPos);
    UpdateDragTarget(globalPos);
}

void TPivotGrid::UpdateDragTarget(QPoint globalPos) {
    // The field list window wins when it is visible and the pointer is over its frame. Otherwise a
    // drop place inside the viewport applies, else no target. The viewport repaints for the drop
    // marker.
    const QPoint local = viewport()->mapFromGlobal(globalPos);
    if (fieldList_->isVisible() && fieldList_->frameGeometry().contains(globalPos)) {
        drag_->SetTarget(TPivotFieldDrag::TTarget::dtFieldList);
    } else if (const auto place = viewport()->rect().contains(local)
                                      ? geometry_.DropPlaceAt(local, drag_->Field())
                                      : std::nullopt) {
        drag_->SetTarget(TPivotFieldDrag::TTarget::dtArea, *place);
    } else {
        drag_->SetTarget(TPivotFieldDrag::TTarget::dtNone);
    }
    viewport()->update();
}

void TPivotGrid::EndDrag() {
    // Also leaves mouse mode, so a drag ended by a key or by a dropped result stops reacting to
    // moves. Only a started drag was painted, so only then is a repaint needed.
    const bool started = drag_ && drag_->Started();
    drag_.reset();
    mouseMode_ = TMouseMode::mmNone;
    if (started)
        viewport()->update();
}

void TPivotGrid::CancelFieldDrag() {
    EndDrag();
}

void TPivotGrid::FinishFieldDrag(QPoint globalPos) {
    if (!IsDraggingField()) {
        EndDrag();
        return;
    }
    // The target is taken once more at the release point and copied out before EndDrag destroys
    // the drag.
    UpdateDragTarget(globalPos);
    const int fieldIndex = drag_->Field();
    const TPivotFieldDrag::TTarget target = drag_->Target();
    const TPivotGridGeometry::TDropPlace place = drag_->Place();
    EndDrag();
    if (fieldIndex >= static_cast<int>(definition_.fields.size()))
        return;

    const auto& field = definition_.fields[static_cast<std::size_t>(fieldIndex)];
    const std::string column = field.columnName;
    bool moved = false;
    if (target == TPivotFieldDrag::TTarget::dtFieldList) {
        // Dropping on the field list hides a visible field; a hidden one stays as it is.
        if (field.visible)
            moved = ApplyUserEdit([&](TPivotDefinition& d) { d.HideField(column); });
    } else if (target == TPivotFieldDrag::TTarget::dtArea) {
        // A field dropped at its own place in its own area changes nothing: no edit, no fit, no
        // signal.
        if (field.visible && field.area == place.area) {
            const auto list = definition_.AreaFields(field.area);
            const auto at = std::find(list.begin(), list.end(), &field) - list.begin();
            if (at == place.index)
                return; // dropped where it stands
        }
        const TPivotDefinition before = definition_;
        moved = ApplyUserEdit(
            [&](TPivotDefinition& d) { d.MoveField(column, place.area, place.index); });
        if (moved)
            FitEnteredFields(before);
    }
    if (moved)
        Q_EMIT FieldPosChanged(QString::fromStdString(column));
}

// --- mouse and keyboard -----------------------------------------------------------------

void TPivotGrid::mousePressEvent(QMouseEvent* event) {
    if (IsUpdating() || event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const TPivotGridHit hit = HitTest(point);
    pressHit_ = hit;
    mouseMode_ = TMouseMode::mmNone;
    // Resize edges are tested before regions, so a press on one always resizes. The press x and
    // the starting width let mouseMoveEvent derive the new width.
    if (hit.onResizeEdge && hit.resizeField >= 0) {
        mouseMode_ = TMouseMode::mmResize;
        resize_ = {hit.resizeField, point.x(),
                   definition_.fields[static_cast<std::size_t>(hit.resizeField)].width};
        return;
    }
    switch (hit.region) {
    case TPivotGridRegion::pgrFilterArea:
    case TPivotGridRegion::pgrDataFieldArea:
    case TPivotGridRegion::pgrColumnFieldArea:
    case TPivotGridRegion::pgrRowFieldArea:
        if (hit.field < 0)
            return;
        // The filter mark opens the popup at once. Elsewhere on a button the press only arms a
        // drag, which starts after enough movement or else ends as a click on release.
        if (hit.onFilterMark) {
            ShowFilterPopup(hit.field);
            return;
        }
        mouseMode_ = TMouseMode::mmButton;
        drag_ =
            std::make_unique<TPivotFieldDrag>(hit.field, event->globalPosition().toPoint(), true);
        return;
    case TPivotGridRegion::pgrColumnHeader:
    case TPivotGridRegion::pgrRowHeader:
        // The expand button toggles on the press itself; a press elsewhere on a header selects
        // what it spans.
        if (hit.onExpandButton && hit.header) {
            ToggleGroup(hit.region == TPivotGridRegion::pgrRowHeader ? TPivotAxisKind::paxRows
                                                                     : TPivotAxisKind::paxColumns,
                        hit.item, *hit.header);
            return;
        }
        SelectHeader(hit, extend);
        return;
    case TPivotGridRegion::pgrCell:
        selection_.SetCurrent({hit.row, hit.column}, extend);
        mouseMode_ = TMouseMode::mmSelect;
        SelectionChanged();
        return;
    case TPivotGridRegion::pgrNone:
        return;
    }
}

void TPivotGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const QPoint global = event->globalPosition().toPoint();
    switch (mouseMode_) {
    case TMouseMode::mmResize: {
        // Widths change in definition_ as the mouse moves, with a relayout but no recompute;
        // DefinitionChanged waits for the release. Example: start width 100, press at x 400, now
        // at 370 gives 70, unless that is below the minimum width.
        auto& field = definition_.fields[static_cast<std::size_t>(resize_.field)];
        const int width = std::max(geometry_.Metrics().minimumWidth,
                                   resize_.startWidth + point.x() - resize_.pressX);
        if (width != field.width) {
            field.width = width;
            Relayout();
        }
        return;
    }
    case TMouseMode::mmButton:
        if (!drag_)
            return;
        // The drag image appears only after the move threshold; before that the press may still
        // turn into a click.
        if (!drag_->Started() && drag_->MovedFarEnough(global))
            StartDrag(global);
        MoveFieldDrag(global);
        return;
    case TMouseMode::mmSelect: {
        const QRect& cells = geometry_.cellArea;
        if (cells.isEmpty())
            return;
        // The point is pulled into the cell area, so dragging past an edge selects up to the edge
        // cell, and SetCurrentCell scrolls it into view.
        const QPoint inside(std::clamp(point.x(), cells.left(), cells.right()),
                            std::clamp(point.y(), cells.top(), cells.bottom()));
        const auto row = geometry_.RowAt(inside.y());
        const auto column = geometry_.CellColumnAt(inside.x());
        if (row && column && selection_.Current() != TPivotGridSelection::TCell{*row, *column}) {
            SetCurrentCell(*row, *column, true);
        }
        return;
    }
    case TMouseMode::mmNone:
        UpdateHoverCursor(point);
        return;
    }
}

void TPivotGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    const TMouseMode mode = std::exchange(mouseMode_, TMouseMode::mmNone);
    // One DefinitionChanged covers the whole resize, and none is sent when the width ended where
    // it began.
    if (mode == TMouseMode::mmResize &&
        static_cast<std::size_t>(resize_.field) < definition_.fields.size() &&
        definition_.fields[static_cast<std::size_t>(resize_.field)].width != resize_.startWidth)
        Q_EMIT DefinitionChanged();
    if (mode != TMouseMode::mmButton || !drag_)
        return;
    if (drag_->Started()) {
        FinishFieldDrag(event->globalPosition().toPoint());
        return;
    }
    // A click: row and column field buttons reverse their sort order.
    const int field = drag_->Field();
    drag_.reset();
    const TPivotGridHit hit = HitTest(event->position().toPoint());
    // The release must land on the same button and off its filter mark. Filter and data field
    // buttons only drag.
    if (hit.field == field && !hit.onFilterMark &&
        (hit.region == TPivotGridRegion::pgrRowFieldArea ||
         hit.region == TPivotGridRegion::pgrColumnFieldArea))
        ReverseSortOrder(field);
}

void TPivotGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (IsUpdating() || event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    const TPivotGridHit hit = HitTest(event->position().toPoint());
    // A double click on a resize edge queues a full fit of that field's width.
    if (hit.onResizeEdge && hit.resizeField >= 0) {
        mouseMode_ = TMouseMode::mmNone;
        FitFieldWidth(definition_.fields[static_cast<std::size_t>(hit.resizeField)].columnName);
        return;
    }
    // The press before this event already toggled a group through its button.
    if (!hit.header || hit.onExpandButton)
        return;
    if (hit.region == TPivotGridRegion::pgrRowHeader)
        ToggleGroup(TPivotAxisKind::paxRows, hit.item, *hit.header);
    else if (hit.region == TPivotGridRegion::pgrColumnHeader)
        ToggleGroup(TPivotAxisKind::paxColumns, hit.item, *hit.header);
}

void TPivotGrid::UpdateHoverCursor(QPoint point) {
    // Mouse tracking brings moves here with no button held, so the cursor follows the resize
    // edges.
    if (HitTest(point).onResizeEdge)
        viewport()->setCursor(Qt::SplitHCursor);
    else
        viewport()->unsetCursor();
}

void TPivotGrid::keyPressEvent(QKeyEvent* event) {
    if (IsDraggingField() && event->key() == Qt::Key_Escape) {
        CancelFieldDrag();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selection_.SelectAll();
        SelectionChanged();
        return;
    }
    // Shift extends the range from its anchor. Control with Home or End goes to the first or last
    // cell instead of the row's ends.
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    // A page is the number of whole rows that fit in the row header area, at least one.
    const auto page = static_cast<std::ptrdiff_t>(PageRows());
    switch (event->key()) {
    case Qt::Key_Up:
        selection_.MoveBy(-1, 0, extend);
        break;
    case Qt::Key_Down:
        selection_.MoveBy(1, 0, extend);
        break;
    case Qt::Key_Left:
        selection_.MoveBy(0, -1, extend);
        break;
    case Qt::Key_Right:
        selection_.MoveBy(0, 1, extend);
        break;
    case Qt::Key_PageUp:
        selection_.MoveBy(-page, 0, extend);
        break;
    case Qt::Key_PageDown:
        selection_.MoveBy(page, 0, extend);
        break;
    case Qt::Key_Home:
        if (control)
            selection_.MoveToFirst(extend);
        else
            selection_.MoveToRowStart(extend);
        break;
    case Qt::Key_End:
        if (control)
            selection_.MoveToLast(extend);
        else
            selection_.MoveToRowEnd(extend);
        break;
    case Qt::Key_Plus:
        // These keys skip the scroll and update below; ToggleCurrentRowGroup makes a found group
        // line current itself.
        ToggleCurrentRowGroup(true);
        return;
    case Qt::Key_Minus:
        ToggleCurrentRowGroup(false);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (const auto current = selection_.Current())
        EnsureCellVisible(current->first, current->second);
    SelectionChanged();
}

bool TPivotGrid::event(QEvent* event) {
    // The main window binds Ctrl+C to a command of its own; while the grid has the focus and
    // something selected, copying the selection is what the user means.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Taken only when the grid can act: Copy needs a selected range and Select All a result.
        // Otherwise the window's own shortcut runs.
        if ((key->matches(QKeySequence::Copy) && selection_.Range()) ||
            (key->matches(QKeySequence::SelectAll) && result_)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool TPivotGrid::RequestHeaderContextMenu(QPoint point, QPoint globalPos) {
    // Only when something listens to HeaderContextMenuRequested. Otherwise it returns false and
    // the grid's own menu with Expand All and Collapse All opens.
    if (!isSignalConnected(QMetaMethod::fromSignal(&TPivotGrid::HeaderContextMenuRequested)))
        return false;
    const TPivotGridHit hit = HitTest(point);
    int field = -1;
    switch (hit.region) {
    case TPivotGridRegion::pgrFilterArea:
    case TPivotGridRegion::pgrDataFieldArea:
    case TPivotGridRegion::pgrColumnFieldArea:
    case TPivotGridRegion::pgrRowFieldArea:
        field = hit.field;
        break;
    case TPivotGridRegion::pgrRowHeader:
        if (const auto level = geometry_.RowLevelAt(point.x()))
            field = geometry_.RowLevelField(*level);
        break;
    case TPivotGridRegion::pgrColumnHeader: {
        const int line =
            (point.y() - geometry_.columnHeaderArea.top()) / geometry_.Metrics().rowHeight;
        if (hit.isDataFieldHeader)
            field = geometry_.CellColumnWidthField(hit.column);
        else if (line >= 0 && static_cast<std::size_t>(line) < geometry_.ColumnLevelCount())
            field = geometry_.ColumnLevelField(static_cast<std::size_t>(line));
        break;
    }
    case TPivotGridRegion::pgrCell:
    case TPivotGridRegion::pgrNone:
        return false;
    }
    // An empty column name tells the handler that no field stands under the point.
    const QString column =
        field >= 0 && field < static_cast<int>(definition_.fields.size())
            ? QString::fromStdString(definition_.fields[static_cast<std::size_t>(field)].columnName)
            : QString();
    Q_EMIT HeaderContextMenuRequested(column, globalPos);
    return true;
}

void TPivotGrid::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(expandAllAction_);
    menu.addAction(collapseAllAction_);
    menu.exec(event->globalPos());
}

// --- tool tips --------------------------------------------------------------------------

bool TPivotGrid::viewportEvent(QEvent* event) {
    // Header context menus go to HeaderContextMenuRequested first. Tool tip events are always
    // consumed here, and an old tip is hidden when the point needs none.
    if (event->type() == QEvent::ContextMenu) {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        if (RequestHeaderContextMenu(menu->pos(), menu->globalPos())) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (!ShowToolTip(help->pos(), help->globalPos())) {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

bool TPivotGrid::ShowToolTip(QPoint point, QPoint globalPos) {
    // A tip shows only when its text would not fit its room. That room is the button's caption
    // area, the visible part of a header less its expand button and padding, or a cell less
    // padding. Header text is measured in the font the style hook gives it.
    const TPivotGridHit hit = HitTest(point);
    const auto& metrics = geometry_.Metrics();
    QString text;
    QRect room;
    QFont textFont = font();
    switch (hit.region) {
    case TPivotGridRegion::pgrFilterArea:
    case TPivotGridRegion::pgrDataFieldArea:
    case TPivotGridRegion::pgrColumnFieldArea:
    case TPivotGridRegion::pgrRowFieldArea:
        if (const auto* button = geometry_.ButtonOfField(hit.field)) {
            text = button->caption;
            room = button->CaptionRect(metrics);
        }
        break;
    case TPivotGridRegion::pgrColumnHeader:
    case TPivotGridRegion::pgrRowHeader: {
        const bool rows = hit.region == TPivotGridRegion::pgrRowHeader;
        if (hit.isDataFieldHeader && result_ && result_->DataFieldCount() > 0) {
            // Data field headers repeat across the column items, so the cell column modulo the
            // data field count picks the data field.
            text = QString::fromStdString(
                result_->DataField(hit.column % result_->DataFieldCount()).DisplayCaption());
            room = geometry_.DataFieldHeaderRect(hit.column);
        } else if (hit.header) {
            text = QString::fromStdString(hit.header->caption);
            const QRect cell = rows ? geometry_.RowHeaderRect(*hit.header)
                                    : geometry_.ColumnHeaderRect(*hit.header);
            room = TPivotGridGeometry::VisiblePart(cell, rows ? geometry_.rowHeaderArea
                                                              : geometry_.columnHeaderArea);
            if (hit.header->expandable)
                room.setLeft(geometry_.ExpandButtonRect(room).right() + 1);
            TPivotGridCellStyle style;
            if (headerStyle_)
                headerStyle_(rows ? TPivotAxisKind::paxRows : TPivotAxisKind::paxColumns,
                             *hit.header, style);
            if (style.font)
                textFont = *style.font;
        }
        room.adjust(metrics.textPadding, 0, -metrics.textPadding, 0);
        break;
    }
    case TPivotGridRegion::pgrCell:
        if (result_ && result_->DataFieldCount() > 0) {
            const std::size_t slots = geometry_.DataFieldSlots();
            text = QString::fromStdString(
                result_->Cell(hit.row, hit.column / slots, hit.column % slots).text);
            room = geometry_.CellRect(hit.row, hit.column)
                       .adjusted(metrics.textPadding, 0, -metrics.textPadding, 0);
        }
        break;
    case TPivotGridRegion::pgrNone:
        break;
    }
    if (text.isEmpty() || QFontMetrics(textFont).horizontalAdvance(text) <= room.width())
        return false;
    // Passing the room keeps the tip up only while the pointer stays inside it.
    QToolTip::showText(globalPos, text, viewport(), room);
    return true;
}

} // namespace orv::pivotgrid
