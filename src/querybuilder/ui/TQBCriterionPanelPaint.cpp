// Layout and painting of the criteria panels.

#include "querybuilder/TQBOperators.h"
#include "querybuilder/ui/TQBCriterionPanel.h"
#include "querybuilder/ui/TQBMemoEx.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace orv::qb::ui {

namespace {

// Drawn right after an expanded group's kind caption, with no gap, so it begins with a blank;
// LayoutRows adds its width to the content width so the horizontal scroll range reaches its end.
const QString GroupSuffix = QStringLiteral(" of following are met");
// Drawn in italics after a condition line whose criterion reports Incomplete; LayoutRows reserves
// its width plus FSpacing on such lines.
const QString IncompleteNote = QStringLiteral("(incomplete: not in the SQL yet)");

} // namespace

// ControlWidth measures with this font and PaintRow draws with it, so every control except the
// number button is exactly as wide as its drawn text.
QFont TQBCriterionPanel::ControlFont() const {
    QFont bold = font();
    bold.setBold(true);
    bold.setUnderline(true);
    return bold;
}

// A width of 0 hides the control from both painting and hit testing. The number button uses the
// normal font plus 10 px, never less than 20. On a group line only the number and kind caption get
// width, and a collapsed group measures the blank display text, as PaintRow draws it. An empty
// text still measures as the nine blanks of ControlDisplayText, so it stays clickable.
int TQBCriterionPanel::ControlWidth(const TQBCriterionRow& row, const TQBControl& control) const {
    const QFontMetrics bold(ControlFont());
    if (control.Index == qciNumber)
        return std::max(20,
                        fontMetrics().horizontalAdvance(QString::fromStdString(control.Text)) + 10);
    if (row.IsGroup()) {
        if (control.Index != qciGroupKind)
            return 0;
        return bold.horizontalAdvance(ControlDisplayText(row.Expanded ? control.Text : ""));
    }
    if ((control.Index == qciLeftAggregate || control.Index == qciRightAggregate) &&
        !FShowAggregates)
        return 0;
    return bold.horizontalAdvance(ControlDisplayText(control.Text));
}

// The gap reserves room for what PaintRow draws between controls: "(" plus 2 px after a non-empty
// aggregate, ")" after the left text or first value it encloses, and the operator's Relate word
// between value slots. For example, with FSpacing 4 and a Relate word 25 px wide, the gap after
// slot 0 of a two-slot operator is 2*4+25 = 33; the last slot gets only FSpacing.
int TQBCriterionPanel::GapAfter(const TQBCriterionRow& row, int index) const {
    const QFontMetrics metrics = fontMetrics();
    if (row.IsGroup())
        return index == qciNumber ? FSpacing : 0;
    const int bracket = metrics.horizontalAdvance(QLatin1Char('(')) + 2;
    switch (index) {
    case qciLeftAggregate:
        return row.LeftAggregate.empty() ? FSpacing : bracket;
    case qciLeftText:
        return row.LeftAggregate.empty() ? FSpacing : bracket + FSpacing;
    case qciRightAggregate:
        return row.RightAggregate.empty() ? FSpacing : bracket;
    default:
        break;
    }
    if (index < qciFirstValue)
        return FSpacing;
    int gap = index == qciFirstValue && !row.RightAggregate.empty() ? bracket : 0;
    const int slot = index - qciFirstValue;
    if (row.Operator && slot + 1 < row.SlotCount() && !row.Operator->Relate.empty())
        gap +=
            2 * FSpacing + metrics.horizontalAdvance(QString::fromStdString(row.Operator->Relate));
    else
        gap += FSpacing;
    return gap;
}

// The number text is refreshed first because adding or removing siblings changes positions. A
// hidden control still gets Left set to the running x but does not advance it, and the edited
// control is widened by FEditorExtra so the in-place editor fits.
void TQBCriterionPanel::LayoutRow(TQBCriterionRow& row) const {
    int x = FMargin + row.Level() * FIndent;
    // Controls is empty until BuildControls has run, so indexing it here needs the guard.
    if (!row.Controls.empty())
        row.Controls[qciNumber].Text = row.NumberText();
    for (TQBControl& control : row.Controls) {
        control.Left = x;
        control.Width = ControlWidth(row, control);
        if (control.Width == 0)
            continue;
        int width = control.Width;
        if (&row == FEditRow && control.Index == FEditIndex)
            width += FEditorExtra;
        x += width + GapAfter(row, control.Index);
    }
}

// Flattens the tree in pre-order into FVisibleRows, the list that painting, hit testing and RowTop
// all index. The root's children are listed even when the root is not expanded. It then lays out
// every listed line and sizes the scroll bars from the widest line. It must run again after any
// change to the tree, to expansion, to texts or to the editor.
void TQBCriterionPanel::LayoutRows() {
    FVisibleRows.clear();
    std::function<void(TQBCriterionRow&)> collect = [&](TQBCriterionRow& row) {
        FVisibleRows.push_back(&row);
        if (row.Expanded || row.IsRoot())
            for (const auto& child : row.Rows)
                collect(*child);
    };
    collect(*FRoot);
    const QFontMetrics metrics = fontMetrics();
    FContentWidth = 0;
    for (TQBCriterionRow* row : FVisibleRows) {
        LayoutRow(*row);
        // Each line's right end is the last visible control's right edge plus its gap; extras for
        // the suffix, the note and the editor are added after it.
        int right = FMargin;
        for (const TQBControl& control : row->Controls)
            if (control.Width > 0)
                right = control.Left + control.Width + GapAfter(*row, control.Index);
        if (row->IsGroup() && row->Expanded)
            right += metrics.horizontalAdvance(GroupSuffix);
        if (row->Incomplete())
            right += metrics.horizontalAdvance(IncompleteNote) + FSpacing;
        if (row == FEditRow)
            right += FEditorExtra;
        FContentWidth = std::max(FContentWidth, right + FMargin);
    }
    // For example, 12 lines of 18 px (216 px) in a 150 px viewport give a vertical range of 0 to
    // 66; content smaller than the view gives a range of 0.
    const QSize view = viewport()->size();
    const int contentHeight = static_cast<int>(FVisibleRows.size()) * FLineHeight;
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setRange(0, std::max(0, FContentWidth - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    PlaceEditor();
    viewport()->update();
}

// Linear search; -1 for a line under a collapsed group, so RowTop gives a negative top for it.
int TQBCriterionPanel::VisibleIndex(const TQBCriterionRow& row) const {
    for (size_t i = 0; i < FVisibleRows.size(); ++i)
        if (FVisibleRows[i] == &row)
            return static_cast<int>(i);
    return -1;
}

int TQBCriterionPanel::RowTop(const TQBCriterionRow& row) const {
    return VisibleIndex(row) * FLineHeight;
}

QPoint TQBCriterionPanel::ScrollOffset() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

// Converts content coordinates to viewport coordinates by subtracting the scroll offset; a line
// that is not listed gets an empty rect.
QRect TQBCriterionPanel::ControlRect(const TQBControl& control) const {
    const int index = VisibleIndex(*control.Row);
    if (index < 0)
        return {};
    int width = control.Width;
    if (control.Row == FEditRow && control.Index == FEditIndex)
        width += FEditorExtra;
    return QRect(control.Left, index * FLineHeight, width, FLineHeight).translated(-ScrollOffset());
}

// Adds the vertical scroll and divides by the line height: y 40 with scroll 30 and line height 18
// gives 70/18 = 3, the fourth listed line; past the last line gives null.
TQBCriterionRow* TQBCriterionPanel::RowAt(QPoint point) const {
    const int y = point.y() + ScrollOffset().y();
    if (y < 0)
        return nullptr;
    const auto index = static_cast<size_t>(y / FLineHeight);
    return index < FVisibleRows.size() ? FVisibleRows[index] : nullptr;
}

// Only controls with a width can be hit; the first match in control order wins.
TQBControl* TQBCriterionPanel::ControlAt(QPoint point) const {
    TQBCriterionRow* row = RowAt(point);
    if (!row)
        return nullptr;
    for (TQBControl& control : row->Controls)
        if (control.Width > 0 && ControlRect(control).contains(point))
            return &control;
    return nullptr;
}

// Scrolls as little as possible: the rect is turned back into content coordinates, then its top or
// bottom edge is aligned with the view, and horizontally FMargin is kept beside it. A hidden line
// gives an empty rect and no scrolling.
void TQBCriterionPanel::EnsureFocusedVisible() {
    const TQBControl* control = FocusedControl();
    if (!control)
        return;
    const QRect rect = ControlRect(*control).translated(ScrollOffset());
    if (rect.isEmpty())
        return;
    const QSize view = viewport()->size();
    QScrollBar* vertical = verticalScrollBar();
    if (rect.top() < vertical->value())
        vertical->setValue(rect.top());
    else if (rect.bottom() >= vertical->value() + view.height())
        vertical->setValue(rect.bottom() + 1 - view.height());
    QScrollBar* horizontal = horizontalScrollBar();
    if (rect.left() < horizontal->value())
        horizontal->setValue(std::max(0, rect.left() - FMargin));
    else if (rect.right() >= horizontal->value() + view.width())
        horizontal->setValue(rect.right() + 1 + FMargin - view.width());
}

// The scroll ranges and page steps depend on the viewport size, so they are recomputed on every
// resize.
void TQBCriterionPanel::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    LayoutRows();
}

// Painting and ControlRect read the scroll bars directly, so the deltas are not needed; the editor
// widget is moved and the whole viewport repainted.
void TQBCriterionPanel::scrollContentsBy(int /*dx*/, int /*dy*/) {
    PlaceEditor();
    viewport()->update();
}

void TQBCriterionPanel::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect clip = event->rect();
    painter.fillRect(clip, palette().color(QPalette::Window));
    const int offsetY = ScrollOffset().y();
    const int first = std::max(0, (clip.top() + offsetY) / FLineHeight);
    const int last = (clip.bottom() + offsetY) / FLineHeight;
    for (int i = first; i <= last && i < static_cast<int>(FVisibleRows.size()); ++i)
        PaintRow(painter, *FVisibleRows[static_cast<size_t>(i)], i * FLineHeight - offsetY);
}

// Pressed only while the pointer is still over the control the press began on. The frame is inset
// 2 px at the top and 3 at the bottom and shifted half a pixel so that 1 px antialiased lines fall
// on pixel centres. The 3D style is always raised and the raise style only when hot, while pressed
// swaps light and dark for a sunken look; otherwise only an outline is drawn. save/restore drops
// the render hint and pen before the text, which is red for an incomplete criterion.
void TQBCriterionPanel::PaintNumberButton(QPainter& painter, const TQBControl& control,
                                          QRect rect) const {
    const bool hot = control.Row == FHotRow && control.Index == FHotIndex;
    const bool pressed = hot && control.Row == FPressRow && control.Index == FPressIndex;
    const QRectF frame = QRectF(rect.adjusted(0, 2, -1, -3)).translated(0.5, 0.5);
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(frame, 3, 3);
    if (hot && FButtonStyle == qbsFlat) {
        QColor glow = palette().color(QPalette::Highlight);
        glow.setAlpha(70);
        painter.fillPath(path, glow);
    }
    const bool raised =
        !pressed && (FButtonStyle == qbs3DLook || (FButtonStyle == qbsRaise && hot));
    if (pressed || raised) {
        painter.fillPath(path, palette().color(QPalette::Button));
        painter.setPen(pressed ? dark : light);
        painter.drawLine(frame.topLeft() + QPointF(2, 0), frame.topRight() - QPointF(2, 0));
        painter.drawLine(frame.topLeft() + QPointF(0, 2), frame.bottomLeft() - QPointF(0, 2));
        painter.setPen(pressed ? light : dark);
        painter.drawLine(frame.bottomLeft() + QPointF(2, 0), frame.bottomRight() - QPointF(2, 0));
        painter.drawLine(frame.topRight() + QPointF(0, 2), frame.bottomRight() - QPointF(0, 2));
    } else {
        painter.setPen(dark);
        painter.drawPath(path);
    }
    painter.restore();
    painter.setFont(font());
    painter.setPen(control.Row->Incomplete() ? QColor(192, 0, 0) : FPalette.ConditionText);
    painter.drawText(rect.adjusted(0, 0, 0, -1), Qt::AlignCenter,
                     QString::fromStdString(control.Text));
}

// Draws in layers: the selected-line background, then for each visible control its text, the
// brackets and relation words placed to match GapAfter, the dotted focus frame and the drop frame,
// and finally the group suffix or the incomplete note. The edited control's text is skipped
// because the editor widget covers its widened rect.
void TQBCriterionPanel::PaintRow(QPainter& painter, const TQBCriterionRow& row, int top) const {
    const int offsetX = ScrollOffset().x();
    const QRect line(0, top, viewport()->width(), FLineHeight);
    if (&row == FFocusRow && FOptions.testFlag(qboRowSelect))
        painter.fillRect(line, FPalette.ActiveCondition);
    const QFont normal = font();
    const QFont bold = ControlFont();
    const QFontMetrics metrics(normal);
    auto textRect = [&](int left, int width) {
        return QRect(left - offsetX, top, width, FLineHeight);
    };
    auto plainText = [&](int left, const QString& text) {
        painter.setFont(normal);
        painter.setPen(FPalette.ConditionText);
        const int width = metrics.horizontalAdvance(text);
        painter.drawText(textRect(left, width + 1), Qt::AlignVCenter | Qt::AlignLeft, text);
        return width;
    };
    int right = FMargin;
    for (const TQBControl& control : row.Controls) {
        if (control.Width == 0)
            continue;
        QRect rect = textRect(control.Left, control.Width);
        const bool editing = &row == FEditRow && control.Index == FEditIndex;
        if (editing)
            rect.setWidth(rect.width() + FEditorExtra);
        // Tracks the right edge of the last visible control in content coordinates; the incomplete
        // note starts 2*FSpacing after it.
        right = control.Left + rect.width();
        if (control.Index == qciNumber) {
            PaintNumberButton(painter, control, rect);
        } else if (!editing) {
            painter.setFont(bold);
            painter.setPen(FPalette.ConditionItemText);
            // A collapsed group shows the blank text, matching the width ControlWidth measured.
            const QString text = row.IsGroup() && !row.Expanded ? ControlDisplayText("")
                                                                : ControlDisplayText(control.Text);
            painter.drawText(rect, Qt::AlignVCenter | Qt::AlignLeft, text);
        }
        // What stands between the controls: brackets of aggregates, the word between values.
        if (!row.IsGroup()) {
            // x advances past ")" plus 2 px so that a relation word after the first value starts
            // beyond the closing bracket, as GapAfter reserved.
            int x = control.Left + rect.width();
            const int slot = control.Index - qciFirstValue;
            if ((control.Index == qciLeftAggregate && !row.LeftAggregate.empty()) ||
                (control.Index == qciRightAggregate && !row.RightAggregate.empty()))
                plainText(x + 1, QStringLiteral("("));
            if ((control.Index == qciLeftText && !row.LeftAggregate.empty()) ||
                (control.Index == qciFirstValue && !row.RightAggregate.empty()))
                x += plainText(x + 1, QStringLiteral(")")) + 2;
            // The relation word goes between consecutive slots only, in lower case, FSpacing after
            // the control or its bracket.
            if (slot >= 0 && slot + 1 < row.SlotCount() && row.Operator &&
                !row.Operator->Relate.empty())
                plainText(x + FSpacing, QString::fromStdString(row.Operator->Relate).toLower());
        }
        if (&row == FFocusRow && control.Index == FFocusIndex && !editing) {
            painter.save();
            painter.setPen(QPen(FPalette.ConditionText, 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect.adjusted(-1, 1, 0, -2));
            painter.restore();
        }
        if (&row == FDropRow && control.Index == FDropIndex) {
            painter.save();
            painter.setPen(QPen(QColor(0, 128, 128), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect.adjusted(-1, 1, 0, -2));
            painter.restore();
        }
    }
    // The size check keeps a line whose controls were not built from being indexed out of range.
    if (row.IsGroup() && row.Expanded && row.Controls.size() > qciGroupKind) {
        const TQBControl& caption = row.Controls[qciGroupKind];
        plainText(caption.Left + caption.Width, GroupSuffix);
    } else if (row.Incomplete()) {
        QFont italic = normal;
        italic.setItalic(true);
        painter.setFont(italic);
        painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        painter.drawText(textRect(right + 2 * FSpacing,
                                  QFontMetrics(italic).horizontalAdvance(IncompleteNote) + 1),
                         Qt::AlignVCenter | Qt::AlignLeft, IncompleteNote);
    }
}

} // namespace orv::qb::ui
