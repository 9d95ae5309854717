/*
 * Lays out a pivot result as printed pages and paints them on any device. The constructor flattens
 * the result into a grid, fixes the fonts in report units and derives the row height, then calls
 * LayOut. LayOut picks the header lines, body rows and data columns to print, sets the column
 * widths, computes the scale for fitting to the page width, and cuts rows and columns into bands.
 * A page index selects a row band and a column band, with the row bands running fastest. PaintPage
 * draws the title, footer and filter line around PaintGrid. Print maps report units onto the
 * device and paints a range of pages.
 */
#include "cube/ui/TPivotReport.h"

#include "cube/export/PivotFigureWidths.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

namespace orv::cube::ui {

using pivot::TPivotFlatCell;
using pivot::TPivotFlatCellKind;
using pivot::TPivotItemKind;

namespace {

// Conversion factors from millimetres and points into report units, both derived from
// kUnitsPerInch.
constexpr double kUnitsPerMm = TPivotReport::kUnitsPerInch / 25.4;
constexpr double kUnitsPerPoint = TPivotReport::kUnitsPerInch / 72.0;
// kPadding is the space on each side of cell text, and it is added twice to the row height.
constexpr double kPadding = 3;
constexpr double kMinimumWidth = 16;
constexpr double kDefaultWidth = 100;

bool IsTotalItem(TPivotItemKind kind) {
    return kind == TPivotItemKind::pikTotal || kind == TPivotItemKind::pikCustomTotal ||
           kind == TPivotItemKind::pikGrandTotal;
}

// Fonts chosen in a dialog come in points; the report measures in its own units, whatever
// device it paints on, so sizes are fixed in pixels of 1/96 inch.
QFont InUnits(QFont font) {
    // Only fonts sized in points are converted. The max(1, …) keeps a very small point size from
    // rounding to a pixel size of 0.
    if (font.pixelSize() <= 0 && font.pointSizeF() > 0)
        font.setPixelSize(
            std::max(1, static_cast<int>(std::lround(font.pointSizeF() * kUnitsPerPoint))));
    return font;
}

// Advances of the characters of one font, looked up once each: figures are made of a few
// characters, and a report may measure many of them.
class TCharacterAdvances {
public:
    explicit TCharacterAdvances(const QFont& font) : metrics_(font) {
        // -1 marks a character not measured yet; Advance fills the cache lazily.
        ascii_.fill(-1);
        // The widest digit is measured once, so that figures counted with widestDigits get the
        // width of the widest digit in every digit position.
        for (char digit = '0'; digit <= '9'; ++digit)
            widestDigit_ = std::max(widestDigit_, Advance(digit));
    }

    // The advance of `text` as the sum of its characters' advances; with `widestDigits`,
    // every digit counts as the widest.
    double Width(const std::string& text, bool widestDigits = false) {
        double width = 0;
        for (const char c : text) {
            // A single non-ASCII character makes the whole text go to OtherWidth, and the partial
            // sum is dropped.
            if (static_cast<unsigned char>(c) >= ascii_.size())
                return OtherWidth(text, widestDigits);
            width += widestDigits && c >= '0' && c <= '9' ? widestDigit_ : Advance(c);
        }
        return width;
    }
    // Measured whole, with whatever the font does between characters.
    double TextWidth(const std::string& text) const {
        return metrics_.horizontalAdvance(QString::fromStdString(text));
    }

private:
    // Texts with other than ASCII characters (a currency sign, a locale's separators).
    double OtherWidth(const std::string& text, bool widestDigits) const {
        const QString whole = QString::fromStdString(text);
        if (!widestDigits)
            return metrics_.horizontalAdvance(whole);
        double width = 0;
        for (const QChar c : whole)
            width += c.isDigit() ? widestDigit_ : metrics_.horizontalAdvance(c);
        return width;
    }
    double Advance(char c) {
        // A reference into the cache, so the first measurement is stored for later calls.
        double& advance = ascii_[static_cast<unsigned char>(c)];
        if (advance < 0)
            advance = metrics_.horizontalAdvance(QLatin1Char(c));
        return advance;
    }

    QFontMetricsF metrics_;
    std::array<double, 128> ascii_;
    double widestDigit_ = 0;
};

const QColor kHeaderBackground(0xF0, 0xF0, 0xF0);
const QColor kTotalBackground(0xF8, 0xF8, 0xF8);
const QColor kGridLine(0xA0, 0xA0, 0xA0);

} // namespace

TPivotReport::TPivotReport(std::shared_ptr<const pivot::TPivotResult> result, QString filterText,
                           TPivotReportSettings settings)
    : result_(std::move(result)), filterText_(std::move(filterText)),
      settings_(std::move(settings)) {
    // A null result leaves the grid default-constructed; LayOut then still ends with one empty
    // band in each direction.
    if (result_)
        grid_ = pivot::TPivotFlatGrid(*result_);
    font_ = InUnits(settings_.font);
    boldFont_ = font_;
    boldFont_.setBold(true);
    // The row height is the font height rounded up, plus padding above and below.
    rowHeight_ = std::ceil(QFontMetricsF(font_).height()) + 2 * kPadding;
    LayOut();
}

QSizeF TPivotReport::PageSize() const {
    // The whole sheet, margins included, converted from points to report units.
    return settings_.pageLayout.fullRect(QPageLayout::Point).size() * kUnitsPerPoint;
}

void TPivotReport::LayOut() {
    const std::size_t headerLineCount = grid_.HeaderLineCount();
    const std::size_t columnLevels = grid_.ColumnLevelCount();
    for (std::size_t line = 0; line < headerLineCount; ++line)
        if (line < columnLevels || settings_.fieldHeaders)
            headerLines_.push_back(line);

    headerColumnCount_ = grid_.HeaderColumnCount();
    widths_.assign(grid_.ColumnCount(), kDefaultWidth);
    if (result_) {
        const pivot::TPivotAxis& rows = result_->Rows();
        const pivot::TPivotAxis& columns = result_->Columns();
        // Totals are dropped only on an axis with levels; an axis without fields has a single
        // item, which must stay.
        const bool dropRowTotals = !settings_.totals && rows.LevelCount() > 0;
        for (std::size_t item = 0; item < rows.ItemCount(); ++item)
            if (!dropRowTotals || !IsTotalItem(rows.Item(item).kind))
                rows_.push_back(headerLineCount + item);

        // The row-header columns take the widths of the row level fields.
        for (std::size_t c = 0; c < headerColumnCount_ && c < rows.LevelCount(); ++c)
            widths_[c] = rows.LevelField(c).width;
        // Each column item spans `slots` grid columns, one per data field. Column c belongs to
        // item (c-h)/slots and field (c-h)%slots. For example, with h=2 and 3 fields, column 7 is
        // item 1, field 2.
        const std::size_t slots = std::max<std::size_t>(1, result_->DataFieldCount());
        const bool dropColumnTotals = !settings_.totals && columns.LevelCount() > 0;
        for (std::size_t c = headerColumnCount_; c < grid_.ColumnCount(); ++c) {
            const std::size_t slot = (c - headerColumnCount_) % slots;
            if (result_->DataFieldCount() > 0)
                widths_[c] = result_->DataField(slot).width;
            const std::size_t item = (c - headerColumnCount_) / slots;
            if (!dropColumnTotals || !IsTotalItem(columns.Item(item).kind))
                columns_.push_back(c);
        }
        for (double& width : widths_)
            width = std::max(width, kMinimumWidth);
        // The measuring runs after rows_ and columns_ are settled, so only printed cells widen the
        // columns.
        FitColumnsToFigures();
    }

    const QMarginsF margins = settings_.pageLayout.margins(QPageLayout::Millimeter) * kUnitsPerMm;
    const QSizeF page = PageSize();
    const double contentWidth = std::max(1.0, page.width() - margins.left() - margins.right());
    double contentHeight = std::max(1.0, page.height() - margins.top() - margins.bottom());
    // The filter line takes one row's height from the body.
    if (settings_.filterArea && !filterText_.isEmpty())
        contentHeight = std::max(1.0, contentHeight - rowHeight_);

    double headerWidth = 0;
    for (std::size_t c = 0; c < headerColumnCount_; ++c)
        headerWidth += widths_[c];
    if (settings_.fitToPageWidth) {
        double total = headerWidth;
        for (const std::size_t c : columns_)
            total += widths_[c];
        // The scale only ever shrinks. For example, a content width of 700 and a total of 1000
        // give 0.7.
        if (total > contentWidth)
            scale_ = contentWidth / total;
    }
    // Dividing by the scale gives the room in unscaled report units, so a shrunk grid fits more
    // rows and columns on a page.
    const double width = contentWidth / scale_;
    const double height = contentHeight / scale_;

    // The header lines repeat on every page, so their height is taken from every page's body.
    const double bodyHeight = height - static_cast<double>(headerLines_.size()) * rowHeight_;
    const std::size_t rowsPerPage =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(bodyHeight / rowHeight_)));
    for (std::size_t first = 0; first < rows_.size(); first += rowsPerPage)
        rowBands_.push_back({first, std::min(rowsPerPage, rows_.size() - first)});
    // An empty band keeps rowBands_ non-empty, which PaintPage's modulo and division need.
    if (rowBands_.empty())
        rowBands_.push_back({0, 0});

    const std::size_t slots =
        result_ ? std::max<std::size_t>(1, result_->DataFieldCount()) : std::size_t{1};
    const auto ItemOf = [&](std::size_t column) { return (column - headerColumnCount_) / slots; };
    // Every band takes at least one column, so a column wider than the page is cut, not lost.
    const double available = width - headerWidth;
    for (std::size_t first = 0; first < columns_.size();) {
        std::size_t count = 1;
        double used = widths_[columns_[first]];
        // The small tolerance stops a rounding error from pushing out a column that fits exactly.
        while (first + count < columns_.size() &&
               used + widths_[columns_[first + count]] <= available + 1e-6)
            used += widths_[columns_[first + count++]];
        // The data fields of one column group stay together on a page where they can.
        if (first + count < columns_.size()) {
            // Moves the break back to the first column of the item that straddles it. For example,
            // with 3 fields and a band of items 0,0,0,1,1,1,2 followed by another column of item
            // 2, the cut is 6. If a single item fills the whole band, the cut reaches 0 and the
            // band is split inside the item.
            std::size_t cut = count;
            while (cut > 0 && ItemOf(columns_[first + cut - 1]) == ItemOf(columns_[first + cut]))
                --cut;
            if (cut > 0)
                count = cut;
        }
        columnBands_.push_back({first, count});
        first += count;
    }
    if (columnBands_.empty())
        columnBands_.push_back({0, 0});
}

void TPivotReport::FitColumnsToFigures() {
    // Without data fields there are no figures to measure.
    const std::size_t dataFields = result_->DataFieldCount();
    if (dataFields == 0)
        return;
    const pivot::TPivotAxis& rows = result_->Rows();
    const pivot::TPivotAxis& columns = result_->Columns();
    const std::size_t headerLineCount = grid_.HeaderLineCount();
    // A figure is bold when its row or column is a total; an axis without fields has one item,
    // which makes no figure a total.
    auto boldItem = [](const pivot::TPivotAxis& axis, std::size_t item) {
        return axis.LevelCount() > 0 && IsTotalItem(axis.Item(item).kind);
    };
    TCharacterAdvances plain(font_), bold(boldFont_);
    auto advances = [&](bool isBold) -> TCharacterAdvances& { return isBold ? bold : plain; };
    // The figure widths are measured through the cached advances, plain or bold as each figure
    // requires.
    TPivotFigureWidths figures(grid_.ColumnCount(), result_->Symbols(),
                               [&](const std::string& text, bool isBold, bool widestDigits) {
                                   return advances(isBold).Width(text, widestDigits);
                               });
    for (const std::size_t line : rows_) {
        const std::size_t rowItem = line - headerLineCount;
        const bool boldRow = boldItem(rows, rowItem);
        for (const std::size_t c : columns_) {
            const std::size_t item = (c - headerColumnCount_) / dataFields;
            const pivot::TPivotCell cell =
                result_->CellValue(rowItem, item, (c - headerColumnCount_) % dataFields);
            if (cell.value)
                figures.Add(c, widths_[c] - 2 * kPadding, *cell.value, *cell.format,
                            boldRow || boldItem(columns, item));
        }
    }
    for (const std::size_t c : columns_) {
        if (figures.Text(c).empty())
            continue;
        // Measured whole too, for what kerning may add; and a unit to spare for what it may
        // add to another figure.
        const double measured = advances(figures.Bold(c)).TextWidth(figures.Text(c));
        // Needed width is the larger of the summed and whole measurements, rounded up, plus
        // padding on both sides plus 1. For example, 52.3 and 53.1 give 54 + 6 + 1 = 61. A column
        // is only ever widened.
        const double needed = std::ceil(std::max(figures.Width(c), measured)) + 2 * kPadding + 1;
        widths_[c] = std::max(widths_[c], needed);
    }
}

void TPivotReport::PaintPage(QPainter& painter, int page) const {
    // A page outside the report paints nothing.
    if (page < 0 || page >= PageCount())
        return;
    // For example, with 3 row bands, page 4 is row band 1 of column band 1.
    const TBand& rowBand = rowBands_[static_cast<std::size_t>(page) % rowBands_.size()];
    const TBand& columnBand = columnBands_[static_cast<std::size_t>(page) / rowBands_.size()];

    const QMarginsF margins = settings_.pageLayout.margins(QPageLayout::Millimeter) * kUnitsPerMm;
    const QSizeF sheet = PageSize();
    const double contentWidth = sheet.width() - margins.left() - margins.right();

    // Saving and restoring hands the caller's painter back unchanged.
    painter.save();
    painter.setPen(Qt::black);
    // Header and footer bands lie in the margins, at their distance from the sheet's edge.
    const double headerTop = settings_.headerDistanceMm * kUnitsPerMm;
    // The footer's bottom edge lies footerDistanceMm above the sheet's bottom, just as the
    // header's top edge lies headerDistanceMm below the sheet's top.
    const double footerBottom = sheet.height() - settings_.footerDistanceMm * kUnitsPerMm;
    const QRectF headerBand(margins.left(), headerTop, contentWidth, rowHeight_);
    const QRectF footerBand(margins.left(), footerBottom - rowHeight_, contentWidth, rowHeight_);
    painter.setFont(boldFont_);
    painter.drawText(headerBand, Qt::AlignLeft | Qt::AlignVCenter, settings_.title);
    painter.setFont(font_);
    painter.drawText(footerBand, Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Page %1 of %2").arg(page + 1).arg(PageCount()));

    double top = margins.top();
    // The filter line is cut to the content width and drawn unscaled, like the title and footer.
    if (settings_.filterArea && !filterText_.isEmpty()) {
        const QRectF line(margins.left(), top, contentWidth, rowHeight_);
        painter.drawText(
            line, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(font_).elidedText(filterText_, Qt::ElideRight, contentWidth));
        top += rowHeight_;
    }
    // Only the grid is scaled, with its origin at the content's top-left corner.
    painter.translate(margins.left(), top);
    painter.scale(scale_, scale_);
    PaintGrid(painter, rowBand, columnBand);
    painter.restore();
}

void TPivotReport::PaintGrid(QPainter& painter, const TBand& rowBand,
                             const TBand& columnBand) const {
    if (!result_)
        return;
    // The header lines come first and are followed by this band's rows, so the headers repeat on
    // every page.
    std::vector<std::size_t> lines = headerLines_;
    lines.insert(lines.end(), rows_.begin() + static_cast<std::ptrdiff_t>(rowBand.first),
                 rows_.begin() + static_cast<std::ptrdiff_t>(rowBand.first + rowBand.count));
    std::vector<std::size_t> columns;
    for (std::size_t c = 0; c < headerColumnCount_; ++c)
        columns.push_back(c);
    columns.insert(columns.end(), columns_.begin() + static_cast<std::ptrdiff_t>(columnBand.first),
                   columns_.begin() +
                       static_cast<std::ptrdiff_t>(columnBand.first + columnBand.count));
    // left[i] is the x of drawn column i, and the last entry is the grid's full width.
    std::vector<double> left(columns.size() + 1, 0);
    for (std::size_t i = 0; i < columns.size(); ++i)
        left[i + 1] = left[i] + widths_[columns[i]];

    // The drawn lines and columns of a merged area: those of the page inside [start, end).
    auto lastInside = [](const std::vector<std::size_t>& drawn, std::size_t from, std::size_t end) {
        std::size_t last = from;
        while (last + 1 < drawn.size() && drawn[last + 1] < end)
            ++last;
        return last;
    };

    const QFontMetricsF metrics(font_), boldMetrics(boldFont_);
    std::vector<TPivotFlatCell> cells;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        grid_.Line(lines[li], cells);
        for (std::size_t ci = 0; ci < columns.size(); ++ci) {
            const TPivotFlatCell& cell = cells[columns[ci]];
            // An area is drawn once, from the first of its cells on this page; so a header
            // cut by a page break is drawn again, with its text, on the next page.
            const std::size_t firstLine = lines[li] - cell.lineOffset;
            const std::size_t firstColumn = columns[ci] - cell.columnOffset;
            // The area is skipped when the previous drawn line or column already belongs to it,
            // because the box was painted from that earlier cell.
            if ((li > 0 && lines[li - 1] >= firstLine) ||
                (ci > 0 && columns[ci - 1] >= firstColumn))
                continue;
            const std::size_t lj = lastInside(lines, li, firstLine + cell.lineSpan);
            const std::size_t cj = lastInside(columns, ci, firstColumn + cell.columnSpan);
            const QRectF box(left[ci], static_cast<double>(li) * rowHeight_,
                             left[cj + 1] - left[ci],
                             static_cast<double>(lj - li + 1) * rowHeight_);
            const bool value = cell.kind == TPivotFlatCellKind::pfcValue;
            // Header cells get the grey fill and total figures a lighter one; other figures stay
            // white.
            if (!value)
                painter.fillRect(box, kHeaderBackground);
            else if (cell.isTotal)
                painter.fillRect(box, kTotalBackground);
            painter.setPen(kGridLine);
            painter.drawRect(box);
            if (cell.text.empty())
                continue;
            painter.setPen(Qt::black);
            painter.setFont(cell.isTotal ? boldFont_ : font_);
            const QRectF inner = box.adjusted(kPadding, 0, -kPadding, 0);
            const QString text =
                (cell.isTotal ? boldMetrics : metrics)
                    .elidedText(QString::fromStdString(cell.text), Qt::ElideRight, inner.width());
            const Qt::Alignment horizontal = value ? Qt::AlignRight : Qt::AlignLeft;
            painter.drawText(inner, horizontal | Qt::AlignVCenter, text);
        }
    }
}

bool TPivotReport::Print(QPagedPaintDevice& device, int first, int last) const {
    // A negative or too large `last` means the last page. If `first` ends up past `last`, no page
    // is painted but the painter is still begun and ended.
    if (last < 0 || last >= PageCount())
        last = PageCount() - 1;
    first = std::max(first, 0);
    // A printer may refuse margins below its own; the report keeps its margins either way.
    device.setPageLayout(settings_.pageLayout);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double dpi = device.logicalDpiX();
    // A printer painter's origin is the corner of the paint rectangle, so translating by minus
    // that corner puts report coordinates back at the sheet's edge.
    const QPointF origin = device.pageLayout().paintRectPixels(static_cast<int>(dpi)).topLeft();
    for (int page = first; page <= last; ++page) {
        // A new page is started before every page after the first.
        if (page > first)
            device.newPage();
        painter.save();
        painter.translate(-origin);
        // Report units become device pixels at dpi / kUnitsPerInch.
        painter.scale(dpi / kUnitsPerInch, dpi / kUnitsPerInch);
        PaintPage(painter, page);
        painter.restore();
    }
    // A failure to finish painting is returned to the caller as false.
    return painter.end();
}

} // namespace orv::cube::ui
