#pragma once

#include <string>
#include <string_view>

namespace orv::qb {

enum TQBFormatMode { qfmAsIs = 0, qfmUpperCase = 1, qfmLowerCase = 2, qfmFirstUpper = 3 };

// Output formatting options of the SQL generator.
struct TQBScriptFormat {
    TQBFormatMode KeywordsFormat = qfmAsIs;
    TQBFormatMode FunctionsFormat = qfmAsIs;
    bool AlwaysBracketConditions = true;

    void Assign(const TQBScriptFormat& source) { *this = source; }
    bool operator==(const TQBScriptFormat&) const = default;
};

// Applies a letter-case mode. qfmFirstUpper capitalises the first character and every
// character after "_", and lower-cases the rest.
std::string FormatCase(std::string_view text, TQBFormatMode mode);

} // namespace orv::qb
