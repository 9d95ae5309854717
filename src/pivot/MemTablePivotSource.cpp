/*
 * Builds the pivot engine's source over an in-memory table, with one column per field and the row
 * count taken from the stored records rather than the filtered view. All column views are taken
 * first, and each is then turned into a column: its value kind from the field type, a null bitmap
 * only when some bit is set, and storage chosen by the physical kind. Text columns become
 * dictionary codes with lookups bound to the table's dictionary. Time and date-time columns get
 * formatters that turn millisecond numbers into text, and decimal columns carry their scale.
 */
#include "pivot/MemTablePivotSource.h"

#include "memtable/TnbmtMemTable.h"
#include "pivot/TPivotDomain.h"

#include <algorithm>
#include <cstdio>

namespace orv::pivot {

namespace {

using memtable::TmtbFieldType;
using memtable::TmtbPhysicalKind;

// Milliseconds to "HH:MM:SS" with hours wrapped at 24 and fractions dropped; for example, 3723000
// gives 3723000 / 3600000 = 1, 3723000 / 60000 % 60 = 2 and 3723000 / 1000 % 60 = 3, so
// "01:02:03".
std::string TimeText(long long ms) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", ms / 3600000 % 24, ms / 60000 % 60,
                  ms / 1000 % 60);
    return buffer;
}

// Types not listed, including texts, map to the text kind.
TPivotValueKind KindOf(TmtbFieldType type) {
    switch (type) {
    case TmtbFieldType::ftSmallint:
    case TmtbFieldType::ftInteger:
    case TmtbFieldType::ftWord:
    case TmtbFieldType::ftAutoInc:
        return TPivotValueKind::pvkInteger;
    case TmtbFieldType::ftLargeint:
        return TPivotValueKind::pvkLargeInt;
    case TmtbFieldType::ftFloat:
    case TmtbFieldType::ftCurrency:
    case TmtbFieldType::ftBCD:
    case TmtbFieldType::ftFMTBcd:
        return TPivotValueKind::pvkFloat;
    case TmtbFieldType::ftBoolean:
        return TPivotValueKind::pvkBoolean;
    case TmtbFieldType::ftDate:
        return TPivotValueKind::pvkDate;
    case TmtbFieldType::ftTime:
        return TPivotValueKind::pvkTime;
    case TmtbFieldType::ftDateTime:
    case TmtbFieldType::ftTimeStamp:
        return TPivotValueKind::pvkDateTime;
    default:
        return TPivotValueKind::pvkText;
    }
}

} // namespace

TPivotSource MakePivotSource(memtable::TnbmtMemTable& table) {
    TPivotSource source;
    source.rowCount = table.StoredRecordCount();
    // Views taken one after another, with no change between, are valid together.
    std::vector<memtable::TmtbColumnView> views;
    for (int i = 0; i < table.FieldCount(); ++i)
        views.push_back(table.Column(i));
    for (int i = 0; i < table.FieldCount(); ++i) {
        const auto& view = views[static_cast<std::size_t>(i)];
        TPivotColumn column;
        column.name = table.Field(i).FieldName();
        column.kind = KindOf(view.type);
        // The table keeps a bitmap for every column; one without a set bit is left out, so
        // that the engine takes its paths for columns without nulls.
        if (std::any_of(view.nullWords.begin(), view.nullWords.end(),
                        [](std::uint64_t word) { return word != 0; }))
            column.nullBits = view.nullWords;
        // This is set even when no bitmap is attached.
        column.nullBitMeansNull = true;
        switch (view.kind) {
        case TmtbPhysicalKind::pkText: {
            column.storage = TPivotStorage::pstCodes;
            column.codes = view.codes;
            const memtable::TmtbDictionary* dictionary = view.dictionary;
            column.dictionarySize = dictionary ? dictionary->Size() : 0;
            column.dictionaryEntry = [dictionary](std::uint32_t code) {
                return dictionary->Text(code);
            };
            // findCode is only set when the view has a dictionary.
            if (dictionary)
                column.findCode = [dictionary](std::string_view text, std::uint32_t& code) {
                    return dictionary->Find(text, code);
                };
            break;
        }
        case TmtbPhysicalKind::pkInt32:
            column.storage = TPivotStorage::pstInt32;
            column.int32Values = view.int32s;
            // Times are int32 millisecond counts, shown as clock text.
            if (view.type == TmtbFieldType::ftTime)
                column.formatValue = [](double ms) { return TimeText(static_cast<long long>(ms)); };
            break;
        case TmtbPhysicalKind::pkInt64:
            column.storage = TPivotStorage::pstInt64;
            column.int64Values = view.int64s;
            if (view.type == TmtbFieldType::ftBCD || view.type == TmtbFieldType::ftFMTBcd) {
                // Decimals are scaled int64 values, and the engine gets the scale with them.
                column.decimalScale = view.decimalScale;
            } else if (column.kind == TPivotValueKind::pvkDateTime) {
                // Stored as milliseconds since the day count's origin.
                column.formatValue = [](double ms) {
                    // Dividing by 86400000 gives days; for example, 129600000 ms is 1.5 days.
                    return PivotDateText(TPivotValueKind::pvkDateTime, ms / 86400000.0);
                };
            }
            break;
        case TmtbPhysicalKind::pkDouble:
            column.storage = TPivotStorage::pstDouble;
            column.doubleValues = view.doubles;
            break;
        case TmtbPhysicalKind::pkBool:
            column.storage = TPivotStorage::pstUInt8;
            column.uint8Values = view.bools;
            break;
        }
        source.columns.push_back(std::move(column));
    }
    return source;
}

} // namespace orv::pivot
