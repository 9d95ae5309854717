/*
 * Turns a pivot result into chart data. ChartItems keeps an axis's value and "Others" items up to
 * a maximum, naming each by the captions of its level and the levels above it. MakePivotChartData
 * takes one axis's items as categories and the other's as series. For each pair it reads one data
 * field's cell, so the values form a series-by-category table.
 */
#include "cube/ui/TPivotChartData.h"

namespace orv::cube::ui {

using pivot::TPivotAxis;
using pivot::TPivotItemKind;

namespace {

struct TChartItem {
    std::size_t item;
    QString name;
};

// `total` counts every qualifying item, including those past `maximum`, but only the first
// `maximum` are returned. For example, 600 items with a maximum of 500 give total 600 and 500
// items.
std::vector<TChartItem> ChartItems(const TPivotAxis& axis, std::size_t& total,
                                   std::size_t maximum) {
    std::vector<TChartItem> items;
    total = 0;
    // An axis without levels yields its single item 0 as "Total", even though that item's kind is
    // never checked.
    if (axis.LevelCount() == 0) {
        total = 1;
        items.push_back({0, QStringLiteral("Total")});
        return items;
    }
    for (std::size_t i = 0; i < axis.ItemCount(); ++i) {
        const TPivotItemKind kind = axis.Item(i).kind;
        if (kind != TPivotItemKind::pikValue && kind != TPivotItemKind::pikOthers)
            continue;
        // The count is incremented before the comparison, so items past the limit still add to
        // `total`.
        if (++total > maximum)
            continue;
        // The outer groups' captions too: "North / Sweden" tells two Swedens apart.
        QStringList path;
        // Captions are taken from level 0 down to the item's own level, inclusive.
        for (std::size_t level = 0; level <= axis.Item(i).level; ++level)
            path << QString::fromStdString(axis.HeaderCell(i, level).caption);
        items.push_back({i, path.join(QStringLiteral(" / "))});
    }
    return items;
}

} // namespace

TPivotChartData MakePivotChartData(const pivot::TPivotResult& result, std::size_t dataField,
                                   bool swap, std::size_t maxCategories, std::size_t maxSeries) {
    TPivotChartData data;
    // An out-of-range field returns empty data with both totals at 0.
    if (dataField >= result.DataFieldCount())
        return data;
    const TPivotAxis& categoryAxis = swap ? result.Columns() : result.Rows();
    const TPivotAxis& seriesAxis = swap ? result.Rows() : result.Columns();
    const auto categories = ChartItems(categoryAxis, data.categoryTotal, maxCategories);
    const auto series = ChartItems(seriesAxis, data.seriesTotal, maxSeries);
    for (const TChartItem& category : categories)
        data.categories << category.name;
    for (const TChartItem& one : series) {
        TPivotChartData::TSeries& out = data.series.emplace_back();
        out.name = one.name;
        out.values.reserve(categories.size());
        for (const TChartItem& category : categories) {
            // CellValue takes the row item first, so under `swap` the series item is the row.
            const std::size_t row = swap ? one.item : category.item;
            const std::size_t column = swap ? category.item : one.item;
            // A cell without a value counts as 0.
            out.values.push_back(result.CellValue(row, column, dataField).value.value_or(0.0));
        }
    }
    return data;
}

} // namespace orv::cube::ui
