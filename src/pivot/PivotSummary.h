#pragma once

#include "pivot/PivotTypes.h"

#include <cstddef>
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

// Sums that lose nothing: with a split constant, a number v is added to a sum as two exact
// parts, its high part h = (split + v) - split, a multiple of a power of two that the
// constant fixes, and the rest v - h, a few bits below it. With the constant a power of two
// above twice the largest total the rows can reach, every sum of high parts is exact, in any
// order and grouping (cells, totals, threads), and the rests are too small for their own
// roundings to reach the figures shown: millions of amounts with cents add up to the cent.
// 0 when no split is needed (integers whose sums stay below 2^53) or none can help (a
// non-finite magnitude, whose sums are not finite either). `magnitude` is the largest |v|.
double SumSplit(double magnitude, std::size_t rows, bool integers);

// Running summary of the non-null values of one data field in one cell, in the column's
// stored units (the mantissas of fixed-point numbers, see TPivotDataSlot::divisor). The
// squares are taken around a per-field shift (a value of the column) so that the variance of
// large, close values does not vanish in cancellation. A sum is `sum + sumError`: the high
// parts and the rests of split numbers (SumSplit); both merge by plain addition.
struct TPivotAccumulator {
    double count = 0;
    double sum = 0;
    double sumError = 0;
    double sumSq = 0;
    double sumSqError = 0;
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();

    void Merge(const TPivotAccumulator& other) {
        count += other.count;
        sum += other.sum;
        sumError += other.sumError;
        sumSq += other.sumSq;
        sumSqError += other.sumSqError;
        if (other.min < min)
            min = other.min;
        if (other.max > max)
            max = other.max;
    }
};

// The summary of a cell, in the column's values (stored units divided by `divisor`): the
// nearest double to the exact result for sums and averages of stored numbers, and as close
// for variances as the squares of the stored numbers allow. Empty when the kind has no value
// for the cell (no non-null values, or a sample deviation/variance of fewer than two
// values). Count is never empty.
std::optional<double> EvaluateSummary(TPivotSummaryKind kind, const TPivotAccumulator& acc,
                                      double shift, double divisor = 1);

// A summary rounded to about 12 significant digits, for ordering groups: summaries that are
// equal in exact arithmetic but were reached by different roundings (variances, averages)
// then compare equal and keep value order.
double SortableSummary(double value);

} // namespace orv::pivot
