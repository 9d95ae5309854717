/*
 * Turns the engine's value domain for a field's column into the filter popup's list. Each
 * occurring group id becomes one entry with its value, its label and whether the field's current
 * value filter lets it through.
 */
#include "pivotgrid/TPivotFieldValues.h"

#include "pivot/TPivotDomain.h"

#include <QCoreApplication>

namespace orv::pivotgrid {

QString BlankValueLabel() {
    return QCoreApplication::translate("TPivotGrid", "(Blank)");
}

std::vector<TPivotFieldValue> ListFieldValues(pivot::TPivotEngine& engine,
                                              const pivot::TPivotField& field) {
    const std::shared_ptr<const pivot::TPivotDomain> domain = engine.ValueDomain(field.columnName);

    // Left empty when the field has no filter, which marks every value as shown. Otherwise it
    // holds one flag per domain id, and filter values the domain does not know are skipped.
    std::vector<std::uint8_t> allowed;
    if (field.shownValues) {
        allowed.assign(domain->Cardinality(), 0);
        for (const auto& value : *field.shownValues)
            if (const auto id = domain->FindId(value))
                allowed[*id] = 1;
    }

    const std::vector<std::uint32_t> present = domain->OccurringIds();
    std::vector<TPivotFieldValue> values;
    values.reserve(present.size());
    for (const std::uint32_t id : present) {
        TPivotFieldValue entry;
        entry.value = domain->Value(id);
        // The null group gets the translated "(Blank)" label instead of a label from the domain.
        entry.label = id == pivot::TPivotDomain::NullId
                          ? BlankValueLabel()
                          : QString::fromStdString(domain->Label(id, engine.NumberSymbols()));
        entry.shown = allowed.empty() || allowed[id];
        values.push_back(std::move(entry));
    }
    return values;
}

} // namespace orv::pivotgrid
