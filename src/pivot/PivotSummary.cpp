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

// A number as an unevaluated sum hi + lo of two doubles (about 106 bits), for the few
// operations that turn exact sums into summaries without losing what they kept.
struct TDoubleDouble {
    double hi = 0;
    double lo = 0;
};

// a + b exactly (Knuth's two-sum).
TDoubleDouble TwoSum(double a, double b) {
    const double sum = a + b;
    const double bPart = sum - a;
    return {sum, (a - (sum - bPart)) + (b - bPart)};
}

TDoubleDouble Add(TDoubleDouble a, TDoubleDouble b) {
    const TDoubleDouble s = TwoSum(a.hi, b.hi);
    return TwoSum(s.hi, s.lo + a.lo + b.lo);
}

TDoubleDouble Negate(TDoubleDouble a) {
    return {-a.hi, -a.lo};
}

TDoubleDouble Multiply(TDoubleDouble a, TDoubleDouble b) {
    const double p = a.hi * b.hi;
    const double error = std::fma(a.hi, b.hi, -p) + (a.hi * b.lo + a.lo * b.hi);
    return TwoSum(p, error);
}

TDoubleDouble Divide(TDoubleDouble a, double b) {
    const double q = a.hi / b;
    // The remainder a - q * b, the product taken exactly.
    const double p = q * b;
    const TDoubleDouble remainder = Add(a, {-p, -std::fma(q, b, -p)});
    return TwoSum(q, (remainder.hi + remainder.lo) / b);
}

double Rounded(TDoubleDouble a) {
    return a.hi + a.lo;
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

double SumSplit(double magnitude, std::size_t rows, bool integers) {
    constexpr double ExactIntegers = 9007199254740992.0; // 2^53
    const double bound = magnitude * static_cast<double>(rows);
    if (!(bound > 0) || !std::isfinite(bound) || (integers && bound < ExactIntegers))
        return 0;
    int exponent = 0;
    std::frexp(bound, &exponent); // bound < 2^exponent
    if (exponent + 1 > std::numeric_limits<double>::max_exponent - 1)
        return 0;
    return std::ldexp(1.0, exponent + 1);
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
                                      double shift, double divisor) {
    const double n = acc.count;
    if (kind == TPivotSummaryKind::pskCount)
        return n;
    if (n == 0)
        return std::nullopt;
    if (kind == TPivotSummaryKind::pskSum && divisor == 1) // most sorts evaluate this
        return acc.sum + acc.sumError;
    const TDoubleDouble sum{acc.sum, acc.sumError};
    // Sum of (x - mean)^2 from the shifted sums, in stored units squared: (x - shift)^2
    // summed, less n * (mean - shift)^2. Rounding may leave a tiny negative.
    auto squaredDeviations = [&] {
        const double nShift = n * shift;
        const TDoubleDouble centred = Add(sum, {-nShift, -std::fma(n, shift, -nShift)});
        const TDoubleDouble m2 =
            Add({acc.sumSq, acc.sumSqError}, Negate(Divide(Multiply(centred, centred), n)));
        return Rounded(m2) > 0 ? m2 : TDoubleDouble{};
    };
    auto variance = [&](double denominator) {
        TDoubleDouble v = Divide(squaredDeviations(), denominator);
        if (divisor != 1)
            v = Divide(v, divisor * divisor);
        return Rounded(v);
    };
    switch (kind) {
    case TPivotSummaryKind::pskCount:
        break;
    case TPivotSummaryKind::pskSum:
        return divisor == 1 ? Rounded(sum) : Rounded(Divide(sum, divisor));
    case TPivotSummaryKind::pskMin:
        return acc.min / divisor;
    case TPivotSummaryKind::pskMax:
        return acc.max / divisor;
    case TPivotSummaryKind::pskAverage:
        return Rounded(Divide(Divide(sum, n), divisor));
    case TPivotSummaryKind::pskVariancePop:
        return variance(n);
    case TPivotSummaryKind::pskStdDevPop:
        return std::sqrt(variance(n));
    case TPivotSummaryKind::pskVariance:
        if (n < 2)
            return std::nullopt;
        return variance(n - 1);
    case TPivotSummaryKind::pskStdDev:
        if (n < 2)
            return std::nullopt;
        return std::sqrt(variance(n - 1));
    }
    return std::nullopt;
}

} // namespace orv::pivot
