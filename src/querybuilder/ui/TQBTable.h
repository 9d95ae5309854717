#pragma once

#include "querybuilder/ui/QBFieldTypes.h"
#include "querybuilder/ui/TQBFloatObject.h"
#include "querybuilder/ui/TQBListItem.h"

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <memory>
#include <string>
#include <vector>

namespace orv::qb::ui {

// A table window on the canvas: caption with the select-all box and three buttons, and the
// field rows with their check marks. Geometry is in canvas coordinates; every change of
// place, size, state or rows is reported to the canvas, which repaints and re-anchors links.
class TQBTable : public TQBFloatObject {
public:
    TQBTable(TQBWorkArea& workArea, std::string tableName);

    const std::string& TableName() const { return FTableName; }
    // Stores the alias as it stands; renaming by the user goes through ApplyAlias.
    const std::string& Alias() const { return FAlias; }
    void SetAlias(std::string alias) { FAlias = std::move(alias); }
    // The alias when it is not blank, else the table name: the window's name in the query.
    std::string Key() const;
    // The table name, with " (" alias ")" when there is an alias that differs from it.
    QString CaptionText() const;
    const QString& Hint() const { return FHint; }

    // --- geometry -----------------------------------------------------------------------
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    // The expanded height, also while collapsed.
    int Height() const { return FHeight; }
    void SetLeft(int left) { SetBounds(QRect(left, FTop, FWidth, FHeight)); }
    void SetTop(int top) { SetBounds(QRect(FLeft, top, FWidth, FHeight)); }
    // Moves and sizes at once, with the minimum sizes.
    void SetBounds(const QRect& rect);
    void SetWidth(int width) { SetBounds(QRect(FLeft, FTop, width, FHeight)); }
    void SetHeight(int height) { SetBounds(QRect(FLeft, FTop, FWidth, height)); }
    int MinimumWidth() const { return FCaptionHeight + FButtonsWidth + 20; }
    int MinimumHeight() const { return 2 * FRowHeight + FCaptionHeight + 4; }
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool expanded);

    int CaptionHeight() const { return FCaptionHeight; }
    int RowHeight() const { return FRowHeight; }
    static constexpr int ButtonsWidth() { return FButtonsWidth; }
    static constexpr int BorderWidth() { return FBorderWidth; }
    static constexpr int Margin() { return FMargin; }
    static constexpr int ScrollBarWidth() { return FScrollBarWidth; }

    // The window's rectangle: the caption strip only when collapsed.
    QRect Bounds() const;
    QRect CaptionRect() const;
    QRect CaptionTextRect() const;
    QRect ButtonsRect() const;
    // The 12 x 12 image place of caption button 1, 2 or 3.
    QRect ButtonRect(int button) const;
    // Caption button 1, 2 or 3 under a point of the buttons area.
    int ButtonAt(QPoint point) const;
    QRect CheckBoxRect() const;
    QRect RowsRect() const;
    QRect RowRect(int index) const;
    // Where a link to row index meets the window (left and right are the window's edges).
    QRect AnchorRect(int index) const;
    // Whether the shared scroll bar belongs on this window now.
    bool NeedsScrollBar() const;

    // --- rows ---------------------------------------------------------------------------
    int ItemCount() const { return static_cast<int>(FItems.size()); }
    TQBListItem& Item(int index) const { return *FItems[index]; }
    int IndexOf(const TQBListItem* item) const;
    // The row of that name by the model's name comparison; nullptr when none.
    TQBListItem* FindItem(std::string_view name) const;
    // Replaces the rows by one field row per column of source.
    void FillRows(const TQBFieldSource& source);
    // Appends one parameter row per input or input/output parameter.
    void AddParameterRows(const TQBProcParams& params);
    int TopIndex() const { return FTopIndex; }
    void SetTopIndex(int index);
    int VisibleRows() const { return FVisibleRows; }
    int FocusedIndex() const { return FFocusedIndex; }
    TQBListItem* FocusedItem() const {
        return FFocusedIndex >= 0 ? FItems[FFocusedIndex].get() : nullptr;
    }
    // Focuses a row (clamped; -1 for none) and scrolls it into view.
    void SetFocusedIndex(int index);
    // The row under a canvas point in the rows area, or -1.
    int RowAt(QPoint point) const;

    // 0 no field checked, 1 some, 2 all.
    int CheckState() const { return FCheckState; }
    // Sets a row's mark; a field row tells the canvas, which tells the component.
    void SetChecked(TQBListItem& item, bool checked);
    // Sets every field row: checked for state 2, unchecked otherwise.
    void SetAllChecked(int state);
    void RecomputeCheckState();

    int PressedButton() const { return FPressedButton; }
    int HotButton() const { return FHotButton; }
    bool Deleting() const { return FDeleting; }
    void SetDeleting() { FDeleting = true; }

    // Asks the canvas to remove the window (as the close button does).
    void Delete();
    // Deletes every link of the window, without asking.
    void Unlink();
    // Opens the alias editor over the caption.
    void EditAlias();

    // The rows' look changed in a way the window cannot see (a row drawn bold or not).
    void InvalidateRows() { ++FRowsVersion; }

    virtual QColor ClientColor() const;
    virtual void DblClick(const TQBMouse& mouse, int hitCode);

    void SetSelected(bool selected) override;
    QString GetHint() const override { return FHint; }
    void Paint(QPainter& painter, const QRect& clip) override;
    void MouseDown(const TQBMouse& mouse, int hitCode) override;
    void MouseMove(const TQBMouse& mouse, int hitCode) override;
    void MouseUp(const TQBMouse& mouse, int hitCode) override;
    void KeyDown(int key, Qt::KeyboardModifiers shift) override;
    void MouseLeave(int hitCode) override;
    int HitTest(QPoint point) const override;
    void BuildPopupMenu(QMenu& menu, QPoint point, int hitCode) override;

protected:
    // Repaints part of the window (canvas coordinates).
    void Repaint(const QRect& rect) const;
    void PaintRows(QPainter& painter, const QRect& clip) const;
    void PaintCaption(QPainter& painter) const;
    void PaintFrame(QPainter& painter) const;

private:
    // Everything the window's picture depends on, but its place.
    struct TPaintKey {
        QSize Size;
        bool Expanded = true, Selected = false, ScrollBar = false;
        int CheckState = 0, HotButton = -1, PressedButton = -1;
        int TopIndex = 0, VisibleRows = 0, FocusedIndex = -1;
        const TQBListItem* DropTarget = nullptr;
        int RowsVersion = 0, LookVersion = 0;
        QString Caption;
        qreal PixelRatio = 1;
        bool operator==(const TPaintKey&) const = default;
    };
    TPaintKey PaintKey() const;
    void ApplyVisibleRows();
    void SetHotButton(int button);
    void ToggleFocusedRow();
    QString RowText(const TQBListItem& item) const;

    static constexpr int FButtonsWidth = 40;
    static constexpr int FBorderWidth = 2;
    static constexpr int FMargin = 2;
    static constexpr int FScrollBarWidth = 16;

    std::string FTableName;
    std::string FAlias;
    QString FHint;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 100;
    int FHeight = 0;
    int FCaptionHeight = 20;
    int FRowHeight = 16;
    int FTopIndex = 0;
    int FVisibleRows = 0;
    std::vector<std::unique_ptr<TQBListItem>> FItems;
    int FFocusedIndex = -1;
    int FCheckState = 0;
    int FPressedButton = -1;
    int FHotButton = -1;
    bool FExpanded = true;
    bool FDeleting = false;
    int FRowsVersion = 0;
    // The window drawn off-screen, copied to the canvas while nothing in its key changes.
    QPixmap FPicture;
    TPaintKey FPictureKey;
};

// A stored-procedure window: the result columns, then one row per input parameter whose
// check mark tells whether a value was given.
class TQBStoredProc : public TQBTable {
public:
    TQBStoredProc(TQBWorkArea& workArea, std::string procName, TQBProcParams params);
    const TQBProcParams& Params() const { return FParams; }
    QColor ClientColor() const override;

private:
    TQBProcParams FParams;
};

} // namespace orv::qb::ui
