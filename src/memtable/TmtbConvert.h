#pragma once

#include "memtable/TmtbTypes.h"
#include "memtable/TmtbValue.h"

#include <string>
#include <string_view>

// Conversions between the values callers hand to fields and the physical form columns
// store (see TmtbColumn.h). Failures raise EMemTableError with the type's conversion text.
namespace orv::memtable::convert {

// Text cut to the field's size (characters; bytes for byte strings) and, for the sized
// text types, at the first NUL.
std::string CutText(TmtbFieldType type, int size, std::string_view text);

TmtbVariant PhysicalFromText(TmtbFieldType type, int size, std::string_view text,
                             std::string_view fieldName);
TmtbVariant PhysicalFromVariant(TmtbFieldType type, int size, const TmtbVariant& value,
                                std::string_view fieldName);
TmtbVariant PublicFromPhysical(TmtbFieldType type, int size, const TmtbVariant& physical);
// The fixed text form of a physical value (files, AsString); empty for null.
std::string TextFromPhysical(TmtbFieldType type, int size, const TmtbVariant& physical);

} // namespace orv::memtable::convert
