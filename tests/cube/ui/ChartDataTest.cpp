/*
 * Tests MakePivotChartData, which turns a computed pivot into chart categories and series for one
 * data field. The fixture loads test::ManySales(2) in the sales arrangement from the report test
 * support. A test may change definition_ before calling Compute, which runs the engine again on
 * the current definition. The checks cover how row and column groups map to categories and series,
 * swapping them, cutting large pivots, an axis with no fields, and an out-of-range field.
 */
#include "ReportTestSupport.h"
#include "cube/ui/TPivotChartData.h"

#include <gtest/gtest.h>

// The chart's data taken from a laid-out pivot: groups as categories and series, totals left
// out, "Others" kept, values those of the grid's cells.
namespace orv::cube::ui {
namespace {

class ChartDataTest : public ::testing::Test {
protected:
    std::shared_ptr<const pivot::TPivotResult> Compute() { return engine_.Compute(definition_); }

    // The members are built in declaration order: table_, then engine_ from its source, then
    // definition_ from the engine's source.
    pivot::test::TTestTable table_ = test::ManySales(2);
    pivot::TPivotEngine engine_{table_.Source(), pivot::TPivotNumberSymbols{}};
    pivot::TPivotDefinition definition_ = test::SalesArrangement(engine_.Source());
};

TEST_F(ChartDataTest, RowGroupsAreCategoriesAndColumnGroupsSeries) {
    const auto result = Compute();
    // Data field 0 (Amount) without swapping. A category joins the row group captions with " / ".
    const TPivotChartData data = MakePivotChartData(*result, 0, false);
    EXPECT_EQ(data.categories, QStringList({"North / North 1", "North / North 2", "South / South 1",
                                            "South / South 2", "West / West 1", "West / West 2"}));
    ASSERT_EQ(data.series.size(), 4u); // the years, without the grand total
    EXPECT_EQ(data.series[0].name, QStringLiteral("2020"));
    EXPECT_EQ(data.series[3].name, QStringLiteral("2023"));
    // Amount of South 2 in 2021: 1000 * 1 + 10 * 1 + 1 + 0.5.
    EXPECT_DOUBLE_EQ(data.series[1].values[3], 1011.5);
    // The second data field: the count of rows, one per country and year.
    const TPivotChartData counts = MakePivotChartData(*result, 1, false);
    for (const auto& series : counts.series)
        for (const double value : series.values)
            EXPECT_EQ(value, 1.0);
}

TEST_F(ChartDataTest, SwappingMakesColumnGroupsTheCategories) {
    const auto result = Compute();
    const TPivotChartData straight = MakePivotChartData(*result, 0, false);
    const TPivotChartData swapped = MakePivotChartData(*result, 0, true);
    EXPECT_EQ(swapped.categories, QStringList({"2020", "2021", "2022", "2023"}));
    // After swapping, the six row categories become six series, and the four years become the
    // categories.
    ASSERT_EQ(swapped.series.size(), static_cast<std::size_t>(straight.categories.size()));
    for (std::size_t s = 0; s < swapped.series.size(); ++s) {
        EXPECT_EQ(swapped.series[s].name, straight.categories[static_cast<qsizetype>(s)]);
        for (std::size_t c = 0; c < swapped.series[s].values.size(); ++c)
            EXPECT_EQ(swapped.series[s].values[c], straight.series[c].values[s]);
    }
}

TEST_F(ChartDataTest, OthersStayAndTotalsGo) {
    auto& country = *definition_.FindField("Country");
    // Keeping one country per region plus Others gives 3 regions times 2 categories, that is 6.
    country.topValueCount = 1;
    country.showOthers = true;
    definition_.FindField("Country")->sortBySummaryField = "Amount";
    const TPivotChartData data = MakePivotChartData(*Compute(), 0, false);
    EXPECT_EQ(data.categories.size(), 6);
    EXPECT_TRUE(data.categories.contains(QStringLiteral("North / Others")))
        << data.categories.join(QStringLiteral(", ")).toStdString();
    for (const QString& category : data.categories)
        EXPECT_FALSE(category.contains(QStringLiteral("Total"))) << category.toStdString();
}

TEST_F(ChartDataTest, LargePivotsAreCutAndSaySo) {
    // The limits are 4 categories and 3 series. categoryTotal and seriesTotal still report the
    // uncut counts, 6 and 4, so a caller can tell that the chart was cut.
    const TPivotChartData data = MakePivotChartData(*Compute(), 0, false, 4, 3);
    EXPECT_EQ(data.categories.size(), 4);
    EXPECT_EQ(data.categoryTotal, 6u);
    EXPECT_EQ(data.series.size(), 3u);
    EXPECT_EQ(data.seriesTotal, 4u);
    for (const auto& series : data.series)
        EXPECT_EQ(series.values.size(), 4u);
}

TEST_F(ChartDataTest, AnAxisWithoutFieldsIsOneTotal) {
    // Moving Year to the filter area leaves the column axis without fields, so the only series is
    // the grand total.
    definition_.MoveField("Year", pivot::TPivotArea::pvaFilter, 0);
    const TPivotChartData data = MakePivotChartData(*Compute(), 0, false);
    ASSERT_EQ(data.series.size(), 1u);
    EXPECT_EQ(data.series[0].name, QStringLiteral("Total"));
    // North 1 over the four years: 4 * 0.5 + 0 + 1 + 2 + 3.
    EXPECT_DOUBLE_EQ(data.series[0].values[0], 8.0);
    // Index 5 is past the data fields, and it gives no categories rather than an error.
    EXPECT_TRUE(MakePivotChartData(*Compute(), 5, false).categories.isEmpty());
}

} // namespace
} // namespace orv::cube::ui
