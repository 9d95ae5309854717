// Drawing of a table window: caption, frame, buttons and rows.

#include "querybuilder/ui/QBCanvasImages.h"
#include "querybuilder/ui/TQBTable.h"
#include "querybuilder/ui/TQBWorkArea.h"

#include <QFontMetrics>
#include <QPainter>

namespace orv::qb::ui {

namespace {

// These colours are fixed and do not follow the canvas palette: the backgrounds of the focused and
// drop-target rows, and the three frame shades.
const QColor FocusedRowColour(192, 192, 192);
const QColor DropTargetColour(0, 128, 128);
const QColor Shadow(128, 128, 128);
const QColor DarkShadow(64, 64, 64);
const QColor Light(255, 255, 255);

// One line of a three-dimensional frame: light top and left, dark bottom and right.
void ShadeRect(QPainter& painter, const QRect& r, const QColor& topLeft,
               const QColor& bottomRight) {
    // The top and left lines are drawn first, so the bottom and right lines win at the bottom-left
    // and top-right corner pixels.
    painter.setPen(topLeft);
    painter.drawLine(r.left(), r.top(), r.right(), r.top());
    painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
    painter.setPen(bottomRight);
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

} // namespace

TQBTable::TPaintKey TQBTable::PaintKey() const {
    const TQBListItem* dropTarget = WorkArea().HighlightedItem();
    // The drop target counts only when it is a row of this window, so highlighting a row elsewhere
    // leaves this picture's key unchanged. LookVersion covers palette, style and option changes,
    // and PixelRatio covers a move to a screen with another scale.
    return TPaintKey{.Size = Bounds().size(),
                     .Expanded = FExpanded,
                     .Selected = Selected(),
                     .ScrollBar = NeedsScrollBar(),
                     .CheckState = FCheckState,
                     .HotButton = FHotButton,
                     .PressedButton = FPressedButton,
                     .TopIndex = FTopIndex,
                     .VisibleRows = FVisibleRows,
                     .FocusedIndex = FFocusedIndex,
                     .DropTarget = dropTarget && dropTarget->Table == this ? dropTarget : nullptr,
                     .RowsVersion = FRowsVersion,
                     .LookVersion = WorkArea().LookVersion(),
                     .Caption = CaptionText(),
                     .PixelRatio = WorkArea().devicePixelRatioF()};
}

// The window is drawn from a cached pixmap, rebuilt only when its paint key differs from the one
// it was drawn with; otherwise the cached picture is copied as it is.
void TQBTable::Paint(QPainter& painter, const QRect& clip) {
    const QRect bounds = Bounds();
    if (!bounds.intersects(clip))
        return;
    TPaintKey key = PaintKey();
    if (FPicture.isNull() || !(key == FPictureKey)) {
        // The size is in device pixels: a 200 x 120 window at ratio 2 gets a 400 x 240 pixmap,
        // which setDevicePixelRatio makes paint at 200 x 120 logical pixels.
        FPicture = QPixmap(bounds.size() * key.PixelRatio);
        FPicture.setDevicePixelRatio(key.PixelRatio);
        // Opaque: the frame, caption and rows cover the whole window, and an opaque picture
        // is copied without blending.
        FPicture.fill(WorkArea().Palette().WorkSpace);
        QPainter picture(&FPicture);
        // The translation lets the paint helpers use canvas coordinates (Bounds, CaptionRect,
        // RowRect) while their drawing lands at the pixmap's origin.
        picture.translate(-bounds.topLeft());
        PaintFrame(picture);
        PaintCaption(picture);
        if (FExpanded)
            PaintRows(picture, bounds);
        picture.end();
        FPictureKey = std::move(key);
    }
    // The caller's painter is already translated by the scroll offset, so the canvas top-left is
    // the right place to draw.
    painter.drawPixmap(bounds.topLeft(), FPicture);
}

void TQBTable::PaintFrame(QPainter& painter) const {
    const TQBPalette& palette = WorkArea().Palette();
    const TQBObjectStyle& style = WorkArea().ObjectStyle();
    const QRect bounds = Bounds();
    painter.fillRect(CaptionRect().adjusted(0, 0, 0, FExpanded ? 0 : 0),
                     Selected() ? palette.ActiveCaption : palette.InactiveCaption);
    // Frame strips the rows part does not cover.
    if (FExpanded)
        painter.fillRect(QRect(bounds.left(), bounds.top() + FCaptionHeight, bounds.width(),
                               bounds.height() - FCaptionHeight),
                         Selected() ? palette.ActiveCaption : palette.InactiveCaption);

    // outer and inner are the frame's two one-pixel rings. drawRect with a one-pixel pen covers
    // one pixel past right() and bottom(), which is why outer is shrunk by one.
    const QRect outer = bounds.adjusted(0, 0, -1, -1);
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    // The flat style draws one outline, darker while selected. Otherwise BorderKind picks two
    // shaded rings, and a kind not listed in the switch draws no ring.
    if (style.Flat) {
        painter.setPen(Selected() ? DarkShadow : Shadow);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(outer);
    } else {
        switch (style.BorderKind) {
        case qbkRaised:
            ShadeRect(painter, outer, Light, DarkShadow);
            ShadeRect(painter, inner, palette.InactiveCaption.lighter(105), Shadow);
            break;
        case qbkSunken:
            ShadeRect(painter, outer, Shadow, Light);
            ShadeRect(painter, inner, DarkShadow, palette.InactiveCaption);
            break;
        case qbkEtched:
            ShadeRect(painter, outer, Shadow, Light);
            ShadeRect(painter, inner, Light, Shadow);
            break;
        case qbkBump:
            ShadeRect(painter, outer, Light, Shadow);
            ShadeRect(painter, inner, Shadow, Light);
            break;
        }
    }
    if (FExpanded) {
        // The sunken frame around the rows part.
        const QRect rowsFrame(bounds.left() + FBorderWidth, bounds.top() + FCaptionHeight,
                              bounds.width() - 2 * FBorderWidth,
                              bounds.height() - FCaptionHeight - FBorderWidth);
        ShadeRect(painter, rowsFrame.adjusted(0, 0, -1, -1), Shadow, Light);
    }
}

void TQBTable::PaintCaption(QPainter& painter) const {
    const TQBPalette& palette = WorkArea().Palette();
    const TQBObjectStyle& style = WorkArea().ObjectStyle();
    // The caption uses the canvas font in bold; PlaceNewWindow measures caption widths with the
    // same font.
    QFont bold = WorkArea().font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Selected() ? palette.ActiveCaptionText : palette.InactiveCaptionText);
    const QRect textRect = CaptionTextRect();
    // A caption too long for the text rectangle is cut on the right with an ellipsis.
    const QString text =
        QFontMetrics(bold).elidedText(CaptionText(), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);

    // A button looks pressed only while it is pressed and the pointer is still over it, and looks
    // hot only while no button is pressed. For example, pressing button 2 and moving onto button 3
    // leaves both buttons normal.
    for (int button = 1; button <= 3; ++button) {
        TQBButtonLook look = TQBButtonLook::Normal;
        if (FPressedButton == button && FHotButton == button)
            look = TQBButtonLook::Pressed;
        else if (FHotButton == button && FPressedButton < 0)
            look = TQBButtonLook::Hot;
        DrawCaptionButton(painter, ButtonRect(button), static_cast<TQBCaptionButton>(button), look,
                          style.FlatButtons, FExpanded);
    }
    // The select-all box sits at a fixed offset inside the caption and shows the three-way
    // FCheckState.
    DrawSelectAllBox(painter, QPoint(FLeft + FBorderWidth + 4, FTop + FBorderWidth + 2),
                     FCheckState);
}

QString TQBTable::RowText(const TQBListItem& item) const {
    // The leading space and the optional type suffix must match the text PlaceNewWindow measures
    // when it sizes a new window.
    QString text = " " + QString::fromStdString(item.Name);
    if (WorkArea().Options().testFlag(qboShowFieldTypes))
        text += " (" + FieldTypeDisplayName(item.DataType) + ")";
    return text;
}

void TQBTable::PaintRows(QPainter& painter, const QRect& clip) const {
    const TQBPalette& palette = WorkArea().Palette();
    QRect rows = RowsRect();
    // The rows area is narrowed so that text and focus bars stop short of the shared scroll bar
    // widget.
    if (NeedsScrollBar())
        rows.setWidth(rows.width() - FScrollBarWidth);
    const QRect visible = rows.intersected(clip);
    if (visible.isEmpty())
        return;
    // The clip keeps every row, mark and focus rectangle inside the visible rows area; it is
    // switched off again at the end.
    painter.setClipRect(visible);
    painter.fillRect(visible, ClientColor());
    QFont normal = WorkArea().font();
    QFont bold = normal;
    bold.setBold(true);
    // The focused row's bar is hidden only when the hide-selection option is set and the window is
    // not selected.
    const bool showFocus = Selected() || !WorkArea().Options().testFlag(qboHideSelection);
    const TQBListItem* dropTarget = WorkArea().HighlightedItem();
    // Rows from FTopIndex to FTopIndex + FVisibleRows are tried, capped at the last item. With 10
    // items, TopIndex 7 and VisibleRows 5, last is min(9, 12) = 9, and rows outside the visible
    // area are skipped by the intersects test.
    const int last = std::min(ItemCount() - 1, FTopIndex + FVisibleRows);
    for (int i = FTopIndex; i <= last; ++i) {
        QRect row = RowRect(i);
        row.setWidth(rows.width());
        if (!row.intersects(visible))
            continue;
        const TQBListItem& item = *FItems[i];
        QColor textColour = palette.ItemText;
        // The drop-target colour takes precedence over the focus colour on the same row.
        if (&item == dropTarget) {
            painter.fillRect(row, DropTargetColour);
            textColour = palette.SelectedItemText;
        } else if (i == FFocusedIndex && showFocus) {
            painter.fillRect(row, FocusedRowColour);
            textColour = palette.SelectedItemText;
        }
        // The mark cell is a square one row high: field rows get a check box, and parameter rows
        // get the parameter mark.
        const QRect checkCell(row.left(), row.top(), FRowHeight, FRowHeight);
        if (item.IsField())
            DrawFieldCheck(painter, checkCell, item.Checked);
        else
            DrawParamMark(painter, checkCell, item.Checked);
        const QRect glyphCell(row.left() + FRowHeight, row.top(), 16, FRowHeight);
        DrawTypeGlyph(painter, glyphCell, item.DataType);
        // Highlighted is not part of the paint key, so whoever changes it calls InvalidateRows to
        // force a redraw.
        painter.setFont(item.Highlighted ? bold : normal);
        painter.setPen(textColour);
        const QRect textRect = row.adjusted(FRowHeight + 16, 0, 0, 0);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         RowText(item));
        // The dotted focus rectangle depends only on selection, not on the hide-selection option.
        if (i == FFocusedIndex && Selected()) {
            QPen pen(Qt::black, 1, Qt::DotLine);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(row.adjusted(0, 0, -1, -1));
        }
    }
    painter.setClipping(false);
}

} // namespace orv::qb::ui
