#include "pivotgrid/TPivotFieldValues.h"

#include "pivot/TPivotDomain.h"
#include "pivot/TPivotError.h"

#include <QCoreApplication>
#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace orv::pivotgrid {

QString BlankValueLabel() {
    return QCoreApplication::translate("TPivotGrid", "(Blank)");
}

std::vector<TPivotFieldValue> ListFieldValues(const pivot::TPivotSource& source,
                                              const pivot::TPivotField& field,
                                              const pivot::TPivotNumberSymbols& symbols) {
    const int columnIndex = source.FindColumn(field.columnName);
    if (columnIndex < 0)
        throw pivot::TPivotError("Field not found: " + field.columnName);
    const pivot::TPivotColumn& column = source.columns[static_cast<std::size_t>(columnIndex)];
    const pivot::TPivotDomain domain(column, source.rowCount);

    // Ids of unused dictionary entries never reach the list: only what the rows hold counts.
    std::vector<std::uint8_t> occurs(domain.Cardinality(), 0);
    constexpr std::size_t chunk = 1 << 16;
    std::vector<std::uint32_t> ids(chunk);
    for (std::size_t begin = 0; begin < source.rowCount; begin += chunk) {
        const std::size_t count = std::min(chunk, source.rowCount - begin);
        domain.MapRows(column, begin, count, ids.data());
        for (std::size_t i = 0; i < count; ++i)
            occurs[ids[i]] = 1;
    }

    std::vector<std::uint8_t> allowed;
    if (field.shownValues) {
        allowed.assign(domain.Cardinality(), 0);
        // The domain finds a text by walking the dictionary; a filter that keeps most of a
        // large text field would make that quadratic, so texts are looked up here by hash.
        std::unordered_map<std::string_view, std::uint32_t> textIds;
        if (column.storage == pivot::TPivotStorage::pstCodes) {
            textIds.reserve(column.dictionarySize);
            for (std::uint32_t code = 0; code < column.dictionarySize; ++code)
                textIds.emplace(column.dictionaryEntry(code), code + 1);
        }
        for (const auto& value : *field.shownValues) {
            const auto* text = std::get_if<std::string>(&value);
            if (text && column.storage == pivot::TPivotStorage::pstCodes) {
                if (const auto it = textIds.find(*text); it != textIds.end())
                    allowed[it->second] = 1;
            } else if (const auto id = domain.FindId(value)) {
                allowed[*id] = 1;
            }
        }
    }

    std::vector<std::uint32_t> present;
    for (std::uint32_t id = 0; id < domain.Cardinality(); ++id)
        if (occurs[id])
            present.push_back(id);
    std::sort(present.begin(), present.end(),
              [&](std::uint32_t a, std::uint32_t b) { return domain.Rank(a) < domain.Rank(b); });

    const pivot::TPivotDisplayFormat format(field.displayFormat);
    std::vector<TPivotFieldValue> values;
    values.reserve(present.size());
    for (const std::uint32_t id : present) {
        TPivotFieldValue entry;
        entry.value = domain.Value(id);
        entry.label = id == pivot::TPivotDomain::NullId
                          ? BlankValueLabel()
                          : QString::fromStdString(domain.Label(id, format, symbols));
        entry.shown = allowed.empty() || allowed[id];
        values.push_back(std::move(entry));
    }
    return values;
}

} // namespace orv::pivotgrid
