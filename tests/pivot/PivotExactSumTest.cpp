#include "PivotTestTable.h"
#include "pivot/TPivotEngine.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>

// Amounts with cents, summarised by the engine and by integer arithmetic on the cents: what
// the grid shows must be the exact decimal result, in cells and in every total, whether the
// amounts are stored as floating point or as fixed-point mantissas, whichever way the rows
// were split between threads and however the totals were merged.
namespace orv::pivot {
namespace {

using TKind = TPivotSummaryKind;

constexpr std::size_t kRows = 400000;
const std::vector<std::string> kRegions = {"east", "north", "south"};

// The exact figures of a set of rows, from their cents.
struct TExact {
    std::int64_t count = 0;
    std::int64_t cents = 0;    // below 2^53: a double holds it
    __int128 squaredCents = 0; // sum of cents^2

    void Add(std::int64_t c) {
        ++count;
        cents += c;
        squaredCents += static_cast<__int128>(c) * c;
    }
    void Merge(const TExact& other) {
        count += other.count;
        cents += other.cents;
        squaredCents += other.squaredCents;
    }
    // The nearest double to the exact result (long double carries 64 bits of the quotient).
    double Of(TKind kind) const {
        const auto n = static_cast<__int128>(count);
        const __int128 spread = n * squaredCents - static_cast<__int128>(cents) * cents;
        const long double variancePop =
            static_cast<long double>(spread) / static_cast<long double>(n * n * 10000);
        const long double variance =
            static_cast<long double>(spread) / static_cast<long double>(n * (n - 1) * 10000);
        switch (kind) {
        case TKind::pskSum:
            return static_cast<double>(cents) / 100; // one correctly rounded division
        case TKind::pskAverage:
            return static_cast<double>(static_cast<long double>(cents) /
                                       (100.0L * static_cast<long double>(count)));
        case TKind::pskVariance:
            return static_cast<double>(variance);
        case TKind::pskVariancePop:
            return static_cast<double>(variancePop);
        case TKind::pskStdDev:
            return static_cast<double>(std::sqrt(variance));
        default:
            return static_cast<double>(std::sqrt(variancePop));
        }
    }
};

// Large positive amounts (up to ten million with cents), so that the sums run into the
// hundreds of billions, where a plain running sum loses cents.
class PivotExactSumTest : public ::testing::Test {
protected:
    PivotExactSumTest() {
        std::mt19937_64 random(20240611);
        std::vector<test::TTestTable::TText> regions(kRows);
        std::vector<test::TTestTable::TInt> years(kRows);
        std::vector<test::TTestTable::TReal> amounts(kRows);
        std::vector<std::int64_t> mantissas(kRows);
        for (std::size_t row = 0; row < kRows; ++row) {
            const auto region = static_cast<std::size_t>(random() % kRegions.size());
            const auto year = static_cast<int>(2023 + random() % 2);
            const auto cents = static_cast<std::int64_t>(random() % 1'000'000'000);
            regions[row] = kRegions[region];
            years[row] = year;
            amounts[row] = static_cast<double>(cents) / 100;
            mantissas[row] = cents;
            exact_[{kRegions[region], year}].Add(cents);
        }
        table_.AddText("Region", regions);
        table_.AddInt("Year", years);
        table_.AddReal("Amount", amounts);
        table_.AddDecimal("Price", mantissas, 2);
        source_ = table_.Source();
    }

    // The exact figures of the regions and years a cell covers.
    TExact Expected(const std::set<std::string>& regions, const std::set<int>& years) const {
        TExact sum;
        for (const auto& [key, exact] : exact_)
            if (regions.contains(key.first) && years.contains(key.second))
                sum.Merge(exact);
        return sum;
    }

    test::TTestTable table_;
    TPivotSource source_;
    std::map<std::pair<std::string, int>, TExact> exact_;
};

// The regions (or years) an axis item covers: its own group, every group for the grand
// total, and for "Others" the groups not shown on their own.
template <class T>
std::set<T> Covered(const TPivotAxis& axis, std::size_t item, const std::set<T>& all) {
    const TPivotItemKind kind = axis.Item(item).kind;
    if (kind == TPivotItemKind::pikValue)
        return {std::get<T>(axis.GroupPath(item, 0).at(0))};
    if (kind == TPivotItemKind::pikGrandTotal)
        return all;
    std::set<T> others = all;
    for (std::size_t i = 0; i < axis.ItemCount(); ++i)
        if (axis.Item(i).kind == TPivotItemKind::pikValue)
            others.erase(std::get<T>(axis.GroupPath(i, 0).at(0)));
    return others;
}

TEST_F(PivotExactSumTest, SummariesOfCentsAreTheExactDecimalResults) {
    const std::set<std::string> allRegions(kRegions.begin(), kRegions.end());
    const std::set<std::int64_t> allYears = {2023, 2024};
    struct TCase {
        const char* column;
        TKind kind;
    };
    const TCase cases[] = {
        {"Amount", TKind::pskSum},       {"Price", TKind::pskSum},
        {"Amount", TKind::pskAverage},   {"Price", TKind::pskAverage},
        {"Amount", TKind::pskVariance},  {"Price", TKind::pskVariancePop},
        {"Amount", TKind::pskStdDevPop}, {"Price", TKind::pskStdDev},
    };
    // One thread, two threads merged, and the smallest region gathered into "Others".
    for (const bool twoThreads : {false, true})
        for (const bool others : {false, true})
            for (const TCase& c : cases) {
                SCOPED_TRACE(std::string(c.column) + " " + SummaryTypeToText(c.kind) +
                             (twoThreads ? ", two threads" : "") + (others ? ", Others" : ""));
                TPivotEngine engine(source_, TPivotNumberSymbols{});
                if (twoThreads)
                    engine.SetParallelRows(1);
                TPivotDefinition definition = TPivotDefinition::FromSource(source_);
                definition.MoveField("Region", TPivotArea::pvaRow, 0);
                definition.MoveField("Year", TPivotArea::pvaColumn, 0);
                definition.MoveField(c.column, TPivotArea::pvaData, 0);
                TPivotField& data = *definition.FindField(c.column);
                data.summaryKind = c.kind;
                if (others) {
                    TPivotField& region = *definition.FindField("Region");
                    region.sortBySummaryField = c.column;
                    region.sortOrder = TPivotSortOrder::psoDescending;
                    region.topValueCount = 2;
                    region.showOthers = true;
                }
                const auto result = engine.Compute(definition);
                const TPivotDisplayFormat shown(data.displayFormat);
                const TPivotAxis& rows = result->Rows();
                const TPivotAxis& columns = result->Columns();
                ASSERT_EQ(rows.ItemCount(), 4u);
                for (std::size_t r = 0; r < rows.ItemCount(); ++r)
                    for (std::size_t k = 0; k < columns.ItemCount(); ++k) {
                        std::set<int> years;
                        for (const auto year : Covered(columns, k, allYears))
                            years.insert(static_cast<int>(year));
                        const double expected =
                            Expected(Covered(rows, r, allRegions), years).Of(c.kind);
                        const double value = result->Value(r, k, 0).value();
                        SCOPED_TRACE(rows.Caption(r) + " / " + columns.Caption(k));
                        if (c.kind == TKind::pskSum) {
                            // Cents from mantissas come out exactly; from doubles, whose
                            // amounts are themselves rounded, within the last bit.
                            if (std::string(c.column) == "Price")
                                EXPECT_EQ(value, expected);
                            else
                                EXPECT_LE(std::fabs(value - expected),
                                          std::nextafter(expected, INFINITY) - expected);
                            EXPECT_EQ(result->Text(r, k, 0), shown.Format(expected, {}));
                        } else {
                            EXPECT_LE(std::fabs(value - expected),
                                      4 * DBL_EPSILON * std::fabs(expected));
                        }
                    }
            }
}

} // namespace
} // namespace orv::pivot
