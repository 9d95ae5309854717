#include "GridTestTable.h"

#include <algorithm>

namespace orv::pivotgrid::test {

void TGridTestTable::AddText(std::string name, const std::vector<TText>& values) {
    rows_ = values.size();
    TColumn column{std::move(name),
                   pivot::TPivotValueKind::pvkText,
                   pivot::TPivotStorage::pstCodes,
                   {},
                   {},
                   {},
                   {},
                   std::vector<std::uint64_t>((values.size() + 63) / 64, 0)};
    for (std::size_t row = 0; row < values.size(); ++row) {
        if (!values[row]) {
            column.codes.push_back(0);
            column.nullBits[row / 64] |= std::uint64_t{1} << (row % 64);
            continue;
        }
        auto it = std::find(column.dictionary.begin(), column.dictionary.end(), *values[row]);
        if (it == column.dictionary.end())
            it = column.dictionary.insert(column.dictionary.end(), *values[row]);
        column.codes.push_back(static_cast<std::uint32_t>(it - column.dictionary.begin()));
    }
    columns_.push_back(std::move(column));
}

void TGridTestTable::AddInt(std::string name, const std::vector<std::int32_t>& values) {
    rows_ = values.size();
    columns_.push_back({std::move(name),
                        pivot::TPivotValueKind::pvkInteger,
                        pivot::TPivotStorage::pstInt32,
                        {},
                        {},
                        values,
                        {},
                        {}});
}

void TGridTestTable::AddReal(std::string name, const std::vector<double>& values) {
    rows_ = values.size();
    columns_.push_back({std::move(name),
                        pivot::TPivotValueKind::pvkFloat,
                        pivot::TPivotStorage::pstDouble,
                        {},
                        {},
                        {},
                        values,
                        {}});
}

pivot::TPivotSource TGridTestTable::Source() const {
    pivot::TPivotSource source;
    source.rowCount = rows_;
    for (const auto& column : columns_) {
        pivot::TPivotColumn view;
        view.name = column.name;
        view.kind = column.kind;
        view.storage = column.storage;
        view.codes = column.codes;
        view.int32Values = column.ints;
        view.doubleValues = column.reals;
        view.nullBits = column.nullBits;
        view.dictionarySize = column.dictionary.size();
        const auto* dictionary = &column.dictionary;
        view.dictionaryEntry = [dictionary](std::uint32_t code) -> std::string_view {
            return (*dictionary)[code];
        };
        source.columns.push_back(std::move(view));
    }
    return source;
}

TGridTestTable SalesTable() {
    TGridTestTable table;
    table.AddText("Region", {"North", "North", "North", "South", "South", "South", "East"});
    table.AddText("Country", {"Sweden", "Sweden", "Norway", "Spain", "Spain", "Italy", "Poland"});
    table.AddInt("Year", {2023, 2024, 2023, 2023, 2024, 2023, 2023});
    table.AddReal("Amount", {100.5, 200, 50, 300, 1125, 80, 60});
    table.AddInt("Quantity", {3, 5, 1, 6, 2, 2, 3});
    return table;
}

} // namespace orv::pivotgrid::test
