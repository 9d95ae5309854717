/*
 * Converts identifier text to a letter-case mode by delegating the upper and lower modes to
 * helpers and building qfmFirstUpper character by character; unknown modes return the text
 * unchanged.
 */
#include "querybuilder/TQBScriptFormat.h"

#include "querybuilder/QBStringUtils.h"

namespace orv::qb {

std::string FormatCase(std::string_view text, TQBFormatMode mode) {
    switch (mode) {
    case qfmUpperCase:
        return UpperCase(text);
    case qfmLowerCase:
        return LowerCase(text);
    case qfmFirstUpper: {
        std::string result(text);
        // The case of each character depends on the original character before it, so "order_DATE"
        // becomes "Order_Date".
        for (size_t i = 0; i < result.size(); ++i)
            result[i] =
                (i == 0 || result[i - 1] == '_') ? AsciiUpper(result[i]) : AsciiLower(result[i]);
        return result;
    }
    case qfmAsIs:
    default:
        return std::string(text);
    }
}

} // namespace orv::qb
