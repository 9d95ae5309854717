#pragma once

#include "memtable/TmtbTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// Field and index definitions of a table, and the option sets used with them.
namespace orv::memtable {

struct TmtbFieldDef {
    std::string name;
    TmtbFieldType type = TmtbFieldType::ftString;
    int size = 0; // characters for text, bytes for byte strings, decimals for BCD
    bool required = false;
    int precision = 0; // BCD / FMTBcd digits; only affects the default display width
};

using TmtbFieldDefs = std::vector<TmtbFieldDef>;

enum TmtbIndexOption : uint32_t {
    ixPrimary = 1u << 0,
    ixUnique = 1u << 1,
    ixDescending = 1u << 2,
    ixCaseInsensitive = 1u << 3,
    ixNonMaintained = 1u << 4,
};
using TmtbIndexOptions = uint32_t;

struct TmtbIndexDef {
    std::string name;
    std::string fields; // field names separated by ";", each optionally "Name:CDNPL"
    TmtbIndexOptions options = 0;
};

using TmtbIndexDefs = std::vector<TmtbIndexDef>;

// Options of one key comparison.
enum TmtbCompareOption : uint32_t {
    mtcoDescending = 1u << 0,
    mtcoCaseInsensitive = 1u << 1,
    mtcoPartialKey = 1u << 2,
    mtcoIgnoreNullKey = 1u << 3,
    mtcoIgnoreLocale = 1u << 4,
    mtcoUnique = 1u << 5,
    mtcoNonMaintained = 1u << 6,
};
using TmtbCompareOptions = uint32_t;

enum TmtbLocateOption : uint32_t {
    loCaseInsensitive = 1u << 0,
    loPartialKey = 1u << 1,
};
using TmtbLocateOptions = uint32_t;

enum TmtbCopyOption : uint32_t {
    mtcpoStructure = 1u << 0,
    mtcpoProperties = 1u << 1,
    mtcpoFieldIndex = 1u << 2,
};
using TmtbCopyOptions = uint32_t;

enum class TmtbProgressCode {
    mtpcLoad,
    mtpcSave,
    mtpcEmpty,
    mtpcPack,
    mtpcCheckPoint,
    mtpcSearch,
    mtpcCopy,
    mtpcUpdate,
    mtpcSort
};
using TmtbProgressFlags = uint32_t; // bit (1 << ordinal of TmtbProgressCode)

constexpr TmtbProgressFlags ProgressFlag(TmtbProgressCode code) {
    return 1u << static_cast<unsigned>(code);
}

enum class TmtbDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

} // namespace orv::memtable
