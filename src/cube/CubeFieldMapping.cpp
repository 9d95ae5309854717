/*
 * Builds the memtable field definition for one Firebird result column by switching on its storage
 * type. Integers with a negative scale become BCD with the column's decimals. Text in the octets
 * character set becomes bytes, and blobs of sub-type 1 become memo. A type the mapping does not
 * cover throws ECubeError.
 */
#include "cube/CubeFieldMapping.h"

#include "cube/CubeTexts.h"
#include "cube/ECubeError.h"

namespace orv::cube {

namespace {

using fb::TFbType;
using memtable::TmtbFieldType;

constexpr int kOctetsCharset = 1;

// Digits a scaled integer of that storage can hold; only the display width depends on it.
int PrecisionOfStorage(TFbType type) {
    switch (type) {
    case TFbType::fbtSmallInt:
        return 4;
    case TFbType::fbtInteger:
        return 9;
    default:
        return 18;
    }
}

} // namespace

memtable::TmtbFieldDef CubeFieldDefOf(const fb::TFbColumn& column) {
    memtable::TmtbFieldDef def;
    def.name = column.name;
    // Only the low byte of the charset is compared with the octets id, so bits above it do not
    // matter.
    const bool octets = (column.charset & 0xFF) == kOctetsCharset;
    switch (column.type) {
    case TFbType::fbtSmallInt:
    case TFbType::fbtInteger:
    case TFbType::fbtBigInt:
        // A negative scale counts decimals. For example, NUMERIC(9,2) stored as INTEGER has scale
        // -2, which gives an FMTBcd of size 2 and precision 9.
        if (column.scale < 0) {
            // The scaled integer itself is the mantissa: exact, with the column's decimals.
            def.type = TmtbFieldType::ftFMTBcd;
            def.size = -column.scale;
            def.precision = PrecisionOfStorage(column.type);
        } else {
            // A scale of zero or more keeps the plain integer type of the same width.
            def.type = column.type == TFbType::fbtSmallInt  ? TmtbFieldType::ftSmallint
                       : column.type == TFbType::fbtInteger ? TmtbFieldType::ftInteger
                                                            : TmtbFieldType::ftLargeint;
        }
        break;
    case TFbType::fbtFloat:
    case TFbType::fbtDouble:
        def.type = TmtbFieldType::ftFloat;
        break;
    case TFbType::fbtDate:
        def.type = TmtbFieldType::ftDate;
        break;
    case TFbType::fbtTime:
        def.type = TmtbFieldType::ftTime;
        break;
    case TFbType::fbtTimestamp:
        def.type = TmtbFieldType::ftDateTime;
        break;
    case TFbType::fbtChar:
        def.type = octets ? TmtbFieldType::ftBytes : TmtbFieldType::ftFixedChar;
        def.size = column.size;
        break;
    case TFbType::fbtVarChar:
        def.type = octets ? TmtbFieldType::ftVarBytes : TmtbFieldType::ftString;
        def.size = column.size;
        break;
    case TFbType::fbtBlob:
        // Only sub-type 1 becomes a memo; every other sub-type is kept as raw bytes.
        def.type = column.subType == 1 ? TmtbFieldType::ftMemo : TmtbFieldType::ftBlob;
        break;
    case TFbType::fbtBoolean:
        def.type = TmtbFieldType::ftBoolean;
        break;
    case TFbType::fbtOther:
        // The throw comes before any definition is returned, so the caller never receives a column
        // for such a type.
        throw ECubeError(UnsupportedColumnTypeText(column.name));
    }
    return def;
}

} // namespace orv::cube
