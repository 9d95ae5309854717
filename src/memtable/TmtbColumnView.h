#pragma once

#include "memtable/TmtbDictionary.h"
#include "memtable/TmtbTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Read-only, zero-copy access to one field's values, for engines that scan whole columns
// (the pivot engine, exports, the CSV writer).
//
// Contract:
// - A view is taken with TnbmtMemTable::Column(fieldIndex). Taking it first settles the
//   table's pending deletions and insert positions, so that row r of every view is the
//   r-th record of the table's row order (the order records were placed in, deleted
//   records gone), and every span holds exactly RecordCount() rows (filter not applied).
// - A view stays valid until the table is changed (insert, post, delete, load, empty,
//   close) or another view is taken after such a change. Views taken one after another
//   without changes in between are all valid together.
// - Null bitmap: bit (r % 64) of word r / 64 is SET when row r is NULL. The value slot of a
//   null row holds no particular value: always check the bitmap. (Every text code, null
//   rows included, is below max(dictionary->Size(), 1), so code-indexed arrays of that
//   size are safe to read for any row.) Bits past the last row are 0.
// - Physical kinds:
//     pkText   codes + dictionary: String, FixedChar, Guid, WideString, Memo, FmtMemo,
//              HugeClob (UTF-8 text) and Bytes, VarBytes, Blob, Graphic, ParadoxOle,
//              dBaseOle, TypedBinary, HugeBlob (raw bytes).
//     pkInt32  SmallInt, Word, Integer, AutoInc; Date as days since 30 Dec 1899 (day 0);
//              Time as milliseconds since midnight.
//     pkInt64  LargeInt; BCD and FMTBcd as a decimal mantissa (value = mantissa /
//              10^decimalScale); DateTime and SQLTimeStamp as milliseconds since
//              30 Dec 1899 00:00.
//     pkDouble Float, Currency.
//     pkBool   Boolean, one byte per row holding 0 or 1.
//   Only the span of the column's kind is filled; the others are empty.
namespace orv::memtable {

struct TmtbColumnView {
    TmtbFieldType type = TmtbFieldType::ftUnknown;
    TmtbPhysicalKind kind = TmtbPhysicalKind::pkInt32;
    size_t rowCount = 0;
    int decimalScale = 0; // BCD / FMTBcd only

    std::span<const uint32_t> codes;
    const TmtbDictionary* dictionary = nullptr;
    std::span<const int32_t> int32s;
    std::span<const int64_t> int64s;
    std::span<const double> doubles;
    std::span<const uint8_t> bools;
    std::span<const uint64_t> nullWords;

    bool IsNull(size_t row) const { return (nullWords[row >> 6] >> (row & 63)) & 1u; }
};

} // namespace orv::memtable
