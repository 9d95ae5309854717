#include "pivotgrid/TPivotGridColumnFit.h"

#include <QFontMetrics>
#include <QString>
#include <algorithm>
#include <vector>

namespace orv::pivotgrid {

using pivot::TPivotAxis;
using pivot::TPivotAxisKind;
using pivot::TPivotHeaderCell;
using pivot::TPivotItemKind;

namespace {

// The items of an axis a fit looks at: all of them when there are few; otherwise the first
// half of the budget from the start, a quarter from the end, and the totals in between, where
// sums grow widest.
std::vector<std::size_t> SampleItems(const TPivotAxis& axis, std::size_t budget) {
    const std::size_t count = axis.ItemCount();
    std::vector<std::size_t> items;
    if (count <= budget) {
        items.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            items[i] = i;
        return items;
    }
    const std::size_t head = budget / 2;
    const std::size_t tail = budget / 4;
    const std::size_t totals = budget - head - tail;
    for (std::size_t i = 0; i < head; ++i)
        items.push_back(i);
    for (std::size_t i = head; i < count - tail && items.size() < head + totals; ++i)
        if (axis.Item(i).kind != TPivotItemKind::pikValue)
            items.push_back(i);
    for (std::size_t i = count - tail; i < count; ++i)
        items.push_back(i);
    return items;
}

} // namespace

// The longest of many texts, for measuring: shaping a text costs far more than producing it,
// so only the few longest ones are measured. In a proportional font a text of many fewer
// characters than these is narrower.
template <class T> class TPivotGridColumnFit::TLongest {
public:
    void Offer(std::size_t length, T item) {
        if (length == 0 || (items_.size() == kKept && length <= items_.front().first))
            return;
        items_.emplace_back(length, std::move(item));
        std::push_heap(items_.begin(), items_.end(), Shorter);
        if (items_.size() > kKept) {
            std::pop_heap(items_.begin(), items_.end(), Shorter);
            items_.pop_back();
        }
    }
    template <class Measure> int Widest(Measure&& measure) const {
        int widest = 0;
        for (const auto& [length, item] : items_)
            widest = std::max(widest, measure(item));
        return widest;
    }

private:
    static constexpr std::size_t kKept = 48;
    // A min-heap by length: the shortest kept text is at the front.
    static bool Shorter(const std::pair<std::size_t, T>& a, const std::pair<std::size_t, T>& b) {
        return a.first > b.first;
    }
    std::vector<std::pair<std::size_t, T>> items_;
};

TPivotGridColumnFit::TPivotGridColumnFit(const pivot::TPivotResult& result,
                                         const TPivotGridMetrics& metrics, const QFont& font,
                                         const TPivotHeaderStyleHook& headerStyle)
    : result_(result), metrics_(metrics), font_(font), headerStyle_(headerStyle) {}

std::optional<int> TPivotGridColumnFit::FieldWidth(std::string_view columnName) const {
    const TPivotAxis& rows = result_.Rows();
    for (std::size_t level = 0; level < rows.LevelCount(); ++level)
        if (rows.LevelField(level).columnName == columnName)
            return Clamp(RowFieldWidth(level));
    for (std::size_t d = 0; d < result_.DataFieldCount(); ++d)
        if (result_.DataField(d).columnName == columnName)
            return Clamp(DataFieldWidth(d));
    const TPivotAxis& columns = result_.Columns();
    if (result_.DataFieldCount() == 0 && columns.LevelCount() > 0 &&
        columns.LevelField(columns.LevelCount() - 1).columnName == columnName)
        return Clamp(ColumnCaptionWidth());
    return std::nullopt;
}

int TPivotGridColumnFit::Clamp(int width) const {
    return std::clamp(width, metrics_.minimumWidth,
                      std::max(metrics_.minimumWidth, metrics_.maximumFitWidth));
}

int TPivotGridColumnFit::HeaderTextWidth(TPivotAxisKind axis, const TPivotHeaderCell& cell) const {
    TPivotGridCellStyle style;
    if (headerStyle_)
        headerStyle_(axis, cell, style);
    const QFontMetrics metrics(style.font.value_or(font_));
    int width =
        metrics.horizontalAdvance(QString::fromStdString(cell.caption)) + 2 * metrics_.textPadding;
    if (cell.expandable)
        width += metrics_.expandButtonSize + metrics_.textPadding;
    return width;
}

int TPivotGridColumnFit::RowFieldWidth(std::size_t level) const {
    const TPivotAxis& rows = result_.Rows();
    const bool lastLevel = level + 1 == rows.LevelCount();
    const QFontMetrics plain(font_);
    // The row field's button sits on top of the column: caption, sort and filter marks.
    const QString caption = QString::fromStdString(rows.LevelField(level).DisplayCaption());
    const int width =
        plain.horizontalAdvance(caption) + 2 * metrics_.textPadding + 2 * metrics_.markWidth + 2;
    TLongest<TPivotHeaderCell> longest;
    auto offer = [&](std::size_t item) {
        TPivotHeaderCell cell = rows.HeaderCell(item, level);
        const std::size_t next = std::max(item + 1, cell.firstItem + cell.itemCount);
        // Cells that reach into the next columns (totals of outer groups) have their room.
        if (cell.level == level && (cell.levelSpan == 1 || lastLevel)) {
            const std::size_t length = cell.caption.size();
            longest.Offer(length, std::move(cell));
        }
        return next;
    };
    if (rows.ItemCount() <= kCellBudget) {
        // Down the column, a spanning group once.
        for (std::size_t item = 0; item < rows.ItemCount();)
            item = offer(item);
    } else {
        for (const std::size_t item : SampleItems(rows, kCellBudget))
            offer(item);
    }
    return std::max(width, longest.Widest([&](const TPivotHeaderCell& cell) {
        return HeaderTextWidth(TPivotAxisKind::paxRows, cell);
    }));
}

int TPivotGridColumnFit::ColumnCaptionWidth() const {
    // With one data field (or none) every column item is exactly as wide as the column the
    // fit sets, whatever level its own header stands on.
    const TPivotAxis& columns = result_.Columns();
    TLongest<TPivotHeaderCell> longest;
    for (const std::size_t item : SampleItems(columns, kCellBudget)) {
        TPivotHeaderCell cell = columns.HeaderCell(item, columns.Item(item).level);
        const std::size_t length = cell.caption.size();
        longest.Offer(length, std::move(cell));
    }
    return longest.Widest([&](const TPivotHeaderCell& cell) {
        return HeaderTextWidth(TPivotAxisKind::paxColumns, cell);
    });
}

int TPivotGridColumnFit::DataFieldWidth(std::size_t dataField) const {
    int width = 0;
    if (result_.HasDataFieldLevel()) {
        TPivotHeaderCell header;
        header.caption = result_.DataField(dataField).DisplayCaption();
        width = HeaderTextWidth(TPivotAxisKind::paxColumns, header);
        header.isTotal = true; // under a total column, in the totals' look
        width = std::max(width, HeaderTextWidth(TPivotAxisKind::paxColumns, header));
    } else {
        width = ColumnCaptionWidth();
    }
    const auto columns = SampleItems(result_.Columns(), 32);
    if (columns.empty())
        return width;
    const auto rows =
        SampleItems(result_.Rows(), std::max<std::size_t>(128, kCellBudget / columns.size()));
    TLongest<std::string> longest;
    for (const std::size_t row : rows)
        for (const std::size_t column : columns) {
            std::string text = result_.Cell(row, column, dataField).text;
            const std::size_t length = text.size();
            longest.Offer(length, std::move(text));
        }
    const QFontMetrics plain(font_);
    return std::max(width, longest.Widest([&](const std::string& text) {
        return plain.horizontalAdvance(QString::fromStdString(text)) + 2 * metrics_.textPadding;
    }));
}

} // namespace orv::pivotgrid
