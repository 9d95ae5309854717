/*
 * Turns a scaled integer (value times ten to the scale) into a double or into exact decimal text.
 */
#include "firebird/TFbValue.h"

#include <cmath>
#include <cstdlib>

namespace orv::fb {

double TFbScaled::ToDouble() const {
    return static_cast<double>(value) * std::pow(10.0, scale);
}

std::string TFbScaled::ToString() const {
    if (scale >= 0) {
        std::string s = std::to_string(value);
        // A positive scale appends that many zeros, so 12 at scale 2 gives "1200"; zero stays "0".
        if (value != 0)
            s.append(static_cast<std::size_t>(scale), '0');
        return s;
    }
    const bool negative = value < 0;
    // Magnitude as unsigned so that INT64_MIN keeps its digits.
    const auto magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    const auto decimals = static_cast<std::size_t>(-scale);
    // Pads so at least one digit stays before the point: 5 at scale -3 becomes "0005", then
    // "0.005"; -1234 at scale -2 gives "-12.34".
    if (digits.size() <= decimals)
        digits.insert(0, decimals - digits.size() + 1, '0');
    digits.insert(digits.size() - decimals, 1, '.');
    return negative ? "-" + digits : digits;
}

} // namespace orv::fb
