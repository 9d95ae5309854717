#include "pivot/PivotSummary.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace orv::pivot {

namespace {

const std::array<std::string, PivotSummaryKindCount>& SummaryTexts() {
    static const std::array<std::string, PivotSummaryKindCount> texts = {
        "Count",    "Sum",           "Min", "Max", "Average", "Std Deviance", "Std Deviance pop.",
        "Variance", "Variance Pop.",
    };
    return texts;
}

} // namespace

const std::string& SummaryTypeToText(TPivotSummaryKind kind) {
    return SummaryTexts()[static_cast<std::size_t>(kind)];
}

std::optional<TPivotSummaryKind> FindSummaryType(std::string_view text) {
    const auto& texts = SummaryTexts();
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == text)
            return static_cast<TPivotSummaryKind>(i);
    return std::nullopt;
}

TPivotSummaryKind SummaryTypeFromText(std::string_view text) {
    return FindSummaryType(text).value_or(TPivotSummaryKind::pskCount);
}

unsigned AccumulatorPartsFor(TPivotSummaryKind kind) {
    switch (kind) {
    case TPivotSummaryKind::pskCount:
        return papCount;
    case TPivotSummaryKind::pskSum:
    case TPivotSummaryKind::pskAverage:
        return papSum;
    case TPivotSummaryKind::pskMin:
    case TPivotSummaryKind::pskMax:
        return papMinMax;
    case TPivotSummaryKind::pskStdDev:
    case TPivotSummaryKind::pskStdDevPop:
    case TPivotSummaryKind::pskVariance:
    case TPivotSummaryKind::pskVariancePop:
        return papSum | papSumSq;
    }
    return papCount;
}

double SortableSummary(double value) {
    if (value == 0 || !std::isfinite(value))
        return value;
    // Rounds the 52 fraction bits to 40, half away from zero, on the bit pattern (a carry
    // into the exponent is right): the same as scaling by 2^(40 - exponent), rounding and
    // scaling back, without the library calls, for the many groups a sort evaluates.
    constexpr int Dropped = 52 - 40;
    auto bits = std::bit_cast<std::uint64_t>(value);
    bits = (bits + (std::uint64_t{1} << (Dropped - 1))) & ~((std::uint64_t{1} << Dropped) - 1);
    return std::bit_cast<double>(bits);
}

std::optional<double> EvaluateSummary(TPivotSummaryKind kind, const TPivotAccumulator& acc,
                                      double shift) {
    const double n = acc.count;
    if (kind == TPivotSummaryKind::pskCount)
        return n;
    if (n == 0)
        return std::nullopt;
    auto squaredDeviations = [&] {
        // Sum of (x - mean)^2 from the shifted sums; rounding may leave a tiny negative.
        const double centred = acc.sum - n * shift;
        const double m2 = acc.sumSq - centred * centred / n;
        return m2 > 0 ? m2 : 0.0;
    };
    switch (kind) {
    case TPivotSummaryKind::pskCount:
        break;
    case TPivotSummaryKind::pskSum:
        return acc.sum;
    case TPivotSummaryKind::pskMin:
        return acc.min;
    case TPivotSummaryKind::pskMax:
        return acc.max;
    case TPivotSummaryKind::pskAverage:
        return acc.sum / n;
    case TPivotSummaryKind::pskVariancePop:
        return squaredDeviations() / n;
    case TPivotSummaryKind::pskStdDevPop:
        return std::sqrt(squaredDeviations() / n);
    case TPivotSummaryKind::pskVariance:
        if (n < 2)
            return std::nullopt;
        return squaredDeviations() / (n - 1);
    case TPivotSummaryKind::pskStdDev:
        if (n < 2)
            return std::nullopt;
        return std::sqrt(squaredDeviations() / (n - 1));
    }
    return std::nullopt;
}

} // namespace orv::pivot
