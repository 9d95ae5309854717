/*
 * Maps field types and kinds to and from their written names and answers what each type allows:
 * whether a table takes it, how its values are stored, whether it can be indexed, its decimal
 * scale and its default display width. The name tables are indexed by enum ordinal, so their order
 * must follow the enums.
 */
#include "memtable/TmtbTypes.h"

#include <algorithm>
#include <array>

namespace orv::memtable {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Different lengths cannot match, so no letter is folded.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Only ASCII a to z fold (minus 32 gives the capital); any other byte, each byte of a
        // multi-byte UTF-8 letter included, must match exactly.
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

namespace {

// Entry i names ordinal i. Some names differ from the enumerator spelling: ftOraBlob is
// "HugeBlob", ftIDispatch is "Dispatch", ftFMTBcd is "FMTBcdField".
constexpr std::array<std::string_view, 38> kTypeNames = {
    "Unknown",     "String",       "SmallInt",   "Integer",    "Word",     "Boolean",    "Float",
    "Currency",    "BCD",          "Date",       "Time",       "DateTime", "Bytes",      "VarBytes",
    "AutoInc",     "Blob",         "Memo",       "Graphic",    "FmtMemo",  "ParadoxOle", "dBaseOle",
    "TypedBinary", "Cursor",       "FixedChar",  "WideString", "LargeInt", "ADT",        "Array",
    "Reference",   "DataSet",      "HugeBlob",   "HugeClob",   "Variant",  "Interface",  "Dispatch",
    "Guid",        "SQLTimeStamp", "FMTBcdField"};

constexpr std::array<std::string_view, 5> kKindNames = {"Data", "Calculated", "Lookup",
                                                        "InternalCalc", "Aggregate"};

using enum TmtbFieldType;

} // namespace

std::string_view FieldTypeName(TmtbFieldType type) {
    const auto ordinal = static_cast<size_t>(type);
    // Ordinals outside the table read as "Unknown".
    return ordinal < kTypeNames.size() ? kTypeNames[ordinal] : kTypeNames[0];
}

std::optional<TmtbFieldType> FieldTypeFromName(std::string_view name) {
    const auto it = std::find(kTypeNames.begin(), kTypeNames.end(), name);
    if (it == kTypeNames.end())
        return std::nullopt;
    // The position found is the ordinal, so "Date" gives ftDate (9).
    return static_cast<TmtbFieldType>(it - kTypeNames.begin());
}

std::string_view FieldKindName(TmtbFieldKind kind) {
    return kKindNames[static_cast<size_t>(kind)];
}

TmtbFieldKind FieldKindFromName(std::string_view name) {
    const auto it = std::find(kKindNames.begin(), kKindNames.end(), name);
    // Matching is exact, so "data" also falls back to fkData.
    return it == kKindNames.end() ? TmtbFieldKind::fkData
                                  : static_cast<TmtbFieldKind>(it - kKindNames.begin());
}

bool IsTextType(TmtbFieldType type) {
    switch (type) {
    case ftString:
    case ftMemo:
    case ftFmtMemo:
    case ftFixedChar:
    case ftWideString:
    case ftOraClob:
    case ftGuid:
        return true;
    default:
        return false;
    }
}

bool IsBinaryType(TmtbFieldType type) {
    switch (type) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
        return true;
    default:
        return false;
    }
}

bool IsBlobType(TmtbFieldType type) {
    switch (type) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
        return true;
    default:
        return false;
    }
}

bool IsAcceptedType(TmtbFieldType type) {
    switch (type) {
    case ftUnknown:
    case ftCursor:
    case ftADT:
    case ftArray:
    case ftReference:
    case ftDataSet:
    case ftVariant:
    case ftInterface:
    case ftIDispatch:
        return false;
    default:
        // The range check also refuses values cast from ints outside the enum, such as 38 or -1.
        return static_cast<int>(type) >= 0 && static_cast<int>(type) <= 37;
    }
}

bool IsIndexableType(TmtbFieldType type) {
    // Memo types count as blobs, so they are refused even though they hold text.
    return IsAcceptedType(type) && !IsBinaryType(type) && !IsBlobType(type);
}

TmtbPhysicalKind PhysicalKindOf(TmtbFieldType type) {
    // Text and binary types, blobs and ftGuid included, are all stored as strings.
    if (IsTextType(type) || IsBinaryType(type))
        return TmtbPhysicalKind::pkText;
    switch (type) {
    case ftLargeint:
    case ftBCD:
    case ftFMTBcd:
    case ftDateTime:
    case ftTimeStamp:
        return TmtbPhysicalKind::pkInt64;
    case ftFloat:
    case ftCurrency:
        return TmtbPhysicalKind::pkDouble;
    case ftBoolean:
        return TmtbPhysicalKind::pkBool;
    default:
        // Every other type, ftDate, ftTime, ftWord and ftAutoInc included, is stored in 32 bits.
        return TmtbPhysicalKind::pkInt32;
    }
}

int DecimalScaleOf(TmtbFieldType type, int size) {
    if (type == ftBCD)
        return 4;
    // The size is clamped, so 25 gives 18 and -1 gives 0.
    if (type == ftFMTBcd)
        return std::clamp(size, 0, 18);
    return 0;
}

int DefaultDisplayWidth(TmtbFieldType type, int size, int precision) {
    switch (type) {
    case ftString:
    case ftFixedChar:
        return size;
    case ftLargeint:
        return 15;
    case ftBoolean:
        return 5; // the longer of "True" and "False"
    case ftDate:
    case ftTime:
        return 10;
    case ftDateTime:
        return 18;
    case ftBCD:
    case ftFMTBcd:
        // Precision 12 gives 13; precision 0 falls back to the general width of 10.
        return precision == 0 ? 10 : precision + 1;
    default:
        return 10;
    }
}

} // namespace orv::memtable
