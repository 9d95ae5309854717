#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Field types, field kinds and the physical column kinds that store them.
namespace orv::memtable {

// Names of fields and indexes and the fixed words of the file format compare without regard
// to ASCII letter case.
bool EqualsNoCase(std::string_view a, std::string_view b);

// Ordinals are the ones cube files and error messages use; never renumber.
enum class TmtbFieldType : int {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftBytes = 12,
    ftVarBytes = 13,
    ftAutoInc = 14,
    ftBlob = 15,
    ftMemo = 16,
    ftGraphic = 17,
    ftFmtMemo = 18,
    ftParadoxOle = 19,
    ftDBaseOle = 20,
    ftTypedBinary = 21,
    ftCursor = 22,
    ftFixedChar = 23,
    ftWideString = 24,
    ftLargeint = 25,
    ftADT = 26,
    ftArray = 27,
    ftReference = 28,
    ftDataSet = 29,
    ftOraBlob = 30,
    ftOraClob = 31,
    ftVariant = 32,
    ftInterface = 33,
    ftIDispatch = 34,
    ftGuid = 35,
    ftTimeStamp = 36,
    ftFMTBcd = 37,
};

enum class TmtbFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

// How a column holds its values in memory (see TmtbColumnView.h for the mapping).
enum class TmtbPhysicalKind { pkText, pkInt32, pkInt64, pkDouble, pkBool };

// The type name written in definition lines ("String", "SmallInt", ...).
std::string_view FieldTypeName(TmtbFieldType type);
// Exact (letter case significant) reverse of FieldTypeName.
std::optional<TmtbFieldType> FieldTypeFromName(std::string_view name);

std::string_view FieldKindName(TmtbFieldKind kind);
// Unrecognised names give fkData.
TmtbFieldKind FieldKindFromName(std::string_view name);

// Types a table can hold; every other type is refused when the table opens.
bool IsAcceptedType(TmtbFieldType type);
// Values are text (escaped in files) / raw bytes (six-bit encoded in files).
bool IsTextType(TmtbFieldType type);
bool IsBinaryType(TmtbFieldType type);
// Blob and memo types: stored at any length, never cut to the field size.
bool IsBlobType(TmtbFieldType type);
// Byte strings, blobs and memos cannot be part of an index key.
bool IsIndexableType(TmtbFieldType type);
TmtbPhysicalKind PhysicalKindOf(TmtbFieldType type);

// Decimal places kept by BCD (always 4) and FMTBcd (the field size, 0 to 18) values.
int DecimalScaleOf(TmtbFieldType type, int size);

// Display width of a field without an explicit width.
int DefaultDisplayWidth(TmtbFieldType type, int size, int precision);

} // namespace orv::memtable
