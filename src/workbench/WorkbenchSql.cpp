/*
 * Builds the small SQL texts the workbench writes itself and maps Firebird column descriptions to
 * the builder's field types. Every function here is stateless.
 */
#include "workbench/WorkbenchSql.h"

#include "firebird/TFbValue.h"

#include <algorithm>

namespace orv::workbench {

std::string QuoteObjectName(const std::string& name, int dialect) {
    // Dialect 1 and below return the name unchanged. Above that, each inner double quote is
    // doubled inside enclosing quotes: my"col becomes "my""col".
    if (dialect <= 1)
        return name;
    std::string quoted = "\"";
    for (char ch : name) {
        quoted += ch;
        if (ch == '"')
            quoted += '"';
    }
    quoted += '"';
    return quoted;
}

std::string FieldListStatement(const std::string& quotedName) {
    // WHERE 0 = 1 can match no row, so the statement yields the columns with an empty result.
    return "SELECT * FROM " + quotedName + " WHERE 0 = 1";
}

TTokenSelection TokenSelection(int scannerPosition, int tokenLength, int textLength) {
    const int length = std::max(tokenLength, 0);
    // Example: scanner position 11 after a 4-byte token gives start 11 - 4 - 1 = 6 and length 4.
    // The start is clamped to 0 to textLength, and the length is cut to what remains, so the
    // selection stays inside the text.
    const int start = std::clamp(scannerPosition - length - 1, 0, std::max(textLength, 0));
    return {start, std::min(length, textLength - start)};
}

qb::ui::TQBFieldType BuilderFieldType(const fb::TFbColumn& column) {
    using fb::TFbType;
    using enum memtable::TmtbFieldType;
    // A negative scale marks a scaled integer, shown by the builder as ftFMTBcd whatever its
    // storage size.
    const bool scaled = column.scale < 0;
    switch (column.type) {
    case TFbType::fbtChar:
        // Character set 1 turns CHAR and VARCHAR into the byte types; blob subtype 1 likewise
        // selects ftMemo.
        return column.charset == 1 ? ftBytes : ftFixedChar;
    case TFbType::fbtVarChar:
        return column.charset == 1 ? ftVarBytes : ftString;
    case TFbType::fbtSmallInt:
        return scaled ? ftFMTBcd : ftSmallint;
    case TFbType::fbtInteger:
        return scaled ? ftFMTBcd : ftInteger;
    case TFbType::fbtBigInt:
        return scaled ? ftFMTBcd : ftLargeint;
    case TFbType::fbtFloat:
    case TFbType::fbtDouble:
        return ftFloat;
    case TFbType::fbtDate:
        return ftDate;
    case TFbType::fbtTime:
        return ftTime;
    case TFbType::fbtTimestamp:
        return ftDateTime;
    case TFbType::fbtBlob:
        return column.subType == 1 ? ftMemo : ftBlob;
    case TFbType::fbtBoolean:
        return ftBoolean;
    // fbtOther, and any value outside the listed cases, ends at ftUnknown.
    case TFbType::fbtOther:
        break;
    }
    return ftUnknown;
}

} // namespace orv::workbench
