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

    // Ids of rows [begin, begin + count) into out[0 .. count). Fastest when `begin` is a
    // multiple of 64 (nulls are then cleared a bitmap word at a time).
    void MapRows(const TPivotColumn& column, std::size_t begin, std::size_t count,
                 std::uint32_t* out) const;

    // Whether some row holds the value of `id` (for NullId: whether some row is null).
    bool Occurs(std::uint32_t id) const;
    // The ids of the values the rows hold, in ascending value order (null first): what a
    // value filter lists, without reading the rows again.
    std::vector<std::uint32_t> OccurringIds() const;

    // Position in ascending value order (null first; text by the locale's collation).
    std::uint32_t Rank(std::uint32_t id) const { return rank_.empty() ? id : rank_[id]; }
    TPivotValue Value(std::uint32_t id) const;
    // The id of a value, if the column can hold it (numbers given for a text column and
    // texts for a number column are read in the column's terms). Constant time: a value
    // filter of many values looks up each of them.
    std::optional<std::uint32_t> FindId(const TPivotValue& value) const;

    // Header text of a group: the value itself, never in the field's number format (that is
    // for the figures): text as stored, integers in plain digits, other numbers in general
    // form, dates and times in ISO form, booleans as "True"/"False"; null empty.
    std::string Label(std::uint32_t id, const TPivotNumberSymbols& symbols) const;

    std::size_t MemoryBytes() const;

private:
    std::uint32_t NumberId(double value) const;
    std::uint32_t IntegerId(std::int64_t value) const;
    std::optional<std::uint32_t> TextId(std::string_view text) const;
    template <class T>
    void BuildIntegers(const TPivotColumn& column, const T* values, std::size_t rowCount);
    void IndexTexts(const std::vector<std::string_view>& texts);
    void ClearNulls(const TPivotColumn& column, std::size_t begin, std::size_t count,
                    std::uint32_t* out) const;

    TPivotStorage storage_;
    TPivotValueKind kind_;
    std::uint32_t cardinality_ = 1;
    std::size_t distinctCount_ = 0;
    bool hasNull_ = false;            // some row is null
    std::vector<std::uint32_t> rank_; // empty: rank equals id

    // text
    std::function<std::string_view(std::uint32_t)> dictionaryEntry_;
    std::function<bool(std::string_view, std::uint32_t&)> findCode_; // the source's lookup
    TPivotHashMap textIndex_;           // without one: id by hash of the text
    bool textHashCollision_ = false;    // two texts share a hash: those are searched for
    std::vector<std::uint64_t> occurs_; // bit per id: the rows hold the entry

    // numbers: sorted distinct values, id = index + 1
    std::vector<std::int64_t> integers_;
    std::vector<double> doubles_;
    std::int64_t lutMin_ = 0;
    bool contiguous_ = false; // every integer from lutMin_ on occurs: id = value - lutMin_ + 1
    std::vector<std::uint32_t> lut_; // otherwise, integers in a narrow range: id by value - lutMin_
    TPivotHashMap hash_;             // otherwise: id by value (double bits for floats)

    std::function<std::string(double)> formatValue_;
    double factor_ = 1; // stored integer to value (decimal mantissas)
};

// ISO text of a date ("2024-03-01"), time ("13:05:00") or date and time, given as days
// (with a fraction for the time of day) since 1899-12-30.
std::string PivotDateText(TPivotValueKind kind, double days);

} // namespace orv::pivot
