#include "PivotTestTable.h"
#include "pivot/TPivotDomain.h"

#include <QLocale>
#include <functional>
#include <gtest/gtest.h>
#include <random>

// Group ids of rows: every storage maps rows to the ids that value lookups give, nulls (and
// the junk their slots hold) to the null id, over ranges that start on and off a bitmap word.
namespace orv::pivot {
namespace {

using test::TTestTable;

struct TColumnCase {
    const char* name;
    // Adds column "C" from a random row's value (nullopt: null) to the table.
    std::function<void(TTestTable&, const std::vector<std::optional<int>>&)> add;
};

std::vector<std::optional<int>> RandomDraws(std::size_t rows, int values) {
    std::mt19937 rng(7);
    std::vector<std::optional<int>> draws;
    for (std::size_t i = 0; i < rows; ++i)
        if (rng() % 5 == 0)
            draws.push_back(std::nullopt);
        else
            draws.push_back(static_cast<int>(rng() % static_cast<unsigned>(values)));
    return draws;
}

template <class T, class F>
std::vector<std::optional<T>> Convert(const std::vector<std::optional<int>>& draws, F f) {
    std::vector<std::optional<T>> out;
    for (const auto& d : draws)
        out.push_back(d ? std::optional<T>(f(*d)) : std::nullopt);
    return out;
}

const TColumnCase ColumnCases[] = {
    {"Text",
     [](TTestTable& t, const auto& d) {
         t.AddText("C", Convert<std::string>(d, [](int v) { return "w" + std::to_string(v); }));
     }},
    // Every value of 2004..2007 occurs: ids are offsets from the smallest.
    {"YearsWithoutGaps",
     [](TTestTable& t, const auto& d) {
         t.AddInt("C", Convert<std::int64_t>(d, [](int v) { return 2004 + v; }));
     }},
    {"IntegersWithGaps",
     [](TTestTable& t, const auto& d) {
         t.AddInt("C", Convert<std::int64_t>(d, [](int v) { return v * v * 3 - 20; }));
     }},
    {"LargeIntegers",
     [](TTestTable& t, const auto& d) {
         t.AddInt64("C", Convert<std::int64_t>(d, [](int v) { return (v - 2) * 10000000000LL; }));
     }},
    {"Reals",
     [](TTestTable& t, const auto& d) {
         t.AddReal("C", Convert<double>(d, [](int v) { return v * 0.25 - 0.5; }));
     }},
};

class PivotDomainMapTest : public ::testing::TestWithParam<TColumnCase> {
protected:
    static void SetUpTestSuite() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
};

TEST_P(PivotDomainMapTest, RowIdsAgreeWithValueLookups) {
    const std::size_t rows = 200;
    const auto draws = RandomDraws(rows, 4);
    TTestTable table;
    GetParam().add(table, draws);
    const TPivotSource source = table.Source();
    const TPivotColumn& column = source.columns[0];
    const TPivotDomain domain(column, rows);
    ASSERT_EQ(domain.Cardinality(), 5u);

    for (const auto& [begin, count] :
         {std::pair<std::size_t, std::size_t>{0, rows}, {64, 130}, {37, 100}}) {
        std::vector<std::uint32_t> ids(count);
        domain.MapRows(column, begin, count, ids.data());
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t row = begin + i;
            if (!draws[row]) {
                EXPECT_EQ(ids[i], TPivotDomain::NullId) << "row " << row;
                continue;
            }
            const TPivotValue value = domain.Value(ids[i]);
            ASSERT_FALSE(IsNull(value)) << "row " << row;
            EXPECT_EQ(domain.FindId(value), ids[i]) << "row " << row;
        }
    }
    // Values the column does not hold have no id.
    EXPECT_FALSE(domain.FindId(std::string("w99")));
    EXPECT_FALSE(domain.FindId(std::int64_t{2003}));
    EXPECT_FALSE(domain.FindId(std::int64_t{2008}));
}

INSTANTIATE_TEST_SUITE_P(Storages, PivotDomainMapTest, ::testing::ValuesIn(ColumnCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A column whose dictionary holds an entry no row uses (left behind by an edit): the value
// filter lists only what the rows hold, in collation order, null first when a row is null.
TEST(PivotDomainTest, OccurringIdsListTheRowsValuesInGroupOrder) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const std::vector<std::string> dictionary{"pear", "apple", "fig", "cherry"};
    const std::vector<std::uint32_t> codes{0, 2, 0, 1, 7, 2};
    const std::vector<std::uint64_t> nulls{std::uint64_t{1} << 4};
    TPivotColumn column;
    column.name = "Fruit";
    column.codes = codes;
    column.dictionarySize = dictionary.size();
    column.dictionaryEntry = [&](std::uint32_t code) -> std::string_view {
        return dictionary[code];
    };
    column.nullBits = nulls;
    const TPivotDomain domain(column, codes.size());

    std::vector<TPivotValue> listed;
    for (const std::uint32_t id : domain.OccurringIds())
        listed.push_back(domain.Value(id));
    EXPECT_EQ(listed, (std::vector<TPivotValue>{std::monostate{}, "apple", "fig", "pear"}));
    EXPECT_EQ(domain.DistinctCount(), 4u);
    EXPECT_FALSE(domain.Occurs(*domain.FindId(std::string("cherry"))));

    column.nullBits = {};
    const TPivotDomain withoutNulls(column, 4);
    EXPECT_FALSE(withoutNulls.Occurs(TPivotDomain::NullId));
    EXPECT_EQ(withoutNulls.OccurringIds().size(), 3u);
}

} // namespace
} // namespace orv::pivot
