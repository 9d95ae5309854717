/*
 * Holds one table column as a single vector chosen by the column's physical kind. Text is kept as
 * codes into a dictionary, and nulls live in a bitmap of 64 rows per word. A null row still holds
 * 0 in its value vector, so positions stay aligned. A column may instead borrow outside memory
 * kept alive by a keeper pointer; mutating methods call Owned() first, and TakeOwnership copies
 * the borrowed rows. Rows can be appended, set, extended, truncated, reordered or taken from
 * another column, and View exposes read-only spans over them.
 */
#include "memtable/TmtbColumn.h"

#include <cassert>
#include <span>
#include <type_traits>

namespace orv::memtable {

using enum TmtbPhysicalKind;

namespace {

// Skips empty vectors, which are those of other kinds. Row i takes old row order[i], so the order
// {2, 0} over [a, b, c] gives [c, a]; rows may repeat or drop out.
template <typename T>
void GatherVector(std::vector<T>& values, const std::vector<uint32_t>& order) {
    if (values.empty())
        return;
    std::vector<T> out(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        out[i] = values[order[i]];
    values = std::move(out);
}

// An empty target too small to hold the source simply takes over the source's buffer. The source
// is left empty either way.
template <typename T> void AppendVector(std::vector<T>& to, std::vector<T>& from) {
    if (to.empty() && to.capacity() < from.size()) {
        to = std::move(from);
        return;
    }
    to.insert(to.end(), from.begin(), from.end());
    from = {};
}

} // namespace

TmtbColumn::TmtbColumn(TmtbFieldType type, int size)
    : m_type(type), m_kind(PhysicalKindOf(type)), m_scale(DecimalScaleOf(type, size)) {}

void TmtbColumn::Reserve(size_t rows) {
    Owned();
    // One null word per 64 rows, rounded up: 100 rows need 2 words.
    m_nulls.reserve((rows + 63) / 64);
    switch (m_kind) {
    case pkText:
        m_codes.reserve(rows);
        break;
    case pkInt32:
        m_int32s.reserve(rows);
        break;
    case pkInt64:
        m_int64s.reserve(rows);
        break;
    case pkDouble:
        m_doubles.reserve(rows);
        break;
    case pkBool:
        m_bools.reserve(rows);
        break;
    }
}

void TmtbColumn::ShrinkToFit() {
    m_nulls.shrink_to_fit();
    m_codes.shrink_to_fit();
    m_int32s.shrink_to_fit();
    m_int64s.shrink_to_fit();
    m_doubles.shrink_to_fit();
    m_bools.shrink_to_fit();
}

void TmtbColumn::Clear() {
    m_keeper = nullptr;
    m_lentValues = nullptr;
    m_lentNulls = nullptr;
    m_rows = 0;
    m_codes = {};
    m_int32s = {};
    m_int64s = {};
    m_doubles = {};
    m_bools = {};
    m_nulls = {};
    m_dictionary.Clear();
}

void TmtbColumn::AppendNull() {
    // The row index is taken before PushRow, and its bit is set after the zero placeholder goes
    // in: row 70 sets bit 6 of word 1.
    const size_t row = m_rows;
    auto sink = PushRow();
    switch (m_kind) {
    case pkText:
        sink.codes.push_back(0);
        break;
    case pkInt32:
        sink.int32s.push_back(0);
        break;
    case pkInt64:
        sink.int64s.push_back(0);
        break;
    case pkDouble:
        sink.doubles.push_back(0);
        break;
    case pkBool:
        sink.bools.push_back(0);
        break;
    }
    m_nulls[row >> 6] |= uint64_t(1) << (row & 63);
}

void TmtbColumn::AppendInt(int64_t v) {
    auto sink = PushRow();
    // An Int32 column keeps only the low 32 bits of the value.
    if (m_kind == pkInt32)
        sink.int32s.push_back(static_cast<int32_t>(v));
    else
        sink.int64s.push_back(v);
}

// The variant must hold the alternative of the column's kind; otherwise std::get throws
// std::bad_variant_access.
void TmtbColumn::Append(const TmtbVariant& physical) {
    if (IsNullVariant(physical)) {
        AppendNull();
        return;
    }
    switch (m_kind) {
    case pkText:
        AppendText(std::get<std::string>(physical));
        break;
    case pkInt32:
    case pkInt64:
        AppendInt(std::get<int64_t>(physical));
        break;
    case pkDouble:
        AppendDouble(std::get<double>(physical));
        break;
    case pkBool:
        AppendBool(std::get<bool>(physical));
        break;
    }
}

void TmtbColumn::SetNullBit(size_t row, bool isNull) {
    const uint64_t bit = uint64_t(1) << (row & 63);
    if (isNull)
        m_nulls[row >> 6] |= bit;
    else
        m_nulls[row >> 6] &= ~bit;
}

void TmtbColumn::Set(size_t row, const TmtbVariant& physical) {
    assert(row < m_rows);
    Owned();
    const bool isNull = IsNullVariant(physical);
    SetNullBit(row, isNull);
    switch (m_kind) {
    case pkText:
        m_codes[row] = isNull ? 0 : m_dictionary.Intern(std::get<std::string>(physical));
        break;
    case pkInt32:
        m_int32s[row] = isNull ? 0 : static_cast<int32_t>(std::get<int64_t>(physical));
        break;
    case pkInt64:
        m_int64s[row] = isNull ? 0 : std::get<int64_t>(physical);
        break;
    case pkDouble:
        m_doubles[row] = isNull ? 0 : std::get<double>(physical);
        break;
    case pkBool:
        m_bools[row] = isNull ? 0 : (std::get<bool>(physical) ? 1 : 0);
        break;
    }
}

TmtbVariant TmtbColumn::Get(size_t row) const {
    if (IsNull(row))
        return {};
    switch (m_kind) {
    case pkText:
        return std::string(TextAt(row));
    case pkInt32:
    case pkInt64:
        return IntAt(row);
    case pkDouble:
        return DoubleAt(row);
    case pkBool:
        return BoolAt(row);
    }
    return {};
}

// New rows hold zero and are not marked null.
void TmtbColumn::ExtendRows(size_t count) {
    Owned();
    m_rows += count;
    switch (m_kind) {
    case pkText:
        m_codes.resize(m_rows, 0);
        break;
    case pkInt32:
        m_int32s.resize(m_rows, 0);
        break;
    case pkInt64:
        m_int64s.resize(m_rows, 0);
        break;
    case pkDouble:
        m_doubles.resize(m_rows, 0);
        break;
    case pkBool:
        m_bools.resize(m_rows, 0);
        break;
    }
    m_nulls.resize((m_rows + 63) / 64, 0);
}

// Clears the null bits past the new end of the last word, so rows appended later do not start out
// null. For example, 70 rows keep 2 words and only the low 6 bits of word 1.
void TmtbColumn::TruncateRows(size_t rows) {
    if (rows >= m_rows)
        return;
    Owned();
    m_rows = rows;
    if (!m_codes.empty())
        m_codes.resize(rows);
    if (!m_int32s.empty())
        m_int32s.resize(rows);
    if (!m_int64s.empty())
        m_int64s.resize(rows);
    if (!m_doubles.empty())
        m_doubles.resize(rows);
    if (!m_bools.empty())
        m_bools.resize(rows);
    m_nulls.resize((rows + 63) / 64);
    if (rows & 63)
        m_nulls.back() &= (uint64_t(1) << (rows & 63)) - 1;
}

void TmtbColumn::Gather(const std::vector<uint32_t>& order) {
    Owned();
    GatherVector(m_codes, order);
    GatherVector(m_int32s, order);
    GatherVector(m_int64s, order);
    GatherVector(m_doubles, order);
    GatherVector(m_bools, order);
    // The new bitmap is built from IsNull on the old bitmap, which is why it replaces m_nulls only
    // afterwards.
    std::vector<uint64_t> nulls((order.size() + 63) / 64, 0);
    for (size_t i = 0; i < order.size(); ++i)
        if (IsNull(order[i]))
            nulls[i >> 6] |= uint64_t(1) << (i & 63);
    m_nulls = std::move(nulls);
    m_rows = order.size();
}

void TmtbColumn::AppendColumn(TmtbColumn&& other) {
    assert(other.m_kind == m_kind);
    Owned();
    other.Owned();
    const size_t base = m_rows;
    if (m_kind == pkText) {
        // An empty target takes the other dictionary and codes as they are. Otherwise each of the
        // other's texts is interned here, and its codes are mapped through remap.
        if (m_rows == 0 && m_dictionary.Size() == 0) {
            m_dictionary = std::move(other.m_dictionary);
            AppendVector(m_codes, other.m_codes);
        } else {
            std::vector<uint32_t> remap(other.m_dictionary.Size());
            for (uint32_t c = 0; c < remap.size(); ++c)
                remap[c] = m_dictionary.Intern(other.m_dictionary.Text(c));
            m_codes.reserve(m_codes.size() + other.m_codes.size());
            for (const uint32_t c : other.m_codes)
                m_codes.push_back(remap.empty() ? 0 : remap[c]);
            other.m_codes = {};
        }
    }
    AppendVector(m_int32s, other.m_int32s);
    AppendVector(m_int64s, other.m_int64s);
    AppendVector(m_doubles, other.m_doubles);
    AppendVector(m_bools, other.m_bools);
    m_rows = base + other.m_rows;
    // When base is a multiple of 64, the other's words line up and are just joined. Otherwise each
    // set bit is moved by base: with base 70, the other's row 3 becomes row 73, which is bit 9 of
    // word 1.
    if ((base & 63) == 0) {
        AppendVector(m_nulls, other.m_nulls);
    } else {
        m_nulls.resize((m_rows + 63) / 64, 0);
        for (size_t w = 0; w < other.m_nulls.size(); ++w) {
            uint64_t word = other.m_nulls[w];
            while (word != 0) {
                // Finds the lowest set bit, and the next line clears it, so the loop visits only
                // the null rows.
                const int bit = __builtin_ctzll(word);
                word &= word - 1;
                const size_t row = base + w * 64 + size_t(bit);
                m_nulls[row >> 6] |= uint64_t(1) << (row & 63);
            }
        }
    }
    // The source is left empty, so it can be reused.
    other.Clear();
}

TmtbColumnView TmtbColumn::View() const {
    TmtbColumnView v;
    v.type = m_type;
    v.kind = m_kind;
    v.rowCount = m_rows;
    v.decimalScale = m_scale;
    v.dictionary = &m_dictionary;
    // Only the span of the column's kind holds the rows.
    const auto span = [&](const auto& own, bool ofKind) {
        using T = typename std::remove_cvref_t<decltype(own)>::value_type;
        return std::span<const T>(Values(own), ofKind ? m_rows : 0);
    };
    v.codes = span(m_codes, m_kind == pkText);
    v.int32s = span(m_int32s, m_kind == pkInt32);
    v.int64s = span(m_int64s, m_kind == pkInt64);
    v.doubles = span(m_doubles, m_kind == pkDouble);
    v.bools = span(m_bools, m_kind == pkBool);
    v.nullWords = std::span<const uint64_t>(NullWords(), (m_rows + 63) / 64);
    return v;
}

void TmtbColumn::Borrow(size_t rows, const void* values, const uint64_t* nullWords,
                        std::shared_ptr<const void> keeper) {
    // Clear also drops the dictionary, so the caller supplies text codes that fit the dictionary
    // set up afterwards. The keeper holds the lent memory for as long as it is used.
    Clear();
    m_rows = rows;
    m_lentValues = values;
    m_lentNulls = nullWords;
    m_keeper = std::move(keeper);
}

// Copies the rows of the column's kind and its null words out of the lent memory, then lets go of
// the lent pointers and the keeper.
void TmtbColumn::TakeOwnership() {
    const auto copy = [&](auto& own) {
        using T = typename std::remove_cvref_t<decltype(own)>::value_type;
        const T* lent = static_cast<const T*>(m_lentValues);
        own.assign(lent, lent + m_rows);
    };
    switch (m_kind) {
    case pkText:
        copy(m_codes);
        break;
    case pkInt32:
        copy(m_int32s);
        break;
    case pkInt64:
        copy(m_int64s);
        break;
    case pkDouble:
        copy(m_doubles);
        break;
    case pkBool:
        copy(m_bools);
        break;
    }
    m_nulls.assign(m_lentNulls, m_lentNulls + (m_rows + 63) / 64);
    m_keeper = nullptr;
    m_lentValues = nullptr;
    m_lentNulls = nullptr;
}

size_t TmtbColumn::MemoryBytes() const {
    // Counts allocated capacity rather than rows in use, at one byte per stored bool.
    return m_codes.capacity() * 4 + m_int32s.capacity() * 4 + m_int64s.capacity() * 8 +
           m_doubles.capacity() * 8 + m_bools.capacity() + m_nulls.capacity() * 8 +
           m_dictionary.MemoryBytes();
}

} // namespace orv::memtable
