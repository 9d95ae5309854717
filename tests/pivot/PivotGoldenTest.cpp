/*
 * Builds a fixed thirteen-row sales table and turns named scenarios into pivot definitions through
 * Arrange and Standard. Each definition is computed and rendered as grid text, and the text is
 * compared byte for byte with a stored file named after the case. GoldenCases lists the scenarios,
 * and INSTANTIATE_TEST_SUITE_P runs MatchesGoldenText once for each. Scenarios with several
 * variants join titled sections into one file through Sections. The default locale is fixed before
 * any test runs, and setting ORV_UPDATE_GOLDEN makes the test write the file instead of comparing.
 */
#include "PivotTestTable.h"
#include "pivot/PivotGridText.h"
#include "pivot/TPivotEngine.h"

#include <QLocale>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

// Hand-checked layouts of a small sales cube, written as text. Set ORV_UPDATE_GOLDEN=1 to
// rewrite the files after a deliberate change (then check them by hand again).
namespace orv::pivot {
namespace {

using test::TTestTable;
using TKind = TPivotSummaryKind;

// 13 rows: a null region, a null amount, a null quantity, a negative amount, and countries
// in non-alphabetical first-seen order.
TTestTable SalesTable() {
    // Each column lists its values in row order, so index i across the five calls forms row i;
    // std::nullopt marks a null cell.
    TTestTable table;
    table.AddText("Region", {"North", "North", "North", "North", "North", "South", "South", "South",
                             "South", "South", "East", std::nullopt, "West"});
    table.AddText("Country", {"Sweden", "Sweden", "Norway", "Norway", "Finland", "Spain", "Spain",
                              "Italy", "Italy", "Portugal", "Poland", "Atlantis", "Ireland"});
    table.AddInt("Year",
                 {2023, 2024, 2023, 2024, 2024, 2023, 2024, 2023, 2023, 2024, 2023, 2024, 2024});
    // The fourth amount (Norway, 2024) is null and the last (Ireland, West) is negative.
    table.AddReal("Amount",
                  {100.5, 200, 50, std::nullopt, 75.25, 300, 125, 80, 20, 10, 60, 5, -40});
    // The seventh quantity (Spain, 2024) is null, so the Amount and Quantity summaries of that row
    // differ.
    table.AddInt("Quantity", {3, 5, 1, 2, 4, 6, std::nullopt, 2, 1, 1, 3, 1, 2});
    return table;
}

// One data field: the column to summarise and how.
struct TDataSpec {
    TKind kind;
    const char* column;
};

// Moves each named field into its area at its position in the given list, first rows, then
// columns, then data. Fields not named stay where FromSource puts them.
TPivotDefinition Arrange(const TPivotSource& source, std::vector<std::string> rows,
                         std::vector<std::string> columns, std::vector<TDataSpec> data) {
    TPivotDefinition definition = TPivotDefinition::FromSource(source);
    for (std::size_t i = 0; i < rows.size(); ++i)
        definition.MoveField(rows[i], TPivotArea::pvaRow, static_cast<int>(i));
    for (std::size_t i = 0; i < columns.size(); ++i)
        definition.MoveField(columns[i], TPivotArea::pvaColumn, static_cast<int>(i));
    for (std::size_t i = 0; i < data.size(); ++i) {
        definition.MoveField(data[i].column, TPivotArea::pvaData, static_cast<int>(i));
        // The summary kind is set only after the move, and the column must exist because the
        // returned pointer is dereferenced unchecked.
        definition.FindField(data[i].column)->summaryKind = data[i].kind;
    }
    return definition;
}

// The base layout of most scenarios: Region then Country on rows, Year on columns, the sum of
// Amount in the cells.
TPivotDefinition Standard(const TPivotSource& source) {
    return Arrange(source, {"Region", "Country"}, {"Year"}, {{TKind::pskSum, "Amount"}});
}

using TScenario = std::function<std::string(const TPivotSource&)>;

// A new engine for each rendering, so no aggregation is shared between sections.
std::string Render(const TPivotSource& source, const TPivotDefinition& definition) {
    TPivotEngine engine(source, TPivotNumberSymbols{});
    std::ostringstream out;
    WritePivotText(out, MakePivotGridText(*engine.Compute(definition), false));
    return out.str();
}

// Several definitions in one file, each under a title line.
std::string Sections(const TPivotSource& source,
                     const std::vector<std::pair<std::string, TPivotDefinition>>& sections) {
    std::string text;
    for (const auto& [title, definition] : sections)
        text += "== " + title + "\n" + Render(source, definition) + "\n";
    return text;
}

struct TGoldenCase {
    const char* name;
    TScenario scenario;
};

// Lets gtest print a case by its name instead of dumping the struct, which holds a std::function.
void PrintTo(const TGoldenCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<TGoldenCase> GoldenCases() {
    std::vector<TGoldenCase> cases;
    // Leaves the totals location at whatever Standard sets; the next case differs only by putting
    // totals near.
    cases.push_back({"totals_far", [](const TPivotSource& s) { return Render(s, Standard(s)); }});
    cases.push_back({"totals_near", [](const TPivotSource& s) {
                         auto d = Standard(s);
                         d.options.totalsLocation = TPivotTotalsLocation::ptlNear;
                         return Render(s, d);
                     }});
    cases.push_back(
        {"summary_kinds", [](const TPivotSource& s) {
             std::vector<std::pair<std::string, TPivotDefinition>> sections;
             // One section for every summary kind, each applied to both Amount (real, with a null
             // and a negative) and Quantity (integer, with a null).
             for (int k = 0; k < PivotSummaryKindCount; ++k) {
                 const auto kind = static_cast<TKind>(k);
                 auto d = Arrange(s, {"Region"}, {}, {{kind, "Amount"}, {kind, "Quantity"}});
                 sections.emplace_back(SummaryTypeToText(kind), d);
             }
             return Sections(s, sections);
         }});
    cases.push_back(
        {"view_options", [](const TPivotSource& s) {
             std::vector<std::pair<std::string, TPivotDefinition>> sections;
             // Each call starts from a fresh Standard layout and changes only its options.
             auto add = [&](const char* title, auto change) {
                 auto d = Standard(s);
                 change(d.options);
                 sections.emplace_back(title, d);
             };
             add("no row totals", [](TPivotOptions& o) { o.showRowTotals = false; });
             auto regionColumns = Arrange(s, {}, {"Region", "Year"}, {{TKind::pskSum, "Quantity"}});
             // emplace_back copies the definition, so this section keeps column totals even though
             // the next line turns them off.
             sections.emplace_back("columns Region > Year", regionColumns);
             regionColumns.options.showColumnTotals = false;
             sections.emplace_back("columns Region > Year, no column totals", regionColumns);
             add("no row grand totals", [](TPivotOptions& o) { o.showRowGrandTotals = false; });
             add("no column grand totals",
                 [](TPivotOptions& o) { o.showColumnGrandTotals = false; });
             add("totals for single values",
                 [](TPivotOptions& o) { o.showTotalsForSingleValues = true; });
             auto single = Arrange(s, {"Region"}, {"Year"}, {{TKind::pskSum, "Amount"}});
             // Showing only East leaves one region, which is what the two single-value sections
             // need.
             single.FindField("Region")->shownValues = std::vector<TPivotValue>{"East"};
             sections.emplace_back("single region", single);
             single.options.showGrandTotalsForSingleValues = true;
             sections.emplace_back("single region, grand totals for single values", single);
             return Sections(s, sections);
         }});
    cases.push_back(
        {"custom_totals", [](const TPivotSource& s) {
             auto d = Standard(s);
             auto& region = *d.FindField("Region");
             // Only the custom totals appear for Region: three of them, one with an empty format
             // and one with an empty caption.
             region.totalsDisplay = TPivotTotalsDisplay::ptdCustomOnly;
             region.customTotals = {{TKind::pskSum, "#0,0.00##;-#0,0.00##; ", "Sum"},
                                    {TKind::pskAverage, "0.0", ""},
                                    {TKind::pskMax, "", "Largest"}};
             auto& year = *d.FindField("Year");
             year.totalsDisplay = TPivotTotalsDisplay::ptdCustomOnly;
             year.customTotals = {{TKind::pskCount, "0", "Rows"}};
             std::vector<std::pair<std::string, TPivotDefinition>> sections;
             sections.emplace_back("region custom totals", d);
             auto columnsOnly = Arrange(s, {}, {"Region", "Year"}, {{TKind::pskSum, "Quantity"}});
             auto& columnRegion = *columnsOnly.FindField("Region");
             columnRegion.totalsDisplay = TPivotTotalsDisplay::ptdCustomOnly;
             // The same custom-only display, but on a field placed on the column axis.
             columnRegion.customTotals = {{TKind::pskMin, "", "Min"}};
             sections.emplace_back("custom totals on the column axis", columnsOnly);
             auto none = Standard(s);
             // ptdNone removes the Region totals entirely.
             none.FindField("Region")->totalsDisplay = TPivotTotalsDisplay::ptdNone;
             sections.emplace_back("totals display none", none);
             return Sections(s, sections);
         }});
    cases.push_back({"sort_by_summary", [](const TPivotSource& s) {
                         std::vector<std::pair<std::string, TPivotDefinition>> sections;
                         auto d = Standard(s);
                         d.FindField("Country")->sortBySummaryField = "Amount";
                         d.FindField("Country")->sortOrder = TPivotSortOrder::psoDescending;
                         sections.emplace_back("countries by amount, descending", d);
                         // d still holds the descending Country sort from the previous section, so
                         // this one sorts both fields; Region keeps its ascending order.
                         d.FindField("Region")->sortBySummaryField = "Amount";
                         sections.emplace_back("regions by amount, ascending", d);
                         auto byValue = Standard(s);
                         byValue.FindField("Region")->sortOrder = TPivotSortOrder::psoDescending;
                         byValue.FindField("Year")->sortOrder = TPivotSortOrder::psoDescending;
                         sections.emplace_back("regions and years by value, descending", byValue);
                         return Sections(s, sections);
                     }});
    cases.push_back(
        {"top_values", [](const TPivotSource& s) {
             std::vector<std::pair<std::string, TPivotDefinition>> sections;
             auto d = Standard(s);
             auto& country = *d.FindField("Country");
             country.sortBySummaryField = "Amount";
             country.sortOrder = TPivotSortOrder::psoDescending;
             // Keeps one country per region, ranked by descending Amount; the rest are gathered
             // into Others.
             country.topValueCount = 1;
             country.showOthers = true;
             sections.emplace_back("top 1 country per region, with Others", d);
             // The same ranking, but without Others the remaining countries simply disappear.
             country.showOthers = false;
             sections.emplace_back("top 1 country per region, without Others", d);
             auto regions = Arrange(s, {"Region"}, {"Year"}, {{TKind::pskSum, "Amount"}});
             regions.FindField("Region")->topValueCount = 2;
             regions.FindField("Region")->showOthers = true;
             // Limiting Year to one value and showing Others gives an Others item on the column
             // axis too.
             regions.FindField("Year")->topValueCount = 1;
             regions.FindField("Year")->showOthers = true;
             sections.emplace_back("Others on both axes", regions);
             return Sections(s, sections);
         }});
    cases.push_back({"filters", [](const TPivotSource& s) {
                         std::vector<std::pair<std::string, TPivotDefinition>> sections;
                         auto d = Standard(s);
                         // Quantity leaves the data area for the filter area, so only rows whose
                         // quantity is 1 or 2 are counted.
                         d.MoveField("Quantity", TPivotArea::pvaFilter, 0);
                         d.FindField("Quantity")->shownValues =
                             std::vector<TPivotValue>{std::int64_t{1}, std::int64_t{2}};
                         sections.emplace_back("filter area: Quantity in 1, 2", d);
                         auto rows = Standard(s);
                         rows.FindField("Country")->shownValues =
                             std::vector<TPivotValue>{"Sweden", "Italy", std::monostate{}};
                         sections.emplace_back("row field: Country in Sweden, Italy", rows);
                         auto hidden = Standard(s);
                         // An empty list on a field that lies in no area, where the title expects
                         // no effect on the grid.
                         hidden.FindField("Quantity")->shownValues = std::vector<TPivotValue>{};
                         sections.emplace_back("filter on a field in no area is ignored", hidden);
                         return Sections(s, sections);
                     }});
    cases.push_back({"collapsed_groups", [](const TPivotSource& s) {
                         std::vector<std::pair<std::string, TPivotDefinition>> sections;
                         auto d = Standard(s);
                         // The steps run on the same definition, so each section builds on the
                         // expansion state the previous one left.
                         d.SetGroupExpanded("Region", {"North"}, false);
                         sections.emplace_back("North collapsed", d);
                         d.CollapseAll();
                         sections.emplace_back("collapse all", d);
                         d.SetGroupExpanded("Region", {std::monostate{}}, true);
                         sections.emplace_back("collapse all, then the null region expanded", d);
                         d.ExpandAll();
                         sections.emplace_back("expand all", d);
                         return Sections(s, sections);
                     }});
    cases.push_back({"several_data_fields", [](const TPivotSource& s) {
                         // Two data fields, which puts more than one value column under each year.
                         auto d =
                             Arrange(s, {"Region"}, {"Year"},
                                     {{TKind::pskSum, "Amount"}, {TKind::pskCount, "Quantity"}});
                         return Render(s, d);
                     }});
    return cases;
}

class PivotGoldenTest : public ::testing::TestWithParam<TGoldenCase> {
protected:
    static void SetUpTestSuite() {
        // SetUpTestSuite runs once before the suite, so number formatting in the rendered text
        // does not depend on the machine's locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
};

TEST_P(PivotGoldenTest, MatchesGoldenText) {
    const TTestTable table = SalesTable();
    const std::string actual = GetParam().scenario(table.Source());
    // ORV_PIVOT_GOLDEN_DIR comes from a compile-time definition.
    const std::string path = std::string(ORV_PIVOT_GOLDEN_DIR) + "/" + GetParam().name + ".txt";
    // Only the variable's presence is checked, so any value, even "0", rewrites the files.
    if (std::getenv("ORV_UPDATE_GOLDEN")) {
        // Binary mode keeps line endings untranslated when writing and reading, so the comparison
        // is byte for byte.
        std::ofstream(path, std::ios::binary) << actual;
        GTEST_SKIP() << "rewrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    // A missing file fails the test rather than passing vacuously.
    ASSERT_TRUE(in) << "missing " << path;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual, expected.str());
}

// Tests are named after the cases, so each name must consist only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, PivotGoldenTest, ::testing::ValuesIn(GoldenCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orv::pivot
