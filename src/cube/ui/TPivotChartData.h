#pragma once

#include "pivot/TPivotResult.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <vector>

namespace orv::cube::ui {

// What a chart of the pivot shows: the groups of one axis as categories, those of the other
// as series, one data field's summaries as values. Totals are left out (they would dwarf
// the groups); "Others" stays. An axis without fields gives one item, "Total".
struct TPivotChartData {
    struct TSeries {
        QString name;
        std::vector<double> values; // one per category; an empty cell counts 0
    };
    QStringList categories;
    std::vector<TSeries> series;
    // Before the cut to the maximum counts: a chart of 200,000 bars helps nobody, so only the
    // first groups are charted and the window says so.
    std::size_t categoryTotal = 0;
    std::size_t seriesTotal = 0;
};

inline constexpr std::size_t kChartMaxCategories = 500;
inline constexpr std::size_t kChartMaxSeries = 50;

// Rows as categories and columns as series, or the other way round when `swap`.
// `dataField` < result.DataFieldCount(); without data fields the data is empty.
TPivotChartData MakePivotChartData(const pivot::TPivotResult& result, std::size_t dataField,
                                   bool swap, std::size_t maxCategories = kChartMaxCategories,
                                   std::size_t maxSeries = kChartMaxSeries);

} // namespace orv::cube::ui
