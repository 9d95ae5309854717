/*
 * Turns one column's values into dense group ids, with 0 standing for null, and back again into
 * values and header labels. The constructor reads every row once and picks a mapping by storage:
 * dictionary codes shift by one, integers go through an offset, a lookup table or a hash map, and
 * doubles go through a hash of their bits. Numeric ids follow sorted value order, while text ids
 * carry a separate collation rank. MapRows fills id arrays for row ranges and ClearNulls then
 * overwrites null rows, so the per-storage paths need not test nulls themselves. FindId and Label
 * serve filters and headers from the same tables without touching the rows.
 */
#include "pivot/TPivotDomain.h"

#include "memtable/TmtbValueText.h"
#include "pivot/PivotLocale.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

namespace orv::pivot {

namespace {

// Integer columns whose values span at most this many numbers map values through a table.
constexpr std::int64_t LookupTableRange = 1 << 20;

// Hash used to index dictionary texts; TextId checks every hash match against the text itself, so
// a collision costs a search, not a wrong id.
std::uint64_t TextHash(std::string_view text) {
    return std::hash<std::string_view>{}(text);
}

// A double is grouped and looked up by its bit pattern, after negative zero is folded into zero
// and every NaN into one fixed key, so all NaNs form a single group and casting the key back gives
// one representative.
std::uint64_t DoubleKey(double value) {
    if (value == 0)
        value = 0; // -0.0 and 0.0 are one group
    if (std::isnan(value))
        return 0x7ff8000000000000ULL;
    return std::bit_cast<std::uint64_t>(value);
}

// Calls f with each row index below rows that the column does not mark null.
template <class F> void ForEachNonNull(const TPivotColumn& column, std::size_t rows, F&& f) {
    for (std::size_t row = 0; row < rows; ++row)
        if (!column.IsNull(row))
            f(row);
}

} // namespace

// The whole part of value is the day number and the fraction is the time of day, rounded to
// milliseconds; floor keeps the fraction non-negative for days before the epoch too.
std::string PivotDateText(TPivotValueKind kind, double value) {
    char buffer[48];
    {
        const double whole = std::floor(value);
        long long ms = std::llround((value - whole) * 86400000.0);
        std::int64_t days = static_cast<std::int64_t>(whole);
        // Rounding can reach a full day: 2.99999999999 gives whole 2 and ms 86400000, which
        // becomes ms 0 on day 3, so the time never reads 24:00:00.
        if (ms >= 86400000) {
            ms -= 86400000;
            ++days;
        }
        int year, month, day;
        memtable::valuetext::CivilFromDays(static_cast<std::int32_t>(days), year, month, day);
        // ms is below 86400000 here, so h needs no modulo and stays within 0..23.
        const int h = static_cast<int>(ms / 3600000), m = static_cast<int>(ms / 60000 % 60),
                  s = static_cast<int>(ms / 1000 % 60);
        if (kind == TPivotValueKind::pvkDate)
            std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
        else if (kind == TPivotValueKind::pvkTime)
            std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", h, m, s);
        else
            std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day,
                          h, m, s);
        return buffer;
    }
}

namespace {

// Fallback label when the column has no format function: booleans by nonzero, date and time kinds
// through PivotDateText, everything else in general number form with the given separators.
std::string DefaultValueText(TPivotValueKind kind, double value,
                             const TPivotNumberSymbols& symbols) {
    switch (kind) {
    case TPivotValueKind::pvkBoolean:
        return value != 0 ? "True" : "False";
    case TPivotValueKind::pvkDate:
    case TPivotValueKind::pvkDateTime:
    case TPivotValueKind::pvkTime:
        return PivotDateText(kind, value);
    default:
        return TPivotDisplayFormat::FormatGeneral(value, symbols);
    }
}

} // namespace

// Reads the first rowCount rows once. The storage decides which tables are filled, and the null
// flag and the distinct count are settled after the switch for every storage alike.
TPivotDomain::TPivotDomain(const TPivotColumn& column, std::size_t rowCount)
    : storage_(column.storage), kind_(column.kind), formatValue_(column.formatValue),
      factor_(column.ValueFactor()) {
    bool hasNull = false;
    switch (storage_) {
    // Code c gets id c + 1, leaving 0 for null; codes at or beyond the dictionary size count as
    // null, so cardinality is dictionary size + 1 whether or not every entry is used.
    case TPivotStorage::pstCodes: {
        dictionaryEntry_ = column.dictionaryEntry;
        findCode_ = column.findCode;
        const std::size_t size = column.dictionarySize;
        cardinality_ = static_cast<std::uint32_t>(size + 1);
        // A byte per id while reading the rows (plain stores), bits to keep.
        std::vector<std::uint8_t> present(cardinality_, 0);
        const std::uint32_t* codes = column.codes.data();
        const auto last = static_cast<std::uint32_t>(size);
        // Without a null bitmap no row is tested for null; with one, null rows and out-of-range
        // codes both land on NullId.
        if (column.nullBits.empty()) {
            for (std::size_t row = 0; row < rowCount; ++row)
                present[codes[row] < last ? codes[row] + 1 : NullId] = 1;
        } else {
            for (std::size_t row = 0; row < rowCount; ++row)
                present[column.IsNull(row) || codes[row] >= last ? NullId : codes[row] + 1] = 1;
        }
        // Packs the byte flags into one bit per id; cardinality_ / 64 + 1 words always cover ids
        // 0..cardinality_ - 1, e.g. cardinality 130 gives 3 words for ids 0..129.
        occurs_.assign(cardinality_ / 64 + 1, 0);
        for (std::uint32_t id = 0; id < cardinality_; ++id)
            occurs_[id >> 6] |= std::uint64_t{present[id]} << (id & 63);
        hasNull = present[NullId];
        // The popcount includes null's bit; it is taken off here and added back once after the
        // switch, where the other storages add it too.
        distinctCount_ = 0;
        for (const std::uint64_t word : occurs_)
            distinctCount_ += static_cast<std::size_t>(std::popcount(word));
        distinctCount_ -= hasNull ? 1 : 0; // null is added below
        std::vector<std::string_view> texts(size);
        for (std::size_t code = 0; code < size; ++code)
            texts[code] = dictionaryEntry_(static_cast<std::uint32_t>(code));
        // order lists codes by collation position; rank_[code + 1] becomes that position + 1 and
        // rank_[0] stays 0, so null sorts first. Example: texts {"b", "a"} give order {1, 0}, so
        // id 2 ("a") ranks 1 and id 1 ("b") ranks 2.
        const auto order = CollationOrder(texts);
        rank_.assign(size + 1, 0);
        for (std::size_t position = 0; position < order.size(); ++position)
            rank_[order[position] + 1] = static_cast<std::uint32_t>(position + 1);
        // The hash index is built only when the source supplies no lookup of its own; TextId then
        // uses whichever exists.
        if (!findCode_)
            IndexTexts(texts);
        break;
    }
    case TPivotStorage::pstInt32:
        BuildIntegers(column, column.int32Values.data(), rowCount);
        break;
    case TPivotStorage::pstInt64:
        BuildIntegers(column, column.int64Values.data(), rowCount);
        break;
    case TPivotStorage::pstUInt8:
        BuildIntegers(column, column.uint8Values.data(), rowCount);
        break;
    // Distinct keys are gathered in hash order, then sorted so ids follow ascending value order; a
    // second map sized to the count then maps each key to index + 1.
    case TPivotStorage::pstDouble: {
        TPivotHashMap seen;
        ForEachNonNull(column, rowCount, [&](std::size_t row) {
            seen.FindOrInsert(DoubleKey(column.doubleValues[row]), 0);
        });
        seen.ForEach([&](std::uint64_t key, std::uint32_t) {
            doubles_.push_back(std::bit_cast<double>(key));
        });
        // NaN compares false both ways, so the comparator returns true only for a number before a
        // NaN, putting NaN last while keeping a strict weak ordering.
        std::sort(doubles_.begin(), doubles_.end(), [](double a, double b) {
            if (std::isnan(a) || std::isnan(b))
                return !std::isnan(a) && std::isnan(b);
            return a < b;
        });
        hash_ = TPivotHashMap(doubles_.size());
        for (std::size_t i = 0; i < doubles_.size(); ++i)
            hash_.FindOrInsert(DoubleKey(doubles_[i]), static_cast<std::uint32_t>(i + 1));
        // Ids already follow value order, so rank_ stays empty and Rank returns the id.
        cardinality_ = static_cast<std::uint32_t>(doubles_.size() + 1);
        distinctCount_ = doubles_.size();
        break;
    }
    }
    // For codes, hasNull came from the presence scan; other storages scan the bitmap and stop at
    // the first null row.
    if (storage_ != TPivotStorage::pstCodes && !column.nullBits.empty())
        for (std::size_t row = 0; row < rowCount && !hasNull; ++row)
            hasNull = column.IsNull(row);
    hasNull_ = hasNull;
    // Null counts as one value however many rows are null.
    if (hasNull)
        ++distinctCount_;
}

// Collects the distinct non-null values in ascending order and chooses how IntegerId finds their
// ids: by offset when every value between minimum and maximum occurs, by a table when they span
// fewer than LookupTableRange numbers, otherwise by a hash map.
template <class T>
void TPivotDomain::BuildIntegers(const TPivotColumn& column, const T* values,
                                 std::size_t rowCount) {
    // Plain loops when the column has no nulls: they vectorise.
    auto forEachValue = [&](auto&& f) {
        if (column.nullBits.empty()) {
            for (std::size_t row = 0; row < rowCount; ++row)
                f(values[row]);
        } else {
            for (std::size_t row = 0; row < rowCount; ++row)
                if (!column.IsNull(row))
                    f(values[row]);
        }
    };
    // Starting lo at the type's maximum and hi at its lowest makes lo <= hi hold only once a value
    // has been seen; with none, integers_ stays empty and cardinality is 1, null alone.
    T lo = std::numeric_limits<T>::max(), hi = std::numeric_limits<T>::lowest();
    forEachValue([&](T v) {
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    });
    const bool found = lo <= hi; // some row holds a value
    // The span is an unsigned difference of the 64-bit values, so even a span over the whole int64
    // range cannot overflow; it simply fails the test. Eight-bit values always pass.
    if (found && static_cast<std::uint64_t>(static_cast<std::int64_t>(hi)) -
                         static_cast<std::uint64_t>(static_cast<std::int64_t>(lo)) <
                     static_cast<std::uint64_t>(LookupTableRange)) {
        lutMin_ = static_cast<std::int64_t>(lo);
        std::vector<std::uint8_t> present(static_cast<std::size_t>(hi - lo) + 1);
        forEachValue([&](T v) { present[static_cast<std::size_t>(v - lo)] = 1; });
        std::vector<std::uint32_t> lut(present.size(), 0);
        // Walking offsets in order appends the values already sorted, and lut[offset] gets each
        // value's id. Example: values {10, 12} give present {1, 0, 1}, integers_ {10, 12} and lut
        // {1, 0, 2}, so 11 maps to NullId.
        for (std::size_t i = 0; i < present.size(); ++i)
            if (present[i]) {
                integers_.push_back(lutMin_ + static_cast<std::int64_t>(i));
                lut[i] = static_cast<std::uint32_t>(integers_.size());
            }
        // Years, months, small codes: every value of the range occurs, and the id is the
        // value's offset, without a table.
        contiguous_ = integers_.size() == present.size();
        // The table is kept only when there are gaps. For values {3, 4, 5}, contiguous_ holds,
        // lutMin_ is 3, lut_ stays empty, and 4 maps to 4 - 3 + 1 = 2.
        if (!contiguous_)
            lut_ = std::move(lut);
    } else if (found) {
        // For wide ranges each distinct value is inserted under its two's-complement bits, then
        // sorted so ids follow ascending order, and a map sized to the count gives value to index
        // + 1.
        TPivotHashMap seen;
        forEachValue([&](T v) { seen.FindOrInsert(static_cast<std::uint64_t>(v), 0); });
        seen.ForEach([&](std::uint64_t key, std::uint32_t) {
            integers_.push_back(static_cast<std::int64_t>(key));
        });
        std::sort(integers_.begin(), integers_.end());
        hash_ = TPivotHashMap(integers_.size());
        for (std::size_t i = 0; i < integers_.size(); ++i)
            hash_.FindOrInsert(static_cast<std::uint64_t>(integers_[i]),
                               static_cast<std::uint32_t>(i + 1));
    }
    cardinality_ = static_cast<std::uint32_t>(integers_.size() + 1);
    distinctCount_ = integers_.size();
}

// Maps each text's hash to code + 1 and sets textHashCollision_ when two different texts share a
// hash; equal texts at several codes are not a collision.
void TPivotDomain::IndexTexts(const std::vector<std::string_view>& texts) {
    textIndex_ = TPivotHashMap(texts.size());
    for (std::size_t code = 0; code < texts.size(); ++code) {
        const auto id = static_cast<std::uint32_t>(code + 1);
        // found differs from id only when an earlier code already holds this hash.
        const std::uint32_t found = textIndex_.FindOrInsert(TextHash(texts[code]), id);
        // A repeated text keeps its first code, as a search from the start would find.
        if (found != id && texts[found - 1] != texts[code])
            textHashCollision_ = true;
    }
}

// Looks a text up among dictionary ids. With findCode_ set, only codes inside the dictionary are
// accepted. Otherwise the hash index is used, and each match is checked against the dictionary
// entry because the hash could belong to another text.
std::optional<std::uint32_t> TPivotDomain::TextId(std::string_view text) const {
    if (findCode_) {
        std::uint32_t code = 0;
        if (findCode_(text, code) && code + 1 < cardinality_)
            return code + 1;
        return std::nullopt;
    }
    if (const auto* id = textIndex_.Find(TextHash(text)); id && dictionaryEntry_(*id - 1) == text)
        return *id;
    // Only after a known collision does a miss fall back to scanning every entry in code order,
    // which returns the lowest matching id.
    if (textHashCollision_) // never seen in practice; correct all the same
        for (std::uint32_t id = 1; id < cardinality_; ++id)
            if (dictionaryEntry_(id - 1) == text)
                return id;
    return std::nullopt;
}

// Ids beyond the domain never occur. For numbers, every id in range came from a row value, so it
// occurs. For codes the presence bits decide, because unused dictionary entries still have ids.
bool TPivotDomain::Occurs(std::uint32_t id) const {
    if (id == NullId)
        return hasNull_;
    if (id >= cardinality_)
        return false;
    if (storage_ != TPivotStorage::pstCodes)
        return true;
    return (occurs_[id >> 6] >> (id & 63)) & 1u;
}

// Places each occurring id at its rank and then drops the empty slots, giving ids in ascending
// value order with null (rank 0) first. Ranks stay below cardinality_, and UINT32_MAX marks slots
// no id took.
std::vector<std::uint32_t> TPivotDomain::OccurringIds() const {
    std::vector<std::uint32_t> byRank(cardinality_, UINT32_MAX);
    for (std::uint32_t id = 0; id < cardinality_; ++id)
        if (Occurs(id))
            byRank[Rank(id)] = id;
    std::vector<std::uint32_t> ids;
    ids.reserve(distinctCount_);
    for (const std::uint32_t id : byRank)
        if (id != UINT32_MAX)
            ids.push_back(id);
    return ids;
}

// Offsets use unsigned wraparound, so a value below lutMin_ becomes a huge offset and one
// comparison rejects both ends: with lutMin_ 10, value 9 gives 2^64 - 1 and hence NullId. Any
// value outside the domain gives NullId, the same as null.
std::uint32_t TPivotDomain::IntegerId(std::int64_t value) const {
    if (contiguous_) {
        const std::uint64_t offset =
            static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(lutMin_);
        return offset < integers_.size() ? static_cast<std::uint32_t>(offset + 1) : NullId;
    }
    if (!lut_.empty()) {
        const std::uint64_t offset =
            static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(lutMin_);
        return offset < lut_.size() ? lut_[offset] : NullId;
    }
    const auto* id = hash_.Find(static_cast<std::uint64_t>(value));
    return id ? *id : NullId;
}

// Going through DoubleKey makes -0.0 find the 0 group and any NaN find the NaN group; other values
// must match bit for bit.
std::uint32_t TPivotDomain::NumberId(double value) const {
    const auto* id = hash_.Find(DoubleKey(value));
    return id ? *id : NullId;
}

namespace {

// id = value - lo + 1 inside [lo, hi], null outside; the comparisons stay in the column's
// own type, so that the loop vectorises.
template <class T>
void MapContiguous(const T* __restrict values, std::size_t count, std::int64_t lo64,
                   std::size_t size, std::uint32_t* __restrict out) {
    // lo and hi are the observed minimum and maximum, so both fit T. base is lo - 1 in 32-bit
    // arithmetic, and v - base gives v - lo + 1 modulo 2^32, which is exact because the range is
    // below LookupTableRange. Example: lo 1990, v 1992 gives 1992 - 1989 = 3.
    const T lo = static_cast<T>(lo64);
    const T hi = static_cast<T>(lo64 + static_cast<std::int64_t>(size) - 1);
    const auto base = static_cast<std::uint32_t>(lo) - 1u;
    for (std::size_t i = 0; i < count; ++i) {
        const T v = values[i];
        out[i] = v >= lo && v <= hi ? static_cast<std::uint32_t>(v) - base : 0u;
    }
}

} // namespace

// Writes the id of each row of the range. out must have count entries and the range must lie
// inside the column. The storage paths map stored values whether or not the row is null, and
// ClearNulls runs afterwards when a bitmap exists, so null rows end as NullId.
void TPivotDomain::MapRows(const TPivotColumn& column, std::size_t begin, std::size_t count,
                           std::uint32_t* __restrict out) const {
    switch (storage_) {
    case TPivotStorage::pstCodes: {
        // Codes of null rows may be anything; out-of-range codes read as null.
        const std::uint32_t* __restrict codes = column.codes.data() + begin;
        // size is the dictionary size; a code at or beyond it, which a null row may hold, reads as
        // null.
        const std::uint32_t size = cardinality_ - 1;
        for (std::size_t i = 0; i < count; ++i)
            out[i] = codes[i] < size ? codes[i] + 1 : NullId;
        break;
    }
    case TPivotStorage::pstInt32: {
        const std::int32_t* values = column.int32Values.data() + begin;
        // Int32 columns run the offset or the table loop inline. Int64 columns have only the
        // offset shortcut and fall back to IntegerId for tables and hash maps alike.
        if (contiguous_) {
            MapContiguous(values, count, lutMin_, integers_.size(), out);
        } else if (!lut_.empty()) {
            // Null rows may hold any value, so the range is checked for every row.
            const std::uint32_t* lut = lut_.data();
            const std::uint64_t size = lut_.size();
            const std::uint64_t lo = static_cast<std::uint64_t>(lutMin_);
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint64_t offset = static_cast<std::uint64_t>(values[i]) - lo;
                out[i] = offset < size ? lut[offset] : NullId;
            }
        } else {
            for (std::size_t i = 0; i < count; ++i)
                out[i] = IntegerId(values[i]);
        }
        break;
    }
    case TPivotStorage::pstInt64: {
        const std::int64_t* values = column.int64Values.data() + begin;
        if (contiguous_) {
            MapContiguous(values, count, lutMin_, integers_.size(), out);
        } else {
            for (std::size_t i = 0; i < count; ++i)
                out[i] = IntegerId(values[i]);
        }
        break;
    }
    // Eight-bit values always span fewer than LookupTableRange numbers, so IntegerId uses the
    // offset or the table here, never the hash.
    case TPivotStorage::pstUInt8: {
        const std::uint8_t* values = column.uint8Values.data() + begin;
        for (std::size_t i = 0; i < count; ++i)
            out[i] = IntegerId(values[i]);
        break;
    }
    case TPivotStorage::pstDouble: {
        const double* values = column.doubleValues.data() + begin;
        for (std::size_t i = 0; i < count; ++i)
            out[i] = NumberId(values[i]);
        break;
    }
    }
    // The paths above read whatever value a null row holds, so the nulls must be cleared last.
    if (!column.nullBits.empty())
        ClearNulls(column, begin, count, out);
}

// When begin is not a multiple of 64, rows do not line up with bitmap words and each row is
// tested. Otherwise each word is read whole and only its null bits are visited.
void TPivotDomain::ClearNulls(const TPivotColumn& column, std::size_t begin, std::size_t count,
                              std::uint32_t* out) const {
    if (begin % 64 != 0) {
        for (std::size_t i = 0; i < count; ++i)
            if (column.IsNull(begin + i))
                out[i] = NullId;
        return;
    }
    const std::uint64_t* words = column.nullBits.data() + begin / 64;
    for (std::size_t w = 0; w * 64 < count; ++w) {
        // nullBitMeansNull gives the bitmap's polarity; inverting when it is false makes set bits
        // mean null either way.
        std::uint64_t nulls = column.nullBitMeansNull ? words[w] : ~words[w];
        const std::size_t left = count - w * 64;
        // The last word may run past the range: with count 70, word 1 has 6 rows left and the mask
        // keeps bits 0..5.
        if (left < 64)
            nulls &= (std::uint64_t{1} << left) - 1;
        // Each pass writes the row of the lowest set bit and then clears that bit, so the cost
        // follows the number of nulls, not 64.
        for (; nulls; nulls &= nulls - 1)
            out[w * 64 + static_cast<std::size_t>(std::countr_zero(nulls))] = NullId;
    }
}

// Null and out-of-range ids give an empty value. Integer storage with a factor other than 1
// returns a double scaled by it; with factor 1 it returns the stored int64.
TPivotValue TPivotDomain::Value(std::uint32_t id) const {
    if (id == NullId || id >= cardinality_)
        return std::monostate{};
    switch (storage_) {
    case TPivotStorage::pstCodes:
        return std::string(dictionaryEntry_(id - 1));
    case TPivotStorage::pstInt32:
    case TPivotStorage::pstInt64:
    case TPivotStorage::pstUInt8:
        if (factor_ != 1)
            return static_cast<double>(integers_[id - 1]) * factor_;
        return integers_[id - 1];
    case TPivotStorage::pstDouble:
        return doubles_[id - 1];
    }
    return std::monostate{};
}

// Null maps to NullId. Text columns compare the value as text: integers in plain digits, doubles
// in general form with default symbols. Numeric columns parse a string with strtod and reject
// empty text or trailing characters; an int64 on an integer column with factor 1 is looked up
// directly. A value the rows never hold gives nullopt.
std::optional<std::uint32_t> TPivotDomain::FindId(const TPivotValue& value) const {
    if (IsNull(value))
        return NullId;
    if (storage_ == TPivotStorage::pstCodes) {
        std::string text;
        if (const auto* s = std::get_if<std::string>(&value))
            text = *s;
        else if (const auto* i = std::get_if<std::int64_t>(&value))
            text = std::to_string(*i);
        else
            text = TPivotDisplayFormat::FormatGeneral(std::get<double>(value), {});
        return TextId(text);
    }
    double number;
    if (const auto* s = std::get_if<std::string>(&value)) {
        char* end = nullptr;
        number = std::strtod(s->c_str(), &end);
        if (s->empty() || *end != '\0')
            return std::nullopt;
    } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
        number = static_cast<double>(*i);
        if (storage_ != TPivotStorage::pstDouble && factor_ == 1) {
            const auto id = IntegerId(*i);
            return id == NullId ? std::nullopt : std::optional<std::uint32_t>(id);
        }
    } else {
        number = std::get<double>(value);
    }
    std::uint32_t id;
    if (storage_ == TPivotStorage::pstDouble) {
        id = NumberId(number);
    } else {
        // Integer storage holds value / factor_. Rounding to six decimals absorbs binary error, so
        // with factor 0.01 the value 12.34 becomes 1234 and finds that id. A fractional result, or
        // one beyond int64 range, cannot be stored and gives nullopt.
        number = std::round(number / factor_ * 1e6) / 1e6; // back to the stored mantissa
        if (number != std::trunc(number) || std::fabs(number) > 9.2e18)
            return std::nullopt;
        id = IntegerId(static_cast<std::int64_t>(number));
    }
    return id == NullId ? std::nullopt : std::optional<std::uint32_t>(id);
}

// Null and out-of-range ids give empty text, and texts come back as stored. Numbers use the
// column's format function when one is set. Integer storage of numeric kinds with factor 1 prints
// the stored int64 itself, so large values are not rounded through a double. Everything else goes
// through DefaultValueText.
std::string TPivotDomain::Label(std::uint32_t id, const TPivotNumberSymbols& symbols) const {
    if (id == NullId || id >= cardinality_)
        return {};
    if (storage_ == TPivotStorage::pstCodes)
        return std::string(dictionaryEntry_(id - 1));
    const double number = storage_ == TPivotStorage::pstDouble
                              ? doubles_[id - 1]
                              : static_cast<double>(integers_[id - 1]) * factor_;
    if (formatValue_)
        return formatValue_(number);
    const bool numeric = kind_ == TPivotValueKind::pvkInteger ||
                         kind_ == TPivotValueKind::pvkLargeInt ||
                         kind_ == TPivotValueKind::pvkFloat;
    if (storage_ != TPivotStorage::pstDouble && numeric && factor_ == 1)
        return std::to_string(integers_[id - 1]);
    return DefaultValueText(kind_, number, symbols);
}

// Adds the capacities of the vectors and hash maps this domain holds; the dictionary texts reached
// through dictionaryEntry_ are not counted.
std::size_t TPivotDomain::MemoryBytes() const {
    return rank_.capacity() * sizeof(std::uint32_t) + integers_.capacity() * 8 +
           doubles_.capacity() * 8 + lut_.capacity() * 4 + hash_.MemoryBytes() +
           textIndex_.MemoryBytes() + occurs_.capacity() * 8;
}

} // namespace orv::pivot
