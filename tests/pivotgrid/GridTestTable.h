#pragma once

#include "pivot/TPivotSource.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv::pivotgrid::test {

// A small column table owned by a test and viewed as a pivot source. Views stay valid while
// the table lives and no column is added.
class TGridTestTable {
public:
    using TText = std::optional<std::string>;

    void AddText(std::string name, const std::vector<TText>& values);
    void AddInt(std::string name, const std::vector<std::int32_t>& values);
    void AddReal(std::string name, const std::vector<double>& values);

    pivot::TPivotSource Source() const;

private:
    struct TColumn {
        std::string name;
        pivot::TPivotValueKind kind;
        pivot::TPivotStorage storage;
        std::vector<std::uint32_t> codes;
        std::vector<std::string> dictionary;
        std::vector<std::int32_t> ints;
        std::vector<double> reals;
        std::vector<std::uint64_t> nullBits;
    };

    std::size_t rows_ = 0;
    std::vector<TColumn> columns_;
};

// Seven sales: Region, Country, Year, Amount, Quantity.
TGridTestTable SalesTable();

} // namespace orv::pivotgrid::test
