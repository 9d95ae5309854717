#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// Errors raised by the in-memory table and its stream formats. what() is the text the user
// sees.
namespace orv::memtable {

class EMemTableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A unique index would hold the same key twice.
class EMemTableDupKey : public EMemTableError {
public:
    using EMemTableError::EMemTableError;
};

// A reference to a record that no longer exists.
class EMemTableInvalidRecord : public EMemTableError {
public:
    using EMemTableError::EMemTableError;
};

// The table cannot go on (record counter overflow); close and reopen it.
class EMemTableFatalError : public EMemTableError {
public:
    using EMemTableError::EMemTableError;
};

// A malformed file. line is the 1-based line of the file where reading stopped (0 when
// not known); the message text does not change with it.
class EMemTableFormatError : public EMemTableError {
public:
    EMemTableFormatError(const std::string& message, long long line)
        : EMemTableError(message), m_line(line) {}
    long long Line() const { return m_line; }

private:
    long long m_line;
};

namespace msg {
inline constexpr std::string_view kNoFields = "There must be at least one field";
inline constexpr std::string_view kTooManyFieldDefs =
    "Too many fielddefs. Please raise MTB_MAX_FIELDS value.";
inline constexpr std::string_view kDuplicateIndexValue =
    "Duplicate index value. Operation aborted.";
inline constexpr std::string_view kMissingIndexFields = "Missing Name or FieldNames in IndexDef!";
inline constexpr std::string_view kInvalidLocale = "Invalid locale.";
inline constexpr std::string_view kNotInEditMode = "Dataset is not in edit mode.";
inline constexpr std::string_view kInvalidDimensionCount =
    "Values variant array has invalid dimension count";
inline constexpr std::string_view kMoreFieldsThanValues = "More fields than values";
inline constexpr std::string_view kNoFormat = "No format specified.";
inline constexpr std::string_view kBookmarkOverflow =
    "Bookmark counter is out of range. Please close and reopen table.";
inline constexpr std::string_view kDatasetClosed =
    "Cannot perform this operation on a closed dataset";
inline constexpr std::string_view kNoFieldCount = "Couldnt determine field count for load.";
inline constexpr std::string_view kDeltasBinaryOnly =
    "Saving deltas is supported only in binary format.";

std::string UnsupportedDataType(std::string_view fieldName, std::string_view displayName,
                                int typeOrdinal);
std::string CantIndexOnField(std::string_view displayName);
std::string FieldIsReadOnly(std::string_view displayName);
std::string FieldNotFound(std::string_view tableName, std::string_view fieldName);
std::string UnknownFieldType(std::string_view typeName, std::string_view line);
} // namespace msg

} // namespace orv::memtable
