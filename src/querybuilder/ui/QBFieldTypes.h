#pragma once

#include "memtable/TmtbTypes.h"
#include "querybuilder/TQBFunctionDef.h"

#include <QString>
#include <string>
#include <vector>

// Field data types as the canvas sees them: the data-access layer's types, the groups a link
// drag compares, the names shown after a field, and the column lists windows are filled from.
namespace orv::qb::ui {

using TQBFieldType = memtable::TmtbFieldType;

bool IsIntegerGroup(TQBFieldType type);
bool IsFloatGroup(TQBFieldType type);
bool IsStringGroup(TQBFieldType type);
bool IsDateGroup(TQBFieldType type);
// Whether a link may join a field of type source to one of type target: both in the integer,
// float or string group, or, for a source in none of them, the same type.
bool AreLinkCompatible(TQBFieldType source, TQBFieldType target);
// The name shown after a field name ("Integer", "String", ...); empty for the newest types.
QString FieldTypeDisplayName(TQBFieldType type);
inline std::uint8_t ModelDataType(TQBFieldType type) {
    return static_cast<std::uint8_t>(type);
}
inline TQBFieldType FromModelDataType(std::uint8_t type) {
    return type <= static_cast<std::uint8_t>(TQBFieldType::ftFMTBcd)
               ? static_cast<TQBFieldType>(type)
               : TQBFieldType::ftUnknown;
}

// One column of a table or procedure result, as the window lists it.
struct TQBFieldInfo {
    std::string Name;
    TQBFieldType DataType = TQBFieldType::ftUnknown;
};
// The columns a window is filled from, in the source's order.
using TQBFieldSource = std::vector<TQBFieldInfo>;

enum class TQBParamDirection { qpdInput, qpdOutput, qpdInputOutput, qpdResult };

// One parameter of a stored procedure. An unassigned Value (monostate) means no value was
// given; nullptr is an explicit NULL.
struct TQBProcParam {
    std::string Name;
    TQBFieldType DataType = TQBFieldType::ftUnknown;
    TQBParamDirection Direction = TQBParamDirection::qpdInput;
    TQBValue Value;
};
using TQBProcParams = std::vector<TQBProcParam>;

} // namespace orv::qb::ui
