/*
 * Maps pivot summary kinds to the texts stored in the layout tables and back again, both ways
 * through one array indexed by the kind's value.
 */
#include "cube/CubeSummaryText.h"

#include "memtable/TnbmtMemTable.h"

#include <array>

namespace orv::cube {

namespace {

using pivot::TPivotSummaryKind;

// In the order of TPivotSummaryKind, which is also the order texts are matched in.
constexpr std::array<std::string_view, pivot::PivotSummaryKindCount> kSummaryTexts = {
    "Count",    "Sum",          "Min", "Max", "Average", "Std Deviance", "Std Deviance pop.",
    "Variance", "Variance Pop."};

} // namespace

std::string_view SummaryTypeToText(TPivotSummaryKind kind) {
    // The kind's value is used directly as the index, so it must be below PivotSummaryKindCount.
    return kSummaryTexts[static_cast<std::size_t>(kind)];
}

TPivotSummaryKind SummaryKindFromText(std::string_view text) {
    // The scan runs in kind order and the first exact match wins, so "sum" in lower case matches
    // nothing and falls back to count.
    for (std::size_t i = 0; i < kSummaryTexts.size(); ++i)
        if (kSummaryTexts[i] == text)
            return static_cast<TPivotSummaryKind>(i);
    return TPivotSummaryKind::pskCount;
}

TPivotSummaryKind SummaryTypeFromText(memtable::TnbmtMemTable& table) {
    return SummaryKindFromText(table.FieldByName("SummaryType").AsString());
}

} // namespace orv::cube
