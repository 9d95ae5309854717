/*
 * Formats numbers with typed patterns. The constructor splits a pattern into at most three
 * sections and parses each into tokens and digit counts. Format picks a section by sign and by
 * whether the value rounds to zero there, then FormatSection writes it. Numbers become decimal
 * digit strings (ToDecimal) and are rounded in decimal (RoundDecimal), so the digits shown follow
 * the shortest text of the double. WidestText and FittingMagnitude reuse this path to bound column
 * widths, and FormatGeneral covers empty patterns and values that are not finite.
 */
#include "pivot/TPivotDisplayFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace orv::pivot {

namespace {

// A non-negative number as decimal digits: value = 0.digits * 10^pointPos, no leading zero.
struct TDecimal {
    // Empty digits mean zero, and then pointPos is 0.
    std::string digits;
    int pointPos = 0;
};

TDecimal ToDecimal(double absValue) {
    TDecimal result;
    if (absValue == 0)
        return result;
    // The shortest text that reads back as the same double: rounding it again in decimal
    // matches what users expect of 2.675 at two places.
    char buffer[64];
    // The scientific shortest form is "d.ddde±XX". Example: 2.675 gives "2.675e+00", so digits are
    // "2675" and pointPos is 0 + 1 = 1, which means 0.2675 × 10^1.
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, absValue, std::chars_format::scientific).ptr;
    const std::string_view text(buffer, end - buffer);
    const auto ePos = text.find('e');
    for (char c : text.substr(0, ePos))
        if (c >= '0' && c <= '9')
            result.digits += c;
    // atoi reads the signed exponent; for example, 100 gives "1e+02" and so pointPos 3.
    result.pointPos = std::atoi(std::string(text.substr(ePos + 1)).c_str()) + 1;
    while (!result.digits.empty() && result.digits.back() == '0')
        result.digits.pop_back();
    return result;
}

// Rounds half away from zero to `decimals` places after the point.
void RoundDecimal(TDecimal& dec, int decimals) {
    // keep counts the digits left of the cut. Example: 0.0004 at 2 places has digits "4" and
    // pointPos -3, so keep is -1 and the value becomes zero. Example: 0.006 has pointPos -2, so
    // keep is 0; it rounds up to "1" with pointPos -1, which is 0.01.
    const int keep = dec.pointPos + decimals;
    if (keep >= static_cast<int>(dec.digits.size()))
        return;
    if (keep < 0) {
        dec = TDecimal{};
        return;
    }
    // Only the first dropped digit decides; since the digits are of the absolute value, this
    // rounds half away from zero.
    const bool roundUp = dec.digits[keep] >= '5';
    dec.digits.resize(keep);
    if (roundUp) {
        // Carry through nines. Example: 9.996 at 2 places keeps "999". The carry turns that into
        // "000" and then "1000" with pointPos 2, which is trimmed to "1", meaning 10.
        int i = keep - 1;
        while (i >= 0 && dec.digits[i] == '9') {
            dec.digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++dec.digits[i];
        } else {
            dec.digits.insert(dec.digits.begin(), '1');
            ++dec.pointPos;
        }
    }
    while (!dec.digits.empty() && dec.digits.back() == '0')
        dec.digits.pop_back();
    // A zero result is normalised the same way as ToDecimal's zero.
    if (dec.digits.empty())
        dec.pointPos = 0;
}

char DigitAt(const TDecimal& dec, int index) {
    // Places left of the digits or past them read as zeros. For example, 1e20 is digits "1" with
    // twenty implied zeros.
    return index >= 0 && index < static_cast<int>(dec.digits.size()) ? dec.digits[index] : '0';
}

} // namespace

// Quotes and escapes stay in the section text for ParseSection. A semicolon inside quotes or after
// a backslash does not split. An empty pattern gives one empty section, and "a;;b" gives three
// sections, the middle one empty.
std::vector<std::string> SplitDisplayFormatSections(std::string_view pattern) {
    std::vector<std::string> sections(1);
    char quote = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            // The opening quote itself is appended below; the closing one is too, since reaching
            // it only clears the state.
            quote = c;
        } else if (c == '\\' && i + 1 < pattern.size()) {
            sections.back() += c;
            sections.back() += pattern[++i];
            continue;
        } else if (c == ';') {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

TPivotDisplayFormat::TPivotDisplayFormat(std::string_view pattern) : pattern_(pattern) {
    // Without sections, Format uses the general form.
    if (pattern.empty())
        return;
    for (const auto& text : SplitDisplayFormatSections(pattern))
        sections_.push_back(ParseSection(text));
    // Sections past the third are parsed but dropped.
    if (sections_.size() > 3)
        sections_.resize(3);
}

TPivotDisplayFormat::TSection TPivotDisplayFormat::ParseSection(std::string_view text) {
    TSection section;
    section.empty = text.empty();
    // Adjacent literals merge into one token, so quoted text and plain characters written side by
    // side become one run.
    auto addLiteral = [&](std::string_view literal) {
        if (!section.tokens.empty() && section.tokens.back().kind == TToken::tkLiteral)
            section.tokens.back().text += literal;
        else
            section.tokens.push_back({TToken::tkLiteral, std::string(literal)});
    };
    int firstIntegerZero = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const auto close = text.find(c, i + 1);
            // An unclosed quote takes the rest of the section as literal text.
            const auto stop = close == std::string_view::npos ? text.size() : close;
            addLiteral(text.substr(i + 1, stop - i - 1));
            i = stop;
        } else if (c == '\\' && i + 1 < text.size()) {
            addLiteral(text.substr(++i, 1));
        } else if (c == '0' || c == '#') {
            // Placeholders after an exponent are literal, so the place counts cover only the
            // mantissa.
            if (section.exponent) {
                addLiteral(text.substr(i, 1));
            } else if (section.hasDecimalPoint) {
                // fractionZeros grows only while every decimal so far is "0". For example, "0.0#0"
                // gives fractionZeros 1 and fractionPlaces 3.
                if (c == '0' && section.fractionZeros == section.fractionPlaces)
                    ++section.fractionZeros;
                ++section.fractionPlaces;
                section.tokens.push_back(
                    {c == '0' ? TToken::tkDigitZero : TToken::tkDigitHash, {}});
            } else {
                if (c == '0' && firstIntegerZero < 0)
                    firstIntegerZero = section.integerPlaces;
                ++section.integerPlaces;
                section.tokens.push_back(
                    {c == '0' ? TToken::tkDigitZero : TToken::tkDigitHash, {}});
            }
        } else if (c == ',' && !section.hasDecimalPoint && !section.exponent) {
            // A comma makes no token; it turns on grouping for the whole integer part. After the
            // point or the exponent, a comma is literal.
            section.grouping = true;
        } else if (c == '.' && !section.hasDecimalPoint && !section.exponent) {
            // Only the first point counts; a second one falls through to a literal.
            section.hasDecimalPoint = true;
            section.tokens.push_back({TToken::tkDecimalPoint, {}});
        } else if ((c == 'E' || c == 'e') && i + 1 < text.size() &&
                   (text[i + 1] == '+' || text[i + 1] == '-') && !section.exponent) {
            // "E" or "e" counts only with a sign after it, and only once. The zeros after the sign
            // set the minimum exponent digits. i is left on the last consumed character, ready for
            // the loop's increment.
            TToken token{TToken::tkExponent, std::string(1, c)};
            token.exponentPlus = text[i + 1] == '+';
            i += 2;
            while (i < text.size() && text[i] == '0') {
                ++token.exponentDigits;
                ++i;
            }
            --i;
            section.exponent = true;
            section.tokens.push_back(token);
        } else {
            addLiteral(text.substr(i, 1));
        }
    }
    // Every placeholder from the first "0" onward is shown. For example, "#0,0" has three integer
    // places with the first "0" at 1, so minIntegerDigits is 2.
    section.minIntegerDigits = firstIntegerZero < 0 ? 0 : section.integerPlaces - firstIntegerZero;
    return section;
}

bool TPivotDisplayFormat::RoundsToZero(const TSection& section, double absValue) {
    // Zero always uses the zero section. With an exponent, a nonzero value keeps a digit, so only
    // zero counts as zero there.
    if (absValue == 0)
        return true;
    if (section.exponent)
        return false;
    TDecimal dec = ToDecimal(absValue);
    // Rounds at the section's own decimals. For example, 0.004 under "0.00" leaves no digits, so
    // it goes to the zero section.
    RoundDecimal(dec, section.fractionPlaces);
    return dec.digits.empty();
}

std::string TPivotDisplayFormat::Format(double value, const TPivotNumberSymbols& symbols) const {
    if (sections_.empty() || !std::isfinite(value))
        return FormatGeneral(value, symbols);
    const double absValue = std::fabs(value);
    bool negative = value < 0;
    const TSection* section = &sections_[0];
    bool ownSign = false;
    // An empty second section, as in "0;;0", counts as none, so the first section is used behind a
    // minus sign.
    if (negative && sections_.size() > 1 && !sections_[1].empty) {
        section = &sections_[1];
        ownSign = true;
    }
    // Uses the chosen section's decimals. For example, -0.001 under "0.00;-0.00" prints as "0.00"
    // from the first section, with no sign.
    if (RoundsToZero(*section, absValue)) {
        negative = false;
        if (sections_.size() > 2 && !sections_[2].empty)
            return FormatSection(sections_[2], 0, false, symbols);
        return FormatSection(sections_[0], 0, false, symbols);
    }
    // A negative section writes its own sign as literal text, so the minus symbol is added only
    // for the first section.
    return FormatSection(*section, absValue, negative && !ownSign, symbols);
}

std::optional<std::string>
TPivotDisplayFormat::WidestText(double value, const TPivotNumberSymbols& symbols) const {
    if (sections_.empty() || !std::isfinite(value))
        return std::nullopt;
    const double absValue = std::fabs(value);
    const bool negative = value < 0;
    const bool ownSign = negative && sections_.size() > 1 && !sections_[1].empty;
    // A copy, because fractionZeros is changed below; the section is chosen as in Format.
    TSection section = sections_[ownSign ? 1 : 0];
    if (section.exponent)
        return std::nullopt;
    // Every value that rounds to zero prints the same text, so that text is the widest.
    if (RoundsToZero(section, absValue))
        return Format(value, symbols);
    // Smaller numbers of the section have no more integer digits, and no more decimals than
    // every one.
    section.fractionZeros = section.fractionPlaces;
    // With no decimal trimmed, 1234.5 under "#0,0.00##" gives "1,234.5000".
    return FormatSection(section, absValue, negative && !ownSign, symbols);
}

double FittingMagnitude(const TPivotDisplayFormat& format, const TPivotNumberSymbols& symbols,
                        const std::function<bool(const std::string&)>& fits) {
    auto fitsUpTo = [&](double value) {
        const auto text = format.WidestText(value, symbols);
        return text && fits(*text);
    };
    double magnitude = -1;
    // If zero's text does not fit, or there is no WidestText, nothing is bounded.
    if (!fitsUpTo(0))
        return magnitude;
    // Each power is tried with both signs, since the negative text may be wider; an overflow to
    // infinity also stops the loop. Example: with fits meaning at most 6 characters and pattern
    // "0", 10000 gives "-10000", but 100000 gives "-100000", which is 7 characters, so the result
    // is 10000.
    for (double power = 1; std::isfinite(power) && fitsUpTo(power) && fitsUpTo(-power); power *= 10)
        magnitude = power;
    return magnitude;
}

std::string TPivotDisplayFormat::FormatSection(const TSection& section, double absValue,
                                               bool negative, const TPivotNumberSymbols& symbols) {
    TDecimal dec = ToDecimal(absValue);
    int exponent = 0;
    // The point moves to just after max(1, minIntegerDigits) digits, and the shift becomes the
    // exponent. For example, 12345 under "0.00E+00" gets exponent 4 and digits "123", written
    // 1.23E+04.
    if (section.exponent && !dec.digits.empty()) {
        const int integerDigits = std::max(1, section.minIntegerDigits);
        exponent = dec.pointPos - integerDigits;
        dec.pointPos = integerDigits;
        RoundDecimal(dec, section.fractionPlaces);
        if (dec.pointPos > integerDigits) { // 9.99 rounded up to 10.0
            // For example, 99999 rounds to "1" with pointPos 2, so the exponent becomes 5 and the
            // text is 1.00E+05.
            exponent += dec.pointPos - integerDigits;
            dec.pointPos = integerDigits;
        }
    } else {
        RoundDecimal(dec, section.fractionPlaces);
    }

    std::string integerDigits;
    // Values below 1 get no integer digits and large ones get implied zeros. Padding to
    // minIntegerDigits then gives the shown "0"s; for example, 0.5 under "0.00" gets "0".
    for (int i = 0; i < dec.pointPos; ++i)
        integerDigits += DigitAt(dec, i);
    if (static_cast<int>(integerDigits.size()) < section.minIntegerDigits)
        integerDigits.insert(0, section.minIntegerDigits - integerDigits.size(), '0');

    // Trailing zero decimals are trimmed down to the always-shown ones. For example, 1.5 under
    // "0.00##" becomes "1.50".
    int shownFraction = section.fractionPlaces;
    while (shownFraction > section.fractionZeros &&
           DigitAt(dec, dec.pointPos + shownFraction - 1) == '0')
        --shownFraction;

    std::string out;
    if (negative)
        out += symbols.minusSign;
    const int digitCount = static_cast<int>(integerDigits.size());
    // A separator follows each digit that has a positive multiple of three digits to its right.
    // For example, 1234567 becomes 1,234,567.
    auto emitIntegerDigit = [&](int index) {
        out += integerDigits[index];
        const int fromRight = digitCount - 1 - index;
        if (section.grouping && fromRight > 0 && fromRight % 3 == 0)
            out += symbols.groupSeparator;
    };
    // Without integer placeholders, as in ".00", the point token writes the integer digits, so
    // 12.5 gives "12.50".
    bool integerWritten = section.integerPlaces > 0;
    int integerPlaceholder = 0;
    int fractionPlaceholder = 0;
    for (const auto& token : section.tokens) {
        switch (token.kind) {
        case TToken::tkLiteral:
            out += token.text;
            break;
        case TToken::tkDigitZero:
        case TToken::tkDigitHash:
            if (integerPlaceholder < section.integerPlaces) {
                // Placeholder i stands for the digit (integerPlaces - 1 - i) from the right;
                // the first one also takes every digit beyond the placeholders.
                const int fromRight = section.integerPlaces - 1 - integerPlaceholder;
                // Example: 12345 under "#,##0". The first placeholder (fromRight 3) writes "12,",
                // that is, the surplus digit plus its own; the others write 3, 4 and 5. With fewer
                // digits than placeholders, this loop runs zero times, and placeholders left of
                // the digits write nothing.
                if (integerPlaceholder == 0) {
                    for (int d = 0; d < digitCount - fromRight; ++d)
                        emitIntegerDigit(d);
                } else if (fromRight < digitCount) {
                    emitIntegerDigit(digitCount - 1 - fromRight);
                }
                ++integerPlaceholder;
            } else {
                // Decimals past shownFraction write nothing, whether their placeholder is "0" or
                // "#".
                if (fractionPlaceholder < shownFraction)
                    out += DigitAt(dec, dec.pointPos + fractionPlaceholder);
                ++fractionPlaceholder;
            }
            break;
        case TToken::tkDecimalPoint:
            if (!integerWritten) {
                for (int d = 0; d < digitCount; ++d)
                    emitIntegerDigit(d);
                integerWritten = true;
            }
            // The point is written only when a decimal follows it.
            if (shownFraction > 0)
                out += symbols.decimalPoint;
            break;
        case TToken::tkExponent: {
            out += token.text;
            // The exponent's minus uses the symbols; "+" is written only for "E+".
            if (exponent < 0)
                out += symbols.minusSign;
            else if (token.exponentPlus)
                out += '+';
            std::string digits = std::to_string(std::abs(exponent));
            // The exponent is padded to the number of "0"s after its sign.
            if (static_cast<int>(digits.size()) < token.exponentDigits)
                digits.insert(0, token.exponentDigits - digits.size(), '0');
            out += digits;
            break;
        }
        }
    }
    return out;
}

std::string TPivotDisplayFormat::FormatGeneral(double value, const TPivotNumberSymbols& symbols) {
    // NaN and infinities get fixed texts; only the infinity's sign comes from the symbols.
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? symbols.minusSign + "INF" : "INF";
    // Negative zero also prints as "0".
    if (value == 0)
        return "0";
    char buffer[64];
    const char* end;
    // Whole numbers below 10^15 go through long long, so they print as plain digits with no
    // exponent. Other values use 15 significant digits, which may bring an exponent, such as
    // 1e+20.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value)).ptr;
    else
        end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15)
                  .ptr;
    std::string out;
    // "." and "-" are replaced by the symbols, including a minus inside an exponent; the "e"
    // stays.
    for (const char* p = buffer; p != end; ++p) {
        if (*p == '.')
            out += symbols.decimalPoint;
        else if (*p == '-')
            out += symbols.minusSign;
        else
            out += *p;
    }
    return out;
}

} // namespace orv::pivot
