/*
 * Builds the exception text in MessageFor from the error code and its context. The constructor
 * passes that text to std::runtime_error and keeps the raw code, line, position and token for
 * callers to inspect.
 */
#include "querybuilder/EQBParserError.h"

namespace orv::qb {

std::string EQBParserError::MessageFor(int errorCode, int line, int position,
                                       const std::string& token) {
    switch (errorCode) {
    case 1:
        return "Invalid token '" + token + "' at position " + std::to_string(position) +
               " of line " + std::to_string(line) + ".";
    case 2:
        return "Unexpected end of statement.";
    case 3:
        return "Unterminated string.";
    case 4:
        return "Field '" + token + "' not found.";
    case 5:
        return "Inadmissible JOIN expression.";
    // Any other code still yields a message, which names the number.
    default:
        return "Unknown error (#" + std::to_string(errorCode) + ").";
    }
}

EQBParserError::EQBParserError(int errorCode, int line, int position, std::string token)
    : std::runtime_error(MessageFor(errorCode, line, position, token)), FErrorCode(errorCode),
      FLine(line), FPosition(position), FToken(std::move(token)) {}

} // namespace orv::qb
