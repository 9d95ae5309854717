/*
 * Sorts the data-access layer's field types into integer, float, string and date groups, and
 * builds the canvas's link check and type captions on those groups. AreLinkCompatible lets any two
 * members of one numeric or string group join, for example ftSmallint with ftLargeint or ftFloat
 * with ftCurrency. Every other type, date types included, joins only its own type, so ftDate to
 * ftDateTime is refused. FieldTypeDisplayName checks the groups before its switch, so grouped
 * types share one caption.
 */
#include "querybuilder/ui/QBFieldTypes.h"

#include <array>

namespace orv::qb::ui {

using enum memtable::TmtbFieldType;

bool IsIntegerGroup(TQBFieldType type) {
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc ||
           type == ftLargeint;
}

bool IsFloatGroup(TQBFieldType type) {
    return type == ftFloat || type == ftCurrency;
}

bool IsStringGroup(TQBFieldType type) {
    return type == ftString || type == ftMemo || type == ftFmtMemo || type == ftFixedChar ||
           type == ftWideString;
}

bool IsDateGroup(TQBFieldType type) {
    return type == ftDate || type == ftTime || type == ftDateTime;
}

// The date group is not asked here: a source of ftDate matches only a target of ftDate.
bool AreLinkCompatible(TQBFieldType source, TQBFieldType target) {
    if (IsIntegerGroup(source))
        return IsIntegerGroup(target);
    if (IsFloatGroup(source))
        return IsFloatGroup(target);
    if (IsStringGroup(source))
        return IsStringGroup(target);
    // Covers ftBoolean, ftBCD, the date types and the rest; ftUnknown links only to ftUnknown.
    return source == target;
}

QString FieldTypeDisplayName(TQBFieldType type) {
    // Groups come first, so ftCurrency shows "Float" and ftWideString shows "String". ftUnknown is
    // shown as "String" too.
    if (IsFloatGroup(type))
        return QStringLiteral("Float");
    if (IsIntegerGroup(type))
        return QStringLiteral("Integer");
    if (IsStringGroup(type) || type == ftUnknown)
        return QStringLiteral("String");
    switch (type) {
    case ftBoolean:
        return QStringLiteral("Boolean");
    case ftBCD:
        return QStringLiteral("BCD");
    case ftDate:
        return QStringLiteral("Date");
    case ftTime:
        return QStringLiteral("Time");
    case ftDateTime:
        return QStringLiteral("DateTime");
    case ftBytes:
        return QStringLiteral("Bytes");
    case ftVarBytes:
        return QStringLiteral("VarBytes");
    case ftBlob:
        return QStringLiteral("Blob");
    case ftGraphic:
        return QStringLiteral("Graphic");
    case ftParadoxOle:
        return QStringLiteral("ParadoxOle");
    case ftDBaseOle:
        return QStringLiteral("DBaseOle");
    case ftTypedBinary:
        return QStringLiteral("Typed binary");
    case ftCursor:
        return QStringLiteral("Cursor");
    case ftADT:
        return QStringLiteral("ADT");
    case ftArray:
        return QStringLiteral("Array");
    case ftReference:
        return QStringLiteral("Reference");
    case ftDataSet:
        return QStringLiteral("Data set");
    case ftOraBlob:
        return QStringLiteral("Ora blob");
    case ftOraClob:
        return QStringLiteral("Ora clob");
    case ftVariant:
        return QStringLiteral("Variant");
    case ftInterface:
        return QStringLiteral("Interface");
    case ftIDispatch:
        return QStringLiteral("IDispatch");
    case ftGuid:
        return QStringLiteral("Guid");
    // Any type not named above, ftFMTBcd among them, gets an empty caption.
    default:
        return {};
    }
}

} // namespace orv::qb::ui
