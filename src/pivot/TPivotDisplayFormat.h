#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::pivot {

// The separators a formatted number uses; the program takes them from the user's locale.
struct TPivotNumberSymbols {
    std::string decimalPoint = ".";
    std::string groupSeparator = ",";
    std::string minusSign = "-";
};

// A number display pattern such as "#0,0.00##;-#0,0.00##; ":
// - up to three sections separated by ";": positive, negative, zero. A negative number uses
//   the second section with its absolute value (the section writes its own sign); without a
//   second section, or with an empty one, the first section is used behind a minus sign. A
//   number that rounds to zero in its section uses the third section when there is one.
// - "0" is a digit that is always shown, "#" a digit shown only when significant; in the
//   integer part the digits from the first "0" on are the minimum digit count, and digits
//   beyond the placeholders are all written at the first one.
// - "," anywhere in the integer part turns on thousands grouping; the first "." starts the
//   fraction, whose placeholder count is the number of decimals (rounded half away from
//   zero; "#" decimals drop trailing zeros).
// - "E+"/"E-" (or "e+"/"e-") followed by "0"s writes scientific notation; "E+" always
//   writes the exponent's sign, "E-" only a minus.
// - text in double or single quotes, and a character after "\", is written as it stands;
//   any other character is written where it stands.
// An empty pattern writes the number in general form. Patterns are never rejected: a
// pattern that makes no sense still writes something, as typed formats are kept as typed.
class TPivotDisplayFormat {
public:
    TPivotDisplayFormat() = default;
    explicit TPivotDisplayFormat(std::string_view pattern);

    const std::string& Pattern() const { return pattern_; }
    bool IsGeneral() const { return sections_.empty(); }

    std::string Format(double value, const TPivotNumberSymbols& symbols) const;

    // A text that is at least as long as any Format writes for a number of the sign of
    // `value` and a magnitude up to its own (so, with every digit as wide as the widest, at
    // least as wide): `value` with every optional decimal written. None where no number
    // bounds the others: the general form, exponents, and numbers that are not finite.
    std::optional<std::string> WidestText(double value, const TPivotNumberSymbols& symbols) const;

    // The general form used without a pattern: integers in plain digits, other numbers with
    // up to 15 significant digits, no grouping.
    static std::string FormatGeneral(double value, const TPivotNumberSymbols& symbols);

private:
    struct TToken {
        enum TKind { tkLiteral, tkDigitZero, tkDigitHash, tkDecimalPoint, tkExponent } kind;
        std::string text;          // literal text
        bool exponentPlus = false; // "E+" rather than "E-"
        int exponentDigits = 0;
    };
    struct TSection {
        std::vector<TToken> tokens;
        int integerPlaces = 0;    // placeholders before the decimal point
        int minIntegerDigits = 0; // placeholders from the first "0" to the decimal point
        int fractionZeros = 0;    // leading "0" decimals (always shown)
        int fractionPlaces = 0;   // all decimal placeholders
        bool grouping = false;
        bool hasDecimalPoint = false;
        bool exponent = false;
        bool empty = true;
    };

    static TSection ParseSection(std::string_view text);
    static std::string FormatSection(const TSection& section, double absValue, bool negative,
                                     const TPivotNumberSymbols& symbols);
    static bool RoundsToZero(const TSection& section, double absValue);

    std::string pattern_;
    std::vector<TSection> sections_;
};

// The largest power of ten up to which every number, of either sign, has a text that `fits`
// accepts, judged on WidestText; -1 when even the smallest do not, or the format has no such
// bound. Figures within it need not be written to know that they fit their column.
double FittingMagnitude(const TPivotDisplayFormat& format, const TPivotNumberSymbols& symbols,
                        const std::function<bool(const std::string&)>& fits);

// The sections of a pattern, split at the semicolons that stand outside quotes and escapes;
// each keeps its quotes and escapes.
std::vector<std::string> SplitDisplayFormatSections(std::string_view pattern);

} // namespace orv::pivot
