/*
 * Draws and handles one window of the query canvas: a caption with a check box, alias text and
 * three buttons, over a scrollable list of field or parameter rows. All geometry is derived from
 * FLeft, FTop, FWidth, FHeight, FTopIndex and FVisibleRows. Mouse and key handlers turn hit codes
 * from HitTest into check, scroll, collapse, unlink and close actions. Changes go to the
 * TQBWorkArea, which repaints and hears of geometry changes, checked fields and scrolling.
 * TQBStoredProc reuses all of it with its own colour.
 */
#include "querybuilder/ui/TQBTable.h"

#include "querybuilder/QBStringUtils.h"
#include "querybuilder/TQBSelectParser.h"
#include "querybuilder/ui/TQBWorkArea.h"

#include <QFontMetrics>
#include <QMenu>
#include <algorithm>

namespace orv::qb::ui {

TQBTable::TQBTable(TQBWorkArea& workArea, std::string tableName)
    : TQBFloatObject(workArea), FTableName(std::move(tableName)) {
    const int fontHeight = std::abs(workArea.fontMetrics().height());
    // Caption and row heights follow the font but have floors. With a font 14 px high, the caption
    // is max(20, 18) = 20 and a row is 16.
    FCaptionHeight = std::max(20, fontHeight + 4);
    FRowHeight = std::max(16, fontHeight);
    // The height of an expanded window with no rows.
    FHeight = FCaptionHeight + FBorderWidth + 2 * FMargin + 1;
}

std::string TQBTable::Key() const {
    // An alias that is empty or only whitespace falls back to the table name.
    return Trim(FAlias).empty() ? FTableName : FAlias;
}

QString TQBTable::CaptionText() const {
    QString text = QString::fromStdString(FTableName);
    if (!Trim(FAlias).empty() && FAlias != FTableName)
        text += " (" + QString::fromStdString(FAlias) + ")";
    return text;
}

// --- geometry -----------------------------------------------------------------------------------

QRect TQBTable::Bounds() const {
    return QRect(FLeft, FTop, FWidth, FExpanded ? FHeight : FCaptionHeight);
}

QRect TQBTable::CaptionRect() const {
    return QRect(FLeft, FTop, FWidth, FCaptionHeight);
}

QRect TQBTable::CaptionTextRect() const {
    // The text starts after a square as wide as the caption is high, which holds the check box. It
    // ends before the buttons and is never narrower than 0.
    const int left = FLeft + FCaptionHeight + FBorderWidth;
    const int right = FLeft + FWidth - FButtonsWidth - FBorderWidth;
    return QRect(left, FTop + FBorderWidth, std::max(0, right - left),
                 FCaptionHeight - 2 * FBorderWidth);
}

QRect TQBTable::ButtonsRect() const {
    return QRect(FLeft + FWidth - FBorderWidth - FButtonsWidth, FTop + FBorderWidth, FButtonsWidth,
                 FCaptionHeight - FBorderWidth);
}

QRect TQBTable::ButtonRect(int button) const {
    const QRect area = ButtonsRect();
    const int top = FTop + (FCaptionHeight - 12) / 2;
    // Buttons 1 to 3 are 12 px squares on a 13 px pitch, centred vertically in the caption.
    return QRect(area.left() + 1 + (button - 1) * 13, top, 12, 12);
}

// Maps x to a button by thirds of the buttons area: left of 13 px is 1, within the last 14 px is
// 3, else 2. MouseMove and MouseUp take 1 as collapse/expand, 2 as unlink and 3 as close.
int TQBTable::ButtonAt(QPoint point) const {
    const QRect area = ButtonsRect();
    if (point.x() < area.left() + 13)
        return 1;
    if (point.x() > area.left() + area.width() - 14)
        return 3;
    return 2;
}

QRect TQBTable::CheckBoxRect() const {
    return QRect(FLeft + FBorderWidth + 2, FTop + FBorderWidth + 2, 12, 12);
}

QRect TQBTable::RowsRect() const {
    const int inset = FBorderWidth + FMargin;
    return QRect(FLeft + inset, FTop + FCaptionHeight + FMargin, FWidth - 2 * inset,
                 FHeight - FCaptionHeight - FMargin - inset);
}

QRect TQBTable::RowRect(int index) const {
    const QRect rows = RowsRect();
    // Rows are FRowHeight high plus a 1 px gap, starting 1 px below the caption. The index is
    // taken relative to FTopIndex, so rows scrolled above the top get negative offsets.
    return QRect(rows.left(), FTop + FCaptionHeight + 1 + (index - FTopIndex) * (FRowHeight + 1),
                 rows.width(), FRowHeight);
}

// Where a link line meets a row. A collapsed window, or a row scrolled above the top, uses the
// caption. A row below the view uses a border-thick strip along the bottom edge.
QRect TQBTable::AnchorRect(int index) const {
    if (!FExpanded || index < FTopIndex)
        return CaptionRect();
    const int bottom = FTop + FHeight;
    if (index > FTopIndex + FVisibleRows)
        return QRect(FLeft, bottom - FBorderWidth, FWidth, FBorderWidth);
    const QRect row = RowRect(index);
    // The row just past the visible count is partly shown. Its rect is cut at the rows' bottom,
    // but is at least 1 px high.
    if (index == FTopIndex + FVisibleRows)
        return QRect(FLeft, row.top(), FWidth,
                     std::max(1, bottom - FBorderWidth - FMargin - row.top()));
    return QRect(FLeft, row.top(), FWidth, row.height());
}

bool TQBTable::NeedsScrollBar() const {
    // A scroll bar is needed only on a selected, expanded window with more items than fit.
    return Selected() && FExpanded && ItemCount() > FVisibleRows;
}

void TQBTable::SetBounds(const QRect& rect) {
    const QRect old = Bounds();
    FLeft = rect.left();
    FTop = rect.top();
    // The window is never smaller than the minimum size. Geometry listeners are told only when the
    // visible bounds really change.
    FWidth = std::max(rect.width(), MinimumWidth());
    FHeight = std::max(rect.height(), MinimumHeight());
    ApplyVisibleRows();
    if (Bounds() != old)
        WorkArea().WindowGeometryChanged(*this, old);
}

void TQBTable::ApplyVisibleRows() {
    // Inverts the height formula of FillRows: with FHeight built for 6 rows, this gives 6 again. A
    // window too short for any row gives 0.
    FVisibleRows =
        std::max(0, (FHeight - FCaptionHeight - FBorderWidth - 2 * FMargin - 1) / (FRowHeight + 1));
    // Scrolls back so the view isn't left past the end. With 10 items, 6 visible and FTopIndex 7,
    // it becomes 4.
    if (FTopIndex + FVisibleRows > ItemCount())
        FTopIndex = std::max(0, ItemCount() - FVisibleRows);
}

void TQBTable::SetExpanded(bool expanded) {
    if (expanded == FExpanded)
        return;
    const QRect old = Bounds();
    FExpanded = expanded;
    // Listeners get the bounds from before the change: the full height, or only the caption.
    WorkArea().WindowGeometryChanged(*this, old);
}

// --- rows ---------------------------------------------------------------------------------------

int TQBTable::IndexOf(const TQBListItem* item) const {
    for (int i = 0; i < ItemCount(); ++i)
        if (FItems[i].get() == item)
            return i;
    return -1;
}

TQBListItem* TQBTable::FindItem(std::string_view name) const {
    for (const auto& item : FItems)
        if (WorkArea().SameName(item->Name, name))
            return item.get();
    return nullptr;
}

void TQBTable::FillRows(const TQBFieldSource& source) {
    // Rebuilding resets the rows, the focus, the scroll position and the check-box state.
    InvalidateRows();
    FItems.clear();
    FFocusedIndex = -1;
    FTopIndex = 0;
    const TQBSelectParser* parser = WorkArea().Parser();
    for (const TQBFieldInfo& field : source) {
        auto item = std::make_unique<TQBListItem>();
        item->Table = this;
        // A dotted column name would read as a qualified one, so it is quoted.
        item->Name = field.Name.find('.') != std::string::npos && parser
                         ? parser->Scanner().QuoteNamePart(field.Name)
                         : field.Name;
        item->DataType = field.DataType;
        item->Kind = qlkField;
        FItems.push_back(std::move(item));
    }
    // The window opens showing at most 6 rows: 10 fields give 6 visible rows and a height to
    // match.
    FVisibleRows = std::min(ItemCount(), 6);
    FHeight = FVisibleRows * (FRowHeight + 1) + FCaptionHeight + FBorderWidth + 2 * FMargin + 1;
    FCheckState = 0;
}

void TQBTable::AddParameterRows(const TQBProcParams& params) {
    InvalidateRows();
    const int fieldRows = std::min(ItemCount(), 6);
    for (const TQBProcParam& param : params) {
        // Only input and input-output parameters get rows.
        if (param.Direction != TQBParamDirection::qpdInput &&
            param.Direction != TQBParamDirection::qpdInputOutput)
            continue;
        auto item = std::make_unique<TQBListItem>();
        item->Table = this;
        item->Name = param.Name;
        item->DataType = param.DataType;
        item->Kind = qlkParameter;
        // A parameter that already has a value starts checked. A nullptr_t value marks it as NULL.
        if (!std::holds_alternative<std::monostate>(param.Value)) {
            item->Busy = true;
            item->Checked = true;
            item->IsNull = std::holds_alternative<std::nullptr_t>(param.Value);
            item->Value = param.Value;
            item->Busy = false;
        }
        FItems.push_back(std::move(item));
    }
    FVisibleRows = std::min(6, fieldRows + (ItemCount() - fieldRows));
    FHeight = FVisibleRows * (FRowHeight + 1) + FCaptionHeight + FBorderWidth + 2 * FMargin + 1;
}

void TQBTable::SetTopIndex(int index) {
    // The top index is clamped to [0, count - visible]: with 10 items and 6 visible, a request for
    // 9 becomes 4.
    index = std::clamp(index, 0, std::max(0, ItemCount() - FVisibleRows));
    if (index == FTopIndex)
        return;
    FTopIndex = index;
    Repaint(RowsRect());
    WorkArea().RowsScrolled(*this);
}

void TQBTable::SetFocusedIndex(int index) {
    // -1 clears the focus; anything past the last item focuses the last one.
    index = std::clamp(index, -1, ItemCount() - 1);
    if (index != FFocusedIndex) {
        if (FFocusedIndex >= 0)
            Repaint(RowRect(FFocusedIndex));
        FFocusedIndex = index;
        if (index >= 0)
            Repaint(RowRect(index));
    }
    if (index < 0)
        return;
    // Scrolls the focused row into view. Focusing index 8 with 6 visible rows and top 0 sets the
    // top to 3.
    if (index < FTopIndex)
        SetTopIndex(index);
    else if (FVisibleRows > 0 && index >= FTopIndex + FVisibleRows)
        SetTopIndex(index - FVisibleRows + 1);
}

int TQBTable::RowAt(QPoint point) const {
    if (!FExpanded || !RowsRect().contains(point))
        return -1;
    // Counts from the first row's top; a point in the margin above it hits no row.
    const int offset = point.y() - (FTop + FCaptionHeight + 1);
    if (offset < 0)
        return -1;
    const int index = FTopIndex + offset / (FRowHeight + 1);
    // One row past the visible count still hits, matching the partly shown row of AnchorRect.
    if (index >= ItemCount() || index > FTopIndex + FVisibleRows)
        return -1;
    return index;
}

void TQBTable::SetChecked(TQBListItem& item, bool checked) {
    item.Checked = checked;
    InvalidateRows();
    const int index = IndexOf(&item);
    if (index >= 0)
        Repaint(RowRect(index));
    // Only field rows tell the work area. Parameter rows change their check mark alone.
    if (item.IsField())
        WorkArea().FieldChecked(*this, item);
    RecomputeCheckState();
}

void TQBTable::SetAllChecked(int state) {
    // Only 0 (none) and 2 (all) change the fields. For 1, RecomputeCheckState puts back the real
    // state.
    state = std::clamp(state, 0, 2);
    FCheckState = state;
    for (const auto& item : FItems)
        if (item->IsField() && item->Checked != (state == 2))
            SetChecked(*item, state == 2);
    RecomputeCheckState();
}

void TQBTable::RecomputeCheckState() {
    int fields = 0, checked = 0;
    for (const auto& item : FItems)
        if (item->IsField()) {
            ++fields;
            checked += item->Checked ? 1 : 0;
        }
    // 0 when no field is checked (including a window with no fields), 2 when all are, 1 for a mix.
    const int state = checked == 0 ? 0 : (checked == fields ? 2 : 1);
    if (state != FCheckState) {
        FCheckState = state;
        Repaint(CheckBoxRect());
    }
}

void TQBTable::Repaint(const QRect& rect) const {
    WorkArea().RepaintCanvas(rect);
}

// --- commands -----------------------------------------------------------------------------------

void TQBTable::Delete() {
    WorkArea().RemoveTable(*this);
}

void TQBTable::Unlink() {
    // Links are gathered first and deleted afterwards, so the walk over LinkList ends before any
    // deletion.
    std::vector<TQBLink*> links;
    for (const auto& link : WorkArea().LinkList())
        if (link->Join().Table1 == this || link->Join().Table2 == this)
            links.push_back(link.get());
    for (TQBLink* link : links)
        WorkArea().DeleteLink(*link, true);
}

void TQBTable::EditAlias() {
    WorkArea().OpenAliasEditor(*this);
}

QColor TQBTable::ClientColor() const {
    return WorkArea().Palette().TableClient;
}

// --- input --------------------------------------------------------------------------------------

void TQBTable::SetSelected(bool selected) {
    if (selected == Selected())
        return;
    TQBFloatObject::SetSelected(selected);
    if (!selected)
        SetHotButton(-1);
    Repaint(Bounds());
}

void TQBTable::SetHotButton(int button) {
    if (button == FHotButton)
        return;
    FHotButton = button;
    Repaint(ButtonsRect());
}

void TQBTable::MouseDown(const TQBMouse& mouse, int hitCode) {
    TQBFloatObject::MouseDown(mouse, hitCode);
    if (!(mouse.Buttons & Qt::LeftButton))
        return;
    switch (hitCode) {
    case qbhCheckBox:
        // Clicking the box unchecks all fields when all are checked; otherwise it checks them all.
        SetAllChecked(FCheckState == 2 ? 0 : 2);
        break;
    case qbhButtons:
        // The button only remembers the press here; its action runs on release, in MouseUp.
        FPressedButton = ButtonAt(mouse.Point);
        Repaint(ButtonsRect());
        break;
    case qbhRows:
        if (const int row = RowAt(mouse.Point); row >= 0)
            SetFocusedIndex(row);
        break;
    default:
        break;
    }
}

void TQBTable::MouseMove(const TQBMouse& mouse, int hitCode) {
    TQBFloatObject::MouseMove(mouse, hitCode);
    const bool buttonDown = (mouse.Buttons & Qt::LeftButton) != 0;
    FHint.clear();
    // Button hints and hot tracking show only on a selected window, or while a button press is
    // under way.
    if (hitCode == qbhButtons && (Selected() || FPressedButton >= 0)) {
        static const char* const hints[] = {"Collapse/Expand table", "Unlink table", "Close table"};
        const int button = ButtonAt(mouse.Point);
        FHint = hints[button - 1];
        SetHotButton(button);
    } else {
        SetHotButton(-1);
    }
    if (hitCode == qbhRows) {
        if (const int row = RowAt(mouse.Point); row >= 0) {
            const TQBListItem& item = *FItems[row];
            FHint = QString::fromStdString(item.Name) + " (" + FieldTypeDisplayName(item.DataType) +
                    ")";
        }
    } else if (hitCode == qbhCheckBox && !buttonDown) {
        FHint = FCheckState == 2 ? "Unselect all fields" : "Select all fields";
    } else if (hitCode == qbhCaption && !buttonDown) {
        FHint = "Double click to edit alias";
    }
}

void TQBTable::MouseLeave(int) {
    SetHotButton(-1);
}

void TQBTable::MouseUp(const TQBMouse& mouse, int hitCode) {
    TQBFloatObject::MouseUp(mouse, hitCode);
    if (FPressedButton >= 0) {
        const int pressed = FPressedButton;
        FPressedButton = -1;
        Repaint(ButtonsRect());
        // The action runs only if the release lands on the same button as the press. Releasing
        // elsewhere just cancels the press.
        if (hitCode == qbhButtons && ButtonAt(mouse.Point) == pressed) {
            switch (pressed) {
            case 3:
                Delete(); // may free this window: nothing after it
                return;
            case 2:
                Unlink();
                break;
            default:
                SetExpanded(!FExpanded);
                break;
            }
        }
        return;
    }
    if (hitCode == qbhRows) {
        TQBListItem* focused = FocusedItem();
        const int row = RowAt(mouse.Point);
        // A single click toggles a field only on the focused row, and only within the square at
        // its left edge, FRowHeight wide. MouseDown has already focused the row.
        if (focused && focused->IsField() && row == FFocusedIndex &&
            mouse.Point.x() >= RowRect(row).left() &&
            mouse.Point.x() <= RowRect(row).left() + FRowHeight)
            SetChecked(*focused, !focused->Checked);
    }
}

void TQBTable::DblClick(const TQBMouse& mouse, int hitCode) {
    if (hitCode == qbhCaption) {
        EditAlias();
        return;
    }
    if (hitCode != qbhRows)
        return;
    TQBListItem* focused = FocusedItem();
    if (!focused || RowAt(mouse.Point) != FFocusedIndex)
        return;
    // A double click toggles a field. On a parameter row that is not Busy, it asks the work area
    // for the parameter's value.
    if (focused->IsField())
        SetChecked(*focused, !focused->Checked);
    else if (!focused->Busy)
        WorkArea().RaiseEnterProcParameter(*this, *focused);
    RecomputeCheckState();
}

void TQBTable::ToggleFocusedRow() {
    if (TQBListItem* focused = FocusedItem(); focused && focused->IsField())
        SetChecked(*focused, !focused->Checked);
}

void TQBTable::KeyDown(int key, Qt::KeyboardModifiers shift) {
    TQBFloatObject::KeyDown(key, shift);
    // A page moves one row less than the visible count, and never less than 1.
    const int page = std::max(1, FVisibleRows - 1);
    const int current = FFocusedIndex;
    auto moveTo = [this, current](int index) {
        // With no focused row, any move key focuses the top visible row instead of moving.
        SetFocusedIndex(current < 0 ? FTopIndex : std::clamp(index, 0, ItemCount() - 1));
    };
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        ToggleFocusedRow();
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        moveTo(current + 1);
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        moveTo(current - 1);
        break;
    case Qt::Key_PageDown:
        moveTo(current + page);
        break;
    case Qt::Key_PageUp:
        moveTo(current - page);
        break;
    case Qt::Key_End:
        moveTo(ItemCount() - 1);
        break;
    case Qt::Key_Home:
        moveTo(0);
        break;
    default:
        // Digits and letters start a search in the work area, beginning with that character.
        if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
            WorkArea().StartSearch(*this, QString(QChar(key)));
        break;
    }
}

int TQBTable::HitTest(QPoint point) const {
    if (!Bounds().contains(point))
        return qbhNone;
    // Only expanded windows have 4 px resize zones along the edges. Corners are tested before
    // sides.
    if (FExpanded) {
        const bool left = point.x() < FLeft + 4;
        const bool right = point.x() > FLeft + FWidth - 4;
        const bool top = point.y() < FTop + 4;
        const bool bottom = point.y() > FTop + FHeight - 4;
        if (top && left)
            return qbhTopLeft;
        if (bottom && left)
            return qbhBottomLeft;
        if (top && right)
            return qbhTopRight;
        if (bottom && right)
            return qbhBottomRight;
        if (left)
            return qbhLeft;
        if (right)
            return qbhRight;
        if (top)
            return qbhTop;
        if (bottom)
            return qbhBottom;
    }
    // Everything below the caption counts as rows. In the caption, buttons win over the check box,
    // and the rest is caption.
    if (point.y() >= FTop + FCaptionHeight)
        return qbhRows;
    if (ButtonsRect().contains(point))
        return qbhButtons;
    if (CheckBoxRect().contains(point))
        return qbhCheckBox;
    return qbhCaption;
}

void TQBTable::BuildPopupMenu(QMenu& menu, QPoint, int hitCode) {
    // Only the caption offers a context menu: delete and rename.
    if (hitCode != qbhCaption)
        return;
    TQBWorkArea* workArea = &WorkArea();
    menu.addAction("Delete table", workArea, [workArea, this] { workArea->RemoveTable(*this); });
    menu.addSeparator();
    menu.addAction("Rename table", workArea, [this] { EditAlias(); });
}

// --- procedure windows --------------------------------------------------------------------------

TQBStoredProc::TQBStoredProc(TQBWorkArea& workArea, std::string procName, TQBProcParams params)
    : TQBTable(workArea, std::move(procName)), FParams(std::move(params)) {}

// A procedure window differs from a table window only in its client colour.
QColor TQBStoredProc::ClientColor() const {
    return WorkArea().Palette().ProcClient;
}

} // namespace orv::qb::ui
