/*
 * Builds the user-facing error texts whose wording depends on a field, table, type or CSV line;
 * each function only joins its arguments into a fixed sentence.
 */
#include "memtable/TmtbErrors.h"

namespace orv::memtable::msg {

std::string UnsupportedDataType(std::string_view fieldName, std::string_view displayName,
                                int typeOrdinal) {
    return "Fielddef " + std::string(fieldName) + " (" + std::string(displayName) + ")" +
           " Datatype " + std::to_string(typeOrdinal) + " not supported.";
}

std::string CantIndexOnField(std::string_view displayName) {
    return "Can't index on field " + std::string(displayName);
}

std::string FieldIsReadOnly(std::string_view displayName) {
    return "Field " + std::string(displayName) + " is read only";
}

std::string FieldNotFound(std::string_view tableName, std::string_view fieldName) {
    std::string text = "Field '" + std::string(fieldName) + "' not found";
    // An empty table name gives the bare text; otherwise the name is a prefix, e.g. "Orders: Field
    // 'Qty' not found".
    return tableName.empty() ? text : std::string(tableName) + ": " + text;
}

std::string UnknownFieldType(std::string_view typeName, std::string_view line) {
    return "Unknown field type (" + std::string(typeName) + ") in CSV file. (" + std::string(line) +
           ")";
}

} // namespace orv::memtable::msg
