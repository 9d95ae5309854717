/*
 * Drives TPivotEngine through Compute on small test tables and checks the laid-out axes, header
 * cells, cell values and texts. Several tests compare LastComputeAggregated across successive
 * Compute calls on one engine, because the engine keeps what it read and reads rows again only
 * when a definition change needs it. Others cover locale collation of text groups, cancellation
 * and missing-field errors, the value domains and number symbols the engine hands out, default
 * summary kinds, value-filter lookups and sorting groups by their sums.
 */
#include "PivotTestTable.h"
#include "pivot/PivotSummary.h"
#include "pivot/TPivotEngine.h"
#include "pivot/TPivotError.h"

#include <QLocale>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace orv::pivot {
namespace {

using test::TTestTable;

// Six rows whose Region values differ only in case, include a null and start with a non-ASCII
// letter, so group order shows the collation; Region and City are row fields and Amount is the one
// data field.
class PivotEngineTest : public ::testing::Test {
protected:
    // Collation, and so every caption order checked below, depends on this default locale being
    // set before any engine is built.
    static void SetUpTestSuite() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    PivotEngineTest() {
        table_.AddText("Region", {"South", "North", "North", "south", std::nullopt, "Öland"});
        table_.AddText("City", {"Rome", "Oslo", "Bergen", "Nice", "X", "Borgholm"});
        table_.AddReal("Amount", {1, 2, 3, 4, 5, 6});
        source_ = table_.Source();
        definition_ = TPivotDefinition::FromSource(source_);
        definition_.MoveField("Region", TPivotArea::pvaRow, 0);
        definition_.MoveField("City", TPivotArea::pvaRow, 1);
        definition_.MoveField("Amount", TPivotArea::pvaData, 0);
    }
    TTestTable table_;
    TPivotSource source_;
    TPivotDefinition definition_;
};

TEST_F(PivotEngineTest, PresentationChangesLayOutAgainWithoutReadingRows) {
    // Empty braces give default number symbols.
    TPivotEngine engine(source_, {});
    engine.Compute(definition_);
    // The first Compute on an engine has nothing kept, so it reads the rows.
    EXPECT_TRUE(engine.LastComputeAggregated());

    // Everything changed here (summary sort, top values, Others, totals location, collapsing,
    // display format, average) only lays out again from what was kept.
    auto changed = definition_;
    changed.FindField("City")->sortBySummaryField = "Amount";
    changed.FindField("City")->topValueCount = 1;
    changed.FindField("City")->showOthers = true;
    changed.options.totalsLocation = TPivotTotalsLocation::ptlNear;
    changed.SetGroupExpanded("Region", {"North"}, false);
    changed.FindField("Amount")->displayFormat = "0.0";
    changed.FindField("Amount")->summaryKind = TPivotSummaryKind::pskAverage; // sum suffices
    engine.Compute(changed);
    EXPECT_FALSE(engine.LastComputeAggregated());

    changed.FindField("Amount")->summaryKind = TPivotSummaryKind::pskVariance; // needs squares
    engine.Compute(changed);
    EXPECT_TRUE(engine.LastComputeAggregated());

    // A value filter changes which rows count, so the aggregates are built again.
    changed.FindField("Region")->shownValues = std::vector<TPivotValue>{"North"};
    engine.Compute(changed);
    EXPECT_TRUE(engine.LastComputeAggregated());

    // Moving City to the column axis changes the grouping, so rows are read again.
    changed.MoveField("City", TPivotArea::pvaColumn, 0);
    engine.Compute(changed);
    EXPECT_TRUE(engine.LastComputeAggregated());
}

TEST_F(PivotEngineTest, TextGroupsFollowTheLocaleCollation) {
    TPivotEngine engine(source_, {});
    // With City hidden, only Region groups remain: five groups, counting the null one, plus the
    // grand total.
    definition_.HideField("City");
    const auto result = engine.Compute(definition_);
    std::vector<std::string> captions;
    for (std::size_t i = 0; i < result->Rows().ItemCount(); ++i)
        captions.push_back(result->Rows().Caption(i));
    // Null first; "north" < "Öland" < "south" < "South" in English collation.
    EXPECT_EQ(captions,
              (std::vector<std::string>{"", "North", "Öland", "south", "South", "Grand Total"}));
}

TEST_F(PivotEngineTest, HeaderCellsSpanTheItemsOfExpandedGroups) {
    TPivotEngine engine(source_, {});
    const auto result = engine.Compute(definition_);
    const TPivotAxis& rows = result->Rows();
    // "", X | North: Bergen, Oslo | North Total | Öland: Borgholm | south: Nice |
    // South: Rome | Grand Total
    ASSERT_EQ(rows.ItemCount(), 8u);
    // Item 2 is Oslo; its level-0 cell is North, which starts at item 1 (Bergen) and covers both
    // cities.
    const TPivotHeaderCell north = rows.HeaderCell(2, 0);
    EXPECT_EQ(north.caption, "North");
    EXPECT_EQ(north.firstItem, 1u);
    EXPECT_EQ(north.itemCount, 2u);
    EXPECT_TRUE(north.expanded);
    // The subtotal row's header starts at level 0 and spans both row levels.
    const TPivotHeaderCell total = rows.HeaderCell(3, 1);
    EXPECT_EQ(total.caption, "North Total");
    EXPECT_EQ(total.level, 0u);
    EXPECT_EQ(total.levelSpan, 2u);
    EXPECT_TRUE(total.isTotal);
    EXPECT_EQ(rows.GroupPath(2, 1), (std::vector<TPivotValue>{"North", "Oslo"}));
    EXPECT_EQ(rows.HeaderCell(7, 1).caption, "Grand Total");

    // Collapsing through the definition, by the path the result gives.
    definition_.SetGroupExpanded("Region", rows.GroupPath(2, 0), false);
    // Reuses the engine, so this relayout uses the kept aggregates.
    const auto collapsed = engine.Compute(definition_);
    const TPivotHeaderCell cell = collapsed->Rows().HeaderCell(1, 0);
    EXPECT_EQ(cell.caption, "North");
    EXPECT_TRUE(cell.expandable);
    EXPECT_FALSE(cell.expanded);
    EXPECT_EQ(cell.levelSpan, 2u);
    // The collapsed North row sums Oslo's 2 and Bergen's 3.
    EXPECT_EQ(collapsed->Value(1, 0, 0), 5.0);
}

TEST_F(PivotEngineTest, CancelledComputationKeepsThePreviousState) {
    TPivotEngine engine(source_, {});
    const auto first = engine.Compute(definition_);
    TPivotProgress progress;
    // Cancelled before the call starts, so Compute throws instead of finishing.
    progress.Cancel();
    auto moved = definition_;
    moved.MoveField("City", TPivotArea::pvaColumn, 0);
    EXPECT_THROW(engine.Compute(moved, &progress), TPivotCancelled);
    // No fresh read here shows that the cancelled call left the first computation's data in place.
    engine.Compute(definition_);
    EXPECT_FALSE(engine.LastComputeAggregated());
}

TEST_F(PivotEngineTest, ReportsMissingColumnsAndCountsDistinctValues) {
    TPivotEngine engine(source_, {});
    auto broken = definition_;
    // A default field pointing at an absent column; only visible fields must resolve, so visible
    // is set.
    broken.fields.push_back({});
    broken.fields.back().columnName = "Nowhere";
    broken.fields.back().visible = true;
    try {
        engine.Compute(broken);
        FAIL() << "no error";
    } catch (const TPivotError& e) {
        EXPECT_STREQ(e.what(), "Field not found: Nowhere");
    }
    // Amount has six distinct reals, one per row.
    EXPECT_EQ(engine.DistinctValueCount("Region"), 5u); // null counts as one value
    EXPECT_EQ(engine.DistinctValueCount("Amount"), 6u);
}

TEST_F(PivotEngineTest, HandsOutItsValueDomainsAndNumberSymbols) {
    TPivotNumberSymbols symbols;
    symbols.decimalPoint = ",";
    // Symbols given at construction are returned unchanged by NumberSymbols.
    TPivotEngine engine(source_, symbols);
    engine.Compute(definition_);
    const auto domain = engine.ValueDomain("Region");
    // Pointer equality: a second request returns the kept domain object.
    EXPECT_EQ(domain, engine.ValueDomain("Region")); // kept, not built again
    std::vector<TPivotValue> listed;
    for (const std::uint32_t id : domain->OccurringIds())
        listed.push_back(domain->Value(id));
    // The domain lists the null id first, then values in collation order.
    EXPECT_EQ(listed,
              (std::vector<TPivotValue>{std::monostate{}, "North", "Öland", "south", "South"}));
    EXPECT_EQ(engine.NumberSymbols().decimalPoint, ",");
    EXPECT_THROW(engine.ValueDomain("Nowhere"), TPivotError);

    // A new table gets new domains; the old one stays readable for whoever holds it.
    TTestTable other;
    other.AddText("Region", {"East"});
    // SetSource drops the kept domains, but the caller's shared domain still holds its five
    // values.
    engine.SetSource(other.Source());
    EXPECT_NE(engine.ValueDomain("Region"), domain);
    EXPECT_EQ(domain->DistinctCount(), 5u);
}

// Group headers show the values themselves, whatever number format the field has for its
// figures: no grouping in a year, no leading zero in a month, and a zero that the integer
// format would write blank.
TEST(PivotEngineHeaderTest, HeadersShowValuesNotTheFieldsNumberFormat) {
    TTestTable table;
    table.AddInt("Year", {2023, 2024, 2023});
    table.AddInt("Month", {1, 12, 1});
    table.AddInt("Flag", {0, 1, 0});
    table.AddReal("Rate", {1234.5, -0.25, 1234.5});
    // Mantissas with scale 2, so rows hold 12.50, 0.99 and 12.50.
    table.AddDecimal("Price", {1250, 99, 1250}, 2);
    table.AddReal("Amount", {1000, 2000.5, 3});
    const TPivotSource source = table.Source();
    struct TCase {
        const char* field;
        std::vector<std::string> captions; // row items, grand total last
    };
    const TCase cases[] = {
        {"Year", {"2023", "2024", "Grand Total"}},  {"Month", {"1", "12", "Grand Total"}},
        {"Flag", {"0", "1", "Grand Total"}},        {"Rate", {"-0.25", "1234.5", "Grand Total"}},
        {"Price", {"0.99", "12.5", "Grand Total"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.field);
        TPivotDefinition definition = TPivotDefinition::FromSource(source);
        // Price gets an explicit figure format so its case shows that captions ignore it.
        definition.FindField("Price")->displayFormat = "#0,0.00##;-#0,0.00##; ";
        definition.MoveField(c.field, TPivotArea::pvaRow, 0);
        definition.MoveField("Amount", TPivotArea::pvaData, 0);
        TPivotEngine engine(source, TPivotNumberSymbols{});
        const auto result = engine.Compute(definition);
        const TPivotAxis& rows = result->Rows();
        // Each case has two distinct values plus the grand-total item.
        ASSERT_EQ(rows.ItemCount(), c.captions.size());
        for (std::size_t i = 0; i < rows.ItemCount(); ++i)
            EXPECT_EQ(rows.Caption(i), c.captions[i]);
        // The figures keep the data field's format.
        EXPECT_EQ(result->Text(rows.ItemCount() - 1, 0, 0), "3,003.50");
    }
}

// A field starts with Sum where its values are numbers and with Count otherwise, so that a
// text, date or boolean field dropped into the data area shows how many rows it has rather
// than empty cells; another summary can still be chosen.
TEST(PivotEngineDefaultSummaryTest, NumbersStartWithSumEverythingElseWithCount) {
    TTestTable table;
    table.AddText("Customer", {"Ann", "Bob", std::nullopt});
    table.AddInt("Quantity", {3, 4, 5});
    table.AddInt64("Units", {10, 20, 30});
    table.AddReal("Amount", {1.5, 2.25, 4});
    table.AddDecimal("Price", {150, 225, 400}, 2);
    // Integer storage tagged as date, boolean or time: numbers underneath, but not counted as
    // numbers for the default summary.
    table.AddInt("OrderDate", {45000, 45001, 45001}, TPivotValueKind::pvkDate);
    table.AddInt("Shipped", {1, 0, 1}, TPivotValueKind::pvkBoolean);
    table.AddInt("At", {1000, 2000, 3000}, TPivotValueKind::pvkTime);
    const TPivotSource source = table.Source();
    struct TCase {
        const char* field;
        TPivotSummaryKind kind;
        const char* grandTotal;
    };
    // Count skips nulls, so Customer gives 2. Price sums 150 + 225 + 400 = 775 at scale 2, giving
    // 7.75.
    const TCase cases[] = {
        {"Customer", TPivotSummaryKind::pskCount, "2"},
        {"Quantity", TPivotSummaryKind::pskSum, "12"},
        {"Units", TPivotSummaryKind::pskSum, "60"},
        {"Amount", TPivotSummaryKind::pskSum, "7.75"},
        {"Price", TPivotSummaryKind::pskSum, "7.75"},
        {"OrderDate", TPivotSummaryKind::pskCount, "3"},
        {"Shipped", TPivotSummaryKind::pskCount, "3"},
        {"At", TPivotSummaryKind::pskCount, "3"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.field);
        TPivotDefinition definition = TPivotDefinition::FromSource(source);
        TPivotField& field = *definition.FindField(c.field);
        EXPECT_EQ(field.summaryKind, c.kind);
        // Cleared so the grand total uses the general form, not a field format.
        field.displayFormat.clear();
        definition.MoveField(c.field, TPivotArea::pvaData, 0);
        TPivotEngine engine(source, TPivotNumberSymbols{});
        // With no row or column fields, item 0 is the grand total.
        EXPECT_EQ(engine.Compute(definition)->Text(0, 0, 0), c.grandTotal);
    }
}

// Unticking one value of a large field hands the engine every other value; looking them up
// one by one through the dictionary made that quadratic (minutes for 200,000 customers).
// The reads of dictionary entries tell, without timing anything.
TEST(PivotEngineFilterTest, ValueFilterLooksUpEachShownValueOnce) {
    constexpr int Values = 3000;
    std::vector<TTestTable::TText> customers;
    std::vector<TTestTable::TReal> amounts;
    for (int i = 0; i < Values; ++i) {
        customers.push_back("Customer " + std::to_string(i));
        amounts.push_back(i);
    }
    TTestTable table;
    table.AddText("Customer", customers);
    table.AddReal("Amount", amounts);
    TPivotSource source = table.Source();
    std::size_t reads = 0;
    auto& column = source.columns[0];
    // The wrapper copies the original accessor and counts every dictionary read made during
    // Compute.
    column.dictionaryEntry = [inner = column.dictionaryEntry, &reads](std::uint32_t code) {
        ++reads;
        return inner(code);
    };

    TPivotDefinition definition = TPivotDefinition::FromSource(source);
    definition.MoveField("Customer", TPivotArea::pvaFilter, 0);
    definition.MoveField("Amount", TPivotArea::pvaData, 0);
    std::vector<TPivotValue> shown;
    // Every customer except number 7 is shown, the case of unticking one value.
    for (int i = 0; i < Values; ++i)
        if (i != 7)
            shown.push_back("Customer " + std::to_string(i));
    definition.FindField("Customer")->shownValues = shown;

    TPivotEngine engine(source, {});
    const auto result = engine.Compute(definition);
    // Amounts are 0 to 2999, so the sum is 3000 * 2999 / 2 = 4498500, minus the hidden 7.
    EXPECT_EQ(result->Value(0, 0, 0), Values * (Values - 1) / 2.0 - 7);
    // A linear lookup stays under a few reads per value; one lookup per shown value through the
    // dictionary would far exceed 12000.
    EXPECT_LT(reads, 4u * Values);
}

// Thousands of groups sorted by their sums, with many equal sums, negative ones, zero and
// groups without a sum (only null values): equal sums keep value order, groups without a
// sum come first when ascending and last when descending, and top values keep the first.
TEST(PivotEngineSortTest, ManyGroupsSortBySummaryLikeAPlainSort) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    constexpr int Groups = 3000;
    std::mt19937 rng(11);
    std::vector<TTestTable::TText> keys;
    std::vector<TTestTable::TReal> values;
    std::map<std::string, std::pair<double, int>> sums; // sum and non-null count per key
    const std::vector<TTestTable::TReal> choices{-2.5, -1, 0, 1, 1, 3.25, std::nullopt};
    // 12000 rows over 3000 possible keys, so some keys never occur.
    for (int row = 0; row < 4 * Groups; ++row) {
        char name[8];
        // Zero padding makes string order match numeric order; "k" plus four digits and the NUL
        // fit in 8 bytes.
        std::snprintf(name, sizeof name, "k%04d", static_cast<int>(rng() % Groups));
        const auto value = choices[rng() % choices.size()];
        keys.push_back(name);
        values.push_back(value);
        auto& [sum, count] = sums[name];
        // A null adds nothing to the sum or the count, so a group of only nulls has count 0 and no
        // sum.
        sum += value.value_or(0);
        count += value ? 1 : 0;
    }
    TTestTable table;
    table.AddText("Key", keys);
    table.AddReal("Value", values);
    const TPivotSource source = table.Source();
    TPivotDefinition definition = TPivotDefinition::FromSource(source);
    definition.MoveField("Key", TPivotArea::pvaRow, 0);
    definition.MoveField("Value", TPivotArea::pvaData, 0);
    TPivotField& key = *definition.FindField("Key");
    key.sortBySummaryField = "Value";

    std::vector<std::string> ascending;
    for (const auto& [name, sum] : sums)
        ascending.push_back(name);
    // Map order is key order, and stable_sort keeps it for equal sums. Groups without a sum sort
    // before all others, then sums ascend.
    std::stable_sort(ascending.begin(), ascending.end(), [&](const auto& a, const auto& b) {
        const auto& [sa, na] = sums[a];
        const auto& [sb, nb] = sums[b];
        if ((na > 0) != (nb > 0))
            return nb > 0;
        return na > 0 && sa < sb;
    });
    ASSERT_GE(ascending.size(), 2048u); // enough groups for the radix sort

    TPivotEngine engine(source, {});
    for (const auto order : {TPivotSortOrder::psoAscending, TPivotSortOrder::psoDescending}) {
        key.sortOrder = order;
        std::vector<std::string> expected = ascending;
        // Descending expects the exact reverse of the whole ascending list.
        if (order == TPivotSortOrder::psoDescending)
            std::reverse(expected.begin(), expected.end());
        for (const int top : {0, 5}) {
            // A top count of 0 means no limit.
            key.topValueCount = top;
            key.showOthers = true;
            const auto result = engine.Compute(definition);
            const TPivotAxis& rows = result->Rows();
            const std::size_t shown = top ? top : expected.size();
            // Shown groups, one Others item when a top count is set, and the grand total.
            ASSERT_EQ(rows.ItemCount(), shown + (top ? 1 : 0) + 1);
            for (std::size_t i = 0; i < shown; ++i)
                ASSERT_EQ(rows.Caption(i), expected[i]) << "item " << i << " top " << top;
        }
    }
}

TEST(PivotSummaryTextTest, StoredTextsReadBackAndUnknownTextsReadAsCount) {
    // Every kind's stored text must read back as that same kind.
    for (int k = 0; k < PivotSummaryKindCount; ++k) {
        const auto kind = static_cast<TPivotSummaryKind>(k);
        EXPECT_EQ(SummaryTypeFromText(SummaryTypeToText(kind)), kind);
    }
    EXPECT_EQ(SummaryTypeToText(TPivotSummaryKind::pskStdDevPop), "Std Deviance pop.");
    // Texts that are not among the stored texts, including the empty one, read as Count;
    // FindSummaryType instead returns nothing for them.
    EXPECT_EQ(SummaryTypeFromText("variance pop."), TPivotSummaryKind::pskCount);
    EXPECT_EQ(SummaryTypeFromText(""), TPivotSummaryKind::pskCount);
    EXPECT_FALSE(FindSummaryType("Median"));
}

} // namespace
} // namespace orv::pivot
