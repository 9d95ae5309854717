#pragma once

#include "pivot/PivotHashMap.h"
#include "pivot/PivotTypes.h"
#include "pivot/TPivotDisplayFormat.h"
#include "pivot/TPivotSource.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv::pivot {

// The groups a column can form: every distinct value gets a dense id, 0 for null, so that
// aggregation can index arrays by id. Ids of text values follow the dictionary codes (code
// + 1); ids of numbers follow their sorted order. Built once per column and reused by every
// computation until the table changes.
class TPivotDomain {
public:
    TPivotDomain(const TPivotColumn& column, std::size_t rowCount);

    static constexpr std::uint32_t NullId = 0;

    // Ids run from 0 to Cardinality() - 1; some may not occur in the rows (unused
    // dictionary entries, null).
    std::uint32_t Cardinality() const { return cardinality_; }
    // Number of different values in the rows, null counted as one when it occurs.
    std::size_t DistinctCount() const { return distinctCount_; }

    // Ids of rows [begin, begin + count) into out[0 .. count).
    void MapRows(const TPivotColumn& column, std::size_t begin, std::size_t count,
                 std::uint32_t* out) const;

    // keys[i] = keys[i] * Cardinality() + id of row begin + i (keys[i] = id when `first`):
    // one step of numbering group combinations in mixed radix, fused with the id lookup.
    void CombineRows(const TPivotColumn& column, std::size_t begin, std::size_t count,
                     std::uint32_t* keys, bool first) const;

    // Position in ascending value order (null first; text by the locale's collation).
    std::uint32_t Rank(std::uint32_t id) const { return rank_.empty() ? id : rank_[id]; }
    TPivotValue Value(std::uint32_t id) const;
    // The id of a value, if the column can hold it (numbers given for a text column and
    // texts for a number column are read in the column's terms).
    std::optional<std::uint32_t> FindId(const TPivotValue& value) const;

    // Header text of a group: text as stored, numbers in the field's format (general form
    // without one), null empty.
    std::string Label(std::uint32_t id, const TPivotDisplayFormat& format,
                      const TPivotNumberSymbols& symbols) const;

    std::size_t MemoryBytes() const;

private:
    std::uint32_t NumberId(double value) const;
    std::uint32_t IntegerId(std::int64_t value) const;

    TPivotStorage storage_;
    TPivotValueKind kind_;
    std::uint32_t cardinality_ = 1;
    std::size_t distinctCount_ = 0;
    std::vector<std::uint32_t> rank_; // empty: rank equals id

    // text
    std::function<std::string_view(std::uint32_t)> dictionaryEntry_;

    // numbers: sorted distinct values, id = index + 1
    std::vector<std::int64_t> integers_;
    std::vector<double> doubles_;
    std::int64_t lutMin_ = 0;
    std::vector<std::uint32_t> lut_; // integers in a narrow range: id by value - lutMin_
    TPivotHashMap hash_;             // otherwise: id by value (double bits for floats)

    std::function<std::string(double)> formatValue_;
    double factor_ = 1; // stored integer to value (decimal mantissas)
};

// ISO text of a date ("2024-03-01"), time ("13:05:00") or date and time, given as days
// (with a fraction for the time of day) since 1899-12-30.
std::string PivotDateText(TPivotValueKind kind, double days);

} // namespace orv::pivot
