/*
 * Checks the engine against TReference, a brute-force model that filters the rows and then rescans
 * every kept row for each group, each axis item and each cell. MakeCube fills a random table and
 * keeps the same rows as TPivotValue vectors, ordered like the cube's column list. MakeDefinition
 * places A, B and N on axes or filters and V, Q and T as data fields, with random sorting, top
 * values, totals, expansion and options. The test computes each definition with the engine,
 * rebuilds both axes with TReference::Axis, and compares them item by item in ExpectAxis. It then
 * compares every cell through Close. TReference keeps a reference to the definition, so it must
 * not outlive it.
 */
#include "PivotTestTable.h"
#include "pivot/TPivotEngine.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <random>

// The engine against a plain group-by over the rows of thousands of random small cubes,
// with random arrangements, filters, sorting, top values, expansion and totals options.
namespace orv::pivot {
namespace {

using test::TTestTable;
using TRow = std::vector<TPivotValue>;

// Values order like the engine orders groups: null first, then texts (single lower-case
// words, where the locale's collation is byte order) or numbers.
bool ValueLess(const TPivotValue& a, const TPivotValue& b) {
    // Two nulls compare equal, and a null sorts before any non-null value.
    if (IsNull(a) || IsNull(b))
        return IsNull(a) && !IsNull(b);
    // Both values come from one column, so a's alternative tells the type of both: index 1 is
    // text, 2 an int64, and otherwise a double.
    if (a.index() == 1)
        return std::get<std::string>(a) < std::get<std::string>(b);
    auto number = [](const TPivotValue& v) {
        return v.index() == 2 ? static_cast<double>(std::get<std::int64_t>(v))
                              : std::get<double>(v);
    };
    return number(a) < number(b);
}

// Count returns the number of values passed in, 0 when empty; every other kind is empty without
// values. The variance uses two passes, the mean first and then squared deviations: for {1, 3},
// mean 2 and m2 2 give a sample variance of 2 and a population variance of 1. Kinds not listed
// yield no value.
std::optional<double> Summarise(TPivotSummaryKind kind, const std::vector<double>& values) {
    const double n = static_cast<double>(values.size());
    if (kind == TPivotSummaryKind::pskCount)
        return n;
    if (values.empty())
        return std::nullopt;
    double sum = 0;
    for (double v : values)
        sum += v;
    const double mean = sum / n;
    double m2 = 0;
    for (double v : values)
        m2 += (v - mean) * (v - mean);
    switch (kind) {
    case TPivotSummaryKind::pskSum:
        return sum;
    case TPivotSummaryKind::pskMin:
        return *std::min_element(values.begin(), values.end());
    case TPivotSummaryKind::pskMax:
        return *std::max_element(values.begin(), values.end());
    case TPivotSummaryKind::pskAverage:
        return mean;
    case TPivotSummaryKind::pskVariancePop:
        return m2 / n;
    case TPivotSummaryKind::pskStdDevPop:
        return std::sqrt(m2 / n);
    case TPivotSummaryKind::pskVariance:
        return n < 2 ? std::nullopt : std::optional<double>(m2 / (n - 1));
    case TPivotSummaryKind::pskStdDev:
        return n < 2 ? std::nullopt : std::optional<double>(std::sqrt(m2 / (n - 1)));
    default:
        return std::nullopt;
    }
}

struct TRefItem {
    TPivotItemKind kind;
    std::size_t level;
    TRow path; // the group's values; for Others the parent's
    // Index into the level field's customTotals for a custom total, -1 for every other kind.
    int customTotal = -1;
    std::vector<TPivotValue> othersValues{}; // values (at `level`) gathered in Others
};

// The straightforward computation: filters, then every cell from the rows themselves.
class TReference {
public:
    // Keeps a row only if, for each filter, row and column field with a shown-values list, the
    // row's value is in that list; data fields and fields in no area never filter.
    TReference(const std::vector<TRow>& rows, const std::vector<std::string>& columns,
               const TPivotDefinition& definition)
        : columns_(columns), definition_(definition) {
        for (const auto& row : rows) {
            bool keep = true;
            for (auto area : {TPivotArea::pvaFilter, TPivotArea::pvaRow, TPivotArea::pvaColumn})
                for (const auto* field : definition.AreaFields(area))
                    if (field->shownValues) {
                        const auto& shown = *field->shownValues;
                        const auto& value = row[Column(field->columnName)];
                        if (std::find(shown.begin(), shown.end(), value) == shown.end())
                            keep = false;
                    }
            if (keep)
                rows_.push_back(row);
        }
        data_ = definition.AreaFields(TPivotArea::pvaData);
    }

    // Returns the items in display order. With no fields on the axis the only item is a grand
    // total. Otherwise a grand total appears only if enabled, if there is at least one top-level
    // value, and if there are several of them or single-value grand totals are allowed.
    std::vector<TRefItem> Axis(TPivotArea area) const {
        const auto fields = definition_.AreaFields(area);
        std::vector<TRefItem> items;
        const auto& o = definition_.options;
        const bool rowsAxis = area == TPivotArea::pvaRow;
        if (fields.empty()) {
            items.push_back({TPivotItemKind::pikGrandTotal, 0, {}});
            return items;
        }
        const bool near = o.totalsLocation == TPivotTotalsLocation::ptlNear;
        const bool showTotals = rowsAxis ? o.showRowTotals : o.showColumnTotals;
        const bool showGrand = rowsAxis ? o.showRowGrandTotals : o.showColumnGrandTotals;
        const auto top = Children(fields, {});
        const bool grand =
            showGrand && !top.empty() && (top.size() > 1 || o.showGrandTotalsForSingleValues);
        if (grand && near)
            items.push_back({TPivotItemKind::pikGrandTotal, 0, {}});
        Emit(fields, {}, items, showTotals, near);
        if (grand && !near)
            items.push_back({TPivotItemKind::pikGrandTotal, 0, {}});
        return items;
    }

    // A custom total on the column changes the kind, and one on the row overrides that, since it
    // is applied second. A cell with matching rows whose data are all null still reaches
    // Summarise, so Count gives 0 and the rest give nothing; a cell with no matching row is empty
    // even for Count.
    std::optional<double> Cell(const TRefItem& row, const TRefItem& column,
                               std::size_t dataField) const {
        const auto rowFields = definition_.AreaFields(TPivotArea::pvaRow);
        const auto columnFields = definition_.AreaFields(TPivotArea::pvaColumn);
        const TPivotField& data = *data_[dataField];
        TPivotSummaryKind kind = data.summaryKind;
        if (column.kind == TPivotItemKind::pikCustomTotal)
            kind = columnFields[column.level]->customTotals[column.customTotal].kind;
        if (row.kind == TPivotItemKind::pikCustomTotal)
            kind = rowFields[row.level]->customTotals[row.customTotal].kind;
        const std::size_t dataColumn = Column(data.columnName);
        std::vector<double> values;
        bool any = false;
        for (const auto& r : rows_) {
            if (!Matches(rowFields, row, r) || !Matches(columnFields, column, r))
                continue;
            any = true;
            const auto& v = r[dataColumn];
            if (IsNull(v))
                continue;
            if (v.index() == 1)
                values.push_back(0); // counted only
            else
                values.push_back(v.index() == 2 ? static_cast<double>(std::get<std::int64_t>(v))
                                                : std::get<double>(v));
        }
        if (!any)
            return std::nullopt;
        // Text data allow only Count; the caller sets textColumn_ to the index of T in the column
        // list.
        if (dataColumn == textColumn_ && kind != TPivotSummaryKind::pskCount)
            return std::nullopt;
        return Summarise(kind, values);
    }

    std::size_t textColumn_ = 0;

private:
    // Position of the name in the column list, or the list's size when it is absent.
    std::size_t Column(const std::string& name) const {
        return static_cast<std::size_t>(std::find(columns_.begin(), columns_.end(), name) -
                                        columns_.begin());
    }

    // A grand total matches every row. Other items match when the row equals the item's path on
    // every level it holds. Because an Others item holds its parent's path, its own level is then
    // checked against the gathered values.
    bool Matches(const std::vector<const TPivotField*>& fields, const TRefItem& item,
                 const TRow& row) const {
        if (item.kind == TPivotItemKind::pikGrandTotal)
            return true;
        for (std::size_t l = 0; l < item.path.size(); ++l)
            if (row[Column(fields[l]->columnName)] != item.path[l])
                return false;
        if (item.kind == TPivotItemKind::pikOthers) {
            const auto& v = row[Column(fields[item.level]->columnName)];
            return std::find(item.othersValues.begin(), item.othersValues.end(), v) !=
                   item.othersValues.end();
        }
        return true;
    }

    // Children values of a group, in display order.
    std::vector<TPivotValue> Children(const std::vector<const TPivotField*>& fields,
                                      const TRow& path) const {
        // Gathers the distinct values at this level among rows under the path, then sorts them
        // with ValueLess. If sortBySummaryField names a data field, each child is keyed by that
        // field's summary against the whole other axis, passed through SortableSummary. The stable
        // sort falls back to value order when keys tie. Descending reverses both the keys and the
        // fallback order.
        const std::size_t level = path.size();
        const TPivotField& field = *fields[level];
        std::vector<TPivotValue> values;
        for (const auto& r : rows_) {
            bool match = true;
            for (std::size_t l = 0; l < level && match; ++l)
                match = r[Column(fields[l]->columnName)] == path[l];
            if (!match)
                continue;
            const auto& v = r[Column(field.columnName)];
            if (std::find(values.begin(), values.end(), v) == values.end())
                values.push_back(v);
        }
        std::sort(values.begin(), values.end(), ValueLess);
        // Stays -1 when no data field has the named column, including when the name is empty.
        int slot = -1;
        for (std::size_t d = 0; d < data_.size(); ++d)
            if (data_[d]->columnName == field.sortBySummaryField)
                slot = static_cast<int>(d);
        std::vector<std::pair<std::optional<double>, std::size_t>> keys;
        for (std::size_t i = 0; i < values.size(); ++i) {
            std::optional<double> key;
            if (slot >= 0) {
                TRow childPath = path;
                childPath.push_back(values[i]);
                const TRefItem child{TPivotItemKind::pikValue, level, childPath};
                const TRefItem all{TPivotItemKind::pikGrandTotal, 0, {}};
                // A row field's child is summed against the column grand total, and a column
                // field's child the other way round.
                key = field.area == TPivotArea::pvaRow ? Cell(child, all, slot)
                                                       : Cell(all, child, slot);
                if (key)
                    key = SortableSummary(*key);
            }
            keys.emplace_back(key, i);
        }
        const bool descending = field.sortOrder == TPivotSortOrder::psoDescending;
        std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
            // std::optional orders an empty key below any value, so empty summaries come first
            // ascending and last descending.
            if (slot >= 0 && a.first != b.first) // empty (nullopt) is lowest
                return descending ? b.first < a.first : a.first < b.first;
            return descending ? a.second > b.second : a.second < b.second;
        });
        std::vector<TPivotValue> ordered;
        for (const auto& key : keys)
            ordered.push_back(values[key.second]);
        return ordered;
    }

    // Walks the groups depth first, showing at most topValueCount children when that is positive.
    // Last-level and collapsed groups become plain value items. An expanded group gets its totals
    // before its children when near and after them when far. Totals appear only if enabled, the
    // field's display is not ptdNone, and the group has several children before any top limit, or
    // totals for single values are on. Others follows the shown children, with the parent's path
    // and the values left out.
    void Emit(const std::vector<const TPivotField*>& fields, const TRow& path,
              std::vector<TRefItem>& items, bool showTotals, bool near) const {
        const std::size_t level = path.size();
        const TPivotField& field = *fields[level];
        const auto children = Children(fields, path);
        const std::size_t shown = field.topValueCount > 0
                                      ? std::min<std::size_t>(field.topValueCount, children.size())
                                      : children.size();
        for (std::size_t i = 0; i < shown; ++i) {
            TRow childPath = path;
            childPath.push_back(children[i]);
            if (level + 1 == fields.size()) {
                items.push_back({TPivotItemKind::pikValue, level, childPath});
                continue;
            }
            if (!definition_.IsGroupExpanded(field, childPath)) {
                items.push_back({TPivotItemKind::pikValue, level, childPath});
                continue;
            }
            std::vector<TRefItem> totals;
            if (showTotals && field.totalsDisplay != TPivotTotalsDisplay::ptdNone &&
                (Children(fields, childPath).size() > 1 ||
                 definition_.options.showTotalsForSingleValues)) {
                if (field.totalsDisplay == TPivotTotalsDisplay::ptdAutomatic)
                    totals.push_back({TPivotItemKind::pikTotal, level, childPath});
                else
                    for (std::size_t t = 0; t < field.customTotals.size(); ++t)
                        totals.push_back({TPivotItemKind::pikCustomTotal, level, childPath,
                                          static_cast<int>(t)});
            }
            if (near)
                items.insert(items.end(), totals.begin(), totals.end());
            Emit(fields, childPath, items, showTotals, near);
            if (!near)
                items.insert(items.end(), totals.begin(), totals.end());
        }
        if (shown < children.size() && field.showOthers)
            items.push_back(
                {TPivotItemKind::pikOthers,
                 level,
                 path,
                 -1,
                 {children.begin() + static_cast<std::ptrdiff_t>(shown), children.end()}});
    }

    // The rows left after filtering; every group and cell is computed from these alone.
    std::vector<TRow> rows_;
    std::vector<std::string> columns_;
    const TPivotDefinition& definition_;
    std::vector<const TPivotField*> data_;
};

// rows mirrors table row by row, each value at the position of its column name in columns.
struct TRandomCube {
    TTestTable table;
    std::vector<TRow> rows;
    std::vector<std::string> columns{"A", "B", "N", "V", "Q", "T"};
};

// Builds rows in the column order A, B, N, V, Q, T. A and B are words drawn from the first cardA
// or cardB entries; T comes from the first three words and is null in about 30% of rows. Q is 0 to
// 9 and never null. The row count can be zero.
TRandomCube MakeCube(std::mt19937& rng, int minRows, int maxRows) {
    TRandomCube cube;
    const int rowCount = std::uniform_int_distribution<int>(minRows, maxRows)(rng);
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    const char* words[] = {"ash", "birch", "cedar", "elm", "fir", "oak"};
    const int cardA = std::uniform_int_distribution<int>(1, 4)(rng);
    const int cardB = std::uniform_int_distribution<int>(1, 6)(rng);
    std::vector<TTestTable::TText> a, b, t;
    std::vector<TTestTable::TInt> n, q;
    std::vector<TTestTable::TReal> v;
    for (int i = 0; i < rowCount; ++i) {
        TRow row;
        auto text = [&](int card, double nullChance, std::vector<TTestTable::TText>& out) {
            if (chance(nullChance)) {
                out.push_back(std::nullopt);
                row.push_back(std::monostate{});
            } else {
                std::string w = words[std::uniform_int_distribution<int>(0, card - 1)(rng)];
                out.push_back(w);
                row.push_back(w);
            }
        };
        text(cardA, 0.1, a);
        text(cardB, 0.05, b);
        if (chance(0.1)) {
            n.push_back(std::nullopt);
            row.push_back(std::monostate{});
        } else {
            // N takes only -1000, 0, 1000 or 2000, giving few distinct groups; it is null in about
            // 10% of rows.
            const std::int64_t value = std::uniform_int_distribution<int>(-1, 2)(rng) * 1000;
            n.push_back(value);
            row.push_back(value);
        }
        if (chance(0.15)) {
            v.push_back(std::nullopt);
            row.push_back(std::monostate{});
        } else {
            // Quarters keep sums exact in binary.
            const double value = std::uniform_int_distribution<int>(-400, 400)(rng) / 4.0;
            v.push_back(value);
            row.push_back(value);
        }
        const std::int64_t quantity = std::uniform_int_distribution<int>(0, 9)(rng);
        q.push_back(quantity);
        row.push_back(quantity);
        text(3, 0.3, t);
        cube.rows.push_back(std::move(row));
    }
    cube.table.AddText("A", a);
    cube.table.AddText("B", b);
    cube.table.AddInt64("N", n);
    cube.table.AddReal("V", v);
    cube.table.AddInt("Q", q);
    cube.table.AddText("T", t);
    return cube;
}

TPivotDefinition MakeDefinition(std::mt19937& rng, const TRandomCube& cube,
                                const TPivotSource& source) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    TPivotDefinition d = TPivotDefinition::FromSource(source);
    std::vector<std::string> axisFields{"A", "B", "N"};
    std::shuffle(axisFields.begin(), axisFields.end(), rng);
    // The column count is capped at 3 minus the row count, so each of A, B and N sits on at most
    // one axis.
    const int rowCount = pick(0, 3);
    const int columnCount = pick(0, 3 - rowCount);
    for (int i = 0; i < rowCount; ++i)
        d.MoveField(axisFields[i], TPivotArea::pvaRow, i);
    for (int i = 0; i < columnCount; ++i)
        d.MoveField(axisFields[rowCount + i], TPivotArea::pvaColumn, i);
    std::vector<std::string> dataFields{"V", "Q", "T"};
    std::shuffle(dataFields.begin(), dataFields.end(), rng);
    const int dataCount = pick(1, 3);
    for (int i = 0; i < dataCount; ++i) {
        d.MoveField(dataFields[i], TPivotArea::pvaData, i);
        // Every summary kind index can be drawn, including ones Summarise leaves empty.
        d.FindField(dataFields[i])->summaryKind =
            static_cast<TPivotSummaryKind>(pick(0, PivotSummaryKindCount - 1));
    }
    // Axis fields left unplaced are sometimes moved to the filter area.
    for (int i = rowCount + columnCount; i < 3; ++i)
        if (pick(0, 1))
            d.MoveField(axisFields[i], TPivotArea::pvaFilter, 0);
    // A value filter on some field, sometimes keeping null.
    if (pick(0, 2) == 0) {
        // The chosen field may lie in no area, in which case both the engine and TReference ignore
        // its list.
        const std::string name = axisFields[pick(0, 2)];
        const std::size_t column =
            std::find(cube.columns.begin(), cube.columns.end(), name) - cube.columns.begin();
        std::vector<TPivotValue> shown;
        // Each row's value is kept with probability one third, so the list may repeat values,
        // contain null, or be empty and drop every row.
        for (const auto& row : cube.rows)
            if (pick(0, 2) == 0)
                shown.push_back(row[column]);
        d.FindField(name)->shownValues = shown;
    }
    for (int i = 0; i < rowCount + columnCount; ++i) {
        TPivotField& f = *d.FindField(axisFields[i]);
        f.sortOrder = pick(0, 1) ? TPivotSortOrder::psoDescending : TPivotSortOrder::psoAscending;
        if (pick(0, 1))
            f.sortBySummaryField = dataFields[pick(0, dataCount - 1)];
        if (pick(0, 1)) {
            f.topValueCount = pick(1, 3);
            f.showOthers = pick(0, 1);
        }
        const int totals = pick(0, 3);
        if (totals == 1)
            f.totalsDisplay = TPivotTotalsDisplay::ptdNone;
        if (totals == 2) {
            f.totalsDisplay = TPivotTotalsDisplay::ptdCustomOnly;
            // Zero to two custom totals with kind indices 0 to 8, formats and captions left empty.
            for (int t = pick(0, 2); t > 0; --t)
                f.customTotals.push_back({static_cast<TPivotSummaryKind>(pick(0, 8)), "", ""});
        }
        if (pick(0, 3) == 0)
            f.expandedByDefault = false;
        if (pick(0, 2) == 0 && !cube.rows.empty()) {
            // Toggle a group named by a random row's values.
            const TRow& row = cube.rows[pick(0, static_cast<int>(cube.rows.size()) - 1)];
            const auto axis = d.AreaFields(f.area);
            TRow path;
            for (const auto* g : axis) {
                const std::size_t c =
                    std::find(cube.columns.begin(), cube.columns.end(), g->columnName) -
                    cube.columns.begin();
                path.push_back(row[c]);
                if (g == &f)
                    break;
            }
            f.toggledGroups.push_back(path);
        }
    }
    auto& o = d.options;
    // pick(0, 3) converts to true unless it draws 0, so each of these is on three times in four.
    o.showRowTotals = pick(0, 3);
    o.showColumnTotals = pick(0, 3);
    o.showRowGrandTotals = pick(0, 3);
    o.showColumnGrandTotals = pick(0, 3);
    o.showTotalsForSingleValues = pick(0, 1);
    o.showGrandTotalsForSingleValues = pick(0, 1);
    o.totalsLocation = pick(0, 1) ? TPivotTotalsLocation::ptlNear : TPivotTotalsLocation::ptlFar;
    return d;
}

void ExpectAxis(const TPivotAxis& axis, const std::vector<TRefItem>& expected,
                const std::string& where) {
    // ASSERT stops at the first mismatch, since later items would only repeat the same error.
    ASSERT_EQ(axis.ItemCount(), expected.size()) << where;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& item = axis.Item(i);
        ASSERT_EQ(item.kind, expected[i].kind) << where << " item " << i;
        ASSERT_EQ(item.level, expected[i].level) << where << " item " << i;
        // Grand totals are not checked for a group path.
        if (item.kind != TPivotItemKind::pikGrandTotal) {
            ASSERT_EQ(axis.GroupPath(i, item.level), expected[i].path) << where << " item " << i;
        }
        ASSERT_EQ(item.customTotal, expected[i].customTotal) << where << " item " << i;
    }
}

bool Close(double a, double b) {
    // Relative tolerance of 1e-9 with a floor of 1: 1000 and 1000.000001 differ by 1e-6, which is
    // exactly the bound, so they pass.
    return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

class PivotReferenceTest : public ::testing::TestWithParam<std::size_t> {
protected:
    static void SetUpTestSuite() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
};

// Each cube is computed in one engine for several definitions in a row, so that layouts
// made again from a kept aggregation are checked as well as fresh ones; the cell limit
// sends every other cube through the hash-map cells, and every third cube is larger and
// read by two threads whose cells are merged.
TEST_P(PivotReferenceTest, MatchesPlainGroupBy) {
    // Each seed from the range gives its own deterministic stream, so a failure repeats with the
    // seed reported in where.
    std::mt19937 rng(static_cast<unsigned>(GetParam()) * 7919u + 17u);
    for (int cubeIndex = 0; cubeIndex < 50; ++cubeIndex) {
        // Every third cube has 128 to 400 rows and is split across threads; the rest have 0 to 60
        // rows and may be empty.
        const bool twoThreads = cubeIndex % 3 == 2;
        TRandomCube cube = twoThreads ? MakeCube(rng, 128, 400) : MakeCube(rng, 0, 60);
        const TPivotSource source = cube.table.Source();
        TPivotEngine engine(source, TPivotNumberSymbols{});
        // Odd cubes get a dense cell limit of 1, which sends their cells through the hash-map
        // cells.
        if (cubeIndex % 2)
            engine.SetDenseCellLimit(1);
        if (twoThreads)
            engine.SetParallelRows(1);
        TPivotDefinition definition = MakeDefinition(rng, cube, source);
        for (int step = 0; step < 4; ++step) {
            // Steps 1 and 3 change only presentation on the same engine; step 2 draws a whole new
            // definition; step 0 uses the first one.
            if (step > 0 && step % 2 == 1) {
                // Presentation only: sorting, top values and options, same aggregation.
                for (auto& field : definition.fields) {
                    // 0 means no limit, as in Emit, so each field draws no limit, 1 or 2.
                    field.topValueCount = static_cast<int>(rng() % 3);
                    field.showOthers = rng() % 2;
                    field.sortOrder =
                        rng() % 2 ? TPivotSortOrder::psoDescending : TPivotSortOrder::psoAscending;
                }
                definition.options.totalsLocation =
                    rng() % 2 ? TPivotTotalsLocation::ptlNear : TPivotTotalsLocation::ptlFar;
            } else if (step > 0) {
                definition = MakeDefinition(rng, cube, source);
            }
            const auto result = engine.Compute(definition);
            // Rebuilt after every change, since it keeps only filtered rows and a reference to the
            // definition.
            TReference reference(cube.rows, cube.columns, definition);
            reference.textColumn_ = 5;
            const std::string where = "seed " + std::to_string(GetParam()) + " cube " +
                                      std::to_string(cubeIndex) + " step " + std::to_string(step);
            const auto rows = reference.Axis(TPivotArea::pvaRow);
            const auto columns = reference.Axis(TPivotArea::pvaColumn);
            ExpectAxis(result->Rows(), rows, where + " rows");
            ExpectAxis(result->Columns(), columns, where + " columns");
            // A fatal failure in ExpectAxis returns only from that helper, so the test must stop
            // here before indexing cells with mismatched axes.
            if (HasFatalFailure())
                return;
            for (std::size_t r = 0; r < rows.size(); ++r)
                for (std::size_t c = 0; c < columns.size(); ++c)
                    for (std::size_t d = 0; d < result->DataFieldCount(); ++d) {
                        const auto expected = reference.Cell(rows[r], columns[c], d);
                        const auto actual = result->Value(r, c, d);
                        // Both sides must agree on whether a cell is empty before their values are
                        // compared.
                        ASSERT_EQ(actual.has_value(), expected.has_value())
                            << where << " cell " << r << "," << c << "," << d;
                        if (expected) {
                            ASSERT_TRUE(Close(*actual, *expected))
                                << where << " cell " << r << "," << c << "," << d << ": " << *actual
                                << " vs " << *expected;
                        }
                    }
        }
    }
}

// Twenty seeds, 0 to 19, each running fifty cubes.
INSTANTIATE_TEST_SUITE_P(Seeds, PivotReferenceTest, ::testing::Range<std::size_t>(0, 20));

} // namespace
} // namespace orv::pivot
