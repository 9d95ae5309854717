#pragma once

#include "pivot/PivotTypes.h"

#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace orv::pivot {

// The text under which a summary kind is stored in layout files and shown in dialogs.
const std::string& SummaryTypeToText(TPivotSummaryKind kind);

// Exact, case-sensitive match against the stored texts; any other text (also the empty
// text) reads as count, so that a damaged layout file still opens.
TPivotSummaryKind SummaryTypeFromText(std::string_view text);

// Like SummaryTypeFromText, but an unknown text is reported instead of read as count; for
// command lines, where a typo must not silently change the numbers.
std::optional<TPivotSummaryKind> FindSummaryType(std::string_view text);

// Which parts of an accumulator a summary kind reads. Aggregation keeps only the parts that
// some summary of a data field needs.
enum TPivotAccumulatorPart : unsigned {
    papCount = 0, // the non-null count is always kept
    papSum = 1u << 0,
    papSumSq = 1u << 1,
    papMinMax = 1u << 2,
};
unsigned AccumulatorPartsFor(TPivotSummaryKind kind);

// Running summary of the non-null values of one data field in one cell. The squares are
// taken around a per-field shift (a value of the column) so that the variance of large,
// close values does not vanish in cancellation.
struct TPivotAccumulator {
    double count = 0;
    double sum = 0;
    double sumSq = 0;
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();

    void Add(double value, double shift) {
        count += 1;
        sum += value;
        const double d = value - shift;
        sumSq += d * d;
        if (value < min)
            min = value;
        if (value > max)
            max = value;
    }
    void Merge(const TPivotAccumulator& other) {
        count += other.count;
        sum += other.sum;
        sumSq += other.sumSq;
        if (other.min < min)
            min = other.min;
        if (other.max > max)
            max = other.max;
    }
};

// The summary of a cell; empty when the kind has no value for it (no non-null values, or
// a sample deviation/variance of fewer than two values). Count is never empty.
std::optional<double> EvaluateSummary(TPivotSummaryKind kind, const TPivotAccumulator& acc,
                                      double shift);

// A summary rounded to about 12 significant digits, for ordering groups: summaries that are
// equal in exact arithmetic but were reached by different roundings (variances, averages)
// then compare equal and keep value order.
double SortableSummary(double value);

} // namespace orv::pivot
